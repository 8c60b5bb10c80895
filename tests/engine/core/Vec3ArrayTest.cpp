/*
 * Checks how the capacity of CVec3Array follows its count. Growth takes eight points more than
 * needed, Reset empties the array but trims its room to the points that were in use, and Reserve
 * sets the capacity exactly.
 */
#include "engine/core/Vec3Array.h"

#include <gtest/gtest.h>

TEST(Vec3Array, GrowsByItsStepBeyondTheNeed)
{
    CVec3Array points;
    EXPECT_EQ(points.GetCapacity(), 0);
    // After each Add: (count, capacity).
    int expectCapacity[] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 18, 18};
    // The first point needs 1 + 8 = 9; the tenth no longer fits, so 10 + 8 = 18.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(points.Add(D3DVECTOR{float(i), float(2 * i), float(-i)}), i);
        EXPECT_EQ(points.GetCount(), i + 1);
        EXPECT_EQ(points.GetCapacity(), expectCapacity[i]) << "after point " << i;
    }
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(points.GetAt(i).x, float(i));
        EXPECT_EQ(points.GetAt(i).y, float(2 * i));
        EXPECT_EQ(points.GetAt(i).z, float(-i));
    }
    // Grow returns the old count, the index of the first new point.
    EXPECT_EQ(points.Grow(3), 11);
    EXPECT_EQ(points.GetCount(), 14);
    EXPECT_EQ(points.GetCapacity(), 18);
    // 14 + 5 = 19 exceeds 18, so the room becomes 19 + 8 = 27.
    EXPECT_EQ(points.Grow(5), 14);
    EXPECT_EQ(points.GetCapacity(), 27);
}

TEST(Vec3Array, ResetKeepsRoomOfThePointsInUse)
{
    struct Case {
        int points;
        int capacityAfterReset;
    } cases[] = {{0, 0}, {1, 1}, {5, 5}, {12, 12}};
    for (const Case& c : cases) {
        CVec3Array points;
        for (int i = 0; i < c.points; ++i)
            points.Add(D3DVECTOR{1, 2, 3});
        // Twelve points had room for 18; 12 remain.
        points.Reset();
        EXPECT_EQ(points.GetCount(), 0);
        EXPECT_EQ(points.GetCapacity(), c.capacityAfterReset) << c.points;
        // Room that is kept is used before the block grows.
        points.Add(D3DVECTOR{4, 5, 6});
        EXPECT_EQ(points.GetCapacity(), c.points > 0 ? c.points : 9);
        EXPECT_EQ(points.GetAt(0).z, 6.0f);
    }
    CVec3Array reserved;
    reserved.Reserve(4);
    EXPECT_EQ(reserved.GetCapacity(), 4);
    reserved.Reserve(0);
    EXPECT_EQ(reserved.GetCapacity(), 0);
    reserved.SetClosed(1);
    EXPECT_TRUE(reserved.IsClosed());
}
