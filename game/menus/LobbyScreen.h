// LobbyScreen: the lobby before a fight. It fetches the player's profile from the backend and builds its panels:
// the header, the player's level with its experience bar, three upgrade cards, one roster entry per profile entry
// and one stat row per slot item on the points budget, the consumable shop's three timed items and the selection
// panel of slot values; it switches between four tabs and leaves by the back button, saving the profile and
// reporting every entry's loadout, or by the fight button, saving it and starting the challenge fight on a match.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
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
struct LoadoutBudget;
struct PlayerProfileData;

struct LobbyScreen : TavixEngine::MonoBehaviour {
    LobbyScreen();
    RAVLEX_STAMP_CONSTRUCTOR(LobbyScreen, TavixEngine::MonoBehaviour)

    static constexpr float kBarWidth = 193;
    static constexpr float kBarHeight = 10;
    static constexpr float kPointsBarWidth = 57;
    static constexpr float kPointsBarHeight = 9;
    static constexpr int64_t kTopLevel = 10;
    static constexpr float kFrontDepth = 20;
    static constexpr float kBackDepth = -100;
    // The roster's and the stat rows' places: row i at y kRowsTop - step i, the stat rows at x kStatRowX, the entries
    // at kRosterX, both kRowLift nearer the camera than tab B's button.
    static constexpr float kRowsTop = 156;
    static constexpr float kRosterStep = 63;
    static constexpr float kStatRowStep = 62;
    static constexpr float kRosterX = 142;
    static constexpr float kStatRowX = 404;
    static constexpr float kRowLift = 2;
    static constexpr float kCardAnchorX = 43;
    // The shop buttons' row, one nearer the camera than the shop's container, and the selection marker's places.
    static constexpr float kShopButtonY = 195;
    static constexpr float kShopButtonLift = 1;
    static constexpr float kMarkerStep = 81;
    static constexpr int32_t kPriceWidth = 8;
    // The selection panel's place, in front of the lobby.
    static constexpr float kPanelZ = 5;

    TavixEngine::GameObject* upgradeCardPrefab = nullptr;
    TavixEngine::GameObject* headerWidgetPrefab = nullptr;
    TavixEngine::GameObject* buildOverlayPrefab = nullptr;
    TavixEngine::GameObject* selectionPanel = nullptr;
    TavixEngine::GameObject* infoPopupPrefab = nullptr;
    LoadoutBudget* pointsPool = nullptr;
    ItemCatalog* itemCatalog = nullptr;
    JsonValueNode* itemConfig = nullptr;
    PlayerProfileData* profile = nullptr;
    int32_t selectedRosterIndex = 0;
    ravlex::List<TavixEngine::GameObject*>* upgradeCards = nullptr;
    TavixEngine::GameObject* rosterEntryPrefab = nullptr;
    TavixEngine::GameObject* statRowPrefab = nullptr;
    TavixEngine::GameObject* selectionPanelPrefab = nullptr;
    TavixEngine::GameObject* tabBButton = nullptr;
    ravlex::List<TavixEngine::GameObject*>* statRows = nullptr;
    ravlex::List<TavixEngine::GameObject*>* rosterEntries = nullptr;
    TavixEngine::GameObject* capacityCard = nullptr;
    TavixEngine::GameObject* thirdCard = nullptr;
    TavixEngine::GameObject* secondCard = nullptr;
    TavixEngine::GameObject* shopContainer = nullptr;
    TavixEngine::GameObject* shopButtonPrefab = nullptr;
    ravlex::List<TavixEngine::GameObject*>* shopButtons = nullptr;
    ravlex::String* selectedShopItem = nullptr;
    ravlex::ArrayOf<TavixEngine::GameObject*>* tabLooks = nullptr;  // LobbyTabLook1 to 8 at 0 to 7

    // The queries of the lobby's elements.
    int32_t GetSelectedRosterIndex() { return selectedRosterIndex; }
    PlayerProfileData* GetProfile() { return profile; }
    // Removes the last timed item of that name; false when none has it.
    bool RemoveNameEntry(ravlex::String* name);

    // Start-up: the hub forgets its names after a level's Awake messages, so both steps run on Start, in order.
    void Start();
    void InitScreen();
    void RequestProfile();
    void OnProfileLoaded(int32_t status, BackendReply* reply);

    void ShowTabA();
    void ShowTabB();
    void ShowTabC();
    void ShowTabD();
    void ShowTab(ravlex::String* name);
    void ResetTabs();
    void SetTabButtonDepth(const char* tab, bool front);

    void OpenInfoPopup2() { OpenInfoPopup(2); }
    void OpenInfoPopup3() { OpenInfoPopup(3); }
    void OpenInfoPopup4() { OpenInfoPopup(4); }
    void OpenInfoPopup11() { OpenInfoPopup(11); }
    void OpenInfoPopup(int32_t page);

    // The back button, and the retry of the failed save's dialog.
    void SaveAndExit();
    void OnExitSaved(int32_t status, BackendReply* reply);
    void GoToMenu();
    // The fight button: the profile saved, a match fetched, the challenge fight loaded.
    void StartFight();
    void OnFightSaved(int32_t status, BackendReply* reply);
    void OnMatchReceived(int32_t status, BackendReply* reply);
    void OnDestroy();
    // The engine message with nothing to do.
    void Update() {}

    // The panels.
    void BuildScreen();
    void CreateHeaderWidget(float x, float y);
    void UpdateLevelDisplay();
    void LevelUp();
    void CreateUpgradeCards();
    TavixEngine::GameObject* CreateUpgradeCard(ravlex::String* item, float anchorY);
    void CreateStatRow(int32_t index, ravlex::String* item);
    void SelectRosterEntry(int32_t index);
    void OnPointsChanged(ravlex::String* text, float ratio);
    void OnItemUpgraded(ravlex::String* item);
    void ResetPoints();
    void ShowSelectionPanel();
    void CreateSelectionPanel();
    void CreateShopButtons();
    void CreateShopButton(ravlex::String* item, float x, bool first);
    void SelectShopItem(ravlex::String* item);
    // The buy or cannot-buy look of the selected item; repeated every second, as the running period moves.
    void RefreshShopAffordability();
    void BuyShopItem();
    void EnableTabCButtons();

    static void ProfileLoadedOnReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void ExitSavedOnReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void FightSavedOnReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void MatchOnReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void SelectOnEvent(ravlex::Object* target, int32_t index);
    static void PointsOnEvent(ravlex::Object* target, ravlex::String* text, float ratio);
    static void SelectionOnEvent(ravlex::Object* target);
    static void ShopItemOnEvent(ravlex::Object* target, ravlex::String* item);
    static void UpgradedOnEvent(ravlex::Object* target, ravlex::String* item);
    static void RetryOnDialog(ravlex::Object* target);
    static void MenuOnDialog(ravlex::Object* target);

private:
    void ReportLoadout(PlayerProfileData* reported);
    void OfferSaveRetry();
    void Subscribe(bool add);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::LobbyScreen)
