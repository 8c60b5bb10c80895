// The shipped sound-effect script against the sound builder's descriptions: every effect names a file the
// build makes, 3D effects use mono files (3D buffers are mono), and every type is one the handler knows.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/script/ValueScript.h"

namespace {

const std::filesystem::path kRoot = std::filesystem::path(NOLT_FIXTURES).parent_path().parent_path();

// Path of every sound the builder writes (synthesised or spoken), with its channel count.
std::map<std::string, int> BuiltSounds()
{
    std::map<std::string, int> sounds;
    std::ifstream in(kRoot / "tools/soundbuilder/sounds.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, path, word;
        if (!(words >> kind >> path) || (kind != "sound" && kind != "voice"))
            continue;
        int channels = 1;
        while (words >> word)
            if (word.rfind("channels=", 0) == 0)
                channels = std::stoi(word.substr(9));
        sounds[path] = channels;
    }
    return sounds;
}

TEST(SoundContent, EveryEffectNamesABuiltFileOfTheRightKind)
{
    const std::map<std::string, int> built = BuiltSounds();
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(built.count("data/music/theme01.ogg"));
    EXPECT_TRUE(built.count("data/sounds/result_00/00.ogg"));

    CPointerList sections(16);
    CValueScript::LoadAll(test_files::ContentPath("scripts/sound/soundfx.vsc").c_str(), &sections);
    ASSERT_GT(sections.GetCount(), 0);
    for (POSITION pos = sections.GetHeadPosition(); pos;) {
        auto* section = static_cast<CValueScript*>(sections.GetNext(pos));
        SCOPED_TRACE(section->GetName().GetBuffer());
        const std::string type = section->GetString("Type", "").Text();
        const std::string file = section->GetString("File", "").Text();
        EXPECT_TRUE(type == "NOLTSOUND_SOUND_2D" || type == "NOLTSOUND_SOUND_3D" || type == "NOLTSOUND_MUSIC");
        const auto it = built.find(file);
        ASSERT_NE(it, built.end()) << file;
        if (type == "NOLTSOUND_SOUND_3D") {
            EXPECT_EQ(it->second, 1) << file;
        }
        EXPECT_EQ(file.substr(file.size() - 4), type == "NOLTSOUND_MUSIC" ? ".ogg" : ".wav");
        delete section;
    }
}

}  // namespace
