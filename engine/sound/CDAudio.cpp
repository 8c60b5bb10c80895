/*
 * Plays CD audio by sending MCI command strings to the "cdaudio" device and controls the loudness
 * of the CD line through the Windows mixer API. Commands go through Send(), which leaves the
 * answer in the shared m_szReply; the query methods read that buffer right after their own
 * command, because the next command overwrites it. The constructor opens the device and collects
 * the mixer controls once, and the volume methods work from that stored table.
 */
#include "engine/sound/CDAudio.h"

#include "engine/core/Format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CCDAudio::CCDAudio() : m_nMixerCount(0), m_Mixers(), m_hNotifyWindow(nullptr), m_szReply(), m_bLoop(0), m_nTrack(0)
{
    Send("open cdaudio");
    // In TMSF format a bare number in a play command is a track number, which is what Play()
    // relies on.
    Send("set cdaudio time format tmsf");
    ScanMixers();
}

CCDAudio::~CCDAudio()
{
    Send("stop cdaudio");
    Send("close cdaudio");
}

MCIERROR CCDAudio::Send(const char* command)
{
    // Emptied first so that a command without a reply cannot leave the previous one behind:
    // GetTrackCount() then gives 0 and IsPlaying() finds no match.
    m_szReply[0] = 0;
    const MCIERROR error = mciSendStringA(command, m_szReply, sizeof m_szReply - 1, m_hNotifyWindow);
    m_szReply[sizeof m_szReply - 1] = 0;
    return error;
}

void CCDAudio::ScanMixers()
{
    const UINT devices = mixerGetNumDevs();
    for (UINT id = 0; id < devices && m_nMixerCount < kMaxMixers; ++id) {
        HMIXEROBJ mixer = reinterpret_cast<HMIXEROBJ>(static_cast<uintptr_t>(id));  // a mixer id
        MIXERLINEA line{};
        line.cbStruct = sizeof line;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
        if (mixerGetLineInfoA(mixer, &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
            continue;
        MIXERCONTROLA control{};
        control.cbStruct = sizeof control;
        MIXERLINECONTROLSA controls{};
        controls.cbStruct = sizeof controls;
        controls.dwLineID = line.dwLineID;
        controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        controls.cControls = 1;
        controls.cbmxctrl = sizeof control;
        controls.pamxctrl = &control;
        if (mixerGetLineControlsA(mixer, &controls, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
            MMSYSERR_NOERROR)
            continue;
        m_Mixers[m_nMixerCount++] = {id, control.dwControlID};
    }
}

int CCDAudio::GetTrackCount()
{
    Send("status cdaudio number of tracks");
    return std::atoi(m_szReply);
}

int CCDAudio::GetTrackLength(char*& text, int track)
{
    if (Send(FormatString("status cdaudio length track %d", track).c_str()) != 0)
        return 0;
    // The caller gets a pointer into m_szReply, so the text lasts only until the next Send().
    text = m_szReply;
    return 1;
}

void CCDAudio::Play(int track, int loop)
{
    const int count = GetTrackCount();
    // With 12 tracks, track 3 plays "from 3 to 4" and ends where track 4 starts. Track 12 has no
    // successor, so it gets no end position and runs to the end of the disc.
    if (track < count)
        Send(FormatString("play cdaudio from %d to %d notify", track, track + 1).c_str());
    else
        Send(FormatString("play cdaudio from %d notify", track).c_str());
    m_nTrack = track;
    m_bLoop = loop;
}

void CCDAudio::Stop() { Send("stop cdaudio"); }

int CCDAudio::IsPlaying()
{
    Send("status cdaudio mode");
    return std::strcmp(m_szReply, "playing") == 0 ? 1 : 0;
}

namespace {

HMIXEROBJ MixerHandle(uint32_t id) { return reinterpret_cast<HMIXEROBJ>(static_cast<uintptr_t>(id)); }

MIXERCONTROLDETAILS OneValue(uint32_t control, MIXERCONTROLDETAILS_UNSIGNED* value)
{
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = control;
    // One channel tells the mixer to treat the channels of the line alike, so a single value is
    // enough.
    details.cChannels = 1;
    details.cbDetails = sizeof *value;
    details.paDetails = value;
    return details;
}

}  // namespace

DWORD CCDAudio::GetVolume()
{
    if (m_nMixerCount == 0)
        return 0;
    MIXERCONTROLDETAILS_UNSIGNED value{};
    // Reading uses the first control found, while SetVolume() writes the same value to each stored
    // control.
    MIXERCONTROLDETAILS details = OneValue(m_Mixers[0].control, &value);
    if (mixerGetControlDetailsA(MixerHandle(m_Mixers[0].mixer), &details,
                                MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return 0;
    return value.dwValue;
}

void CCDAudio::SetVolume(DWORD value)
{
    MIXERCONTROLDETAILS_UNSIGNED detail{value};
    for (int i = 0; i < m_nMixerCount; ++i) {
        MIXERCONTROLDETAILS details = OneValue(m_Mixers[i].control, &detail);
        mixerSetControlDetails(MixerHandle(m_Mixers[i].mixer), &details,
                               MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE);
    }
}
