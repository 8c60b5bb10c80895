// A fuze host for the tests: real spark systems in a particle list, a record of the fire spreading, and
// optionally a renderer and camera to draw with.
#pragma once

#include <d3dx8math.h>

#include <vector>

#include "engine/render/ParticleEmitter.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/physics/FuzeHost.h"

// Stands in for the game when a fuze runs in a test: the sparks it asks for become a box emitter
// in a real particle list, and the heat it spreads is appended to a vector the test reads
// afterwards. Renderer, camera and clock are public fields a test sets directly. The first two
// start null, and the clock stands still until the test moves it.
class FuzeTestHost : public CFuzeHost {
public:
    static constexpr uint32_t kSparkCapacity = 200;

    M3DOMParticleList* GetParticleList() override { return &particles; }
    M3DOMParticleEntry* CreateFuzeSparks(const D3DXVECTOR3& point) override
    {
        M3DOMParticleEntry* entry = particles.Add(M3DOMParticleList::kTypeBox, nullptr, 0);
        CParticleEmitterBox* sparks = entry->box;
        sparks->Init(kSparkCapacity, 11);
        sparks->SetLife(sparkLife);
        // With the default life of 0.1 about 30 sparks live at once; a sparkLife above about 0.67
        // would reach kSparkCapacity.
        sparks->SetEmitRate(300.0f);
        sparks->SetBoxSize(0.02f, 0.02f, 0.02f);
        sparks->SetRandomDirection(1);
        sparks->SetSpeed(0.6f);
        sparks->SetSpeedSpread(0.8f);
        sparks->SetSize(0.03f);
        sparks->SetSizeSpread(0.5f);
        sparks->SetColor(0xFFFFD040u);
        sparks->SetPosition(point);
        return entry;
    }
    void SpreadFire(MO* source, const D3DXVECTOR3& point, float heat) override
    {
        fires.push_back(Fire{source, point, heat});
    }
    Nolt3D* GetRenderer() override { return renderer; }
    CCamera* GetCamera() override { return camera; }
    // Gives the field's address, so a later change to totalTime shows through a pointer kept from
    // an earlier call.
    const double* GetTotalTime() override { return &totalTime; }

    struct Fire {
        MO* source;
        D3DXVECTOR3 point;
        float heat;
    };
    M3DOMParticleList particles;
    std::vector<Fire> fires;
    float sparkLife = 0.1f;
    Nolt3D* renderer = nullptr;
    CCamera* camera = nullptr;
    double totalTime = 0.0;
};
