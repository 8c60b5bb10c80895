// Classes: ModelDescription, PartDesc, TagDesc, SphereDesc, BoxDesc, Placed, Key.
// The model description: the text format of README.md read into parts, tags and collision shapes.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "BuilderMath.h"

// One animation key: the transform of a part or tag at one frame, acting in its own frame before its
// placement. Frames between two keys take linearly interpolated values; frames outside hold the nearest.
struct Key {
    int frame = 0;
    Vec3 move{0, 0, 0};
    Vec3 rotate{0, 0, 0};  // degrees
    Vec3 scale{1, 1, 1};
};

// A placed item with a base transform (the move, rotate and scale lines in written order) and keys.
struct Placed {
    Mat4 base = builder::Identity();
    std::vector<Key> keys;
    int line = 0;

    Mat4 FrameMatrix(int frame) const;  // key transform of that frame, then the base
};

enum class UvMode { kAuto, kPlanar, kBox, kCylinder, kSphere };

struct PartDesc : Placed {
    std::string shape;
    std::vector<float> args;
    UvMode uv = UvMode::kAuto;
    float uvScale[2] = {1, 1};
    float uvOffset[2] = {0, 0};
};

struct TagDesc : Placed {
    std::string name;
};

struct SphereDesc {
    Vec3 center{0, 0, 0};
    float radius = 0;
};

struct BoxDesc {
    Vec3 center{0, 0, 0};
    Vec3 half{0, 0, 0};
    Vec3 rotate{0, 0, 0};  // degrees
};

struct ModelDescription {
    int frames = 1;
    std::vector<PartDesc> parts;
    std::vector<TagDesc> tags;
    std::vector<SphereDesc> spheres;
    std::vector<BoxDesc> boxes;
};

// Reads a description; on a fault |error| holds "line N: what".
bool ParseDescription(std::istream& in, ModelDescription& out, std::string& error);
