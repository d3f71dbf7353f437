// TweenFrameFixture: the frame driver, the receiver script and the table helpers of the tween component tests.
#include "tests/tween/TweenFrameFixture.h"

#include "scripting/script/Transform.h"

#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"

#include "core/PlatformTime.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/TimeManager.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/List.h"
#include "object/GameObject.h"

namespace tween_test {

namespace {
// Static, so the collector sees the arguments the received list points at.
ravlex::List<ravlex::Object*>* gKept = nullptr;
int32_t gFrame = 0;
double gClockSeconds = 0.0;

double TweenTestClock()
{
    return gClockSeconds;
}
} // namespace

std::vector<Received>& ReceivedCalls()
{
    static std::vector<Received> calls;
    return calls;
}

void KeepAlive(ravlex::Object* object)
{
    if (gKept == nullptr)
        gKept = ravlex::New<ravlex::List<ravlex::Object*>>();
    gKept->Add(object);
}

namespace {
void Record(Receiver* self, const char* method, ravlex::Object* value)
{
    KeepAlive(value);
    ReceivedCalls().push_back({method, gFrame, value, ravlex::StringToUtf8(self->get_name())});
}
} // namespace

void Receiver::Began() { Record(this, "Began", nullptr); }
void Receiver::Ended() { Record(this, "Ended", nullptr); }
void Receiver::Changed(ravlex::Object* value) { Record(this, "Changed", value); }
void Receiver::Tagged(ravlex::Object* value) { Record(this, "Tagged", value); }

} // namespace tween_test

RAVLEX_DEFINE_CLASS(tween_test::Receiver, "Assembly-CSharp.dll", "TweenTest", "Receiver")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Began, Ended, Changed, Tagged);
}

void TweenFrameTest::SetUp()
{
    ScriptSceneTest::SetUp();
    RegisterAllInternalCalls();
    tween_test::ReceivedCalls().clear();
    tween_test::gKept = nullptr;
    tween_test::gFrame = 0;
    tween_test::gClockSeconds = 500.0;
    SetMonotonicClockSource(&tween_test::TweenTestClock);
    time = static_cast<TimeManager*>(
        ProduceObject<TimeManager>(kMemManager, kCreateObjectDefault)->AssignNewInstanceID());
    GetManagerContext().SetManager(kTimeManagerSlot, time);
    TimeManager::InitializeClass();
    time->ResetTime();
    SetPlayerModuleCalls({});
    // The game's data carries the component's script asset, by which launching adds it by class name.
    CreateMonoScriptForClass(ravlex::ClassOf<TweenEngine>());
    // Tables of an earlier test belong to objects that are gone.
    TweenEngine::GetRegistry()->Clear();
    // The time manager's first frame does not advance, its second takes the nominal step and the third makes up
    // the difference to the clock; from then on each frame's delta time is the clock's advance, exactly, for
    // binary fractions of a second.
    RunFrames(3, 1.0 / 64);
}

void TweenFrameTest::TearDown()
{
    TweenEngine::GetRegistry()->Clear();
    tween_test::gKept = nullptr;
    ScriptingGCCollect();
    SetPlayerModuleCalls({});
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    TimeManager::CleanupClass();
    ScriptSceneTest::TearDown();
    SetMonotonicClockSource(nullptr);
}

void TweenFrameTest::RunFrame(double deltaSeconds)
{
    tween_test::gClockSeconds += deltaSeconds;
    tween_test::gFrame = ++frame;
    PlayerLoop();
}

void TweenFrameTest::RunFrames(int32_t count, double deltaSeconds)
{
    for (int32_t i = 0; i < count; ++i)
        RunFrame(deltaSeconds);
}

TavixEngine::GameObject* TweenFrameTest::NewObject(const char* name, bool withReceiver)
{
    ::GameObject* native = MakeGameObject(name);
    if (withReceiver)
        AddScript(native, ravlex::ClassOf<tween_test::Receiver>());
    return static_cast<TavixEngine::GameObject*>(GetOrCreateScriptingObject(native));
}

TavixEngine::Transform* TweenFrameTest::T(TavixEngine::GameObject* object)
{
    return static_cast<TavixEngine::Transform*>(object->get_transform());
}

TavixEngine::GameObject* TweenFrameTest::At(const char* name, TavixEngine::Vector3 position)
{
    TavixEngine::GameObject* object = NewObject(name);
    T(object)->SetPosition(position);
    return object;
}

game::TweenEngine* TweenFrameTest::LaunchKind(TavixEngine::GameObject* target, const char* kind, const char* method,
                                              Table* table)
{
    table->set_Item(Text(game::TweenText::ArgKind), Text(kind));
    table->set_Item(Text(game::TweenText::ArgMethod), Text(method));
    TweenEngine::LaunchTween(target, table);
    return LastTweenOn(target);
}

std::vector<game::TweenEngine*> TweenFrameTest::TweensOn(TavixEngine::GameObject* target)
{
    auto* found = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        target->GetComponentsOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<TweenEngine>())));
    std::vector<TweenEngine*> tweens;
    for (TavixEngine::Component* component : *found)
        tweens.push_back(static_cast<TweenEngine*>(component));
    return tweens;
}

game::TweenEngine* TweenFrameTest::LastTweenOn(TavixEngine::GameObject* target)
{
    // From the end of the component list, where a launch appends its tween: the scale tests launch thousands on one
    // object, and collecting them all after each launch made those tests quadratic.
    auto* native = dynamic_cast<::GameObject*>(FindLoadedObject(ravlex::NullCheck(target)->GetInstanceID()));
    if (native == nullptr)
        return nullptr;
    for (int32_t i = native->GetComponentCount() - 1; i >= 0; --i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(native->GetComponentAtIndex(i)))
            if (ravlex::Object* tween = ravlex::IsInstance(behaviour->GetInstance(), ravlex::ClassOf<TweenEngine>()))
                return static_cast<TweenEngine*>(tween);
    return nullptr;
}

int32_t TweenFrameTest::RegistryCount()
{
    return TweenEngine::GetRegistry()->Count();
}

ravlex::Hashtable* TweenFrameTest::RegistryAt(int32_t index)
{
    return TweenEngine::GetRegistry()->get_Item(index);
}

bool TweenFrameTest::RegistryHolds(Table* table)
{
    return TweenEngine::GetRegistry()->Contains(table);
}

ravlex::Hashtable* TweenFrameTest::MakeTable(std::initializer_list<std::pair<const char*, ravlex::Object*>> entries)
{
    auto* table = ravlex::New<Table>();
    for (const auto& [key, value] : entries)
        table->Add(Text(key), value);
    return table;
}

std::vector<tween_test::Received> TweenFrameTest::CallsOf(const std::string& method)
{
    std::vector<tween_test::Received> calls;
    for (const tween_test::Received& call : tween_test::ReceivedCalls())
        if (call.method == method)
            calls.push_back(call);
    return calls;
}

std::vector<float> TweenFrameTest::FloatsOf(const std::string& method)
{
    std::vector<float> values;
    for (const tween_test::Received& call : CallsOf(method))
        values.push_back(ravlex::UnboxValue<float>(call.argument));
    return values;
}

std::vector<std::string> TweenFrameTest::CallOrder()
{
    std::vector<std::string> order;
    for (const tween_test::Received& call : tween_test::ReceivedCalls())
        order.push_back(call.method);
    return order;
}
