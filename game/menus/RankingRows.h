// The ranking panels' rows: a standings row (name, value and the change in its up or down look), a rivals row
// (name, values, change, three item icons and a challenge button that starts a fight against that player), a tier
// row of the ladder (the player's own tier in its medal look) and the item icon set of six icons, one shown.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;

struct ItemIconSet : TavixEngine::MonoBehaviour {
    ItemIconSet() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ItemIconSet, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* icon1 = nullptr;
    TavixEngine::GameObject* icon2 = nullptr;
    TavixEngine::GameObject* icon3 = nullptr;
    TavixEngine::GameObject* icon4 = nullptr;
    TavixEngine::GameObject* icon5 = nullptr;
    TavixEngine::GameObject* icon6 = nullptr;

    void Awake() { HideAll(); }
    void HideAll();
    // The icon of the kind, the first matching rule; an unknown kind shows icon4. Other icons are left as they are.
    void ShowByKind(ravlex::String* kind);
    // All hidden, then the icon of the index 0 to 4; any other index leaves all hidden.
    void ShowByIndex(int32_t index);
};

struct StandingRow : TavixEngine::MonoBehaviour {
    StandingRow() = default;
    RAVLEX_STAMP_CONSTRUCTOR(StandingRow, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* nameText = nullptr;
    TavixEngine::GameObject* valueText = nullptr;
    TavixEngine::GameObject* upLook = nullptr;    // shown for a positive change
    TavixEngine::GameObject* downLook = nullptr;  // shown otherwise
    TavixEngine::GameObject* downText = nullptr;  // the change when not positive
    TavixEngine::GameObject* upText = nullptr;    // the change when positive

    void Setup(bool positive, ravlex::String* name, int64_t valueA, int64_t change);
    // Every double quote at either end removed.
    static ravlex::String* StripQuotes(ravlex::String* text);
};

struct RivalRow : TavixEngine::MonoBehaviour {
    RivalRow() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RivalRow, TavixEngine::MonoBehaviour)

    // The icons sit this far right of the anchor, this far apart.
    static constexpr float kIconOffsetX = 20.0f;
    static constexpr float kIconSpacingX = 45.0f;

    TavixEngine::GameObject* valueText = nullptr;
    TavixEngine::GameObject* nameText = nullptr;
    TavixEngine::GameObject* challengeButton = nullptr;   // active only while a challenge is possible
    TavixEngine::GameObject* challengeGroup = nullptr;    // active only while a challenge is possible
    TavixEngine::GameObject* noChallengeGroupA = nullptr; // active while none is
    TavixEngine::GameObject* changeText = nullptr;
    TavixEngine::GameObject* noChallengeGroupB = nullptr; // active while none is
    TavixEngine::GameObject* valueCText = nullptr;
    TavixEngine::GameObject* iconAnchor = nullptr;        // parent and reference of the three icons
    TavixEngine::GameObject* iconPrefab = nullptr;        // carries an ItemIconSet
    ravlex::String* targetId = nullptr;                   // kept for the challenge

    // Only a player with a negative change, without the flag and with a target id can be challenged. A kind that
    // is null (an entry with fewer than three kinds) places no icon.
    void Setup(bool nonNegative, ravlex::String* name, int64_t valueA, int64_t change, int64_t valueC,
               ravlex::String* kind0, ravlex::String* kind1, ravlex::String* kind2, bool flag,
               ravlex::String* target);
    // The mode flag, the premium balance synchronised, then the match against targetId whatever the sync answered.
    void Challenge();
    static void OnBalanceSynced(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void OnMatchReceived(ravlex::Object* target, int32_t status, BackendReply* reply);
};

struct LeagueTierRow : TavixEngine::MonoBehaviour {
    LeagueTierRow() = default;
    RAVLEX_STAMP_CONSTRUCTOR(LeagueTierRow, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* labelText = nullptr;
    TavixEngine::GameObject* nameText = nullptr;
    TavixEngine::GameObject* ownHideA = nullptr;
    TavixEngine::GameObject* lookA = nullptr;
    TavixEngine::GameObject* ownLookA1 = nullptr;
    TavixEngine::GameObject* medal2A = nullptr;
    TavixEngine::GameObject* positionText = nullptr;
    TavixEngine::GameObject* ownLookA2 = nullptr;
    TavixEngine::GameObject* ownLookA3 = nullptr;
    TavixEngine::GameObject* valueText = nullptr;
    TavixEngine::GameObject* medal3A = nullptr;
    TavixEngine::GameObject* medal1A = nullptr;
    TavixEngine::GameObject* medalOtherA = nullptr;
    TavixEngine::GameObject* ownLookA4 = nullptr;
    TavixEngine::GameObject* lookB = nullptr;
    TavixEngine::GameObject* medal1B = nullptr;
    TavixEngine::GameObject* medal2B = nullptr;
    TavixEngine::GameObject* medal3B = nullptr;
    TavixEngine::GameObject* medalOtherB = nullptr;
    TavixEngine::GameObject* ownLookB1 = nullptr;
    TavixEngine::GameObject* ownLookB2 = nullptr;
    TavixEngine::GameObject* ownLookB3 = nullptr;
    TavixEngine::GameObject* ownLookB4 = nullptr;
    TavixEngine::GameObject* ownHideB = nullptr;

    // standingsMode picks the A looks, else the B looks; the own tier shows the player's position and value.
    void Setup(bool standingsMode, ravlex::String* name, bool own, int64_t position);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ItemIconSet)
RAVLEX_DECLARE_CLASS(game::StandingRow)
RAVLEX_DECLARE_CLASS(game::RivalRow)
RAVLEX_DECLARE_CLASS(game::LeagueTierRow)
