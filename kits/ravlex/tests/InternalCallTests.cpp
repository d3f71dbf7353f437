// Internal calls: registration by name, resolution by full signature then by name, typed slots,
// the exception for a signature nobody registered, and what traces show of the frames inside a call.
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/StackTrace.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/tests/TestClasses.h"

#include "kits/ravlex/tests/RaisedMessage.h"

#include <gtest/gtest.h>

// A bindings table as a bindings file declares it: both sides below are generated from it.
#define RAVLEX_TEST_TURRET_CALLS(X)                                                                            \
    X(Gauge_INTERNAL_get_position, "TavixEngine.Gauge::INTERNAL_get_position(TavixEngine.Vector3&)",           \
      void(ravlex::Object*, ravlex_test::Vector3*))                                                            \
    X(Gauge_Scale, "TavixEngine.Gauge::Scale(System.Int32,System.Single)", float(int32_t, float))              \
    X(Gauge_get_name, "TavixEngine.Gauge::get_name()", ravlex::String*(ravlex::Object*))

// Native side: the implementations the registrars hand over.
namespace GaugeBindings {
// The function name must equal the first column of the table, because the registrar macro looks it
// up by that name in this namespace, and its type must match the third column.
void Gauge_INTERNAL_get_position(ravlex::Object*, ravlex_test::Vector3* outPosition)
{
    *outPosition = {1, 2, 3};
}
float Gauge_Scale(int32_t count, float factor)
{
    return static_cast<float>(count) * factor;
}
ravlex::String* Gauge_get_name(ravlex::Object* self)
{
    return ravlex::StringNew(self ? "gauge" : "none");
}
} // namespace GaugeBindings
// Generates RegisterGaugeBindings from the table. Nothing is registered until that function is
// called.
RAVLEX_INTERNAL_CALL_REGISTRARS(RAVLEX_TEST_TURRET_CALLS, GaugeBindings, RegisterGaugeBindings)

// Script side: the wrappers.
namespace gauge_script {
// Generates one callable object per table row, under the same names as the native functions. The
// separate namespace keeps the two sets apart.
RAVLEX_INTERNAL_CALL_WRAPPERS(RAVLEX_TEST_TURRET_CALLS)
}

using namespace ravlex;

namespace {

int32_t ReturnOne()
{
    return 1;
}
int32_t ReturnTwo()
{
    return 2;
}

using ravlex_test::RaisedMessage;

} // namespace

TEST(InternalCall, GeneratedRegistrarsAndWrappersMeet)
{
    // Must come before the wrappers are used, since calling a wrapper whose name is not registered
    // raises an exception.
    RegisterGaugeBindings();
    // The registrars store the script-visible names, without parameter lists.
    EXPECT_EQ(ScriptRuntimeResolveInternalCall("TavixEngine.Gauge::Scale"),
              reinterpret_cast<const void*>(&GaugeBindings::Gauge_Scale));
    ravlex_test::Vector3 position;
    // The Vector3& of the signature is a pointer on both sides, and the native function writes the
    // result through it. The object argument may be null here only because this implementation
    // ignores it.
    gauge_script::Gauge_INTERNAL_get_position(nullptr, &position);
    EXPECT_EQ(position.z, 3.0f);
    // 3 times 1.5 is 4.5, which a float holds exactly, so plain equality is enough.
    EXPECT_EQ(gauge_script::Gauge_Scale(3, 1.5f), 4.5f);
    EXPECT_EQ(StringToUtf8(gauge_script::Gauge_get_name(New<ravlex_test::Actor>())), "gauge");
    // The wrapper keeps the whole signature with its parameter list, although the name was
    // registered without one.
    EXPECT_STREQ(gauge_script::Gauge_Scale.Signature(), "TavixEngine.Gauge::Scale(System.Int32,System.Single)");
}

TEST(InternalCall, ResolutionByFullTextThenByName)
{
    ScriptRuntimeAddInternalCall("TavixEngine.MonoBehaviour::Invoke", reinterpret_cast<const void*>(&ReturnOne));
    // No registration has this full text, so the lookup cuts it at "(" and finds the short name.
    // One short registration thus serves every overload without an entry of its own.
    EXPECT_EQ(ScriptRuntimeResolveInternalCall("TavixEngine.MonoBehaviour::Invoke(System.String,System.Single)"),
              reinterpret_cast<const void*>(&ReturnOne));
    // A registration under the full text wins over the short one.
    ScriptRuntimeAddInternalCall("TavixEngine.MonoBehaviour::Invoke(System.String)", reinterpret_cast<const void*>(&ReturnTwo));
    EXPECT_EQ(ScriptRuntimeResolveInternalCall("TavixEngine.MonoBehaviour::Invoke(System.String)"),
              reinterpret_cast<const void*>(&ReturnTwo));
    // A later registration of the same text replaces the earlier one.
    ScriptRuntimeAddInternalCall("TavixEngine.MonoBehaviour::Invoke", reinterpret_cast<const void*>(&ReturnTwo));
    // This overload still has no full-text entry, so it follows the short name to its new
    // function.
    EXPECT_EQ(ScriptRuntimeResolveInternalCall("TavixEngine.MonoBehaviour::Invoke(System.String,System.Single)"),
              reinterpret_cast<const void*>(&ReturnTwo));

    // Near misses. The fallback compares whole names: "Invok" is not accepted as a beginning of
    // "Invoke", nor is "Invoke2" as a longer form of it.
    const char* misses[] = {"TavixEngine.MonoBehaviour::Invok(System.String)", "TavixEngine.MonoBehaviour::Invoke2",
                            "TavixEngine.MonoBehaviour::", "", "("};
    for (const char* miss : misses) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(ScriptRuntimeResolveInternalCall(miss), nullptr);
    }
    EXPECT_EQ(ScriptRuntimeResolveInternalCall(nullptr), nullptr);
}

TEST(InternalCall, UnregisteredSignatureRaisesOnEveryCallUntilRegistered)
{
    // Creating the slot neither resolves nor raises, so a wrapper may be set up before its
    // registrar has run. It is static so that the lambdas below can use it without a capture.
    static const InternalCall<int32_t()> missing("TavixEngine.Gauge::Missing()");
    const std::string expected = "System.NotSupportedException: The internal call TavixEngine.Gauge::Missing() is not registered.";
    EXPECT_EQ(RaisedMessage([] { missing(); }), expected);
    EXPECT_EQ(RaisedMessage([] { missing(); }), expected);
    // Registered after two failed calls. The next call succeeds only because a failure is not
    // remembered in the slot.
    RegisterInternalCall<int32_t()>("TavixEngine.Gauge::Missing", &ReturnTwo);
    EXPECT_EQ(missing(), 2);
    // Once resolved, the slot keeps its function.
    RegisterInternalCall<int32_t()>("TavixEngine.Gauge::Missing", &ReturnOne);
    // The later registration replaces the table entry, but this slot no longer consults the table.
    // Functions therefore have to be registered in their final form before the first successful
    // call.
    EXPECT_EQ(missing(), 2);
}

TEST(InternalCall, SlotIsNeverCalledWithAnotherType)
{
    RegisterInternalCall<int32_t()>("TavixEngine.Gauge::Typed", &ReturnOne);
    // The name before "(" matches the registration, but the C++ function types differ:
    // float(int32_t, float) against int32_t(). The mismatch is reported with the same message as a
    // missing registration.
    static const InternalCall<float(int32_t, float)> mistyped("TavixEngine.Gauge::Typed(System.Int32,System.Single)");
    EXPECT_EQ(RaisedMessage([] { mistyped(1, 2.0f); }),
              "System.NotSupportedException: The internal call TavixEngine.Gauge::Typed(System.Int32,System.Single) "
              "is not registered.");
    // The same name with the right type still works, so the refusal concerned the wrapper and not
    // the registration.
    static const InternalCall<int32_t()> typed("TavixEngine.Gauge::Typed()");
    EXPECT_EQ(typed(), 1);
    // An untyped registration (the engine's plain registration) is accepted by any wrapper.
    ScriptRuntimeAddInternalCall("TavixEngine.Gauge::Untyped", reinterpret_cast<const void*>(&ReturnTwo));
    // A plain registration carries only an address, so there is no type to compare. Whoever
    // registers this way is responsible for the signature being right.
    static const InternalCall<int32_t()> untyped("TavixEngine.Gauge::Untyped()");
    EXPECT_EQ(untyped(), 2);
}

namespace {

// Shared by the tests below, so each test that reads a counter sets it to zero first. The two
// functions return 1 and 2, which also tells from the result which one was called.
int32_t s_FirstRegistrarCalls = 0;
int32_t s_SecondRegistrarCalls = 0;
int32_t FirstRegistrarGetLayer(ravlex::Object*)
{
    ++s_FirstRegistrarCalls;
    return 1;
}
int32_t SecondRegistrarGetLayer(ravlex::Object*)
{
    ++s_SecondRegistrarCalls;
    return 2;
}

} // namespace

TEST(InternalCall, OneResolutionServesEveryLaterCall)
{
    RegisterInternalCall<int32_t(ravlex::Object*)>("TavixEngine.GameObject::get_transform", &FirstRegistrarGetLayer);
    static const InternalCall<int32_t(ravlex::Object*)> getTransform("TavixEngine.GameObject::get_transform()");
    EXPECT_FALSE(getTransform.IsResolved());
    // The resolve counter covers the whole process, so the test uses the difference from this
    // starting value.
    const uint64_t resolvesBefore = InternalCallResolveCount();
    s_FirstRegistrarCalls = 0;
    int32_t sum = 0;
    for (int call = 0; call < 1000; ++call)
        sum += getTransform(nullptr);
    EXPECT_EQ(sum, 1000);
    EXPECT_EQ(s_FirstRegistrarCalls, 1000);
    // The whole text misses and the name before "(" hits, once; every later call loads the slot.
    EXPECT_EQ(InternalCallResolveCount() - resolvesBefore, 1u);
    EXPECT_TRUE(getTransform.IsResolved());
}

TEST(InternalCall, UnresolvedSlotStaysEmptyAndResolvesOnEveryCall)
{
    static const InternalCall<int32_t(ravlex::Object*)> missing("TavixEngine.GameObject::get_nothing()");
    const uint64_t resolvesBefore = InternalCallResolveCount();
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(RaisedMessage([] { missing(nullptr); }),
                  "System.NotSupportedException: The internal call TavixEngine.GameObject::get_nothing() is not "
                  "registered.");
        EXPECT_FALSE(missing.IsResolved());
    }
    // One resolve per failed call. This is the price of letting a late registration take effect,
    // and it is paid only while the name is missing.
    EXPECT_EQ(InternalCallResolveCount() - resolvesBefore, 3u);
}

TEST(InternalCall, MistypedRegistrationIsNeverCalled)
{
    s_FirstRegistrarCalls = 0;
    RegisterInternalCall<int32_t(ravlex::Object*)>("TavixEngine.GameObject::get_layer", &FirstRegistrarGetLayer);
    // The wrapper's type differs (an extra argument): the resolver refuses it, the function is not called.
    static const InternalCall<int32_t(ravlex::Object*, int32_t)> mistyped("TavixEngine.GameObject::get_layer()");
    EXPECT_EQ(RaisedMessage([] { mistyped(nullptr, 7); }),
              "System.NotSupportedException: The internal call TavixEngine.GameObject::get_layer() is not registered.");
    EXPECT_FALSE(mistyped.IsResolved());
    EXPECT_EQ(s_FirstRegistrarCalls, 0);
}

TEST(InternalCall, RegistrationLogCatchesTwoRegistrarsSharingAName)
{
    s_FirstRegistrarCalls = 0;
    s_SecondRegistrarCalls = 0;
    // Records the registrations made after its creation, so it has to exist before the first one.
    InternalCallRegistrationLog log;
    RegisterInternalCall<int32_t(ravlex::Object*)>("TavixEngine.GameObject::get_tag", &FirstRegistrarGetLayer);
    RegisterInternalCall<int32_t(ravlex::Object*)>("TavixEngine.GameObject::get_name", &FirstRegistrarGetLayer);
    RegisterInternalCall<int32_t(ravlex::Object*)>("TavixEngine.GameObject::get_tag", &SecondRegistrarGetLayer);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"TavixEngine.GameObject::get_tag",
                                                      "TavixEngine.GameObject::get_name",
                                                      "TavixEngine.GameObject::get_tag"}));
    // get_tag was registered twice but is listed once. Names() above keeps all three entries in
    // the order they came.
    EXPECT_EQ(log.Repeated(), std::vector<std::string>{"TavixEngine.GameObject::get_tag"});
    // The runtime keeps its rule: the later registration is the one called.
    static const InternalCall<int32_t(ravlex::Object*)> getTag("TavixEngine.GameObject::get_tag()");
    EXPECT_EQ(getTag(nullptr), 2);
    EXPECT_EQ(s_FirstRegistrarCalls, 0);
    EXPECT_EQ(s_SecondRegistrarCalls, 1);
}

// Traces across internal calls: the native function and the engine code under it (here in a namespace, as the
// engine's bindings are) show in no trace; script methods the engine invokes from inside do, and so does the
// script method that made the call.
#define RAVLEX_TEST_TRACE_CALLS(X)                                                                              \
    X(Relay_Refuse, "TraceTest.Relay::Refuse()", void())                                                        \
    X(Relay_CallBack, "TraceTest.Relay::CallBack(TraceTest.Relay)", void(ravlex::Object*))

namespace trace_test {
// The script side of the trace test. The methods must not be inlined, because a trace can show
// only functions that have a frame of their own. Each raises m_Calls as its last step, so the
// counter tells which ones returned.
struct Relay : ravlex::Object {
    int32_t m_Calls = 0;
    [[gnu::noinline]] void Refuse();
    [[gnu::noinline]] void Ask();
    [[gnu::noinline]] void Answer();
};
std::string s_AnswerTrace; // what Answer saw of the stack
} // namespace trace_test
RAVLEX_DECLARE_CLASS(trace_test::Relay)

namespace TraceBindings {
namespace EngineSide {
// Two native levels, Check and Deny, lie between the binding and the raise, so the test covers
// engine code below the binding and not just the binding itself.
[[gnu::noinline]] void Deny()
{
    ravlex::Raise<ravlex::InvalidOperationException>("refused");
}
[[gnu::noinline]] void Check(int value)
{
    if (value >= 0)
        Deny();
    // An empty barrier after the call keeps the compiler from turning the call into a jump, which
    // would remove this function's frame from the stack. The bindings below use it for the same
    // reason.
    asm volatile("" ::: "memory");
}
} // namespace EngineSide
void Relay_Refuse()
{
    EngineSide::Check(2);
    asm volatile("" ::: "memory");
}
// The engine calling back into script: it looks up Answer by name and invokes it on the object it
// was given. Answer's exception, if there were one, would stay in the local variable and not reach
// Ask.
void Relay_CallBack(ravlex::Object* relay)
{
    Exception* exception = nullptr;
    RuntimeInvoke(ClassFindMethod(ClassOf<trace_test::Relay>(), "Answer", 0, 0), relay, nullptr, &exception);
    asm volatile("" ::: "memory");
}
} // namespace TraceBindings
RAVLEX_INTERNAL_CALL_REGISTRARS(RAVLEX_TEST_TRACE_CALLS, TraceBindings, RegisterTraceBindings)

namespace trace_test {
namespace {
// In an unnamed namespace inside trace_test, so the methods below can call Relay_Refuse and
// Relay_CallBack by their short names without meeting the native functions of the same name in
// TraceBindings.
RAVLEX_INTERNAL_CALL_WRAPPERS(RAVLEX_TEST_TRACE_CALLS)
}
void Relay::Refuse()
{
    Relay_Refuse();
    // Not reached, since the call above raises. Work after the call also keeps this method's frame
    // on the stack during it.
    ++m_Calls;
}
void Relay::Ask()
{
    Relay_CallBack(this);
    ++m_Calls;
}
void Relay::Answer()
{
    // Takes the trace while Ask, the native binding and the inner invoke are all still active,
    // which is the only moment when their frames could show up.
    s_AnswerTrace = ravlex::CurrentStackTraceText();
    ++m_Calls;
}
} // namespace trace_test

RAVLEX_DEFINE_CLASS(trace_test::Relay, "Assembly-CSharp.dll", "TraceTest", "Relay")
{
    RAVLEX_FIELDS(m_Calls);
    // Registration gives the frames their script names in the traces, and it is also how
    // RuntimeInvoke and the native callback find the methods.
    RAVLEX_METHODS(Refuse, Ask, Answer);
}

TEST(InternalCall, TracesLeaveOutTheFramesInsideTheCall)
{
    RegisterTraceBindings();
    auto* relay = New<trace_test::Relay>();
    Exception* exception = nullptr;
    RuntimeInvoke(ClassFindMethod(ClassOf<trace_test::Relay>(), "Refuse", 0, 0), relay, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(StringToUtf8(exception->m_message), "refused");
    // Compared in full, so any extra line for Deny, Check or Relay_Refuse would fail the test.
    EXPECT_EQ(StringToUtf8(exception->m_stackTrace), "  at TraceTest.Relay.Refuse ()\n");

    exception = nullptr;
    RuntimeInvoke(ClassFindMethod(ClassOf<trace_test::Relay>(), "Ask", 0, 0), relay, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    // The innermost method comes first. Relay_CallBack and the invoke ran between these two
    // methods and leave no line.
    EXPECT_EQ(trace_test::s_AnswerTrace, "  at TraceTest.Relay.Answer ()\n"
                                         "  at TraceTest.Relay.Ask ()\n");
    // One from Answer and one from Ask. Refuse was run on the same object but ended before its
    // increment.
    EXPECT_EQ(relay->m_Calls, 2);
    // The script stack is empty again, after the invoke that raised as well as after the nested
    // one.
    EXPECT_EQ(StackDepth(), 0);
}
