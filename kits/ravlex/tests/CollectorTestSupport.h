// Helpers of the collector tests: work on a thread of its own, so no pointer it made stays on the
// main thread's stack, and a class that counts its finalizations.
#pragma once

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/RuntimeThread.h"

#include <pthread.h>

#include <atomic>
#include <thread>

namespace ravlex_test {

struct Husk : ravlex::Object {
    int32_t m_Id = 0;
    ravlex::Object* m_Other = nullptr;

    static constexpr int32_t kRaisingId = 31; // this husk's finalizer raises

    static std::atomic<int32_t> s_Finalized;
    static std::atomic<uint32_t> s_FinalizedIds; // bit m_Id per finalized husk
    static std::atomic<bool> s_FinalizedOffMainThread;
    static pthread_t s_MainThread;

    void Finalize();
    static void ResetCounts();
};

// Runs the work on a new thread attached to the runtime, then detaches it and waits for its end.
template <class Work>
void RunAttached(Work&& work)
{
    std::thread thread([&work] {
        ravlex::Thread* attached = ravlex::ThreadAttach(ravlex::GetDomain());
        work();
        ravlex::ThreadDetach(attached);
    });
    thread.join();
}

} // namespace ravlex_test

RAVLEX_DECLARE_CLASS(ravlex_test::Husk)
