// SpawnValueCarrier: one float and one integer the fight controller sets on an object it spawns and reads back later.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct SpawnValueCarrier : TavixEngine::MonoBehaviour {
    SpawnValueCarrier() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SpawnValueCarrier, TavixEngine::MonoBehaviour)

    float floatValue = 0;
    int32_t intValue = 0;

    void SetFloatValue(float value) { floatValue = value; }
    float GetFloatValue() { return floatValue; }
    void SetIntValue(int32_t value) { intValue = value; }
    int32_t GetIntValue() { return intValue; }
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SpawnValueCarrier)
