// NotifyList: mutual links between objects with back-references, so either side unlinks in constant time.
#include "core/NotifyList.h"

namespace
{
// While this is null, SendMessageToAll still walks the list but delivers nothing.
NotifyMessageDispatcher s_NotifyMessageDispatcher = nullptr;
}

void NotifyNode::Unlink()
{
    if (list != nullptr)
        NotifyList::RemoveAt(*list, index);
    // RemoveAt does not reset the node whose entry it removes, so that happens here; a second
    // Unlink then does nothing.
    list = nullptr;
    index = -1;
}

void NotifyList::AddNode(NotifyList& list, NotifyNode& node)
{
    // A node can record one link only, so the old one goes first. If the append then fails, the
    // node stays unlinked.
    node.Unlink();
    NotifyEntry* entry = list.m_Entries.AppendSlot();
    if (entry == nullptr)
        return;
    node.list = &list;
    node.index = static_cast<int32_t>(list.m_Entries.Size() - 1);
    *entry = NotifyEntry{&node, -1};
}

void NotifyList::LinkMutual(NotifyList& a, NotifyList& b)
{
    // Both sizes are taken before either push, as they are the positions the new entries will get:
    // with sizes 2 and 5, a[2] stores 5 and b[5] stores 2.
    const int32_t sizeA = static_cast<int32_t>(a.m_Entries.Size());
    const int32_t sizeB = static_cast<int32_t>(b.m_Entries.Size());
    a.m_Entries.PushBack(NotifyEntry{&b, sizeB});
    b.m_Entries.PushBack(NotifyEntry{&a, sizeA});
}

void NotifyList::RemoveAt(NotifyList& list, int32_t index)
{
    LabeledArray<NotifyEntry>& entries = list.m_Entries;
    const int32_t last = static_cast<int32_t>(entries.Size()) - 1;
    // The last entry fills the gap, so order is not kept, and its counterpart must learn the new
    // position. Removing 1 of 4 entries moves entry 3 to 1.
    if (index != last)
    {
        NotifyEntry& moved = entries[index];
        moved = entries[last];
        if (moved.backIndex == -1)
            static_cast<NotifyNode*>(moved.counterpart)->index = index;
        else
            static_cast<NotifyList*>(moved.counterpart)->m_Entries[moved.backIndex].backIndex = index;
    }
    entries.ResizeDown(entries.Size() - 1);
}

void NotifyList::Clear(NotifyList& list)
{
    // Iterating by reference matters: when two entries link to the same other list, RemoveAt there
    // can rewrite the later one's backIndex here before the loop reaches it.
    for (const NotifyEntry& entry : list.m_Entries)
    {
        if (entry.backIndex == -1)
        {
            NotifyNode* node = static_cast<NotifyNode*>(entry.counterpart);
            node->list = nullptr;
            node->index = -1;
        }
        else
            RemoveAt(*static_cast<NotifyList*>(entry.counterpart), entry.backIndex);
    }
    list.m_Entries.FreeStorage();
}

void NotifyList::Reserve(NotifyList& list, uint64_t count)
{
    list.m_Entries.Reserve(count);
}

void NotifyList::SendMessageToAll(NotifyList& list, const MessageIdentifier& message)
{
    int64_t position = static_cast<int64_t>(list.m_Entries.Size()) - 1;
    while (position >= 0)
    {
        if (s_NotifyMessageDispatcher != nullptr)
            s_NotifyMessageDispatcher(list.m_Entries[position].counterpart->owner, message);
        const int64_t size = static_cast<int64_t>(list.m_Entries.Size());
        // Receivers may have shortened the list, so the position is clamped before stepping down:
        // from position 4, a list cut to 2 entries continues at 1.
        position = (size < position ? size : position) - 1;
    }
}

void SetNotifyMessageDispatcher(NotifyMessageDispatcher dispatcher)
{
    s_NotifyMessageDispatcher = dispatcher;
}
