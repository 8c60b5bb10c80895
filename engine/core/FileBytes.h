// Reading a whole file as it is on disk.
#pragma once

#include <string>

// Appends every byte of the file to bytes; false when the file cannot be opened or a read fails.
bool ReadFileBytes(const char* path, std::string& bytes);
