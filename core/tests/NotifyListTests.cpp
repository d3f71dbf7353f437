// Tests of notify lists: constant-time removal with repaired back-references, and safe broadcasting.
#include "core/NotifyList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Owners are only passed through; distinct addresses stand in for objects.
char g_Owners[8];
Object* OwnerAt(int i)
{
    return reinterpret_cast<Object*>(&g_Owners[i]);
}
int OwnerIndex(Object* owner)
{
    return static_cast<int>(reinterpret_cast<char*>(owner) - g_Owners);
}

TEST(NotifyList, RemovingAnEntryMovesTheLastIntoItsPlace)
{
    NotifyList list(OwnerAt(0));
    NotifyNode nodes[3];
    for (NotifyNode& node : nodes)
        NotifyList::AddNode(list, node);
    EXPECT_EQ(nodes[2].index, 2);
    nodes[0].Unlink();
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list[0].counterpart, &nodes[2]);
    EXPECT_EQ(nodes[2].index, 0);
    EXPECT_EQ(nodes[0].list, nullptr);
    EXPECT_EQ(nodes[0].index, -1);
    // The last entry needs no repair.
    nodes[1].Unlink();
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(nodes[2].index, 0);
    // Adding a linked node to another list moves it.
    NotifyList other;
    NotifyList::AddNode(other, nodes[2]);
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_EQ(nodes[2].list, &other);
}

TEST(NotifyList, MutualLinksKeepReciprocalIndices)
{
    NotifyList a(OwnerAt(0));
    NotifyList b(OwnerAt(1));
    NotifyList c(OwnerAt(2));
    NotifyNode node;
    NotifyList::AddNode(a, node);
    NotifyList::LinkMutual(a, b);
    NotifyList::LinkMutual(a, c);
    EXPECT_EQ(a[1].backIndex, 0);
    EXPECT_EQ(b[0].backIndex, 1);
    EXPECT_EQ(c[0].backIndex, 2);

    // Removing a's first entry moves a's link to c into position 0; c's entry must point there.
    NotifyList::RemoveAt(a, 0);
    EXPECT_EQ(a[0].counterpart, &c);
    EXPECT_EQ(c[0].backIndex, 0);

    // Clearing a unlinks everything on the other sides.
    NotifyList::Clear(a);
    EXPECT_EQ(a.Size(), 0u);
    EXPECT_EQ(b.Size(), 0u);
    EXPECT_EQ(c.Size(), 0u);
}

std::vector<int> g_Received;
NotifyNode* g_Nodes = nullptr;

void RecordAndUnlink(Object* receiver, const MessageIdentifier&)
{
    const int index = OwnerIndex(receiver);
    g_Received.push_back(index);
    // Receiver 3 unlinks itself and the already visited receiver 4.
    if (index == 3)
    {
        g_Nodes[3].Unlink();
        g_Nodes[4].Unlink();
    }
}

TEST(NotifyList, BroadcastVisitsEveryRemainingEntryOnce)
{
    NotifyList list;
    NotifyNode nodes[5];
    g_Nodes = nodes;
    for (int i = 0; i < 5; ++i)
    {
        nodes[i].owner = OwnerAt(i);
        NotifyList::AddNode(list, nodes[i]);
    }
    SetNotifyMessageDispatcher(&RecordAndUnlink);
    g_Received.clear();
    NotifyList::SendMessageToAll(list, *reinterpret_cast<const MessageIdentifier*>(&g_Owners[7]));
    SetNotifyMessageDispatcher(nullptr);
    EXPECT_EQ(g_Received, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(list.Size(), 3u);
    NotifyList::Clear(list);
    EXPECT_EQ(nodes[0].list, nullptr);
    EXPECT_EQ(nodes[2].index, -1);
}
}
