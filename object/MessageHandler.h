// MessageHandler: which component classes handle which messages, and the per-class handler records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "object/MessageIdentifier.h"

class Object;

// The argument passed with a message; all zero when empty.
struct MessageData
{
    int32_t kind = kMessageParameterNone;   // a parameter type of MessageIdentifier
    union
    {
        int32_t intValue;
        bool boolValue;
        float floatValue;
        Object* objectValue;
        void* pointerValue;
        uint64_t bits = 0;
    };
    void* extra = nullptr;   // the script-side hit object for controller hits

    static MessageData FromInt(int32_t value);
    static MessageData FromBool(bool value);
    static MessageData FromFloat(float value);
    static MessageData FromObject(Object* value, int32_t classID);
};

using MessageHandlerFunction = void (*)(Object* receiver, int32_t messageIndex, MessageData& data);
using MessageWillHandleQuery = bool (*)(Object* receiver, int32_t messageIndex, MessageData& data);

struct ClassMessageHandlers
{
    std::vector<MessageHandlerFunction> handlers;   // by message index; null means no specific handler
    std::vector<int32_t> argumentClasses;           // class ID of the data each handler expects; 0 none
    std::vector<uint8_t> quietHandlers;             // by message index; 1: the handler never calls out
    MessageHandlerFunction forwarder = nullptr;     // for messages without a specific handler (scripts)
    MessageWillHandleQuery willHandleQuery = nullptr;

    void Clear();
    void SetHandler(int32_t messageIndex, MessageHandlerFunction handler, int32_t argumentClassID,
                    bool quiet = false);
    void SetForwarder(MessageHandlerFunction messageForwarder, MessageWillHandleQuery query);
    // Fills empty slots and a missing forwarder from the base; the query is not inherited.
    void InheritFrom(const ClassMessageHandlers& base);
    bool HasHandler(const MessageIdentifier& identifier) const;
    bool WillHandle(Object* receiver, const MessageIdentifier& identifier) const;
    // The handler at the index, else the forwarder. Only for pairs whose class bit is set.
    void HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data) const;
};

class MessageHandler
{
public:
    void IndexMessages();
    void SetupClasses(const std::vector<ClassMessageHandlers>& classes);

    const char* GetMessageName(int32_t messageIndex) const { return m_Messages[messageIndex].name; }
    int32_t GetMessageParameterType(int32_t messageIndex) const { return m_Messages[messageIndex].parameterType; }
    MessageIdentifier GetMessageIdentifier(int32_t messageIndex) const { return m_Messages[messageIndex]; }
    int32_t GetMessageCount() const { return m_MessageCount; }
    int32_t GetClassCount() const { return m_ClassCount; }
    // -1 for a name that has no index.
    int32_t GetMessageIndex(const std::string& name) const;

    // The (class, message) bit: bit (class + message index x class entries).
    bool HasMessageCallback(int32_t classID, int32_t messageIndex) const
    {
        if (classID < 0 || classID >= m_ClassCount || messageIndex < 0 || messageIndex >= m_MessageCount)
            return false;
        const uint32_t bit = static_cast<uint32_t>(classID + messageIndex * m_ClassCount);
        return (m_ClassBits[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Switches one (class, message) bit, for a module that mutes a class's handler for a while; the handler
    // itself stays registered. Out-of-range pairs are ignored.
    void SetMessageCallback(int32_t classID, int32_t messageIndex, bool enabled)
    {
        if (classID < 0 || classID >= m_ClassCount || messageIndex < 0 || messageIndex >= m_MessageCount)
            return;
        const uint32_t bit = static_cast<uint32_t>(classID + messageIndex * m_ClassCount);
        if (enabled)
            m_ClassBits[bit >> 5] |= 1u << (bit & 31);
        else
            m_ClassBits[bit >> 5] &= ~(1u << (bit & 31));
    }
    bool WillHandle(Object* receiver, int32_t classID, int32_t messageIndex) const;
    // Whether the class's own or inherited handler of the message was registered quiet (never the forwarder).
    // Whether any class handles the message with a quiet handler; a dispatch of any other message skips the search.
    bool HasQuietHandlers(int32_t messageIndex) const
    {
        return messageIndex >= 0 && messageIndex < static_cast<int32_t>(m_QuietMessages.size()) &&
               m_QuietMessages[messageIndex] != 0;
    }
    bool IsQuietHandler(int32_t classID, int32_t messageIndex) const
    {
        if (classID < 0 || classID >= m_ClassCount || messageIndex < 0)
            return false;
        const std::vector<uint8_t>& quiet = m_Classes[classID].quietHandlers;
        return messageIndex < static_cast<int32_t>(quiet.size()) && quiet[messageIndex] != 0;
    }
    void HandleMessage(Object* receiver, int32_t classID, int32_t messageIndex, MessageData& data) const
    {
        m_Classes[classID].HandleMessage(receiver, messageIndex, data);
    }

private:
    std::vector<uint32_t> m_ClassBits;
    std::vector<uint8_t> m_QuietMessages;          // by message index: 1 when some class's handler is quiet
    std::vector<ClassMessageHandlers> m_Classes;   // by class ID
    int32_t m_ClassCount = 0;
    int32_t m_MessageCount = 0;
    std::vector<MessageIdentifier> m_Messages;     // copies, by message index
    std::map<std::string, int32_t> m_NameIndex;    // byte-wise name order
};
