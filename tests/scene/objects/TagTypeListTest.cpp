// Tag types: a tag is typed by the first registered name that occurs in its name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GameTagTypes.h"
#include "scene/objects/M3DOMTagTypeList.h"

namespace {

// Checks that a tag gets its type by a case-sensitive substring search in registration order, so
// the earliest registered match wins wherever it stands in the tag. The second test fills its own
// list through Add to check the cut of long names and the emptying by RemoveAll.
TEST(TagTypeList, TypesByTheFirstRegisteredNameInTheTagName)
{
    M3DOMTagTypeList list;
    RegisterGameTagTypes(list);
    // Kept as a pointer, since a code alone would not show which of two entries named alike was
    // returned.
    const M3DOMTagType* firstPipe = list.FindInName("Pipe");
    const struct {
        const char* tag;
        int code;  // -1: untyped
    } cases[] = {
        {"Wheel01", 255}, {"PowerIn", 254}, {"FirePipe", 1}, {"RopeEnd", 253},
        {"pipe_end", -1}, {"Button", -1},   {"", -1},        {"xxGearxx", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const M3DOMTagType* type = list.FindInName(c.tag);
        if (c.code < 0) {
            EXPECT_EQ(type, nullptr);
        } else {
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(type->code, c.code);
        }
    }
    EXPECT_EQ(list.FindInName("PipeA"), firstPipe) << "the second \"Pipe\" is never found";
    EXPECT_EQ(list.FindInName("FirePipe"), firstPipe) << "\"Pipe\" was registered before \"Fire\"";
}

TEST(TagTypeList, NamesAreCutAndEntriesRemoved)
{
    M3DOMTagTypeList list;
    std::string longName(40, 'a');
    M3DOMTagType* entry = list.Add(longName.c_str(), 9, 1);
    EXPECT_EQ(std::strlen(entry->name), 15u);
    EXPECT_EQ(entry->value, 1u);
    // The stored 15 letters still occur in the 40-letter tag, so a cut name goes on matching.
    EXPECT_EQ(list.FindInName(longName.c_str()), entry);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.FindInName(longName.c_str()), nullptr);
}

}  // namespace
