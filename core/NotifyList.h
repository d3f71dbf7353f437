// NotifyList: mutual links between objects with back-references, so either side unlinks in constant time.
#pragma once

#include "core/LabeledArray.h"

#include <cstdint>

class Object;
struct MessageIdentifier;

// Both link kinds begin with their owner object, which is what messages reach.
struct NotifyLink
{
    Object* owner = nullptr;
};

class NotifyList;

// A single object's link into one list.
struct NotifyNode : NotifyLink
{
    NotifyList* list = nullptr;
    int32_t index = -1;  // its entry's position in list; -1 when unlinked

    void Unlink();
};

struct NotifyEntry
{
    NotifyLink* counterpart = nullptr;  // a NotifyNode when backIndex is -1, else a NotifyList
    int32_t backIndex = -1;             // position of the reciprocal entry in the counterpart list
};

class NotifyList : public NotifyLink
{
public:
    explicit NotifyList(Object* listOwner = nullptr, int32_t label = kMemDynamicArray) : m_Entries(label)
    {
        owner = listOwner;
    }

    static void AddNode(NotifyList& list, NotifyNode& node);
    static void LinkMutual(NotifyList& a, NotifyList& b);
    static void RemoveAt(NotifyList& list, int32_t index);
    static void Clear(NotifyList& list);
    static void Reserve(NotifyList& list, uint64_t count);
    // Visits the entries from the last to the first; receivers may unlink themselves or others.
    static void SendMessageToAll(NotifyList& list, const MessageIdentifier& message);

    uint64_t Size() const { return m_Entries.Size(); }
    const NotifyEntry& operator[](uint64_t index) const { return m_Entries[index]; }

private:
    LabeledArray<NotifyEntry> m_Entries;
};

// The object layer delivers the messages (with empty message data).
using NotifyMessageDispatcher = void (*)(Object* receiver, const MessageIdentifier& message);
void SetNotifyMessageDispatcher(NotifyMessageDispatcher dispatcher);
