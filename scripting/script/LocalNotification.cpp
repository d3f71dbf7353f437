// LocalNotification: the date-time form of the fire date on the script side; everything else forwards to the engine.
#include "scripting/script/LocalNotification.h"

#include "scripting/script/NotificationsBindings.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

namespace {
// Passes a notification's properties to the engine through the wrappers generated here, with the
// managed object as first argument. The fire date crosses as seconds from a reference date, so the
// date-time pair only converts and then goes through GetFireDate and SetFireDate. Both conversions
// take the reference ticks from ReferenceTicks, which runs the class constructor first. The
// constructor calls InitWrapper, and the finalizer ends the object's life through Destroy.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_NOTIFICATIONS_PLATFORM_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_RECEIVED_NOTIFICATIONS_CALLS)

constexpr double kTicksPerSecond = 10000000.0;

int64_t ReferenceTicks()
{
    // Reading a C++ static does not by itself start the managed class constructor. Without this
    // call the first conversion could use 0 as the reference.
    ravlex::RunClassConstructor(ravlex::ClassOf<LocalNotification>());
    return LocalNotification::m_NSReferenceDateTicks;
}
} // namespace

int64_t LocalNotification::m_NSReferenceDateTicks = 0;

void LocalNotification::StaticConstructor()
{
    // Gives 631,139,040,000,000,000 ticks, counted from the start of year 1.
    m_NSReferenceDateTicks = ravlex::DateTime::FromParts(2001, 1, 1, 0, 0, 0, 0, ravlex::DateTimeKind::Utc).Ticks();
}

LocalNotification::LocalNotification()
{
    InitWrapper();
}

ravlex::DateTime LocalNotification::GetFireDateTime()
{
    // The seconds are scaled as a double and the addition is done in integers: 1.5 s adds
    // 15,000,000 ticks. A negative fire date gives a moment before the reference.
    const int64_t ticks = ReferenceTicks() + static_cast<int64_t>(GetFireDate() * kTicksPerSecond);
    return ravlex::DateTime::FromTicks(ticks, ravlex::DateTimeKind::Unspecified);
}

void LocalNotification::SetFireDateTime(ravlex::DateTime date)
{
    // Ticks carry no time zone, so the conversion must come before the subtraction.
    const int64_t universalTicks = date.ToUniversalTime().Ticks();
    // Subtracting as integers first keeps the double small. Full tick counts near 6.3e17 are
    // beyond 2^53, where a double no longer holds every integer.
    SetFireDate(static_cast<double>(universalTicks - ReferenceTicks()) / kTicksPerSecond);
}

double LocalNotification::GetFireDate()
{
    return LocalNotification_GetFireDate(this);
}

void LocalNotification::SetFireDate(double secondsSinceReferenceDate)
{
    LocalNotification_SetFireDate(this, secondsSinceReferenceDate);
}

ravlex::String* LocalNotification::get_alertBody()
{
    return LocalNotification_get_alertBody(this);
}

void LocalNotification::set_alertBody(ravlex::String* text)
{
    LocalNotification_set_alertBody(this, text);
}

void LocalNotification::set_hasAction(bool hasAction)
{
    LocalNotification_set_hasAction(this, hasAction);
}

void LocalNotification::set_applicationIconBadgeNumber(int32_t number)
{
    LocalNotification_set_applicationIconBadgeNumber(this, number);
}

int32_t LocalNotification::get_applicationIconBadgeNumber()
{
    return LocalNotification_get_applicationIconBadgeNumber(this);
}

void LocalNotification::InitWrapper()
{
    LocalNotification_InitWrapper(this);
}

void LocalNotification::Destroy()
{
    LocalNotification_Destroy(this);
}

void LocalNotification::Finalize()
{
    // The base finalizer would run before a raise from Destroy goes on; System.Object has none, so nothing is
    // left undone when Destroy raises.
    Destroy();
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::LocalNotification, "TavixEngine.dll", "TavixEngine", "LocalNotification")
{
    using TavixEngine::LocalNotification;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    b.StaticField("m_NSReferenceDateTicks", &LocalNotification::m_NSReferenceDateTicks, ravlex::FieldAttributes::Private);
    // ReferenceTicks relies on this registration to have the field filled.
    b.StaticConstructor(&LocalNotification::StaticConstructor);
    RAVLEX_METHODS(GetFireDateTime, SetFireDateTime, GetFireDate, SetFireDate, get_alertBody, set_alertBody,
                   set_hasAction, set_applicationIconBadgeNumber, get_applicationIconBadgeNumber);
    b.Method("InitWrapper", &LocalNotification::InitWrapper, ravlex::MethodAttributes::Private);
    b.Method("Destroy", &LocalNotification::Destroy, ravlex::MethodAttributes::Private);
    b.VirtualMethod("Finalize", &LocalNotification::Finalize, ravlex::MethodAttributes::Family);
}

// The engine reads the holder right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::LocalNotification, m_Ptr, 16)
