// TweenFrameFixture: the tween component in the real player loop on the engine's game objects: a clock the test
// advances frame by frame (so every delta time is set), the time manager with its fixed steps, a receiver script
// that records the callbacks it gets, and helpers to build argument tables and find the launched tweens.
#pragma once

#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"

#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

class TimeManager;

namespace TavixEngine {
struct Transform;
}

namespace tween_test {

// One callback as the receiver got it: the method, the frame it came in, and its argument (null when none).
struct Received {
    std::string method;
    int32_t frame = 0;
    ravlex::Object* argument = nullptr; // kept alive by the fixture's list below
    std::string receiver;               // the receiving game object's name
};

// How far apart two angles in degrees are as directions, 0 to 180.
inline float AngleGap(float a, float b)
{
    float d = std::fmod(a - b, 360.0f);
    if (d < -180)
        d += 360;
    if (d > 180)
        d -= 360;
    return std::fabs(d);
}

// Every callback of the test, in order.
std::vector<Received>& ReceivedCalls();
// Objects the received list points at, held where the collector sees them.
void KeepAlive(ravlex::Object* object);

// Records each callback. Began, Ended and Looped take no argument; Changed and Tagged take one.
struct Receiver : TavixEngine::MonoBehaviour {
    Receiver() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Receiver, TavixEngine::MonoBehaviour)

    void Began();
    void Ended();
    void Changed(ravlex::Object* value);
    void Tagged(ravlex::Object* value);
};

} // namespace tween_test

RAVLEX_DECLARE_CLASS(tween_test::Receiver)

class TweenFrameTest : public ScriptSceneTest
{
protected:
    using TweenEngine = game::TweenEngine;
    using Table = ravlex::Hashtable;

    void SetUp() override;
    void TearDown() override;

    // One frame of the player loop, the clock advanced by the frame's delta time first.
    void RunFrame(double deltaSeconds);
    void RunFrames(int32_t count, double deltaSeconds);

    // A game object with its script wrapper; with a receiver script when asked.
    TavixEngine::GameObject* NewObject(const char* name, bool withReceiver = false);
    static TavixEngine::Transform* T(TavixEngine::GameObject* object);
    // A new object at the world position.
    TavixEngine::GameObject* At(const char* name, TavixEngine::Vector3 position);
    // The table launched raw with the kind and method; the tween component it added.
    TweenEngine* LaunchKind(TavixEngine::GameObject* target, const char* kind, const char* method, Table* table);
    // Every tween component on the object, in component order.
    std::vector<TweenEngine*> TweensOn(TavixEngine::GameObject* target);
    TweenEngine* LastTweenOn(TavixEngine::GameObject* target);
    static int32_t RegistryCount();
    static Table* RegistryAt(int32_t index);
    static bool RegistryHolds(Table* table);

    // A table from (key, value) pairs, keys as given.
    static Table* MakeTable(std::initializer_list<std::pair<const char*, ravlex::Object*>> entries);
    static ravlex::String* Text(const char* utf8) { return ravlex::StringNew(utf8); }
    template <class T>
    static ravlex::Object* Boxed(T value)
    {
        return ravlex::BoxValue(value);
    }
    static ravlex::Object* Single(float value) { return ravlex::BoxValue(value); }

    // The callbacks received so far with the given method name.
    static std::vector<tween_test::Received> CallsOf(const std::string& method);
    // The boxed Single arguments of those callbacks.
    static std::vector<float> FloatsOf(const std::string& method);
    // The method names of every callback, in order.
    static std::vector<std::string> CallOrder();

    TimeManager* time = nullptr;
    int32_t frame = 0;
};
