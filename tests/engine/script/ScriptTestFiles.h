// Small files for the script and lab tests, each test in a folder of its own below the working directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A key of the loader key's length, used by these tests only.
inline const char* TestKey() { return "tK3-tests-only-key20"; }

class CTestFolder {
public:
    CTestFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Path = std::filesystem::current_path() / "script_files" /
                 (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }

    // The folder with a trailing slash, as a lab directory is given.
    std::string Dir() const { return m_Path.string() + "/"; }
    std::string Path(const std::string& name) const { return (m_Path / name).string(); }

    std::string Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }
    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }
    std::vector<uint8_t> ReadBytes(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string ReadText(const std::string& name) const
    {
        const std::vector<uint8_t> bytes = ReadBytes(name);
        return std::string(bytes.begin(), bytes.end());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_Path / name); }

private:
    std::filesystem::path m_Path;
};
