// DelayedCallManager: calls to run later on behalf of an object, at chosen points of the frame.
#include "object/DelayedCallManager.h"

#include <iterator>

#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "core/RequiredHook.h"

namespace
{
DelayedCallClock gDelayedCallClock;

double DelayedCallActiveTime()
{
    if (gDelayedCallClock.getActiveTime == nullptr)
    {
        ReportUnsetRequiredHook("delayed-call clock: getActiveTime");
        return 0.0;
    }
    return gDelayedCallClock.getActiveTime();
}

int32_t DelayedCallFrameCount()
{
    if (gDelayedCallClock.getFrameCount == nullptr)
    {
        ReportUnsetRequiredHook("delayed-call clock: getFrameCount");
        return 0;
    }
    return gDelayedCallClock.getFrameCount();
}

void DelayedCallRunCleanup(const DelayedCall& call)
{
    if (call.cleanup != nullptr && call.userData != nullptr)
        call.cleanup(call.userData);
}

void DelayedCallDestroyObject(Object* object, void*)
{
    DestroyObjectWithChecks(object, false);
}
} // namespace

void SetDelayedCallClock(const DelayedCallClock& clock)
{
    gDelayedCallClock = clock;
}

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), nextCall(queue.end())
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

DelayedCallManager* DelayedCallManager::Instance()
{
    return static_cast<DelayedCallManager*>(GetManagerContext().GetManager(kDelayedCallManagerSlot));
}

void DelayedCallManager::QueueCall(DelayedCallCallback callback, const InstanceID* object, void* userData,
                                   DelayedCallCleanup cleanup, int32_t modeMask, float delaySeconds,
                                   float repeatRateSeconds)
{
    DelayedCall call;
    const double offset = delaySeconds == 0.0f ? -1.0 : static_cast<double>(delaySeconds);
    call.dueTime = static_cast<float>(DelayedCallActiveTime() + offset);
    call.firstFrame = (modeMask & kWaitForNextFrame) != 0 ? DelayedCallFrameCount() + 1 : -1;
    // A negative rate keeps the call due: it runs at every pass of its mode.
    call.repeatRate = repeatRateSeconds;
    call.repeats = repeatRateSeconds != 0.0f ? 1 : 0;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = *object;
    call.modeMask = modeMask;
    call.queuedInPass = passCounter;
    // A multimap inserts after the equal keys already there.
    queue.insert({call.dueTime, call});
}

void DelayedCallManager::EraseCall(CallQueue::iterator call)
{
    if (call == nextCall)
        ++nextCall;
    queue.erase(call);
}

void DelayedCallManager::RunDueCalls(int32_t modeMask)
{
    const float now = static_cast<float>(DelayedCallActiveTime());
    const int32_t frame = DelayedCallFrameCount();
    ++passCounter;

    CallQueue::iterator call = queue.begin();
    while (call != queue.end() && !(call->first > now))
    {
        // Callbacks may queue and cancel; cancelling moves nextCall past what it removes. A pass run from a
        // callback leaves nextCall where it stopped, and this pass goes on from there.
        nextCall = std::next(call);
        DelayedCall& record = call->second;
        const bool runsNow =
            (record.modeMask & modeMask) != 0 && record.queuedInPass != passCounter && frame >= record.firstFrame;
        if (runsNow)
        {
            const DelayedCall ran = record;
            Object* object = ran.object != 0 ? FindLoadedObject(ran.object) : nullptr;
            if (object == nullptr)
            {
                EraseCall(call);
                DelayedCallRunCleanup(ran);
            }
            else if (ran.repeats != 0)
            {
                DelayedCall repeated = ran;
                repeated.dueTime += repeated.repeatRate;
                if ((repeated.modeMask & kWaitForNextFrame) != 0)
                    repeated.firstFrame = frame + 1;
                queue.insert({repeated.dueTime, repeated});
                EraseCall(call);
                ran.callback(object, ran.userData);
            }
            else
            {
                EraseCall(call);
                ran.callback(object, ran.userData);
                DelayedCallRunCleanup(ran);
            }
        }
        call = nextCall;
    }
}

template <class Predicate>
void DelayedCallManager::RemoveCalls(Predicate shouldRemove)
{
    CallQueue::iterator call = queue.begin();
    while (call != queue.end())
    {
        CallQueue::iterator following = std::next(call);
        if (shouldRemove(call->second))
        {
            const DelayedCall removed = call->second;
            EraseCall(call);
            DelayedCallRunCleanup(removed);
        }
        call = following;
    }
}

void DelayedCallManager::CancelCalls(const InstanceID* object, DelayedCallCallback callback, DelayedCallMatch match,
                                     void* matchData)
{
    const InstanceID instanceID = *object;
    RemoveCalls([&](const DelayedCall& call) {
        return call.object == instanceID && call.callback == callback &&
               (match == nullptr || match(call.userData, matchData));
    });
}

void DelayedCallManager::CancelCallsOfObject(const InstanceID* object, DelayedCallCallback callbackA,
                                             DelayedCallCallback callbackB)
{
    const InstanceID instanceID = *object;
    RemoveCalls([&](const DelayedCall& call) {
        return call.object == instanceID && (call.callback == callbackA || call.callback == callbackB);
    });
}

bool DelayedCallManager::HasDelayedCall(const InstanceID* object, DelayedCallCallback callback,
                                        DelayedCallMatch match, void* matchData) const
{
    for (const auto& [dueTime, call] : queue)
        if (call.object == *object && call.callback == callback &&
            (match == nullptr || match(call.userData, matchData)))
            return true;
    return false;
}

void DelayedCallManager::ClearAll()
{
    for (const auto& [dueTime, call] : queue)
        DelayedCallRunCleanup(call);
    queue.clear();
    nextCall = queue.end();
}

void DelayedCallManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::DelayedCallManager, sizeof(DelayedCallManager),
                                     &ProduceObject<DelayedCallManager>);
}

void DestroyObjectDelayed(Object* object, float delaySeconds)
{
    DelayedCallManager* manager = DelayedCallManager::Instance();
    if (manager == nullptr)
        return;
    const InstanceID instanceID = object != nullptr ? object->GetInstanceID() : 0;
    manager->QueueCall(&DelayedCallDestroyObject, &instanceID, nullptr, nullptr,
                       kRunFixedFrameRate | kRunDynamicFrameRate, delaySeconds, 0.0f);
}
