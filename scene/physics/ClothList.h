// CClothList: the cloths of all flags with their shaders; steps every cloth and draws the visible ones.
#pragma once

#include <d3dx8math.h>

#include <cstdint>

#include "engine/core/PointerList.h"

class CCloth;
class CShader;
class Nolt3D;

struct CClothRecord {
    CShader* pShader;  // not owned
    CCloth* pCloth;    // owned
    int32_t bVisible;
};

class CClothList {
public:
    static constexpr int32_t kColumns = 7;
    static constexpr int32_t kRows = 7;
    static constexpr float kSpacing = 0.07f;

    CClothList();
    ~CClothList();
    CClothList(const CClothList&) = delete;
    CClothList& operator=(const CClothList&) = delete;

    // A visible record with a new 7 x 7 cloth at the origin (x, y, z), spacing 0.07, for the gravity.
    CClothRecord* Add(float x, float y, float z, CShader* shader, const float* gravity);
    // Deletes the record and its cloth when listed; nothing otherwise.
    void Remove(CClothRecord* record);
    void Clear();
    // Every cloth, visible or not.
    void Step(double dt);
    // Every visible record with a shader, once per pass of its shader; nothing without a device.
    void Render(Nolt3D* renderer, double time);

    int32_t GetCount() const { return m_Records.GetCount(); }
    CClothRecord* GetAt(int32_t index);

private:
    static void DeleteRecord(CClothRecord* record);

    CPointerListT<CClothRecord*> m_Records;
};
