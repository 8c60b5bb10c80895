/*
 * Copies names into fixed buffers and builds scene-script text by appending to the caller's
 * string, so successive calls yield the lines in order.
 */
#include "scene/objects/SceneText.h"

#include "engine/core/Format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/script/ScriptFile.h"

namespace scenetext {

void CopyName(char* field, size_t size, const char* name)
{
    // A field of zero bytes has no room even for the terminator, and size - 1 below would wrap
    // around.
    if (size == 0)
        return;
    if (!name)
        name = "";
    size_t length = std::strlen(name);
    if (length >= size)
        length = size - 1;
    std::memcpy(field, name, length);
    field[length] = '\0';
}

void Line(std::string& text, int indent, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string line = FormatStringV(format, args);
    va_end(args);
    if (indent > 0)
        text.append(static_cast<size_t>(indent), '\t');
    text += line;
    text += "\r\n";
}

std::string VecText(float x, float y, float z)
{
    char out[256];
    float v[3] = {x, y, z};
    CScriptFile::VectorToText(out, v);
    return out;
}

}  // namespace scenetext
