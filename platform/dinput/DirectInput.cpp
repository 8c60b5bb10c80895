// DirectInput 8 over SDL events: the system keyboard and mouse with buffered entries and state snapshots.
// A device buffers only while it is acquired. When its buffer is full, mouse motion entries are merged
// first; a key or button transition is never dropped (the buffer then grows past its size), so reads
// never report an overflow.
#include <cstring>
#include <deque>

#include <dinput.h>

#include "testing/InputTesting.h"
#include "win32/Events.h"
#include "win32/RefCounted.h"

// Implements keyboard and mouse devices that receive input as event sinks. DirectInput8Create
// hands out the DirectInput object, which creates a Device for either system GUID while that
// device counts as attached. A Device needs a data format before Acquire, which registers it as a
// sink; from then on OnKey and OnMouse feed its buffer and axis totals. GetDeviceState and
// GetDeviceData pump events first and then read what has gathered. Unacquire, deactivation of a
// foreground device's window, or destruction ends the registration.
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInputDevice8A = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};

const GUID DIPROP_BUFFERSIZE = {1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The object count is 0 and the object table is null: SetDataFormat tells formats apart by their
// data size alone.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, sizeof(DIMOUSESTATE), 0, nullptr};

namespace {

// These flags are changed by SetDeviceAttached and read by GetDeviceStatus, so they govern
// creation of new devices; a Device that already exists does not look at them.
bool g_keyboardAttached = true;
bool g_mouseAttached = true;

class Device : public win32::RefCounted<IDirectInputDevice8A>, public win32::InputSink {
public:
    explicit Device(bool keyboard) : m_bKeyboard(keyboard) {}
    // The sink registration holds a plain pointer to this object, so it must be removed before the
    // object goes away.
    ~Device() override { Unacquire(); }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid == IID_IDirectInputDevice8A ? this : nullptr, object);
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override
    {
        if (m_bAcquired)
            return DIERR_ACQUIRED;
        const DWORD wanted = m_bKeyboard ? 256 : sizeof(DIMOUSESTATE);
        if (!format || format->dwDataSize != wanted)
            return DIERR_INVALIDPARAM;
        m_bFormatSet = true;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        // Negation turns each masked flag into true or false, so the comparison holds when exactly
        // one of the pair is set. With both set it is false != false, and with neither it is true
        // != true, and either case is rejected.
        const bool oneAccess = !(flags & DISCL_EXCLUSIVE) != !(flags & DISCL_NONEXCLUSIVE);
        const bool oneScope = !(flags & DISCL_FOREGROUND) != !(flags & DISCL_BACKGROUND);
        if (!oneAccess || !oneScope || ((flags & DISCL_FOREGROUND) && !IsWindow(window)))
            return DIERR_INVALIDPARAM;
        m_hWindow = window;
        m_bForeground = (flags & DISCL_FOREGROUND) != 0;
        return DI_OK;
    }

    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override
    {
        if (property != DIPROP_BUFFERSIZE || !header || header->dwSize != sizeof(DIPROPDWORD) ||
            header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwHow != DIPH_DEVICE) {
            return DIERR_INVALIDPARAM;
        }
        // The size is fixed while acquired, so Add works against one limit for the whole
        // acquisition.
        if (m_bAcquired)
            return DIERR_ACQUIRED;
        m_dwBufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        return DI_OK;
    }

    HRESULT Acquire() override
    {
        if (!m_bFormatSet)
            return DIERR_INVALIDPARAM;
        if (m_bAcquired)
            return DI_NOEFFECT;
        // A foreground device can be acquired only while its own window is active, which matches
        // OnWindowDeactivated taking it away again.
        if (m_bForeground && GetActiveWindow() != m_hWindow)
            return DIERR_OTHERAPPHASPRIO;
        win32::PumpEvents();  // what happened before the acquisition is not buffered
        m_Buffer.clear();
        m_axes[0] = m_axes[1] = m_axes[2] = 0;
        m_bAcquired = true;
        win32::AddInputSink(this);
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        if (!m_bAcquired)
            return DI_NOEFFECT;
        // Once the sink is removed no more entries arrive, so the buffer can be emptied and stays
        // empty until the next Acquire.
        win32::RemoveInputSink(this);
        m_bAcquired = false;
        m_Buffer.clear();
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        if (!data)
            return DIERR_INVALIDPARAM;
        if (!m_bAcquired)
            return DIERR_NOTACQUIRED;
        win32::PumpEvents();
        if (m_bKeyboard) {
            if (size != 256)
                return DIERR_INVALIDPARAM;
            std::memcpy(data, win32::KeyStates(), 256);
            return DI_OK;
        }
        if (size != sizeof(DIMOUSESTATE))
            return DIERR_INVALIDPARAM;
        DIMOUSESTATE* state = static_cast<DIMOUSESTATE*>(data);
        state->lX = m_axes[0];
        state->lY = m_axes[1];
        state->lZ = m_axes[2];
        for (int i = 0; i < 4; ++i)
            state->rgbButtons[i] = win32::MouseButtonState(i);
        // Axis values are the motion since the previous call, so the totals restart here; two
        // reads with no motion between them give 0 the second time. Reading the buffer with
        // GetDeviceData leaves these totals alone.
        m_axes[0] = m_axes[1] = m_axes[2] = 0;
        return DI_OK;
    }

    HRESULT GetDeviceData(DWORD objectDataSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags) override
    {
        if (!inOut || (data && objectDataSize != sizeof(DIDEVICEOBJECTDATA)))
            return DIERR_INVALIDPARAM;
        if (!m_bAcquired)
            return DIERR_NOTACQUIRED;
        if (m_dwBufferSize == 0)
            return DIERR_NOTBUFFERED;
        win32::PumpEvents();
        DWORD count = 0;
        // Entries go out oldest first, up to the caller's limit: with 5 queued and *inOut at 3,
        // the first 3 are copied and *inOut comes back as 3. With DIGDD_PEEK, entries copied to
        // the caller stay queued for the next call.
        while (count < *inOut && count < m_Buffer.size()) {
            if (data)
                data[count] = m_Buffer[count];
            ++count;
        }
        if (!(data && (flags & DIGDD_PEEK)))
            m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + count);
        *inOut = count;
        return DI_OK;
    }

    void OnKey(BYTE dik, bool down, DWORD time) override
    {
        if (m_bKeyboard)
            Add({dik, down ? 0x80u : 0u, time, 0, 0});
    }

    void OnMouse(DWORD offset, DWORD data, DWORD time) override
    {
        if (m_bKeyboard)
            return;
        // The axis offsets 0, 4 and 8 divide by the 4-byte LONG into indexes 0, 1 and 2. Button
        // offsets lie beyond DIMOFS_Z and skip the totals. The cast restores the sign of a
        // movement that travels as a DWORD.
        if (offset <= DIMOFS_Z)
            m_axes[offset / sizeof(LONG)] += static_cast<LONG>(data);
        Add({offset, data, time, 0, 0});
    }

    void OnWindowDeactivated(HWND window) override
    {
        if (m_bForeground && window == m_hWindow)
            Unacquire();
    }

private:
    // The keyboard test is needed because low key codes would otherwise pass for axis offsets.
    bool IsAxis(const DIDEVICEOBJECTDATA& entry) const { return !m_bKeyboard && entry.dwOfs <= DIMOFS_Z; }

    // Queues an entry, making room when the buffer is full. Motion first tries to join the run at
    // the end; failing that, older runs are compacted. If that frees nothing, motion joins the
    // latest entry of its axis, and a transition is appended regardless. With a size of 3 and X+1,
    // X+2, button down queued, a button up compacts the first two into X+3 and then fits as the
    // third entry.
    void Add(DIDEVICEOBJECTDATA entry)
    {
        entry.dwSequence = ++m_dwSequence;
        if (m_Buffer.size() < m_dwBufferSize) {
            m_Buffer.push_back(entry);
            return;
        }
        if (IsAxis(entry) && MergeIntoTrailingMotion(entry))
            return;
        CompactMotion();
        if (m_Buffer.size() >= m_dwBufferSize && IsAxis(entry) && MergeIntoLastOfAxis(entry))
            return;
        m_Buffer.push_back(entry);
    }

    // Adds the motion to an entry of the same axis in the run of motion entries at the end.
    bool MergeIntoTrailingMotion(const DIDEVICEOBJECTDATA& entry)
    {
        // The search stops at the first transition, so motion is not moved to before a button
        // change that preceded it.
        for (auto it = m_Buffer.rbegin(); it != m_Buffer.rend() && IsAxis(*it); ++it) {
            if (it->dwOfs == entry.dwOfs) {
                // Unsigned wraparound gives the right signed sum: -3 is 0xFFFFFFFD, and adding 5
                // leaves 2. The merged entry keeps its earlier time and sequence number.
                it->dwData += entry.dwData;
                return true;
            }
        }
        return false;
    }

    // Unlike the trailing merge this crosses transitions, so the total movement is kept at the
    // cost of its order relative to buttons. It returns false when no entry of that axis is
    // queued.
    bool MergeIntoLastOfAxis(const DIDEVICEOBJECTDATA& entry)
    {
        for (auto it = m_Buffer.rbegin(); it != m_Buffer.rend(); ++it) {
            if (it->dwOfs == entry.dwOfs) {
                it->dwData += entry.dwData;
                return true;
            }
        }
        return false;
    }

    // Within every run of motion entries between transitions, one entry per axis.
    void CompactMotion()
    {
        std::deque<DIDEVICEOBJECTDATA> compact;
        size_t runStart = 0;
        for (const DIDEVICEOBJECTDATA& entry : m_Buffer) {
            if (!IsAxis(entry)) {
                compact.push_back(entry);
                // Later motion may merge only with entries from this index on, which keeps it
                // after the transition. X+1, Y+1, X+2, button, X+3 becomes X+3, Y+1, button, X+3.
                runStart = compact.size();
                continue;
            }
            bool merged = false;
            for (size_t i = runStart; i < compact.size() && !merged; ++i) {
                if (compact[i].dwOfs == entry.dwOfs) {
                    compact[i].dwData += entry.dwData;
                    merged = true;
                }
            }
            if (!merged)
                compact.push_back(entry);
        }
        m_Buffer.swap(compact);
    }

    bool m_bKeyboard;
    bool m_bFormatSet = false;
    bool m_bAcquired = false;
    bool m_bForeground = false;
    HWND m_hWindow = nullptr;
    // Zero means unbuffered, and GetDeviceData then refuses to read.
    DWORD m_dwBufferSize = 0;
    // Runs on across acquisitions, since neither Acquire nor Unacquire resets it.
    DWORD m_dwSequence = 0;
    LONG m_axes[3] = {0, 0, 0};
    std::deque<DIDEVICEOBJECTDATA> m_Buffer;
};

class DirectInput : public win32::RefCounted<IDirectInput8A> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid == IID_IDirectInput8A ? this : nullptr, object);
    }

    HRESULT GetDeviceStatus(REFGUID device) override
    {
        if (device == GUID_SysKeyboard)
            return g_keyboardAttached ? DI_OK : DI_NOTATTACHED;
        if (device == GUID_SysMouse)
            return g_mouseAttached ? DI_OK : DI_NOTATTACHED;
        return DIERR_DEVICENOTREG;
    }

    HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // DI_NOTATTACHED is a success code, so a FAILED test would let a detached device through;
        // comparing with DI_OK catches it as well as an unknown GUID.
        if (GetDeviceStatus(device) != DI_OK)
            return DIERR_DEVICENOTREG;
        *out = new Device(device == GUID_SysKeyboard);
        return DI_OK;
    }

private:
};

}  // namespace

HRESULT WINAPI DirectInput8Create(HINSTANCE, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The version must match exactly; a newer one is refused with the same code as an older one.
    if (version != DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (riid != IID_IDirectInput8A)
        return DIERR_NOINTERFACE;
    *out = static_cast<IDirectInput8A*>(new DirectInput);
    return DI_OK;
}

namespace platform {
namespace testing {

// Any other GUID changes nothing.
void SetDeviceAttached(const GUID& device, bool attached)
{
    if (device == GUID_SysKeyboard)
        g_keyboardAttached = attached;
    if (device == GUID_SysMouse)
        g_mouseAttached = attached;
}

}  // namespace testing
}  // namespace platform
