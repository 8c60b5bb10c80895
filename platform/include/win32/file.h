// Files: directory listing, drives and full paths.
//
// Drives: the layer offers two fixed drives, "C:" for the file system root and "H:" for the user's home
// folder. A path that begins with a drive ("C:/usr", "H:" or "H:/labs/x.kve") names the folder below that
// root; GetFullPathNameA turns such a path (or a relative one) into the native absolute path that the C
// library's fopen opens.
#pragma once

#include "win32/types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
#define DRIVE_REMOTE 4u
#define DRIVE_CDROM 5u
#define DRIVE_RAMDISK 6u

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

// A pattern is a folder, "/" and a name that may hold '*' and '?' (matched without regard to case;
// "*.*" matches every name); a pattern without wildcards finds that one path. Entries come sorted by
// name; a drive's root lists no "." and "..". INVALID_HANDLE_VALUE when nothing matches.
HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// FALSE when no more entries are left.
BOOL WINAPI FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
BOOL WINAPI FindClose(HANDLE search);

// Bit 0 for A: and so on.
DWORD WINAPI GetLogicalDrives();
UINT WINAPI GetDriveTypeA(LPCSTR root);
BOOL WINAPI GetVolumeInformationA(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serialNumber,
                                  LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName,
                                  DWORD fileSystemNameSize);

// The native absolute path of path (drive paths translated, relative paths taken from the working folder).
// Returns its length, or the size needed (with the NUL) when the buffer is too small; filePart, when given,
// points at the last component inside the buffer.
DWORD WINAPI GetFullPathNameA(LPCSTR path, DWORD bufferSize, LPSTR buffer, LPSTR* filePart);

// The working folder as a native absolute path: its length without the terminator, or the size needed
// (with the terminator) when the buffer is too small, which is then left as it was; 0 on failure.
DWORD WINAPI GetCurrentDirectoryA(DWORD bufferSize, LPSTR buffer);

#define WIN32_FIND_DATA WIN32_FIND_DATAA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetDriveType GetDriveTypeA
#define GetVolumeInformation GetVolumeInformationA
#define GetFullPathName GetFullPathNameA
#define GetCurrentDirectory GetCurrentDirectoryA

// Opening files: read-only opens of existing regular files (GENERIC_READ with OPEN_EXISTING); the share
// mode is accepted but not enforced. Drive paths are translated as by GetFullPathNameA. The handle is a
// kernel object: CloseHandle closes it. INVALID_HANDLE_VALUE when the file cannot be opened.
#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x00000001u
#define OPEN_EXISTING 3u
#define INVALID_FILE_SIZE 0xFFFFFFFFu

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                          DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// The low 32 bits of the file's size (the high ones through sizeHigh when given); INVALID_FILE_SIZE for a
// handle that is no open file.
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh);

#define CreateFile CreateFileA
