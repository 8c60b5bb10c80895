// Immediate drawing through one of the renderer's shared vertex buffers: the capacity check, one lock
// from offset 0 for exactly the vertices written, the fill, the stream and vertex format, the draw.
#pragma once

#include "engine/render/Vertices.h"

#include <d3d8.h>

#include <cstdint>

struct SharedBuffer {
    IDirect3DVertexBuffer8* buffer;
    uint32_t capacity;
    DWORD fvf;
};

// D3DERR_INVALIDCALL (nothing drawn) when the buffer holds fewer than needed vertices; the code of a
// failed lock; else fill(vertices) returns how many it wrote and draw(count written) issues the draw
// calls, whose result is returned. Callers compute the count in 64 bits, so a large text or grid cannot
// wrap around to a small count that passes the check.
template <typename Vertex, typename Fill, typename Draw>
HRESULT DrawShared(IDirect3DDevice8* device, const SharedBuffer& shared, uint64_t needed, Fill fill, Draw draw)
{
    if (shared.capacity < needed || shared.buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    BYTE* data = nullptr;
    HRESULT hr = shared.buffer->Lock(0, static_cast<UINT>(needed) * kVertexStride, &data, 0);
    if (FAILED(hr)) {
        return hr;
    }
    const uint32_t written = fill(reinterpret_cast<Vertex*>(data));
    shared.buffer->Unlock();
    device->SetStreamSource(0, shared.buffer, kVertexStride);
    device->SetVertexShader(shared.fvf);
    return draw(written);
}
