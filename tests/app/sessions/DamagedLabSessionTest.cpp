// A player starts the program over a game lab that was damaged on disk (cut short, or bytes of its owner
// record flipped): the start screen tells that the lab could not be loaded, and after the player quits
// every file is as it was: the damaged lab is not saved over, the editor's lab and the settings are
// untouched.
#include <filesystem>
#include <string>

#include "PlayerSession.h"
#include "TestFiles.h"
#include "game/Game.h"

namespace sessions {
namespace {

const char* const kGameLab = "data/labs/nolt.kvl";
const char* const kEditorLab = "data/labs/Mein Labor.kvl";
const char* const kSettings = "scripts/config/config.vsc";
const char* const kLabList = "scripts/config/labs.vsc";
// Where the lab's owner record lies in the file: three records (count, reserved area, best score) of the
// field and the key's length before it, then the owner block and the key.
const size_t kOwnerRecord = (4 + 20) + (80 + 20) + (4 + 20);
const size_t kOwnerRecordLength = 64 + 20;

struct Damage {
    const char* name;
    void (*apply)(std::string& bytes);
    const char* message;  // the key of the text the start screen's message holds
};

const Damage kDamages[] = {
    {"cut", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }, "could_not_be_load"},
    {"flipped",
     [](std::string& bytes) {
         for (size_t i = kOwnerRecord; i < kOwnerRecord + kOwnerRecordLength && i < bytes.size(); ++i)
             bytes[i] = static_cast<char>(~bytes[i]);
     },
     "could_not_be_load"},
};

class DamagedLabSession : public PlayerSession, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedLabSession, TheLabIsRefusedWithAMessageAndNoFileChanges)
{
    const Damage& damage = GetParam();
    // A first run as a player's first start writes the settings.
    Quit();
    ASSERT_EQ(Play(), 0);
    const std::string settings = test_files::Read(Path(kSettings));
    const std::string labList = test_files::Read(Path(kLabList));
    const std::string editorLab = test_files::Read(Path(kEditorLab));
    std::string gameLab = test_files::Read(Path(kGameLab));
    ASSERT_FALSE(settings.empty());
    ASSERT_FALSE(editorLab.empty());
    ASSERT_GT(gameLab.size(), kOwnerRecord + kOwnerRecordLength);
    damage.apply(gameLab);
    test_files::Write(Path(kGameLab), gameLab);

    WaitForMessage(damage.message);
    MoveTo(Pixel(900, 740));
    Wait(5);
    // The message line at the top left.
    ShotMatches(std::string("damaged_lab_") + damage.name, [](WatchedApp&) { return RECT{0, 8, 320, 40}; });
    Quit();
    EXPECT_EQ(Play(), 0);

    EXPECT_EQ(test_files::Read(Path(kGameLab)), gameLab) << "the damaged lab was saved over";
    EXPECT_EQ(test_files::Read(Path(kEditorLab)), editorLab);
    EXPECT_EQ(test_files::Read(Path(kSettings)), settings);
    EXPECT_EQ(test_files::Read(Path(kLabList)), labList);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedLabSession, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sessions
