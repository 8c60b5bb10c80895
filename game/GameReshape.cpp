// CQORGame: reshaping instead of moving: goal zones resized by their edge and corner bands, walls made
// longer or shorter at their end segments, and a refused stretch put back.
#include "game/Game.h"

#include <cmath>
#include <cstring>

#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

const int32_t kZoneKind = 8;
const float kBand = 0.1f;
const float kSmallestZone = 0.5f;
const float kSegment = 0.2f;
const int32_t kFewestSegments = 3;
const int32_t kMostSegments = 10;
const int32_t kFirstEnd = 8;
const int32_t kLastEnd = 4;
const char* const kWall = "tmo_wall";
const char* const kZone = "tmo_zone";

// One axis of a zone step: the new size and centre for a handle that moves the edge of the sign by d.
void ResizeAxis(float startSize, float home, float d, float sign, float* size, float* centre)
{
    const float wanted = startSize + sign * d;
    if (wanted > kSmallestZone) {
        *size = wanted;
        *centre = home + d / 2.0f;
    } else {
        // At the smallest size the opposite edge stays where it was.
        *size = kSmallestZone;
        *centre = home + d / 2.0f - sign * (wanted - kSmallestZone) / 2.0f;
    }
}

}  // namespace

int32_t CQORGame::HitZoneHandle(MO* zone, float x, float y, float)
{
    M3DObject* o = zone ? zone->GetO(0) : nullptr;
    if (!o)
        return 0;
    const float px = o->m_vWorldPos.x, py = o->m_vWorldPos.y;
    const float hx = o->SCAL.x * 0.5f, hy = o->SCAL.y * 0.5f;
    const bool right = px + hx - kBand <= x && x < px + hx;
    const bool left = px - hx <= x && x < px - hx + kBand;
    const bool top = py + hy - kBand <= y && y < py + hy;
    const bool bottom = py - hy <= y && y < py - hy + kBand;
    if (right)
        return top ? 3 : bottom ? 5 : 4;
    if (left)
        return top ? 1 : bottom ? 7 : 8;
    return top ? 2 : bottom ? 6 : 0;
}

int32_t CQORGame::HitWallEnd(MO* wall, MO* hit)
{
    if (!wall || !hit)
        return 0;
    const int index = wall->GetChildIndex(hit);
    if (index < 0)
        return 0;
    return index == 0 ? kFirstEnd : index == wall->GetChildCount() - 1 ? kLastEnd : 0;
}

int32_t CQORGame::BeginZoneResize(MO* element)
{
    m_nZoneHandle = 0;
    if (!element || element->ID != kZoneKind || !m_pCursor || !element->GetO(0))
        return 0;
    m_nZoneHandle = HitZoneHandle(element, m_pCursor->POS.x, m_pCursor->POS.y, m_pCursor->POS.z);
    if (m_nZoneHandle == 0)
        return 0;
    m_pCursor->m_vGameA = m_pCursor->POS;
    element->m_vGameA = element->POSREL;
    m_vZoneStartScale = element->GetO(0)->SCAL;
    return 1;
}

int32_t CQORGame::BeginWallStretch(MO* element, MO* hit)
{
    m_nWallEnd = 0;
    if (!IsNamed(element, kWall) || !m_pCursor)
        return 0;
    m_nWallEnd = HitWallEnd(element, hit);
    if (m_nWallEnd == 0)
        return 0;
    m_pCursor->m_vGameA = hit->POS;
    hit->m_vGameA = hit->POSREL;
    element->m_vGameA = element->POSREL;
    m_pWallBeingStretched = element;
    m_nWallStartSegments = element->GetChildCount();
    return 1;
}

void CQORGame::ReshapeStep()
{
    MO* only = m_pSelection->GetChild(0);
    if (only != m_pHeldElement)
        return;
    if (IsNamed(only, kZone) && m_nZoneHandle != 0)
        ResizeZone();
    else if ((IsNamed(only, kZone) || IsNamed(only, kWall)) && m_pWallBeingStretched && m_nWallEnd != 0)
        StretchWall();
}

void CQORGame::ResizeZone()
{
    MO* zone = m_pSelection->GetChild(0);
    M3DObject* o = zone->GetO(0);
    if (!o)
        return;
    const D3DXVECTOR3 d = m_pCursor->POS - m_pCursor->m_vGameA;
    const int32_t h = m_nZoneHandle;
    const float dx = (h == 2 || h == 6) ? 0.0f : d.x;
    const float sx = (h == 1 || h == 7 || h == 8) ? -1.0f : 1.0f;
    const float dy = (h == 4 || h == 8) ? 0.0f : d.y;
    const float sy = (h == 5 || h == 6 || h == 7) ? -1.0f : 1.0f;
    ResizeAxis(m_vZoneStartScale.x, zone->m_vGameA.x, dx, sx, &o->SCAL.x, &zone->POSREL.x);
    ResizeAxis(m_vZoneStartScale.y, zone->m_vGameA.y, dy, sy, &o->SCAL.y, &zone->POSREL.y);
    zone->m_bRelativePosition = 1;
    zone->Update(m_pSelection);
    o->UpdateWorldMatrix();
}

// A copy of the wall's end segment put 0.2 beyond it, first in the child list at the first end and last
// at the last end.
MO* CQORGame::AddWallSegment(MO* wall, int32_t end)
{
    M3DOManager* manager = Manager();
    MO* last = end == kFirstEnd ? wall->GetChild(0) : wall->GetChild(wall->GetChildCount() - 1);
    MO* copy = manager && last ? manager->CloneMO(last, manager->GetSceneWorld()) : nullptr;
    if (!copy)
        return nullptr;
    const float step = end == kFirstEnd ? -kSegment : kSegment;
    copy->POSREL = last->POSREL;
    if (wall->VALN == 0)
        copy->POSREL.x += step;
    else
        copy->POSREL.y += step;
    copy->m_bRelativePosition = 1;
    copy->SyncTarget();
    copy->COUNT = 1;
    copy->SetParent(wall);
    if (end == kFirstEnd)
        wall->GetChildren().AddHead(copy);
    else
        wall->GetChildren().AddTail(copy);
    return copy;
}

void CQORGame::StretchWall()
{
    MO* wall = m_pWallBeingStretched;
    const int32_t end = m_nWallEnd;
    const int count = wall->GetChildCount();
    MO* last = end == kFirstEnd ? wall->GetChild(0) : wall->GetChild(count - 1);
    if (!last)
        return;
    const D3DXVECTOR3 d = last->POS - m_pCursor->POS;
    const float a = wall->VALN == 0 ? d.x : d.y;
    int steps = static_cast<int>(std::fabs(a / kSegment));
    if ((end == kFirstEnd && a > kSegment) || (end == kLastEnd && a < -kSegment)) {
        // A wall longer than the most from a file grows no further (the count never goes negative).
        if (count + steps > kMostSegments)
            steps = count < kMostSegments ? kMostSegments - count : 0;
        for (int i = 0; i < steps; ++i)
            AddWallSegment(wall, end);
        return;
    }
    for (int i = 0; i < steps && wall->GetChildCount() > kFewestSegments; ++i)
        wall->RemoveChild(end == kFirstEnd ? wall->GetChild(0) : wall->GetChild(wall->GetChildCount() - 1), 1);
}

// A refused drop puts the stretched wall back to the segments it had when the stretch began: segments
// added at the stretched end go, and segments shrunk away there come back (all segments are equal).
void CQORGame::UndoWallStretch()
{
    MO* wall = m_pSelection && m_pSelection->GetChildCount() == 1 ? m_pSelection->GetChild(0) : nullptr;
    if (!IsNamed(wall, kWall) || m_nWallEnd == 0 || wall != m_pWallBeingStretched)
        return;
    while (wall->GetChildCount() > m_nWallStartSegments && wall->GetChildCount() > 0)
        wall->RemoveChild(m_nWallEnd == kFirstEnd ? wall->GetChild(0) : wall->GetChild(wall->GetChildCount() - 1), 1);
    while (wall->GetChildCount() < m_nWallStartSegments && wall->GetChildCount() > 0)
        if (!AddWallSegment(wall, m_nWallEnd))
            break;
    if (M3DOManager* manager = Manager())
        manager->GetSceneWorld()->Refresh(wall);
}
