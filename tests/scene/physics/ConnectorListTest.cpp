// The connector list: belt paths, refits on movement, power cables while no run is on, ropes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ConnectorEnd.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsRope.h"
#include "scene/physics/PhysicsWorld.h"
#include "scene/physics/Rope.h"

namespace {

const double kStep = 0.01;
const float kPi = 3.14159265f;

float Distance(const D3DVECTOR& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = D3DXVECTOR3(a) - b;
    return D3DXVec3Length(&d);
}

float AngleAbout(const D3DVECTOR& p, const D3DXVECTOR3& centre) { return std::atan2(p.y - centre.y, p.x - centre.x); }

bool AllFinite(const CVec3Array& points)
{
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        const D3DVECTOR& p = points.GetAt(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    return true;
}

class ConnectorListTest : public ::testing::Test {
protected:
    ConnectorListTest()
        : belt{"Belt", CConnector::kBelt, 0}, cable{"Power", CConnector::kPowerCable, 0}, rope{"Rope",
                                                                                               CConnector::kRope, 0},
          list(nullptr, nullptr)
    {}

    M3DOMTagType belt, cable, rope;
    CConnectorList list;
};

}  // namespace

TEST(BeltPathTest, EqualWheelsCarryHalfCirclesJoinedByOuterTangents)
{
    CVec3Array points;
    const D3DXVECTOR3 a(0, 0, 0), b(2, 0, 0);
    BuildBeltPath(&points, a, 0.5f, 10, b, 0.5f, 20);
    ASSERT_EQ(points.GetCount(), 32);
    EXPECT_TRUE(points.IsClosed());
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_NEAR(Distance(points.GetAt(i), a), 0.5f, 1e-5f) << i;
    for (int32_t i = 11; i < 32; ++i)
        EXPECT_NEAR(Distance(points.GetAt(i), b), 0.5f, 1e-5f) << i;
    // A runs from the top over the far side to the bottom, B from the bottom over its far side to the top.
    EXPECT_NEAR(AngleAbout(points.GetAt(0), a), kPi / 2, 1e-5f);
    EXPECT_NEAR(points.GetAt(5).x, -0.5f, 1e-5f);
    EXPECT_NEAR(AngleAbout(points.GetAt(10), a), -kPi / 2, 1e-5f);
    EXPECT_NEAR(AngleAbout(points.GetAt(11), b), -kPi / 2, 1e-5f);
    EXPECT_NEAR(points.GetAt(21).x, 2.5f, 1e-5f);
    EXPECT_NEAR(AngleAbout(points.GetAt(31), b), kPi / 2, 1e-5f);
}

TEST(BeltPathTest, UnequalWheelsTouchTheirOuterTangents)
{
    CVec3Array points;
    const D3DXVECTOR3 a(0, 0, 0), b(2, 0, 0);
    BuildBeltPath(&points, a, 1.0f, 10, b, 0.5f, 20);
    ASSERT_EQ(points.GetCount(), 32);
    const float alpha = std::acos(0.25f);
    EXPECT_NEAR(AngleAbout(points.GetAt(0), a), alpha, 1e-5f);
    EXPECT_NEAR(AngleAbout(points.GetAt(31), b), alpha, 1e-5f);
    // The large wheel carries more than half its circumference: its middle point lies opposite B.
    EXPECT_NEAR(points.GetAt(5).x, -1.0f, 1e-5f);
    // Both joining lines are tangent: perpendicular to the radii at their ends.
    const int32_t pairs[2][2] = {{10, 11}, {31, 0}};
    for (const auto& pair : pairs) {
        const D3DXVECTOR3 p(points.GetAt(pair[0])), q(points.GetAt(pair[1]));
        const D3DXVECTOR3 line = q - p;
        const D3DXVECTOR3 ra = (pair[0] == 10 ? p : q) - a, rb = (pair[0] == 10 ? q : p) - b;
        EXPECT_NEAR(D3DXVec3Dot(&line, &ra), 0.0f, 1e-4f);
        EXPECT_NEAR(D3DXVec3Dot(&line, &rb), 0.0f, 1e-4f);
    }
}

TEST(BeltPathTest, CoincidingCentresDrawNothingAndNestedWheelsStayFinite)
{
    CVec3Array points;
    points.Add(D3DXVECTOR3(1, 1, 1));
    BuildBeltPath(&points, D3DXVECTOR3(1, 1, 0), 0.5f, 10, D3DXVECTOR3(1, 1, 0), 0.3f, 20);
    EXPECT_EQ(points.GetCount(), 0);

    struct Case {
        float rA, rB;
        bool aWrapped;  // the belt runs round wheel A (else round B)
    };
    const Case cases[] = {{1.0f, 0.2f, true}, {0.2f, 1.0f, false}};
    const D3DXVECTOR3 a(0, 0, 0), b(0.5f, 0, 0);
    for (const Case& c : cases) {
        BuildBeltPath(&points, a, c.rA, 10, b, c.rB, 20);
        ASSERT_EQ(points.GetCount(), 32);
        EXPECT_TRUE(AllFinite(points));
        const D3DXVECTOR3& centre = c.aWrapped ? a : b;
        const float radius = c.aWrapped ? c.rA : c.rB;
        const int32_t first = c.aWrapped ? 0 : 11, last = c.aWrapped ? 10 : 31;
        for (int32_t i = first; i <= last; ++i)
            EXPECT_NEAR(Distance(points.GetAt(i), centre), radius, 1e-5f) << i;
    }
}

TEST_F(ConnectorListTest, AddGivesEachKindItsLineAndRadii)
{
    ConnectorEnd a(&belt, 0.4f, D3DXVECTOR3(0, 0, 0)), b(&belt, 0.2f, D3DXVECTOR3(1, 0, 0));
    ConnectorEnd p(&cable, 0, D3DXVECTOR3(0, 0, 0)), r(&rope, 0, D3DXVECTOR3(0, 0, 0));
    CConnector* beltLine = list.Add(&a.tag, &b.tag, nullptr);
    CConnector* cableLine = list.Add(&p.tag, nullptr, nullptr);
    CConnector* ropeLine = list.Add(&r.tag, &a.tag, nullptr);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_FLOAT_EQ(beltLine->m_fRadiusA, 0.4f);
    EXPECT_FLOAT_EQ(beltLine->m_fRadiusB, 0.2f);
    EXPECT_EQ(beltLine->m_pCable, nullptr);
    EXPECT_EQ(beltLine->m_pPhysicsRope, nullptr);
    EXPECT_FLOAT_EQ(cableLine->m_fRadiusB, CConnectorList::kNoTagRadius);
    ASSERT_NE(cableLine->m_pCable, nullptr);
    EXPECT_FLOAT_EQ(cableLine->m_pCable->GetLength(), 3.0f);
    EXPECT_NE(ropeLine->m_pPhysicsRope, nullptr);
    EXPECT_EQ(ropeLine->m_bVisible, 1);
    EXPECT_EQ(ropeLine->m_bTakenFromBar, 0);

    // A record without tag B is kept but never refitted or stepped; without a device nothing is drawn.
    list.Rebuild(0);
    list.Step(kStep, 0);
    list.Render();
    EXPECT_EQ(cableLine->m_Points.GetCount(), 0);

    CConnectorList other(nullptr, nullptr);
    CConnector* stranger = other.Add(&a.tag, &b.tag, nullptr);
    list.Remove(stranger);
    EXPECT_EQ(list.GetCount(), 3);
    list.Remove(beltLine);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0), cableLine);
}

TEST_F(ConnectorListTest, BeltsRefitOnlyWhenAnEndMoved)
{
    ConnectorEnd a(&belt, 0.5f, D3DXVECTOR3(0, 0, 0)), b(&belt, 0.5f, D3DXVECTOR3(2, 0, 0));
    CConnector* c = list.Add(&a.tag, &b.tag, nullptr);
    c->m_bVisible = 0;  // hidden lines are refitted all the same
    list.Rebuild(0);
    ASSERT_EQ(c->m_Points.GetCount(), 32);
    EXPECT_NEAR(c->m_Points.GetAt(21).x, 2.5f, 1e-5f);

    c->m_Points.GetAt(21).x = 7.0f;  // a mark: an unmoved belt keeps its points
    list.Rebuild(1);
    list.Step(kStep, 1);
    EXPECT_FLOAT_EQ(c->m_Points.GetAt(21).x, 7.0f);

    b.tag.position = D3DXVECTOR3(3, 0, 0);  // only B moves, while a run is on
    list.Rebuild(1);
    EXPECT_NEAR(c->m_Points.GetAt(21).x, 3.5f, 1e-5f);
    EXPECT_EQ(c->m_vLastB, b.tag.position);
}

TEST_F(ConnectorListTest, PowerCablesFollowTheirTagsAndHangOnlyWhileNoRunIsOn)
{
    ConnectorEnd a(&cable, 0, D3DXVECTOR3(0, 1, 0)), b(&cable, 0, D3DXVECTOR3(5, 1, 0));
    CConnector* c = list.Add(&a.tag, &b.tag, nullptr);
    list.Rebuild(0);
    // The ends lie 0.1 nearer to the viewer; B is held within the cable's length of A.
    EXPECT_EQ(c->m_pCable->GetStart(), D3DXVECTOR3(0, 1, -0.1f));
    EXPECT_EQ(c->m_pCable->GetEnd(), D3DXVECTOR3(3, 1, -0.1f));

    b.tag.position = D3DXVECTOR3(1, 1, 0);
    list.Rebuild(0);
    for (int i = 0; i < 100; ++i)
        list.Step(kStep, 0);
    ASSERT_EQ(c->m_Points.GetCount(), 401);
    EXPECT_LT(c->m_Points.GetAt(200).y, 0.5f);  // sagging between the plugs

    // While a run is on the cable neither follows its tags nor moves.
    const D3DXVECTOR3 end = c->m_pCable->GetEnd();
    const D3DVECTOR middle = c->m_Points.GetAt(200);
    b.tag.position = D3DXVECTOR3(2, 0, 0);
    list.Rebuild(1);
    for (int i = 0; i < 10; ++i)
        list.Step(kStep, 1);
    EXPECT_EQ(c->m_pCable->GetEnd(), end);
    EXPECT_EQ(c->m_Points.GetAt(200).y, middle.y);
}

TEST_F(ConnectorListTest, RopesAreStraightBeforeTheRun)
{
    ConnectorEnd a(&rope, 0, D3DXVECTOR3(0, 1, 0)), b(&rope, 0, D3DXVECTOR3(1, 2, 0));
    CConnector* c = list.Add(&a.tag, &b.tag, nullptr);
    list.Rebuild(0);
    ASSERT_EQ(c->m_Points.GetCount(), 2);
    EXPECT_EQ(D3DXVECTOR3(c->m_Points.GetAt(0)), a.tag.position);
    EXPECT_EQ(D3DXVECTOR3(c->m_Points.GetAt(1)), b.tag.position);
    b.tag.position = D3DXVECTOR3(1, 3, 0);
    list.Rebuild(1);  // running: the straight line is no longer refitted
    EXPECT_EQ(c->m_Points.GetAt(1).y, 2.0f);
}

TEST_F(ConnectorListTest, RopesFollowTheirPhysicsRopeDuringTheRun)
{
    CPhysicsWorld world;  // outlives the list: the rope's bodies and joints live in its ODE world
    CConnectorList ropes(nullptr, nullptr);
    ConnectorEnd a(&rope, 0, D3DXVECTOR3(0, 1, 0)), b(&rope, 0, D3DXVECTOR3(1.2f, 1, 0));
    CConnector* c = ropes.Add(&a.tag, &b.tag, nullptr);
    ropes.Rebuild(0);
    ASSERT_EQ(c->m_Points.GetCount(), 2);
    c->m_pPhysicsRope->Build(world.GetODEWorld(), b.tag.position, a.tag.position, nullptr, nullptr, 5);
    for (int i = 0; i < 50; ++i) {
        world.Step(kStep / 2);
        world.Step(kStep / 2);
        ropes.Step(kStep, 1);
    }
    const uint32_t segments = c->m_pPhysicsRope->GetSegmentCount();
    ASSERT_EQ(segments, 6u);
    ASSERT_EQ(c->m_Points.GetCount(), static_cast<int32_t>((segments - 1) * CPhysicsRope::kPointsPerSegment + 1));
    // The curve runs through the segments, which sag under gravity.
    const dReal* first = dBodyGetPosition(c->m_pPhysicsRope->GetSegment(0));
    EXPECT_NEAR(c->m_Points.GetAt(0).x, first[0], 1e-5);
    EXPECT_NEAR(c->m_Points.GetAt(0).y, first[1], 1e-5);
    EXPECT_LT(c->m_Points.GetAt(c->m_Points.GetCount() / 2).y, 0.99f);
    ropes.Clear();
}
