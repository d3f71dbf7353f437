// BusyOverlay: the overlay shown while a backend call runs, with two icons found by name of which one is drawn: the
// first while a profile is saved, the second otherwise. An icon shows or hides through its renderer, so its object
// stays active.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct BusyOverlay : TavixEngine::MonoBehaviour {
    BusyOverlay() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BusyOverlay, TavixEngine::MonoBehaviour)

    // The first icon drawn, then the second hidden; the overlay's activation is left as it is. A missing icon or
    // renderer raises a null reference after the icons switched before it.
    static void ShowFirstIcon();
    // The overlay's object activated, then the first icon hidden and the second drawn.
    void ShowSecondIcon();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BusyOverlay)
