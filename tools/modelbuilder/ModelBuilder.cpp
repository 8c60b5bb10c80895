/*
 * Builds each part's mesh once from its shape, places it anew for each frame and stores the result
 * as flat arrays that WriteModel then appends to a byte buffer in file order. All frames share one
 * index list, so the vertex order of a part must be the same in each frame. Texture coordinates
 * are computed before placement and the triangle winding after it, which fixes the order of the
 * steps in BuildModel.
 */
#include "ModelBuilder.h"

#include <cmath>
#include <cstring>

#include "Shapes.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void MapUv(const PartDesc& part, const Vec3& p, const Vec3& n, float& u, float& v)
{
    // Works on unplaced positions, so the texture moves with the part. kAuto keeps the coordinates
    // the shape generator set; scale and offset below apply in every mode.
    switch (part.uv) {
        case UvMode::kAuto:
            break;
        case UvMode::kPlanar:
            u = p.x;
            v = -p.y;
            break;
        case UvMode::kBox: {
            const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
            // The largest normal component picks the plane to project onto. Ties go to x, then y:
            // a normal of (0.7, 0.7, 0) uses z and y.
            if (ax >= ay && ax >= az) {
                u = p.z;
                v = -p.y;
            } else if (ay >= az) {
                u = p.x;
                v = p.z;
            } else {
                u = p.x;
                v = -p.y;
            }
            break;
        }
        case UvMode::kCylinder:
            // atan2 spans -pi to pi, so u runs from 0 to 1: +x gives 0.5 and +z gives 0.75.
            u = std::atan2(p.z, p.x) / (2 * kPi) + 0.5f;
            v = -p.y;
            break;
        case UvMode::kSphere: {
            const float len = std::sqrt(vec3::Dot(p, p));
            u = std::atan2(p.z, p.x) / (2 * kPi) + 0.5f;
            // The clamp stops rounding just beyond 1 from turning acos into NaN, and a point at
            // the origin gets 0 instead of a division by zero. The top maps to 0, the bottom to 1.
            v = len > 0 ? std::acos(std::fmax(-1.0f, std::fmin(1.0f, p.y / len))) / kPi : 0;
            break;
        }
    }
    // Scale comes before offset: u 0.5 with scale 2 and offset 0.25 becomes 1.25.
    u = u * part.uvScale[0] + part.uvOffset[0];
    v = v * part.uvScale[1] + part.uvOffset[1];
}

void Header(CModelData& out, const ModelDescription& desc, uint32_t faces, uint32_t vertices)
{
    CModelHeader& h = out.header;
    std::memcpy(h.magic, ukv1::kMagic, sizeof h.magic);
    h.version = ukv1::kCollisionVersion;
    h.frameCount = static_cast<uint32_t>(desc.frames);
    // Both counts are for a single frame, although the vertex array holds all frames.
    h.faceCount = faces;
    h.vertexCount = vertices;
    h.tagCount = static_cast<uint32_t>(desc.tags.size());
    h.weightsFlag = 0;
}

OrientedBox MakeBox(const BoxDesc& b)
{
    // The rotated unit vectors become the box axes; the half sizes are measured along them and
    // need no rotation.
    const Mat4 r = builder::Rotation(b.rotate);
    OrientedBox box{};
    box.vCenter = D3DXVECTOR3(b.center.x, b.center.y, b.center.z);
    box.fHalfX = b.half.x;
    box.fHalfY = b.half.y;
    box.fHalfZ = b.half.z;
    const Vec3 axes[3] = {builder::Direction(r, {1, 0, 0}), builder::Direction(r, {0, 1, 0}),
                          builder::Direction(r, {0, 0, 1})};
    for (int i = 0; i < 3; ++i)
        box.vAxis[i] = D3DXVECTOR3(axes[i].x, axes[i].y, axes[i].z);
    return box;
}

template <typename T>
void Put(std::vector<uint8_t>& out, const T& value)
{
    // Copies the object's memory as it is, so the layout and byte order of T in memory become
    // those of the file.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

}  // namespace

bool BuildModel(const ModelDescription& desc, CModelData& out, std::string& error)
{
    out.Clear();
    std::vector<ShapeMesh> meshes;
    size_t vertexCount = 0, faceCount = 0;
    for (const PartDesc& part : desc.parts) {
        ShapeMesh mesh;
        if (!BuildShape(part.shape, part.args, mesh, error)) {
            error = "line " + std::to_string(part.line) + ": " + error;
            return false;
        }
        // Must happen before the winding pass below, which overwrites these positions with the
        // placed ones.
        for (ShapeVertex& sv : mesh.vertices)
            MapUv(part, sv.position, sv.normal, sv.u, sv.v);
        vertexCount += mesh.vertices.size();
        faceCount += mesh.triangles.size();
        // A failed shape returns early, so meshes[p] always belongs to desc.parts[p].
        meshes.push_back(std::move(mesh));
    }
    // Indices are stored as uint16_t and count within one frame, so the limit applies to one
    // frame's vertices, not to the total.
    if (vertexCount > ukv1::kMaxVertices) {
        error = "the model has " + std::to_string(vertexCount) + " vertices per frame, at most 65536 fit";
        return false;
    }
    Header(out, desc, static_cast<uint32_t>(faceCount), static_cast<uint32_t>(vertexCount));

    // Frames follow one another: with 100 vertices per frame, vertex 5 of frame 2 is at 205.
    out.vertices.resize(vertexCount * desc.frames);
    for (int f = 0; f < desc.frames; ++f) {
        size_t next = f * vertexCount;
        for (size_t p = 0; p < meshes.size(); ++p) {
            const Mat4 m = desc.parts[p].FrameMatrix(f);
            for (const ShapeVertex& sv : meshes[p].vertices) {
                const Vec3 pos = builder::Point(m, sv.position), n = builder::Normal(m, sv.normal);
                out.vertices[next++] = {pos.x, pos.y, pos.z, n.x, n.y, n.z, sv.u, sv.v};
            }
        }
    }
    // The winding is fixed once from frame 0; every frame shares the index buffer.
    uint32_t base = 0;
    // Winding is judged on placed vertices because a mirroring scale in the base transform or key
    // reverses it. Reading frame 0 here requires desc.frames to be at least 1.
    for (ShapeMesh& mesh : meshes) {
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const VertexPNT1& v = out.vertices[base + i];
            mesh.vertices[i].position = {v.x, v.y, v.z};
            mesh.vertices[i].normal = {v.nx, v.ny, v.nz};
        }
        OrientTriangles(mesh);
        for (const auto& t : mesh.triangles)
            for (uint32_t i : t)
                out.indices.push_back(static_cast<uint16_t>(base + i));
        // Shifts the next part's local indices past the vertices of this one.
        base += static_cast<uint32_t>(mesh.vertices.size());
    }

    for (const TagDesc& tag : desc.tags)
        out.tagNames.push_back(tag.name);
    // Frames are the outer loop, so the matrix of tag t in frame f is at f * tag count + t.
    for (int f = 0; f < desc.frames; ++f)
        for (const TagDesc& tag : desc.tags)
            out.tagMatrices.push_back(tag.FrameMatrix(f));
    for (const SphereDesc& s : desc.spheres)
        out.spheres.push_back({s.center.x, s.center.y, s.center.z, s.radius});
    for (const BoxDesc& b : desc.boxes)
        out.boxes.push_back(MakeBox(b));
    return true;
}

std::vector<uint8_t> WriteModel(const CModelData& model)
{
    std::vector<uint8_t> out;
    Put(out, model.header);
    // The file takes 32-bit indices, so the 16-bit ones are widened.
    for (uint16_t index : model.indices)
        Put(out, static_cast<uint32_t>(index));
    for (const VertexPNT1& v : model.vertices)
        Put(out, v);
    for (const std::string& name : model.tagNames) {
        char field[ukv1::kTagNameSize] = {};
        // The zero-filled field and the limit of one less than its size keep the name terminated;
        // a longer name is cut, and Put writes the whole field.
        std::strncpy(field, name.c_str(), sizeof field - 1);
        Put(out, field);
    }
    for (const D3DXMATRIX& m : model.tagMatrices)
        Put(out, m);
    if (model.header.weightsFlag)
        for (const auto& pairs : model.weights) {
            Put(out, static_cast<uint32_t>(pairs.size()));
            for (const CModelWeight& w : pairs)
                Put(out, w);
        }
    // Both counts come before either list, and earlier versions end without this block.
    if (model.header.version >= ukv1::kCollisionVersion) {
        Put(out, static_cast<uint32_t>(model.spheres.size()));
        Put(out, static_cast<uint32_t>(model.boxes.size()));
        for (const CCollisionSphere& s : model.spheres)
            Put(out, s);
        for (const OrientedBox& b : model.boxes)
            Put(out, b);
    }
    return out;
}
