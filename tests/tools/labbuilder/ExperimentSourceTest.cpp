// The experiment source reader: a source with every statement read into its parts, and the faults an
// author makes, each refused with the file and line and what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "ExperimentSource.h"

namespace {

using labsource::Action;
using labsource::Experiment;
using labsource::ParseExperiment;

const char* const kHead = "name N\ntask T\n";

// Reads one source that uses the sections together, then checks that each statement landed in the
// right list: elements and targets in scene, offers in bar, and what follows the solution line in
// solution.
TEST(ExperimentSourceTest, ReadsEveryStatement)
{
    // The spaces around the name and the # inside the second task line are deliberate: the name
    // must come back trimmed, and a # that does not begin the line must stay in the text.
    const std::string text = "# a comment\n"
                             "name  Two gears \n"
                             "task First line.\n"
                             "task Second # not a comment\n"
                             "time 45\ngravity moon\nbackground wall_paper\nfree-goals 1\n"
                             "\n"
                             "element g1 tmo_belt_gear at -1.5 0.25 turn -2 flip goal switch\n"
                             "element z tmo_zone at 2 -1 scale 1.5 0.5\n"
                             "target g1 z\n"
                             "bar tmo_belt_dummy 2\n"
                             "bar tmo_candle 1 switched\n"
                             "solution\n"
                             "place g2 tmo_belt_gear at 1 0.25 turn 3\n"
                             "connect belt g1.Wheel g2.Wheel\n"
                             "switch g2\n"
                             "fuze g1.Heat -> 0.5 1 -> g2.Heat\n";
    Experiment e;
    std::string error;
    ASSERT_TRUE(ParseExperiment(text, "x.txt", e, error)) << error;
    EXPECT_EQ(e.name, "Two gears");
    // Repeated task lines are joined with a newline rather than replacing each other.
    EXPECT_EQ(e.task, "First line.\nSecond # not a comment");
    EXPECT_EQ(e.timeAllowance, 45);
    // Words become numbers here: moon is read as 1 and wall_paper as 3.
    EXPECT_EQ(e.gravity, 1);
    EXPECT_EQ(e.background, 3);
    EXPECT_EQ(e.freeGoals, 1);
    // A target line is an action of the scene too, so two elements and one target make three, in
    // source order.
    ASSERT_EQ(e.scene.size(), 3u);
    const Action& g1 = e.scene[0];
    EXPECT_EQ(g1.kind, Action::kElement);
    EXPECT_EQ(g1.line, 10);
    EXPECT_EQ(g1.templateName, "tmo_belt_gear");
    EXPECT_FLOAT_EQ(g1.x, -1.5f);
    EXPECT_FLOAT_EQ(g1.y, 0.25f);
    EXPECT_EQ(g1.turn, -2);
    EXPECT_TRUE(g1.flip && g1.goal && g1.switched);
    EXPECT_TRUE(e.scene[1].scaled);
    EXPECT_FLOAT_EQ(e.scene[1].scaleX, 1.5f);
    EXPECT_EQ(e.scene[2].kind, Action::kTarget);
    EXPECT_EQ(e.scene[2].zone, "z");
    ASSERT_EQ(e.bar.size(), 2u);
    // The count is stored with the offer, and switched is set just for the line that ends in that
    // word.
    EXPECT_EQ(e.bar[0].count, 2);
    EXPECT_FALSE(e.bar[0].switched);
    EXPECT_TRUE(e.bar[1].switched);
    ASSERT_EQ(e.solution.size(), 4u);
    EXPECT_EQ(e.solution[1].connector, labsource::ConnectorKind::kBelt);
    // A reference such as g2.Wheel is split at the dot into the element's label and the point's
    // name.
    EXPECT_EQ(e.solution[1].b.label, "g2");
    EXPECT_EQ(e.solution[1].b.point, "Wheel");
    EXPECT_EQ(e.solution[2].kind, Action::kSwitch);
    const Action& fuze = e.solution[3];
    // A fuze mixes two kinds of points: the ends name a point of an element, while the middle one
    // is the free position 0.5, 1.
    ASSERT_EQ(fuze.fuze.size(), 3u);
    EXPECT_TRUE(fuze.fuze[0].isPoint);
    EXPECT_FALSE(fuze.fuze[1].isPoint);
    EXPECT_FLOAT_EQ(fuze.fuze[1].y, 1.0f);
    EXPECT_EQ(fuze.fuze[2].ref.point, "Heat");
}

// Statements missing from the whole source are reported without a line number, since no single
// line is at fault; the other messages carry the line that was refused.
TEST(ExperimentSourceTest, FaultsNameTheirFileAndLine)
{
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"task T\nsolution\n", "x.txt: the experiment has no 'name'"},
        {"name N\nsolution\n", "x.txt: the experiment has no 'task'"},
        {kHead, "x.txt: the experiment has no 'solution'"},
        {std::string("name ") + std::string(80, 'n') + "\n", "x.txt:1: the name needs 1 to 79 characters"},
        {std::string(kHead) + "time 0\n", "x.txt:3: the time is whole seconds, 1 to 3600"},
        {std::string(kHead) + "time 1.5\n", "x.txt:3: the time is whole seconds, 1 to 3600"},
        {std::string(kHead) + "gravity mars\n", "x.txt:3: gravity is earth, moon or none"},
        {std::string(kHead) + "background sky\n", "x.txt:3: unknown background 'sky'"},
        {std::string(kHead) + "element a tmo_crate 1 2\n",
         "x.txt:3: write 'element <label> <template> at <x> <y> ...'"},
        {std::string(kHead) + "element a tmo_crate at 1 nan\n", "x.txt:3: the position is two numbers"},
        {std::string(kHead) + "element a tmo_crate at 1 1e9\n", "x.txt:3: the position is two numbers"},
        {std::string(kHead) + "element a tmo_crate at 1 2 spin\n", "x.txt:3: unknown or incomplete option 'spin'"},
        {std::string(kHead) + "element a tmo_crate at 1 2 turn\n", "x.txt:3: unknown or incomplete option 'turn'"},
        {std::string(kHead) + "element a tmo_crate at 1 2\nelement a tmo_crate at 3 2\n",
         "x.txt:4: the label 'a' is used twice"},
        {std::string(kHead) + "target a b\n", "x.txt:3: no element is labelled 'a' before this line"},
        {std::string(kHead) + "bar tmo_crate 100\n", "x.txt:3: the count is 1 to 99"},
        {std::string(kHead) + "bar tmo_crate 1 lit\n", "x.txt:3: write 'bar <template> <count> [switched]'"},
        {std::string(kHead) + "element a tmo_crate at 1 2\nconnect belt a.Wheel a.Wheel\n",
         "x.txt:4: a connection joins two different elements"},
        {std::string(kHead) + "connect chain a.X b.Y\n", "x.txt:3: a connection is a belt, a rope or a cable"},
        {std::string(kHead) + "element a tmo_crate at 1 2\nfuze a.Heat\n", "x.txt:4: a fuze needs at least two points"},
        {std::string(kHead) + "element a tmo_crate at 1 2\nfuze a.Heat -> 1\n",
         "x.txt:4: '1' is no point: write <label>.<point>"},
        {std::string(kHead) + "element a tmo_crate at 1 2\nfuze a.Heat -> 1 2 3\n",
         "x.txt:4: a fuze point is <label>.<point> or <x> <y>, points separated by ->"},
        {std::string(kHead) + "solution\nelement a tmo_crate at 1 2\n",
         "x.txt:4: unknown statement 'element' in the solution"},
        {std::string(kHead) + "solution\nsolution\n", "x.txt:4: a second 'solution' line"},
        {std::string(kHead) + "place a tmo_crate at 1 2\n", "x.txt:3: unknown statement 'place'"},
        {std::string(kHead) + std::string("task a\0b\n", 9), "x.txt:3: the line holds a zero byte"},
    };
    for (const auto& c : cases) {
        // Adds the source to any failure message, as the cases share the same two checks.
        SCOPED_TRACE(c.text);
        // A fresh experiment for each case, so what an earlier source filled in before its fault
        // cannot reach the next.
        Experiment e;
        std::string error;
        EXPECT_FALSE(ParseExperiment(c.text, "x.txt", e, error));
        // Compares the whole message, so a changed wording, file name or line number fails the
        // case.
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
