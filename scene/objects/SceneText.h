// Small text helpers of the scene classes: bounded name copies and the lines of the scene-script
// writer.
#pragma once

#include <cstddef>
#include <string>

namespace scenetext {

// Copies name into a fixed field of size bytes, cut to size - 1 characters and terminated.
void CopyName(char* field, size_t size, const char* name);

// Appends one formatted line (cut to 511 characters) at indent: tab characters, the line, CR LF.
void Line(std::string& text, int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A vector as the writer prints it: three components joined by ", ", each "%.0f" when it equals its
// floor, else "%.5f".
std::string VecText(float x, float y, float z);
template <class V>
std::string Vec(const V& v)
{
    return VecText(v.x, v.y, v.z);
}

}  // namespace scenetext
