// Tests of the job scheduler: groups, reservation, jobs on workers and inline, invalid groups.
#include "core/JobScheduler.h"
#include "core/PlatformTime.h"
#include "core/Thread.h"
#include "core/ThreadID.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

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
            work->scheduler->SubmitJob(group, &RunSumJob, &jobs[i], &results[i]);
        }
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
}
