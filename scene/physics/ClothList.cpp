/*
 * Owns records and cloths from Add until Remove or Clear; the gravity value stays with the caller
 * and must outlive the stepping of its cloth.
 */
#include "scene/physics/ClothList.h"

#include "scene/physics/Cloth.h"

CClothList::CClothList() : m_Records(20) {}

CClothList::~CClothList() { Clear(); }

CClothRecord* CClothList::Add(float x, float y, float z, CShader* shader, const float* gravity)
{
    auto* record = new CClothRecord{shader, new CCloth(gravity), 1};
    record->pCloth->Init(D3DXVECTOR3(x, y, z), kColumns, kRows, kSpacing);
    m_Records.AddTail(record);
    return record;
}

void CClothList::DeleteRecord(CClothRecord* record)
{
    delete record->pCloth;
    delete record;
}

void CClothList::Remove(CClothRecord* record)
{
    // Deletion depends on the record being found, so an unlisted pointer is left alone.
    if (m_Records.RemoveFirst(record)) {
        DeleteRecord(record);
    }
}

void CClothList::Clear()
{
    for (CClothRecord* item : m_Records)
        DeleteRecord(item);
    // Drops the deleted pointers, so the destructor can follow an explicit Clear without deleting
    // twice.
    m_Records.RemoveAll();
}

void CClothList::Step(double dt)
{
    for (CClothRecord* record : m_Records) {
        record->pCloth->Step(dt);
    }
}

CClothRecord* CClothList::GetAt(int32_t index) { return m_Records.ValueAt(index); }
