// MessageHandler: which component classes handle which messages, and the per-class handler records.
#include "object/MessageHandler.h"

#include <algorithm>

#include "core/FormatString.h"
#include "core/Log.h"

// Turns per-class handler records into a bit table that answers quickly whether a class handles a
// message. IndexMessages comes first and numbers the messages, since the records are addressed by
// those numbers. ClassMessageHandlers then gathers each class's handlers and fills gaps from its
// bases, and SetupClasses copies the finished records and sets one bit per handled pair. Dispatch
// tests the bit before HandleMessage, which picks the specific handler or else the forwarder.
// MessageData carries the argument along the way.
MessageData MessageData::FromInt(int32_t value)
{
    MessageData data;
    data.kind = kMessageParameterInt;
    data.intValue = value;
    return data;
}

MessageData MessageData::FromBool(bool value)
{
    // The kind is the only record of which union member was written, so the two must be set
    // together.
    MessageData data;
    data.kind = kMessageParameterBool;
    data.boolValue = value;
    return data;
}

MessageData MessageData::FromFloat(float value)
{
    MessageData data;
    data.kind = kMessageParameterFloat;
    data.floatValue = value;
    return data;
}

MessageData MessageData::FromObject(Object* value, int32_t classID)
{
    MessageData data;
    // Objects have no tag of their own: the class ID itself serves as the kind.
    data.kind = classID;
    data.objectValue = value;
    return data;
}

void ClassMessageHandlers::Clear()
{
    handlers.clear();
    argumentClasses.clear();
    quietHandlers.clear();
    forwarder = nullptr;
    willHandleQuery = nullptr;
}

void ClassMessageHandlers::SetHandler(int32_t messageIndex, MessageHandlerFunction handler, int32_t argumentClassID,
                                     bool quiet)
{
    // A message without an index has no slot, so its registration is ignored without an error.
    if (messageIndex < 0)
        return;
    // The three vectors grow together, so an index valid in one is valid in all. Index 5 in an
    // empty record makes six slots, with 0 to 4 left null for InheritFrom to fill.
    if (static_cast<int32_t>(handlers.size()) < messageIndex + 1)
    {
        handlers.resize(messageIndex + 1, nullptr);
        argumentClasses.resize(messageIndex + 1, 0);
        quietHandlers.resize(messageIndex + 1, 0);
    }
    handlers[messageIndex] = handler;
    argumentClasses[messageIndex] = argumentClassID;
    // A null handler is stored as not quiet; its slot counts as empty and can still be inherited.
    quietHandlers[messageIndex] = (quiet && handler != nullptr) ? 1 : 0;
}

void ClassMessageHandlers::SetForwarder(MessageHandlerFunction messageForwarder, MessageWillHandleQuery query)
{
    // A class has one forwarder and one query; a second call replaces both.
    forwarder = messageForwarder;
    willHandleQuery = query;
}

void ClassMessageHandlers::InheritFrom(const ClassMessageHandlers& base)
{
    // With 3 slots here and 8 in the base, the record grows to 8. A shorter base leaves the slots
    // beyond its end as they are.
    const size_t count = std::max(handlers.size(), base.handlers.size());
    handlers.resize(count, nullptr);
    argumentClasses.resize(count, 0);
    quietHandlers.resize(count, 0);
    for (size_t i = 0; i < base.handlers.size(); ++i)
    {
        // A handler already present wins, which is why the caller must go from the nearest base
        // outwards. The argument class and quiet flag describe the function, so they are copied
        // with it.
        if (handlers[i] == nullptr && base.handlers[i] != nullptr)
        {
            handlers[i] = base.handlers[i];
            argumentClasses[i] = base.argumentClasses[i];
            quietHandlers[i] = i < base.quietHandlers.size() ? base.quietHandlers[i] : 0;
        }
    }
    if (forwarder == nullptr)
        forwarder = base.forwarder;
}

bool ClassMessageHandlers::HasHandler(const MessageIdentifier& identifier) const
{
    const int32_t index = identifier.messageIndex;
    if (index >= 0 && index < static_cast<int32_t>(handlers.size()) && handlers[index] != nullptr)
        return true;
    // A forwarder stands in only for messages marked kSendToScripts. This answer is for the class
    // as a whole; WillHandle asks about one receiver.
    if (forwarder != nullptr)
        return (identifier.options & kSendToScripts) != 0;
    return false;
}

bool ClassMessageHandlers::WillHandle(Object* receiver, const MessageIdentifier& identifier) const
{
    const int32_t index = identifier.messageIndex;
    if (index >= 0 && index < static_cast<int32_t>(handlers.size()) && handlers[index] != nullptr)
        return true;
    if (forwarder == nullptr || (identifier.options & kSendToScripts) == 0)
        return false;
    // A forwarder alone does not show that this receiver handles the message. Since InheritFrom
    // leaves the query out, a class with only an inherited forwarder answers no here, while
    // HasHandler answers yes.
    if (willHandleQuery == nullptr)
        return false;
    // The query takes a data argument but nothing is being sent, so it gets an empty one.
    MessageData empty;
    return willHandleQuery(receiver, index, empty);
}

void ClassMessageHandlers::HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data) const
{
    // Only the upper end is checked, so the index must not be negative. A record can be shorter
    // than the message count, and messages past its end go to the forwarder.
    MessageHandlerFunction handler =
        messageIndex < static_cast<int32_t>(handlers.size()) ? handlers[messageIndex] : nullptr;
    if (handler == nullptr)
        handler = forwarder;
    if (handler != nullptr)
        handler(receiver, messageIndex, data);
}

void MessageHandler::IndexMessages()
{
    // The map is sorted by name and holds one identifier per name, so the indices follow name
    // order: "A", "B" and "C" get 0, 1 and 2. Adding a name shifts the indices of those after it.
    std::map<std::string, MessageIdentifier*> collected = CollectMessageIdentifiers(false);
    m_Messages.clear();
    m_NameIndex.clear();
    m_Messages.resize(collected.size());
    int32_t index = 0;
    for (const auto& [name, identifier] : collected)
    {
        m_NameIndex[name] = index;
        // The table keeps copies, so setting the index on the next line does not reach the
        // registered identifier.
        m_Messages[index] = *identifier;
        m_Messages[index].messageIndex = index;
        ++index;
    }
    m_MessageCount = index;

    MessageIdentifierNode* head = GetRegisteredMessageIdentifiers();
    if (head == nullptr)
        return;
    // Writes the indices back to the registered identifiers, which callers pass when they register
    // and send. Several identifiers may share a name, and each of them gets the same index. The
    // list is circular, so the walk ends on meeting the head again.
    for (MessageIdentifierNode* node = head->next; node != head; node = node->next)
    {
        MessageIdentifier* identifier = node->identifier;
        if ((identifier->options & kDontIndexMessage) != 0)
            continue;
        auto it = m_NameIndex.find(identifier->name);
        if (it != m_NameIndex.end())
            identifier->messageIndex = it->second;
    }
}

int32_t MessageHandler::GetMessageIndex(const std::string& name) const
{
    auto it = m_NameIndex.find(name);
    return it != m_NameIndex.end() ? it->second : -1;
}

void MessageHandler::SetupClasses(const std::vector<ClassMessageHandlers>& classes)
{
    // Replaces the records and rebuilds all bits, so a pair muted through SetMessageCallback is on
    // again after another call.
    m_Classes = classes;
    m_ClassCount = static_cast<int32_t>(m_Classes.size());
    m_MessageCount = static_cast<int32_t>(m_NameIndex.size());
    const size_t bitCount = static_cast<size_t>(m_MessageCount) * static_cast<size_t>(m_ClassCount);
    // Rounds up to whole 32-bit words: 10 messages and 7 classes make 70 bits, which take 3 words.
    m_ClassBits.assign((bitCount + 31) / 32, 0u);
    m_QuietMessages.assign(static_cast<size_t>(m_MessageCount), 0);

    for (int32_t classID = 0; classID < m_ClassCount; ++classID)
    {
        const ClassMessageHandlers& entry = m_Classes[classID];
        for (int32_t messageIndex = 0; messageIndex < m_MessageCount; ++messageIndex)
        {
            const MessageIdentifier& identifier = m_Messages[messageIndex];
            if (!entry.HasHandler(identifier))
                continue;
            // A message handled only by the forwarder may lie past the end of the record; it then
            // counts as having no argument class.
            const bool beyondArguments = messageIndex >= static_cast<int32_t>(entry.argumentClasses.size());
            const int32_t argumentClass = beyondArguments ? 0 : entry.argumentClasses[messageIndex];
            // An argument class of 0 skips the type check. On a mismatch the bit stays clear, so
            // DispatchMessageToObject does not call a handler that expects another type of data.
            if (argumentClass != 0 && argumentClass != identifier.parameterType)
            {
                std::string message = FormatString(
                    "The message: %s in the class with classID: %d uses a parameter type that is different from "
                    "the message's parameter type: %d != %d.",
                    identifier.name, classID, argumentClass, identifier.parameterType);
                WriteLogEntry(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0, 0);
                continue;
            }
            // Must match the formula in HasMessageCallback and SetMessageCallback. With 7 classes,
            // class 3 and message 9 give 3 + 63 = 66, which is bit 2 of word 2.
            const uint32_t bit = static_cast<uint32_t>(classID + messageIndex * m_ClassCount);
            m_ClassBits[bit >> 5] |= 1u << (bit & 31);
            const bool quiet = messageIndex < static_cast<int32_t>(entry.quietHandlers.size()) &&
                               entry.quietHandlers[messageIndex] != 0;
            // One class with a quiet handler marks the message for all, so IsQuietHandler still
            // has to be asked for each class.
            if (quiet)
                m_QuietMessages[static_cast<size_t>(messageIndex)] = 1;
        }
    }
}

bool MessageHandler::WillHandle(Object* receiver, int32_t classID, int32_t messageIndex) const
{
    if (classID < 0 || classID >= m_ClassCount || messageIndex < 0 || messageIndex >= m_MessageCount)
        return false;
    // Goes by the class record and not by the class bits, so muting a pair through
    // SetMessageCallback does not change this answer.
    return m_Classes[classID].WillHandle(receiver, m_Messages[messageIndex]);
}
