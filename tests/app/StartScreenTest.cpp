// The start screen of the shipped game tree in a running program: the mouse is moved over each note
// through the window, the game's picking finds the note, and a click carries out what the note says; the
// valve, the burner and the gears answer their clicks the same way.
#include <dinput.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "DeviceFixture.h"
#include "RealGameTree.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

using real_tree::RealGameTreeTest;

// What a click on the note leads to.
enum class Outcome { kLevelOne, kStaysOnStartScreen, kStartLevelDialog, kLabChoice, kEditor, kOptions, kCredits };

struct NoteCase {
    const char* note;
    bool experiments;  // the game lab holds an unlocked experiment
    Outcome outcome;
};

const NoteCase kNotes[] = {
    {"mo_startscreen_note_new_game", true, Outcome::kLevelOne},
    {"mo_startscreen_note_new_game", false, Outcome::kStaysOnStartScreen},
    {"mo_startscreen_note_continue", true, Outcome::kLevelOne},
    {"mo_startscreen_note_start_level", true, Outcome::kStartLevelDialog},
    {"mo_startscreen_note_start_level", false, Outcome::kStaysOnStartScreen},
    {"mo_startscreen_note_choose_lab", false, Outcome::kLabChoice},
    {"mo_startscreen_note_editor", false, Outcome::kEditor},
    {"mo_startscreen_note_options", false, Outcome::kOptions},
    {"mo_startscreen_note_quit", false, Outcome::kCredits},
};

void PrintTo(const NoteCase& c, std::ostream* out)
{
    *out << c.note << (c.experiments ? " with" : " without") << " experiments";
}

// The window pixel the menu camera (eye at z -6.8, 30 degrees high, 4:3) shows the point at.
POINT ScreenPoint(CQORApp& app, const D3DXVECTOR3& p)
{
    const D3DPRESENT_PARAMETERS* params = app.GetRenderer()->GetPresentParams();
    const float w = static_cast<float>(params->BackBufferWidth), h = static_cast<float>(params->BackBufferHeight);
    const float tanHalf = std::tan(0.5235988f / 2.0f);
    const float depth = p.z + 6.8f;
    POINT point;
    point.x = static_cast<LONG>(w / 2 * (1 + p.x / (depth * tanHalf * 1.3333334f)));
    point.y = static_cast<LONG>(h / 2 * (1 - p.y / (depth * tanHalf)));
    return point;
}

class StartScreenNoteTest : public RealGameTreeTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(StartScreenNoteTest, AClickOnTheNoteCarriesItOut)
{
    const NoteCase& c = GetParam();
    MO* hoveredAtPress = nullptr;
    bool quitDuringRun = false;
    App().m_OnFrame = [&](real_tree::WatchedApp& app, int frame, double) {
        CQORGame* game = app.m_pGame;
        MO* note = game->m_pMenuRoot ? game->m_pMenuRoot->FindByName(c.note, 0) : nullptr;
        ASSERT_NE(note, nullptr) << c.note;
        Advance(0.02);  // the game's update runs on steps of time
        if (frame == 2) {
            // The game tree brings the shipped lab: the case without experiments empties it.
            if (!c.experiments)
                game->m_pLab->Clear();
            if (c.experiments) {
                CMemoryChunk* experiment = game->m_pLab->AddExperiment("first");
                game->m_pLevel->SaveToStream(experiment);
                experiment->SetFlag(1);
            } else {
                // The game lab of the tree is emptied: the note meets a lab without experiments.
                game->m_pLab->Clear();
            }
            const POINT at = ScreenPoint(app, note->GetO(0)->m_vWorldPos);
            platform::testing::InjectMouseMoveTo(at.x, at.y);
        } else if (frame == 4) {
            hoveredAtPress = game->m_pHoveredMO;
            platform::testing::InjectMouseButton(0, true);
        } else if (frame == 6) {
            platform::testing::InjectMouseButton(0, false);
        } else if (frame == 8 && c.outcome == Outcome::kCredits && app.m_DlgCreditsMenu.IsVisible()) {
            // The credits' quit button ends the program.
            quitDuringRun = true;
            app.m_DlgCreditsMenu.OnNotify(CDlgCreditsMenu::kQuitID, 0);
        }
    };
    ASSERT_EQ(Run("--frames 9"), 0);
    ASSERT_NE(hoveredAtPress, nullptr) << c.note << ": the picking finds nothing under the note";
    EXPECT_STREQ(hoveredAtPress->NAME, c.note);
    CQORGame* game = App().m_pGame;
    switch (c.outcome) {
        case Outcome::kLevelOne:
            EXPECT_FALSE(game->m_bStartScreen) << c.note;
            EXPECT_TRUE(game->m_bLabGame);
            EXPECT_TRUE(game->m_bGameMode);
            EXPECT_EQ(game->m_nLevelID, 0);
            break;
        case Outcome::kStaysOnStartScreen:
            EXPECT_TRUE(game->m_bStartScreen) << c.note;
            EXPECT_FALSE(App().m_DlgStartLevel.IsVisible());
            break;
        case Outcome::kStartLevelDialog:
            EXPECT_TRUE(game->m_bStartScreen);
            EXPECT_TRUE(App().m_DlgStartLevel.IsVisible());
            break;
        case Outcome::kLabChoice:
            EXPECT_TRUE(App().m_DlgLabChoose.IsVisible());
            EXPECT_EQ(game->m_nOpenDialog, 4);
            break;
        case Outcome::kEditor:
            EXPECT_FALSE(game->m_bStartScreen);
            EXPECT_FALSE(game->m_bGameMode);
            EXPECT_FALSE(game->m_bLabGame);
            break;
        case Outcome::kOptions:
            EXPECT_TRUE(App().m_DlgOptionMenu.IsVisible());
            break;
        case Outcome::kCredits:
            EXPECT_TRUE(quitDuringRun) << "the credits did not open";
            EXPECT_LT(App().GetFrameCount(), 9) << "the credits' quit did not end the program";
            break;
    }
}

std::string CaseName(const ::testing::TestParamInfo<NoteCase>& info)
{
    std::string name = std::string(info.param.note + std::strlen("mo_startscreen_note_")) +
                       (info.param.experiments ? "_with_experiments" : "_without_experiments");
    return name;
}

INSTANTIATE_TEST_SUITE_P(Notes, StartScreenNoteTest, ::testing::ValuesIn(kNotes), CaseName);

// Clicks, one after another, on what the named object shows first: the press comes two frames after the
// move, the release two frames after the press.
struct Click {
    const char* name;
    int frame;  // of the move
};

TEST_F(RealGameTreeTest, TheValveTheBurnerAndTheGearsAnswerTheirClicks)
{
    const Click kClicks[] = {{"mo_pipe_ventil_lever_menu", 2}, {"mo_startmenu_bt", 30}, {"mo_gear", 40}};
    float leverAfter = 0;
    int valveAfter = -1, burnerAfter = -1, gearsAfter = -1;
    App().m_OnFrame = [&](real_tree::WatchedApp& app, int frame, double) {
        Advance(0.02);
        MO* menu = app.m_pGame->m_pMenuRoot;
        for (const Click& click : kClicks) {
            if (frame == click.frame) {
                const POINT at = ScreenPoint(app, menu->FindByName(click.name, 0)->GetO(0)->m_vWorldPos);
                platform::testing::InjectMouseMoveTo(at.x, at.y);
            } else if (frame == click.frame + 2) {
                EXPECT_STREQ(app.m_pGame->m_pHoveredMO ? app.m_pGame->m_pHoveredMO->NAME : "nothing", click.name);
                platform::testing::InjectMouseButton(0, true);
            } else if (frame == click.frame + 4) {
                platform::testing::InjectMouseButton(0, false);
            }
        }
        if (frame == 28) {
            MO* lever = menu->FindByName("mo_pipe_ventil_lever_menu", 0);
            leverAfter = lever->ROT.z;
            valveAfter = lever->VALN;
        } else if (frame == 38) {
            burnerAfter = menu->FindByName("mo_startmenu_bt", 0)->VALN;
        } else if (frame == 48) {
            gearsAfter = menu->FindByName("mo_startmenu_gears", 0)->VALN;
        }
    };
    ASSERT_EQ(Run("--frames 50"), 0);
    // The lever turned down from along the pipe and shut the steam; the flame went out; the gears stop.
    EXPECT_FLOAT_EQ(leverAfter, 4.712389f);
    EXPECT_EQ(valveAfter, 0);
    EXPECT_EQ(burnerAfter, 0);
    EXPECT_EQ(gearsAfter, 0);
}

}  // namespace
