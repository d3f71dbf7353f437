// JobSchedulerBench: dispatch of many tiny jobs and of a few medium jobs through the engine's job scheduler, one
// job per submission and as one range, against oneTBB parallel_for over the same jobs, against oneTBB given one
// task per job by one thread (task_group, the same unit and the same single submitter as the engine's SubmitJob)
// and against running them inline on the calling thread. Also counts the scheduler's wake-ups and sleeps per job:
// each is a system call. Every row reports the threads it ran on, so both sides are seen to use as many.
#include "bench/BenchSummary.h"
#include "core/JobScheduler.h"
#include "core/MemoryManager.h"
#include "core/ThreadID.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kTinyJobCount = 10000;
constexpr int kMediumJobCount = 64;
constexpr int kMediumJobSteps = 16384;  // a dependent chain of float steps: tens of microseconds

// Each job owns one cache line, so no two jobs share a written line.
struct alignas(64) JobSlot
{
    float value = 1.0f;
};

void* TinyJob(void* userData)
{
    static_cast<JobSlot*>(userData)->value += 1.0f;
    return nullptr;
}

void* MediumJob(void* userData)
{
    JobSlot* slot = static_cast<JobSlot*>(userData);
    float x = slot->value;
    for (int step = 0; step < kMediumJobSteps; ++step)
        x = x * 0.999999f + 0.5f;
    slot->value = x;
    return nullptr;
}

struct JobKind
{
    JobFunction function;
    int count;
    const char* name;  // "Tiny" or "Medium"
};

struct RangeWork
{
    JobFunction function;
    JobSlot* slots;
};

void RunRange(void* userData, int32_t begin, int32_t end)
{
    const RangeWork* work = static_cast<const RangeWork*>(userData);
    for (int32_t i = begin; i < end; ++i)
        work->function(&work->slots[i]);
}

// Scheduler events that cost a system call (a worker woken, a worker or owner going to sleep), summed over
// every run of a benchmark, with the jobs they served.
struct SleepEvents
{
    double events = 0.0;
    double jobs = 0.0;
};

std::map<std::string, SleepEvents>& SleepEventsByBenchmark()
{
    static std::map<std::string, SleepEvents> events;
    return events;
}

uint64_t SchedulerSleepEvents(const JobScheduler& scheduler)
{
    const JobSchedulerStats stats = scheduler.GetStats();
    return stats.wakeSignals + stats.workerSleeps + stats.ownerSleeps;
}

void RecordSleepEvents(benchmark::State& state, const std::string& name, uint64_t before, const JobScheduler& scheduler,
                       int jobsPerIteration)
{
    const double events = static_cast<double>(SchedulerSleepEvents(scheduler) - before);
    const double jobs = static_cast<double>(state.iterations()) * jobsPerIteration;
    SleepEvents& total = SleepEventsByBenchmark()[name];
    total.events += events;
    total.jobs += jobs;
    state.counters["sleeps_per_job"] = jobs > 0.0 ? events / jobs : 0.0;
}

constexpr JobKind kTiny{TinyJob, kTinyJobCount, "Tiny"};
constexpr JobKind kMedium{MediumJob, kMediumJobCount, "Medium"};

std::vector<JobSlot>& Slots()
{
    static std::vector<JobSlot> slots(kTinyJobCount);
    return slots;
}

void Inline(benchmark::State& state, JobKind kind)
{
    std::vector<JobSlot>& slots = Slots();
    for (auto _ : state)
    {
        for (int i = 0; i < kind.count; ++i)
            kind.function(&slots[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kind.count);
}

// One group per dispatch: reserve, submit every job, then help until all are done.
void Engine(benchmark::State& state, JobKind kind)
{
    std::vector<JobSlot>& slots = Slots();
    JobScheduler& scheduler = *GetJobScheduler();
    const uint64_t before = SchedulerSleepEvents(scheduler);
    for (auto _ : state)
    {
        const int32_t group = scheduler.BeginGroup(kind.count);
        for (int i = 0; i < kind.count; ++i)
            scheduler.SubmitJob(group, kind.function, &slots[i], nullptr);
        scheduler.WaitForGroup(group);
    }
    state.SetItemsProcessed(state.iterations() * kind.count);
    state.counters["threads"] = scheduler.GetWorkerCount() + 1;
    RecordSleepEvents(state, std::string("Engine") + kind.name, before, scheduler, kind.count);
}

// The same jobs as one range in one call, chunked by the scheduler: the engine's counterpart of parallel_for.
void EngineRange(benchmark::State& state, JobKind kind)
{
    RangeWork work{kind.function, Slots().data()};
    JobScheduler& scheduler = *GetJobScheduler();
    const uint64_t before = SchedulerSleepEvents(scheduler);
    for (auto _ : state)
        scheduler.ParallelFor(&RunRange, &work, kind.count);
    state.SetItemsProcessed(state.iterations() * kind.count);
    state.counters["threads"] = scheduler.GetWorkerCount() + 1;
    RecordSleepEvents(state, std::string("EngineRange") + kind.name, before, scheduler, kind.count);
}

// What a oneTBB user writes: parallel_for with its default partitioner, which hands out ranges of jobs.
void Tbb(benchmark::State& state, JobKind kind)
{
    std::vector<JobSlot>& slots = Slots();
    for (auto _ : state)
    {
        tbb::parallel_for(tbb::blocked_range<int>(0, kind.count), [&](const tbb::blocked_range<int>& range) {
            for (int i = range.begin(); i != range.end(); ++i)
                kind.function(&slots[i]);
        });
    }
    state.SetItemsProcessed(state.iterations() * kind.count);
    state.counters["threads"] = tbb::this_task_arena::max_concurrency();
}

// oneTBB forced to one task per job, the unit the engine's scheduler hands out.
void TbbOneTaskPerJob(benchmark::State& state, JobKind kind)
{
    std::vector<JobSlot>& slots = Slots();
    for (auto _ : state)
    {
        tbb::parallel_for(
            tbb::blocked_range<int>(0, kind.count, 1),
            [&](const tbb::blocked_range<int>& range) {
                for (int i = range.begin(); i != range.end(); ++i)
                    kind.function(&slots[i]);
            },
            tbb::simple_partitioner());
    }
    state.SetItemsProcessed(state.iterations() * kind.count);
    state.counters["threads"] = tbb::this_task_arena::max_concurrency();
}

// oneTBB given the jobs as the engine's SubmitJob is: the calling thread hands over each job as its own task, then
// waits and helps. The range split above instead spreads making the tasks over every thread.
void TbbTaskGroup(benchmark::State& state, JobKind kind)
{
    std::vector<JobSlot>& slots = Slots();
    for (auto _ : state)
    {
        tbb::task_group tasks;
        for (int i = 0; i < kind.count; ++i)
            tasks.run([&slots, kind, i] { kind.function(&slots[i]); });
        tasks.wait();
    }
    state.SetItemsProcessed(state.iterations() * kind.count);
    state.counters["threads"] = tbb::this_task_arena::max_concurrency();
}

void PrintSchedulerRows(const bench::SummaryReporter& results)
{
    for (const std::string kind : {"Tiny", "Medium"})
    {
        const std::string area = kind == "Tiny" ? "jobs, 10000 tiny" : "jobs, 64 medium";
        bench::PrintTimeRatioRow(results, area, "engine / oneTBB parallel_for (time per job)", "Engine" + kind,
                                 "Tbb" + kind, "ns/job");
        bench::PrintTimeRatioRow(results, area, "engine / oneTBB one task per job (time per job)", "Engine" + kind,
                                 "TbbOneTaskPerJob" + kind, "ns/job");
        bench::PrintTimeRatioRow(results, area, "engine / oneTBB task_group, one run per job (time per job)",
                                 "Engine" + kind, "TbbTaskGroup" + kind, "ns/job");
        bench::PrintTimeRatioRow(results, area, "engine / inline (time per job)", "Engine" + kind, "Inline" + kind,
                                 "ns/job");
        bench::PrintTimeRatioRow(results, area, "engine range / oneTBB parallel_for (time per job)",
                                 "EngineRange" + kind, "Tbb" + kind, "ns/job");
        bench::PrintTimeRatioRow(results, area, "engine range / oneTBB one task per job (time per job)",
                                 "EngineRange" + kind, "TbbOneTaskPerJob" + kind, "ns/job");
        for (const std::string form : {"Engine", "EngineRange"})
        {
            const auto found = SleepEventsByBenchmark().find(form + kind);
            if (found == SleepEventsByBenchmark().end() || found->second.jobs <= 0.0)
                continue;
            char detail[160];
            std::snprintf(detail, sizeof(detail), "%.5f per job (%.0f over %.0f jobs)",
                          found->second.events / found->second.jobs, found->second.events, found->second.jobs);
            bench::PrintSummaryNote(area, form == "Engine" ? "engine wake-ups and sleeps (system calls)"
                                                           : "engine range wake-ups and sleeps (system calls)",
                                    detail);
        }
        const double engine = results.NanosecondsPerItem("Engine" + kind);
        const double tbb = results.NanosecondsPerItem("Tbb" + kind);
        const double inlineRun = results.NanosecondsPerItem("Inline" + kind);
        if (engine > 0.0 && tbb > 0.0 && inlineRun > 0.0)
            bench::PrintSummaryNote(area, "overhead per job over inline",
                                    bench::FormatDetail("engine %.0f ns, oneTBB %.0f ns", engine - inlineRun,
                                                        tbb - inlineRun));
    }
}
} // namespace

// Engine runs first, oneTBB last, so oneTBB's workers are not yet around while the engine's run.
BENCHMARK_CAPTURE(Inline, Tiny, kTiny)->Name("InlineTiny")->UseRealTime();
BENCHMARK_CAPTURE(Inline, Medium, kMedium)->Name("InlineMedium")->UseRealTime();
BENCHMARK_CAPTURE(Engine, Tiny, kTiny)->Name("EngineTiny")->UseRealTime();
BENCHMARK_CAPTURE(Engine, Medium, kMedium)->Name("EngineMedium")->UseRealTime();
BENCHMARK_CAPTURE(EngineRange, Tiny, kTiny)->Name("EngineRangeTiny")->UseRealTime();
BENCHMARK_CAPTURE(EngineRange, Medium, kMedium)->Name("EngineRangeMedium")->UseRealTime();
BENCHMARK_CAPTURE(Tbb, Tiny, kTiny)->Name("TbbTiny")->UseRealTime();
BENCHMARK_CAPTURE(Tbb, Medium, kMedium)->Name("TbbMedium")->UseRealTime();
BENCHMARK_CAPTURE(TbbOneTaskPerJob, Tiny, kTiny)->Name("TbbOneTaskPerJobTiny")->UseRealTime();
BENCHMARK_CAPTURE(TbbOneTaskPerJob, Medium, kMedium)->Name("TbbOneTaskPerJobMedium")->UseRealTime();
BENCHMARK_CAPTURE(TbbTaskGroup, Tiny, kTiny)->Name("TbbTaskGroupTiny")->UseRealTime();
BENCHMARK_CAPTURE(TbbTaskGroup, Medium, kMedium)->Name("TbbTaskGroupMedium")->UseRealTime();

int main(int argc, char** argv)
{
    RecordMainThread();
    InitializeThreadTempAllocator();
    // One worker per CPU but one, the calling thread helping; oneTBB by default also uses every CPU.
    CreateJobScheduler();
    const int result = bench::RunWithSummary(argc, argv, PrintSchedulerRows);
    DestroyJobScheduler();
    return result;
}
