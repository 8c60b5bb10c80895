// CQORGame: the context menu of an element or a connector, the deletion of the selection and the looks
// and motors that follow the on-value of switchable elements.
#include "game/Game.h"

#include <cstring>

#include "app/QORApp.h"
#include "engine/render/Shader.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

// Opens and closes the context menu, deletes the selection and carries an element's VALF over into
// shader colours, wheel motors and a directional force. ShowContextMenu checks each button against
// the kButtons table, and the answer ends up in the button's VALN and in the emissive colours of
// its first two shader passes. DeleteSelected clears the pointers to picked, hovered and context
// objects before the level changes its tree. The update methods keep no state of their own, so
// they have to be called again after each change of VALF.
const float kBarEdgeX = 3.15f;
const float kBottomEdgeY = -2.2f;
const float kMenuLeft = -4.0f;
const float kMenuTop = 2.9f;
const float kMenuZ = -0.05f;
const float kDirectionalStrength = 30.0f;
const float kRobotMotorForce = 0.1f;
const float kRobotSpeed = -10.0f;

struct Rgb {
    float r, g, b;
};
const Rgb kEnabledFirst = {1.0f, 0.8f, 0.0f};
const Rgb kEnabledSecond = {1.0f, 1.0f, 1.0f};
const Rgb kDisabledFirst = {0.6f, 0.6f, 0.6f};
const Rgb kDisabledSecond = {0.3f, 0.3f, 0.3f};

// The result points into the shader's own pass list, so a write through it changes the shader
// itself. A missing shader or pass gives null, which SetEmissive accepts.
CShaderPass* Pass(CShader* shader, int index)
{
    if (!shader)
        return nullptr;
    CShaderPassList& passes = shader->GetPasses();
    POSITION pos = passes.FindIndex(index);
    return pos ? &passes.GetAt(pos) : nullptr;
}

void SetEmissive(CShaderPass* pass, const Rgb& c)
{
    if (!pass)
        return;
    pass->m_Emissive[0] = c.r;
    pass->m_Emissive[1] = c.g;
    pass->m_Emissive[2] = c.b;
}

// Writes into the shader the object currently holds, without MakeOwnShader, so buttons holding the
// same shader would also share the colour.
void Colour(MO* button, const Rgb& first, const Rgb& second)
{
    M3DObject* o = button->GetO(0);
    CShader* shader = o ? o->m_pShader : nullptr;
    SetEmissive(Pass(shader, 0), first);
    SetEmissive(Pass(shader, 1), second);
}

// When a context button is disabled: bit masks the element lacks, and the modes and states that disable it.
struct ButtonRow {
    const char* name;
    // 1 compares the whole name; 0 accepts the text anywhere in it, so one row covers every name
    // containing "mo_button_context_turn_".
    BYTE exact;
    BYTE lacking;  // disabled when there is no element or it lacks one of these bits
    BYTE whenBit;  // disabled when the element has this bit
    BYTE inGame;
    BYTE whenFixed;
};
const ButtonRow kButtons[] = {
    {"mo_button_context_delete", 1, 0, 0, 0, 0},    {"mo_button_context_lock", 1, 0, 0x04, 1, 0},
    {"mo_button_context_flip", 1, 0x80, 0, 0, 1},   {"mo_button_context_turn_", 0, 0x40, 0, 0, 1},
    {"mo_button_context_goal", 1, 0x20, 0, 1, 0},   {"mo_button_context_target", 1, 0x08, 0, 1, 0},
    {"mo_button_context_on_off", 1, 0x10, 0, 1, 1},
};

// A connector without an element fails every row with a lacking mask, which leaves delete, and
// lock outside game mode. An element with VALB 0x44 can be turned, but its lock button is disabled
// by bit 0x04 in either mode.
bool Disabled(const ButtonRow& row, const MO* e, BYTE gameMode)
{
    if (row.lacking && (!e || (e->VALB & row.lacking) != row.lacking))
        return true;
    if (row.whenBit && e && (e->VALB & row.whenBit))
        return true;
    return (row.inGame && gameMode) || (row.whenFixed && e && e->FIXED);
}

}  // namespace

void CQORGame::ShowContextMenu(const D3DXVECTOR3& position, MO* element, CConnector* connector)
{
    // A refusal here or at the cursor test below returns before the toggle, so a menu that is
    // already open stays open.
    if ((!element && !connector) || (element && element->FIXED) || m_pLevel->m_bRunning || !m_pContextMenu)
        return;
    if (m_pCursor && (m_pCursor->POS.x > kBarEdgeX || m_pCursor->POS.y <= kBottomEdgeY))
        return;
    // A call while the menu is open only closes it; showing it at another place takes a second
    // call.
    if (m_pContextMenu->m_bVisible) {
        m_pContextMenu->SetVisible(0);
        return;
    }
    m_pContextMenu->SetVisible(1);
    // Only the left and top are limited: a request at (-4.5, 3.2) opens at (-4.0, 2.9).
    m_pContextMenu->POS = D3DXVECTOR3(position.x < kMenuLeft ? kMenuLeft : position.x,
                                      position.y > kMenuTop ? kMenuTop : position.y, kMenuZ);
    m_pContextMenu->SyncTarget();
    for (int i = 0; i < m_pContextMenu->GetChildCount(); ++i) {
        MO* button = m_pContextMenu->GetChild(i);
        // Each button starts out enabled because the rows can only disable; otherwise the state
        // from the previous opening would remain.
        button->VALN = 1;
        Colour(button, kEnabledFirst, kEnabledSecond);
        for (const ButtonRow& row : kButtons) {
            const bool named =
                row.exact ? std::strcmp(button->NAME, row.name) == 0 : std::strstr(button->NAME, row.name) != nullptr;
            if (named && Disabled(row, element, m_bGameMode)) {
                button->VALN = 0;
                Colour(button, kDisabledFirst, kDisabledSecond);
            }
        }
    }
    if (Manager())
        Manager()->GetSceneWorld()->Refresh(nullptr);
}

void CQORGame::DeleteSelected()
{
    m_pPickedObject = nullptr;
    m_pHoveredElement = nullptr;
    m_pContextElement = nullptr;
    m_pContextConnector = nullptr;
    M3DOManager* manager = Manager();
    if (m_pSelection && !m_bGameMode) {
        m_pLevel->RemoveElements(m_pSelection);
    } else if (m_pSelection && manager && m_pLevel->m_pBarRoot) {
        // In game mode the elements go back to the bar. The move comes first because
        // DisconnectTree works on the bar's tree, and its counts then tell how many belts, cables
        // and ropes to return. Without a manager or bar root, nothing is moved or removed.
        manager->GetSceneWorld()->MoveChildren(m_pLevel->m_pBarRoot, m_pSelection);
        const CLevelLinkCounts counts = m_pLevel->DisconnectTree(m_pLevel->m_pBarRoot);
        m_pLevel->ReturnConnectorsToBar(counts.belts, counts.cables, counts.ropes);
        m_pLevel->RemoveElements(m_pSelection);
        m_pLevel->RebuildBar();
    }
    if (m_pContextMenu)
        m_pContextMenu->SetVisible(0);
    m_pContextElement = nullptr;
    m_nElementCount = static_cast<int32_t>(m_pLevel->CountElementsExceptArrows());
}

void CQORGame::UpdatePocketLamp(MO* e)
{
    if (!e)
        return;
    const float v = e->VALF;
    if (M3DObject* bulb = e->GetO(1))
        SetEmissive(Pass(bulb->MakeOwnShader(), 0), v != 0.0f ? Rgb{0.5f, 0.5f, 0.4f} : Rgb{0, 0, 0});
    MO* glass = e->FindByName("tmo_light_pocketlamp_glass", 0);
    if (M3DObject* o = glass ? glass->GetO(0) : nullptr) {
        CShaderPass* pass = Pass(o->MakeOwnShader(), 0);
        // The glass follows the value in steps, unlike the bulb, which is just lit or dark: 1
        // gives emissive (1, 1, 0.8) and alpha 1.0, while 0 gives black and alpha 0.3.
        SetEmissive(pass, Rgb{v, v, 0.8f * v});
        if (pass)
            pass->m_Diffuse[3] = 0.7f * v + 0.3f;
    }
}

// A robot wheel's hinge is the one the level made for it in the run's physics (none outside a run).
void CQORGame::UpdateRobot(MO* e)
{
    if (!e)
        return;
    M3DObject* body = e->GetO(0);
    // The sign of the scale sets the direction: an x scale of 1 gives -10 and a mirrored -1 gives
    // 10. A robot that is off still has its motors set, to speed 0.
    const float speed = e->VALF != 0.0f && body ? kRobotSpeed * body->m_vInheritedScale.x : 0.0f;
    for (int i = 0; i < 3 && m_pPhysicsWorld && m_pLevel; ++i) {
        MO* wheel = e->GetChild(i);
        if (auto hinge = static_cast<dJointID>(wheel ? m_pLevel->FindWheelJoint(wheel) : nullptr))
            m_pPhysicsWorld->SetHingeMotor(hinge, kRobotMotorForce, speed);
    }
    if (body && m_pApp)
        body->SetShader(m_pApp->m_ShaderLoader.FindShader(e->VALF == 0.0f ? "robot_red" : "robot_green"));
}

// The force of the first child: its strength in the x of its angular velocity and its direction in its
// game vector B, which the element rules apply.
void CQORGame::UpdateDirectionalForce(MO* e)
{
    MO* force = e ? e->GetChild(0) : nullptr;
    if (!force)
        return;
    CTag* aim = force->FindTagByName("Direction");
    // Only exactly 1 counts as on. The direction is taken at this moment, so turning the element
    // later needs another call; when off, the old direction stays but the strength is 0.
    if (e->VALF == 1.0f && aim) {
        force->m_vAngularVelocity.x = kDirectionalStrength;
        force->m_vGameB = aim->direction;
    } else {
        force->m_vAngularVelocity.x = 0.0f;
    }
}

void CQORGame::UpdateGravitySwitch(MO* e, int32_t gravityType)
{
    // Indexed directly by the gravity type, so the order here must follow that numbering; the
    // range test below guards the access.
    static const char* const kMaterials[CQORLevel::kGravityTypes] = {"power_gravity_earth", "power_gravity_moon",
                                                                     "power_gravity_non"};
    M3DObject* sign = e ? e->GetO(1) : nullptr;
    if (sign && m_pApp && gravityType >= 0 && gravityType < CQORLevel::kGravityTypes)
        sign->SetShader(m_pApp->m_ShaderLoader.FindShader(kMaterials[gravityType]));
}
