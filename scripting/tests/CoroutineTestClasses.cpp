// Registration and bodies of the coroutine tests' script classes.
#include "scripting/tests/CoroutineTestClasses.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

#include <vector>

namespace coroutine_test {

// These statics are shared by all walkers and read when a step runs, not when the coroutine is
// made, so a test has to set them before that step.
TavixEngine::Coroutine* Walker::s_Shared = nullptr;
TavixEngine::AsyncOperation* Walker::s_Loading = nullptr;
void (*Walker::s_InsideStep)(Walker* self) = nullptr;

namespace {
void Step(const std::string& text)
{
    gSteps.push_back(text);
}
} // namespace

// Each script-visible method hands its arguments to a private-style body. The body contains the
// co_yield and so must return ravlex::Iterator, while the method keeps the IEnumerator return type
// that script code declares.
ravlex::IEnumerator* Walker::Phases() { return PhasesBody(); }
ravlex::IEnumerator* Walker::Parent() { return ParentBody(); }
ravlex::IEnumerator* Walker::Child() { return ChildBody(); }
ravlex::IEnumerator* Walker::Ticker(int32_t tag) { return TickerBody(tag); }
// The same endless body under a name that takes no argument; it traces "tick 0".
ravlex::IEnumerator* Walker::Counter() { return TickerBody(0); }
ravlex::IEnumerator* Walker::Instant() { return InstantBody(); }
ravlex::IEnumerator* Walker::WaitFor(ravlex::String* label) { return WaitForBody(label); }
ravlex::IEnumerator* Walker::WaitForLoad(ravlex::String* label) { return WaitForLoadBody(label); }
ravlex::IEnumerator* Walker::Faulty() { return FaultyBody(); }
ravlex::IEnumerator* Walker::Sabotage() { return SabotageBody(); }
ravlex::IEnumerator* Walker::Hold(TavixEngine::Object* kept) { return HoldBody(kept); }
ravlex::IEnumerator* Walker::Keep(TavixEngine::Object* kept) { return KeepBody(kept); }
ravlex::IEnumerator* Walker::Blink() { return BlinkBody(); }
ravlex::IEnumerator* Walker::Hoard() { return HoardBody(); }
// Makes a real iterator but returns it as a plain object, so only the declared return type differs
// from Child.
ravlex::Object* Walker::NotACoroutine() { return ChildBody().Get(); }
// The tag only marks the trace: "tick 8" for a pause, "tick 9" for a resume.
ravlex::IEnumerator* Walker::OnApplicationPause(bool paused) { return TickerBody(paused ? 8 : 9); }

ravlex::Iterator Walker::PhasesBody()
{
    // A step is traced right after each yield, so its place among the frame loop's own entries
    // shows in which phase the coroutine was resumed.
    Step("phases start");
    co_yield nullptr;
    Step("after null");
    co_yield static_cast<ravlex::Object*>(ravlex::New<TavixEngine::WaitForEndOfFrame>());
    Step("after end of frame");
    co_yield static_cast<ravlex::Object*>(ravlex::New<TavixEngine::WaitForFixedUpdate>());
    Step("after fixed step");
    co_yield static_cast<ravlex::Object*>(ravlex::New<TavixEngine::WaitForSeconds>(0.1f));
    Step("after seconds");
}

ravlex::Iterator Walker::ParentBody()
{
    Step("parent start");
    // Child is started first and the resulting coroutine is what gets yielded. The trace must
    // therefore read parent start, child start, child end, parent resumed.
    co_yield static_cast<ravlex::Object*>(StartCoroutine_Auto(Child()));
    Step("parent resumed");
}

ravlex::Iterator Walker::ChildBody()
{
    Step("child start");
    co_yield nullptr;
    Step("child end");
}

ravlex::Iterator Walker::TickerBody(int32_t tag)
{
    // Has no end of its own: it ticks until something outside stops it.
    for (;;)
    {
        Step("tick " + std::to_string(tag));
        co_yield nullptr;
    }
}

ravlex::Iterator Walker::InstantBody()
{
    Step("instant");
    // This co_return is what makes the function a coroutine; without it there would be no co_
    // keyword in the body and no Iterator to return.
    co_return;
}

ravlex::Iterator Walker::WaitForBody(ravlex::String* label)
{
    Step(ravlex::StringToUtf8(label) + " waits");
    // Several walkers with different labels can wait for the same coroutine, and the labels show
    // in the trace which one resumed and in what order.
    co_yield static_cast<ravlex::Object*>(s_Shared);
    Step(ravlex::StringToUtf8(label) + " resumed");
}

ravlex::Iterator Walker::WaitForLoadBody(ravlex::String* label)
{
    Step(ravlex::StringToUtf8(label) + " waits");
    // With s_Loading null this is the same as yielding null.
    co_yield static_cast<ravlex::Object*>(s_Loading);
    Step(ravlex::StringToUtf8(label) + " resumed");
}

ravlex::Iterator Walker::FaultyBody()
{
    Step("faulty 1");
    co_yield nullptr;
    // The exception leaves the body from inside a resumed step, so the line after it must never
    // show up in the trace.
    ravlex::Raise<ravlex::InvalidOperationException>("step failed");
    Step("faulty unreachable");
}

ravlex::Iterator Walker::SabotageBody()
{
    Step("sabotage 1");
    co_yield static_cast<ravlex::Object*>(s_Loading);
    Step("sabotage 2");
    // The action runs while this coroutine is being resumed, so a test can act on the walker from
    // within its own step. Once it returns, the body goes on in the same frame to the yield below,
    // so the frame must still exist then.
    if (s_InsideStep != nullptr)
        s_InsideStep(this);
    co_yield nullptr;
    Step("sabotage 3");
}

ravlex::Iterator Walker::HoldBody(TavixEngine::Object* kept)
{
    for (;;)
        co_yield static_cast<ravlex::Object*>(kept);
}

ravlex::Iterator Walker::KeepBody(TavixEngine::Object* kept)
{
    for (;;)
    {
        // The pointer is read again after the suspension, from the copy of the parameter in the
        // coroutine's frame. Called with null, the body traces "lost" instead.
        co_yield nullptr;
        Step(kept != nullptr ? "keeping" : "lost");
    }
}

ravlex::Iterator Walker::BlinkBody()
{
    co_yield nullptr;
}

namespace {
// A native buffer that counts itself, so a test sees whether a frame's locals were destroyed.
struct HoardBuffer
{
    // Members are initialized before the constructor body runs, so the size added there is already
    // the full 65536.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64 * 1024, 1);
    HoardBuffer() { gHoardedBytes += static_cast<int64_t>(bytes.size()); }
    // A copied buffer would be subtracted by its destructor without ever having been added, and
    // the count would go below the truth.
    HoardBuffer(const HoardBuffer&) = delete;
    ~HoardBuffer() { gHoardedBytes -= static_cast<int64_t>(bytes.size()); }
};
} // namespace

ravlex::Iterator Walker::HoardBody()
{
    // The loop never leaves the scope, so the buffer's destructor runs only when the suspended
    // frame itself is destroyed. gHoardedBytes returning to 0 thus proves that the frames are
    // gone.
    HoardBuffer buffer;
    for (;;)
        co_yield nullptr;
}

} // namespace coroutine_test

using coroutine_test::Walker;

// Makes the walker known to the script runtime by name. Only what is listed here can be found by
// name, so a new coroutine needs a line of its own; the bodies are left out because they are C++
// detail.
RAVLEX_DEFINE_CLASS(Walker, "Assembly-CSharp.dll", "Game", "Walker")
{
    // The parent gives the walker the behaviour of a script component, including
    // StartCoroutine_Auto, which Parent calls.
    b.Parent<TavixEngine::MonoBehaviour>();
    // s_InsideStep is not registered: it is a plain function pointer and no script object.
    b.StaticField("s_Shared", &Walker::s_Shared);
    b.StaticField("s_Loading", &Walker::s_Loading);
    b.Method("Update", &Walker::Update);
    b.Method("LateUpdate", &Walker::LateUpdate);
    b.Method("FixedUpdate", &Walker::FixedUpdate);
    b.Method("Phases", &Walker::Phases);
    b.Method("Parent", &Walker::Parent);
    b.Method("Child", &Walker::Child);
    b.Method("Ticker", &Walker::Ticker);
    b.Method("Counter", &Walker::Counter);
    b.Method("Instant", &Walker::Instant);
    b.Method("WaitFor", &Walker::WaitFor);
    b.Method("WaitForLoad", &Walker::WaitForLoad);
    b.Method("Faulty", &Walker::Faulty);
    b.Method("Sabotage", &Walker::Sabotage);
    b.Method("Hold", &Walker::Hold);
    b.Method("Keep", &Walker::Keep);
    b.Method("Blink", &Walker::Blink);
    b.Method("Hoard", &Walker::Hoard);
    b.Method("NotACoroutine", &Walker::NotACoroutine);
    b.Method("OnApplicationPause", &Walker::OnApplicationPause);
}
