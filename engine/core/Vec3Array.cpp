/*
 * Keeps the points in one block that realloc may move, so a reference from GetAt does not outlive
 * a growing Grow or Add.
 */
#include "engine/core/Vec3Array.h"

#include <cstdlib>

CVec3Array::~CVec3Array() { std::free(m_pData); }

void CVec3Array::Resize(int32_t capacity)
{
    m_nCapacity = capacity;
    // Handled apart because realloc with size 0 may return null, which the check below would take
    // for out of memory.
    if (capacity == 0) {
        std::free(m_pData);
        m_pData = nullptr;
        return;
    }
    m_pData = static_cast<D3DVECTOR*>(std::realloc(m_pData, static_cast<size_t>(capacity) * sizeof(D3DVECTOR)));
    if (!m_pData)
        std::abort();  // out of memory: nothing sensible can go on
}

int32_t CVec3Array::Grow(int32_t n)
{
    int32_t first = m_nCount;
    m_nCount += n;
    // Count 8 at capacity 8 plus one point gives 9, so the new capacity is 17.
    if (m_nCount > m_nCapacity)
        Resize(m_nCount + m_nGrowStep);
    return first;
}

int32_t CVec3Array::Add(const D3DVECTOR& point)
{
    int32_t index = Grow(1);
    m_pData[index] = point;
    return index;
}

void CVec3Array::Reserve(int32_t n)
{
    m_nCount = 0;
    Resize(n > 0 ? n : 0);
}
