// GameCenterCallbackQueue: a locked first-in first-out queue of (method, argument) and the calls it makes.
#include "platform_ios/GameCenterCallbackQueue.h"

#include "scripting/CommonScriptingClasses.h"
#include "scripting/ForeignThreadAttachment.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

#include "core/Mutex.h"
#include "core/ThreadID.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/Object.h"

#include <deque>
#include <string>

namespace
{
// The name is held as its own string, so the text a caller passes in need not outlive the queueing
// call.
struct QueuedCallback
{
    std::string methodName;
    // An entry queued with -1000 as a real value would be delivered as a call without an argument,
    // so no method may use that number.
    int32_t argument = kGameCenterNoArgument;
};

// Made on first use and kept to the end of the process, so completions arriving late still find it.
struct CallbackQueue
{
    // Guards entries, and stays locked while a delivered method runs; a thread that queues a
    // completion during that time waits until the method returns.
    Mutex mutex;
    std::deque<QueuedCallback> entries;
};

CallbackQueue& Queue()
{
    static CallbackQueue* queue = new CallbackQueue;
    return *queue;
}

// Takes the class the manager already holds, and looks it up by name only when there is no manager
// or its entry is null.
ScriptingClassPtr PlatformClass()
{
    if (const ScriptingManager* manager = GetScriptingManagerIfExists())
    {
        if (ScriptingClassPtr klass = manager->GetCommonClasses().gameCenterPlatform)
            return klass;
    }
    return ScriptingClassFromAssembly("TavixEngine.dll", "TavixEngine.SocialPlatforms.GameCenter", "GameCenterPlatform");
}
} // namespace

// Works in a fixed order: attach the thread, find the class and method, add arguments, invoke,
// detach. addArguments runs only once the method is found, so it may create script objects. True
// means the method was invoked, not that it succeeded.
bool GameCenterCallScript(const char* methodName, const std::function<void(ScriptingInvocation&)>& addArguments)
{
    const bool foreign = !IsMainThread();
    if (foreign && AcquireThreadScriptingAttachment(ScriptingGetDomain()) == 0)
    {
        ioskit::PlatformLog("GameCenter: no script attachment slot is free; %s is not called\n", methodName);
        return false;
    }
    bool called = false;
    if (ScriptingClassPtr klass = PlatformClass())
    {
        ScriptingInvocation invocation(klass, methodName);
        if (invocation.method.method != nullptr)
        {
            addArguments(invocation);
            invocation.Invoke();
            called = true;
        }
    }
    if (!called)
        ioskit::PlatformLog("GameCenter: the script platform has no method %s\n", methodName);
    // Released only if acquired above. The invocation's scope has ended by now, so it is destroyed
    // while the thread is still attached.
    if (foreign)
        ReleaseThreadScriptingAttachment();
    return called;
}

// Looks the method up in the target's own class. A target that is gone gives false without a log
// line, while a missing method is logged.
bool GameCenterCallObject(uint32_t weakHandle, const char* methodName,
                          const std::function<void(ScriptingInvocation&)>& addArguments)
{
    const bool foreign = !IsMainThread();
    if (foreign && AcquireThreadScriptingAttachment(ScriptingGetDomain()) == 0)
    {
        ioskit::PlatformLog("GameCenter: no script attachment slot is free; %s is not called\n", methodName);
        return false;
    }
    bool called = false;
    // Attached, the target is on this thread's scanned stack for the call.
    if (ravlex::Object* target = ravlex::GCHandleGetTarget(weakHandle))
    {
        ScriptingInvocation invocation(target->GetClass(), methodName);
        if (invocation.method.method != nullptr)
        {
            invocation.target = target;
            addArguments(invocation);
            invocation.Invoke();
            called = true;
        }
        else
            ioskit::PlatformLog("GameCenter: the leaderboard has no method %s\n", methodName);
    }
    if (foreign)
        ReleaseThreadScriptingAttachment();
    return called;
}

bool GameCenterCallScriptWithInt(const char* methodName, int32_t argument)
{
    return GameCenterCallScript(methodName, [argument](ScriptingInvocation& call) { call.AddInt(argument); });
}

void GameCenterQueueCallback(const char* methodName, int32_t argument)
{
    CallbackQueue& queue = Queue();
    MutexLock lock(queue.mutex);
    queue.entries.push_back(QueuedCallback{methodName, argument});
}

// With A and B waiting, a call of A that queues C leaves A, B, C; then A is removed, and B is next
// frame's entry.
void GameCenterDeliverOneCallback()
{
    CallbackQueue& queue = Queue();
    MutexLock lock(queue.mutex);
    if (queue.entries.empty())
        return;
    // A copy: the method may queue more, which can move the deque's elements.
    const QueuedCallback entry = queue.entries.front();
    if (entry.argument == kGameCenterNoArgument)
        GameCenterCallScript(entry.methodName.c_str(), [](ScriptingInvocation&) {});
    else
        GameCenterCallScriptWithInt(entry.methodName.c_str(), entry.argument);
    // Removed whatever the call answered, so an entry whose method is missing cannot block those
    // behind it. Until here the running entry still counts as waiting.
    queue.entries.pop_front();
}

size_t GameCenterQueuedCallbackCount()
{
    CallbackQueue& queue = Queue();
    MutexLock lock(queue.mutex);
    return queue.entries.size();
}

// Drops the waiting entries without calling their methods.
void GameCenterClearQueuedCallbacks()
{
    CallbackQueue& queue = Queue();
    MutexLock lock(queue.mutex);
    queue.entries.clear();
}
