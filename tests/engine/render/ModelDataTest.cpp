/*
 * Parses model files held in memory into CModelData and checks both the values read and the
 * refusal of malformed input. ModelBytes describes a small well-formed file; a test changes its
 * fields, or the bytes after Build, before handing them to the parser. Good input is judged by the
 * contents of the sections, bad input by a false result together with a piece of the error text,
 * so rewording a message can break these tests. The last test goes through ParseFile with a path
 * that cannot be opened.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ModelBytes.h"
#include "engine/render/ModelData.h"

namespace {

bool Parse(const std::vector<uint8_t>& bytes, CModelData& m, std::string& error)
{
    return m.Parse(bytes.data(), bytes.size(), error);
}

TEST(ModelData, ReadsEverySection)
{
    CModelData m;
    std::string error;
    ASSERT_TRUE(Parse(ModelBytes().Build(), m, error)) << error;
    EXPECT_EQ(0, std::memcmp(m.header.magic, "UKV1", 4));
    EXPECT_EQ(0xAB, m.header.reserved[63]);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), m.indices);
    // Three vertices for each of two frames lie one after another, so FrameVertices(1) begins at
    // the fourth.
    ASSERT_EQ(6u, m.vertices.size());
    EXPECT_FLOAT_EQ(120.0f, m.FrameVertices(1)[2].x);
    EXPECT_FLOAT_EQ(127.0f, m.FrameVertices(1)[2].v);
    EXPECT_EQ(std::vector<std::string>{"Hook"}, m.tagNames);
    EXPECT_FLOAT_EQ(16.0f, m.FrameTagMatrices(1)[0]._11);
    // There is one list per vertex of a frame, not per vertex of the file, and the lists may
    // differ in length.
    ASSERT_EQ(3u, m.weights.size());
    ASSERT_EQ(2u, m.weights[2].size());
    EXPECT_EQ(1u, m.weights[2][1].first);
    EXPECT_EQ(7u, m.weights[2][1].second);
    ASSERT_EQ(1u, m.spheres.size());
    EXPECT_FLOAT_EQ(3.5f, m.spheres[0].radius);
    ASSERT_EQ(1u, m.boxes.size());
    EXPECT_FLOAT_EQ(15.5f, m.boxes[0].vAxis[2].z);
}

TEST(ModelData, VersionOneHasNoCollisionSectionAndOddMagicStillReads)
{
    ModelBytes b;
    b.version = 1;
    std::vector<uint8_t> bytes = b.Build();
    bytes.insert(bytes.end(), 8, 0xFF);  // trailing bytes are not read as counts
    CModelData m;
    std::string error;
    ASSERT_TRUE(Parse(bytes, m, error)) << error;
    // Had the collision section been looked for, the 0xFF bytes would have given counts of
    // 0xFFFFFFFF and the parse would have failed.
    EXPECT_TRUE(m.spheres.empty());
    EXPECT_TRUE(m.boxes.empty());

    // Neither the magic nor version 0 makes the parser refuse a file; both are just stored. The
    // same model object is parsed into a second time here.
    b.magic = "UKV2";
    b.version = 0;
    ASSERT_TRUE(Parse(b.Build(), m, error)) << error;
    EXPECT_EQ(0u, m.header.version);
}

TEST(ModelData, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> whole = ModelBytes().Build();
    // The loop starts at an empty file, for which the data pointer of the vector may be null, and
    // ends one byte short of the whole.
    for (size_t size = 0; size < whole.size(); ++size) {
        // A copy of exactly |size| bytes, so that the sanitizer sees any read past it.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        CModelData m;
        std::string error;
        ASSERT_FALSE(m.Parse(cut.data(), cut.size(), error)) << size;
        EXPECT_NE(std::string::npos, error.find("file ends")) << size << ": " << error;
        // A refused file leaves no vertices behind, even when the cut lies after the vertex
        // section.
        EXPECT_TRUE(m.vertices.empty());
    }
}

TEST(ModelData, CountsAndIndicesThatDoNotFitAreRefused)
{
    // The changes are lambdas without captures, so they convert to plain function pointers; error
    // is a part of the message, not all of it.
    struct Case {
        const char* what;
        void (*change)(ModelBytes&);
        const char* error;
    };
    // The limits are tried at the first value past them: 65537 vertices against 65536, and index 3
    // in a frame of 3. The huge counts must be measured against the bytes that are really there.
    const Case cases[] = {
        {"no frames", [](ModelBytes& b) { b.frames = 0; }, "empty mesh"},
        {"no faces",
         [](ModelBytes& b) {
             // The indices go together with the count, so the file stays consistent and the zero
             // count is its one fault.
             b.faces = 0;
             b.indices.clear();
         },
         "empty mesh"},
        {"no vertices", [](ModelBytes& b) { b.vertices = 0; }, "empty mesh"},
        {"too many vertices", [](ModelBytes& b) { b.vertices = 65537; }, "at most 65536"},
        {"index past the frame", [](ModelBytes& b) { b.indices[1] = 3; }, "face 0 uses vertex 3 of 3"},
        {"huge frame count", [](ModelBytes& b) { b.frames = 0xFFFFFFFF; }, "file ends inside the vertices"},
        {"huge face count", [](ModelBytes& b) { b.faces = 0x7FFFFFFF; }, "file ends inside the"},
        {"huge tag count", [](ModelBytes& b) { b.tags = 0xFFFFFFFF; }, "file ends inside the"},
        {"huge sphere count", [](ModelBytes& b) { b.spheres = 0xFFFFFFFF; }, "file ends inside the"},
        {"huge box count", [](ModelBytes& b) { b.boxes = 0x10000000; }, "file ends inside the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelBytes b;
        c.change(b);
        CModelData m;
        std::string error;
        EXPECT_FALSE(Parse(b.Build(), m, error));
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

TEST(ModelData, HugeWeightCountIsRefused)
{
    std::vector<uint8_t> bytes = ModelBytes().Build();
    // The first weight count follows header, 3 indices, 6 vertices, one name and two matrices.
    const size_t at = 92 + 12 + 6 * 32 + 16 + 2 * 64;
    const uint32_t huge = 0xFFFFFFFF;
    std::memcpy(bytes.data() + at, &huge, 4);
    CModelData m;
    std::string error;
    EXPECT_FALSE(Parse(bytes, m, error));
    EXPECT_NE(std::string::npos, error.find("weights of vertex 0")) << error;
}

TEST(ModelData, TagNameWithoutTerminatorIsCut)
{
    ModelBytes b;
    // All 16 bytes are filled and no zero is left, so the name read back keeps the first 15 and
    // loses the P.
    std::memcpy(b.tagName, "ABCDEFGHIJKLMNOP", 16);
    CModelData m;
    std::string error;
    ASSERT_TRUE(Parse(b.Build(), m, error)) << error;
    EXPECT_EQ("ABCDEFGHIJKLMNO", m.tagNames[0]);
}

TEST(ModelData, MissingFileIsAFault)
{
    CModelData m;
    std::string error;
    EXPECT_FALSE(m.ParseFile("no/such/model.ukv", error));
    EXPECT_EQ("cannot open the file", error);
}

}  // namespace
