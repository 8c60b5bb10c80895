/*
 * Checks the linked list in its typed and untyped forms: how nodes are taken from blocks and
 * reused, how links hold up under insertion and removal, and when elements are built and
 * destroyed. A POSITION stands for a node; GetNext and GetPrev return its element and move the
 * position on, and null ends the walk. Forward and Backward read a list in each direction, so a
 * link broken one way only still shows.
 */
#include "engine/core/PointerList.h"
#include "engine/core/NoltString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <typename T>
std::vector<T> Forward(const CPointerListT<T>& list)
{
    std::vector<T> out;
    // GetNext advances pos itself, so the loop has no step of its own.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos));
    return out;
}

template <typename T>
std::vector<T> Backward(const CPointerListT<T>& list)
{
    std::vector<T> out;
    for (POSITION pos = list.GetTailPosition(); pos;)
        out.push_back(list.GetPrev(pos));
    return out;
}

// A record that counts its live instances, to show that the list constructs and destroys its elements.
struct Counted {
    // Shared by all instances, so a test must leave it at 0.
    static int live;
    int value;
    CNoltString text;
    Counted(int v) : value(v), text("payload") { ++live; }
    Counted(const Counted& o) : value(o.value), text(o.text) { ++live; }
    // A moved-from record still counts until its destructor runs, and it keeps its text because
    // the move copies it.
    Counted(Counted&& o) : value(o.value), text(o.text) { ++live; }
    ~Counted() { --live; }
    bool operator==(const Counted& o) const { return value == o.value; }
};
int Counted::live = 0;

}  // namespace

TEST(PointerList, NodesComeFromBlocksOfTheListSizeAndAreFreedWhenEmpty)
{
    // With four nodes to a block, the fifth element needs a second block.
    CPointerListT<int> list(4);
    EXPECT_EQ(list.GetBlockCount(), 0);
    std::vector<POSITION> pos;
    for (int i = 0; i < 5; ++i)
        pos.push_back(list.AddTail(i));
    EXPECT_EQ(list.GetBlockCount(), 2);
    // The first block's nodes are handed out in address order.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(reinterpret_cast<char*>(pos[i]) - reinterpret_cast<char*>(pos[i - 1]),
                  static_cast<std::ptrdiff_t>(sizeof(CPointerListNode<int>)));

    // A freed node is the next one reused (last freed, first reused), without a new block.
    EXPECT_EQ(list.RemoveAt(pos[1]), 1);
    EXPECT_EQ(list.RemoveAt(pos[3]), 3);
    EXPECT_EQ(list.AddTail(7), pos[3]);
    EXPECT_EQ(list.AddHead(8), pos[1]);
    EXPECT_EQ(list.GetBlockCount(), 2);
    // The order follows the links, not the addresses: 8 is at the head though it sits in the node
    // that held 1.
    EXPECT_EQ(Forward(list), (std::vector<int>{8, 0, 2, 4, 7}));

    while (list.GetCount() > 0)
        list.RemoveTail();
    EXPECT_EQ(list.GetBlockCount(), 0);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    // A list whose blocks were all freed can be filled again.
    list.AddTail(1);
    EXPECT_EQ(list.GetBlockCount(), 1);
}

TEST(PointerList, InsertionKeepsLinksInBothDirections)
{
    CPointerListT<int> list(2);
    POSITION two = list.AddTail(2);
    list.AddHead(0);
    list.InsertBefore(two, 1);
    POSITION four = list.InsertAfter(two, 4);
    list.InsertBefore(four, 3);
    // A null position stands for an end of the list: before null is the new head, after null the
    // new tail.
    list.InsertBefore(nullptr, -1);
    list.InsertAfter(nullptr, 5);
    list.InsertAfter(list.GetTailPosition(), 6);
    EXPECT_EQ(Forward(list), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Backward(list), (std::vector<int>{6, 5, 4, 3, 2, 1, 0, -1}));
    EXPECT_EQ(list.GetCount(), 8);

    // Reading the tail still returns its element; only the position becomes null.
    POSITION pos = list.GetTailPosition();
    EXPECT_EQ(list.GetNext(pos), 6);
    EXPECT_EQ(pos, nullptr);

    // Head, tail and middle each need different links mended.
    list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetTailPosition());
    list.RemoveAt(list.Find(3));
    EXPECT_EQ(Forward(list), (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(Backward(list), (std::vector<int>{5, 4, 2, 1, 0}));
}

TEST(PointerList, FindAndFindIndex)
{
    CPointerListT<int> list(4);
    POSITION first = list.AddTail(7);
    list.AddTail(8);
    POSITION second = list.AddTail(7);
    EXPECT_EQ(list.Find(7), first);
    // The search begins after the given position, so passing the last hit finds the next
    // duplicate.
    EXPECT_EQ(list.Find(7, first), second);
    EXPECT_EQ(list.Find(7, second), nullptr);
    EXPECT_EQ(list.Find(9), nullptr);

    // A value of -1 marks an index outside the list, and is also the default handed to ValueAt, so
    // one column serves both checks.
    struct Case {
        int index;
        int value;
    } cases[] = {{-1, -1}, {0, 7}, {1, 8}, {2, 7}, {3, -1}};
    for (const Case& c : cases) {
        POSITION pos = list.FindIndex(c.index);
        if (c.value < 0)
            EXPECT_EQ(pos, nullptr) << c.index;
        else
            EXPECT_EQ(list.GetAt(pos), c.value) << c.index;
        EXPECT_EQ(list.ValueAt(c.index, -1), c.value) << c.index;
    }

    // Removes every equal element and returns how many there were.
    EXPECT_EQ(list.RemoveValue(7), 2);
    EXPECT_EQ(Forward(list), std::vector<int>{8});
    EXPECT_EQ(list.RemoveValue(7), 0);
}

// A range-for reads the next node before its body runs, as a GetNext loop does: the body may remove the
// element it stands on, and the walk still sees every element once.
TEST(PointerList, RangeForWalksInOrderAndSurvivesRemovingTheCurrentElement)
{
    CPointerListT<int> list(2);
    for (int v : {1, 2, 3, 4, 5})
        list.AddTail(v);
    std::vector<int> seen;
    for (int v : list) {
        seen.push_back(v);
        // Removes 2 and 4 while the walk stands on them.
        if (v % 2 == 0)
            list.RemoveValue(v);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3, 5}));

    int values[2] = {10, 20};
    CPointerList untyped(1);
    for (int& v : values)
        untyped.AddTail(&v);
    std::vector<int> pointed;
    // The untyped list stores plain pointers; PointersAs gives them back as int pointers during
    // the walk.
    for (int* v : PointersAs<int>(untyped))
        pointed.push_back(*v);
    EXPECT_EQ(pointed, (std::vector<int>{10, 20}));

    CPointerListT<int> empty(1);
    for (int v : empty)
        ADD_FAILURE() << v;
}

TEST(PointerList, RecordsByValueAreConstructedAndDestroyed)
{
    {
        CPointerListT<Counted> list(3);
        // Each temporary is gone by the end of its statement, so only the list's own seven records
        // remain alive.
        for (int i = 0; i < 7; ++i)
            list.AddTail(Counted(i));
        EXPECT_EQ(Counted::live, 7);
        Counted taken = list.RemoveAt(list.FindIndex(2));
        EXPECT_EQ(taken.value, 2);
        EXPECT_TRUE(taken.text == "payload");
        EXPECT_EQ(Counted::live, 7);  // six in the list, one taken out
        list.AddTail(Counted(9));
        EXPECT_EQ(Counted::live, 8);
        list.RemoveAll();
        // The record taken out is a separate object and outlives RemoveAll.
        EXPECT_EQ(Counted::live, 1);
        // These two stay in the list, so its destructor has to destroy them for the count to reach
        // 0.
        list.AddTail(Counted(1));
        list.AddTail(Counted(2));
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(PointerList, PointersAreNotDeletedAndIteratorWalksInOrder)
{
    int values[3] = {10, 20, 30};
    CPtrListHolder holder(1);
    for (int& v : values)
        holder->AddTail(&v);
    std::vector<int> seen;
    for (CPointerListIterator it = holder->Begin(); it.IsValid(); it.Next())
        seen.push_back(*static_cast<int*>(it.GetValue()));
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30}));
    // One node to a block makes three blocks for three pointers.
    EXPECT_EQ(holder->GetBlockCount(), 3);
    // Removal hands back the stored pointer and leaves the integer alone, which the list does not
    // own.
    EXPECT_EQ(holder->RemoveAt(holder->GetHeadPosition()), &values[0]);
    EXPECT_EQ(values[0], 10);
}
