// The upgrade screen on a code-built scene in the player loop: the header's rank, points and experience bar, the
// cards it builds with their anchors, the tabs, the gear detail panel over the stored levels and locks, the
// selection marker and the purchase of a gear level through the backend stand-in of the catalogue.
#include "tests/menus/UpgradeFixture.h"

#include "game/menus/GearCard.h"
#include "game/menus/UpgradeScreen.h"
#include "game/sprites/sp2dCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace upgrade_screen_tests {

using game::UpgradeScreen;
using namespace upgrade_test;
namespace names = game::names;
using loadout_test::Padded;
using account_flow_test::g_loads;

// Each test calls Scene, which builds every object under the name from game::names, wakes the
// screen on it and runs one frame so that its Start has finished. The test then calls the screen's
// methods directly and reads back the parts through the pointers Scene left in the members. Prefs
// that the start-up draws from must be set before Scene, while gear levels may also change later,
// because the detail panel reads them again on each selection.
class UpgradeScreenTest : public UpgradeCardTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the account goes into the session and refers to
        // g_profile, both of which come from the base fixtures.
        UpgradeCardTest::SetUp();
        auto* account = ravlex::New<game::UserAccountData>();
        // A number found in no rank, point count or price case here, so the points text can only
        // match if it was read from the account.
        account->numberA = 9876;
        account->profile = g_profile;  // the analytics' common properties read it
        Sessions()->SetValue(T(names::kAccountStoreKey), account);
    }
    // The rank's record value: not the rank itself, so a read of the wrong member shows.
    static int RankValue(int rank) { return 7 * rank + 1; }
    // The experience that fills the bar at a rank: 200 at rank 1, 400 at rank 3. With 120 points
    // at rank 3 the bar is therefore filled to 120 / 400 = 0.3.
    static int Needed(int rank) { return 100 * (rank + 1); }

    // Builds the object the screen copies for each gear item. It carries the named looks and icons
    // as children of the root, an anchor for its place on the panel and the card script.
    TavixEngine::GameObject* GearCardPrefab()
    {
        TavixEngine::GameObject* root = ScriptObject(names::GearCardRootName);
        for (const char* look : {names::LockMarkName, names::CardFrameName, names::SelectedFrameName,
                                 names::SelectGlowName, names::HiddenChildName, names::ModeBLockedName,
                                 names::FrameAltName, names::HighlightChild, names::CardBackName, names::CheckMarkName})
            Look(look, root);
        for (const char* icon : {names::CardIconName, names::CardIconBName, names::ShopIconSpriteChild})
            Icon(icon, root);
        ScriptObject(names::IconGroupName, root);
        // The anchor stays off on the prefab. The start-up test expects it on in each built card,
        // which can hold only if the screen switches it on for the copies.
        AddScriptOf<game::sp2dCameraAnchor>(root)->set_enabled(false);
        // The script goes on last, when the children and the anchor already exist.
        AddScriptOf<GearCard>(root);
        return root;
    }
    using GearCard = game::GearCard;

    // The scene: the camera object with the toolkit camera, the consumable's entry, the header texts and bar, the
    // two tabs and their looks, the cards' parent and the detail panel with its parts; the screen wakes at once and
    // starts on the next frame.
    UpgradeScreen* Scene(int rank, int points)
    {
        // Rank and points are stored before the screen wakes, since the header is drawn from them
        // during its start-up.
        SetPrefInt(names::kPrefRank, rank);
        SetPrefInt(names::PlayerXpKey, points);
        camera = ScriptObject(names::UiCameraName);
        // Switched off so that its extents stay as set.
        AddScriptOf<game::sp2dCamera>(camera)->set_enabled(false);
        ConsumableEntry(camera);
        for (const char* text : {names::LevelTextName, names::AccountPointsTextName, names::XpTextName,
                                 names::LevelStatTextName})
            TextChild(text, camera);
        // The bar object starts inactive, so the sliced sprite does not wake before it has its
        // mesh components, its collection and its sprite index. It is activated once they are all
        // set.
        TavixEngine::GameObject* barObject = ScriptObject(names::XpBarName, camera, false);
        // The mesh components are added to the native object behind the script wrapper, which
        // m_CachedPtr points to.
        AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshFilter);
        AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshRenderer);
        bar = AddScriptOf<game::sp2dSlicedSprite>(barObject);
        bar->sourceCollection = icons;
        bar->spriteIndex = 0;
        barObject->SetActive(true);
        tabA = ScriptObject(names::UpgradeTabA, camera);
        // The depths 1 and 2 differ from the 20 and -100 a tab switch writes, and x and y differ
        // between the tabs. A switch that left a depth alone or overwrote x or y would show.
        TransformOf(tabA)->SetPosition({5, 6, 1});
        tabB = ScriptObject(names::UpgradeTabB, camera);
        TransformOf(tabB)->SetPosition({7, 8, 2});
        for (const char* look : {names::TabAOffName, names::TabAOnName, names::TabBOffName, names::TabBOnName})
            ScriptObject(look, camera);
        cardParent = ScriptObject(names::UpgradeCardParentName, camera);
        panel = ScriptObject(names::UpgradeDetailPanelName, camera);
        for (const char* part : {names::GearAHighlightName, names::GearBHighlightName, names::GearCHighlightName,
                                 names::MaxLevelMarkName, names::PriceIconName})
            ScriptObject(part, panel);
        TextChild(names::ItemTitleTextName, panel);
        TextChild(names::PriceTextName, panel);
        Look(names::BuyButtonName, panel);
        Look(names::BuyButtonLockedName, panel);
        // The pips are named by the prefix and a number from 1 to 5, the same names DetailPips
        // looks up.
        for (int i = 1; i <= 5; ++i)
            Look((std::string(names::LevelPipPrefix) + std::to_string(i)).c_str(), panel);
        marker = AddScriptOf<game::sp2dCameraAnchor>(ScriptObject(names::SelectionMarkerName, panel));
        // No selection gives an x of 12, so the marker tests see whether x was written. The y of
        // 34 must survive, since a selection changes x alone.
        marker->offset = {12, 34};

        // NewCard leaves its card in cardObject, which then serves as the upgrade card prefab. It
        // gets an anchor here because the start-up test reads each copy's offset from one.
        NewCard();
        TavixEngine::GameObject* cardPrefab = cardObject;
        AddScriptOf<game::sp2dCameraAnchor>(cardPrefab);
        TavixEngine::GameObject* gearPrefab = GearCardPrefab();
        TavixEngine::GameObject* header = HeaderPrefab();
        // The object is switched off while the screen is added, so its Awake waits until the three
        // prefabs are assigned. Adding it to an active object would wake it with those fields
        // still null.
        camera->SetActive(false);
        screen = AddScriptOf<UpgradeScreen>(camera);
        screen->upgradeCardPrefab = cardPrefab;
        screen->gearCardPrefab = gearPrefab;
        screen->headerWidgetPrefab = header;
        camera->SetActive(true);
        // Start runs in this frame and builds the cards, selects the first gear item and shows tab
        // A, so callers get a finished screen.
        RunFrame();
        return screen;
    }
    std::string PanelText(const char* part) { return TextOf(Part(panel, part)); }
    // The detail pips drawn, one digit each.
    std::string DetailPips()
    {
        std::string pips;
        // Pip 1 is the leftmost digit, and a pip counts when its look is drawn, whatever the
        // active flag of its object. Level 2 reads as "11000".
        for (int i = 1; i <= 5; ++i)
            pips += Shown(Part(panel, (std::string(names::LevelPipPrefix) + std::to_string(i)).c_str())) ? '1' : '0';
        return pips;
    }
    // Levels outside 0 to 5 need no special case: 7 and 25 give "11111" and -1 gives "00000",
    // because the loop compares only the five pips with the level.
    static std::string ExpectedDetailPips(int level)
    {
        std::string pips;
        for (int i = 1; i <= 5; ++i)
            pips += i <= level ? '1' : '0';
        return pips;
    }
    // The button counts as shown only if its object is active and its look is drawn, so a test
    // that expects it hidden accepts either way of hiding it.
    bool BuyShown()
    {
        TavixEngine::GameObject* buy = Part(panel, names::BuyButtonName);
        return buy->get_activeSelf() && Shown(buy);
    }

    // Root of the scene and also the object that carries the screen, so destroying it removes the
    // header, the tabs, the panel and the screen together.
    TavixEngine::GameObject* camera = nullptr;
    game::sp2dSlicedSprite* bar = nullptr;
    TavixEngine::GameObject* tabA = nullptr;
    TavixEngine::GameObject* tabB = nullptr;
    // Parent of the upgrade cards. The gear cards go under the panel instead.
    TavixEngine::GameObject* cardParent = nullptr;
    TavixEngine::GameObject* panel = nullptr;
    game::sp2dCameraAnchor* marker = nullptr;
    // Null until Scene has run, like the other pointers here, and replaced when a test calls Scene
    // again.
    UpgradeScreen* screen = nullptr;
};

// Ranks below 10 show progress towards the next rank, and rank 10 is the top with a full bar and a
// fixed text. The scene is rebuilt for each case, because the header is checked as the start-up
// draws it.
TEST_F(UpgradeScreenTest, TheHeaderShowsTheRankItsPointsBarAndTheAccountsPoints)
{
    const struct {
        int rank;
        int points;
    } cases[] = {{3, 120}, {1, 37}, {10, 55}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rank);
        Scene(c.rank, c.points);
        EXPECT_EQ(TextOf(Part(camera, names::LevelTextName)), Padded(std::to_string(c.rank), 2));
        EXPECT_EQ(TextOf(Part(camera, names::AccountPointsTextName)), "9876");
        if (c.rank < 10)
        {
            // The filled width is the share of the needed points times 193: rank 3 with 120 of 400
            // points gives 57.9, rank 1 with 37 of 200 gives 35.705.
            EXPECT_FLOAT_EQ(bar->panelSize.x, static_cast<float>(c.points) / static_cast<float>(Needed(c.rank)) * 193.0f);
            EXPECT_EQ(TextOf(Part(camera, names::XpTextName)),
                      std::to_string(c.points) + names::kPathSeparator + std::to_string(Needed(c.rank)));
            // The record's value and not the rank: 22 for rank 3 and 8 for rank 1.
            EXPECT_EQ(TextOf(Part(camera, names::LevelStatTextName)), std::to_string(RankValue(c.rank)));
        }
        else
        {
            // At the top rank the 55 stored points have no influence on the bar.
            EXPECT_FLOAT_EQ(bar->panelSize.x, 193.0f);
            EXPECT_EQ(TextOf(Part(camera, names::XpTextName)), names::MaxLevelText);
            EXPECT_EQ(TextOf(Part(camera, names::LevelStatTextName)), "") << "left as it was";
        }
        EXPECT_FLOAT_EQ(bar->panelSize.y, 10.0f);
        // The scene is destroyed at once, so the next case does not find two sets of objects under
        // the same names.
        TavixEngine::Object::DestroyImmediate(camera, false);
        RunFrame();
    }
}

// The start-up must put copies under two different parents, fill both lists in a fixed order,
// select the first gear item and set the tabs, all without a call from the test.
TEST_F(UpgradeScreenTest, StartBuildsTheThreeUpgradeAndThreeGearCardsOnTheirAnchorsWithTabAInFront)
{
    Scene(3, 120);
    ASSERT_EQ(screen->upgradeCards->Count(), 3);
    const char* const upgradeItems[] = {names::kItemCapacity, names::kItemUpgradeA, names::kItemUpgradeB};
    const float upgradeY[] = {-20, -60, -100};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(upgradeItems[i]);
        TavixEngine::GameObject* card = screen->upgradeCards->get_Item(i);
        EXPECT_EQ(ravlex::StringToUtf8(ScriptOf<UpgradeCard>(card)->itemName), upgradeItems[i]);
        auto* anchor = ScriptOf<game::sp2dCameraAnchor>(card);
        EXPECT_FLOAT_EQ(anchor->offset.x, 45.0f);
        EXPECT_FLOAT_EQ(anchor->offset.y, upgradeY[i]);
        EXPECT_NE(anchor->toolkitCamera, nullptr);
        EXPECT_EQ(TransformOf(card)->GetParent(), TransformOf(cardParent));
    }
    // The two direct references must be the very objects in the list and not further copies. The
    // capacity card is the first entry and statCCard the last.
    EXPECT_EQ(screen->capacityCard, screen->upgradeCards->get_Item(0));
    EXPECT_EQ(screen->statCCard, screen->upgradeCards->get_Item(2));

    ASSERT_EQ(screen->gearCards->Count(), 3);
    const char* const gearItems[] = {names::GearItemA, names::GearItemB, names::GearItemC};
    const float gearX[] = {-80, 0, 80};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(gearItems[i]);
        TavixEngine::GameObject* card = screen->gearCards->get_Item(i);
        auto* gear = ScriptOf<GearCard>(card);
        EXPECT_EQ(ravlex::StringToUtf8(gear->itemName), gearItems[i]);
        EXPECT_EQ(gear->selected, i == 0);
        EXPECT_EQ(gear->locked, i == 1) << "the second needs rank 4";
        auto* anchor = ScriptOf<game::sp2dCameraAnchor>(card);
        // The prefab's anchor is disabled, so this flag comes from the screen.
        EXPECT_TRUE(anchor->get_enabled());
        EXPECT_FLOAT_EQ(anchor->offset.x, gearX[i]);
        EXPECT_FLOAT_EQ(anchor->offset.y, 30.0f);
        EXPECT_EQ(TransformOf(card)->GetParent(), TransformOf(panel));
    }
    EXPECT_EQ(ravlex::StringToUtf8(screen->selectedItem), names::GearItemA);
    EXPECT_EQ(PanelText(names::ItemTitleTextName), TitleOf(names::GearItemA));

    // The chosen tab stands at depth 20 and the other at -100, with x and y as the scene placed
    // them.
    EXPECT_FLOAT_EQ(TransformOf(tabA)->GetPosition().z, 20.0f);
    EXPECT_FLOAT_EQ(TransformOf(tabB)->GetPosition().z, -100.0f);
    EXPECT_FLOAT_EQ(TransformOf(tabA)->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(TransformOf(tabB)->GetPosition().y, 8.0f);
    EXPECT_FALSE(screen->tabAOff->get_activeSelf());
    EXPECT_TRUE(screen->tabAOn->get_activeSelf());
    EXPECT_TRUE(screen->tabBOff->get_activeSelf());
    EXPECT_FALSE(screen->tabBOn->get_activeSelf());
}

TEST_F(UpgradeScreenTest, TabBSwapsTheDepthsAndAnotherNameChangesNothing)
{
    Scene(3, 120);
    // The start-up left tab A chosen, so each of the two depths and four looks checked below has
    // to flip.
    screen->ShowTabB();
    EXPECT_FLOAT_EQ(TransformOf(tabA)->GetPosition().z, -100.0f);
    EXPECT_FLOAT_EQ(TransformOf(tabB)->GetPosition().z, 20.0f);
    EXPECT_TRUE(screen->tabAOff->get_activeSelf());
    EXPECT_FALSE(screen->tabAOn->get_activeSelf());
    EXPECT_FALSE(screen->tabBOff->get_activeSelf());
    EXPECT_TRUE(screen->tabBOn->get_activeSelf());
    // Tab B's step begun with the screen's action and tab B's value.
    game::AnalyticsProperties* step = Analytics()->GetPendingEvent(game::AnalyticsEventType::Step);
    ASSERT_NE(step, nullptr);
    // The lambda reads the step at the time of the call, so its second use after the unknown tab
    // name would notice a value overwritten in the same step object.
    auto property = [&](const char* key) {
        return ravlex::StringToUtf8(ravlex::ObjectToString(step->get_Item(T(key))));
    };
    EXPECT_EQ(property(names::AnalyticsActionKey), names::UpgradeScreenValue);
    EXPECT_EQ(property(names::AnalyticsValueKey), names::UpgradeTabBValue);
    // Counted just before the unknown name, so that an event sent by that call would show as a
    // larger number.
    const size_t sent = account_flow_test::g_events.size();
    screen->ShowTab(T("elsewhere"));
    EXPECT_FLOAT_EQ(TransformOf(tabB)->GetPosition().z, 20.0f);
    EXPECT_TRUE(screen->tabBOn->get_activeSelf());
    // No step begun nor sent: the same pending step with tab B's value.
    EXPECT_EQ(Analytics()->GetPendingEvent(game::AnalyticsEventType::Step), step);
    EXPECT_EQ(property(names::AnalyticsValueKey), names::UpgradeTabBValue);
    EXPECT_EQ(account_flow_test::g_events.size(), sent);
}

TEST_F(UpgradeScreenTest, TheDetailPanelShowsTheLevelPriceLockAndTopOfTheItem)
{
    // One item for each state of the panel: A at level 0 can be bought, B is shown as locked with
    // two levels and C is at the top level of 5.
    SetPrefInt(names::GearItemA, 0);
    SetPrefInt(names::GearItemB, 2);
    SetPrefInt(names::GearItemC, 5);
    Scene(3, 120);
    // Level 0: no pip, the price of level 0 padded, the buy button.
    EXPECT_EQ(DetailPips(), ExpectedDetailPips(0));
    EXPECT_EQ(PanelText(names::PriceTextName), Padded(std::to_string(PriceOf(names::GearItemA, 0)), 5));
    EXPECT_TRUE(BuyShown());
    EXPECT_FALSE(Shown(Part(panel, names::BuyButtonLockedName)));
    EXPECT_TRUE(Part(panel, names::GearAHighlightName)->get_activeSelf());
    EXPECT_FALSE(Part(panel, names::GearBHighlightName)->get_activeSelf());

    // Locked: the locked text and look, no buy button; the highlight follows.
    screen->OnGearCardSelected(T(names::GearItemB), true);
    // The marker's x depends on the item: -81 for A, 0 for B and 81 for C. Its y remains the 34
    // set in the scene.
    EXPECT_FLOAT_EQ(marker->offset.x, 0.0f);
    EXPECT_FLOAT_EQ(marker->offset.y, 34.0f);
    EXPECT_EQ(PanelText(names::PriceTextName), names::LockedPriceText);
    EXPECT_FALSE(BuyShown());
    EXPECT_TRUE(Shown(Part(panel, names::BuyButtonLockedName)));
    EXPECT_EQ(DetailPips(), ExpectedDetailPips(2));
    EXPECT_FALSE(Part(panel, names::GearAHighlightName)->get_activeSelf());
    EXPECT_TRUE(Part(panel, names::GearBHighlightName)->get_activeSelf());
    EXPECT_EQ(PanelText(names::ItemTitleTextName), TitleOf(names::GearItemB));
    // The selection is reported straight to the screen and not pressed on a card, so no card has
    // marked itself. What remains is the screen clearing the flag on all three, including A's from
    // the start-up.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(ScriptOf<GearCard>(screen->gearCards->get_Item(i))->selected) << "the screen deselects them all";

    // The top level: the max mark, all pips, no price, no buy button.
    screen->OnGearCardSelected(T(names::GearItemC), false);
    EXPECT_FLOAT_EQ(marker->offset.x, 81.0f);
    EXPECT_TRUE(Part(panel, names::MaxLevelMarkName)->get_activeSelf());
    EXPECT_FALSE(Part(panel, names::PriceTextName)->get_activeSelf());
    EXPECT_FALSE(Part(panel, names::PriceIconName)->get_activeSelf());
    // An item at the top shows neither the buy button nor its locked look, which sets it apart
    // from the locked item.
    EXPECT_FALSE(BuyShown());
    EXPECT_FALSE(Shown(Part(panel, names::BuyButtonLockedName)));
    EXPECT_EQ(DetailPips(), ExpectedDetailPips(5));

    // A buyable item after them shows its buy button again; another item puts the marker at the first place.
    screen->OnGearCardSelected(T(names::GearItemA), false);
    EXPECT_FLOAT_EQ(marker->offset.x, -81.0f);
    EXPECT_TRUE(BuyShown());
    // The top level switched the price object off, so a normal item has to switch it on again as
    // well as write its text.
    EXPECT_TRUE(Part(panel, names::PriceTextName)->get_activeSelf());
    // Back to C first, so the marker stands at 81 and C's highlight is on before the unknown item
    // arrives. Only then do the -81 and the kept highlight below tell something.
    screen->OnGearCardSelected(T(names::GearItemC), false);
    // An item outside the items document: the marker and the highlights are set before its title, which it has
    // none of, and the text mesh refuses the missing text.
    EXPECT_EQ(RaisedBy([&] { screen->OnGearCardSelected(T("elsewhere"), false); }), "System.NullReferenceException");
    EXPECT_FLOAT_EQ(marker->offset.x, -81.0f);
    EXPECT_TRUE(Part(panel, names::GearCHighlightName)->get_activeSelf()) << "another item keeps the highlights";
}

// A stored level whose entry has no price (past the table's end, or below it): the detail panel reads the price as 0
// instead of raising at its padding, with the pips and top look the level gives.
TEST_F(UpgradeScreenTest, ALevelWithoutAPricedEntryShowsPriceZero)
{
    struct Case {
        int level;
        // Whether the panel is expected to show the top look, in which case the buy button is
        // hidden.
        bool top;
    };
    const int entries = 6;  // the fixture's gear tables: levels 0-5
    Scene(3, 120);
    // Levels 7 and 25 lie past the last entry and count as the top. Level -1 lies below the first,
    // so the item still shows its buy button with a price of 0.
    for (const Case& c : {Case{entries + 1, true}, Case{25, true}, Case{-1, false}})
    {
        // Written after the screen has started, so the case also relies on the panel reading the
        // stored level anew on each selection.
        SetPrefInt(names::GearItemC, c.level);
        // RaisedBy gives "nothing" when the call ends without an exception, so the missing price
        // must not surface as one.
        EXPECT_EQ(RaisedBy([&] { screen->OnGearCardSelected(T(names::GearItemC), false); }), "nothing") << c.level;
        EXPECT_EQ(PanelText(names::PriceTextName), Padded("0", 5)) << c.level;
        EXPECT_EQ(Part(panel, names::MaxLevelMarkName)->get_activeSelf(), c.top) << c.level;
        EXPECT_EQ(BuyShown(), !c.top) << c.level;
        EXPECT_EQ(DetailPips(), ExpectedDetailPips(c.level)) << c.level;
    }
}

// The two info buttons open a copy of the info popup at depth 2 on their own page, the back button loads the menu;
// each clicks.
TEST_F(UpgradeScreenTest, TheInfoButtonsOpenTheirPagesAndTheBackButtonLoadsTheMenu)
{
    Scene(3, 120);
    screen->infoPopupPrefab = InfoPopupPrefab("UpgradeInfo");
    const int clicks = SoundCount(names::ClickSoundName);
    screen->OpenInfoPage1();
    TavixEngine::GameObject* first = Find("UpgradeInfo(Clone)");
    ASSERT_TRUE(TavixEngine::Alive(first));
    auto* page1 = game::AsClass<game::InfoPopup>(first->GetComponent(game::TypeOf<game::InfoPopup>()));
    ASSERT_NE(page1, nullptr);
    EXPECT_EQ(TransformOf(first)->GetPosition().z, 2.0f);
    EXPECT_TRUE(page1->page1->get_activeSelf());
    EXPECT_FALSE(page1->page0->get_activeSelf());
    // Both copies get the same clone name. Renaming the first makes the next search by that name
    // find the second.
    first->set_name(T("FirstInfo"));
    screen->OpenInfoPage0();
    TavixEngine::GameObject* second = Find("UpgradeInfo(Clone)");
    ASSERT_TRUE(TavixEngine::Alive(second));
    auto* page0 = game::AsClass<game::InfoPopup>(second->GetComponent(game::TypeOf<game::InfoPopup>()));
    ASSERT_NE(page0, nullptr);
    EXPECT_TRUE(page0->page0->get_activeSelf());
    EXPECT_FALSE(page0->page1->get_activeSelf());
    EXPECT_TRUE(g_loads.empty());
    screen->GoToMenu();
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
    // One click for each of the three operations: the two info pages and the way back to the menu.
    EXPECT_EQ(SoundCount(names::ClickSoundName), clicks + 3);
}

TEST_F(UpgradeScreenTest, AGearPurchaseThroughTheBackendRefreshesOnYesAndShowsTheKeptMessageOnNo)
{
    // From level 1 with 100 premium currency the first purchase leads to level 2, and the refused
    // one then has to leave level 2 in place.
    SetPrefInt(names::GearItemA, 1);
    SetPrefInt(names::kPrefPremiumCurrency, 100);
    Scene(3, 120);
    const int purchases = SoundCount(names::PurchaseSoundName);
    screen->BuyUpgrade();
    // The backend's answer arrives only when the test invokes this callback, so the state between
    // the request and the reply can be checked.
    ASSERT_NE(g_reply, nullptr);
    const int32_t left = 100 - PriceOf(names::GearItemA, 1);
    // The request carries the balance left after the purchase and not the price.
    EXPECT_EQ(g_balances, std::vector<int32_t>{left});
    EXPECT_EQ(DetailPips(), ExpectedDetailPips(1)) << "nothing changes before the backend answers";
    // Status 1 with the error flag false is the accepted answer, and its data repeats the new
    // balance.
    g_reply->Invoke(1, game::BackendReply::Create(T(("{\"error\":false,\"data\":" + std::to_string(left) + "}").c_str())));
    EXPECT_EQ(PrefInt(names::GearItemA), 2);
    EXPECT_EQ(DetailPips(), ExpectedDetailPips(2));
    // The panel has moved on to the price of the next step, read at level 2.
    EXPECT_EQ(PanelText(names::PriceTextName), Padded(std::to_string(PriceOf(names::GearItemA, 2)), 5));
    EXPECT_EQ(SoundCount(names::PurchaseSoundName) - purchases, 1);

    // Cleared so that the next check proves the second purchase registered a callback of its own
    // and did not leave the first one standing.
    g_reply = nullptr;
    screen->BuyUpgrade();
    ASSERT_NE(g_reply, nullptr);
    // The refusal carries a text of its own, yet the dialog is expected to show the default
    // message and not "refused".
    g_reply->Invoke(0, game::BackendReply::Create(T("{\"error\":true,\"data\":\"refused\"}")));
    EXPECT_EQ(PrefInt(names::GearItemA), 2);
    EXPECT_EQ(DetailPips(), ExpectedDetailPips(2));
    game::ConfirmDialog* dialog = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog->titleText), names::ErrorTitleText);
    EXPECT_EQ(TextOf(dialog->messageText), names::kPopupDefaultText);
    // The popup belongs to the online manager, so closing it must not destroy it.
    EXPECT_FALSE(dialog->destroyOnClose);
}

} // namespace upgrade_screen_tests
