// PelkThreads: the SDK's work queue and its thread helpers.
#include "publisher_sdk/PelkThreads.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"

#include "publisher_sdk/PelkSettings.h"

#include "kits/ios/BackgroundTasks.h"
#include "kits/ios/Dispatch.h"
#include "kits/ios/ReachabilityMonitor.h"
#include "kits/ios/RunLoop.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace pelk::PelkUtils
{
namespace
{
// The queue-specific key and its value are compared by identity: these texts' addresses, never what they spell.
const void* const s_QueueIdKey = kQueueIdKey;
const char* const s_CoreDataThreadMarker = kCoreDataThreadMarker;

constexpr double kWaitSliceSeconds = 0.01;
constexpr double kReachabilityIntervalSeconds = 30.0;

// Written by the monitor's callbacks, read by connected(); both sides are sequentially consistent.
std::atomic<bool> s_NetworkReachable{false};

// The text must be a number from end to end: "45" gives 45.0, while "45s" stops before the last
// character and falls back to 30. The finite check is needed because from_chars also parses "inf"
// and "nan".
double ReachabilityInterval()
{
    const std::string text = settingText(kReachabilityIntervalKey);
    double seconds = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
        seconds <= 0.0)
        return kReachabilityIntervalSeconds;
    return seconds;
}

// Ties the queue tag and the reachability callback to a single construction, so a helper that has
// called SetUp() finds the queue tagged and the monitor started.
struct ClassSetUp
{
    ioskit::DispatchQueue queue{kCoreDataThreadLabel};
    ioskit::ReachabilityMonitor reachability{settingText(kReachabilityHostSetting), ReachabilityInterval()};

    ClassSetUp()
    {
        // The cast only fits the parameter type; the marker is compared by address and never
        // written through here.
        queue.SetSpecific(s_QueueIdKey, const_cast<char*>(s_CoreDataThreadMarker));
        // Installed before Start(), so the first report already has a receiver and cannot be
        // missed.
        reachability.SetCallback([](bool reachable) { s_NetworkReachable.store(reachable); });
        reachability.Start();
    }
};

// The local static is initialised once even when several threads make the first call together; the
// later ones wait until the constructor has finished.
ClassSetUp& SetUp()
{
    // Lives for the whole process: tasks of the work queue may run while other statics are destroyed.
    static ClassSetUp* setUp = new ClassSetUp();
    return *setUp;
}
}

ioskit::DispatchQueue& workQueue()
{
    return SetUp().queue;
}

const char* numberLocale()
{
    // Called for its effect alone: asking for the locale also starts the queue and the monitor.
    SetUp();
    return kNumberLocale;
}

bool connected()
{
    SetUp();
    return s_NetworkReachable.load();
}

bool isOnCoreDataThread()
{
    SetUp();
    return ioskit::DispatchQueue::GetSpecific(s_QueueIdKey) == s_CoreDataThreadMarker;
}

bool verifyWorkThread()
{
    if (isOnCoreDataThread())
        return true;
    PELK_WARN(kRaisedExceptionLog, kWorkThreadExpectedException, kWorkThreadExpectedReason);
    return false;
}

void runOnCoreDataThread(Task task)
{
    // A nested call runs inside the current task, so it overtakes tasks already waiting in the
    // queue; only posted tasks keep their posting order.
    if (isOnCoreDataThread())
    {
        task();
        return;
    }
    workQueue().Async(std::move(task));
}

void runOnCoreDataThreadHoldingClock(Task task)
{
    if (isOnCoreDataThread())
    {
        task();
        return;
    }
    // Begun before the task is posted. In the other order the queue could finish the task and call
    // EndBackgroundWork() before the matching begin.
    ioskit::RunLoop::Main().BeginBackgroundWork();
    runOnCoreDataThread([task = std::move(task)] {
        task();
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
}

void waitForCoreDataThread()
{
    if (isOnCoreDataThread())
    {
        PELK_WARN("%s", kWaitOnWorkThreadWarning);
        return;
    }
    // Shared between this frame and the posted lambda, so the flag lives as long as either still
    // holds it.
    auto markerRan = std::make_shared<std::atomic<bool>>(false);
    workQueue().Async([markerRan] { markerRan->store(true); });
    ioskit::RunLoop& loop = ioskit::RunLoop::Current();
    // Running the loop instead of blocking lets work posted to this thread proceed. If the main
    // thread waits here, a queue task inside runSyncOnMainThread() needs the main loop to move on
    // before the marker's turn can come.
    while (!markerRan->load())
        loop.RunUntil(loop.Now() + kWaitSliceSeconds, [&markerRan] { return markerRan->load(); });
}

void executeRunLoop(double seconds)
{
    ioskit::RunLoop& loop = ioskit::RunLoop::Current();
    loop.RunUntil(loop.Now() + seconds);
}

void runOnMainThread(Task task)
{
    if (ioskit::IsOnMainQueue())
    {
        task();
        return;
    }
    ioskit::DispatchMainAsync(std::move(task));
}

MainBackgroundTask beginMainBackgroundTask(const char* expiredLog)
{
    // The id is filled in on the main queue, so a caller on another thread may receive the cell
    // while it still holds 0. The expiry handler captures the cell too, since the id is not known
    // until BeginBackgroundTask() returns.
    auto task = std::make_shared<uint64_t>(0);
    runOnMainThread([task, expiredLog] {
        *task = ioskit::BeginBackgroundTask([task, expiredLog] {
            PELK_DEBUG("%s", expiredLog);
            ioskit::EndBackgroundTask(*task);
        });
    });
    return task;
}

void endMainBackgroundTask(const MainBackgroundTask& task)
{
    // The id is read when the posted task runs, not when this is called, so a begin still waiting
    // in the main queue has filled the cell by then.
    ioskit::DispatchMainAsync([task] { ioskit::EndBackgroundTask(*task); });
}

void runSyncOnMainThread(Task task)
{
    // The warning does not stop the call; the task still runs on the main queue.
    if (!ioskit::IsOnMainQueue() && !isOnCoreDataThread())
        PELK_WARN("%s", kRunSyncOnMainThreadWarning);
    ioskit::DispatchMainSync(std::move(task));
}

bool runSyncOnMainThreadWithTimeout(double seconds, Task task)
{
    return ioskit::DispatchMainSyncWithTimeout(seconds, std::move(task));
}

void createNotification(const std::string& name, const void* object)
{
    ioskit::DispatchMainAsync([name, object] { ioskit::NotificationCenter::Default().Post(name, object); });
}

ioskit::ObserverHandle listenForNotification(const std::string& name, ioskit::NotificationCenter::Callback callback)
{
    return ioskit::NotificationCenter::Default().AddObserver(name, nullptr, std::move(callback));
}

bool testAndSet(std::atomic<uint32_t>& flagWord)
{
    // fetch_or returns the word as it was before: 0 becomes 1 and answers true, 1 stays 1 and
    // answers false, and 2 becomes 3 and answers false.
    return flagWord.fetch_or(1u, std::memory_order_seq_cst) == 0;
}

void testAndClear(std::atomic<uint32_t>& flagWord)
{
    // Only bit 0 is cleared: 1 becomes 0, but 3 becomes 2, which testAndSet() still takes as set.
    flagWord.fetch_and(~1u, std::memory_order_seq_cst);
}
}
