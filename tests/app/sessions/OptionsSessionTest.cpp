// A player opens the options dialog from the start screen's note, switches the shadows on, moves the
// sound-effect and speech volumes, applies them and leaves with OK, quits and starts the program again:
// the options dialog shows the same choices, the settings file holds them and the program runs with them.
#include <dinput.h>

#include <string>

#include "PlayerSession.h"
#include "TestFiles.h"
#include "app/BtnChoose.h"
#include "app/DlgOptionMenu.h"
#include "app/Slider.h"
#include "game/Game.h"

namespace sessions {
namespace {

CNoltWnd* Options(WatchedApp& app) { return &app.m_DlgOptionMenu; }

CBtnChoose& Choice(WatchedApp& app, int32_t id)
{
    return *dynamic_cast<CBtnChoose*>(app.m_DlgOptionMenu.GetChildByID(id));
}

CSlider& Slider(WatchedApp& app, int32_t id) { return *dynamic_cast<CSlider*>(app.m_DlgOptionMenu.GetChildByID(id)); }

std::string Current(WatchedApp& app, int32_t id)
{
    const CChooseItem* item = Choice(app, id).GetCurrentItem();
    return item ? item->text : "(none)";
}

// The dialog without its outer edge: the scene behind it (the burner's flame) changes from run to run.
RECT OptionsArea(WatchedApp& app) { return PlayerSession::Around(&app.m_DlgOptionMenu, -8); }

class OptionsSession : public PlayerSession {
protected:
    void OpenOptions()
    {
        WaitForStartScreen();
        Click(SceneObject("mo_startscreen_note_options"));
        WaitFor("the options dialog", [](WatchedApp& app) { return app.m_DlgOptionMenu.IsVisible(); });
    }
    // Presses the left button on the slider's track at one fraction and lets go at the other.
    void DragSlider(int32_t id, float from, float to) { Drag(Child(Options, id, from), Child(Options, id, to)); }
};

TEST_F(OptionsSession, ChangedOptionsAreKeptAfterARestart)
{
    int32_t soundFX = 0;
    int32_t speech = 0;
    OpenOptions();
    Shot("options_opened");
    Check([](WatchedApp& app) {
        ASSERT_EQ(Current(app, CDlgOptionMenu::kShadowsID), "Off");
        ASSERT_EQ(app.Shadows, 0);
        ASSERT_EQ(Slider(app, CDlgOptionMenu::kSoundFXVolID).GetPos(), 100);
    });
    // The shadows choice's "+" end, to "On".
    Click(Child(Options, CDlgOptionMenu::kShadowsID, 0.98f));
    Check([](WatchedApp& app) {
        EXPECT_EQ(Current(app, CDlgOptionMenu::kShadowsID), "On");
        EXPECT_EQ(app.Shadows, 0) << "the picture choices wait for Apply";
    });
    DragSlider(CDlgOptionMenu::kSoundFXVolID, 0.45f, 0.3f);
    DragSlider(CDlgOptionMenu::kSpeechVolID, 0.7f, 0.6f);
    Check([&](WatchedApp& app) {
        soundFX = app.SoundFXVol;
        speech = app.SpeechVol;
        EXPECT_LT(soundFX, -4000);
        EXPECT_GT(soundFX, -9000);
        EXPECT_LT(speech, -2000);
        EXPECT_GT(speech, soundFX);
        EXPECT_EQ(app.GetSoundFXHandler().GetVolume(), soundFX);
    });
    Click(Child(Options, CDlgOptionMenu::kApplyID));
    Check([](WatchedApp& app) {
        EXPECT_TRUE(app.m_DlgOptionMenu.IsVisible());
        EXPECT_EQ(app.Shadows, 1);
    });
    // The last control pressed keeps the focus, so that no glow stands on a choice in the picture.
    ShotMatches("options_changed", OptionsArea);
    Click(Child(Options, CDlgOptionMenu::kOkID));
    WaitFor("the options dialog to close", [](WatchedApp& app) { return !app.m_DlgOptionMenu.IsVisible(); });
    Shot("options_closed");
    Quit();
    ASSERT_EQ(Play(), 0);
    const std::string settings = test_files::Read(Path("scripts/config/config.vsc"));
    EXPECT_NE(settings.find("Shadows = 1"), std::string::npos) << settings;
    EXPECT_NE(settings.find("SoundFXVol = " + std::to_string(soundFX)), std::string::npos) << settings;
    EXPECT_NE(settings.find("SpeechVol = " + std::to_string(speech)), std::string::npos) << settings;

    // The program started again.
    WaitForStartScreen();
    Check([&](WatchedApp& app) {
        EXPECT_EQ(app.Shadows, 1);
        EXPECT_EQ(app.SoundFXVol, soundFX);
        EXPECT_EQ(app.SpeechVol, speech);
        EXPECT_EQ(app.GetSoundFXHandler().GetVolume(), soundFX);
    });
    OpenOptions();
    Check([&](WatchedApp& app) {
        EXPECT_EQ(Current(app, CDlgOptionMenu::kShadowsID), "On");
        EXPECT_EQ(Slider(app, CDlgOptionMenu::kSoundFXVolID).GetPos(), CDlgOptionMenu::SliderOfVolume(soundFX));
        EXPECT_EQ(Slider(app, CDlgOptionMenu::kSpeechVolID).GetPos(), CDlgOptionMenu::SliderOfVolume(speech));
    });
    ShotMatches("options_reopened", OptionsArea);
    Click(Child(Options, CDlgOptionMenu::kOkID));
    Quit();
    EXPECT_EQ(Play(), 0);
}

}  // namespace
}  // namespace sessions
