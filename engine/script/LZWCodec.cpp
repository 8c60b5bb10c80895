/*
 * Compress and Expand each rebuild the string table from the data, so no table is stored in the
 * stream. They share the prefix and character arrays, but Compress indexes them by hash slot and
 * Expand by code; one object can therefore run only one call at a time. Both begin with
 * StartOutput, write through PutByte and hand the buffer over with TakeOutput.
 */
#include "engine/script/LZWCodec.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kInitialCapacity = 100;
}

CLZWCodec::CLZWCodec()
    : m_CodeValue(kTableSize, -1), m_PrefixCode(kTableSize, 0), m_AppendCharacter(kTableSize, 0),
      m_DecodeStack(kStackSize, 0)
{}

CLZWCodec::~CLZWCodec() { delete[] m_pOutput; }

// Returns either the slot holding this pair or the free slot where it belongs; the caller tells
// them apart by m_CodeValue. The first slot is at most 4095, inside the table. Prefix 97 with
// character 98 starts at 1601 and, if that is taken, goes on to 3202.
uint32_t CLZWCodec::FindMatch(uint32_t prefix, uint32_t character) const
{
    // Open addressing with a probe step derived from the first slot; the table is prime-sized and never
    // more than three quarters full, so a free slot is always reached.
    int32_t slot = static_cast<int32_t>((character << kHashShift) ^ prefix);
    const int32_t offset = slot == 0 ? 1 : static_cast<int32_t>(kTableSize) - slot;
    for (;;) {
        if (m_CodeValue[slot] == -1)
            return static_cast<uint32_t>(slot);
        if (m_PrefixCode[slot] == prefix && m_AppendCharacter[slot] == character)
            return static_cast<uint32_t>(slot);
        slot -= offset;
        if (slot < 0)
            slot += static_cast<int32_t>(kTableSize);
    }
}

void CLZWCodec::StartOutput()
{
    delete[] m_pOutput;
    m_pOutput = new uint8_t[kInitialCapacity];
    m_dwOutputCapacity = kInitialCapacity;
    m_dwOutputLength = 0;
    m_nInputBitCount = 0;
    m_dwInputBitBuffer = 0;
    m_dwOutputBitCount = 0;
    m_dwOutputBitBuffer = 0;
}

uint32_t CLZWCodec::TakeOutput(uint8_t*& out)
{
    out = m_pOutput;
    // The caller owns the buffer now; clearing the pointer keeps the destructor and the next
    // StartOutput from deleting it.
    m_pOutput = nullptr;
    m_dwOutputCapacity = 0;
    return m_dwOutputLength;
}

void CLZWCodec::PutByte(uint8_t value)
{
    if (m_dwOutputLength == m_dwOutputCapacity) {
        // Grows geometrically so that large outputs are written in linear time.
        const uint32_t capacity = m_dwOutputCapacity + std::max(kInitialCapacity, m_dwOutputCapacity / 2);
        uint8_t* grown = new uint8_t[capacity];
        std::memcpy(grown, m_pOutput, m_dwOutputLength);
        delete[] m_pOutput;
        m_pOutput = grown;
        m_dwOutputCapacity = capacity;
    }
    m_pOutput[m_dwOutputLength++] = value;
}

uint8_t CLZWCodec::ReadByte()
{
    // Bytes beyond the input's end read as zero.
    return m_dwInputPosition < m_dwInputLength ? m_pInput[m_dwInputPosition++] : 0;
}

void CLZWCodec::OutputCode(uint32_t code)
{
    // Waiting bits sit at the top of the buffer, and either 0 or 4 of them remain between calls.
    // Codes 0x041 and 0x042 come out as the bytes 04 10 42.
    m_dwOutputBitBuffer |= code << (20 - m_dwOutputBitCount);
    m_dwOutputBitCount += kBits;
    while (m_dwOutputBitCount >= 8) {
        PutByte(static_cast<uint8_t>(m_dwOutputBitBuffer >> 24));
        m_dwOutputBitBuffer <<= 8;
        m_dwOutputBitCount -= 8;
    }
}

bool CLZWCodec::InputCode(uint32_t& code)
{
    // Only codes that lie wholly inside the input are taken.
    if (m_qwInputBitsLeft < kBits)
        return false;
    m_qwInputBitsLeft -= kBits;
    while (m_nInputBitCount <= 24) {
        m_dwInputBitBuffer |= static_cast<uint32_t>(ReadByte()) << (24 - m_nInputBitCount);
        m_nInputBitCount += 8;
    }
    code = m_dwInputBitBuffer >> 20;
    m_dwInputBitBuffer <<= kBits;
    m_nInputBitCount -= kBits;
    return true;
}

// The loop ends because a table entry's prefix is always a lower code than its own. Strings made
// by Compress fit the stack: each code adds one byte to an earlier string, so the longest has
// 3840.
int CLZWCodec::DecodeString(int position, uint32_t code)
{
    const int limit = static_cast<int>(kStackSize);
    while (code > 255) {
        if (position >= limit)
            return -1;
        m_DecodeStack[position++] = m_AppendCharacter[code];
        code = m_PrefixCode[code];
    }
    if (position >= limit)
        return -1;
    m_DecodeStack[position] = static_cast<uint8_t>(code);
    return position;
}

uint32_t CLZWCodec::Compress(uint8_t*& out, const uint8_t* input, uint32_t length)
{
    StartOutput();
    // Only the codes need clearing, as a slot with -1 is free whatever its prefix and character
    // hold.
    std::fill(m_CodeValue.begin(), m_CodeValue.end(), -1);
    if (length > 0) {
        uint32_t nextCode = kFirstCode;
        uint32_t stringCode = input[0];
        for (uint32_t i = 1; i < length; ++i) {
            const uint32_t character = input[i];
            const uint32_t slot = FindMatch(stringCode, character);
            if (m_CodeValue[slot] != -1) {
                stringCode = static_cast<uint32_t>(m_CodeValue[slot]);
                continue;
            }
            // After code 4094 the table is frozen and coding goes on with the strings it has.
            // Expand stops at the same code, which keeps both tables equal.
            if (nextCode <= kLastCode) {
                m_CodeValue[slot] = static_cast<int32_t>(nextCode++);
                m_PrefixCode[slot] = stringCode;
                m_AppendCharacter[slot] = static_cast<uint8_t>(character);
            }
            OutputCode(stringCode);
            stringCode = character;
        }
        OutputCode(stringCode);
    }
    OutputCode(kEndCode);
    // Pushes out the last four bits of the end code when they are still waiting. Empty input gives
    // FF F0 00.
    OutputCode(0);
    return TakeOutput(out);
}

uint32_t CLZWCodec::Expand(uint8_t*& out, const uint8_t* input, uint32_t length)
{
    StartOutput();
    m_pInput = input;
    m_dwInputLength = length;
    m_dwInputPosition = 0;
    m_qwInputBitsLeft = static_cast<uint64_t>(length) * 8;
    m_bDamaged = false;

    uint32_t oldCode = 0;
    // A missing first code leaves oldCode at 0 and so counts as damage, while an end code here is
    // a valid empty stream.
    if (!InputCode(oldCode) || oldCode == kEndCode || oldCode > 255) {
        m_bDamaged = oldCode != kEndCode;
        return TakeOutput(out);
    }
    uint8_t character = static_cast<uint8_t>(oldCode);
    PutByte(character);

    uint32_t nextCode = kFirstCode;
    for (;;) {
        uint32_t newCode = 0;
        if (!InputCode(newCode)) {
            m_bDamaged = true;
            break;
        }
        if (newCode == kEndCode)
            break;
        int top;
        if (newCode > nextCode) {
            top = -1;
        } else if (newCode == nextCode) {
            // The code being defined in this very step: its string is the old one plus its first character.
            m_DecodeStack[0] = character;
            top = DecodeString(1, oldCode);
        } else {
            top = DecodeString(0, newCode);
        }
        if (top < 0) {
            m_bDamaged = true;
            break;
        }
        // The stack holds the string backwards, so its top is the first character, which also
        // completes the entry begun by the previous code.
        character = m_DecodeStack[top];
        for (int i = top; i >= 0; --i)
            PutByte(m_DecodeStack[i]);
        if (nextCode <= kLastCode) {
            m_PrefixCode[nextCode] = oldCode;
            m_AppendCharacter[nextCode] = character;
            ++nextCode;
        }
        oldCode = newCode;
    }
    return TakeOutput(out);
}
