// What the rules of gears, wind, steam, power, light and fire share beyond the kind table's chores:
// the element a point belongs to, the slots of wind, light and heat points, cone tests in the play
// plane, the shader values and particle rates the rules set (the rule files themselves include no
// render header), surface speeds and a refresh of the scene world.
#pragma once

#include <cmath>

#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderScript.h"
#include "scene/level/LevelInternal.h"
#include "scene/level/WindCone.h"
#include "scene/level/rules/ElementKinds.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/physics/EffectCone.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace elementrules {

using namespace levelinternal;

constexpr float kPi = 3.14159265358979f;

// The element (the nearest MO with BKS 1) whose part holds the point.
inline MO* ElementOf(const CTag* point)
{
    MO* owner = OwnerMO(point);
    return owner ? owner->FindByBks(1) : nullptr;
}

inline CTag* FirstPoint(MO* mo, int code, int n = 0) { return mo ? mo->FindTagInSubtree(code, n) : nullptr; }

inline float StepTime(CQORLevel& level) { return static_cast<float>(FrameTime(level)); }

inline CPhysicsWorld* Physics(CQORLevel& level)
{
    return level.GetHost() ? level.GetHost()->GetPhysicsWorld() : nullptr;
}

inline void SetSurfaceSpeed(MO* mo, float speed)
{
    if (mo && mo->m_pPhysicsBody)
        mo->m_pPhysicsBody->SetSurfaceSpeed(speed);
}

// The force cone of a wind point (its cone slot holds a CWindCone); the light or heat cone of a point's
// cone slot; the cone the burning lens keeps in its effect slot.
inline CEffectCone* WindCone(const CTag* point)
{
    auto* wind = point ? static_cast<CWindCone*>(point->secondSlot) : nullptr;
    return wind ? wind->m_pCone : nullptr;
}
inline CEffectCone* ConeSlot(const CTag* point)
{
    return point ? static_cast<CEffectCone*>(point->secondSlot) : nullptr;
}
inline CEffectCone* EffectSlotCone(const CTag* point)
{
    return point ? static_cast<CEffectCone*>(point->firstSlot) : nullptr;
}
inline CParticleSystem* EffectSystem(const CTag* point) { return point ? EntrySystem(point->firstSlot) : nullptr; }
inline CParticleEmitterBox* EffectBox(const CTag* point)
{
    auto* entry = point ? static_cast<M3DOMParticleEntry*>(point->firstSlot) : nullptr;
    return entry ? entry->box : nullptr;
}

// True when the point lies in the cone (play plane), with its intensity; 0 outside and without a cone.
inline bool InCone(const CEffectCone* cone, const D3DXVECTOR3& point, float* intensity)
{
    *intensity = 0.0f;
    D3DXVECTOR3 direction;
    return cone && cone->GetIntensity2D(point, intensity, &direction) != 0;
}

inline float Distance2D(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Pass n of a 3D object's shader, null when there is none.
inline CShaderPass* ShaderPass(M3DObject* o, int n)
{
    if (!o || !o->m_pShader)
        return nullptr;
    POSITION pos = o->m_pShader->GetPasses().FindIndex(n);
    return pos ? &o->m_pShader->GetPasses().GetAt(pos) : nullptr;
}

inline void SetEmissive(CShaderPass* pass, float r, float g, float b)
{
    if (!pass)
        return;
    pass->m_Emissive[0] = r;
    pass->m_Emissive[1] = g;
    pass->m_Emissive[2] = b;
}

// The shader of that name from the scene's shader script; null when there is none.
inline CShader* FindShader(CQORLevel& level, const char* name)
{
    M3DOMWorld* world = SceneWorld(level.GetHost());
    M3DObjectList* objects = world ? world->GetObjectList() : nullptr;
    CShaderScriptLoader* shaders = objects ? objects->GetShaderHandler() : nullptr;
    return shaders ? shaders->FindShader(name) : nullptr;
}

// The first stage of a shader pass, null when it has none.
inline CShaderStage* FirstStage(CShaderPass* pass)
{
    return pass && pass->m_Stages.GetCount() > 0 ? &pass->m_Stages.GetAt(pass->m_Stages.GetHeadPosition()) : nullptr;
}

// The scene world made current, so that points read after a pose change are where their parts are.
inline void RefreshScene(CQORLevel& level)
{
    M3DOMWorld* world = SceneWorld(level.GetHost());
    if (!world)
        return;
    world->Refresh(nullptr);
    if (world->GetObjectList())
        world->GetObjectList()->UpdateWorldMatrices();
}

// Moves a value towards a target by the difference times a factor.
inline void Approach(float& value, float target, float factor) { value += (target - value) * factor; }

// The frequency of a motor-like sound: speed times a factor, truncated, plus 100, at most 100000.
inline uint32_t SoundFrequency(float speed, float factor)
{
    constexpr double kMaxFrequency = 100000.0;
    const double f = std::floor(static_cast<double>(speed) * factor) + 100.0;
    return !(f < kMaxFrequency) ? static_cast<uint32_t>(kMaxFrequency) : static_cast<uint32_t>(f);
}

// A one-shot burst of a particle system: emitting for one update of the step time.
inline void Burst(CQORLevel& level, CParticleSystem* system)
{
    if (!system)
        return;
    const double dt = FrameTime(level);
    system->SetEmitting(1);
    system->Update(&dt);
    system->SetEmitting(0);
}

}  // namespace elementrules
