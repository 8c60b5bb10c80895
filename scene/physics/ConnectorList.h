// CConnectorList: the flexible lines between two connection points (drive belts, power cables, ropes),
// one CConnector record each. The list refits a line when an end moved, steps it every simulation step
// and draws every line as a camera-facing ribbon through the connector's shader. BuildBeltPath makes the
// closed belt line around two wheels.
#pragma once

#include <d3dx8math.h>

#include <cstdint>

#include "engine/core/PointerList.h"
#include "engine/core/Vec3Array.h"

class CCamera;
class CPhysicsRope;
class CRope;
class CShader;
class Nolt3D;
struct CTag;
struct M3DOMTagType;

struct CConnector {
    // The connection codes of tag A's type that decide the kind.
    static constexpr int kRope = 253;
    static constexpr int kPowerCable = 254;
    static constexpr int kBelt = 255;

    int Code() const;

    CVec3Array m_Points;  // the line as drawn
    CTag* m_pTagA = nullptr;
    CTag* m_pTagB = nullptr;  // may be null: such a record is never refitted or stepped
    D3DXVECTOR3 m_vLastA{0, 0, 0};
    D3DXVECTOR3 m_vLastB{0, 0, 0};
    float m_fRadiusA = 0.0f;
    float m_fRadiusB = 0.0f;
    CRope* m_pCable = nullptr;               // power cables, owned
    CPhysicsRope* m_pPhysicsRope = nullptr;  // ropes, owned
    CShader* m_pShader = nullptr;            // not owned
    M3DOMTagType* m_pTagType = nullptr;      // tag A's type
    int32_t m_bTakenFromBar = 0;
    int32_t m_bVisible = 1;
};

class CConnectorList {
public:
    static constexpr int32_t kSegmentsA = 10;
    static constexpr int32_t kSegmentsB = 20;
    static constexpr float kCableLength = 3.0f;
    static constexpr float kCableLift = 0.1f;  // cable ends lie this much nearer to the viewer than the tags
    static constexpr float kNoTagRadius = 0.125f;
    static constexpr float kRibbonWidth = 0.03f;

    CConnectorList(Nolt3D* renderer, CCamera* camera);
    ~CConnectorList();
    CConnectorList(const CConnectorList&) = delete;
    CConnectorList& operator=(const CConnectorList&) = delete;

    CConnector* Add(CTag* tagA, CTag* tagB, CShader* shader);
    // Deletes the record and its line when listed; nothing otherwise.
    void Remove(CConnector* connector);
    void Clear();
    // Refits the lines whose ends moved; cables and ropes follow their tags while no run is on.
    void Rebuild(int32_t running);
    // Steps the cables while no run is on and follows the physics ropes while one is.
    void Step(double dt, int32_t running);
    // Every visible line as a ribbon, once per pass of its shader; nothing without a device.
    void Render();

    int32_t GetCount() const { return m_Connectors.GetCount(); }
    CConnector* GetAt(int32_t index);

private:
    static void DeleteConnector(CConnector* connector);
    static void Refit(CConnector* c, int32_t running);

    CPointerListT<CConnector*> m_Connectors;
    Nolt3D* m_pRenderer;
    CCamera* m_pCamera;
};

// Empties out and fills it with the closed line around wheel A (centre cA, radius rA, nA steps on its
// arc away from B) and wheel B (nB steps): nA + nB + 2 points. Coinciding centres give no direction and
// leave out empty; when one wheel lies inside the other the belt wraps the larger one.
void BuildBeltPath(CVec3Array* out, const D3DXVECTOR3& cA, float rA, int32_t nA, const D3DXVECTOR3& cB, float rB,
                   int32_t nB);
