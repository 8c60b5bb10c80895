// Labs and experiments through the real lab store in a scratch game tree: loading with the format check,
// saving with the right owner block, refusals that change nothing (missing, damaged, other format, names
// outside the lab folder), export and import of single experiments, the lists and the level-text tools.
#include "game/GameTree.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/ByteOrder.h"
#include "engine/gui/NoltListBox.h"
#include "game/MessageList.h"

namespace {

using game_tree::GameTreeTest;

// Writes experiments into lab files (.kvl) and single-experiment files (.kve), then checks what
// the game loads, refuses, lists and reports. LevelStream builds an experiment's bytes, LabTest
// puts them into the running game's lab, and results are read back from that lab, from the files
// on disk and from the message list. The game has to be started through G() or WriteGameLab before
// Lab() is used, since the lab belongs to the game object. Tests empty the lab between saving and
// loading, so what they find afterwards can only have come from disk.
const uint32_t kOwnerSize = sizeof(CLabOwnerBlock);

// A level stream: scene text, connection table and level text, each with its length, and two values.
std::string LevelStream(const std::string& scene, const std::string& text)
{
    std::string bytes;
    auto put = [&](uint32_t value) {
        uint8_t field[4];
        PutUint32(field, value);
        bytes.append(reinterpret_cast<const char*>(field), 4);
    };
    put(static_cast<uint32_t>(scene.size()));
    bytes += scene;
    put(3);
    bytes += "abc";
    // The stored length counts the terminating zero that is appended after the text.
    // LevelStream("scene1", "text one") therefore holds 4+6, 4+3 and 4+9 bytes for the three
    // blocks and 8 for the two values, 38 in all.
    put(static_cast<uint32_t>(text.size() + 1));
    bytes += text;
    bytes += '\0';
    put(7);
    put(9);
    return bytes;
}

class LabTest : public GameTreeTest {
protected:
    CQORGame& G() { return InitGame(); }
    CLab& Lab() { return *Game().m_pLab; }
    // The returned pointer is the one GetExperiment later hands out, so tests can check by
    // identity that an experiment was kept. The unlocked value goes into the chunk's flag, which
    // the lists of unlocked experiments go by.
    CMemoryChunk* AddExperiment(const char* name, const std::string& data, uint8_t unlocked = 0)
    {
        CMemoryChunk* e = Lab().AddExperiment(name);
        e->Write(data.data(), static_cast<uint32_t>(data.size()));
        e->SetFlag(unlocked);
        return e;
    }
    // Writes the game lab file "data/labs/game.kvl" with two experiments and the given format.
    void WriteGameLab(const char* format)
    {
        G();
        AddExperiment("first", LevelStream("scene1", "text one"), 1);
        AddExperiment("second", LevelStream("scene2", "text two"));
        // The format text is part of the owner block, so a lab of another format differs from a
        // good one only here; the experiments are written the same way.
        Game().m_OwnerLab.Set("Maker", "V1.12", format);
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_GT(Game().SaveGameLab(), 0);
        // Empties the lab in memory while the file stays, so a later count above zero proves that
        // a load took place.
        Lab().Clear();
    }
    // Texts come in list order, and the tests take the last one as the latest message. A null list
    // gives an empty vector.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> texts;
        CMessageList* list = Game().GetMessageList();
        for (int32_t i = 0; list && i < list->GetCount(); ++i)
            texts.push_back(list->GetAt(i)->pText);
        return texts;
    }
    static std::vector<std::string> Items(CNoltListBox& list)
    {
        std::vector<std::string> texts;
        // GetNext returns the current item and moves pos on; pos becomes null after the last item,
        // and an empty list starts with null.
        for (POSITION pos = list.GetItems().GetHeadPosition(); pos;)
            texts.push_back(list.GetItems().GetNext(pos).text.GetBuffer());
        return texts;
    }
};

TEST_F(LabTest, GameLabLoadsWithItsOwnerBlockAndSavesItBack)
{
    WriteGameLab("0.02");
    // Wipes the owner name set while writing, so that "Maker" below must have been read from the
    // file.
    Game().m_OwnerLab = CLabOwnerBlock{};
    Game().LoadLab();
    ASSERT_EQ(Lab().GetExperimentCount(), 2);
    EXPECT_STREQ(Lab().GetExperiment(1)->GetName(), "second");
    EXPECT_STREQ(Game().m_OwnerLab.szUserName, "Maker");
    EXPECT_TRUE(Messages().empty());
    // The editor lab carries the player's own owner block.
    ASSERT_GT(Game().SaveEditorLab(), 0u);
    // A separate lab object reads the file back, so the check does not depend on what the game
    // holds in memory. It needs the same folder, extension, owner block size and key as the game's
    // own lab.
    CLab reread;
    reread.SetDirectory("data/labs/");
    reread.SetExtension(".kvl");
    CLabOwnerBlock owner{};
    ASSERT_GT(reread.Load("editor", &owner, kOwnerSize, game_tree::kLoaderKey), 0u);
    EXPECT_STREQ(owner.szUserName, "Tester");
    EXPECT_EQ(reread.GetExperimentCount(), 2);
}

TEST_F(LabTest, RefusedLabsChangeNoFileAndSayWhy)
{
    struct Case {
        const char* what;
        const char* labName;
        const char* format;  // the format the lab file is written with; null: no lab is written first
        void (*damage)(const std::string& path);
        const char* message;
    };
    const Case cases[] = {
        {"another format", "game", "0.01", nullptr, "Laboratory 'game' has wrong format: 0.01 !!!"},
        {"a missing lab", "none", nullptr, nullptr, "'none' could not be loaded"},
        {"a truncated lab", "game", "0.02",
         [](const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) - 7); },
         "'game' could not be loaded"},
        {"a name outside the lab folder", "../game", "0.02", nullptr, "'../game' could not be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        G();
        // Runs before the lab name is changed below, because the file has to be saved as "game"
        // for the path used here.
        if (c.format)
            WriteGameLab(c.format);
        const std::string path = "data/labs/game.kvl";
        if (c.damage)
            c.damage(path);
        // Read after the damage, so the later comparison is with the truncated bytes and not with
        // the file as first written.
        const std::string before = Read(path);
        std::snprintf(App().LabNameGame, sizeof App().LabNameGame, "%s", c.labName);
        Game().LoadLab();
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back(), c.message);
        // How many experiments remain after a truncated load is left open here; the other refusals
        // must give an empty lab.
        if (std::string(c.what) != "a truncated lab") {
            EXPECT_EQ(Lab().GetExperimentCount(), 0);
        }
        // Nothing is saved over the file the lab came from.
        if (c.format) {
            // A refused load also blocks the next save. Without that, the emptied lab would
            // replace a file that could still be of use to its owner.
            EXPECT_EQ(Game().SaveGameLab(), 0);
            EXPECT_EQ(Read(path), before);
        }
        if (std::strstr(c.labName, "..")) {
            EXPECT_NE(Log().find("Lab name '../game' is not a plain file name"), std::string::npos);
        }
    }
    // The editor lab of the same name as a lab refused for its format is not written over it either.
    Restart();
    WriteGameLab("0.01");
    Game().LoadLab();
    // Points the editor's lab name at the refused file only after the load, so SaveEditorLab would
    // write to that very file if the refusal held for the game lab alone.
    std::snprintf(App().LabNameEditor, sizeof App().LabNameEditor, "%s", "game");
    const std::string before = Read("data/labs/game.kvl");
    EXPECT_EQ(Game().SaveEditorLab(), 0u);
    EXPECT_EQ(Read("data/labs/game.kvl"), before);
}

// The editor keeps its own lab: made when missing, its own experiments back on the next visit, a damaged one
// or one owned under the privilege tag left on disk as it is; the game lab is never written.
TEST_F(LabTest, TheEditorOpensItsOwnLabMakesItWhenMissingAndKeepsWhatItMayNotChange)
{
    WriteGameLab("0.02");
    const std::string gameLab = Read("data/labs/game.kvl");
    const std::string editorLab = "data/labs/editor.kvl";
    // No editor lab exists yet, so this load creates the file at once, with no experiments in it,
    // and reports that instead of an error.
    Game().LoadEditorLab();
    EXPECT_EQ(Lab().GetExperimentCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(editorLab));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "'editor' new_lab_created");

    AddExperiment("mine", LevelStream("scene3", "text three"));
    ASSERT_GT(Game().SaveEditorLab(), 0u);
    // Without this the experiment would still be in memory and the reload would prove nothing.
    Lab().Clear();
    Game().LoadEditorLab();
    ASSERT_EQ(Lab().GetExperimentCount(), 1);
    EXPECT_STREQ(Lab().GetExperiment(0)->GetName(), "mine");

    // Cutting seven bytes off the end leaves a file that exists but cannot be read in full. It
    // must be treated as damaged and not as missing, or a new empty lab would be written over it.
    std::filesystem::resize_file(editorLab, std::filesystem::file_size(editorLab) - 7);
    const std::string damaged = Read(editorLab);
    Game().LoadEditorLab();
    EXPECT_EQ(Lab().GetExperimentCount(), 0);
    EXPECT_EQ(Messages().back(), "'editor' could not be loaded");
    EXPECT_EQ(Game().SaveEditorLab(), 0u);
    EXPECT_EQ(Read(editorLab), damaged);

    CLab privileged;
    privileged.SetDirectory("data/labs/");
    privileged.SetExtension(".kvl");
    privileged.AddExperiment("theirs");
    CLabOwnerBlock owner{};
    // The tag stands inside the user name of the owner block, after "Maker ". Format and key are
    // the valid ones, so the tag alone decides the outcome.
    owner.Set((std::string("Maker ") + CQORGame::PrivilegeTag()).c_str(), "V1.12", "0.02");
    // The damaged file has to go first, so that the privileged lab is written to a free name.
    std::filesystem::remove(editorLab);
    ASSERT_GT(privileged.Save("editor", &owner, kOwnerSize, game_tree::kLoaderKey), 0u);
    const std::string theirs = Read(editorLab);
    Game().LoadEditorLab();
    // Unlike the damaged lab, this one does load and its experiment can be used; only saving is
    // refused.
    EXPECT_EQ(Lab().GetExperimentCount(), 1);
    EXPECT_EQ(Messages().back(), "changing_lab_forbidden");
    EXPECT_EQ(Game().SaveEditorLab(), 0u);
    EXPECT_EQ(Read(editorLab), theirs);
    EXPECT_EQ(Read("data/labs/game.kvl"), gameLab);
}

TEST_F(LabTest, ExportAndImportRoundTripAnExperimentWithoutTouchingTheLabOwner)
{
    G();
    const std::string data = LevelStream("scene", "the task");
    CMemoryChunk* e = AddExperiment("Bridge", data, 1);
    Game().m_OwnerLab.Set("Maker", "V1.12", "0.02");
    // The path goes in without an extension and the export adds ".kve", while the import below is
    // given the full file name.
    Game().ExportExperiment(e, Path("bridge").c_str(), game_tree::kLoaderKey);
    EXPECT_EQ(Messages().back(), "'Bridge' exported");
    ASSERT_TRUE(std::filesystem::exists(Path("bridge.kve")));
    // Removed first, so that the count of one after the import is the imported experiment and not
    // the exported one.
    Lab().DeleteExperiment(e);
    Game().ImportExperiment(Path("bridge.kve").c_str(), game_tree::kLoaderKey);
    EXPECT_EQ(Messages().back(), "'Bridge' imported");
    ASSERT_EQ(Lab().GetExperimentCount(), 1);
    CMemoryChunk* imported = Lab().GetExperiment(0);
    EXPECT_STREQ(imported->GetName(), "Bridge");
    // Compared by length, since the stream contains zero bytes and a plain string comparison would
    // stop at the first of them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(imported->GetData()), imported->GetLength()), data);
    // An import only adds the experiment to the lab; it does not make it the current one.
    EXPECT_EQ(Lab().GetCurrentExperiment(), nullptr);
    EXPECT_STREQ(Game().m_OwnerLab.szUserName, "Maker");
    // The import saved the editor lab.
    EXPECT_TRUE(std::filesystem::exists("data/labs/editor.kvl"));
    // The folder does not exist, so the file cannot be created and the failure is reported under
    // the experiment's name.
    Game().ExportExperiment(imported, Path("no/such/folder/x").c_str(), game_tree::kLoaderKey);
    EXPECT_EQ(Messages().back(), "'Bridge' not exported");
}

// The file dialog gives the file as it is named on disk; an extension in capitals opens as it is.
TEST_F(LabTest, ImportOpensTheChosenFileByItsOwnName)
{
    G();
    CMemoryChunk* e = AddExperiment("Tower", LevelStream("scene", "text"), 1);
    Game().m_OwnerUser.Set("Tester", "V1.12", "0.02");
    // Saved through the lab directly, so the capitals of the extension reach the disk unchanged.
    // On a case-sensitive file system an import that put its own ".kve" in place would not find
    // this file.
    ASSERT_GT(
        Lab().SaveExperimentFile(Path("Test.KVE").c_str(), e, &Game().m_OwnerUser, kOwnerSize, game_tree::kLoaderKey),
        0u);
    Lab().DeleteExperiment(e);
    Game().ImportExperiment(Path("Test.KVE").c_str(), game_tree::kLoaderKey);
    EXPECT_EQ(Messages().back(), "'Tower' imported");
    ASSERT_EQ(Lab().GetExperimentCount(), 1);
    EXPECT_STREQ(Lab().GetExperiment(0)->GetName(), "Tower");
}

TEST_F(LabTest, ImportsOfDamagedOrForeignFilesLeaveTheLabAsItWas)
{
    G();
    CMemoryChunk* kept = AddExperiment("Bridge", LevelStream("mine", "mine"), 1);
    CLabOwnerBlock old{};
    old.Set("Other", "V1.00", "0.01");
    // This file is complete and readable; only the format in its owner block is different, which
    // separates the format check from the damage checks that follow.
    ASSERT_GT(Lab().SaveExperimentFile(Path("old.kve").c_str(), kept, &old, kOwnerSize, game_tree::kLoaderKey), 0u);
    Game().m_OwnerUser.Set("Tester", "V1.12", "0.02");
    ASSERT_GT(
        Lab().SaveExperimentFile(Path("cut.kve").c_str(), kept, &Game().m_OwnerUser, kOwnerSize, game_tree::kLoaderKey),
        0u);
    std::filesystem::resize_file(Path("cut.kve"), std::filesystem::file_size(Path("cut.kve")) - 3);
    Write(Path("junk.kve"), std::string(200, 'x'));
    // The four names stand for a wrong format, a file three bytes short, 200 bytes that are no
    // experiment, and no file at all.
    for (const char* name : {"old", "cut", "junk", "none"}) {
        SCOPED_TRACE(name);
        const std::string file = Path(name) + ".kve";
        Game().ImportExperiment(file.c_str(), game_tree::kLoaderKey);
        // The message names the file and not the experiment, unlike the one for a successful
        // import.
        EXPECT_EQ(Messages().back(), "'" + file + "' not imported");
        ASSERT_EQ(Lab().GetExperimentCount(), 1);
        EXPECT_EQ(Lab().GetExperiment(0), kept);
    }
    EXPECT_NE(std::find(Messages().begin(), Messages().end(), "Laboratory 'Bridge' has wrong format: 0.01 !!!"),
              Messages().end());
    // The editor lab is saved only after a successful import, so four refusals leave no file
    // behind.
    EXPECT_FALSE(std::filesystem::exists("data/labs/editor.kvl"));
}

TEST_F(LabTest, ListsNumberByLabPositionAndUnlockTheFirst)
{
    G();
    AddExperiment("one", "", 0);
    AddExperiment("two", "", 0);
    AddExperiment("three", "", 1);
    CNoltListBox list;
    // All but "three" start locked, yet two are listed: the call unlocks the first experiment
    // itself. The numbers are lab positions, so "three" stays 3 although it is second in the list.
    EXPECT_EQ(Game().ListUnlockedExperiments(&list), 2);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"1. one", "3. three"}));
    EXPECT_EQ(Lab().GetExperiment(0)->GetFlag(), 1);
    // Each entry carries its experiment's pointer as item data, so a choice does not have to be
    // found again by its text.
    EXPECT_EQ(reinterpret_cast<CMemoryChunk*>(list.GetItemData(list.GetItems().GetHeadPosition())),
              Lab().GetExperiment(0));
    // The same list box is filled again; three entries and not five show that the old ones are
    // cleared first.
    Game().FillExperimentList(&list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"1. one", "2. two", "3. three"}));
    // The content is no valid lab on purpose: listing goes by file name and does not open the
    // files.
    Write("data/labs/my.lab.kvl", "x");
    Write("data/labs/plain.kvl", "x");
    Write("data/labs/other.txt", "x");
    Game().ListLabs(&list);
    std::vector<std::string> labs = Items(list);
    // The order in which a directory is read is not fixed, so the names are sorted before
    // comparing.
    std::sort(labs.begin(), labs.end());
    // Only the final extension goes: dots inside a lab's name stay.
    EXPECT_EQ(labs, (std::vector<std::string>{"my.lab", "plain"}));
    Game().DeleteExperiment(Lab().GetExperiment(1));
    EXPECT_EQ(Lab().GetExperimentCount(), 2);
    EXPECT_EQ(Messages().back(), "deleted");
    EXPECT_TRUE(std::filesystem::exists("data/labs/editor.kvl"));
    // A null experiment is accepted and removes nothing.
    Game().DeleteExperiment(nullptr);
    EXPECT_EQ(Lab().GetExperimentCount(), 2);
}

TEST_F(LabTest, LevelTextsGoOutAndComeBackIntoTheStreams)
{
    G();
    AddExperiment("first", LevelStream("scene one", "old one"));
    AddExperiment("second", LevelStream("scene two", "old two"));
    AddExperiment("broken", "\x50\x00\x00\x00xx");
    Game().ExportLevelTexts(Path("texts.txt").c_str());
    const std::string exported = Read(Path("texts.txt"));
    // Records are numbered from 001 by lab position. The broken experiment still gets its header,
    // so the numbering has no gap.
    EXPECT_NE(exported.find("001: NAME first\n{\nold one\n}\n\n002: NAME second\n{\nold two\n}\n\n003: NAME broken"),
              std::string::npos);
    // The number ties a record to its experiment, which is why the first one can carry a new name.
    Write(Path("new.txt"), "001: NAME renamed\n{\nnew text one\n}\n002: NAME second\n{\nnew two\n}\n"
                           "003: NAME broken\n{\nx\n}\n");
    Game().ReplaceLevelTexts(Path("new.txt").c_str());
    EXPECT_EQ(Messages().back(), "successfully replaced");
    EXPECT_STREQ(Lab().GetExperiment(0)->GetName(), "renamed");
    const CMemoryChunk* first = Lab().GetExperiment(0);
    // Scene, table and the two closing values stay as they were, and the text's length field
    // follows the new text. The line breaks next to the braces become part of the text, although
    // the export adds them itself: "old one" went out as "{\nold one\n}".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->GetData()), first->GetLength()),
              LevelStream("scene one", "\nnew text one\n"));
    // A file that lacks a record changes nothing.
    Write(Path("short.txt"), "001: NAME only\n{\nshort\n}\n");
    // The record for 001 is valid by itself, but 002 and 003 are absent. The name staying
    // "renamed" shows that nothing is applied before the whole file has been checked.
    Game().ReplaceLevelTexts(Path("short.txt").c_str());
    EXPECT_EQ(Messages().back(), "error while replacing");
    EXPECT_STREQ(Lab().GetExperiment(0)->GetName(), "renamed");
}

}  // namespace
