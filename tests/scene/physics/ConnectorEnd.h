// One end of a connector for the tests: an element MO whose VALF is the wheel radius, its part and one
// typed connection point at a world position.
#pragma once

#include <d3dx8math.h>

#include <cstring>

#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

struct ConnectorEnd {
    ConnectorEnd(M3DOMTagType* type, float radius, const D3DXVECTOR3& position) : mo(nullptr), o(nullptr, &mo)
    {
        mo.VALF = radius;
        std::memset(&tag, 0, sizeof(tag));
        tag.owner = &o;
        tag.type = type;
        tag.position = position;
    }
    MO mo;
    M3DObject o;
    CTag tag;
};
