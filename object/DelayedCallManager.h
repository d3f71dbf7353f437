// DelayedCallManager: calls to run later on behalf of an object, at chosen points of the frame.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "object/GameManager.h"

// Points of the frame at which a call may run; a pass runs with one of the point bits.
enum DelayedCallMode : int32_t
{
    kRunFixedFrameRate = 1,        // after each fixed step
    kRunDynamicFrameRate = 2,      // after the Update list and after the LateUpdate list
    kRunStartupFrame = 4,          // before the fixed steps of a frame
    kWaitForNextFrame = 8,         // not before the next frame (set again at every repeat)
    kAfterLoadingCompleted = 16,   // when a level has finished loading
    kEndOfFrame = 32,              // after the frame was rendered
};

using DelayedCallCallback = void (*)(Object* object, void* userData);
using DelayedCallCleanup = void (*)(void* userData);
// Whether a queued call's user data match what the caller looks for.
using DelayedCallMatch = bool (*)(void* callUserData, void* matchData);

struct DelayedCall
{
    float dueTime = 0.0f;            // seconds on the time manager's active clock
    int32_t firstFrame = -1;         // not before this frame count; -1 = no restriction
    float repeatRate = 0.0f;         // seconds added to the due time after each run
    uint8_t repeats = 0;             // the repeat rate was not 0 when queued
    void* userData = nullptr;        // owned by the call; freed by the cleanup
    DelayedCallCallback callback = nullptr;
    DelayedCallCleanup cleanup = nullptr;   // may be null
    InstanceID object = 0;
    int32_t modeMask = 0;            // DelayedCallMode bits
    int32_t queuedInPass = 0;        // the pass counter at queuing: calls queued during a pass wait for the next
};

// The two time-manager values the passes read; the time manager plugs them in (missing ones read as 0).
struct DelayedCallClock
{
    double (*getActiveTime)() = nullptr;   // the frame time, or the fixed step's time during fixed steps
    int32_t (*getFrameCount)() = nullptr;  // incremented at the start of every frame's time step
};
void SetDelayedCallClock(const DelayedCallClock& clock);

class DelayedCallManager : public GlobalGameManager
{
public:
    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    // Clears the queue with cleanups.
    ~DelayedCallManager() override;
    int32_t GetClassID() const override { return ClassIDs::DelayedCallManager; }

    // The manager in slot 8; null when the slot is empty.
    static DelayedCallManager* Instance();

    // A delay of exactly 0 makes the call due one second ago, so it runs at the next pass of its mode.
    void QueueCall(DelayedCallCallback callback, const InstanceID* object, void* userData, DelayedCallCleanup cleanup,
                   int32_t modeMask, float delaySeconds, float repeatRateSeconds);
    // One pass: runs the due calls whose mode shares a bit with the mask.
    virtual void RunDueCalls(int32_t modeMask);
    // Removes the object's calls of that callback for which the match function (when given) says yes.
    void CancelCalls(const InstanceID* object, DelayedCallCallback callback, DelayedCallMatch match, void* matchData);
    // Removes the object's calls of either callback, whatever their user data.
    void CancelCallsOfObject(const InstanceID* object, DelayedCallCallback callbackA, DelayedCallCallback callbackB);
    bool HasDelayedCall(const InstanceID* object, DelayedCallCallback callback, DelayedCallMatch match,
                        void* matchData) const;
    // Runs every cleanup in queue order, then empties the queue.
    void ClearAll();

    int32_t GetPassCounter() const { return passCounter; }
    size_t GetQueuedCallCount() const { return queue.size(); }

    static void RegisterClass();

private:
    // A queued call with its place in the queue and in its object's index.
    struct QueuedCall
    {
        DelayedCall call;
        uint64_t sequence = 0;      // grows with every insertion: orders records of equal due time
        size_t indexSlot = 0;       // position in callsByObject[call.object]
    };
    // Keyed by due time; equal keys keep their insertion order and iterators survive other changes.
    using CallQueue = std::multimap<float, QueuedCall>;

    // Inserts after the records of equal due time and indexes the record under its object.
    void InsertCall(const DelayedCall& call);
    // Where a record stands in the queue, kept after the record itself is gone.
    struct QueuePosition
    {
        float dueTime = 0.0f;
        uint64_t sequence = 0;
    };
    // The object's records, in queue order, that come after the given position (all of them when null).
    std::vector<CallQueue::iterator> CallsOfObject(InstanceID object, const QueuePosition* after) const;
    // Removes, in queue order, the object's records the predicate accepts, each followed by its cleanup.
    template <class Predicate>
    void RemoveCalls(InstanceID object, Predicate shouldRemove);
    // Erases the record, first moving a running pass's next record past it.
    void EraseCall(CallQueue::iterator call);

    CallQueue queue;
    // Every queued record by the object it runs for: cancelling and lookups visit only that object's records,
    // not the whole queue (ten thousand paused coroutines would otherwise cost a hundred million steps).
    std::unordered_map<InstanceID, std::vector<CallQueue::iterator>> callsByObject;
    CallQueue::iterator nextCall;   // the record the running pass examines next; end() when none
    uint64_t nextSequence = 0;
    uint64_t queueChanges = 0;      // insertions and erasures so far: a cancel sees whether a cleanup changed the queue
    int32_t passCounter = 0;
};

// Queues the checked destruction of the object (instance ID 0 for null) after the delay, at mode 3; when it comes
// due, the object (if still loaded) goes through DestroyObjectWithChecks.
void DestroyObjectDelayed(Object* object, float delaySeconds);
