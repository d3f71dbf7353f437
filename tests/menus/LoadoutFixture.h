// LoadoutFixture: the loadout screen's world built from code over the account flow's world: an items document and
// a default progress of the test's own, the gear and boost tiles' prefabs with every child their setups reach, the
// consumable's shop entry with its six children, the loadout scene's named objects on the UI camera object, and
// the analytics sends heard with their properties.
#pragma once

#include "tests/menus/AccountFlowFixture.h"

#include "game/menus/ConsumableShopItem.h"
#include "game/menus/HeaderWidget.h"
#include "game/menus/LoadoutScreen.h"
#include "game/menus/LoadoutTiles.h"
#include "game/menus/MatchIntroPopup.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/EventHub.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonWriter.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/Audio.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"

#include <string>
#include <utility>
#include <vector>

namespace loadout_test {

namespace names = game::names;

// The digits padded on the left with the pad text to the width, as the screens pad numbers.
inline std::string Padded(const std::string& digits, size_t width)
{
    std::string text = digits;
    while (text.size() < width)
        text = names::kPadText + text;
    return text;
}

// One item of the test's items document.
struct ItemRow {
    std::string name;
    std::string effects;
    int rank = 0;
    std::string price = "0";  // the price member's JSON text: a number, or a quoted word
    std::string title;
    std::string label;
};

// An analytics send: the event's name and its properties as (key, JSON text), in the set's order.
struct Send {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;
};
inline std::vector<Send> g_sends;
// The currencies the catalogue's shortfall popup was opened with.
inline std::vector<std::string> g_shortfalls;
inline void RecordShortfall(ravlex::String* currency)
{
    g_shortfalls.push_back(ravlex::StringToUtf8(currency));
}
inline void RecordSend(ravlex::String* name, game::AnalyticsProperties* fields)
{
    Send send{ravlex::StringToUtf8(name), {}};
    for (auto entry : *fields)
        send.fields.emplace_back(ravlex::StringToUtf8(entry.key),
                                 ravlex::StringToUtf8(game::JsonWriter::Serialize(entry.value)));
    g_sends.push_back(send);
}

// The default test items: three gear items (the second above the player's rank) and the five boosts (the ability
// boost above it), each with its title and label.
inline std::vector<ItemRow> DefaultItems()
{
    return {
        {names::GearItemA, names::UpgradeCardMode, 0, "30", "First gear", "gear one locked"},
        {names::GearItemB, names::UpgradeCardMode, 4, "45", "Second gear", "gear two locked"},
        {names::GearItemC, names::UpgradeCardMode, 0, "60", "Third gear", "gear three locked"},
        {names::BoostItemA, names::BoostKind, 0, "7", "Shield", "shield later"},
        {names::BoostItemB, names::BoostKind, 0, "12345", "Power time", "power later"},
        {names::BoostItemC, names::BoostKind, 0, "70", "Health", "health later"},
        {names::BoostItemD, names::BoostKind, 0, "80", "Damage boost", "damage later"},
        {names::AbilityBoostItem, names::BoostKind, 5, "90", "Ability boost", "unlocks at rank 5"},
    };
}

// The consumable's and the capacity's level tables: capacity values by level, prices by units owned.
struct LevelTables {
    std::vector<int> capacity = {3, 6};
    std::vector<std::string> prices = {"15", "25", "35", "45", "55", "65"};
};

inline std::string ItemsDocument(const std::vector<ItemRow>& items, const LevelTables& tables = {})
{
    std::string text = "{";
    for (const ItemRow& item : items)
        text += "\"" + item.name + "\":{\"" + names::ItemNameField + "\":\"" + item.name + "\",\"" +
                names::kItemCurrency + "\":\"" + names::kPrefCommonCurrency + "\",\"" + names::kItemEffects +
                "\":\"" + item.effects + "\",\"" + names::kRequiredRank + "\":" + std::to_string(item.rank) +
                ",\"" + names::kItemPrice + "\":" + item.price + ",\"" + names::ItemDisplayNameField + "\":\"" +
                item.title + "\",\"" + names::ItemLockedTextField + "\":\"" + item.label + "\"},";
    std::string capacity;
    for (int value : tables.capacity)
        capacity += std::string(capacity.empty() ? "" : ",") + "{\"" + names::kLevelValue + "\":" +
                    std::to_string(value) + "}";
    std::string prices;
    for (const std::string& price : tables.prices)
        prices += std::string(prices.empty() ? "" : ",") + "{\"" + names::kItemPrice + "\":" + price + "}";
    text += std::string("\"") + names::kItemCapacity + "\":{\"" + names::kItemCurrency + "\":\"" +
            names::kPrefCommonCurrency + "\",\"" + names::kItemLevelled + "\":true,\"" + names::kItemKind + "\":\"" +
            names::kItemCapacity + "\",\"" + names::kCfgLevels + "\":[" + capacity + "]},";
    text += std::string("\"") + names::kItemConsumable + "\":{\"" + names::kItemCurrency + "\":\"" +
            names::kPrefCommonCurrency + "\",\"" + names::kItemLevelled + "\":false,\"" + names::kItemKind +
            "\":\"" + names::kItemConsumable + "\",\"" + names::kCfgLevels + "\":[" + prices + "]}}";
    return text;
}

// An opponent's entry: the account's name and profile numbers and the names of its running items.
struct Opponent {
    std::string name = "Vexa";
    int64_t level1 = 3;
    int64_t level2 = 17;
    int64_t level3 = 250;
    int64_t value5 = 4096;
    std::vector<std::string> running;
};

inline game::UserEntryData* EntryOf(const Opponent& opponent)
{
    auto* profile = ravlex::New<game::PlayerProfileData>();
    profile->level1 = opponent.level1;
    profile->level2 = opponent.level2;
    profile->level3 = opponent.level3;
    profile->value5 = opponent.value5;
    profile->timedItems = ravlex::New<ravlex::List<game::NameEntryData*>>();
    for (const std::string& item : opponent.running)
    {
        auto* entry = ravlex::New<game::NameEntryData>();
        entry->name = ravlex::StringNew(item.c_str());
        profile->timedItems->Add(entry);
    }
    auto* account = ravlex::New<game::UserAccountData>();
    account->textA = ravlex::StringNew(opponent.name.c_str());
    account->profile = profile;
    auto* entry = ravlex::New<game::UserEntryData>();
    entry->account = account;
    return entry;
}

} // namespace loadout_test

class LoadoutTest : public AccountFlowTest
{
protected:
    void SetUp() override
    {
        AccountFlowTest::SetUp();
        RecordedManager();
        game::EventHub::Cleanup();
        loadout_test::g_sends.clear();
        loadout_test::g_shortfalls.clear();
        game::AnalyticsEvents::SetSinks(&account_flow_test::IgnoreCommon, &loadout_test::RecordSend);
        click = NewClip(game::names::ClickSoundName, 4410);
        Store(std::string(game::names::SoundPathPrefix) + game::names::ClickSoundName, Wrap<TavixEngine::AudioClip>(click));
        purchase = NewClip(game::names::PurchaseSoundName, 4410);
        Store(std::string(game::names::SoundPathPrefix) + game::names::PurchaseSoundName,
              Wrap<TavixEngine::AudioClip>(purchase));
        Store(game::names::LoadingOverlayResource, ScriptObject("LoadingPrefab", nullptr, false));
        std::vector<game::sp2dSpriteRecord*> records;
        for (const std::string& name : IconNames())
            records.push_back(Quad({.name = name.c_str(), .x0 = 0, .y0 = 0, .x1 = 4, .y1 = 4}));
        icons = NewCollection(records);
        UseDocuments(loadout_test::ItemsDocument(loadout_test::DefaultItems()));
        SetMode(ravlex::BoxValue(false));
    }
    void TearDown() override
    {
        game::AnalyticsEvents::SetSinks(nullptr, nullptr);
        game::ItemCatalog::SetShortfallOpener(nullptr);
        AccountFlowTest::TearDown();
    }

    // The icon collection's sprites: a blank first, then the gear and boost icons in an order of their own.
    static std::vector<std::string> IconNames()
    {
        return {"blank",
                game::names::ShopItemDSprite,
                game::names::GearCSpriteName,
                game::names::AbilityBoostSprite,
                game::names::GearASpriteName,
                game::names::ShopItemBSprite,
                game::names::GearBSpriteName,
                game::names::ShopItemASprite,
                game::names::ShopItemCSprite};
    }
    static int32_t IconIndex(const std::string& sprite)
    {
        const std::vector<std::string> all = IconNames();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == sprite)
                return static_cast<int32_t>(i);
        return -1;
    }

    // The default progress: the balances, rank 1, the five slots (one set, as an earlier fight's boost left it),
    // the tutorial done, two units owned at capacity level 0, a saved gear, four visits and a best score.
    static std::string DefaultPrefs()
    {
        namespace names = game::names;
        return std::string("{\"") + names::kPrefVersion + "\":1,\"" + names::kPrefCommonCurrency + "\":500,\"" +
               names::kPrefPremiumCurrency + "\":10,\"" + names::kPrefRank + "\":1,\"" + names::kPrefBoostSlots +
               "\":[\"False\",\"True\",\"False\",\"False\",\"False\"],\"" + names::kPrefTutorialDone +
               "\":\"True\",\"" + names::kPrefPowerCharges + "\":2,\"" + names::kItemCapacity + "\":0,\"" +
               names::SelectedGearKey + "\":\"" + names::GearItemC + "\",\"" + names::LoadoutVisitsKey + "\":4,\"" +
               names::LoadoutHintShownKey + "\":\"False\",\"" + names::kLeaderboardId + "\":4321,\"" +
               names::CommonPropCommonTotalA + "\":0}";
    }

    // The items document listed for the configuration store, the progress loaded from the defaults and the
    // catalogue loaded from the items.
    void UseDocuments(const std::string& items, const std::string& defaults = DefaultPrefs())
    {
        const std::string path = std::string(game::names::kConfigFolder) + "/" + game::names::kConfigItems;
        std::string lowered = path;
        for (char& ch : lowered)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        resources->m_Container.erase(lowered);
        ListText(path, items);
        TavixEngine::PlayerPrefs::DeleteKey(Prefs()->PreferenceKey());
        Prefs()->Load(T(defaults.c_str()), T("[]"));
        Catalog()->Load(T(items.c_str()), T("[]"), Prefs());
        game::ItemCatalog::SetShortfallOpener(&loadout_test::RecordShortfall);
    }
    game::ItemCatalog* Catalog() { return game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>(); }
    game::SessionStore* Sessions() { return game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>(); }
    game::AnalyticsEvents* Analytics()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>();
    }
    void SetMode(ravlex::Object* value) { Sessions()->SetValue(T(game::names::SessionModeFlagKey), value); }
    int32_t PrefInt(const char* key) { return Prefs()->GetInt(T(key)); }
    void SetPrefInt(const char* key, int32_t value) { Prefs()->SetValue(T(key), ravlex::BoxValue(value)); }

    // An object with a mesh renderer, drawn: a look.
    TavixEngine::GameObject* Look(const char* name, TavixEngine::GameObject* parent, bool active = true)
    {
        TavixEngine::GameObject* look = ScriptObject(name, parent, active);
        auto* renderer = static_cast<::Renderer*>(
            AddComponent(static_cast<::GameObject*>(look->m_CachedPtr), ClassIDs::MeshRenderer));
        renderer->SetEnabled(true);
        return look;
    }
    // An icon sprite of the test collection below the parent, showing a sprite of its own first.
    TavixEngine::GameObject* Icon(const char* name, TavixEngine::GameObject* parent)
    {
        game::sp2dSprite* sprite = NewSprite(icons, 5, name);
        auto* holder = static_cast<TavixEngine::GameObject*>(sprite->GetGameObject());
        TransformOf(holder)->SetParent(TransformOf(parent), true);
        return holder;
    }
    static bool Shown(TavixEngine::GameObject* object)
    {
        return game::AsClass<TavixEngine::Renderer>(object->get_renderer())->get_enabled();
    }
    static TavixEngine::GameObject* Part(TavixEngine::GameObject* root, const char* path)
    {
        TavixEngine::Transform* child = TransformOf(root)->Find(T(path));
        return child != nullptr ? static_cast<TavixEngine::GameObject*>(child->GetGameObject()) : nullptr;
    }
    static int32_t SpriteIndexOf(TavixEngine::GameObject* object)
    {
        return game::AsClass<game::sp2dBaseSprite>(object->GetComponent(game::TypeOf<game::sp2dBaseSprite>()))
            ->spriteIndex;
    }

    // The gear tile's prefab shape: its looks, the two icons, the icon group and the tile; inactive, so only its
    // copies hear requests. active: the tile itself made active (a code-built tile, not a prefab).
    TavixEngine::GameObject* GearTileObject(bool active)
    {
        namespace names = game::names;
        TavixEngine::GameObject* root = ScriptObject(names::GearTileRootName, nullptr, false);
        for (const char* look : {names::LockMarkName, names::CardFrameName, names::SelectedFrameName,
                                 names::HiddenChildName, names::ModeBLockedName, names::FrameAltName})
            Look(look, root);
        Icon(names::CardIconName, root);
        Icon(names::CardIconBName, root);
        ScriptObject(names::IconGroupName, root);
        AddScriptOf<game::GearTile>(root);
        if (active)
            root->SetActive(true);
        return root;
    }
    TavixEngine::GameObject* BoostTileObject(bool active)
    {
        namespace names = game::names;
        TavixEngine::GameObject* root = ScriptObject(names::BoostTileRootName, nullptr, false);
        for (const char* look : {names::HiddenChildName, names::HighlightChild, names::CardBackName,
                                 names::CheckMarkName, names::TileUnavailableName})
            Look(look, root);
        Icon(names::TileIconName, root);
        Icon(names::TileIconBName, root);
        ScriptObject(names::IconGroupName, root);
        AddScriptOf<game::BoostTile>(root);
        if (active)
            root->SetActive(true);
        return root;
    }
    template <class C>
    static C* ScriptOf(TavixEngine::GameObject* object)
    {
        return game::AsClass<C>(object->GetComponent(game::TypeOf<C>()));
    }

    // The consumable's entry with its six children below the parent.
    game::ConsumableShopItem* ConsumableEntry(TavixEngine::GameObject* parent)
    {
        namespace names = game::names;
        consumablePanel = ScriptObject(names::ConsumablePanelName, parent);
        TextChild(names::CountTextChild, consumablePanel);
        for (const char* child : {names::NoneOwnedChild, names::SomeOwnedChild, names::BuyButtonChild})
            ScriptObject(child, consumablePanel);
        TavixEngine::GameObject* group = ScriptObject(names::PriceGroupChild, consumablePanel, false);
        const std::string priceText = names::PriceTextChild;
        TextChild(priceText.substr(priceText.find('/') + 1).c_str(), group);
        return AddScriptOf<game::ConsumableShopItem>(consumablePanel);
    }

    // The header's prefab: the widget with its camera anchor and its two balance texts.
    TavixEngine::GameObject* HeaderPrefab()
    {
        TavixEngine::GameObject* prefab = ScriptObject("HeaderPrefab");
        AddScriptOf<game::sp2dCameraAnchor>(prefab);
        auto* widget = AddScriptOf<game::HeaderWidget>(prefab);
        widget->softText = TextChild("Soft", prefab);
        widget->premiumText = TextChild("Premium", prefab);
        return prefab;
    }

    // The loadout scene as its description lays it out: the camera object with its intro clip and a button, the
    // frame, the consumable's entry, the two rows, the boost texts, mark and buy button, the score text, the two
    // panels, the objects the offline form hides, the tutorial overlay and the hint; the prefabs set. The screen
    // initialises now and builds on the next frame.
    game::LoadoutScreen* LoadoutScene()
    {
        namespace names = game::names;
        camera = ScriptObject(names::UiCameraName);
        intro = AddAnimation(camera, {MakeClip("LoadoutIntro", 0.5f)});
        cameraButton = AddScriptOf<game::sp2dButton>(camera);
        TavixEngine::GameObject* frameObject = ScriptObject(names::FrameSpriteName, camera, false);
        AddComponent(static_cast<::GameObject*>(frameObject->m_CachedPtr), ClassIDs::MeshFilter);
        AddComponent(static_cast<::GameObject*>(frameObject->m_CachedPtr), ClassIDs::MeshRenderer);
        frame = AddScriptOf<game::sp2dSlicedSprite>(frameObject);
        frame->sourceCollection = icons;
        frame->spriteIndex = 0;
        frame->anchorPoint = 4;
        frameObject->SetActive(true);
        consumable = ConsumableEntry(camera);
        gearRow = ScriptObject(names::GearRowName, camera);
        TransformOf(gearRow)->SetPosition({10, 200, 5});
        boostRow = ScriptObject(names::BoostRowName, camera);
        TransformOf(boostRow)->SetPosition({-30, 100, 7});
        boostPrice = TextChild(names::BoostPriceTextName, camera);
        ownedMark = Look(names::BoostOwnedMarkName, camera);
        boostBuy = ScriptObject(names::BoostBuyButtonName, camera);
        boostBuyButton = AddScriptOf<game::sp2dButton>(boostBuy);
        boostInfo = TextChild(names::BoostInfoTextName, camera);
        scoreText = TextChild(names::ScoreTextName, camera);
        offlineHidden = ScriptObject(names::OfflineHiddenObjectA, camera);
        matchIntro = ScriptObject(names::MatchIntroObjectName, camera);
        // Active, as a prefab asset's root is: its copies are made active.
        gearPrefab = GearTileObject(true);
        boostPrefab = BoostTileObject(true);
        headerPrefab = HeaderPrefab();
        offline = ScriptObject("OfflinePanel", camera, false);
        match = ScriptObject("MatchPanel", camera);
        tutorial = ScriptObject("TutorialOverlay", camera, false);
        hint = ScriptObject("FirstVisitHint", camera, false);
        MatchParts();
        // Made inactive so its fields are set before it wakes, as a loaded scene's are.
        camera->SetActive(false);
        screen = AddScriptOf<game::LoadoutScreen>(camera);
        screen->gearTilePrefab = gearPrefab;
        screen->boostTilePrefab = boostPrefab;
        screen->headerWidgetPrefab = headerPrefab;
        screen->offlinePanel = offline;
        screen->matchPanel = match;
        screen->firstVisitHint = hint;
        screen->tutorialOverlay = tutorial;
        camera->SetActive(true);
        return screen;
    }

    // The online form's parts: the match layout below the match panel with its anchor, the opponent's five texts
    // and six badges (each drawn), the boost row's anchor, and the intro popup's script and two texts.
    void MatchParts()
    {
        namespace names = game::names;
        opponentTexts.clear();
        badges.clear();
        matchLayout = ScriptObject(names::MatchLayoutObjectName, match);
        AddScriptOf<game::sp2dCameraAnchor>(matchLayout);
        AddScriptOf<game::sp2dCameraAnchor>(boostRow);
        for (const char* name : {names::OpponentLevel3TextName, names::OpponentLevel2TextName,
                                 names::OpponentLevel1TextName, names::OpponentValue5TextName,
                                 names::OpponentNameTextName})
            opponentTexts.push_back(TextChild(name, matchLayout));
        for (const char* name : {names::ShopBadge1OnName, names::ShopBadge1OffName, names::ShopBadge2OnName,
                                 names::ShopBadge2OffName, names::ShopBadge3OnName, names::ShopBadge3OffName})
            badges.push_back(Look(name, matchLayout));
        introPopup = AddScriptOf<game::MatchIntroPopup>(matchIntro);
        introName = TextChild(names::PlayerNameTextName, matchIntro);
        introLevel = TextChild(names::PlayerLevelTextName, matchIntro);
    }

    // The screen's scene gone, as a level load takes it, before the next visit.
    void LeaveScene()
    {
        TavixEngine::Object::DestroyImmediate(camera, false);
        for (TavixEngine::GameObject* prefab : {gearPrefab, boostPrefab, headerPrefab})
            TavixEngine::Object::DestroyImmediate(prefab, false);
        game::EventHub::Cleanup();
    }

    // The records' JSON texts as the registry's writer makes them.
    static std::string Record(const std::string& kind, const std::string& item, const std::string& count)
    {
        return ravlex::StringToUtf8(
            game::LoadoutScreen::RecordText(T(kind.c_str()), T(item.c_str()), T(count.c_str())));
    }
    static std::string GearRecord(const std::string& item)
    {
        return Record(game::names::UpgradeCardMode, item, game::names::UpgradeAchievementId);
    }
    static std::string BoostRecord(const std::string& item)
    {
        return Record(game::names::BoostKind, item, game::names::UpgradeAchievementId);
    }
    std::vector<std::string> Records()
    {
        std::vector<std::string> records;
        for (int32_t i = 0; i < screen->loadoutRecords->Count(); ++i)
            records.push_back(ravlex::StringToUtf8(screen->loadoutRecords->get_Item(i)));
        return records;
    }
    // The count of sound objects of the clip, one a play, anywhere or below the given parent.
    static int SoundCount(const char* clip, TavixEngine::GameObject* parent = nullptr)
    {
        const std::string name = std::string(game::names::SoundObjectPrefix) + clip;
        if (parent != nullptr)
        {
            int count = 0;
            TavixEngine::Transform* transform = TransformOf(parent);
            for (int32_t i = 0; i < transform->GetChildCount(); ++i)
                count += NameOf(static_cast<TavixEngine::GameObject*>(transform->GetChild(i)->GetGameObject())) == name;
            return count;
        }
        auto* objects = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::GameObject>()));
        int count = 0;
        for (ravlex::Object* object : *objects)
            count += NameOf(static_cast<TavixEngine::GameObject*>(object)) == name;
        return count;
    }

    game::sp2dSpriteCollectionData* icons = nullptr;
    ::AudioClip* click = nullptr;
    ::AudioClip* purchase = nullptr;
    TavixEngine::GameObject* camera = nullptr;
    TavixEngine::Animation* intro = nullptr;
    game::sp2dButton* cameraButton = nullptr;
    game::sp2dSlicedSprite* frame = nullptr;
    TavixEngine::GameObject* consumablePanel = nullptr;
    game::ConsumableShopItem* consumable = nullptr;
    TavixEngine::GameObject* gearRow = nullptr;
    TavixEngine::GameObject* boostRow = nullptr;
    TavixEngine::GameObject* boostPrice = nullptr;
    TavixEngine::GameObject* ownedMark = nullptr;
    TavixEngine::GameObject* boostBuy = nullptr;
    game::sp2dButton* boostBuyButton = nullptr;
    TavixEngine::GameObject* boostInfo = nullptr;
    TavixEngine::GameObject* scoreText = nullptr;
    TavixEngine::GameObject* offlineHidden = nullptr;
    TavixEngine::GameObject* matchIntro = nullptr;
    TavixEngine::GameObject* gearPrefab = nullptr;
    TavixEngine::GameObject* boostPrefab = nullptr;
    TavixEngine::GameObject* headerPrefab = nullptr;
    TavixEngine::GameObject* offline = nullptr;
    TavixEngine::GameObject* match = nullptr;
    TavixEngine::GameObject* tutorial = nullptr;
    TavixEngine::GameObject* hint = nullptr;
    game::LoadoutScreen* screen = nullptr;
    TavixEngine::GameObject* matchLayout = nullptr;
    std::vector<TavixEngine::GameObject*> opponentTexts;  // level 3, level 2, level 1, value 5, name
    std::vector<TavixEngine::GameObject*> badges;         // 1 on, 1 off, 2 on, 2 off, 3 on, 3 off
    game::MatchIntroPopup* introPopup = nullptr;
    TavixEngine::GameObject* introName = nullptr;
    TavixEngine::GameObject* introLevel = nullptr;
};
