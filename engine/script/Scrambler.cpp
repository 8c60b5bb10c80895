/*
 * Turns key plus data into a scrambled block and back, and writes or reads such blocks as file
 * records. Each pair of key characters picks one reversible step over the whole block, and a final
 * chaining step follows. Unscrambling undoes all this in reverse order and accepts the result only
 * if the key reappears at the front. The steps depend on the block's total length, so a record
 * must be read with the length it was written with.
 */
#include "engine/script/Scrambler.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Its own inverse, so it needs no mode.
void CScrambler::Reverse(uint8_t* block, uint32_t length) { std::reverse(block, block + length); }

void CScrambler::AddIndex(int mode, char seed, uint8_t* block, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i) {
        // Wraps modulo 256, which subtraction undoes exactly. Seed 'A' (65) and length 4 give the
        // amounts 69, 70, 71 and 72.
        uint8_t amount = static_cast<uint8_t>(static_cast<signed char>(seed) + length + i);
        block[i] = static_cast<uint8_t>(mode == kScramble ? block[i] + amount : block[i] - amount);
    }
}

void CScrambler::Chain(int mode, uint8_t* block, uint32_t length)
{
    if (mode == kScramble) {
        for (uint32_t i = 1; i < length; ++i)
            block[i] = static_cast<uint8_t>(block[i] + block[i - 1]);
    } else {
        // Runs from the end, so each byte is reduced by a neighbour that is still chained: 1, 2, 3
        // becomes 1, 3, 6, and back come 6 - 3 = 3 and 3 - 1 = 2.
        for (uint32_t i = length; i-- > 1;)
            block[i] = static_cast<uint8_t>(block[i] - block[i - 1]);
    }
}

void CScrambler::PairStep(int mode, char first, char second, uint8_t* block, uint32_t length)
{
    // 'B' (66) reverses, 'C' (67) adds the index and 'D' (68) chains. The signed cast gives the
    // same choice where plain char is unsigned.
    switch (static_cast<signed char>(second) % 3) {
        case 0:
            Reverse(block, length);
            break;
        case 1:
            AddIndex(mode, first, block, length);
            break;
        case 2:
            Chain(mode, block, length);
            break;
        default:
            break;  // characters of 128 and above with a negative remainder choose no step
    }
}

int32_t CScrambler::Transform(int mode, const uint8_t* input, uint32_t inputLength, uint8_t* output, const char* key,
                              uint32_t keyLength) const
{
    if (!key)
        keyLength = 0;
    // Rounds up, so "ABC" makes two pairs, ('A', 'B') and ('C', NUL), and an empty key makes none.
    uint32_t pairs = (keyLength + 1) / 2;
    // An odd key's last pair takes the key's terminating NUL as its second character.
    auto second = [&](uint32_t pair) { return 2 * pair + 1 < keyLength ? key[2 * pair + 1] : '\0'; };

    if (mode == kScramble) {
        uint32_t length = keyLength + inputLength;
        std::vector<uint8_t> block(length);
        if (keyLength)
            std::memcpy(block.data(), key, keyLength);
        if (inputLength)
            std::memcpy(block.data() + keyLength, input, inputLength);
        for (uint32_t pair = 0; pair < pairs; ++pair)
            PairStep(mode, key[2 * pair], second(pair), block.data(), length);
        // Runs for an empty key as well, so even then the bytes are changed.
        Chain(mode, block.data(), length);
        if (length)
            std::memcpy(output, block.data(), length);
        return static_cast<int32_t>(length);
    }

    if (inputLength < keyLength)
        return -1;
    std::vector<uint8_t> block(input, input + inputLength);
    Chain(mode, block.data(), inputLength);
    for (uint32_t pair = pairs; pair-- > 0;)
        PairStep(mode, key[2 * pair], second(pair), block.data(), inputLength);
    // Compared before anything is copied out, so a wrong key leaves the output alone. With an
    // empty key there is nothing to compare and the data is accepted.
    if (keyLength && std::memcmp(block.data(), key, keyLength) != 0)
        return -1;
    uint32_t dataLength = inputLength - keyLength;
    if (dataLength)
        std::memcpy(output, block.data() + keyLength, dataLength);
    return static_cast<int32_t>(dataLength);
}

uint32_t CScrambler::WriteScrambled(const void* data, uint32_t dataLength, const char* key, uint32_t keyLength,
                                    FILE* file) const
{
    if (!key)
        keyLength = 0;
    std::vector<uint8_t> block(static_cast<size_t>(keyLength) + dataLength);
    Transform(kScramble, static_cast<const uint8_t*>(data), dataLength, block.data(), key, keyLength);
    return static_cast<uint32_t>(std::fwrite(block.data(), 1, block.size(), file));
}

namespace {

// False when the file is seekable and holds fewer than 'needed' bytes from the current position, so that a
// length read from a damaged file cannot make us allocate far more than the file holds.
bool HasBytes(FILE* file, uint64_t needed)
{
    long here = std::ftell(file);
    // A stream that cannot seek passes here, and the later fread decides whether enough bytes
    // arrive.
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return true;
    long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end < 0 || static_cast<uint64_t>(end - here) >= needed;
}

}  // namespace

int32_t CScrambler::ReadDescrambled(void* output, uint32_t dataLength, const char* key, uint32_t keyLength,
                                    FILE* file) const
{
    if (!key)
        keyLength = 0;
    uint64_t length = static_cast<uint64_t>(keyLength) + dataLength;
    // The result is a signed count with -1 for failure, so longer blocks are refused before any
    // memory is taken.
    if (length > INT32_MAX || !HasBytes(file, length))
        return -1;
    std::vector<uint8_t> block(static_cast<size_t>(length));
    if (std::fread(block.data(), 1, block.size(), file) != block.size())
        return -1;
    // The record has been consumed by now, so a key mismatch still leaves the file position behind
    // it.
    return Transform(kUnscramble, block.data(), static_cast<uint32_t>(length), static_cast<uint8_t*>(output), key,
                     keyLength);
}
