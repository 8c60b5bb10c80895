#include "engine/script/Scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Scramble(const Bytes& data, const std::string& key)
{
    Bytes out(key.size() + data.size());
    int32_t n = CScrambler().Transform(CScrambler::kScramble, data.data(), static_cast<uint32_t>(data.size()),
                                       out.data(), key.data(), static_cast<uint32_t>(key.size()));
    EXPECT_EQ(n, static_cast<int32_t>(out.size()));
    return out;
}

}  // namespace

// Hand-computed blocks: each key pair's second character picks its step.
TEST(Scrambler, KnownBlocks)
{
    struct Case {
        std::string key;
        Bytes data;
        Bytes scrambled;
    } cases[] = {
        {"", {1, 2, 3}, {1, 3, 6}},             // the final chain alone
        {"A0", {1, 2}, {2, 3, 51, 116}},        // '0' % 3 == 0: reverse
        {"A1", {1, 2}, {134, 253, 69, 143}},    // '1' % 3 == 1: add index with seed 'A'
        {"A2", {1, 2}, {65, 180, 40, 158}},     // '2' % 3 == 2: chain
        {"A\xFF", {1, 2}, {65, 64, 65, 67}},    // -1 % 3 < 0: no step
        {"B", {5}, {5, 71}},                    // odd key: the NUL reverses
        {"x0y0", {9}, {120, 168, 33, 81, 90}},  // two reversals cancel
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scramble(c.data, c.key), c.scrambled) << "key " << c.key;
        Bytes back(c.data.size(), 0xEE);
        EXPECT_EQ(CScrambler().Transform(CScrambler::kUnscramble, c.scrambled.data(),
                                         static_cast<uint32_t>(c.scrambled.size()), back.data(), c.key.data(),
                                         static_cast<uint32_t>(c.key.size())),
                  static_cast<int32_t>(c.data.size()));
        EXPECT_EQ(back, c.data) << "key " << c.key;
    }
}

// Keys of every length and every kind of character, data of many lengths: the round trip gives the data
// back, and a key differing in one character is refused without touching the output.
TEST(Scrambler, RoundTripAndWrongKey)
{
    std::mt19937 random(20261219);
    for (int round = 0; round < 400; ++round) {
        std::string key(random() % 21, '\0');
        for (char& c : key)
            c = static_cast<char>(1 + random() % 255);
        Bytes data(random() % 64);
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(random());
        Bytes block = Scramble(data, key);
        CScrambler s;
        Bytes back(data.size());
        ASSERT_EQ(s.Transform(0, block.data(), static_cast<uint32_t>(block.size()), back.data(), key.data(),
                              static_cast<uint32_t>(key.size())),
                  static_cast<int32_t>(data.size()));
        ASSERT_EQ(back, data) << "round " << round;
        if (key.empty())
            continue;
        std::string wrong = key;
        wrong[random() % wrong.size()] ^= static_cast<char>(1 + random() % 255);
        Bytes untouched(data.size() + 1, 0xAB);
        EXPECT_EQ(s.Transform(0, block.data(), static_cast<uint32_t>(block.size()), untouched.data(), wrong.data(),
                              static_cast<uint32_t>(wrong.size())),
                  -1);
        EXPECT_EQ(untouched, Bytes(data.size() + 1, 0xAB));
    }
    uint8_t shortInput[3] = {1, 2, 3};
    uint8_t out[1] = {7};
    EXPECT_EQ(CScrambler().Transform(0, shortInput, 3, out, "abcd", 4), -1);
    EXPECT_EQ(out[0], 7);
}

// Records framed one after another in a file, as lab files hold them: an empty record reads back as a
// valid record of length 0, distinct from a failure.
TEST(Scrambler, FileRecords)
{
    const char* key = "Tk3z9QwE";
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    CScrambler s;
    uint32_t count = 5;
    EXPECT_EQ(s.WriteScrambled(&count, 4, key, 8, file), 12u);
    EXPECT_EQ(s.WriteScrambled("", 0, key, 8, file), 8u);
    EXPECT_EQ(s.WriteScrambled("hello", 5, key, 8, file), 13u);
    std::rewind(file);

    uint32_t readCount = 0;
    EXPECT_EQ(s.ReadDescrambled(&readCount, 4, key, 8, file), 4);
    EXPECT_EQ(readCount, 5u);
    char empty[1] = {'x'};
    EXPECT_EQ(s.ReadDescrambled(empty, 0, key, 8, file), 0);
    char hello[6] = {};
    long helloAt = std::ftell(file);
    EXPECT_EQ(s.ReadDescrambled(hello, 5, "Tk3z9QwF", 8, file), -1);  // wrong key
    std::fseek(file, helloAt, SEEK_SET);
    EXPECT_EQ(s.ReadDescrambled(hello, 6, key, 8, file), -1);  // asks one byte more than is there
    EXPECT_STREQ(hello, "");
    std::fseek(file, helloAt, SEEK_SET);
    EXPECT_EQ(s.ReadDescrambled(hello, 5, key, 8, file), 5);
    EXPECT_STREQ(hello, "hello");
    // A length from a damaged file far beyond the file is refused before anything is allocated.
    std::rewind(file);
    EXPECT_EQ(s.ReadDescrambled(hello, 0x7FFFFF00u, key, 8, file), -1);
    std::fclose(file);
}
