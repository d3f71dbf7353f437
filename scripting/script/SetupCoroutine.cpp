// SetupCoroutine: the argument array and binding flags of the two calls by name.
#include "scripting/script/SetupCoroutine.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/TypeInvoke.h"

namespace TavixEngine {

namespace {

using ravlex::BindingFlags;
// Calls a script method by name through reflection, wrapping the single argument in an array for
// the binder. Both entry points null-check their first parameter, build the array and end in
// TypeInvokeMember; they differ in the binding flags and the target object. InvokeMethod 0x100,
// Public 0x10, NonPublic 0x20 and Instance 0x4 add up to 0x134, while Static 0x8 in place of
// Instance gives 0x138.
constexpr int32_t kInstanceMemberFlags = static_cast<int32_t>(BindingFlags::InvokeMethod | BindingFlags::Public |
                                                              BindingFlags::NonPublic | BindingFlags::Instance); // 0x134
constexpr int32_t kStaticMemberFlags = static_cast<int32_t>(BindingFlags::InvokeMethod | BindingFlags::Public |
                                                            BindingFlags::NonPublic | BindingFlags::Static); // 0x138
// Stops the build if the flag values drift from the numbers .NET uses.
static_assert(kInstanceMemberFlags == 0x134 && kStaticMemberFlags == 0x138);

// No argument array at all for a null argument: only a method without parameters matches then.
ravlex::Array* ArgumentsOf(ravlex::Object* argument)
{
    if (argument == nullptr)
        return nullptr;
    ravlex::ArrayOf<ravlex::Object*>* arguments = ravlex::NewArray<ravlex::Object*>(1);
    arguments->Elements()[0] = argument;
    return arguments;
}

} // namespace

ravlex::Object* SetupCoroutine::InvokeMember(ravlex::Object* behaviour, ravlex::String* name, ravlex::Object* argument)
{
    // Checked first, because the class is read from this object below.
    ravlex::NullCheck(behaviour);
    ravlex::Array* arguments = ArgumentsOf(argument);
    // The lookup uses the object's own class, not a fixed base.
    return ravlex::TypeInvokeMember(behaviour->GetClass(), name, kInstanceMemberFlags, behaviour, arguments);
}

ravlex::Object* SetupCoroutine::InvokeStatic(ravlex::SystemType* klass, ravlex::String* name, ravlex::Object* argument)
{
    ravlex::NullCheck(klass);
    ravlex::Array* arguments = ArgumentsOf(argument);
    // A static method has no target, hence the null.
    return ravlex::TypeInvokeMember(ravlex::ClassFromSystemType(klass), name, kStaticMemberFlags, nullptr, arguments);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::SetupCoroutine, "TavixEngine.dll", "TavixEngine", "SetupCoroutine")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_METHODS(InvokeMember, InvokeStatic);
}
