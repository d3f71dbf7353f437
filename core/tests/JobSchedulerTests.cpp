// Tests of the job scheduler: groups, reservation, jobs on workers and inline, invalid groups.
#include "core/JobScheduler.h"
#include "core/PlatformTime.h"
#include "core/Thread.h"
#include "core/ThreadID.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace
{
// A job with real work: sums the integers of its range and reports where it ran.
struct SumJob
{
    uint64_t first = 0;
    uint64_t count = 0;
    double sleepSeconds = 0.0;
    std::atomic<int32_t>* finished = nullptr;
    ThreadID ranOn{};
};

void* RunSumJob(void* data)
{
    SumJob* job = static_cast<SumJob*>(data);
    job->ranOn = CurrentThreadID();
    if (job->sleepSeconds > 0.0)
        ThreadSleep(job->sleepSeconds);
    uint64_t sum = 0;
    for (uint64_t i = 0; i < job->count; ++i)
        sum += job->first + i;
    if (job->finished != nullptr)
        job->finished->fetch_add(1);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(sum));
}

uint64_t ExpectedSum(uint64_t first, uint64_t count)
{
    return count * first + count * (count - 1) / 2;
}

// Waits up to ten seconds for a counter to reach a value.
bool WaitForCount(const std::atomic<int32_t>& counter, int32_t value)
{
    const double deadline = GetMonotonicSeconds() + 10.0;
    while (counter.load() < value)
    {
        if (GetMonotonicSeconds() > deadline)
            return false;
        ThreadSleep(0.001);
    }
    return true;
}

// A range job over an array of SumJobs: each item stores its sum in its result.
struct SumJobs
{
    std::vector<SumJob>* jobs = nullptr;
    std::vector<void*>* results = nullptr;
};

void RunSumJobRange(void* data, int32_t begin, int32_t end)
{
    SumJobs* range = static_cast<SumJobs*>(data);
    for (int32_t i = begin; i < end; ++i)
        (*range->results)[static_cast<size_t>(i)] = RunSumJob(&(*range->jobs)[static_cast<size_t>(i)]);
}

// Records how often each item ran and the chunks it was handed.
struct ItemCounts
{
    explicit ItemCounts(int32_t items) : runs(static_cast<size_t>(items)) {}
    std::vector<std::atomic<int32_t>> runs;
    std::atomic<int32_t> chunks{0};
    std::atomic<int32_t> largestChunk{0};
    std::atomic<int32_t> badChunks{0};  // empty or reversed
};

void CountItems(void* data, int32_t begin, int32_t end)
{
    ItemCounts* counts = static_cast<ItemCounts*>(data);
    if (end <= begin)
        counts->badChunks.fetch_add(1);
    counts->chunks.fetch_add(1);
    int32_t largest = counts->largestChunk.load();
    while (end - begin > largest && !counts->largestChunk.compare_exchange_weak(largest, end - begin))
    {
    }
    for (int32_t i = begin; i < end; ++i)
        counts->runs[static_cast<size_t>(i)].fetch_add(1);
}

// Number of items that did not run exactly once.
int32_t ItemsNotRunOnce(const ItemCounts& counts)
{
    int32_t wrong = 0;
    for (const std::atomic<int32_t>& runs : counts.runs)
        wrong += runs.load() != 1;
    return wrong;
}

class CpuCountScope
{
public:
    explicit CpuCountScope(int32_t count) { SetCpuCountOverride(count); }
    ~CpuCountScope() { SetCpuCountOverride(0); }
};

TEST(JobScheduler, EngineSchedulerHasOneWorkerPerCpuButOneAtMost128)
{
    struct Case
    {
        int32_t cpus;
        int32_t expectedWorkers;
    };
    const Case cases[] = {{1, 0}, {2, 1}, {4, 3}, {200, 128}};
    EXPECT_EQ(GetJobScheduler(), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cpus);
        CpuCountScope cpus(c.cpus);
        CreateJobScheduler();
        JobScheduler* scheduler = GetJobScheduler();
        ASSERT_NE(scheduler, nullptr);
        EXPECT_EQ(scheduler->GetWorkerCount(), c.expectedWorkers);
        EXPECT_EQ(scheduler->GetGroupCount(), 16);

        // Every worker set does real work.
        std::vector<SumJob> jobs(64);
        std::vector<void*> results(jobs.size(), nullptr);
        const int32_t group = scheduler->BeginGroup(static_cast<int32_t>(jobs.size()));
        ASSERT_EQ(group, 0);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            jobs[i].first = i * 1000;
            jobs[i].count = 1000;
            EXPECT_TRUE(scheduler->SubmitJob(group, &RunSumJob, &jobs[i], &results[i]));
        }
        scheduler->WaitForGroup(group);
        for (size_t i = 0; i < jobs.size(); ++i)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(results[i]), ExpectedSum(i * 1000, 1000));

        DestroyJobScheduler();
        EXPECT_EQ(GetJobScheduler(), nullptr);
    }
}

// Restricts the calling thread to the first `count` CPUs of its mask while it lives; false when it has fewer.
class CpuMaskScope
{
public:
    explicit CpuMaskScope(int32_t count)
    {
        CPU_ZERO(&m_Saved);
        if (sched_getaffinity(0, sizeof(m_Saved), &m_Saved) != 0)
            return;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        int32_t taken = 0;
        for (int32_t cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &m_Saved))
            {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        m_Applied = taken == count && sched_setaffinity(0, sizeof(narrowed), &narrowed) == 0;
    }
    ~CpuMaskScope()
    {
        if (m_Applied)
            sched_setaffinity(0, sizeof(m_Saved), &m_Saved);
    }
    bool Applied() const { return m_Applied; }

private:
    cpu_set_t m_Saved;
    bool m_Applied = false;
};

TEST(JobScheduler, EngineSchedulerHasOneWorkerPerCpuItMayRunOn)
{
    // A run pinned to fewer CPUs than the machine has (a cpuset, a pinned benchmark) gets workers for those only;
    // a count set by hand still decides.
    struct Case
    {
        int32_t allowedCpus;
        int32_t cpuOverride;
        int32_t expectedUsable;
        int32_t expectedWorkers;
    };
    const Case cases[] = {{1, 0, 1, 0}, {2, 0, 2, 1}, {3, 0, 3, 2}, {1, 5, 5, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.allowedCpus << " CPUs allowed, override " << c.cpuOverride);
        if (QueryCpuCount() < c.allowedCpus)
            continue;
        CpuMaskScope mask(c.allowedCpus);
        if (!mask.Applied())
            continue;
        CpuCountScope cpus(c.cpuOverride);
        EXPECT_EQ(QueryUsableCpuCount(), c.expectedUsable);
        CreateJobScheduler();
        JobScheduler* scheduler = GetJobScheduler();
        ASSERT_NE(scheduler, nullptr);
        EXPECT_EQ(scheduler->GetWorkerCount(), c.expectedWorkers);
        SumJob job;
        job.first = 7;
        job.count = 10;
        void* result = nullptr;
        const int32_t group = scheduler->BeginGroup(1);
        EXPECT_TRUE(scheduler->SubmitJob(group, &RunSumJob, &job, &result));
        scheduler->WaitForGroup(group);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(result), ExpectedSum(7, 10));
        DestroyJobScheduler();
    }
    // Unpinned, the usable count is the machine's at most.
    EXPECT_GE(QueryUsableCpuCount(), 1);
    EXPECT_LE(QueryUsableCpuCount(), QueryCpuCount());
}

TEST(JobScheduler, JobsRunOnWorkerThreadsWhileTheOwnerWaitsElsewhere)
{
    JobScheduler scheduler(3, 16, -1);
    std::atomic<int32_t> finished{0};
    std::vector<SumJob> jobs(300);
    std::vector<void*> results(jobs.size(), nullptr);
    const int32_t group = scheduler.BeginGroup(static_cast<int32_t>(jobs.size()));
    ASSERT_EQ(group, 0);
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        jobs[i].first = i;
        jobs[i].count = 5000;
        jobs[i].finished = &finished;
        ASSERT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[i], &results[i]));
    }
    // The owner takes no job before WaitForGroup, so all of them finish on workers.
    ASSERT_TRUE(WaitForCount(finished, static_cast<int32_t>(jobs.size())));
    scheduler.WaitForGroup(group);

    for (size_t i = 0; i < jobs.size(); ++i)
    {
        EXPECT_FALSE(pthread_equal(jobs[i].ranOn, CurrentThreadID()));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(results[i]), ExpectedSum(i, 5000));
    }
}

TEST(JobScheduler, WaitForGroupReturnsOnlyAfterEveryJobFinished)
{
    JobScheduler scheduler(2, 16, -1);
    for (int round = 0; round < 5; ++round)
    {
        std::atomic<int32_t> finished{0};
        std::vector<SumJob> jobs(40);
        std::vector<void*> results(jobs.size(), nullptr);
        const int32_t group = scheduler.BeginGroup(static_cast<int32_t>(jobs.size()));
        ASSERT_GE(group, 0);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            jobs[i] = SumJob{i, 100, 0.0005, &finished, {}};
            ASSERT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[i], &results[i]));
        }
        scheduler.WaitForGroup(group);
        EXPECT_EQ(finished.load(), 40);
        for (size_t i = 0; i < jobs.size(); ++i)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(results[i]), ExpectedSum(i, 100));
    }
}

TEST(JobScheduler, WithoutWorkersJobsRunAtOnceOnTheSubmittingThread)
{
    JobScheduler scheduler(0, 16, -1);
    EXPECT_EQ(scheduler.GetWorkerCount(), 0);
    const int32_t group = scheduler.BeginGroup(2);
    ASSERT_EQ(group, 0);

    SumJob job{10, 5, 0.0, nullptr, {}};
    void* result = nullptr;
    EXPECT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &job, &result));
    // Done before any wait, on this thread.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(result), 60u);
    EXPECT_TRUE(pthread_equal(job.ranOn, CurrentThreadID()));
    EXPECT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &job, nullptr));  // no result slot
    scheduler.WaitForGroup(group);

    // The group is free again.
    EXPECT_EQ(scheduler.BeginGroup(1), 0);
    scheduler.WaitForGroup(0);
}

TEST(JobScheduler, SeventeenthGroupIsRefused)
{
    JobScheduler scheduler(2, 16, -1);
    LogCapture capture;
    std::vector<int32_t> groups;
    for (int i = 0; i < 16; ++i)
        groups.push_back(scheduler.BeginGroup(4));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(groups[i], i);
    EXPECT_EQ(scheduler.BeginGroup(4), -1);
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Texts()[0], "JobScheduler: too many job groups\n \n(Filename:  Line: 301)\n\n");

    // An empty group waits for nothing and frees its slot.
    scheduler.WaitForGroup(groups[5]);
    EXPECT_EQ(scheduler.BeginGroup(0), 5);
    scheduler.WaitForGroup(5);
    EXPECT_EQ(scheduler.BeginGroup(0), 5);
    for (int i = 0; i < 16; ++i)
        scheduler.WaitForGroup(groups[i]);
    EXPECT_EQ(capture.Texts().size(), 1u);
}

TEST(JobScheduler, InvalidGroupsAreReported)
{
    JobScheduler scheduler(1, 16, -1);
    SumJob job{1, 1, 0.0, nullptr, {}};
    LogCapture capture;
    EXPECT_FALSE(scheduler.SubmitJob(16, &RunSumJob, &job, nullptr));
    EXPECT_FALSE(scheduler.SubmitJob(-1, &RunSumJob, &job, nullptr));
    scheduler.WaitForGroup(16);
    scheduler.WaitForGroup(-1);
    const std::vector<std::string> expected = {
        "Invalid job group ID\n \n(Filename:  Line: 272)\n\n",
        "Invalid job group ID\n \n(Filename:  Line: 272)\n\n",
        "Invalid job group ID\n \n(Filename:  Line: 351)\n\n",
        "Invalid job group ID\n \n(Filename:  Line: 351)\n\n",
    };
    EXPECT_EQ(capture.Texts(), expected);
}

TEST(JobScheduler, JobArraysRoundUpTo256AndKeepTheirCapacity)
{
    // Without workers every reservation lands in group 0.
    JobScheduler scheduler(0, 16, -1);
    struct Case
    {
        int32_t jobs;
        uint64_t expectedCapacity;
    };
    const Case cases[] = {{0, 0}, {1, 256}, {256, 256}, {257, 512}, {1000, 1024}, {10, 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.jobs);
        const int32_t group = scheduler.BeginGroup(c.jobs);
        ASSERT_EQ(group, 0);
        EXPECT_EQ(scheduler.GetJobCapacity(group), c.expectedCapacity);
        scheduler.WaitForGroup(group);
    }
}

TEST(JobScheduler, JobsBeyondTheReservedCountAreRefused)
{
    JobScheduler scheduler(2, 16, -1);
    std::vector<SumJob> jobs(3, SumJob{7, 3, 0.0, nullptr, {}});
    std::vector<void*> results(3, nullptr);
    LogCapture capture;
    const int32_t group = scheduler.BeginGroup(2);
    EXPECT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[0], &results[0]));
    EXPECT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[1], &results[1]));
    EXPECT_FALSE(scheduler.SubmitJob(group, &RunSumJob, &jobs[2], &results[2]));
    scheduler.WaitForGroup(group);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(results[0]), 24u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(results[1]), 24u);
    EXPECT_EQ(results[2], nullptr);
    EXPECT_EQ(capture.Texts(),
              std::vector<std::string>{"JobScheduler: too many jobs submitted to a job group\n \n(Filename:  Line: 0)\n\n"});
    EXPECT_EQ(scheduler.GetJobCapacity(group), 256u);
}

struct OwnerThreadWork
{
    JobScheduler* scheduler = nullptr;
    int32_t ownerIndex = 0;
    std::atomic<int32_t> failures{0};
};

void* OwnGroupsRepeatedly(void* data)
{
    OwnerThreadWork* work = static_cast<OwnerThreadWork*>(data);
    for (int round = 0; round < 40; ++round)
    {
        std::vector<SumJob> jobs(50);
        std::vector<void*> results(jobs.size(), nullptr);
        const int32_t group = work->scheduler->BeginGroup(static_cast<int32_t>(jobs.size()));
        if (group < 0)
        {
            work->failures.fetch_add(1);
            continue;
        }
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            jobs[i].first = static_cast<uint64_t>(work->ownerIndex * 100000 + round * 100) + i;
            jobs[i].count = 200;
            if (round % 2 == 0)
                work->scheduler->SubmitJob(group, &RunSumJob, &jobs[i], &results[i]);
        }
        // Odd rounds submit the same work as one range.
        SumJobs range{&jobs, &results};
        if (round % 2 == 1)
            work->scheduler->SubmitJobRange(group, &RunSumJobRange, &range, static_cast<int32_t>(jobs.size()),
                                            1 + round % 7);
        work->scheduler->WaitForGroup(group);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            if (reinterpret_cast<uintptr_t>(results[i]) != ExpectedSum(jobs[i].first, 200))
                work->failures.fetch_add(1);
        }
    }
    return nullptr;
}

TEST(JobScheduler, SeveralOwnersShareTheWorkers)
{
    JobScheduler scheduler(3, 16, -1);
    OwnerThreadWork work[4];
    Thread owners[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        work[i].scheduler = &scheduler;
        work[i].ownerIndex = i;
        owners[i].Run(&OwnGroupsRepeatedly, &work[i]);
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        owners[i].WaitForExit();
        EXPECT_EQ(work[i].failures.load(), 0);
    }
}

TEST(JobScheduler, WaitingForAGroupThatIsNotInUseIsRefused)
{
    // Each case leaves the group free, then waits for it again: without the refusal the second wait drives
    // the group's count below free and blocks for good.
    struct Case
    {
        const char* name;
        int32_t workers;
        int32_t beginJobs;   // -1: the group is never begun
        int32_t submitJobs;
    };
    const Case cases[] = {
        {"never begun, workers", 3, -1, 0}, {"never begun, inline", 0, -1, 0},
        {"twice after jobs, workers", 3, 20, 20}, {"twice after jobs, inline", 0, 20, 20},
        {"twice, empty group", 3, 0, 0}, {"twice, slots left unused", 3, 10, 4},
    };
    const std::string refusal =
        "JobScheduler: WaitForGroup on a job group that was not begun\n \n(Filename:  Line: 0)\n\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One group: reusing it below must find it free, whatever the refused waits did.
        JobScheduler scheduler(c.workers, 1, -1);
        LogCapture capture;
        std::vector<SumJob> jobs(static_cast<size_t>(std::max(c.submitJobs, 1)), SumJob{3, 4, 0.0, nullptr, {}});
        std::vector<void*> results(jobs.size(), nullptr);
        int32_t group = 0;
        if (c.beginJobs >= 0)
        {
            group = scheduler.BeginGroup(c.beginJobs);
            ASSERT_EQ(group, 0);
            for (int32_t i = 0; i < c.submitJobs; ++i)
                ASSERT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[i], &results[i]));
            scheduler.WaitForGroup(group);
            EXPECT_TRUE(capture.Texts().empty());
            for (int32_t i = 0; i < c.submitJobs; ++i)
                EXPECT_EQ(reinterpret_cast<uintptr_t>(results[i]), 18u);
        }
        scheduler.WaitForGroup(group);
        scheduler.WaitForGroup(group);
        EXPECT_EQ(capture.Texts(), std::vector<std::string>(2, refusal));

        // The refused waits left the group as it was: free, and fully usable.
        std::fill(results.begin(), results.end(), nullptr);
        EXPECT_EQ(scheduler.BeginGroup(static_cast<int32_t>(jobs.size())), group);
        for (size_t i = 0; i < jobs.size(); ++i)
            ASSERT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[i], &results[i]));
        scheduler.WaitForGroup(group);
        for (size_t i = 0; i < jobs.size(); ++i)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(results[i]), 18u);
        EXPECT_EQ(scheduler.BeginGroup(1), group);
        scheduler.WaitForGroup(group);
        EXPECT_EQ(capture.Texts().size(), 2u);
    }
}

TEST(JobScheduler, SubmittingToAGroupThatIsNotInUseIsRefused)
{
    JobScheduler scheduler(2, 16, -1);
    LogCapture capture;
    SumJob job{1, 2, 0.0, nullptr, {}};
    ItemCounts counts(8);
    EXPECT_FALSE(scheduler.SubmitJob(4, &RunSumJob, &job, nullptr));
    EXPECT_FALSE(scheduler.SubmitJobRange(4, &CountItems, &counts, 8, 2));

    // A group that was waited for is free again: a late job would run unowned, so it is refused too.
    const int32_t group = scheduler.BeginGroup(3);
    ASSERT_EQ(group, 0);
    EXPECT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &job, nullptr));
    scheduler.WaitForGroup(group);
    EXPECT_FALSE(scheduler.SubmitJob(group, &RunSumJob, &job, nullptr));

    const std::string refusal =
        "JobScheduler: job submitted to a job group that was not begun\n \n(Filename:  Line: 0)\n\n";
    EXPECT_EQ(capture.Texts(), std::vector<std::string>(3, refusal));
    EXPECT_EQ(counts.chunks.load(), 0);
}

TEST(JobScheduler, RangeRunsEveryItemOnceInChunksOfTheGivenSize)
{
    struct Case
    {
        int32_t workers;
        int32_t items;
        int32_t chunk;
        int32_t expectedChunks;
    };
    const Case cases[] = {
        {3, 10000, 100, 100}, {3, 10001, 100, 101}, {3, 7, 100, 1}, {3, 1, 1, 1},
        {3, 0, 5, 0},         {7, 999, 1, 999},     {0, 1000, 64, 16}, {0, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.items << " items by " << c.chunk);
        EXPECT_EQ(JobScheduler::RangeJobCount(c.items, c.chunk), c.expectedChunks);
        JobScheduler scheduler(c.workers, 16, -1);
        ItemCounts counts(c.items);
        const int32_t group = scheduler.BeginGroup(JobScheduler::RangeJobCount(c.items, c.chunk));
        ASSERT_EQ(group, 0);
        EXPECT_TRUE(scheduler.SubmitJobRange(group, &CountItems, &counts, c.items, c.chunk));
        scheduler.WaitForGroup(group);
        EXPECT_EQ(ItemsNotRunOnce(counts), 0);
        EXPECT_EQ(counts.chunks.load(), c.expectedChunks);
        EXPECT_LE(counts.largestChunk.load(), c.chunk);
        EXPECT_EQ(counts.badChunks.load(), 0);
    }
}

TEST(JobScheduler, RangesAndSingleJobsShareAGroupAndItsReservedSlots)
{
    JobScheduler scheduler(3, 16, -1);
    LogCapture capture;
    ItemCounts first(500);
    ItemCounts second(64);
    std::vector<SumJob> jobs(5, SumJob{2, 10, 0.0, nullptr, {}});
    std::vector<void*> results(jobs.size(), nullptr);

    // 10 + 4 chunks and 5 jobs fill the 19 slots; a range that does not fit is refused whole.
    const int32_t group = scheduler.BeginGroup(19);
    ASSERT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[0], &results[0]));
    ASSERT_TRUE(scheduler.SubmitJobRange(group, &CountItems, &first, 500, 50));
    ASSERT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[1], &results[1]));
    ItemCounts refused(100);
    EXPECT_FALSE(scheduler.SubmitJobRange(group, &CountItems, &refused, 100, 10));  // needs 10 slots, 7 left
    ASSERT_TRUE(scheduler.SubmitJobRange(group, &CountItems, &second, 64, 16));
    for (size_t i = 2; i < jobs.size(); ++i)
        ASSERT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[i], &results[i]));
    EXPECT_FALSE(scheduler.SubmitJob(group, &RunSumJob, &jobs[0], nullptr));
    EXPECT_FALSE(scheduler.SubmitJobRange(group, &CountItems, &refused, 0, 0));  // no chunk size
    scheduler.WaitForGroup(group);

    EXPECT_EQ(ItemsNotRunOnce(first), 0);
    EXPECT_EQ(ItemsNotRunOnce(second), 0);
    EXPECT_EQ(refused.chunks.load(), 0);
    for (void* result : results)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(result), 65u);
    const std::vector<std::string> expected = {
        "JobScheduler: too many jobs submitted to a job group\n \n(Filename:  Line: 0)\n\n",
        "JobScheduler: too many jobs submitted to a job group\n \n(Filename:  Line: 0)\n\n",
        "JobScheduler: invalid job range\n \n(Filename:  Line: 0)\n\n",
    };
    EXPECT_EQ(capture.Texts(), expected);
}

TEST(JobScheduler, ParallelForRunsEveryItemOnceEvenWithoutAFreeGroup)
{
    JobScheduler scheduler(3, 16, -1);
    // The default chunk size gives every thread several chunks.
    EXPECT_EQ(scheduler.DefaultRangeChunkSize(10000), 313);
    EXPECT_EQ(scheduler.DefaultRangeChunkSize(64), 2);
    EXPECT_EQ(scheduler.DefaultRangeChunkSize(5), 1);

    for (const int32_t items : {0, 1, 64, 10000})
    {
        SCOPED_TRACE(items);
        ItemCounts counts(items);
        scheduler.ParallelFor(&CountItems, &counts, items);
        EXPECT_EQ(ItemsNotRunOnce(counts), 0);
        EXPECT_EQ(counts.chunks.load(), JobScheduler::RangeJobCount(items, scheduler.DefaultRangeChunkSize(items)));
    }

    // Every group busy: the range still runs, here, in chunks of the size asked for.
    std::vector<int32_t> groups;
    for (int i = 0; i < 16; ++i)
        groups.push_back(scheduler.BeginGroup(1));
    LogCapture capture;
    ItemCounts counts(1000);
    scheduler.ParallelFor(&CountItems, &counts, 1000, 300);
    EXPECT_EQ(ItemsNotRunOnce(counts), 0);
    EXPECT_EQ(counts.chunks.load(), 4);
    EXPECT_EQ(capture.Texts(),
              std::vector<std::string>{"JobScheduler: too many job groups\n \n(Filename:  Line: 301)\n\n"});
    for (const int32_t group : groups)
        scheduler.WaitForGroup(group);
}

// Waits up to ten seconds of the machine's clock (some tests stop the engine's) for every worker to have gone to
// sleep at least `sleeps` times in total.
bool WaitForWorkerSleeps(const JobScheduler& scheduler, uint64_t sleeps)
{
    const double deadline = GetRealMonotonicSeconds() + 10.0;
    while (scheduler.GetStats().workerSleeps < sleeps)
    {
        if (GetRealMonotonicSeconds() > deadline)
            return false;
        ThreadSleep(0.001);
    }
    return true;
}

TEST(JobScheduler, ABatchWakesTheSleepingWorkersNotOneSignalPerJob)
{
    JobScheduler scheduler(3, 16, -1);
    // Idle workers spin briefly, then sleep.
    ASSERT_TRUE(WaitForWorkerSleeps(scheduler, 3));
    EXPECT_EQ(scheduler.GetStats().workerSleeps, 3u);
    EXPECT_EQ(scheduler.GetStats().wakeSignals, 0u);

    std::atomic<int32_t> finished{0};
    std::vector<SumJob> jobs(1000);
    std::vector<void*> results(jobs.size(), nullptr);
    for (size_t i = 0; i < jobs.size(); ++i)
        jobs[i] = SumJob{i, 50, 0.0, &finished, {}};
    // The jobs wait at a gate until the submission has returned, so no woken worker can take the whole batch
    // while the submitter is still signalling.
    struct GatedRange
    {
        SumJobs range;
        std::atomic<bool> open{false};
    } gated{{&jobs, &results}};
    auto runGated = [](void* data, int32_t begin, int32_t end) {
        GatedRange* gate = static_cast<GatedRange*>(data);
        while (!gate->open.load(std::memory_order_acquire))
            ThreadSleep(0.0001);
        RunSumJobRange(&gate->range, begin, end);
    };
    const int32_t group = scheduler.BeginGroup(100);
    ASSERT_TRUE(scheduler.SubmitJobRange(group, runGated, &gated, 1000, 10));
    // The one publication woke all three sleepers; without the owner's help they run the whole batch.
    EXPECT_EQ(scheduler.GetStats().wakeSignals, 3u);
    gated.open.store(true, std::memory_order_release);
    ASSERT_TRUE(WaitForCount(finished, 1000));
    scheduler.WaitForGroup(group);
    for (size_t i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(results[i]), ExpectedSum(i, 50));

    // Every signal went to a worker that had gone to sleep (a worker that ran dry while the batch was still
    // being announced may be woken again): once all sleep again, sleeps = the first three + one per signal.
    const uint64_t signals = scheduler.GetStats().wakeSignals;
    EXPECT_LT(signals, 100u);
    ASSERT_TRUE(WaitForWorkerSleeps(scheduler, 3 + signals));
    ThreadSleep(0.01);
    EXPECT_EQ(scheduler.GetStats().workerSleeps, 3 + signals);
    EXPECT_EQ(scheduler.GetStats().wakeSignals, signals);
}

TEST(JobScheduler, IdleWorkersGoToSleepWhileTheEngineClockStandsStill)
{
    // The player's virtual clock stands still between frames; idle workers must still stop spinning.
    SetMonotonicClockSource([] { return 5.0; });
    {
        JobScheduler scheduler(2, 16, -1);
        const bool slept = WaitForWorkerSleeps(scheduler, 2);
        SetMonotonicClockSource(nullptr);
        EXPECT_TRUE(slept);
        EXPECT_EQ(scheduler.GetStats().workerSleeps, 2u);
    }
    SetMonotonicClockSource(nullptr);
}

TEST(JobScheduler, JobsSubmittedBetweenBatchesRunOnWorkersWithoutAWait)
{
    // Past the first job per worker, single jobs are handed out in batches; the few submitted after the last
    // batch must still reach the workers, who publish them before they sleep, with the owner never waiting.
    for (const int32_t extraJobs : {1, 5, 40})
    {
        SCOPED_TRACE(extraJobs);
        JobScheduler scheduler(2, 16, -1);
        ASSERT_TRUE(WaitForWorkerSleeps(scheduler, 2));
        std::atomic<int32_t> finished{0};
        std::vector<SumJob> jobs(static_cast<size_t>(2 + extraJobs));
        std::vector<void*> results(jobs.size(), nullptr);
        const int32_t group = scheduler.BeginGroup(static_cast<int32_t>(jobs.size()));
        ASSERT_GE(group, 0);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            jobs[i] = SumJob{i + 7, 300 + i, 0.0002, &finished, {}};
            ASSERT_TRUE(scheduler.SubmitJob(group, &RunSumJob, &jobs[i], &results[i]));
        }
        ASSERT_TRUE(WaitForCount(finished, static_cast<int32_t>(jobs.size())));
        scheduler.WaitForGroup(group);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            EXPECT_FALSE(pthread_equal(jobs[i].ranOn, CurrentThreadID()));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(results[i]), ExpectedSum(i + 7, 300 + i));
        }
    }
}
}
