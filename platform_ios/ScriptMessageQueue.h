// ScriptMessageQueue: messages that native code on any thread queues for a scene object's scripts, delivered once
// a frame on the main thread as if a script had sent them.
//
// The records are plain structs that own their heap memory: copy them with the Copy functions and free them with
// the Destroy functions below. The queue deep-copies whatever is appended, so a producer keeps its own record.
#pragma once

#include <cstdint>

// A UTF-8 text: length bytes followed by a NUL. The empty text has length 0 and no buffer.
struct ScriptMessageText
{
    int32_t length = 0;
    char* bytes = nullptr;   // owned; length + 1 bytes, or null for the empty text
};

// The kinds of ScriptMessageArgument; any other value means no argument.
enum ScriptMessageArgumentKind : int32_t
{
    kScriptMessageArgumentInteger = 2,
    kScriptMessageArgumentFloat = 3,
    kScriptMessageArgumentText = 4,
    kScriptMessageArgumentArray = 5,
};

struct ScriptMessageArgument
{
    int32_t kind = 0;
    int32_t integerValue = 0;                  // kind 2
    float floatValue = 0.0f;                   // kind 3
    ScriptMessageText text;                    // kind 4
    int32_t elementCount = 0;                  // kind 5
    ScriptMessageArgument* elements = nullptr; // kind 5: elementCount values, owned
};

struct ScriptMessage
{
    ScriptMessageText objectName;   // name path of the receiving scene object
    ScriptMessageText methodName;   // the script method to call
    ScriptMessageArgument argument;
};

// The one process-wide queue; its layout stays in the source.
struct ScriptMessageQueue;

// Copies of the bytes; a null pointer gives the empty text. A length above what 32 bits hold is cut there.
ScriptMessageText MakeScriptMessageText(const char* utf8);
ScriptMessageText MakeScriptMessageText(const char* bytes, int64_t length);
ScriptMessageText CopyScriptMessageText(const ScriptMessageText& text);
void DestroyScriptMessageText(ScriptMessageText& text);
// Deep copies (texts and elements); Destroy frees everything and leaves the empty record.
ScriptMessageArgument CopyScriptMessageArgument(const ScriptMessageArgument& argument);
void DestroyScriptMessageArgument(ScriptMessageArgument& argument);
ScriptMessage CopyScriptMessage(const ScriptMessage& message);
void DestroyScriptMessage(ScriptMessage& message);

// Any thread. A message whose argument is a text copy of argument; null texts are taken as empty.
void SendScriptMessageFromNative(const char* objectName, const char* methodName, const char* argument);
// The queue, made on the first call from whichever thread comes first; never destroyed.
ScriptMessageQueue* GetScriptMessageQueue();
// Any thread: copies of count messages, in their order, under the queue's lock.
void AppendScriptMessages(ScriptMessageQueue* queue, int32_t count, const ScriptMessage* messages);
// Main thread: delivers every queued message (also those the receiving scripts append meanwhile), then empties
// the queue, which keeps its capacity.
void DispatchScriptMessages(ScriptMessageQueue* queue);
// The player loop's step: the process queue's delivery.
void DispatchQueuedScriptMessages();

// What the queue holds now, and the messages its array has room for.
int64_t GetScriptMessageQueueCount(ScriptMessageQueue* queue);
int64_t GetScriptMessageQueueCapacity(ScriptMessageQueue* queue);
