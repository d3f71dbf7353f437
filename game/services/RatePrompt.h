// RatePrompt: the two-button question that asks the player to rate the game; the rate answer stores the rating,
// grants its reward through the catalogue and opens the rating page.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ConfirmDialog;

struct RatePrompt : TavixEngine::MonoBehaviour {
    RatePrompt() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RatePrompt, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* dialogObject = nullptr;  // the popup prefab's copy, a child of this object
    ConfirmDialog* dialog = nullptr;

    // The popup's copy under this object, destroyed on either answer, asking with rate and later.
    void Start();
    void OnRate();
    void OnLater() {}
};

}  // namespace game

RAVLEX_DECLARE_CLASS(game::RatePrompt)
