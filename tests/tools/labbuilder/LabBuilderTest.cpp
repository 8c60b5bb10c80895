// Experiments built on the board and played from the lab store: a built experiment reads back with its
// head, scene, targets and bar; the faults of a source that only the board shows (templates, overlaps,
// what a part may do, the bar's offers, points, refused drops and connections) each name the file and
// line.
#include <gtest/gtest.h>

#include <string>

#include "LabBuilder.h"
#include "LabRunner.h"
#include "LabSessionFixture.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/MO.h"

namespace {

using labsource::Experiment;

const char* const kHead = "name Test\ntask Do it.\ntime 5\n";

class LabBuilderTest : public lab_fixture::LabSessionTest {
protected:
    // Empties the lab store after each test, as Stage adds its experiments to the session's own
    // game.
    void TearDown() override { s_pSession->Game()->m_pLab->Clear(); }

    // The source read, built into a new entry of the lab store and loaded as a lab game loads it; the
    // first fault met.
    std::string Stage(const std::string& body, Experiment& e, labkit::CLabRunner& runner)
    {
        std::string error;
        // A fault in the text returns before the store is touched, so the board faults below need
        // a source that parses.
        if (!labsource::ParseExperiment(std::string(kHead) + body, "x.txt", e, error))
            return error;
        CLab* lab = s_pSession->Game()->m_pLab;
        // The entry is added before the build fills its chunk, so a failed build still leaves an
        // entry behind for the caller to clear.
        CMemoryChunk* chunk = lab->AddExperiment(e.name.c_str());
        if (!labkit::BuildExperiment(*s_pSession, e, chunk, error))
            return error;
        // The entry just added is the last, hence the count less one. The solution is placed only
        // if the load succeeded, and either fault is returned the same way.
        if (!runner.Load(lab->GetExperimentCount() - 1, e, error) || !runner.PlaceSolution(e, error))
            return error;
        // An empty text means that every step went through.
        return "";
    }
};

// Checks the experiment after the full round trip: built into the store, loaded again, then read
// from the level and the board rather than from the parsed source.
TEST_F(LabBuilderTest, BuiltExperimentLoadsWithItsHeadSceneAndBar)
{
    Experiment e;
    // Declared here rather than inside Stage, because the board is looked at through the runner
    // afterwards.
    labkit::CLabRunner runner(*s_pSession);
    ASSERT_EQ(Stage("gravity moon\nelement floor tmo_girder at 0 -1\nelement ball tmo_ball_tennis at 0 -0.84\n"
                    "element zone tmo_zone at 1 1\ntarget ball zone\nelement candle tmo_candle at -1 1 switch\n"
                    "bar tmo_crate 2\nbar tmo_rope_dummy 1\n"
                    "bar tmo_power_gravity 1 switched\n"
                    "solution\n",
                    e, runner),
              "");
    CQORLevel* level = s_pSession->Level();
    EXPECT_STREQ(level->m_TaskText.Text(), "Do it.");
    EXPECT_EQ(level->m_nTimeAllowance, 5);
    EXPECT_EQ(level->m_nGravityType, 1);
    MO* ball = runner.Board().Labelled("ball");
    ASSERT_NE(ball, nullptr);
    // The target line shows up as a link from the ball to its zone.
    EXPECT_EQ(ball->m_pLinkedMO, runner.Board().Labelled("zone"));
    EXPECT_EQ(ball->FIXED, 1);
    // The candle switched in the scene comes back put out.
    EXPECT_EQ(runner.Board().Labelled("candle")->VALF, 0.0f);
    // The offers hang below the bar's root and are found by template name; COUNT holds the number
    // the source gave.
    MO* bar = level->m_pBarRoot;
    ASSERT_NE(bar->FindByName("tmo_crate", 0), nullptr);
    EXPECT_EQ(bar->FindByName("tmo_crate", 0)->COUNT, 2);
    EXPECT_EQ(bar->FindByName("tmo_rope_dummy", 0)->COUNT, 1);
    // The gravity switch lies in the bar switched on to the next gravity.
    ASSERT_NE(bar->FindByName("tmo_power_gravity", 0), nullptr);
    EXPECT_EQ(bar->FindByName("tmo_power_gravity", 0)->VALF, 1.0f);
}

TEST_F(LabBuilderTest, FaultsOnTheBoardNameTheirLine)
{
    const struct {
        std::string body;
        std::string message;
    } cases[] = {
        {"element a tmo_nothing at 0 0\nsolution\n", "x.txt:4: no element template 'tmo_nothing'"},
        {"element a tmo_girder at 0 0\nelement b tmo_girder at 0.5 0\nsolution\n",
         "x.txt:5: 'b' overlaps 'a': the editor would refuse it"},
        {"element a tmo_girder at 0 0 goal\nsolution\n", "x.txt:4: this part cannot be a goal"},
        {"element a tmo_ball_tennis at 0 0 turn 1\nsolution\n", "x.txt:4: this part cannot be turned"},
        {"element a tmo_crate at 0 0 scale 2 2\nsolution\n", "x.txt:4: only goal zones are scaled"},
        {"element a tmo_crate at 0 0\nelement b tmo_crate at 1 0\ntarget a b\nsolution\n",
         "x.txt:6: 'b' is no goal zone (tmo_zone)"},
        {"bar tmo_nothing 1\nsolution\n", "x.txt:4: the element bars offer no 'tmo_nothing'"},
        {"solution\nplace a tmo_crate at 0 0\n", "x.txt:5: the bar holds no tmo_crate to place"},
        {"element a tmo_girder at 0 0\nbar tmo_crate 1\nsolution\nplace b tmo_crate at 0 0.1\n",
         "x.txt:7: the game refuses this drop: it overlaps another part or the board's edge"},
        {"element a tmo_crate at 0 0\nelement b tmo_crate at 1 0\nbar tmo_rope_dummy 1\nsolution\n"
         "connect rope a.Rope b.Rope\n",
         "x.txt:8: 'a' has no point a.Rope"},
        {"element m tmo_power_motor at 0 0\nelement x tmo_belt_axle_pair at 1 0\nsolution\n"
         "connect belt m.Wheel x.Wheel:2\n",
         "x.txt:7: the bar holds no belt to lay"},
        {"element m tmo_power_motor at 0 0\nelement x tmo_belt_axle_pair at 1 0\nbar tmo_belt_dummy 1\nsolution\n"
         "connect belt m.Wheel x.Wheel:3\n",
         "x.txt:8: 'x' has no point x.Wheel:3"},
        {"element m tmo_power_motor at 0 0\nelement b tmo_power_battery at 1 0\nbar tmo_belt_dummy 1\nsolution\n"
         "connect belt m.Wheel b.Power\n",
         "x.txt:8: the game does not lay the belt at b.Power (wrong kind of point, taken, out of reach or too "
         "near another point of the kind)"},
        {"element c tmo_crate at 0 0\nsolution\nswitch c\n", "x.txt:6: 'c' cannot be switched"},
        {"bar tmo_crate 1 switched\nsolution\n", "x.txt:4: 'tmo_crate' cannot be switched"},
        {"element c tmo_candle at 0 0\nsolution\nswitch c\n", "x.txt:6: 'c' is locked: the player cannot take it up"},
        {"bar tmo_candle 1\nsolution\nplace c tmo_candle at 0 0\nswitch c\n",
         "x.txt:7: the game does not switch 'c' for the player here (in a lab game only the editor switches parts)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Experiment e;
        // Every case gets its own runner on the shared session, so labels of one board are not
        // looked up on the next.
        labkit::CLabRunner runner(*s_pSession);
        // Stage returns the first fault it meets, whether from reading, building, loading or
        // placing the solution, so one comparison serves all of them.
        EXPECT_EQ(Stage(c.body, e, runner), c.message);
        // The runner is stopped while its experiment is still in the store, and the store is
        // emptied after that.
        runner.Stop();
        // TearDown runs once for the whole test, not for each case, so the loop has to clear the
        // store itself.
        s_pSession->Game()->m_pLab->Clear();
    }
}

}  // namespace
