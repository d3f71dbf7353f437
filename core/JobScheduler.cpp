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
// A thread out of work spins this long before it sleeps: waking a sleeper costs a system call on each side
// and several microseconds, more than a burst of small jobs takes.
constexpr double kJobSpinSeconds = 50e-6;
constexpr int32_t kJobSpinChecksPerClockRead = 8;
constexpr int32_t kJobMaxPausesBetweenLooks = 16;  // about half a microsecond
// Past the first job per worker, single jobs are published this many at once: publishing writes a line every
// taker reads, and with one publication per job the submitter would wait for that line on each.
constexpr int32_t kJobPublishBatch = 32;
// A spinning worker publishes its group's submitted jobs itself at every this many looks, so jobs between
// batches do not wait for the owner.
constexpr int32_t kJobLooksPerPublishCheck = 16;
// Slots ahead of the one written that a submission asks for (see SubmitJob).
constexpr int32_t kJobSlotPrefetchDistance = 64;
// A taker takes up to this many jobs at once, and fewer while few are left, so the last ones spread out.
constexpr int32_t kJobMaxBatch = 32;
// Chunks per thread that DefaultRangeChunkSize aims for.
constexpr int32_t kRangeChunksPerThread = 8;

JobScheduler* s_JobScheduler = nullptr;

// Calls function on [0, itemCount) one chunk at a time, on this thread.
void RunRangeHere(JobRangeFunction function, void* userData, int32_t itemCount, int32_t chunkSize)
{
    for (int32_t begin = 0; begin < itemCount;)
    {
        const int32_t end = begin + std::min(chunkSize, itemCount - begin);
        function(userData, begin, end);
        begin = end;
    }
}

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

// Raises the group's published count to count; true when it was lower. Owner and idle workers both publish, and
// one that read an older submitted count must not lower it.
bool RaiseJobCount(JobGroup& group, int32_t count)
{
    int32_t published = group.jobCount.load(std::memory_order_relaxed);
    while (published < count)
    {
        if (group.jobCount.compare_exchange_weak(published, count, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

inline void JobSpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// Spins until done() holds or the spin time is used up; true when done() held.
template <typename Done>
bool SpinUntil(Done done)
{
    double deadline = 0.0;
    int32_t pauses = 1;
    for (int32_t check = 0;; ++check)
    {
        if (done())
            return true;
        if (check % kJobSpinChecksPerClockRead == 0)
        {
            // The spin's budget is real time: under the player's virtual clock, which stands still between
            // frames, the monotonic one would keep every idle worker spinning through a whole level load.
            const double now = GetRealMonotonicSeconds();
            if (deadline == 0.0)
                deadline = now + kJobSpinSeconds;
            else if (now > deadline)
                return false;
        }
        // Each look reads lines that submitters write: many spinners looking at every pause would take them from
        // the submitter once per job. The looks thin out the longer nothing comes.
        for (int32_t pause = 0; pause < pauses; ++pause)
            JobSpinPause();
        pauses = std::min(pauses * 2, kJobMaxPausesBetweenLooks);
    }
}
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
    int32_t index = 0;
    {
        JobSchedulerLockScope lock(m_Lock);
        for (; index < m_GroupCount; ++index)
        {
            const JobGroup& group = m_Groups[index];
            if (group.pending.load(std::memory_order_acquire) == -1 && (acceptBusy || group.activeWorkers == 0))
                break;
        }
        if (index == m_GroupCount)
            return false;

        JobGroup& group = m_Groups[index];
        group.pending.store(1, std::memory_order_relaxed);
        // Workers leave a group under the lock: let them, then the group is ours alone.
        while (group.activeWorkers != 0)
        {
            m_Lock.Unlock();
            m_Lock.Lock();
        }
        // Every job of a free group was taken, so next job equals job count. Lowering the count first keeps
        // it from ever exceeding next job: nobody can take a stale job in between.
        group.submittedCount.store(0, std::memory_order_relaxed);
        group.ownerPublished = 0;
        group.jobCount.store(0, std::memory_order_relaxed);
        group.nextJob.store(0, std::memory_order_release);
    }

    // The array is the owner's until it publishes a job.
    JobGroup& group = m_Groups[index];
    const uint64_t capacity =
        (static_cast<uint64_t>(jobCount) + kJobArrayGranularity - 1) & ~(kJobArrayGranularity - 1);
    group.jobs.Reserve(capacity);
    // Size the array to the job count; the slots are filled by SubmitJob. Should memory run out, the
    // array stays shorter and SubmitJob refuses what does not fit.
    group.jobs.ResizeDown(0);
    // One step for all slots: slot by slot cost more than a tiny job's whole dispatch.
    if (group.jobs.AppendSlots(static_cast<uint64_t>(jobCount)) == nullptr)
        group.jobs.AppendSlots(std::min(static_cast<uint64_t>(jobCount), group.jobs.Capacity()));
    const int32_t reserved = static_cast<int32_t>(group.jobs.Size());
    group.reservedJobs.store(reserved, std::memory_order_relaxed);
    // Every reserved slot holds a reference from the start, so a submission does not touch pending (which the
    // finishing threads write); WaitForGroup returns the references of the slots left unused.
    group.pending.store(1 + reserved, std::memory_order_release);
    outGroup = index;
    return true;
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

bool JobScheduler::CheckSubmission(int32_t groupIndex, int32_t jobs)
{
    if (groupIndex < 0 || groupIndex >= m_GroupCount)
    {
        CoreErrorString("Invalid job group ID", 272);
        return false;
    }
    // Only the owner writes these, so the reads are current.
    const JobGroup& group = m_Groups[groupIndex];
    const int32_t reserved = group.reservedJobs.load(std::memory_order_relaxed);
    if (reserved < 0)
    {
        CoreErrorString("JobScheduler: job submitted to a job group that was not begun", 0);
        return false;
    }
    // The array cannot grow here: workers may be reading it, so a job beyond the reserved count is refused.
    if (jobs > reserved - group.submittedCount.load(std::memory_order_relaxed))
    {
        CoreErrorString("JobScheduler: too many jobs submitted to a job group", 0);
        return false;
    }
    return true;
}

void JobScheduler::Publish(JobGroup& group, int32_t newJobCount, bool batch)
{
    group.ownerPublished = newJobCount;
    RaiseJobCount(group, newJobCount);
    // A worker announces itself idle, then looks for jobs; the submitter publishes, then looks for idle
    // workers. Without a full fence between the two steps each may miss the other, and the worker sleeps.
    // A missed single job is run by the waiting owner at the latest, or woken for by the next submission; a
    // batch is worth the fence.
    if (batch)
        std::atomic_thread_fence(std::memory_order_seq_cst);
    WakeIdleWorkers(group);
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
    if (!CheckSubmission(groupIndex, 1))
        return false;

    JobGroup& group = m_Groups[groupIndex];
    const int32_t index = group.submittedCount.load(std::memory_order_relaxed);
    // Workers read the slots of earlier rounds, so most slot lines sit in other caches: asking for them ahead lets
    // their transfers overlap instead of each store waiting for its own.
    if (index + kJobSlotPrefetchDistance < group.reservedJobs.load(std::memory_order_relaxed))
        __builtin_prefetch(&group.jobs[static_cast<uint64_t>(index + kJobSlotPrefetchDistance)], 1);
    JobInfo& slot = group.jobs[static_cast<uint64_t>(index)];
    slot.function = function;
    slot.userData = userData;
    slot.result = result;
    // The first jobs go out at once, one per worker; later ones in batches, and a worker that runs out of work
    // publishes those between batches itself before it sleeps.
    if (index < m_WorkerCount || index + 1 - group.ownerPublished >= kJobPublishBatch)
    {
        group.submittedCount.store(index + 1, std::memory_order_release);
        Publish(group, index + 1, false);
        return true;
    }
    // A worker that announced itself idle before this job could be seen has already looked for jobs to publish and
    // sleeps: it is woken for this one, or the job would wait for the owner. The store and the look at the idle
    // count pair with the worker's announcement and its look at the submitted count (all sequentially consistent),
    // so one of the two sides always sees the other; the idle count is rarely written, so the look stays cheap.
    group.submittedCount.store(index + 1, std::memory_order_seq_cst);
    if (m_IdleWorkerCount.load(std::memory_order_seq_cst) > 0)
        Publish(group, index + 1, false);
    return true;
}

int32_t JobScheduler::RangeJobCount(int32_t itemCount, int32_t chunkSize)
{
    if (itemCount <= 0 || chunkSize <= 0)
        return 0;
    return static_cast<int32_t>((static_cast<int64_t>(itemCount) + chunkSize - 1) / chunkSize);
}

int32_t JobScheduler::DefaultRangeChunkSize(int32_t itemCount) const
{
    const int64_t chunks = static_cast<int64_t>(m_WorkerCount + 1) * kRangeChunksPerThread;
    return static_cast<int32_t>(std::max<int64_t>(1, (static_cast<int64_t>(itemCount) + chunks - 1) / chunks));
}

bool JobScheduler::SubmitJobRange(int32_t groupIndex, JobRangeFunction function, void* userData, int32_t itemCount,
                                  int32_t chunkSize)
{
    if (itemCount < 0 || chunkSize <= 0)
    {
        CoreErrorString("JobScheduler: invalid job range", 0);
        return false;
    }
    if (m_WorkerCount == 0)
    {
        RunRangeHere(function, userData, itemCount, chunkSize);
        return true;
    }
    const int32_t jobs = RangeJobCount(itemCount, chunkSize);
    if (!CheckSubmission(groupIndex, jobs))
        return false;
    if (jobs == 0)
        return true;

    JobGroup& group = m_Groups[groupIndex];
    const int32_t first = group.submittedCount.load(std::memory_order_relaxed);
    for (int32_t job = 0; job < jobs; ++job)
    {
        const int32_t begin = job * chunkSize;
        const int32_t end = begin + std::min(chunkSize, itemCount - begin);
        JobInfo& slot = group.jobs[static_cast<uint64_t>(first + job)];
        slot.function = nullptr;
        slot.userData = userData;
        slot.range = JobInfo::Range{begin, end};
        slot.rangeFunction = function;
    }
    group.submittedCount.store(first + jobs, std::memory_order_release);
    Publish(group, first + jobs, true);
    return true;
}

void JobScheduler::ParallelFor(JobRangeFunction function, void* userData, int32_t itemCount, int32_t chunkSize)
{
    if (itemCount <= 0)
        return;
    if (chunkSize <= 0)
        chunkSize = DefaultRangeChunkSize(itemCount);
    const int32_t group = m_WorkerCount == 0 ? -1 : BeginGroup(RangeJobCount(itemCount, chunkSize));
    if (group < 0)
    {
        // No workers, or no group to run it in (already reported): the caller still needs the work done.
        RunRangeHere(function, userData, itemCount, chunkSize);
        return;
    }
    SubmitJobRange(group, function, userData, itemCount, chunkSize);
    WaitForGroup(group);
}

void JobScheduler::WakeIdleWorkers(const JobGroup& group)
{
    // One sleeper per job still untaken, counted again before each signal: when the submitter is preempted, the
    // workers woken first can take every job and go back to sleep before it goes on, and each further signal
    // would wake one only to send it to sleep again.
    // The idle count is looked at first: it is rarely written, while the next job index moves with every take, and
    // reading it on each submission would pull its cache line away from the takers.
    for (int32_t woken = 0;; ++woken)
    {
        if (m_IdleWorkerCount.load(std::memory_order_seq_cst) <= 0)
            return;
        if (woken >= group.jobCount.load(std::memory_order_relaxed) - group.nextJob.load(std::memory_order_relaxed))
            return;
        if (m_IdleWorkerCount.fetch_sub(1, std::memory_order_acq_rel) - 1 < 0)
        {
            m_IdleWorkerCount.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        m_WakeSignals.fetch_add(1, std::memory_order_relaxed);
        m_WorkSemaphore.Signal();
    }
}

int32_t JobScheduler::TakeJobs(int32_t groupIndex, int32_t& outFirst)
{
    JobGroup& group = m_Groups[groupIndex];
    const int32_t threads = m_WorkerCount + 1;
    int32_t next = group.nextJob.load(std::memory_order_acquire);
    // Each lost race doubles what the next try takes: takers that keep colliding are taking jobs faster than they
    // run them, and one index moving between every thread for each job would cost more than the jobs.
    int32_t contended = 1;
    for (;;)
    {
        const int32_t untaken = group.jobCount.load(std::memory_order_acquire) - next;
        if (untaken <= 0)
            return 0;
        // Jobs are taken in submission order, several at a time while many are left.
        const int32_t count = std::min(std::clamp(untaken / (4 * threads), contended, kJobMaxBatch), untaken);
        if (group.nextJob.compare_exchange_weak(next, next + count, std::memory_order_acq_rel))
        {
            outFirst = next;
            return count;
        }
        contended = std::min(contended * 2, kJobMaxBatch);
    }
}

void JobScheduler::RunJobs(int32_t groupIndex, int32_t first, int32_t count)
{
    JobGroup& group = m_Groups[groupIndex];
    for (int32_t index = first; index < first + count; ++index)
    {
        const JobInfo& job = group.jobs[static_cast<uint64_t>(index)];
        if (job.function == nullptr)
        {
            job.rangeFunction(job.userData, job.range.begin, job.range.end);
            continue;
        }
        void* value = job.function(job.userData);
        if (job.result != nullptr)
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            *job.result = value;
        }
    }
    // One release for the whole batch: the results above are visible to whoever sees pending drop.
    if (group.pending.fetch_sub(count, std::memory_order_acq_rel) - count == 0)
        group.doneSemaphore.Signal();
}

bool JobScheduler::HasUntakenJobs(int32_t exceptGroup) const
{
    for (int32_t index = 0; index < m_GroupCount; ++index)
    {
        if (index == exceptGroup)
            continue;
        const JobGroup& group = m_Groups[index];
        if (group.jobCount.load(std::memory_order_acquire) > group.nextJob.load(std::memory_order_relaxed))
            return true;
    }
    return false;
}

bool JobScheduler::PublishSubmittedJobs(int32_t groupIndex)
{
    JobGroup& group = m_Groups[groupIndex];
    return RaiseJobCount(group, group.submittedCount.load(std::memory_order_seq_cst));
}

int32_t JobScheduler::FetchJobs(int32_t& inOutWorkerGroup, int32_t& outFirst)
{
    // Keep working on the current group without the lock while it has jobs.
    // The scheduler's current group is never -1, so a worker without a group always takes the lock.
    if (inOutWorkerGroup == m_CurrentGroup.load(std::memory_order_relaxed))
    {
        if (const int32_t count = TakeJobs(inOutWorkerGroup, outFirst))
            return count;
    }
    // Jobs published to the worker's own current group since it looked are taken on the next try, without the
    // lock: with one publication per job that happens all the time, and every worker would queue on the lock.
    // Nothing elsewhere: no reason to take the lock.
    const int32_t current = m_CurrentGroup.load(std::memory_order_relaxed);
    if (!HasUntakenJobs(inOutWorkerGroup == current ? current : -1))
        return 0;

    JobSchedulerLockScope lock(m_Lock);
    if (inOutWorkerGroup != -1)
        --m_Groups[inOutWorkerGroup].activeWorkers;

    const int32_t first = m_CurrentGroup.load(std::memory_order_relaxed);
    for (int32_t step = 0; step < m_GroupCount; ++step)
    {
        const int32_t index = (first + step) % m_GroupCount;
        if (const int32_t count = TakeJobs(index, outFirst))
        {
            ++m_Groups[index].activeWorkers;
            if (index != first)
                m_CurrentGroup.store(index, std::memory_order_relaxed);
            inOutWorkerGroup = index;
            return count;
        }
    }
    inOutWorkerGroup = -1;
    return 0;
}

void JobScheduler::LeaveGroup(int32_t& inOutWorkerGroup)
{
    if (inOutWorkerGroup == -1)
        return;
    // An idle worker must not count as active: BeginGroup would skip its group, or wait for it to leave.
    JobSchedulerLockScope lock(m_Lock);
    --m_Groups[inOutWorkerGroup].activeWorkers;
    inOutWorkerGroup = -1;
}

void JobScheduler::WaitForWork()
{
    m_IdleWorkerCount.fetch_add(1, std::memory_order_seq_cst);
    // A job published before the announcement above may not have seen it, and jobs submitted since the last batch
    // may wait for the next one: publish those, look once more, and when there is work take the announcement
    // back, unless a submitter already counted on it and is signalling. The lock keeps groups from being
    // reserved anew meanwhile.
    bool published = false;
    {
        JobSchedulerLockScope lock(m_Lock);
        for (int32_t index = 0; index < m_GroupCount; ++index)
            published = PublishSubmittedJobs(index) || published;
    }
    if (published || HasUntakenJobs(-1))
    {
        int32_t idle = m_IdleWorkerCount.load(std::memory_order_relaxed);
        while (idle > 0)
        {
            if (m_IdleWorkerCount.compare_exchange_weak(idle, idle - 1, std::memory_order_acq_rel))
                return;
        }
    }
    m_WorkerSleeps.fetch_add(1, std::memory_order_relaxed);
    m_WorkSemaphore.WaitForSignal();
}

void* JobScheduler::WorkerLoop(void* schedulerPtr)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(schedulerPtr);
    int32_t workerGroup = -1;
    while (!scheduler->m_Quit.load(std::memory_order_acquire))
    {
        int32_t first = 0;
        if (const int32_t count = scheduler->FetchJobs(workerGroup, first))
        {
            scheduler->RunJobs(workerGroup, first, count);
            continue;
        }
        // Out of work, the worker spins still in its group: leaving and joining take the lock, and between bursts
        // of small jobs every worker would do both.
        int32_t looks = 0;
        if (SpinUntil([scheduler, workerGroup, &looks] {
                if (scheduler->HasUntakenJobs(-1) || scheduler->m_Quit.load(std::memory_order_relaxed))
                    return true;
                return workerGroup != -1 && ++looks % kJobLooksPerPublishCheck == 0 &&
                       scheduler->PublishSubmittedJobs(workerGroup);
            }))
            continue;
        scheduler->LeaveGroup(workerGroup);
        scheduler->WaitForWork();
    }
    scheduler->LeaveGroup(workerGroup);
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
    const int32_t reserved = group.reservedJobs.load(std::memory_order_relaxed);
    if (reserved < 0)
    {
        // Free: never begun, or already waited for. Going on would wait for a signal that never comes.
        CoreErrorString("JobScheduler: WaitForGroup on a job group that was not begun", 0);
        return;
    }
    group.reservedJobs.store(-1, std::memory_order_relaxed);

    // Every job submitted is published, then the owner's reference and those of the slots left unused dropped.
    const int32_t submitted = group.submittedCount.load(std::memory_order_relaxed);
    if (submitted != group.ownerPublished)
        Publish(group, submitted, true);
    const int32_t unused = 1 + reserved - submitted;
    if (group.pending.fetch_sub(unused, std::memory_order_acq_rel) - unused != 0)
    {
        if (m_CurrentGroup.load(std::memory_order_relaxed) != groupIndex)
            m_CurrentGroup.store(groupIndex, std::memory_order_relaxed);
        int32_t first = 0;
        while (const int32_t count = TakeJobs(groupIndex, first))
            RunJobs(groupIndex, first, count);
        // The last jobs are finishing on workers. The finisher that drops pending to 0 signals; spinning until
        // then mostly finds the signal already given, so the wait below does not sleep.
        if (!SpinUntil([&group] { return group.pending.load(std::memory_order_acquire) == 0; }))
            m_OwnerSleeps.fetch_add(1, std::memory_order_relaxed);
        group.doneSemaphore.WaitForSignal();
    }
    group.pending.fetch_sub(1, std::memory_order_acq_rel);
}

JobSchedulerStats JobScheduler::GetStats() const
{
    JobSchedulerStats stats;
    stats.wakeSignals = m_WakeSignals.load(std::memory_order_relaxed);
    stats.workerSleeps = m_WorkerSleeps.load(std::memory_order_relaxed);
    stats.ownerSleeps = m_OwnerSleeps.load(std::memory_order_relaxed);
    return stats;
}

void CreateJobScheduler()
{
    // One worker per CPU the engine may run on besides the main thread's: workers on CPUs it may not use would
    // only take turns with it, and idle ones spinning would take its time.
    const int32_t workerCount = std::clamp(QueryUsableCpuCount() - 1, 0, kJobSchedulerMaxWorkers);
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
