// Memory-mapped files: read-only mappings of files opened by CreateFileA, and views of them.
//
// A mapping keeps its file open after the file's handle is closed; a view stays readable after the
// mapping's handle is closed, until UnmapViewOfFile. CloseHandle closes a mapping handle.
#pragma once

#include "win32/types.h"

#define PAGE_READONLY 0x02u
#define FILE_MAP_READ 0x0004u

// Only unnamed PAGE_READONLY mappings of a file. A maximum size of 0 maps the whole file; a size beyond
// the file fails, and so does an empty file (there is nothing to map). NULL on failure.
HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                                 DWORD maximumSizeLow, LPCSTR name);
// A FILE_MAP_READ view from the offset (a multiple of 65,536) of bytes bytes, 0 for the rest of the
// mapping. NULL when the view does not lie inside the mapping.
LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
// FALSE when address is not the start of a view.
BOOL WINAPI UnmapViewOfFile(LPCVOID address);

#define CreateFileMapping CreateFileMappingA
