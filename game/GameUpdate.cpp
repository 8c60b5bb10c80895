// CQORGame: the fixed step of the scene (start-screen contraptions, element rules, the run signal, the
// counters, the camera zoom, the cable being laid, two physics half-steps of a run) and the per-frame
// update (bar furniture, flaps, keyboard commands with one latch per key, 3D buttons, mouse latches).
#include "game/Game.h"

#include <crtrand.h>

#include <cmath>
#include <cstring>

#include "app/QORApp.h"
#include "engine/core/VectorMath.h"
#include "engine/input/NoltMiniInput.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shader.h"
#include "game/FlipCounter.h"
#include "game/HoverHint.h"
#include "game/MessageList.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsWorld.h"
#include "scene/physics/Rope.h"

namespace {

// The steam lever turns between two stops a quarter turn apart: this one, where StepValve starts
// the steam, and kValveOpen (3π/2), where it stops it.
const float kPi = 3.1415927f;
const float kValveOpen = 4.712389f;
const float kGearTarget = 2.0f;
const float kSignalSpeed = 5.0f;
const float kRestEyeZ = -12.8f;
// Added to the resting eye z of -12.8, this puts the fully zoomed eye at -5.8.
const float kZoomDepth = 7.0f;
const float kZoomTime = 0.25f;
const float kZoomLimitX = 2.5f;
const float kZoomLimitY = 1.9f;
const float kTabsDown = -0.3f;
const float kBarsDown = -2.0f;
const float kFlapOpen = -1.57f;
const float kLeverLimit = 0.785398f;
const int32_t kMaxElements = 50;
const int32_t kWheelStep = 120;

// Scan codes of the commands.
const int kKeyF9 = 0x43, kKeyX = 0x2D, kKeyS = 0x1F, kKeyT = 0x14, kKeyB = 0x30, kKeyU = 0x16, kKeyG = 0x22;
const int kKeyO = 0x18, kKeyY = 0x15, kKeyUp = 0xC8, kKeyDown = 0xD0, kKeyRight = 0xCD, kKeyLeft = 0xCB;
const int kKeyTab0 = 0x02, kKeyTab11 = 0x0D, kKeyDelete = 0xD3;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Moves value by the fraction dt of what is left to the target, so the change slows as it gets
// near. From 0 towards 5 with dt 0.01 the first step gives 0.05. A dt above 1 would overshoot.
float Approach(float value, float target, double dt) { return value + (target - value) * static_cast<float>(dt); }

// The child's first 3D object swings about x with the amplitude VALF.
void Swing(MO* mo, float phase, float t)
{
    // The angle is set from the clock and not accumulated, so an amplitude of 0 puts the object
    // back at rest. The phase is added before the factor 5, so a phase of 1 shifts the swing by 5
    // radians.
    if (M3DObject* o = mo->GetO(0))
        o->ROT.x = std::sin((phase + t) * 5.0f) * mo->VALF;
}

}  // namespace

// Order of one fixed step: scene logic first, then connectors, cloth and physics, so physics works
// on what the logic has just set. A pause skips all of it. m_pLevel and m_pClothList are used
// without a null test on the start screen too.
void CQORGame::StepScene()
{
    if (!m_pApp || m_pApp->m_bPaused)
        return;
    const double dt = m_pApp->m_dStepTime;
    if (m_bStartScreen)
        StepStartScreen(dt);
    else
        StepLevel(dt);
    if (m_pConnectorList)
        m_pConnectorList->Step(dt, m_pLevel->m_bRunning);
    m_pClothList->Step(dt);
    StepPhysics(dt);
}

void CQORGame::StepPhysics(double dt)
{
    // The start screen's physics runs all the time in whole steps, while a level's physics moves
    // only during a run.
    if (m_bStartScreen) {
        m_pPhysicsWorld->Step(dt);
        return;
    }
    if (!m_pLevel->m_bRunning)
        return;
    // Two halves cover the same dt in finer steps. The elements are updated once, after both, and
    // so see the final state of the step.
    m_pPhysicsWorld->Step(dt * 0.5);
    m_pPhysicsWorld->Step(dt * 0.5);
    m_pLevel->UpdateElementsAfterPhysics();
}

void CQORGame::StepStartScreen(double dt)
{
    if (m_pHighscoreCounter)
        m_pHighscoreCounter->Update(dt, m_pLab->GetBestScore());
    if (!m_pMenuRoot)
        return;
    StepValve();
    if (MO* gears = m_pMenuRoot->FindByName("mo_startmenu_gears", 0)) {
        MO* first = gears->GetChild(0);
        MO* second = gears->GetChild(1);
        if (first && second) {
            // s is an acceleration proportional to the first gear's distance from its target
            // speed. With VALN set and both at rest, s is 4, so dt 0.01 adds 0.04 to the first
            // gear and -0.02 to the second. The second has no target of its own: it follows at
            // half speed, the other way round, only because both are fed from the same s.
            const float s = 2.0f * ((gears->VALN ? kGearTarget : 0.0f) - first->m_vAngularVelocity.z);
            first->m_vAngularVelocity.z += s * static_cast<float>(dt);
            second->m_vAngularVelocity.z += -s * 0.5f * static_cast<float>(dt);
        }
    }
    StepMenuSigns(dt);
    StepZeppelin(dt);
}

// A stop counts only while the lever turns towards it. Since the speed is zeroed there, the
// emitter is switched once per arrival and a resting lever does nothing.
void CQORGame::StepValve()
{
    MO* lever = m_pMenuRoot->FindByName("mo_pipe_ventil_lever_menu", 0);
    if (!lever)
        return;
    MO* steam = m_pMenuRoot->FindByName("mo_pipe_distributor_steam", 0);
    MOParticleRecord* jet = steam ? steam->GetParticleRecord(2) : nullptr;
    const float w = lever->m_vAngularVelocity.z;
    // 2 means that no stop was reached in this step; 1 and 0 are handed to the emitter as on and
    // off.
    BYTE emit = 2;
    if (w < 0 && lever->ROT.z <= kPi) {
        lever->ROT.z = kPi;
        lever->VALN = 1;
        emit = 1;
    } else if (w > 0 && lever->ROT.z >= kValveOpen) {
        lever->ROT.z = kValveOpen;
        lever->VALN = 0;
        emit = 0;
    }
    if (emit == 2)
        return;
    // The lever halts even if the steam or its particle system is not found; only the emitter call
    // depends on them.
    lever->m_vAngularVelocity.z = 0;
    M3DOMParticleEntry* entry = jet ? jet->entry : nullptr;
    CParticleSystem* system = entry ? entry->System() : nullptr;
    if (system)
        system->SetEmitting(emit);
}

void CQORGame::StepMenuSigns(double dt)
{
    MO* signs = m_pMenuRoot->FindByName("tmo_startscreen_menu_main", 0);
    if (!signs)
        return;
    // Without focus the target amplitude stays 0 and the signs swing out. With focus the hovered
    // sign builds up to 0.3 and the others to a gentle 0.05.
    const bool focus = DesktopHasFocus();
    const float t = static_cast<float>(m_pApp->m_dGameTime);
    for (int i = 0; i < signs->GetChildCount(); ++i) {
        MO* sign = signs->GetChild(i);
        sign->m_bRelativePosition = 0;
        float target = 0.0f;
        if (focus && sign == m_pHoveredMO) {
            target = 0.3f;
        } else if (focus) {
            target = 0.05f;
            // Signs that are not hovered are sent back to depth 0; the hovered one keeps the z
            // target it has.
            sign->m_vPosTarget.z = 0;
        }
        sign->VALF = Approach(sign->VALF, target, dt);
        // The index serves as phase, so neighbouring signs do not swing in step.
        Swing(sign, static_cast<float>(i), t);
    }
}

void CQORGame::StepZeppelin(double dt)
{
    MO* zeppelin = m_pMenuRoot->FindByName("mo_startscreen_zeppelin", 0);
    if (!zeppelin)
        return;
    if (MO* propeller = zeppelin->GetChild(0))
        propeller->m_vAngularVelocity.x = 15.0f;
    const bool focus = DesktopHasFocus();
    const bool held = m_pApp->GetInput()->GetMouseButton(0) & 0x80;
    float target = 0.0f;
    // A strong swing needs the zeppelin hovered and the left button held; otherwise it barely
    // rocks while the window has focus.
    if (focus)
        target = zeppelin == m_pHoveredMO && held ? 0.3f : 0.005f;
    zeppelin->VALF = Approach(zeppelin->VALF, target, dt);
    Swing(zeppelin, 0.0f, static_cast<float>(m_pApp->m_dGameTime));
    if (!zeppelin->m_bArrived)
        return;
    // An arrival with VALN not yet 1 only sets the mark and leaves m_bArrived as it is, so the
    // flight below starts on a later step. Once marked, an arrival starts the next flight at once.
    if (zeppelin->VALN != 1) {
        zeppelin->VALN = 1;
        return;
    }
    // The three draws have separate initialisers so that their order is fixed. Each gives 0 to
    // 2999, that is up to 2.999 units: a = 1500 and b = 1000 start the flight at x 6.5, y 1.0, and
    // c sets the height at which it ends at x -4.
    const int a = crt_rand() % 3000, b = crt_rand() % 3000, c = crt_rand() % 3000;
    zeppelin->m_bRelativePosition = 1;
    zeppelin->POSREL = D3DXVECTOR3(5.0f + a / 1000.0f, 2.0f - b / 1000.0f, -0.5f);
    zeppelin->m_vPosRelTarget = D3DXVECTOR3(-4.0f, 2.0f - c / 1000.0f, zeppelin->POSREL.z);
    // Clearing the flag last sends the zeppelin off to the new target; left set, the next step
    // would draw a new flight.
    zeppelin->m_bArrived = 0;
}

void CQORGame::StepLevel(double dt)
{
    m_pLevel->UpdateElements();
    StepSignal(dt);
    StepCounters(dt);
    // The key, the toggle and the middle mouse button are equal ways to hold the zoom. It goes
    // back only when none of them is active.
    const bool zoomHeld = KeyDown(kKeyY) || m_bZoomToggle || (m_pApp->GetInput()->GetMouseButton(2) & 0x80);
    StepCamera(zoomHeld, DesktopHasFocus());
    // Only a power cable being laid is simulated here. FollowConnectionBeingLaid sets its two ends
    // once per frame, and the curve is copied into the connector's points after each step.
    if (m_pConnection && m_pConnection->m_pCable && m_pConnection->Code() == CConnector::kPowerCable) {
        m_pConnection->m_pCable->Step(dt);
        m_pConnection->m_pCable->GetCurvePoints(&m_pConnection->m_Points);
    }
}

void CQORGame::StepSignal(double dt)
{
    MO* lamp = m_pBarsSignal ? m_pBarsSignal->GetChild(0) : nullptr;
    if (!lamp)
        return;
    // A reference, so the Approach below writes straight into the lamp's speed, which eases up to
    // 5 during a run and back to 0 after it.
    float& w = lamp->m_vAngularVelocity.y;
    w = Approach(w, m_pLevel->m_bRunning ? kSignalSpeed : 0.0f, dt);
    M3DObject* o = m_pBarsSignal->GetO(2);
    CShader* shader = o ? o->m_pShader : nullptr;
    // The pass count is tested first because an empty list has no head position to read from.
    if (!shader || shader->GetPasses().GetCount() == 0)
        return;
    CShaderPass& pass = shader->GetPasses().GetAt(shader->GetPasses().GetHeadPosition());
    // The twelfth power turns the sine into short flashes, two per turn. At full speed the peak is
    // 0.5, while an eighth of a turn away it is only about 0.008. The factor w / kSignalSpeed
    // fades the flashes out as the lamp slows down.
    const float flash = std::pow(std::fabs(std::sin(lamp->ROT.y)), 12.0f) * w / kSignalSpeed * 0.5f;
    for (int i = 0; i < 3; ++i)
        pass.m_Emissive[i] = flash;
}

// The counters take unsigned values, so each source is cut off at 0 first; a negative one would
// wrap to a huge number. The time left loses its fraction: 12.9 shows as 12.
void CQORGame::StepCounters(double dt)
{
    if (m_pLevelTimeCounter)
        m_pLevelTimeCounter->Update(dt, static_cast<uint32_t>(m_pLevel->m_dTimeLeft > 0 ? m_pLevel->m_dTimeLeft : 0));
    if (!m_bGameMode && m_pElementCounter) {
        // The editor counts down the parts still free: 12 placed leave 38, and more than 50 show
        // 0.
        const int32_t left = kMaxElements - m_nElementCount;
        m_pElementCounter->Update(dt, static_cast<uint32_t>(left > 0 ? left : 0));
    }
    if (m_bGameMode && m_pBonusCounter)
        m_pBonusCounter->Update(dt, static_cast<uint32_t>(m_pLevel->m_nBonus > 0 ? m_pLevel->m_nBonus : 0));
    if (m_bGameMode && m_pScoreCounter)
        m_pScoreCounter->Update(dt, static_cast<uint32_t>(m_nScore > 0 ? m_nScore : 0));
}

// The look-at glides to a target in 0.25 s; the eye follows it and comes 7 units closer at the cursor.
static void GlideTo(MO* lookAt, const D3DXVECTOR3& target)
{
    lookAt->m_vPosTarget = target;
    const float d = vec3::Distance(lookAt->POS, target);
    // VALF keeps the length of the glide, which StepCamera divides by. A glide of no length gets
    // 0.1, so that neither the length nor the speed is 0.
    lookAt->VALF = d == 0.0f ? 0.1f : d;
    lookAt->VELOCITY = lookAt->VALF / kZoomTime;
    lookAt->m_bArrived = 0;
}

// States: 0 at rest, 1 gliding to or staying at the zoom point, 2 gliding back. A zoom released on
// the way in still reaches its point before the way back starts, and a new zoom waits until the
// way back is done.
void CQORGame::StepCamera(bool zoomHeld, bool focus)
{
    MO* lookAt = m_pCameraLookAt;
    if (!lookAt)
        return;
    // Tested before the zoom request, so a zoom still held can start again in the very step in
    // which the way back ends.
    if (lookAt->m_bArrived && m_nCameraState == 2) {
        m_nCameraState = 0;
        m_fEyeZ = kRestEyeZ;
    }
    if (zoomHeld && focus && m_nCameraState == 0 && m_pCursor) {
        // The point is taken once, when the zoom begins; later cursor moves do not shift it. The
        // clamp limits how far off centre the view can go.
        const D3DXVECTOR3 at(Clamp(m_pCursor->POS.x, -kZoomLimitX, kZoomLimitX),
                             Clamp(m_pCursor->POS.y, -kZoomLimitY, kZoomLimitY), 0.0f);
        GlideTo(lookAt, at);
        m_nCameraState = 1;
    } else if (!zoomHeld && m_nCameraState == 1 && lookAt->m_bArrived) {
        GlideTo(lookAt, D3DXVECTOR3(0, 0, 0));
        m_nCameraState = 2;
    }
    const float d = vec3::Distance(lookAt->POS, lookAt->m_vPosTarget);
    // The part of the glide still ahead: 1 at its start, 0 at its target. Halfway in, 7 - 3.5 -
    // 12.8 puts the eye at -9.3; on the way back the same part gives -9.3 too, so both directions
    // run through the same depths.
    const float part = lookAt->VALF != 0.0f ? d / lookAt->VALF : 0.0f;
    if (m_nCameraState == 1)
        m_fEyeZ = kZoomDepth - kZoomDepth * part + kRestEyeZ;
    else if (m_nCameraState == 2)
        m_fEyeZ = kZoomDepth * part + kRestEyeZ;
    if (!m_pApp || !m_pApp->m_pCamera)
        return;
    // The eye shares x and y with the look-at, so the view stays straight along z and the zoom
    // does not tilt it.
    m_pApp->m_pCamera->SetPosition(D3DXVECTOR3(lookAt->POS.x, lookAt->POS.y, m_fEyeZ));
    m_pApp->m_pCamera->SetTarget(lookAt->POS);
    m_pApp->m_pCamera->Apply(m_pApp->GetRenderer());
}

// Takes one snapshot of the devices, so that all steps of a frame decide on the same input.
// Without an app it stays at its defaults.
void CQORGame::ReadInput(CGameInput& in) const
{
    in = CGameInput();
    if (!m_pApp)
        return;
    NoltMiniInput* input = m_pApp->GetInput();
    // A key is down when its state is negative, that is when the top bit is set; the mouse buttons
    // test the same bit as 0x80.
    for (int key = 0; key < CGameInput::kKeys; ++key)
        in.keys[key] = input->GetKeyState(key) < 0 ? 1 : 0;
    for (int b = 0; b < 3; ++b)
        in.buttons[b] = (input->GetMouseButton(b) & 0x80) ? 1 : 0;
    for (POSITION p = input->GetEvents().GetHeadPosition(); p; input->GetEvents().GetNext(p)) {
        const CInputEvent& event = input->GetEvents().GetAt(p);
        // Wheel events are kept one by one and in order, since several can fall into one frame and
        // each is turned into steps separately.
        if (event.type == CInputEvent::kWheel)
            in.wheel.push_back(event.code);
    }
    in.focus = DesktopHasFocus() ? 1 : 0;
    in.cursorX = m_pApp->m_nCursorX;
    in.cursorY = m_pApp->m_nCursorY;
}

void CQORGame::Update(double dt)
{
    if (!m_pApp || m_pApp->m_bPaused)
        return;
    CGameInput in;
    ReadInput(in);
    // The cursor comes first because picking reads its position, and picking comes before
    // UpdateFrame because the hint, the buttons and the mouse dispatch use the hovered items.
    UpdateCursor();
    PickUnderCursor();
    UpdateFrame(dt, in);
}

// The 3D object under the pick ray, its MO and that MO's element; where no element is hovered, a fuze of
// the selection, a connector or a fuze of the level under the cursor.
void CQORGame::PickUnderCursor()
{
    M3DOManager* manager = Manager();
    M3DObjectList* objects = manager ? manager->GetSceneWorld()->GetObjectList() : nullptr;
    m_pPickedObject = objects ? objects->Pick(&m_vPickRayOrigin, &m_vPickRayDir) : nullptr;
    m_pHoveredMO = m_pPickedObject ? m_pPickedObject->m_pOwner : nullptr;
    m_pHoveredElement = m_pHoveredMO ? m_pHoveredMO->FindByBks(1) : nullptr;
    // Cleared before the early return, so no connector from an earlier frame stays hovered.
    m_pHoveredConnector = nullptr;
    if ((m_pHoveredMO && m_pContextMenu && m_pHoveredMO->GetParent() == m_pContextMenu) || !m_pCursor ||
        m_pHoveredElement)
        return;
    // Fuzes of the selection win over those of the level, which are searched only if this finds
    // none. The connector is looked up either way, so an element and a connector can both be
    // hovered.
    m_pHoveredElement = m_pSelection ? m_pLevel->FindFuzeAtPoint(m_pSelection, m_pCursor->POS) : nullptr;
    m_pHoveredConnector = m_pLevel->FindConnectorAtPoint(m_pCursor->POS);
    if (!m_pHoveredElement && m_pLevel->m_pElementsRoot)
        m_pHoveredElement = m_pLevel->FindFuzeAtPoint(m_pLevel->m_pElementsRoot, m_pCursor->POS);
}

// The order is load-bearing: the 3D buttons take a left press (and set its latch) before the level's
// mouse dispatch would see it, and the latches of released buttons and keys clear last.
void CQORGame::UpdateFrame(double dt, const CGameInput& in)
{
    const double t = m_pApp ? m_pApp->m_dGameTime : 0.0;
    m_FrameInput = in;
    UpdateProfessor(dt);
    if (m_bStartScreen)
        UpdateMenuVoice();
    else if (m_bGameMode)
        PlayPendingVoice();
    if (!m_bStartScreen) {
        UpdateBarVisibility();
        UpdateButtonBoard();
        UpdateBarFurniture();
    }
    // UpdateIdle opens the level bar's flap in game mode and CloseLevelBarFlap closes it
    // otherwise. In the editor both are called, but UpdateIdle returns before it touches the flap.
    if (!m_pLevel->m_bRunning)
        UpdateIdle(t);
    if (!m_bGameMode || m_pLevel->m_bRunning)
        CloseLevelBarFlap();
    if (in.focus)
        CheckDeveloperCombination(in);
    if (in.focus)
        RunKeyCommands(in);
    UpdateContextMenu(in, t);
    if (in.focus)
        OnButton();
    if (in.cursorX != m_nLastCursorX || in.cursorY != m_nLastCursorY)
        m_dLastCursorMoveTime = t;
    m_nLastCursorX = in.cursorX;
    m_nLastCursorY = in.cursorY;
    UpdateHoverHint(in, t);
    // Read again here because a key command above may have started or stopped the run in this
    // frame. Selecting, dragging and laying connections rest during a run.
    if (!m_pLevel->m_bRunning) {
        const int selected = m_pSelection ? m_pSelection->GetChildCount() : 0;
        if (selected == 1 && m_pDragOrigin != m_pLevel->m_pElementsRoot)
            SnapSelection();
        if (selected > 0)
            LimitConnectorLength();
        if (in.focus)
            DispatchMouse(in, t);
        // Comes after the mouse dispatch, which may move or change the selection, and before the
        // rebuild below, which then gets the new end points.
        FollowConnectionBeingLaid();
    }
    if (m_pConnectorList)
        m_pConnectorList->Rebuild(m_pLevel->m_bRunning);
    if (m_pMessageList)
        m_pMessageList->Update();
    for (int b = 0; b < 3; ++b)
        if (!in.buttons[b])
            m_abButtonDown[b] = 0;
    if (!m_bStartScreen)
        AnimateAllElementEffects();
    StopEditorLever(dt);
    for (int key = 0; key < CGameInput::kKeys; ++key)
        if (!in.keys[key])
            m_abKeyLatch[key] = 0;
    // The mask keeps the index within 0 to 255.
    if (m_nKeyLatch && !in.keys[m_nKeyLatch & 0xFF])
        m_nKeyLatch = 0;
}

// The hint's key: the hovered element's name, else the hovered object's; a hovered connector, while none
// is being laid, names its kind.
void CQORGame::UpdateHoverHint(const CGameInput& in, double t)
{
    if (!m_pHoverHint || !m_pApp || !m_pApp->ToolTips)
        return;
    const char* key = m_pHoveredElement ? m_pHoveredElement->NAME : m_pHoveredMO ? m_pHoveredMO->NAME : "";
    // The connector's kind replaces the name found above; a connector of another kind leaves that
    // name in place.
    if (m_pHoveredConnector && !m_pConnection) {
        switch (m_pHoveredConnector->Code()) {
            case CConnector::kPowerCable:
                key = "fixed_cable";
                break;
            case CConnector::kBelt:
                key = "fixed_belt";
                break;
            case CConnector::kRope:
                key = "fixed_rope";
                break;
            default:
                break;
        }
    }
    const BYTE force = in.buttons[0] || in.buttons[1] || in.buttons[2];
    const int32_t x = m_pCursor ? static_cast<int32_t>(m_pCursor->POS.x) : 0;
    const int32_t y = m_pCursor ? static_cast<int32_t>(m_pCursor->POS.y) : 0;
    m_pHoverHint->Update(key, x, y, force, &t);
}

void CQORGame::UpdateBarFurniture()
{
    // The tabs are hidden only once they have come to rest at the lower position, so they stay
    // visible while sliding. The exact comparison relies on the target below being set from the
    // same constant.
    if (m_pBarsTabs)
        m_pBarsTabs->SetVisible(m_pBarsTabs->m_bArrived && m_pBarsTabs->POSREL.y == kTabsDown ? 0 : 1);
    const bool closed = !m_bGameMode || m_pLevel->m_bRunning;
    // The flap is driven by speed and pinned at its stops, so an overshoot of one frame is taken
    // back. Its 1.57 radians at speed 5 take about 0.3 s.
    if (MO* flap = m_pBarsPlankBottom) {
        if (closed && flap->ROT.x < 0) {
            flap->m_vAngularVelocity.x = 5.0f;
        } else if (closed) {
            flap->ROT.x = 0;
            flap->m_vAngularVelocity.x = 0;
        } else if (flap->ROT.x > kFlapOpen) {
            flap->m_vAngularVelocity.x = -5.0f;
        } else {
            flap->ROT.x = kFlapOpen;
            flap->m_vAngularVelocity.x = 0;
        }
    }
    if (m_pBarsTabs)
        m_pBarsTabs->m_vPosRelTarget.y = closed ? kTabsDown : 0.0f;
    if (m_pElementBars) {
        // The raised height comes from the bars' own m_vGameA, which must hold it before this
        // runs.
        m_pElementBars->m_vPosRelTarget.y = closed ? kBarsDown : m_pElementBars->m_vGameA.y;
        if (!closed)
            m_pElementBars->SetVisible(1);
    }
}

void CQORGame::UpdateIdle(double t)
{
    if (IsIdle()) {
        UpdateIdleVoice();
        // Counts the idle moment itself as activity, so the waiting time starts anew after a voice
        // line.
        m_dLastActivityTime = t;
    }
    MO* flap = m_pLevelBarPlank;
    if (!m_bGameMode || !flap)
        return;
    if (flap->ROT.y > kFlapOpen) {
        flap->m_vAngularVelocity.y = -4.0f;
    } else {
        flap->ROT.y = kFlapOpen;
        flap->m_vAngularVelocity.y = 0;
        // The level's bar appears only when the flap is fully open, after about 0.4 s at speed 4.
        if (m_pLevel->m_pBarRoot)
            m_pLevel->m_pBarRoot->SetVisible(1);
    }
}

void CQORGame::CloseLevelBarFlap()
{
    MO* flap = m_pLevelBarPlank;
    if (!flap)
        return;
    // While the flap is still closing the function ends here, so the part counter below is shown
    // only once it is shut.
    if (flap->ROT.y < 0) {
        flap->m_vAngularVelocity.y = 4.0f;
        return;
    }
    flap->ROT.y = 0;
    flap->m_vAngularVelocity.y = 0;
    // The game-mode flag stays 0 on the start screen after the editor and at the first start: the part
    // counter belongs to the editor only.
    if (!m_bGameMode && !m_bStartScreen && !m_pLevel->m_bRunning && m_pElementCounter)
        m_pElementCounter->SetShown(1);
}

void CQORGame::CheckDeveloperCombination(const CGameInput& in)
{
    // The latch of the first key stands for the whole combination: it fires once and can fire
    // again only after that key has been released.
    if (m_bLabGame || !m_bStartScreen || m_abKeyLatch[kCheatKeys[0]])
        return;
    for (int key : kCheatKeys)
        if (!in.keys[key])
            return;
    m_pLab->SetAllUnlocked(1);
    ShowMessage("Cheat: All experiments set to 'already passed'.", 0);
    m_abKeyLatch[kCheatKeys[0]] = 1;
    m_nKeyLatch = kCheatKeys[0];
}

// A key runs its command once per press: each key has its own latch, so two held keys never repeat.
bool CQORGame::Press(const CGameInput& in, int key)
{
    // A successful call uses up the press, so conditions that may forbid a command belong before
    // it. A press refused by such a condition is not latched and still counts when the condition
    // changes while the key is held.
    if (!in.keys[key] || m_abKeyLatch[key])
        return false;
    m_abKeyLatch[key] = 1;
    m_nKeyLatch = key;
    return true;
}

void CQORGame::RunKeyCommands(const CGameInput& in)
{
    if (Press(in, kKeyF9) && m_pApp)
        m_pApp->Shadows = m_pApp->Shadows ? 0 : 1;
    if (m_bStartScreen)
        return;
    if (Press(in, kKeyX))
        m_bZoomToggle = m_bZoomToggle ? 0 : 1;
    // The buttons are tested first: S held during a drag is not used up and takes effect when the
    // buttons are released.
    if (!in.buttons[0] && !in.buttons[1] && Press(in, kKeyS))
        StartStopSimulation();
    if (!m_bLabGame && Press(in, kKeyT))
        SwitchEditorGame();
    // Read after S and T have been handled, so a run just started already blocks the editing keys
    // in this frame.
    const bool running = m_pLevel->m_bRunning;
    if (!m_bGameMode && !running)
        RunEditorKeys(in);
    if (running)
        return;
    if (Press(in, kKeyUp))
        ApplyToSelection(2, 1);
    if (Press(in, kKeyDown))
        ApplyToSelection(2, 1);
    if (Press(in, kKeyRight))
        ApplyToSelection(1, 0);
    if (Press(in, kKeyLeft))
        ApplyToSelection(1, 1);
    // A positive wheel value passes the same arguments as the left arrow, a negative one those of
    // the right arrow.
    for (int32_t v : in.wheel)
        TurnOrScrollByWheel(v);
}

void CQORGame::RunEditorKeys(const CGameInput& in)
{
    if (!m_bLabGame && Press(in, kKeyB))
        m_pLevel->NextBackground();
    if (Press(in, kKeyU))
        ApplyToSelection(4, 0);
    if (Press(in, kKeyG))
        ApplyToSelection(5, 0);
    if (Press(in, kKeyO) && m_pSelection)
        for (int i = 0; i < m_pSelection->GetChildCount(); ++i) {
            MO* e = m_pSelection->GetChild(i);
            // Fixed elements and entries that still lie in a bar are left out; the rest of the
            // selection is switched.
            if (!e->FIXED && !InBar(e))
                SwitchElementOnOff(e);
        }
    // The twelve scan codes from 0x02 to 0x0D are consecutive, so the difference is the tab index,
    // 0 to 11.
    for (int key = kKeyTab0; key <= kKeyTab11; ++key)
        if (Press(in, key))
            SelectBarTab(key - kKeyTab0);
}

bool CQORGame::InBar(MO* mo)
{
    // The search starts at the parent, so an object with BKS 6 does not count as being in a bar by
    // itself.
    for (MO* p = mo->GetParent(); p; p = p->GetParent())
        if (p->BKS == 6)
            return true;
    return false;
}

// |v / 120| steps per wheel event, so a fine-grained 100 does nothing.
int32_t CQORGame::WheelSteps(int32_t value)
{
    // Integer division cuts towards zero, so 240 and -240 both give 2. The sign is left to the
    // caller, and the remainder is not carried over to the next event.
    return value / kWheelStep < 0 ? -(value / kWheelStep) : value / kWheelStep;
}

void CQORGame::TurnOrScrollByWheel(int32_t value)
{
    const bool overBars = m_pCursor && IsCursorOverBars();
    for (int32_t i = WheelSteps(value); i > 0; --i) {
        if (overBars)
            ScrollElementBar(value < 0 ? m_pScrollDown : m_pScrollUp);
        else
            ApplyToSelection(1, value > 0 ? 1 : 0);
    }
}

// The connector being laid runs from its tag to the carried dummy: a cable to the dummy's "Wire" tag, a
// rope straight to the dummy, a belt around the tag's wheel and the dummy's.
void CQORGame::FollowConnectionBeingLaid()
{
    CConnector* c = m_pConnection;
    MO* dummy = m_pSelection ? m_pSelection->GetChild(0) : nullptr;
    if (!c || !c->m_pTagA || !m_pCursor || !dummy)
        return;
    const D3DXVECTOR3 a = c->m_pTagA->position;
    c->m_vLastA = a;
    c->m_vLastB = m_pCursor->POS;
    const int code = c->Code();
    if (code == CConnector::kPowerCable && c->m_pCable) {
        m_pCableElement = dummy;
        CTag* wire = dummy->FindTagByName("Wire");
        if (!wire)
            return;
        // Moves the tag's end 0.1 towards the eye, which sits at negative z.
        const D3DXVECTOR3 from = a - D3DXVECTOR3(0, 0, 0.1f);
        // The flag tells which end is carried: set, the cable starts at the dummy's wire and ends
        // at the tag; otherwise it is the other way round.
        c->m_pCable->SetStart(m_bCableStartEnd ? wire->position : from);
        c->m_pCable->SetEnd(m_bCableStartEnd ? from : wire->position);
    } else if (code == CConnector::kRope) {
        // The points are rebuilt from nothing each frame; without the reset the old line would
        // stay in the list.
        c->m_Points.Reset();
        c->m_Points.Add(a);
        c->m_Points.Add(dummy->POS);
    } else if (code == CConnector::kBelt) {
        BuildBeltPath(&c->m_Points, a, c->m_fRadiusA, 10, dummy->POS - D3DXVECTOR3(0.3f, 0.2f, -0.1f), c->m_fRadiusB,
                      20);
    }
}

void CQORGame::DispatchMouse(const CGameInput& in, double t)
{
    const bool nothingSelected = !m_pSelection || m_pSelection->GetChildCount() == 0;
    const bool overBars = m_pCursor && IsCursorOverBars();
    // Press stands last, so Delete is latched only when a bar unit can be the target.
    if (!m_bGameMode && nothingSelected && overBars && Press(in, kKeyDelete))
        RemoveHoveredBarUnit();
    for (int b = 0; b < 2; ++b) {
        if (!in.buttons[b])
            continue;
        m_dLastActivityTime = t;
        // A press counts only while the other button is up. A second button pressed during a hold
        // is just latched in its first frame and reported as a drag from the next. A press already
        // taken by a 3D button has its latch set and arrives here as a drag as well.
        if (!m_abButtonDown[b] && !in.buttons[1 - b])
            OnMouseInLevel(b);
        else if (m_abButtonDown[b])
            OnMouseDrag(b);
        m_abButtonDown[b] = 1;  // a press becomes a hold from the next frame on
    }
    // Runs in each frame with both buttons up, not just at the moment of release, so OnMouseUp
    // must bear repeated calls.
    if (!in.buttons[0] && !in.buttons[1])
        OnMouseUp(0);
    if (in.buttons[2])
        m_abButtonDown[2] = 1;
}

// One unit of the hovered entry of the level's bar goes; the last unit takes the entry with it.
void CQORGame::RemoveHoveredBarUnit()
{
    MO* entry = m_pHoveredElement;
    MO* bar = m_pLevel->m_pBarRoot;
    // Only a direct child of the level's bar qualifies, so a hovered element of the scene is left
    // alone.
    if (!entry || !bar || entry->GetParent() != bar)
        return;
    if (entry->COUNT != 1) {
        --entry->COUNT;
        return;
    }
    // Both pointers may refer to the entry, so they are cleared before it is removed.
    m_pHeldElement = nullptr;
    m_pHoveredElement = nullptr;
    m_pLevel->RemoveElement(bar, entry);
    m_bRectSelect = 0;
    m_pLevel->m_bModified = 1;
    m_pLevel->RebuildBar();
}

void CQORGame::AnimateAllElementEffects()
{
    m_pLevel->UpdateElementEffects();
    if (m_pSelection)
        AnimateElementEffects(m_pSelection);
    if (m_pLevel->m_pBarRoot)
        AnimateElementEffects(m_pLevel->m_pBarRoot);
    for (int i = 0; m_pElementBars && i < m_pElementBars->GetChildCount(); ++i)
        AnimateElementEffects(m_pElementBars->GetChild(i));
    if (m_pLevel->m_pElementsRoot)
        AnimateElementEffects(m_pLevel->m_pElementsRoot);
}

void CQORGame::StopEditorLever(double dt)
{
    MO* lever = m_pSwitchEditorGame ? m_pSwitchEditorGame->GetChild(0) : nullptr;
    if (!lever || lever->m_vAngularVelocity.y == 0)
        return;
    // Looks one frame ahead, so the lever is stopped before it passes its limit. At 0.75 with
    // speed 5 and dt 0.01 the next angle would be 0.80, so it is set to 0.785398 and halted. The
    // sign of that angle picks the stop.
    const float a = lever->ROT.y + lever->m_vAngularVelocity.y * static_cast<float>(dt);
    if (a > kLeverLimit || a < -kLeverLimit) {
        lever->ROT.y = a > 0 ? kLeverLimit : -kLeverLimit;
        lever->m_vAngularVelocity.y = 0;
    }
}
