// CDlgOptionMenu: filling the controls from the settings, the live sound settings with Cancel and Apply,
// and the display, texture, shadow, cursor, CD-order and tool-tip settings of OK and Apply.
#include "app/DlgOptionMenu.h"

#include <cstdio>
#include <utility>

#include "app/BtnChoose.h"
#include "app/QORApp.h"
#include "app/Slider.h"
#include "game/Game.h"

// Carries settings between the application's fields and the dialog's controls. Open takes a copy
// of the sound settings into m_Saved and fills the controls; from then on OnNotify drives
// everything. A changed sound control is written to its field at once, and ApplySoundSettings
// pushes the fields to the devices where that is needed. The display, texture, shadow, cursor,
// CD-order and tool-tip controls are read only in ApplyGraphicsSettings, on OK or Apply. Cancel
// writes m_Saved back, while Apply renews it, so a later Cancel returns to the applied state.
NOLT_IMPLEMENT_CLASS(CDlgOptionMenu, CDlgSkinWood);

namespace {

// One item of a choice: its text (a string-table key when translated) and its value.
struct ItemRow {
    const char* text;
    intptr_t value;
};

// A choice control with fixed items, the setting it shows and whether that setting is an on/off flag.
struct ChoiceRow {
    int32_t id;
    const ItemRow* items;
    int32_t count;
    bool translated;
    // When set, a nonzero setting selects the item of value 1, so a flag stored as 5 still shows
    // as "on".
    bool flag;
    // A row of kSettingChoices sets one of these two member pointers and leaves the other null.
    // The display rows in FillChoices leave both null because their values come from a parallel
    // array.
    int32_t CQORApp::*signedField;
    uint32_t CQORApp::*unsignedField;
};

const ItemRow kOffOn[] = {{"off", 0}, {"on", 1}};
const ItemRow kDepths[] = {{"16 bit", 16}, {"32 bit", 32}};
// The values are cast straight to D3DMULTISAMPLE_TYPE in ApplyDisplayMode, so each must be a valid
// sample count of that enumeration, with 0 for none.
const ItemRow kMultiSamples[] = {{"off", 0}, {"2x", 2}, {"4x", 4}, {"6x", 6}, {"8x", 8}, {"10x", 10}, {"12x", 12}};
// The numbering runs against the order shown: "high" is 0. Selection goes by value, so the
// position in the list does not matter.
const ItemRow kQualities[] = {{"low", 1}, {"high", 0}};
const ItemRow kFilters[] = {{"bilinear", 0}, {"trilinear", 1}, {"anisotropic", 2}};
const ItemRow kCursors[] = {{"hardware", 0}, {"software", 1}};
// Values 1 to 3 are handed to PlayMusicTheme as they are, and 4 must equal kMusicCD. Another theme
// would need kLastTheme, kMusicCD and this list changed together.
const ItemRow kMusic[] = {{"off", 0}, {"Game_music_1", 1}, {"Game_music_2", 2}, {"Game_music_3", 3}, {"CD", 4}};
const ItemRow kOrders[] = {{"normal", 0}, {"shuffle", 1}};

// Takes the length from the array type at compile time, so a row's count cannot drift from its
// list.
template <size_t N>
constexpr int32_t Count(const ItemRow (&)[N])
{
    return static_cast<int32_t>(N);
}

// The choices whose setting is a field of the application; the display settings belong to the 3D frame.
const ChoiceRow kSettingChoices[] = {
    {CDlgOptionMenu::kTextureQualityID, kQualities, Count(kQualities), true, false, nullptr, &CQORApp::TextureQuality},
    {CDlgOptionMenu::kTextureFilterID, kFilters, Count(kFilters), true, false, nullptr, &CQORApp::TextureFilter},
    {CDlgOptionMenu::kShadowsID, kOffOn, Count(kOffOn), true, true, &CQORApp::Shadows, nullptr},
    {CDlgOptionMenu::kCursorID, kCursors, Count(kCursors), true, true, &CQORApp::SoftwareCursor, nullptr},
    {CDlgOptionMenu::kSoundFXID, kOffOn, Count(kOffOn), true, true, &CQORApp::SoundFX, nullptr},
    {CDlgOptionMenu::kSpeechID, kOffOn, Count(kOffOn), true, true, &CQORApp::Speech, nullptr},
    {CDlgOptionMenu::kMusicID, kMusic, Count(kMusic), true, false, nullptr, &CQORApp::Music},
    {CDlgOptionMenu::kCDOrderID, kOrders, Count(kOrders), true, true, nullptr, &CQORApp::MusicCDOrder},
    {CDlgOptionMenu::kToolTipsID, kOffOn, Count(kOffOn), true, true, &CQORApp::ToolTips, nullptr},
};

const int32_t kSliderMax = 100;
// One slider step is 100 hundredths of a decibel, so 100 steps span the 10000 between kSilent and
// full volume.
const int32_t kVolumeStep = 100;
// Maps the same span onto 16 bits: 10000 * 6.5535 is 65535, the largest value a uint16_t holds.
const float kCDVolumeScale = 6.5535f;
const int32_t kMusicCD = 4;
const int32_t kLastTheme = 3;

int32_t ClampedPosition(int32_t position) { return position < 0 ? 0 : (position > kSliderMax ? kSliderMax : position); }

int32_t ClampedVolume(int32_t volume)
{
    return volume < CDlgOptionMenu::kSilent ? CDlgOptionMenu::kSilent : (volume > 0 ? 0 : volume);
}

}  // namespace

CDlgOptionMenu::CDlgOptionMenu()
{
    ModifyStyle(0, kStyleDraggable | kStyleModal);
    // Stays hidden until Open has filled the controls.
    Hide();
}

// Position 75 gives 75 * 100 - 10000 = -2500. A position outside 0 to 100 is clamped first, so 130
// gives 0, full volume.
int32_t CDlgOptionMenu::VolumeOfSlider(int32_t position) { return ClampedPosition(position) * kVolumeStep + kSilent; }

int32_t CDlgOptionMenu::SliderOfVolume(int32_t volume)
{
    // The cast cuts off the fraction: -2550 gives 7450 / 100 = 74.5 and so position 74. A volume
    // between two steps therefore does not survive the way to the slider and back.
    return static_cast<int32_t>((static_cast<double>(ClampedVolume(volume)) - kSilent) / kVolumeStep);
}

uint16_t CDlgOptionMenu::CDVolumeOf(int32_t volume)
{
    // A volume of -2500 gives 7500 * 6.5535 = 49151.25, cut to 49151. The clamp keeps the product
    // within 0 to 65535, so the cast cannot wrap.
    return static_cast<uint16_t>(static_cast<float>(ClampedVolume(volume) - kSilent) * kCDVolumeScale);
}

// Null while m_pGame is unset or is not a CQORApp; the callers test for it.
CQORApp* CDlgOptionMenu::App() const { return dynamic_cast<CQORApp*>(m_pGame); }

// Null when the layout has no child of this ID or the child is of another class, so a control may
// be left out of the layout.
CBtnChoose* CDlgOptionMenu::Choice(int32_t id) const { return dynamic_cast<CBtnChoose*>(GetChildByID(id)); }

CSlider* CDlgOptionMenu::Slider(int32_t id) const { return dynamic_cast<CSlider*>(GetChildByID(id)); }

intptr_t CDlgOptionMenu::ChoiceValue(int32_t id, intptr_t fallback) const
{
    const CBtnChoose* choice = Choice(id);
    const CChooseItem* item = choice ? choice->GetCurrentItem() : nullptr;
    // The test is on the item, not its value, because 0 is a real value ("off", "bilinear").
    return item ? item->value : fallback;
}

int32_t CDlgOptionMenu::SliderVolume(int32_t id, int32_t fallback) const
{
    const CSlider* slider = Slider(id);
    return slider ? VolumeOfSlider(slider->GetPos()) : fallback;
}

// SoundOf and SetSound must cover the same fields. A sound setting added to only one of them would
// not come back on Cancel.
CDlgOptionMenu::SoundSettings CDlgOptionMenu::SoundOf(const CQORApp& app)
{
    SoundSettings sound;
    sound.soundFX = app.SoundFX;
    sound.soundFXVol = app.SoundFXVol;
    sound.speech = app.Speech;
    sound.speechVol = app.SpeechVol;
    sound.music = app.Music;
    sound.musicGameVol = app.MusicGameVol;
    sound.musicCDVol = app.MusicCDVol;
    return sound;
}

void CDlgOptionMenu::SetSound(CQORApp& app, const SoundSettings& sound)
{
    app.SoundFX = sound.soundFX;
    app.SoundFXVol = sound.soundFXVol;
    app.Speech = sound.speech;
    app.SpeechVol = sound.speechVol;
    app.Music = sound.music;
    app.MusicGameVol = sound.musicGameVol;
    app.MusicCDVol = sound.musicCDVol;
}

// One item "W x H" per mode of the list, its value the mode; the mode the 3D frame runs in is current.
void CDlgOptionMenu::FillDisplayModes(CQORApp& app)
{
    CBtnChoose* choice = Choice(kDisplayModeID);
    if (!choice)
        return;
    // The list is rebuilt at each opening; without this the modes would pile up.
    choice->RemoveAllItems();
    CDisplayModeRecordList* modes = app.GetDisplayModes();
    const CDisplaySettings display = app.GetDisplaySettings();
    int32_t index = 0;
    // Without a mode list the loop does not run and the control stays empty; ApplyDisplayMode then
    // keeps the present size.
    for (POSITION pos = modes ? modes->GetHeadPosition() : nullptr; pos; ++index) {
        CDisplayModeRecord* mode = modes->GetNext(pos);
        char text[32];
        std::snprintf(text, sizeof text, "%u x %u", mode->nWidth, mode->nHeight);
        // The item holds the address of the application's own record, not a copy. The records must
        // stay alive as long as the items, since ApplyDisplayMode reads through this pointer.
        choice->AddItem(text, index, reinterpret_cast<intptr_t>(mode));
        if (static_cast<int32_t>(mode->nWidth) == display.nWidth &&
            static_cast<int32_t>(mode->nHeight) == display.nHeight)
            choice->SelectByText(text);
    }
}

void CDlgOptionMenu::FillChoices(CQORApp& app)
{
    const CDisplaySettings display = app.GetDisplaySettings();
    const ChoiceRow displayRows[] = {
        {kColourDepthID, kDepths, Count(kDepths), false, false, nullptr, nullptr},
        {kFullScreenID, kOffOn, Count(kOffOn), true, true, nullptr, nullptr},
        {kVSyncID, kOffOn, Count(kOffOn), true, true, nullptr, nullptr},
        {kMultiSampleID, kMultiSamples, Count(kMultiSamples), true, false, nullptr, nullptr},
    };
    // Same order as displayRows; the two arrays are walked with one index.
    const intptr_t displayValues[] = {display.nBitsPerPixel, display.bFullScreen, display.bVSync, display.nMultiSample};
    auto fill = [&](const ChoiceRow& row, intptr_t setting) {
        CBtnChoose* choice = Choice(row.id);
        if (!choice)
            return;
        choice->RemoveAllItems();
        for (int32_t i = 0; i < row.count; ++i) {
            // Only the first item of the multisample list ("off") is a key; the rest are shown as written.
            const bool key = row.translated && (row.items != kMultiSamples || i == 0);
            const char* text = key && app.m_pGame ? app.m_pGame->Text(row.items[i].text) : row.items[i].text;
            choice->AddItem(text, i, row.items[i].value);
        }
        // Runs after the items are added, since it looks for the setting among them.
        choice->SelectByValue(row.flag ? (setting != 0 ? 1 : 0) : setting);
    };
    for (size_t i = 0; i < sizeof displayRows / sizeof displayRows[0]; ++i)
        fill(displayRows[i], displayValues[i]);
    // Reads through whichever member pointer the row has set; both kinds widen to intptr_t so that
    // one fill serves them.
    for (const ChoiceRow& row : kSettingChoices)
        fill(row, row.signedField ? static_cast<intptr_t>(app.*row.signedField)
                                  : static_cast<intptr_t>(app.*row.unsignedField));
}

void CDlgOptionMenu::PlaceSliders(const CQORApp& app)
{
    const std::pair<int32_t, int32_t> volumes[] = {{kSoundFXVolID, app.SoundFXVol},
                                                   {kSpeechVolID, app.SpeechVol},
                                                   {kMusicGameVolID, app.MusicGameVol},
                                                   {kMusicCDVolID, app.MusicCDVol}};
    for (const auto& volume : volumes)
        if (CSlider* slider = Slider(volume.first))
            slider->SetPos(SliderOfVolume(volume.second));
    // This setting is a slider position itself, not a volume, so it is clamped but not converted.
    if (CSlider* slider = Slider(kCommentFrequencyID))
        slider->SetPos(ClampedPosition(app.CommentFrequency));
}

void CDlgOptionMenu::Open()
{
    CQORApp* app = App();
    if (app) {
        // Taken before the user can change anything, so Cancel returns to the state at opening
        // unless Apply is pressed in between.
        m_Saved = SoundOf(*app);
        FillDisplayModes(*app);
        FillChoices(*app);
        PlaceSliders(*app);
    }
    Show();
    FocusFirstChild();
}

void CDlgOptionMenu::Close() { Hide(); }

// The sound choices take effect as they change; the others wait for OK or Apply.
void CDlgOptionMenu::OnNotify(int32_t id, int32_t code)
{
    (void)code;
    CQORApp* app = App();
    if (!app)
        return;
    switch (id) {
        case kOkID:
            // The sound fields already hold the user's choices, so only the waiting ones are left
            // to take over.
            ApplyGraphicsSettings();
            Close();
            break;
        case kCancelID:
            // The fields must be restored first, because ApplySoundSettings reads them and not
            // m_Saved.
            SetSound(*app, m_Saved);
            ApplySoundSettings();
            Close();
            break;
        case kApplyID:
            // Makes the present sound settings the ones a later Cancel returns to.
            m_Saved = SoundOf(*app);
            ApplyGraphicsSettings();
            break;
        default:
            if (OnSoundNotify(*app, id))
                ApplySoundSettings();
            break;
    }
}

// Stores the setting of a sound control; true when the sound devices must follow at once.
bool CDlgOptionMenu::OnSoundNotify(CQORApp& app, int32_t id)
{
    switch (id) {
        case kSoundFXID:
            // The present setting is the fallback, so a missing control or an empty choice changes
            // nothing. The other sound cases work the same way.
            app.SoundFX = static_cast<int32_t>(ChoiceValue(id, app.SoundFX));
            return true;
        case kSoundFXVolID:
            app.SoundFXVol = SliderVolume(id, app.SoundFXVol);
            return true;
        case kSpeechID:
            app.Speech = static_cast<int32_t>(ChoiceValue(id, app.Speech));
            // Speech settings are only stored: ApplySoundSettings passes neither the switch nor
            // the volume on, so there is nothing to update.
            return false;
        case kSpeechVolID:
            app.SpeechVol = SliderVolume(id, app.SpeechVol);
            return false;
        case kMusicID:
            app.Music = static_cast<uint32_t>(ChoiceValue(id, app.Music));
            return true;
        case kMusicGameVolID:
            app.MusicGameVol = SliderVolume(id, app.MusicGameVol);
            return true;
        case kMusicCDVolID:
            app.MusicCDVol = SliderVolume(id, app.MusicCDVol);
            return true;
        case kCommentFrequencyID:
            if (const CSlider* slider = Slider(id))
                app.CommentFrequency = ClampedPosition(slider->GetPos());
            return false;
        default:
            return false;
    }
}

// Effects that are switched off are silenced as well, so that a loop that already plays is not heard.
void CDlgOptionMenu::ApplySoundSettings()
{
    CQORApp* app = App();
    // Without DirectSound the CD is left alone too, although its volume and playback do not go
    // through the sound manager here.
    if (!app || !app->GetSoundManager()->GetDirectSound())
        return;
    app->GetSoundFXHandler().Enable(app->SoundFX != 0 ? 1 : 0);
    app->GetSoundFXHandler().SetVolume(app->SoundFX != 0 ? app->SoundFXVol : kSilent);
    // Reaches a theme that is already playing; ApplyMusic sets the volume again for one it starts.
    if (app->m_pGame)
        app->m_pGame->m_MusicStream.SetVolume(app->MusicGameVol);
    app->m_CDAudio.SetVolume(CDVolumeOf(app->MusicCDVol));
    ApplyMusic(*app);
}

// A theme that already plays is left playing; the CD starts at track 1 only when it is idle.
void CDlgOptionMenu::ApplyMusic(CQORApp& app)
{
    CQORGame* game = app.m_pGame;
    CStreamingSoundbuffer* stream = game ? &game->m_MusicStream : nullptr;
    const int32_t music = static_cast<int32_t>(app.Music);
    // Silences the source that is not chosen before the chosen one starts: "off" stops both stream
    // and CD, the CD choice stops the stream, and a theme stops the CD.
    if (music == 0 || music == kMusicCD) {
        if (stream && stream->IsPlaying())
            stream->Stop();
    }
    // The lower bound matters because the unsigned setting was cast and may be negative. A value
    // outside 0 to 4 stops nothing and starts nothing.
    if (music >= 0 && music <= kLastTheme && app.m_CDAudio.IsPlaying())
        app.m_CDAudio.Stop();
    if (music >= 1 && music <= kLastTheme && stream) {
        // This runs on every sound change that returns true, including each slider move, so an
        // unchanged theme must not be restarted.
        if (game->m_nMusicTheme != music || !stream->IsPlaying()) {
            // The old stream is closed before the new theme is set up, and the volume is set
            // before Play so that the first notes already have the chosen level.
            stream->Close();
            game->PlayMusicTheme(music);
            stream->SetVolume(app.MusicGameVol);
            stream->Play(1);
        }
    } else if (music == kMusicCD && !app.m_CDAudio.IsPlaying()) {
        app.m_nCDTrack = 1;
        app.m_CDAudio.Play(1, 0);
    }
}

void CDlgOptionMenu::ApplyDisplayMode(CQORApp& app)
{
    // The running mode supplies the fallback for every value, so a control without a current item
    // keeps what is in use.
    const CDisplaySettings display = app.GetDisplaySettings();
    int32_t width = display.nWidth;
    int32_t height = display.nHeight;
    // The value is the record address stored by FillDisplayModes; 0 means no mode is selected.
    if (const auto* mode = reinterpret_cast<const CDisplayModeRecord*>(ChoiceValue(kDisplayModeID, 0))) {
        width = static_cast<int32_t>(mode->nWidth);
        height = static_cast<int32_t>(mode->nHeight);
    }
    const auto depth = static_cast<uint8_t>(ChoiceValue(kColourDepthID, display.nBitsPerPixel));
    const BOOL fullScreen = ChoiceValue(kFullScreenID, display.bFullScreen) != 0 ? TRUE : FALSE;
    const auto multiSample = static_cast<D3DMULTISAMPLE_TYPE>(ChoiceValue(kMultiSampleID, display.nMultiSample));
    const BOOL vsync = ChoiceValue(kVSyncID, display.bVSync) != 0 ? TRUE : FALSE;
    // All six values go in one call, so the device changes once. They are not compared with the
    // running mode here.
    app.ChangeDisplayMode(width, height, depth, fullScreen, multiSample, vsync);
}

void CDlgOptionMenu::ApplyFilters(CQORApp& app)
{
    app.TextureQuality = static_cast<uint32_t>(ChoiceValue(kTextureQualityID, app.TextureQuality));
    // Each setting is stored before it is applied: the LOD call reads the field just written, and
    // ApplyTextureFilters takes no argument.
    app.GetGameGfx()->SetTextureLOD(app.TextureQuality);
    app.TextureFilter = static_cast<uint32_t>(ChoiceValue(kTextureFilterID, app.TextureFilter));
    app.ApplyTextureFilters();
}

// The display mode changes first: the device reset inside it restores the filters of the settings
// before they take the new choices.
void CDlgOptionMenu::ApplyGraphicsSettings()
{
    CQORApp* app = App();
    if (!app)
        return;
    ApplyDisplayMode(*app);
    ApplyFilters(*app);
    app->Shadows = static_cast<int32_t>(ChoiceValue(kShadowsID, app->Shadows));
    app->SoftwareCursor = static_cast<int32_t>(ChoiceValue(kCursorID, app->SoftwareCursor));
    // Called after the cursor kind is stored, so that the switch shows without waiting for the
    // next cursor event.
    app->OnSetCursor();
    app->MusicCDOrder = static_cast<uint32_t>(ChoiceValue(kCDOrderID, app->MusicCDOrder));
    app->ToolTips = static_cast<int32_t>(ChoiceValue(kToolTipsID, app->ToolTips));
}
