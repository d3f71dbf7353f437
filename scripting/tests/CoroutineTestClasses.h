// Script classes the coroutine tests run: a walker whose coroutines trace each step, written as script code
// writes coroutines.
#pragma once

#include "scripting/script/AsyncOperation.h"
#include "scripting/script/Coroutine.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/String.h"

#include <string>
#include <vector>

namespace coroutine_test {

// Every traced step, in order; the frame loop's own steps go in too.
inline std::vector<std::string> gSteps;

struct Walker : TavixEngine::MonoBehaviour {
    Walker() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Walker, TavixEngine::MonoBehaviour) // its vtable is learnt without a constructor run

    static TavixEngine::Coroutine* s_Shared;        // what WaitFor yields
    static TavixEngine::AsyncOperation* s_Loading;  // what WaitForLoad yields
    static void (*s_InsideStep)(Walker* self);      // what the test does inside a step of Sabotage

    void Update() { gSteps.push_back("Update"); }
    void LateUpdate() { gSteps.push_back("LateUpdate"); }
    void FixedUpdate() { gSteps.push_back("FixedUpdate"); }

    // null, end of frame, fixed step, then 0.1 s of scaled time.
    ravlex::IEnumerator* Phases();
    // Starts Child, waits for it, then goes on.
    ravlex::IEnumerator* Parent();
    ravlex::IEnumerator* Child();
    // Ticks each frame; by name with the tag as its argument.
    ravlex::IEnumerator* Ticker(int32_t tag);
    ravlex::IEnumerator* Counter();
    // Ends in its first step.
    ravlex::IEnumerator* Instant();
    ravlex::IEnumerator* WaitFor(ravlex::String* label);
    ravlex::IEnumerator* WaitForLoad(ravlex::String* label);
    // Raises in its second step.
    ravlex::IEnumerator* Faulty();
    // Waits for s_Loading (the next frame when null), runs the test's action in its second step, yields null.
    ravlex::IEnumerator* Sabotage();
    // Yields the object every frame, so its enumerator's Current keeps reaching it.
    ravlex::IEnumerator* Hold(TavixEngine::Object* kept);
    // Keeps the object only in a local of its frame while it yields null.
    ravlex::IEnumerator* Keep(TavixEngine::Object* kept);
    // Quiet: yields null once, then ends (no trace, so many can run).
    ravlex::IEnumerator* Blink();
    // Quiet: holds a 64 KB buffer in a local of its frame and yields null forever.
    ravlex::IEnumerator* Hoard();
    // Declared to return an object, not an enumerator: never a coroutine.
    ravlex::Object* NotACoroutine();
    // A registry message declared as a coroutine: ticks 8 while paused, 9 otherwise.
    ravlex::IEnumerator* OnApplicationPause(bool paused);

    ravlex::Iterator PhasesBody();
    ravlex::Iterator ParentBody();
    ravlex::Iterator ChildBody();
    ravlex::Iterator TickerBody(int32_t tag);
    ravlex::Iterator InstantBody();
    ravlex::Iterator WaitForBody(ravlex::String* label);
    ravlex::Iterator WaitForLoadBody(ravlex::String* label);
    ravlex::Iterator FaultyBody();
    ravlex::Iterator SabotageBody();
    ravlex::Iterator HoldBody(TavixEngine::Object* kept);
    ravlex::Iterator KeepBody(TavixEngine::Object* kept);
    ravlex::Iterator BlinkBody();
    ravlex::Iterator HoardBody();
};

// Bytes of the hoarding coroutine's buffers alive now.
inline int64_t gHoardedBytes = 0;

} // namespace coroutine_test

RAVLEX_DECLARE_CLASS(coroutine_test::Walker)
