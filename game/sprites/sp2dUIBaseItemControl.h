// sp2dUIBaseItemControl: the base of the components that listen to one UI item, with the activation helpers the
// widgets share.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct sp2dUIItem;

struct sp2dUIBaseItemControl : TavixEngine::MonoBehaviour {
    sp2dUIBaseItemControl() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIBaseItemControl, TavixEngine::MonoBehaviour)

    sp2dUIItem* item = nullptr;  // the item whose events this control follows

    // A missing object raises the null reference.
    static void SetObjectActive(TavixEngine::GameObject* object, bool active);
    static void SetObjectActiveIfPresent(TavixEngine::GameObject* object, bool active);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIBaseItemControl)
