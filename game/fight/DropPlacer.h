// DropPlacer: the behaviour on a pickup of kind 8 that gives it a kind drawn by weight and drops it from above.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct WeightedChooser;

struct DropPlacer : TavixEngine::MonoBehaviour {
    DropPlacer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(DropPlacer, TavixEngine::MonoBehaviour)

    WeightedChooser* chooser = nullptr;  // built by Place
    // The weights of pickup categories 0 to 6.
    float weight0 = 0.4f;
    float weight1 = 0.1f;
    float weight2 = 0.1f;
    float weight3 = 0.1f;
    float weight4 = 0.1f;
    float weight5 = 0.1f;
    float weight6 = 0.1f;

    // Despawns the pickup, its kind left at 8, for a draw of no category.
    void Place();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::DropPlacer)
