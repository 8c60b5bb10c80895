// Read-only file handles and file mappings over POSIX open, fstat and mmap. Files and mappings are kernel
// objects in the handle table, so CloseHandle closes them like events and threads. A mapping holds on to
// its file object, so the descriptor stays open until both handles are closed. A view is a private copy of
// the file's bytes in anonymous mmap memory, read when the view is made, which outlives both handles: a
// file mapped directly faults its reader (SIGBUS) when it shrinks under the view, whereas a copy keeps the
// bytes, as a file with a view keeps its size on Windows. A file already shorter than the view gives none.
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "win32/KernelObject.h"
#include "win32/file.h"
#include "win32/filemap.h"

namespace win32 {
namespace {

constexpr uint64_t kAllocationGranularity = 65536;

class FileObject : public KernelObject {
public:
    explicit FileObject(int descriptor) : m_nDescriptor(descriptor) {}
    ~FileObject() override { close(m_nDescriptor); }
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    int Descriptor() const { return m_nDescriptor; }
    // false when the size cannot be read.
    bool Size(uint64_t& size) const
    {
        struct stat info;
        if (fstat(m_nDescriptor, &info) != 0)
            return false;
        size = static_cast<uint64_t>(info.st_size);
        return true;
    }

private:
    int m_nDescriptor;
};

class MappingObject : public KernelObject {
public:
    MappingObject(std::shared_ptr<FileObject> file, uint64_t size) : m_pFile(std::move(file)), m_Size(size) {}
    const FileObject& File() const { return *m_pFile; }
    uint64_t Size() const { return m_Size; }

private:
    std::shared_ptr<FileObject> m_pFile;
    uint64_t m_Size;
};

// The length of every view by its start address; never destroyed, like the handle table.
struct ViewTable {
    std::mutex mutex;
    std::unordered_map<const void*, size_t> lengths;
};

ViewTable& Views()
{
    static ViewTable* views = new ViewTable;
    return *views;
}

// length bytes of the file from offset in new read-only anonymous memory; null when they cannot all be
// read (the file has become shorter, or a read failed).
void* ReadView(int descriptor, uint64_t offset, size_t length)
{
    void* view = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (view == MAP_FAILED)
        return nullptr;
    size_t done = 0;
    while (done < length) {
        const ssize_t n =
            pread(descriptor, static_cast<char*>(view) + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            munmap(view, length);
            return nullptr;
        }
        done += static_cast<size_t>(n);
    }
    mprotect(view, length, PROT_READ);
    return view;
}

uint64_t Join(DWORD high, DWORD low) { return static_cast<uint64_t>(high) << 32 | low; }

std::string NativePathOf(LPCSTR fileName)
{
    const DWORD needed = GetFullPathNameA(fileName, 0, nullptr, nullptr);
    if (needed == 0)
        return std::string();
    std::string path(needed, '\0');
    const DWORD length = GetFullPathNameA(fileName, needed, &path[0], nullptr);
    path.resize(length < needed ? length : 0);
    return path;
}

}  // namespace
}  // namespace win32

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                          LPSECURITY_ATTRIBUTES /*attributes*/, DWORD creationDisposition, DWORD /*flagsAndAttributes*/,
                          HANDLE /*templateFile*/)
{
    if (!fileName || desiredAccess != GENERIC_READ || creationDisposition != OPEN_EXISTING)
        return INVALID_HANDLE_VALUE;
    const std::string path = win32::NativePathOf(fileName);
    if (path.empty())
        return INVALID_HANDLE_VALUE;
    // Non-blocking, so that opening a FIFO does not wait for a writer; only regular files are kept.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return INVALID_HANDLE_VALUE;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return INVALID_HANDLE_VALUE;
    }
    return win32::RegisterHandle(std::make_shared<win32::FileObject>(descriptor));
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    const auto object = win32::LookupHandleAs<win32::FileObject>(file);
    uint64_t size = 0;
    if (!object || !object->Size(size))
        return INVALID_FILE_SIZE;
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES /*attributes*/, DWORD protect,
                                 DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name)
{
    auto object = win32::LookupHandleAs<win32::FileObject>(file);
    uint64_t fileSize = 0;
    if (!object || protect != PAGE_READONLY || name || !object->Size(fileSize))
        return nullptr;
    const uint64_t maximum = win32::Join(maximumSizeHigh, maximumSizeLow);
    const uint64_t size = maximum ? maximum : fileSize;
    if (size == 0 || size > fileSize)
        return nullptr;
    return win32::RegisterHandle(std::make_shared<win32::MappingObject>(std::move(object), size));
}

LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    const auto object = win32::LookupHandleAs<win32::MappingObject>(mapping);
    const uint64_t offset = win32::Join(offsetHigh, offsetLow);
    if (!object || desiredAccess != FILE_MAP_READ || offset % win32::kAllocationGranularity != 0 ||
        offset >= object->Size())
        return nullptr;
    const uint64_t length = bytes ? bytes : object->Size() - offset;
    if (length > object->Size() - offset)
        return nullptr;
    void* view = win32::ReadView(object->File().Descriptor(), offset, static_cast<size_t>(length));
    if (!view)
        return nullptr;
    win32::ViewTable& views = win32::Views();
    std::lock_guard<std::mutex> lock(views.mutex);
    views.lengths.emplace(view, static_cast<size_t>(length));
    return view;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID address)
{
    win32::ViewTable& views = win32::Views();
    std::lock_guard<std::mutex> lock(views.mutex);
    const auto it = views.lengths.find(address);
    if (!address || it == views.lengths.end())
        return FALSE;
    munmap(const_cast<void*>(address), it->second);
    views.lengths.erase(it);
    return TRUE;
}
