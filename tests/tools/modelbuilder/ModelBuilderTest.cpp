/*
 * Feeds short text descriptions through parsing and building, then checks the resulting mesh data
 * against values worked out by hand. Build runs both stages and hands back one error text, which
 * the fault tests search for line numbers and wording. Volume and ExpectFacesFollowNormals
 * complement each other: the first shows that the surface as a whole is turned outwards, the
 * second that no single triangle disagrees with its normals. Other tests cover the binary round
 * trip, vertex counts, texture mapping, line ends and the shipped descriptions, where the faces
 * are checked in each frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ModelBuilder.h"
#include "Shapes.h"

namespace {

// The && stops at the first failing stage, so a description that doesn't parse never reaches
// BuildModel and the error is the parser's.
bool Build(const std::string& text, CModelData& model, std::string& error)
{
    std::istringstream in(text);
    ModelDescription desc;
    return ParseDescription(in, desc, error) && BuildModel(desc, model, error);
}

Vec3 Pos(const VertexPNT1& v) { return {v.x, v.y, v.z}; }

// Signed volume of frame |frame|; positive when every face is wound clockwise seen from outside.
double Volume(const CModelData& m, uint32_t frame)
{
    // Frames share one index list and differ only in their vertices, so the same triangles are
    // walked whatever the frame.
    const VertexPNT1* v = m.FrameVertices(frame);
    double sum = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = Pos(v[m.indices[i]]), b = Pos(v[m.indices[i + 1]]), c = Pos(v[m.indices[i + 2]]);
        // Each term is six times the signed volume of the tetrahedron from the origin to the
        // triangle. On a closed surface the parts outside the shape cancel, so the origin need not
        // lie inside it.
        sum += vec3::Dot(a, vec3::Cross(b, c));
    }
    return sum / 6;
}

// Every triangle faces where its vertex normals point.
void ExpectFacesFollowNormals(const CModelData& m, uint32_t frame)
{
    const VertexPNT1* v = m.FrameVertices(frame);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const VertexPNT1 &a = v[m.indices[i]], &b = v[m.indices[i + 1]], &c = v[m.indices[i + 2]];
        // The cross product's length is twice the triangle's area, so a triangle without area
        // gives 0 and fails the check below too.
        const Vec3 facing = vec3::Cross(Pos(b) - Pos(a), Pos(c) - Pos(a));
        const Vec3 n{a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
        // The sum of the three normals needs no scaling, as only the sign counts. A failed ASSERT
        // leaves just this helper; the calling test goes on.
        ASSERT_GT(vec3::Dot(facing, n), 0) << "triangle " << i / 3;
    }
}

TEST(ModelBuilder, WrittenFileReadsBackAsBuilt)
{
    // Lines after a part or a tag apply to the latest one, so the second move and the rotate keys
    // belong to Hook and not to the gear. Three frames are numbered 0 to 2, which puts frame 1
    // midway between the keys.
    const char* text = "frames 3\n"
                       "part box 2 1 1\n"
                       "move 1 0 0\n"
                       "key 0 move 0 0 0\n"
                       "key 2 move 0 4 0\n"
                       "part gear 1 0.8 0.3 12\n"
                       "tag Hook\n"
                       "move 0 0 -1\n"
                       "key 0 rotate 0 0 0\n"
                       "key 2 rotate 0 0 90\n"
                       "tag Power\n"
                       "collision sphere 1 2 3 0.5\n"
                       "collision box 0 1 0 0.5 0.25 0.125 0 0 90\n";
    CModelData built, read;
    std::string error;
    ASSERT_TRUE(Build(text, built, error)) << error;
    const std::vector<uint8_t> bytes = WriteModel(built);
    ASSERT_TRUE(read.Parse(bytes.data(), bytes.size(), error)) << error;

    EXPECT_EQ(0, std::memcmp(read.header.magic, "UKV1", 4));
    EXPECT_EQ(2u, read.header.version);
    EXPECT_EQ(3u, read.header.frameCount);
    EXPECT_EQ(0u, read.header.weightsFlag);
    EXPECT_EQ(built.header.vertexCount, read.header.vertexCount);
    EXPECT_EQ(built.indices, read.indices);
    ASSERT_EQ(built.vertices.size(), read.vertices.size());
    // The size check before it keeps the comparison within both buffers. 32 is the bytes of one
    // vertex: position, normal and one texture coordinate pair, eight floats.
    EXPECT_EQ(0, std::memcmp(built.vertices.data(), read.vertices.data(), built.vertices.size() * 32));
    EXPECT_EQ((std::vector<std::string>{"Hook", "Power"}), read.tagNames);

    // Box part: 24 vertices first; frame 1 lies half way between the keys (y = 2), placed at x + 1.
    const VertexPNT1* f1 = read.FrameVertices(1);
    float minX = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 24; ++i) {
        minX = std::fmin(minX, f1[i].x);
        maxY = std::fmax(maxY, f1[i].y);
    }
    // The box is 2 wide, so its left side at -1 moves to 0; its top at 0.5 rises by the
    // interpolated 2 to 2.5.
    EXPECT_FLOAT_EQ(0.0f, minX);
    EXPECT_FLOAT_EQ(2.5f, maxY);

    // Tag matrices: frame-major; Hook turns 45 degrees at frame 1 about its own origin at z = -1.
    ASSERT_EQ(6u, read.tagMatrices.size());
    const D3DMATRIX& hook1 = read.FrameTagMatrices(1)[0];
    // The first row is where the X axis goes: (cos 45, sin 45), so a positive angle turns X
    // towards +y. The translation sits in the fourth row.
    EXPECT_NEAR(std::sqrt(0.5), hook1._11, 1e-6);
    EXPECT_NEAR(std::sqrt(0.5), hook1._12, 1e-6);
    EXPECT_FLOAT_EQ(-1.0f, hook1._43);
    // Power has no keys and stays unturned in the last frame, which shows that Hook's keys don't
    // carry over to the next tag.
    const D3DMATRIX& power2 = read.FrameTagMatrices(2)[1];
    EXPECT_FLOAT_EQ(1.0f, power2._11);
    EXPECT_FLOAT_EQ(0.0f, power2._41);

    ASSERT_EQ(1u, read.spheres.size());
    EXPECT_FLOAT_EQ(3.0f, read.spheres[0].z);
    EXPECT_FLOAT_EQ(0.5f, read.spheres[0].radius);
    ASSERT_EQ(1u, read.boxes.size());
    // Half sizes stay in the box's own axes: the turn by 90 degrees changes vAxis and doesn't swap
    // 0.5 and 0.25.
    EXPECT_FLOAT_EQ(0.25f, read.boxes[0].fHalfY);
    EXPECT_NEAR(1.0f, read.boxes[0].vAxis[0].y, 1e-6);  // X axis turned onto +y
    EXPECT_NEAR(-1.0f, read.boxes[0].vAxis[1].x, 1e-6);
}

// A volume of 0 means that no figure is expected and only the sign is tested.
struct ShapeCase {
    const char* part;
    double volume;     // expected enclosed volume
    double tolerance;  // relative, for the faceted round shapes
};

TEST(ModelBuilder, EveryShapeIsClosedAndWoundOutwards)
{
    const double pi = 3.14159265358979;
    // Round shapes are faceted and enclose slightly less than the formula: a 64-sided cylinder
    // falls about 0.16 percent short, well within the 1 percent. The L has an area of 2 + 1 = 3 at
    // depth 1. Negative scales mirror a part, which would turn its faces inwards if the winding
    // weren't reversed.
    const ShapeCase cases[] = {
        {"part box 2 3 4", 24, 1e-6},
        {"part cylinder 1 2 64", pi * 2, 0.01},
        {"part cone 1 3 64", pi, 0.01},
        {"part sphere 1 64 32", 4 * pi / 3, 0.01},
        {"part torus 2 0.5 64 32", 2 * pi * pi * 2 * 0.25, 0.01},
        {"part tube 1 0.5 2 64", pi * (1 - 0.25) * 2, 0.01},
        {"part extrude 1 0 0 2 0 2 2 1 2 1 1 0 1", 3, 1e-6},  // concave L, counter-clockwise
        {"part extrude 2 0 0 0 1 1 1 1 0", 2, 1e-6},          // clockwise square
        {"part box 1 1 1\nscale -2 1 1", 2, 1e-6},            // mirrored
        {"part cylinder 1 1 32\nrotate 90 0 0\nscale 1 1 -1", 0, 0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.part);
        CModelData m;
        std::string error;
        ASSERT_TRUE(Build(c.part, m, error)) << error;
        // This alone would accept a shape whose normals and winding both point inwards; the volume
        // below rules that out.
        ExpectFacesFollowNormals(m, 0);
        if (c.volume > 0)
            EXPECT_NEAR(c.volume, Volume(m, 0), c.volume * c.tolerance);
        else
            EXPECT_GT(Volume(m, 0), 0);
    }
}

TEST(ModelBuilder, GearHasItsTeethAndThickness)
{
    CModelData m;
    std::string error;
    ASSERT_TRUE(Build("part gear 1 0.8 0.3 10", m, error)) << error;
    // 40 outline points: two caps and four vertices per side quad.
    EXPECT_EQ(40u * 2 + 40u * 4, m.header.vertexCount);
    float rmin = 1e9f, rmax = 0, zmin = 1e9f, zmax = -1e9f;
    for (const VertexPNT1& v : m.vertices) {
        const float r = std::hypot(v.x, v.y);
        rmin = std::fmin(rmin, r);
        rmax = std::fmax(rmax, r);
        zmin = std::fmin(zmin, v.z);
        zmax = std::fmax(zmax, v.z);
    }
    // The smallest radius is the root radius only because the caps have no centre vertex, which
    // would bring it down to 0.
    EXPECT_NEAR(0.8f, rmin, 1e-5);
    EXPECT_NEAR(1.0f, rmax, 1e-5);
    EXPECT_FLOAT_EQ(-0.15f, zmin);
    EXPECT_FLOAT_EQ(0.15f, zmax);
    EXPECT_GT(Volume(m, 0), 0);
}

TEST(ModelBuilder, HelixWindsItsWireAroundTheAxis)
{
    CModelData m;
    std::string error;
    ASSERT_TRUE(Build("part helix 0.5 0.05 1 4 16 8", m, error)) << error;
    ExpectFacesFollowNormals(m, 0);
    // Four turns of 16 steps give 65 rings, each with 9 vertices for its 8 sides: 585 in all, with
    // none over for end caps.
    EXPECT_EQ((4u * 16 + 1) * 9, m.header.vertexCount);
    float ymin = 1e9f, ymax = -1e9f;
    for (const VertexPNT1& v : m.vertices) {
        const float r = std::hypot(v.x, v.z);
        // The wire's radius of 0.05 around a coil of 0.5 keeps vertices between 0.45 and 0.55 from
        // the Y axis.
        EXPECT_GE(r, 0.45f - 1e-4f);
        EXPECT_LE(r, 0.55f + 1e-4f);
        ymin = std::fmin(ymin, v.y);
        ymax = std::fmax(ymax, v.y);
    }
    // The wire's middle runs from -0.5 to 0.5 and its thickness adds 0.05 at both ends.
    EXPECT_NEAR(-0.55f, ymin, 0.01f);
    EXPECT_NEAR(0.55f, ymax, 0.01f);
    EXPECT_FALSE(Build("part helix 0.5 0.05 1 200", m, error));
    EXPECT_NE(std::string::npos, error.find("at most 100 turns")) << error;
    EXPECT_FALSE(Build("part tube 0.5 0.6 1", m, error));
    EXPECT_NE(std::string::npos, error.find("inner radius must be below")) << error;
}

TEST(ModelBuilder, UvMappingScalesAndOffsets)
{
    CModelData m;
    std::string error;
    ASSERT_TRUE(Build("part box 2 2 2\nuv planar 0.5 0.25 0.5 0.5", m, error)) << error;
    for (const VertexPNT1& v : m.vertices) {
        // With x from -1 to 1, u runs from 0 to 1. v grows downwards: y = 1 gives 0.25 and y = -1
        // gives 0.75.
        EXPECT_FLOAT_EQ(v.x * 0.5f + 0.5f, v.u);
        EXPECT_FLOAT_EQ(-v.y * 0.25f + 0.5f, v.v);
    }
}

TEST(ModelBuilder, FaultsNameTheirLine)
{
    // The second text is only a fragment of the message. Without a frames line only frame 0
    // exists, so key 1 is refused; of two equal keys the second is named. The last two faults
    // concern the whole description and carry no line: a 300 by 300 sphere needs over 90000
    // vertices.
    const std::pair<const char*, const char*> cases[] = {
        {"part box 1 1 1\nspin 1 2 3", "line 2: unknown keyword"},
        {"move 1 2 3\npart box 1 1 1", "line 1: move before any part"},
        {"part box 1 1", "line 1: box needs three positive sizes"},
        {"part box 1 -1 1", "line 1: box needs"},
        {"part box 1 1 1\nkey 1 move 1 0 0", "line 2: key needs a frame number below"},
        {"frames 2\npart box 1 1 1\nkey 1 move 1 0 0\nkey 1 move 0 0 0", "line 4: two keys"},
        {"part box 1 1 1\ntag ThisNameIsTooLong", "line 2: tag names have at most 15"},
        {"part extrude 1 0 0 2 2 2 0 0 1", "line 1: the outline crosses itself"},
        {"part gear 1 1.2 0.3 10", "line 1: gear: the root radius"},
        {"part sphere 1 2", "line 1: sphere: segment counts"},
        {"part box 1 1 1\ncollision sphere 0 0 0 0", "line 2: collision sphere needs"},
        {"part box 1 1 1\nuv planar 2", "line 2: uv takes"},
        {"part sphere 1 300 300", "vertices per frame, at most 65536"},
        {"# nothing", "no part"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        CModelData m;
        std::string error;
        EXPECT_FALSE(Build(c.first, m, error));
        EXPECT_NE(std::string::npos, error.find(c.second)) << error;
    }
}

TEST(ModelBuilder, CrLfLineEndsReadLikeLf)
{
    // A string stream doesn't translate line ends, so the carriage returns reach the parser on any
    // platform. One left in place would show up in the tag name.
    const std::string lf = "frames 2\npart cylinder 1 2 16\nkey 1 move 0 0 1\ntag Pipe\ncollision sphere 0 0 0 1\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    CModelData a, b;
    std::string error;
    ASSERT_TRUE(Build(lf, a, error)) << error;
    ASSERT_TRUE(Build(crlf, b, error)) << error;
    EXPECT_EQ(a.indices, b.indices);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    EXPECT_EQ(0, std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(VertexPNT1)));
    EXPECT_EQ(a.tagNames, b.tagNames);
    EXPECT_EQ(b.spheres.size(), 1u);
}

TEST(ModelBuilder, ShippedDescriptionsBuild)
{
    int count = 0;
    // No file extension is filtered here, so whatever lies in this folder must be a valid
    // description.
    for (const auto& entry : std::filesystem::directory_iterator(MODELBUILDER_MODELS)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path());
        ModelDescription desc;
        CModelData m;
        std::string error;
        ASSERT_TRUE(ParseDescription(in, desc, error) && BuildModel(desc, m, error)) << error;
        for (uint32_t f = 0; f < m.header.frameCount; ++f)
            ExpectFacesFollowNormals(m, f);
        ++count;
    }
    // An empty folder would otherwise pass without testing anything.
    EXPECT_GT(count, 0);
}

}  // namespace
