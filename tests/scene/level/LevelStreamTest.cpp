// The level stream: its byte layout, a save and restore round trip, and damaged streams refused whole
// with the level shown before left intact.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/core/ByteOrder.h"
#include "engine/script/LZWCodec.h"
#include "scene/level/LevelFixture.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/FuzeCurve.h"
#include "scene/physics/Rope.h"

namespace {

using leveltest::Bytes;

// The fields of a stream, read by their offsets.
struct Layout {
    // Lengths in bytes of the three blocks. Each is stored as a word directly in front of its
    // block.
    uint32_t packed = 0, table = 0, task = 0;
    int32_t allowance = 0, gravity = 0;
    std::string text;  // the unpacked scene text, up to its NUL
    // Tells whether the last unpacked byte was a NUL. The text drops that byte either way, so the
    // flag is the only trace of it.
    bool textHasNul = false;
    std::string taskText;  // up to the task's NUL
};

// Walks the blocks by adding up lengths: the packed text starts at 4, the table at 8 + packed, the
// task at 12 + packed + table, and the two closing words follow the task. It makes no range
// checks, so it needs a whole stream as Save writes it.
Layout Read(const Bytes& b)
{
    Layout l;
    l.packed = GetUint32(&b[0]);
    l.table = GetUint32(&b[4 + l.packed]);
    l.task = GetUint32(&b[8 + l.packed + l.table]);
    // Assigned from a char pointer, so it ends at the first NUL whatever the length word says. The
    // layout test checks the two against each other.
    l.taskText = reinterpret_cast<const char*>(&b[12 + l.packed + l.table]);
    l.allowance = static_cast<int32_t>(GetUint32(&b[12 + l.packed + l.table + l.task]));
    l.gravity = static_cast<int32_t>(GetUint32(&b[16 + l.packed + l.table + l.task]));
    CLZWCodec codec;
    uint8_t* text = nullptr;
    // Expand points text at a buffer that the caller owns, hence the delete[] below once the
    // string has its copy. The result is the number of unpacked bytes, the closing NUL included.
    const uint32_t n = codec.Expand(text, &b[4], l.packed);
    l.textHasNul = n > 0 && text[n - 1] == 0;
    l.text.assign(reinterpret_cast<const char*>(text), n > 0 ? n - 1 : 0);
    delete[] text;
    return l;
}

uint32_t Word(const Bytes& b, size_t at) { return GetUint32(&b[at]); }

using LevelStreamTest = leveltest::LevelTest;

// Each row builds a board, saves it and checks the block lengths and values. The task block
// includes its NUL, so an empty task still takes 1 byte and "Swing" takes 6.
TEST_F(LevelStreamTest, LayoutOfTheStream)
{
    struct Case {
        const char* name;
        std::function<void(LevelStreamTest&)> build;
        uint32_t table;
        const char* task;
        int32_t allowance, gravity;
    };
    // One rope gives a table of 40 bytes: two records, one from each end, of five 4-byte words
    // each.
    const Case cases[] = {
        {"a new experiment", [](LevelStreamTest& t) { t.level.NewExperiment(); }, 0, "", 100, 0},
        {"no connections", [](LevelStreamTest& t) { t.Place("tmo_block", 0, 0); }, 0, "", 0, 0},
        {"one rope",
         [](LevelStreamTest& t) {
             MO* a = t.Place("tmo_hook", -1, 0);
             MO* b = t.Place("tmo_hook", 1, 0);
             t.Link(t.Point(a, "RopeEnd"), t.Point(b, "RopeEnd"));
             t.level.m_TaskText = "Swing";
             t.level.m_nTimeAllowance = 42;
             t.level.m_nGravityType = 2;
         },
         40, "Swing", 42, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing and zeroing before each build keeps one row from leaking into the next. The
        // second row expects an allowance of 0 right after a new experiment has set it to 100.
        level.Clear();
        level.m_TaskText = "";
        level.m_nTimeAllowance = 0;
        level.m_nGravityType = 0;
        c.build(*this);
        const Bytes bytes = Save();
        const Layout l = Read(bytes);
        // The 20 bytes are five words: three block lengths, the allowance and the gravity. Nothing
        // else may lie between or behind the blocks.
        EXPECT_EQ(bytes.size(), 20u + l.packed + l.table + l.task);
        EXPECT_TRUE(l.textHasNul);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        EXPECT_EQ(l.text.rfind("level\r\n{", 0), 0u);
        EXPECT_EQ(l.table, c.table);
        EXPECT_EQ(l.task, std::strlen(c.task) + 1);
        EXPECT_EQ(l.taskText, c.task);
        EXPECT_EQ(l.allowance, c.allowance);
        EXPECT_EQ(l.gravity, c.gravity);
    }
}

// A record holds the part and point index of its own end, the part and point index of the other
// end, and the flag as a float. The second record is the first with its ends exchanged.
TEST_F(LevelStreamTest, ARopeIsWrittenFromBothEndsWithItsPartNumbersAndFlag)
{
    Place("tmo_block", 0, 3);  // unlinked: gets no number
    MO* a = Place("tmo_hook", -1, 0);
    MO* b = Place("tmo_hook", 1, 0);
    CTag* ropeA = Point(a, "RopeEnd");
    Link(ropeA, Point(b, "RopeEnd"));
    // The connector behind firstSlot has to exist before its flag can be set, so the rebuild comes
    // first.
    level.RebuildConnectors();
    static_cast<CConnector*>(ropeA->firstSlot)->m_bTakenFromBar = 1;
    const Bytes bytes = Save();
    const Layout l = Read(bytes);
    ASSERT_EQ(l.table, 40u);
    const size_t t = 8 + l.packed;
    // Both hooks are of the same kind, so RopeEnd has the same index on each and one value serves
    // for both ends.
    const uint32_t index = static_cast<uint32_t>(ropeA->index);
    const uint32_t one = 0x3F800000;  // 1.0f: both ends share the connector
    const uint32_t expected[2][5] = {{0, index, 1, index, one}, {1, index, 0, index, one}};
    // Records are 20 bytes apart and fields 4, so field 2 of record 1 is read at t + 28.
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(Word(bytes, t + 20 * r + 4 * f), expected[r][f]) << "record " << r << " field " << f;
    // The hooks are the second and third elements but get the numbers 0 and 1: numbering counts
    // linked parts only, not places in the list.
    EXPECT_NE(l.text.find("ID 0\r\n"), std::string::npos);
    EXPECT_NE(l.text.find("ID 1\r\n"), std::string::npos);
    EXPECT_EQ(l.text.find("to_level_bar_board"), std::string::npos);
}

// Saves the fixture's experiment, restores it and checks what has to be rebuilt from the stream:
// connections and their flags, the power links, the linked pair, the fuze's path, the task and the
// bar.
TEST_F(LevelStreamTest, RestoreGivesBackTheExperiment)
{
    BuildExperiment();
    const Bytes saved = Save();
    ASSERT_GT(Restore(saved), 0);
    EXPECT_EQ(host.frameTimeSkips, 1);

    ASSERT_EQ(ElementCount(), 7);
    MO* a = Element(0);
    MO* b = Element(1);
    EXPECT_STREQ(a->NAME, "tmo_hook");
    EXPECT_FLOAT_EQ(a->POS.x, -1.0f);
    // Three connections with two ends each.
    EXPECT_EQ(level.m_nConnectionEnds, 6);
    ASSERT_EQ(connectorList.GetCount(), 3);
    CTag* rope = Point(a, "RopeEnd");
    ASSERT_EQ(rope->connected, Point(b, "RopeEnd"));
    auto* ropeConnector = static_cast<CConnector*>(rope->firstSlot);
    ASSERT_NE(ropeConnector, nullptr);
    // The flag is kept per connector: the rope comes back as taken from the bar, the cable does
    // not.
    EXPECT_EQ(ropeConnector->m_bTakenFromBar, 1);
    EXPECT_EQ(Point(a->GetChild(0), "WheelHub")->connected, Point(b->GetChild(0), "WheelHub"));
    auto* cable = static_cast<CConnector*>(Point(a, "PowerIn")->firstSlot);
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(cable->m_bTakenFromBar, 0);
    ASSERT_NE(cable->m_pCable, nullptr);
    EXPECT_EQ(Point(a, "PowerIn")->secondSlot, Element(2));
    EXPECT_EQ(Point(b, "PowerIn")->secondSlot, Element(3));
    EXPECT_EQ(Element(4)->m_pLinkedMO, Element(5));
    ASSERT_NE(Element(6)->m_pFuzeCurve, nullptr);
    EXPECT_EQ(Element(6)->m_pFuzeCurve->GetPath()->GetKeyCount(), 3u);
    EXPECT_STREQ(level.m_TaskText.GetBuffer(), "Bring the block home");
    EXPECT_EQ(level.m_nTimeAllowance, 77);
    // The reference time and the time left are not separate words in the stream. Both follow from
    // the restored allowance.
    EXPECT_EQ(level.m_nReferenceTime, 77);
    EXPECT_DOUBLE_EQ(level.m_dTimeLeft, 77.0);
    EXPECT_EQ(level.m_nGravityType, 1);
    EXPECT_EQ(level.m_pBarRoot->GetChildCount(), 2);
    EXPECT_EQ(level.m_nBonus, 150);
    EXPECT_EQ(host.placedParts, 7 + 3);
    EXPECT_EQ(Save(), saved) << "a restored level writes the stream it was read from";
}

// Streams built from a good one, each broken in one way.
struct Damage {
    const char* name;
    // Gets the good stream and its layout and returns a new stream, so each damage starts from the
    // same bytes.
    std::function<Bytes(const Bytes&, const Layout&)> make;
};

// A stream of the scene text with no connections, the task and values of the given stream.
Bytes WithText(const Bytes& b, const Layout& l, const std::string& text)
{
    CLZWCodec codec;
    uint8_t* packed = nullptr;
    // The size is one more than the text's, so that the NUL is packed with it, as in a stream that
    // Save writes.
    const uint32_t n =
        codec.Compress(packed, reinterpret_cast<const uint8_t*>(text.c_str()), static_cast<uint32_t>(text.size() + 1));
    // Four bytes are set aside for the length word, which is filled in once the packed size is
    // known.
    Bytes out(4);
    PutUint32(out.data(), n);
    out.insert(out.end(), packed, packed + n);
    delete[] packed;
    // A table length of zero, with no records after it. The copy below then resumes at the task's
    // length word, at 8 + packed + table of the old stream.
    out.insert(out.end(), {0, 0, 0, 0});
    out.insert(out.end(), b.begin() + static_cast<long>(8 + l.packed + l.table), b.end());
    return out;
}

Bytes Cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); }

// Takes the stream by value and changes only that copy, so the good stream can be used again.
Bytes SetWord(Bytes b, size_t at, uint32_t value)
{
    PutUint32(&b[at], value);
    return b;
}

// Every damaged stream must make the restore return 0 and leave the level root, the number of
// connectors and the saved bytes as they were. A stream refused halfway through, after part of the
// level was replaced, would show in one of these.
TEST_F(LevelStreamTest, DamagedStreamsAreRefusedWholeAndTheLevelStaysIntact)
{
    BuildExperiment();
    const Bytes good = Save();
    ASSERT_GT(Restore(good), 0);
    const Bytes shown = Save();
    const Layout l = Read(good);
    // Offsets of the first byte of the table, of the task and of the two closing words. The
    // table's and the task's length words lie 4 bytes before their blocks.
    const size_t table = 8 + l.packed, task = 12 + l.packed + l.table, tail = task + l.task;
    // The oversized text length, 0xFFFFFFF0, is chosen near the 32-bit limit: adding the 20 fixed
    // bytes in 32 bits would wrap round to 4 and seem to fit.
    std::vector<Damage> damages = {
        {"empty", [](const Bytes&, const Layout&) { return Bytes(); }},
        {"packed text too long", [](const Bytes& b, const Layout&) { return SetWord(b, 0, 0xFFFFFFF0u); }},
        {"table not whole records",
         [=](const Bytes& b, const Layout&) {
             // The length word and the block both lose one byte, so everything behind still lines
             // up and only the rule of whole 20-byte records is broken. A table of 40 would become
             // 39.
             Bytes d = SetWord(b, table - 4, l.table - 1);
             d.erase(d.begin() + static_cast<long>(table));
             return d;
         }},
        {"task without NUL",
         [=](const Bytes& b, const Layout&) {
             // The byte before the tail is the task's closing NUL. The length stays right, so the
             // check has to look at the content.
             Bytes d = b;
             d[tail - 1] = 'x';
             return d;
         }},
        {"bad part", [=](const Bytes& b, const Layout&) { return SetWord(b, table, 99); }},
        {"point index out of range", [=](const Bytes& b, const Layout&) { return SetWord(b, table + 4, 7); }},
        {"link from one side only",
         [=](const Bytes& b, const Layout&) {
             // Drops the first record and lowers the length by the same 20 bytes. The table is
             // well formed, but the record of the other end now names a partner that does not
             // point back.
             Bytes d = SetWord(b, table - 4, l.table - 20);
             d.erase(d.begin() + static_cast<long>(table), d.begin() + static_cast<long>(table + 20));
             return d;
         }},
        {"gravity 7", [=](const Bytes& b, const Layout&) { return SetWord(b, tail + 4, 7); }},
        {"the bar inside the element list",
         [](const Bytes& b, const Layout& l) {
             // The bar is found by name but lies inside the element list. The last restore of this
             // test has the two lists side by side, and that is accepted.
             return WithText(b, l,
                             "level\r\n{\r\n\tlevel_elements\r\n\t{\r\n\t\tlevel_bar\r\n\t\t{\r\n"
                             "\t\t}\r\n\t}\r\n}\r\n");
         }},
        {"no element list", [](const Bytes& b, const Layout& l) { return WithText(b, l, "level\r\n{\r\n}\r\n"); }},
        {"packed text damaged", [](const Bytes& b, const Layout&) { return SetWord(b, 4, 0xFFFFFFFFu); }},
    };
    // Truncated in every field: inside each length word and each block, and by one byte at the end.
    for (size_t at :
         {size_t(2), size_t(4 + l.packed / 2), table - 2, table + 10, task - 2, task + 1, tail + 2, good.size() - 1})
        damages.push_back({"truncated", [at](const Bytes& b, const Layout&) { return Cut(b, at); }});
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Taken afresh for each damage, to show that the refused restore keeps the very same tree
        // and does not merely build an equal one.
        MO* root = level.m_pLevelRoot;
        const size_t connectors = static_cast<size_t>(connectorList.GetCount());
        EXPECT_EQ(Restore(damage.make(good, l)), 0);
        EXPECT_EQ(level.m_pLevelRoot, root);
        EXPECT_EQ(static_cast<size_t>(connectorList.GetCount()), connectors);
        EXPECT_EQ(Save(), shown);
    }
    EXPECT_GT(Restore(good), 0) << "the level is still usable";
    EXPECT_GT(Restore(WithText(good, l,
                               "level\r\n{\r\n\tlevel_elements\r\n\t{\r\n\t}\r\n\tlevel_bar\r\n\t{\r\n"
                               "\t}\r\n}\r\n")),
              0)
        << "the lists as children of the level root";
}

// The allowance is the last word but one, 8 bytes from the end. It is read as signed, so
// 0xFFFFFFFB means -5 and counts as 0, not as some four billion seconds. The stream itself is
// still accepted.
TEST_F(LevelStreamTest, ANegativeTimeAllowanceCountsAsNone)
{
    Place("tmo_block", 0, 0);
    const Bytes good = Save();
    ASSERT_GT(Restore(SetWord(good, good.size() - 8, static_cast<uint32_t>(-5))), 0);
    EXPECT_EQ(level.m_nTimeAllowance, 0);
    EXPECT_DOUBLE_EQ(level.m_dTimeLeft, 0.0);
    EXPECT_EQ(level.m_nReferenceTime, 0);
}

// The held hook lies under the selection, outside the saved element list, so a record could not
// name its part. The link is left out from the placed side too, and the stream can be restored.
TEST_F(LevelStreamTest, ALinkToAHeldElementIsNotWritten)
{
    MO* placed = Place("tmo_hook", -1, 0);
    MO* held = Place("tmo_hook", 1, 0, host.selection);
    Link(Point(placed, "RopeEnd"), Point(held, "RopeEnd"));
    const Bytes bytes = Save();
    EXPECT_EQ(Read(bytes).table, 0u);
    EXPECT_GT(Restore(bytes), 0);
}

Bytes ChunkBytes(const CMemoryChunk* chunk) { return Bytes(chunk->GetData(), chunk->GetData() + chunk->GetLength()); }

// The entry in the lab is written in both cases. Only when the lab itself can be stored do the
// modified and unsaved flags drop, so a failure still leaves the level marked as needing a save.
TEST_F(LevelStreamTest, SavingTheCurrentEntryCutsTheNameAndTellsFailures)
{
    Place("tmo_block", 0, 0);
    const std::string longName(100, 'n');
    // Copies 101 bytes with the NUL, so m_szName must have room for them. The name is longer than
    // both the entry's limit and the 79 characters shown in the message.
    std::strcpy(level.m_szName, longName.c_str());
    struct Case {
        const char* name;
        uint32_t labResult;
        BYTE flagsAfter;
        const char* lastMessage;
    };
    for (const Case& c :
         {Case{"the lab cannot be written", 0, 1, "lab_not_saved"}, Case{"saved", 100, 0, "lab_saved"}}) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        host.editorLabResult = c.labResult;
        // Both flags are raised before each save, so that a 0 afterwards comes from this save and
        // not from the one before.
        level.m_bModified = level.m_bNewAndUnsaved = 1;
        level.SaveCurrent();
        CMemoryChunk* entry = host.lab.GetCurrentExperiment();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(entry->GetName()), longName.substr(0, CQORLevel::kMaxExperimentName));
        EXPECT_EQ(ChunkBytes(entry), Save());
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[0], "'" + longName.substr(0, 79) + "' saved");
        EXPECT_EQ(host.messages[1], c.lastMessage);
        EXPECT_EQ(level.m_bModified, c.flagsAfter);
        EXPECT_EQ(level.m_bNewAndUnsaved, c.flagsAfter);
    }
    // Two saves, one entry: the second save reuses the current entry and does not add another.
    EXPECT_EQ(host.lab.GetExperimentCount(), 1);
}

// The snapshot holds one block and the board two. A save in game mode must store the snapshot's
// bytes, and afterwards the board is back to the editor's single block.
TEST_F(LevelStreamTest, InGameModeTheEditorsBoardIsSaved)
{
    Place("tmo_block", 0, 0);
    ASSERT_GT(level.SaveToStream(level.m_pEditorSnapshot), 0);
    Place("tmo_block", 1, 0);
    host.gameMode = 1;
    level.SaveCurrent();
    EXPECT_EQ(ChunkBytes(host.lab.GetCurrentExperiment()), ChunkBytes(level.m_pEditorSnapshot));
    EXPECT_EQ(ElementCount(), 1);
}

TEST_F(LevelStreamTest, LoadingAnEntryNamesTheLevel)
{
    Place("tmo_block", 0, 0);
    CMemoryChunk* entry = host.lab.AddExperiment("Pendulum");
    ASSERT_GT(level.SaveToStream(entry), 0);
    level.Clear();
    // Raised by hand so that the later check for 0 shows that loading clears it.
    level.m_bModified = 1;
    level.LoadCurrent(entry);
    EXPECT_EQ(host.lab.GetCurrentExperiment(), entry);
    EXPECT_STREQ(level.m_szName, "Pendulum");
    EXPECT_EQ(ElementCount(), 1);
    EXPECT_EQ(level.m_bModified, 0);
    EXPECT_DOUBLE_EQ(host.levelStartTime, host.gameTime);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "'Pendulum' loaded");

    CMemoryChunk* broken = host.lab.AddExperiment("Broken");
    // Only a length word announcing text, with no text after it. The load must fail and leave the
    // name, the board and the messages of the entry loaded before.
    broken->Write("\x05\0\0\0", 4);
    level.LoadCurrent(broken);
    EXPECT_STREQ(level.m_szName, "Pendulum");
    EXPECT_EQ(ElementCount(), 1);
    EXPECT_EQ(host.messages.size(), 1u);
}

}  // namespace
