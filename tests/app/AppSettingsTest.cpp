// The game's settings: every key of "Config" and "Labs" with its default, stored values truncated and
// clamped to their ranges, texts cut to their fields, and the files written back only after a complete
// start-up, each whole or not at all.
#include "game/GameTree.h"

#include <filesystem>
#include <string>
#include <utility>

namespace {

using game_tree::GameTreeTest;

// Runs the application in the tree until its first message: the quit posted before the run.
int RunOnce(CQORApp& app)
{
    PostQuitMessage(0);
    // The exit code alone does not tell whether start-up completed: a missing shader script also
    // ends with 0, so tests ask IsStartedUp or compare the files as well.
    return app.Run(nullptr, "ab123456", "");
}

// The body brings its own line ends; keys left out of it are missing settings to the reader.
std::string Config(const std::string& body) { return std::string(game_tree::kValueHeader) + "[Config]\r\n" + body; }

TEST_F(GameTreeTest, MissingSettingsGiveTheDefaultsAndTheExitWritesEveryKey)
{
    EXPECT_EQ(RunOnce(App()), 0);
    EXPECT_TRUE(App().IsStartedUp());
    const std::string config = Read("scripts/config/config.vsc");
    // These are substring searches, so "Music = 1" would also match "Music = 1.000000": the values
    // are checked, not the number format.
    for (const char* line :
         {"TextureQuality = 0", "TextureFilter = 1", "Shadows = 0", "SoftwareCursor = 1", "SoundFX = 1",
          "SoundFXVol = 0", "Speech = 1", "SpeechVol = 0", "Music = 1", "MusicGameVol = 0", "MusicCDVol = 0",
          "MusicCDOrder = 0", "CommentFrequency = 100", "Professor = 1", "ToolTips = 1", "UserName = \"USER\""})
        EXPECT_NE(config.find(line), std::string::npos) << line;
    // The default folder is an absolute path under the working directory, so the expected text is
    // built at run time.
    const std::string folder = (std::filesystem::current_path() / "data/experiments").string();
    EXPECT_NE(config.find("IEPath = \"" + folder + "\""), std::string::npos) << config;
    const std::string labs = Read("scripts/config/labs.vsc");
    EXPECT_NE(labs.find("LabNameGame = \"nolt\""), std::string::npos);
    EXPECT_NE(labs.find("LabNameEditor = \"Mein Labor\""), std::string::npos);
    // The owner block took the setting.
    EXPECT_STREQ(App().m_pGame->m_OwnerUser.szUserName, "USER");
}

TEST_F(GameTreeTest, StoredNumbersAreTruncatedAndClampedToTheirRanges)
{
    struct Case {
        const char* stored;
        const char* key;
        double expected;
    };
    // Fractions are cut toward zero, so -5000.9 gives -5000 and not -5001. Volumes run from -10000
    // to 0, which makes 500 come out as 0. The two 1e20 rows lie beyond a 32-bit integer and must
    // stop at its limits; a plain C++ cast of such a value is undefined.
    const Case cases[] = {
        {"Music = -1", "Music", 0},
        {"Music = 7", "Music", 4},
        {"Music = 2.7", "Music", 2},
        {"TextureFilter = -3", "TextureFilter", 0},
        {"TextureQuality = 9", "TextureQuality", 1},
        {"SoundFXVol = 500", "SoundFXVol", 0},
        {"SpeechVol = -20000", "SpeechVol", -10000},
        {"MusicCDVol = -5000.9", "MusicCDVol", -5000},
        {"CommentFrequency = 150", "CommentFrequency", 100},
        {"CommentFrequency = -1", "CommentFrequency", 0},
        {"MusicCDOrder = -4", "MusicCDOrder", 0},
        {"Shadows = 2.7", "Shadows", 2},
        {"Shadows = 1e20", "Shadows", 2147483647.0},
        {"ToolTips = -1e20", "ToolTips", -2147483648.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Restart();
        Write("scripts/config/config.vsc", Config(std::string(c.stored) + "\r\n"));
        ASSERT_EQ(App().ReadConfig(), 0);
        const std::string key = c.key;
        CQORApp& a = App();
        // double holds both 32-bit limits exactly, so one comparison serves all the fields; a
        // float would round 2147483647.
        const std::pair<const char*, double> fields[] = {
            {"Music", a.Music},
            {"TextureFilter", a.TextureFilter},
            {"TextureQuality", a.TextureQuality},
            {"MusicCDOrder", a.MusicCDOrder},
            {"SoundFXVol", a.SoundFXVol},
            {"SpeechVol", a.SpeechVol},
            {"MusicCDVol", a.MusicCDVol},
            {"Shadows", a.Shadows},
            {"ToolTips", a.ToolTips},
            {"CommentFrequency", a.CommentFrequency},
        };
        // No row expects -1, so a key that is missing from the table above fails its case instead
        // of passing unnoticed.
        double value = -1.0;
        for (const auto& field : fields)
            if (key == field.first)
                value = field.second;
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(GameTreeTest, TextsAreCutToTheirFieldsAndAnEmptyFolderTakesTheDefault)
{
    // Each text is longer than its field. The kept lengths 511, 63 and 127 leave room for the
    // terminating zero, which makes 512, 64 and 128 characters.
    const std::string longName(100, 'u');
    const std::string longPath(600, 'p');
    const std::string longLab(200, 'l');
    Write("scripts/config/config.vsc", Config("IEPath = \"" + longPath + "\"\r\nUserName = \"" + longName + "\"\r\n"));
    Write("scripts/config/labs.vsc", std::string(game_tree::kValueHeader) + "[Labs]\r\nLabNameGame = \"" + longLab +
                                         "\"\r\nLabNameEditor = \"../../elsewhere\"\r\n");
    ASSERT_EQ(App().ReadConfig(), 0);
    ASSERT_EQ(App().ReadLabs(), 0);
    EXPECT_EQ(std::string(App().IEPath), std::string(511, 'p'));
    EXPECT_EQ(std::string(App().UserName), std::string(63, 'u'));
    EXPECT_EQ(std::string(App().LabNameGame), std::string(127, 'l'));
    // A lab name that would leave the lab folder is kept as set, and refused where it becomes a path.
    EXPECT_STREQ(App().LabNameEditor, "../../elsewhere");
    EXPECT_EQ(App().m_pGame->SaveEditorLab(), 0u);
    EXPECT_FALSE(std::filesystem::exists("../elsewhere.kvl"));
    // The application above still holds the 511-character path, so the default is tested after a
    // restart.
    Restart();
    Write("scripts/config/config.vsc", Config("IEPath = \"\"\r\n"));
    ASSERT_EQ(App().ReadConfig(), 0);
    EXPECT_EQ(std::string(App().IEPath), (std::filesystem::current_path() / "data/experiments").string());
}

TEST_F(GameTreeTest, AStartUpThatDidNotCompleteSavesNothing)
{
    // Both values differ from the defaults 1 and 0 and the other keys are left out, so a save of
    // defaults or of the full key list would change the text.
    const std::string config = Config("Music = 3\r\nSoundFXVol = -200\r\n");
    Write("scripts/config/config.vsc", config);
    std::filesystem::remove("scripts/elements/elements.fsc");
    const std::string display = Read("scripts/config/3dinit.vsc");
    EXPECT_EQ(RunOnce(App()), CQORGame::kExitElementsMissing);
    EXPECT_FALSE(App().IsStartedUp());
    EXPECT_EQ(Read("scripts/config/config.vsc"), config);
    EXPECT_EQ(Read("scripts/config/3dinit.vsc"), display);
    // The labs file may exist without counting as saved; only a LabNameGame key in it shows that
    // settings were written.
    EXPECT_FALSE(std::filesystem::exists("scripts/config/labs.vsc") &&
                 Read("scripts/config/labs.vsc").find("LabNameGame") != std::string::npos);
    // A default-constructed directory_iterator is the end iterator, so equality means that the lab
    // folder is empty.
    EXPECT_TRUE(std::filesystem::directory_iterator("data/labs") == std::filesystem::directory_iterator());
    // A start-up step that fails after the settings were read writes nothing either.
    Restart();
    // Unlike the missing element script, this failure still exits with 0, so the unchanged file is
    // the evidence that nothing was saved.
    std::filesystem::remove("scripts/shaders/shaders.shd");
    EXPECT_EQ(RunOnce(App()), 0);
    EXPECT_EQ(Read("scripts/config/config.vsc"), config);
}

TEST_F(GameTreeTest, AConfigFileThatCannotBeWrittenLeavesTheLabsFileAndFailsTheExit)
{
    const std::string labs = std::string(game_tree::kValueHeader) + "[Labs]\r\nLabNameGame = \"mine\"\r\n";
    Write("scripts/config/labs.vsc", labs);
    // A directory under the file's name makes the write fail without depending on access rights.
    // The labs file holds only one of its two keys, so a save that went on to it would show as a
    // changed text.
    std::filesystem::create_directory("scripts/config/config.vsc");
    EXPECT_EQ(RunOnce(App()), static_cast<int>(E_FAIL));
    EXPECT_EQ(Read("scripts/config/labs.vsc"), labs);
    EXPECT_TRUE(std::filesystem::is_directory("scripts/config/config.vsc"));
}

TEST_F(GameTreeTest, SavingTwiceWritesTheSameFiles)
{
    EXPECT_EQ(RunOnce(App()), 0);
    const std::string config = Read("scripts/config/config.vsc");
    const std::string labs = Read("scripts/config/labs.vsc");
    // Saves again from the same application without reading the files back, so a difference would
    // come from the saving itself, such as a key appended twice.
    EXPECT_EQ(App().SaveConfig(), 0);
    EXPECT_EQ(Read("scripts/config/config.vsc"), config);
    EXPECT_EQ(Read("scripts/config/labs.vsc"), labs);
}

}  // namespace
