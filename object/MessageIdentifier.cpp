// MessageIdentifier: one named engine message, its parameter type and its dense index.
#include "object/MessageIdentifier.h"

#include "core/Log.h"

namespace
{
// Plain pointer, zero before any constructor runs, so identifiers of any unit may register first.
MessageIdentifierNode* gMessageIdentifierHead = nullptr;

void MessageIdentifierReportConflict(const std::string& text)
{
    WriteLogEntry(text.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0, 0);
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* messageName, int32_t messageOptions, int32_t messageParameterType,
                                     const char* messageScriptParameterClass)
    : name(messageName), scriptParameterClass(messageScriptParameterClass), messageIndex(-1),
      parameterType(messageParameterType), options(messageOptions)
{
    if (gMessageIdentifierHead == nullptr)
    {
        gMessageIdentifierHead = new MessageIdentifierNode();
        gMessageIdentifierHead->previous = gMessageIdentifierHead;
        gMessageIdentifierHead->next = gMessageIdentifierHead;
    }
    MessageIdentifierNode* node = new MessageIdentifierNode();
    node->identifier = this;
    node->next = gMessageIdentifierHead;
    node->previous = gMessageIdentifierHead->previous;
    gMessageIdentifierHead->previous->next = node;
    gMessageIdentifierHead->previous = node;
}

MessageIdentifierNode* GetRegisteredMessageIdentifiers()
{
    return gMessageIdentifierHead;
}

std::map<std::string, MessageIdentifier*> CollectMessageIdentifiers(bool dontIndexGroup)
{
    std::map<std::string, MessageIdentifier*> collected;
    if (gMessageIdentifierHead == nullptr)
        return collected;
    for (MessageIdentifierNode* node = gMessageIdentifierHead->next; node != gMessageIdentifierHead; node = node->next)
    {
        MessageIdentifier* identifier = node->identifier;
        if (((identifier->options & kDontIndexMessage) != 0) != dontIndexGroup)
            continue;
        auto [it, inserted] = collected.try_emplace(identifier->name, identifier);
        if (inserted)
            continue;
        const MessageIdentifier* first = it->second;
        const std::string conflictingDefinition =
            "There are conflicting definitions of the message: " + it->first +
            ". The parameter of one message has to be the same across all definitions of that message.";
        if (first->parameterType != identifier->parameterType)
            MessageIdentifierReportConflict(conflictingDefinition);
        // Compared as pointers, as the definitions share their literals.
        if (first->scriptParameterClass != identifier->scriptParameterClass)
            MessageIdentifierReportConflict(conflictingDefinition);
        if (first->options != identifier->options)
            MessageIdentifierReportConflict("There are conflicting options of the message: " + it->first);
    }
    return collected;
}

void FreeMessageIdentifierList()
{
    if (gMessageIdentifierHead == nullptr)
        return;
    MessageIdentifierNode* node = gMessageIdentifierHead->next;
    while (node != gMessageIdentifierHead)
    {
        MessageIdentifierNode* next = node->next;
        delete node;
        node = next;
    }
    delete gMessageIdentifierHead;
    gMessageIdentifierHead = nullptr;
}
