// PrefsProbe: the preferences store and the loadout points budget in the player. It starts the services and loads the
// progress tree (a first start, or a stored tree merged with new default keys), logging the tree; a tap on the
// screen's left third resets the progress, one on its middle third buys items through the catalogue, one on its
// right third builds a profile of three entries and edits it through the budget, every announcement of the hub
// logged as a "Prefs: ..." line.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct PrefsProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;
    int32_t m_RegenReadFrame = -1;  // the frame the regenerating value is read again, once set

    void Start();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::PrefsProbe)
