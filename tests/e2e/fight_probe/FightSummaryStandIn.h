// FightSummaryStandIn: the fight summary (analytics event type 2) the game flow begins when it wakes, begun here with
// the flow's three starting values for a fixture while the flow's own waits to be built, and logged on call:
//
//   FightSummaryStandIn: pause_millis <float> continues <int> end_reason <text or absent>
//
// (the registry's property names, numbers in round-trip form), so a plan can read what the panels added to it.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct FightSummaryStandIn : TavixEngine::MonoBehaviour {
    FightSummaryStandIn() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightSummaryStandIn, TavixEngine::MonoBehaviour)

    void Awake();
    void Log();
    // The summary as it stands when the fight scene goes.
    void OnDestroy();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::FightSummaryStandIn)
