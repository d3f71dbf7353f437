// The loadout's tiles and the consumable's shop entry on code-built prefabs in the player loop: the gear tile's
// looks, touch and select requests; the boost tile's announcements and its one purchase; the consumable's count,
// price and buy button over the owned count, the capacity level and the mode flag.
#include "tests/menus/LoadoutFixture.h"

#include "game/services/TextFormatUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace loadout_tiles_tests {

using game::BoostTile;
using game::ConsumableShopItem;
using game::GearTile;
namespace names = game::names;

// The three records are globals because the handlers below are plain functions with no object to
// keep state in. They outlive a single test, so SetUp resets them before it registers the
// handlers.
std::vector<std::string> g_gearSelected;
std::vector<std::string> g_boostSelected;
int g_purchasesMade = 0;

// The first parameter is the callback's target. SetUp creates these callbacks with nullptr, so the
// handlers ignore it.
void HearGear(ravlex::Object*, ravlex::String* item)
{
    g_gearSelected.push_back(ravlex::StringToUtf8(item));
}
void HearBoost(ravlex::Object*, ravlex::String* item, bool bought, bool locked)
{
    // Both flags become one comparable text, bought first and locked second, with " -" for a clear
    // flag. A free, unbought item reads "<item> - -", and a bought, unlocked one "<item> bought
    // -".
    g_boostSelected.push_back(ravlex::StringToUtf8(item) + (bought ? " bought" : " -") + (locked ? " locked" : " -"));
}
void HearPurchase(ravlex::Object*)
{
    ++g_purchasesMade;
}

using loadout_test::Padded;

class LoadoutTilesTest : public LoadoutTest
{
protected:
    void SetUp() override
    {
        LoadoutTest::SetUp();
        g_gearSelected.clear();
        g_boostSelected.clear();
        g_purchasesMade = 0;
        // The handlers are in place before a test body creates its first tile, so an announcement
        // raised as early as a tile's Setup is recorded too.
        game::EventHub::AddHandler(T(names::GearSelectedEvent),
                                   game::EventCallbackOf<ravlex::String*>::Create(nullptr, &HearGear));
        game::EventHub::AddHandler(T(names::BoostSelectedEvent),
                                   game::EventCallbackOf<ravlex::String*, bool, bool>::Create(nullptr, &HearBoost));
        game::EventHub::AddHandler(T(names::PurchaseMadeEvent), game::EventCallback::Create(nullptr, &HearPurchase));
    }

    // A gear tile made from code, or a copy of the prefab made active.
    TavixEngine::GameObject* NewGearTile(bool fromPrefab)
    {
        // The two origins let one set of expectations check both a tile built directly and a
        // clone. The prefab is built with false, so its clone has to be switched on here; a
        // disabled tile would miss select requests.
        if (!fromPrefab)
            return GearTileObject(true);
        auto* copy = game::AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(GearTileObject(false)));
        copy->SetActive(true);
        return copy;
    }
    // The gear tile's looks as a text: lock, frame, selected frame, icon, icon B, hidden, mode-B lock, frame alt,
    // icon group (active), each 1 or 0.
    static std::string GearLooks(TavixEngine::GameObject* tile)
    {
        std::string looks;
        // The order of this list is the order of the digits, and the expected texts in the tests
        // are built to match. Moving or adding a name here means changing them as well.
        for (const char* look : {names::LockMarkName, names::CardFrameName, names::SelectedFrameName,
                                 names::CardIconName, names::CardIconBName, names::HiddenChildName,
                                 names::ModeBLockedName, names::FrameAltName})
            looks += Shown(Part(tile, look)) ? '1' : '0';
        // The group is judged by its own active flag rather than by Shown, so its digit can differ
        // from those of the icons.
        looks += Part(tile, names::IconGroupName)->get_activeSelf() ? '1' : '0';
        return looks;
    }
    // The boost tile's looks: hidden, highlight, back, icon, check, unavailable, icon B, icon group (active).
    static std::string BoostLooks(TavixEngine::GameObject* tile)
    {
        std::string looks;
        for (const char* look : {names::HiddenChildName, names::HighlightChild, names::CardBackName,
                                 names::TileIconName, names::CheckMarkName, names::TileUnavailableName,
                                 names::TileIconBName})
            looks += Shown(Part(tile, look)) ? '1' : '0';
        looks += Part(tile, names::IconGroupName)->get_activeSelf() ? '1' : '0';
        return looks;
    }
    // A boost tile from code, started (its catalogue and its buy requests).
    BoostTile* StartedBoostTile()
    {
        TavixEngine::GameObject* tile = BoostTileObject(true);
        // The frame starts the tile, so this must come before a test raises buy requests. Setup is
        // left to the caller, which means the returned tile has no item from the test yet.
        RunFrame();
        return ScriptOf<BoostTile>(tile);
    }
};

TEST_F(LoadoutTilesTest, GearTileSetupShowsTheLooksOfItsLockAndSelection)
{
    // The four rows cover every combination of locked and selected. Each runs on both kinds of
    // tile, making eight tiles in all.
    const struct {
        const char* item;
        const char* sprite;
        bool locked;
        bool selected;
    } cases[] = {
        {names::GearItemA, names::GearASpriteName, false, false},
        {names::GearItemB, names::GearBSpriteName, false, true},
        {names::GearItemC, names::GearCSpriteName, true, false},
        {names::GearItemA, names::GearASpriteName, true, true},
    };
    for (bool fromPrefab : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.item) + (fromPrefab ? " prefab" : " code") + (c.locked ? " locked" : "") +
                         (c.selected ? " selected" : ""));
            TavixEngine::GameObject* object = NewGearTile(fromPrefab);
            GearTile* tile = ScriptOf<GearTile>(object);
            tile->Setup(T(c.item), c.locked, c.selected);
            // Lock on exactly when locked; the frame always; both selected looks with the selection; the icons and
            // their group exactly when not locked; the hidden and mode-B looks never.
            std::string expected;
            // The digits follow GearLooks. A free, unselected tile gives 010110001, a free
            // selected one 011110011, a locked one 110000000, and a locked selected one 111000010.
            expected += c.locked ? '1' : '0';
            expected += '1';
            expected += c.selected ? '1' : '0';
            expected += c.locked ? "00" : "11";
            expected += "00";
            expected += c.selected ? '1' : '0';
            expected += c.locked ? '0' : '1';
            EXPECT_EQ(GearLooks(object), expected);
            // Both flags are stored as given, even together: the last case is locked and still
            // keeps its selection.
            EXPECT_EQ(tile->selected, c.selected);
            EXPECT_EQ(tile->locked, c.locked);
            // The sprites are checked for locked tiles as well, so Setup has to assign them even
            // when it leaves the icons switched off.
            EXPECT_EQ(SpriteIndexOf(Part(object, names::CardIconName)), IconIndex(c.sprite));
            EXPECT_EQ(SpriteIndexOf(Part(object, names::CardIconBName)), IconIndex(c.sprite));
        }
}

TEST_F(LoadoutTilesTest, AGearTileTouchAnnouncesOnlyWhenFreeAndAlwaysClicks)
{
    // A touch raises the event only when the tile is neither locked nor selected. The click sound
    // is expected in all three cases.
    const struct {
        const char* what;
        bool locked;
        bool selected;
        bool raises;
    } cases[] = {
        {"free", false, false, true},
        {"selected", false, true, false},
        {"locked", true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The record is shared by the cases: the free tile leaves one entry behind, which would
        // fail the emptiness check of the selected and locked cases.
        g_gearSelected.clear();
        TavixEngine::GameObject* object = NewGearTile(false);
        GearTile* tile = ScriptOf<GearTile>(object);
        tile->Setup(T(names::GearItemB), c.locked, c.selected);
        // Taken after Setup and before the touch, so the later comparison shows that a refused
        // touch leaves every look as it was.
        const std::string before = GearLooks(object);
        // The sound count runs on across the cases, so each case checks the difference of one and
        // not the total.
        const int clicks = SoundCount(names::ClickSoundName);
        tile->OnTap();
        EXPECT_EQ(SoundCount(names::ClickSoundName) - clicks, 1);
        if (c.raises)
        {
            EXPECT_EQ(g_gearSelected, std::vector<std::string>{names::GearItemB});
            // The touched tile selects itself as part of the touch; no select request is raised in
            // this test.
            EXPECT_TRUE(tile->selected);
            EXPECT_TRUE(Shown(Part(object, names::SelectedFrameName)));
            EXPECT_TRUE(Shown(Part(object, names::FrameAltName)));
        }
        else
        {
            EXPECT_TRUE(g_gearSelected.empty());
            EXPECT_EQ(tile->selected, c.selected);
            EXPECT_EQ(GearLooks(object), before);
        }
    }
}

TEST_F(LoadoutTilesTest, ASelectRequestReachesOnlyTheActiveUnlockedTileOfItsItem)
{
    // Three tiles with three different items listen to the same event, one of them a locked clone.
    // Each request can therefore be checked for the tile it should reach and for one it should
    // pass by.
    GearTile* free = ScriptOf<GearTile>(NewGearTile(false));
    free->Setup(T(names::GearItemA), false, false);
    GearTile* locked = ScriptOf<GearTile>(NewGearTile(true));
    locked->Setup(T(names::GearItemC), true, false);
    GearTile* other = ScriptOf<GearTile>(NewGearTile(false));
    other->Setup(T(names::GearItemB), false, false);
    ravlex::String* request = T(names::GearCardSelectRequestEvent);

    game::EventHub::Raise(request, T(names::GearItemC));
    EXPECT_FALSE(locked->selected) << "a locked tile stays unselected";
    EXPECT_FALSE(Shown(Part(static_cast<TavixEngine::GameObject*>(locked->GetGameObject()), names::SelectedFrameName)));
    game::EventHub::Raise(request, T(names::GearItemA));
    EXPECT_TRUE(free->selected);
    EXPECT_FALSE(other->selected);
    EXPECT_TRUE(g_gearSelected.empty()) << "a request selects without announcing";

    // Disabled, the tile no longer hears requests; enabled again, it does.
    static_cast<TavixEngine::GameObject*>(other->GetGameObject())->SetActive(false);
    // The tile is only switched off, not destroyed, so it keeps its item. After it is enabled
    // again, the same request selects it without another Setup.
    game::EventHub::Raise(request, T(names::GearItemB));
    EXPECT_FALSE(other->selected);
    static_cast<TavixEngine::GameObject*>(other->GetGameObject())->SetActive(true);
    game::EventHub::Raise(request, T(names::GearItemB));
    EXPECT_TRUE(other->selected);
}

TEST_F(LoadoutTilesTest, AnItemOutsideTheIconTablesShowsTheSpriteOfTheEmptyName)
{
    TavixEngine::GameObject* gear = NewGearTile(false);
    // The icon must start on another sprite than the first; otherwise the zero expected after
    // Setup would prove nothing about the lookup.
    ASSERT_NE(SpriteIndexOf(Part(gear, names::CardIconName)), 0);
    ScriptOf<GearTile>(gear)->Setup(T("gear_unknown"), false, false);
    // The empty name is in no collection: the lookup's default, the collection's first sprite.
    EXPECT_EQ(SpriteIndexOf(Part(gear, names::CardIconName)), 0);
    EXPECT_EQ(SpriteIndexOf(Part(gear, names::CardIconBName)), 0);
    BoostTile* boost = StartedBoostTile();
    // A gear item serves as the unknown name here, since the boost tile looks names up in its own
    // icon table.
    boost->Setup(T(names::GearItemA), false, false);
    auto* boostObject = static_cast<TavixEngine::GameObject*>(boost->GetGameObject());
    EXPECT_EQ(SpriteIndexOf(Part(boostObject, names::TileIconName)), 0);
    EXPECT_EQ(SpriteIndexOf(Part(boostObject, names::TileIconBName)), 0);
}

TEST_F(LoadoutTilesTest, BoostTileSetupShowsItsIconOrItsUnavailableLook)
{
    const struct {
        const char* item;
        const char* sprite;
        bool locked;
        bool selected;
    } cases[] = {
        {names::BoostItemA, names::ShopItemASprite, false, false},
        {names::BoostItemB, names::ShopItemBSprite, false, true},
        {names::BoostItemC, names::ShopItemCSprite, true, false},
        {names::BoostItemD, names::ShopItemDSprite, false, false},
        {names::AbilityBoostItem, names::AbilityBoostSprite, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        // A selected case announces during Setup, so its entry must be gone before the next case
        // compares the whole record.
        g_boostSelected.clear();
        BoostTile* tile = StartedBoostTile();
        auto* object = static_cast<TavixEngine::GameObject*>(tile->GetGameObject());
        tile->Setup(T(c.item), c.locked, c.selected);
        // Hidden off, highlight with the selection, back on, the first icon when free, no check, unavailable when
        // locked; the second icon is only ever switched on (it was drawn before), and the group goes inactive
        // only when locked.
        std::string expected = "0";
        // In the order of BoostLooks, a free tile gives 00110011, a free selected one 01110011, a
        // locked one 00100110, and a locked selected one 01100110.
        expected += c.selected ? '1' : '0';
        expected += '1';
        expected += c.locked ? '0' : '1';
        expected += '0';
        expected += c.locked ? '1' : '0';
        expected += '1';
        expected += c.locked ? '0' : '1';
        EXPECT_EQ(BoostLooks(object), expected);
        EXPECT_EQ(SpriteIndexOf(Part(object, names::TileIconName)), IconIndex(c.sprite));
        EXPECT_EQ(SpriteIndexOf(Part(object, names::TileIconBName)), IconIndex(c.sprite));
        // Unlike the gear tile, a boost tile set up as selected announces itself at once, even
        // when locked. BoostItemB gives " - -" after its name and AbilityBoostItem " - locked";
        // the bought part stays clear because nothing was purchased.
        const std::vector<std::string> announced =
            c.selected ? std::vector<std::string>{std::string(c.item) + " -" + (c.locked ? " locked" : " -")}
                       : std::vector<std::string>{};
        EXPECT_EQ(g_boostSelected, announced);
    }
}

TEST_F(LoadoutTilesTest, ABoostTileBuysItsItemOnceAndAnnouncesTheBoughtFlag)
{
    // Both tiles hear each buy request. The second one, holding another item, shows that a request
    // is matched by item name.
    BoostTile* tile = StartedBoostTile();
    BoostTile* other = StartedBoostTile();
    auto* object = static_cast<TavixEngine::GameObject*>(tile->GetGameObject());
    tile->Setup(T(names::BoostItemC), false, false);
    other->Setup(T(names::BoostItemD), false, false);
    ravlex::String* buy = T(names::BuyBoostEvent);
    const int32_t price = 70;  // the default items' price of the third boost

    tile->OnTap();
    EXPECT_EQ(g_boostSelected, std::vector<std::string>{std::string(names::BoostItemC) + " - -"});
    EXPECT_EQ(SoundCount(names::ClickSoundName), 1);

    // Too little to pay: refused (the catalogue opens its shortfall popup), and the next request tries again.
    SetPrefInt(names::kPrefCommonCurrency, price - 1);
    game::EventHub::Raise(buy, T(names::BoostItemC));
    EXPECT_FALSE(tile->bought);
    EXPECT_EQ(loadout_test::g_shortfalls, std::vector<std::string>{names::kPrefCommonCurrency});
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), price - 1);
    EXPECT_FALSE(Shown(Part(object, names::CheckMarkName)));
    // 215 pays for three purchases. One leaves 145, so when the repeated request further down buys
    // nothing, the cause is the bought flag and not a lack of money.
    SetPrefInt(names::kPrefCommonCurrency, 3 * price + 5);
    // Drops the entry left by the touch, so that the comparison after the purchase sees only the
    // announcement made by buying.
    g_boostSelected.clear();
    game::EventHub::Raise(buy, T(names::BoostItemA));
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), 3 * price + 5) << "another item's name buys nothing";
    game::EventHub::Raise(buy, T(names::BoostItemC));
    EXPECT_TRUE(tile->bought);
    EXPECT_FALSE(other->bought);
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), 2 * price + 5);
    EXPECT_TRUE(Shown(Part(object, names::CheckMarkName)));
    EXPECT_EQ(g_boostSelected, std::vector<std::string>{std::string(names::BoostItemC) + " bought -"});
    EXPECT_EQ(SoundCount(names::PurchaseSoundName, object), 1) << "the purchase sound plays at the tile";
    // The purchase is also written to the preferences as a slot flag under the item's name, not
    // only kept in the tile's field.
    EXPECT_TRUE(Prefs()->GetSlotFlag(T(names::kPrefBoostSlots), T(names::BoostItemC)));

    // Bought: a second request reaches no catalogue.
    game::EventHub::Raise(buy, T(names::BoostItemC));
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), 2 * price + 5);
    EXPECT_EQ(SoundCount(names::PurchaseSoundName, object), 1);
    // Selecting a bought tile announces again, now with the bought flag set. Only the last entry
    // is compared because the purchase's own announcement is still in the record.
    tile->Select();
    EXPECT_EQ(g_boostSelected.back(), std::string(names::BoostItemC) + " bought -");
}

TEST_F(LoadoutTilesTest, TheConsumableShowsItsCountAgainstTheCapacityAndTheNextPrice)
{
    // The prices are listed by unit: the entry at index n is the price shown while n units are
    // displayed. With none owned the first applies, and the five-digit row with one owned picks
    // "12345".
    const struct {
        const char* what;
        int32_t owned;
        int32_t capacityLevel;
        bool online;
        std::vector<std::string> prices;
    } cases[] = {
        {"none of three", 0, 0, false, {"15", "25", "35"}},
        {"at capacity", 3, 0, false, {"15", "25", "35", "45"}},
        {"above capacity", 5, 0, false, {"15", "25", "35", "45", "55", "65"}},
        {"second level", 2, 1, false, {"15", "25", "35", "45"}},
        {"online with five", 5, 1, true, {"15", "25"}},
        {"online with none", 0, 0, true, {"17", "25"}},
        {"five digits", 1, 0, false, {"15", "12345", "35"}},
    };
    // Supplies the expected capacities. The cases replace only the prices in their own tables, so
    // the default capacities still hold for them.
    const loadout_test::LevelTables base;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        loadout_test::LevelTables tables;
        tables.prices = c.prices;
        // The documents, counts and mode are all set before the entry is created and refreshed, so
        // Refresh reads the values of this case and not those of the one before.
        UseDocuments(loadout_test::ItemsDocument(loadout_test::DefaultItems(), tables));
        SetPrefInt(names::kPrefPowerCharges, c.owned);
        SetPrefInt(names::kItemCapacity, c.capacityLevel);
        SetMode(ravlex::BoxValue(c.online));
        ConsumableShopItem* entry = ConsumableEntry(nullptr);
        entry->Refresh();
        // Online, the capacity is one whatever the level, and the count shown is cut to one. Five
        // owned at level one therefore reads as 1 of 1, with no buy button.
        const int32_t capacity = c.online ? 1 : base.capacity[static_cast<size_t>(c.capacityLevel)];
        const int32_t shown = c.online ? (c.owned > 0 ? 1 : 0) : c.owned;
        EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)),
                  std::to_string(shown) + names::kPathSeparator + std::to_string(capacity));
        EXPECT_EQ(Part(consumablePanel, names::NoneOwnedChild)->get_activeSelf(), shown == 0);
        EXPECT_EQ(Part(consumablePanel, names::SomeOwnedChild)->get_activeSelf(), shown != 0);
        // The button goes at equality, not just beyond it: 3 of 3 hides it as 5 of 3 does. The
        // price group stays active and shows the full text in place of a price.
        EXPECT_EQ(Part(consumablePanel, names::BuyButtonChild)->get_activeSelf(), shown < capacity);
        EXPECT_TRUE(Part(consumablePanel, names::PriceGroupChild)->get_activeSelf());
        // The price list is indexed only below capacity; at or above it there is no next unit to
        // price, and the index could run past the list.
        const std::string price =
            shown < capacity ? Padded(c.prices[static_cast<size_t>(shown)], ConsumableShopItem::kPriceDigits)
                             : std::string(names::FullPriceText);
        EXPECT_EQ(TextOf(Part(consumablePanel, names::PriceTextChild)), price);
    }
}

TEST_F(LoadoutTilesTest, TheConsumableBuysOneUnitOnlyWhileItsBuyIsEnabled)
{
    SetPrefInt(names::kPrefPowerCharges, 1);
    SetPrefInt(names::kPrefCommonCurrency, 100);
    ConsumableShopItem* entry = ConsumableEntry(nullptr);
    RunFrame();
    entry->Refresh();
    // The player could afford the unit, 100 against 25, so the unchanged count and money show that
    // Buy itself obeys this switch.
    entry->SetBuyEnabled(false);
    entry->Buy();
    EXPECT_EQ(PrefInt(names::kPrefPowerCharges), 1);
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), 100);
    EXPECT_EQ(g_purchasesMade, 0);
    EXPECT_EQ(SoundCount(names::PurchaseSoundName), 0);

    entry->SetBuyEnabled(true);
    entry->Buy();
    const int32_t price = 25;  // the second unit's price of the default tables
    EXPECT_EQ(PrefInt(names::kPrefPowerCharges), 2);
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), 100 - price);
    // No Refresh is called between the purchase and these checks. Buy has to bring the count to 2
    // of 3 and the price to the third unit's 35 on its own.
    EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)), std::string("2") + names::kPathSeparator + "3");
    EXPECT_EQ(TextOf(Part(consumablePanel, names::PriceTextChild)), Padded("35", 4));
    EXPECT_EQ(g_purchasesMade, 1);
    EXPECT_EQ(SoundCount(names::PurchaseSoundName, consumablePanel), 1);

    // The catalogue's purchase notice refreshes the started entry; its destruction takes the handler away.
    SetPrefInt(names::kPrefPowerCharges, 0);
    // Writing the preference does not touch the label; the notice raised here is what makes the
    // entry read the new count of 0.
    game::EventHub::Raise(T(names::kEventPurchaseApplied));
    EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)), std::string("0") + names::kPathSeparator + "3");
    // The key must be present first, or its absence after the destruction would prove nothing. The
    // table drops the event's key once the entry's handler is gone.
    ASSERT_TRUE(game::EventHub::Table()->ContainsKey(T(names::kEventPurchaseApplied)));
    TavixEngine::Object::DestroyImmediate(consumablePanel, false);
    EXPECT_FALSE(game::EventHub::Table()->ContainsKey(T(names::kEventPurchaseApplied)));
    // Raising an event that has no handlers left must simply return; a handler still bound to the
    // destroyed entry would be called here.
    game::EventHub::Raise(T(names::kEventPurchaseApplied));
}

TEST_F(LoadoutTilesTest, AModeFlagOfAnotherTypeStopsTheRefreshBeforeAnyChild)
{
    ConsumableShopItem* entry = ConsumableEntry(nullptr);
    // The mode flag is normally a boxed bool, as in the capacity test. A string in its place makes
    // the cast inside Refresh raise.
    SetMode(T("yes"));
    bool invalidCast = false;
    try
    {
        entry->Refresh();
    }
    catch (const ravlex::ScriptException& raised)
    {
        // The flag turns true only for an invalid cast. A refresh that raises nothing, or raises
        // another script exception, leaves it false and fails the test.
        invalidCast = ravlex::IsInstance(raised.Get(), ravlex::ClassOf<ravlex::InvalidCastException>()) != nullptr;
    }
    EXPECT_TRUE(invalidCast);
    EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)), "");
    EXPECT_EQ(TextOf(Part(consumablePanel, names::PriceTextChild)), "");
}

TEST_F(LoadoutTilesTest, PadNumberPrependsThePadTextUpToTheWidth)
{
    // The width is a minimum and not a limit: "12345" at width 4 comes back whole, and "1234"
    // gains nothing. An empty text is padded like any other.
    const struct {
        const char* text;
        int32_t width;
        std::string padded;
    } cases[] = {{"7", 4, Padded("7", 4)}, {"1234", 4, "1234"}, {"12345", 4, "12345"}, {"", 2, Padded("", 2)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ravlex::StringToUtf8(ConsumableShopItem::PadNumber(T(c.text), c.width)), c.padded);
        // The loadout screen has its own padding function, and it is held to the same results as
        // the shop entry's; a change to one must be matched in the other.
        EXPECT_EQ(ravlex::StringToUtf8(game::LoadoutScreen::PadLeft(T(c.text), c.width)), c.padded);
    }
}

} // namespace loadout_tiles_tests
