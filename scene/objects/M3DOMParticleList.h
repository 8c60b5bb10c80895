// Classes: M3DOMParticleList, M3DOMParticleEntry.
// M3DOMParticleList: the particle systems of the scene, one entry per registered box or cone emitter,
// stepped once per simulation step.
#pragma once

#include <windows.h>

#include "engine/core/PointerList.h"

class CParticleEmitterBox;
class CParticleEmitterCone;
class CGfxResource;
class CParticleSystem;

struct M3DOMParticleEntry {
    CParticleEmitterBox* box;    // type 1, owned
    CParticleEmitterCone* cone;  // type 2, owned
    CGfxResource* texture;       // the texture the game draws the particles with
    BYTE flag;                   // 0: drawn in the game's additive particle pass

    // The entry's particle system: its box emitter, else its cone emitter.
    CParticleSystem* System() const;
    // The particle system of the entry a tag slot holds; null for an empty slot.
    static CParticleSystem* InSlot(void* slot);
};

class M3DOMParticleList {
public:
    static constexpr int kTypeBox = 1;
    static constexpr int kTypeCone = 2;

    M3DOMParticleList();
    ~M3DOMParticleList();
    M3DOMParticleList(const M3DOMParticleList&) = delete;
    M3DOMParticleList& operator=(const M3DOMParticleList&) = delete;

    M3DOMParticleEntry* Add(int type, CGfxResource* texture, BYTE flag);
    void Remove(M3DOMParticleEntry* entry);
    void RemoveAll();
    void Update(double dt);
    int GetCount() const;
    M3DOMParticleEntry* GetAt(int index);

private:
    static void DeleteEntry(M3DOMParticleEntry* entry);

    CPointerListT<M3DOMParticleEntry*> m_Entries;
};
