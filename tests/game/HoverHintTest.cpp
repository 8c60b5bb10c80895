// The hover hint: its timing (more than a second on the same key, no button down) and its layout at the
// edges of the 1024 x 768 GUI area, with texts from outside cut to the hint's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/NoltGame.h"
#include "engine/script/StringTable.h"
#include "game/HoverHint.h"

namespace {

// Drives the hint with times given by the test instead of a clock, so each delay is exact. Update
// decides whether the text for a key is due, and Draw later fixes the place where it appears. Line
// splitting and box placement are static functions, tested without that state.
class HoverHintTest : public ::testing::Test {
protected:
    HoverHintTest() : hint(&table)
    {
        const char* text = "A crate.\nIt falls.";
        // The table's keys have no "tmo_", yet the hint finds them for "tmo_crate". The size
        // leaves out the closing zero, as does the 7 for the lamp.
        table.Add("crate", text, static_cast<uint32_t>(std::string(text).size()));
        table.Add("lamp", "A lamp.", 7);
    }
    bool At(const char* key, double now, BYTE force = 0) { return hint.Update(key, 0, 0, force, &now); }

    // Declared before the hint, which holds its address: members are destroyed in reverse order,
    // so the table outlives the hint.
    CStringTable table;
    CHoverHint hint;
};

TEST_F(HoverHintTest, TheTextIsDueOnlyAfterMoreThanOneSecondOnTheSameKey)
{
    EXPECT_FALSE(At("tmo_crate", 5.0));
    EXPECT_FALSE(At("tmo_crate", 6.0)) << "exactly 1.0 s shows nothing";
    EXPECT_TRUE(At("tmo_crate", 6.01));
    EXPECT_STREQ(hint.GetText(), "A crate.\nIt falls.");
    // The delay starts over at 6.02, which is why 7.02 is still too early and 7.03 is not.
    EXPECT_FALSE(At("tmo_lamp", 6.02)) << "a key change removes the hint at once";
    EXPECT_EQ(hint.GetText(), nullptr);
    EXPECT_FALSE(At("tmo_lamp", 7.02));
    EXPECT_TRUE(At("tmo_lamp", 7.03));
    EXPECT_FALSE(At("tmo_lamp", 9.0, 1)) << "a button down restarts the delay";
    EXPECT_FALSE(At("tmo_lamp", 9.5));
    EXPECT_TRUE(At("tmo_lamp", 10.01));
    EXPECT_FALSE(At("", 20.0));
    EXPECT_FALSE(At("", 30.0)) << "an empty key never shows";
    EXPECT_FALSE(At("tmo_unknown", 31.0));
    EXPECT_FALSE(At("tmo_unknown", 40.0)) << "a key the table lacks never shows";
}

TEST_F(HoverHintTest, ALongKeyIsKeptCutAndStillShowsItsHint)
{
    const std::string longKey = "tmo_crate" + std::string(300, '_');
    EXPECT_FALSE(At(longKey.c_str(), 1.0));
    EXPECT_EQ(hint.GetKey().size(), CHoverHint::kMaxKey);
    // The kept key is cut, so the new one has to be compared in its cut form; otherwise each
    // update would look like a change and restart the delay for ever.
    EXPECT_TRUE(At(longKey.c_str(), 2.5)) << "the same long key is the same key";
}

TEST_F(HoverHintTest, LinesAreSplitWithoutEmptyOnesAndCutToTheLimits)
{
    // The second text follows the first as further lines; the doubled and the leading line breaks
    // leave no empty ones.
    EXPECT_EQ(CHoverHint::SplitLines("A crate.\n\nIt falls.", "\n(3/5)"),
              (std::vector<std::string>{"A crate.", "It falls.", "(3/5)"}));
    EXPECT_TRUE(CHoverHint::SplitLines("\n\n\n", "").empty());
    std::string many;
    for (int i = 0; i < 15; ++i)
        many += "x\n";
    EXPECT_EQ(CHoverHint::SplitLines(many.c_str(), "").size(), CHoverHint::kMaxLines);
    const std::vector<std::string> cut = CHoverHint::SplitLines(std::string(2000, 'y').c_str(), "");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), CHoverHint::kMaxLineLength);
}

TEST_F(HoverHintTest, TheBoxGoesBelowTheCursorAndFlipsAtTheRightAndBottomEdges)
{
    const CGUIScale scale{1024, 768, 1.0f, 1.0f};
    const CGUIScale half{1024, 768, 0.5f, 0.5f};
    // The top is y + 48 x scale. At y 696 the box ends at 696 + 48 + 24 = 768 and fits; at 697 it
    // flips to 697 - 24 = 673. On the right, 925 + 100 passes 1024, so the left is 825. At half
    // scale the edge is at 512, and 500 + 100 flips to 400.
    const struct {
        const char* what;
        int32_t x, y;
        CGUIScale scale;
        float left, top;
    } cases[] = {
        {"inside", 100, 100, scale, 100, 148},
        {"just fits on the right", 924, 100, scale, 924, 148},
        {"crosses the right edge", 925, 100, scale, 825, 148},
        {"just fits at the bottom", 100, 696, scale, 100, 744},
        {"crosses the bottom edge", 100, 697, scale, 100, 673},
        {"both edges", 1000, 760, scale, 900, 736},
        {"half scale, right edge", 500, 100, half, 400, 124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two lines: the box is 24 high at scale 1; the widest line is 100 wide.
        const CHoverHint::Layout layout = CHoverHint::Place({"a", "b"}, {60.0f, 100.0f}, c.x, c.y, c.scale);
        EXPECT_FLOAT_EQ(layout.x, c.left);
        EXPECT_FLOAT_EQ(layout.y, c.top);
        EXPECT_FLOAT_EQ(layout.width, 100.0f);
        // The height scales with the GUI, 12 per line at scale 1, while the measured width is
        // taken as it is.
        EXPECT_FLOAT_EQ(layout.height, 24.0f * c.scale.fScaleY);
    }
}

TEST_F(HoverHintTest, TheAnchorIsTakenAtTheFirstDrawOfAKey)
{
    At("tmo_crate", 0.0);
    At("tmo_crate", 1.5);
    EXPECT_TRUE(hint.IsAnchorPending());
    const CGUIScale scale{1024, 768, 1, 1};
    hint.Draw(200, 300, "", scale, nullptr, nullptr, nullptr, nullptr, 0, 0, 0.4f, 0.4f);
    EXPECT_FALSE(hint.IsAnchorPending());
    At("tmo_crate", 1.6);
    // Drawn at another place for the same key, the hint must not follow the cursor.
    hint.Draw(250, 350, "", scale, nullptr, nullptr, nullptr, nullptr, 0, 0, 0.4f, 0.4f);
    EXPECT_EQ(hint.GetAnchorX(), 200) << "latched while the same key is hovered";
    EXPECT_EQ(hint.GetAnchorY(), 300);
}

}  // namespace
