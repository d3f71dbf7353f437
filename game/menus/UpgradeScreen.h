// UpgradeScreen: the upgrade screen's controller. Its header shows the rank with the experience bar, the account's
// points and the consumable's shop entry; its body has two tabs, three upgrade cards and three gear cards with a
// detail panel for the selected gear item, whose buy button buys the item's next level through the catalogue.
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

struct ItemCatalog;
struct JsonValueNode;
struct PrefsStore;

struct UpgradeScreen : TavixEngine::MonoBehaviour {
    UpgradeScreen();
    RAVLEX_STAMP_CONSTRUCTOR(UpgradeScreen, TavixEngine::MonoBehaviour)

    static constexpr float kBarWidth = 193;
    static constexpr float kBarHeight = 10;
    static constexpr int32_t kTopRank = 10;
    static constexpr int32_t kTopGearLevel = 5;
    static constexpr int32_t kFrontDepth = 20;
    static constexpr int32_t kBackDepth = -100;

    TavixEngine::GameObject* upgradeCardPrefab = nullptr;
    TavixEngine::GameObject* headerWidgetPrefab = nullptr;
    TavixEngine::GameObject* gearCardPrefab = nullptr;
    TavixEngine::GameObject* infoPopupPrefab = nullptr;
    TavixEngine::GameObject* capacityCard = nullptr;
    TavixEngine::GameObject* statBCard = nullptr;
    TavixEngine::GameObject* statCCard = nullptr;
    PrefsStore* prefs = nullptr;
    JsonValueNode* playerLevels = nullptr;  // the rank table, one record per rank
    ItemCatalog* catalog = nullptr;
    JsonValueNode* itemConfig = nullptr;
    ravlex::String* selectedItem = nullptr;  // the gear item the detail panel shows
    ravlex::List<TavixEngine::GameObject*>* gearCards = nullptr;
    ravlex::List<TavixEngine::GameObject*>* upgradeCards = nullptr;
    TavixEngine::GameObject* tabAOff = nullptr;
    TavixEngine::GameObject* tabAOn = nullptr;
    TavixEngine::GameObject* tabBOff = nullptr;
    TavixEngine::GameObject* tabBOn = nullptr;
    TavixEngine::GameObject* detailPanel = nullptr;

    void Awake();
    void Start();
    void ShowTab(ravlex::String* tab);
    void ResetTabs();
    void ShowTabA();
    void ShowTabB();
    void OpenInfoPage0() { OpenInfoPage(0); }
    void OpenInfoPage1() { OpenInfoPage(1); }
    void GoToMenu();
    // The detail panel's buy button.
    void BuyUpgrade();
    void OnUpgradeBought();
    void OnUpgradeFailed();
    void RefreshDetails();
    TavixEngine::GameObject* AddUpgradeCard(ravlex::String* item, float anchorY);
    void BuildGearCards();
    void AddGearCard(ravlex::String* item, float x, bool selected);
    void RefreshUpgradeCards();
    void ShowGearDetails(ravlex::String* item, bool locked);
    void OnGearCardSelected(ravlex::String* item, bool locked);
    void OnDestroy();
    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);

    void OpenInfoPage(int32_t page);
    void SetTabDepth(const char* tab, bool front);
    static void GearCardSelectedOnEvent(ravlex::Object* target, ravlex::String* item, bool locked);
    static void UpgradeBoughtOnCallback(ravlex::Object* target);
    static void UpgradeFailedOnCallback(ravlex::Object* target);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::UpgradeScreen)
