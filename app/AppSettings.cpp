// CQORApp: the game's settings: sections "Config" and "Labs" read into the fields and written back.
#include "app/QORApp.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/Game.h"

namespace {

const char* const kConfigPath = "scripts/config/config.vsc";
const char* const kLabsPath = "scripts/config/labs.vsc";
const char* const kExperimentsFolder = "\\data\\experiments";
const size_t kWorkingFolderSize = 1024;
const double kVolumeMin = -10000.0;

// A numeric setting: its field (signed or unsigned), default and the range a stored value is clamped to.
struct NumberRow {
    const char* key;
    int32_t CQORApp::*signedField;
    uint32_t CQORApp::*unsignedField;
    float defaultValue;
    double minimum;
    double maximum;
};

const double kIntMin = INT32_MIN;
const double kIntMax = INT32_MAX;
const double kUintMax = UINT32_MAX;

// In the order of the fields; flags keep any value a 32-bit field holds.
const NumberRow kNumbers[] = {
    {"TextureQuality", nullptr, &CQORApp::TextureQuality, 0.0f, 0.0, 1.0},
    {"TextureFilter", nullptr, &CQORApp::TextureFilter, 1.0f, 0.0, 2.0},
    {"Shadows", &CQORApp::Shadows, nullptr, 0.0f, kIntMin, kIntMax},
    {"SoftwareCursor", &CQORApp::SoftwareCursor, nullptr, 1.0f, kIntMin, kIntMax},
    {"SoundFX", &CQORApp::SoundFX, nullptr, 1.0f, kIntMin, kIntMax},
    {"SoundFXVol", &CQORApp::SoundFXVol, nullptr, 0.0f, kVolumeMin, 0.0},
    {"Speech", &CQORApp::Speech, nullptr, 1.0f, kIntMin, kIntMax},
    {"SpeechVol", &CQORApp::SpeechVol, nullptr, 0.0f, kVolumeMin, 0.0},
    {"Music", nullptr, &CQORApp::Music, 1.0f, 0.0, 4.0},
    {"MusicGameVol", &CQORApp::MusicGameVol, nullptr, 0.0f, kVolumeMin, 0.0},
    {"MusicCDVol", &CQORApp::MusicCDVol, nullptr, 0.0f, kVolumeMin, 0.0},
    {"MusicCDOrder", nullptr, &CQORApp::MusicCDOrder, 0.0f, 0.0, kUintMax},
    {"CommentFrequency", &CQORApp::CommentFrequency, nullptr, 100.0f, 0.0, 100.0},
    {"Professor", &CQORApp::Professor, nullptr, 1.0f, kIntMin, kIntMax},
    {"ToolTips", &CQORApp::ToolTips, nullptr, 1.0f, kIntMin, kIntMax},
};

// The stored value truncated toward zero and clamped to the range; a value that is no number gives the
// default.
double Clamped(float stored, const NumberRow& row)
{
    if (!std::isfinite(stored))
        return row.defaultValue;
    const double value = std::trunc(static_cast<double>(stored));
    return value < row.minimum ? row.minimum : (value > row.maximum ? row.maximum : value);
}

// Copies the text into a field, cut to its size.
template <size_t N>
void CopyField(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text ? text : "");
}

std::string DefaultExperimentsFolder()
{
    char here[kWorkingFolderSize + 1] = {};
    if (!getcwd(here, sizeof here))
        here[0] = '\0';
    std::string folder = std::string(here) + kExperimentsFolder;
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    return folder;
}

}  // namespace

HRESULT CQORApp::ReadConfig()
{
    const HRESULT loaded = m_ConfigScript.Load(kConfigPath, "Config");
    if (FAILED(loaded))
        return loaded;
    for (const NumberRow& row : kNumbers) {
        const double value = Clamped(m_ConfigScript.GetFloat(row.key, row.defaultValue), row);
        if (row.signedField)
            this->*row.signedField = static_cast<int32_t>(value);
        else
            this->*row.unsignedField = static_cast<uint32_t>(value);
    }
    const std::string folder = DefaultExperimentsFolder();
    const CNoltString& path = m_ConfigScript.GetString("IEPath", folder.c_str());
    CopyField(IEPath, path.GetLength() > 0 ? path.GetBuffer() : folder.c_str());
    CopyField(UserName, m_ConfigScript.GetString("UserName", CQORGame::kDefaultUserName).GetBuffer());
    m_bConfigRead = true;
    return 0;
}

HRESULT CQORApp::ReadLabs()
{
    const HRESULT loaded = m_LabsScript.Load(kLabsPath, "Labs");
    if (FAILED(loaded))
        return loaded;
    CopyField(LabNameGame, m_LabsScript.GetString("LabNameGame", "nolt").GetBuffer());
    CopyField(LabNameEditor, m_LabsScript.GetString("LabNameEditor", "Mein Labor").GetBuffer());
    m_bLabsRead = true;
    return 0;
}

// Stops what plays and writes the fields back. A start-up that did not complete writes nothing, so the
// files keep what they held.
HRESULT CQORApp::SaveConfig()
{
    m_CDAudio.Stop();
    m_CDAudio.SetVolume(m_nCDStartVolume);
    if (m_pGame) {
        m_pGame->m_VoiceStream.Stop();
        m_pGame->m_VoiceStream.Close();
        m_pGame->m_MusicStream.Stop();
        m_pGame->m_MusicStream.Close();
    }
    if (!m_bStartedUp || !m_bConfigRead || !m_bLabsRead)
        return 0;
    for (const NumberRow& row : kNumbers) {
        const float value =
            row.signedField ? static_cast<float>(this->*row.signedField) : static_cast<float>(this->*row.unsignedField);
        m_ConfigScript.SetFloat(row.key, value);
    }
    m_ConfigScript.SetString("IEPath", IEPath);
    m_ConfigScript.SetString("UserName", UserName);
    const HRESULT config = m_ConfigScript.Save(kConfigPath);
    if (FAILED(config))
        return config;
    m_LabsScript.SetString("LabNameGame", LabNameGame);
    m_LabsScript.SetString("LabNameEditor", LabNameEditor);
    const HRESULT labs = m_LabsScript.Save(kLabsPath);
    return FAILED(labs) ? labs : 0;
}
