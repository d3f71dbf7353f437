// Exceptions: the class library's exception classes raised by its own operations, inner exceptions,
// the invoke boundary that ends only the failing handler and hands its exception back, result codes and
// the serialization data an exception is stored in.
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/SerializationInfo.h"
#include "kits/ravlex/Stack.h"
#include "kits/ravlex/tests/ScriptErrorText.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ravlex_test {

// The engine's own exception class, as the engine's script assembly declares it.
struct EngineException : ravlex::Exception {};

// A message receiver whose handler runs one class-library operation chosen by number.
struct Receiver : ravlex::Object {
    // OnMessage raises this only after its operation returns, so a count of 0 after many invokes
    // shows that each handler ended inside its operation.
    int32_t m_Handled = 0;

    void OnMessage(int32_t operation);
    static ravlex::Iterator Steps();
    // Turns the coroutine object into the IEnumerator pointer that script code sees. The class
    // definition registers this function, and the iterator-reset case calls it directly.
    static ravlex::IEnumerator* StartSteps() { return Steps(); }
};

} // namespace ravlex_test

RAVLEX_DECLARE_CLASS(ravlex_test::EngineException)
RAVLEX_DECLARE_CLASS(ravlex_test::Receiver)

RAVLEX_DEFINE_CLASS(ravlex_test::EngineException, "TavixEngine.dll", "TavixEngine", "TavixException")
{
    // The parent is the library's base Exception itself, not SystemException. The last table row
    // therefore expects System.Exception as the parent name, unlike the rows for the library's own
    // classes that stop at System.SystemException.
    b.Parent<ravlex::Exception>().Flags(ravlex::TypeAttributes::Serializable);
}
RAVLEX_DEFINE_CLASS(ravlex_test::Receiver, "Assembly-CSharp.dll", "Game", "Receiver")
{
    b.Field("m_Handled", &ravlex_test::Receiver::m_Handled);
    // The registered class, method and parameter names are what stack traces print. The test
    // searches for "Game.Receiver.OnMessage (System.Int32)", so renaming anything here changes
    // that text.
    b.Method("OnMessage", &ravlex_test::Receiver::OnMessage);
    // The script-visible name is Steps, but the function behind it is StartSteps, because Steps
    // itself returns the C++ Iterator type rather than an IEnumerator pointer.
    b.Method("Steps", &ravlex_test::Receiver::StartSteps);
}

using namespace ravlex;
using namespace ravlex_test;

namespace {

// Produces a chain of two exceptions. Parsing "ten" raises a FormatException, the handler catches
// it, and its object becomes the inner exception of a new InvalidCastException. The table row for
// this function checks both classes.
void RaiseCastWithCause()
{
    try {
        Int32Parse(StringNew("ten"));
    } catch (const ScriptException& cause) {
        // cause.Get() passes on the script exception object, not the C++ wrapper that carried it
        // through the catch.
        Raise<InvalidCastException>("Value is not a number.", cause.Get());
    }
}

// One row of the table: an operation that must raise, and what the exception that reaches the
// caller must look like. The operation is a plain function pointer, so its lambdas cannot capture
// anything.
struct OperationCase {
    const char* name;
    void (*operation)();
    const char* className;
    const char* parentName;
    const char* message;
    // The comparison is always made, so a row with "" also fails if an unexpected inner exception
    // turns up.
    const char* innerClassName; // "" for none
};

// Rows are addressed by position: the test passes the index through OnMessage, and Steps runs row
// 0. The null member call has to stay first, since the coroutine part of the test expects a
// NullReferenceException from it. New rows can go anywhere after it.
const OperationCase kOperations[] = {
    {"member call on null", [] { NullCheck(static_cast<Actor*>(nullptr))->Reset(); }, "System.NullReferenceException",
     "System.SystemException", "Object reference not set to an instance of an object", ""},
    {"duplicate key", [] { auto* d = New<Dictionary<int32_t, int32_t>>(); d->Add(1, 1); d->Add(1, 2); },
     "System.ArgumentException", "System.SystemException", "An element with the same key already exists in the dictionary.", ""},
    {"null key", [] { New<Dictionary<String*, int32_t>>()->Add(nullptr, 1); }, "System.ArgumentNullException",
     "System.ArgumentException", "Value cannot be null.", ""},
    {"list index", [] { New<List<int32_t>>()->get_Item(0); }, "System.ArgumentOutOfRangeException", "System.ArgumentException",
     "Index was out of range. Must be non-negative and less than the size of the collection.", ""},
    {"unbox to another type", [] { UnboxValue<int32_t>(BoxValue(1.0f)); }, "System.InvalidCastException",
     "System.SystemException", "Specified cast is not valid.", ""},
    {"cast with its cause", &RaiseCastWithCause, "System.InvalidCastException", "System.SystemException",
     "Value is not a number.", "System.FormatException"},
    {"array index", [] { (*NewArray<int32_t>(2))[2] = 0; }, "System.IndexOutOfRangeException", "System.SystemException",
     "Array index is out of range.", ""},
    {"missing key", [] { New<Dictionary<int32_t, int32_t>>()->get_Item(4); }, "System.Collections.Generic.KeyNotFoundException",
     "System.SystemException", "The given key was not present in the dictionary.", ""},
    {"number too large", [] { Int32Parse(StringNew("99999999999")); }, "System.OverflowException", "System.SystemException",
     "Value was either too large or too small for an Int32.", ""},
    {"not a number", [] { Int32Parse(StringNew("x")); }, "System.FormatException", "System.SystemException",
     "Input string was not in a correct format.", ""},
    {"reset a script iterator", [] { Receiver::StartSteps()->Reset(); }, "System.NotSupportedException",
     "System.SystemException", "Specified method is not supported.", ""},
    {"missing body", [] { Raise<NotImplementedException>("The method or operation is not implemented."); },
     "System.NotImplementedException", "System.SystemException", "The method or operation is not implemented.", ""},
    {"pop an empty stack", [] { New<Stack<int32_t>>()->Pop(); }, "System.InvalidOperationException", "System.SystemException",
     "Stack empty.", ""},
    {"engine exception", [] { Raise(ExceptionFromName(ClassOf<EngineException>()->image, "TavixEngine", "TavixException", "engine says no")); },
     "TavixEngine.TavixException", "System.Exception", "engine says no", ""},
};

} // namespace

// The operation must be a valid index into kOperations; the test passes 0 up to the row count
// minus one.
void Receiver::OnMessage(int32_t operation)
{
    kOperations[operation].operation();
    ++m_Handled;
}

// Yields once, fails on the second advance, and so never reaches its second yield. This gives the
// test a coroutine that has already made progress when the exception comes.
Iterator Receiver::Steps()
{
    co_yield 1;
    kOperations[0].operation(); // the second step fails
    co_yield 2;
}

TEST(Exception, ClassLibraryOperationsRaiseTheirExceptionsThroughTheInvokeBoundary)
{
    Receiver* receiver = New<Receiver>();
    // The lookup takes the parameter count as well as the name, here 1 for the operation number.
    const Method* handler = ClassFindMethod(ClassOf<Receiver>(), "OnMessage", 1, 0);
    ASSERT_NE(handler, nullptr);
    const int32_t count = static_cast<int32_t>(sizeof(kOperations) / sizeof(kOperations[0]));
    for (int32_t i = 0; i < count; ++i) {
        const OperationCase& c = kOperations[i];
        SCOPED_TRACE(c.name);
        // A value argument is passed by address, so the number needs an int32_t variable whose
        // address can go into args. Object arguments, as in the constructor call of the next test,
        // go in as the object pointers themselves.
        int32_t operation = i;
        void* args[] = {&operation};
        Exception* exception = nullptr;
        // OnMessage returns void, so a null result alone proves nothing here. The exception
        // pointer checked next is what tells failure from success.
        EXPECT_EQ(RuntimeInvoke(handler, receiver, args, &exception), nullptr);
        ASSERT_NE(exception, nullptr);
        GCCollect(); // the exception the boundary hands back is the caller's to keep
        EXPECT_EQ(exception->GetClass()->FullName(), c.className);
        EXPECT_EQ(exception->GetClass()->parent->FullName(), c.parentName);
        EXPECT_EQ(StringToUtf8(exception->m_message), c.message);
        EXPECT_EQ(exception->m_innerException ? exception->m_innerException->GetClass()->FullName() : "", c.innerClassName);
        // A substring search rather than a full comparison, because the trace may list further
        // frames around the handler.
        EXPECT_NE(StringToUtf8(exception->m_stackTrace).find("Game.Receiver.OnMessage (System.Int32)"), std::string::npos);
    }
    // Only the failing handlers ended: none of them got past its operation, and the receiver still works.
    EXPECT_EQ(receiver->m_Handled, 0);
    Exception* exception = nullptr;
    const Method* steps = ClassFindMethod(ClassOf<Receiver>(), "Steps", 0, 0);
    // Steps is static and takes no arguments, hence the null object and null argument array. The
    // result is the enumerator object, and its steps are driven by the MoveNext calls below.
    Object* enumerator = RuntimeInvoke(steps, nullptr, nullptr, &exception);
    ASSERT_NE(enumerator, nullptr);

    // A coroutine: the failing step hands its exception back; the coroutine is over, the caller is not.
    const Method* moveNext = ClassFindMethod(ClassOf<IEnumerator>(), "MoveNext", 0, 0);
    EXPECT_TRUE(UnboxValue<bool>(RuntimeInvoke(moveNext, enumerator, nullptr, &exception)));
    EXPECT_EQ(exception, nullptr);
    // A failed invoke returns null, not a boxed false. A caller must look at the exception before
    // unboxing the result.
    EXPECT_EQ(RuntimeInvoke(moveNext, enumerator, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), ClassOf<NullReferenceException>());
    // The exception variable still holds the previous failure when this call starts. The null
    // check that follows shows that a successful invoke clears it, so callers need not reset it
    // between calls.
    EXPECT_FALSE(UnboxValue<bool>(RuntimeInvoke(moveNext, enumerator, nullptr, &exception)));
    EXPECT_EQ(exception, nullptr);
}

TEST(Exception, ResultCodeAndSerializationDataRoundTrip)
{
    StartRuntime("Exception tests");
    // Every exception starts with the base's result code, whichever way it is made.
    EXPECT_EQ(NewException<InvalidOperationException>("jammed")->get_HResult(), kExceptionResultCode);
    // The hexadecimal value does not fit a positive int32_t. The cast gives the same 32 bits as
    // the negative number -2146233088, which is how script code sees the code.
    EXPECT_EQ(kExceptionResultCode, static_cast<int32_t>(0x80131500));
    Exception* fromName = ExceptionFromName(GetCorlibImage(), "System", "FormatException", "bad text");
    ASSERT_NE(fromName, nullptr);
    EXPECT_EQ(fromName->get_HResult(), kExceptionResultCode);
    EXPECT_EQ(StringToUtf8(fromName->get_Message()), "bad text");

    // The constructors with a message and with an inner exception are script constructors too.
    const Method* withInner = nullptr;
    // The name and the parameter count are not enough to pick the constructor: the serialization
    // constructor used further down also takes two arguments. The class of the second parameter
    // settles it.
    for (const Method* method : ClassOf<Exception>()->methods)
        if (method->name == ".ctor" && method->ParameterCount() == 2 &&
            method->parameters[1]->klass == ClassOf<Exception>())
            withInner = method;
    ASSERT_NE(withInner, nullptr);
    Exception* cause = NewException<FormatException>("cause");
    // The object is created first and the constructor then runs on it as an ordinary method
    // through the invoke boundary, in the way a script-side construction is split into two steps.
    Object* built = ObjectNew(ClassOf<Exception>());
    void* args[] = {StringNew("outer"), cause};
    Exception* raised = nullptr;
    RuntimeInvoke(withInner, built, args, &raised);
    ASSERT_EQ(raised, nullptr);
    Exception* outer = static_cast<Exception*>(built);
    EXPECT_EQ(StringToUtf8(outer->get_Message()), "outer");
    // Compares pointers: the inner exception is the very object passed in, not a copy.
    EXPECT_EQ(outer->get_InnerException(), cause);
    EXPECT_EQ(outer->get_HResult(), kExceptionResultCode);
    EXPECT_EQ(outer->GetClass(), ClassOf<Exception>()); // the constructor kept the object's class

    // Stored and restored: message, inner exception, result code and trace text.
    outer->set_HResult(0x1234);
    // This exception was constructed but never raised, so the trace text is set by hand to have
    // something to carry through the round trip.
    outer->m_stackTrace = StringNew("  at Game.Shooter.Jam ()\n");
    SerializationInfo* info = New<SerializationInfo>(static_cast<SystemType*>(ClassGetTypeObject(ClassOf<Exception>())));
    outer->GetObjectData(info, StreamingContext{});
    EXPECT_EQ(info->get_MemberCount(), 5);
    EXPECT_EQ(StringToUtf8(info->get_FullTypeName()), "System.Exception");
    GCCollect(); // the info's arrays hold what it stored
    Exception* restored = New<Exception>(info, StreamingContext{});
    EXPECT_EQ(StringToUtf8(restored->get_Message()), "outer");
    // The inner exception comes back as the same object, since the info stores the reference and
    // not a serialized form of it.
    EXPECT_EQ(restored->get_InnerException(), cause);
    EXPECT_EQ(restored->get_HResult(), 0x1234);
    EXPECT_EQ(StringToUtf8(restored->m_stackTrace), "  at Game.Shooter.Jam ()\n");

    struct ErrorCase {
        const char* name;
        // std::function instead of the function pointer used in OperationCase, because most of
        // these lambdas capture the shared info object.
        std::function<void()> action;
        const char* expected;
    };
    // An info with a usable message, an explicit null inner exception and a string where a number
    // belongs. StackTraceString is left out, which the missing-member case depends on.
    SerializationInfo* partial = New<SerializationInfo>();
    partial->AddValue(StringNew("Message"), StringNew("only a message"));
    // The cast selects the Object overload. A null value still counts as a stored member, unlike a
    // name that was never added.
    partial->AddValue(StringNew("InnerException"), static_cast<Object*>(nullptr));
    partial->AddValue(StringNew("HResult"), StringNew("not a number"));
    const ErrorCase cases[] = {
        {"no info", [] { New<Exception>(static_cast<SerializationInfo*>(nullptr), StreamingContext{}); },
         "ArgumentNullException: Value cannot be null.\nParameter name: info"},
        {"a member of another type", [&] { New<Exception>(partial, StreamingContext{}); },
         "InvalidCastException: Specified cast is not valid."},
        {"a member twice", [&] { partial->AddValue(StringNew("Message"), int32_t{1}); },
         "SerializationException: Cannot add the same member twice to a SerializationInfo object."},
        {"a missing member", [&] { partial->GetInt32(StringNew("StackTraceString")); },
         "SerializationException: Member 'StackTraceString' was not found."},
        {"a null name", [&] { partial->GetString(nullptr); },
         "ArgumentNullException: Value cannot be null.\nParameter name: name"},
    };
    // The cases share one info object, so the refused second "Message" must not disturb it for the
    // cases after it.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // RaisedBy gives the class name without its namespace, then the message. For argument
        // exceptions the message includes a second line with the parameter name.
        EXPECT_EQ(RaisedBy(c.action), c.expected);
    }
}
