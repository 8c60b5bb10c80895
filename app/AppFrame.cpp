// CQORApp: the frame's update with its fixed simulation steps, the pause key, the cursor hook and the CD
// track advance.
#include <crtrand.h>

#include "app/QORApp.h"
#include "game/Game.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"

namespace {

const LONG kSilent = -10000;
const WPARAM kNotifySuccessful = 1;  // MCI_NOTIFY_SUCCESSFUL: the track played to its end

}  // namespace

// While paused the GUI gets neither input nor update, and the steps run with no time.
HRESULT CQORApp::Update(double elapsed)
{
    ResumeFrameTime();
    m_Input.Update(GetTime());
    if (!m_bPaused) {
        for (POSITION pos = m_Input.GetEvents().GetHeadPosition(); pos;) {
            CInputEvent event = m_Input.GetEvents().GetNext(pos);
            m_RootWnd.ProcessInput(&event);
        }
        if (FAILED(m_RootWnd.Update(elapsed)))
            return E_FAIL;
    }
    WatchDevice();
    HandlePauseKey();
    const int steps = m_Steps.Add(elapsed);
    for (int i = 0; i < steps; ++i)
        StepFrame(m_bPaused ? 0.0 : CStepAccumulator::kStep);
    m_pGame->Update(m_bPaused ? 0.0 : elapsed);
    return 0;
}

// The key acts on its release, and not on the start screen.
void CQORApp::HandlePauseKey()
{
    for (POSITION pos = m_Input.GetEvents().GetHeadPosition(); pos;) {
        const CInputEvent event = m_Input.GetEvents().GetNext(pos);
        if (event.type != CInputEvent::kKeyUp || event.code != kPauseKey || m_pGame->m_bStartScreen)
            continue;
        m_bPaused = m_bPaused ? 0 : 1;
        m_SoundFX.SetVolume(m_bPaused ? kSilent : SoundFXVol);
    }
}

HRESULT CQORApp::StepFrame(double step)
{
    POINT cursor = {0, 0};
    m_Input.GetMousePos(&cursor);
    m_nCursorX = cursor.x;
    m_nCursorY = cursor.y;
    m_dStepTime = step;
    m_dMainTime += m_dStepTime;
    m_dGameTime += step;
    m_pM3DOManager->GetSceneWorld()->Update();
    if (!m_bPaused)
        m_pM3DOManager->GetParticleList()->Update(m_dStepTime);
    m_pGame->StepScene();
    return 0;
}

LRESULT CQORApp::OnSetCursor()
{
    RECT client = {0, 0, 0, 0};
    GetClientRect(GetWindow(), &client);
    POINT cursor = {0, 0};
    m_Input.GetMousePos(&cursor);
    const bool inside =
        cursor.x >= client.left && cursor.x < client.right && cursor.y >= client.top && cursor.y < client.bottom;
    if (SoftwareCursor != 0 && inside) {
        SetCursor(nullptr);
        return 1;
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return 0;
}

// The next track, or a random one, after the one that played to its end.
void CQORApp::OnMCINotify(WPARAM code, LPARAM)
{
    if (code != kNotifySuccessful)
        return;
    const int tracks = m_CDAudio.GetNumTracks();
    if (tracks <= 0)
        return;
    if (MusicCDOrder == 0) {
        if (++m_nCDTrack > tracks)
            m_nCDTrack = 1;
    } else {
        m_nCDTrack = crt_rand() % tracks + 1;
    }
    m_CDAudio.Play(m_nCDTrack, 0);
}
