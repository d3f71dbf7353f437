// Interlocked and Monitor: atomic updates of script fields, and the lock statement over any script object.
#pragma once

#include "kits/ravlex/Exception.h"

#include <cstdint>

namespace ravlex {

struct SynchronizationLockException : SystemException {};
// System.Threading.Monitor as scripts call it (static methods over the functions below).
struct Monitor : Object {};

// Each answers the new value (Increment, Decrement, Add) or the old one (Exchange, CompareExchange).
int32_t InterlockedIncrement(int32_t& location);
int64_t InterlockedIncrement(int64_t& location);
int32_t InterlockedDecrement(int32_t& location);
int32_t InterlockedAdd(int32_t& location, int32_t value);
int64_t InterlockedAdd(int64_t& location, int64_t value);
int32_t InterlockedExchange(int32_t& location, int32_t value);
Object* InterlockedExchange(Object*& location, Object* value);
int32_t InterlockedCompareExchange(int32_t& location, int32_t value, int32_t comparand);
Object* InterlockedCompareExchange(Object*& location, Object* value, Object* comparand);

// The monitor of an object lives in a side table while held or wanted. Enter is re-entrant; Exit by a
// thread that does not hold it raises SynchronizationLockException; a null object ArgumentNullException.
void MonitorEnter(Object* object);
bool MonitorTryEnter(Object* object, int32_t millisecondsTimeout = 0); // -1 waits for ever
void MonitorExit(Object* object);
bool MonitorIsEntered(Object* object); // by the calling thread
// Wait gives the monitor up entirely (re-entries included), sleeps until a Pulse picks the caller or the
// timeout passes (-1: for ever), then takes the monitor back as it held it; true when it was pulsed.
// Pulse wakes the longest waiter, PulseAll every waiter. All three need the caller to hold the monitor
// (SynchronizationLockException otherwise); a null object raises ArgumentNullException.
bool MonitorWait(Object* object, int32_t millisecondsTimeout = -1);
void MonitorPulse(Object* object);
void MonitorPulseAll(Object* object);

// lock (object) { ... }: holds the monitor for the scope, released also when a script exception unwinds it.
class MonitorLock {
public:
    explicit MonitorLock(Object* object) : object(object) { MonitorEnter(object); }
    ~MonitorLock() { MonitorExit(object); }
    MonitorLock(const MonitorLock&) = delete;
    MonitorLock& operator=(const MonitorLock&) = delete;

private:
    Object* object;
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::SynchronizationLockException)
RAVLEX_DECLARE_CLASS(ravlex::Monitor)
