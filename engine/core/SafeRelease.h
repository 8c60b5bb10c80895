// Releasing an interface pointer the object holds: the reference goes and the pointer becomes null, so a
// second release does nothing.
#pragma once

template <class T>
void SafeRelease(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}
