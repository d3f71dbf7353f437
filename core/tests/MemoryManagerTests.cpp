// Tests of the memory manager: routing before, during and after the engine's run, reports and external records.
#include "core/MemoryManager.h"

#include "core/BaseAllocator.h"
#include "core/Log.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"
#include "core/TavixDefaultAllocator.h"
#include "core/Thread.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string OwnerName(const void* pointer)
{
    BaseAllocator* owner = GetAllocatorRegistry().FindOwningAllocator(pointer);
    return owner != nullptr ? owner->GetName() : "none";
}

TEST(MemoryManager, AlignmentRounding)
{
    const int kCases[][2] = {{1, 16}, {4, 16}, {8, 16}, {16, 16}, {17, 32}, {24, 32}, {32, 32}, {48, 48}, {64, 64}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(AllocatorRegistry::RoundAlignment(c[0]), c[1]);
    }
    for (int alignment : {1, 4, 8, 16, 24, 64})
    {
        SCOPED_TRACE(alignment);
        void* block = AllocWithLabel(10, alignment, kMemDefault, 0, __FILE__, __LINE__);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % AllocatorRegistry::RoundAlignment(alignment), 0u);
        FreeWithLabel(block, kMemDefault);
    }
}

TEST(MemoryManager, BeforeStartUpEverythingIsServedByTheStartupHeap)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    ASSERT_FALSE(registry.IsActive());
    EXPECT_STREQ(registry.GetStartupHeap()->GetName(), "ALLOC_FALLBACK");
    EXPECT_EQ(registry.GetAllocatorCount(), 0);
    EXPECT_EQ(registry.GetAllocatorForLabel(kMemTexture), registry.GetStartupHeap());
    EXPECT_EQ(registry.GetAllocatorForLabel(87), nullptr);
    EXPECT_EQ(registry.GetAllocatorForLabel(-1), nullptr);

    for (MemoryLabel label : {MemoryLabel{kMemDefault}, MemoryLabel{kMemTempAlloc}, MemoryLabel{kMemTexture}, 500})
    {
        SCOPED_TRACE(label);
        char* block = static_cast<char*>(AllocWithLabel(100, 16, label, 0, __FILE__, __LINE__));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(OwnerName(block), "ALLOC_FALLBACK");
        memcpy(block, "kept", 5);
        block = static_cast<char*>(ReallocWithLabel(block, 5000, 16, label, 0, __FILE__, __LINE__));
        EXPECT_STREQ(block, "kept");
        FreeWithLabel(block, label);
    }
    // Freeing through the wrong label finds the owner; the start-up heap never reports out of memory.
    void* block = AllocWithLabel(64, 16, kMemTexture, 0, __FILE__, __LINE__);
    const size_t usedBefore = registry.GetStartupHeap()->GetUsedBytes();
    FreeWithLabel(block, kMemBaseObject);
    EXPECT_EQ(registry.GetStartupHeap()->GetUsedBytes(), usedBefore - 64);
    LogCapture capture;
    EXPECT_EQ(AllocWithLabel(size_t{1} << 31, 16, kMemTexture, 0, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(MemoryManager, NullIsIgnoredAndReallocatingNullAllocates)
{
    for (int32_t label = 0; label <= 90; ++label)
        FreeWithLabel(nullptr, static_cast<MemoryLabel>(label));
    FreeTempAlloc(nullptr);
    void* block = ReallocWithLabel(nullptr, 32, 16, kMemString, 0, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    FreeWithLabel(block, kMemString);
}

TEST(MemoryManager, OutOfMemoryReportText)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    ASSERT_EQ(registry.GetAllocatorCount(), 0);  // no allocator lines in the overview
    LogCapture capture;
    registry.ReportOutOfMemory(100, 16, kMemTexture, 5, "a");
    const std::string expected = "Could not allocate memory: System out of memory!\n"
                                 "Trying to allocate: 100B with 16 alignment. MemoryLabel: Texture\n"
                                 "Allocation happend at: Line:5 in a\n"
                                 "Memory overview\n\n";
    const std::vector<CapturedLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].printType, kConsolePlain);
    EXPECT_EQ(lines[0].text, expected);
    EXPECT_EQ(lines[1].printType, kConsoleError);
    EXPECT_EQ(lines[1].text, expected + "\n \n(Filename:  Line: 0)\n\n");

    capture.Clear();
    registry.ReportOutOfMemory(8, 32, 99, 0, "b.cpp");
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines()[0].text.find("Trying to allocate: 8B with 32 alignment. MemoryLabel: Custom\n"),
              std::string::npos);
}

TEST(MemoryManager, DuplicateExternalAllocationIsReportedAndIgnored)
{
    static char texture[64];
    RegisterExternalAllocation(texture, 4096, nullptr, "Gfx.cpp", 10);
    LogCapture capture;
    RegisterExternalAllocation(texture, 8192, nullptr, "Other.cpp", 20);
    ASSERT_EQ(capture.Lines().size(), 1u);
    char expected[256];
    snprintf(expected, sizeof(expected),
             "allocation 0x%p already registered @ Gfx.cpp:l10 size 4096; now calling from Other.cpp:l20 size 8192?",
             static_cast<void*>(texture));
    EXPECT_EQ(capture.Texts()[0].rfind(expected, 0), 0u) << capture.Texts()[0];

    // Gone after unregistering: registering again is quiet. Unknown and null keys are ignored.
    capture.Clear();
    UnregisterExternalAllocation(texture);
    UnregisterExternalAllocation(texture + 1);
    UnregisterExternalAllocation(nullptr);
    RegisterExternalAllocation(texture, 8192, texture + 8, "Other.cpp", 20);
    EXPECT_TRUE(capture.Lines().empty());
    UnregisterExternalAllocation(texture);
}

struct TempBlockCheck
{
    size_t stackBlockBytes = 0;
    bool tempInBlock = false;
};

void* CheckThreadTempAllocator(void* data)
{
    TempBlockCheck* check = static_cast<TempBlockCheck*>(data);
    StackAllocator* stack = TLSAllocator::GetCurrentStackAllocator();
    if (stack == nullptr)
        return nullptr;
    check->stackBlockBytes = stack->GetStackBlockSize();
    void* block = AllocWithLabel(256, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    check->tempInBlock = stack->IsInBlock(block);
    FreeTempAlloc(block);
    return nullptr;
}

// The label allocators are created once per process, so the whole run of the engine is one test.
TEST(MemoryManager, StartUpRoutesByLabelAndShutdownFallsBack)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    if (registry.IsCreated())
        GTEST_SKIP() << "the label allocators were already created in this process";
    BaseAllocator* startupHeap = registry.GetStartupHeap();
    void* early = AllocWithLabel(64, 16, kMemDefault, 0, __FILE__, __LINE__);

    InitializeThreadTempAllocator();
    ASSERT_TRUE(registry.IsCreated());
    ASSERT_TRUE(registry.IsActive());
    const char* const kListed[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
                                   "ALLOC_PROFILER"};
    ASSERT_EQ(registry.GetAllocatorCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(registry.GetAllocator(i)->GetName(), kListed[i]);
    EXPECT_GT(registry.GetAllocator(0)->GetIdentifier(), 16);

    // The routing table.
    for (int32_t label = 0; label < kMemLabelCount; ++label)
    {
        SCOPED_TRACE(label);
        const char* expected = "ALLOC_DEFAULT";
        if (label == kMemNewDelete)
            expected = "IOS new_delete";
        else if ((label >= kMemDynamicGeometry && label <= kMemBatchedGeometry) || label == kMemTexture)
            expected = "ALLOC_GFX";
        else if (label == kMemBaseObject)
            expected = "ALLOC_GAMEOBJECT";
        else if (label >= kMemProfiler && label <= kMemMemoryProfilerString)
            expected = "ALLOC_PROFILER";
        else if (label == kMemStaticString)
            expected = "ALLOC_FALLBACK";
        else if (label == kMemTempAlloc)
            expected = "ALLOC_TEMP_THREAD";
        EXPECT_STREQ(registry.GetAllocatorForLabel(label)->GetName(), expected);
    }
    EXPECT_EQ(registry.GetAllocatorForLabel(87), nullptr);

    // Labelled blocks land in their allocators; a wrong label on free still finds the owner.
    const struct
    {
        MemoryLabel label;
        const char* owner;
    } kOwners[] = {{kMemTexture, "ALLOC_GFX"},          {kMemBaseObject, "ALLOC_GAMEOBJECT"},
                   {kMemMemoryProfiler, "ALLOC_PROFILER"}, {kMemString, "ALLOC_DEFAULT"},
                   {kMemNewDelete, "IOS new_delete"},     {kMemStaticString, "ALLOC_FALLBACK"},
                   {static_cast<MemoryLabel>(300), "ALLOC_DEFAULT"}};
    for (const auto& c : kOwners)
    {
        SCOPED_TRACE(c.owner);
        void* block = AllocWithLabel(48, 16, c.label, 0, __FILE__, __LINE__);
        BaseAllocator* owner = registry.FindOwningAllocator(block);
        ASSERT_NE(owner, nullptr);
        EXPECT_STREQ(owner->GetName(), c.owner);
        const size_t usedBefore = owner->GetUsedBytes();
        FreeWithLabel(block, kMemDefault);
        if (std::string(c.owner) == "IOS new_delete")
        {
            EXPECT_FALSE(owner->Contains(block));  // keeps no statistics
        }
        else
        {
            EXPECT_EQ(owner->GetUsedBytes(), usedBefore - 48);
        }
    }
    BaseAllocator* gfx = registry.GetAllocator(3);
    EXPECT_EQ(gfx->GetUsedBytes(), 0u);

    // A block from before start-up is freed by the start-up heap, whatever the label says.
    const size_t startupUsed = startupHeap->GetUsedBytes();
    FreeWithLabel(early, kMemNewDelete);
    EXPECT_EQ(startupHeap->GetUsedBytes(), startupUsed - 64);

#if !defined(TAVIX_SANITIZER_BUILD)
    int* value = new int(7);
    EXPECT_EQ(OwnerName(value), "IOS new_delete");
    delete value;
    EXPECT_FALSE(registry.GetAllocatorForLabel(kMemNewDelete)->Contains(value));
    EXPECT_EQ(registry.FindOwningAllocator(value), nullptr);
    {
        // Plain new that runs out: the out-of-memory report, then std::bad_alloc.
        LogCapture capture;
        // Kept in a volatile so the optimiser cannot drop the unused allocation (and its throw) altogether.
        void* volatile block = nullptr;
        EXPECT_THROW(block = ::operator new(size_t{1} << 62), std::bad_alloc);
        EXPECT_EQ(block, nullptr);
        ASSERT_FALSE(capture.Lines().empty());
        EXPECT_NE(capture.Lines()[0].text.find("MemoryLabel: NewDelete\nAllocation happend at: Line:0 in "
                                               "Overloaded New\n"),
                  std::string::npos)
            << capture.Lines()[0].text;
    }
#endif

    // The main thread's temporary block; a request too large for it overflows to label TempOverflow.
    StackAllocator* mainStack = TLSAllocator::GetCurrentStackAllocator();
    ASSERT_NE(mainStack, nullptr);
    EXPECT_EQ(mainStack->GetStackBlockSize(), 524288u);
    void* temp = AllocWithLabel(1000, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_TRUE(mainStack->IsInBlock(temp));
    EXPECT_EQ(OwnerName(temp), "ALLOC_TEMP_THREAD");
    temp = ReallocWithLabel(temp, 2000, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_TRUE(mainStack->IsInBlock(temp));
    void* overflow = AllocWithLabel(600000, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_EQ(OwnerName(overflow), "ALLOC_DEFAULT");
    EXPECT_EQ(mainStack->GetOverflowBytes(), 600000u);
    FreeTempAlloc(overflow);
    EXPECT_EQ(mainStack->GetOverflowBytes(), 0u);
    FreeTempAlloc(temp);
    EXPECT_FALSE(mainStack->HasLiveAllocation());
    // Idle after an overflow: the block grows to fit it next time.
    EXPECT_EQ(mainStack->GetStackBlockSize(), 2097152u);

    // A thread without a temporary allocator is served under label Default, and frees under TempAlloc.
    BaseAllocator* defaultAllocator = registry.GetAllocator(0);
    const size_t defaultUsed = defaultAllocator->GetUsedBytes();
    std::thread plainThread([&] {
        void* block = AllocWithLabel(333, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
        EXPECT_EQ(OwnerName(block), "ALLOC_DEFAULT");
        EXPECT_EQ(defaultAllocator->GetUsedBytes(), defaultUsed + 333);
        FreeTempAlloc(block);
    });
    plainThread.join();
    EXPECT_EQ(defaultAllocator->GetUsedBytes(), defaultUsed);

    // An engine thread gets a 65,536-byte temporary block for its run.
    TempBlockCheck check;
    Thread engineThread;
    engineThread.Run(&CheckThreadTempAllocator, &check);
    engineThread.WaitForExit();
    EXPECT_EQ(check.stackBlockBytes, 65536u);
    EXPECT_TRUE(check.tempInBlock);
    EXPECT_EQ(registry.GetTempAllocator()->GetReservedBytes(), 2097152u);

    // Moving between allocators copies the bytes the old block really has.
    char* fromNew = static_cast<char*>(AllocWithLabel(100, 16, kMemNewDelete, 0, __FILE__, __LINE__));
    for (int i = 0; i < 100; ++i)
        fromNew[i] = static_cast<char>(i);
    char* moved = static_cast<char*>(ReallocWithLabel(fromNew, 200, 16, kMemTexture, 0, __FILE__, __LINE__));
    EXPECT_EQ(OwnerName(moved), "ALLOC_GFX");
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], static_cast<char>(i));
    char* shrunk = static_cast<char*>(ReallocWithLabel(moved, 50, 16, kMemBaseObject, 0, __FILE__, __LINE__));
    EXPECT_EQ(OwnerName(shrunk), "ALLOC_GAMEOBJECT");
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(shrunk[i], static_cast<char>(i));
    EXPECT_EQ(gfx->GetUsedBytes(), 0u);
    FreeWithLabel(shrunk, kMemBaseObject);

    // Out of memory in a routed allocator: the report, then null; quietly null with option bit 0.
    {
        LogCapture capture;
        EXPECT_EQ(AllocWithLabel(size_t{1} << 31, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory,
                                 "quiet.cpp", 1),
                  nullptr);
        EXPECT_TRUE(capture.Lines().empty());
        EXPECT_EQ(AllocWithLabel(size_t{1} << 31, 16, kMemTexture, 0, "file.cpp", 12), nullptr);
        ASSERT_EQ(capture.Lines().size(), 2u);
        const std::string text = capture.Lines()[0].text;
        EXPECT_EQ(text.rfind("Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 2147483648B with 16 alignment. MemoryLabel: Texture\n"
                             "Allocation happend at: Line:12 in file.cpp\n"
                             "Memory overview\n\n"
                             "\n[ ALLOC_DEFAULT ] used: ",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("\n[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B \n"
                            "\n[ ALLOC_GAMEOBJECT ] used: 0B | peak: 50B | reserved: 0B \n"
                            "\n[ ALLOC_GFX ] used: 0B | peak: 200B | reserved: 0B \n"
                            "\n[ ALLOC_PROFILER ] used: 0B | peak: 48B | reserved: 0B \n"),
                  std::string::npos)
            << text;
        void* block = AllocWithLabel(16, 16, kMemTexture, 0, __FILE__, __LINE__);
        EXPECT_EQ(ReallocWithLabel(block, size_t{1} << 31, 16, kMemTexture, 0, "grow.cpp", 3), nullptr);
        EXPECT_EQ(capture.Lines().size(), 4u);
        EXPECT_EQ(OwnerName(block), "ALLOC_GFX");  // the failed growth leaves the block
        FreeWithLabel(block, kMemTexture);
    }

    std::string overview;
    registry.AppendMemoryOverview(overview);
    EXPECT_EQ(overview.rfind("Memory overview\n\n\n[ ALLOC_DEFAULT ] used: ", 0), 0u);

    registry.FrameMaintenance(false);
    registry.SetThreadTempAllocatorSize(262144);
    EXPECT_EQ(mainStack->GetStackBlockSize(), 262144u);

    // Shutdown: back to the start-up heap for good.
    registry.FrameMaintenance(true);
    CleanupThreadTempAllocator();
    EXPECT_FALSE(registry.IsActive());
    EXPECT_TRUE(registry.IsCreated());
    EXPECT_EQ(registry.GetAllocatorCount(), 0);
    EXPECT_EQ(registry.GetTempAllocator(), nullptr);
    EXPECT_EQ(TLSAllocator::GetCurrentStackAllocator(), nullptr);
    EXPECT_EQ(registry.GetAllocatorForLabel(kMemTexture), startupHeap);
    void* late = AllocWithLabel(64, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_EQ(OwnerName(late), "ALLOC_FALLBACK");
    FreeTempAlloc(late);
    InitializeThreadTempAllocator();  // never creates the allocators twice
    EXPECT_FALSE(registry.IsActive());
    EXPECT_EQ(registry.GetAllocatorCount(), 0);
}

// AddressSanitizer's builds serve every block from the system (no spans).
#if defined(TAVIX_ADDRESS_SANITIZER)
constexpr bool kSpansInUse = false;
#else
constexpr bool kSpansInUse = true;
#endif

// The labelled entry points serve the span allocators' small blocks without the registry: every observable of
// the routed path must hold on that path too, and everything it does not serve must still reach the registry.
TEST(MemoryManager, LabelledSmallBlocksKeepEveryObservable)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    if (registry.IsCreated())
        GTEST_SKIP() << "the label allocators were already created in this process";
    InitializeThreadTempAllocator();

    auto unowned = [](const void* block) {
        char text[96];
        snprintf(text, sizeof(text), "No allocator owns the block at 0x%p: it is not freed", block);
        return std::string(text);
    };
    const struct
    {
        MemoryLabel label;
        const char* owner;
    } cases[] = {{kMemDefault, "ALLOC_DEFAULT"},
                 {kMemString, "ALLOC_DEFAULT"},
                 {kMemTexture, "ALLOC_GFX"},
                 {kMemBaseObject, "ALLOC_GAMEOBJECT"},
                 {kMemMemoryProfilerString, "ALLOC_PROFILER"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.owner);
        BaseAllocator* allocator = registry.GetAllocatorForLabel(c.label);
        ASSERT_STREQ(allocator->GetName(), c.owner);
        const size_t usedBefore = allocator->GetUsedBytes();
        const int32_t liveBefore = allocator->GetLiveBlockCount();

        {
            // Blocks above the span sizes go straight to the allocator too, with the same observables.
            LogCapture capture;
            char* large = static_cast<char*>(AllocWithLabel(5000, 16, c.label, 0, __FILE__, __LINE__));
            char* freedElsewhere = static_cast<char*>(AllocWithLabel(70000, 16, c.label, 0, __FILE__, __LINE__));
            ASSERT_NE(large, nullptr);
            ASSERT_NE(freedElsewhere, nullptr);
            memset(large, 1, 5000);
            EXPECT_EQ(allocator->GetUsedBytes(), usedBefore + 75000);
            EXPECT_EQ(allocator->GetLiveBlockCount(), liveBefore + 2);
            EXPECT_EQ(allocator->GetBlockSize(large), 5000u);
            EXPECT_EQ(OwnerName(large), c.owner);
            EXPECT_EQ(OwnerName(large + 16), "none");
            FreeWithLabel(large + 16, c.label);
            EXPECT_EQ(capture.Count(unowned(large + 16)), 1) << capture.All();
            std::thread other([&] { FreeWithLabel(freedElsewhere, c.label); });
            other.join();
            // A wrong label frees through the owner; a second free is refused and reported.
            FreeWithLabel(large, kMemNewDelete);
            EXPECT_EQ(OwnerName(large), "none");
            FreeWithLabel(large, c.label);
            EXPECT_EQ(capture.Count(unowned(large)), 1) << capture.All();
            EXPECT_EQ(allocator->GetUsedBytes(), usedBefore);
            EXPECT_EQ(allocator->GetLiveBlockCount(), liveBefore);
        }

        {
            // Freed with a label another allocator serves, a block small or large still goes back to its owner.
            const MemoryLabel otherLabel = c.label == kMemTexture ? kMemDefault : kMemTexture;
            ASSERT_NE(registry.GetAllocatorForLabel(otherLabel), allocator);
            LogCapture capture;
            char* small = static_cast<char*>(AllocWithLabel(48, 16, c.label, 0, __FILE__, __LINE__));
            char* large = static_cast<char*>(AllocWithLabel(9000, 16, c.label, 0, __FILE__, __LINE__));
            ASSERT_NE(small, nullptr);
            ASSERT_NE(large, nullptr);
            EXPECT_EQ(allocator->GetUsedBytes(), usedBefore + 9048);
            EXPECT_EQ(allocator->GetLiveBlockCount(), liveBefore + 2);
            FreeWithLabel(small, otherLabel);
            FreeWithLabel(large, otherLabel);
            EXPECT_EQ(OwnerName(small), "none");
            EXPECT_EQ(OwnerName(large), "none");
            EXPECT_EQ(allocator->GetUsedBytes(), usedBefore);
            EXPECT_EQ(allocator->GetLiveBlockCount(), liveBefore);
            EXPECT_EQ(capture.Count("No allocator owns"), 0) << capture.All();
        }

        // Enough blocks of one class to fill several spans: taken from fresh slots and from the free list.
        const size_t peakBefore = allocator->GetPeakUsedBytes();
        std::vector<char*> blocks;
        for (int i = 0; i < 3000; ++i)
        {
            char* block = static_cast<char*>(AllocWithLabel(40, 8, c.label, 0, __FILE__, __LINE__));
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
            block[0] = static_cast<char>(i);
            blocks.push_back(block);
        }
        EXPECT_EQ(allocator->GetUsedBytes(), usedBefore + 3000 * 40);
        EXPECT_EQ(allocator->GetLiveBlockCount(), liveBefore + 3000);
        EXPECT_GE(allocator->GetPeakUsedBytes(), usedBefore + 3000 * 40);
        // One thread allocating: the peak is exact, the earlier peak or the usage the blocks reached.
        EXPECT_EQ(allocator->GetPeakUsedBytes(), std::max<size_t>(peakBefore, usedBefore + 3000 * 40));
        EXPECT_EQ(allocator->GetBlockSize(blocks[1234]), 40u);
        EXPECT_EQ(OwnerName(blocks[1234]), c.owner);
        EXPECT_EQ(OwnerName(blocks[1234] + 16), "none");

        {
            LogCapture capture;
            // Not a block start: reported, and the block stays live.
            FreeWithLabel(blocks[7] + 16, c.label);
            EXPECT_EQ(capture.Count(unowned(blocks[7] + 16)), 1) << capture.All();
            EXPECT_EQ(OwnerName(blocks[7]), c.owner);
            // A wrong label frees through the owner; a second free is refused and reported.
            FreeWithLabel(blocks[7], kMemNewDelete);
            EXPECT_EQ(OwnerName(blocks[7]), "none");
            FreeWithLabel(blocks[7], c.label);
            EXPECT_EQ(capture.Count(unowned(blocks[7])), 1) << capture.All();
        }
        EXPECT_EQ(allocator->GetUsedBytes(), usedBefore + 2999 * 40);
        blocks.erase(blocks.begin() + 7);

        // Blocks freed on another thread come back to their owner's spans.
        std::thread other([&] {
            for (size_t i = 0; i < blocks.size(); i += 2)
                FreeWithLabel(blocks[i], c.label);
        });
        other.join();
        for (size_t i = 1; i < blocks.size(); i += 2)
            FreeWithLabel(blocks[i], c.label);
        EXPECT_EQ(allocator->GetUsedBytes(), usedBefore);
        EXPECT_EQ(allocator->GetLiveBlockCount(), liveBefore);
        EXPECT_EQ(OwnerName(blocks[100]), "none");
        {
            // The first span emptied and was given up: a block of it is nobody's to free again.
            LogCapture capture;
            FreeWithLabel(blocks[100], c.label);
            EXPECT_EQ(capture.Count(unowned(blocks[100])), 1) << capture.All();
            EXPECT_EQ(allocator->GetUsedBytes(), usedBefore);
            EXPECT_EQ(allocator->GetLiveBlockCount(), liveBefore);
        }

        // Spans the owner empties through the label while they are not their class's current one are given up
        // (the thread keeps four spares): freed in allocation order, every span but the last is such a span.
        auto* spans = static_cast<TavixDefaultAllocator*>(allocator);
        const int32_t spansBefore = spans->GetSpanCount();
        blocks.clear();
        for (int i = 0; i < 1200; ++i)
            blocks.push_back(static_cast<char*>(AllocWithLabel(1000, 16, c.label, 0, __FILE__, __LINE__)));
        if (kSpansInUse)
        {
            // About 60 blocks a span: 20 spans, up to four of them spares the count held already.
            EXPECT_GE(spans->GetSpanCount(), spansBefore + 12);
        }
        for (char* block : blocks)
            FreeWithLabel(block, c.label);
        EXPECT_LE(spans->GetSpanCount(), spansBefore + 5);
        EXPECT_EQ(allocator->GetUsedBytes(), usedBefore);
        EXPECT_EQ(allocator->GetLiveBlockCount(), liveBefore);
    }

    // A block of an allocator the registry does not route to is not freed through a label.
    TavixDefaultAllocator unlisted("ALLOC_UNLISTED");
    void* foreign = unlisted.Allocate(40, 16);
    {
        LogCapture capture;
        FreeWithLabel(foreign, kMemDefault);
        EXPECT_EQ(capture.Count(unowned(foreign)), 1) << capture.All();
    }
    EXPECT_TRUE(unlisted.Contains(foreign));
    EXPECT_EQ(unlisted.GetUsedBytes(), 40u);
    unlisted.Deallocate(foreign);

    // After shutdown a block from the run is still freed by its allocator.
    BaseAllocator* gfx = registry.GetAllocatorForLabel(kMemTexture);
    void* kept = AllocWithLabel(100, 16, kMemTexture, 0, __FILE__, __LINE__);
    const size_t gfxUsed = gfx->GetUsedBytes();
    CleanupThreadTempAllocator();
    ASSERT_FALSE(registry.IsActive());
    FreeWithLabel(kept, kMemTexture);
    EXPECT_EQ(gfx->GetUsedBytes(), gfxUsed - 100);
    void* late = AllocWithLabel(100, 16, kMemTexture, 0, __FILE__, __LINE__);
    EXPECT_EQ(OwnerName(late), "ALLOC_FALLBACK");
    FreeWithLabel(late, kMemTexture);
}

struct ForeignFree
{
    void* block = nullptr;
    bool reallocate = false;
    MemoryLabel label = kMemTempAlloc;
    void* reallocated = reinterpret_cast<void*>(1);
};

void* FreeAnotherThreadsBlock(void* data)
{
    ForeignFree* job = static_cast<ForeignFree*>(data);
    if (job->reallocate)
        job->reallocated = ReallocWithLabel(job->block, 4096, 16, job->label, 0, __FILE__, __LINE__);
    else
        FreeWithLabel(job->block, job->label);
    return nullptr;
}

// A temporary block lives in its thread's stack block: another thread's free or reallocation must leave it to
// its owner (reported, not handed to the C library, which would corrupt its heap).
TEST(MemoryManager, TemporaryBlockFreedOnAnotherThreadIsLeftToItsOwner)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    if (registry.IsCreated())
        GTEST_SKIP() << "the label allocators were already created in this process";
    InitializeThreadTempAllocator();
    StackAllocator* mainStack = TLSAllocator::GetCurrentStackAllocator();
    ASSERT_NE(mainStack, nullptr);

    struct Case
    {
        const char* name;
        bool engineThread;  // with a temporary allocator of its own, or a plain thread without one
        bool reallocate;
        MemoryLabel label;
    };
    const Case cases[] = {
        {"engine thread frees as TempAlloc", true, false, kMemTempAlloc},
        {"plain thread frees as TempAlloc", false, false, kMemTempAlloc},
        {"engine thread frees as Default", true, false, kMemDefault},
        {"plain thread frees as String", false, false, kMemString},
        {"engine thread reallocates as TempAlloc", true, true, kMemTempAlloc},
        {"plain thread reallocates as Default", false, true, kMemDefault},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        char* below = static_cast<char*>(AllocWithLabel(64, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
        char* block = static_cast<char*>(AllocWithLabel(200, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
        ASSERT_TRUE(mainStack->IsInBlock(below));
        ASSERT_TRUE(mainStack->IsInBlock(block));
        memset(block, 0x5a, 200);
        const size_t usedBefore = mainStack->GetUsedBytes();

        ForeignFree job;
        job.block = block;
        job.reallocate = c.reallocate;
        job.label = c.label;
        LogCapture capture;
        if (c.engineThread)
        {
            Thread thread;
            thread.Run(&FreeAnotherThreadsBlock, &job);
            thread.WaitForExit();
        }
        else
        {
            std::thread thread(&FreeAnotherThreadsBlock, &job);
            thread.join();
        }
        char expected[128];
        snprintf(expected, sizeof(expected), "No allocator owns the block at 0x%p: it is not freed",
                 static_cast<void*>(block));
        EXPECT_EQ(capture.Count(expected), 1) << capture.All();
        if (c.reallocate)
        {
            EXPECT_EQ(job.reallocated, nullptr);
        }

        // Still the main thread's live block, with its bytes; its owner frees it as usual.
        EXPECT_EQ(mainStack->GetUsedBytes(), usedBefore);
        EXPECT_EQ(mainStack->GetBlockSize(block), 200u);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(block[i], 0x5a);
        FreeTempAlloc(block);
        FreeTempAlloc(below);
        EXPECT_FALSE(mainStack->HasLiveAllocation());
    }
    CleanupThreadTempAllocator();
}

// A thread's temporary block that overflowed grows once nothing is live in it: at the free that empties it, so
// worker threads grow too, and at the frame step, which runs the calling thread's growth step.
TEST(MemoryManager, TemporaryBlockGrowsOnceIdleAfterAnOverflow)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    if (registry.IsCreated())
        GTEST_SKIP() << "the label allocators were already created in this process";
    InitializeThreadTempAllocator();
    StackAllocator* mainStack = TLSAllocator::GetCurrentStackAllocator();
    ASSERT_NE(mainStack, nullptr);
    ASSERT_EQ(mainStack->GetStackBlockSize(), 524288u);

    void* inBlock = AllocWithLabel(400000, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    void* overflow = AllocWithLabel(300000, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_FALSE(mainStack->IsInBlock(overflow));
    // Nothing grows while blocks are live.
    registry.FrameMaintenance(false);
    EXPECT_EQ(mainStack->GetStackBlockSize(), 524288u);
    FreeTempAlloc(overflow);
    EXPECT_EQ(mainStack->GetStackBlockSize(), 524288u);
    FreeTempAlloc(inBlock);
    EXPECT_EQ(mainStack->GetStackBlockSize(), 1048576u);  // 524,288 + 300,000 up the growth sequence
    registry.FrameMaintenance(false);
    EXPECT_EQ(mainStack->GetStackBlockSize(), 1048576u);
    inBlock = AllocWithLabel(400000, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    overflow = AllocWithLabel(300000, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_TRUE(mainStack->IsInBlock(overflow));
    FreeTempAlloc(overflow);
    FreeTempAlloc(inBlock);

    // Small overflow blocks (served by the default allocator's spans) count back as they are freed, so the block
    // grows by their peak once idle.
    {
        const size_t blockBytes = mainStack->GetStackBlockSize();
        void* filler = AllocWithLabel(blockBytes - 64, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
        ASSERT_TRUE(mainStack->IsInBlock(filler));
        void* small[3];
        for (void*& block : small)
        {
            block = AllocWithLabel(600, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
            ASSERT_FALSE(mainStack->IsInBlock(block));
        }
        EXPECT_EQ(mainStack->GetOverflowBytes(), 1800u);
        for (void* block : small)
            FreeTempAlloc(block);
        EXPECT_EQ(mainStack->GetOverflowBytes(), 0u);
        FreeTempAlloc(filler);
        EXPECT_FALSE(mainStack->HasLiveAllocation());
        EXPECT_GT(mainStack->GetStackBlockSize(), blockBytes);
    }

    // The frame step reaches the calling thread's block through the temporary allocator.
    StackAllocator* stack = TLSAllocator::GetCurrentStackAllocator();
    ASSERT_EQ(stack, mainStack);
    CleanupThreadTempAllocator();
}

// Threads that start, allocate and free while the main thread shuts the registry down (as at process exit, where
// workers still run): every request is served, by the label allocators before and the start-up heap after, and
// blocks made before the shutdown are freed to their retired owners; the thread sanitizer sees no race.
struct ShutdownRaceJob
{
    std::atomic<bool>* stop = nullptr;
    int served = 0;
    int failed = 0;
};

void* AllocateUntilStopped(void* data)
{
    auto* job = static_cast<ShutdownRaceJob*>(data);
    do
    {
        for (MemoryLabel label : {kMemDefault, kMemTempAlloc, kMemTexture})
        {
            void* block = AllocWithLabelThroughRegistry(96, 16, label, 0, __FILE__, __LINE__);
            if (block == nullptr)
            {
                ++job->failed;
                continue;
            }
            std::memset(block, 0x3c, 96);
            FreeWithLabelThroughRegistry(block, label);
            ++job->served;
        }
    } while (!job->stop->load(std::memory_order_acquire));
    return nullptr;
}

TEST(MemoryManager, ThreadsStartingAndAllocatingDuringTheShutdownAreServed)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    if (registry.IsCreated())
        GTEST_SKIP() << "the label allocators were already created in this process";
    InitializeThreadTempAllocator();
    ASSERT_TRUE(registry.IsActive());
    void* before = AllocWithLabelThroughRegistry(200, 16, kMemTexture, 0, __FILE__, __LINE__);
    ASSERT_NE(before, nullptr);

    std::atomic<bool> stop{false};
    constexpr int kRunning = 3;
    constexpr int kStarting = 4;
    ShutdownRaceJob jobs[kRunning + kStarting];
    Thread threads[kRunning + kStarting];
    for (int index = 0; index < kRunning; ++index)
    {
        jobs[index].stop = &stop;
        threads[index].Run(&AllocateUntilStopped, &jobs[index]);
    }
    // Started now, they reach their start-up while the shutdown below runs.
    for (int index = kRunning; index < kRunning + kStarting; ++index)
    {
        jobs[index].stop = &stop;
        threads[index].Run(&AllocateUntilStopped, &jobs[index]);
    }
    CleanupThreadTempAllocator();
    EXPECT_FALSE(registry.IsActive());
    EXPECT_EQ(registry.GetAllocatorCount(), 0);
    stop.store(true, std::memory_order_release);
    for (Thread& thread : threads)
        thread.WaitForExit();
    for (const ShutdownRaceJob& job : jobs)
    {
        EXPECT_GT(job.served, 0);
        EXPECT_EQ(job.failed, 0);
    }
    // After the shutdown: served by the start-up heap, and the earlier block goes back to its retired owner.
    void* after = AllocWithLabelThroughRegistry(64, 16, kMemTexture, 0, __FILE__, __LINE__);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(registry.GetStartupHeap()->Contains(after));
    FreeWithLabelThroughRegistry(after, kMemTexture);
    LogCapture capture;
    FreeWithLabelThroughRegistry(before, kMemTexture);
    EXPECT_EQ(capture.Count("No allocator owns the block"), 0) << capture.All();
}

TEST(MemoryManager, LabelledNewAndDelete)
{
    struct Tracked
    {
        explicit Tracked(int* counter) : counter(counter) { ++*counter; }
        ~Tracked() { --*counter; }
        int* counter;
        alignas(32) char payload[40];
    };
    int live = 0;
    Tracked* object = TAVIX_NEW(Tracked, kMemBaseObject)(&live);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 32, 0u);
    EXPECT_NE(GetAllocatorRegistry().FindOwningAllocator(object), nullptr);
    TAVIX_DELETE(object, kMemBaseObject);
    EXPECT_EQ(live, 0);
    TAVIX_DELETE(static_cast<Tracked*>(nullptr), kMemBaseObject);

    void* raw = LabelledOperatorNew(24, kMemManager, true, 16, __FILE__, __LINE__);
    ASSERT_NE(raw, nullptr);
    LabelledOperatorDelete(raw, kMemManager, true, 16, __FILE__, __LINE__);
}
}
