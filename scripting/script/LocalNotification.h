// LocalNotification: a notification the game schedules on the device; a native-handle object over the engine's
// notification holder (m_Ptr), made by the constructor and freed by the finalizer.
#pragma once

#include "kits/ravlex/Object.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

#include <cstdint>

namespace TavixEngine {

struct LocalNotification : ravlex::Object {
    void* m_Ptr = nullptr;  // the engine's holder; null once destroyed or for an object made without constructor

    // Ticks of 2001-01-01 00:00:00 UTC, the platform's reference date; set by the static constructor.
    static int64_t m_NSReferenceDateTicks;
    static void StaticConstructor();

    // The object base constructor, then InitWrapper.
    LocalNotification();
    // Objects the engine makes without constructor get their vtable from a stamp, which makes no holder.
    RAVLEX_STAMP_CONSTRUCTOR(LocalNotification, ravlex::Object)

    // Ticks: reference ticks + fire-date seconds x 10,000,000, cut to an integer; the kind is unspecified.
    ravlex::DateTime GetFireDateTime();
    // The date in universal time first, so local and universal dates schedule the same instant.
    void SetFireDateTime(ravlex::DateTime date);
    double GetFireDate();
    void SetFireDate(double secondsSinceReferenceDate);
    ravlex::String* get_alertBody();
    void set_alertBody(ravlex::String* text);
    void set_hasAction(bool hasAction);
    void set_applicationIconBadgeNumber(int32_t number);
    int32_t get_applicationIconBadgeNumber();
    void InitWrapper();
    void Destroy();
    void Finalize();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::LocalNotification)
