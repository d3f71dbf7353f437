// JobScheduler: runs short jobs on worker threads, submitted and waited for in job groups.
#include "core/JobScheduler.h"

#include "core/Log.h"
#include "core/PlatformTime.h"
#include "core/Thread.h"

#include <algorithm>

namespace
{
constexpr int32_t kJobSchedulerMaxWorkers = 128;
constexpr int32_t kJobSchedulerGroupCount = 16;
constexpr uint64_t kJobArrayGranularity = 256;  // job arrays grow in steps of this many entries

JobScheduler* s_JobScheduler = nullptr;

// Holds the scheduler lock for one scope.
class JobSchedulerLockScope
{
public:
    explicit JobSchedulerLockScope(SemaphoreLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~JobSchedulerLockScope() { m_Lock.Unlock(); }
    JobSchedulerLockScope(const JobSchedulerLockScope&) = delete;
    JobSchedulerLockScope& operator=(const JobSchedulerLockScope&) = delete;

private:
    SemaphoreLock& m_Lock;
};
}

JobScheduler::JobScheduler(int32_t workerCount, int32_t groupCount, int32_t firstProcessor)
    : m_GroupCount(groupCount), m_WorkerCount(workerCount)
{
    // Each group starts free with an empty job array and its done semaphore.
    m_Groups = std::make_unique<JobGroup[]>(static_cast<size_t>(groupCount));

    if (workerCount <= 0)
    {
        m_WorkerCount = 0;
        return;
    }
    m_Workers = std::make_unique<Thread[]>(static_cast<size_t>(workerCount));
    for (int32_t i = 0; i < workerCount; ++i)
    {
        m_Workers[i].SetName("TavixWorker");
        const int32_t processor = firstProcessor < 0 ? -1 : firstProcessor + i;
        m_Workers[i].Run(&JobScheduler::WorkerLoop, this, 0, processor);
    }
}

JobScheduler::~JobScheduler()
{
    if (m_Workers)
    {
        m_Quit.store(true, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        for (int32_t i = 0; i < m_WorkerCount; ++i)
            m_WorkSemaphore.Signal();
        for (int32_t i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        m_Workers.reset();
    }
    m_Groups.reset();
}

bool JobScheduler::ReserveGroup(int32_t jobCount, bool acceptBusy, int32_t& outGroup)
{
    JobSchedulerLockScope lock(m_Lock);
    for (int32_t index = 0; index < m_GroupCount; ++index)
    {
        JobGroup& group = m_Groups[index];
        if (group.pending.load(std::memory_order_acquire) != -1 || (!acceptBusy && group.activeWorkers != 0))
            continue;

        group.pending.store(1, std::memory_order_relaxed);
        // Workers leave a group under the lock: let them, then the group is ours alone.
        while (group.activeWorkers != 0)
        {
            m_Lock.Unlock();
            m_Lock.Lock();
        }
        group.nextJob.store(0, std::memory_order_relaxed);
        group.jobCount.store(0, std::memory_order_relaxed);
        const uint64_t capacity =
            (static_cast<uint64_t>(jobCount) + kJobArrayGranularity - 1) & ~(kJobArrayGranularity - 1);
        group.jobs.Reserve(capacity);
        // Size the array to the job count; the slots are filled by SubmitJob. Should memory run out, the
        // array stays shorter and SubmitJob refuses what does not fit.
        group.jobs.ResizeDown(0);
        for (int32_t i = 0; i < jobCount; ++i)
        {
            if (group.jobs.AppendSlot() == nullptr)
                break;
        }
        outGroup = index;
        return true;
    }
    return false;
}

int32_t JobScheduler::BeginGroup(int32_t jobCount)
{
    jobCount = std::max(jobCount, 0);
    int32_t group = -1;
    if (ReserveGroup(jobCount, false, group) || ReserveGroup(jobCount, true, group))
        return group;
    CoreErrorString("JobScheduler: too many job groups", 301);
    return -1;
}

bool JobScheduler::SubmitJob(int32_t groupIndex, JobFunction function, void* userData, void** result)
{
    if (m_WorkerCount == 0)
    {
        void* value = function(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (groupIndex < 0 || groupIndex >= m_GroupCount)
    {
        CoreErrorString("Invalid job group ID", 272);
        return false;
    }

    JobGroup& group = m_Groups[groupIndex];
    // Only the owner writes jobCount, so this read is current. The array cannot grow here: workers
    // may be reading it, so a job beyond the reserved count is refused.
    const int32_t index = group.jobCount.load(std::memory_order_relaxed);
    if (static_cast<uint64_t>(index) >= group.jobs.Size())
    {
        CoreErrorString("JobScheduler: too many jobs submitted to a job group", 0);
        return false;
    }

    group.pending.fetch_add(1, std::memory_order_relaxed);
    group.jobs[static_cast<uint64_t>(index)] = JobInfo{function, userData, result};
    const int32_t newCount = group.jobCount.fetch_add(1, std::memory_order_release) + 1;
    WakeIdleWorkers(newCount - group.nextJob.load(std::memory_order_relaxed));
    return true;
}

void JobScheduler::WakeIdleWorkers(int32_t untakenJobs)
{
    for (int32_t i = 0; i < untakenJobs; ++i)
    {
        if (m_IdleWorkerCount.load(std::memory_order_acquire) <= 0)
            return;
        if (m_IdleWorkerCount.fetch_sub(1, std::memory_order_acq_rel) - 1 < 0)
        {
            m_IdleWorkerCount.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        m_WorkSemaphore.Signal();
    }
}

bool JobScheduler::TakeJob(int32_t groupIndex, JobInfo& outJob)
{
    JobGroup& group = m_Groups[groupIndex];
    int32_t next = group.nextJob.load(std::memory_order_relaxed);
    while (next < group.jobCount.load(std::memory_order_acquire))
    {
        if (group.nextJob.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel))
        {
            outJob = group.jobs[static_cast<uint64_t>(next)];
            return true;
        }
    }
    return false;
}

void JobScheduler::RunJob(const JobInfo& job, int32_t groupIndex)
{
    void* value = job.function(job.userData);
    if (job.result != nullptr)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        *job.result = value;
    }
    JobGroup& group = m_Groups[groupIndex];
    if (group.pending.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
        group.doneSemaphore.Signal();
}

bool JobScheduler::FetchJob(int32_t& inOutWorkerGroup, JobInfo& outJob, int32_t& outGroup)
{
    // Keep working on the current group without the lock while it has jobs.
    // The scheduler's current group is never -1, so a worker without a group always takes the lock.
    if (inOutWorkerGroup == m_CurrentGroup.load(std::memory_order_relaxed) && TakeJob(inOutWorkerGroup, outJob))
    {
        outGroup = inOutWorkerGroup;
        return true;
    }

    JobSchedulerLockScope lock(m_Lock);
    if (inOutWorkerGroup != -1)
        --m_Groups[inOutWorkerGroup].activeWorkers;

    const int32_t first = m_CurrentGroup.load(std::memory_order_relaxed);
    for (int32_t step = 0; step < m_GroupCount; ++step)
    {
        const int32_t index = (first + step) % m_GroupCount;
        if (TakeJob(index, outJob))
        {
            ++m_Groups[index].activeWorkers;
            m_CurrentGroup.store(index, std::memory_order_relaxed);
            inOutWorkerGroup = index;
            outGroup = index;
            return true;
        }
    }
    inOutWorkerGroup = -1;
    return false;
}

void* JobScheduler::WorkerLoop(void* schedulerPtr)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(schedulerPtr);
    int32_t workerGroup = -1;
    while (!scheduler->m_Quit.load(std::memory_order_acquire))
    {
        JobInfo job;
        int32_t group = -1;
        if (scheduler->FetchJob(workerGroup, job, group))
        {
            scheduler->RunJob(job, group);
            continue;
        }
        scheduler->m_IdleWorkerCount.fetch_add(1, std::memory_order_acq_rel);
        scheduler->m_WorkSemaphore.WaitForSignal();
    }
    return nullptr;
}

void JobScheduler::WaitForGroup(int32_t groupIndex)
{
    if (groupIndex < 0 || groupIndex >= m_GroupCount)
    {
        CoreErrorString("Invalid job group ID", 351);
        return;
    }

    JobGroup& group = m_Groups[groupIndex];
    if (group.pending.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
    {
        m_CurrentGroup.store(groupIndex, std::memory_order_relaxed);
        JobInfo job;
        while (TakeJob(groupIndex, job))
            RunJob(job, groupIndex);
        group.doneSemaphore.WaitForSignal();
    }
    group.pending.fetch_sub(1, std::memory_order_acq_rel);
}

void CreateJobScheduler()
{
    const int32_t workerCount = std::clamp(QueryCpuCount() - 1, 0, kJobSchedulerMaxWorkers);
    s_JobScheduler = new JobScheduler(workerCount, kJobSchedulerGroupCount, -1);
}

void DestroyJobScheduler()
{
    delete s_JobScheduler;
    s_JobScheduler = nullptr;
}

JobScheduler* GetJobScheduler()
{
    return s_JobScheduler;
}
