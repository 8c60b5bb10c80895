// CDlgOptionMenu: the game's settings dialog. Choice controls for the display mode, colour depth, full
// screen, vertical sync, multisampling, texture quality and filter, shadows, cursor kind, sound effects,
// speech, music source, CD order and tool tips, and sliders for the effect, speech, game music and CD
// volumes and for how often the professor comments. Sound choices take effect at once and Cancel undoes
// them; the display and texture choices, shadows, cursor, CD order and tool tips take effect on OK or
// Apply.
#pragma once

#include <cstdint>

#include "app/DlgSkinWood.h"

class CBtnChoose;
class CQORApp;
class CSlider;

class CDlgOptionMenu : public CDlgSkinWood {
    NOLT_DECLARE_CLASS(CDlgOptionMenu)

public:
    static constexpr int32_t kOkID = 1;
    static constexpr int32_t kCancelID = 2;
    static constexpr int32_t kApplyID = 3;
    static constexpr int32_t kDisplayModeID = 4;
    static constexpr int32_t kColourDepthID = 5;
    static constexpr int32_t kFullScreenID = 6;
    static constexpr int32_t kVSyncID = 7;
    static constexpr int32_t kMultiSampleID = 8;
    static constexpr int32_t kTextureQualityID = 9;
    static constexpr int32_t kTextureFilterID = 10;
    static constexpr int32_t kShadowsID = 11;
    static constexpr int32_t kCursorID = 12;
    static constexpr int32_t kSoundFXID = 40;
    static constexpr int32_t kSoundFXVolID = 41;
    static constexpr int32_t kSpeechID = 42;
    static constexpr int32_t kSpeechVolID = 43;
    static constexpr int32_t kMusicID = 44;
    static constexpr int32_t kMusicGameVolID = 45;
    static constexpr int32_t kMusicCDVolID = 46;
    static constexpr int32_t kCDOrderID = 47;
    static constexpr int32_t kToolTipsID = 71;
    static constexpr int32_t kCommentFrequencyID = 75;
    static constexpr int32_t kSilent = -10000;

    CDlgOptionMenu();

    // Fills every control from the settings, remembers the sound settings Cancel returns to, shows the
    // dialog and focuses its first control.
    void Open();
    void Close();
    void OnNotify(int32_t id, int32_t code) override;

    // Brings the sound effects, the music stream and the CD in line with the settings; nothing without
    // an application or a sound device.
    void ApplySoundSettings();
    // Takes the choices that wait for OK or Apply into the settings and applies them. A choice without a
    // current item leaves its setting as it is.
    void ApplyGraphicsSettings();

    // The volume mapping: slider positions 0 to 100 against attenuations of -10000 to 0 hundredths of a
    // decibel, and the CD mixer's 0 to 65535.
    static int32_t VolumeOfSlider(int32_t position);
    static int32_t SliderOfVolume(int32_t volume);
    static uint16_t CDVolumeOf(int32_t volume);

private:
    // The seven sound settings Cancel returns to.
    struct SoundSettings {
        int32_t soundFX = 0;
        int32_t soundFXVol = 0;
        int32_t speech = 0;
        int32_t speechVol = 0;
        uint32_t music = 0;
        int32_t musicGameVol = 0;
        int32_t musicCDVol = 0;
    };

    CQORApp* App() const;
    CBtnChoose* Choice(int32_t id) const;
    CSlider* Slider(int32_t id) const;
    void FillDisplayModes(CQORApp& app);
    void FillChoices(CQORApp& app);
    void PlaceSliders(const CQORApp& app);
    // The value of a choice's current item, or the fallback when it has none.
    intptr_t ChoiceValue(int32_t id, intptr_t fallback) const;
    int32_t SliderVolume(int32_t id, int32_t fallback) const;
    bool OnSoundNotify(CQORApp& app, int32_t id);
    void ApplyDisplayMode(CQORApp& app);
    void ApplyFilters(CQORApp& app);
    void ApplyMusic(CQORApp& app);
    static SoundSettings SoundOf(const CQORApp& app);
    static void SetSound(CQORApp& app, const SoundSettings& sound);

    SoundSettings m_Saved;
};
