// Classes: ShapeMesh, ShapeVertex.
// Triangle meshes of the builder's shapes, in the part's own coordinates.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "BuilderMath.h"

struct ShapeVertex {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float u = 0, v = 0;
};

struct ShapeMesh {
    std::vector<ShapeVertex> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
};

// True when |shape| names one of the builder's shapes.
bool IsShape(const std::string& shape);
// Builds |shape| from its arguments (README.md lists them); false with |error| when they do not fit.
bool BuildShape(const std::string& shape, const std::vector<float>& args, ShapeMesh& out, std::string& error);

// Turns every triangle so that it is clockwise when seen from the side its vertex normals face, the
// front-face winding of the renderer (left-handed, counter-clockwise faces culled).
void OrientTriangles(ShapeMesh& mesh);
