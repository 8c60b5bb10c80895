// Flip counters over real digit objects made from a digit script: rolling up and down one value per flip,
// the lowest digits of a large value, a reset during a flip, a hidden counter standing still.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "TestFiles.h"
#include "game/FlipCounter.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

// A flip lasts (pi - 0.01) / speed seconds, so at speeds from 8.75 to 10 it takes about 0.36 to
// 0.31 s, or some 32 to 36 updates of this step. The step counts in the tests rest on that.
const double kStep = 0.01;
const float kSpeed = 10.0f;

// The order of the members matters: the manager is built before the carrier it creates, and the
// counter comes last so that it is destroyed while both still exist.
class FlipCounterTest : public ::testing::Test {
protected:
    FlipCounterTest()
        : manager(nullptr, nullptr, nullptr, nullptr, &stepTime, &totalTime),
          carrier(manager.GetSceneWorld()->CreateMO("mo_carrier"))
    {
        manager.GetSceneWorld()->GetRoot()->AddChild(carrier);
        test_files::Write(script, "//#NOLT_SCRIPT#\nmo_digit\n{\n\t3DO to_upper\n\t{\n\t}\n\t3DO to_lower\n"
                                  "\t{\n\t}\n\t3DO to_leaf\n\t{\n\t}\n}\n");
    }
    CFlipCounter* Make(int32_t digits, BYTE up)
    {
        // The new counter is built on the carrier before reset() deletes the old one, so on a
        // second call both exist for a moment.
        counter.reset(new CFlipCounter(&manager, carrier, digits, 0.25f, kSpeed, up, script.c_str()));
        return counter.get();
    }
    int32_t Digit(int32_t index) const { return counter->GetDigit(index)->VALN; }
    bool Flipping(int32_t index) const { return counter->GetDigit(index)->GetO(CFlipCounter::kLeaf)->VALUE != 0; }
    // The digits shown after each completed flip of the last digit, up to a resting counter.
    std::vector<int32_t> Roll(uint32_t value, int32_t index)
    {
        std::vector<int32_t> shown;
        for (int step = 0; step < 10000; ++step) {
            const int32_t before = Digit(index);
            counter->Update(kStep, value);
            if (Digit(index) != before)
                shown.push_back(Digit(index));
            // The comparison with value % 10 fits the last digit alone. A counter already at rest
            // on the value gives an empty list, so a caller that uses back() must start from
            // another digit.
            if (!Flipping(index) && static_cast<uint32_t>(Digit(index)) == value % 10)
                break;
        }
        return shown;
    }

    test_files::TempDir dir;
    std::string script = dir / "digit.fsc";
    double stepTime = 0.0;
    double totalTime = 0.0;
    M3DOManager manager;
    MO* carrier;
    std::unique_ptr<CFlipCounter> counter;
};

TEST_F(FlipCounterTest, DigitsHangBelowTheCarrierSpacedWithJitteredSpeedsAndRest)
{
    CFlipCounter* c = Make(4, 1);
    ASSERT_EQ(c->GetDigitCount(), 4);
    EXPECT_EQ(carrier->m_bRelativePosition, 1);
    for (int32_t i = 0; i < 4; ++i) {
        MO* digit = c->GetDigit(i);
        EXPECT_FLOAT_EQ(digit->POSREL.x, 0.25f * static_cast<float>(i));
        EXPECT_GE(digit->VALF, kSpeed * 7.0f / 8.0f);
        EXPECT_LE(digit->VALF, kSpeed);
        EXPECT_EQ(digit->VALN, 0);
        // The lower half rests one frame behind the digit: frame 9 for 0 here, frame 0 for 1 after
        // the flip tested below.
        EXPECT_EQ(digit->GetO(CFlipCounter::kLowerHalf)->m_nFrameA, 9);
        EXPECT_EQ(digit->GetO(CFlipCounter::kLeaf)->VISIBLE, 0);
    }
}

TEST_F(FlipCounterTest, CountingUpShowsEveryValueInTurnAndDownWrapsThroughNine)
{
    Make(2, 1);
    EXPECT_EQ(Roll(3, 1), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Digit(0), 0);
    Make(2, 0);
    // Counting down from 0 wraps to 9 first, so reaching 3 takes seven flips where counting up
    // took three.
    EXPECT_EQ(Roll(3, 1), (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3}));
}

TEST_F(FlipCounterTest, AFlipTakesItsTimeAndShowsTheFramesOfTheOldAndNewDigit)
{
    CFlipCounter* c = Make(1, 1);
    MO* digit = c->GetDigit(0);
    c->Update(kStep, 1);
    EXPECT_TRUE(Flipping(0));
    EXPECT_EQ(digit->GetO(CFlipCounter::kLeaf)->VISIBLE, 1);
    EXPECT_EQ(digit->GetO(CFlipCounter::kUpperHalf)->m_nFrameA, 1);
    EXPECT_EQ(digit->GetO(CFlipCounter::kLeaf)->m_nFrameA, 0);
    // The update that started the flip is not counted, which the tolerance of two steps allows
    // for.
    int steps = 0;
    while (Flipping(0) && steps < 1000) {
        c->Update(kStep, 1);
        ++steps;
    }
    // (pi - 0.01) / VALF seconds at 0.01 s a step.
    EXPECT_NEAR(steps * kStep, (3.14159 - 0.01) / digit->VALF, 2 * kStep);
    EXPECT_EQ(digit->VALN, 1);
    EXPECT_EQ(digit->GetO(CFlipCounter::kLowerHalf)->m_nFrameA, 0);
    EXPECT_EQ(digit->GetO(CFlipCounter::kLeaf)->VISIBLE, 0);
}

TEST_F(FlipCounterTest, ALargeValueShowsItsLowestDigits)
{
    Make(4, 1);
    // 200 s of updates leave ample time: the nine flips from 0 to 9 take about 3.2 s at the
    // slowest speed.
    for (int step = 0; step < 20000; ++step)
        counter->Update(kStep, 123456);
    EXPECT_EQ(Digit(0), 3);
    EXPECT_EQ(Digit(1), 4);
    EXPECT_EQ(Digit(2), 5);
    EXPECT_EQ(Digit(3), 6);
}

TEST_F(FlipCounterTest, AResetDuringAFlipLetsItEndOnOneThenStepOn)
{
    Make(1, 1);
    // Five updates make 0.05 s, well short of the 0.31 s of the fastest flip, so the reset falls
    // inside it.
    for (int step = 0; step < 5; ++step)
        counter->Update(kStep, 5);
    ASSERT_TRUE(Flipping(0));
    counter->Reset();
    while (Flipping(0))
        counter->Update(kStep, 5);
    EXPECT_EQ(Digit(0), 1);
    EXPECT_EQ(Roll(5, 0).back(), 5);
}

TEST_F(FlipCounterTest, AHiddenCounterStandsStillAndResumes)
{
    Make(1, 1);
    counter->SetShown(0);
    EXPECT_EQ(counter->IsShown(), 0);
    EXPECT_EQ(carrier->m_bVisible, 0);
    // In these 5 s a shown counter would have made its seven flips, about 2.5 s at most, so a
    // digit still at 0 proves the standstill.
    for (int step = 0; step < 500; ++step)
        counter->Update(kStep, 7);
    EXPECT_EQ(Digit(0), 0);
    EXPECT_FALSE(Flipping(0));
    counter->SetShown(1);
    EXPECT_EQ(Roll(7, 0).back(), 7);
}

TEST_F(FlipCounterTest, AMissingCarrierOrScriptGivesNoDigits)
{
    // Each of the two counters lacks just one thing, so either lack alone must give no digits.
    // Update and Reset have to accept a counter without digits.
    CFlipCounter none(&manager, nullptr, 4, 0.25f, kSpeed, 1, script.c_str());
    EXPECT_EQ(none.GetDigitCount(), 0);
    none.Update(kStep, 12);
    none.Reset();
    CFlipCounter noScript(&manager, carrier, 4, 0.25f, kSpeed, 1, (dir / "none.fsc").c_str());
    EXPECT_EQ(noScript.GetDigitCount(), 0);
}

}  // namespace
