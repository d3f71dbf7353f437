// SiblingForwarder: passes a request on to the toolkit sprite on its object, which builds its mesh again.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct sp2dBaseSprite;

struct SiblingForwarder : TavixEngine::MonoBehaviour {
    SiblingForwarder() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SiblingForwarder, TavixEngine::MonoBehaviour)

    sp2dBaseSprite* sprite = nullptr;  // cached at start; null when the object has none

    void Start();
    // The sprite's BuildMesh; NullReferenceException without a sprite.
    void Forward();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SiblingForwarder)
