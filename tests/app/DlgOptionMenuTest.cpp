// The options dialog of start-up, laid out from the game's own layout and texts: the volume mapping,
// filling from the settings, the live sound choices with Cancel and Apply over the settings file, the
// choices that wait for Apply reaching the renderer, and its look.
#include "app/DlgOptionMenu.h"

#include <filesystem>

#include "DialogFixture.h"
#include "app/BtnChoose.h"
#include "app/Slider.h"

namespace dialogs {
namespace {

class DlgOptionMenuTest : public DialogTest {
protected:
    void BeforeStartUp() override
    {
        UseBuilt("scripts/gui/optionmenu.vsc");
        UseBuilt("scripts/strings/main.txt");
        std::filesystem::create_directories("data/music");
        for (const char* theme : {"data/music/theme01.ogg", "data/music/theme02.ogg"})
            UseBuilt(theme);
    }
    void SetUp() override
    {
        DialogTest::SetUp();
        SetModes({{800, 600}, {1024, 768}});
    }
    void TearDown() override
    {
        Menu().Close();
        DialogTest::TearDown();
    }
    CDlgOptionMenu& Menu() { return Started().m_DlgOptionMenu; }
    CBtnChoose& Choice(int32_t id) { return *dynamic_cast<CBtnChoose*>(Menu().GetChildByID(id)); }
    CSlider& Slider(int32_t id) { return *dynamic_cast<CSlider*>(Menu().GetChildByID(id)); }
    std::string Current(int32_t id)
    {
        const CChooseItem* item = Choice(id).GetCurrentItem();
        return item ? item->text : "(none)";
    }
    // Gives the control the focus and presses the key on it.
    void Press(int32_t id, BYTE dik)
    {
        CNoltWnd::SetFocusWindow(Menu().GetChildByID(id));
        Key(dik);
    }
    void PressButton(int32_t id) { ClickOn(Menu().GetChildByID(id)); }
    // The display modes the dialog offers, width and height.
    void SetModes(const std::vector<std::pair<uint32_t, uint32_t>>& modes)
    {
        CDisplayModeRecordList* list = Started().GetDisplayModes();
        for (POSITION pos = list->GetHeadPosition(); pos;)
            delete list->GetNext(pos);
        list->RemoveAll();
        for (const auto& mode : modes)
            list->AddTail(new CDisplayModeRecord{mode.second, mode.first});
    }
    DWORD StageState(D3DTEXTURESTAGESTATETYPE type)
    {
        DWORD value = 0;
        Started().GetRenderer()->GetDevice()->GetTextureStageState(0, type, &value);
        return value;
    }
};

TEST(DlgOptionMenuMapping, VolumesMapToSliderPositionsAndTheCDMixer)
{
    const struct {
        int32_t volume;
        int32_t slider;
    } toSlider[] = {{-50, 99}, {-1, 99}, {0, 100}, {-10000, 0}, {-5050, 49}, {500, 100}, {-20000, 0}};
    for (const auto& c : toSlider)
        EXPECT_EQ(CDlgOptionMenu::SliderOfVolume(c.volume), c.slider) << c.volume;
    const struct {
        int32_t slider;
        int32_t volume;
    } toVolume[] = {{99, -100}, {100, 0}, {0, -10000}, {150, 0}, {-5, -10000}};
    for (const auto& c : toVolume)
        EXPECT_EQ(CDlgOptionMenu::VolumeOfSlider(c.slider), c.volume) << c.slider;
    EXPECT_EQ(CDlgOptionMenu::CDVolumeOf(0), 65535);
    EXPECT_EQ(CDlgOptionMenu::CDVolumeOf(-5000), 32767);
    EXPECT_EQ(CDlgOptionMenu::CDVolumeOf(-10000), 0);
    EXPECT_EQ(CDlgOptionMenu::CDVolumeOf(300), 65535);
}

TEST_F(DlgOptionMenuTest, OpenShowsTheSettings)
{
    CQORApp& app = Started();
    app.SoundFXVol = -50;
    app.CommentFrequency = 100;
    app.Music = 2;
    app.TextureFilter = 2;
    app.TextureQuality = 1;
    app.Shadows = 5;
    app.SoftwareCursor = 0;
    Menu().Open();
    EXPECT_TRUE(Menu().IsVisible());
    EXPECT_TRUE(Menu().GetChildByID(CDlgOptionMenu::kDisplayModeID)->HasFocus());
    EXPECT_EQ(Current(CDlgOptionMenu::kDisplayModeID), "1024 x 768");
    EXPECT_EQ(Choice(CDlgOptionMenu::kDisplayModeID).GetItemCount(), 2u);
    EXPECT_EQ(Current(CDlgOptionMenu::kColourDepthID), "32 bit");
    EXPECT_EQ(Current(CDlgOptionMenu::kFullScreenID), "Off");
    EXPECT_EQ(Current(CDlgOptionMenu::kMultiSampleID), "Off");
    EXPECT_EQ(Current(CDlgOptionMenu::kTextureQualityID), "Low");
    EXPECT_EQ(Current(CDlgOptionMenu::kTextureFilterID), "Anisotropic");
    EXPECT_EQ(Current(CDlgOptionMenu::kShadowsID), "On");
    EXPECT_EQ(Current(CDlgOptionMenu::kCursorID), "Hardware");
    EXPECT_EQ(Current(CDlgOptionMenu::kMusicID), "Music 2");
    EXPECT_EQ(Slider(CDlgOptionMenu::kSoundFXVolID).GetPos(), 99);
    EXPECT_EQ(Slider(CDlgOptionMenu::kCommentFrequencyID).GetPos(), 100);

    // A mode the list lacks and a setting no item holds leave their choices without a current item.
    SetModes({{800, 600}});
    app.Music = 9;
    Menu().Open();
    EXPECT_EQ(Current(CDlgOptionMenu::kDisplayModeID), "(none)");
    EXPECT_EQ(Current(CDlgOptionMenu::kMusicID), "(none)");
}

TEST_F(DlgOptionMenuTest, SoundChoicesActAtOnceAndCancelRestoresThem)
{
    CQORApp& app = Started();
    app.SoundFXVol = -50;
    app.Music = 1;
    app.CommentFrequency = 100;
    Menu().ApplySoundSettings();
    ASSERT_EQ(app.m_pGame->m_nMusicTheme, 1);
    Menu().Open();
    Press(CDlgOptionMenu::kSoundFXVolID, DIK_LEFT);
    EXPECT_EQ(app.SoundFXVol, -200);
    EXPECT_EQ(app.GetSoundFXHandler().GetVolume(), -200);
    Press(CDlgOptionMenu::kMusicID, DIK_RIGHT);
    EXPECT_EQ(app.Music, 2u);
    EXPECT_EQ(app.m_pGame->m_nMusicTheme, 2);
    EXPECT_TRUE(app.m_pGame->m_MusicStream.IsPlaying());
    Press(CDlgOptionMenu::kSoundFXID, DIK_LEFT);
    EXPECT_EQ(app.SoundFX, 0);
    EXPECT_EQ(app.GetSoundFXHandler().IsEnabled(), 0);
    Press(CDlgOptionMenu::kCommentFrequencyID, DIK_LEFT);
    EXPECT_EQ(app.CommentFrequency, 99);

    PressButton(CDlgOptionMenu::kCancelID);
    EXPECT_FALSE(Menu().IsVisible());
    EXPECT_EQ(app.SoundFXVol, -50);
    EXPECT_EQ(app.SoundFX, 1);
    EXPECT_EQ(app.Music, 1u);
    EXPECT_EQ(app.GetSoundFXHandler().GetVolume(), -50);
    EXPECT_EQ(app.GetSoundFXHandler().IsEnabled(), 1);
    EXPECT_EQ(app.m_pGame->m_nMusicTheme, 1);
    EXPECT_EQ(app.CommentFrequency, 99);  // stored at once, not restored
}

TEST_F(DlgOptionMenuTest, ApplyKeepsTheChoicesAndTheSettingsFileHoldsThem)
{
    CQORApp& app = Started();
    app.TextureFilter = 0;
    app.Shadows = 0;
    Menu().Open();
    Press(CDlgOptionMenu::kSoundFXVolID, DIK_LEFT);
    Press(CDlgOptionMenu::kTextureFilterID, DIK_RIGHT);
    Press(CDlgOptionMenu::kTextureFilterID, DIK_RIGHT);
    Press(CDlgOptionMenu::kShadowsID, DIK_RIGHT);
    Press(CDlgOptionMenu::kDisplayModeID, DIK_LEFT);
    // The picture choices wait for Apply.
    EXPECT_EQ(app.TextureFilter, 0u);
    EXPECT_EQ(app.Shadows, 0);
    EXPECT_EQ(StageState(D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));

    PressButton(CDlgOptionMenu::kApplyID);
    EXPECT_TRUE(Menu().IsVisible());
    EXPECT_EQ(app.TextureFilter, 2u);
    EXPECT_EQ(app.Shadows, 1);
    EXPECT_EQ(StageState(D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(StageState(D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(app.GetRenderer()->GetPresentParams()->BackBufferWidth, 800u);
    EXPECT_EQ(app.GetDisplaySettings().nHeight, 600);
    const int32_t applied = app.SoundFXVol;
    EXPECT_EQ(applied, -100);

    // Cancel now returns to what was applied.
    Press(CDlgOptionMenu::kSoundFXVolID, DIK_LEFT);
    EXPECT_EQ(app.SoundFXVol, -200);
    PressButton(CDlgOptionMenu::kCancelID);
    EXPECT_EQ(app.SoundFXVol, applied);
    EXPECT_EQ(app.TextureFilter, 2u);

    ASSERT_EQ(app.SaveConfig(), 0);
    const std::string config = Read("scripts/config/config.vsc");
    EXPECT_NE(config.find("SoundFXVol = -100"), std::string::npos) << config;
    EXPECT_NE(config.find("TextureFilter = 2"), std::string::npos) << config;
    EXPECT_NE(config.find("Shadows = 1"), std::string::npos) << config;
}

// A theme that plays is never opened again for a volume change; switching the music off and back on
// opens it again, and the CD as the source stops the stream and starts at track 1. The theme's file is
// gone once it plays, so that opening it again shows.
TEST_F(DlgOptionMenuTest, OnlyAChangeOfSourceRestartsTheMusic)
{
    CQORApp& app = Started();
    CStreamingSoundbuffer& stream = app.m_pGame->m_MusicStream;
    app.Music = 1;
    Menu().ApplySoundSettings();
    ASSERT_TRUE(stream.IsPlaying());
    std::filesystem::remove("data/music/theme01.ogg");
    Menu().Open();
    Press(CDlgOptionMenu::kMusicGameVolID, DIK_LEFT);
    EXPECT_EQ(app.MusicGameVol, -100);
    EXPECT_TRUE(stream.IsPlaying());
    Press(CDlgOptionMenu::kMusicID, DIK_LEFT);  // off
    EXPECT_EQ(app.Music, 0u);
    EXPECT_FALSE(stream.IsPlaying());
    Press(CDlgOptionMenu::kMusicID, DIK_RIGHT);  // theme 1 again, whose file is gone now
    EXPECT_EQ(app.Music, 1u);
    EXPECT_FALSE(stream.IsPlaying());
    app.m_nCDTrack = 7;
    for (int i = 0; i < 3; ++i)
        Press(CDlgOptionMenu::kMusicID, DIK_RIGHT);
    EXPECT_EQ(app.Music, 4u);
    EXPECT_EQ(app.m_nCDTrack, 1);
    EXPECT_FALSE(stream.IsPlaying());
    PressButton(CDlgOptionMenu::kOkID);
}

// OK with a display-mode choice that has no item keeps the mode the frame runs in, and values that lie
// outside a setting's range reach neither the settings nor the sliders.
TEST_F(DlgOptionMenuTest, ChoicesWithoutAnItemAndOutOfRangeValuesKeepTheSettings)
{
    CQORApp& app = Started();
    SetModes({});
    app.TextureQuality = 1;
    app.SoundFXVol = 700;
    app.CommentFrequency = 400;
    Menu().Open();
    EXPECT_EQ(Slider(CDlgOptionMenu::kSoundFXVolID).GetPos(), 100);
    EXPECT_EQ(Slider(CDlgOptionMenu::kCommentFrequencyID).GetPos(), 100);
    Choice(CDlgOptionMenu::kTextureQualityID).RemoveAllItems();
    Press(CDlgOptionMenu::kSoundFXVolID, DIK_RIGHT);  // at the end already: no change is told
    EXPECT_EQ(app.SoundFXVol, 700);
    Press(CDlgOptionMenu::kSoundFXVolID, DIK_LEFT);
    EXPECT_EQ(app.SoundFXVol, -100);
    PressButton(CDlgOptionMenu::kOkID);
    EXPECT_FALSE(Menu().IsVisible());
    EXPECT_EQ(app.TextureQuality, 1u);
    EXPECT_EQ(app.GetRenderer()->GetPresentParams()->BackBufferWidth, 1024u);
}

TEST_F(DlgOptionMenuTest, TheDialogLooksAsDrawn)
{
    CQORApp& app = Started();
    app.SoundFXVol = -2500;
    app.MusicGameVol = -4000;
    app.MusicCDVol = -10000;
    app.SpeechVol = 0;
    app.CommentFrequency = 60;
    Menu().Open();
    ExpectLooksLike(&Menu(), "dialog_options");
}

}  // namespace
}  // namespace dialogs
