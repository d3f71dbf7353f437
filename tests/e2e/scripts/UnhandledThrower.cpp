// UnhandledThrower: the script thread attaches to the runtime and runs its body as its entry.
#include "tests/e2e/scripts/UnhandledThrower.h"

#include "tests/e2e/scripts/ThrowingChain.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/AppDomain.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/RuntimeThread.h"

#include <thread>

namespace e2e_scripts {

namespace {
void ThrowerLog(const char* text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text));
}
} // namespace

void UnhandledThrower::Start()
{
    bool threadEntryReturned = false;
    std::thread worker([&threadEntryReturned] {
        ravlex::Thread* thread = ravlex::ThreadAttach(ravlex::GetDomain());
        ravlex::RunAsThreadEntry([] { ThrowingChain::Outer(); });
        ravlex::ThreadDetach(thread);
        threadEntryReturned = true;
    });
    worker.join();
    ThrowerLog(threadEntryReturned ? "UnhandledThrower: the script thread's handler returned"
                                   : "UnhandledThrower: the script thread did not come back");

    // On the main thread the handler logs the chain and the player stops.
    ravlex::RunAsThreadEntry([] { ThrowingChain::Wrapping(); });
    ThrowerLog("UnhandledThrower: the main thread went on after an unhandled exception");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::UnhandledThrower, "Assembly-CSharp.dll", "E2E", "UnhandledThrower")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Start", &e2e_scripts::UnhandledThrower::Start);
}
