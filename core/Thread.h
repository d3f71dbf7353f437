// Thread: an engine thread on POSIX threads, started through ThreadMain so its per-thread allocator exists.
#pragma once

#include "core/ThreadID.h"

#include <atomic>
#include <cstdint>

enum ThreadPriority : int32_t
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

class Thread
{
public:
    using EntryFunction = void* (*)(void* userData);

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // A thread that still runs is neither stopped nor detached.
    ~Thread() = default;

    // stackSizeBytes 0 = platform default; processor -1 = any (stored, not applied).
    void Run(EntryFunction entry, void* userData, uint32_t stackSizeBytes = 0, int32_t processor = -1);
    void WaitForExit(bool signalQuit = false);
    void SetPriority(int32_t priority);

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }
    int32_t GetPriority() const { return m_Priority; }
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    bool HasHandle() const { return m_HasHandle; }
    pthread_t GetHandle() const { return m_Thread; }

    // The scheduling priority chosen for a priority value (exposed for tests of the table).
    static int ChooseSchedulingPriority(int32_t priority, int policyMin, int policyMax, int defaultPriority);

private:
    static void* ThreadMain(void* thread);
    void ApplyPriority();

    pthread_t m_Thread{};
    bool m_HasHandle = false;
    int m_DefaultPriority = 0;          // scheduling priority right after creation
    int32_t m_Processor = -1;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    int32_t m_Priority = kNormalPriority;
    const char* m_Name = nullptr;       // used only in the self-join message
};

// Sleeps the calling thread with microsecond resolution; an interrupted sleep ends early.
void ThreadSleep(double seconds);

// Split of a sleep duration into (seconds, nanoseconds) as ThreadSleep computes it.
struct SleepDuration
{
    long seconds = 0;
    long nanoseconds = 0;
};
SleepDuration SleepDurationFromSeconds(double seconds);
