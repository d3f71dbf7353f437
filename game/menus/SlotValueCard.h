// SlotValueCard: one card of the lobby's selection panel, one slot value name in one kind. It shows the value's
// title, icon, cost and how many more roster entries may hold it, in one of its looks (the slot's current value,
// affordable, too dear, used up, not yet unlocked), and a tap puts the value into the slot being edited.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct JsonValueNode;
struct LoadoutBudget;
struct PlayerProfileData;

// What a card shows, worked out again on every rebuild from the items document and the lobby's profile.
struct SlotValueCardInfo : ravlex::Object {
    SlotValueCardInfo();
    RAVLEX_STAMP_CONSTRUCTOR(SlotValueCardInfo, ravlex::Object)

    ravlex::String* displayName = nullptr; // the no-value name while the player's level has no such entry
    int32_t kindId = 0;
    int32_t cost = 0;
    int32_t limit = 0;       // how many roster entries may hold the value in this kind at once
    int32_t usedCount = 0;   // how many hold it now
    int32_t unlockLevel = 0; // the first level (1-based) that offers it; 99 for none
};

struct SlotValueCard : TavixEngine::MonoBehaviour {
    SlotValueCard();
    RAVLEX_STAMP_CONSTRUCTOR(SlotValueCard, TavixEngine::MonoBehaviour)

    JsonValueNode* itemConfig = nullptr;
    TavixEngine::GameObject* frameNormal = nullptr;
    TavixEngine::GameObject* frameCurrent = nullptr;
    TavixEngine::GameObject* remainingText = nullptr;
    TavixEngine::GameObject* costText = nullptr;
    TavixEngine::GameObject* infoButton = nullptr;
    TavixEngine::GameObject* lockedMarkA = nullptr;
    TavixEngine::GameObject* lockedMarkB = nullptr;
    TavixEngine::GameObject* usedUpMark = nullptr;
    TavixEngine::GameObject* kindMark0 = nullptr;
    TavixEngine::GameObject* kindMark1 = nullptr;
    TavixEngine::GameObject* kindMark2 = nullptr;
    TavixEngine::GameObject* extraMark = nullptr;
    TavixEngine::GameObject* currentGlowA = nullptr;
    TavixEngine::GameObject* chooseButton = nullptr;
    TavixEngine::GameObject* currentGlowB = nullptr;
    TavixEngine::GameObject* tooDearOverlay = nullptr;
    TavixEngine::GameObject* affordableLook = nullptr;
    TavixEngine::GameObject* tooDearLook = nullptr;
    TavixEngine::GameObject* nameText = nullptr;
    LoadoutBudget* pointsPool = nullptr;
    bool canChoose = true;
    ravlex::String* valueName = nullptr;
    int32_t kind = 0; // the card's column, 0 to 2
    SlotValueCardInfo* info = nullptr;

    // Runs when the card is instantiated, before the panel fills it.
    void Awake();
    void Setup(ravlex::String* name, int32_t column);
    void Rebuild();
    SlotValueCardInfo* BuildInfo(ravlex::String* name, int32_t column);
    int32_t FindUnlockLevel(ravlex::String* name, int32_t column);
    void Refresh();
    // The card's tap.
    void Choose();

    // The value's title, and its icon's sprite name; empty texts for a name of no value.
    static ravlex::String* TitleOf(ravlex::String* name);
    // BuildInfo and FindUnlockLevel over a parsed items document and a profile.
    static SlotValueCardInfo* BuildInfoFrom(JsonValueNode* config, PlayerProfileData* profile, ravlex::String* name,
                                            int32_t column);
    static int32_t FindUnlockLevelIn(JsonValueNode* config, ravlex::String* name, int32_t column);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SlotValueCardInfo)
RAVLEX_DECLARE_CLASS(game::SlotValueCard)
