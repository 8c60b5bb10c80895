// CFuzeCurve: the burning wick of a fuze element. The wick is a key-frame path parametrised by the
// fraction 0 to 1 of its length; up to 16 flames move along it, each with a spark emitter, extending up
// to 20 burnt segments, spreading fire and going out at the ends or where the wick has already burnt.
// Touching burnt segments merge, and only the unburnt wick is drawn.
#pragma once

#include <d3dx8math.h>

#include <cstdint>

#include "engine/core/PointerList.h"
#include "engine/core/Vec3Array.h"
#include "engine/render/SplinePath.h"

class CFuzeHost;
class CParticleSystem;
class CShader;
class MO;
class M3DOMParticleList;
struct M3DOMParticleEntry;
struct CFuzeFlame;

// A burnt part of the wick. Start may lie above end.
struct CFuzeSegment {
    float fStart;
    float fEnd;
    CFuzeFlame* pFlame;  // the flame extending it; null once it went out
    uint8_t bActive;     // 0: free slot

    float Lower() const { return fStart <= fEnd ? fStart : fEnd; }
    float Upper() const { return fStart <= fEnd ? fEnd : fStart; }
};

struct CFuzeFlame {
    float fPosition;  // fraction of the path length
    float fSpeed;     // fractions per second; negative burns toward 0, 0 is going out
    M3DOMParticleEntry* pSparks;
    CFuzeSegment* pSegment;
};

class CFuzeCurve {
public:
    static constexpr int32_t kMaxFlames = 16;
    static constexpr int32_t kMaxSegments = 20;
    static constexpr uint32_t kPieceSamples = 32;
    static constexpr float kRibbonWidth = 0.03f;
    static constexpr float kFlameHeat = 1.0f;

    CFuzeCurve(CFuzeHost* host, MO* element, CShader* shader);
    // Removes every flame's sparks from the particle list.
    ~CFuzeCurve();
    CFuzeCurve(const CFuzeCurve&) = delete;
    CFuzeCurve& operator=(const CFuzeCurve&) = delete;

    // The first free slot with the values, or null when all 20 are in use.
    CFuzeSegment* AllocSegment(float start, float end, CFuzeFlame* flame);
    // A new flame at the position with speed in scene units per second, its sparks at the point and its
    // own segment. Null, with nothing made, when 16 flames burn, no segment is free or the wick has no
    // length.
    CFuzeFlame* Ignite(float position, float speed, const D3DXVECTOR3& point);
    // Removes the flame's sparks and the flame; its segment stays burnt, without a flame.
    void RemoveFlame(CFuzeFlame* flame);
    // Advances every flame by dt seconds, stops it at the ends and at burnt parts, spreads fire and
    // merges burnt segments that touch.
    void Update(double dt);

    // The index of the first active segment other than excluded with start <= fraction < end, or -1.
    int32_t FindSegmentAt(float fraction, const CFuzeSegment* excluded) const;
    // The first active segment with start <= fraction <= end, or null.
    CFuzeSegment* FindSegmentContaining(float fraction);
    // The first other active segment whose start lies within the segment's bounds (or that ends where a
    // zero-length segment lies), or null.
    CFuzeSegment* FindOverlapping(const CFuzeSegment* segment);
    // The smallest lower bound of the other active segments that end above the fraction, or 1.0.
    float NextBurntStart(float fraction, const CFuzeSegment* excluded) const;

    // Draws the unburnt pieces; GetDrawCount says how many there were.
    void Render();
    // Draws the unburnt piece from the fraction to the next burnt start; 1 when there was one, else 0.
    int32_t DrawPiece(float from, const CFuzeSegment* excluded);

    CSplinePath* GetPath() { return &m_Path; }
    void SetShader(CShader* shader) { m_pShader = shader; }
    CShader* GetShader() const { return m_pShader; }
    int32_t GetDrawCount() const { return m_nDrawCount; }
    int32_t GetFlameCount() const { return m_Flames.GetCount(); }
    CFuzeFlame* GetFlame(int32_t index);
    CFuzeSegment* GetSegment(int32_t index) { return &m_aSegments[index]; }
    const CVec3Array& GetPoints() const { return m_Points; }
    MO* GetElement() const { return m_pElement; }

private:
    static CParticleSystem* Sparks(CFuzeFlame* flame);
    bool HasDrawablePath();
    void FreeFlame(CFuzeFlame* flame);
    void StepFlame(POSITION position, CFuzeFlame* flame, double dt);
    void Advance(CFuzeFlame* flame, double dt);
    void MergeSegments();

    CPointerListT<CFuzeFlame*> m_Flames;
    M3DOMParticleList* m_pParticles;
    CFuzeHost* m_pHost;
    CSplinePath m_Path;
    MO* m_pElement;
    CVec3Array m_Points;
    CShader* m_pShader;
    CFuzeSegment m_aSegments[kMaxSegments];
    int32_t m_nDrawCount;
};
