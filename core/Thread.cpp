// Thread: an engine thread on POSIX threads, started through ThreadMain so its per-thread allocator exists.
#include "core/Thread.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

// Starts, prioritises and joins one POSIX thread per object. Run stores the entry, its argument
// and the running flag before creating the thread, ThreadMain calls the entry between the set-up
// and clean-up of the per-thread allocator, and WaitForExit joins and leaves the object idle for
// another Run. m_Running tells whether the entry is still at work and m_HasHandle whether a join
// is still owed, so the two can differ. Run overwrites the handle unseen, so WaitForExit has to
// come between two Runs. The quit flag stops nothing by itself: the entry has to poll it.
void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSizeBytes, int32_t processor)
{
    m_QuitRequested.store(false, std::memory_order_release);
    m_Entry = entry;
    m_UserData = userData;
    // Set before pthread_create: an entry that returns at once clears the flag in ThreadMain, and
    // a store made after creation would turn it back on.
    m_Running.store(true, std::memory_order_release);

    m_DefaultPriority = 0;
    m_Processor = processor;
    pthread_attr_t attributes;
    pthread_attr_t* attributesPtr = nullptr;
    if (stackSizeBytes != 0)
    {
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSizeBytes);
        attributesPtr = &attributes;
    }
    const int result = pthread_create(&m_Thread, attributesPtr, &Thread::ThreadMain, this);
    if (attributesPtr != nullptr)
        pthread_attr_destroy(attributesPtr);
    if (result != 0)
    {
        // Leave the object idle so a later WaitForExit does nothing.
        m_Thread = pthread_t{};
        m_HasHandle = false;
        m_Running.store(false, std::memory_order_release);
        CoreErrorString(FormatString("Failed to create thread '%s' (errno:%d)", m_Name ? m_Name : "", result).c_str(),
                        0);
        return;
    }
    m_HasHandle = true;

    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    // SetPriority ignores an idle object, so another value here is left over from an earlier run
    // and has to be applied to the new thread.
    if (m_Priority != kNormalPriority)
        ApplyPriority();
}

void* Thread::ThreadMain(void* threadPtr)
{
    Thread* thread = static_cast<Thread*>(threadPtr);
    AllocatorRegistry& registry = GetAllocatorRegistry();
    registry.ThreadInitialize(0);
    void* result = thread->m_Entry(thread->m_UserData);
    // Sequentially consistent: owners polling the flag see all of the entry's work.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    // Runs after the flag has dropped, so a false IsRunning does not mean the thread has ended;
    // only the join waits for this.
    registry.ThreadCleanup();
    return result;
}

// With a range of 1 to 99 and a default of 51, below-normal gives 1 + (51 - 1) / 2 = 26. Where the
// policy's range is 0 to 0, as for SCHED_OTHER on Linux, the results are all 0 and ApplyPriority
// has nothing to change.
int Thread::ChooseSchedulingPriority(int32_t priority, int policyMin, int policyMax, int defaultPriority)
{
    switch (priority)
    {
    case kLowPriority: return policyMin;
    case kBelowNormalPriority: return policyMin + (defaultPriority - policyMin) / 2;
    case kNormalPriority: return defaultPriority;
    case kHighPriority: return policyMax;
    default: return policyMin;
    }
}

void Thread::SetPriority(int32_t priority)
{
    if (!IsRunning() || priority == m_Priority)
        return;
    m_Priority = priority;
    ApplyPriority();
}

void Thread::ApplyPriority()
{
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        CoreErrorString("pthread_getschedparam(m_Thread, &policy, &param)", 133);
    const int target = ChooseSchedulingPriority(m_Priority, sched_get_priority_min(policy),
                                                sched_get_priority_max(policy), m_DefaultPriority);
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        CoreErrorString("pthread_setschedparam(m_Thread, policy, &param)", 170);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        m_QuitRequested.store(true, std::memory_order_release);

    // Tests the handle, not the running flag: a thread whose entry has already returned must still
    // be joined to release its resources.
    if (m_HasHandle)
    {
        const bool selfJoin = pthread_equal(m_Thread, CurrentThreadID()) != 0;
        if (selfJoin)
            CoreErrorString(FormatString("***Thread '%s' tried to join itself!***", m_Name ? m_Name : "").c_str(),
                            103);
        // Joining oneself fails at once with EDEADLK; report it as any failed join without making the call.
        const int result = selfJoin ? EDEADLK : pthread_join(m_Thread, nullptr);
        if (result != 0)
            CoreErrorString(FormatString("Error joining threads: %d", result).c_str(), 110);
        // Nobody can join a thread that joined itself once its handle is dropped: let it release itself.
        if (selfJoin)
            pthread_detach(m_Thread);
        m_Thread = pthread_t{};
        m_HasHandle = false;
    }
    m_Running.store(false, std::memory_order_release);
}

SleepDuration SleepDurationFromSeconds(double seconds)
{
    const float secondsFloat = static_cast<float>(seconds);
    // The cast truncates towards zero, so negative fractions are shifted down first to keep the
    // remainder positive: -0.25 gives -1 s and 750000000 ns, while 1.25 gives 1 s and 250000000
    // ns.
    const float rounded = secondsFloat < 0.0f ? secondsFloat + -0.99999994f : secondsFloat;
    SleepDuration duration;
    duration.seconds = static_cast<long>(rounded);
    duration.nanoseconds =
        static_cast<long>((secondsFloat - static_cast<float>(duration.seconds)) * 1000000.0) * 1000;
    return duration;
}

void ThreadSleep(double seconds)
{
    const SleepDuration duration = SleepDurationFromSeconds(seconds);
    timespec request{duration.seconds, duration.nanoseconds};
    nanosleep(&request, nullptr);
}
