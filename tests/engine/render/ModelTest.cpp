// Models on the device: loading, frames, tags, bounds, blended drawing and the collision-shape tests.
#include <gtest/gtest.h>

#include <cmath>

#include "DeviceFixture.h"
#include "ModelBytes.h"
#include "TestFiles.h"
#include "engine/render/Frustum.h"
#include "engine/render/Model.h"
#include "engine/render/Nolt3D.h"
#include "testing/D3DTesting.h"

namespace {

// One triangle in two frames: frame 1 is frame 0 moved by (2, 4, 0) with its normal turned to +x.
ModelBytes Triangle()
{
    ModelBytes b;
    b.weights = 0;
    // Each vertex has eight numbers: position, normal and texture coordinates. A row holds the
    // three vertices of one frame. The texture coordinates differ between the frames too, which
    // lets the blend test see them mixed.
    b.geometry = {0, 0, 0, 0, 0, -1, 0, 0, /**/ 0, 1, 0, 0, 0, -1, 0, 1, /**/ 1, 0, 0, 0, 0, -1, 1, 0,
                  2, 4, 0, 1, 0, 0,  1, 1, /**/ 2, 5, 0, 1, 0, 0,  1, 0, /**/ 3, 4, 0, 1, 0, 0,  0, 1};
    b.sphereValues = {0, 0, 0, 1};
    return b;
}

// Every test gets a real renderer on a hidden window and one model, which Load can fill again and
// again. Members are destroyed in reverse order, so the model and the renderer go before the
// window and the directory.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first of the three counts gives the shared buffer behind m_pVBPNT1 room for 3
        // vertices, exactly one triangle; the test with four vertices relies on that.
        ASSERT_EQ(S_OK, m_Renderer.Create(m_Window, 64, 64, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 3, 16, 16, nullptr,
                                          FALSE, FALSE));
    }
    void TearDown() override
    {
        // The model is released first, while the device it was loaded on still exists.
        m_Model.Release();
        m_Renderer.ReleaseDeviceObjects();
    }
    // The file always has the same name, so a later Load replaces it, and a test may load a second
    // model from what the last call wrote.
    HRESULT Load(const ModelBytes& bytes)
    {
        WriteModelFile(m_Dir / "m.ukv", bytes);
        return m_Model.Load(m_Renderer.GetDevice(), (m_Dir / "m.ukv").c_str());
    }
    // The pointer leads into the buffer itself, so the next blend overwrites what it shows. Read
    // the values before drawing again.
    const VertexPNT1* Shared()
    {
        BYTE* data = nullptr;
        m_Renderer.m_pVBPNT1->Lock(0, 0, &data, 0);
        m_Renderer.m_pVBPNT1->Unlock();  // the layer keeps the bytes readable
        return reinterpret_cast<const VertexPNT1*>(data);
    }

    test_files::TempDir m_Dir;
    HiddenWindow m_Window{64, 64};
    Nolt3D m_Renderer;
    CModel m_Model;
};

TEST_F(ModelTest, LoadedModelAnswersFramesTagsBoundsAndShapes)
{
    ASSERT_EQ(S_OK, Load(Triangle()));
    EXPECT_TRUE(m_Model.IsValid());
    EXPECT_EQ(2u, m_Model.GetFrameCount());
    EXPECT_STREQ("Hook", m_Model.GetTagName(0));
    EXPECT_EQ(nullptr, m_Model.GetTagName(1));
    EXPECT_FLOAT_EQ(16.0f, m_Model.GetTagMatrix(0, 1)->_11);  // matrices are numbered 0.. frame-major
    EXPECT_FLOAT_EQ(16.0f, m_Model.GetTagMatrix(0, 7)->_11);  // frames past the end take the last
    EXPECT_EQ(nullptr, m_Model.GetTagMatrix(1, 0));
    D3DXVECTOR3 lo, hi;
    ASSERT_EQ(S_OK, m_Model.GetBoundingBox(&lo, &hi, 1));
    // The corners of frame 1 are (2, 4), (2, 5) and (3, 4), whose smallest and largest coordinates
    // give the box.
    EXPECT_EQ(D3DXVECTOR3(2, 4, 0), lo);
    EXPECT_EQ(D3DXVECTOR3(3, 5, 0), hi);
    ASSERT_EQ(1u, m_Model.GetSphereCount());
    EXPECT_FLOAT_EQ(1.0f, m_Model.GetSphere(0)->radius);
    ASSERT_EQ(1u, m_Model.GetBoxCount());
    EXPECT_FLOAT_EQ(1.5f, m_Model.GetBox(0)->vCenter.x);
    EXPECT_EQ(nullptr, m_Model.GetBox(1));
    // Frame 5 lies past the two frames of the model, and drawing still succeeds.
    EXPECT_EQ(S_OK, m_Model.Render(m_Renderer.GetDevice(), 5));
}

TEST_F(ModelTest, BlendedFramesGoThroughTheSharedBuffer)
{
    ASSERT_EQ(S_OK, Load(Triangle()));
    // A weight of 0 must give the first frame unchanged, and a weight of 1 the second.
    ASSERT_EQ(S_OK, m_Model.RenderBlended(&m_Renderer, 0, 1, 0.0f));
    EXPECT_FLOAT_EQ(1.0f, Shared()[1].y);
    EXPECT_FLOAT_EQ(-1.0f, Shared()[1].nz);
    ASSERT_EQ(S_OK, m_Model.RenderBlended(&m_Renderer, 0, 1, 1.0f));
    EXPECT_FLOAT_EQ(5.0f, Shared()[1].y);
    EXPECT_FLOAT_EQ(1.0f, Shared()[1].nx);
    ASSERT_EQ(S_OK, m_Model.RenderBlended(&m_Renderer, 0, 1, 0.5f));
    const VertexPNT1& mid = Shared()[2];
    // Halfway, x goes from 1 to 3 and y from 0 to 4, so both are 2, while u goes from 1 to 0. The
    // mean normal (0.5, 0, -0.5) is only 0.707 long and is stretched back to length 1.
    EXPECT_FLOAT_EQ(2.0f, mid.x);
    EXPECT_FLOAT_EQ(2.0f, mid.y);
    EXPECT_FLOAT_EQ(0.5f, mid.u);
    EXPECT_NEAR(std::sqrt(0.5f), mid.nx, 1e-6);  // renormalised
    EXPECT_NEAR(-std::sqrt(0.5f), mid.nz, 1e-6);

    // Four vertices do not fit the renderer's three: not blended, but drawn frame by frame.
    ModelBytes quad = Triangle();
    quad.vertices = 4;
    // The 48 numbers of the triangle do not describe four vertices, so they must not stay in the
    // list.
    quad.geometry.clear();
    ASSERT_EQ(S_OK, Load(quad));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Model.RenderBlended(&m_Renderer, 0, 1, 0.5f));
    EXPECT_EQ(S_OK, m_Model.Render(m_Renderer.GetDevice(), 1));
}

TEST_F(ModelTest, FaultyFilesAreRefusedOrInvalid)
{
    // A missing device is a wrong argument and gives D3DERR_INVALIDCALL; a file that cannot be
    // read or parsed gives E_FAIL.
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Model.Load(nullptr, "m.ukv"));
    EXPECT_EQ(E_FAIL, m_Model.Load(m_Renderer.GetDevice(), (m_Dir / "none.ukv").c_str()));
    std::vector<uint8_t> bytes = Triangle().Build();
    // Dropping the last byte is enough, and the parser's message can then be read through
    // GetLoadError.
    bytes.resize(bytes.size() - 1);
    test_files::Write(m_Dir / "cut.ukv", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(E_FAIL, m_Model.Load(m_Renderer.GetDevice(), (m_Dir / "cut.ukv").c_str()));
    EXPECT_NE(std::string::npos, m_Model.GetLoadError().find("file ends"));
    EXPECT_FALSE(m_Model.IsValid());
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Model.Render(m_Renderer.GetDevice(), 0));

    ModelBytes odd = Triangle();
    odd.magic = "UKV0";
    // An odd magic does not stop the loading, but it leaves the model invalid, so callers have to
    // ask IsValid as well as check the result of Load.
    ASSERT_EQ(S_OK, Load(odd));
    EXPECT_FALSE(m_Model.IsValid());
    // The sevens are a marker: an invalid model must leave the caller's corners untouched.
    D3DXVECTOR3 lo(7, 7, 7), hi(7, 7, 7);
    m_Model.GetBoundingBox(&lo, &hi, 0);
    EXPECT_EQ(D3DXVECTOR3(7, 7, 7), lo);
}

TEST_F(ModelTest, CollisionShapesPickSeeAndTouch)
{
    ModelBytes b = Triangle();
    // Without the box the unit sphere at the origin is the one shape left, and the distances below
    // follow from it.
    b.boxes = 0;
    ASSERT_EQ(S_OK, Load(b));
    CModel other;
    ASSERT_EQ(S_OK, other.Load(m_Renderer.GetDevice(), (m_Dir / "m.ukv").c_str()));
    D3DXMATRIX here, far, beside;
    D3DXMatrixTranslation(&here, 0, 0, 0);
    D3DXMatrixTranslation(&far, 0, 0, 50);       // same x and y, far away in z: touching in the play plane
    D3DXMatrixTranslation(&beside, 2.5f, 0, 0);  // radii 1 + 1 < 2.5
    EXPECT_TRUE(m_Model.Intersects(here, other, far));
    EXPECT_FALSE(m_Model.Intersects(here, other, beside));

    float distance = 0;
    EXPECT_TRUE(m_Model.IntersectRay(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 1), far, &distance));
    // Here z does count: the sphere's near side is at 50 - 1 = 49, and from -10 that is 59.
    EXPECT_FLOAT_EQ(59.0f, distance);
    EXPECT_FALSE(m_Model.IntersectRay(D3DXVECTOR3(5, 0, -10), D3DXVECTOR3(0, 0, 1), far, &distance));

    CFrustum frustum;
    // The sphere at the origin straddles this plane and is visible. Moved to -3 it spans -4 to -2
    // and lies wholly behind.
    frustum.AddPlane(D3DXPLANE(1, 0, 0, 0));  // x >= 0
    D3DXMATRIX left;
    D3DXMatrixTranslation(&left, -3, 0, 0);
    EXPECT_TRUE(m_Model.IsVisible(here, frustum));
    EXPECT_FALSE(m_Model.IsVisible(left, frustum));

    ModelBytes v1 = Triangle();
    // Version 1 carries no collision shapes, so nothing is seen or hit, even at the place where
    // the sphere was visible above.
    v1.version = 1;
    ASSERT_EQ(S_OK, Load(v1));
    EXPECT_FALSE(m_Model.IsVisible(here, frustum));
    EXPECT_FALSE(m_Model.IntersectRay(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 1), here, &distance));
}

}  // namespace
