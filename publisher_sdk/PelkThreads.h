// PelkThreads: the SDK's class set-up (its work queue "PelladromeCoreDataThread", its locale and its reachability
// monitor) and its thread helpers: which queue the caller is on,
// calls onto the work queue and the main queue with and without waiting, run-loop waits, notifications and atomic
// flag words.
#pragma once

#include "kits/ios/NotificationCenter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ioskit
{
class DispatchQueue;
}

namespace pelk::PelkUtils
{
using Task = std::function<void()>;

// The class set-up, on first use of any helper: the work queue tagged "queueId" with the marker "coreDataThread".
ioskit::DispatchQueue& workQueue();
// The locale number parsing uses.
const char* numberLocale();
// The network-reachable flag: false until the class set-up's reachability monitor (of the reachability host
// setting, tried every "sdk.reachability_interval_seconds", 30 s unless set) first reaches its host.
bool connected();

// True inside a task of the work queue (the queue-specific lookup of "queueId", by identity of its marker).
bool isOnCoreDataThread();
// Off the work queue: reports "WorkThreadExpectedException" with its reason as a warning and answers false; the
// operation that asked goes no further. On it: true.
bool verifyWorkThread();
// On the work queue the task runs before this returns; elsewhere it is posted and this returns first.
void runOnCoreDataThread(Task task);
// On the work queue the task runs at once; elsewhere it is posted, and the main loop's virtual clock waits until it
// ran, so what it raises arrives at the same moment on every run.
void runOnCoreDataThreadHoldingClock(Task task);
// Posts an empty marker to the work queue and runs the calling thread's run loop in slices of 0.01 s until the
// marker has run, so every task posted before it has run too. On the work queue it would wait for itself: it
// warns and returns at once.
void waitForCoreDataThread();
// Runs the calling thread's run loop until the seconds have passed on its clock.
void executeRunLoop(double seconds);
// On the main queue the task runs at once; elsewhere it is posted there.
void runOnMainThread(Task task);
// The task runs on the main queue, and this waits for it; a caller that is neither the main queue nor the work
// queue is warned first.
void runSyncOnMainThread(Task task);
// As runSyncOnMainThread with a limit: true when the task ran within it (at once on the main queue); a task that
// missed the limit still runs once, later.
bool runSyncOnMainThreadWithTimeout(double seconds, Task task);
// A background task of the application's, begun and ended on the main queue whichever thread asks (the platform's
// tasks are the main thread's): its expiry writes the debug line and ends it. The end is always posted, after
// the begin, so it finds its task.
using MainBackgroundTask = std::shared_ptr<uint64_t>;
MainBackgroundTask beginMainBackgroundTask(const char* expiredLog);
void endMainBackgroundTask(const MainBackgroundTask& task);
// Posts the notification on the default centre from the main queue, later.
void createNotification(const std::string& name, const void* object);
// The observer's callback for notifications of that name from any sender.
ioskit::ObserverHandle listenForNotification(const std::string& name, ioskit::NotificationCenter::Callback callback);
// The flag is bit 0 of the word, changed atomically with a full barrier; a non-zero word reads as set.
// True when the word was clear and this call set the flag.
bool testAndSet(std::atomic<uint32_t>& flagWord);
void testAndClear(std::atomic<uint32_t>& flagWord);
}
