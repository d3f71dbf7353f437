// GC handles and finalizers: what a handle keeps, what a weak handle sees, and finalizers that run
// only when the main thread asks.
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/tests/CollectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ravlex_test {

// Counters shared by all the tests in this file. They are atomic because a finalizer could run on
// another thread if the main-thread rule were broken, and the tests must be able to see that.
std::atomic<int32_t> Husk::s_Finalized{0};
std::atomic<uint32_t> Husk::s_FinalizedIds{0};
std::atomic<bool> Husk::s_FinalizedOffMainThread{false};
pthread_t Husk::s_MainThread = pthread_self(); // static initialisation runs on the main thread

// Records the run before it may raise, so the husk whose finalizer fails is still counted. Each id
// sets one bit of a 32-bit mask, so ids must lie between 0 and 31, and two husks with the same id
// cannot be told apart in the mask.
void Husk::Finalize()
{
    s_Finalized.fetch_add(1);
    s_FinalizedIds.fetch_or(1u << m_Id);
    if (!pthread_equal(pthread_self(), s_MainThread))
        s_FinalizedOffMainThread.store(true);
    if (m_Id == kRaisingId)
        ravlex::Raise<ravlex::InvalidOperationException>("husk 31");
}

// Collects and drains the finalizer queue before zeroing the counters. In the other order, husks
// dropped by an earlier test would be counted in the current one. It has to be called on the main
// thread, since finalizers run nowhere else.
void Husk::ResetCounts()
{
    ravlex::GCCollect();
    ravlex::RunPendingFinalizers(); // what earlier tests left unreachable
    s_Finalized.store(0);
    s_FinalizedIds.store(0);
    s_FinalizedOffMainThread.store(false);
}

} // namespace ravlex_test

RAVLEX_DEFINE_CLASS(ravlex_test::Husk, "Assembly-CSharp.dll", "Game", "Husk")
{
    b.Field("m_Id", &ravlex_test::Husk::m_Id);
    b.Field("m_Other", &ravlex_test::Husk::m_Other);
    b.VirtualMethod("Finalize", &ravlex_test::Husk::Finalize, ravlex::MethodAttributes::Family);
}

using namespace ravlex;
using namespace ravlex_test;

namespace {

// The returned husk is held by nothing but the caller's pointer. To survive a collection it needs
// a handle or a reference from a live object.
Husk* NewHusk(int32_t id)
{
    Husk* husk = New<Husk>();
    husk->m_Id = id;
    return husk;
}

// Reads the target's id inside RunAttached and returns only the number, so the test body never
// holds a husk pointer. The result is -1 when the handle has no target.
int32_t TargetId(uint32_t handle)
{
    int32_t id = -1;
    RunAttached([&] {
        if (Object* target = GCHandleGetTarget(handle))
            id = static_cast<Husk*>(target)->m_Id;
    });
    return id;
}

} // namespace

TEST(GCHandle, HandleKeepsObjectAndUnheldObjectIsFinalizedOnMainThread)
{
    Husk::ResetCounts();
    uint32_t strong = 0, pinned = 0, weakHeld = 0, weakDropped = 0;
    // All four handles are made in here, and only their numbers leave the lambda. Husk 3 has
    // nothing but a weak handle, while husk 1 has both a strong and a weak one.
    RunAttached([&] {
        strong = GCHandleNew(NewHusk(1), GCHandleType::Normal);
        pinned = GCHandleNew(NewHusk(2), GCHandleType::Pinned);
        weakHeld = GCHandleNew(GCHandleGetTarget(strong), GCHandleType::Weak);
        weakDropped = GCHandleNew(NewHusk(3), GCHandleType::Weak);
    });
    GCCollect();
    // The weak handle is already empty although the husk's finalizer has not run yet, so it cannot
    // be used to reach an object that is waiting for finalization.
    EXPECT_EQ(GCHandleGetTarget(weakDropped), nullptr);
    EXPECT_EQ(Husk::s_Finalized.load(), 0); // finalizers wait for the main thread

    int32_t ranOffMain = -1;
    // On another thread the call runs nothing and returns 0; it neither waits nor discards the
    // queue, as the main thread's call below still finds husk 3.
    std::thread([&] { ranOffMain = RunPendingFinalizers(); }).join();
    EXPECT_EQ(ranOffMain, 0);
    EXPECT_EQ(Husk::s_Finalized.load(), 0);

    // The return value is the number of finalizers run: only husk 3. The mask is then 1 << 3,
    // which is 8.
    EXPECT_EQ(RunPendingFinalizers(), 1);
    EXPECT_EQ(Husk::s_FinalizedIds.load(), 1u << 3);
    EXPECT_FALSE(Husk::s_FinalizedOffMainThread.load());
    EXPECT_EQ(TargetId(strong), 1);
    EXPECT_EQ(TargetId(pinned), 2);
    EXPECT_EQ(TargetId(weakHeld), 1);

    // Freeing the last strong handle lets the collector take the object; the weak handle then answers null.
    GCHandleFree(strong);
    GCCollect();
    EXPECT_EQ(RunPendingFinalizers(), 1);
    // The mask accumulates: 8 from husk 3 plus 2 from husk 1 makes 10. Husk 2 is missing because
    // its pinned handle still holds it.
    EXPECT_EQ(Husk::s_FinalizedIds.load(), (1u << 3) | (1u << 1));
    EXPECT_EQ(GCHandleGetTarget(weakHeld), nullptr);
    EXPECT_EQ(TargetId(pinned), 2);
    // Husk 2 becomes unreachable here and is not collected in this test. The next ResetCounts
    // clears it away before counting starts.
    GCHandleFree(pinned);
    GCHandleFree(weakHeld);
    GCHandleFree(weakDropped);
}

TEST(GCHandle, ObjectsReachableFromHeldObjectsSurvive)
{
    Husk::ResetCounts();
    uint32_t handle = 0;
    RunAttached([&] {
        Husk* head = NewHusk(4);
        // Husk 5 has no handle of its own. It lives only through the m_Other field of husk 4, so
        // the collector must follow registered fields to keep it.
        head->m_Other = NewHusk(5);
        handle = GCHandleNew(head, GCHandleType::Normal);
    });
    GCCollect();
    EXPECT_EQ(RunPendingFinalizers(), 0);
    int32_t otherId = -1;
    RunAttached([&] { otherId = static_cast<Husk*>(static_cast<Husk*>(GCHandleGetTarget(handle))->m_Other)->m_Id; });
    EXPECT_EQ(otherId, 5);
    GCHandleFree(handle);
    GCCollect();
    // Releasing the one handle drops both husks in the same collection: the head and the one
    // reachable only through it.
    EXPECT_EQ(RunPendingFinalizers(), 2);
}

TEST(GCHandle, StaleAndForeignHandlesAnswerNull)
{
    Object* object = New<Object>();
    // The test compares against this count instead of zero, so handles held elsewhere in the
    // process do not matter.
    const int32_t before = GCHandleCount();
    const uint32_t handle = GCHandleNew(object, GCHandleType::Pinned);
    EXPECT_EQ(GCHandleCount(), before + 1);
    EXPECT_EQ(GCHandleGetType(handle), GCHandleType::Pinned);
    EXPECT_EQ(GCHandleGetTarget(handle), object);
    GCHandleFree(handle);
    EXPECT_EQ(GCHandleCount(), before);
    EXPECT_EQ(GCHandleGetTarget(handle), nullptr);
    GCHandleFree(handle); // a second free is ignored
    EXPECT_EQ(GCHandleCount(), before);

    // Whatever slot comes next, the freed value stays dead.
    const uint32_t reused = GCHandleNew(object, GCHandleType::Pinned);
    // The slot may be reused, but the handle value may not. Otherwise a holder of the old number
    // would silently reach the new target.
    EXPECT_NE(reused, handle);
    EXPECT_EQ(GCHandleGetTarget(handle), nullptr);
    EXPECT_EQ(GCHandleGetTarget(reused), object);
    GCHandleFree(reused);

    // Values that were never handed out. Read as slotOf does in the last test, with the slot in
    // the bits from 12 up, 1 names slot 0, 0xFFFFF001 names slot 0xFFFFF, and adding 1 << 28 moves
    // 65536 slots on.
    const uint32_t invalid[] = {0u, 1u, 0xFFFFF001u, handle + (1u << 28)};
    for (uint32_t value : invalid) {
        SCOPED_TRACE(value);
        EXPECT_EQ(GCHandleGetTarget(value), nullptr);
    }
    const uint32_t weakNull = GCHandleNew(nullptr, GCHandleType::Weak);
    // A handle on null is still a real handle with a nonzero value, so 0 stays distinct from a
    // handle whose target is empty.
    EXPECT_NE(weakNull, 0u);
    EXPECT_EQ(GCHandleGetTarget(weakNull), nullptr);
    GCHandleFree(weakNull);
}

TEST(GCHandle, FinalizerExceptionIsReportedAndOthersStillRun)
{
    Husk::ResetCounts();
    // Static, because the message handler is a lambda without captures and can reach only static
    // data. It is cleared at the start since it outlives the test body.
    static std::vector<std::string> s_Reported;
    s_Reported.clear();
    SetMessageHandler([](const char* message) { s_Reported.push_back(message); });
    RunAttached([] {
        NewHusk(Husk::kRaisingId);
        NewHusk(6);
    });
    GCCollect();
    // Both finalizers count, including the one that raised. One failing object must not stop the
    // queue or carry its exception to the caller.
    EXPECT_EQ(RunPendingFinalizers(), 2);
    // The handler is removed before the checks, so messages from later tests do not end up in this
    // list.
    SetMessageHandler(nullptr);
    EXPECT_EQ(Husk::s_FinalizedIds.load(), (1u << Husk::kRaisingId) | (1u << 6));
    EXPECT_EQ(s_Reported, (std::vector<std::string>{"An exception was thrown by the finalizer of Game.Husk: husk 31"}));
}

TEST(GCHandle, FreedValuesStayDeadThroughAThousandReusesOfTheirSlots)
{
    Object* object = New<Object>();
    // However few slots are free, a freed value must not come back to life: not with one slot cycling on
    // its own, nor with several cycling in turn.
    for (int32_t freeSlots : {1, 2, 7}) {
        SCOPED_TRACE(freeSlots);
        std::vector<uint32_t> stale;
        // All handles are taken before any is freed, so they occupy that many different slots.
        // Freeing them together then leaves at least that many free slots to cycle through.
        for (int32_t i = 0; i < freeSlots; ++i)
            stale.push_back(GCHandleNew(object, GCHandleType::Normal));
        for (uint32_t handle : stale)
            GCHandleFree(handle);
        std::vector<uint32_t> seen;
        for (int32_t cycle = 0; cycle < 1000; ++cycle) {
            const uint32_t handle = GCHandleNew(object, GCHandleType::Normal);
            // Taking and freeing one handle per cycle wears the free slots in turn. With a single
            // free slot all 1000 cycles hit it; with seven, each is reused about 143 times.
            ASSERT_NE(handle, 0u);
            for (uint32_t old : stale)
                ASSERT_NE(handle, old) << "cycle " << cycle;
            // Keeps ten samples, from cycles 0, 100 and so on to 900. They are tested after the
            // loop, when their slots have been reused many more times.
            if (cycle % 100 == 0)
                seen.push_back(handle);
            GCHandleFree(handle);
        }
        for (uint32_t old : stale)
            EXPECT_EQ(GCHandleGetTarget(old), nullptr);
        for (uint32_t old : seen)
            EXPECT_EQ(GCHandleGetTarget(old), nullptr);
    }

    // Freed slots come back oldest first.
    const uint32_t a = GCHandleNew(object, GCHandleType::Normal);
    const uint32_t b = GCHandleNew(object, GCHandleType::Normal);
    GCHandleFree(a);
    GCHandleFree(b);
    // The slot number sits above the low 12 bits of a handle. Comparing whole handles would not
    // work here, since a reused slot comes with a new value.
    const auto slotOf = [](uint32_t handle) { return handle >> 12; };
    std::vector<uint32_t> fresh;
    // Until b's slot is back: the slots freed before a and b come first, then a's, then b's.
    while (fresh.size() < 100000 && (fresh.empty() || slotOf(fresh.back()) != slotOf(b)))
        fresh.push_back(GCHandleNew(object, GCHandleType::Weak));
    // Nothing is freed while the list fills, so each slot appears in it once and this finds the
    // only handle in a's slot.
    const auto aAt = std::find_if(fresh.begin(), fresh.end(), [&](uint32_t h) { return slotOf(h) == slotOf(a); });
    ASSERT_EQ(slotOf(fresh.back()), slotOf(b));
    ASSERT_NE(aAt, fresh.end());
    // With n handles in the list, b's slot is at n-1 because the loop stops there, and a's must be
    // at n-2. Any other distance would mean slots do not return in the order they were freed.
    EXPECT_EQ(aAt + 1, fresh.end() - 1);
    for (uint32_t handle : fresh) {
        EXPECT_EQ(GCHandleGetType(handle), GCHandleType::Weak);
        EXPECT_EQ(GCHandleGetTarget(handle), object);
        GCHandleFree(handle);
    }
}
