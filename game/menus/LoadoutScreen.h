// LoadoutScreen: the controller of the loadout scene, the last screen before a fight, on its UI camera object. On
// entry it spends the boost slots left from an earlier fight, builds the gear row (one tile per gear item, one
// selected) and the boost row (one tile per boost, bought with the buy button), shows the consumable's shop entry,
// the best score and the header, counts the visit and begins the analytics of the fight start. The fight button
// loads the fight and sends the chosen loadout (one record per chosen item) with the fight-start event. Entered for
// an online match it shows the opponent (item levels, name, the shop items running) and the match's intro popup in
// place of the best score. Every entry asks the backend for the grant count, at most once an hour while a count is
// held.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;
struct ItemCatalog;
struct JsonValueNode;
struct PlayerProfileData;
struct PrefsStore;

struct LoadoutScreen : TavixEngine::MonoBehaviour {
    LoadoutScreen();
    RAVLEX_STAMP_CONSTRUCTOR(LoadoutScreen, TavixEngine::MonoBehaviour)

    // The rows' tiles: the gear tiles this far apart from the row's x, the boost tiles from this first offset on,
    // one step apart, each one unit in front of its row.
    static constexpr float kGearTileStep = 60.0f;
    static constexpr float kBoostTileStep = 44.0f;
    static constexpr float kTileDepthAhead = 1.0f;
    // The best score's and a boost price's widths.
    static constexpr int32_t kScoreDigits = 9;
    static constexpr int32_t kBoostPriceDigits = 4;
    // The header's anchor offset from the camera's upper left corner.
    static constexpr float kHeaderAnchorX = 124.0f;
    static constexpr float kHeaderAnchorY = -32.0f;
    // The online form's anchor offsets: the match layout's and the boost row's.
    static constexpr float kMatchLayoutAnchorX = -402.0f;
    static constexpr float kMatchLayoutAnchorY = -160.0f;
    static constexpr float kMatchBoostRowAnchorX = -316.0f;
    static constexpr float kMatchBoostRowAnchorY = -19.0f;
    // A grant count younger than this is kept.
    static constexpr double kGrantCheckSeconds = 3600.0;

    ravlex::List<ravlex::String*>* loadoutRecords = nullptr;   // one JSON text per chosen item
    TavixEngine::GameObject* gearTilePrefab = nullptr;
    TavixEngine::GameObject* boostTilePrefab = nullptr;
    TavixEngine::GameObject* headerWidgetPrefab = nullptr;
    TavixEngine::GameObject* offlinePanel = nullptr;           // shown when no online match is played
    TavixEngine::GameObject* matchPanel = nullptr;             // shown for an online match
    TavixEngine::GameObject* firstVisitHint = nullptr;         // once, on the first visit after the tutorial fight
    TavixEngine::GameObject* tutorialOverlay = nullptr;        // while the tutorial fight starts at once
    PlayerProfileData* opponentProfile = nullptr;              // the opponent of an online match
    ravlex::String* selectedBoost = nullptr;                   // the boost the buy button buys
    ItemCatalog* itemCatalog = nullptr;
    PrefsStore* prefs = nullptr;
    JsonValueNode* itemConfig = nullptr;                       // the items document, parsed
    ravlex::List<TavixEngine::GameObject*>* gearTiles = nullptr;
    ravlex::List<TavixEngine::GameObject*>* boostTiles = nullptr;

    // The two start-up steps, in this order, both from Start: the event hub forgets its names once a level has
    // loaded, after the level's Awake messages, so subscriptions made there would be gone.
    void Start()
    {
        Initialize();
        BuildScreen();
    }
    void Initialize();
    void BuildScreen();
    // The fight button; also the start-up before the tutorial fight.
    void StartFight();
    // The back button.
    void GoToMenu();
    void DisableButtons() { SetButtonsEnabled(false); }
    void EnableButtons() { SetButtonsEnabled(true); }
    // The enabled flag of every toolkit button of the screen's object and its active children.
    void SetButtonsEnabled(bool flag);
    void PlayIntroAnimation();
    void CreateHeaderWidget();
    void OnDestroy();
    // Kept empty; nothing calls it.
    void ResetView() {}

    // The rows and their handlers.
    void BuildGearRow();
    void BuildBoostRow();
    void OnGearSelected(ravlex::String* item);
    void OnBoostSelected(ravlex::String* item, bool bought, bool locked);
    void BuySelectedBoost();

    // The grant check at the end of Initialize, and the completion of its request.
    void CheckGrant();
    void OnGrantReply(int32_t status, BackendReply* reply);
    static void GrantReplyOnCallback(ravlex::Object* target, int32_t status, BackendReply* reply);
    // A local time's default text as the preferences keep it (':' written '#', ' ' written '_'), and back.
    static ravlex::String* StoredTimeText(ravlex::String* shown);
    static ravlex::String* ShownTimeText(ravlex::String* stored);

    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);
    // A loadout record as its JSON text: the kind, the item and the count, in that order.
    static ravlex::String* RecordText(ravlex::String* kind, ravlex::String* item, ravlex::String* count);

    static void DisableButtonsOnEvent(ravlex::Object* target);
    static void EnableButtonsOnEvent(ravlex::Object* target);
    static void GearSelectedOnEvent(ravlex::Object* target, ravlex::String* item);
    static void BoostSelectedOnEvent(ravlex::Object* target, ravlex::String* item, bool bought, bool locked);

private:
    // The offline form of the start-up (no online match).
    void ShowOfflineForm();
    // The online match's form: the opponent's texts and badges, the anchors, the tracking and the intro.
    void ShowMatchForm();
    void BeginFightStartEvents();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::LoadoutScreen)
