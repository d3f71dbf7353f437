// MatchIntroPopup: the popup of the loadout scene that introduces an online match's opponent (the name and the
// first item level, as the loadout screen hands them over). Its close button plays the loadout's intro and hides
// the popup.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace game {

struct MatchIntroPopup : TavixEngine::MonoBehaviour {
    MatchIntroPopup() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MatchIntroPopup, TavixEngine::MonoBehaviour)

    // The two engine messages it answers have nothing to do: the texts come from the loadout screen.
    void Start() {}
    void Update() {}
    // The name on the PlayerNameTextName text, the level text on PlayerLevelTextName.
    void SetTexts(ravlex::String* name, ravlex::String* level);
    // The close button: the loadout's intro on the UI camera object, then this popup's object inactive.
    void Close();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::MatchIntroPopup)
