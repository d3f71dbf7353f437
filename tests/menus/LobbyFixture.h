// LobbyFixture: the lobby's world from code over the upgrade card's: an items document with the player level's
// experience table, the three slot items' level tables, the slot value table by tier and the budget, a profile
// reply built from a table, the stat row, roster entry and slot icon prefabs with every child they reach, and the
// lobby scene's named objects on the UI camera object.
#pragma once

#include "tests/menus/UpgradeFixture.h"

#include "game/menus/LobbyScreen.h"
#include "game/menus/RosterEntry.h"
#include "game/menus/SelectionPanel.h"
#include "game/menus/ShopItemButton.h"
#include "game/menus/SlotValueCard.h"
#include "game/menus/StatRow.h"
#include "game/services/BackendApi.h"
#include "game/services/LoadoutBudget.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dUIScrollableArea.h"
#include "scripting/script/Collision.h"

#include <functional>
#include <string>
#include <vector>

namespace lobby_test {

namespace names = game::names;

// The player level's table: level i's value, its experience range, and the price of the level after it.
inline int LevelValue(int i) { return 3 * i + 2; }
inline int XpStart(int i) { return i == 0 ? 0 : 110 * i + 1; }
inline int XpEnd(int i) { return 110 * i + 100 + 3 * i; }
inline int LevelPrice(int i) { return 5 + i; }
inline constexpr int kPlayerLevels = 12;

// The three slot items' level tables: prices by level; the third item's level values choose its variant icon.
inline std::vector<int> SlotPrices(const std::string& item)
{
    if (item == names::SlotItemAName)
        return {10, 13, 16, 19};
    if (item == names::SlotItemBName)
        return {7, 12, 17};
    return {4, 9, 14, 21};
}
inline const std::vector<std::string>& VariantValues()
{
    static const std::vector<std::string> values = {names::VariantOneValue, names::VariantTwoValue,
                                                    names::VariantThreeValue, "hover"};
    return values;
}
// The slot value table: the price of value k (1-based name) of a kind at a tier; three tiers, three names, three
// kinds.
inline int SlotValuePrice(int tier, int k, int kind) { return 10 * tier + 3 * k + kind + 1; }
inline std::string SlotValueName(int k) { return std::string("slot_value_") + std::to_string(k); }
// The table's price of a named value at a tier; a member the table lacks (another name, kind or tier) reads 0.
inline int NamedPrice(int64_t tier, const std::string& name, int64_t kind)
{
    for (int k = 1; k <= 3; ++k)
        if (name == SlotValueName(k) && tier >= 0 && tier < 3 && kind >= 0 && kind < 3)
            return SlotValuePrice(static_cast<int>(tier), k, static_cast<int>(kind));
    return 0;
}
// The budget by level, and the upgrade cards' prices.
inline int BudgetValue(int i) { return 60 + 10 * i; }
inline int CardPrice(int i) { return 9 + 2 * i; }

inline std::string UpgradeItem(const std::string& name, bool withBudget)
{
    std::string levels;
    for (int i = 0; i < 20; ++i)
        levels += std::string(i == 0 ? "" : ",") + "{\"" + names::kLevelPrice + "\":" + std::to_string(CardPrice(i)) +
                  ",\"" + names::kLevelNumber + "\":" + std::to_string(i + 1) + ",\"" + names::kRequiredRank +
                  "\":0" + (withBudget ? ",\"" + std::string(names::kLevelValue) + "\":" + std::to_string(BudgetValue(i)) : "") +
                  "}";
    return "\"" + name + "\":{\"" + names::kItemCurrency + "\":\"" + names::kPrefCommonCurrency + "\",\"" +
           names::kItemLevelled + "\":true,\"" + names::kItemEffects + "\":\"\",\"" + names::ItemLockedTextField +
           "\":\"" + name + " label\",\"" + names::ItemDisplayNameField + "\":\"" + name + " title\",\"" +
           names::kRequiredRank + "\":0,\"" + names::kCfgLevels + "\":[" + levels + "]}";
}

// The shop's three timed items: a title and a price in the premium currency each.
inline int ShopPrice(int k) { return k == 1 ? 3 : k == 2 ? 11 : 2; }
inline std::string ShopTitle(const std::string& item) { return item + " title"; }
inline std::string ShopItems()
{
    std::string text;
    const char* items[] = {names::ShopItemName1, names::ShopItemName2, names::ShopItemName3};
    for (int k = 1; k <= 3; ++k)
        text += ",\"" + std::string(items[k - 1]) + "\":{\"" + names::ItemDisplayNameField + "\":\"" +
                ShopTitle(items[k - 1]) + "\",\"" + names::kItemCurrency + "\":\"" + names::kPrefPremiumCurrency +
                "\",\"" + names::kItemLevelled + "\":false,\"" + names::kRequiredRank + "\":0,\"" + names::kItemPrice +
                "\":" + std::to_string(ShopPrice(k)) + "}";
    return text;
}

inline std::string ItemsDocument()
{
    std::string text = "{" + UpgradeItem(names::kCfgBudget, true) + "," + UpgradeItem(names::kItemUpgradeB, false) +
                       "," + UpgradeItem(names::kItemStrike, false) + "," + UpgradeItem(names::kItemUpgradeA, false) +
                       "," + UpgradeItem(names::kItemCapacity, false) + ShopItems();
    std::string levels;
    for (int i = 0; i < kPlayerLevels; ++i)
        levels += std::string(i == 0 ? "" : ",") + "{\"" + names::kLevelValue + "\":" + std::to_string(LevelValue(i)) +
                  ",\"" + names::LevelXpStartField + "\":" + std::to_string(XpStart(i)) + ",\"" +
                  names::LevelXpEndField + "\":" + std::to_string(XpEnd(i)) + ",\"" + names::kLevelPrice +
                  "\":" + std::to_string(LevelPrice(i)) + ",\"" + names::kRequiredRank + "\":0}";
    text += ",\"" + std::string(names::PlayerLevelItemName) + "\":{\"" + names::kItemCurrency + "\":\"" +
            names::kPrefCommonCurrency + "\",\"" + names::kItemLevelled + "\":true,\"" + names::kCfgLevels + "\":[" +
            levels + "]}";
    for (const char* item : {names::SlotItemAName, names::SlotItemBName, names::SlotItemCName})
    {
        std::string entries;
        const std::vector<int> prices = SlotPrices(item);
        for (size_t i = 0; i < prices.size(); ++i)
        {
            const bool third = std::string(item) == names::SlotItemCName;
            const std::string value = third ? "\"" + VariantValues()[i] + "\"" : std::to_string(i);
            entries += std::string(i == 0 ? "" : ",") + "{\"" + names::kItemPrice + "\":" + std::to_string(prices[i]) +
                       ",\"" + names::kLevelValue + "\":" + value + "}";
        }
        text += ",\"" + std::string(item) + "\":{\"" + names::kCfgLevels + "\":[" + entries + "]}";
    }
    std::string tiers;
    for (int tier = 0; tier < 3; ++tier)
    {
        std::string tierText;
        for (int k = 1; k <= 3; ++k)
        {
            std::string kinds;
            for (int kind = 0; kind < 3; ++kind)
                kinds += std::string(kind == 0 ? "" : ",") + "\"" + names::SlotValueKindPrefix + std::to_string(kind) +
                         "\":{\"" + names::kItemPrice + "\":" + std::to_string(SlotValuePrice(tier, k, kind)) + "}";
            tierText += std::string(k == 1 ? "" : ",") + "\"" + SlotValueName(k) + "\":{" + kinds + "}";
        }
        tiers += std::string(tier == 0 ? "" : ",") + "{" + tierText + "}";
    }
    text += ",\"" + std::string(names::SlotValueTableKey) + "\":{\"" + names::SlotValueLevelsKey + "\":[" + tiers + "]}";
    return text + "}";
}

// A profile as the test writes it.
struct Named {
    std::string name;
    int64_t value;
};
struct Entry {
    int64_t a = 0, b = 0, c = 0;
    std::vector<Named> values;
};
struct Profile {
    int64_t level1 = 0, level2 = 0, level3 = 0, level4 = 0, value5 = 0, value6 = 0, value7 = 0, value8 = 0;
    std::vector<Entry> entries;
    std::vector<std::string> timed;
};

inline std::string ProfileJson(const Profile& p)
{
    std::string entries;
    for (const Entry& e : p.entries)
    {
        std::string values;
        for (const Named& v : e.values)
            values += std::string(values.empty() ? "" : ",") + "{\"name\":\"" + v.name + "\",\"value\":" +
                      std::to_string(v.value) + "}";
        entries += std::string(entries.empty() ? "" : ",") + "{\"tag\":0,\"value_a\":" + std::to_string(e.a) +
                   ",\"value_b\":" + std::to_string(e.b) + ",\"value_c\":" + std::to_string(e.c) + ",\"values\":[" +
                   values + "]}";
    }
    std::string timed;
    for (const std::string& name : p.timed)
        timed += std::string(timed.empty() ? "" : ",") + "{\"name\":\"" + name + "\",\"expiry\":5}";
    auto n = [](int64_t v) { return std::to_string(v); };
    return "{\"level1\":" + n(p.level1) + ",\"level2\":" + n(p.level2) + ",\"level3\":" + n(p.level3) +
           ",\"level4\":" + n(p.level4) + ",\"value5\":" + n(p.value5) + ",\"value6\":" + n(p.value6) +
           ",\"value7\":" + n(p.value7) + ",\"value8\":" + n(p.value8) + ",\"entries\":[" + entries +
           "],\"timed_items\":[" + timed + "]}";
}
inline std::string ProfileReply(const Profile& p)
{
    return "{\"error\":false,\"data\":" + ProfileJson(p) + "}";
}

// The budget a profile leaves, by the budget's own rule: its level's value, less each stat level's price that
// still fits, less each named value's price (never below 0).
inline float PointsLeft(const Profile& p)
{
    float points = static_cast<float>(BudgetValue(static_cast<int>(p.level4)));
    for (const Entry& e : p.entries)
    {
        const std::pair<const char*, int64_t> stats[] = {
            {names::SlotItemAName, e.a}, {names::SlotItemBName, e.b}, {names::SlotItemCName, e.c}};
        for (const auto& [item, level] : stats)
        {
            const float cost = static_cast<float>(SlotPrices(item)[static_cast<size_t>(level)]);
            if (points >= cost)
                points -= cost;
        }
        for (const Named& v : e.values)
            points = std::max(points - static_cast<float>(NamedPrice(p.level1, v.name, v.value)), 0.0f);
    }
    return points;
}

} // namespace lobby_test

class LobbyTest : public upgrade_test::UpgradeCardTest
{
protected:
    void SetUp() override
    {
        UpgradeCardTest::SetUp();
        namespace names = game::names;
        const std::string items = lobby_test::ItemsDocument();
        const std::string path = std::string(names::kConfigFolder) + "/" + names::kConfigItems;
        std::string lowered = path;
        for (char& ch : lowered)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        resources->m_Container.erase(lowered);
        ListText(path, items);
        Catalog()->Load(T(items.c_str()), T("[]"), Prefs());
        game::BackendApi::SetSession(T("s-1"));
        account = ravlex::New<game::UserAccountData>();
        account->session = T("lobby-session");
        account->profile = upgrade_test::g_profile;
        Sessions()->SetValue(T(names::kAccountStoreKey), account);
        std::vector<game::sp2dSpriteRecord*> records;
        for (const std::string& name : SlotSpriteNames())
            records.push_back(Quad({.name = name.c_str(), .x0 = 0, .y0 = 0, .x1 = 4, .y1 = 4}));
        slotSprites = NewCollection(records);
        // An order of its own, so a sprite taken by position rather than by name shows.
        shopSprites = NewCollection({Quad({.name = "", .x0 = 0, .y0 = 0, .x1 = 4, .y1 = 4}),
                                     Quad({.name = names::ShopItemSprite3, .x0 = 0, .y0 = 0, .x1 = 4, .y1 = 4}),
                                     Quad({.name = names::ShopItemSprite1, .x0 = 0, .y0 = 0, .x1 = 4, .y1 = 4}),
                                     Quad({.name = names::ShopItemSprite2, .x0 = 0, .y0 = 0, .x1 = 4, .y1 = 4})});
    }
    void TearDown() override
    {
        game::BackendApi::SetSession(nullptr);
        UpgradeCardTest::TearDown();
    }

    // The slot sprites' collection: the empty name's sprite first, then the nine in an order of their own.
    static std::vector<std::string> SlotSpriteNames()
    {
        namespace names = game::names;
        return {"",
                names::SlotValueSprite3,
                names::SlotValueSprite1,
                names::SlotValueSprite9,
                names::SlotValueSprite2,
                names::SlotValueSprite5,
                names::SlotValueSprite4,
                names::SlotValueSprite8,
                names::SlotValueSprite7,
                names::SlotValueSprite6};
    }
    static int32_t SlotSpriteIndex(const std::string& sprite)
    {
        const std::vector<std::string> all = SlotSpriteNames();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == sprite)
                return static_cast<int32_t>(i);
        return -1;
    }

    // The points pool's object with its budget, under the parent (the camera object in the scene).
    game::LoadoutBudget* PointsPool(TavixEngine::GameObject* parent)
    {
        pool = ScriptObject(game::names::PointsPoolObjectName, parent);
        return AddScriptOf<game::LoadoutBudget>(pool);
    }

    // The stat row's prefab: its icons, marks and price texts drawn, its buttons active, a camera anchor.
    TavixEngine::GameObject* StatRowPrefab()
    {
        namespace names = game::names;
        TavixEngine::GameObject* root = ScriptObject(names::StatRowRootName);
        for (const char* look : {names::ItemAIconChild, names::ItemBIconChild, names::VariantOneIconChild,
                                 names::VariantTwoIconChild, names::VariantThreeIconChild, names::NoPreviousMarkChild,
                                 names::CannotAffordMarkChild, names::ItemCCannotAffordMarkChild,
                                 names::MaxLevelMarkChild})
            Look(look, root);
        for (const char* text : {names::CurrentPriceTextChild, names::PreviousPriceTextChild, names::NextPriceTextChild})
            TextChild(text, root);
        for (const char* button : {names::DownButtonChild, names::ItemCDownButtonChild, names::UpButtonChild,
                                   names::ItemCUpButtonChild})
            ScriptObject(button, root);
        AddScriptOf<game::sp2dCameraAnchor>(root);
        AddScriptOf<game::StatRow>(root);
        return root;
    }

    // The slot icon's prefab: the sprite child of the slot collection, the number text, three kind marks.
    TavixEngine::GameObject* SlotIconPrefab()
    {
        namespace names = game::names;
        TavixEngine::GameObject* root = ScriptObject(names::RosterSlotIconRootName, nullptr, false);
        game::sp2dSprite* sprite = NewSprite(slotSprites, 0, names::SlotIconSpriteChild);
        TransformOf(static_cast<TavixEngine::GameObject*>(sprite->GetGameObject()))->SetParent(TransformOf(root), true);
        auto* icon = AddScriptOf<game::RosterSlotIcon>(root);
        icon->numberText = TextChild("Number", root);
        icon->kindMark0 = Look("Kind0", root);
        icon->kindMark1 = Look("Kind1", root);
        icon->kindMark2 = Look("Kind2", root);
        root->SetActive(true);
        return root;
    }

    // The roster entry's prefab: its nine looks, the icon anchor at an offset of its own, a camera anchor.
    TavixEngine::GameObject* RosterEntryPrefab(TavixEngine::GameObject* iconPrefab)
    {
        TavixEngine::GameObject* root = ScriptObject("RosterEntry", nullptr, false);
        auto* entry = AddScriptOf<game::RosterEntry>(root);
        entry->iconPrefab = iconPrefab;
        TavixEngine::GameObject** looks[] = {&entry->indexLook0,      &entry->indexLook1,      &entry->indexLook2,
                                             &entry->selectedLookA,   &entry->selectedLookB,   &entry->unselectedLookC,
                                             &entry->unselectedLookD, &entry->unselectedLookE, &entry->selectedLookF};
        const char* lookNames[] = {"Index0", "Index1", "Index2", "SelA", "SelB", "UnselC", "UnselD", "UnselE", "SelF"};
        // Drawn as an unselected card: its selected looks off.
        for (size_t i = 0; i < std::size(looks); ++i)
            *looks[i] = ScriptObject(lookNames[i], root, looks[i] != &entry->selectedLookB && looks[i] != &entry->selectedLookF);
        entry->iconAnchor = ScriptObject("IconAnchor", root);
        TransformOf(entry->iconAnchor)->SetLocalPosition({-30, 4, -1});
        AddScriptOf<game::sp2dCameraAnchor>(root);
        root->SetActive(true);
        // A prefab asset hears no event: only its copies are cards.
        entry->Unsubscribe();
        return root;
    }
    // Which of an entry's looks are active, one letter each in the order index 0-2, A, B, C, D, E, F.
    static std::string Looks(game::RosterEntry* entry)
    {
        std::string looks;
        for (TavixEngine::GameObject* look :
             {entry->indexLook0, entry->indexLook1, entry->indexLook2, entry->selectedLookA, entry->selectedLookB,
              entry->unselectedLookC, entry->unselectedLookD, entry->unselectedLookE, entry->selectedLookF})
            looks += look->get_activeSelf() ? '1' : '0';
        return looks;
    }

    // A lobby stand-in on the camera object that holds a profile, for the elements that find the lobby there.
    game::LobbyScreen* ProfileHolder(const lobby_test::Profile& profile)
    {
        TavixEngine::GameObject* holder = ScriptObject(game::names::UiCameraName, nullptr, false);
        auto* lobby = AddScriptOf<game::LobbyScreen>(holder);
        // Switched off: only its queries are asked, its start-up never runs.
        lobby->set_enabled(false);
        lobby->profile = game::BackendReply::Create(T(lobby_test::ProfileReply(profile).c_str()))
                             ->GetData<game::PlayerProfileData*>();
        holder->SetActive(true);
        return lobby;
    }

    // A sliced sprite of the test collection: a bar.
    game::sp2dSlicedSprite* Bar(const char* name, TavixEngine::GameObject* parent)
    {
        TavixEngine::GameObject* barObject = ScriptObject(name, parent, false);
        AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshFilter);
        AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshRenderer);
        auto* bar = AddScriptOf<game::sp2dSlicedSprite>(barObject);
        bar->sourceCollection = icons;
        bar->spriteIndex = 0;
        barObject->SetActive(true);
        return bar;
    }

    // The slot value card's shape: the icon of the slot collection, three texts, the info button with its collider
    // on, and fifteen looks, every part active and drawn; made active when asked, so its Awake runs (it needs the
    // points pool and the lobby by then).
    game::SlotValueCard* SlotValueCardObject(bool active)
    {
        namespace names = game::names;
        TavixEngine::GameObject* root = ScriptObject(names::SlotValueCardRootName, nullptr, false);
        game::sp2dSprite* icon = NewSprite(slotSprites, 3, names::CardIconChild);
        TransformOf(static_cast<TavixEngine::GameObject*>(icon->GetGameObject()))->SetParent(TransformOf(root), true);
        auto* card = AddScriptOf<game::SlotValueCard>(root);
        card->remainingText = TextChild("Remaining", root);
        card->costText = TextChild("Cost", root);
        card->nameText = TextChild("Name", root);
        card->infoButton = Look("Info", root);
        auto* box = AddComponent(static_cast<::GameObject*>(card->infoButton->m_CachedPtr), ClassIDs::BoxCollider);
        Wrap<TavixEngine::Collider>(box)->set_enabled(true);
        TavixEngine::GameObject** looks[] = {&card->frameNormal,  &card->frameCurrent,   &card->lockedMarkA,
                                             &card->lockedMarkB,  &card->usedUpMark,     &card->kindMark0,
                                             &card->kindMark1,    &card->kindMark2,      &card->extraMark,
                                             &card->currentGlowA, &card->chooseButton,   &card->currentGlowB,
                                             &card->tooDearOverlay, &card->affordableLook, &card->tooDearLook};
        for (size_t i = 0; i < std::size(looks); ++i)
            *looks[i] = Look(("Look" + std::to_string(i)).c_str(), root);
        if (active)
            root->SetActive(true);
        return card;
    }

    // The selection panel's prefab at z 7, made active when it is complete: the three entry marks drawn, the points
    // text and bar, the grid at (11, -13, 2), the scroll area with its toolkit area, the backdrop, the info popup.
    game::SelectionPanel* SelectionPanelPrefab(TavixEngine::GameObject* cardPrefab)
    {
        namespace names = game::names;
        TavixEngine::GameObject* root = ScriptObject(names::SelectionPanelRootName, nullptr, false);
        TransformOf(root)->SetPosition({0, 0, 7});
        auto* panel = AddScriptOf<game::SelectionPanel>(root);
        panel->cardPrefab = cardPrefab;
        for (const char* mark : {names::EntryMarkChild1, names::EntryMarkChild2, names::EntryMarkChild3})
            Look(mark, root);
        panel->pointsText = TextChild("PanelPoints", root);
        panel->pointsBar = static_cast<TavixEngine::GameObject*>(Bar("PanelBar", root)->GetGameObject());
        panel->grid = ScriptObject("Grid", root);
        TransformOf(panel->grid)->SetPosition({11, -13, 2});
        panel->scrollArea = ScriptObject(names::ScrollAreaObjectName, root);
        AddScriptOf<game::sp2dUIScrollableArea>(panel->scrollArea)->contentObject = panel->grid;
        panel->backdrop = Look("PanelBackdrop", root);
        panel->infoPopupPrefab = InfoPopupPrefab("PanelInfo");
        root->SetActive(true);
        return panel;
    }

    // The shop button's shape: its highlight drawn, the icon of the shop collection, the three time marks, the timer
    // text and a camera anchor at (7, -3); made active so its start-up runs (it needs the camera object then).
    TavixEngine::GameObject* ShopButtonObject()
    {
        namespace names = game::names;
        TavixEngine::GameObject* root = ScriptObject(names::ShopItemButtonRootName, nullptr, false);
        Look(names::HighlightChild, root, true);
        game::sp2dSprite* icon = NewSprite(shopSprites, 0, names::ShopIconSpriteChild);
        TransformOf(static_cast<TavixEngine::GameObject*>(icon->GetGameObject()))->SetParent(TransformOf(root), true);
        Look(names::LongTimeMarkChild, root);
        Look(names::ShortTimeMarkChild, root);
        Look(names::EndingMarkChild, root);
        TextChild(names::TimerTextChild, root);
        AddScriptOf<game::sp2dCameraAnchor>(root)->offset = {7, -3};
        AddScriptOf<game::ShopItemButton>(root);
        root->SetActive(true);
        return root;
    }

    game::UserAccountData* account = nullptr;
    game::sp2dSpriteCollectionData* slotSprites = nullptr;
    game::sp2dSpriteCollectionData* shopSprites = nullptr;
    TavixEngine::GameObject* pool = nullptr;
};
