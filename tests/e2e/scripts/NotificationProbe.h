// NotificationProbe: a test script component that schedules local notifications from the script clock and logs,
// frame by frame, the date and what the device handed the game, one "Notifications: ..." line each.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct NotificationProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;

    // Frame 1: 20 frames a second; the schedule as found; when it is empty, three notifications at +2 s, +100 s and +1000 s from
    // DateTime.UtcNow, and the schedule again. Every frame: the date and each received notification, after which
    // the received lists are cleared.
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::NotificationProbe)
