// LayoutItem: an item's size and alignment, which a drag scroller reads to stack its items.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace game {

struct LayoutItem : TavixEngine::MonoBehaviour {
    // Centred by default.
    LayoutItem();
    RAVLEX_STAMP_CONSTRUCTOR(LayoutItem, TavixEngine::MonoBehaviour)

    float width = 0;   // scene units
    float height = 0;  // scene units
    ravlex::String* alignment = nullptr;  // one of the registry's alignment texts
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::LayoutItem)
