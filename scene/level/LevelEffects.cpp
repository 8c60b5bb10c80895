// CQORLevel: the effect attachments of elements (flames, sparks, cones, wind, cloths, gas), made after
// every rebuild and taken down with their element, and the removal of elements from a list or from
// the run.
#include "scene/level/Level.h"

#include <algorithm>

#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderScript.h"
#include "scene/level/LevelHost.h"
#include "scene/level/LevelInternal.h"
#include "scene/level/WindCone.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/physics/Cloth.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/FuzeCurve.h"
#include "scene/physics/PhysicsWorld.h"

using namespace levelinternal;
using namespace elementrules;

namespace {

constexpr int kCodeMagnetic = 11;
// Together with the step of 0.01 this runs a new flag's cloth 2.0 time units ahead, so that it
// does not start from its unsettled shape.
constexpr int kClothSettleSteps = 200;
constexpr double kClothStep = 0.01;
constexpr float kBlowerEmitterLift = 0.6f;

struct ConeSetup {
    float strength;
    float halfAngle;
    float length;
    float range;
};
constexpr ConeSetup kLampCone = {0.3f, 30.0f, 0.3f, 1.5f};
constexpr ConeSetup kMagnetCone = {0.15f, 25.0f, 0.5f, 2.0f};
constexpr ConeSetup kWindmillCone = {0.3f, 15.0f, 1.5f, 0.0f};
constexpr ConeSetup kBlowerCone = {0.3f, 15.0f, 0.2f, 2.0f};
constexpr ConeSetup kBellowsCone = {0.3f, 15.0f, 0.5f, 0.0f};

// Copies the point's position and direction as they are now. A sign of -1 turns the cone to face
// the opposite way, which the lens uses for its second cone.
void SetUp(CEffectCone* cone, const ConeSetup& setup, const CTag* point, float directionSign)
{
    cone->SetStrength(setup.strength);
    cone->SetHalfAngle(setup.halfAngle);
    cone->SetLength(setup.length);
    cone->SetRange(setup.range);
    cone->SetDirection(point->direction * directionSign);
    cone->SetOrigin(point->position);
}

CEffectCone* NewCone(const ConeSetup& setup, const CTag* point, float directionSign)
{
    auto* cone = new CEffectCone;
    SetUp(cone, setup, point, directionSign);
    return cone;
}

// CWindCone has to bring its m_pCone with it, since the settings are written into it right after
// construction.
CWindCone* NewWindCone(const ConeSetup& setup, const CTag* point)
{
    auto* wind = new CWindCone;
    SetUp(wind->m_pCone, setup, point, 1.0f);
    return wind;
}

// The first pass of a 3D object's own shader copy, made here.
CShaderPass* OwnFirstPass(M3DObject* o)
{
    // With a shader copy of its own, a change to the pass shows on this object only and not on
    // others that share the shader.
    CShader* shader = o ? o->MakeOwnShader() : nullptr;
    if (!shader)
        return nullptr;
    CPointerListIteratorT<CShaderPass> pass = shader->GetPassIterator();
    return pass.IsValid() ? &pass.GetValue() : nullptr;
}

M3DOMParticleList* Particles(CLevelHost* host)
{
    M3DOManager* manager = host->GetManager();
    return manager ? manager->GetParticleList() : nullptr;
}

// Takes the particle entry a slot holds out of the scene's particle list (which deletes it).
void RemoveEntry(CLevelHost* host, void*& slot)
{
    if (!slot)
        return;
    if (M3DOMParticleList* list = Particles(host))
        list->Remove(static_cast<M3DOMParticleEntry*>(slot));
    // Cleared even when there is no particle list to remove from, so the slot cannot lead to a
    // second removal.
    slot = nullptr;
}

// The slot is untyped and the cast unchecked: it may hold only a CEffectCone or null. Wind points
// keep a CWindCone in their second slot and go through RemoveWindCones instead.
void DeleteCone(void*& slot)
{
    delete static_cast<CEffectCone*>(slot);
    slot = nullptr;
}

// A new effect entry kept in the point's effect slot, emitting or not.
void Attach(CTag* point, M3DOMParticleEntry* entry, bool emitting)
{
    point->firstSlot = entry;
    if (CParticleSystem* system = EntrySystem(entry))
        system->SetEmitting(emitting ? 1 : 0);
}

// VALF is truncated first, so a fraction below 1 counts as not burning.
bool Burns(const MO* mo) { return mo && TruncateValue(mo->VALF) != 0; }

// Every element of the list whose target is the element loses it.
void DropTargetsOn(MO* list, const MO* element)
{
    for (MO* placed : Children(list))
        if (placed->m_pLinkedMO == element) {
            // Pointer and number are reset as a pair. This has to happen before the element is
            // deleted, or the other elements would keep a pointer to freed memory.
            placed->m_pLinkedMO = nullptr;
            placed->CONNECTED_TO = -1;
        }
}

}  // namespace

// Runs after each rebuild, so most effect rules first look whether their slot is filled and make
// nothing twice. The connector values are cleared on the board's elements even when the root
// passed is the bar, as in RebuildBar.
void CQORLevel::CreateElementEffects(MO* root)
{
    for (MO* element : Children(root)) {
        element->m_bUnscaledOffset = 1;
        RunRule(*this, element, kSlotCreateEffects);
    }
    // The connector flags the level stream carried in these values were handed to the connectors; in a
    // run the values carry belt and power flow.
    for (int code : {kCodeBelt, kCodePower, kCodeRope})
        EachTag(m_pElementsRoot, [&](CTag* t) {
            if (TagCode(t) == code)
                t->connectorValue = 0.0f;
        });
}

// What an element holds beyond its own tree: its effects and cones, the force fields and bodies of a
// run, its fuze curve, its connector links with their plugs and its mechanical links, all undone on
// both sides so that nothing keeps pointing into it.
void CQORLevel::RemoveAttachments(MO* element)
{
    if (CTag* heat = element->FindTagInSubtree(kCodeHeat, 0)) {
        if (heat->firstSlot)
            RemoveEntry(m_pHost, heat->firstSlot);
        // The heat cone goes even when the flame's entry was already forgotten (a cleared particle list).
        if (heat->secondSlot) {
            // Force fields refer to their cone, so they leave the physics world before the cone is
            // deleted. The same order holds for the magnet poles below.
            RemoveForceFieldsOf(static_cast<CEffectCone*>(heat->secondSlot));
            DeleteCone(heat->secondSlot);
        }
    }
    // A lamp cone gets no force field removal here, only its deletion. The lens keeps another cone
    // in the first slot, which its own rule takes down.
    if (CTag* light = element->FindTagInSubtree(kCodeLight, 0); light && light->secondSlot)
        DeleteCone(light->secondSlot);
    for (int n = 0; n < 2; ++n)
        if (CTag* pole = element->FindTagInSubtree(kCodeMagnetic, n); pole && pole->secondSlot) {
            RemoveForceFieldsOf(static_cast<CEffectCone*>(pole->secondSlot));
            DeleteCone(pole->secondSlot);
        }
    // What only some kinds of element have, such as wind cones, cloth or gas, is taken down by the
    // rule for the kind.
    RunRule(*this, element, kSlotRemoveEffects);
    // An element with dynamite in its name may have another removal rule in this slot; its
    // explosion entries are then removed in addition. The comparison avoids running
    // RemoveExplosion twice.
    if (NameContains(element, "dynamite") && ElementKindOf(element).rules[kSlotRemoveEffects] != RemoveExplosion)
        RemoveExplosion(*this, element);
    // Effects kept by MO in the run state belong here when their MO lies anywhere in the element's
    // subtree, for example a brick inside a wall.
    auto& kept = m_pRuleState->moEffects;
    for (auto& effect : kept) {
        bool inside = false;
        EachMO(element, [&](MO* m) { inside = inside || m == effect.first; });
        if (!inside)
            continue;
        void* slot = effect.second;
        RemoveEntry(m_pHost, slot);
        // A null key marks the pair for the erase after the loop; erasing at once would upset the
        // iteration.
        effect.first = nullptr;
    }
    kept.erase(std::remove_if(kept.begin(), kept.end(), [](const auto& e) { return !e.first; }), kept.end());
    RemoveSubtreeBodies(element);
    // The counts are dropped: cutting connectors here gives no material back to the bar. A caller
    // that wants it back has to disconnect and count first, as RebuildAfterEdit does.
    CLevelLinkCounts unused;
    DisconnectConnectors(element, unused);
    element->DisconnectAllTags();
}

void CQORLevel::RemoveForceFieldsOf(CEffectCone* cone)
{
    // Without a physics world there are no fields to remove, which is the normal case outside a
    // run.
    if (CPhysicsWorld* world = m_pHost->GetPhysicsWorld())
        world->RemoveForceFields(cone);
}

void CQORLevel::DiscardPlug(CTag* point)
{
    MO* plug = point ? static_cast<MO*>(point->secondSlot) : nullptr;
    if (!plug)
        return;
    // Emptied first, so the point no longer refers to the plug while DiscardElement takes the
    // plug's own links down.
    point->secondSlot = nullptr;
    DiscardElement(plug);
}

// Works in two passes: the attachments of all children come off first, while every link partner
// still exists, and only then are the children deleted together.
void CQORLevel::RemoveElements(MO* root)
{
    if (!root)
        return;
    for (MO* element : Children(root)) {
        // A plug deleted with an earlier element's cable may have been one of the children.
        if (!root->FindChild(element))
            continue;
        DropTargetsOn(m_pElementsRoot, element);
        RemoveAttachments(element);
    }
    root->DeleteChildren();
}

// Deletes one child of root together with its attachments; the pointer is invalid afterwards.
// Targets are cleared among root's children, and an element that is not a child of root is not
// deleted.
void CQORLevel::RemoveElement(MO* root, MO* element)
{
    if (!root || !element)
        return;
    DropTargetsOn(root, element);
    if (!root->FindChild(element))
        return;
    RemoveAttachments(element);
    root->RemoveChild(element, 1);
}

// Removes an element wherever it hangs, also during a walk over the elements. Attachments and
// targets go at once in either case; only the deletion of the object may be put off.
void CQORLevel::DiscardElement(MO* mo)
{
    if (!mo)
        return;
    // An element already queued has lost its attachments, and queuing it again would lead to a
    // second deletion.
    if (std::find(m_pRuleState->pending.begin(), m_pRuleState->pending.end(), mo) != m_pRuleState->pending.end())
        return;
    DropTargetsOn(m_pElementsRoot, mo);
    RemoveAttachments(mo);
    if (m_pRuleState->walking) {
        // While a walk is under way the object stays allocated, so loops that still hold its
        // pointer do not touch freed memory.
        m_pRuleState->pending.push_back(mo);
        return;
    }
    // An element without a parent has no list to remove it from and is deleted directly.
    if (MO* parent = mo->GetParent())
        parent->RemoveChild(mo, 1);
    else
        delete mo;
}

namespace elementrules {

void EffectsPocketLamp(CQORLevel& level, MO* e)
{
    level.GetHost()->UpdatePocketLamp(e);
    if (M3DObject* beam = e->GetO(1)) {
        // Taking the absolute value first makes repeated calls give the same result: a width of -2
        // on a mirrored lamp becomes 2 and then -2 again, instead of flipping each time.
        const float width = std::fabs(beam->m_fBillboardWidth);
        beam->m_fBillboardWidth = e->SCAL.x < 0.0f ? -width : width;
    }
    CTag* light = e->FindTagInSubtree(kCodeLight, 0);
    if (light && !light->secondSlot)
        light->secondSlot = NewCone(kLampCone, light, 1.0f);
}

void EffectsLens(CQORLevel&, MO* e)
{
    CTag* light = e->FindTagInSubtree(kCodeLight, 0);
    if (!light || light->firstSlot)
        return;
    // The lens has two cones with the same settings, a reversed one in the first slot and a
    // forward one in the second. The filled first slot also tells a later call that the work is
    // done.
    light->firstSlot = NewCone(kLampCone, light, -1.0f);
    delete static_cast<CEffectCone*>(light->secondSlot);
    light->secondSlot = NewCone(kLampCone, light, 1.0f);
    // 3D objects 2 and 3 get a faint red glow, each on its own shader copy.
    for (int i = 2; i < 4; ++i)
        if (CShaderPass* pass = OwnFirstPass(e->GetO(i))) {
            pass->m_Emissive[0] = 0.2f;
            pass->m_Emissive[1] = 0.05f;
            pass->m_Emissive[2] = 0.05f;
        }
}

// The first two 3D objects of the bulb, the lamp's first child, get their own shaders so that one
// lamp can change its look without the others.
void EffectsLamp(CQORLevel&, MO* e)
{
    MO* bulb = e->GetChild(0);
    for (int i = 0; bulb && i < 2; ++i)
        if (M3DObject* o = bulb->GetO(i))
            o->MakeOwnShader();
}

void EffectsBoiler(CQORLevel&, MO* e)
{
    // As with the lamp's bulb, a private shader lets this part change on one boiler alone.
    if (M3DObject* o = e->GetO(2))
        o->MakeOwnShader();
}

void EffectsCandle(CQORLevel& level, MO* e)
{
    CTag* heat = e->FindTagInSubtree(kCodeHeat, 0);
    if (!heat || heat->firstSlot)
        return;
    // A flame forgotten with the particle list leaves its cone behind; the new flame brings its own.
    DeleteCone(heat->secondSlot);
    // The flame is made whether the candle burns or not; burning only decides whether it emits. A
    // candle that is out thus has its entry ready.
    Attach(heat, level.GetHost()->CreateCandleFlame(heat, 1), Burns(OwnerMO(heat)));
    if (M3DObject* o = e->GetO(1))
        o->MakeOwnShader();
}

void EffectsBlowtorch(CQORLevel& level, MO* e)
{
    CTag* heat = e->FindTagInSubtree(kCodeHeat, 0);
    // An existing entry is kept, and its emitting state is not touched by a later call.
    if (heat && !heat->firstSlot)
        Attach(heat, level.GetHost()->CreateFlame(heat), Burns(OwnerMO(heat)));
}

void EffectsFuzeSparks(CQORLevel& level, MO* e)
{
    CTag* heat = e->FindTagInSubtree(kCodeHeat, 0);
    // Whether the sparks emit depends on the fuze element itself, while candle and blowtorch ask
    // the owner of the heat point.
    if (heat && !heat->firstSlot)
        Attach(heat, level.GetHost()->AttachFuzeSparks(heat), Burns(e));
}

void EffectsWindmill(CQORLevel& level, MO* e)
{
    CTag* wind = e->FindTagInSubtree(kCodeWind, 0);
    if (!wind || wind->secondSlot)
        return;
    // The second slot holds the cone and the first the visible wind. The cone serves as the guard
    // here, so both are made together once.
    wind->secondSlot = NewWindCone(kWindmillCone, wind);
    wind->firstSlot = level.GetHost()->CreateWindEffect(wind);
}

void EffectsBlower(CQORLevel& level, MO* e)
{
    for (int n = 0; n < 2; ++n) {
        CTag* wind = e->FindTagInSubtree(kCodeWind, n);
        if (!wind || wind->secondSlot)
            continue;
        wind->secondSlot = NewWindCone(kBlowerCone, wind);
        wind->firstSlot = level.GetHost()->CreateWindEffect(wind);
        // Only the emitter of the first wind point is raised, by 0.6 in y; the cones and the
        // second emitter stay at their points.
        if (CParticleSystem* emitter = n == 0 ? EntrySystem(wind->firstSlot) : nullptr)
            emitter->SetPosition(wind->position + D3DXVECTOR3(0, kBlowerEmitterLift, 0));
    }
}

void EffectsFlag(CQORLevel& level, MO* e)
{
    CTag* flag = e->FindTagByName("Flag");
    CClothList* cloths = level.GetHost()->GetClothList();
    CPhysicsWorld* physics = level.GetHost()->GetPhysicsWorld();
    // The cloth needs the physics world for its gravity source, so without one no cloth is made
    // and the slot stays empty for a later call.
    if (!flag || flag->firstSlot || !cloths || !physics)
        return;
    M3DOMWorld* world = SceneWorld(level.GetHost());
    CShaderScriptLoader* shaders = world ? world->GetObjectList()->GetShaderHandler() : nullptr;
    CClothRecord* record = cloths->Add(flag->position.x, flag->position.y, flag->position.z,
                                       shaders ? shaders->FindShader("flag") : nullptr, physics->GetGravitySource());
    if (!record)
        return;
    for (int i = 0; i < kClothSettleSteps && record->pCloth; ++i)
        record->pCloth->Step(kClothStep);
    flag->firstSlot = record;
}

void EffectsBellows(CQORLevel&, MO* e)
{
    CTag* wind = e->FindTagInSubtree(kCodeWind, 0);
    // Bellows get the cone alone; with no particle entry made here, the first slot stays as it
    // was.
    if (wind && !wind->secondSlot)
        wind->secondSlot = NewWindCone(kBellowsCone, wind);
}

void EffectsMagnet(CQORLevel&, MO* e)
{
    for (int n = 0; n < 2; ++n) {
        CTag* pole = e->FindTagInSubtree(kCodeMagnetic, n);
        // Both poles get a cone along their own point's direction. RemoveAttachments takes them
        // down together with their force fields.
        if (pole && !pole->secondSlot)
            pole->secondSlot = NewCone(kMagnetCone, pole, 1.0f);
    }
}

void EffectsGasFlask(CQORLevel& level, MO* e)
{
    CTag* gas = e->FindTagByName("Gas");
    if (!gas || gas->firstSlot)
        return;
    gas->firstSlot = level.GetHost()->CreateGasStream(gas);
    if (CParticleSystem* system = EntrySystem(gas->firstSlot)) {
        // The qualified call picks the CParticleNode version of SetDirection, even if
        // CParticleSystem has one of its own.
        system->CParticleNode::SetDirection(gas->direction);
        system->SetEmitting(1);
    }
}

// This rule and the next two have no guard, so the host's update runs again with each call of
// CreateElementEffects and has to bear the repetition.
void EffectsRobot(CQORLevel& level, MO* e) { level.GetHost()->UpdateRobot(e); }
void EffectsZeppelin(CQORLevel& level, MO* e) { level.GetHost()->UpdateDirectionalForce(e); }
void EffectsGravitySwitch(CQORLevel& level, MO* e) { level.GetHost()->UpdateGravitySwitch(e, TruncateValue(e->VALF)); }

// Only the reversed cone is left for this rule; RemoveAttachments deletes the one in the second
// slot before it runs the rule.
void RemoveLensCones(CQORLevel&, MO* e)
{
    if (CTag* light = e->FindTagInSubtree(kCodeLight, 0))
        DeleteCone(light->firstSlot);
}

// Clears the particle entries at both named points; a point the rocket lacks is passed over.
void RemoveRocketEffects(CQORLevel& level, MO* e)
{
    for (const char* name : {"Explode", "Engine"})
        if (CTag* point = e->FindTagByName(name))
            RemoveEntry(level.GetHost(), point->firstSlot);
}

void RemoveWindCones(CQORLevel& level, MO* e)
{
    // Elements with ID 61 have two wind points to clear, the others one.
    for (int n = 0; n < (e->ID == 61 ? 2 : 1); ++n) {
        CTag* wind = e->FindTagInSubtree(kCodeWind, n);
        if (!wind)
            continue;
        if (auto* cone = static_cast<CWindCone*>(wind->secondSlot)) {
            // Candle flames were given the cone's affector at run start.
            for (MO* other : Children(level.m_pElementsRoot)) {
                CTag* heat = IsCandle(other) ? other->FindTagInSubtree(kCodeHeat, 0) : nullptr;
                // The flames must let go of the affector before the cone is deleted below, or they
                // would go on using a freed object.
                if (CParticleSystem* flame = heat ? EntrySystem(heat->firstSlot) : nullptr)
                    flame->RemoveAffector(cone->m_pAttract);
            }
            // Fields go before the cone they refer to, as in RemoveAttachments.
            if (CPhysicsWorld* world = level.GetHost()->GetPhysicsWorld())
                world->RemoveForceFields(cone->m_pCone);
            delete cone;
            wind->secondSlot = nullptr;
        }
        // Runs even when there was no cone. An empty slot, as on bellows, is simply skipped.
        RemoveEntry(level.GetHost(), wind->firstSlot);
    }
}

void RemoveFlagCloth(CQORLevel& level, MO* e)
{
    CTag* flag = e->FindTagByName("Flag");
    if (!flag || !flag->firstSlot)
        return;
    if (CClothList* cloths = level.GetHost()->GetClothList())
        cloths->Remove(static_cast<CClothRecord*>(flag->firstSlot));
    // Reset even without a cloth list, so that EffectsFlag can later hang up a new cloth.
    flag->firstSlot = nullptr;
}

void RemoveFuzeCurve(CQORLevel&, MO* e)
{
    delete e->m_pFuzeCurve;
    // Set to null because a second removal would otherwise delete the curve again; deleting a null
    // curve does nothing.
    e->m_pFuzeCurve = nullptr;
}

void RemoveGas(CQORLevel& level, MO* e)
{
    if (CTag* gas = e->FindTagByName("Gas"))
        RemoveEntry(level.GetHost(), gas->firstSlot);
}

// An explosion can fill both slots with particle entries, unlike the balloon's burst, which uses
// only the first. What a slot holds depends on its point, so these removals must not be applied to
// points of another kind.
void RemoveExplosion(CQORLevel& level, MO* e)
{
    if (CTag* point = e->FindTagByName("Explode")) {
        RemoveEntry(level.GetHost(), point->firstSlot);
        RemoveEntry(level.GetHost(), point->secondSlot);
    }
}

void RemoveBalloonBurst(CQORLevel& level, MO* e)
{
    if (CTag* point = e->FindTagByName("Explode"))
        RemoveEntry(level.GetHost(), point->firstSlot);
}

// The bursts of the bricks are kept by brick in the rules' run state and go with the wall like every
// other kept entry (RemoveAttachments).
void RemoveBrickBursts(CQORLevel&, MO*) {}

void RemoveCannonSmoke(CQORLevel& level, MO* e)
{
    // The smoke point is looked up on the barrel, the cannon's first child, and not on the cannon
    // itself.
    MO* barrel = e->GetChild(0);
    if (CTag* smoke = barrel ? barrel->FindTagByName("Smoke") : nullptr)
        RemoveEntry(level.GetHost(), smoke->firstSlot);
}

void RemoveContactSparks(CQORLevel& level, MO* e)
{
    // Each contact keeps its own sparks, so both points are cleared independently of each other.
    for (const char* name : {"Spark01", "Spark02"})
        if (CTag* point = e->FindTagByName(name))
            RemoveEntry(level.GetHost(), point->firstSlot);
}

}  // namespace elementrules
