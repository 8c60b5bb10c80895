// CQORLevel: the physics bodies, hinges and force fields of the placed elements for a run, by kind, and
// the removal of a subtree's bodies when its elements leave the run.
#include <algorithm>
#include <set>

#include "engine/sound/SoundObject.h"
#include "scene/level/Level.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/level/WindCone.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

using namespace levelinternal;
using namespace elementrules;

namespace {

// Turns the placed elements into bodies, hinges and force fields for a run. CreateElementPhysics
// runs two physics rules for each element; the functions in elementrules do the work for one
// element, first making bodies with CreatePartBodies and then looking up parts to rebuild, hinge
// or free them. Bodies must exist before their hinges, which HingeAt takes from m_pPhysicsBody.
// The list wheelJoints in the rule state is filled by PhysicsRobot, read by FindWheelJoint and
// pruned by RemoveSubtreeBodies, so that no joint outlives its wheel there.
constexpr float kPi = 3.14159265f;
// The limit below which a 3D object's VALUE gives a body at all; of these, only values that
// truncate to 0 become static.
constexpr float kStaticBelow = 2.0f;
constexpr float kSpecialValue = 4.0f;
constexpr int32_t kCategoryByFlag = -1;
constexpr int32_t kCategorySpecial = 2;
constexpr float kMagnetStrength = -0.05f;
constexpr uint32_t kMagnetMask = 2;
constexpr int kCodeMagnetic = 11;
constexpr float kButtonStop = 0.15707963f;  // pi / 20

CPhysicsWorld* World(CQORLevel& level) { return level.GetHost()->GetPhysicsWorld(); }

// Sets only the coefficients that are not negative; a negative one leaves the body's own value.
// Zero is a real setting, such as the friction 0 of the crossbow bolt.
void Apply(CPhysicsBody* body, const CBodyCoefficients& c)
{
    if (!body)
        return;
    if (c.bounce >= 0.0f)
        body->SetBounce(c.bounce);
    if (c.friction >= 0.0f)
        body->SetFriction(c.friction);
    if (c.density >= 0.0f)
        body->SetDensity(c.density);
    if (c.linearDamping >= 0.0f)
        body->SetLinearDamping(c.linearDamping);
    if (c.angularDamping >= 0.0f)
        body->SetAngularDamping(c.angularDamping);
    if (c.forceFieldMask >= 0)
        body->SetForceFieldMask(static_cast<uint32_t>(c.forceFieldMask));
}

CBodyCoefficients Coefficients(float bounce, float friction, float density)
{
    CBodyCoefficients c;
    c.bounce = bounce;
    c.friction = friction;
    c.density = density;
    return c;
}

// A child's body moves freely: it no longer follows its parent, and it is rebuilt as dynamic.
void MakeDynamic(MO* child)
{
    child->m_bRelativePosition = 0;
    child->m_bRelativeRotation = 0;
    if (child->m_pPhysicsBody)
        child->m_pPhysicsBody->Rebuild(0, nullptr);
}

// Stops (low, high) that turn with the part: mirrored parts get (-high, -low).
void Stops(MO* part, float low, float high, float* outLow, float* outHigh)
{
    // Example: (-pi/4, 0) stays as it is for a normal part and becomes (0, pi/4) for a mirrored
    // one, so the part swings to the other side.
    const bool mirrored = IsMirrored(part);
    *outLow = mirrored ? -high : low;
    *outHigh = mirrored ? -low : high;
}

// A hinge of the part's body to another body (null: the environment) at the named point of where;
// nothing, with one log line, when the point or the part's body is missing.
void HingeAt(CQORLevel& level, MO* e, MO* part, CPhysicsBody* other, MO* where, const char* point, float friction,
             bool limited, float low, float high)
{
    // The callers check part before they come here, as it is used below without a test; where may
    // be the part itself or the whole element.
    CTag* anchor = where ? where->FindTagByName(point) : nullptr;
    if (!HasPart(level, e, anchor, point) || !part->m_pPhysicsBody)
        return;
    World(level)->AddHinge(part->m_pPhysicsBody, other, anchor->position, friction, limited ? 1 : 0, low, high);
}

// The named part of an element, its body given a density and rebuilt static or dynamic, and no longer
// following its parent; null, with one log line, when the element has no such part.
MO* FreePart(CQORLevel& level, MO* e, const char* name, float density, int32_t staticFlag)
{
    MO* part = e->FindByName(name, 0);
    if (!HasPart(level, e, part, name))
        return nullptr;
    // A part without a body is still set free and returned, so callers that need the body have to
    // test for it.
    if (CPhysicsBody* body = part->m_pPhysicsBody) {
        body->SetDensity(density);
        body->Rebuild(staticFlag, nullptr);
    }
    part->m_bRelativePosition = 0;
    part->m_bRelativeRotation = 0;
    return part;
}

void ForceFieldAt(CQORLevel& level, MO* e, int n)
{
    CTag* point = e->FindTagInSubtree(kCodeWind, n);
    // The cone hangs in the second slot of the n-th wind point and must have been made before the
    // physics is built.
    auto* wind = point ? static_cast<CWindCone*>(point->secondSlot) : nullptr;
    if (HasPart(level, e, wind,
                n == 0 ? "wind cone at its first \"Wind\" point" : "wind cone at its second \"Wind\" point"))
        World(level)->AddForceField(wind->m_pCone, 0.0f, 1);
}

}  // namespace

// Makes one body for each suitable 3D object, children first unless ownPartsOnly is set. Kinds
// that treat their children separately, such as the robot with its wheels, use that flag.
void CQORLevel::CreatePartBodies(MO* mo, bool ownPartsOnly)
{
    CPhysicsWorld* world = m_pHost->GetPhysicsWorld();
    if (!mo || !world)
        return;
    if (!ownPartsOnly)
        for (MO* child : Children(mo))
            CreatePartBodies(child, false);
    for (M3DObject* o : mo->GetOs()) {
        const float v = o->VALUE;
        // VALUE decides: 0 gives a static body, 1 a dynamic one that also gets force field mask 1,
        // and 4 a dynamic one of the special category. Values such as 2 or 3 and billboards give
        // no body.
        if (o->m_bBillboard || !(v < kStaticBelow || v == kSpecialValue))
            continue;
        const bool special = v == kSpecialValue;
        const int32_t staticFlag = !special && TruncateValue(v) == 0 ? 1 : 0;
        CPhysicsBody* body = world->AddBody(o->GetModel(), mo, staticFlag, &o->m_mWorld,
                                            special ? kCategorySpecial : kCategoryByFlag, special ? 1u : 0u);
        if (!body)
            continue;
        // With several 3D objects the last body made is the one the MO points to. The others are
        // found only through their owner in the world's list.
        mo->m_pPhysicsBody = body;
        if (v == 1.0f)
            body->SetForceFieldMask(1);
    }
}

void CQORLevel::CreateElementPhysics()
{
    M3DOMWorld* scene = SceneWorld(m_pHost);
    if (!m_pHost->GetPhysicsWorld() || !m_pElementsRoot)
        return;
    // Comes before the rules, because they hand world matrices and point positions to the physics
    // world.
    if (scene)
        scene->Refresh(nullptr);
    m_pRuleState->reported.clear();
    // The joints of the former run must not be found again; the robot rule adds new ones.
    m_pRuleState->wheelJoints.clear();
    for (MO* e : Children(m_pElementsRoot)) {
        RunRule(*this, e, kSlotPhysicsA);
        RunRule(*this, e, kSlotPhysicsB);
    }
}

// Takes the bodies of a subtree out of the running physics world. The MOs' pointers and the wheel
// joints are dropped first, even when there is no world.
void CQORLevel::RemoveSubtreeBodies(MO* mo)
{
    std::set<const MO*> owners;
    EachMO(mo, [&](MO* m) {
        owners.insert(m);
        m->m_pPhysicsBody = nullptr;
    });
    auto& joints = m_pRuleState->wheelJoints;
    // Drops the joints whose wheel is in the subtree, so FindWheelJoint returns null for them from
    // now on.
    joints.erase(std::remove_if(joints.begin(), joints.end(), [&](const auto& j) { return owners.count(j.first); }),
                 joints.end());
    CPhysicsWorld* world = m_pHost->GetPhysicsWorld();
    if (!world)
        return;
    std::vector<CPhysicsBody*> doomed;
    // Searches by owner and not by m_pPhysicsBody, since an MO with several bodies points only to
    // the last. They are collected first because RemoveBody changes the list being walked.
    for (CPhysicsBody* body : *world->GetBodies())
        if (owners.count(body->GetOwner()))
            doomed.push_back(body);
    // Destroying the ODE body detaches its hinges, which then hold nothing until the world is cleared.
    for (CPhysicsBody* body : doomed) {
        // Taken out of the world before it is deleted, so the world's list holds no dead body.
        world->RemoveBody(body);
        delete body;
    }
}

// Returns the hinge PhysicsRobot made for this wheel, or null if it has none, for example because
// the wheel had no body or has left the run.
void* CQORLevel::FindWheelJoint(const MO* wheel) const
{
    for (const auto& joint : m_pRuleState->wheelJoints)
        if (joint.first == wheel)
            return joint.second;
    return nullptr;
}

namespace elementrules {

void PhysicsBodies(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    // The coefficients of the kind reach only the element's own body; bodies of child parts keep
    // theirs.
    Apply(e->m_pPhysicsBody, ElementKindOf(e).body);
}

void PhysicsMagnet(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    for (int n = 0; n < 2; ++n) {
        CTag* pole = e->FindTagInSubtree(kCodeMagnetic, n);
        // Each of the two poles carries its cone in the second slot; a pole without one simply
        // adds no field.
        if (auto* cone = pole ? static_cast<CEffectCone*>(pole->secondSlot) : nullptr)
            World(level)->AddForceField(cone, kMagnetStrength, kMagnetMask);
    }
}

void PhysicsPipe(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    // Only these two pipe kinds have a handle that turns; the others are finished with their
    // bodies.
    if (e->ID != 23 && e->ID != 25)
        return;
    MO* handle = e->GetChild(0);
    if (!HasPart(level, e, handle, "handle (child 0)"))
        return;
    MakeDynamic(handle);
    // The handle turns from -90 to 90 degrees. Kind 25 narrows this to -45 to 0, or 0 to 45 when
    // mirrored.
    float low = -kPi / 2, high = kPi / 2;
    if (e->ID == 25) {
        Stops(handle, -kPi / 4, 0.0f, &low, &high);
        e->m_nVoiceHandle = -1;
    }
    HingeAt(level, e, handle, nullptr, handle, "Mechanic01", 0.025f, true, low, high);
}

void PhysicsVoiceOff(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    // -1 stands for no playing sound, so the element starts the run silent.
    e->m_nVoiceHandle = -1;
}

void PhysicsHingedArm(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    MO* arm = e->GetChild(0);
    if (!HasPart(level, e, arm, "arm (child 0)"))
        return;
    MakeDynamic(arm);
    // The arm swings without stops: limited is false and the two zeros are no range.
    HingeAt(level, e, arm, nullptr, arm, "MountBar", 0.01f, false, 0.0f, 0.0f);
}

void PhysicsScissors(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    MO* blades[2] = {e->GetChild(0), e->GetChild(1)};
    if (HasPart(level, e, blades[0], "blade (child 0)") && HasPart(level, e, blades[1], "blade (child 1)")) {
        // Both blades become dynamic but, unlike after MakeDynamic, keep their flags for following
        // the parent.
        for (MO* blade : blades)
            if (blade->m_pPhysicsBody)
                blade->m_pPhysicsBody->Rebuild(0, nullptr);
        const bool mirrored = IsMirrored(blades[0]);
        // The blades open in opposite directions about one axis, the point of blade 0. Normally
        // blade 1 gets -0.01 to 0.8 and blade 0 gets -0.8 to 0.01; mirroring swaps the two ranges.
        // The 0.01 lets each go slightly past closed.
        const float opens[2][2] = {{-0.01f, 0.8f}, {-0.8f, 0.01f}};
        const float* second = opens[mirrored ? 1 : 0];
        const float* first = opens[mirrored ? 0 : 1];
        HingeAt(level, e, blades[1], nullptr, blades[0], "Mechanic01", 0.01f, true, second[0], second[1]);
        HingeAt(level, e, blades[0], nullptr, blades[0], "Mechanic01", 0.01f, true, first[0], first[1]);
    }
    // Set even when a blade is missing, so the time stamp and VALF start from known values in any
    // case.
    e->m_dTimeStamp = TotalTime(level);
    e->VALF = 2.0f;
}

void PhysicsCrossbow(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    MO* bolt = e->GetChild(0);
    MO* trigger = e->GetChild(1);
    if (!HasPart(level, e, bolt, "bolt (child 0)") || !HasPart(level, e, trigger, "trigger (child 1)"))
        return;
    if (CPhysicsBody* body = bolt->m_pPhysicsBody) {
        Apply(body, Coefficients(0.1f, 0.0f, 1.0f));
        // The bolt is held static, while the trigger below becomes dynamic and can be pushed.
        body->Rebuild(1, nullptr);
    }
    // The bolt stops following the crossbow although it is static, so that its later motion is its
    // own.
    bolt->m_bRelativePosition = 0;
    bolt->m_bRelativeRotation = 0;
    bolt->VELOCITY = 0.0f;
    e->VALN = 0;
    MakeDynamic(trigger);
    float low = 0.0f, high = 0.0f;
    // The trigger gives way by 45 degrees to one side only, the side depending on mirroring.
    Stops(trigger, -kPi / 4, 0.0f, &low, &high);
    HingeAt(level, e, trigger, nullptr, trigger, "Mechanic01", 0.1f, true, low, high);
}

void PhysicsWindField(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    // Kind 61 blows from two wind points, the other kinds from one.
    for (int n = 0; n < (e->ID == 61 ? 2 : 1); ++n)
        ForceFieldAt(level, e, n);
}

void PhysicsZeppelin(CQORLevel& level, MO* e)
{
    // Only the zeppelin's own 3D objects get bodies; its children get none.
    level.CreatePartBodies(e, true);
    Apply(e->m_pPhysicsBody, ElementKindOf(e).body);
    if (e->VALF != 0.0f)
        if (CSoundObject* sound = Sound(level, kSoundZeppelin))
            sound->Play(-1);
}

void PhysicsCandle(CQORLevel& level, MO* e)
{
    if (IsNamed(e, "tmo_candle")) {
        level.CreatePartBodies(e, false);
        return;
    }
    // For the other names only the 3D object at index 2 becomes a body, and its VALUE is not
    // looked at. It is made dynamic and gets force field mask 1 by hand, as CreatePartBodies would
    // do for VALUE 1.
    M3DObject* o = e->GetO(2);
    if (!HasPart(level, e, o, "third 3D object (its body)"))
        return;
    CPhysicsBody* body = World(level)->AddBody(o->GetModel(), e, 0, &o->m_mWorld, kCategoryByFlag, 0);
    if (!body)
        return;
    e->m_pPhysicsBody = body;
    body->SetForceFieldMask(1);
    Apply(body, Coefficients(0.2f, 0.4f, 0.6f));
}

void PhysicsCannon(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    MO* ball = e->FindByName("tmo_heat_cannon_ball", 0);
    if (!HasPart(level, e, ball, "\"tmo_heat_cannon_ball\"") || !ball->m_pPhysicsBody)
        return;
    Apply(ball->m_pPhysicsBody, Coefficients(0.2f, 0.2f, 5.0f));
    // The ball waits as a static body. Its geoms are switched off after the rebuild, so it does
    // not collide while it sits in the cannon.
    ball->m_pPhysicsBody->Rebuild(1, nullptr);
    ball->m_pPhysicsBody->EnableGeoms(0);
}

void PhysicsRocket(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    MO* rocket = e->FindByName("tmo_heat_rocket_rocket", 0);
    if (!HasPart(level, e, rocket, "\"tmo_heat_rocket_rocket\""))
        return;
    if (CPhysicsBody* body = rocket->m_pPhysicsBody) {
        CBodyCoefficients c = Coefficients(0.25f, 0.0f, 2.0f);
        c.linearDamping = 0.001f;
        c.angularDamping = 0.01f;
        Apply(body, c);
        // The rocket starts static, so it stays on its stand. The joint to the world is set at the
        // element's position after the rebuild.
        body->Rebuild(1, nullptr);
        body->SetWorldJoint(1, &e->POS);
        body->SetJoinable(1);
    }
    // Cleared even without a body: the rocket no longer moves along with its stand.
    rocket->m_bRelativePosition = 0;
    rocket->m_bRelativeRotation = 0;
}

void PhysicsCatapult(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    // The sling is heavy and static at the start; nothing more is needed from the returned part.
    FreePart(level, e, "tmo_catapult_sling", 100.0f, 1);
}

void PhysicsPushButton(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    MO* lever = FreePart(level, e, "tmo_power_pushbutton_lever", 2.1f, 0);
    if (!lever)
        return;
    float low = 0.0f, high = 0.0f;
    Stops(lever, 0.0f, kButtonStop, &low, &high);
    // The lever hangs on the button's own body instead of the environment. The range is 0 to 9
    // degrees, or -9 to 0 when mirrored.
    HingeAt(level, e, lever, e->m_pPhysicsBody, e, "Mechanic01", 0.001f, true, low, high);
    // The plate is built down on its stop: it is no press until the spring has lifted it.
    lever->VALN = 2;
}

void PhysicsTrapDoor(CQORLevel& level, MO* e)
{
    level.CreatePartBodies(e, false);
    // The board is held static at the start. A missing board does not stop the lever from being
    // set up.
    FreePart(level, e, "tmo_trap_door_board", 1.0f, 1);
    MO* lever = FreePart(level, e, "tmo_trap_door_lever", 5.0f, 0);
    if (!lever)
        return;
    float low = 0.0f, high = 0.0f;
    Stops(lever, -kPi / 3, 0.0f, &low, &high);
    // The hinge point belongs to the element, not to the lever. The lever turns by 60 degrees to
    // one side.
    HingeAt(level, e, lever, nullptr, e, "Mechanic02", 0.025f, true, low, high);
}

void PhysicsRobot(CQORLevel& level, MO* e)
{
    // The wheels are left out here, because each gets its bodies, coefficients and hinge in the
    // loop below.
    level.CreatePartBodies(e, true);
    Apply(e->m_pPhysicsBody, ElementKindOf(e).body);
    for (int i = 0; i < 3; ++i) {
        MO* wheel = e->GetChild(i);
        // A missing wheel is skipped and the robot runs with the others.
        if (!HasPart(level, e, wheel, i == 0 ? "wheel (child 0)" : (i == 1 ? "wheel (child 1)" : "wheel (child 2)")))
            continue;
        level.CreatePartBodies(wheel, false);
        if (!wheel->m_pPhysicsBody)
            continue;
        Apply(wheel->m_pPhysicsBody, Coefficients(0.2f, 0.6f, 0.5f));
        // The hinge joins wheel and robot body at the wheel's position and has no stops, so the
        // wheel can turn all the way round.
        dJointID joint =
            World(level)->AddHinge(e->m_pPhysicsBody, wheel->m_pPhysicsBody, wheel->POS, 0.05f, 0, 0.0f, 0.0f);
        level.GetRuleState()->wheelJoints.push_back({wheel, joint});
    }
    // Called after the loop, when the wheel joints can already be found through FindWheelJoint.
    level.GetHost()->UpdateRobot(e);
    // Reset first, so a robot that is switched off or has no sound keeps -1 instead of a handle
    // from an earlier run.
    e->m_nVoiceHandle = -1;
    if (e->VALF != 0.0f)
        if (CSoundObject* sound = Sound(level, kSoundRobot))
            e->m_nVoiceHandle = sound->Play(-1);
}

}  // namespace elementrules
