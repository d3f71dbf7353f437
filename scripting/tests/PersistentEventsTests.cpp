// Tests of persistent events: stored calls turned into callbacks (method lookup by mode, argument values, active
// state, dead targets), runtime callbacks beside them, the events with arguments and their argument checks, the
// stored data read again, and what an invocation allocates and looks up.
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptFieldSerialization.h"
#include "scripting/ScriptBindings.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Color.h"
#include "scripting/script/Object.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/PersistentEvents.h"
#include "scripting/script/ScriptAttributes.h"
#include "scripting/tests/AllocationCounter.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/MethodReflection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace event_test {

using namespace TavixEngine::Events;

// What the targets' methods were called with, in call order.
std::vector<std::string>& Calls()
{
    // A function-local static, built on first use and shared by the targets and the tests. SetUp
    // and TearDown clear it so no entry leaks into the next test, and a test that checks several
    // invocations apart clears it in between.
    static std::vector<std::string> calls;
    return calls;
}

// Gives the object's class name without its namespace, so a Target shows as "Target" and not
// "EventTests.Target". Null becomes "null", which lets a test tell an argument replaced by null
// from a call that never happened.
std::string Named(TavixEngine::Object* object)
{
    return object == nullptr ? std::string("null") : object->GetClass()->name;
}

struct TargetBase : TavixEngine::MonoBehaviour {
    // Public to C++, but registered below as private on the base class. Reaching it through a
    // Target therefore shows that lookup covers private methods and base classes.
    void Hidden() { Calls().push_back("Hidden"); }
};

struct Target : TargetBase {
    // Has to be set before AddPing runs, since AddPing uses it without a null check.
    ScriptEvent* m_Watched = nullptr; // an event the target adds to while it is invoked

    void Ping() { Calls().push_back("Ping"); }
    void Count(int32_t value) { Calls().push_back("Count(" + std::to_string(value) + ")"); }
    // std::to_string prints six decimals and the first four characters are kept: 0.25 gives
    // "0.250000" and then "0.25", 0.5 gives "0.50". This suits values from 0 up to but not
    // including 10; larger or negative ones would lose decimals.
    void Level(float value) { Calls().push_back("Level(" + std::to_string(value).substr(0, 4) + ")"); }
    // Null text is a valid argument here and is recorded as "null"; the tests pass it on purpose.
    // Pair has no such check for its text, so it needs a real string.
    void Say(ravlex::String* text) { Calls().push_back("Say(" + (text ? ravlex::StringToUtf8(text) : "null") + ")"); }
    void Flag(bool value) { Calls().push_back(value ? "Flag(true)" : "Flag(false)"); }
    void Take(Target* other) { Calls().push_back("Take(" + Named(other) + ")"); }
    void TakeObject(TavixEngine::Object* other) { Calls().push_back("TakeObject(" + Named(other) + ")"); }
    static void StaticOnly() { Calls().push_back("StaticOnly"); }
    void Tint(TavixEngine::Color color)
    {
        // The casts cut off fractions, so callers use whole-number components: Color{1, 0, 0, 1}
        // is recorded as "Tint(1,1)" from r and a.
        Calls().push_back("Tint(" + std::to_string(int(color.r)) + "," + std::to_string(int(color.a)) + ")");
    }
    void Aim(TavixEngine::Vector2 aim)
    {
        Calls().push_back("Aim(" + std::to_string(int(aim.x)) + "," + std::to_string(int(aim.y)) + ")");
    }
    void Pair(ravlex::String* text, Target* other)
    {
        Calls().push_back("Pair(" + ravlex::StringToUtf8(text) + "," + Named(other) + ")");
    }
    void Fail()
    {
        // Recorded before raising, so the log shows that the listener was reached even though it
        // never returns normally.
        Calls().push_back("Fail");
        ravlex::Raise<ravlex::InvalidOperationException>("listener failed");
    }
    void AddPing()
    {
        Calls().push_back("AddPing");
        // Makes a new delegate and adds it on each call, with no check for an earlier one. An
        // event that stores AddPing therefore gains one more Ping per invocation.
        m_Watched->AddAction(ravlex::DelegateCreateForMethod<EventAction>(
            this, ravlex::ClassGetInstanceMethod(ravlex::ClassOf<Target>(), "Ping", {})));
    }
};

// Shares only MonoBehaviour with Target, which makes it the object of the wrong class wherever a
// Target is expected.
struct Other : TavixEngine::MonoBehaviour {};

// An event class of the game's kind: a float event under a name of its own.
struct ValueEvent : ScriptEventOf<float> {
    ValueEvent() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ValueEvent, ScriptEventOf<float>)
};

struct Holder : TavixEngine::MonoBehaviour {
    ScriptEvent* m_OnFire = nullptr;
    ValueEvent* m_OnValue = nullptr;

    // Both events exist as soon as the script does, so tests can store calls in them before any
    // data has been read.
    Holder() : m_OnFire(NewEventObject<ScriptEvent>()), m_OnValue(NewEventObject<ValueEvent>()) {}
    RAVLEX_STAMP_CONSTRUCTOR(Holder, TavixEngine::MonoBehaviour)
};

} // namespace event_test

RAVLEX_DECLARE_CLASS(event_test::TargetBase)
RAVLEX_DECLARE_CLASS(event_test::Target)
RAVLEX_DECLARE_CLASS(event_test::Other)
RAVLEX_DECLARE_CLASS(event_test::ValueEvent)
RAVLEX_DECLARE_CLASS(event_test::Holder)

RAVLEX_DEFINE_CLASS(event_test::TargetBase, "Assembly-CSharp.dll", "EventTests", "TargetBase")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The attribute here is what makes the method private to reflection; the C++ declaration does
    // not say so.
    b.Method("Hidden", &event_test::TargetBase::Hidden, ravlex::MethodAttributes::Private);
}

RAVLEX_DEFINE_CLASS(event_test::Target, "Assembly-CSharp.dll", "EventTests", "Target")
{
    // The parent link leads lookups from Target to Hidden; Action below follows it through
    // klass->parent.
    b.Parent<event_test::TargetBase>();
    RAVLEX_FIELD(m_Watched, ravlex::FieldAttributes::Private);
    // Stored calls and the Action helper name methods by string, so a new target method needs an
    // entry here as well as its definition above.
    RAVLEX_METHODS(Ping, Count, Level, Say, Flag, Take, TakeObject, StaticOnly, Fail, AddPing, Tint, Aim, Pair);
}

RAVLEX_DEFINE_CLASS(event_test::Other, "Assembly-CSharp.dll", "EventTests", "Other")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}

RAVLEX_DEFINE_CLASS(event_test::ValueEvent, "Assembly-CSharp.dll", "EventTests", "ValueEvent")
{
    b.Parent<TavixEngine::Events::ScriptEventOf<float>>().Flags(ravlex::TypeAttributes::Serializable);
}

RAVLEX_DEFINE_CLASS(event_test::Holder, "Assembly-CSharp.dll", "EventTests", "Holder")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The round trip through WriteFields and ReadFields works on the registered fields of the
    // instance's class, so m_OnFire has to be listed for its stored calls to be carried.
    RAVLEX_FIELDS(m_OnFire, m_OnValue);
}

namespace {

using namespace event_test;

class PersistentEventsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the game object and scripts made below live in the
        // scene it sets up.
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        Calls().clear();
        ::GameObject* gameObject = MakeGameObject("Targets");
        // Both scripts sit on one game object. A test that wants to destroy a target makes its own
        // object, so these two stay usable.
        target = static_cast<Target*>(AddScript(gameObject, ravlex::ClassOf<Target>())->GetInstance());
        other = static_cast<Other*>(AddScript(gameObject, ravlex::ClassOf<Other>())->GetInstance());
    }

    void TearDown() override
    {
        Calls().clear();
        ScriptSceneTest::TearDown();
    }

    // Builds a stored call but attaches it to no event; that is Store's part. Active state and
    // argument values keep their defaults (state 2, int 0), and a test changes them before the
    // first Invoke.
    static PersistentEventCall* Call(TavixEngine::Object* callTarget, const char* method, EventArgumentMode mode)
    {
        auto* call = NewEventObject<PersistentEventCall>();
        call->m_TargetObject = callTarget;
        call->m_TargetMethod = ravlex::StringNew(method);
        // The mode is stored as a plain integer, so a value outside the enum, such as the 7 in the
        // table below, can be stored too.
        call->m_ArgumentMode = static_cast<int32_t>(mode);
        return call;
    }
    // Adds straight to the stored list and does not mark the event as changed. The tests store
    // before an event's first Invoke, when the callbacks are still to be built; a later addition
    // would need MarkStoredCallsDirty or a fresh read of the data.
    static void Store(ScriptEventBase* event, PersistentEventCall* call) { event->m_StoredCalls->m_CallEntries->Add(call); }

    // A delegate for the target's method, declared by its class or a base.
    template <class D>
    D* Action(const char* method, std::vector<ravlex::Class*> parameters = {})
    {
        // Walks from Target towards the root and stops at the first match, so a method of Target
        // wins over a base method with the same name and parameters. The parameter classes have to
        // be given: "Level" needs {ClassOf<float>()}, while "Ping" and "Hidden" use the empty
        // default.
        const ravlex::Method* found = nullptr;
        for (ravlex::Class* klass = ravlex::ClassOf<Target>(); klass != nullptr && found == nullptr; klass = klass->parent)
            found = ravlex::ClassGetInstanceMethod(klass, method, parameters);
        // Returns a new delegate each time, bound to the fixture's target. Tests that remove a
        // callback with a second Action call thus rely on matching by target and method, not by
        // delegate object.
        return ravlex::DelegateCreateForMethod<D>(target, found);
    }

    Target* target = nullptr;
    Other* other = nullptr;
};

// "Class|message" of the script exception the call raised, or "nothing".
template <class Call>
std::string RaisedBy(Call call)
{
    // Only script exceptions are turned into text. Any other C++ exception passes through and
    // fails the test, so it cannot be mistaken for an expected result.
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return raised.Get()->GetClass()->FullName() + "|" + ravlex::StringToUtf8(raised.Get()->m_message);
    }
    return "nothing";
}

// Runs a table of single stored calls, one event per row. An empty expected list means that the
// call is skipped silently: nothing is recorded and nothing is raised.
TEST_F(PersistentEventsTest, StoredCallsFindTheirMethodByModeAndPassTheStoredArgument)
{
    struct Case
    {
        const char* name;
        const char* method;
        EventArgumentMode mode;
        // A plain function pointer, so the lambdas in the table cannot capture anything. That is
        // why the fixture's two scripts are handed in as parameters.
        void (*prepare)(PersistentEventCall& call, Target* target, Other* other);
        std::vector<std::string> expected;
    };
    auto none = [](PersistentEventCall&, Target*, Other*) {};
    const Case cases[] = {
        {"from the event, no parameters", "Ping", EventArgumentMode::FromEvent, none, {"Ping"}},
        {"no argument", "Ping", EventArgumentMode::NoArgument, none, {"Ping"}},
        {"int passes its value", "Count", EventArgumentMode::IntArgument,
         [](PersistentEventCall& call, Target*, Other*) { call.m_ArgumentValues->m_IntValue = 7; }, {"Count(7)"}},
        {"int finds no float method", "Level", EventArgumentMode::IntArgument,
         [](PersistentEventCall& call, Target*, Other*) { call.m_ArgumentValues->m_IntValue = 7; }, {}},
        {"float", "Level", EventArgumentMode::FloatArgument,
         [](PersistentEventCall& call, Target*, Other*) { call.m_ArgumentValues->m_FloatValue = 0.25f; },
         {"Level(0.25)"}},
        {"string", "Say", EventArgumentMode::StringArgument,
         [](PersistentEventCall& call, Target*, Other*) { call.m_ArgumentValues->m_StringValue = ravlex::StringNew("hi"); },
         {"Say(hi)"}},
        {"bool", "Flag", EventArgumentMode::BoolArgument,
         [](PersistentEventCall& call, Target*, Other*) { call.m_ArgumentValues->m_BoolValue = true; }, {"Flag(true)"}},
        {"object of the stored type", "Take", EventArgumentMode::ObjectArgument,
         [](PersistentEventCall& call, Target* target, Other*) {
             // In object mode the stored type name chooses the parameter class used to find the
             // method. With Target named, Take(Target) is found, and since the value is a Target
             // it is passed on unchanged.
             call.m_ArgumentValues->m_ObjectValue = target;
             call.m_ArgumentValues->m_ObjectValueTypeName = ravlex::StringNew("EventTests.Target, Assembly-CSharp");
         },
         {"Take(Target)"}},
        {"object of another class passes null", "Take", EventArgumentMode::ObjectArgument,
         [](PersistentEventCall& call, Target*, Other* other) {
             // The lookup goes by the named type, not by the value, so Take is still found. The
             // Other does not fit a Target parameter and arrives as null, giving "Take(null)" and
             // not a skipped call.
             call.m_ArgumentValues->m_ObjectValue = other;
             call.m_ArgumentValues->m_ObjectValueTypeName = ravlex::StringNew("EventTests.Target, Assembly-CSharp");
         },
         {"Take(null)"}},
        {"an unloadable type name means Object", "TakeObject", EventArgumentMode::ObjectArgument,
         [](PersistentEventCall& call, Target*, Other* other) {
             // The name cannot be resolved, so the lookup falls back to an Object parameter. The
             // row uses TakeObject for that reason, and the Other fits and arrives intact.
             call.m_ArgumentValues->m_ObjectValue = other;
             call.m_ArgumentValues->m_ObjectValueTypeName = ravlex::StringNew("EventTests.Missing, Assembly-CSharp");
         },
         {"TakeObject(Other)"}},
        {"an engine type name without assembly", "TakeObject", EventArgumentMode::ObjectArgument,
         [](PersistentEventCall& call, Target*, Other* other) {
             call.m_ArgumentValues->m_ObjectValue = other;
             call.m_ArgumentValues->m_ObjectValueTypeName = ravlex::StringNew("TavixEngine.Object");
         },
         {"TakeObject(Other)"}},
        {"a static-only method is not found", "StaticOnly", EventArgumentMode::NoArgument, none, {}},
        {"a private method of a base class is found", "Hidden", EventArgumentMode::NoArgument, none, {"Hidden"}},
        {"method names are case-sensitive", "ping", EventArgumentMode::NoArgument, none, {}},
        {"active state 0 is off", "Ping", EventArgumentMode::NoArgument,
         [](PersistentEventCall& call, Target*, Other*) { call.m_ActiveState = 0; }, {}},
        {"active state 1 is on", "Ping", EventArgumentMode::NoArgument,
         [](PersistentEventCall& call, Target*, Other*) { call.m_ActiveState = 1; }, {"Ping"}},
        {"an unknown mode", "Ping", static_cast<EventArgumentMode>(7), none, {}},
        {"an empty method name", "", EventArgumentMode::NoArgument, none, {}},
    };
    // Uses EXPECT checks, so a failing row does not stop the rest; the trace adds the row's name
    // to the message.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Calls().clear();
        // A fresh event per row is needed because an event keeps the callbacks it built at its
        // first invocation, and a reused one would run the calls of earlier rows.
        auto* event = NewEventObject<ScriptEvent>();
        PersistentEventCall* call = Call(target, c.method, c.mode);
        // Checks the default before prepare can change it. Rows that leave the state alone
        // therefore also show that a call with state 2 runs here, as one with state 1 does.
        EXPECT_EQ(call->m_ActiveState, 2);
        // Has to come before Invoke, which builds the callbacks from whatever the stored call
        // holds at that moment.
        c.prepare(*call, target, other);
        Store(event, call);
        event->Invoke();
        EXPECT_EQ(Calls(), c.expected);
    }
}

TEST_F(PersistentEventsTest, ATargetDestroyedBeforeTheFirstInvocationIsSkipped)
{
    auto* event = NewEventObject<ScriptEvent>();
    ::GameObject* gone = MakeGameObject("Gone");
    // Lives on a game object of its own, so destroying it leaves the fixture's target alive for
    // the other two listeners.
    auto* goneTarget = static_cast<Target*>(AddScript(gone, ravlex::ClassOf<Target>())->GetInstance());
    Store(event, Call(goneTarget, "Ping", EventArgumentMode::NoArgument));
    // No int value is set, so the default 0 is passed and "Count(0)" is expected.
    Store(event, Call(target, "Count", EventArgumentMode::IntArgument));
    event->AddAction(Action<EventAction>("Hidden"));
    // Happens after storing and before the first Invoke, so the stored call refers to a dead
    // object when the callbacks are built. The skip must not stop the stored call and the runtime
    // callback that follow it.
    TavixEngine::Object::DestroyImmediate(goneTarget, false);

    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Count(0)", "Hidden"}));
}

TEST_F(PersistentEventsTest, StoredCallsRunBeforeRuntimeCallbacksAndRemovingTakesEveryCopy)
{
    auto* event = NewEventObject<ScriptEvent>();
    event->AddAction(Action<EventAction>("Ping"));
    // Stored between two runtime additions on purpose: the expected order puts it first, so the
    // kind of listener decides and not the time it was added.
    Store(event, Call(target, "Hidden", EventArgumentMode::NoArgument));
    event->AddAction(Action<EventAction>("Ping"));
    event->AddAction(Action<EventAction>("Hidden"));
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hidden", "Ping", "Ping", "Hidden"}));

    // One remove takes both copies of Ping; the stored call's Hidden stays, the runtime Hidden too.
    Calls().clear();
    // This delegate is a new object, equal to the added ones only in target and method, and that
    // is enough to remove both.
    event->RemoveAction(Action<EventAction>("Ping"));
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hidden", "Hidden"}));

    // A callback never added changes nothing.
    Calls().clear();
    event->RemoveAction(Action<EventAction>("Fail"));
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hidden", "Hidden"}));
}

TEST_F(PersistentEventsTest, ACallbackAddedDuringAnInvocationRunsFromTheNextOne)
{
    auto* event = NewEventObject<ScriptEvent>();
    // Links the event back to the target that its own stored call will run, so the callback list
    // grows in the middle of an invocation.
    target->m_Watched = event;
    Store(event, Call(target, "AddPing", EventArgumentMode::NoArgument));
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AddPing"}));
    Calls().clear();
    event->Invoke();
    // The second pass runs the Ping added by the first and adds another, which would first run in
    // a third pass. One Ping is expected here although two have been added by now.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AddPing", "Ping"}));
}

TEST_F(PersistentEventsTest, AListenerThatThrowsLeavesNoCopyForTheNextInvocation)
{
    auto* event = NewEventObject<ScriptEvent>();
    Store(event, Call(target, "Ping", EventArgumentMode::NoArgument));
    Store(event, Call(target, "Fail", EventArgumentMode::NoArgument));
    event->AddAction(Action<EventAction>("Hidden"));

    EXPECT_EQ(RaisedBy([&] { event->Invoke(); }), "System.InvalidOperationException|listener failed");
    // The exception ends the pass, so the runtime Hidden never runs.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Ping", "Fail"}));
    // The working list of callbacks has to be emptied even when a listener throws. Leftovers would
    // run again in the next invocation, and the second round below would record more than "Ping",
    // "Fail".
    EXPECT_EQ(event->m_CallbackList->m_InvokingCallbacks->Count(), 0);

    Calls().clear();
    EXPECT_EQ(RaisedBy([&] { event->Invoke(); }), "System.InvalidOperationException|listener failed");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Ping", "Fail"}));
}

// The stored data as the script component writes and reads it.
std::vector<uint8_t> WriteFields(ScriptingObjectPtr instance)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&cacher);
    ScriptFieldsSerializeWrite(writer, instance, ScriptingObjectGetClass(instance), nullptr);
    // Must come before the length and blocks are read, since until then the writer may still hold
    // data that has not reached the cacher.
    writer.GetStream().Complete();
    std::vector<uint8_t> bytes(cacher.GetFileLength());
    // The written data may span several blocks; reading through this view joins them into one
    // vector. The view uses the cacher's blocks, so the cacher has to stay alive until the read is
    // done.
    MemoryCacherReadBlocks blocks(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
    blocks.DirectRead(bytes.data(), 0, bytes.size());
    return bytes;
}

void ReadFields(const std::vector<uint8_t>& bytes, ScriptingObjectPtr instance)
{
    // The buffer is 16 zero bytes longer than the data, but the reader gets bytes.size() as its
    // end. For 100 bytes of data there is one block of 116 and a readable length of 100, so the
    // padding is never taken for fields.
    std::vector<uint8_t> block(bytes.size() + 16, 0);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    uint8_t* blocks[] = {block.data()};
    MemoryCacherReadBlocks cacher(blocks, bytes.size(), block.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, bytes.size());
    ScriptFieldsSerializeRead(reader, instance, ScriptingObjectGetClass(instance), nullptr);
}

TEST_F(PersistentEventsTest, ReadingTheDataAgainRebuildsStoredCallsAndKeepsRuntimeCallbacks)
{
    ::GameObject* gameObject = MakeGameObject("Holder");
    auto* holder = static_cast<Holder*>(AddScript(gameObject, ravlex::ClassOf<Holder>())->GetInstance());
    // An ASSERT, because everything after it goes through this pointer.
    ASSERT_NE(holder->m_OnFire, nullptr);
    PersistentEventCall* call = Call(target, "Count", EventArgumentMode::IntArgument);
    call->m_ArgumentValues->m_IntValue = 1;
    Store(holder->m_OnFire, call);
    holder->m_OnFire->AddAction(Action<EventAction>("Ping"));
    holder->m_OnFire->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Count(1)", "Ping"}));

    // Changing the stored call alone changes nothing until the data is read again.
    const int64_t lookups = ravlex::InstanceMethodLookupCount();
    // The first Invoke has already built a callback holding 1. The new value reaches the written
    // bytes, but not that callback, so the next Invoke still records "Count(1)".
    call->m_ArgumentValues->m_IntValue = 2;
    const std::vector<uint8_t> stored = WriteFields(holder);
    Calls().clear();
    holder->m_OnFire->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Count(1)", "Ping"}));
    // An unchanged lookup count shows that the callbacks were reused and not rebuilt with the same
    // result.
    EXPECT_EQ(ravlex::InstanceMethodLookupCount(), lookups);

    ScriptEvent* before = holder->m_OnFire;
    ReadFields(stored, holder);
    EXPECT_EQ(holder->m_OnFire, before); // read into the same event, whose runtime callbacks stay
    EXPECT_EQ(ravlex::StringToUtf8(holder->m_OnFire->m_EventTypeName),
              "TavixEngine.Events.ScriptEvent, TavixEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    Calls().clear();
    holder->m_OnFire->Invoke();
    // The stored call now passes 2, while Ping, which was never part of the written data, is still
    // there. The higher lookup count below confirms the rebuild.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Count(2)", "Ping"}));
    EXPECT_GT(ravlex::InstanceMethodLookupCount(), lookups);
}

TEST_F(PersistentEventsTest, AFloatEventReachesEveryListenerAndAStoredFloatPassesItsOwnValue)
{
    auto* event = NewEventObject<ValueEvent>();
    // In FromEvent mode the method is looked up with the event's parameter, here float, and
    // receives the invoked value. Float mode finds the same method but passes the stored 0.75, so
    // Invoke(0.5f) gives 0.50 and 0.75 from the stored calls.
    Store(event, Call(target, "Level", EventArgumentMode::FromEvent));
    PersistentEventCall* stored = Call(target, "Level", EventArgumentMode::FloatArgument);
    stored->m_ArgumentValues->m_FloatValue = 0.75f;
    Store(event, stored);
    event->AddAction(Action<EventActionOf<float>>("Level", {ravlex::ClassOf<float>()}));
    // A stored call of the event's own kind finds no method without the event's parameter.
    Store(event, Call(target, "Ping", EventArgumentMode::FromEvent));
    event->Invoke(0.5f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Level(0.50)", "Level(0.75)", "Level(0.50)"}));
    EXPECT_EQ(ravlex::StringToUtf8(event->m_EventTypeName),
              "EventTests.ValueEvent, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");

    // Two actions of the same target and method go with one remove.
    Calls().clear();
    // The event now holds two runtime copies of Level. Only the two stored calls are left after
    // the remove, as removing does not touch stored calls even when they name the same target and
    // method.
    event->AddAction(Action<EventActionOf<float>>("Level", {ravlex::ClassOf<float>()}));
    event->RemoveAction(Action<EventActionOf<float>>("Level", {ravlex::ClassOf<float>()}));
    event->Invoke(0.5f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Level(0.50)", "Level(0.75)"}));
}

TEST_F(PersistentEventsTest, ReferenceArgumentsShareOneBodyAndEachGetsItsOwnClass)
{
    ravlex::Class* definition = detail::ScriptEventDefinition(1);
    ravlex::Class* strings = ravlex::MakeGenericInstance(definition, {ravlex::ClassOf<ravlex::String>()});
    ASSERT_NE(strings, nullptr);
    // Asking again with the same arguments yields the same class object, so classes can be
    // compared by pointer.
    EXPECT_EQ(strings, ravlex::MakeGenericInstance(definition, {ravlex::ClassOf<ravlex::String>()}));
    EXPECT_NE(strings, ravlex::ClassOf<ScriptEventOf<ravlex::Object*>>());
    EXPECT_EQ(strings->genericArguments, std::vector<ravlex::Class*>{ravlex::ClassOf<ravlex::String>()});
    // The classes differ but the vtable is the same: the code compiled for Object* serves any
    // reference argument, and the class alone carries the real argument type.
    EXPECT_EQ(ravlex::ClassVtable(strings), ravlex::ClassVtable(ravlex::ClassOf<ScriptEventOf<ravlex::Object*>>()));
    // No body of a value type the program does not carry.
    EXPECT_EQ(ravlex::MakeGenericInstance(definition, {ravlex::ClassOf<double>()}), nullptr);

    // The C++ type supplies the body and the class passed in supplies the identity. Say takes a
    // String, so it is found only because the event's class says String and not Object.
    auto* event = NewEventObjectOfClass<ScriptEventOf<ravlex::Object*>>(strings);
    Store(event, Call(target, "Say", EventArgumentMode::FromEvent));
    event->Invoke(ravlex::StringNew("from the event"));
    event->Invoke(nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Say(from the event)", "Say(null)"}));
    // The callback made for the stored call is of the event's argument type.
    EventCallback* callback = event->m_CallbackList->m_PersistentCallbacks->get_Item(0);
    EXPECT_EQ(callback->GetClass()->genericArguments, std::vector<ravlex::Class*>{ravlex::ClassOf<ravlex::String>()});
    EXPECT_EQ(callback->GetClass()->FullName(), "TavixEngine.Events.MethodEventCallback`1");
}

TEST_F(PersistentEventsTest, EveryMemberOfTheFamilyCallsItsStoredCallsWithTheEventsArguments)
{
    auto* colors = NewEventObject<ScriptEventOf<TavixEngine::Color>>();
    Store(colors, Call(target, "Tint", EventArgumentMode::FromEvent));
    colors->Invoke(TavixEngine::Color{1, 0, 0, 1});
    auto* aims = NewEventObject<ScriptEventOf<TavixEngine::Vector2>>();
    Store(aims, Call(target, "Aim", EventArgumentMode::FromEvent));
    aims->Invoke(TavixEngine::Vector2{3, 4});
    auto* flags = NewEventObject<ScriptEventOf<bool>>();
    Store(flags, Call(target, "Flag", EventArgumentMode::FromEvent));
    flags->Invoke(true);
    // Two reference arguments: the shared body made for (String, Target).
    ravlex::Class* pairClass = ravlex::MakeGenericInstance(
        detail::ScriptEventDefinition(2), {ravlex::ClassOf<ravlex::String>(), ravlex::ClassOf<Target>()});
    ASSERT_NE(pairClass, nullptr);
    auto* pairs = NewEventObjectOfClass<ScriptEventOf<ravlex::Object*, ravlex::Object*>>(pairClass);
    Store(pairs, Call(target, "Pair", EventArgumentMode::FromEvent));
    // Fills the event's own argument array, in parameter order, and hands it over directly. The
    // elements are untyped, so it is the callback that checks them against String and Target.
    pairs->m_InvokeArguments->Elements()[0] = ravlex::StringNew("two");
    pairs->m_InvokeArguments->Elements()[1] = target;
    pairs->InvokeWithArguments(pairs->m_InvokeArguments);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Tint(1,1)", "Aim(3,4)", "Flag(true)", "Pair(two,Target)"}));

    // The second argument checked against its own type.
    pairs->m_InvokeArguments->Elements()[1] = other;
    EXPECT_EQ(RaisedBy([&] { pairs->InvokeWithArguments(pairs->m_InvokeArguments); }),
              "System.ArgumentException|Passed argument 'args[1]' is of the wrong type. Type:EventTests.Other "
              "Expected:EventTests.Target");
}

TEST_F(PersistentEventsTest, CallbacksCheckTheArgumentsTheyAreGiven)
{
    ravlex::MethodInfo* say = ravlex::MethodInfoFor(
        ravlex::ClassGetInstanceMethod(ravlex::ClassOf<Target>(), "Say", {ravlex::ClassOf<ravlex::String>()}));
    ravlex::MethodInfo* level = ravlex::MethodInfoFor(
        ravlex::ClassGetInstanceMethod(ravlex::ClassOf<Target>(), "Level", {ravlex::ClassOf<float>()}));
    ravlex::Class* stringCallbackClass = ravlex::MakeGenericInstance(detail::MethodEventCallbackDefinition(1),
                                                                     {ravlex::ClassOf<ravlex::String>()});
    // Uses the shared Object* body under the class made for String; the type check below reports
    // System.String, the class's argument, as the expected type.
    auto* strings = NewEventObjectOfClass<MethodEventCallbackOf<ravlex::Object*>>(stringCallbackClass, target, say);
    auto* floats = NewEventObject<MethodEventCallbackOf<float>>(target, level);
    auto arguments = [](std::initializer_list<ravlex::Object*> values) {
        auto* array = ravlex::NewArray<ravlex::Object*>(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (ravlex::Object* value : values)
            array->Elements()[i++] = value;
        return array;
    };

    // The callback takes one argument and gets two, each of the right type, so it is the count
    // that is refused.
    EXPECT_EQ(RaisedBy([&] { floats->Invoke(arguments({ravlex::BoxValue(0.5f), ravlex::BoxValue(0.5f)})); }),
              "System.ArgumentException|Passed argument 'args' is of the wrong size.");
    EXPECT_EQ(RaisedBy([&] { strings->Invoke(arguments({ravlex::BoxValue(int32_t(3))})); }),
              "System.ArgumentException|Passed argument 'args[0]' is of the wrong type. Type:System.Int32 "
              "Expected:System.String");
    // Both calls were refused before reaching the target, so nothing may have been recorded.
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    // Null fits any reference parameter and is passed on. The float callback in the next check has
    // to unbox its argument and cannot do that with null, so it fails with a different exception
    // than a wrong type does.
    EXPECT_EQ(RaisedBy([&] { strings->Invoke(arguments({nullptr})); }), "nothing");
    EXPECT_EQ(RaisedBy([&] { floats->Invoke(arguments({nullptr})); }),
              "System.NullReferenceException|Object reference not set to an instance of an object");
    EXPECT_EQ(Calls(), std::vector<std::string>{"Say(null)"});

    // A method that does not fit the action type is refused by the runtime; null targets and methods by the
    // callback.
    EXPECT_EQ(RaisedBy([&] { NewEventObject<MethodEventCallbackOf<float>>(target, say); }),
              "System.ArgumentException|Error binding to target method.");
    EXPECT_EQ(RaisedBy([&] { NewEventObject<MethodEventCallback>(nullptr, say); }),
              "System.ArgumentNullException|Value cannot be null.\nParameter name: target");
    EXPECT_EQ(RaisedBy([&] { NewEventObject<MethodEventCallback>(target, nullptr); }),
              "System.ArgumentNullException|Value cannot be null.\nParameter name: method");
}

TEST_F(PersistentEventsTest, AnInvocationAllocatesOnlyToBoxAndLooksMethodsUpOnlyAtRebuilds)
{
    auto* plain = NewEventObject<ScriptEvent>();
    Store(plain, Call(target, "Ping", EventArgumentMode::NoArgument));
    Store(plain, Call(target, "Count", EventArgumentMode::IntArgument));
    plain->AddAction(Action<EventAction>("Hidden"));
    auto* value = NewEventObject<ValueEvent>();
    Store(value, Call(target, "Level", EventArgumentMode::FromEvent));
    value->AddAction(Action<EventActionOf<float>>("Level", {ravlex::ClassOf<float>()}));
    auto* strings = NewEventObjectOfClass<ScriptEventOf<ravlex::Object*>>(
        ravlex::MakeGenericInstance(detail::ScriptEventDefinition(1), {ravlex::ClassOf<ravlex::String>()}));
    Store(strings, Call(target, "Say", EventArgumentMode::FromEvent));
    // Made before the counter starts, so the string itself is not counted as part of an
    // invocation.
    ravlex::String* text = ravlex::StringNew("text");
    // The first invocations rebuild and grow the reused lists.
    plain->Invoke();
    value->Invoke(0.5f);
    strings->Invoke(text);
    // Taken after the first invocations, whose rebuilds do look methods up; from here to the dirty
    // mark the count must not move.
    const int64_t lookups = ravlex::InstanceMethodLookupCount();

    // Nothing but the boxing of a value argument allocates: the same invocation with the argument already boxed
    // in the reused array allocates nothing.
    AllocationCounter counter;
    for (int i = 0; i < 50; ++i)
    {
        plain->Invoke();
        strings->Invoke(text);
        // The array still holds the box made by the earlier Invoke(0.5f), so the value is passed
        // again without a new box.
        value->InvokeWithArguments(value->m_InvokeArguments);
    }
    // Read before the next Invoke with a float, which boxes again. The targets' log grows during
    // the loop too, but that is C++ memory and not script memory.
    EXPECT_EQ(counter.ScriptBytes(), 0u);
    value->Invoke(0.25f);
    // Invoke leaves its boxed argument in the reused array, where the new value has replaced the
    // old 0.5.
    EXPECT_EQ(ravlex::UnboxValue<float>(value->m_InvokeArguments->Elements()[0]), 0.25f);
    EXPECT_EQ(ravlex::InstanceMethodLookupCount(), lookups);
    // One round is 3 listeners on plain, 2 on value and 1 on strings, so 6. The warm-up gives 6,
    // the 50 rounds give 300 and the last Invoke of value gives 2: 308 in all.
    EXPECT_EQ(Calls().size(), 6u + 50u * 6u + 2u); // every listener, every time

    // Forces the rebuild without any change to the data, so the lookups that follow come from the
    // mark alone.
    plain->MarkStoredCallsDirty();
    plain->Invoke();
    EXPECT_GT(ravlex::InstanceMethodLookupCount(), lookups);
}

} // namespace
