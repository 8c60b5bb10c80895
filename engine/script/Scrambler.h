// Keyed scrambling of byte blocks. A scrambled block is the key followed by the data, put through steps
// chosen by the key's characters, so unscrambling can tell whether the right key was used. It obscures
// files; it protects nothing.
#pragma once

#include <cstdint>
#include <cstdio>

class CScrambler {
public:
    enum { kUnscramble = 0, kScramble = 1 };

    virtual ~CScrambler() = default;

    // Scrambling writes keyLength + inputLength bytes to output and returns that length. Unscrambling
    // writes inputLength - keyLength bytes and returns that length, or returns -1 and leaves the output
    // untouched when the key does not match or the input is shorter than the key.
    int32_t Transform(int mode, const uint8_t* input, uint32_t inputLength, uint8_t* output, const char* key,
                      uint32_t keyLength) const;

    // Writes the scrambled block to the file; returns the number of bytes written (less than key length +
    // data length when the write failed).
    uint32_t WriteScrambled(const void* data, uint32_t dataLength, const char* key, uint32_t keyLength,
                            FILE* file) const;
    // Reads one block of dataLength data bytes and unscrambles it into output. Returns dataLength (which
    // may be 0: an empty record is valid), or -1 when the file holds fewer bytes or the key does not match;
    // the output is then untouched.
    int32_t ReadDescrambled(void* output, uint32_t dataLength, const char* key, uint32_t keyLength, FILE* file) const;

    static void Reverse(uint8_t* block, uint32_t length);
    static void AddIndex(int mode, char seed, uint8_t* block, uint32_t length);
    static void Chain(int mode, uint8_t* block, uint32_t length);

private:
    // The step of one key pair, chosen by its second character.
    static void PairStep(int mode, char first, char second, uint8_t* block, uint32_t length);
};
