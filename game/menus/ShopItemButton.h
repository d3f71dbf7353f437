// ShopItemButton: one button of the lobby's consumable shop. It shows the item's icon, a highlight while selected
// and, once a second, the time left of the item's running period with a mark for a long or a short time left and
// one for ending; once the period is over it removes the item's timed entry from the lobby's profile. The lobby
// asks it whether the item may be bought again (at most the threshold left).
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct Transform;
}

namespace game {

struct ShopItemButton : TavixEngine::MonoBehaviour {
    ShopItemButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ShopItemButton, TavixEngine::MonoBehaviour)

    ravlex::String* itemName = nullptr;
    bool highlighted = false;
    bool extraFlag = false;   // Setup's third argument, kept for Refresh
    double remaining = 0;     // seconds left at the last tick; negative after the end
    double endTime = 0;       // the period's end in seconds since 1970 UTC; 0 when none
    int32_t threshold = 3600; // at most this many seconds left counts as renewable
    bool selectable = true;   // while false Select does nothing
    TavixEngine::Transform* timerText = nullptr;

    // Runs on Awake, inside the instantiation, so the lobby's Setup comes after it.
    void Init();
    void Awake() { Init(); }
    void Setup(ravlex::String* name, bool isHighlighted, bool extra);
    void Refresh() { Setup(itemName, highlighted, extraFlag); }
    // The button's tap: the click plays even when the button is not selectable.
    void OnTap();
    void Select();
    void Deselect();
    ravlex::String* GetItemName() { return itemName; }
    bool CanRebuy() { return remaining <= static_cast<double>(threshold); }
    void SetSelectable(bool value) { selectable = value; }
    void StopTimer();
    // The repeated tick, found by the engine under the registry's tick method name.
    void UpdateTimer();

    static double NowSeconds();
    // Hours, minutes and seconds of the whole seconds, each at least two characters, in single precision.
    static ravlex::String* FormatDuration(double seconds);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ShopItemButton)
