// TextTag: a text the scene stores on an object for others to read; SceneMarker and SceneMarkerB only mark objects.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace game {

struct TextTag : TavixEngine::MonoBehaviour {
    // The tag's default text.
    TextTag();
    RAVLEX_STAMP_CONSTRUCTOR(TextTag, TavixEngine::MonoBehaviour)

    ravlex::String* text = nullptr;
};

struct SceneMarker : TavixEngine::MonoBehaviour {
    SceneMarker() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SceneMarker, TavixEngine::MonoBehaviour)
};

struct SceneMarkerB : TavixEngine::MonoBehaviour {
    SceneMarkerB() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SceneMarkerB, TavixEngine::MonoBehaviour)
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::TextTag)
RAVLEX_DECLARE_CLASS(game::SceneMarker)
RAVLEX_DECLARE_CLASS(game::SceneMarkerB)
