#include "engine/sound/StreamingSoundbuffer.h"

#include "engine/core/SafeRelease.h"

#include <cstring>
#include <vector>

namespace {

// The lock of the stream held for a scope; re-entrant, so the worker may stop the stream while it holds it.
class ScopedLock {
public:
    explicit ScopedLock(CRITICAL_SECTION& lock) : m_Lock(lock) { EnterCriticalSection(&m_Lock); }
    ~ScopedLock() { LeaveCriticalSection(&m_Lock); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CRITICAL_SECTION& m_Lock;
};

constexpr DWORD kStreamFlags =
    DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE;

}  // namespace

CStreamingSoundbuffer::CStreamingSoundbuffer()
    : m_pBuffer(nullptr), m_pNotify(nullptr), m_pFile(nullptr), m_Decoder(), m_bDecoderOpen(false), m_bSilent(false),
      m_hSegmentEvent(nullptr), m_hStopEvent(nullptr), m_hWorker(nullptr), m_dwWorkerId(0), m_bPlaying(0), m_bLoop(0),
      m_bEnding(0), m_nEndCountdown(0), m_dwBufferSize(0), m_dwWritePosition(0), m_dwSegmentSize(0), m_nSegmentCount(0)
{
    InitializeCriticalSection(&m_Lock);
}

CStreamingSoundbuffer::~CStreamingSoundbuffer()
{
    Close();
    DeleteCriticalSection(&m_Lock);
}

void CStreamingSoundbuffer::JoinWorker()
{
    if (!m_hWorker)
        return;
    WaitForSingleObject(m_hWorker, INFINITE);
    CloseHandle(m_hWorker);
    m_hWorker = nullptr;
    m_dwWorkerId = 0;
}

void CStreamingSoundbuffer::Close()
{
    Stop();
    ScopedLock lock(m_Lock);
    SafeRelease(m_pNotify);
    SafeRelease(m_pBuffer);
    for (HANDLE* event : {&m_hSegmentEvent, &m_hStopEvent}) {
        if (*event)
            CloseHandle(*event);
        *event = nullptr;
    }
    if (m_bDecoderOpen)
        ov_clear(&m_Decoder);  // closes the file too
    else if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_bDecoderOpen = false;
    m_bSilent = false;
    m_FileName.clear();
    m_bPlaying = 0;
    m_bLoop = m_bEnding = m_nEndCountdown = 0;
    m_dwBufferSize = m_dwWritePosition = m_dwSegmentSize = 0;
    m_nSegmentCount = 0;
}

HRESULT CStreamingSoundbuffer::Fail(HRESULT result)
{
    Close();
    return result;
}

HRESULT CStreamingSoundbuffer::Open(LPDIRECTSOUND device, DWORD, const char* path, float seconds, int segmentCount)
{
    return Open(device, path, seconds, segmentCount);
}

HRESULT CStreamingSoundbuffer::Open(LPDIRECTSOUND device, const char* path, float seconds, int segmentCount)
{
    Close();
    if (!path || segmentCount < 1 || !(seconds > 0.0f))
        return E_FAIL;
    if (!device) {
        m_bSilent = true;  // no sound device: the program runs silently
        return S_OK;
    }
    ScopedLock lock(m_Lock);
    m_FileName = path;
    m_pFile = std::fopen(path, "rb");
    if (!m_pFile)
        return Fail(E_FAIL);
    const int opened = ov_open(m_pFile, &m_Decoder, nullptr, 0);
    if (opened < 0)
        return Fail(opened);
    m_bDecoderOpen = true;

    const vorbis_info* info = ov_info(&m_Decoder, -1);
    // The rate comes from the file: one that no sound buffer plays is refused before it enters any size.
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < DSBFREQUENCY_MIN ||
        info->rate > DSBFREQUENCY_MAX)
        return Fail(E_FAIL);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(info->channels);
    format.nSamplesPerSec = static_cast<DWORD>(info->rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(info->channels * 2);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;

    m_dwSegmentSize = static_cast<DWORD>(format.nAvgBytesPerSec * seconds) / static_cast<DWORD>(segmentCount);
    m_dwSegmentSize = (m_dwSegmentSize + format.nBlockAlign - 1) / format.nBlockAlign * format.nBlockAlign;
    if (m_dwSegmentSize == 0)
        m_dwSegmentSize = format.nBlockAlign;
    m_dwBufferSize = m_dwSegmentSize * static_cast<DWORD>(segmentCount);

    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = kStreamFlags;
    desc.dwBufferBytes = m_dwBufferSize;
    desc.lpwfxFormat = &format;
    HRESULT hr = device->CreateSoundBuffer(&desc, &m_pBuffer, nullptr);
    if (hr != DS_OK) {
        m_pBuffer = nullptr;
        return Fail(FAILED(hr) ? hr : E_FAIL);
    }
    hr = m_pBuffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&m_pNotify));
    if (FAILED(hr)) {
        m_pNotify = nullptr;
        return Fail(hr);
    }
    m_hSegmentEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hStopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!m_hSegmentEvent || !m_hStopEvent)
        return Fail(E_FAIL);
    std::vector<DSBPOSITIONNOTIFY> positions(static_cast<size_t>(segmentCount) + 1);
    for (int i = 0; i < segmentCount; ++i)
        positions[i] = {static_cast<DWORD>(i + 1) * m_dwSegmentSize, m_hSegmentEvent};
    positions[segmentCount - 1].dwOffset = m_dwBufferSize - 1;
    positions[segmentCount] = {DSBPN_OFFSETSTOP, m_hStopEvent};
    hr = m_pNotify->SetNotificationPositions(static_cast<DWORD>(positions.size()), positions.data());
    if (FAILED(hr))
        return Fail(hr);
    m_nSegmentCount = segmentCount;
    return S_OK;
}

bool CStreamingSoundbuffer::Fill(uint8_t* stretch, DWORD bytes)
{
    DWORD done = 0;
    bool ranDry = false;
    bool rewoundWithoutData = false;
    while (done < bytes) {
        int bitstream = 0;
        const long n = ov_read(&m_Decoder, reinterpret_cast<char*>(stretch + done), static_cast<int>(bytes - done), 0,
                               2, 1, &bitstream);
        if (n > 0) {
            done += static_cast<DWORD>(n);
            rewoundWithoutData = false;
            continue;
        }
        ranDry = true;  // the end of the data, or a decoder error counted as the end
        if (!m_bLoop || rewoundWithoutData)
            break;
        ov_raw_seek(&m_Decoder, 0);
        rewoundWithoutData = true;  // a file that yields nothing at all ends the fill with silence
    }
    std::memset(stretch + done, 0, bytes - done);
    return ranDry;
}

bool CStreamingSoundbuffer::FillLocked(DWORD offset, DWORD bytes)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (FAILED(m_pBuffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0)))
        return false;
    bool ranDry = Fill(static_cast<uint8_t*>(p1), n1);
    if (p2 && n2)
        ranDry = Fill(static_cast<uint8_t*>(p2), n2) || ranDry;
    m_pBuffer->Unlock(p1, n1, p2, n2);
    if (ranDry && !m_bLoop && !m_bEnding) {
        // The last sample is in the buffer: stop when the cursor has passed it, a whole turn from now.
        m_bEnding = 1;
        m_nEndCountdown = m_nSegmentCount;
    }
    return true;
}

HRESULT CStreamingSoundbuffer::Play(int loop)
{
    Stop();
    const HRESULT hr = Start(loop);
    // A buffer that will not play stops the stream again. Stop waits for the worker, which needs the
    // lock, so this runs after Start has let go of it.
    if (FAILED(hr))
        Stop();
    return hr;
}

HRESULT CStreamingSoundbuffer::Start(int loop)
{
    ScopedLock lock(m_Lock);
    if (!m_pBuffer)
        return m_bSilent ? S_OK : E_FAIL;
    HRESULT hr = m_pBuffer->SetCurrentPosition(0);
    if (FAILED(hr))
        return hr;
    // A replay starts afresh: an ended stream would otherwise stop at its first segment.
    m_bLoop = loop ? 1 : 0;
    m_bEnding = 0;
    m_nEndCountdown = 0;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    hr = m_pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    if (FAILED(hr))
        return hr;
    Fill(static_cast<uint8_t*>(p1), n1);
    m_pBuffer->Unlock(p1, n1, p2, n2);

    ResetEvent(m_hSegmentEvent);
    ResetEvent(m_hStopEvent);
    m_dwWritePosition = 0;
    m_bPlaying = 1;
    m_hWorker = CreateThread(nullptr, 0, WorkerMain, this, 0, &m_dwWorkerId);
    if (!m_hWorker) {
        m_bPlaying = 0;
        return E_FAIL;
    }
    return m_pBuffer->Play(0, 0, DSBPLAY_LOOPING);
}

HRESULT CStreamingSoundbuffer::Stop()
{
    HRESULT hr = S_OK;
    {
        ScopedLock lock(m_Lock);
        if (m_bPlaying) {
            m_bPlaying = 0;
            hr = m_pBuffer->Stop();  // signals the stop event: the worker ends
            m_pBuffer->SetCurrentPosition(0);
            ov_raw_seek(&m_Decoder, 0);
        }
    }
    // The worker stops the stream itself at its end and must not wait for itself.
    if (m_hWorker && GetCurrentThreadId() != m_dwWorkerId)
        JoinWorker();
    return hr;
}

void CStreamingSoundbuffer::SetVolume(LONG volume)
{
    ScopedLock lock(m_Lock);
    if (m_pBuffer)
        m_pBuffer->SetVolume(volume);
}

DWORD WINAPI CStreamingSoundbuffer::WorkerMain(LPVOID stream)
{
    return static_cast<CStreamingSoundbuffer*>(stream)->Work();
}

void CStreamingSoundbuffer::OnSegmentEvent()
{
    const bool wasEnding = m_bEnding != 0;
    if (!FillLocked(m_dwWritePosition, m_dwSegmentSize)) {
        Stop();
        return;
    }
    m_dwWritePosition += m_dwSegmentSize;
    if (m_dwWritePosition >= m_dwBufferSize)
        m_dwWritePosition = 0;
    // The countdown runs from the event after the one that wrote the last data.
    if (wasEnding && --m_nEndCountdown <= 0)
        Stop();
}

DWORD CStreamingSoundbuffer::Work()
{
    const HANDLE events[2] = {m_hSegmentEvent, m_hStopEvent};
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        ScopedLock lock(m_Lock);
        if (woken != WAIT_OBJECT_0 || !m_bPlaying) {
            if (woken == WAIT_OBJECT_0 + 1)
                m_bPlaying = 0;
            return 0;
        }
        OnSegmentEvent();
    }
}
