// Fuzz inputs are handed to file readers through one scratch file per process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

// The key the fuzz targets and their seed files use (of the loader key's length).
inline const char* FuzzKey() { return "fz7-fuzz-only-key-20"; }

// A folder of this process, removed again at exit.
inline std::string FuzzFolder()
{
    static const struct Folder {
        Folder()
            : path(std::filesystem::temp_directory_path() /
                   ("nolt_fuzz_" + std::to_string(static_cast<long>(getpid()))))
        {
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    } folder;
    return folder.path.string() + "/";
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
