// FlowResultRecord: what the game-flow manager fills during a fight: the object it concerns, a number and three
// counters.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace game {

struct FlowResultRecord : ravlex::Object {
    ravlex::Object* subject = nullptr;
    int32_t number = 0;
    ravlex::List<int32_t>* counters = nullptr;  // three entries, each 0 at first

    FlowResultRecord();
    RAVLEX_STAMP_CONSTRUCTOR(FlowResultRecord, ravlex::Object)

    static constexpr int32_t kCounterCount = 3;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FlowResultRecord)
