// CFuzeHost: what a fuze curve needs of the level and the game around it: the scene's particle list and
// the fuze-spark factory, the fire spreading at a flame, and the renderer, camera and total time it is
// drawn with. The level implements it; tests give a small host of their own.
#pragma once

#include <d3dx8math.h>

class CCamera;
class MO;
class M3DOMParticleList;
class Nolt3D;
struct M3DOMParticleEntry;

class CFuzeHost {
public:
    virtual ~CFuzeHost() = default;

    // The list the sparks live in; the fuze curve removes its sparks from it.
    virtual M3DOMParticleList* GetParticleList() = 0;
    // A new emitting spark system at the point, entered in GetParticleList(); null when none can be made.
    virtual M3DOMParticleEntry* CreateFuzeSparks(const D3DXVECTOR3& point) = 0;
    // Fire at the point, set by the burning fuze element with the heat.
    virtual void SpreadFire(MO* source, const D3DXVECTOR3& point, float heat) = 0;

    // Drawing; a host without a renderer draws nothing.
    virtual Nolt3D* GetRenderer() = 0;
    virtual CCamera* GetCamera() = 0;
    virtual const double* GetTotalTime() = 0;
};
