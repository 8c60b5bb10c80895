/*
 * Tests how CLab stores experiments in scrambled files and keeps its list of them in order. The
 * usual path is Fill, Save, Load into a second lab on the same temporary folder, then
 * ExpectExperiments. Files that Save would not write come from cutting a good file short or from
 * CRecordFile, which writes the same records with counts and lengths of its own. The expected
 * sizes follow one rule: Save returns bytes in the file, with 20 extra per record, while Load
 * returns the data bytes alone. The later tests work on the list in memory and on the pointers a
 * lab holds into it.
 */
#include "engine/script/Lab.h"

#include "ScriptTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// Each record in a file is this much longer than its data, even when the data is empty.
const uint32_t kKeyLength = 20;

struct ExperimentSpec {
    const char* name;
    uint8_t flag;
    std::string data;
};

// Covers an experiment without data, one with flag 0, and data with a zero byte inside. The
// explicit length 15 keeps the bytes after that zero, which a plain literal would lose.
const std::vector<ExperimentSpec> kThree = {
    {"Ball run", 1, "scene of the ball run"},
    {"Empty one", 1, ""},
    {"Gear train", 0, std::string("gears\0and belts", 15)},
};

// Appends to whatever the lab already holds, in the order given, so in an empty lab the index of a
// spec is also the index of its experiment.
void Fill(CLab& lab, const std::vector<ExperimentSpec>& experiments)
{
    for (const ExperimentSpec& spec : experiments) {
        CMemoryChunk* chunk = lab.AddExperiment(spec.name);
        chunk->SetFlag(spec.flag);
        chunk->Write(spec.data.data(), static_cast<uint32_t>(spec.data.size()));
    }
}

void ExpectExperiments(const CLab& lab, const std::vector<ExperimentSpec>& experiments)
{
    // Checked first because the loop indexes the lab by the expected list. A failure here leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(lab.GetExperimentCount(), static_cast<int32_t>(experiments.size()));
    for (size_t i = 0; i < experiments.size(); ++i) {
        SCOPED_TRACE(experiments[i].name);
        const CMemoryChunk* chunk = lab.GetExperiment(static_cast<int32_t>(i));
        EXPECT_STREQ(chunk->GetName(), experiments[i].name);
        EXPECT_EQ(chunk->GetFlag(), experiments[i].flag);
        // Compared by length and not as a C string, since the data may contain zero bytes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk->GetData()), chunk->GetLength()),
                  experiments[i].data);
    }
}

CLabOwnerBlock Owner(const char* user)
{
    CLabOwnerBlock owner;
    owner.Set(user, "V1.12", "0.02");
    return owner;
}

// A lab tied to a temporary folder. The folder is declared before the lab, so it is created first
// and outlives it. Names passed to Save and Load carry no extension: "mylab" becomes mylab.kvl in
// the folder.
struct LabFolder {
    LabFolder()
    {
        lab.SetDirectory(folder.Dir().c_str());
        lab.SetExtension(".kvl");
    }
    // Points a second lab at the same folder and extension, so that it can read what the first one
    // wrote.
    void Prepare(CLab& other) const
    {
        other.SetDirectory(folder.Dir().c_str());
        other.SetExtension(".kvl");
    }
    test_files::TempDir folder;
    CLab lab;
};

// Builds a lab or experiment file record by record, for files that the store would not write.
class CRecordFile {
public:
    // Appends one record: n bytes of data become kKeyLength + n bytes, scrambled with the test key
    // on their own. Load has to read records of the same sizes in the same order, so the sequence
    // of Field calls is the file format.
    void Field(const void* data, uint32_t n)
    {
        std::vector<uint8_t> record(kKeyLength + n);
        CScrambler().Transform(1, static_cast<const uint8_t*>(data), n, record.data(), TestKey(), kKeyLength);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    void Uint32(uint32_t value)
    {
        // Lowest byte first, by shifting, so the layout does not depend on the host: 7 is stored
        // as 07 00 00 00.
        const uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        Field(le, 4);
    }
    // Writes the five records before the experiments: the count, 80 zero bytes, the best score 7,
    // the 64-byte owner block and a zero number. The count is free to differ from the number of
    // Experiment calls that follow.
    void Header(uint32_t count)
    {
        const uint8_t area[80] = {};
        const CLabOwnerBlock owner = Owner("builder");
        Uint32(count);
        Field(area, 80);
        Uint32(7);
        Field(&owner, 64);
        Uint32(0);
    }
    // Writes the four records of one experiment: flag, data length, name and data. The stored
    // length is separate from the data so that the two can disagree. A name of 80 characters fills
    // its field and leaves no terminator.
    void Experiment(const char* name, uint32_t storedLength, const std::string& data)
    {
        const uint8_t flag = 1;
        char field[80];
        std::memset(field, 0, sizeof field);
        std::memcpy(field, name, std::min<size_t>(std::strlen(name), 80));
        Field(&flag, 1);
        Uint32(storedLength);
        Field(field, 80);
        Field(data.data(), static_cast<uint32_t>(data.size()));
    }
    std::vector<uint8_t> bytes;
};
}  // namespace

TEST(Lab, SavesAndLoadsBackEqual)
{
    LabFolder f;
    Fill(f.lab, kThree);
    f.lab.SetBestScore(4711);
    const CLabOwnerBlock owner = Owner("Tinkerer");
    const uint32_t saved = f.lab.Save("mylab", &owner, sizeof owner, TestKey());
    const uint32_t dataBytes = 21 + 0 + 15;
    // Five header records, then four per experiment with 1 + 4 + 80 = 85 bytes besides the data:
    // 100 + 156 + 3 * 165 + 36 = 787 bytes.
    EXPECT_EQ(saved, 5 * kKeyLength + 4 + 80 + 4 + 64 + 4 + 3 * (4 * kKeyLength + 85) + dataBytes);

    CLab loaded;
    f.Prepare(loaded);
    // Load has to replace the contents, not add to them, so this entry must be gone afterwards.
    loaded.AddExperiment("to be cleared");
    CLabOwnerBlock readOwner;
    // Filled with a pattern, so that the comparison below can only succeed through bytes that Load
    // wrote.
    std::memset(&readOwner, 0x55, sizeof readOwner);
    EXPECT_EQ(loaded.Load("mylab", &readOwner, sizeof readOwner, TestKey()), 4u + 80 + 4 + 64 + 4 + 3 * 85 + dataBytes);
    ExpectExperiments(loaded, kThree);
    EXPECT_EQ(loaded.GetBestScore(), 4711u);
    EXPECT_EQ(std::memcmp(&readOwner, &owner, sizeof owner), 0);
    EXPECT_EQ(loaded.GetCurrentExperiment(), nullptr);

    // Saving what was loaded gives the same file again.
    const std::vector<uint8_t> first = f.folder.ReadBytes("mylab.kvl");
    EXPECT_EQ(loaded.Save("again", &readOwner, sizeof readOwner, TestKey()), saved);
    EXPECT_EQ(f.folder.ReadBytes("again.kvl"), first);
}

TEST(Lab, SaveLeavesNoTemporaryFileAndAFailedSaveKeepsTheOldFile)
{
    LabFolder f;
    Fill(f.lab, kThree);
    ASSERT_GT(f.lab.Save("mylab", nullptr, 0, TestKey()), 0u);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(f.folder.Dir()))
        files += entry.path().filename() == "mylab.kvl" ? 0 : 1;
    EXPECT_EQ(files, 0u);

    // A target that cannot be replaced: the save fails and nothing is left beside it.
    std::filesystem::create_directories(f.folder.Path("blocked.kvl/inside"));
    EXPECT_EQ(f.lab.Save("blocked", nullptr, 0, TestKey()), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(f.folder.Path("blocked.kvl")));
    const auto left = std::distance(std::filesystem::directory_iterator(f.folder.Dir()), {});
    // Only mylab.kvl and the blocked directory may remain.
    EXPECT_EQ(left, 2);
    EXPECT_EQ(f.lab.Save("no/such", nullptr, 0, TestKey()), 0u);
}

TEST(Lab, WrongKeyOrMissingFileLoadsNothing)
{
    LabFolder f;
    Fill(f.lab, kThree);
    ASSERT_GT(f.lab.Save("mylab", nullptr, 0, TestKey()), 0u);
    CLab other;
    f.Prepare(other);
    // The key has the same length as the right one, so only its content can make the load fail.
    EXPECT_EQ(other.Load("mylab", nullptr, 0, "another-key-20-chars"), 0u);

    // A missing file leaves the lab as it was.
    CLabOwnerBlock owner = Owner("someone");
    EXPECT_EQ(f.lab.Load("missing", &owner, sizeof owner, TestKey()), 0u);
    EXPECT_EQ(f.lab.GetExperimentCount(), 3);
    // Unlike the experiments, the owner block is cleared even when there is no file, so a caller
    // sees no stale name.
    EXPECT_EQ(owner.szUserName[0], '\0');
}

TEST(Lab, TruncatedAnywhereFailsAndIsNeverSavedOver)
{
    LabFolder f;
    Fill(f.lab, kThree);
    const CLabOwnerBlock owner = Owner("Tinkerer");
    ASSERT_GT(f.lab.Save("whole", &owner, sizeof owner, TestKey()), 0u);
    const std::vector<uint8_t> whole = f.folder.ReadBytes("whole.kvl");
    // Tries every length from 0 to one byte less than the whole, so the cut falls inside each
    // record and also exactly between records.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        f.folder.WriteBytes("cut.kvl", part);
        CLab lab;
        f.Prepare(lab);
        CLabOwnerBlock read;
        ASSERT_EQ(lab.Load("cut", &read, sizeof read, TestKey()), 0u);
        ASSERT_LE(lab.GetExperimentCount(), 3);
        // A failed load blocks saving under that name. Without this, the partly loaded lab would
        // overwrite a file whose remaining data might still be wanted.
        ASSERT_EQ(lab.Save("cut", &read, sizeof read, TestKey()), 0u);
        ASSERT_EQ(f.folder.ReadBytes("cut.kvl"), part);
    }
}

TEST(Lab, FileEndingInsideTheThirdExperimentKeepsTheFirstTwo)
{
    LabFolder f;
    Fill(f.lab, kThree);
    ASSERT_GT(f.lab.Save("whole", nullptr, 0, TestKey()), 0u);
    std::vector<uint8_t> bytes = f.folder.ReadBytes("whole.kvl");
    // The last record holds the 15 data bytes of the third experiment, so this cut lies inside it.
    // The first two experiments stay complete; the third stays in the list, but without data.
    bytes.resize(bytes.size() - 5);
    f.folder.WriteBytes("short.kvl", bytes);
    CLab lab;
    f.Prepare(lab);
    EXPECT_EQ(lab.Load("short", nullptr, 0, TestKey()), 0u);
    ASSERT_EQ(lab.GetExperimentCount(), 3);
    EXPECT_STREQ(lab.GetExperiment(0)->GetName(), "Ball run");
    EXPECT_STREQ(lab.GetExperiment(1)->GetName(), "Empty one");
    EXPECT_EQ(lab.GetExperiment(2)->GetLength(), 0u);

    // Once the file loads again, it may be saved again.
    f.folder.WriteBytes("short.kvl", f.folder.ReadBytes("whole.kvl"));
    EXPECT_GT(lab.Load("short", nullptr, 0, TestKey()), 0u);
    EXPECT_GT(lab.Save("short", nullptr, 0, TestKey()), 0u);
}

TEST(Lab, EnlargedCountsAndLengthsFailWithinTheFile)
{
    LabFolder f;
    // The file really holds one experiment with 4 data bytes. A wrong count may leave at most one
    // more entry, begun before the end of the file was noticed. The length 0xFFFFFFF0 is chosen
    // near the 32-bit limit: adding the 20 extra bytes in 32 bits would wrap to 4 and look
    // harmless.
    const struct {
        const char* name;
        uint32_t count;
        uint32_t storedLength;
        size_t maxExperiments;
    } cases[] = {
        {"count far beyond the experiments", 0x7FFFFFFF, 4, 2},
        {"count one more", 2, 4, 2},
        {"data length beyond the file", 1, 0xFFFFFFF0u, 1},
        {"data length one more", 1, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordFile file;
        file.Header(c.count);
        file.Experiment("only", c.storedLength, "data");
        f.folder.WriteBytes("damaged.kvl", file.bytes);
        CLab lab;
        f.Prepare(lab);
        // No owner block is wanted, but the size 64 must still be given, because it tells Load how
        // long that record is.
        EXPECT_EQ(lab.Load("damaged", nullptr, 64, TestKey()), 0u);
        EXPECT_LE(static_cast<size_t>(lab.GetExperimentCount()), c.maxExperiments);
    }
}

TEST(Lab, NameWithoutTerminatorIsCut)
{
    LabFolder f;
    CRecordFile file;
    file.Header(1);
    // Fills all 80 bytes of the name field. The load still succeeds; the last character gives way
    // to the terminator, which leaves 79.
    file.Experiment(std::string(80, 'x').c_str(), 4, "data");
    f.folder.WriteBytes("longname.kvl", file.bytes);
    CLabOwnerBlock owner;
    ASSERT_GT(f.lab.Load("longname", &owner, sizeof owner, TestKey()), 0u);
    EXPECT_EQ(std::string(f.lab.GetExperiment(0)->GetName()), std::string(79, 'x'));
    EXPECT_STREQ(owner.szUserName, "builder");
    EXPECT_EQ(f.lab.GetBestScore(), 7u);
}

TEST(Lab, NamesThatWouldLeaveTheDirectoryAreRefused)
{
    LabFolder f;
    Fill(f.lab, kThree);
    // Both kinds of slash, the colon and control characters are refused on every platform, for
    // reading as well as for writing.
    for (const char* name : {"../escape", "sub/lab", "back\\slash", "c:lab", "tab\tname", "bell\x07"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CLab::IsPlainName(name));
        EXPECT_EQ(f.lab.Save(name, nullptr, 0, TestKey()), 0u);
        EXPECT_EQ(f.lab.Load(name, nullptr, 0, TestKey()), 0u);
    }
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(f.folder.Dir()).parent_path().parent_path() / "escape.kvl"));
    EXPECT_EQ(f.lab.GetExperimentCount(), 3);
    // Spaces, a single dot inside the name and bytes above 127 are allowed. 0xFC is negative where
    // char is signed, so a plain comparison with 32 would mistake it for a control character.
    for (const char* name : {"My lab",
                             "Labor M\xfc"
                             "ller",
                             "v1.2"})
        EXPECT_TRUE(CLab::IsPlainName(name)) << name;

    CMemoryChunk* experiment = f.lab.GetExperiment(0);
    CMemoryChunk* imported = nullptr;
    // Experiment files are given by full path, so here the rules apply to the last part only. Two
    // dots in a row are refused even in the middle of a name.
    for (const std::string leaf : {"a..b.kve", "bad\x01.kve", "c:d.kve", "x\\y.kve"}) {
        SCOPED_TRACE(leaf);
        EXPECT_EQ(f.lab.SaveExperimentFile(f.folder.Path(leaf).c_str(), experiment, nullptr, 0, TestKey()), 0u);
        EXPECT_EQ(f.lab.LoadExperimentFile(f.folder.Path(leaf).c_str(), imported, nullptr, 0, TestKey(), true), 0u);
    }
    EXPECT_EQ(f.lab.GetExperimentCount(), 3);
}

TEST(Lab, ExportedExperimentsImportAtTheEndOrInPlaceOfTheirNamesake)
{
    LabFolder f;
    Fill(f.lab, kThree);
    const CLabOwnerBlock owner = Owner("Exporter");
    const std::string path = f.folder.Path("gears.kve");
    EXPECT_EQ(f.lab.SaveExperimentFile(path.c_str(), f.lab.GetExperiment(2), &owner, sizeof owner, TestKey()),
              5 * kKeyLength + 64 + 85 + 15);
    // Without an experiment nothing is written. The file from the call above has to survive, since
    // the imports below read it.
    EXPECT_EQ(f.lab.SaveExperimentFile(path.c_str(), nullptr, &owner, sizeof owner, TestKey()), 0u);

    const struct {
        const char* name;
        bool replace;
        int32_t count;
        int32_t index;
    } cases[] = {{"replace", true, 3, 2}, {"keep both", false, 4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLab lab;
        Fill(lab, kThree);
        CMemoryChunk* old = lab.GetExperiment(2);
        // The third experiment has the same name as the imported one and is also the overwrite
        // entry. When it is replaced, the old pointer must not be followed any more.
        lab.SetOverwriteEntry(old);
        CMemoryChunk* imported = nullptr;
        CLabOwnerBlock read;
        EXPECT_EQ(lab.LoadExperimentFile(path.c_str(), imported, &read, sizeof read, TestKey(), c.replace),
                  64u + 85 + 15);
        EXPECT_EQ(std::memcmp(&read, &owner, sizeof owner), 0);
        ASSERT_NE(imported, nullptr);
        // Replacing keeps 3 experiments with the import at index 2; keeping both gives 4 with the
        // import at the end, index 3. Either way the import becomes the current experiment.
        EXPECT_EQ(lab.GetExperimentCount(), c.count);
        EXPECT_EQ(lab.IndexOf(imported), c.index);
        EXPECT_EQ(lab.GetCurrentExperiment(), imported);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(imported->GetData()), imported->GetLength()),
                  kThree[2].data);
        if (c.replace) {
            EXPECT_EQ(lab.GetOverwriteEntry(), nullptr);
        }
    }
}

TEST(Lab, DamagedImportAddsNothing)
{
    LabFolder f;
    Fill(f.lab, kThree);
    const std::string path = f.folder.Path("one.kve");
    ASSERT_GT(f.lab.SaveExperimentFile(path.c_str(), f.lab.GetExperiment(0), nullptr, 64, TestKey()), 0u);
    const std::vector<uint8_t> whole = f.folder.ReadBytes("one.kve");
    // An empty file, one that ends early, and one that lacks only its last byte. In the last case
    // nearly everything can be read, and still nothing may be added.
    for (size_t cut : {size_t{0}, size_t{30}, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        f.folder.WriteBytes("cut.kve", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        // Starts out as a valid pointer to show that a failed import sets it to null. The
        // experiment it pointed to stays in the lab.
        CMemoryChunk* imported = f.lab.GetExperiment(0);
        CLabOwnerBlock read = Owner("stale");
        EXPECT_EQ(
            f.lab.LoadExperimentFile(f.folder.Path("cut.kve").c_str(), imported, &read, sizeof read, TestKey(), true),
            0u);
        EXPECT_EQ(imported, nullptr);
        EXPECT_EQ(f.lab.GetCurrentExperiment(), nullptr);
        EXPECT_EQ(f.lab.GetExperimentCount(), 3);
        EXPECT_EQ(read.szLabFormat[0], '\0');
    }
    // Written with an owner block, read without one: the records do not line up.
    CMemoryChunk* imported = nullptr;
    EXPECT_EQ(f.lab.LoadExperimentFile(path.c_str(), imported, nullptr, 0, TestKey(), false), 0u);
    EXPECT_EQ(f.lab.GetExperimentCount(), 3);
}

TEST(Lab, MoveExperiment)
{
    // Down means towards the higher index. The first two cases push an end entry outwards, which
    // is refused and leaves the order alone; the others swap two neighbours.
    const struct {
        int index;
        bool down;
        bool moved;
        std::vector<std::string> order;
    } cases[] = {
        {0, false, false, {"a", "b", "c"}}, {2, true, false, {"a", "b", "c"}}, {0, true, true, {"b", "a", "c"}},
        {2, false, true, {"a", "c", "b"}},  {1, true, true, {"a", "c", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        CLab lab;
        Fill(lab, {{"a", 1, ""}, {"b", 1, ""}, {"c", 1, ""}});
        EXPECT_EQ(lab.MoveExperiment(lab.GetExperiment(c.index), c.down), c.moved);
        std::vector<std::string> order;
        for (int32_t i = 0; i < lab.GetExperimentCount(); ++i)
            order.push_back(lab.GetExperiment(i)->GetName());
        EXPECT_EQ(order, c.order);
    }
    CLab empty;
    EXPECT_FALSE(empty.MoveExperiment(nullptr, true));
}

TEST(Lab, ReplaceAndDeleteLeaveNoPointerToADeletedExperiment)
{
    CLab lab;
    Fill(lab, {{"a", 1, ""}, {"b", 1, ""}, {"c", 1, ""}});
    CMemoryChunk* a = lab.GetExperiment(0);
    CMemoryChunk* b = lab.GetExperiment(1);
    CMemoryChunk* c = lab.GetExperiment(2);

    // c takes b's place; b was current and the overwrite entry.
    lab.SetCurrentExperiment(b);
    lab.SetOverwriteEntry(b);
    // The list a, b, c becomes a, c: c leaves its own place, moves to index 1, and b is deleted.
    // The current pointer follows to c, while the overwrite entry is cleared.
    lab.ReplaceExperiment(b, c);
    EXPECT_EQ(lab.GetExperimentCount(), 2);
    EXPECT_EQ(lab.IndexOf(c), 1);
    EXPECT_EQ(lab.GetCurrentExperiment(), c);
    EXPECT_EQ(lab.GetOverwriteEntry(), nullptr);

    // An old experiment that is not in the lab changes nothing.
    CMemoryChunk stranger(nullptr);
    // The stranger lives on the stack, so the lab must not delete it, and a must keep its place.
    lab.ReplaceExperiment(&stranger, a);
    EXPECT_EQ(lab.IndexOf(a), 0);

    lab.SetCurrentExperiment(a);
    lab.SetOverwriteEntry(a);
    lab.DeleteExperiment(a);
    EXPECT_EQ(lab.GetExperimentCount(), 1);
    EXPECT_EQ(lab.GetCurrentExperiment(), nullptr);
    EXPECT_EQ(lab.GetOverwriteEntry(), nullptr);
    EXPECT_EQ(lab.IndexOf(a), -1);
    EXPECT_EQ(lab.GetExperiment(-1), nullptr);
    // One experiment is left, so index 1 is the first beyond the end.
    EXPECT_EQ(lab.GetExperiment(1), nullptr);
}

TEST(Lab, LastUnlockedAndFinding)
{
    // The result is the experiment just before the first one with flag 0. It is null when the very
    // first has flag 0, when no flag is 0, or when the lab is empty.
    const struct {
        std::vector<uint8_t> flags;
        int expected;  // -1: null
    } cases[] = {
        {{1, 1, 0, 0}, 1},
        {{0, 1}, -1},
        {{1, 1}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.size());
        CLab lab;
        for (uint8_t flag : c.flags)
            lab.AddExperiment("x")->SetFlag(flag);
        EXPECT_EQ(lab.GetLastUnlocked(), c.expected < 0 ? nullptr : lab.GetExperiment(c.expected));
    }

    CLab lab;
    Fill(lab, {{"Twin", 0, ""}, {"twin", 0, ""}, {"Twin", 0, ""}});
    EXPECT_EQ(lab.FindExperiment("Twin", nullptr), lab.GetExperiment(0));
    // The search starts after the experiment passed in, so repeated calls walk through duplicates.
    // Case matters: "twin" at index 1 is passed over.
    EXPECT_EQ(lab.FindExperiment("Twin", lab.GetExperiment(0)), lab.GetExperiment(2));
    EXPECT_EQ(lab.FindExperiment("TWIN", nullptr), nullptr);
    lab.SetAllUnlocked(1);
    // With every flag at 1 there is no first locked experiment to stop at, hence null.
    EXPECT_EQ(lab.GetLastUnlocked(), nullptr);
    EXPECT_EQ(lab.GetExperiment(1)->GetFlag(), 1);

    lab.SetBestScore(99);
    lab.Reset();
    EXPECT_EQ(lab.GetExperimentCount(), 0);
    EXPECT_EQ(lab.GetBestScore(), 0u);
    EXPECT_EQ(lab.GetCurrentExperiment(), nullptr);
}

TEST(Lab, OwnerBlockFieldsAreCutToTheirSize)
{
    CLabOwnerBlock owner;
    // The pattern makes bytes that Set leaves untouched visible.
    std::memset(&owner, 0x55, sizeof owner);
    owner.Set(std::string(60, 'u').c_str(), "V1.12", "0.02");
    // The name field keeps 39 characters and a terminator.
    EXPECT_EQ(std::string(owner.szUserName), std::string(39, 'u'));
    EXPECT_STREQ(owner.szProgramVersion, "V1.12");
    EXPECT_STREQ(owner.szLabFormat, "0.02");
    // "0.02" ends at index 4, so a zero at index 13 shows that the rest of the field is cleared
    // too. Otherwise leftover bytes would be saved with the block.
    EXPECT_EQ(owner.szLabFormat[13], '\0');
}
