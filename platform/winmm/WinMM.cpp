// WinMM as on a machine without a CD drive and without a CD line: MCI commands fail with an empty answer
// and the mixer has no device. Tests may script answers and CD lines through testing/SoundTesting.h.
#include <mmsystem.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testing/SoundTesting.h"

namespace {

// Answers MCI strings from a table of scripted replies while logging each command, and plays mixer
// devices from a list with one volume per device. A mixer caller asks for the device count, then
// the CD line, then that line's volume control, and finally reads or writes the volume through
// ControlDetails; the ids handed out by one step are checked by the next. One mutex guards the
// shared state and is held by each entry point while it works on it.
struct WinMMState {
    std::mutex mutex;
    std::map<std::string, std::string> replies;
    std::vector<std::string> commands;
    std::vector<DWORD> cdVolumes;  // one CD line volume control per mixer device
};

WinMMState& State()
{
    // Allocated once and not deleted, so code that runs during static destruction at exit still
    // finds a live mutex.
    static WinMMState* state = new WinMMState;
    return *state;
}

// Each scripted mixer device has its CD line as line 1 and that line's volume control as control 1.
constexpr DWORD kCdLineId = 1;
constexpr DWORD kCdVolumeControlId = 1;

// The caller must hold the mutex. The handle is simply the device index: with two devices 0 and 1
// pass and 2 fails, and a null handle means device 0.
bool ValidMixer(HMIXEROBJ mixer, UINT& device)
{
    device = static_cast<UINT>(reinterpret_cast<uintptr_t>(mixer));
    return device < State().cdVolumes.size();
}

}  // namespace

MCIERROR mciSendStringA(LPCSTR command, LPSTR returnString, UINT returnLength, HWND)
{
    WinMMState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::string text = command ? command : "";
    // Logged before the lookup, so commands that fail are recorded too; a null command is logged
    // as an empty string.
    state.commands.push_back(text);
    auto it = state.replies.find(text);
    const std::string reply = it == state.replies.end() ? "" : it->second;
    // snprintf cuts the reply to fit and terminates it: "stopped" in a buffer of 4 becomes "sto",
    // and the call still succeeds. Without a scripted reply the buffer receives an empty string.
    if (returnString && returnLength > 0)
        std::snprintf(returnString, returnLength, "%s", reply.c_str());
    return it == state.replies.end() ? MCIERR_INVALID_DEVICE_NAME : 0;
}

UINT mixerGetNumDevs()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return static_cast<UINT>(State().cdVolumes.size());
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    UINT device;
    if (!ValidMixer(mixer, device))
        return MMSYSERR_BADDEVICEID;
    // The low four bits of flags select the kind of query, and lookup by component type is the one
    // supported.
    if (!line || line->cbStruct != sizeof(MIXERLINEA) || (flags & 0xF) != MIXER_GETLINEINFOF_COMPONENTTYPE)
        return MMSYSERR_INVALPARAM;
    if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC)
        return MIXERR_INVALLINE;
    line->dwLineID = kCdLineId;
    line->cChannels = 1;
    line->cControls = 1;
    std::snprintf(line->szShortName, sizeof line->szShortName, "CD");
    std::snprintf(line->szName, sizeof line->szName, "CD Audio");
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    UINT device;
    if (!ValidMixer(mixer, device))
        return MMSYSERR_BADDEVICEID;
    // The caller's entry must hold at least a whole MIXERCONTROLA, since the code below writes
    // into it.
    if (!controls || controls->cbStruct != sizeof(MIXERLINECONTROLSA) || !controls->pamxctrl ||
        controls->cbmxctrl < sizeof(MIXERCONTROLA) || (flags & 0xF) != MIXER_GETLINECONTROLSF_ONEBYTYPE)
        return MMSYSERR_INVALPARAM;
    if (controls->dwLineID != kCdLineId)
        return MIXERR_INVALLINE;
    if (controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
        return MIXERR_INVALCONTROL;
    MIXERCONTROLA& control = *controls->pamxctrl;
    // Only the id, type and bounds are filled in; the other fields keep what the caller had there.
    control.dwControlID = kCdVolumeControlId;
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    control.Bounds.dwMinimum = 0;
    control.Bounds.dwMaximum = 65535;
    return MMSYSERR_NOERROR;
}

static MMRESULT ControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, bool write)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    UINT device;
    if (!ValidMixer(mixer, device))
        return MMSYSERR_BADDEVICEID;
    // One channel is required, matching the single channel that the line reports, so one unsigned
    // value is transferred.
    if (!details || details->cbStruct != sizeof(MIXERCONTROLDETAILS) || !details->paDetails ||
        details->cbDetails != sizeof(MIXERCONTROLDETAILS_UNSIGNED) || details->cChannels != 1)
        return MMSYSERR_INVALPARAM;
    if (details->dwControlID != kCdVolumeControlId)
        return MIXERR_INVALCONTROL;
    auto* value = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    // Values above the reported maximum are clamped: 70000 is stored as 65535.
    if (write)
        State().cdVolumes[device] = value->dwValue > 65535 ? 65535 : value->dwValue;
    else
        value->dwValue = State().cdVolumes[device];
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD)
{
    return ControlDetails(mixer, details, false);
}

MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD)
{
    return ControlDetails(mixer, details, true);
}

namespace platform {
namespace testing {

void ResetWinMM()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().replies.clear();
    State().commands.clear();
    State().cdVolumes.clear();
}

void SetMciReply(const std::string& command, const std::string& reply)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // The key is the exact command text, including case and spaces; a second reply for the same
    // text replaces the first.
    State().replies[command] = reply;
}

std::vector<std::string> MciCommands()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().commands;
}

void SetMixerCdLines(UINT devices)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // Replaces the whole list, so volumes set earlier return to 0, and 0 devices means no mixer
    // again.
    State().cdVolumes.assign(devices, 0);
}

DWORD MixerCdVolume(UINT device)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // An index beyond the list gives 0, the same as a device whose volume is 0.
    return device < State().cdVolumes.size() ? State().cdVolumes[device] : 0;
}

}  // namespace testing
}  // namespace platform
