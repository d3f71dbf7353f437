// LevelSummaryScreen: the saved level number against the number of configured levels, and the way back to the menu.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct LevelProgress;

struct LevelSummaryScreen : TavixEngine::MonoBehaviour {
    LevelSummaryScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(LevelSummaryScreen, TavixEngine::MonoBehaviour)

    LevelProgress* levelProgress = nullptr;  // found at start-up on the scene's level progress object

    // The loading overlay hidden, the two texts filled (the level progress loaded for its count), the navigation
    // event begun.
    void Start();
    // The menu loaded, then the click.
    void GoToMenu();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::LevelSummaryScreen)
