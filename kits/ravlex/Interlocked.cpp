// Interlocked: std::atomic_ref over the field. Monitor: one side-table entry per object while it is held or
// wanted, so objects carry no lock word.
#include "kits/ravlex/Interlocked.h"

#include "kits/ravlex/ClassBuilder.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <list>
#include <unordered_map>

namespace ravlex {

namespace {

// A thread in Monitor.Wait: it lives on that thread's stack while it is queued.
struct MonitorWaiter {
    // Set under the table's mutex by Pulse or PulseAll. Each waiting thread checks its own flag,
    // so a wake-up meant for another thread sends it back to sleep.
    bool pulsed = false;
};

struct MonitorState {
    // Means something only while count is above 0: the last owner's id stays here after release,
    // so an ownership test must look at count first.
    pthread_t owner{};
    int32_t count = 0;             // re-entries of the owner; 0: free
    int32_t users = 0;             // threads waiting to enter or in Wait: the entry stays while any
    // Notified when count drops to 0; threads entering and threads coming back from Wait both
    // sleep on it.
    std::condition_variable released;
    std::list<MonitorWaiter*> waiters; // threads in Wait not yet pulsed, longest waiting first
    std::condition_variable pulsed;
};

struct MonitorTable {
    // Guards the map and everything in its entries, so count, users and waiters change together. A
    // thread sleeping on a condition variable gives it up meanwhile.
    std::mutex mutex;
    std::unordered_map<const Object*, MonitorState> states; // keys are held objects, alive on their holders' stacks
};

MonitorTable& Monitors()
{
    static MonitorTable* table = new MonitorTable; // never destroyed: threads may hold monitors at exit
    return *table;
}

void MonitorRequire(Object* object)
{
    if (!object)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: obj");
}

[[noreturn]] void MonitorRaiseNotHeld()
{
    Raise<SynchronizationLockException>("Object synchronization method was called from an unsynchronized block of code.");
}

bool MonitorHeldByCaller(const MonitorState& state)
{
    return state.count > 0 && pthread_equal(state.owner, pthread_self());
}

// Call with the table locked, as the last use of state, since erasing ends the reference. While
// users is above 0 a thread may still sleep on the entry's condition variables, which erasing
// would destroy.
void MonitorForgetIfUnused(MonitorTable& table, const Object* object, MonitorState& state)
{
    if (state.count == 0 && state.users == 0)
        table.states.erase(object);
}

// Takes the monitor, waiting up to the deadline (none: for ever). Called with the table locked.
bool MonitorAcquire(std::unique_lock<std::mutex>& lock, const Object* object, int32_t millisecondsTimeout)
{
    MonitorTable& table = Monitors();
    // Creates a free entry for an object not in the table yet. The reference stays good through
    // the waits below: unordered_map keeps its elements in place when it rehashes, and users keeps
    // this entry from being erased.
    MonitorState& state = table.states[object];
    if (MonitorHeldByCaller(state)) {
        // A second Enter by the owner takes count from 1 to 2, so it takes two Exits to free the
        // monitor.
        ++state.count;
        return true;
    }
    ++state.users;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisecondsTimeout);
    // A loop, because a woken thread may find that another one took the monitor first, or may wake
    // without a notification.
    while (state.count > 0) {
        if (millisecondsTimeout < 0) {
            state.released.wait(lock);
        } else if (state.released.wait_until(lock, deadline) == std::cv_status::timeout && state.count > 0) {
            // Reached only when the monitor is still held at the deadline; if it came free at that
            // moment, the thread takes it instead. A timeout of 0 has a deadline already passed,
            // so a held monitor soon answers false.
            --state.users;
            MonitorForgetIfUnused(table, object, state);
            return false;
        }
    }
    --state.users;
    state.owner = pthread_self();
    state.count = 1;
    return true;
}

// The caller's state when it holds the monitor; raises otherwise (the table lock is given up first).
MonitorState& MonitorHeldState(std::unique_lock<std::mutex>& lock, Object* object)
{
    MonitorTable& table = Monitors();
    // A lookup with find, not operator[], so asking about an object nobody holds leaves no entry
    // behind.
    auto found = table.states.find(object);
    if (found == table.states.end() || !MonitorHeldByCaller(found->second)) {
        // Unlocked here so that the exception is built without the table's mutex held.
        lock.unlock();
        MonitorRaiseNotHeld();
    }
    return found->second;
}

} // namespace

// fetch_add answers the value before the change, so the 1 is added again for the result: a field
// of 5 becomes 6 and 6 is returned.
int32_t InterlockedIncrement(int32_t& location) { return std::atomic_ref<int32_t>(location).fetch_add(1) + 1; }
int64_t InterlockedIncrement(int64_t& location) { return std::atomic_ref<int64_t>(location).fetch_add(1) + 1; }
int32_t InterlockedDecrement(int32_t& location) { return std::atomic_ref<int32_t>(location).fetch_sub(1) - 1; }

int32_t InterlockedAdd(int32_t& location, int32_t value)
{
    // Wraps on overflow, as the script operation does.
    return static_cast<int32_t>(static_cast<uint32_t>(std::atomic_ref<int32_t>(location).fetch_add(value)) +
                                static_cast<uint32_t>(value));
}

int64_t InterlockedAdd(int64_t& location, int64_t value)
{
    // The sum is done unsigned, where wrapping is defined: adding 1 to the largest int64 gives the
    // smallest, the same value fetch_add stored.
    return static_cast<int64_t>(static_cast<uint64_t>(std::atomic_ref<int64_t>(location).fetch_add(value)) +
                                static_cast<uint64_t>(value));
}

int32_t InterlockedExchange(int32_t& location, int32_t value) { return std::atomic_ref<int32_t>(location).exchange(value); }
Object* InterlockedExchange(Object*& location, Object* value) { return std::atomic_ref<Object*>(location).exchange(value); }

int32_t InterlockedCompareExchange(int32_t& location, int32_t value, int32_t comparand)
{
    // On failure compare_exchange_strong writes the value it found into comparand; on success
    // comparand already equals it. So comparand is the old value either way: a field of 7 with
    // comparand 5 stays 7 and answers 7.
    std::atomic_ref<int32_t>(location).compare_exchange_strong(comparand, value);
    return comparand;
}

Object* InterlockedCompareExchange(Object*& location, Object* value, Object* comparand)
{
    // Compares the pointers themselves, not what the objects contain.
    std::atomic_ref<Object*>(location).compare_exchange_strong(comparand, value);
    return comparand;
}

void MonitorEnter(Object* object)
{
    MonitorRequire(object);
    std::unique_lock<std::mutex> lock(Monitors().mutex);
    // Without a deadline the acquire can only answer true, so the result is not looked at.
    MonitorAcquire(lock, object, -1);
}

bool MonitorTryEnter(Object* object, int32_t millisecondsTimeout)
{
    MonitorRequire(object);
    if (millisecondsTimeout < -1)
        Raise<ArgumentOutOfRangeException>("Argument must be -1, 0 or positive.\nParameter name: millisecondsTimeout");
    std::unique_lock<std::mutex> lock(Monitors().mutex);
    return MonitorAcquire(lock, object, millisecondsTimeout);
}

void MonitorExit(Object* object)
{
    MonitorRequire(object);
    MonitorTable& table = Monitors();
    std::unique_lock<std::mutex> lock(table.mutex);
    MonitorState& state = MonitorHeldState(lock, object);
    // Only the Exit that matches the first Enter frees the monitor. The thread woken here stays
    // counted in users until it has the monitor, so the entry outlives the call below.
    if (--state.count == 0) {
        state.released.notify_one();
        MonitorForgetIfUnused(table, object, state);
    }
}

bool MonitorWait(Object* object, int32_t millisecondsTimeout)
{
    MonitorRequire(object);
    if (millisecondsTimeout < -1)
        Raise<ArgumentOutOfRangeException>("Argument must be -1, 0 or positive.\nParameter name: millisecondsTimeout");
    MonitorTable& table = Monitors();
    std::unique_lock<std::mutex> lock(table.mutex);
    MonitorState& state = MonitorHeldState(lock, object);
    // Kept to give up all re-entries at once and restore them later: a thread that entered twice
    // goes from 2 to 0 here and back to 2 at the end.
    const int32_t heldCount = state.count;
    MonitorWaiter waiter;
    // Queued and counted in users before the monitor is freed. The mutex is held until the wait
    // below lets it go, so no Pulse can fall in between and be missed.
    state.waiters.push_back(&waiter);
    ++state.users;
    state.count = 0;
    state.released.notify_one();
    if (millisecondsTimeout < 0) {
        state.pulsed.wait(lock, [&] { return waiter.pulsed; });
    } else {
        // The deadline limits only the sleep for a pulse. The flag is checked once more when it
        // passes, and a waiter that was pulsed by then is already off the list.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisecondsTimeout);
        if (!state.pulsed.wait_until(lock, deadline, [&] { return waiter.pulsed; }))
            state.waiters.remove(&waiter); // timed out unpulsed: a later Pulse goes to another waiter
    }
    // Back into the monitor, however long that takes, with the re-entries it had.
    while (state.count > 0)
        state.released.wait(lock);
    --state.users;
    state.owner = pthread_self();
    state.count = heldCount;
    return waiter.pulsed;
}

void MonitorPulse(Object* object)
{
    MonitorRequire(object);
    std::unique_lock<std::mutex> lock(Monitors().mutex);
    MonitorState& state = MonitorHeldState(lock, object);
    // A pulse with nobody waiting is not stored; a later Wait does not see it.
    if (state.waiters.empty())
        return;
    state.waiters.front()->pulsed = true;
    state.waiters.pop_front();
    // The waiters share one condition variable, so all are woken and those whose flag is still
    // false sleep on; notify_one could wake the wrong thread. The pulsed thread still needs the
    // monitor, which the caller holds until it exits.
    state.pulsed.notify_all();
}

void MonitorPulseAll(Object* object)
{
    MonitorRequire(object);
    std::unique_lock<std::mutex> lock(Monitors().mutex);
    MonitorState& state = MonitorHeldState(lock, object);
    for (MonitorWaiter* waiter : state.waiters)
        waiter->pulsed = true;
    // Pulsed waiters must leave the list: the pointers lead into the stacks of threads that are
    // about to return from Wait.
    state.waiters.clear();
    state.pulsed.notify_all();
}

bool MonitorIsEntered(Object* object)
{
    MonitorRequire(object);
    MonitorTable& table = Monitors();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.states.find(object);
    return found != table.states.end() && MonitorHeldByCaller(found->second);
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::SynchronizationLockException, ravlex::kCorlibAssembly, "System.Threading",
                    "SynchronizationLockException")
{
    b.Parent<ravlex::SystemException>().Flags(ravlex::TypeAttributes::Serializable);
}

namespace {

void MonitorEnterScript(ravlex::Object* object) { ravlex::MonitorEnter(object); }
void MonitorExitScript(ravlex::Object* object) { ravlex::MonitorExit(object); }
bool MonitorTryEnterScript(ravlex::Object* object, int32_t millisecondsTimeout)
{
    return ravlex::MonitorTryEnter(object, millisecondsTimeout);
}
bool MonitorWaitScript(ravlex::Object* object, int32_t millisecondsTimeout)
{
    return ravlex::MonitorWait(object, millisecondsTimeout);
}
// A function pointer carries no default argument, so the Wait without a timeout needs a function
// of its own.
bool MonitorWaitForeverScript(ravlex::Object* object) { return ravlex::MonitorWait(object, -1); }

} // namespace

RAVLEX_DEFINE_CLASS(ravlex::Monitor, ravlex::kCorlibAssembly, "System.Threading", "Monitor")
{
    // Abstract and sealed together mark a static class in metadata: no instances and no
    // subclasses.
    b.Flags(ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Sealed);
    b.Method("Enter", &MonitorEnterScript);
    b.Method("TryEnter", &MonitorTryEnterScript);
    b.Method("Exit", &MonitorExitScript);
    b.Method("IsEntered", &ravlex::MonitorIsEntered);
    b.Method("Wait", &MonitorWaitForeverScript);
    b.Method("Wait", &MonitorWaitScript);
    b.Method("Pulse", &ravlex::MonitorPulse);
    b.Method("PulseAll", &ravlex::MonitorPulseAll);
}
