// JobScheduler: runs short jobs on worker threads, submitted and waited for in job groups.
#pragma once

#include "core/LabeledArray.h"
#include "core/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <memory>

class Thread;

using JobFunction = void* (*)(void* userData);

struct JobInfo
{
    JobFunction function = nullptr;
    void* userData = nullptr;
    void** result = nullptr;  // receives the function's result when not null
};

struct JobGroup
{
    // -1 when free; 1 once reserved (the owner's reference) plus one per submitted, unfinished job.
    std::atomic<int32_t> pending{-1};
    int32_t activeWorkers = 0;          // workers whose current group this is; changed under the scheduler lock
    std::atomic<int32_t> nextJob{0};    // index of the next job to take
    std::atomic<int32_t> jobCount{0};   // jobs submitted; publishes each job
    LabeledArray<JobInfo> jobs{kMemDynamicArray};  // sized by BeginGroup; capacity kept across reservations
    Semaphore doneSemaphore;            // signalled when pending drops to 0
};

class JobScheduler
{
public:
    // firstProcessor -1 lets workers run on any processor; else worker i asks for firstProcessor + i.
    JobScheduler(int32_t workerCount, int32_t groupCount, int32_t firstProcessor);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // A free group reserved for up to jobCount jobs, or -1 when every group is busy.
    int32_t BeginGroup(int32_t jobCount);
    // False for an invalid group, or when the group already holds every job it was reserved for.
    bool SubmitJob(int32_t group, JobFunction function, void* userData, void** result);
    // Runs the group's untaken jobs on the calling thread, returns once all have finished, frees the group.
    void WaitForGroup(int32_t group);

    int32_t GetWorkerCount() const { return m_WorkerCount; }
    int32_t GetGroupCount() const { return m_GroupCount; }
    // Job slots the group's array holds (for diagnostics).
    uint64_t GetJobCapacity(int32_t group) const { return m_Groups[group].jobs.Capacity(); }

private:
    static void* WorkerLoop(void* scheduler);
    bool ReserveGroup(int32_t jobCount, bool acceptBusy, int32_t& outGroup);
    bool TakeJob(int32_t group, JobInfo& outJob);
    void RunJob(const JobInfo& job, int32_t group);
    bool FetchJob(int32_t& inOutWorkerGroup, JobInfo& outJob, int32_t& outGroup);
    void WakeIdleWorkers(int32_t untakenJobs);

    std::unique_ptr<JobGroup[]> m_Groups;
    int32_t m_GroupCount = 0;
    int32_t m_WorkerCount = 0;
    std::unique_ptr<Thread[]> m_Workers;       // null without workers
    std::atomic<bool> m_Quit{false};           // set once at destruction; workers poll it
    SemaphoreLock m_Lock;                      // group reservation and the workers' group bookkeeping
    Semaphore m_WorkSemaphore;                 // idle workers wait here
    std::atomic<int32_t> m_IdleWorkerCount{0}; // workers waiting or about to wait on m_WorkSemaphore
    std::atomic<int32_t> m_CurrentGroup{0};    // the group workers look at first
};

// The engine's scheduler: one worker per CPU but one (at most 128), 16 groups.
void CreateJobScheduler();
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
