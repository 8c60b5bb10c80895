// Our own WinMM interface for the game: the PCM wave format record, MCI command strings and the mixer.
// This machine has no CD drive and no CD line: MCI commands for cdaudio fail and the mixer has no device,
// unless a test scripts them through testing/SoundTesting.h.
#pragma once

#include "win32/types.h"

// Declares the records and calls for playing PCM sound, sending text commands to MCI devices and
// setting a mixer volume. A volume change runs through the mixer calls in order: mixerGetLineInfoA
// finds a line by component type, mixerGetLineControlsA takes that line's dwLineID and finds its
// volume control, and the detail calls take the control's dwControlID to read or write the value.
// Each step needs an id from the one before, so a failed step ends the chain.
#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
// Packed to one byte so that the record is 18 bytes; default alignment would round it up to 20.
// For PCM, nBlockAlign is nChannels * wBitsPerSample / 8 and nAvgBytesPerSec is nSamplesPerSec *
// nBlockAlign: 44100 Hz, 16-bit stereo gives 4 and 176400.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// MCI
typedef DWORD MCIERROR;
#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MM_MCINOTIFY 0x3B9
// These codes travel in the wParam of MM_MCINOTIFY and tell how a command sent with "notify"
// ended.
#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008

MCIERROR mciSendStringA(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback);
#define mciSendString mciSendStringA

// Mixer
typedef DWORD MMRESULT;
typedef HANDLE HMIXEROBJ;
#define MMSYSERR_NOERROR 0
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_INVALPARAM 11
#define MIXERR_BASE 1024
#define MIXERR_INVALLINE (MIXERR_BASE + 0)
#define MIXERR_INVALCONTROL (MIXERR_BASE + 1)

#define MIXER_SHORT_NAME_CHARS 16
#define MIXER_LONG_NAME_CHARS 64
#define MAXPNAMELEN 32

#define MIXER_OBJECTF_MIXER 0x00000000u
#define MIXER_GETLINEINFOF_COMPONENTTYPE 0x00000003u
#define MIXER_GETLINECONTROLSF_ONEBYTYPE 0x00000002u
#define MIXER_GETCONTROLDETAILSF_VALUE 0x00000000u
#define MIXER_SETCONTROLDETAILSF_VALUE 0x00000000u
#define MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC 0x00001005u
#define MIXERCONTROL_CONTROLTYPE_VOLUME 0x50030001u

struct MIXERLINEA {
    // The caller sets this to the record's size before the call, as in the other mixer records
    // with a cbStruct.
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    DWORD_PTR dwUser;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cConnections;
    DWORD cControls;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    struct {
        DWORD dwType;
        DWORD dwDeviceID;
        WORD wMid;
        WORD wPid;
        DWORD vDriverVersion;
        CHAR szPname[MAXPNAMELEN];
    } Target;
};
typedef MIXERLINEA MIXERLINE;
typedef MIXERLINEA* LPMIXERLINEA;

struct MIXERCONTROLA {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD fdwControl;
    DWORD cMultipleItems;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    // The six reserved DWORDs fix the union at 24 bytes, whichever pair of limits is read.
    union {
        struct {
            LONG lMinimum;
            LONG lMaximum;
        };
        struct {
            DWORD dwMinimum;
            DWORD dwMaximum;
        };
        DWORD dwReserved[6];
    } Bounds;
    union {
        DWORD cSteps;
        DWORD cbCustomData;
        DWORD dwReserved[6];
    } Metrics;
};
typedef MIXERCONTROLA MIXERCONTROL;
typedef MIXERCONTROLA* LPMIXERCONTROLA;

struct MIXERLINECONTROLSA {
    DWORD cbStruct;
    DWORD dwLineID;
    // The lookup flag decides which member counts: MIXER_GETLINECONTROLSF_ONEBYTYPE reads
    // dwControlType.
    union {
        DWORD dwControlID;
        DWORD dwControlType;
    };
    DWORD cControls;
    // Size of one MIXERCONTROLA, not of the whole array at pamxctrl, which the caller provides.
    DWORD cbmxctrl;
    LPMIXERCONTROLA pamxctrl;
};
typedef MIXERLINECONTROLSA MIXERLINECONTROLS;
typedef MIXERLINECONTROLSA* LPMIXERLINECONTROLSA;

struct MIXERCONTROLDETAILS {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    union {
        HWND hwndOwner;
        DWORD cMultipleItems;
    };
    // Size of one element at paDetails; a volume uses MIXERCONTROLDETAILS_UNSIGNED, one per
    // channel counted in cChannels.
    DWORD cbDetails;
    LPVOID paDetails;
};
typedef MIXERCONTROLDETAILS* LPMIXERCONTROLDETAILS;

struct MIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue;
};

UINT mixerGetNumDevs();
MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags);
MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags);
MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags);
MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags);
#define mixerGetLineInfo mixerGetLineInfoA
#define mixerGetLineControls mixerGetLineControlsA
#define mixerGetControlDetails mixerGetControlDetailsA
