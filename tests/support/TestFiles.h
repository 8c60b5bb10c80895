// The scratch folder of the tests and whole-file reads and writes: TempDir (a new empty folder, removed at the
// end), WorkingFolder (a TempDir that is the working directory while it lives), Read, Write, ContentPath.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace test_files {

inline std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file of the game's shipped content (content/ in the source tree), by its path in the game tree.
inline std::string ContentPath(const std::string& name)
{
    return (std::filesystem::path(NOLT_FIXTURES).parent_path().parent_path() / "content" / name).string();
}

// A new empty folder below the system's temporary folder (or a given one), removed with everything in it at
// the end.
class TempDir {
public:
    // Below root when one is given (the fuzz targets take the RAM disk).
    explicit TempDir(const std::filesystem::path& root = std::filesystem::temp_directory_path())
    {
        std::string pattern = (root / "nolt-test-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        m_Path = made ? made : pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return (m_Path / name).string(); }
    const std::filesystem::path& Path() const { return m_Path; }
    std::string Path(const std::string& name) const { return (m_Path / name).string(); }
    // The folder with a trailing slash, as a lab directory is given.
    std::string Dir() const { return m_Path.string() + "/"; }

    // Whole files in the folder, by name; each writer returns the file's path.
    std::string Write(const std::string& name, const std::string& content) const
    {
        test_files::Write(Path(name), content);
        return Path(name);
    }
    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string ReadText(const std::string& name) const { return Read(Path(name)); }
    std::vector<uint8_t> ReadBytes(const std::string& name) const
    {
        const std::string text = ReadText(name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_Path / name); }

private:
    std::filesystem::path m_Path;
};

// A scratch folder, with the given subfolders, that is the process's working directory while it lives; the
// directory before comes back first, then the folder is removed.
class WorkingFolder : public TempDir {
public:
    WorkingFolder(std::initializer_list<const char*> subfolders = {}) : m_Previous(std::filesystem::current_path())
    {
        for (const char* folder : subfolders)
            std::filesystem::create_directories(Path() / folder);
        std::filesystem::current_path(Path());
    }
    ~WorkingFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_Previous, ignored);
    }

private:
    std::filesystem::path m_Previous;
};

}  // namespace test_files
