// JobScheduler: runs short jobs on worker threads, submitted and waited for in job groups.
#pragma once

#include "core/LabeledArray.h"
#include "core/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <memory>

class Thread;

using JobFunction = void* (*)(void* userData);
// One chunk of a range job: the items [begin, end).
using JobRangeFunction = void (*)(void* userData, int32_t begin, int32_t end);

// 32 bytes on a 32-byte boundary: two jobs to a cache line and none across two. The submitter writes every slot
// line that takers read, and each line costs a transfer between their caches.
struct alignas(32) JobInfo
{
    struct Range
    {
        int32_t begin;
        int32_t end;
    };
    JobFunction function = nullptr;  // a single job; null for a chunk of a range
    void* userData = nullptr;
    union
    {
        void** result = nullptr;  // a single job's: receives the function's result when not null
        Range range;              // a chunk's items [begin, end)
    };
    JobRangeFunction rangeFunction = nullptr;  // a chunk of a range: called with range
};
static_assert(sizeof(JobInfo) == 32, "two jobs to a cache line");

// Submitter, takers and finishers each write their own counter: on one cache line every job would move that
// line between all threads.
constexpr size_t kJobCacheLineBytes = 64;

struct JobGroup
{
    // -1 when free; while reserved, the owner's reference plus one per reserved job slot not yet finished.
    // Written by whoever finishes jobs.
    alignas(kJobCacheLineBytes) std::atomic<int32_t> pending{-1};
    // Index of the next job to take; advanced by every taker.
    alignas(kJobCacheLineBytes) std::atomic<int32_t> nextJob{0};
    // Jobs published: takers see [0, jobCount). Only ever raised, by the owner and by idle workers that find jobs
    // submitted but not yet published.
    alignas(kJobCacheLineBytes) std::atomic<int32_t> jobCount{0};
    // Written only by the owner: jobs submitted (each slot filled before the count says so), the count it last
    // published, and the slots reserved (-1 when free).
    alignas(kJobCacheLineBytes) std::atomic<int32_t> submittedCount{0};
    int32_t ownerPublished = 0;
    std::atomic<int32_t> reservedJobs{-1};
    // Cold state.
    alignas(kJobCacheLineBytes) int32_t activeWorkers = 0;  // workers whose current group this is; under the lock
    LabeledArray<JobInfo> jobs{kMemDynamicArray};  // sized by BeginGroup; capacity kept across reservations
    Semaphore doneSemaphore;                       // signalled when pending drops to 0
};

// Slow-path events since creation: how often threads had to be woken or went to sleep.
struct JobSchedulerStats
{
    uint64_t wakeSignals = 0;   // work-semaphore signals that woke an idle worker
    uint64_t workerSleeps = 0;  // waits of a worker on the work semaphore
    uint64_t ownerSleeps = 0;   // waits of an owner on its group's done semaphore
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
    // False for an invalid group, a group not begun, or one that already holds every job it was reserved for.
    // The first job per worker is handed out at once, later ones in batches; a worker out of work takes those
    // between batches before it sleeps, and WaitForGroup the rest.
    bool SubmitJob(int32_t group, JobFunction function, void* userData, void** result);
    // Splits [0, itemCount) into jobs of chunkSize items (the last may be shorter) and submits them as one batch:
    // one publication, one wake-up. The group needs room for RangeJobCount(itemCount, chunkSize) jobs; a range
    // that does not fit is refused whole.
    bool SubmitJobRange(int32_t group, JobRangeFunction function, void* userData, int32_t itemCount,
                        int32_t chunkSize);
    // Runs the group's untaken jobs on the calling thread, returns once all have finished, frees the group.
    void WaitForGroup(int32_t group);

    // A parallel for over [0, itemCount) in one call: begins a group, submits the range, waits for it.
    // chunkSize 0 picks DefaultRangeChunkSize. With every group busy the range runs here, after the message.
    void ParallelFor(JobRangeFunction function, void* userData, int32_t itemCount, int32_t chunkSize = 0);
    static int32_t RangeJobCount(int32_t itemCount, int32_t chunkSize);
    // Enough chunks that every thread gets several, so uneven chunks even out.
    int32_t DefaultRangeChunkSize(int32_t itemCount) const;

    int32_t GetWorkerCount() const { return m_WorkerCount; }
    int32_t GetGroupCount() const { return m_GroupCount; }
    // Job slots the group's array holds (for diagnostics).
    uint64_t GetJobCapacity(int32_t group) const { return m_Groups[group].jobs.Capacity(); }
    JobSchedulerStats GetStats() const;

private:
    static void* WorkerLoop(void* scheduler);
    bool ReserveGroup(int32_t jobCount, bool acceptBusy, int32_t& outGroup);
    bool CheckSubmission(int32_t group, int32_t jobs);
    void Publish(JobGroup& group, int32_t newJobCount, bool batch);
    int32_t TakeJobs(int32_t group, int32_t& outFirst);
    void RunJobs(int32_t group, int32_t first, int32_t count);
    int32_t FetchJobs(int32_t& inOutWorkerGroup, int32_t& outFirst);
    // Whether any group but exceptGroup (-1: none) holds jobs not yet taken.
    bool HasUntakenJobs(int32_t exceptGroup) const;
    // Publishes the group's jobs submitted so far; true when that published any. Only while the group cannot be
    // reserved anew: from a worker active in it, or under the lock.
    bool PublishSubmittedJobs(int32_t group);
    void LeaveGroup(int32_t& inOutWorkerGroup);
    void WaitForWork();
    void WakeIdleWorkers(const JobGroup& group);

    std::unique_ptr<JobGroup[]> m_Groups;
    int32_t m_GroupCount = 0;
    int32_t m_WorkerCount = 0;
    std::unique_ptr<Thread[]> m_Workers;       // null without workers
    std::atomic<bool> m_Quit{false};           // set once at destruction; workers poll it
    SemaphoreLock m_Lock;                      // group reservation and the workers' group bookkeeping
    Semaphore m_WorkSemaphore;                 // idle workers wait here
    // Written when workers go idle or are woken; read by every submission.
    alignas(kJobCacheLineBytes) std::atomic<int32_t> m_IdleWorkerCount{0};
    // The group workers look at first; read on every take, written rarely.
    alignas(kJobCacheLineBytes) std::atomic<int32_t> m_CurrentGroup{0};
    alignas(kJobCacheLineBytes) std::atomic<uint64_t> m_WakeSignals{0};
    std::atomic<uint64_t> m_WorkerSleeps{0};
    std::atomic<uint64_t> m_OwnerSleeps{0};
};

// The engine's scheduler: one worker per CPU but one (at most 128), 16 groups.
void CreateJobScheduler();
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
