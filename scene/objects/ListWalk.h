// Typed walks over the engine's pointer lists, used by the scene classes.
#pragma once

#include "engine/core/PointerList.h"

namespace listwalk {

// Calls visit(item) for every element in list order; stops early when visit returns true.
template <class T, class F>
bool Any(CPointerListT<T*>& list, F&& visit)
{
    auto pos = list.GetHeadPosition();
    while (pos) {
        T* item = list.GetNext(pos);
        if (visit(item))
            return true;
    }
    return false;
}

template <class T, class F>
void Each(CPointerListT<T*>& list, F&& visit)
{
    Any<T>(list, [&](T* item) {
        visit(item);
        return false;
    });
}

// The element at index, null when the index is outside the list.
template <class T>
T* At(CPointerListT<T*>& list, int index)
{
    auto pos = list.FindIndex(index);
    return pos ? list.GetAt(pos) : nullptr;
}

// Unlinks the first node holding the element; false when the element is not listed.
template <class T>
bool Unlink(CPointerListT<T*>& list, T* element)
{
    auto pos = list.Find(element, nullptr);
    if (!pos)
        return false;
    list.RemoveAt(pos);
    return true;
}

// Removes every node holding the element; returns how many there were.
template <class T>
int RemoveAll(CPointerListT<T*>& list, T* element)
{
    int removed = 0;
    for (auto pos = list.Find(element, nullptr); pos; pos = list.Find(element, nullptr)) {
        list.RemoveAt(pos);
        ++removed;
    }
    return removed;
}

}  // namespace listwalk
