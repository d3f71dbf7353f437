// DelayedCallManager: calls to run later on behalf of an object, at chosen points of the frame.
#include "object/DelayedCallManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "core/RequiredHook.h"

namespace
{
// Queuing and passes read this same clock, so a due time and the time it is later compared with
// are on one scale.
DelayedCallClock gDelayedCallClock;

// With no clock plugged in, time stands at 0: a zero-delay call, due at -1, still runs, while a
// positive delay keeps waiting.
double DelayedCallActiveTime()
{
    if (gDelayedCallClock.getActiveTime == nullptr)
    {
        ReportUnsetRequiredHook("delayed-call clock: getActiveTime");
        return 0.0;
    }
    return gDelayedCallClock.getActiveTime();
}

// While the hook is unset the count stays 0, so a call told to wait for the next frame gets first
// frame 1 and is held back.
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

// Initialising nextCall from queue.end() relies on queue being declared before nextCall in the
// class.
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
    // At active time 10, a zero delay gives due time 9 and a delay of 2.5 gives 12.5. The
    // one-second margin keeps a zero-delay call due even in a pass whose clock reads slightly
    // earlier.
    const double offset = delaySeconds == 0.0f ? -1.0 : static_cast<double>(delaySeconds);
    call.dueTime = static_cast<float>(DelayedCallActiveTime() + offset);
    // Queued in frame 100, a waiting call may first run in frame 101.
    call.firstFrame = (modeMask & kWaitForNextFrame) != 0 ? DelayedCallFrameCount() + 1 : -1;
    // A negative rate keeps the call due: it runs at every pass of its mode.
    call.repeatRate = repeatRateSeconds;
    call.repeats = repeatRateSeconds != 0.0f ? 1 : 0;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = *object;
    call.modeMask = modeMask;
    // Between passes this is the number of the last pass, and the next pass raises the counter
    // before it compares, so the call is eligible there. Queued from a callback, it equals the
    // running pass's number and is passed over.
    call.queuedInPass = passCounter;
    InsertCall(call);
}

void DelayedCallManager::InsertCall(const DelayedCall& call)
{
    // A multimap inserts after the equal keys already there.
    std::vector<CallQueue::iterator>& objectCalls = callsByObject[call.object];
    // The slot is the size before the push below, so it matches the record's place in objectCalls:
    // with two calls indexed, the new one gets slot 2.
    const CallQueue::iterator inserted =
        queue.insert({call.dueTime, QueuedCall{call, nextSequence++, objectCalls.size()}});
    objectCalls.push_back(inserted);
    ++queueChanges;
}

std::vector<DelayedCallManager::CallQueue::iterator> DelayedCallManager::CallsOfObject(
    InstanceID object, const QueuePosition* after) const
{
    std::vector<CallQueue::iterator> calls;
    const auto found = callsByObject.find(object);
    if (found == callsByObject.end())
        return calls;
    // Queue order: by due time, then by insertion among equal due times. A NaN due time sorts last, so the
    // order stays total and the sort sound.
    auto timeRank = [](float dueTime) {
        return std::isnan(dueTime) ? std::numeric_limits<float>::infinity() : dueTime;
    };
    auto precedes = [&](const QueuePosition& a, const QueuePosition& b) {
        const float rankA = timeRank(a.dueTime);
        const float rankB = timeRank(b.dueTime);
        return rankA < rankB || (rankA == rankB && a.sequence < b.sequence);
    };
    auto positionOf = [](CallQueue::iterator call) { return QueuePosition{call->first, call->second.sequence}; };
    // EraseCall reorders the index, hence the sort below. The given position is exclusive: after
    // due time 2 with sequence 7, the record 2 with sequence 9 is kept and sequence 7 is not.
    for (CallQueue::iterator call : found->second)
        if (after == nullptr || precedes(*after, positionOf(call)))
            calls.push_back(call);
    std::sort(calls.begin(), calls.end(),
              [&](CallQueue::iterator a, CallQueue::iterator b) { return precedes(positionOf(a), positionOf(b)); });
    return calls;
}

void DelayedCallManager::EraseCall(CallQueue::iterator call)
{
    // This must come before the erase, which invalidates the iterator; it lets a callback cancel
    // the very record the pass would visit next.
    if (call == nextCall)
        ++nextCall;
    // Out of the object's index: the last entry takes the freed slot.
    const auto found = callsByObject.find(call->second.call.object);
    std::vector<CallQueue::iterator>& objectCalls = found->second;
    // Erasing A from [A, B, C] leaves [C, B], and C's indexSlot changes from 2 to 0. Erasing the
    // last entry merely assigns it to itself.
    const size_t slot = call->second.indexSlot;
    objectCalls[slot] = objectCalls.back();
    objectCalls[slot]->second.indexSlot = slot;
    objectCalls.pop_back();
    if (objectCalls.empty())
        callsByObject.erase(found);
    queue.erase(call);
    ++queueChanges;
}

// The queue is sorted by due time, so the walk stops at the first record due later than now. Due
// records that fail the mode, pass or frame test stay queued for a later pass.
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
        DelayedCall& record = call->second.call;
        const bool runsNow =
            (record.modeMask & modeMask) != 0 && record.queuedInPass != passCounter && frame >= record.firstFrame;
        if (runsNow)
        {
            // A copy, because EraseCall destroys the record before the callback and cleanup use
            // its fields.
            const DelayedCall ran = record;
            Object* object = ran.object != 0 ? FindLoadedObject(ran.object) : nullptr;
            // The object is gone, or the ID was 0: the call is dropped without its callback, but
            // its user data is still cleaned up.
            if (object == nullptr)
            {
                EraseCall(call);
                DelayedCallRunCleanup(ran);
            }
            else if (ran.repeats != 0)
            {
                DelayedCall repeated = ran;
                // Counted from the old due time, not from now, so late passes cause no drift: due
                // at 5 with rate 2 and run at 5.3, it is next due at 7.
                repeated.dueTime += repeated.repeatRate;
                if ((repeated.modeMask & kWaitForNextFrame) != 0)
                    repeated.firstFrame = frame + 1;
                // The repeat is queued before the callback runs, so the callback can cancel it. No
                // cleanup follows here, since the repeat goes on using the same user data.
                InsertCall(repeated);
                EraseCall(call);
                ran.callback(object, ran.userData);
            }
            else
            {
                // Erased before the callback, so a cancel made inside it cannot find this call and
                // clean up its user data a second time.
                EraseCall(call);
                ran.callback(object, ran.userData);
                DelayedCallRunCleanup(ran);
            }
        }
        call = nextCall;
    }
}

template <class Predicate>
void DelayedCallManager::RemoveCalls(InstanceID object, Predicate shouldRemove)
{
    // Other objects' records can never match, so only this object's are visited, in the queue's order.
    std::vector<CallQueue::iterator> pending = CallsOfObject(object, nullptr);
    for (size_t next = 0; next < pending.size();)
    {
        const CallQueue::iterator call = pending[next++];
        // Any change beyond the one erasure made here means the iterators in pending may be stale,
        // so the list is rebuilt from the saved position.
        const uint64_t changesBefore = queueChanges;
        uint64_t ownChanges = 0;
        const QueuePosition position{call->first, call->second.sequence};
        if (shouldRemove(call->second.call))
        {
            const DelayedCall removed = call->second.call;
            EraseCall(call);
            ownChanges = 1;
            DelayedCallRunCleanup(removed);
        }
        if (queueChanges == changesBefore + ownChanges)
            continue;
        // A cleanup queued or cancelled calls: go on with what now follows this record in the queue.
        pending = CallsOfObject(object, &position);
        next = 0;
    }
}

void DelayedCallManager::CancelCalls(const InstanceID* object, DelayedCallCallback callback, DelayedCallMatch match,
                                     void* matchData)
{
    RemoveCalls(*object, [&](const DelayedCall& call) {
        return call.callback == callback && (match == nullptr || match(call.userData, matchData));
    });
}

void DelayedCallManager::CancelCallsOfObject(const InstanceID* object, DelayedCallCallback callbackA,
                                             DelayedCallCallback callbackB)
{
    RemoveCalls(*object,
                [&](const DelayedCall& call) { return call.callback == callbackA || call.callback == callbackB; });
}

bool DelayedCallManager::HasDelayedCall(const InstanceID* object, DelayedCallCallback callback,
                                        DelayedCallMatch match, void* matchData) const
{
    // Due time, mode and first frame play no part: a call counts as long as it is queued.
    for (CallQueue::iterator queued : CallsOfObject(*object, nullptr))
    {
        const DelayedCall& call = queued->second.call;
        if (call.callback == callback && (match == nullptr || match(call.userData, matchData)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    for (const auto& [dueTime, queued] : queue)
        DelayedCallRunCleanup(queued.call);
    queue.clear();
    callsByObject.clear();
    // A pass whose callback clears the queue continues from nextCall, so end() makes it stop.
    nextCall = queue.end();
    ++queueChanges;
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
    // The ID is queued rather than the pointer, so an object destroyed before the delay is over is
    // simply not found when the call comes due.
    const InstanceID instanceID = object != nullptr ? object->GetInstanceID() : 0;
    manager->QueueCall(&DelayedCallDestroyObject, &instanceID, nullptr, nullptr,
                       kRunFixedFrameRate | kRunDynamicFrameRate, delaySeconds, 0.0f);
}
