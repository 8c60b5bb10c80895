// Classes: MO, MOParticleRecord.
// MO: a node of the scene graph. It has a pose (position, rotation, scale), child MOs, the 3DOs it
// places and the particle systems it registered in its world's particle list. The game's element
// rules keep their data in its fields.
#pragma once

#include <d3dx8math.h>
#include <windows.h>

#include "engine/core/PointerList.h"

#include <cstring>
#include <string>

class M3DOMWorld;
class M3DObject;
struct CTag;
struct M3DOMParticleEntry;
class CFuzeCurve;
class CPhysicsBody;
class CGfxResource;

// What an MO keeps of a particle-list entry it registered.
struct MOParticleRecord {
    M3DOMParticleEntry* entry;
    int id;
    DWORD reserved;
};

class MO {
public:
    static constexpr int kNameSize = 80;

    explicit MO(M3DOMWorld* world);
    ~MO();
    MO(const MO&) = delete;
    MO& operator=(const MO&) = delete;

    // Teardown.
    void Clear();
    void DeleteChildren();
    void RemoveChild(MO* child, int deleteFlag);
    void RemoveO(M3DObject* o);
    void RemoveAllOs();

    // Children and 3DOs.
    void AddChild(MO* child);  // appends and sets the child's parent to this MO
    CPointerListT<MO*>& GetChildren() { return m_Children; }
    CPointerListT<M3DObject*>& GetOs() { return m_Os; }
    M3DObject* AddO(const char* name, const char* modelName, D3DXVECTOR3 posRel);
    void AppendO(M3DObject* o);

    // Particle systems registered in the world's particle list.
    MOParticleRecord* AddParticleSystem(int id, int type, CGfxResource* texture, BYTE flag);
    MOParticleRecord* GetParticleRecord(int id);
    void RemoveParticleSystems();

    // Tree queries.
    MO* GetParent() const { return m_pParent; }
    void SetParent(MO* parent) { m_pParent = parent; }
    MO* GetTopAncestor();
    int GetChildCount() const;
    MO* GetChild(int index);
    int GetChildIndex(MO* child);
    MO* FindChild(MO* mo);
    MO* FindChildConnectedTo(MO* mo);
    MO* FindByName(const char* name, int startIndex);
    MO* FindByPath(MO** first, const char* path);
    MO* FindByBks(int value);
    MO* FindAncestorByName(const char* name);
    int CountDescendants();
    int GetOCount() const;
    M3DObject* GetO(int index);
    M3DObject* FindOByName(const char* name);
    int IsEventGoalReached() const { return m_bEventGoalReached; }

    // Pose.
    void Update(MO* parent);
    void UpdateChildren();
    void UpdateOs();
    void SyncTarget();
    void SetScale(float x, float y, float z, int ownFlag);
    void SetVisible(BYTE flag);
    void SetHit(BYTE flag);
    void SetWorld(M3DOMWorld* world);
    M3DOMWorld* GetWorld() const { return m_pWorld; }
    void GetCenter(D3DXVECTOR3* center);
    void SetName(const char* name);  // cut to 79 characters
    void SetTimes(double* totalTime, double* frameTime);

    // Tags of the subtree: own 3DOs in list order, each 3DO's tags in array order, then the children.
    int CountTagsOfType(int code);
    CTag* FindTagInSubtree(int code, int n);
    int IndexOfTag(int code, CTag* tag);
    CTag* FindTagByName(const char* text);
    float FindNearestTag(CTag** outTag, M3DObject** outO, CTag* other);
    void SetTagValues(int code, DWORD value);
    int ConnectTags(MO* other);
    int ConnectAllTags(MO* other);
    void DisconnectAllTags();
    int DisconnectBks3Tags();

    // A deep copy of this template into a world under a parent (not appended to the parent).
    MO* Clone(M3DOMWorld* world, MO* parent);
    // Appends the MO's scene-script block, with its 3DOs and children, to a heap text.
    void Write(char*& text, int indent);
    void Write(std::string& text, int indent);

    // Fields the game's rules and the scene scripts read and write.
    int ID = 0;
    int VALN = 0;
    int m_nVoiceHandle = 0;
    char NAME[kNameSize] = {};
    int BKS = 0;
    int COUNT = 1;
    CFuzeCurve* m_pFuzeCurve = nullptr;
    CPhysicsBody* m_pPhysicsBody = nullptr;
    D3DXVECTOR3 POS{0, 0, 0};
    D3DXVECTOR3 POSREL{0, 0, 0};
    D3DXVECTOR3 m_vPosTarget{0, 0, 0};
    D3DXVECTOR3 m_vPosRelTarget{0, 0, 0};
    D3DXVECTOR3 m_vMotionDir{0, 0, 0};
    D3DXVECTOR3 m_vGameA{0, 0, 0};
    D3DXVECTOR3 ROT{0, 0, 0};
    D3DXVECTOR3 ROTREL{0, 0, 0};
    D3DXVECTOR3 m_vAngularVelocity{0, 0, 0};
    float VALF = 0.0f;
    float m_fStartVALF = 0.0f;
    int m_bRelativePosition = 0;
    int m_bRelativeRotation = 0;
    float VELOCITY = 0.0f;
    int m_bArrived = 0;
    D3DXVECTOR3 SCAL{1, 1, 1};
    int m_bUnscaledOffset = 0;
    D3DXVECTOR3 m_vGameB{0, 0, 0};
    double* m_pTotalTime = nullptr;
    double* m_pFrameTime = nullptr;
    double m_dTimeStamp = 0.0;
    int m_bVisible = 1;
    int GOAL = 0;
    int m_bEventGoalReached = 0;
    int m_bTargetGoalReached = 0;
    int TAGSNAP = 0;
    MO* m_pLinkedMO = nullptr;
    int CONNECTED_TO = -1;
    BYTE m_bMark = 0;
    int FIXED = 0;
    int m_bFrozen = 0;
    int UNLOCKED = 0;
    BYTE VALB = 0;

private:
    template <class F>
    bool VisitTags(F&& visit);
    void CopyFieldsFrom(const MO& source);
    double FrameTime() const { return m_pFrameTime ? *m_pFrameTime : 0.0; }

    CPointerListT<MO*> m_Children;
    M3DOMWorld* m_pWorld;
    CPointerListT<M3DObject*> m_Os;
    CPointerListT<MOParticleRecord*> m_ParticleRecords;
    MO* m_pParent = nullptr;
};

// Whether the node exists and carries exactly that name.
inline bool IsNamed(const MO* mo, const char* name) { return mo && std::strcmp(mo->NAME, name) == 0; }
