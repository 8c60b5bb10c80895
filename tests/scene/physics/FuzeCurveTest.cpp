// The fuze curve: flames burning along the wick, stopping at ends and burnt parts, merging, and the
// pieces of unburnt wick that are drawn.
#include <gtest/gtest.h>

#include "FuzeTestHost.h"
#include "scene/objects/MO.h"
#include "scene/physics/FuzeCurve.h"

namespace {

// Burns wicks step by step and checks the flames, the burnt segments, the sparks and fires seen by
// the host, and the number of unburnt pieces. Ignite creates a flame, its segment and its sparks;
// Update moves the flame, extends the segment and merges burnt parts; Render refreshes the piece
// count. Positions along the wick are fractions from 0 to 1, while Ignite takes its speed in scene
// units. Segments stay after their flame has gone, and the host's particle list is shared by all
// wicks of a test.
const double kStep = 0.01;
const float kSpeed = 0.3f;  // scene units per second

class FuzeCurveTest : public ::testing::Test {
protected:
    FuzeCurveTest() : element(nullptr), fuze(&host, &element, nullptr)
    {
        // A straight wick of length 2 along x.
        const D3DXVECTOR3 zero(0, 0, 0);
        fuze.GetPath()->AddKey(D3DXVECTOR3(0, 0, 0), zero, zero);
        fuze.GetPath()->AddKey(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, 0));
        fuze.GetPath()->AddKey(D3DXVECTOR3(2, 0, 0), zero, zero);
    }

    // Steps the sparks and the fuze until no flame is left (or the step limit).
    void BurnOut(int limit = 5000)
    {
        // Both updates are needed: a flame that has stopped is removed only after its sparks have
        // faded, and only the particle update ages them.
        for (int i = 0; i < limit && fuze.GetFlameCount() > 0; ++i) {
            host.particles.Update(kStep);
            fuze.Update(kStep);
        }
    }

    int ActiveSegments()
    {
        int n = 0;
        // Walks all slots, because a segment absorbed by a merge is marked inactive in place.
        for (int i = 0; i < CFuzeCurve::kMaxSegments; ++i)
            n += fuze.GetSegment(i)->bActive ? 1 : 0;
        return n;
    }

    int Pieces()
    {
        // The draw count is read only after a Render, as it describes the last one drawn.
        fuze.Render();
        return fuze.GetDrawCount();
    }

    // Declared before the fuze so that they are destroyed after it: the fuze's destructor still
    // takes its sparks out of the host's list.
    FuzeTestHost host;
    MO element;
    CFuzeCurve fuze;
};

}  // namespace

TEST_F(FuzeCurveTest, BurnsFromOneEndSpreadingFireAndStopsExactlyAtTheOther)
{
    EXPECT_EQ(Pieces(), 1);
    CFuzeFlame* flame = fuze.Ignite(0.0f, kSpeed, D3DXVECTOR3(0, 0, 0));
    ASSERT_NE(flame, nullptr);
    EXPECT_NEAR(flame->fSpeed, kSpeed / 2.0f, 1e-4f);  // fractions per second
    EXPECT_EQ(host.particles.GetCount(), 1);
    // Held separately because the flame is gone after BurnOut, while its segment can still be
    // read.
    CFuzeSegment* segment = flame->pSegment;

    for (int i = 0; i < 300; ++i) {
        host.particles.Update(kStep);
        fuze.Update(kStep);
    }
    // 300 steps of 0.01 s at 0.15 fractions per second give 0.45, which is about x = 0.9 on this
    // wick of length 2.
    EXPECT_NEAR(segment->fEnd, 0.45f, 1e-3f);
    EXPECT_EQ(Pieces(), 1);  // the rest of the wick
    ASSERT_FALSE(host.fires.empty());
    EXPECT_EQ(host.fires.back().source, &element);
    EXPECT_FLOAT_EQ(host.fires.back().heat, 1.0f);
    EXPECT_NEAR(host.fires.back().point.x, 0.9f, 1e-2f);
    EXPECT_NEAR(host.particles.GetAt(0)->box->GetPosition().x, host.fires.back().point.x, 1e-6f);

    // The flame pointer stays valid in this loop, since reaching the end sets the speed to 0
    // without removing the flame.
    while (flame->fSpeed != 0.0f) {
        host.particles.Update(kStep);
        fuze.Update(kStep);
    }
    // Out at the end, the flame stays until its last sparks have faded.
    EXPECT_FLOAT_EQ(segment->fEnd, 1.0f);
    EXPECT_EQ(fuze.GetFlameCount(), 1);
    EXPECT_FALSE(host.particles.GetAt(0)->box->IsEmitting());
    EXPECT_GT(host.particles.GetAt(0)->box->GetParticleCount(), 0u);
    BurnOut();
    EXPECT_EQ(fuze.GetFlameCount(), 0);
    EXPECT_EQ(host.particles.GetCount(), 0);  // the sparks went with the flame
    EXPECT_FLOAT_EQ(segment->fStart, 0.0f);
    EXPECT_FLOAT_EQ(segment->fEnd, 1.0f);
    EXPECT_EQ(segment->pFlame, nullptr);
    EXPECT_EQ(Pieces(), 0);
}

TEST_F(FuzeCurveTest, BurnsFromTheMiddleBothWaysAndMergesIntoOneSegment)
{
    const D3DXVECTOR3 middle(1, 0, 0);
    ASSERT_NE(fuze.Ignite(0.5f, kSpeed, middle), nullptr);
    ASSERT_NE(fuze.Ignite(0.5f, -kSpeed, middle), nullptr);
    // One second carries each flame 0.15 from the middle, so about 0.35 to 0.65 is burnt. The
    // sparks need no update here, as no flame has to disappear yet.
    for (int i = 0; i < 100; ++i)
        fuze.Update(kStep);
    EXPECT_EQ(Pieces(), 2);  // before and after the burning part
    // Both segments start at 0.5 and grow apart; touching there is enough to join them into one.
    BurnOut();
    ASSERT_EQ(ActiveSegments(), 1);
    CFuzeSegment* segment = fuze.FindSegmentContaining(0.5f);
    ASSERT_NE(segment, nullptr);
    EXPECT_FLOAT_EQ(segment->fStart, 0.0f);
    EXPECT_FLOAT_EQ(segment->fEnd, 1.0f);
    EXPECT_EQ(Pieces(), 0);
}

TEST_F(FuzeCurveTest, FlameStopsWhereTheWickHasBurntAndTheMergeNeverShrinks)
{
    // A segment without a flame is wick that is already burnt, and it stops flames just as an end
    // does.
    ASSERT_NE(fuze.AllocSegment(0.6f, 0.8f, nullptr), nullptr);  // a cut
    CFuzeFlame* flame = fuze.Ignite(0.2f, kSpeed, D3DXVECTOR3(0.4f, 0, 0));
    ASSERT_NE(flame, nullptr);
    BurnOut();
    ASSERT_EQ(ActiveSegments(), 1);
    CFuzeSegment* burnt = fuze.FindSegmentContaining(0.5f);
    ASSERT_NE(burnt, nullptr);
    EXPECT_FLOAT_EQ(burnt->fStart, 0.2f);
    EXPECT_FLOAT_EQ(burnt->fEnd, 0.8f);  // the flame stopped inside the cut; the merge keeps the cut's end
    EXPECT_EQ(Pieces(), 2);              // [0, 0.2] and [0.8, 1]
    D3DXVECTOR3 cut;
    // The limit is asked from the path, so the check does not assume that equal fractions cover
    // equal distances in x.
    fuze.GetPath()->GetPointAt(&cut, 0.6f);
    ASSERT_FALSE(host.fires.empty());
    for (const auto& fire : host.fires)
        EXPECT_LT(fire.point.x, cut.x);  // no fire spreads from burnt wick

    // A part marked burnt inside a larger one leaves the larger one whole.
    CFuzeSegment* inner = fuze.AllocSegment(0.3f, 0.4f, nullptr);
    ASSERT_NE(inner, nullptr);
    // Lit at 0.95, outside 0.2 to 0.8, so the new flame's own segment cannot alter the bounds
    // checked below. Taking over the inner part's end would shrink the large segment to 0.4.
    ASSERT_NE(fuze.Ignite(0.95f, kSpeed, D3DXVECTOR3(1.9f, 0, 0)), nullptr);  // a flame makes Update merge
    fuze.Update(kStep);
    EXPECT_FLOAT_EQ(burnt->fStart, 0.2f);
    EXPECT_FLOAT_EQ(burnt->fEnd, 0.8f);
    EXPECT_EQ(inner->bActive, 0);
}

TEST_F(FuzeCurveTest, FlamesExactlyAtAnEndBurnTheWickToIt)
{
    struct Case {
        float position, speed;  // fractions, fractions per second, one step of 1 s lands on the end
        float start, end;
    };
    // The wick has length 1 and the values are exact in binary: 0.75 + 0.25 is exactly 1 and 0.25
    // - 0.25 exactly 0. This tests landing on an end, not passing it.
    const Case cases[] = {{0.75f, 0.25f, 0.5f, 1.0f}, {0.25f, -0.25f, 0.0f, 0.5f}};
    for (const Case& c : cases) {
        CFuzeCurve wick(&host, &element, nullptr);
        const D3DXVECTOR3 zero(0, 0, 0);
        wick.GetPath()->AddKey(D3DXVECTOR3(0, 0, 0), zero, zero);
        wick.GetPath()->AddKey(D3DXVECTOR3(1, 0, 0), zero, zero);
        CFuzeFlame* flame = wick.Ignite(0.5f, 0.1f, zero);
        ASSERT_NE(flame, nullptr);
        // Moves only the flame; its segment still starts and ends at 0.5, so that bound must
        // remain while the other is drawn to the wick's end.
        flame->fPosition = c.position;
        flame->fSpeed = c.speed;
        wick.Update(1.0);
        EXPECT_EQ(flame->fSpeed, 0.0f);
        // The newest sparks are last in the host's list, and they belong to the flame just lit.
        EXPECT_FALSE(host.particles.GetAt(host.particles.GetCount() - 1)->box->IsEmitting());
        EXPECT_FLOAT_EQ(flame->pSegment->fStart, c.start);
        EXPECT_FLOAT_EQ(flame->pSegment->fEnd, c.end);
    }
}

TEST_F(FuzeCurveTest, IgnitionIsRefusedWithNothingLeftBehind)
{
    // Sixteen flames at most.
    for (int i = 0; i < CFuzeCurve::kMaxFlames; ++i)
        ASSERT_NE(fuze.Ignite(0.05f * i, kSpeed, D3DXVECTOR3(0, 0, 0)), nullptr) << i;
    // The sixteen flames hold sixteen of the twenty segments, so it is the flame limit that
    // refuses this one.
    EXPECT_EQ(fuze.Ignite(0.9f, kSpeed, D3DXVECTOR3(0, 0, 0)), nullptr);
    EXPECT_EQ(host.particles.GetCount(), CFuzeCurve::kMaxFlames);

    // Twenty segments at most: a refused flame makes no sparks.
    CFuzeCurve full(&host, &element, nullptr);
    full.GetPath()->AddKey(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
    full.GetPath()->AddKey(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
    // Segments without length at separate positions use up the slots without any flame, leaving
    // the segment limit as the only reason for refusal.
    for (int i = 0; i < CFuzeCurve::kMaxSegments; ++i)
        ASSERT_NE(full.AllocSegment(0.01f * i, 0.01f * i, nullptr), nullptr);
    EXPECT_EQ(full.AllocSegment(0.5f, 0.6f, nullptr), nullptr);
    EXPECT_EQ(full.Ignite(0.5f, kSpeed, D3DXVECTOR3(0, 0, 0)), nullptr);
    EXPECT_EQ(full.GetFlameCount(), 0);
    // Still the sixteen sparks of the first wick, as both wicks share the host.
    EXPECT_EQ(host.particles.GetCount(), CFuzeCurve::kMaxFlames);
}

TEST_F(FuzeCurveTest, WicksWithoutLengthAreNeverLitNorDrawn)
{
    const D3DXVECTOR3 zero(0, 0, 0), p(0.5f, 0.5f, 0);
    // No key, one key and two keys at the same point all give length 0, by which a speed in scene
    // units cannot be turned into fractions.
    for (int keys : {0, 1, 2}) {
        CFuzeCurve wick(&host, &element, nullptr);
        for (int k = 0; k < keys; ++k)
            wick.GetPath()->AddKey(p, zero, zero);
        EXPECT_EQ(wick.Ignite(0.5f, kSpeed, p), nullptr) << keys;
        wick.Update(kStep);
        wick.Render();
        EXPECT_EQ(wick.GetDrawCount(), 0) << keys;
    }
    EXPECT_EQ(host.particles.GetCount(), 0);
}

TEST_F(FuzeCurveTest, RemovedFlamesLeaveTheirBurntPartAndTheDestructorTheSparks)
{
    CFuzeFlame* flame = fuze.Ignite(0.5f, kSpeed, D3DXVECTOR3(1, 0, 0));
    ASSERT_NE(flame, nullptr);
    for (int i = 0; i < 50; ++i)
        fuze.Update(kStep);
    CFuzeSegment* segment = flame->pSegment;
    // Copied before the removal, to show that RemoveFlame detaches the segment without changing
    // its extent; by now it ends near 0.575.
    const float end = segment->fEnd;
    fuze.RemoveFlame(flame);
    EXPECT_EQ(fuze.GetFlameCount(), 0);
    EXPECT_EQ(host.particles.GetCount(), 0);
    EXPECT_EQ(segment->bActive, 1);
    EXPECT_FLOAT_EQ(segment->fEnd, end);
    EXPECT_EQ(segment->pFlame, nullptr);

    {
        CFuzeCurve other(&host, &element, nullptr);
        other.GetPath()->AddKey(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
        other.GetPath()->AddKey(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
        ASSERT_NE(other.Ignite(0.2f, kSpeed, D3DXVECTOR3(0, 0, 0)), nullptr);
        ASSERT_NE(other.Ignite(0.7f, kSpeed, D3DXVECTOR3(0, 0, 0)), nullptr);
        EXPECT_EQ(host.particles.GetCount(), 2);
    }
    // The fixture's own flame was removed above, so zero means the destructor took both sparks of
    // the inner wick.
    EXPECT_EQ(host.particles.GetCount(), 0);
}

TEST_F(FuzeCurveTest, SegmentQueriesFollowTheirBounds)
{
    CFuzeSegment* a = fuze.AllocSegment(0.2f, 0.4f, nullptr);
    CFuzeSegment* b = fuze.AllocSegment(0.4f, 0.6f, nullptr);
    // A segment without length: a query that excludes the end can never hit it, one that includes
    // the end does.
    CFuzeSegment* c = fuze.AllocSegment(0.9f, 0.9f, nullptr);
    EXPECT_EQ(fuze.FindSegmentAt(0.2f, nullptr), 0);
    EXPECT_EQ(fuze.FindSegmentAt(0.4f, nullptr), 1);  // end excluded
    EXPECT_EQ(fuze.FindSegmentAt(0.3f, a), -1);
    // 0.4 belongs to both a and b here, and the earlier slot is returned.
    EXPECT_EQ(fuze.FindSegmentContaining(0.4f), a);  // end included
    EXPECT_EQ(fuze.FindSegmentContaining(0.9f), c);
    EXPECT_EQ(fuze.FindSegmentContaining(0.7f), nullptr);
    // Sharing only the bound 0.4 already counts as overlapping.
    EXPECT_EQ(fuze.FindOverlapping(a), b);
    EXPECT_EQ(fuze.FindOverlapping(c), nullptr);
    EXPECT_FLOAT_EQ(fuze.NextBurntStart(0.0f, nullptr), 0.2f);
    EXPECT_FLOAT_EQ(fuze.NextBurntStart(0.6f, b), 0.9f);
    // With no burnt start ahead, the result is 1, the end of the wick.
    EXPECT_FLOAT_EQ(fuze.NextBurntStart(0.95f, nullptr), 1.0f);
}
