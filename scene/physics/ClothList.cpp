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
    POSITION pos = m_Records.Find(record);
    if (!pos) {
        return;
    }
    m_Records.RemoveAt(pos);
    DeleteRecord(record);
}

void CClothList::Clear()
{
    for (POSITION pos = m_Records.GetHeadPosition(); pos;) {
        DeleteRecord(m_Records.GetNext(pos));
    }
    m_Records.RemoveAll();
}

void CClothList::Step(double dt)
{
    for (POSITION pos = m_Records.GetHeadPosition(); pos;) {
        m_Records.GetNext(pos)->pCloth->Step(dt);
    }
}

CClothRecord* CClothList::GetAt(int32_t index) const
{
    POSITION pos = m_Records.FindIndex(index);
    return pos ? m_Records.GetAt(pos) : nullptr;
}
