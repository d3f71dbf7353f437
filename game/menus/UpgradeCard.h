// UpgradeCard: one upgradeable item on a card: its title, a row of 20 level pips (reached, buyable now, locked), the
// next level's price or the cap text, and a buy button. The card shows the player's own item (levels from the
// preferences) or a backend profile's item (levels from the profile, the cap from the profile's rank); the compact
// view swaps the price and buy controls for two other views and an animated effect whose sound is numbered.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ItemCatalog;
struct JsonValueNode;
struct PlayerProfileData;

struct UpgradeCard : TavixEngine::MonoBehaviour {
    UpgradeCard() = default;
    RAVLEX_STAMP_CONSTRUCTOR(UpgradeCard, TavixEngine::MonoBehaviour)

    static constexpr int32_t kPipCount = 20;
    // The pip row's place against the card: pip i at x + kPipOffsetBase + kPipStep i + kPipRowX, kPipRowY below.
    static constexpr int32_t kPipOffsetBase = 114;
    static constexpr int32_t kPipStep = 10;
    static constexpr int32_t kPipRowX = -283;
    static constexpr int32_t kPipRowY = -33;
    static constexpr int32_t kPriceWidth = 5;
    // Levels above this one are the top: nothing more to buy.
    static constexpr int32_t kTopLevel = 19;

    JsonValueNode* itemConfig = nullptr;          // the items document
    ItemCatalog* catalog = nullptr;
    int32_t level = 3;                            // the item's current level
    int32_t levelCap = 20;                        // the highest level that may be bought now
    float price = 0;                              // the next level's price
    ravlex::String* itemName = nullptr;
    bool showControls = false;                    // false: the compact view
    bool ownItem = false;                         // levels from the preferences (true) or from the profile
    bool buyEnabled = true;                       // while false Buy does nothing
    TavixEngine::GameObject* effectObject = nullptr;  // the animated effect with its numbered sound
    TavixEngine::GameObject* pipPrefab = nullptr;     // one level pip, children filled and open
    ravlex::ArrayOf<TavixEngine::GameObject*>* pips = nullptr;  // the current pips, 20 slots from Awake on
    PlayerProfileData* profile = nullptr;         // the profile of the last Setup
    ravlex::Dictionary<int32_t, int32_t>* pipOffsets = nullptr;  // pip index to its x offset

    void Awake();
    void Setup(ravlex::String* item, bool controls, bool own, PlayerProfileData* shownProfile);
    void SetupWithoutProfile(ravlex::String* item, bool controls, bool own);
    void Refresh();
    // The buy button's message.
    void Buy();
    void ShowBuyFailed();
    void SetBuyEnabled(bool flag) { buyEnabled = flag; }
    void PlayEffectDelayed(int32_t number, float delaySeconds);
    // Reached by its name through the delayed invoke.
    void PlayEffect();
    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);
    // The engine messages with nothing to do.
    void Start() {}
    void Update() {}

    static void RefreshOnCallback(ravlex::Object* target);
    static void ShowBuyFailedOnCallback(ravlex::Object* target);
};

// Plays the reveal sound of its number at its parent; its clip's event calls it by name.
struct NumberedSoundPlayer : TavixEngine::MonoBehaviour {
    NumberedSoundPlayer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(NumberedSoundPlayer, TavixEngine::MonoBehaviour)

    int32_t number = 1;

    void SetNumber(int32_t value) { number = value; }
    void PlayNumberedSound();
    void Start() {}
    void Update() {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::UpgradeCard)
RAVLEX_DECLARE_CLASS(game::NumberedSoundPlayer)
