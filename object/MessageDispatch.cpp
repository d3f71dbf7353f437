// MessageDispatch: registration of per-class message handlers and delivery of messages to objects.
#include "object/MessageDispatch.h"

#include <algorithm>
#include <vector>

#include "core/NotifyList.h"
#include "object/ClassRegistry.h"
#include "object/MessageHandler.h"
#include "object/Object.h"

namespace
{
// Exists only between CreateMessageHandlerTable and DestroyMessageHandlerTable.
// GetMessageHandlerTable and DispatchMessageToObject use it without a null check.
MessageHandler* gMessageHandlerTable = nullptr;
// Collects the handlers per class ID until BuildMessageHandlerTable hands them to the table; it
// may exist without a table.
std::vector<ClassMessageHandlers>* gMessageRegistrationList = nullptr;
int32_t gLargestComponentClassID = -1;   // cached on first need

// The list holds one entry per class ID up to the largest Component-derived class.
ClassMessageHandlers& MessageDispatchRegistrationEntry(int32_t classID)
{
    // Any value from 0 up counts as cached, so storing 0 when there are no component classes also
    // stops further searches.
    if (gLargestComponentClassID < 0)
    {
        std::vector<int32_t> componentClasses;
        ClassRegistry::CollectDerivedClassIDs(ClassIDs::Component, componentClasses, false);
        gLargestComponentClassID = componentClasses.empty() ? 0 : componentClasses.back();
    }
    // An ID above the largest component class still gets an entry: with 200 as the largest, class
    // 114 needs 201 entries and class 250 needs 251.
    const size_t wanted = static_cast<size_t>(std::max(gLargestComponentClassID, classID)) + 1;
    // Class initialisation registers handlers even where no message table is made (tools, some start-ups).
    if (gMessageRegistrationList == nullptr)
        gMessageRegistrationList = new std::vector<ClassMessageHandlers>();
    if (gMessageRegistrationList->size() < wanted)
        gMessageRegistrationList->resize(wanted);
    // The reference lasts only until the list next grows, so callers use it at once and do not
    // keep it.
    return (*gMessageRegistrationList)[classID];
}

// Notify lists (a motion's dependants) reach their owners through the message table, with no data.
void MessageDispatchNotifyMessage(Object* receiver, const MessageIdentifier& message)
{
    // These checks are needed here because DispatchMessageToObject reads both the receiver and the
    // table unchecked. A message with a negative index has no place in the table.
    if (receiver == nullptr || gMessageHandlerTable == nullptr || message.messageIndex < 0)
        return;
    MessageData data{};
    DispatchMessageToObject(receiver, message, data);
}
} // namespace

void CreateMessageHandlerTable()
{
    // Frees the table and list of an earlier call. Handlers registered before this point are lost
    // with the old list, so classes must register afterwards.
    DestroyMessageHandlerTable();
    gMessageHandlerTable = new MessageHandler();
    gMessageRegistrationList = new std::vector<ClassMessageHandlers>();
    gLargestComponentClassID = -1;
    // Gives the messages their indices, which has to come before any registration: SetHandler
    // drops a handler whose message index is negative.
    gMessageHandlerTable->IndexMessages();
    SetNotifyMessageDispatcher(&MessageDispatchNotifyMessage);
}

void DestroyMessageHandlerTable()
{
    // The dispatcher goes first, so no notification is sent through it to a table that is being
    // freed. Deleting null does nothing, so this may run before the first create or twice in a
    // row.
    SetNotifyMessageDispatcher(nullptr);
    delete gMessageHandlerTable;
    gMessageHandlerTable = nullptr;
    delete gMessageRegistrationList;
    gMessageRegistrationList = nullptr;
}

void RegisterMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int32_t argumentClassID)
{
    MessageDispatchRegistrationEntry(classID).SetHandler(message.messageIndex, handler, argumentClassID);
}

void RegisterQuietMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                                 int32_t argumentClassID)
{
    MessageDispatchRegistrationEntry(classID).SetHandler(message.messageIndex, handler, argumentClassID, true);
}

void RegisterMessageForwarder(int32_t classID, MessageHandlerFunction forwarder, MessageWillHandleQuery query)
{
    MessageDispatchRegistrationEntry(classID).SetForwarder(forwarder, query);
}

void BuildMessageHandlerTable()
{
    std::vector<int32_t> allClasses;
    ClassRegistry::CollectDerivedClassIDs(ClassIDs::Object, allClasses, false);
    // Taking the last ID as the largest relies on the collected IDs being in ascending order.
    const size_t classEntries = allClasses.empty() ? 1 : static_cast<size_t>(allClasses.back()) + 1;
    // Grown once before the loop, so the entry references taken below stay valid while handlers
    // are copied between entries.
    if (gMessageRegistrationList->size() < classEntries)
        gMessageRegistrationList->resize(classEntries);

    // Nearest base first, so a class keeps its own handlers and takes only what it lacks.
    for (int32_t classID : allClasses)
    {
        ClassMessageHandlers& entry = (*gMessageRegistrationList)[classID];
        // The walk up the tree ends at class ID 0, whose own entry is not inherited from.
        for (int32_t base = ClassRegistry::GetSuperClassID(classID); base != 0;
             base = ClassRegistry::GetSuperClassID(base))
        {
            if (base < static_cast<int32_t>(gMessageRegistrationList->size()))
                entry.InheritFrom((*gMessageRegistrationList)[base]);
        }
    }
    // The table takes its own copy, so the list can be emptied afterwards. A handler registered
    // later lands only in the list and is not dispatched to.
    gMessageHandlerTable->SetupClasses(*gMessageRegistrationList);
    gMessageRegistrationList->clear();
}

MessageHandler& GetMessageHandlerTable()
{
    return *gMessageHandlerTable;
}

void DispatchMessageToObject(Object* object, const MessageIdentifier& message, MessageData& data)
{
    const int32_t classID = object->GetCachedClassID();
    // The bit test also covers the ranges: an index of -1, or a class ID beyond the table, drops
    // the message silently. A pair muted through SetMessageCallback stops here too.
    if (gMessageHandlerTable->HasMessageCallback(classID, message.messageIndex))
        gMessageHandlerTable->HandleMessage(object, classID, message.messageIndex, data);
}
