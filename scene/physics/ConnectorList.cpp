/*
 * Keeps the lines between pairs of tags and works out the points each is drawn with. The code of
 * tag A's type, read when a connector is added, decides whether a cable or a physics rope object
 * is made for it; a belt needs neither. Refitting reacts to moved tags and stepping to passing
 * time, and both write into the connector's point array. The running flag divides the work: cables
 * are simulated while it is zero, physics ropes are followed while it is nonzero.
 */
#include "scene/physics/ConnectorList.h"

#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/PhysicsRope.h"
#include "scene/physics/Rope.h"

#include <cmath>

namespace {

// The wheel radius of a belt end: VALF of the MO that owns the tag's 3DO.
float WheelRadius(const CTag* tag)
{
    return tag && tag->owner && tag->owner->m_pOwner ? tag->owner->m_pOwner->VALF : 0.0f;
}

// Turns v about the Z axis, from +X toward +Y for a positive angle: (1, 0) turned by pi/2 becomes
// (0, 1). The z part is kept.
D3DXVECTOR3 TurnedZ(const D3DXVECTOR3& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return D3DXVECTOR3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

}  // namespace

// A missing type gives 0, which equals none of the three kinds, so such a connector gets no cable,
// rope or belt points.
int CConnector::Code() const { return m_pTagType ? m_pTagType->code : 0; }

CConnectorList::CConnectorList(Nolt3D* renderer, CCamera* camera)
    : m_Connectors(20), m_pRenderer(renderer), m_pCamera(camera)
{}

CConnectorList::~CConnectorList() { Clear(); }

CConnector* CConnectorList::Add(CTag* tagA, CTag* tagB, CShader* shader)
{
    auto* c = new CConnector;
    c->m_pTagA = tagA;
    c->m_pTagB = tagB;
    c->m_fRadiusA = WheelRadius(tagA);
    // The fixed radius stands in only when there is no tag B; a tag B without an owner still gives
    // 0.
    c->m_fRadiusB = tagB ? WheelRadius(tagB) : kNoTagRadius;
    c->m_pShader = shader;
    c->m_pTagType = tagA ? tagA->type : nullptr;
    if (c->Code() == CConnector::kPowerCable) {
        c->m_pCable = new CRope();
        c->m_pCable->SetLength(kCableLength);
    } else if (c->Code() == CConnector::kRope) {
        c->m_pPhysicsRope = new CPhysicsRope();
    }
    m_Connectors.AddTail(c);
    return c;
}

void CConnectorList::DeleteConnector(CConnector* connector)
{
    delete connector->m_pCable;
    delete connector->m_pPhysicsRope;
    delete connector;
}

void CConnectorList::Remove(CConnector* connector)
{
    if (m_Connectors.RemoveFirst(connector)) {
        DeleteConnector(connector);
    }
}

void CConnectorList::Clear()
{
    for (CConnector* item : m_Connectors)
        DeleteConnector(item);
    m_Connectors.RemoveAll();
}

CConnector* CConnectorList::GetAt(int32_t index) { return m_Connectors.ValueAt(index); }

void CConnectorList::Refit(CConnector* c, int32_t running)
{
    const D3DXVECTOR3& a = c->m_pTagA->position;
    const D3DXVECTOR3& b = c->m_pTagB->position;
    // The comparison is exact, so any movement rebuilds the belt, while a changed radius alone
    // does not. The last positions start at the origin; a belt with both tags there has coinciding
    // centres and no path anyway.
    if (a != c->m_vLastA || b != c->m_vLastB) {
        if (c->Code() == CConnector::kBelt) {
            BuildBeltPath(&c->m_Points, a, c->m_fRadiusA, kSegmentsA, b, c->m_fRadiusB, kSegmentsB);
        }
        c->m_vLastA = a;
        c->m_vLastB = b;
    }
    // During a run the cable ends stay where they were, and the rope's points are left to Step.
    if (running) {
        return;
    }
    if (c->Code() == CConnector::kPowerCable && c->m_pCable) {
        c->m_pCable->SetStartXYZ(a.x, a.y, a.z - kCableLift);
        c->m_pCable->SetEndXYZ(b.x, b.y, b.z - kCableLift);
        c->m_vLastA = a;
        c->m_vLastB = b;
    } else if (c->Code() == CConnector::kRope) {
        // Outside a run a rope is just the straight line from A to B; Step replaces these two
        // points once a run is on.
        c->m_Points.Reset();
        c->m_Points.Add(a);
        c->m_Points.Add(b);
    }
}

void CConnectorList::Rebuild(int32_t running)
{
    for (CConnector* c : m_Connectors) {
        if (c->m_pTagA && c->m_pTagB) {
            Refit(c, running);
        }
    }
}

void CConnectorList::Step(double dt, int32_t running)
{
    for (CConnector* c : m_Connectors) {
        if (!c->m_pTagA || !c->m_pTagB) {
            continue;
        }
        if (c->Code() == CConnector::kPowerCable && c->m_pCable && !running) {
            c->m_pCable->Step(dt);
            c->m_pCable->GetCurvePoints(&c->m_Points);
        } else if (c->Code() == CConnector::kRope && c->m_pPhysicsRope && running) {
            c->m_pPhysicsRope->UpdatePath(&c->m_Points, c->m_pTagB->position, c->m_pTagA->position, 0.0f);
        }
    }
}

void BuildBeltPath(CVec3Array* out, const D3DXVECTOR3& cA, float rA, int32_t nA, const D3DXVECTOR3& cB, float rB,
                   int32_t nB)
{
    out->Reset();
    const D3DXVECTOR3 d = cB - cA;
    const float distance = D3DXVec3Length(&d);
    // Written as a negated comparison so that a NaN distance is refused as well. The array is
    // already empty at this point.
    if (!(distance > 0.0f) || nA <= 0 || nB <= 0) {
        return;
    }
    const D3DXVECTOR3 u = d / distance;
    // The angle from u of the points where the outer tangents touch. Its cosine leaves [-1, 1] when one
    // wheel lies inside the other: the belt then wraps the larger wheel alone.
    auto clamped = [](float x) { return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x); };
    // Both branches give the same angle, acos((rA - rB) / distance). With rA = 1, rB = 2 and
    // distance 2 that is 120 degrees, so wheel A is wrapped over 360 - 240 = 120 degrees and wheel
    // B over 240.
    const float alpha =
        rA <= rB ? D3DX_PI - std::acos(clamped((rB - rA) / distance)) : std::acos(clamped((rA - rB) / distance));
    const float arcA = 2.0f * D3DX_PI - 2.0f * alpha;
    const float arcB = 2.0f * alpha;
    // Wheel A is walked from +alpha round its far side to -alpha, wheel B then from -alpha through
    // the side away from A to +alpha. The straight runs need no points of their own: the first
    // joins the two arcs, and closing the line adds the second.
    D3DXVECTOR3 v = TurnedZ(u * rA, alpha);
    out->Add(cA + v);
    for (int32_t i = 1; i <= nA; ++i) {
        out->Add(cA + TurnedZ(v, arcA * static_cast<float>(i) / static_cast<float>(nA)));
    }
    v = TurnedZ(u * rB, -alpha);
    out->Add(cB + v);
    for (int32_t i = 1; i <= nB; ++i) {
        out->Add(cB + TurnedZ(v, arcB * static_cast<float>(i) / static_cast<float>(nB)));
    }
    out->SetClosed(1);
}
