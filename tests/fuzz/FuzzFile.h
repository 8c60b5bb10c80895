// Fuzz inputs are handed to file readers through one scratch folder per process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "TestFiles.h"

// The key the fuzz targets and their seed files use (of the loader key's length).
inline const char* FuzzKey() { return "fz7-fuzz-only-key-20"; }

// The scratch folder of this process, removed again at exit.
inline std::string FuzzFolder()
{
    static const test_files::TempDir folder;
    return folder.Dir();
}

// Writes the input to FuzzFolder() + name and returns that path.
inline std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = FuzzFolder() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
