/*
 * Appends the file in chunks until fread gives 0, then lets ferror tell the end from a failure;
 * bytes read before a failure stay appended.
 */
#include "engine/core/FileBytes.h"

#include <cstdio>

bool ReadFileBytes(const char* path, std::string& bytes)
{
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}
