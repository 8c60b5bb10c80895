// The message line against a clock the test sets: no duplicate of the newest text, ten at most, one
// expiry per update at exactly the life, nothing while the clock stands still.
#include <gtest/gtest.h>

#include <string>

#include "game/MessageList.h"

namespace {

const int32_t kCapacity = 10;
const float kLife = 5.0f;

class MessageListTest : public ::testing::Test {
protected:
    std::string Text(int32_t index) const
    {
        const CMessage* message = list.GetAt(index);
        return message ? message->pText : "<none>";
    }
    double clock = 100.0;
    CMessageList list{nullptr, nullptr, nullptr, kCapacity, kLife, &clock};
};

TEST_F(MessageListTest, OnlyTheNewestTextIsComparedForDuplicates)
{
    EXPECT_NE(list.Add("saved", 1), nullptr);
    EXPECT_EQ(list.Add("saved", 1), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_NE(list.Add("saved", 0), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    list.Add("other", 0);
    // Equal to an older message, not to the newest: added.
    EXPECT_NE(list.Add("saved", 1), nullptr);
    EXPECT_EQ(list.GetCount(), 4);
}

TEST_F(MessageListTest, TheEleventhMessageDropsTheOldest)
{
    for (int i = 0; i < 11; ++i)
        list.Add(std::to_string(i).c_str(), 0);
    EXPECT_EQ(list.GetCount(), kCapacity);
    EXPECT_EQ(Text(0), "1");
    EXPECT_EQ(Text(9), "10");
}

TEST_F(MessageListTest, MessagesExpireAtTheirLifeOnePerUpdate)
{
    list.Add("a", 0);
    list.Add("b", 0);
    list.Add("c", 0);
    clock += 4.99;
    list.Update();
    EXPECT_EQ(list.GetCount(), 3);
    clock = 100.0 + kLife;
    for (int expected = 2; expected >= 0; --expected) {
        list.Update();
        EXPECT_EQ(list.GetCount(), expected);
    }
    list.Update();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(MessageListTest, AStillClockExpiresNothing)
{
    list.Add("paused", 0);
    for (int frame = 0; frame < 1000; ++frame)
        list.Update();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Text(0), "paused");
    // Drawing without a device or font draws nothing and changes nothing.
    list.Render(0, 16, 16, nullptr);
    EXPECT_EQ(list.GetCount(), 1);
}

}  // namespace
