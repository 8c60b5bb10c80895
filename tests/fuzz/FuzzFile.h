// Fuzz inputs are handed to file readers through one scratch folder per process. The folder lies on the
// RAM disk where there is one, so that writing, syncing and reading an input costs no disk access.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "TestFiles.h"

// The key the fuzz targets and their seed files use (of the loader key's length).
inline const char* FuzzKey() { return "fz7-fuzz-only-key-20"; }

// /dev/shm when it is a writable folder, else the temporary folder.
inline std::filesystem::path FuzzScratchRoot()
{
    std::error_code error;
    const std::filesystem::path shm("/dev/shm");
    if (std::filesystem::is_directory(shm, error) && access(shm.c_str(), W_OK) == 0)
        return shm;
    return std::filesystem::temp_directory_path();
}

// The scratch folder of this process, removed again at exit.
inline std::string FuzzFolder()
{
    static const test_files::TempDir folder(FuzzScratchRoot());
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
