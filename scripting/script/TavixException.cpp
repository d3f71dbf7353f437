// TavixException: its constructors and registration in the engine's managed library.
#include "scripting/script/TavixException.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/SerializationInfo.h"

namespace TavixEngine {

namespace {
// Builds the engine's script exception on top of the class library's and registers it as a
// serializable class. The constructors that start a fresh exception set the result code
// themselves, while the deserializing one leaves that field to its base.
constexpr const char* kDefaultMessage = "An exception was raised by the engine.";
} // namespace

TavixException::TavixException()
    : ravlex::Exception(ravlex::StringNew(kDefaultMessage))
{
    // The body runs after the base constructor, so this value replaces whatever result code the
    // base left behind.
    m_HResult = kResultCode;
}

TavixException::TavixException(ravlex::String* message)
    : ravlex::Exception(message)
{
    m_HResult = kResultCode;
}

TavixException::TavixException(ravlex::String* message, ravlex::Exception* innerException)
    : ravlex::Exception(message, innerException)
{
    m_HResult = kResultCode;
}

TavixException::TavixException(ravlex::SerializationInfo* info, ravlex::StreamingContext context)
    : ravlex::Exception(info, context)
{
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::TavixException, "TavixEngine.dll", "TavixEngine", "TavixException")
{
    b.Parent<ravlex::Exception>().Flags(ravlex::TypeAttributes::Serializable);
    b.Constructor<ravlex::String*>();
    b.Constructor<ravlex::String*, ravlex::Exception*>();
    // Family is protected access, the usual form for a deserializing constructor.
    b.Constructor<ravlex::SerializationInfo*, ravlex::StreamingContext>(ravlex::MethodAttributes::Family);
}
