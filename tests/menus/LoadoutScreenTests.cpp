// The loadout screen on a code-built scene in the player loop: the start-up's spent boost slots, visits, score,
// panels and analytics; the tutorial's direct fight and the first visit's hint; the gear and boost rows' tiles,
// selection, prices and texts; the loadout records sent with the fight start; the back button, the buttons'
// switch and the handlers removed with the screen.
#include "tests/menus/LoadoutFixture.h"

#include "game/services/FightTracker.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"

#include "kits/ravlex/List.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace loadout_screen_tests {

using account_flow_test::g_loads;
using game::BoostTile;
using game::GearTile;
using game::LoadoutScreen;
namespace names = game::names;

using loadout_test::Padded;

// Upper-cases byte by byte, so "Shield" gives "SHIELD". The cast to unsigned char is needed
// because toupper is undefined for the negative values a plain char can hold for bytes above 127.
std::string Upper(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// Gives a text as a JSON string, with the surrounding quotes and the escapes, the form in which a
// sent string field is recorded. The items property is itself JSON text, so it is encoded twice:
// ItemsText makes the list and Quoted wraps that text once more.
std::string Quoted(const std::string& text)
{
    return ravlex::StringToUtf8(game::JsonWriter::Serialize(ravlex::StringNew(text.c_str())));
}

// The helpers that read tiles work on the screen of the current scene, so they need BuiltScreen
// first. The stored preferences outlive LeaveScene, which lets one test play two visits in a row.
class LoadoutScreenTest : public LoadoutTest
{
protected:
    // The scene made and its first two frames run: the screen builds in the first, its tiles start in the second
    // (the first frame a touch can reach them).
    LoadoutScreen* BuiltScreen()
    {
        // Documents, mode and preferences have to be in place before this call, because the screen
        // reads them while it builds in the first of the two frames.
        LoadoutScene();
        RunFrames(2);
        return screen;
    }
    // The index is the tile's place in the row, counted from 0 in the order the screen added the
    // tiles.
    GearTile* GearAt(int32_t i) { return ScriptOf<GearTile>(screen->gearTiles->get_Item(i)); }
    BoostTile* BoostAt(int32_t i) { return ScriptOf<BoostTile>(screen->boostTiles->get_Item(i)); }
    // One flag per tile in row order, so a single comparison checks the number of tiles, which one
    // is selected and that no second one is.
    std::vector<bool> GearSelection()
    {
        std::vector<bool> selection;
        for (int32_t i = 0; i < screen->gearTiles->Count(); ++i)
            selection.push_back(GearAt(i)->selected);
        return selection;
    }
    std::vector<std::string> BoostNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < screen->boostTiles->Count(); ++i)
            names.push_back(ravlex::StringToUtf8(BoostAt(i)->GetItemName()));
        return names;
    }
    // The stored preference's five boost slots, read from the stored text.
    std::vector<std::string> StoredSlots()
    {
        // Reads the saved text from PlayerPrefs and parses it afresh instead of asking the
        // preferences object, so a change that was made in memory but not saved would fail the
        // comparison.
        ravlex::String* stored = TavixEngine::PlayerPrefs::GetString(Prefs()->PreferenceKey(), T(""));
        game::JsonValueNode* slots = game::JsonValueParser::Parse(stored)->GetByKey(T(names::kPrefBoostSlots));
        std::vector<std::string> texts;
        // A slot that is not bought reads as the text "False", so five such texts mean that no
        // boost is held.
        for (int32_t i = 0; i < 5; ++i)
            texts.push_back(ravlex::StringToUtf8(slots->GetAt(i)->GetText()));
        return texts;
    }
    // Finds the first send with this name. A nullptr is how the tests show that an event was not
    // sent. The pointer refers to the entry inside g_sends and is good only as long as that entry
    // stays in place.
    const loadout_test::Send* SentEvent(const std::string& name)
    {
        for (const loadout_test::Send& send : loadout_test::g_sends)
            if (send.name == name)
                return &send;
        return nullptr;
    }
    static std::string Field(const loadout_test::Send& send, const std::string& key)
    {
        for (const auto& field : send.fields)
            if (field.first == key)
                return field.second;
        // A missing key gives a marker text and not an empty one, so the failed comparison shows
        // that the field was absent.
        return "<none>";
    }
    // The three fight-start keys in the order the event holds them.
    static std::vector<std::string> FightStartKeys(const loadout_test::Send& send)
    {
        // Other fields of the event are skipped, so the comparison covers the relative order of
        // these three keys, and a key held twice would show as an extra entry.
        std::vector<std::string> keys;
        for (const auto& field : send.fields)
            if (field.first == names::MissionSessionProp || field.first == names::LoadoutShownProp ||
                field.first == names::AnalyticsItemsKey)
                keys.push_back(field.first);
        return keys;
    }
    // The items property as the screen writes it: the JSON text of the list of record texts.
    static std::string ItemsText(const std::vector<std::string>& records)
    {
        // The expected text comes from the game's own JSON writer, so it follows that writer's
        // spacing and escapes; the test fixes which records are sent and in what order.
        auto* list = ravlex::New<ravlex::List<ravlex::String*>>();
        for (const std::string& record : records)
            list->Add(T(record.c_str()));
        return ravlex::StringToUtf8(game::JsonWriter::Serialize(list));
    }
    // The sends are recorded under the event's text name, so the enum value is translated before
    // SentEvent can look for it.
    static std::string EventName(game::AnalyticsEventType type)
    {
        return ravlex::StringToUtf8(game::AnalyticsEvents::EventName(type));
    }
};

TEST_F(LoadoutScreenTest, EnteringSpendsTheBoostSlotsCountsTheVisitAndShowsTheOfflineForm)
{
    // Without one slot set beforehand the check for five "False" texts would also pass on a screen
    // that clears nothing.
    ASSERT_TRUE(Prefs()->GetSlotFlag(T(names::kPrefBoostSlots), T(names::BoostItemB))) << "an earlier fight's boost";
    BuiltScreen();
    EXPECT_EQ(StoredSlots(), std::vector<std::string>(5, "False"));
    // The stored count starts at 4, so one offline entry makes it 5.
    EXPECT_EQ(PrefInt(names::LoadoutVisitsKey), 5);
    EXPECT_EQ(ravlex::StringToUtf8(Prefs()->GetString(T(names::SelectedGearKey))), names::GearItemC);
    EXPECT_EQ(frame->anchorPoint, 0);
    EXPECT_EQ(TextOf(scoreText), Padded("4321", LoadoutScreen::kScoreDigits));
    EXPECT_TRUE(offline->get_activeSelf());
    EXPECT_FALSE(match->get_activeSelf());
    EXPECT_FALSE(offlineHidden->get_activeSelf());
    EXPECT_FALSE(matchIntro->get_activeSelf());
    EXPECT_FALSE(tutorial->get_activeSelf());
    EXPECT_TRUE(intro->get_isPlaying()) << "the intro plays";
    // No scene load was requested, which tells this ordinary visit from the one before the
    // tutorial fight, where the start-up loads the fight itself.
    EXPECT_TRUE(g_loads.empty());
    // The consumable's entry shows the stored units; the header is placed under the camera object by its name.
    EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)), std::string("2") + names::kPathSeparator + "3");
    TavixEngine::GameObject* header = Part(camera, names::HeaderWidgetObjectName);
    // Stops the test here if the header was not placed under that name, since the lines after it
    // read the header's script.
    ASSERT_NE(header, nullptr);
    auto* anchor = ScriptOf<game::sp2dCameraAnchor>(header);
    EXPECT_EQ(anchor->offset.x, LoadoutScreen::kHeaderAnchorX);
    EXPECT_EQ(anchor->offset.y, LoadoutScreen::kHeaderAnchorY);

    // Event 4 is begun and stays; event 7 is begun with the tracker's id and the shown flag, and is not sent.
    game::AnalyticsProperties* step = Analytics()->GetPendingEvent(game::AnalyticsEventType::Step);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(step->get_Item(T(names::AnalyticsActionKey)))),
              names::LoadoutScreenValue);
    game::AnalyticsProperties* start = Analytics()->GetPendingEvent(game::AnalyticsEventType::PanelReward);
    ASSERT_NE(start, nullptr);
    game::FightTracker* tracker = Analytics()->GetFightTracker();
    ASSERT_NE(tracker, nullptr);
    // Compares the references, so the event has to hold the tracker's own id object and not merely
    // an equal text.
    EXPECT_EQ(start->get_Item(T(names::MissionSessionProp)), tracker->id);
    EXPECT_TRUE(ravlex::UnboxValue<bool>(start->get_Item(T(names::LoadoutShownProp))));
    // GetPendingEvent shows that an event was begun, and a nullptr from SentEvent that it has not
    // gone out; both checks together pin the state between begin and send.
    EXPECT_EQ(SentEvent(EventName(game::AnalyticsEventType::PanelReward)), nullptr);
    EXPECT_EQ(SentEvent(EventName(game::AnalyticsEventType::Step)), nullptr);
}

TEST_F(LoadoutScreenTest, TheHandlersOutliveTheHubsCleanupAfterTheLevelsAwakeMessages)
{
    // A level load: the scene's objects wake, then the hub forgets every name, then the objects start.
    LoadoutScene();
    // Stands between the scene's making and its first frame on purpose: a handler registered while
    // the objects wake is lost here, so the checks below pass only for handlers added later.
    game::EventHub::Cleanup();
    RunFrames(2);
    EXPECT_EQ(TextOf(boostPrice), Padded("7", LoadoutScreen::kBoostPriceDigits)) << "the first boost's selection heard";
    // The button goes off only through the screen's handler, so this shows that the switch event
    // is still heard after the cleanup.
    game::EventHub::Raise(T(names::DisableButtonsEvent));
    EXPECT_FALSE(cameraButton->get_enabled());
    SetPrefInt(names::kPrefPowerCharges, 0);
    // Writing the preference alone does not tell the entry anything in this test; the raised event
    // is what makes it read the count again, from 2 units to 0.
    game::EventHub::Raise(T(names::kEventPurchaseApplied));
    EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)), std::string("0") + names::kPathSeparator + "3")
        << "the consumable's entry hears the catalogue";
}

TEST_F(LoadoutScreenTest, TheHintShowsOnTheFirstVisitAfterTheTutorialOnly)
{
    BuiltScreen();
    EXPECT_TRUE(hint->get_activeSelf());
    // The stored flag, not the visit count, marks the hint as seen: the count is already 5 on the
    // visit that shows it.
    EXPECT_TRUE(Prefs()->GetBool(T(names::LoadoutHintShownKey)));
    EXPECT_EQ(PrefInt(names::LoadoutVisitsKey), 5);
    LeaveScene();
    // A boost bought on this visit is spent again by the next.
    Prefs()->SetSlotValue(T(names::kPrefBoostSlots), T(names::AbilityBoostItem), ravlex::BoxValue(true));
    // The second visit runs on the preferences the first one left: the hint flag is set, the count
    // goes from 5 to 6 and the boost slot just set is cleared again.
    BuiltScreen();
    EXPECT_FALSE(hint->get_activeSelf());
    EXPECT_EQ(PrefInt(names::LoadoutVisitsKey), 6);
    EXPECT_EQ(StoredSlots(), std::vector<std::string>(5, "False"));
}

TEST_F(LoadoutScreenTest, BeforeTheTutorialFightTheScreenStartsTheFightAtOnce)
{
    // Has to be stored before the scene is built, because the start-up decides on the direct fight
    // in its first frame.
    Prefs()->SetValue(T(names::kPrefTutorialDone), ravlex::BoxValue(false));
    BuiltScreen();
    EXPECT_TRUE(tutorial->get_activeSelf());
    EXPECT_FALSE(hint->get_activeSelf());
    // The test calls no StartFight, so the single load comes from the start-up. The event is sent
    // on this path too, with a gear and a consumable record but no boost record, as nothing was
    // bought.
    EXPECT_EQ(g_loads, std::vector<std::string>{names::FightSceneName});
    const loadout_test::Send* sent = SentEvent(EventName(game::AnalyticsEventType::PanelReward));
    ASSERT_NE(sent, nullptr);
    // The saved gear's record from the gear row, then the consumable's with the stored count.
    EXPECT_EQ(Field(*sent, names::AnalyticsItemsKey),
              Quoted(ItemsText({GearRecord(names::GearItemC),
                                Record(names::kItemConsumable, names::NeutralItemText, "2")})));
}

TEST_F(LoadoutScreenTest, TheGearRowPlacesOneTilePerGearItemAndSelectsTheSavedOne)
{
    // The fourth item alone asks for rank 3 and the others for 0, so with the player at rank 1
    // exactly one tile is locked.
    std::vector<loadout_test::ItemRow> items;
    for (int i = 1; i <= 6; ++i)
        items.push_back({"gear_" + std::to_string(i), names::UpgradeCardMode, i == 4 ? 3 : 0, "1", "G", "L"});
    // A boost among the gear items: the row must pass it over, which is why seven items give six
    // tiles.
    items.push_back({names::BoostItemA, names::BoostKind, 0, "7", "Shield", "x"});
    std::string defaults = DefaultPrefs();
    const std::string saved = std::string("\"") + names::GearItemC + "\"";
    // The search text includes the quotes, so part of a longer name cannot match. If the default
    // gear were no longer in the text, find would give npos and replace would throw out_of_range,
    // which fails the test.
    defaults.replace(defaults.find(saved), saved.size(), "\"gear_5\"");
    UseDocuments(loadout_test::ItemsDocument(items), defaults);
    BuiltScreen();
    ASSERT_EQ(screen->gearTiles->Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        TavixEngine::GameObject* tile = screen->gearTiles->get_Item(i);
        const TavixEngine::Vector3 at = TransformOf(tile)->GetPosition();
        // Places count from 1: with the row at x 10 the first tile stands one step to the right of
        // it, at 10 + step, and the sixth at 10 + 6 * step.
        EXPECT_EQ(at.x, 10 + LoadoutScreen::kGearTileStep * static_cast<float>(i + 1));
        EXPECT_EQ(at.y, 200);
        EXPECT_EQ(at.z, 5 + LoadoutScreen::kTileDepthAhead);
        EXPECT_EQ(TransformOf(tile)->GetParent(), TransformOf(gearRow));
        EXPECT_EQ(ravlex::StringToUtf8(GearAt(i)->itemName), "gear_" + std::to_string(i + 1));
        EXPECT_EQ(GearAt(i)->locked, i == 3) << "rank 1 is below the fourth item's rank 3";
    }
    EXPECT_EQ(GearSelection(), (std::vector<bool>{false, false, false, false, true, false}));
    // The start-up's selection of the saved gear already leaves a record, so a fight started
    // without a touch still reports its gear.
    EXPECT_EQ(Records(), std::vector<std::string>{GearRecord("gear_5")});

    // A touch on another tile: it announces, the screen deselects the others, keeps one gear record and stores it.
    GearAt(1)->OnTap();
    EXPECT_EQ(GearSelection(), (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(Records(), std::vector<std::string>{GearRecord("gear_2")});
    EXPECT_EQ(ravlex::StringToUtf8(Prefs()->GetString(T(names::SelectedGearKey))), "gear_2");
    // Calls the handler directly, without a tile's touch. Each call replaces the gear record
    // before it: gear_2 gives way to gear_6 and that to gear_1, so one record is left.
    screen->OnGearSelected(T("gear_6"));
    screen->OnGearSelected(T("gear_1"));
    EXPECT_EQ(Records(), std::vector<std::string>{GearRecord("gear_1")});
}

TEST_F(LoadoutScreenTest, ASavedGearThatNamesNoItemSelectsNoTileAndStillRecordsIt)
{
    std::string defaults = DefaultPrefs();
    const std::string saved = std::string("\"") + names::GearItemC + "\"";
    defaults.replace(defaults.find(saved), saved.size(), "\"gear_gone\"");
    UseDocuments(loadout_test::ItemsDocument(loadout_test::DefaultItems()), defaults);
    BuiltScreen();
    EXPECT_EQ(GearSelection(), (std::vector<bool>{false, false, false}));
    // The record is made from the saved name and not from a tile, so it exists even though the
    // three tiles are all unselected.
    EXPECT_EQ(Records(), std::vector<std::string>{GearRecord("gear_gone")});
}

TEST_F(LoadoutScreenTest, TheBoostRowShowsTheFirstBoostWithItsPriceAndText)
{
    BuiltScreen();
    ASSERT_EQ(BoostNames(), (std::vector<std::string>{names::BoostItemA, names::BoostItemB, names::BoostItemC,
                                                      names::BoostItemD, names::AbilityBoostItem}));
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const TavixEngine::Vector3 at = TransformOf(screen->boostTiles->get_Item(i))->GetPosition();
        // With the row at x -30 the first boost stands at -30 + step and the fifth at -30 + 5 *
        // step.
        EXPECT_EQ(at.x, -30 + LoadoutScreen::kBoostTileStep * static_cast<float>(i + 1));
        EXPECT_EQ(at.y, 100);
        EXPECT_EQ(at.z, 7 + LoadoutScreen::kTileDepthAhead);
        EXPECT_EQ(BoostAt(i)->locked, i == 4) << "the ability boost asks for rank 5";
        EXPECT_EQ(BoostAt(i)->selected, i == 0);
    }
    // Price 7 padded to 4; the title upper-cased; the buy button shown and the owned mark off.
    const std::vector<loadout_test::ItemRow> items = loadout_test::DefaultItems();
    // The default items hold three gear rows first, so the boosts begin at index 3: items[3] is
    // the first tile, items[4] the second and items[7] the ability boost.
    EXPECT_EQ(ravlex::StringToUtf8(screen->selectedBoost), names::BoostItemA);
    EXPECT_EQ(TextOf(boostPrice), Padded("7", LoadoutScreen::kBoostPriceDigits));
    EXPECT_EQ(TextOf(boostInfo), Upper(items[3].title));
    EXPECT_FALSE(Shown(ownedMark));
    EXPECT_TRUE(boostBuy->get_activeSelf());

    // Price 12345 shown whole; the locked boost shows the locked price text, its label, the mark and no button.
    BoostAt(1)->OnTap();
    // Padding only fills up to 4 digits; a price with 5 is not cut.
    EXPECT_EQ(TextOf(boostPrice), "12345");
    EXPECT_EQ(TextOf(boostInfo), Upper(items[4].title));
    EXPECT_FALSE(BoostAt(0)->selected);
    EXPECT_TRUE(BoostAt(1)->selected);
    // A locked tile can still be touched and becomes the selected boost; the lock changes the
    // price text, the info text and the buy button, not the selection.
    BoostAt(4)->OnTap();
    EXPECT_EQ(TextOf(boostPrice), names::LockedPriceText);
    EXPECT_EQ(TextOf(boostInfo), Upper(items[7].label));
    EXPECT_TRUE(Shown(ownedMark));
    EXPECT_FALSE(boostBuy->get_activeSelf());
    EXPECT_EQ(ravlex::StringToUtf8(screen->selectedBoost), names::AbilityBoostItem);
}

TEST_F(LoadoutScreenTest, AnOnlineMatchOffersOnlyTwoBoostsUnlocked)
{
    std::vector<loadout_test::ItemRow> items = loadout_test::DefaultItems();
    // Raises the rank of the boosts alone to 9, above the player's, so an unlocked tile below can
    // only come from the online rule and not from the rank.
    for (loadout_test::ItemRow& item : items)
        if (item.effects == names::BoostKind)
            item.rank = 9;
    UseDocuments(loadout_test::ItemsDocument(items));
    SetMode(ravlex::BoxValue(true));
    // An online match comes with its opponent stored.
    Sessions()->SetValue(T(names::kFlowOpponentRecord), loadout_test::EntryOf(loadout_test::Opponent{}));
    BuiltScreen();
    ASSERT_EQ(BoostNames(), (std::vector<std::string>{names::BoostItemC, names::BoostItemD}));
    for (int32_t i = 0; i < 2; ++i)
    {
        const TavixEngine::Vector3 at = TransformOf(screen->boostTiles->get_Item(i))->GetPosition();
        // The two boosts take the first and second places of the row, at -30 + step and -30 + 2 *
        // step, and not the third and fourth they have offline.
        EXPECT_EQ(at.x, -30 + LoadoutScreen::kBoostTileStep * static_cast<float>(i + 1));
        EXPECT_FALSE(BoostAt(i)->locked);
    }
    EXPECT_TRUE(match->get_activeSelf());
    EXPECT_FALSE(offline->get_activeSelf());
    EXPECT_EQ(PrefInt(names::LoadoutVisitsKey), 4) << "the offline form counts the visits";
}

TEST_F(LoadoutScreenTest, TheBuyButtonRecordsEveryPressAndBuysOnce)
{
    BuiltScreen();
    // Read after the build, so the difference below covers the two presses and nothing the
    // start-up did.
    const int32_t coins = PrefInt(names::kPrefCommonCurrency);
    screen->BuySelectedBoost();
    // The second press finds the tile already bought: it takes no coins, so the total falls by 7
    // and not 14, but it adds another record.
    screen->BuySelectedBoost();
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), coins - 7);
    EXPECT_TRUE(BoostAt(0)->bought);
    EXPECT_EQ(TextOf(boostPrice), names::LockedPriceText) << "the bought tile selected itself again";
    EXPECT_TRUE(Shown(ownedMark));
    EXPECT_FALSE(boostBuy->get_activeSelf());
    EXPECT_EQ(Records(), (std::vector<std::string>{GearRecord(names::GearItemC), BoostRecord(names::BoostItemA),
                                                   BoostRecord(names::BoostItemA)}));
}

TEST_F(LoadoutScreenTest, TheFightStartSendsTheRecordsInOrderAndLoadsTheFight)
{
    BuiltScreen();
    // The amount is chosen so that the first purchase passes and the next ones fail: 100 - 80
    // leaves 20, which is less than the 70 asked for the second boost.
    SetPrefInt(names::kPrefCommonCurrency, 100);
    BoostAt(3)->OnTap();
    screen->BuySelectedBoost();   // 80 of 100: bought
    BoostAt(2)->OnTap();
    screen->BuySelectedBoost();   // 70 of 20: refused, still recorded
    consumable->Buy();            // the third unit at 35... of 20: refused
    // Touched after the boosts on purpose: the start-up's gear record is dropped and the new one
    // is added at the end, so it comes after both boost records in the sent list.
    GearAt(0)->OnTap();
    ASSERT_TRUE(g_loads.empty());
    // The touches and purchases above may have played sounds as well, so the click is counted as a
    // difference from here.
    const int clicks = SoundCount(names::ClickSoundName);
    screen->StartFight();
    EXPECT_EQ(g_loads, std::vector<std::string>{names::FightSceneName});
    EXPECT_EQ(SoundCount(names::ClickSoundName) - clicks, 1);
    const loadout_test::Send* sent = SentEvent(EventName(game::AnalyticsEventType::PanelReward));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(FightStartKeys(*sent), (std::vector<std::string>{names::MissionSessionProp, names::LoadoutShownProp,
                                                               names::AnalyticsItemsKey}));
    EXPECT_EQ(Field(*sent, names::MissionSessionProp), Quoted(ravlex::StringToUtf8(Analytics()->GetFightTracker()->id)));
    EXPECT_EQ(Field(*sent, names::LoadoutShownProp), "true");
    // The order is that of the records, with the consumable added last at the start of the fight.
    // Its count stays "2" because the third unit was refused.
    EXPECT_EQ(Field(*sent, names::AnalyticsItemsKey),
              Quoted(ItemsText({BoostRecord(names::BoostItemD), BoostRecord(names::BoostItemC),
                                GearRecord(names::GearItemA),
                                Record(names::kItemConsumable, names::NeutralItemText, "2")})));
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), 20);
    EXPECT_TRUE(Prefs()->GetSlotFlag(T(names::kPrefBoostSlots), T(names::BoostItemD)));
    // The refused boost is in the sent records but not in the slots, so a record tells of a press
    // and the slot of a purchase.
    EXPECT_FALSE(Prefs()->GetSlotFlag(T(names::kPrefBoostSlots), T(names::BoostItemC)));
    EXPECT_EQ(SentEvent(EventName(game::AnalyticsEventType::Step)), nullptr);
}

TEST_F(LoadoutScreenTest, TheBackButtonLoadsTheMenuAndSendsNoFightStart)
{
    BuiltScreen();
    screen->GoToMenu();
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
    EXPECT_EQ(SoundCount(names::ClickSoundName), 1);
    EXPECT_EQ(SentEvent(EventName(game::AnalyticsEventType::PanelReward)), nullptr);
    // The event begun by the start-up stays pending: leaving for the menu neither sends nor drops
    // it.
    EXPECT_NE(Analytics()->GetPendingEvent(game::AnalyticsEventType::PanelReward), nullptr);
}

TEST_F(LoadoutScreenTest, TheButtonEventsSwitchEveryButtonAndTheScreenRemovesItsHandlers)
{
    BuiltScreen();
    game::EventHub::Raise(T(names::DisableButtonsEvent));
    EXPECT_FALSE(cameraButton->get_enabled());
    EXPECT_FALSE(boostBuyButton->get_enabled());
    game::EventHub::Raise(T(names::EnableButtonsEvent));
    EXPECT_TRUE(cameraButton->get_enabled());
    EXPECT_TRUE(boostBuyButton->get_enabled());
    // Checks first that the names are in the table; otherwise their absence after the destruction
    // would also pass for handlers that had not been added.
    for (const char* event : {names::DisableButtonsEvent, names::EnableButtonsEvent, names::GearSelectedEvent,
                              names::BoostSelectedEvent})
        EXPECT_TRUE(game::EventHub::Table()->ContainsKey(T(event))) << event;
    // No frame runs between this call and the checks, so the handlers have to be removed during
    // the destruction itself.
    TavixEngine::Object::DestroyImmediate(camera, false);
    for (const char* event : {names::DisableButtonsEvent, names::EnableButtonsEvent, names::GearSelectedEvent,
                              names::BoostSelectedEvent})
        EXPECT_FALSE(game::EventHub::Table()->ContainsKey(T(event))) << event;
}

TEST_F(LoadoutScreenTest, AModeFlagOfAnotherTypeStopsTheStartUpAtTheConsumable)
{
    LoadoutScene();
    // Stored after the scene is made but before its first frame, since the flag is read during the
    // start-up. It holds a string where the screen unboxes a bool, which raises the cast error.
    SetMode(T("online"));
    LogCapture log;
    RunFrame();
    bool logged = false;
    // Looks for the exception's name inside each logged text, so the test does not depend on the
    // rest of the message.
    for (const std::string& text : log.Texts())
        logged = logged || text.find("InvalidCastException") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(frame->anchorPoint, 0) << "the steps before ran";
    EXPECT_EQ(Part(camera, names::HeaderWidgetObjectName), nullptr) << "the steps after did not";
    EXPECT_EQ(screen->gearTiles->Count(), 0);
    // The visit is counted after the consumable step, so the start-up that broke off there leaves
    // the stored 4.
    EXPECT_EQ(PrefInt(names::LoadoutVisitsKey), 4);
    RunFrame();
    EXPECT_TRUE(TavixEngine::Alive(screen)) << "the frame goes on";
}

TEST_F(LoadoutScreenTest, AnItemsDocumentWithoutGearOrBoostsLeavesBothRowsEmpty)
{
    UseDocuments(loadout_test::ItemsDocument({}));
    BuiltScreen();
    EXPECT_EQ(screen->gearTiles->Count(), 0);
    EXPECT_EQ(screen->boostTiles->Count(), 0);
    EXPECT_EQ(screen->selectedBoost, nullptr);
    // The gear record needs no tile, so it is there with an empty row, while with no first boost
    // to select the selected name stays null.
    EXPECT_EQ(Records(), std::vector<std::string>{GearRecord(names::GearItemC)});
    EXPECT_EQ(PrefInt(names::LoadoutVisitsKey), 5);
}

TEST_F(LoadoutScreenTest, APriceThatIsAWordReadsZero)
{
    std::vector<loadout_test::ItemRow> items = loadout_test::DefaultItems();
    // The inner quotes make the price a JSON string in the document, where the other items have a
    // bare number.
    items[3].price = "\"seven\"";
    UseDocuments(loadout_test::ItemsDocument(items));
    BuiltScreen();
    EXPECT_EQ(TextOf(boostPrice), Padded("0", LoadoutScreen::kBoostPriceDigits));
}

TEST_F(LoadoutScreenTest, ManyGearItemsAndALongSavedNameStillBuild)
{
    std::vector<loadout_test::ItemRow> items;
    for (int i = 0; i < 200; ++i)
        items.push_back({"gear_" + std::to_string(i), names::UpgradeCardMode, 0, "1", "G", "L"});
    std::string defaults = DefaultPrefs();
    const std::string saved = std::string("\"") + names::GearItemC + "\"";
    const std::string longName(64 * 1024, 'g');
    defaults.replace(defaults.find(saved), saved.size(), "\"" + longName + "\"");
    UseDocuments(loadout_test::ItemsDocument(items), defaults);
    BuiltScreen();
    ASSERT_EQ(screen->gearTiles->Count(), 200);
    // Index 199 is the 200th place, so the offset is 200 steps from the row's x of 10.
    EXPECT_EQ(TransformOf(screen->gearTiles->get_Item(199))->GetPosition().x, 10 + LoadoutScreen::kGearTileStep * 200);
    // The 65536 characters have to come back whole, both in the record and in the stored
    // preference, so a cut anywhere on the way would show.
    EXPECT_EQ(Records(), std::vector<std::string>{GearRecord(longName)});
    EXPECT_EQ(ravlex::StringToUtf8(Prefs()->GetString(T(names::SelectedGearKey))), longName);
}

TEST_F(LoadoutScreenTest, AShortConsumableTableShowsPlaceholders)
{
    loadout_test::LevelTables tables;
    // An empty capacity list and a single price leave level 3 without an entry, so both lookups
    // meet an index past the end of their table.
    tables.capacity = {};
    tables.prices = {"15"};
    UseDocuments(loadout_test::ItemsDocument(loadout_test::DefaultItems(), tables));
    SetPrefInt(names::kItemCapacity, 3);
    BuiltScreen();
    // No capacity entry at level 3 reads 0: full at once.
    EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)), std::string("2") + names::kPathSeparator + "0");
    EXPECT_EQ(TextOf(Part(consumablePanel, names::PriceTextChild)), names::FullPriceText);
    // A capacity above the price table: the missing entry's price reads 0, padded.
    tables.capacity = {9, 9, 9, 9};
    // The level is set again afterwards because UseDocuments takes the default preferences along
    // with the items.
    UseDocuments(loadout_test::ItemsDocument(loadout_test::DefaultItems(), tables));
    SetPrefInt(names::kItemCapacity, 3);
    // Reads the new tables into the same entry without building the scene again. With 2 of 9 units
    // there is room to buy, so a price is looked up and the full text is not shown.
    consumable->Refresh();
    EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)), std::string("2") + names::kPathSeparator + "9");
    EXPECT_EQ(TextOf(Part(consumablePanel, names::PriceTextChild)), Padded("0", 4));
}

} // namespace loadout_screen_tests
