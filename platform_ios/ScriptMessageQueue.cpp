// ScriptMessageQueue: the process-wide queue under a recursive lock, and its delivery to script components.
#include "platform_ios/ScriptMessageQueue.h"

#include "core/LabeledArray.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/Mutex.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectQueries.h"
#include "scripting/ScriptingRuntime.h"

#include <cstring>
#include <limits>

struct ScriptMessageQueue
{
    // Recursive: a script method called by the delivery may append while the delivery holds the lock.
    Mutex mutex;
    // In order of arrival; grows by doubling and keeps its storage when emptied.
    LabeledArray<ScriptMessage> messages{kMemString};
};

namespace
{
constexpr MemoryLabel kScriptMessageLabel = kMemString;
// An array argument nested deeper than this yields no argument at that depth.
constexpr int32_t kMaxNestedConversions = 10;

// Main thread only, like the delivery.
int32_t s_NestedConversions = 0;

ScriptingClassPtr ScriptMessageObjectClass()
{
    return ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Object");
}

ScriptingObjectPtr ConvertScriptMessageArgument(const ScriptMessageArgument& argument);

ScriptingObjectPtr ConvertScriptMessageElements(const ScriptMessageArgument& argument)
{
    ScriptingClassPtr objectClass = ScriptMessageObjectClass();
    if (objectClass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(objectClass, argument.elementCount);
    for (int32_t index = 0; index < argument.elementCount; ++index)
        ScriptingArraySetPointerElement(array, index, ConvertScriptMessageArgument(argument.elements[index]));
    return reinterpret_cast<ScriptingObjectPtr>(array);
}

ScriptingObjectPtr ConvertScriptMessageArgument(const ScriptMessageArgument& argument)
{
    ScriptingObjectPtr value = nullptr;
    if (++s_NestedConversions <= kMaxNestedConversions)
    {
        switch (argument.kind)
        {
        case kScriptMessageArgumentInteger:
            value = ScriptingBoxInt32(argument.integerValue);
            break;
        case kScriptMessageArgumentFloat:
            value = ScriptingBoxSingle(argument.floatValue);
            break;
        case kScriptMessageArgumentText:
            value = reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewWithLength(
                argument.text.bytes != nullptr ? argument.text.bytes : "", static_cast<size_t>(argument.text.length)));
            break;
        case kScriptMessageArgumentArray:
            value = ConvertScriptMessageElements(argument);
            break;
        default:
            break;
        }
    }
    --s_NestedConversions;
    return value;
}

const char* ScriptMessageTextOrEmpty(const ScriptMessageText& text)
{
    return text.bytes != nullptr ? text.bytes : "";
}

void DeliverScriptMessage(const ScriptMessage& message)
{
    const char* objectName = ScriptMessageTextOrEmpty(message.objectName);
    const char* methodName = ScriptMessageTextOrEmpty(message.methodName);
    Transform* transform = FindActiveTransformByPath(objectName);
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        ConsolePrintf("SendMessage: object %s not found!\n", objectName);
        return;
    }
    ScriptingObjectPtr value = ConvertScriptMessageArgument(message.argument);
    if (!CallMethodOnScriptComponents(*gameObject, methodName, value))
        ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", objectName, methodName);
}
} // namespace

ScriptMessageText MakeScriptMessageText(const char* utf8)
{
    return MakeScriptMessageText(utf8, utf8 != nullptr ? static_cast<int64_t>(std::strlen(utf8)) : 0);
}

ScriptMessageText MakeScriptMessageText(const char* bytes, int64_t length)
{
    ScriptMessageText text;
    if (bytes == nullptr || length <= 0)
        return text;
    if (length > std::numeric_limits<int32_t>::max() - 1)
        length = std::numeric_limits<int32_t>::max() - 1;
    text.bytes = static_cast<char*>(TAVIX_MALLOC(kScriptMessageLabel, static_cast<size_t>(length) + 1));
    if (text.bytes == nullptr)
        return text;
    std::memcpy(text.bytes, bytes, static_cast<size_t>(length));
    text.bytes[length] = '\0';
    text.length = static_cast<int32_t>(length);
    return text;
}

ScriptMessageText CopyScriptMessageText(const ScriptMessageText& text)
{
    return MakeScriptMessageText(text.bytes, text.length);
}

void DestroyScriptMessageText(ScriptMessageText& text)
{
    if (text.bytes != nullptr)
        TAVIX_FREE(kScriptMessageLabel, text.bytes);
    text = ScriptMessageText{};
}

ScriptMessageArgument CopyScriptMessageArgument(const ScriptMessageArgument& argument)
{
    ScriptMessageArgument copy;
    copy.kind = argument.kind;
    copy.integerValue = argument.integerValue;
    copy.floatValue = argument.floatValue;
    copy.text = CopyScriptMessageText(argument.text);
    if (argument.elementCount <= 0 || argument.elements == nullptr)
        return copy;
    copy.elements = static_cast<ScriptMessageArgument*>(TAVIX_MALLOC(
        kScriptMessageLabel, sizeof(ScriptMessageArgument) * static_cast<size_t>(argument.elementCount)));
    if (copy.elements == nullptr)
        return copy;
    for (int32_t index = 0; index < argument.elementCount; ++index)
        new (&copy.elements[index]) ScriptMessageArgument(CopyScriptMessageArgument(argument.elements[index]));
    copy.elementCount = argument.elementCount;
    return copy;
}

void DestroyScriptMessageArgument(ScriptMessageArgument& argument)
{
    DestroyScriptMessageText(argument.text);
    if (argument.elements != nullptr)
    {
        for (int32_t index = 0; index < argument.elementCount; ++index)
            DestroyScriptMessageArgument(argument.elements[index]);
        TAVIX_FREE(kScriptMessageLabel, argument.elements);
    }
    argument = ScriptMessageArgument{};
}

ScriptMessage CopyScriptMessage(const ScriptMessage& message)
{
    ScriptMessage copy;
    copy.objectName = CopyScriptMessageText(message.objectName);
    copy.methodName = CopyScriptMessageText(message.methodName);
    copy.argument = CopyScriptMessageArgument(message.argument);
    return copy;
}

void DestroyScriptMessage(ScriptMessage& message)
{
    DestroyScriptMessageText(message.objectName);
    DestroyScriptMessageText(message.methodName);
    DestroyScriptMessageArgument(message.argument);
}

void SendScriptMessageFromNative(const char* objectName, const char* methodName, const char* argument)
{
    ScriptMessage message;
    message.objectName = MakeScriptMessageText(objectName);
    message.methodName = MakeScriptMessageText(methodName);
    message.argument.kind = kScriptMessageArgumentText;
    message.argument.text = MakeScriptMessageText(argument);
    AppendScriptMessages(GetScriptMessageQueue(), 1, &message);
    DestroyScriptMessage(message);
}

ScriptMessageQueue* GetScriptMessageQueue()
{
    // Made under the language's one-time initialisation: a producer thread that comes before the player's first
    // frame cannot make a second queue.
    static ScriptMessageQueue* const s_Queue = TAVIX_NEW(ScriptMessageQueue, kMemManager);
    return s_Queue;
}

void AppendScriptMessages(ScriptMessageQueue* queue, int32_t count, const ScriptMessage* messages)
{
    if (queue == nullptr || count <= 0 || messages == nullptr)
        return;
    MutexLock lock(queue->mutex);
    for (int32_t index = 0; index < count; ++index)
    {
        ScriptMessage* slot = queue->messages.AppendSlot();
        if (slot == nullptr)
            return;
        new (slot) ScriptMessage(CopyScriptMessage(messages[index]));
    }
}

void DispatchScriptMessages(ScriptMessageQueue* queue)
{
    if (queue == nullptr)
        return;
    MutexLock lock(queue->mutex);
    // The count is read again after every message: what a receiving script appends comes in this pass. A call
    // into scripts may append and so move the array, so each message leaves the array before its call.
    for (uint64_t index = 0; index < queue->messages.Size(); ++index)
    {
        ScriptMessage message = queue->messages[index];
        queue->messages[index] = ScriptMessage{};
        DeliverScriptMessage(message);
        DestroyScriptMessage(message);
    }
    queue->messages.ResizeDown(0);
}

void DispatchQueuedScriptMessages()
{
    DispatchScriptMessages(GetScriptMessageQueue());
}

int64_t GetScriptMessageQueueCount(ScriptMessageQueue* queue)
{
    MutexLock lock(queue->mutex);
    return static_cast<int64_t>(queue->messages.Size());
}

int64_t GetScriptMessageQueueCapacity(ScriptMessageQueue* queue)
{
    MutexLock lock(queue->mutex);
    return static_cast<int64_t>(queue->messages.Capacity());
}
