// iPhone, iPhoneSettings: static members forwarding to the engine through the bindings tables.
#include "scripting/script/iPhone.h"

#include "scripting/script/NotificationsBindings.h"
#include "scripting/script/iPhoneBindings.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

namespace {
// Static script methods that pass straight through to engine calls, with no state or checks of
// their own. The wrappers generated here from the two bindings tables do the calling, and the
// class definitions at the end make the methods known to the runtime.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_IPHONE_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_NOTIFICATIONS_PLATFORM_CALLS)
} // namespace

void iPhone::SetNoBackupFlag(ravlex::String* path)
{
    iPhone_SetNoBackupFlag(path);
}

int32_t iPhoneSettings::get_generation()
{
    return iPhoneSettings_get_generation();
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::iPhone, "TavixEngine.dll", "TavixEngine", "iPhone")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_METHODS(SetNoBackupFlag);
}

RAVLEX_DEFINE_CLASS(TavixEngine::iPhoneSettings, "TavixEngine.dll", "TavixEngine", "iPhoneSettings")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    // Registered under its accessor name, the .NET form of a property getter.
    RAVLEX_METHODS(get_generation);
}
