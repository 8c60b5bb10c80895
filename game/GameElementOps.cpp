// CQORGame: the operations on the selected elements (turn, flip, switch, lock, goal), the check after
// each and the restore of a refused one.
#include "game/Game.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/QORApp.h"
#include "engine/core/VectorMath.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/ParticleSystem.h"
#include "scene/level/Level.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

namespace {

// Carries out one operation on the selected elements and takes it back if the result does not fit.
// ApplyToSelection records the selection and the level's links, lets ApplyOnce hand each permitted
// element to its turn, flip, switch, lock or goal method, and asks OperationRefused for the
// verdict. On refusal the records are written back first, and what is derived from them, such as
// pipe connections, flames and the world, is refreshed afterwards. A lone fuze leaves this path
// early and is laid anew. The element methods change fields directly, so whatever they touch must
// be in the saved records.
const float kHalfPi = 1.5707964f;
const float kPi = 3.1415927f;
// Bits of VALB that permit an operation on an element. Each operation tests its own bit; the lock
// tests none.
const BYTE kMayFlip = 0x80;
const BYTE kMayTurn = 0x40;
const BYTE kMayBeGoal = 0x20;
const BYTE kMaySwitch = 0x10;
const int kCodeHeat = 3;
const char* const kFuze = "tmo_fuze";

// Matches anywhere in the name, so "tmo_pipe" also finds "tmo_pipe_corner" and "tmo_pipe_ventil".
bool NameHas(const MO* mo, const char* text) { return std::strstr(mo->NAME, text) != nullptr; }

// Every value other than 0 counts as on and becomes 0.
float Toggled(float value) { return value == 0.0f ? 1.0f : 0.0f; }

// What an operation may change of an MO and of its 3D objects, kept so that a refused operation can put
// every touched element back exactly.
struct SavedObject {
    M3DObject* o;
    D3DXVECTOR3 posRel, scal, inheritedScale;
    int visible;
    float billboardWidth;
};
// A field that an operation starts to change must be added here, in Save and in Restore, or a
// refusal leaves it changed. The pointers are not owned, so no operation may delete an element
// between saving and restoring.
struct SavedMO {
    MO* mo;
    D3DXVECTOR3 posRel, posRelTarget, pos, posTarget, rot, rotRel, scal;
    float valf;
    int valn, goal, unlocked, connectedTo, relativeRotation, unscaledOffset;
    MO* linked;
    std::vector<SavedObject> objects;
};

// A smaller record for the level's elements, of which an operation on others can change just the
// link.
struct SavedLink {
    MO* mo;
    MO* linked;
    int connectedTo;
};

// Walks the whole subtree and appends one flat record per element, parent before children. A
// switch with one lever child thus gives two records.
void Save(MO* mo, std::vector<SavedMO>& out)
{
    // The values are matched to the members by position alone. Two neighbours of the same type
    // swapped here would still compile and restore the wrong vectors.
    SavedMO s{mo,
              mo->POSREL,
              mo->m_vPosRelTarget,
              mo->POS,
              mo->m_vPosTarget,
              mo->ROT,
              mo->ROTREL,
              mo->SCAL,
              mo->VALF,
              mo->VALN,
              mo->GOAL,
              mo->UNLOCKED,
              mo->CONNECTED_TO,
              mo->m_bRelativeRotation,
              mo->m_bUnscaledOffset,
              mo->m_pLinkedMO,
              {}};
    for (int i = 0; i < mo->GetOCount(); ++i) {
        M3DObject* o = mo->GetO(i);
        s.objects.push_back({o, o->POSREL, o->SCAL, o->m_vInheritedScale, o->VISIBLE, o->m_fBillboardWidth});
    }
    out.push_back(s);
    for (int i = 0; i < mo->GetChildCount(); ++i)
        Save(mo->GetChild(i), out);
}

// Puts back one element and its own 3D objects; its children have records of their own. Only
// fields are written, so the caller must refresh the world and the looks afterwards.
void Restore(const SavedMO& s)
{
    MO* mo = s.mo;
    mo->POSREL = s.posRel;
    mo->m_vPosRelTarget = s.posRelTarget;
    mo->POS = s.pos;
    mo->m_vPosTarget = s.posTarget;
    mo->ROT = s.rot;
    mo->ROTREL = s.rotRel;
    mo->SCAL = s.scal;
    mo->VALF = s.valf;
    mo->VALN = s.valn;
    mo->GOAL = s.goal;
    mo->UNLOCKED = s.unlocked;
    mo->CONNECTED_TO = s.connectedTo;
    mo->m_bRelativeRotation = s.relativeRotation;
    mo->m_bUnscaledOffset = s.unscaledOffset;
    mo->m_pLinkedMO = s.linked;
    for (const SavedObject& o : s.objects) {
        o.o->POSREL = o.posRel;
        o.o->SCAL = o.scal;
        o.o->m_vInheritedScale = o.inheritedScale;
        o.o->VISIBLE = o.visible;
        o.o->m_fBillboardWidth = o.billboardWidth;
    }
}

// The turn within [low, high): nothing when the next angle lies outside.
bool TakeWithin(float& angle, float step, float low, float high)
{
    const float next = angle + step;
    // The lower limit can be reached, the upper one can't. A refused step leaves the angle as it
    // was instead of clamping it to the limit.
    if (next < low || next >= high)
        return false;
    angle = next;
    return true;
}

// The plain rotation of (x, y) about the z axis, with z passed through.
D3DXVECTOR3 TurnedZ(float x, float y, float z, float angle)
{
    return D3DXVECTOR3(x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle), z);
}

}  // namespace

// The codes are 1 turn, 2 flip, 3 switch, 4 lock and 5 goal. Nothing happens while the level runs
// or with an empty selection. The level itself must exist, as it is read without a test.
void CQORGame::ApplyToSelection(int32_t code, BYTE direction)
{
    if (m_pLevel->m_bRunning || !m_pSelection || m_pSelection->GetChildCount() == 0)
        return;
    m_pLevel->m_bModified = 1;
    // A lone fuze that may be turned is laid anew by RelayFuze, which is why it returns before
    // anything is saved or checked here.
    if (code == 1 && m_pSelection->GetChildCount() == 1) {
        MO* only = m_pSelection->GetChild(0);
        if (IsNamed(only, kFuze) && (only->VALB & kMayTurn) && !only->FIXED && !only->FindByBks(6)) {
            RelayFuze();
            return;
        }
    }
    std::vector<SavedMO> saved;
    for (int i = 0; i < m_pSelection->GetChildCount(); ++i)
        Save(m_pSelection->GetChild(i), saved);
    // Save covers the children of the selection and not the selection itself, so its own position
    // is kept apart.
    const D3DXVECTOR3 selectionPosRel = m_pSelection->POSREL, selectionTarget = m_pSelection->m_vPosRelTarget;
    // Unlocking an element also drops the target link that another element of the level holds to it.
    std::vector<SavedLink> links;
    for (int i = 0; m_pLevel->m_pElementsRoot && i < m_pLevel->m_pElementsRoot->GetChildCount(); ++i) {
        MO* placed = m_pLevel->m_pElementsRoot->GetChild(i);
        links.push_back({placed, placed->m_pLinkedMO, placed->CONNECTED_TO});
    }
    // Noted for the refusal: turning pipes remakes the level's snap connections, and these are not
    // part of the saved records.
    bool pipes = false;
    for (int i = 0; i < m_pSelection->GetChildCount(); ++i)
        pipes = pipes || NameHas(m_pSelection->GetChild(i), "tmo_pipe");
    ApplyOnce(code, direction);
    if (!OperationRefused())
        return;
    // Shows the refusal through the selection's material and stamps its time; without the app the
    // time is 0.
    m_pMatSelection = m_pMatSelectionInvalid;
    m_dLastActionTime = m_pApp ? m_pApp->m_dGameTime : 0.0;
    for (const SavedMO& s : saved)
        Restore(s);
    for (const SavedLink& link : links) {
        link.mo->m_pLinkedMO = link.linked;
        link.mo->CONNECTED_TO = link.connectedTo;
    }
    m_pSelection->POSREL = selectionPosRel;
    m_pSelection->m_vPosRelTarget = selectionTarget;
    // Has to follow the restore, because the present connections were made for the turned pipes.
    if (code == 1 && pipes)
        RemakeSnapConnections();
    // The records hold the on-value but not the emission or motor state that follows from it, so
    // these are derived again from the restored value.
    for (int i = 0; i < m_pSelection->GetChildCount(); ++i)
        RefreshLooks(m_pSelection->GetChild(i));
    if (M3DOManager* manager = Manager()) {
        manager->GetSceneWorld()->Refresh(nullptr);
        manager->GetSceneWorld()->GetObjectList()->SetShadowDirty(1);
    }
    m_pLevel->CreateElementEffects(m_pSelection);
}

// One pass of the operation over the selected elements that lie in no bar and are not fixed.
void CQORGame::ApplyOnce(int32_t code, BYTE direction)
{
    // The list is complete before the first operation, so an operation can't disturb the walk over
    // the selection's children.
    std::vector<MO*> elements;
    for (int i = 0; i < m_pSelection->GetChildCount(); ++i) {
        MO* e = m_pSelection->GetChild(i);
        // A fuze among other elements is not turned: its re-laying would take the whole selection.
        if (!e->FindByBks(6) && !e->FIXED && !(code == 1 && IsNamed(e, kFuze)))
            elements.push_back(e);
    }
    for (MO* e : elements) {
        switch (code) {
            case 1:
                TurnElement(e, direction);
                break;
            case 2:
                FlipElement(e);
                break;
            case 3:
                // Switching is tested for game mode here, while ToggleGoal makes that test itself.
                if (!m_bGameMode)
                    SwitchElementOnOff(e);
                break;
            case 4:
                ToggleLock(e);
                break;
            case 5:
                ToggleGoal(e);
                break;
            default:
                break;
        }
    }
}

// The world is refreshed for the selection first, so the tests see the new positions and not the
// old ones. Without a manager nothing is refused.
bool CQORGame::OperationRefused()
{
    M3DOManager* manager = Manager();
    if (!manager)
        return false;
    M3DOMWorld* world = manager->GetSceneWorld();
    world->Refresh(m_pSelection);
    LimitConnectorLength();
    // Evaluation stops at the first hit, so the overlap test does not run once furniture is
    // touched.
    return SelectionTouchesFurniture() || m_pLevel->SelectionOverlaps() || m_bPlacementHit;
}

// Snap connections of the level made anew after pipes turned.
void CQORGame::RemakeSnapConnections()
{
    MO* elements = m_pLevel->m_pElementsRoot;
    if (!elements)
        return;
    // Old connections go before new ones are made, and the level's count follows both: with 10
    // ends counted, 4 dropped and 2 made, it becomes 8.
    m_pLevel->m_nConnectionEnds -= elements->DisconnectBks3Tags();
    m_pLevel->m_nConnectionEnds += elements->ConnectAllTags(elements);
}

// The look and motor state that follow from an element's on-value, after its state was put back.
void CQORGame::RefreshLooks(MO* e)
{
    // The flame emitter hangs in the first slot of the heat tag; without a tag or an entry there
    // is nothing to switch.
    if (elementrules::IsFlameCarrier(e)) {
        CTag* heat = e->FindTagInSubtree(kCodeHeat, 0);
        if (CParticleSystem* flame = heat ? M3DOMParticleEntry::InSlot(heat->firstSlot) : nullptr)
            flame->SetEmitting(static_cast<int32_t>(e->VALF));
    }
    // Kinds 33 and 60 need no case, since their switched state shows in child rotations and
    // offsets that Restore writes back itself.
    switch (e->ID) {
        case 12:
            UpdateRobot(e);
            break;
        case 44:
            UpdateGravitySwitch(e, static_cast<int32_t>(e->VALF));
            break;
        case 62:
            UpdateDirectionalForce(e);
            break;
        case 74:
            UpdatePocketLamp(e);
            break;
        default:
            break;
    }
}

void CQORGame::TurnElement(MO* e, BYTE direction)
{
    if (!e || !(e->VALB & kMayTurn))
        return;
    // Direction 1 turns positively; any other value turns the opposite way.
    const float s = direction == 1 ? 1.0f : -1.0f;
    // Pipes come first and turn by quarters. For the rest, a match on FindByBks(2) blocks the
    // turn, then walls and kinds with a special range are tried before the general step.
    if (!TurnPipe(e, s * kHalfPi) && !e->FindByBks(2)) {
        if (IsNamed(e, "tmo_wall")) {
            TurnWall(e);
        } else if (!TurnByRange(e, s)) {
            // One step is 11.25 degrees. The remainder keeps the sign, so a negative step from 0
            // gives about -0.196 and not 6.087.
            e->ROT.z = std::fmod(e->ROT.z + s * kPi / 16.0f, kTwoPi);
            // In these kinds the second 3D object has to follow the turn. Its offset is worked out
            // from the unturned (0, y) each time, so no error builds up: for kind 70, a quarter
            // turn moves (0, 0.1) to (-0.1, 0).
            const struct {
                int id;
                float y;
            } kOffsets[] = {{70, 0.1f}, {69, 0.1f}, {68, 0.05f}, {26, 0.15f}};
            for (const auto& row : kOffsets)
                if (e->ID == row.id)
                    if (M3DObject* o = e->GetO(1))
                        o->POSREL = TurnedZ(0.0f, row.y, 0.0f, e->ROT.z);
        }
    }
    M3DOManager* manager = Manager();
    if (!manager)
        return;
    manager->GetSceneWorld()->Refresh(m_pSelection);
    manager->GetSceneWorld()->GetObjectList()->SetShadowDirty(1);
    m_pLevel->CreateElementEffects(m_pSelection);
}

// The pipe rows of a turn; false for an element that is no pipe.
bool CQORGame::TurnPipe(MO* e, float step)
{
    if (!NameHas(e, "tmo_pipe"))
        return false;
    // A whistle is mirrored instead of turned and returns before the connections are remade.
    if (IsNamed(e, "tmo_pipe_whistle")) {
        e->SetScale(-e->SCAL.x, 1, 1, 1);
        e->m_bUnscaledOffset = 1;
        return true;
    }
    e->ROT.z += step;
    if (IsNamed(e, "tmo_pipe_ventil")) {
        if (MO* handle = e->GetChild(0))
            handle->m_bRelativeRotation = 1;
    } else if (IsNamed(e, "tmo_pipe_corner") || IsNamed(e, "tmo_pipe_distributor")) {
        e->ROT.z = std::fmod(e->ROT.z, kTwoPi);
    } else if (IsNamed(e, "tmo_pipe")) {
        // A straight pipe has just two positions, 0 and a quarter turn. From 0 a step of -pi/2
        // becomes pi/2 through the absolute value, and the next positive step reaches pi, which
        // wraps to 0.
        e->ROT.z = std::fmod(std::fabs(e->ROT.z), kPi);
        M3DObject* body = e->GetO(0);
        const float scale = body ? body->SCAL.x : 1.0f;
        // The tolerance of 0.1 absorbs rounding, since the angle is either near 0 or near pi/2.
        const bool upright = std::fabs(e->ROT.z - kHalfPi) < 0.1f;
        // Objects 1 and 2 are the two ends. They are placed afresh along y or x and keep their z:
        // with a body scale of 2 they lie at -0.666 and 0.666.
        for (int i = 1; i <= 2; ++i) {
            M3DObject* end = e->GetO(i);
            const float d = (i == 1 ? -0.333f : 0.333f) * scale;
            if (end)
                end->POSREL = upright ? D3DXVECTOR3(0, d, end->POSREL.z) : D3DXVECTOR3(d, 0, end->POSREL.z);
        }
    }
    RemakeSnapConnections();
    return true;
}

// The rows of single kinds that turn a part of the element or only within a range; false for the rest,
// which turn by a sixteenth of a half turn.
bool CQORGame::TurnByRange(MO* e, float s)
{
    MO* first = e->GetChild(0);
    if (IsNamed(e, "tmo_power_disrupter")) {
        if (first)
            first->ROT.z = std::fmod(first->ROT.z + s * kHalfPi, kPi);
    } else if (IsNamed(e, "tmo_heat_cannon")) {
        // The side the cannon aims at selects the range, and the two ranges mirror each other. An
        // aim with x exactly 0, or no aim tag, leaves the angle alone; the method still returns
        // true, so the general step does not follow.
        CTag* aim = first ? first->FindTagByName("Direction") : nullptr;
        if (aim && aim->direction.x > 0.0f)
            TakeWithin(first->ROT.z, s * kPi / 16.0f, -0.6283185f, 1.2566371f);
        else if (aim && aim->direction.x < 0.0f)
            TakeWithin(first->ROT.z, s * kPi / 16.0f, -1.2566371f, 0.6283185f);
    } else if (IsNamed(e, "tmo_board")) {
        e->ROT.z = std::fmod(e->ROT.z + s * kPi / 16.0f, kPi);
        // The tag positions read below must already belong to the turned plank.
        if (Manager())
            Manager()->GetSceneWorld()->Refresh(e);
        M3DObject* plank = e->GetO(0);
        for (int i = 0; plank && i < 2; ++i) {
            MO* child = e->GetChild(i);
            CTag* tag = plank->GetTag(i);
            if (child && tag) {
                // The offset is the plank's position minus the tag's: a plank at x 2.0 with a tag
                // at 2.5 gives -0.5.
                child->POSREL.x = plank->m_vWorldPos.x - tag->position.x;
                child->POSREL.y = plank->m_vWorldPos.y - tag->position.y;
            }
        }
    } else if (IsNamed(e, "tmo_heat_rocket")) {
        // From 0, three positive steps reach 0.589 and the fourth is refused at the excluded upper
        // limit, whereas four negative steps reach the included lower one.
        TakeWithin(e->ROT.z, s * kPi / 16.0f, -0.7853982f, 0.7853982f);
    } else if (IsNamed(e, "tmo_rope_seesaw")) {
        if (first)
            first->ROT.z = std::fmod(first->ROT.z + s * kPi / 16.0f, kTwoPi);
    } else if (e->ID == 8 || e->ID == 2 || IsNamed(e, kFuze)) {
        // These never turn; a lone fuze is laid anew by its own command.
    } else if (e->ID == 62) {
        const bool plain = e->SCAL.x == 1.0f;
        // An unmirrored element turns its child between -pi and 0, a mirrored one between 0 and
        // pi. Moving the upper limit to the next float makes it reachable, because TakeWithin
        // excludes it. FlipByKind negates the same angle, which carries it into the other range.
        if (first)
            TakeWithin(first->ROT.z, s * kPi / 8.0f, plain ? -kPi : 0.0f, std::nextafter(plain ? 0.0f : kPi, 4.0f));
    } else {
        return false;
    }
    return true;
}

// A wall turns a quarter about its middle: its segments are laid along the other axis.
void CQORGame::TurnWall(MO* e)
{
    const int n = e->GetChildCount();
    if (n == 0 || !m_pSelection)
        return;
    // The end positions are copied before anything moves, as both the middle and the length come
    // from them.
    const D3DXVECTOR3 f = e->GetChild(0)->POS, l = e->GetChild(n - 1)->POS;
    // Offsets count from the selection, so its position is taken off the middle: ends at x 1.0 and
    // 1.4 give 1.2 less the selection's x.
    e->POSREL = (f + l) * 0.5f - m_pSelection->POS;
    e->POSREL.z = 0.0f;
    if (Manager())
        Manager()->GetSceneWorld()->Refresh(e);
    // Segments are laid 0.2 apart from minus half the length. Three segments with a length of 0.4
    // land at -0.2, 0 and 0.2.
    float start = -vec3::Distance(l, f) / 2.0f;
    // VALN 0 means a wall along x, so upright names the new state and not the present one.
    const bool upright = e->VALN == 0;
    e->VALN = upright ? 1 : 0;
    for (int i = 0; i < n; ++i, start += 0.2f) {
        MO* segment = e->GetChild(i);
        segment->POSREL.x = upright ? 0.0f : start;
        segment->POSREL.y = upright ? start : 0.0f;
    }
    // The segments lie elsewhere now, so the noted wall and zone handle are dropped instead of
    // being carried over.
    m_pWallBeingStretched = nullptr;
    m_nZoneHandle = 0;
}

void CQORGame::FlipElement(MO* e)
{
    if (!e || !(e->VALB & kMayFlip))
        return;
    // These two kinds are not mirrored as a whole; FlipByKind changes their parts or their angle
    // instead.
    if (e->ID != 33 && e->ID != 53)
        e->SetScale(-e->SCAL.x, 1, 1, 1);
    e->m_bUnscaledOffset = 1;
    FlipByKind(e);
    if (M3DOManager* manager = Manager()) {
        manager->GetSceneWorld()->Refresh(nullptr);
        manager->GetSceneWorld()->GetObjectList()->SetShadowDirty(1);
    }
    m_pLevel->CreateElementEffects(m_pSelection);
}

void CQORGame::FlipByKind(MO* e)
{
    MO* first = e->GetChild(0);
    M3DOMWorld* world = Manager() ? Manager()->GetSceneWorld() : nullptr;
    if ((e->ID == 45 || e->ID == 59) && first) {
        M3DObject* body = e->GetO(0);
        // The sign is set from the body's scale and not toggled, so the child's earlier sign does
        // not matter: 0.5 or -0.5 becomes 0.5 at scale -1 and -0.5 otherwise.
        first->ROT.z = body && body->m_vInheritedScale.x == -1.0f ? std::fabs(first->ROT.z) : -std::fabs(first->ROT.z);
    } else if (e->ID == 62 || e->ID == 27 || IsNamed(e, "tmo_heat_cannon")) {
        if (first)
            first->ROT.z = -first->ROT.z;
    } else if (e->ID == 67) {
    } else if (e->ID == 52) {
        // The refresh comes first so that the heat tag's direction is that of the flipped element
        // when the flame takes it over.
        if (world)
            world->Refresh(nullptr);
        CTag* heat = e->FindTagInSubtree(kCodeHeat, 0);
        if (CParticleSystem* flame = heat ? M3DOMParticleEntry::InSlot(heat->firstSlot) : nullptr)
            flame->SetDirection(heat->direction);
    } else if (e->ID == 74) {
        if (M3DObject* beam = e->GetO(1))
            beam->m_fBillboardWidth = -beam->m_fBillboardWidth;
    } else if (e->ID == 33) {
        // Body and lever handle are both mirrored in y, so that the lever stays matched to its
        // switch.
        if (M3DObject* body = e->GetO(0))
            body->SCAL.y = -body->SCAL.y;
        MO* lever = e->FindByName("tmo_power_switch_lever", 0);
        if (M3DObject* handle = lever ? lever->GetO(0) : nullptr)
            handle->SCAL.y = -handle->SCAL.y;
    } else if (e->ID == 53) {
        // The tilt is reversed and the acid is moved to the other side, which together mirror the
        // flask without a negative scale.
        e->ROT.z = -e->ROT.z;
        if (world)
            world->Refresh(nullptr);
        if (MO* acid = e->FindByName("tmo_flask_acid", 0))
            acid->POSREL.x = -acid->POSREL.x;
    } else if (e->ID == 7) {
        e->ROT.z = std::fmod(e->ROT.z + kHalfPi, kTwoPi);
    }
}

void CQORGame::SwitchElementOnOff(MO* e)
{
    if (!e || !(e->VALB & kMaySwitch) || e->FindByBks(2))
        return;
    // The goal event is passed on only when the element has left its starting value. Starting at
    // 0, the first switch to 1 reports it and the second, back to 0, does not.
    if (SwitchByKind(e) && e->VALF != e->m_fStartVALF)
        m_pLevel->OnGoalReached(e, 0);
}

// Switches the element by its kind; true when the switch may count its event goal.
bool CQORGame::SwitchByKind(MO* e)
{
    // Returns true for flame carriers and for kinds 12, 62 and 74; for the rest the goal event is
    // not considered, even where the on-value changed.
    M3DOManager* manager = Manager();
    if (IsNamed(e, "tmo_pipe_ventil")) {
        if (MO* handle = e->GetChild(0)) {
            handle->m_bRelativeRotation = 1;
            // The handle has two positions: 0 goes to pi/2, and the next quarter turn passes the
            // limit and falls back to 0.
            handle->ROTREL.z += kHalfPi;
            if (handle->ROTREL.z > kHalfPi)
                handle->ROTREL.z = 0.0f;
        }
        return false;
    }
    if (elementrules::IsFlameCarrier(e)) {
        e->VALF = Toggled(e->VALF);
        // The 3D flame is shown by the on-value, while the particle flame follows through
        // RefreshLooks.
        if (M3DObject* flame = e->GetO(1))
            flame->VISIBLE = static_cast<int>(e->VALF);
        RefreshLooks(e);
        return true;
    }
    switch (e->ID) {
        case 12:
        case 62:
        case 74:
            e->VALF = Toggled(e->VALF);
            RefreshLooks(e);
            return true;
        case 33:
            // A lever at exactly 1 goes to -1 and any other value goes to 1, so the first switch
            // always lands on one of the two.
            if (MO* lever = e->FindByName("tmo_power_switch_lever", 0))
                lever->ROT.x = lever->ROT.x == 1.0f ? -1.0f : 1.0f;
            break;
        case 60:
            e->VALF = Toggled(e->VALF);
            if (MO* cloth = e->GetChild(0) ? e->GetChild(0)->GetChild(0) : nullptr) {
                // The cloth and its first child move together, to 0.38 when on and 0 when off; a
                // missing child is skipped.
                for (MO* mo : {cloth, cloth->GetChild(0)}) {
                    if (!mo)
                        continue;
                    mo->POSREL.y = e->VALF != 0.0f ? 0.38f : 0.0f;
                    mo->SyncTarget();
                }
            }
            return false;
        case 44:
            // Three states in a ring: 0, 1, 2 and back to 0, as the remainder of 3 by 3 is 0.
            e->VALF = std::fmod(e->VALF + 1.0f, 3.0f);
            UpdateGravitySwitch(e, static_cast<int32_t>(e->VALF));
            break;
        default:
            return false;
    }
    // Reached by kinds 33 and 44 alone, since the other cases return before it.
    if (manager)
        manager->GetSceneWorld()->GetObjectList()->SetShadowDirty(1);
    return false;
}

void CQORGame::ToggleGoal(MO* e)
{
    if (!e || m_pLevel->m_bRunning || m_bGameMode || e->FindByBks(6) || !(e->VALB & kMayBeGoal))
        return;
    // Goal and unlocked exclude each other, so changing the goal clears the unlocked mark, just as
    // ToggleLock clears the goal.
    e->GOAL = e->GOAL == 0 ? 1 : 0;
    if (e->UNLOCKED)
        e->UNLOCKED = 0;
}

void CQORGame::ToggleLock(MO* e)
{
    if (!e)
        return;
    e->UNLOCKED = e->UNLOCKED == 0 ? 1 : 0;
    e->GOAL = 0;
    // The link is cut from both sides, whether the element is being locked or unlocked: one
    // element of the level that points at it loses its target, and its own target is dropped
    // below. -1 stands for no connection.
    if (MO* holder = m_pLevel->m_pElementsRoot ? m_pLevel->m_pElementsRoot->FindChildConnectedTo(e) : nullptr) {
        holder->m_pLinkedMO = nullptr;
        holder->CONNECTED_TO = -1;
    }
    e->m_pLinkedMO = nullptr;
    e->CONNECTED_TO = -1;
}
