// GearCard: a selectable card for one item, in one of two modes named by text: a gear item of the upgrade screen
// (two sprites, a lock look, a selection frame; a touch announces the item so the screen shows its details) or a
// boost (one sprite, a lock look, a check mark as selection). Other code asks the card of a named item to select
// itself through a request event; deselecting the others is the screen's work.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace game {

struct GearCard : TavixEngine::MonoBehaviour {
    GearCard() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GearCard, TavixEngine::MonoBehaviour)

    ravlex::String* itemName = nullptr;
    ravlex::String* mode = nullptr;  // the gear mode or the boost mode
    bool selected = false;
    bool locked = false;

    // The select requests are heard while the card is active.
    void OnEnable() { Subscribe(); }
    void OnDisable() { Unsubscribe(); }
    void Subscribe();
    void Unsubscribe();
    void Setup(ravlex::String* cardMode, ravlex::String* item, bool isLocked, bool isSelected);
    void Select();
    void Deselect();
    // The card's touch message.
    void OnTap();
    void OnSelectRequest(ravlex::String* item);
    // The engine message with nothing to do.
    void Start() {}

    static void SelectRequestOnEvent(ravlex::Object* target, ravlex::String* item);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::GearCard)
