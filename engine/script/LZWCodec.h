// 12-bit LZW packing of byte streams (the level's packed scene text).
//
// The packed form has no header: 12-bit codes, most significant bit first, without gaps; codes 0..255 are
// single bytes, 256..4094 are table codes, 4095 ends the data and is followed by a flush code 0 of which
// only the whole bytes are written. The caller keeps the packed length next to the packed bytes.
#pragma once

#include <cstdint>
#include <vector>

class CLZWCodec {
public:
    CLZWCodec();
    virtual ~CLZWCodec();

    CLZWCodec(const CLZWCodec&) = delete;
    CLZWCodec& operator=(const CLZWCodec&) = delete;

    // Packs length bytes of input. The out buffer is allocated here (release it with delete[]); the result
    // is its length in bytes. Empty input packs to the end code alone.
    uint32_t Compress(uint8_t*& out, const uint8_t* input, uint32_t length);

    // Unpacks length bytes of packed input into a buffer allocated here (release it with delete[]); the
    // result is the unpacked length. A damaged stream (a code above the next free code, a string longer
    // than the decode stack, a first code that is no byte, input that ends before the end code) stops the
    // unpacking: the result counts the bytes decoded before the damage and WasDamaged() tells.
    uint32_t Expand(uint8_t*& out, const uint8_t* input, uint32_t length);

    // Whether the last Expand stopped on a damaged stream.
    bool WasDamaged() const { return m_bDamaged; }

    static constexpr uint32_t kBits = 12;
    static constexpr uint32_t kFirstCode = 256;
    static constexpr uint32_t kLastCode = 4094;
    static constexpr uint32_t kEndCode = 4095;
    static constexpr uint32_t kTableSize = 5021;
    static constexpr uint32_t kHashShift = 4;
    static constexpr uint32_t kStackSize = 4000;

private:
    uint32_t FindMatch(uint32_t prefix, uint32_t character) const;
    void OutputCode(uint32_t code);
    bool InputCode(uint32_t& code);
    // Pushes the characters of code onto the decode stack at position, last character first; returns the
    // position of its first character (the top), or -1 when the string does not fit the stack.
    int DecodeString(int position, uint32_t code);
    void PutByte(uint8_t value);
    uint8_t ReadByte();
    void StartOutput();
    uint32_t TakeOutput(uint8_t*& out);

    std::vector<int32_t> m_CodeValue;
    std::vector<uint32_t> m_PrefixCode;
    std::vector<uint8_t> m_AppendCharacter;
    std::vector<uint8_t> m_DecodeStack;

    uint8_t* m_pOutput = nullptr;
    uint32_t m_dwOutputCapacity = 0;
    uint32_t m_dwOutputLength = 0;

    const uint8_t* m_pInput = nullptr;
    uint32_t m_dwInputLength = 0;
    uint32_t m_dwInputPosition = 0;
    uint64_t m_qwInputBitsLeft = 0;

    int32_t m_nInputBitCount = 0;
    uint32_t m_dwInputBitBuffer = 0;
    uint32_t m_dwOutputBitCount = 0;
    uint32_t m_dwOutputBitBuffer = 0;

    bool m_bDamaged = false;
};
