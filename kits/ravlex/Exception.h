// Exception: script exception classes and raising them as C++ exceptions that keep the object rooted.
#pragma once

#include "kits/ravlex/String.h"

namespace ravlex {

struct SerializationInfo;
struct StreamingContext;

// The result code every exception starts with; derived classes set their own after the base constructor.
constexpr int32_t kExceptionResultCode = static_cast<int32_t>(0x80131500);

struct Exception : Object {
    String* m_message = nullptr;
    Exception* m_innerException = nullptr;
    String* m_stackTrace = nullptr;
    int32_t m_HResult = kExceptionResultCode;

    Exception() = default;
    explicit Exception(VtableStamp stamp) noexcept : Object(stamp) {}
    explicit Exception(String* message, Exception* innerException = nullptr)
        : m_message(message), m_innerException(innerException) {}
    // Restores what GetObjectData stored: message, inner exception, result code and trace text. A null info
    // raises ArgumentNullException, a missing member SerializationException.
    Exception(SerializationInfo* info, StreamingContext context);

    String* get_Message() { return m_message; }
    Exception* get_InnerException() { return m_innerException; }
    int32_t get_HResult() { return m_HResult; }
    void set_HResult(int32_t resultCode) { m_HResult = resultCode; }
    // Stores the exception's state into info under the member names the serialization constructor reads.
    void GetObjectData(SerializationInfo* info, StreamingContext context);
};

struct SystemException : Exception {};
struct NullReferenceException : SystemException {};
struct InvalidCastException : SystemException {};
struct ArgumentException : SystemException {};
struct ArgumentNullException : ArgumentException {};
struct ArgumentOutOfRangeException : ArgumentException {};
struct InvalidOperationException : SystemException {};
struct IndexOutOfRangeException : SystemException {};
struct FormatException : SystemException {};
struct OverflowException : SystemException {}; // an arithmetic exception in the full library
struct NotSupportedException : SystemException {};
struct NotImplementedException : SystemException {};
struct KeyNotFoundException : SystemException {};
struct DivideByZeroException : SystemException {};
struct SecurityException : SystemException {};
struct ArrayTypeMismatchException : SystemException {};
struct OutOfMemoryException : SystemException {};
struct SerializationException : SystemException {};
struct MemberAccessException : SystemException {};
struct MissingMemberException : MemberAccessException {};
struct MissingMethodException : MissingMemberException {};
struct FieldAccessException : MemberAccessException {};

// What unwinds C++ frames while a script exception is in flight. The object is held through a cell
// the collector scans, so it stays alive while no script object refers to it.
class ScriptException {
public:
    explicit ScriptException(Exception* exception);
    ScriptException(const ScriptException& other);
    ScriptException& operator=(const ScriptException&) = delete;
    ~ScriptException();

    Exception* Get() const;

private:
    Exception** cell;
};

// A new exception of the named class, built by its constructor without arguments when it has one, with its
// message set; null when the class is missing or no exception class.
Exception* ExceptionFromName(Image* image, const char* nameSpace, const char* name, const char* message);
// Throws the exception into the calling script frames; its stack trace is taken here when it has none.
[[noreturn]] void Raise(Exception* exception);
// A new exception of class T with its message and the exception that caused it.
template <class T>
T* NewException(const char* message, Exception* innerException = nullptr)
{
    T* exception = New<T>();
    exception->m_message = StringNew(message);
    exception->m_innerException = innerException;
    return exception;
}
// Raises a new exception of the core library class T with the message.
template <class T>
[[noreturn]] void Raise(const char* message, Exception* innerException = nullptr)
{
    Raise(NewException<T>(message, innerException));
}
// The reference itself; raises NullReferenceException when it is null (script code's implicit check).
template <class T>
T* NullCheck(T* reference)
{
    if (!reference)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    return reference;
}

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Exception)
RAVLEX_DECLARE_CLASS(ravlex::SystemException)
RAVLEX_DECLARE_CLASS(ravlex::NullReferenceException)
RAVLEX_DECLARE_CLASS(ravlex::InvalidCastException)
RAVLEX_DECLARE_CLASS(ravlex::ArgumentException)
RAVLEX_DECLARE_CLASS(ravlex::ArgumentNullException)
RAVLEX_DECLARE_CLASS(ravlex::ArgumentOutOfRangeException)
RAVLEX_DECLARE_CLASS(ravlex::InvalidOperationException)
RAVLEX_DECLARE_CLASS(ravlex::IndexOutOfRangeException)
RAVLEX_DECLARE_CLASS(ravlex::FormatException)
RAVLEX_DECLARE_CLASS(ravlex::OverflowException)
RAVLEX_DECLARE_CLASS(ravlex::NotSupportedException)
RAVLEX_DECLARE_CLASS(ravlex::NotImplementedException)
RAVLEX_DECLARE_CLASS(ravlex::KeyNotFoundException)
RAVLEX_DECLARE_CLASS(ravlex::DivideByZeroException)
RAVLEX_DECLARE_CLASS(ravlex::SecurityException)
RAVLEX_DECLARE_CLASS(ravlex::ArrayTypeMismatchException)
RAVLEX_DECLARE_CLASS(ravlex::OutOfMemoryException)
RAVLEX_DECLARE_CLASS(ravlex::SerializationException)
RAVLEX_DECLARE_CLASS(ravlex::MemberAccessException)
RAVLEX_DECLARE_CLASS(ravlex::MissingMemberException)
RAVLEX_DECLARE_CLASS(ravlex::MissingMethodException)
RAVLEX_DECLARE_CLASS(ravlex::FieldAccessException)
