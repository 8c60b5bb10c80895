// The connection-point types the game registers at start-up, in its order: a tag is typed by the first
// of them whose name its own name contains. For the suites that build scene worlds as the game does.
#pragma once

#include "scene/objects/M3DOMTagTypeList.h"

inline void RegisterGameTagTypes(M3DOMTagTypeList& list)
{
    const struct {
        const char* name;
        BYTE code;
    } types[] = {{"Pipe", 1},   {"Pipe", 1},    {"Gear", 5},   {"Mechanic", 10}, {"Magnetic", 11},
                 {"Fire", 253}, {"Power", 254}, {"Rope", 253}, {"Wheel", 255},   {"Light", 2},
                 {"Heat", 3},   {"Wind", 4},    {"Force", 12}};
    for (const auto& t : types)
        list.Add(t.name, t.code, 0);
}
