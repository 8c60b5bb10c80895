/*
 * Checks the two directions of CLZWCodec against each other and against streams built by hand.
 * Pack and Unpack each run one call on a fresh codec and copy the buffer it hands back into a
 * Bytes, so the tests compare plain vectors. Codes writes chosen 12-bit codes, which reaches cases
 * a round trip does not, such as an undefined code or a missing end code. VariedText supplies long
 * input that is the same in every run.
 */
#include "engine/script/LZWCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// The flag is kept beside the bytes because a damaged stream still yields what was decoded before
// the fault, so a short or empty result alone does not tell failure from success.
struct Result {
    Bytes bytes;
    bool damaged;
};

Bytes Pack(const Bytes& input)
{
    CLZWCodec codec;
    uint8_t* out = nullptr;
    const uint32_t n = codec.Compress(out, input.data(), static_cast<uint32_t>(input.size()));
    // The caller owns the buffer: it is freed with delete[] on return, after its bytes were copied
    // into the result. A null buffer of length 0 gives an empty vector.
    std::unique_ptr<uint8_t[]> owner(out);
    return Bytes(out, out + n);
}

Result Unpack(const Bytes& packed)
{
    CLZWCodec codec;
    uint8_t* out = nullptr;
    const uint32_t n = codec.Expand(out, packed.data(), static_cast<uint32_t>(packed.size()));
    std::unique_ptr<uint8_t[]> owner(out);
    return {Bytes(out, out + n), codec.WasDamaged()};
}

// Writes codes as 12 bits each, most significant bit first, padding the last byte with zeros.
Bytes Codes(const std::vector<uint32_t>& codes)
{
    Bytes bytes;
    uint32_t buffer = 0;
    int bits = 0;
    for (uint32_t code : codes) {
        // Before each code 0 or 4 bits are waiting, so at most 16 bits count; older ones move up
        // and are dropped by the cast. 'a', 'b' (0x061, 0x062) give the bytes 06, 10, 62.
        buffer = (buffer << 12) | code;
        bits += 12;
        while (bits >= 8) {
            bytes.push_back(static_cast<uint8_t>(buffer >> (bits - 8)));
            bits -= 8;
        }
    }
    if (bits > 0)
        bytes.push_back(static_cast<uint8_t>(buffer << (8 - bits)));
    return bytes;
}

Bytes VariedText(size_t length)
{
    // Words drawn by a small generator: enough variety to define every table code and go on after it.
    Bytes text;
    uint32_t state = 12345;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        const int wordLength = 1 + static_cast<int>((state >> 16) % 7);
        for (int i = 0; i < wordLength; ++i) {
            state = state * 1103515245u + 12345u;
            text.push_back(static_cast<uint8_t>('a' + (state >> 16) % 26));
        }
        text.push_back((state >> 8) % 5 == 0 ? '\n' : ' ');
    }
    // The last word and its separator can overshoot the length by up to 7 bytes.
    text.resize(length);
    return text;
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }
}  // namespace

TEST(LZWCodec, OneBytePacksToFourBytesEndingInZero)
{
    const Bytes packed = Pack({'b'});
    // Codes 'b', 4095 and the flush 0: 32 of their 36 bits are written.
    EXPECT_EQ(packed, (Bytes{0x06, 0x2F, 0xFF, 0x00}));
    EXPECT_EQ(Unpack(packed).bytes, Bytes{'b'});
}

TEST(LZWCodec, RoundTripsEveryKindOfInput)
{
    Bytes allValues;
    for (int i = 0; i < 256; ++i)
        allValues.push_back(static_cast<uint8_t>(i));
    Bytes zeros(5000, 0);
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"empty", {}},
        {"one byte", {'x'}},
        {"run of one byte (code used as it is defined)", Bytes(3000, 'a')},
        {"KwKwK inside text", FromText("abababababab")},
        {"all byte values twice",
         [&] {
             Bytes b = allValues;
             b.insert(b.end(), allValues.begin(), allValues.end());
             return b;
         }()},
        {"zero bytes", zeros},
        {"scene text with its terminator", FromText(std::string("mo_ball\r\n{\r\n\tPOS 1, 2, 3\r\n}\r\n") + '\0')},
        {"long varied input beyond a full table", VariedText(200000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = Unpack(Pack(c.input));
        EXPECT_FALSE(result.damaged);
        EXPECT_EQ(result.bytes, c.input);
    }
}

TEST(LZWCodec, EmptyInputPacksToTheEndCodeAlone) { EXPECT_EQ(Pack({}), Codes({4095, 0})); }

TEST(LZWCodec, LongestStringTheTableCanHoldFitsTheDecodeStack)
{
    // 'a', then every table code in the step that defines it: code c stands for c - 254 letters a.
    std::vector<uint32_t> codes{'a'};
    size_t expected = 1;
    for (uint32_t code = 256; code <= 4094; ++code) {
        codes.push_back(code);
        expected += code - 254;
    }
    // The table is full now, so 4094 arrives as a code already known and its 3840 letters are
    // decoded once more.
    codes.push_back(4094);
    expected += 4094 - 254;
    codes.push_back(4095);
    const Result result = Unpack(Codes(codes));
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(result.bytes, Bytes(expected, 'a'));
}

TEST(LZWCodec, DamagedStreamsStopWithWhatWasDecodedBefore)
{
    // After 'a', 'b' only 256 ("ab") is defined. The next free code, 257, could still be used in
    // the step that defines it, so 258 is the first to be refused.
    const struct {
        const char* name;
        Bytes packed;
        Bytes expected;
    } cases[] = {
        {"no input", {}, {}},
        {"first code is no byte", Codes({300, 'a', 4095}), {}},
        {"code above the next free code", Codes({'a', 'b', 258, 'c', 4095}), {'a', 'b'}},
        {"code far above the next free code", Codes({'a', 4000, 4095}), {'a'}},
        {"no end code", Codes({'a', 'b', 256}), {'a', 'b', 'a', 'b'}},
        {"half a code at the end", Bytes{0x06, 0x10}, {'a'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = Unpack(c.packed);
        EXPECT_TRUE(result.damaged);
        EXPECT_EQ(result.bytes, c.expected);
    }
}

TEST(LZWCodec, TruncatedStreamGivesAPrefixOfTheInput)
{
    const Bytes input = VariedText(20000);
    const Bytes packed = Pack(input);
    // Dropping three bytes removes the whole end code, not just the flush after it. One byte is
    // less than a single code.
    for (size_t cut : {packed.size() - 3, packed.size() / 2, size_t{7}, size_t{1}}) {
        SCOPED_TRACE(cut);
        const Result result = Unpack(Bytes(packed.begin(), packed.begin() + cut));
        EXPECT_TRUE(result.damaged);
        // Must hold before the comparison, which would otherwise read past the end of the input.
        ASSERT_LE(result.bytes.size(), input.size());
        EXPECT_TRUE(std::equal(result.bytes.begin(), result.bytes.end(), input.begin()));
    }
}
