// Exception: the core library's exception classes and raising them.
#include "kits/ravlex/Exception.h"

#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/SerializationInfo.h"
#include "kits/ravlex/StackTrace.h"

#include <gc/gc.h>

namespace ravlex {

ScriptException::ScriptException(Exception* exception)
    : cell(static_cast<Exception**>(AllocateRoot(sizeof(Exception*))))
{
    *cell = exception;
}

ScriptException::ScriptException(const ScriptException& other)
    : ScriptException(other.Get())
{
}

ScriptException::~ScriptException()
{
    GC_FREE(cell);
}

Exception* ScriptException::Get() const
{
    return *cell;
}

Exception* ExceptionFromName(Image* image, const char* nameSpace, const char* name, const char* message)
{
    Class* klass = ClassFromName(image, nameSpace, name);
    if (!ClassIsSubclassOf(klass, ClassOf<Exception>()))
        return nullptr;
    Exception* exception = static_cast<Exception*>(ObjectNew(klass));
    if (!exception)
        return nullptr;
    // The constructor sets what the class adds to the base (its result code); a class made from a metadata
    // file has none and keeps the base's.
    exception->m_HResult = kExceptionResultCode;
    Exception* constructorException = nullptr;
    if (ClassFindMethod(klass, ".ctor", 0, MethodFilter::RejectStatic | MethodFilter::DeclaredOnly))
        ObjectInvokeDefaultConstructor(exception, &constructorException);
    if (constructorException)
        return constructorException;
    exception->m_message = StringNew(message ? message : "");
    return exception;
}

void RaiseNullReference()
{
    Raise<NullReferenceException>("Object reference not set to an instance of an object");
}

void Raise(Exception* exception)
{
    if (!exception) // throwing null raises the null reference itself
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    // The trace is taken where the exception is raised, while the raising method is still on the stack.
    if (!exception->m_stackTrace)
        exception->m_stackTrace = CurrentStackTrace();
    throw ScriptException(exception);
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::Exception, kCorlibAssembly, "System", "Exception")
{
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.Field("_message", &ravlex::Exception::m_message, ravlex::FieldAttributes::Private);
    b.Field("_innerException", &ravlex::Exception::m_innerException, ravlex::FieldAttributes::Private);
    b.Field("_stackTrace", &ravlex::Exception::m_stackTrace, ravlex::FieldAttributes::Private);
    b.Field("_HResult", &ravlex::Exception::m_HResult, ravlex::FieldAttributes::Private);
    b.Constructor<ravlex::String*>();
    b.Constructor<ravlex::String*, ravlex::Exception*>();
    b.Constructor<ravlex::SerializationInfo*, ravlex::StreamingContext>(ravlex::MethodAttributes::Family);
    b.VirtualMethod("get_Message", &ravlex::Exception::get_Message);
    b.Method("get_InnerException", &ravlex::Exception::get_InnerException);
    b.Method("get_HResult", &ravlex::Exception::get_HResult);
    b.Method("set_HResult", &ravlex::Exception::set_HResult, ravlex::MethodAttributes::Family);
    b.VirtualMethod("GetObjectData", &ravlex::Exception::GetObjectData);
}

#define RAVLEX_CORLIB_EXCEPTION(T, P, nameSpace, name)               \
    RAVLEX_DEFINE_CLASS(ravlex::T, kCorlibAssembly, nameSpace, name) \
    {                                                                \
        b.Parent<ravlex::P>().Flags(ravlex::TypeAttributes::Serializable); \
    }

RAVLEX_CORLIB_EXCEPTION(SystemException, Exception, "System", "SystemException")
RAVLEX_CORLIB_EXCEPTION(NullReferenceException, SystemException, "System", "NullReferenceException")
RAVLEX_CORLIB_EXCEPTION(InvalidCastException, SystemException, "System", "InvalidCastException")
RAVLEX_CORLIB_EXCEPTION(ArgumentException, SystemException, "System", "ArgumentException")
RAVLEX_CORLIB_EXCEPTION(ArgumentNullException, ArgumentException, "System", "ArgumentNullException")
RAVLEX_CORLIB_EXCEPTION(ArgumentOutOfRangeException, ArgumentException, "System", "ArgumentOutOfRangeException")
RAVLEX_CORLIB_EXCEPTION(InvalidOperationException, SystemException, "System", "InvalidOperationException")
RAVLEX_CORLIB_EXCEPTION(IndexOutOfRangeException, SystemException, "System", "IndexOutOfRangeException")
RAVLEX_CORLIB_EXCEPTION(FormatException, SystemException, "System", "FormatException")
RAVLEX_CORLIB_EXCEPTION(OverflowException, SystemException, "System", "OverflowException")
RAVLEX_CORLIB_EXCEPTION(NotSupportedException, SystemException, "System", "NotSupportedException")
RAVLEX_CORLIB_EXCEPTION(NotImplementedException, SystemException, "System", "NotImplementedException")
RAVLEX_CORLIB_EXCEPTION(KeyNotFoundException, SystemException, "System.Collections.Generic", "KeyNotFoundException")
RAVLEX_CORLIB_EXCEPTION(DivideByZeroException, SystemException, "System", "DivideByZeroException")
RAVLEX_CORLIB_EXCEPTION(SecurityException, SystemException, "System.Security", "SecurityException")
RAVLEX_CORLIB_EXCEPTION(ArrayTypeMismatchException, SystemException, "System", "ArrayTypeMismatchException")
RAVLEX_CORLIB_EXCEPTION(OutOfMemoryException, SystemException, "System", "OutOfMemoryException")
RAVLEX_CORLIB_EXCEPTION(SerializationException, SystemException, "System.Runtime.Serialization", "SerializationException")
RAVLEX_CORLIB_EXCEPTION(MemberAccessException, SystemException, "System", "MemberAccessException")
RAVLEX_CORLIB_EXCEPTION(MissingMemberException, MemberAccessException, "System", "MissingMemberException")
RAVLEX_CORLIB_EXCEPTION(MissingMethodException, MissingMemberException, "System", "MissingMethodException")
RAVLEX_CORLIB_EXCEPTION(FieldAccessException, MemberAccessException, "System", "FieldAccessException")
