// Threads: attach and detach, and the stacks of attached threads scanned by the collector.
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/tests/CollectorTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace ravlex;
using namespace ravlex_test;

TEST(RuntimeThread, AttachDetachAndCurrent)
{
    const int32_t before = AttachedThreadCount();
    std::thread([before] {
        EXPECT_EQ(ThreadCurrent(), nullptr);
        Thread* thread = ThreadAttach(GetDomain());
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(thread->GetClass()->FullName(), "System.Threading.Thread");
        EXPECT_EQ(ThreadAttach(GetDomain()), thread); // attaching again answers the same thread
        EXPECT_EQ(ThreadCurrent(), thread);
        EXPECT_EQ(AttachedThreadCount(), before + 1);

        // Another thread cannot detach this one.
        std::thread([thread] { ThreadDetach(thread); }).join();
        EXPECT_EQ(ThreadCurrent(), thread);

        ThreadDetach(thread);
        EXPECT_EQ(ThreadCurrent(), nullptr);
        EXPECT_EQ(AttachedThreadCount(), before);
        ThreadDetach(thread); // detaching twice changes nothing
        EXPECT_EQ(AttachedThreadCount(), before);
    }).join();

    // A thread that ends attached is detached at its exit, so later collections do not wait for it.
    std::thread([] { ThreadAttach(GetDomain()); }).join();
    EXPECT_EQ(AttachedThreadCount(), before);
    GCCollect();
}

TEST(RuntimeThread, AttachedThreadStackKeepsItsObjects)
{
    Husk::ResetCounts();
    std::mutex mutex;
    std::condition_variable changed;
    int phase = 0; // 1: the worker holds its husk, 2: the main thread has collected
    int32_t seenId = -1;
    std::thread worker([&] {
        Thread* thread = ThreadAttach(GetDomain());
        Husk* volatile husk = New<Husk>();
        husk->m_Id = 7;
        {
            std::unique_lock<std::mutex> lock(mutex);
            phase = 1;
            changed.notify_all();
            changed.wait(lock, [&] { return phase == 2; });
        }
        seenId = husk->m_Id;
        husk = nullptr;
        ThreadDetach(thread);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return phase == 1; });
    }
    GCCollect(); // stops the worker and scans its stack
    EXPECT_EQ(RunPendingFinalizers(), 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        phase = 2;
        changed.notify_all();
    }
    worker.join();
    EXPECT_EQ(seenId, 7);
    EXPECT_EQ(Husk::s_Finalized.load(), 0);
}
