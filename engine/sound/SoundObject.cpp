/*
 * Turns script sections into playable sounds and keeps them under a common master volume and
 * on/off switch. CSoundFXHandler::Load() makes one CSoundObject per section, and the section's
 * type decides whether the object gets a single buffer, a set of voices or a music stream. Objects
 * borrow buffers from the SoundManager and return them on release, so the manager has to outlive
 * them; streams belong to the object itself. Each object also points back to its handler, which it
 * asks before playing and when working out its volume. Init() comes before Load(), and playing
 * needs Enable() as well.
 */
#include "engine/sound/SoundObject.h"

#include <dsound.h>

#include <climits>
#include <cmath>

#include "engine/script/ValueScript.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/StaticSoundbuffer.h"
#include "engine/sound/StreamingSoundbuffer.h"

namespace {

// Music objects stream through a buffer of 2 seconds in 30 segments.
constexpr float kMusicSeconds = 2.0f;
// 2 seconds in 30 segments makes each segment about 67 ms long.
constexpr int kMusicSegments = 30;

// The key's number as an int: values beyond the int range are clamped to it and a value that is no number
// gives the fallback, so that no script value can make the conversion undefined.
int ReadInt(CValueScript& section, const char* key, float fallback)
{
    const float value = section.GetFloat(key, fallback);
    if (std::isnan(value))
        return static_cast<int>(fallback);
    // The bound is 2 to the power of 31, because INT_MAX itself has no exact float. The largest
    // float below it is 2147483520, which still converts; values in range lose their fraction, so
    // 2.9 becomes 2.
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

CSoundObject::CSoundObject()
    : m_b3D(0), m_nLoop(0), m_bMultiStatic(0), m_bCreated(0), m_pVoiceMarks(nullptr), m_nVoiceCount(0),
      m_nVolumeMin(-10000), m_nVolumeMax(0), m_nType(NOLTSOUND_TYPE_NONE), m_pStatic(nullptr), m_pMultiStatic(nullptr),
      m_pStream(nullptr), m_pManager(nullptr), m_fVolumeScale(1.0f), m_pHandler(nullptr)
{}

CSoundObject::~CSoundObject()
{
    Release();
    // Release() leaves the voice marks alone, so they are freed here, or in CreateBuffer() when a
    // new set replaces them.
    delete[] m_pVoiceMarks;
}

void CSoundObject::Release()
{
    // The 0 tells the manager to keep the wave loaded even when nobody uses it any more, so
    // another object can get it without reading the file again.
    if (m_pManager && m_pStatic)
        m_pManager->ReleaseStaticSoundbuffer(m_pStatic, 0);
    if (m_pManager && m_pMultiStatic)
        m_pManager->ReleaseMultiStaticSoundbuffer(m_pMultiStatic, 0);
    if (m_pStream) {
        m_pStream->Close();
        delete m_pStream;
    }
    m_pStatic = nullptr;
    m_pMultiStatic = nullptr;
    m_pStream = nullptr;
    m_bCreated = 0;
}

HRESULT CSoundObject::Create(CValueScript* section, SoundManager* manager, CSoundFXHandler* handler)
{
    // Has to run before m_pManager is replaced, since the old buffers go back to the manager they
    // came from.
    Release();
    m_pHandler = handler;
    m_pManager = manager;
    if (!section)
        return E_FAIL;
    m_Name = section->GetName();
    // The default text stands for a missing key: getting it back means that the section has no
    // "Type", and the section is refused.
    const CNoltString type = section->GetString("Type", "Err::NoSoundType");
    if (type == "Err::NoSoundType")
        return E_FAIL;
    if (type == "NOLTSOUND_SOUND_2D") {
        m_nType = NOLTSOUND_TYPE_2D;
        m_b3D = 0;
    } else if (type == "NOLTSOUND_SOUND_3D") {
        m_nType = NOLTSOUND_TYPE_3D;
        m_b3D = 1;
    } else if (type == "NOLTSOUND_MUSIC") {
        m_nType = NOLTSOUND_TYPE_MUSIC;
        m_nLoop = ReadInt(*section, "Loop", 0);
        const CNoltString file = section->GetString("File", "Err::NoSoundFile");
        LPDIRECTSOUND device = manager ? manager->GetDirectSound() : nullptr;
        if (!device)
            return S_OK;  // no sound device: the object stays silent
        m_pStream = new CStreamingSoundbuffer;
        // Anything but S_OK counts as failure here, even another success code. The stream is then
        // deleted at once, so m_pStream is never left pointing to one that did not open.
        if (m_pStream->Open(device, file.GetBuffer(), kMusicSeconds, kMusicSegments) != S_OK) {
            delete m_pStream;
            m_pStream = nullptr;
            return E_FAIL;
        }
        m_bCreated = 1;
        return S_OK;
    } else {
        return S_OK;  // an unknown type: kept, plays nothing
    }
    return CreateBuffer(*section);
}

HRESULT CSoundObject::CreateBuffer(CValueScript& section)
{
    m_nLoop = ReadInt(section, "Loop", 0);
    m_bMultiStatic = ReadInt(section, "MultiStatic", 0);
    const CNoltString file = section.GetString("File", "Err::NoSoundFile");
    if (file == "Err::NoSoundFile")
        return E_FAIL;
    if (!m_pManager)
        return S_OK;
    if (m_bMultiStatic) {
        const int count = ReadInt(section, "MultiStaticCount", 10);
        m_pMultiStatic = m_pManager->GetMultiStaticSoundbuffer(count, file.GetBuffer(), m_b3D);
        if (m_pMultiStatic) {
            // The count is taken from the set and not from the script, because the manager may cut
            // it: a script value of 40 gives 32 voices. The marks are allocated to match and start
            // at zero.
            m_nVoiceCount = m_pMultiStatic->GetCount();
            delete[] m_pVoiceMarks;
            m_pVoiceMarks = new int32_t[m_nVoiceCount]();
        }
    } else {
        m_pStatic = m_pManager->GetStaticSoundbuffer(file.GetBuffer(), m_b3D);
    }
    // A wave that could not be loaded is no error: the object stays uncreated and silent, and S_OK
    // lets the handler carry on with the next section.
    m_bCreated = (m_pMultiStatic || m_pStatic) ? 1 : 0;
    // m_bCreated must be set before this call, because the setters used by ReadSettings() return
    // at once on an uncreated object.
    if (m_bCreated)
        ReadSettings(section);
    return S_OK;
}

void CSoundObject::ReadSettings(CValueScript& section)
{
    m_nVolumeMin = ReadInt(section, "VolumeMin", -10000);
    m_nVolumeMax = ReadInt(section, "VolumeMax", 0);
    // A frequency of 0 is DirectSound's DSBFREQUENCY_ORIGINAL, the rate of the wave itself.
    SetFrequency(static_cast<DWORD>(ReadInt(section, "Frequency", 0)), -1);
    if (!m_b3D)
        return;
    const float minDistance = section.GetFloat("DistanceMin", 1.0f);
    const float maxDistance = section.GetFloat("DistanceMax", 1000000000.0f);
    const float px = section.GetFloat("PositionX", 0), py = section.GetFloat("PositionY", 0),
                pz = section.GetFloat("PositionZ", 0);
    const float vx = section.GetFloat("VelocityX", 0), vy = section.GetFloat("VelocityY", 0),
                vz = section.GetFloat("VelocityZ", 0);
    const float cx = section.GetFloat("ConeOrientX", 0), cy = section.GetFloat("ConeOrientY", 0),
                cz = section.GetFloat("ConeOrientZ", 0);
    // With both angles at the default 360 the cone covers the whole circle, so the direction of
    // the sound makes no difference.
    const int inside = ReadInt(section, "ConeAngleInside", 360);
    const int outside = ReadInt(section, "ConeAngleOutside", 360);
    const int outsideVolume = ReadInt(section, "ConeOutsideVolume", 0);
    SetMinDistance(minDistance);
    SetMaxDistance(maxDistance);
    SetVelocity(vx, vy, vz);
    SetPosition(px, py, pz);
    SetConeOrientation(cx, cy, cz);
    SetConeAngles(static_cast<DWORD>(inside), static_cast<DWORD>(outside));
    SetConeOutsideVolume(outsideVolume);
}

int CSoundObject::Play(int voice)
{
    // Returns -1 when nothing was started. Otherwise the voice number comes back unchanged; for a
    // single buffer or a stream it has no other use.
    if (!m_bCreated || !m_pHandler || !m_pHandler->IsEnabled())
        return -1;
    if (m_pMultiStatic) {
        if (FAILED(m_pMultiStatic->Play(static_cast<DWORD>(m_nLoop), voice)))
            return -1;
        m_pVoiceMarks[voice] = 1;
        return voice;
    }
    if (m_pStatic)
        m_pStatic->Play(static_cast<DWORD>(m_nLoop));
    else if (m_pStream)
        m_pStream->Play(m_nLoop);
    return voice;
}

void CSoundObject::Stop(int voice)
{
    if (!m_bCreated)
        return;
    // For a set, -1 stops every voice and clears all marks, a valid index touches just that voice,
    // and other numbers are ignored. The other two kinds do not look at the voice.
    if (m_pMultiStatic) {
        if (voice < -1 || voice >= m_nVoiceCount)
            return;
        m_pMultiStatic->Stop(voice);
        for (int i = 0; i < m_nVoiceCount; ++i)
            if (voice == -1 || voice == i)
                m_pVoiceMarks[i] = 0;
    } else if (m_pStatic) {
        m_pStatic->Stop();
        // Stopping a DirectSound buffer leaves its position where it was, so without the rewind
        // the next Play() would continue in the middle of the sound.
        m_pStatic->Rewind();
    } else if (m_pStream) {
        m_pStream->Stop();
    }
}

int CSoundObject::IsPlaying(int voice) const
{
    if (!m_bCreated || !m_pMultiStatic || voice < 0 || voice >= m_nVoiceCount)
        return 0;
    // The mark says that the voice was started and not stopped through Stop() since; it does not
    // ask the buffer. A voice that ran to its end by itself therefore still reads 1. Single
    // buffers and streams give 0.
    return m_pVoiceMarks[voice];
}

void CSoundObject::SetFrequency(DWORD frequency, int voice)
{
    if (!m_bCreated)
        return;
    if (m_pMultiStatic)
        m_pMultiStatic->SetFrequency(frequency, voice);
    else if (m_pStatic)
        m_pStatic->SetFrequency(frequency);
}

// Hands the set or the single buffer to f, whichever exists. F is a generic lambda, so the two
// classes need only methods with matching names and no common base. Music streams and 2D sounds
// are left out.
template <class F>
void CSoundObject::For3D(F f)
{
    if (!m_bCreated || !m_b3D)
        return;
    if (m_pMultiStatic)
        f(*m_pMultiStatic);
    else if (m_pStatic)
        f(*m_pStatic);
}

void CSoundObject::SetPosition(float x, float y, float z)
{
    // Like the other 3D setters below, this one is deferred: DirectSound holds the value until
    // CommitDeferredSettings() is called on the listener, so several changes take effect together.
    For3D([&](auto& sound) { sound.SetPosition(x, y, z, DS3D_DEFERRED); });
}

void CSoundObject::SetVelocity(float x, float y, float z)
{
    For3D([&](auto& sound) { sound.SetVelocity(x, y, z, DS3D_DEFERRED); });
}

void CSoundObject::SetMinDistance(float distance)
{
    For3D([&](auto& sound) { sound.SetMinDistance(distance, DS3D_DEFERRED); });
}

void CSoundObject::SetMaxDistance(float distance)
{
    For3D([&](auto& sound) { sound.SetMaxDistance(distance, DS3D_DEFERRED); });
}

void CSoundObject::SetConeOrientation(float x, float y, float z)
{
    For3D([&](auto& sound) { sound.SetConeOrientation(x, y, z, DS3D_DEFERRED); });
}

void CSoundObject::SetConeAngles(DWORD inside, DWORD outside)
{
    For3D([&](auto& sound) { sound.SetConeAngles(inside, outside, DS3D_DEFERRED); });
}

void CSoundObject::SetConeOutsideVolume(LONG volume)
{
    For3D([&](auto& sound) { sound.SetConeOutsideVolume(volume, DS3D_DEFERRED); });
}

void CSoundObject::ApplyVolume()
{
    const int32_t master = m_pHandler ? m_pHandler->GetVolume() : 0;
    // Volumes are hundredths of a decibel, from -10000 for silence to 0 for full. The scale works
    // on the distance from silence: a master of -2000 and a scale of 0.5 give -10000 + 8000 * 0.5
    // = -6000. Scale 1 gives the master volume itself and scale 0 gives silence.
    const LONG volume = -10000 - static_cast<LONG>((-10000 - master) * m_fVolumeScale);
    if (m_pStream)
        m_pStream->SetVolume(volume);
    else if (m_pMultiStatic)
        m_pMultiStatic->SetVolume(volume);
    else if (m_pStatic)
        m_pStatic->SetVolume(volume);
}

void CSoundObject::SetVolumeScale(float scale)
{
    // On an uncreated object the scale is dropped, not kept for later.
    if (!m_bCreated)
        return;
    m_fVolumeScale = scale;
    ApplyVolume();
}

// ---------------------------------------------------------------------------------------------------------

CSoundFXHandler::CSoundFXHandler()
    : m_pSections(nullptr), m_pSoundObjects(nullptr), m_pManager(nullptr), m_nMasterVolume(0), m_bEnabled(0)
{}

CSoundFXHandler::~CSoundFXHandler()
{
    Clear();
    delete m_pSections;
    delete m_pSoundObjects;
}

HRESULT CSoundFXHandler::Init(SoundManager* manager)
{
    // The lists are made once. A second Init() changes only the manager used for later loads;
    // objects already loaded keep the one they were created with.
    if (!m_pSections)
        m_pSections = new CPointerList(16);
    if (!m_pSoundObjects)
        m_pSoundObjects = new CPointerList(16);
    m_pManager = manager;
    return S_OK;
}

HRESULT CSoundFXHandler::Load(const char* path)
{
    if (!m_pSections || !m_pSoundObjects)
        return E_FAIL;
    CPointerList sections(16);
    if (FAILED(CValueScript::LoadAll(path, &sections)))
        return E_FAIL;
    HRESULT result = S_OK;
    for (CValueScript* section : PointersAs<CValueScript>(sections)) {
        // Each section passes into m_pSections, which Clear() later empties and deletes; the local
        // list only carries the pointers over.
        m_pSections->AddTail(section);
        if (FAILED(result))
            continue;  // the sections after a failing one are kept but make no object
        auto* object = new CSoundObject;
        if (object->Create(section, m_pManager, this) == E_FAIL) {
            delete object;
            // If the second of three sections fails, the first object stays usable, the other two
            // sections make none, all three sections are kept and the caller gets E_FAIL.
            result = E_FAIL;
            continue;
        }
        m_pSoundObjects->AddTail(object);
    }
    return result;
}

CSoundObject* CSoundFXHandler::Find(const char* name) const
{
    if (!m_pSoundObjects || !name)
        return nullptr;
    for (CSoundObject* object : PointersAs<CSoundObject>(*m_pSoundObjects)) {
        // Objects are searched in load order, so of two with the same name the one loaded first is
        // found.
        if (object->GetName() == name)
            return object;
    }
    return nullptr;
}

void CSoundFXHandler::SetVolume(LONG masterVolume)
{
    // Stored before the loop, because ApplyVolume() takes the master volume from the handler. Each
    // object combines it with its own scale, so relative loudness survives a change.
    m_nMasterVolume = masterVolume;
    if (!m_pSoundObjects)
        return;
    for (CSoundObject* object : PointersAs<CSoundObject>(*m_pSoundObjects)) {
        if (object->IsCreated())
            object->ApplyVolume();
    }
}

void CSoundFXHandler::StopAll()
{
    if (!m_pSoundObjects)
        return;
    for (CSoundObject* item : PointersAs<CSoundObject>(*m_pSoundObjects))
        item->Stop(-1);
}

// Checked when a sound is started, so switching off blocks new ones but does not end those already
// playing; StopAll() does that.
void CSoundFXHandler::Enable(int on) { m_bEnabled = on; }

void CSoundFXHandler::Clear()
{
    if (m_pSoundObjects) {
        // Deleting an object returns its buffers to the manager, which must still exist at this
        // point. The emptied lists remain, so Load() can be called again without Init().
        for (CSoundObject* item : PointersAs<CSoundObject>(*m_pSoundObjects))
            delete item;
        m_pSoundObjects->RemoveAll();
    }
    if (m_pSections) {
        for (CValueScript* item : PointersAs<CValueScript>(*m_pSections))
            delete item;
        m_pSections->RemoveAll();
    }
}
