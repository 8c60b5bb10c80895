// CWindCone: what a wind maker keeps in a wind point's cone slot: the wind field (a force cone) and the
// particle affector that pushes particles along it. Both are made with it and deleted with it.
#pragma once

#include "scene/physics/EffectCone.h"
#include "scene/physics/ParticleAffectors.h"

class CWindCone {
public:
    CWindCone() : m_pCone(new CEffectCone), m_pAttract(new CAffectorAttract) {}
    ~CWindCone()
    {
        delete m_pAttract;
        delete m_pCone;
    }
    CWindCone(const CWindCone&) = delete;
    CWindCone& operator=(const CWindCone&) = delete;

    CEffectCone* m_pCone;
    CAffectorAttract* m_pAttract;
};
