// ConsumableShopItem: the shop entry of the one consumable bought a unit at a time. It shows the units owned
// against the units that may be held, the next unit's price (or the full text at capacity) and its buy button, and
// buys one unit through the item catalogue. Every refresh reads the managers, the items document, the preferences
// and the session's mode flag again, so the entry always follows the stored values.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct ItemCatalog;
struct JsonValueNode;
struct PrefsStore;

struct ConsumableShopItem : TavixEngine::MonoBehaviour {
    ConsumableShopItem() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ConsumableShopItem, TavixEngine::MonoBehaviour)

    // The price text's width; a longer price is shown whole.
    static constexpr int32_t kPriceDigits = 4;

    ItemCatalog* catalog = nullptr;  // fetched on every refresh
    PrefsStore* prefs = nullptr;     // fetched on every refresh
    JsonValueNode* config = nullptr; // the items document, parsed on every refresh
    bool buyEnabled = true;          // while false the buy handler does nothing

    // The catalogue's purchase notice is heard from start-up to destruction: the event hub forgets its names once
    // a level has loaded, after the level's Awake and OnEnable messages, so a registration made there would be gone.
    void Start() { Subscribe(); }
    void OnDestroy() { Unsubscribe(); }
    void Subscribe();
    void Unsubscribe();
    void Refresh();
    // The buy button's message.
    void Buy();
    void SetBuyEnabled(bool flag) { buyEnabled = flag; }
    static ravlex::String* PadNumber(ravlex::String* text, int32_t width);
    // The engine message with nothing to do.
    void Awake() {}

    static void RefreshOnEvent(ravlex::Object* target);
};

// The session's mode flag (an online match): a boolean, or the invalid-cast error for a value of another type. A
// store that never got the key (a screen reached without the menu) counts as false.
bool SessionModeFlag();

} // namespace game

RAVLEX_DECLARE_CLASS(game::ConsumableShopItem)
