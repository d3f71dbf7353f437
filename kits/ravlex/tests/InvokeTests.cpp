// Invocation: results, exceptions through the out-parameter with traces naming the methods, argument
// checks, virtual dispatch and default constructors.
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/StackTrace.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace ravlex_test {

// A script class built so that its methods together give RuntimeInvoke a value result, a void
// result, a reference argument, a script exception, a native exception and a failed allocation to
// deal with. m_Shots doubles as the record of which bodies ran.
struct Turret : ravlex::Object {
    int32_t m_Shots = 0;
    ravlex::String* m_Label = nullptr;

    // Since the constructor sets the label, a null m_Label tells a test that no constructor has
    // run on the object.
    Turret() { m_Label = ravlex::StringNew("ready"); }
    int32_t Fire(int32_t count) { return m_Shots += count; }
    // Zero returns normally and anything else throws, so one method serves both the void-result
    // check and the exception checks.
    void Jam(int32_t code)
    {
        if (code != 0)
            ravlex::Raise<ravlex::InvalidOperationException>("jammed");
    }
    // Calls Jam through the runtime and wraps what it throws, as a script catch-and-rethrow would.
    void Overheat()
    {
        const ravlex::Method* jam = ravlex::ClassFindMethod(GetClass(), "Jam", 1, 0);
        int32_t code = 1;
        // A value argument travels as the address of the value, so code must outlive the call.
        void* args[] = {&code};
        ravlex::Exception* inner = nullptr;
        // Because an out-parameter is given, the exception from Jam lands in inner instead of
        // unwinding this frame, and the next line is reached.
        ravlex::RuntimeInvoke(jam, this, args, &inner);
        ravlex::Raise<ravlex::ArgumentException>("overheated", inner);
    }
    bool Ready(bool answer) { return answer; }
    ravlex::String* Label(ravlex::String* prefix) { return ravlex::StringConcat(prefix, m_Label); }
    // Stores what arrived in m_Shots, since a void method has no result to check: the target's
    // health, or -1 for a null reference.
    void Aim(Actor* target) { m_Shots = target ? target->m_Health : -1; }
    void Crash() { throw std::runtime_error("native failure"); }
    void CrashOddly() { throw 42; } // native code throwing something that is no std::exception
    // Asks the collector for more than it may have.
    int32_t Hoard(int32_t megabytes)
    {
        // For 256 the product is 268,435,456 one-byte elements, which still fits int32_t. Length
        // is read only when the array was really had.
        return ravlex::NewArray<uint8_t>(megabytes * 1024 * 1024)->Length();
    }
    // Being static, it has a plain function pointer for an address, not a member pointer like the
    // others, and is invoked with a null target.
    static float Half(float value) { return value / 2; }
};

struct BrokenTurret : Turret {
    // A default constructor takes no arguments, so this static decides whether it throws. It is
    // shared by the whole process and must be set back to false after use.
    static bool s_Broken;
    // The Turret base is constructed first, so the label is already set when this body throws.
    BrokenTurret()
    {
        if (s_Broken)
            ravlex::Raise<ravlex::InvalidOperationException>("cannot build");
    }
};
bool BrokenTurret::s_Broken = false;

} // namespace ravlex_test

RAVLEX_DECLARE_CLASS(ravlex_test::Turret)
RAVLEX_DECLARE_CLASS(ravlex_test::BrokenTurret)

RAVLEX_DEFINE_CLASS(ravlex_test::Turret, "Assembly-CSharp.dll", "Game", "Turret")
{
    using ravlex_test::Turret;
    b.Field("m_Shots", &Turret::m_Shots);
    b.Field("m_Label", &Turret::m_Label);
    b.Method("Fire", &Turret::Fire);
    b.Method("Jam", &Turret::Jam);
    b.Method("Overheat", &Turret::Overheat);
    b.Method("Ready", &Turret::Ready);
    b.Method("Label", &Turret::Label);
    b.Method("Aim", &Turret::Aim);
    b.Method("Crash", &Turret::Crash);
    b.Method("CrashOddly", &Turret::CrashOddly);
    b.Method("Hoard", &Turret::Hoard);
    b.Method("Half", &Turret::Half);
}
RAVLEX_DEFINE_CLASS(ravlex_test::BrokenTurret, "Assembly-CSharp.dll", "Game", "BrokenTurret")
{
    b.Parent<ravlex_test::Turret>();
}

using namespace ravlex;
using namespace ravlex_test;

namespace {

// Passes -1 as the argument count, which finds both Fire with one parameter and Overheat with
// none. Turret has no overloads, so the name alone is enough.
const Method* TurretMethod(const char* name)
{
    return ClassFindMethod(ClassOf<Turret>(), name, -1, 0);
}

// Answers an empty text for null, so a missing exception shows up as a failed comparison and not
// as a crash.
std::string ExceptionClassName(Exception* exception)
{
    return exception ? exception->GetClass()->FullName() : "";
}

} // namespace

TEST(Invoke, ResultsAreBoxedAndVoidIsNull)
{
    Turret* turret = New<Turret>();
    int32_t count = 3;
    void* fireArgs[] = {&count};
    Exception* exception = reinterpret_cast<Exception*>(turret); // must be cleared by the call
    // The new turret starts at 0 shots, so firing 3 must give a boxed 3.
    Object* result = RuntimeInvoke(TurretMethod("Fire"), turret, fireArgs, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetClass(), ClassOf<int32_t>());
    EXPECT_EQ(UnboxValue<int32_t>(result), 3);

    float value = 5.0f;
    void* halfArgs[] = {&value};
    // A static method needs no target, so null is accepted here, while the same null for Fire
    // raises an exception in a later test.
    EXPECT_EQ(UnboxValue<float>(RuntimeInvoke(TurretMethod("Half"), nullptr, halfArgs, &exception)), 2.5f);

    bool answer = false;
    void* readyArgs[] = {&answer};
    EXPECT_FALSE(UnboxValue<bool>(RuntimeInvoke(TurretMethod("Ready"), turret, readyArgs, &exception)));

    // A reference argument goes into the array as the object pointer itself, unlike the numbers
    // above, whose addresses are passed.
    void* labelArgs[] = {StringNew("gun ")};
    EXPECT_EQ(StringToUtf8(static_cast<String*>(RuntimeInvoke(TurretMethod("Label"), turret, labelArgs, &exception))),
              "gun ready");

    int32_t zero = 0;
    void* jamArgs[] = {&zero};
    // A void method answers null on success too, so a null result alone never means failure; the
    // out-parameter has to be checked.
    EXPECT_EQ(RuntimeInvoke(TurretMethod("Jam"), turret, jamArgs, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    // A null method is answered with null and leaves no exception, even though a target is given.
    EXPECT_EQ(RuntimeInvoke(nullptr, turret, nullptr, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
}

TEST(Invoke, ThrownExceptionComesBackWithTraceNamingTheMethod)
{
    Turret* turret = New<Turret>();
    int32_t code = 7;
    void* args[] = {&code};
    Exception* exception = nullptr;
    EXPECT_EQ(RuntimeInvoke(TurretMethod("Jam"), turret, args, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ExceptionClassName(exception), "System.InvalidOperationException");
    EXPECT_EQ(StringToUtf8(exception->m_message), "jammed");
    EXPECT_EQ(StringToUtf8(exception->m_stackTrace), "  at Game.Turret.Jam (System.Int32)\n");
    // The frame of Jam must be popped even though the method was left by an exception; otherwise
    // later traces would name it.
    EXPECT_EQ(StackDepth(), 0);
}

TEST(Invoke, NestedCallsGiveInnerExceptionAndFullTrace)
{
    Turret* turret = New<Turret>();
    Exception* exception = nullptr;
    RuntimeInvoke(TurretMethod("Overheat"), turret, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ExceptionClassName(exception), "System.ArgumentException");
    // The outer exception was raised after Jam had returned to Overheat, so only Overheat was on
    // the script stack.
    EXPECT_EQ(StringToUtf8(exception->m_stackTrace), "  at Game.Turret.Overheat ()\n");
    Exception* inner = exception->m_innerException;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(ExceptionClassName(inner), "System.InvalidOperationException");
    // The inner exception was raised with both frames live, and the trace lists the innermost
    // first.
    EXPECT_EQ(StringToUtf8(inner->m_stackTrace), "  at Game.Turret.Jam (System.Int32)\n  at Game.Turret.Overheat ()\n");
    GCCollect(); // the exception and its inner one are held by this frame only
    EXPECT_EQ(StringToUtf8(inner->m_message), "jammed");
}

TEST(Invoke, BadCallsRaiseInsteadOfCalling)
{
    // One refused or failing call: the argument becomes the single entry of the argument array,
    // and withTarget chooses between the shared turret and null.
    struct BadCall {
        const char* name;
        const char* method;
        bool withTarget;
        void* argument;
        const char* exceptionClass;
        const char* message;
    };
    Turret* turret = New<Turret>();
    int32_t count = 1;
    // A null entry counts as a missing argument only where the parameter is a value, as in Fire.
    // For the reference parameter of Aim null is valid, which the end of this test checks.
    const BadCall cases[] = {
        {"instance method without target", "Fire", false, &count, "System.NullReferenceException",
         "Object reference not set to an instance of an object"},
        {"value argument missing", "Fire", true, nullptr, "System.ArgumentException", "Parameter count mismatch."},
        {"reference of the wrong class", "Aim", true, StringNew("not an actor"), "System.ArgumentException",
         "Object of type 'System.String' cannot be converted to type 'Game.Actor'."},
        {"native failure under the call", "Crash", true, nullptr, "System.ExecutionEngineException", "native failure"},
        {"native throw of no exception class", "CrashOddly", true, nullptr, "System.ExecutionEngineException",
         "Native code threw an exception of an unknown type."},
    };
    for (const BadCall& c : cases) {
        SCOPED_TRACE(c.name);
        // Crash and CrashOddly take no parameters, so their null entry is not reported as a
        // mismatch.
        void* args[] = {c.argument};
        Exception* exception = nullptr;
        EXPECT_EQ(RuntimeInvoke(TurretMethod(c.method), c.withTarget ? turret : nullptr, args, &exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ExceptionClassName(exception), c.exceptionClass);
        EXPECT_EQ(StringToUtf8(exception->m_message), c.message);
    }
    // Fire would have added 1 and Aim would have stored a health or -1, so an unchanged 0 shows
    // that neither body ran.
    EXPECT_EQ(turret->m_Shots, 0);

    Exception* exception = nullptr;
    // Fire is also missing its argument here, yet the message expected is about the target, so the
    // target check has to come first.
    RuntimeInvoke(TurretMethod("Fire"), New<Enemy>(), nullptr, &exception);
    EXPECT_EQ(StringToUtf8(exception->m_message), "Object does not match target type.");
    // The native failure is raised inside the method's frame, so the trace names it.
    RuntimeInvoke(TurretMethod("Crash"), turret, nullptr, &exception);
    EXPECT_EQ(StringToUtf8(exception->m_stackTrace), "  at Game.Turret.Crash ()\n");

    // A reference argument of a derived class and a null reference are accepted.
    void* enemyArgs[] = {New<Enemy>()};
    RuntimeInvoke(TurretMethod("Aim"), turret, enemyArgs, &exception);
    // The variable still held the exception from Crash, so null also shows that a successful call
    // clears it.
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(turret->m_Shots, 100);
    void* nullArgs[] = {nullptr};
    RuntimeInvoke(TurretMethod("Aim"), turret, nullArgs, &exception);
    EXPECT_EQ(turret->m_Shots, -1);
}

TEST(Invoke, MethodFoundOnBaseRunsTheOverride)
{
    const Method* describe = ClassFindMethod(ClassOf<Actor>(), "Describe", 0, 0);
    // Makes sure the method found is the one Actor declares; with Enemy's own method the calls
    // below would prove nothing about dispatch.
    ASSERT_EQ(describe->declaringClass, ClassOf<Actor>());
    Exception* exception = nullptr;
    // The same Method answers 2 for an Enemy and 1 for an Actor, so the object's class picks the
    // body.
    EXPECT_EQ(UnboxValue<int32_t>(RuntimeInvoke(describe, New<Enemy>(), nullptr, &exception)), 2);
    EXPECT_EQ(UnboxValue<int32_t>(RuntimeInvoke(describe, New<Actor>(), nullptr, &exception)), 1);

    // An interface method runs the implementation of the object's class.
    const Method* hit = ClassFindMethod(ClassOf<IHittable>(), "Hit", 1, 0);
    int32_t damage = 30;
    void* args[] = {&damage};
    EXPECT_EQ(UnboxValue<int32_t>(RuntimeInvoke(hit, New<Enemy>(), args, &exception)), 70);
    EXPECT_EQ(exception, nullptr);
}

TEST(Invoke, ObjectsWithoutConstructorAndDefaultConstructor)
{
    Turret* turret = static_cast<Turret*>(ObjectNew(ClassOf<Turret>()));
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->m_Label, nullptr); // no constructor ran
    // A value other than the default, so that the constructor call can be seen to reset the field
    // to 0.
    turret->m_Shots = 9;
    Exception* exception = nullptr;
    // Constructs in place: the same pointer is used afterwards, now with its label set and its
    // class unchanged.
    ObjectInvokeDefaultConstructor(turret, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(StringToUtf8(turret->m_Label), "ready");
    EXPECT_EQ(turret->m_Shots, 0);
    EXPECT_EQ(turret->GetClass(), ClassOf<Turret>());

    // Allocation without constructor answers null when the class's C++ constructor throws.
    BrokenTurret::s_Broken = true;
    EXPECT_EQ(ObjectNew(ClassOf<BrokenTurret>()), nullptr);
    BrokenTurret::s_Broken = false;
    // Made while the flag is off, so the allocation succeeds and only the constructor call below
    // can fail.
    Object* broken = ObjectNew(ClassOf<BrokenTurret>());
    ASSERT_NE(broken, nullptr);
    BrokenTurret::s_Broken = true;
    ObjectInvokeDefaultConstructor(broken, &exception);
    // Reset before the assertion that follows, because a failing ASSERT leaves the test at once
    // and would keep the flag set for others.
    BrokenTurret::s_Broken = false;
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(StringToUtf8(exception->m_message), "cannot build");
    // The constructor's name is .ctor with its own dot, hence the two dots after the class name.
    EXPECT_EQ(StringToUtf8(exception->m_stackTrace), "  at Game.BrokenTurret..ctor ()\n");
    EXPECT_EQ(broken->GetClass(), ClassOf<BrokenTurret>());
}

TEST(Invoke, ExceptionByClassName)
{
    Exception* exception = ExceptionFromName(GetCorlibImage(), "System", "NullReferenceException", "(null)");
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ExceptionClassName(exception), "System.NullReferenceException");
    // Int32 exists but is no exception class, so the answer is null, the same as for a name that
    // is not found.
    EXPECT_EQ(ExceptionFromName(GetCorlibImage(), "System", "Int32", "x"), nullptr);
    EXPECT_EQ(ExceptionFromName(GetCorlibImage(), "System", "NoSuchException", "x"), nullptr);
    try {
        // Raise throws a C++ ScriptException that carries the very object given, not a copy of it.
        Raise(exception);
    } catch (const ScriptException& thrown) {
        EXPECT_EQ(thrown.Get(), exception);
        EXPECT_EQ(exception->m_stackTrace, nullptr); // raised outside any script method
    }
    try {
        // Raising null still throws, with a NullReferenceException in place of the absent object.
        // The cast gives the bare nullptr the pointer type Raise takes.
        Raise(static_cast<Exception*>(nullptr));
    } catch (const ScriptException& thrown) {
        EXPECT_EQ(ExceptionClassName(thrown.Get()), "System.NullReferenceException");
    }
}

TEST(Invoke, AllocationTheCollectorCannotSatisfyRaisesOutOfMemory)
{
    Turret* turret = New<Turret>();
    GCCollect();
    // The collector may not grow past 32 MB more than it has now, so a 256 MB array cannot be had.
    GC_set_max_heap_size(GCHeapBytes() + 32 * 1024 * 1024);
    int32_t megabytes = 256;
    void* args[] = {&megabytes};
    Exception* exception = nullptr;
    Object* result = RuntimeInvoke(TurretMethod("Hoard"), turret, args, &exception);
    // The limit holds for the whole process, so it is lifted before any assertion can leave the
    // test.
    GC_set_max_heap_size(0); // no limit again
    EXPECT_EQ(result, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ExceptionClassName(exception), "System.OutOfMemoryException");
    EXPECT_EQ(StringToUtf8(exception->m_message), "Out of memory.");
    EXPECT_EQ(StringToUtf8(exception->m_stackTrace), "  at Game.Turret.Hoard (System.Int32)\n");

    // What fits is still served afterwards.
    megabytes = 1;
    // args still points at megabytes, so the call sees the new value 1 without the array being
    // rebuilt.
    result = RuntimeInvoke(TurretMethod("Hoard"), turret, args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(UnboxValue<int32_t>(result), 1024 * 1024);
}
