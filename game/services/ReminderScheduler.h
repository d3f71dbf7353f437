// ReminderScheduler: each time it starts, replaces the scheduled local notifications with one reminder two days
// ahead in the late afternoon or evening, and clears the icon's badge when earlier ones were still scheduled.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct ReminderScheduler : TavixEngine::MonoBehaviour {
    ReminderScheduler() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ReminderScheduler, TavixEngine::MonoBehaviour)

    void Start();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ReminderScheduler)
