// RemoteNotification: one remote notification the device received; a native-handle object over a copy of the
// engine's record (m_Ptr), made by the engine and freed by the finalizer.
#pragma once

#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/Object.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

struct RemoteNotification : ravlex::Object {
    void* m_Ptr = nullptr;  // the engine's record; null for an object script code made

    ravlex::String* get_alertBody();
    bool get_hasAction();
    int32_t get_applicationIconBadgeNumber();
    ravlex::String* get_soundName();
    // The payload's keys other than "aps" with their values as script values (text, Int64, Double, Boolean,
    // byte[], DateTime, object[], Hashtable); null when there are none. A new table on every call.
    ravlex::Hashtable* get_userInfo();
    void Destroy();
    void Finalize();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::RemoteNotification)
