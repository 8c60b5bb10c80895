// The mass-spring cloth and the cloth list: layout, pinned column, springs, wind and long runs.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Nolt3D.h"
#include "scene/physics/Cloth.h"
#include "scene/physics/ClothList.h"

namespace {

const double kStep = 0.01;
const float kEarth = -9.81f;

void ExpectNear(const D3DXVECTOR3& v, const D3DXVECTOR3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

bool Finite(const CCloth& cloth)
{
    for (int32_t i = 0; i < cloth.GetNodeCount(); ++i) {
        const CClothNode& n = cloth.GetNode(i);
        for (const D3DXVECTOR3* v : {&n.vPosition, &n.vVelocity, &n.vForce})
            if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
                return false;
    }
    return true;
}

}  // namespace

TEST(ClothTest, GridHangsBelowItsOriginWithColumnZeroPinnedAndNeighboursLinked)
{
    float gravity = 0.0f;
    CCloth cloth(&gravity);
    cloth.Init(D3DXVECTOR3(1, 2, 0), 7, 7, 0.07f);
    ASSERT_EQ(cloth.GetNodeCount(), 49);
    ExpectNear(cloth.GetNode(0).vPosition, D3DXVECTOR3(1, 1.58f, 0));
    ExpectNear(cloth.GetNode(48).vPosition, D3DXVECTOR3(1.42f, 2, -0.48f));
    for (int32_t i = 0; i < 49; ++i) {
        EXPECT_EQ(cloth.GetNode(i).bPinned, i % 7 == 0 ? 1 : 0) << i;
        EXPECT_FLOAT_EQ(cloth.GetNode(i).fInverseMass, 10.0f);
    }
    struct Links {
        int32_t node, structural, shear, bend;
    };
    const Links links[] = {{0, 2, 1, 2}, {8, 4, 4, 2}, {24, 4, 4, 4}, {48, 2, 1, 2}, {3, 3, 2, 3}};
    for (const Links& l : links) {
        EXPECT_EQ(cloth.GetNode(l.node).nStructural, l.structural) << l.node;
        EXPECT_EQ(cloth.GetNode(l.node).nShear, l.shear) << l.node;
        EXPECT_EQ(cloth.GetNode(l.node).nBend, l.bend) << l.node;
    }
    // Node 8 (column 1, row 1): left, below, right, above; then the four diagonals in their order.
    const CClothNode& n = cloth.GetNode(8);
    EXPECT_EQ(n.aStructural[0], 7);
    EXPECT_EQ(n.aStructural[1], 1);
    EXPECT_EQ(n.aStructural[2], 9);
    EXPECT_EQ(n.aStructural[3], 15);
    EXPECT_EQ(n.aShear[0], 0);
    EXPECT_EQ(n.aShear[3], 16);
}

TEST(ClothTest, SpringsActOnlyOutsideTheirBand)
{
    // Two nodes one unit apart: the pinned one is moved to stretch or squeeze the spring, then one step
    // without gravity or wind corrects the free node by the whole excess (its partner is pinned).
    struct Case {
        float pinnedX;
        float expectedDistance;
    };
    const Case cases[] = {{-0.1f, 1.1f}, {-0.3f, 1.2f}, {0.5f, 1.0f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        float gravity = 0.0f;
        CCloth cloth(&gravity);
        cloth.Init(D3DXVECTOR3(0, 0, 0), 2, 1, 1.0f);
        cloth.MoveTo(D3DXVECTOR3(c.pinnedX, 0, 0));
        cloth.Step(kStep);
        const D3DXVECTOR3 d = cloth.GetNode(1).vPosition - cloth.GetNode(0).vPosition;
        EXPECT_NEAR(D3DXVec3Length(&d), c.expectedDistance, 1e-4f) << c.pinnedX;
    }
}

TEST(ClothTest, MoveToCarriesThePinnedColumnAndTheRestFollows)
{
    float gravity = 0.0f;
    CCloth cloth(&gravity);
    cloth.Init(D3DXVECTOR3(0, 0, 0), 7, 7, 0.07f);
    for (int i = 0; i < 200; ++i)
        cloth.Step(kStep);
    const float freeX = cloth.GetNode(6).vPosition.x;
    D3DXVECTOR3 before[49];
    for (int32_t i = 0; i < 49; ++i)
        before[i] = cloth.GetNode(i).vPosition;
    cloth.MoveTo(D3DXVECTOR3(0.1f, 0, 0));
    for (int32_t i = 0; i < 49; ++i) {
        const D3DXVECTOR3 moved = before[i] + D3DXVECTOR3(i % 7 == 0 ? 0.1f : 0.0f, 0, 0);
        ExpectNear(cloth.GetNode(i).vPosition, moved, 0.0f);
    }
    for (int i = 0; i < 200; ++i)
        cloth.Step(kStep);
    EXPECT_GT(cloth.GetNode(6).vPosition.x, freeX + 0.005f);
}

TEST(ClothTest, StaysFiniteOverLongRunsWithWindAndGravityAndKeepsItsPole)
{
    float gravity = kEarth;
    CCloth cloth(&gravity), calm(&gravity);
    cloth.Init(D3DXVECTOR3(0.5f, 1, 0), 7, 7, 0.07f);
    calm.Init(D3DXVECTOR3(0.5f, 1, 0), 7, 7, 0.07f);
    cloth.SetWind(D3DXVECTOR3(3.0f, 0.5f, 1.0f));
    D3DXVECTOR3 pole[7];
    for (int32_t j = 0; j < 7; ++j)
        pole[j] = cloth.GetNode(j * 7).vPosition;
    for (int i = 0; i < 10000; ++i) {
        cloth.Step(kStep);
        calm.Step(kStep);
        if (i == 5000)
            gravity = -1.7f;  // read through the pointer at every step
    }
    ASSERT_TRUE(Finite(cloth));
    for (int32_t j = 0; j < 7; ++j)
        ExpectNear(cloth.GetNode(j * 7).vPosition, pole[j], 0.0f);
    // The free corner sags below the pole top, and the wind holds it off the plane the calm cloth
    // settles back into.
    EXPECT_LT(cloth.GetNode(48).vPosition.y, 0.9f);
    EXPECT_GT(std::fabs(cloth.GetNode(48).vPosition.z - calm.GetNode(48).vPosition.z), 0.01f);
}

TEST(ClothTest, DegenerateTrianglesCatchNoWind)
{
    // Spacing 0 puts every node on one line along z: each wind triangle has no area.
    float gravity = kEarth;
    CCloth cloth(&gravity);
    cloth.Init(D3DXVECTOR3(0, 0, 0), 7, 7, 0.0f);
    cloth.SetWind(D3DXVECTOR3(1, 1, 1));
    for (int i = 0; i < 100; ++i)
        cloth.Step(kStep);
    EXPECT_TRUE(Finite(cloth));
}

TEST(ClothTest, ListAddsFlagClothsAndStepsHiddenOnesToo)
{
    float gravity = kEarth;
    CClothList list;
    CClothRecord* a = list.Add(1, 2, 0, nullptr, &gravity);
    CClothRecord* b = list.Add(3, 2, 0, nullptr, &gravity);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(a->bVisible, 1);
    EXPECT_EQ(a->pCloth->GetNodeCount(), 49);
    ExpectNear(a->pCloth->GetNode(48).vPosition, D3DXVECTOR3(1.42f, 2, -0.48f));
    b->bVisible = 0;
    const D3DXVECTOR3 corner = b->pCloth->GetNode(48).vPosition;
    list.Step(kStep);
    EXPECT_NE(b->pCloth->GetNode(48).vPosition, corner);

    CClothList other;
    CClothRecord* stranger = other.Add(0, 0, 0, nullptr, &gravity);
    list.Remove(stranger);
    EXPECT_EQ(list.GetCount(), 2);
    Nolt3D noDevice;  // drawing needs a device: without one nothing happens
    list.Render(&noDevice, 0.0);
    list.Render(nullptr, 0.0);
    list.Remove(a);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), b);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}
