// AllocatorBench: the engine's labelled allocation (default label, the temporary stack label, the start-up heap,
// plain new and delete) against glibc malloc/free and mimalloc, on one thread and on two: rounds of one size mix
// (all allocated, then all freed in a shuffled order) and an interleaved churn (free one block, allocate one in
// its place); and the memory one live 16-byte block of the default label costs, against glibc.
#include "bench/BenchSummary.h"
#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"
#include "core/ThreadID.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <mimalloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// One round: kRoundBlocks allocations in a fixed order, each touched once, then freed in a shuffled order.
constexpr int kRoundBlocks = 2048;
constexpr int kLargeBlockPercent = 5;  // the rest are 16 to 256 bytes; large ones are 4 KB to 64 KB

struct SizeMix
{
    std::vector<size_t> sizes;
    std::vector<int> freeOrder;

    SizeMix()
    {
        std::mt19937 random(38);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<size_t> small(16, 256);
        std::uniform_int_distribution<size_t> large(4096, 65536);
        for (int i = 0; i < kRoundBlocks; ++i)
        {
            sizes.push_back(percent(random) < kLargeBlockPercent ? large(random) : small(random));
            freeOrder.push_back(i);
        }
        std::shuffle(freeOrder.begin(), freeOrder.end(), random);
    }
};

const SizeMix& Mix()
{
    static const SizeMix mix;
    return mix;
}

// mimalloc's shared library also exports malloc and free; loaded with local symbol scope it serves only the
// calls made through these pointers and glibc stays the process allocator.
struct Mimalloc
{
    decltype(&mi_malloc) allocate = nullptr;
    decltype(&mi_free) release = nullptr;

    Mimalloc()
    {
        void* library = dlopen(TAVIX_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            std::fprintf(stderr, "mimalloc not loaded: %s\n", dlerror());
            return;
        }
        allocate = reinterpret_cast<decltype(&mi_malloc)>(dlsym(library, "mi_malloc"));
        release = reinterpret_cast<decltype(&mi_free)>(dlsym(library, "mi_free"));
    }
};

const Mimalloc& MimallocFunctions()
{
    static const Mimalloc functions;
    return functions;
}

// The entry points TAVIX_MALLOC and TAVIX_FREE expand to: the path every labelled allocation of the engine takes.
struct EngineDefaultLabel
{
    static void* Allocate(size_t size) { return AllocWithLabel(size, 16, kMemDefault, 0, __FILE__, __LINE__); }
    static void Free(void* block) { FreeWithLabel(block, kMemDefault); }
};

struct EngineTempLabel
{
    static void* Allocate(size_t size) { return AllocWithLabel(size, 16, kMemTempAlloc, 0, __FILE__, __LINE__); }
    static void Free(void* block) { FreeWithLabel(block, kMemTempAlloc); }
};

struct EngineStartupHeap
{
    static void* Allocate(size_t size) { return GetAllocatorRegistry().GetStartupHeap()->Allocate(size, 16); }
    static void Free(void* block) { GetAllocatorRegistry().GetStartupHeap()->Deallocate(block); }
};

// Plain new and delete of the whole program: the memory manager's new/delete label.
struct EngineGlobalNew
{
    static void* Allocate(size_t size) { return ::operator new(size); }
    static void Free(void* block) { ::operator delete(block); }
};

struct Glibc
{
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* block) { free(block); }
};

struct MimallocExplicit
{
    static void* Allocate(size_t size) { return MimallocFunctions().allocate(size); }
    static void Free(void* block) { MimallocFunctions().release(block); }
};

template <typename Allocator>
void RunRound(const SizeMix& mix, std::vector<void*>& blocks)
{
    for (int i = 0; i < kRoundBlocks; ++i)
    {
        char* block = static_cast<char*>(Allocator::Allocate(mix.sizes[i]));
        block[0] = static_cast<char>(i);
        blocks[i] = block;
    }
    benchmark::ClobberMemory();
    for (int index : mix.freeOrder)
        Allocator::Free(blocks[index]);
}

// A benchmark thread other than the main one gets its own temporary allocator for the run, as an engine
// thread does.
class BenchThreadTempAllocator
{
public:
    BenchThreadTempAllocator()
    {
        if (TLSAllocator::GetCurrentStackAllocator() == nullptr && !IsMainThread())
        {
            GetAllocatorRegistry().ThreadInitialize(0);
            m_Owned = true;
        }
    }
    ~BenchThreadTempAllocator()
    {
        if (m_Owned)
            GetAllocatorRegistry().ThreadCleanup();
    }
    BenchThreadTempAllocator(const BenchThreadTempAllocator&) = delete;
    BenchThreadTempAllocator& operator=(const BenchThreadTempAllocator&) = delete;

private:
    bool m_Owned = false;
};

template <typename Allocator>
void AllocateAndFree(benchmark::State& state)
{
    const SizeMix& mix = Mix();
    std::vector<void*> blocks(kRoundBlocks);
    BenchThreadTempAllocator tempAllocator;
    // One untimed round primes every allocator; a thread's stack block grows by itself once the round that
    // overflowed it has freed everything.
    RunRound<Allocator>(mix, blocks);
    for (auto _ : state)
        RunRound<Allocator>(mix, blocks);
    // One item is one allocation with its free.
    state.SetItemsProcessed(state.iterations() * kRoundBlocks);
}

// Churn: a working set of kRoundBlocks live blocks; each step frees one block (in the mix's shuffled order)
// and allocates the next size of the mix in its place.
template <typename Allocator>
class ChurnSet
{
public:
    explicit ChurnSet(const SizeMix& mix) : m_Mix(mix), m_Blocks(kRoundBlocks)
    {
        for (int i = 0; i < kRoundBlocks; ++i)
            m_Blocks[i] = Allocator::Allocate(mix.sizes[i]);
    }
    ~ChurnSet()
    {
        for (void* block : m_Blocks)
            Allocator::Free(block);
    }
    ChurnSet(const ChurnSet&) = delete;
    ChurnSet& operator=(const ChurnSet&) = delete;

    void Round()
    {
        for (int k = 0; k < kRoundBlocks; ++k)
        {
            const int index = m_Mix.freeOrder[k];
            Allocator::Free(m_Blocks[index]);
            char* block = static_cast<char*>(Allocator::Allocate(m_Mix.sizes[(index + m_Step) % kRoundBlocks]));
            block[0] = static_cast<char>(k);
            m_Blocks[index] = block;
        }
        m_Step = (m_Step + 7) % kRoundBlocks;
        benchmark::ClobberMemory();
    }

private:
    const SizeMix& m_Mix;
    std::vector<void*> m_Blocks;
    int m_Step = 0;
};

template <typename Allocator>
void Churn(benchmark::State& state)
{
    BenchThreadTempAllocator tempAllocator;
    ChurnSet<Allocator> set(Mix());
    for (auto _ : state)
        set.Round();
    state.SetItemsProcessed(state.iterations() * kRoundBlocks);
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The default label against mimalloc in turns: each iteration runs a turn of each on this thread and times the
// two apart, so that a host that slows down for a while slows both sides of the ratio alike. A turn is several
// rounds, so that the caches the other allocator's turn took over count for little. The counters are the two
// throughputs (summed over the benchmark's threads).
constexpr int kRoundsPerTurn = 16;

template <typename EngineRound, typename MimallocRound>
void TimeInTurns(benchmark::State& state, EngineRound engineRound, MimallocRound mimallocRound)
{
    double engineSeconds = 0.0;
    double mimallocSeconds = 0.0;
    for (auto _ : state)
    {
        double start = WallSeconds();
        for (int round = 0; round < kRoundsPerTurn; ++round)
            engineRound();
        engineSeconds += WallSeconds() - start;
        start = WallSeconds();
        for (int round = 0; round < kRoundsPerTurn; ++round)
            mimallocRound();
        mimallocSeconds += WallSeconds() - start;
    }
    const double items = static_cast<double>(state.iterations()) * kRoundsPerTurn * kRoundBlocks;
    state.counters["engine_per_second"] = engineSeconds > 0.0 ? items / engineSeconds : 0.0;
    state.counters["mimalloc_per_second"] = mimallocSeconds > 0.0 ? items / mimallocSeconds : 0.0;
}

bool MimallocLoaded(benchmark::State& state)
{
    if (MimallocFunctions().allocate != nullptr && MimallocFunctions().release != nullptr)
        return true;
    state.SkipWithError("mimalloc could not be loaded");
    return false;
}

void InTurns_DefaultLabelAndMimalloc(benchmark::State& state)
{
    if (!MimallocLoaded(state))
        return;
    const SizeMix& mix = Mix();
    std::vector<void*> blocks(kRoundBlocks);
    BenchThreadTempAllocator tempAllocator;
    RunRound<EngineDefaultLabel>(mix, blocks);
    RunRound<MimallocExplicit>(mix, blocks);
    TimeInTurns(state, [&] { RunRound<EngineDefaultLabel>(mix, blocks); },
                [&] { RunRound<MimallocExplicit>(mix, blocks); });
}

void InTurns_DefaultLabelAndMimallocChurn(benchmark::State& state)
{
    if (!MimallocLoaded(state))
        return;
    BenchThreadTempAllocator tempAllocator;
    ChurnSet<EngineDefaultLabel> engine(Mix());
    ChurnSet<MimallocExplicit> mimalloc(Mix());
    TimeInTurns(state, [&] { engine.Round(); }, [&] { mimalloc.Round(); });
}

void Glibc_MallocFree(benchmark::State& state)
{
    AllocateAndFree<Glibc>(state);
}

void Mimalloc_MiMallocMiFree(benchmark::State& state)
{
    if (MimallocLoaded(state))
        AllocateAndFree<MimallocExplicit>(state);
}

void Engine_DefaultLabel(benchmark::State& state)
{
    AllocateAndFree<EngineDefaultLabel>(state);
}

void Engine_TempLabel(benchmark::State& state)
{
    AllocateAndFree<EngineTempLabel>(state);
}

void Engine_StartupHeap(benchmark::State& state)
{
    AllocateAndFree<EngineStartupHeap>(state);
}

void Engine_GlobalNew(benchmark::State& state)
{
    AllocateAndFree<EngineGlobalNew>(state);
}

void Glibc_Churn(benchmark::State& state)
{
    Churn<Glibc>(state);
}

void Mimalloc_Churn(benchmark::State& state)
{
    if (MimallocLoaded(state))
        Churn<MimallocExplicit>(state);
}

void Engine_DefaultLabelChurn(benchmark::State& state)
{
    Churn<EngineDefaultLabel>(state);
}

void Engine_GlobalNewChurn(benchmark::State& state)
{
    Churn<EngineGlobalNew>(state);
}

void Engine_StartupHeapChurn(benchmark::State& state)
{
    Churn<EngineStartupHeap>(state);
}

// [SECTION] Memory per 16-byte block: resident memory grown by many live blocks, divided by their count. Measured
// once, before any timed run, so that neither allocator holds freed memory from a benchmark yet.
constexpr size_t kMemoryBlocks = 262144;

size_t ResidentBytes()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    unsigned long long totalPages = 0;
    unsigned long long residentPages = 0;
    const int read = std::fscanf(file, "%llu %llu", &totalPages, &residentPages);
    std::fclose(file);
    return read == 2 ? static_cast<size_t>(residentPages) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

template <typename Allocator>
double BytesPerSixteenByteBlock()
{
    std::vector<void*> blocks(kMemoryBlocks);  // reserved before the first reading
    const size_t before = ResidentBytes();
    for (void*& block : blocks)
    {
        block = Allocator::Allocate(16);
        static_cast<char*>(block)[0] = 1;
    }
    const size_t after = ResidentBytes();
    for (void* block : blocks)
        Allocator::Free(block);
    return after > before ? static_cast<double>(after - before) / kMemoryBlocks : 0.0;
}

struct MemoryPerBlock
{
    double engine = 0.0;
    double glibc = 0.0;
};
MemoryPerBlock s_MemoryPerBlock;

void PrintAllocatorRows(const bench::SummaryReporter& results)
{
    // Bytes, not throughput: below 1 the engine needs less memory than glibc.
    bench::PrintSummaryRow("allocator memory", "bytes per live 16-byte block: default label / glibc",
                           s_MemoryPerBlock.engine, s_MemoryPerBlock.glibc,
                           bench::FormatDetail("%.1f vs %.1f B per block", s_MemoryPerBlock.engine,
                                               s_MemoryPerBlock.glibc));
    struct Contender
    {
        const char* name;
        const char* comparison;
    };
    const Contender roundContenders[] = {
        {"Engine_DefaultLabel", "engine default label / glibc (throughput)"},
        {"Engine_TempLabel", "engine temp stack label / glibc (throughput)"},
        {"Engine_StartupHeap", "engine start-up heap / glibc (throughput)"},
        {"Engine_GlobalNew", "engine global new/delete / glibc (throughput)"},
        {"Mimalloc_MiMallocMiFree", "mimalloc / glibc (throughput)"},
    };
    const Contender churnContenders[] = {
        {"Engine_DefaultLabelChurn", "churn: engine default label / glibc (throughput)"},
        {"Engine_StartupHeapChurn", "churn: engine start-up heap / glibc (throughput)"},
        {"Engine_GlobalNewChurn", "churn: engine global new/delete / glibc (throughput)"},
        {"Mimalloc_Churn", "churn: mimalloc / glibc (throughput)"},
    };
    for (int threads : {1, 2})
    {
        const std::string area = threads == 1 ? "allocator, 1 thread" : "allocator, 2 threads";
        auto printRows = [&](const char* baseline, const auto& contenders) {
            const double glibc = results.ItemsPerSecond(baseline, threads);
            for (const Contender& contender : contenders)
            {
                const double rate = results.ItemsPerSecond(contender.name, threads);
                bench::PrintSummaryRow(area, contender.comparison, rate, glibc,
                                       bench::FormatDetail("%.1f vs %.1f M alloc+free/s", rate / 1e6, glibc / 1e6));
            }
        };
        printRows("Glibc_MallocFree", roundContenders);
        printRows("Glibc_Churn", churnContenders);
        // The engine's default label against the fast general allocator itself, timed in turns.
        for (const auto& [paired, comparison] :
             {std::pair{"InTurns_DefaultLabelAndMimalloc", "engine default label / mimalloc (throughput)"},
              std::pair{"InTurns_DefaultLabelAndMimallocChurn", "churn: engine default label / mimalloc (throughput)"}})
        {
            const double rate = results.Counter(paired, "engine_per_second", threads);
            const double baseline = results.Counter(paired, "mimalloc_per_second", threads);
            bench::PrintSummaryRow(area, comparison, rate, baseline,
                                   bench::FormatDetail("%.1f vs %.1f M alloc+free/s", rate / 1e6, baseline / 1e6));
        }
    }
}
} // namespace

BENCHMARK(Glibc_MallocFree)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Mimalloc_MiMallocMiFree)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Engine_DefaultLabel)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Engine_TempLabel)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Engine_StartupHeap)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Engine_GlobalNew)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Glibc_Churn)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Mimalloc_Churn)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Engine_DefaultLabelChurn)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Engine_StartupHeapChurn)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Engine_GlobalNewChurn)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(InTurns_DefaultLabelAndMimalloc)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(InTurns_DefaultLabelAndMimallocChurn)->Threads(1)->Threads(2)->UseRealTime();

int main(int argc, char** argv)
{
    // The engine's start-up: the main thread creates the label allocators and its own temporary allocator.
    RecordMainThread();
    InitializeThreadTempAllocator();
    s_MemoryPerBlock.engine = BytesPerSixteenByteBlock<EngineDefaultLabel>();
    s_MemoryPerBlock.glibc = BytesPerSixteenByteBlock<Glibc>();
    return bench::RunWithSummary(argc, argv, PrintAllocatorRows);
}
