// Classes: M3DObject, CTag.
// M3DObject (3DO): one drawable thing of the scene, a placed model or a camera-facing billboard, with
// the connection points (tags) of its model. Its owner MO gives it its pose; the 3DO list of the MO's
// world owns, updates, draws, picks and shadows it.
#pragma once

#include <d3dx8math.h>
#include <windows.h>

#include <string>

class Nolt3D;
class MO;
class CGfxResource;
class CModel;
class CShader;
class CShadowVolume;
class CFrustum;
class M3DOMTagTypeList;
class M3DObject;
struct M3DOMTagType;

// A connection point of a 3DO, copied from a tag of its model.
struct CTag {
    int index;     // position in the 3DO's sorted tag array
    int modelTag;  // index of the model's tag this record follows
    char name[16];
    M3DObject* owner;
    void* firstSlot;        // kept by the level and the game (connector or effect record)
    void* secondSlot;       // kept by the level and the game (plug or force cone)
    D3DXVECTOR3 position;   // world position
    D3DXVECTOR3 direction;  // world direction: the tag frame's z axis
    CTag* connected;        // the tag this one is snapped to
    float connectorValue;
    M3DOMTagType* type;
    DWORD lockedMark;
    DWORD flag;
};

class M3DObject {
public:
    static constexpr int kNameSize = 80;
    static constexpr float kNoDistance = 99999.0f;

    M3DObject(Nolt3D* renderer, MO* owner);
    ~M3DObject();
    M3DObject(const M3DObject&) = delete;
    M3DObject& operator=(const M3DObject&) = delete;

    CShader* MakeOwnShader();
    void SetShader(CShader* shader);  // a shared shader; a private copy held before is deleted
    CTag* GetTag(int i);              // null outside 0 .. tag count - 1
    int GetTagCount() const { return m_nTagCount; }
    int LoadTags(M3DOMTagTypeList* tagTypes);
    void UpdateTagTransforms();
    static float TagDistance(const CTag* a, const CTag* b);
    float FindNearestTag(CTag** outTag, const CTag* other);
    void DisconnectTags();
    M3DObject* Clone(MO* owner, M3DOMTagTypeList* tagTypes);
    // Appends the "3DO" block to a heap text, or to a string.
    void Write(char*& text, int indent);
    void Write(std::string& text, int indent);
    void UpdateWorldMatrix();
    void SetFrame(int frame);
    int IntersectRay(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction);
    int IsVisible(CFrustum* frustum);
    void GetBoundingBox(D3DXVECTOR3* outMin, D3DXVECTOR3* outMax);
    int Render(int debugFlag, double time);
    int RenderWithShader(CShader* shader, double time);
    void RebuildShadowVolume();
    void RenderShadowVolume();
    int IsMirrored() const;
    CModel* GetModel() const;
    void SetName(const char* name);  // cut to 79 characters
    Nolt3D* GetRenderer() const { return m_pRenderer; }

    Nolt3D* m_pRenderer;
    int ID = -1;
    char m_szName[kNameSize] = {};
    CGfxResource* m_pModel = nullptr;
    int m_bBillboard = 0;
    DWORD m_dwRenderPass = 0;
    D3DXMATRIX m_mWorld;
    CShader* m_pShader = nullptr;
    int m_bOwnsShader = 0;
    D3DXVECTOR3 m_vWorldPos{0, 0, 0};
    D3DXVECTOR3 POSREL{0, 0, 0};
    D3DXVECTOR3 m_vWorldRot{0, 0, 0};
    D3DXVECTOR3 ROT{0, 0, 0};
    D3DXVECTOR3 m_vInheritedScale{1, 1, 1};
    D3DXVECTOR3 SCAL{1, 1, 1};
    int m_nTagCount = 0;
    CTag* m_pTags = nullptr;
    int VISIBLE = 1;
    MO* m_pOwner;
    BYTE DYN_SHADOW = 0;
    int m_bMoved = 1;
    int m_bCastsShadow = 1;
    CShadowVolume* m_pShadowVolume = nullptr;
    float SV_LEN = 0.075f;
    float m_fBillboardWidth = 0.0f;
    float m_fBillboardHeight = 0.0f;
    float m_fFrameBlend = 0.0f;
    int m_nFrameA = 0;
    int m_nFrameB = 0;
    int HIT = 1;
    float VALUE = 0.0f;
    int ZENABLE = 1;

private:
    void DrawModel(int frameA, int frameB, float blend);
    void DrawCollisionShapes();
    void RenderBillboard(double time);
    void FreeOwnShader();
};
