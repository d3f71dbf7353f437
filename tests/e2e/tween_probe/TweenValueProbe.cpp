// TweenValueProbe: value tweens launched through the table form, as game code launches them.
#include "tests/e2e/tween_probe/TweenValueProbe.h"
#include "tests/e2e/tween_probe/ProbeText.h"

#include "game/tween/TweenEngine.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

using game::TweenEngine;
using TavixEngine::Vector3;

// Puts this probe's prefix on each line, so that its output can be picked out of a shared log.
void Log(std::initializer_list<const ravlex::String*> parts)
{
    LogLine("TweenValue: ", parts);
}

// The value with the delta time of the frame that reported it.
void LogStep(const char* name, ravlex::String* value)
{
    Log({Text(name), Text(" "), value, Text(" dt "), Number(TavixEngine::Time::get_deltaTime())});
}

Vector3 V(float x, float y, float z)
{
    Vector3 v;
    v.Construct(x, y, z);
    return v;
}

// Keys as a caller might write them: normalising lower-cases them and turns the numbers into Singles.
ravlex::Hashtable* Args(std::initializer_list<ravlex::Object*> items)
{
    // Sized exactly to the list, which must alternate key and value; a forgotten value would shift
    // every pair after it.
    auto* array = ravlex::NewArray<ravlex::Object*>(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (ravlex::Object* item : items)
        (*array)[i++] = item;
    return TweenEngine::MakeArgs(array);
}

} // namespace

void TweenValueProbe::Start()
{
    // All three tweens run on this one object, and its components are where the named callbacks
    // live.
    auto* self = static_cast<TavixEngine::GameObject*>(GetGameObject());
    Log({Text("launch float from 2 to -6 duration 1 ease Linear")});
    // The start and the duration are boxed as integers and the end as a double, on purpose
    // different from the float that OnFloat unboxes. No easing is given, so the Linear in the
    // launch line rests on the engine's default. At that easing the value falls by 8 over one
    // second, passing 0 after a quarter of it.
    TweenEngine::TweenValue(self, Args({Text("From"), ravlex::BoxValue<int32_t>(2), Text("To"), ravlex::BoxValue(-6.0),
                                        Text("Duration"), ravlex::BoxValue<int32_t>(1), Text("OnUpdate"),
                                        Text("OnFloat"), Text("OnComplete"), Text("OnFloatDone")}));
    Log({Text("launch vector from "), Point(V(1, -2, 3)), Text(" to "), Point(V(-4, 5, 0.5f)),
         Text(" duration 0.8 ease CubicInOut")});
    // Here the keys are mostly lower case and the easing name is in mixed case, so the tween also
    // depends on names being matched without regard to case.
    TweenEngine::TweenValue(self, Args({Text("from"), ravlex::BoxValue(V(1, -2, 3)), Text("to"),
                                        ravlex::BoxValue(V(-4, 5, 0.5f)), Text("duration"), ravlex::BoxValue(0.8f),
                                        Text("Ease"), Text("cubicINOUT"), Text("onupdate"), Text("OnVector"),
                                        Text("oncomplete"), Text("OnVectorDone")}));
    Log({Text("launch ping from 0 to 4 duration 0.3 ease Linear")});
    // A ping-pong tween runs from 0 up to 4 and back, so the values logged by OnPing both rise and
    // fall.
    TweenEngine::TweenValue(self, Args({Text("from"), ravlex::BoxValue(0.0f), Text("to"), ravlex::BoxValue(4.0f),
                                        Text("duration"), ravlex::BoxValue(0.3f), Text("LoopKind"),
                                        Text("PingPong"), Text("onstart"), Text("OnPingStart"), Text("onupdate"),
                                        Text("OnPing"), Text("oncomplete"), Text("OnPingDone")}));
}

// Reached by the name given in Start, not by a direct call. The box must hold a float, which is
// why the integer and double end points have to be normalised first.
void TweenValueProbe::OnFloat(ravlex::Object* value)
{
    LogStep("float", Number(ravlex::UnboxValue<float>(value)));
}

void TweenValueProbe::OnFloatDone()
{
    Log({Text("float done")});
}

// The whole vector arrives in one box, so one call reports all three components of the step.
void TweenValueProbe::OnVector(ravlex::Object* value)
{
    LogStep("vector", Point(ravlex::UnboxValue<Vector3>(value)));
}

void TweenValueProbe::OnVectorDone()
{
    Log({Text("vector done")});
}

void TweenValueProbe::OnPingStart()
{
    Log({Text("ping start")});
}

void TweenValueProbe::OnPing(ravlex::Object* value)
{
    LogStep("ping", Number(ravlex::UnboxValue<float>(value)));
}

void TweenValueProbe::OnPingDone()
{
    Log({Text("ping done")});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TweenValueProbe, "Assembly-CSharp.dll", "E2E", "TweenValueProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // Registration lets the callbacks be found by name. The strings in Start must match these
    // names, so renaming a handler means changing both places.
    RAVLEX_METHODS(OnFloat, OnFloatDone, OnVector, OnVectorDone, OnPingStart, OnPing, OnPingDone);
}
