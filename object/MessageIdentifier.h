// MessageIdentifier: one named engine message, its parameter type and its dense index.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// What a message carries: 0 nothing, a class ID (1 to 235) an engine object of that class, or one of these.
enum MessageParameterType : int32_t
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterControllerHit = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterVelocityChange = 100005,   // internal to one message
    kMessageParameterAnimatorMove = 100006,     // internal to one message
    kMessageParameterCollision2D = 100007,
};

enum MessageOptions : int32_t
{
    kSendToScripts = 1 << 0,            // script components receive it
    kDontIndexMessage = 1 << 1,         // kept out of the message table; gets no index
    kScriptsCalledDirectly = 1 << 2,    // the owning subsystem calls scripts itself, not message dispatch
};

struct MessageIdentifier
{
    const char* name = nullptr;                   // also the name of the script method that receives it
    const char* scriptParameterClass = nullptr;   // script value type of the argument, or null
    int32_t messageIndex = -1;                    // -1 until the table is built
    int32_t parameterType = kMessageParameterNone;
    int32_t options = 0;

    // Registers the identifier in the process-wide list; copies are not registered.
    MessageIdentifier(const char* messageName, int32_t messageOptions, int32_t messageParameterType,
                      const char* messageScriptParameterClass = nullptr);
    MessageIdentifier() = default;
    MessageIdentifier(const MessageIdentifier&) = default;
    MessageIdentifier& operator=(const MessageIdentifier&) = default;
};

// One node of the circular, doubly linked list of every registered identifier, in registration order.
struct MessageIdentifierNode
{
    MessageIdentifierNode* previous = nullptr;
    MessageIdentifierNode* next = nullptr;
    MessageIdentifier* identifier = nullptr;   // null in the head
};

// The list head, or null before the first registration and after FreeMessageIdentifierList.
MessageIdentifierNode* GetRegisteredMessageIdentifiers();

// Name -> first identifier of every registered identifier whose option bit 1 equals the group flag;
// conflicting duplicate definitions are reported and the first one stays.
std::map<std::string, MessageIdentifier*> CollectMessageIdentifiers(bool dontIndexGroup);

// At shutdown; identifiers must not be used afterwards.
void FreeMessageIdentifierList();
