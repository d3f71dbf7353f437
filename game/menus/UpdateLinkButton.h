// UpdateLinkButton: the update overlay's button to the game's store page; the updater records the visit first.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct UpdateLinkButton : TavixEngine::MonoBehaviour {
    UpdateLinkButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(UpdateLinkButton, TavixEngine::MonoBehaviour)

    void Start() {}
    void Update() {}
    // The button's tap message.
    void OnTap();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::UpdateLinkButton)
