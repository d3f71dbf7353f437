// RemoteNotification: the members forward to the engine's record through the bindings table.
#include "scripting/script/RemoteNotification.h"

#include "scripting/script/NotificationsBindings.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_RECEIVED_NOTIFICATIONS_CALLS)
} // namespace

ravlex::String* RemoteNotification::get_alertBody()
{
    return RemoteNotification_get_alertBody(this);
}

bool RemoteNotification::get_hasAction()
{
    return RemoteNotification_get_hasAction(this);
}

int32_t RemoteNotification::get_applicationIconBadgeNumber()
{
    return RemoteNotification_get_applicationIconBadgeNumber(this);
}

ravlex::String* RemoteNotification::get_soundName()
{
    return RemoteNotification_get_soundName(this);
}

ravlex::Hashtable* RemoteNotification::get_userInfo()
{
    return static_cast<ravlex::Hashtable*>(RemoteNotification_get_userInfo(this));
}

void RemoteNotification::Destroy()
{
    RemoteNotification_Destroy(this);
}

void RemoteNotification::Finalize()
{
    // No base class has a finalizer of its own, so an exception raised here leaves nothing undone.
    Destroy();
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::RemoteNotification, "TavixEngine.dll", "TavixEngine", "RemoteNotification")
{
    using TavixEngine::RemoteNotification;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    RAVLEX_METHODS(get_alertBody, get_hasAction, get_applicationIconBadgeNumber, get_soundName, get_userInfo);
    b.Method("Destroy", &RemoteNotification::Destroy, ravlex::MethodAttributes::Private);
    b.VirtualMethod("Finalize", &RemoteNotification::Finalize, ravlex::MethodAttributes::Family);
}

// The engine reads the record right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::RemoteNotification, m_Ptr, 16)
