/*
 * Turns the bytes of a UKV1 file into a CModelData, section by section in file order: header,
 * faces, vertices, tags, then the optional weights and collision shapes. The section readers share
 * one cursor that only moves forward, so their call order is the file layout. Counts from the
 * header are checked first and then size the sections behind it. The first reader that fails
 * stores a message and stops the chain, and Parse empties the object, so a caller gets a complete
 * model or none.
 */
#include "engine/render/ModelData.h"

#include "engine/core/Format.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Sequential reader over the file image; every read states its size first and fails past the end.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // m_pos stays at or below m_size, so this cannot wrap. Has compares against the rest instead
    // of adding to m_pos, which could overflow.
    uint64_t Remaining() const { return m_size - m_pos; }
    bool Has(uint64_t bytes) const { return bytes <= Remaining(); }

    bool Read(void* out, size_t bytes)
    {
        if (!Has(bytes))
            return false;
        // An empty vector may pass a null pointer, which memcpy must not get even for zero bytes.
        if (bytes)
            std::memcpy(out, m_data + m_pos, bytes);
        m_pos += bytes;
        return true;
    }
    bool ReadU32(uint32_t& out) { return Read(&out, sizeof out); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

std::string Format(const char* fmt, unsigned long long a, unsigned long long b = 0, unsigned long long c = 0)
{
    return FormatString(fmt, a, b, c);
}

template <typename T>
bool ReadArray(ByteReader& in, std::vector<T>& out, uint64_t count)
{
    // Checking before the resize makes a corrupt count fail here instead of asking for a huge
    // allocation.
    if (!in.Has(count * sizeof(T)))
        return false;
    out.resize(static_cast<size_t>(count));
    return in.Read(out.data(), out.size() * sizeof(T));
}

bool CheckCounts(const CModelHeader& h, std::string& error)
{
    if (h.frameCount == 0 || h.faceCount == 0 || h.vertexCount == 0) {
        error = Format("empty mesh (frames %llu, faces %llu, vertices %llu)", h.frameCount, h.faceCount, h.vertexCount);
        return false;
    }
    // Indices 0 to 65535 fit 16 bits, so 65536 vertices pass and 65537 do not; the narrowing cast
    // in ReadIndices relies on this.
    if (h.vertexCount > ukv1::kMaxVertices) {
        error = Format("%llu vertices per frame, at most %llu can be indexed", h.vertexCount, ukv1::kMaxVertices);
        return false;
    }
    return true;
}

bool ReadIndices(ByteReader& in, CModelData& model, std::string& error)
{
    const CModelHeader& h = model.header;
    std::vector<uint32_t> raw;
    // Widened before the multiplication: 1431655766 faces times 3 would wrap to 2 in 32 bits and
    // pass as a tiny section.
    if (!ReadArray(in, raw, uint64_t(h.faceCount) * 3)) {
        error = Format("file ends inside the %llu faces", h.faceCount);
        return false;
    }
    model.indices.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] >= h.vertexCount) {
            error = Format("face %llu uses vertex %llu of %llu", i / 3, raw[i], h.vertexCount);
            return false;
        }
        model.indices[i] = static_cast<uint16_t>(raw[i]);
    }
    return true;
}

bool ReadTags(ByteReader& in, CModelData& model, std::string& error)
{
    const CModelHeader& h = model.header;
    // The whole name section is checked at once, which bounds the reserve and means the reads in
    // the loop cannot fail.
    if (!in.Has(uint64_t(h.tagCount) * ukv1::kTagNameSize)) {
        error = Format("file ends inside the %llu tag names", h.tagCount);
        return false;
    }
    model.tagNames.reserve(h.tagCount);
    for (uint32_t i = 0; i < h.tagCount; ++i) {
        char name[ukv1::kTagNameSize];
        in.Read(name, sizeof name);
        name[sizeof name - 1] = '\0';  // a name without terminator is cut to 15 characters
        model.tagNames.emplace_back(name);
    }
    if (!ReadArray(in, model.tagMatrices, uint64_t(h.tagCount) * h.frameCount)) {
        error = Format("file ends inside the tag matrices (%llu tags, %llu frames)", h.tagCount, h.frameCount);
        return false;
    }
    return true;
}

bool ReadWeights(ByteReader& in, CModelData& model, std::string& error)
{
    const uint32_t count = model.header.vertexCount;
    model.weights.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t pairs = 0;
        // Each vertex carries its own pair count, so the section's length is known only by walking
        // it; a count of 0 leaves an empty list.
        if (!in.ReadU32(pairs) || !ReadArray(in, model.weights[i], pairs)) {
            error = Format("file ends inside the weights of vertex %llu", i);
            return false;
        }
    }
    return true;
}

bool ReadCollision(ByteReader& in, CModelData& model, std::string& error)
{
    uint32_t spheres = 0, boxes = 0;
    if (!in.ReadU32(spheres) || !in.ReadU32(boxes)) {
        error = "file ends before the collision counts";
        return false;
    }
    if (!ReadArray(in, model.spheres, spheres) || !ReadArray(in, model.boxes, boxes)) {
        error = Format("file ends inside the %llu collision spheres and %llu boxes", spheres, boxes);
        return false;
    }
    return true;
}

bool ParseSections(ByteReader& in, CModelData& model, std::string& error)
{
    CModelHeader& h = model.header;
    if (!in.Read(&h, sizeof h)) {
        error = "file ends inside the header";
        return false;
    }
    if (!CheckCounts(h, error) || !ReadIndices(in, model, error))
        return false;
    if (!ReadArray(in, model.vertices, uint64_t(h.frameCount) * h.vertexCount)) {
        error = Format("file ends inside the vertices (%llu frames of %llu)", h.frameCount, h.vertexCount);
        return false;
    }
    if (!ReadTags(in, model, error))
        return false;
    if (h.weightsFlag && !ReadWeights(in, model, error))
        return false;
    // Versions 0 and 1 end here without shapes and count as read. Bytes left after the last
    // section are ignored.
    return h.version < ukv1::kCollisionVersion || ReadCollision(in, model, error);
}

}  // namespace

bool CModelData::Parse(const uint8_t* data, size_t size, std::string& error)
{
    Clear();
    ByteReader in(data, size);
    if (ParseSections(in, *this, error))
        return true;
    // Sections read before the fault are dropped, so no caller sees indices without their
    // vertices.
    Clear();
    return false;
}

bool CModelData::ParseFile(const char* path, std::string& error)
{
    Clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    // An empty file yields no bytes and fails in Parse with the header message.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read the file";
        return false;
    }
    return Parse(bytes.data(), bytes.size(), error);
}

void CModelData::Clear() { *this = CModelData(); }
