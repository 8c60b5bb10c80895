// Directory listing, the two drives and full paths over the C library and POSIX.

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Letters are stored in upper case, which DriveOf relies on when it folds its input.
struct Drive {
    char letter;
    const char* label;
};
const Drive kDrives[] = {{'C', "System"}, {'H', "Home"}};

// An unset or empty HOME becomes "/", so the result is never empty and NativePath may call back()
// on it.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string DriveRoot(char letter) { return letter == 'H' ? HomeFolder() : "/"; }

const Drive* DriveOf(const char* path)
{
    if (!path || !path[0] || path[1] != ':')
        return nullptr;
    // Clearing bit 0x20 folds 'c' (0x63) to 'C' (0x43), so either case finds the drive.
    char letter = static_cast<char>(path[0] & ~0x20);
    for (const Drive& drive : kDrives)
        if (drive.letter == letter)
            return &drive;
    return nullptr;
}

// The native path of a path that may begin with a drive; 'isDriveRoot' tells whether it names a drive's
// root itself.
std::string NativePath(const char* path, bool* isDriveRoot = nullptr)
{
    const Drive* drive = DriveOf(path);
    if (isDriveRoot)
        *isDriveRoot = false;
    // A path without a drive comes back with its backslashes intact; ListFolder converts them
    // before the call, GetFullPathNameA after it.
    if (!drive)
        return path ? path : "";
    std::string rest(path + 2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // "C:" and "C:\" both count as the root, because nothing but slashes follows the colon.
    if (isDriveRoot)
        *isDriveRoot = rest.find_first_not_of('/') == std::string::npos;
    std::string root = DriveRoot(drive->letter);
    if (rest.empty() || rest == "/")
        return root;
    // Joins with exactly one slash at the seam: with HOME as /home/u, "H:\a" and "H:a" both give
    // /home/u/a, and "C:\a" gives /a because the root's own slash is dropped.
    return (root.back() == '/' ? root.substr(0, root.size() - 1) : root) + (rest[0] == '/' ? "" : "/") + rest;
}

// Second 0 of 1970 becomes 116444736000000000 ticks, split into a low and a high half.
FILETIME FileTimeOf(time_t seconds)
{
    // 100-nanosecond steps since 1601-01-01.
    uint64_t ticks = (static_cast<uint64_t>(seconds) + 11644473600ull) * 10000000ull;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool Describe(const std::string& nativePath, const std::string& name, WIN32_FIND_DATAA& data)
{
    struct stat info;
    // stat follows symbolic links: a link to a folder is described as a folder, and a dangling
    // link fails and is left out of the listing.
    if (stat(nativePath.c_str(), &info) != 0)
        return false;
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    if (name.size() > 1 && name[0] == '.' && name != "..")
        data.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    // Read-only means that this process may not write the entry, whatever its mode bits say for
    // others.
    if (access(nativePath.c_str(), W_OK) != 0)
        data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    // A file of 5 GiB (5368709120 bytes) is stored as high 1, low 1073741824.
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    data.ftCreationTime = FileTimeOf(info.st_ctime);
    data.ftLastAccessTime = FileTimeOf(info.st_atime);
    data.ftLastWriteTime = FileTimeOf(info.st_mtime);
    // A longer name is cut to MAX_PATH - 1 characters; the memset above supplies the terminator
    // that strncpy then leaves out.
    std::strncpy(data.cFileName, name.c_str(), MAX_PATH - 1);
    return true;
}

// The object behind a find handle: the whole listing is taken when the search starts, so later
// changes in the folder do not show. FindClose frees it.
struct Search {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

// readdir promises no order, so entries are sorted without regard to case; the strcmp tie-break
// gives "a" and "A" a fixed order too.
bool NameOrder(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b)
{
    int folded = strcasecmp(a.cFileName, b.cFileName);
    return folded != 0 ? folded < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
}

void ListFolder(const char* pattern, Search& search)
{
    std::string text(pattern);
    std::replace(text.begin(), text.end(), '\\', '/');
    size_t slash = text.rfind('/');
    std::string folder = slash == std::string::npos ? "." : text.substr(0, slash);
    std::string mask = slash == std::string::npos ? text : text.substr(slash + 1);
    // To fnmatch, "*.*" demands a dot, while in Win32 it also matches names such as "Makefile".
    if (mask == "*.*")
        mask = "*";
    bool driveRoot = false;
    std::string native = folder.empty() ? "/" : NativePath(folder.c_str(), &driveRoot);
    if (folder.empty())
        driveRoot = true;
    DIR* dir = opendir(native.c_str());
    // A folder that cannot be opened leaves the entries empty, which FindFirstFileA reports as a
    // failed search.
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (driveRoot && (name == "." || name == ".."))
            continue;
        if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        WIN32_FIND_DATAA data;
        if (Describe((native == "/" ? "" : native) + "/" + name, name, data))
            search.entries.push_back(data);
    }
    closedir(dir);
    std::sort(search.entries.begin(), search.entries.end(), NameOrder);
}

}  // namespace

HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !*pattern || !data)
        return INVALID_HANDLE_VALUE;
    Search* search = new Search;
    if (std::strpbrk(pattern, "*?")) {
        ListFolder(pattern, *search);
    } else {
        bool driveRoot = false;
        std::string native = NativePath(pattern, &driveRoot);
        size_t slash = native.find_last_of('/');
        // A drive root takes its name from the pattern ("C:"), since the native "/" has nothing
        // after its last slash.
        std::string name = driveRoot                    ? std::string(pattern, 2)
                           : slash == std::string::npos ? native
                                                        : native.substr(slash + 1);
        WIN32_FIND_DATAA found;
        if (!name.empty() && Describe(native, name, found))
            search->entries.push_back(found);
    }
    // No match means no handle, so the caller has nothing to close.
    if (search->entries.empty()) {
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    *data = search->entries[search->next++];
    return static_cast<HANDLE>(search);
}

BOOL WINAPI FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data)
{
    Search* search = static_cast<Search*>(handle);
    // The end of the listing returns FALSE but keeps the search alive until FindClose.
    if (!search || handle == INVALID_HANDLE_VALUE || !data || search->next >= search->entries.size())
        return FALSE;
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    // The handle is the Search pointer itself, so it must not be used or closed again after this.
    delete static_cast<Search*>(handle);
    return TRUE;
}

// Bit 0 is A, so C (bit 2) and H (bit 7) give 0x84.
DWORD WINAPI GetLogicalDrives()
{
    DWORD mask = 0;
    for (const Drive& drive : kDrives)
        mask |= 1u << (drive.letter - 'A');
    return mask;
}

// Only the form of the path counts: "C:\" is a fixed drive, "C:\x" is not a root, and the disk is
// not consulted.
UINT WINAPI GetDriveTypeA(LPCSTR root)
{
    bool isRoot = false;
    if (!DriveOf(root))
        return DRIVE_NO_ROOT_DIR;
    NativePath(root, &isRoot);
    return isRoot ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}

BOOL WINAPI GetVolumeInformationA(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serialNumber,
                                  LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName,
                                  DWORD fileSystemNameSize)
{
    const Drive* drive = DriveOf(root);
    if (!drive || GetDriveTypeA(root) != DRIVE_FIXED)
        return FALSE;
    auto copy = [](LPSTR out, DWORD size, const char* text) {
        if (out && size) {
            // strncpy adds no terminator when it cuts, hence the explicit zero: "System" in a
            // buffer of 4 becomes "Sys".
            std::strncpy(out, text, size - 1);
            out[size - 1] = '\0';
        }
    };
    copy(volumeName, volumeNameSize, drive->label);
    copy(fileSystemName, fileSystemNameSize, "POSIX");
    if (serialNumber)
        *serialNumber = static_cast<DWORD>(drive->letter);
    if (maxComponentLength)
        *maxComponentLength = 255;
    if (fileSystemFlags)
        *fileSystemFlags = 0;
    return TRUE;
}

DWORD WINAPI GetFullPathNameA(LPCSTR path, DWORD bufferSize, LPSTR buffer, LPSTR* filePart)
{
    if (!path || !*path)
        return 0;
    std::string full = NativePath(path);
    std::replace(full.begin(), full.end(), '\\', '/');
    if (full[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            return 0;
        full = std::string(cwd) + (std::strcmp(cwd, "/") == 0 ? "" : "/") + full;
    }
    // Too small a buffer returns the size needed with the terminator, success the length without
    // it: for "/a/b", a size of 4 returns 5 and a size of 5 returns 4.
    if (full.size() + 1 > bufferSize || !buffer)
        return static_cast<DWORD>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart) {
        // A path that ends in a slash has no file part and yields null.
        size_t slash = full.rfind('/');
        *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
    }
    return static_cast<DWORD>(full.size());
}

DWORD WINAPI GetCurrentDirectoryA(DWORD bufferSize, LPSTR buffer)
{
    std::vector<char> cwd(4096);
    while (!getcwd(cwd.data(), cwd.size())) {
        // Only ERANGE is worth a retry; the buffer doubles from 4096 bytes up to 1 MiB, then the
        // call gives up with 0.
        if (errno != ERANGE || cwd.size() >= (1u << 20))
            return 0;
        cwd.resize(cwd.size() * 2);
    }
    const size_t length = std::strlen(cwd.data());
    if (!buffer || length + 1 > bufferSize)
        return static_cast<DWORD>(length + 1);
    std::memcpy(buffer, cwd.data(), length + 1);
    return static_cast<DWORD>(length);
}
