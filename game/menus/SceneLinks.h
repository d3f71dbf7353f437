// SceneLinkLoader and SceneLinkButton: one-operation components that load one fixed scene as the only scene, the
// loader from the settings' link to its pause form, the button back to the settings with a click.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct SceneLinkLoader : TavixEngine::MonoBehaviour {
    SceneLinkLoader() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SceneLinkLoader, TavixEngine::MonoBehaviour)

    void Start() {}
    void LoadLinkedScene();
};

struct SceneLinkButton : TavixEngine::MonoBehaviour {
    SceneLinkButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SceneLinkButton, TavixEngine::MonoBehaviour)

    void Start() {}
    // The settings loaded, then the click.
    void Go();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SceneLinkLoader)
RAVLEX_DECLARE_CLASS(game::SceneLinkButton)
