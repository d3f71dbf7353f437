// HeightIndicators: two markers that show while the player is above the upper one or below the lower one.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct HeightIndicators : TavixEngine::MonoBehaviour {
    HeightIndicators() = default;
    RAVLEX_STAMP_CONSTRUCTOR(HeightIndicators, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* player = nullptr;  // kPlayerObjectName
    TavixEngine::GameObject* upper = nullptr;
    TavixEngine::GameObject* lower = nullptr;

    void Start();
    void Update();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::HeightIndicators)
