// The lobby on a code-built scene in the player loop: the profile asked for and its failures, the header, the
// level display over the level table, the upgrade cards, stat rows and roster entries at their places, the tabs,
// the points texts and bars, the budget's refresh and reset, the level purchase, and the back button's save with
// its retry dialog and the loadout report.
#include "tests/menus/LobbyFixture.h"

#include "game/menus/LoadoutReport.h"
#include "game/services/SessionStore.h"
#include "tests/support/LogCapture.h"
#include "game/services/JsonWriter.h"
#include "game/services/TextFormatUtil.h"

#include "kits/ravlex/NumberFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lobby_screen_tests {

using namespace lobby_test;
namespace names = game::names;
using account_flow_test::g_loads;
using account_flow_test::g_sent;
using game::LobbyScreen;

// Holds raw pointers to one lobby scene, filled by Scene() and valid only while its camera object
// lives. Loaded() fills them anew, so a test that loads several profiles in a loop destroys the
// camera between rounds, or two lobbies would listen to the same events.
class LobbyScreenTest : public LobbyTest
{
protected:
    // The lobby scene: the camera object with the toolkit camera, the points pool, the four tab buttons and eight
    // looks, the level and points texts and bars; the prefabs set once the screen is on the camera. The screen
    // starts on the next frame and asks for the profile.
    LobbyScreen* Scene()
    {
        // Made inactive: the scripts added below do not wake until SetActive(true) further down,
        // by which time the parts the screen finds by name and its first prefabs are in place.
        camera = ScriptObject(names::UiCameraName, nullptr, false);
        toolkitCamera = AddScriptOf<game::sp2dCamera>(camera);
        toolkitCamera->set_enabled(false);
        budget = PointsPool(camera);
        // Four different x, y and z values, so a tab's place shows which button it is. The tab
        // test holds the same table, to prove that showing a tab keeps x and y and replaces only
        // z.
        const TavixEngine::Vector3 tabPlaces[] = {{5, 6, 1}, {7, 8, 3}, {9, 10, 4}, {11, 12, 6}};
        const char* tabNames[] = {names::LobbyTabAName, names::LobbyTabBName, names::LobbyTabCName, names::LobbyTabDName};
        for (int i = 0; i < 4; ++i)
        {
            tabs[i] = ScriptObject(tabNames[i], camera);
            TransformOf(tabs[i])->SetPosition(tabPlaces[i]);
        }
        // The order counts: looks[i] is look i + 1, and TabLooks() writes its digits in this
        // order.
        const char* lookNames[] = {names::LobbyTabLook1, names::LobbyTabLook2, names::LobbyTabLook3, names::LobbyTabLook4,
                                   names::LobbyTabLook5, names::LobbyTabLook6, names::LobbyTabLook7, names::LobbyTabLook8};
        for (int i = 0; i < 8; ++i)
            looks[i] = ScriptObject(lookNames[i], camera);
        for (const char* text : {names::LevelStatTextName, names::XpTextName, names::LevelTextName,
                                 names::ProfileValueTextName, names::PointsTextName1, names::PointsTextName2})
            TextChild(text, camera);
        xpBar = Bar(names::XpBarName, camera);
        pointsBar1 = Bar(names::PointsBarName1, camera);
        pointsBar2 = Bar(names::PointsBarName2, camera);
        NewCard();
        // The card is used as a prefab here. It gets a camera anchor of its own because the
        // screen's copies are placed through that anchor, and the tests read the offset and the
        // toolkit camera from each copy.
        TavixEngine::GameObject* cardPrefab = cardObject;
        AddScriptOf<game::sp2dCameraAnchor>(cardPrefab);
        screen = AddScriptOf<LobbyScreen>(camera);
        screen->upgradeCardPrefab = cardPrefab;
        TavixEngine::GameObject* header = HeaderPrefab();
        // The lobby's header shows the catalogue's balance, which hides its buy button.
        ScriptObject(names::HeaderBuyButtonChild, header);
        screen->headerWidgetPrefab = header;
        screen->buildOverlayPrefab = ScriptObject("BuildOverlay");
        screen->infoPopupPrefab = InfoPopupPrefab("LobbyInfo");
        // Wakes the screen but does not start it yet. The start comes with RunFrame() at the end,
        // so the prefabs set after this line are still there in time.
        camera->SetActive(true);
        // The elements find the lobby and the pool when they wake, as the scene's prefabs' copies do.
        screen->rosterEntryPrefab = RosterEntryPrefab(SlotIconPrefab());
        screen->statRowPrefab = StatRowPrefab();
        Shop();
        // The card's prefab wakes with the pool in place; the panel's stays asleep, only its copy is a panel.
        auto* cardPrefab2 = static_cast<TavixEngine::GameObject*>(SlotValueCardObject(true)->GetGameObject());
        TransformOf(cardPrefab2)->SetPosition({-900, -900, 0});
        screen->selectionPanelPrefab =
            static_cast<TavixEngine::GameObject*>(SelectionPanelPrefab(cardPrefab2)->GetGameObject());
        // The one frame that runs the screen's start, which sends the profile request. Everything
        // set after this point would come too late for that start.
        RunFrame();
        return screen;
    }
    // The shop's container at (240, 14, 6) below tab D with its parts as the scene has them (highlights and looks
    // off, the marker's anchor at (5, 16)), and the button's prefab, its own timer stopped.
    void Shop()
    {
        shop = ScriptObject(names::LobbyShopObjectName, tabs[3]);
        // The x of 240 is the middle of the button row: the three buttons stand at 159, 240 and
        // 321, and the marker moves by the same 81 to each side.
        TransformOf(shop)->SetPosition({240, 14, 6});
        for (const char* look : {names::ShopHighlight1Name, names::ShopHighlight2Name, names::ShopHighlight3Name,
                                 names::ShopBuyLookName, names::ShopCannotBuyLookName})
            Look(look, shop, false);
        TavixEngine::GameObject* marker = Look(names::SelectionMarkerName, shop, false);
        AddScriptOf<game::sp2dCameraAnchor>(marker)->offset = {5, 16};
        for (const char* text : {names::ItemTitleTextName, names::ShopPriceTextName})
            TextChild(text, shop);
        screen->shopContainer = shop;
        TavixEngine::GameObject* button = ShopButtonObject();
        ScriptOf<game::ShopItemButton>(button)->StopTimer();
        // Far from the places the shop test expects, so a copy that merely kept its prefab's place
        // would be noticed.
        TransformOf(button)->SetPosition({-900, -900, 0});
        screen->shopButtonPrefab = button;
    }
    // The last request of the path; the transport answers requests by their index.
    static int LastRequest(const char* path)
    {
        // Counts from size down to 1 and reads at i - 1, so the unsigned index never wraps and an
        // empty list falls through to -1. The rfind at position 0 is a prefix test: a sent line is
        // the path, a space and its fields, so the fields need not be known here.
        for (size_t i = g_sent.size(); i > 0; --i)
            if (g_sent[i - 1].rfind(path, 0) == 0)
                return static_cast<int>(i - 1);
        return -1;
    }
    int ProfileRequest() { return LastRequest(names::kPathLoadProfile); }
    int LastSave() { return LastRequest(names::kPathSaveProfile); }
    LobbyScreen* Loaded(const Profile& profile)
    {
        // The reply must come after Scene(), whose frame sends the request. The screen builds its
        // parts while the reply is handled, so a test can read them as soon as this returns, with
        // no further frame.
        Scene();
        // Kept so that a test which passes a temporary profile can still compare the screen with
        // it afterwards.
        shown = profile;
        const int request = ProfileRequest();
        EXPECT_GE(request, 0);
        Reply(request, 1, ProfileReply(profile));
        return screen;
    }
    // Three entries with named values, the second entry's stat levels raised; a budget that leaves points over.
    static Profile ThreeEntries()
    {
        Profile p;
        // Level 1 is the player's level that picks the level table's row, level 4 the one that
        // gives the budget, and value 7 the experience behind the bar. They differ, so a mix-up
        // between them changes the shown numbers.
        p.level1 = 2;
        p.level4 = 19;
        p.value5 = 77;
        p.value7 = 250;
        // Each entry holds four slots, the free ones under the empty name, as the backend keeps them.
        const Named free{names::kEmptyItemName, 0};
        // The first three numbers of an entry are its stat levels A, B and C. The second entry's
        // 1, 2, 1 differ from the first entry's zeros, so a row or a card that reads the wrong
        // entry shows another value.
        p.entries = {{0, 0, 0, {{SlotValueName(1), 0}, {SlotValueName(2), 1}, free, free}},
                     {1, 2, 1, {{SlotValueName(3), 2}, free, free, free}},
                     {0, 1, 0, {{SlotValueName(2), 2}, {SlotValueName(3), 0}, free, free}}};
        p.timed = {"boost_a"};
        return p;
    }
    game::RosterEntry* EntryAt(int32_t i) { return ScriptOf<game::RosterEntry>(screen->rosterEntries->get_Item(i)); }
    game::StatRow* RowAt(int32_t i) { return ScriptOf<game::StatRow>(screen->statRows->get_Item(i)); }
    std::string CameraText(const char* name) { return TextOf(Part(camera, name)); }

    // The level display's texts and bar width by the level table's rule.
    struct LevelDisplay {
        // Kept as text, because the tests compare exactly what the screen prints, separators
        // included.
        std::string stat, xp, level, value;
        float width;
    };
    static LevelDisplay ExpectedDisplay(const Profile& p)
    {
        // Works the display out from the level table apart from the screen. If a level ran from
        // 101 to 300, the base would be 100 and the span 201; an experience of 250 is then a
        // progress of 150, the text gives 150 over 201, and the bar is 150 / 201 * 193, about 144
        // wide.
        const int level = static_cast<int>(p.level1);
        // The base is one below the level's first point, held at 0 for a level that starts at 0,
        // which would otherwise begin at -1 and show one point too many.
        const float base = std::max(static_cast<float>(XpStart(level)) - 1.0f, 0.0f);
        const float span = static_cast<float>(XpEnd(level)) - base + 1.0f;
        const float progress = static_cast<float>(p.value7) - base;
        LevelDisplay d;
        d.stat = std::to_string(LevelValue(level));
        // From level 10 on there is no next step to show: the text is the fixed one and the bar is
        // full at 193, whatever the experience, even a negative one.
        d.xp = level < 10 ? ravlex::StringToUtf8(ravlex::SingleToString(progress)) + names::kPathSeparator +
                                ravlex::StringToUtf8(ravlex::SingleToString(span))
                          : names::MaxLevelText;
        d.width = level < 10 ? progress / span * 193.0f : 193.0f;
        d.level = loadout_test::Padded(std::to_string(level), 2);
        d.value = std::to_string(p.value5);
        return d;
    }
    void ExpectDisplay(const Profile& p)
    {
        // The bar's height is checked beside its width, since the screen sets both at once and the
        // height must stay 10 at every progress.
        const LevelDisplay d = ExpectedDisplay(p);
        EXPECT_EQ(CameraText(names::LevelStatTextName), d.stat);
        EXPECT_EQ(CameraText(names::XpTextName), d.xp);
        EXPECT_FLOAT_EQ(xpBar->panelSize.x, d.width);
        EXPECT_FLOAT_EQ(xpBar->panelSize.y, 10.0f);
        EXPECT_EQ(CameraText(names::LevelTextName), d.level);
        EXPECT_EQ(CameraText(names::ProfileValueTextName), d.value);
    }
    // Which tab looks are active, one digit each for looks 1 to 8.
    std::string TabLooks()
    {
        // Reads each look's own active flag, so the result does not depend on whether a parent is
        // active. As an example, "10010101" means that looks 1, 4, 6 and 8 are on.
        std::string active;
        for (TavixEngine::GameObject* look : looks)
            active += look->get_activeSelf() ? '1' : '0';
        return active;
    }

    TavixEngine::GameObject* camera = nullptr;
    // The camera that the anchors of the header and the upgrade cards must refer to; the tests
    // compare the pointer itself.
    game::sp2dCamera* toolkitCamera = nullptr;
    game::LoadoutBudget* budget = nullptr;
    TavixEngine::GameObject* tabs[4] = {};
    TavixEngine::GameObject* looks[8] = {};
    game::sp2dSlicedSprite* xpBar = nullptr;
    game::sp2dSlicedSprite* pointsBar1 = nullptr;
    game::sp2dSlicedSprite* pointsBar2 = nullptr;
    // Lives on the camera object and goes with it, so it must not be used after the camera is
    // destroyed until Loaded() has run again.
    LobbyScreen* screen = nullptr;
    TavixEngine::GameObject* shop = nullptr;
    Profile shown;
};

TEST_F(LobbyScreenTest, TheStartAsksForTheProfileAndBuildsNothingBeforeItArrives)
{
    Scene();
    EXPECT_EQ(ProfileRequest(), static_cast<int>(g_sent.size()) - 1);
    EXPECT_EQ(screen->GetProfile(), nullptr);
    EXPECT_EQ(screen->rosterEntries->Count(), 0);
    // The fixture never hands these to the screen. It finds the tab buttons and the pool itself
    // among the camera's named children, so a changed name or parent shows up here.
    EXPECT_EQ(screen->tabBButton, tabs[1]);
    EXPECT_EQ(screen->pointsPool, budget);
    // Tab A shown from the start.
    EXPECT_EQ(TabLooks(), "10010101");
}

TEST_F(LobbyScreenTest, AFailedProfileRequestLogsAndGoesBackToTheMenu)
{
    Scene();
    LogCapture log;
    // A status of 0 is a call that failed, and the body is not looked at. The screen has nothing
    // to show without a profile, so it leaves for the menu by itself.
    Reply(ProfileRequest(), 0, "");
    EXPECT_TRUE(log.Contains(names::LobbyProfileFailedLog));
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
    EXPECT_EQ(screen->rosterEntries->Count(), 0);
}

TEST_F(LobbyScreenTest, AReplyThatIsNoProfileBuildsNothingAndBackStillLeadsToTheMenu)
{
    Scene();
    LogCapture log;
    // The call succeeds, but its data is a list where an object is expected. Unlike a failed call
    // this does not leave the lobby: the screen stays empty and the player goes back by the
    // button.
    Reply(ProfileRequest(), 1, "{\"error\":false,\"data\":[1,2,3]}");
    EXPECT_EQ(screen->GetProfile(), nullptr);
    EXPECT_EQ(screen->rosterEntries->Count(), 0);
    EXPECT_EQ(screen->statRows->Count(), 0);
    EXPECT_TRUE(g_loads.empty());
    const size_t sent = g_sent.size();
    // Without a profile the back button skips the save and its wait for an answer, and loads the
    // menu at once. Otherwise a player in an empty lobby could not get out.
    screen->SaveAndExit();
    EXPECT_EQ(g_sent.size(), sent) << "nothing to save";
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
}

TEST_F(LobbyScreenTest, TheProfileBuildsTheHeaderCardsRowsAndEntriesAtTheirPlaces)
{
    Loaded(ThreeEntries());
    // One profile object is shared by the online manager, the screen and the points pool. A change
    // made through one is seen by the others, which the raise and the reset rely on.
    EXPECT_EQ(game::OnlineManager::GetAccountProfile(), screen->GetProfile());
    EXPECT_EQ(budget->profile, screen->GetProfile());
    // Destroyed objects go only when the delayed destroys are run. Without this call the overlay
    // would still be found by name.
    RunDelayedDestroys();
    EXPECT_EQ(Find("BuildOverlay(Clone)"), nullptr) << "the overlay goes at once";

    TavixEngine::GameObject* header = Find("HeaderPrefab(Clone)");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(TransformOf(header)->GetParent(), TransformOf(camera));
    // Made at z 25; its x and y are its anchor's from then on.
    EXPECT_FLOAT_EQ(TransformOf(header)->GetPosition().z, 25.0f);
    auto* headerAnchor = ScriptOf<game::sp2dCameraAnchor>(header);
    EXPECT_FLOAT_EQ(headerAnchor->offset.x, 124.0f);
    EXPECT_FLOAT_EQ(headerAnchor->offset.y, -32.0f);
    EXPECT_EQ(headerAnchor->toolkitCamera, toolkitCamera);

    ExpectDisplay(shown);

    ASSERT_EQ(screen->upgradeCards->Count(), 3);
    const char* const items[] = {names::kCfgBudget, names::kItemUpgradeB, names::kItemStrike};
    // The anchors step down by 40 from -20, one card for each item in the order of the list above.
    const float anchorY[] = {-20, -60, -100};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(items[i]);
        TavixEngine::GameObject* card = screen->upgradeCards->get_Item(i);
        EXPECT_EQ(ravlex::StringToUtf8(ScriptOf<upgrade_test::UpgradeCard>(card)->itemName), items[i]);
        auto* anchor = ScriptOf<game::sp2dCameraAnchor>(card);
        EXPECT_FLOAT_EQ(anchor->offset.x, 43.0f);
        EXPECT_FLOAT_EQ(anchor->offset.y, anchorY[i]);
        EXPECT_EQ(anchor->toolkitCamera, toolkitCamera);
        EXPECT_EQ(TransformOf(card)->GetParent(), TransformOf(tabs[0]));
    }
    // The three named card fields are the same objects as the list's, in the same order, not
    // further copies.
    EXPECT_EQ(screen->capacityCard, screen->upgradeCards->get_Item(0));
    EXPECT_EQ(screen->secondCard, screen->upgradeCards->get_Item(1));
    EXPECT_EQ(screen->thirdCard, screen->upgradeCards->get_Item(2));

    // Tab B's z when the rows were made: tab A was in front, B behind.
    const float rowZ = -100.0f - 2.0f;
    ASSERT_EQ(screen->statRows->Count(), 3);
    const char* const slots[] = {names::SlotItemAName, names::SlotItemBName, names::SlotItemCName};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(slots[i]);
        TavixEngine::GameObject* row = screen->statRows->get_Item(i);
        const TavixEngine::Vector3 at = TransformOf(row)->GetPosition();
        EXPECT_FLOAT_EQ(at.x, 404.0f);
        // A row is made at steps of 62 while its anchor below steps by 63, so the two are checked
        // apart: the third row is made at 156 - 124 = 32 and anchored at 156 - 126 = 30. The
        // roster entries use 63 for both.
        EXPECT_FLOAT_EQ(at.y, 156.0f - 62.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(at.z, rowZ);
        EXPECT_FLOAT_EQ(ScriptOf<game::sp2dCameraAnchor>(row)->offset.y, 156.0f - 63.0f * static_cast<float>(i));
        EXPECT_EQ(TransformOf(row)->GetParent(), TransformOf(pool));
        EXPECT_EQ(ravlex::StringToUtf8(RowAt(i)->itemName), slots[i]);
        EXPECT_EQ(RowAt(i)->entryIndex, 0);
    }

    ASSERT_EQ(screen->rosterEntries->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        TavixEngine::GameObject* entry = screen->rosterEntries->get_Item(i);
        const TavixEngine::Vector3 at = TransformOf(entry)->GetPosition();
        EXPECT_FLOAT_EQ(at.x, 142.0f);
        EXPECT_FLOAT_EQ(at.y, 156.0f - 63.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(at.z, rowZ);
        EXPECT_FLOAT_EQ(ScriptOf<game::sp2dCameraAnchor>(entry)->offset.y, 156.0f - 63.0f * static_cast<float>(i));
        EXPECT_EQ(TransformOf(entry)->GetParent(), TransformOf(pool));
        EXPECT_EQ(EntryAt(i)->GetIndex(), i);
        // Free slots get an icon as well: each of these entries holds four values, so each has
        // four icons, however many are filled.
        EXPECT_EQ(EntryAt(i)->icons->Count(), static_cast<int32_t>(shown.entries[static_cast<size_t>(i)].values.size()));
    }
    // Only the first selected: its selected looks A, B, F; the others deselected by its announcement.
    EXPECT_EQ(Looks(EntryAt(0)), "100110001");
    // The first three digits tell the entry's index, here 010 for index 1. The last six tell the
    // state: 110001 when selected, 001110 when not. The later tests read the string in the same
    // way.
    EXPECT_EQ(Looks(EntryAt(1)), "010001110");
    EXPECT_EQ(Looks(EntryAt(2)), "001001110");
    EXPECT_EQ(screen->GetSelectedRosterIndex(), 0);
    EXPECT_EQ(budget->entryIndex, 0);
    EXPECT_EQ(TabLooks(), "10010101");
}

TEST_F(LobbyScreenTest, TheLevelDisplayFollowsTheLevelTableBelowAndFromLevelTen)
{
    struct Case {
        int64_t level;
        int64_t experience;
    };
    // Levels 0, 3 and 9 show a progress, and 9 is the last that does. Levels 10 and 11 show the
    // full bar, and 11 has a negative experience to prove that it no longer counts there.
    const Case cases[] = {{0, 40}, {3, 395}, {9, 1005}, {10, 3}, {11, -50}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        Profile p;
        p.level1 = c.level;
        p.value7 = c.experience;
        // Another value in each round, so a text left from the round before cannot pass for the
        // new one.
        p.value5 = 1000 + c.level;
        Loaded(p);
        ExpectDisplay(p);
        // The next round builds a whole new lobby under the same names. The old screen must go
        // first, or it would still hear the events raised by the new one.
        TavixEngine::Object::DestroyImmediateSceneOnly(camera);
        g_loads.clear();
    }
}

TEST_F(LobbyScreenTest, AnEmptyEntryListBuildsNoEntryAndSelectsNone)
{
    Profile p;
    // The profile needs a budget level even with no entries, since the pool is still filled from
    // it.
    p.level4 = 1;
    Loaded(p);
    EXPECT_EQ(screen->rosterEntries->Count(), 0);
    ASSERT_EQ(screen->statRows->Count(), 3);
    // The index stays 0 though there is no entry 0. Code that uses the selected index must
    // therefore check the count of entries before it looks one up.
    EXPECT_EQ(screen->GetSelectedRosterIndex(), 0);
    // The rows over no entry read the first levels.
    const char* const slots[] = {names::SlotItemAName, names::SlotItemBName, names::SlotItemCName};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(TextOf(Part(screen->statRows->get_Item(i), names::CurrentPriceTextChild)),
                  std::to_string(SlotPrices(slots[i])[0]))
            << slots[i];
}

TEST_F(LobbyScreenTest, FiftyEntriesBuildFiftyCardsDownTheColumnWithoutAnIndexLookPastTheThird)
{
    Profile p;
    p.level4 = 19;
    // Each entry has one slot only, with names and levels that take turns by i % 3, so the icon
    // count below must come from the entry and not from a fixed four.
    for (int i = 0; i < 50; ++i)
        p.entries.push_back({0, 0, 0, {{SlotValueName(1 + i % 3), i % 3}}});
    Loaded(p);
    ASSERT_EQ(screen->rosterEntries->Count(), 50);
    // Index 3 is the first past the three that have a look of their own, and 49 is the last, at
    // 156 - 63 * 49 = -2931. The column has no lower end.
    for (int32_t i : {3, 17, 49})
    {
        EXPECT_FLOAT_EQ(TransformOf(screen->rosterEntries->get_Item(i))->GetPosition().y, 156.0f - 63.0f * static_cast<float>(i));
        // Only the first three entries have an index look. From the fourth on all three must be
        // off, and the lookup must not run past them.
        EXPECT_EQ(Looks(EntryAt(i)).substr(0, 3), "000") << i;
        EXPECT_EQ(EntryAt(i)->icons->Count(), 1) << i;
    }
}

TEST_F(LobbyScreenTest, TheScreensHandlersGoWithItAndItsEventsThenReachNothing)
{
    Loaded(ThreeEntries());
    const char* const events[] = {names::RosterSelectEvent, names::kEvtPointsChanged, names::ShowSelectionEvent,
                                  names::StatSelectEvent, names::ShopItemSelectEvent};
    for (const char* event : events)
        EXPECT_TRUE(game::EventHub::Table()->ContainsKey(T(event))) << event;
    // The selection panel the screen made hears the points too; it goes with the scene, as the screen does.
    TavixEngine::GameObject* panel = screen->selectionPanel;
    // The panel's pointer is read before this line, because the screen that holds it goes with the
    // camera. The panel is not a child of the camera and has to be destroyed by itself.
    TavixEngine::Object::DestroyImmediateSceneOnly(camera);
    TavixEngine::Object::DestroyImmediateSceneOnly(panel);
    // An event's key leaves the table with its last handler, so a missing key proves that neither
    // the screen nor the panel left a handler behind.
    for (const char* event : events)
        EXPECT_FALSE(game::EventHub::Table()->ContainsKey(T(event))) << event;
    // The item event keeps the fixture's own handler only: raising it reaches no lobby.
    game::EventHub::Raise(T(names::ItemUpgradedEvent), T(names::kCfgBudget));
    // The budget item is the one the lobby acts on, by refreshing its pool. A handler left over
    // would run on destroyed objects here; the only trace must be the fixture's own single record.
    EXPECT_EQ(upgrade_test::g_upgraded, std::vector<std::string>{names::kCfgBudget});
}

TEST_F(LobbyScreenTest, EachTabShowsItsLookPutsItsButtonInFrontAndBeginsTheStepEvent)
{
    Loaded(ThreeEntries());
    struct Case {
        void (LobbyScreen::*show)();
        int tab;
        const char* looks;  // looks 1-8 after the reset and the tab's own two
        const char* label;
    };
    // Looks come in pairs, 1 and 2, 3 and 4, 5 and 6, 7 and 8. The reset turns on the even one of
    // each, and a tab swaps one pair: A the first, D the second, C the third, B the fourth. Tab A
    // comes last because it is already shown at the start, so each step makes a real change.
    const Case cases[] = {
        {&LobbyScreen::ShowTabB, 1, "01010110", names::LobbyTabBLabel},
        {&LobbyScreen::ShowTabC, 2, "01011001", names::LobbyTabCLabel},
        {&LobbyScreen::ShowTabD, 3, "01100101", names::LobbyTabDLabel},
        {&LobbyScreen::ShowTabA, 0, "10010101", names::LobbyTabALabel},
    };
    const TavixEngine::Vector3 places[] = {{5, 6, 1}, {7, 8, 3}, {9, 10, 4}, {11, 12, 6}};
    int clicks = SoundCount(names::ClickSoundName);
    const size_t sends = loadout_test::g_sends.size();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        (screen->*c.show)();
        EXPECT_EQ(TabLooks(), c.looks);
        for (int i = 0; i < 4; ++i)
        {
            const TavixEngine::Vector3 at = TransformOf(tabs[i])->GetPosition();
            EXPECT_FLOAT_EQ(at.x, places[i].x);
            EXPECT_FLOAT_EQ(at.y, places[i].y);
            // A greater z is nearer the camera: the shown tab's button goes to 20 and the others
            // to -100. The scene's own z values of 1, 3, 4 and 6 are not restored.
            EXPECT_FLOAT_EQ(at.z, i == c.tab ? 20.0f : -100.0f) << i;
        }
        // The event is read while it is still pending. Its value is this round's label, so each
        // tab replaces what the tab before it had put there.
        game::AnalyticsProperties* step = Analytics()->GetPendingEvent(game::AnalyticsEventType::Step);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(step->get_Item(T(names::AnalyticsActionKey)))),
                  names::LobbyTabAction);
        EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(step->get_Item(T(names::AnalyticsValueKey)))), c.label);
        // The counter rises inside the check, so each round expects exactly one click more than
        // the last.
        EXPECT_EQ(SoundCount(names::ClickSoundName), ++clicks);
    }
    EXPECT_EQ(loadout_test::g_sends.size(), sends) << "the step event is begun, never sent";

    // A name of no tab changes nothing.
    const std::string before = TabLooks();
    // An unknown name must stop before the reset of the looks and the places, or the lobby would
    // be left with no tab in front.
    screen->ShowTab(T("NoSuchTab"));
    EXPECT_EQ(TabLooks(), before);
    EXPECT_FLOAT_EQ(TransformOf(tabs[0])->GetPosition().z, 20.0f);
}

TEST_F(LobbyScreenTest, TabCEnablesEveryEntrysAndRowsButtons)
{
    Loaded(ThreeEntries());
    for (int32_t i = 0; i < 3; ++i)
    {
        // Turned off first, so that the flags seen below can only come from showing tab C.
        EntryAt(i)->SetButtonsEnabled(false);
        RowAt(i)->SetButtonsEnabled(false);
    }
    screen->ShowTabC();
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(EntryAt(i)->buttonsEnabled) << i;
        EXPECT_TRUE(RowAt(i)->buttonsEnabled) << i;
        // The slot icons keep a flag of their own, so they are checked beside their entry's.
        for (int32_t k = 0; k < EntryAt(i)->icons->Count(); ++k)
            EXPECT_TRUE(ScriptOf<game::RosterSlotIcon>(EntryAt(i)->icons->get_Item(k))->buttonsEnabled);
    }
}

TEST_F(LobbyScreenTest, ABudgetAnnouncementSetsBothTextsAndBars)
{
    const Profile p = ThreeEntries();
    Loaded(p);
    const float budgetValue = static_cast<float>(BudgetValue(static_cast<int>(p.level4)));
    // Worked out from the profile the test holds and not read from the pool, so a wrong sum in the
    // pool is noticed too.
    const float left = PointsLeft(p);
    const std::string text = ravlex::StringToUtf8(ravlex::SingleToString(left)) + names::kPathSeparator +
                             ravlex::StringToUtf8(ravlex::SingleToString(budgetValue));
    EXPECT_EQ(CameraText(names::PointsTextName1), text);
    EXPECT_EQ(CameraText(names::PointsTextName2), text);
    for (game::sp2dSlicedSprite* bar : {pointsBar1, pointsBar2})
    {
        // The bar is 57 wide when all points are left and shrinks with the share that remains; its
        // height stays 9.
        EXPECT_FLOAT_EQ(bar->panelSize.x, 57.0f * (left / budgetValue));
        EXPECT_FLOAT_EQ(bar->panelSize.y, 9.0f);
    }
    // The event carries the finished text and the share, and the screen draws them as they come.
    // "3/4" does not match the pool's real points, so the texts prove that the screen does not ask
    // the pool; the bars become 57 * 0.75 = 42.75 wide.
    game::EventHub::Raise(T(names::kEvtPointsChanged), T("3/4"), 0.75f);
    EXPECT_EQ(CameraText(names::PointsTextName1), "3/4");
    EXPECT_EQ(CameraText(names::PointsTextName2), "3/4");
    EXPECT_FLOAT_EQ(pointsBar1->panelSize.x, 57.0f * 0.75f);
    EXPECT_FLOAT_EQ(pointsBar2->panelSize.x, 57.0f * 0.75f);
}

TEST_F(LobbyScreenTest, SelectingAnEntryRedrawsEveryRowAndARaiseRedrawsThroughTheStatEvent)
{
    Profile p = ThreeEntries();
    Loaded(p);
    // Goes the way of a real tap: the entry announces itself, the screen stores the index and
    // passes it to the pool and to all rows, and the other entries deselect themselves.
    EntryAt(2)->OnTap();
    EXPECT_EQ(screen->GetSelectedRosterIndex(), 2);
    EXPECT_EQ(budget->entryIndex, 2);
    EXPECT_EQ(Looks(EntryAt(0)), "100001110");
    EXPECT_EQ(Looks(EntryAt(2)), "001110001");
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(RowAt(i)->entryIndex, 2) << i;
    // Entry 2's current levels: A 0, B 1, C 0.
    EXPECT_EQ(TextOf(Part(screen->statRows->get_Item(0), names::CurrentPriceTextChild)), "10");
    EXPECT_EQ(TextOf(Part(screen->statRows->get_Item(1), names::CurrentPriceTextChild)), "12");
    EXPECT_EQ(TextOf(Part(screen->statRows->get_Item(2), names::CurrentPriceTextChild)), "4");

    // Raises stat B of entry 2 from level 1 to 2 in the screen's profile. The row's text, the pool
    // and the bars must all follow from this one call.
    RowAt(1)->Raise();
    EXPECT_EQ(screen->GetProfile()->entries->get_Item(2)->valueB, 2);
    EXPECT_EQ(TextOf(Part(screen->statRows->get_Item(1), names::CurrentPriceTextChild)), "17");
    // The raise refunds level 1's price and spends level 2's.
    const float budgetValue = static_cast<float>(BudgetValue(static_cast<int>(p.level4)));
    // The local profile still has the old level, so PointsLeft(p) is the sum before the raise.
    // Level 1 cost 12 and level 2 costs 17, which leaves 5 points fewer.
    const float left = PointsLeft(p) + 12.0f - 17.0f;
    EXPECT_FLOAT_EQ(pointsBar1->panelSize.x, 57.0f * (left / budgetValue));
    EXPECT_FLOAT_EQ(pointsBar2->panelSize.x, 57.0f * (left / budgetValue));
}

TEST_F(LobbyScreenTest, OnlyTheBudgetItemRefreshesTheBudgetAndResetClicksResetsAndReselects)
{
    Loaded(ThreeEntries());
    // Entry 1 instead of the default 0, so it shows whether the refresh and the reset keep the
    // selection or fall back to the first entry.
    screen->SelectRosterEntry(1);
    budget->maxPoints = 5;  // a budget refreshed from the profile's level shows
    // Another item must leave the pool alone: the 5 set by hand is still there afterwards, while
    // the budget item below brings back the value of level 19.
    screen->OnItemUpgraded(T(names::kItemStrike));
    EXPECT_FLOAT_EQ(budget->maxPoints, 5.0f);
    game::EventHub::Raise(T(names::ItemUpgradedEvent), T(names::kCfgBudget));
    EXPECT_FLOAT_EQ(budget->maxPoints, static_cast<float>(BudgetValue(19)));
    EXPECT_EQ(budget->entryIndex, 1);

    const int clicks = SoundCount(names::ClickSoundName);
    screen->ResetPoints();
    EXPECT_EQ(SoundCount(names::ClickSoundName), clicks + 1);
    // After a reset nothing counts as spent: the points equal the maximum, and the stat levels of
    // all entries are 0, not only those of the selected one.
    EXPECT_FLOAT_EQ(budget->points, budget->maxPoints);
    for (int32_t i = 0; i < 3; ++i)
    {
        game::ProfileEntryData* entry = screen->GetProfile()->entries->get_Item(i);
        // One sum stands for three checks, as levels are not negative. Entry 1 had 1 + 2 + 1 = 4
        // before the reset.
        EXPECT_EQ(entry->valueA + entry->valueB + entry->valueC, 0) << i;
    }
    // The reset selects the same entry again, so that the rows are drawn anew with the lowered
    // levels.
    EXPECT_EQ(RowAt(0)->entryIndex, 1);
    EXPECT_EQ(budget->entryIndex, 1);
}

TEST_F(LobbyScreenTest, LevelUpBuysALevelBelowTheTablesLastEntryOnly)
{
    struct Case {
        int64_t level;
        bool bought;
    };
    // Levels index the table, so kPlayerLevels - 1 is its last entry and has no next one to buy. A
    // level beyond the table must be refused too, without a price being looked up for it.
    const Case cases[] = {{4, true}, {kPlayerLevels - 1, false}, {kPlayerLevels + 3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        Profile p = ThreeEntries();
        p.level1 = c.level;
        p.value7 = 600;
        Loaded(p);
        // The purchase has to raise the level in the very object the screen shows; with another
        // profile here the display would not change.
        upgrade_test::g_profile = screen->GetProfile();
        // Read again in each round, as the round that buys lowers the balance for those after it.
        const int32_t coins = PrefInt(names::kPrefCommonCurrency);
        const int purchases = SoundCount(names::PurchaseSoundName);
        TavixEngine::GameObject* firstCard = screen->upgradeCards->get_Item(0);
        screen->LevelUp();
        const int64_t after = c.bought ? c.level + 1 : c.level;
        EXPECT_EQ(screen->GetProfile()->level1, after);
        // The price is that of the level held before the purchase: going from 4 to 5 costs
        // LevelPrice(4).
        EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), c.bought ? coins - LevelPrice(static_cast<int>(c.level)) : coins);
        EXPECT_EQ(SoundCount(names::PurchaseSoundName), purchases + (c.bought ? 1 : 0));
        // The cards depend on the player's level, so a purchase replaces them with new objects. A
        // card pointer taken before LevelUp must not be used after it; here it is only compared.
        EXPECT_EQ(screen->upgradeCards->get_Item(0) != firstCard, c.bought) << "the cards made again";
        if (c.bought)
        {
            // Experience stays at 600 while the level rises, so the progress is measured from the
            // new level's base and the text and the bar change with it.
            Profile raised = p;
            raised.level1 = after;
            ExpectDisplay(raised);
        }
        TavixEngine::Object::DestroyImmediateSceneOnly(camera);
    }
}

TEST_F(LobbyScreenTest, TheInfoButtonsOpenTheirPagesAtDepthTwo)
{
    Loaded(ThreeEntries());
    struct Case {
        void (LobbyScreen::*open)();
        int page;
    };
    const Case cases[] = {{&LobbyScreen::OpenInfoPopup2, 2}, {&LobbyScreen::OpenInfoPopup3, 3},
                          {&LobbyScreen::OpenInfoPopup4, 4}, {&LobbyScreen::OpenInfoPopup11, 11}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        (screen->*c.open)();
        TavixEngine::GameObject* popup = Find("LobbyInfo(Clone)");
        ASSERT_NE(popup, nullptr);
        auto* info = ScriptOf<game::InfoPopup>(popup);
        // The index in this array is the page's number, so the loop proves that the asked page is
        // on and the other eleven are off.
        TavixEngine::GameObject* pages[] = {info->page0, info->page1, info->page2, info->page3, info->page4, info->page5,
                                            info->page6, info->page7, info->page8, info->page9, info->page10, info->page11};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(pages[i]->get_activeSelf(), i == c.page) << i;
        EXPECT_FLOAT_EQ(TransformOf(popup)->GetPosition().z, 2.0f);
        // The popup stays in the scene. Renaming it makes the next round's search find the new
        // copy and not this one.
        popup->set_name(T("SeenInfo"));
    }
}

// Builds the whole save request and the whole report as text from a Profile, apart from the game's
// code. The tests compare complete strings, so a changed order or a missing field is noticed as
// well as a wrong value.
class LobbyBackTest : public LobbyScreenTest
{
protected:
    // Event 8's sends: each the items' JSON and the match id.
    std::vector<loadout_test::Send> ReportSends()
    {
        std::vector<loadout_test::Send> found;
        // The name is asked from the game's own table, so the filter follows the event type and
        // not a text repeated here.
        const std::string name = ravlex::StringToUtf8(game::AnalyticsEvents::EventName(game::AnalyticsEventType::ProfileStats));
        for (const loadout_test::Send& send : loadout_test::g_sends)
            if (send.name == name)
                found.push_back(send);
        return found;
    }
    static std::string Field(const loadout_test::Send& send, const char* key)
    {
        for (const auto& [k, v] : send.fields)
            if (k == key)
                return v;
        // A marker for a key that was not sent at all, which differs from an empty field and from
        // the text "null" that the slot field carries.
        return "<absent>";
    }
    // The report's records of a profile as the report's rule gives them, in the writer's JSON.
    static std::string ExpectedItems(const Profile& p)
    {
        // The text is compared as a whole, so the order matters: for each entry B, C, A and then
        // its named values. Levels of 0 and free slots give records too, so three entries with
        // four slots each give 3 * (3 + 4) = 21 records.
        std::string items;
        auto record = [&](const char* kind, const std::string& item, size_t slot, int price) {
            items += std::string(items.empty() ? "" : ",") + "{\"" + names::RecordKindProp + "\":\"" + kind + "\",\"" +
                     names::RecordItemProp + "\":\"" + item + "\",\"" + names::AnalyticsSlotKey + "\":" +
                     std::to_string(slot) + ",\"" + names::RecordPriceProp + "\":" + std::to_string(price) + "}";
        };
        for (size_t i = 0; i < p.entries.size(); ++i)
        {
            const Entry& e = p.entries[i];
            // A stat's record has its level as the item, the entry's index as the slot and the
            // price of that level. A named value's price also depends on the player's level.
            record(names::LoadoutKindSlotB, std::to_string(e.b), i, SlotPrices(names::SlotItemBName)[static_cast<size_t>(e.b)]);
            record(names::LoadoutKindSlotC, std::to_string(e.c), i, SlotPrices(names::SlotItemCName)[static_cast<size_t>(e.c)]);
            record(names::LoadoutKindSlotA, std::to_string(e.a), i, SlotPrices(names::SlotItemAName)[static_cast<size_t>(e.a)]);
            for (const Named& v : e.values)
                record(names::LoadoutKindNamed, v.name + names::JoinText + std::to_string(v.value), i,
                       NamedPrice(p.level1, v.name, v.value));
        }
        return "[" + items + "]";
    }
    static std::string QuotedText(const std::string& text)
    {
        // The records travel as a JSON text inside JSON, so their quotes are escaped and the whole
        // is quoted once more. The game's writer does it, to get the same escapes.
        return ravlex::StringToUtf8(game::JsonWriter::Serialize(ravlex::StringNew(text.c_str())));
    }
    static std::string MatchId()
    {
        // The id ends in the clock's ticks, so it matches only when the clock gives the same
        // reading here as it did at the report.
        return "\"" + ravlex::StringToUtf8(game::AnalyticsEvents::UserText(T("lobby-session"))) + names::IdJoinText +
               std::to_string(ravlex::DateTime::Now().Ticks()) + "\"";
    }
    std::string SaveLine(const Profile& p)
    {
        // Timed items are written with the expiry of 5 that the profile replies carry, separated
        // by commas, and as empty brackets when there are none.
        std::string timed;
        for (const std::string& name : p.timed)
            timed += std::string(timed.empty() ? "" : ",") + "{\"name\":\"" + name + "\",\"expiry\":5}";
        const std::string json = ProfileJson(p);
        // Cuts the list out of the profile's JSON: 10 is the length of the key with its quotes and
        // colon. In {"entries":[1],"timed_items" the key starts at 1, so the list starts at 11,
        // and with the comma at 14 its length is 14 - 1 - 10 = 3. It needs the timed items to
        // follow the entries directly.
        const std::string entries = json.substr(json.find("\"entries\":") + 10,
                                                json.find(",\"timed_items\"") - json.find("\"entries\":") - 10);
        // The request carries levels 2, 3 and 4 but not the player's level, value 5 or value 7, so
        // those have no field of their own here.
        return std::string(names::kPathSaveProfile) + " " + names::kFieldSession + "=s-1 " + names::kFieldProfileValue2 +
               "=" + std::to_string(p.level2) + " " + names::kStatLevel3 + "=" + std::to_string(p.level3) + " " +
               names::kStatLevel4 + "=" + std::to_string(p.level4) + " " + names::kFieldTimedItems + "=[" + timed + "] " +
               names::kFieldProfileEntries + "=" + entries;
    }
};

TEST_F(LobbyBackTest, BackSavesTheProfileAndOnSuccessStoresSetsLoadsTheMenuAndReports)
{
    Profile p = ThreeEntries();
    // Levels 2 and 3 get values of their own because they travel in the save line, where two equal
    // numbers would hide a swap.
    p.level2 = 6;
    p.level3 = 8;
    Loaded(p);
    LogCapture log;
    const int clicks = SoundCount(names::ClickSoundName);
    screen->SaveAndExit();
    EXPECT_TRUE(log.Contains(names::LobbySaveLog));
    EXPECT_EQ(SoundCount(names::ClickSoundName), clicks + 1);
    const int save = LastSave();
    ASSERT_GE(save, 0);
    EXPECT_EQ(g_sent[static_cast<size_t>(save)], SaveLine(p));
    // The report waits for the answer. Pressing the button alone sends only the save.
    EXPECT_TRUE(ReportSends().empty());

    // The backend's answer is its own copy: the report is of that one.
    Profile answered = p;
    // The answer is made to differ from what was saved, with two entries instead of three and a
    // fifth value in the first. Only a report of the answer can then have 8 + 7 = 15 records.
    answered.entries.pop_back();
    answered.entries[0].values.push_back({SlotValueName(3), 1});
    // Set before the reply, because the success path writes the cached balance to the preferences,
    // where 41 is then expected.
    Catalog()->premiumBalanceCache = 41;
    Reply(save, 1, ProfileReply(answered));
    EXPECT_EQ(PrefInt(names::kPrefPremiumCurrency), 41);
    EXPECT_EQ(game::OnlineManager::GetAccountProfile()->entries->Count(), 2);
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
    const std::vector<loadout_test::Send> reports = ReportSends();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Field(reports[0], names::AnalyticsSlotKey), "null");
    // The records travel as the writer's JSON text, which the upload keeps.
    EXPECT_EQ(Field(reports[0], names::AnalyticsItemsKey), QuotedText(ExpectedItems(answered)));
    EXPECT_EQ(Field(reports[0], names::AnalyticsMatchIdKey), MatchId());
}

TEST_F(LobbyBackTest, AFailedSaveOffersARetryOrTheMenuAndReportsTheHeldProfile)
{
    const Profile p = ThreeEntries();
    Loaded(p);
    game::ConfirmDialog* dialog = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup();
    ASSERT_NE(dialog, nullptr);
    dialog->SetDestroyOnClose(true);  // as an earlier message may have left it
    screen->SaveAndExit();
    // Started after the save was sent, so it holds only what the reply causes.
    LogCapture log;
    // The transport reports success, but the body says error. The screen must treat it as a
    // failure: no menu, and the dialog instead.
    Reply(LastSave(), 1, "{\"error\":true,\"data\":{\"messages\":[\"busy\"]}}");
    // An error reply is a failed call.
    EXPECT_TRUE(g_loads.empty());
    EXPECT_TRUE(log.Contains(names::LobbySaveFailedLog));
    EXPECT_EQ(TextOf(dialog->titleText), names::kConnectionErrorTitle);
    EXPECT_EQ(TextOf(dialog->messageText), names::LobbySaveFailedText);
    // The dialog has to outlive its closing, since a retry that fails shows the same object again,
    // as it does below.
    EXPECT_FALSE(dialog->destroyOnClose);
    std::vector<loadout_test::Send> reports = ReportSends();
    // A failed save is reported as well, but from the profile held by the game, as there is no
    // answer to take it from.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Field(reports[0], names::AnalyticsItemsKey), QuotedText(ExpectedItems(p)));

    // The retry saves again with the back's completion; its failure asks again, its cancel loads the menu.
    const size_t sent = g_sent.size();
    dialog->OnConfirm();
    ASSERT_EQ(g_sent.size(), sent + 1);
    // The retry builds the same request again, since nothing in the profile has changed.
    EXPECT_EQ(g_sent.back(), SaveLine(p));
    Reply(LastSave(), 0, "");
    // Each failure sends a report of its own, so a retry that fails makes the second.
    EXPECT_EQ(ReportSends().size(), 2u);
    EXPECT_TRUE(g_loads.empty());
    dialog->OnCancel();
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
}

// The shop, the selection panel and the fight's road.
class LobbyShopTest : public LobbyScreenTest
{
protected:
    void SetUp() override
    {
        // The base goes first, so that the profile source set below is the one in force when the
        // test runs.
        LobbyScreenTest::SetUp();
        // Purchases change the signed-in profile, as in the game.
        game::ItemCatalog::SetProfileSource([] { return game::OnlineManager::GetAccountProfile(); });
    }
    game::ShopItemButton* ButtonAt(int32_t i) { return ScriptOf<game::ShopItemButton>(screen->shopButtons->get_Item(i)); }
    // Which of the shop's looks are active: highlights 1-3, buy, cannot buy.
    std::string ShopLooks()
    {
        // Five digits in this order: "10010" is the first highlight on with the buy look. The
        // tests split it into the first three for the selection and the last two for the buy
        // state.
        std::string active;
        for (const char* look : {names::ShopHighlight1Name, names::ShopHighlight2Name, names::ShopHighlight3Name,
                                 names::ShopBuyLookName, names::ShopCannotBuyLookName})
            active += Part(shop, look)->get_activeSelf() ? '1' : '0';
        return active;
    }
    float MarkerX() { return ScriptOf<game::sp2dCameraAnchor>(Part(shop, names::SelectionMarkerName))->offset.x; }
    std::string HighlightsDrawn()
    {
        // These are the highlights on the buttons, apart from the container's three that
        // ShopLooks() reads. The two can differ: an unknown item leaves the container's first one
        // on and draws none on the buttons.
        std::string drawn;
        for (int32_t i = 0; i < 3; ++i)
            drawn += Shown(Part(static_cast<TavixEngine::GameObject*>(ButtonAt(i)->GetGameObject()), names::HighlightChild))
                         ? '1'
                         : '0';
        return drawn;
    }
    static std::string Padded8(int price) { return loadout_test::Padded(std::to_string(price), 8); }
};

TEST_F(LobbyShopTest, TheShopHasThreeButtonsAtTheirPlacesTheFirstHighlightedAndSelected)
{
    Loaded(ThreeEntries());
    ASSERT_EQ(screen->shopButtons->Count(), 3);
    const char* items[] = {names::ShopItemName1, names::ShopItemName2, names::ShopItemName3};
    // The container's x of 240 less 81, itself, and plus 81.
    const float xs[] = {159, 240, 321};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        auto* object = static_cast<TavixEngine::GameObject*>(ButtonAt(i)->GetGameObject());
        EXPECT_EQ(ravlex::StringToUtf8(ButtonAt(i)->GetItemName()), items[i]);
        EXPECT_EQ(TransformOf(object)->GetParent(), TransformOf(shop));
        // The instantiation's place: one nearer the camera than the container.
        const TavixEngine::Vector3 at = TransformOf(object)->GetPosition();
        EXPECT_FLOAT_EQ(at.x, xs[i]);
        EXPECT_FLOAT_EQ(at.y, 195.0f);
        EXPECT_FLOAT_EQ(at.z, TransformOf(shop)->GetPosition().z + 1.0f);
    }
    EXPECT_EQ(HighlightsDrawn(), "100");
    EXPECT_EQ(ravlex::StringToUtf8(screen->selectedShopItem), names::ShopItemName1);
    // The first item's entry ended long ago (the profile's expiry 5): it may be bought again.
    EXPECT_EQ(ShopLooks(), "10010");
    EXPECT_FLOAT_EQ(MarkerX(), -81.0f);
    EXPECT_EQ(TextOf(Part(shop, names::ItemTitleTextName)), ShopTitle(names::ShopItemName1));
    EXPECT_EQ(TextOf(Part(shop, names::ShopPriceTextName)), Padded8(ShopPrice(1)));
    // The buy look is kept up to date by a call pending under this name, since an item's remaining
    // time changes without any event.
    EXPECT_TRUE(screen->IsInvoking(T(names::ShopRefreshMethodName)));
}

TEST_F(LobbyShopTest, SelectingAnItemShowsOnlyItsHighlightMovesTheMarkerAndShowsItsTitleAndPrice)
{
    Loaded(ThreeEntries());
    struct Case {
        const char* item;
        std::string highlights;  // the container's three highlights active
        float marker;
        std::string drawn;       // the buttons' own highlights drawn
        std::string title, price;
    };
    // Item 3 comes first because item 1 is selected when the shop is built, so each round has to
    // change something.
    const Case cases[] = {
        {names::ShopItemName3, "001", 81, "001", ShopTitle(names::ShopItemName3), Padded8(ShopPrice(3))},
        {names::ShopItemName2, "010", 0, "010", ShopTitle(names::ShopItemName2), Padded8(ShopPrice(2))},
        {names::ShopItemName1, "100", -81, "100", ShopTitle(names::ShopItemName1), Padded8(ShopPrice(1))},
        // Another name: the highlights kept, the marker at the first place, every button deselected.
        // It has a title but no price: no price text.
        {names::kCfgBudget, "100", -81, "000", std::string(names::kCfgBudget) + " title", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        // A button's own select raises the shop's event, which the screen hears.
        for (int32_t i = 0; i < 3; ++i)
            if (ravlex::StringToUtf8(ButtonAt(i)->GetItemName()) == c.item)
                ButtonAt(i)->Select();
        // No button carries this name, so the screen is called directly, without the event a
        // button would raise.
        if (std::string(c.item) == names::kCfgBudget)
            screen->SelectShopItem(T(c.item));
        EXPECT_EQ(ravlex::StringToUtf8(screen->selectedShopItem), c.item);
        EXPECT_EQ(ShopLooks().substr(0, 3), c.highlights);
        EXPECT_FLOAT_EQ(MarkerX(), c.marker);
        EXPECT_EQ(HighlightsDrawn(), c.drawn);
        EXPECT_EQ(TextOf(Part(shop, names::ItemTitleTextName)), c.title);
        EXPECT_EQ(TextOf(Part(shop, names::ShopPriceTextName)), c.price);
    }
}

TEST_F(LobbyShopTest, TheBuyLookFollowsTheSelectedItemsRebuyThresholdEverySecond)
{
    Loaded(ThreeEntries());
    ButtonAt(1)->Select();
    struct Case {
        double remaining;
        std::string looks;  // buy, cannot buy
    };
    // The item may be bought again once 3600 seconds or fewer remain: 3600 allows it, 3601 does
    // not, and a time already past allows it as well.
    for (const Case& c : {Case{3601, "01"}, Case{3600, "10"}, Case{-4, "10"}, Case{90000, "01"}})
    {
        SCOPED_TRACE(c.remaining);
        // The other button gets the time mirrored about the threshold. With 3601 here it has 7200
        // - 3601 = 3599, which alone would allow the purchase, so reading the wrong button gives
        // the opposite look; only 3600 mirrors to itself.
        ButtonAt(1)->remaining = c.remaining;
        // The first button's time does not count: only the selected item's.
        ButtonAt(0)->remaining = 3600 + 3600 - c.remaining;
        // Stopped so that the time set by hand stays as it is until the look is worked out.
        ButtonAt(1)->StopTimer();
        screen->RefreshShopAffordability();
        EXPECT_EQ(ShopLooks().substr(3), c.looks);
    }
}

TEST_F(LobbyShopTest, ABoughtItemRefreshesEveryButtonWithItsNewPeriodAndPlaysThePurchase)
{
    Profile p = ThreeEntries();
    // Gives the second item an entry that ended at 5, so its button starts with an end time to
    // compare, while the first item has none and stays at 0.
    p.timed = {names::ShopItemName2};
    Loaded(p);
    ButtonAt(1)->Select();
    // No premium balance: nothing happens.
    SetPrefInt(names::kPrefPremiumCurrency, 0);
    Catalog()->premiumBalanceCache = 0;
    const int purchases = SoundCount(names::PurchaseSoundName);
    screen->BuyShopItem();
    EXPECT_EQ(SoundCount(names::PurchaseSoundName), purchases);
    // A refused purchase leaves the end time as it was and plays no sound.
    EXPECT_DOUBLE_EQ(ButtonAt(1)->endTime, 5.0);
    // With the balance the item's period runs a day from now, and its button holds that end.
    SetPrefInt(names::kPrefPremiumCurrency, 20);
    Catalog()->premiumBalanceCache = 20;
    Catalog()->LoadPremiumBalance();
    screen->BuyShopItem();
    EXPECT_EQ(SoundCount(names::PurchaseSoundName), purchases + 1);
    const double now = game::ShopItemButton::NowSeconds();
    // A day is 86400 seconds. The clock is read after the purchase, so one second of difference is
    // allowed.
    EXPECT_NEAR(ButtonAt(1)->endTime, now + 86400.0, 1.0);
    EXPECT_DOUBLE_EQ(ButtonAt(0)->endTime, 0.0);
    // The refresh of all the buttons must not move the selection back to the first item, as
    // building the shop does.
    EXPECT_EQ(ravlex::StringToUtf8(screen->selectedShopItem), names::ShopItemName2);
    EXPECT_EQ(ShopLooks().substr(0, 3), "010");
}

TEST_F(LobbyShopTest, TheSelectionPanelIsBuiltHiddenAndOpensForTheSelectedEntry)
{
    Loaded(ThreeEntries());
    TavixEngine::GameObject* panelObject = screen->selectionPanel;
    ASSERT_NE(panelObject, nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(panelObject->get_name()), names::SelectionPanelObjectName);
    EXPECT_FALSE(panelObject->get_activeSelf());
    auto* panel = ScriptOf<game::SelectionPanel>(panelObject);
    EXPECT_EQ(panel->cards->Count(), 24);
    EXPECT_FLOAT_EQ(TransformOf(panelObject)->GetPosition().z, 5.0f);
    // The panel takes the entry selected at the moment it opens, so the selection has to come
    // before the event.
    screen->SelectRosterEntry(2);
    game::EventHub::Raise(T(names::ShowSelectionEvent));
    EXPECT_TRUE(panelObject->get_activeSelf());
    EXPECT_EQ(panel->entryIndex, 2);
    game::AnalyticsProperties* step = Analytics()->GetPendingEvent(game::AnalyticsEventType::Step);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(step->get_Item(T(names::AnalyticsValueKey)))),
              names::SelectionPanelLabel);
    // Closing re-selects that entry.
    screen->SelectRosterEntry(0);
    // The panel remembers entry 2 from its opening. Though entry 0 was selected meanwhile, closing
    // brings back 2, so the lobby shows the entry that was just edited.
    panel->Close();
    EXPECT_EQ(screen->selectedRosterIndex, 2);
}

TEST_F(LobbyShopTest, TenThousandTimedItemsAndLongValueNamesBuildTheShopAndThePanel)
{
    // In the list below each seventh name is the third shop item's, from i = 0 to 9996, which
    // makes 1429 entries under one name. The shop must cope with such repeats.
    Profile p = ThreeEntries();
    // The profile's timed items, ten thousand, the shop's names among many others; a value name of 64 KB.
    for (int i = 0; i < 10000; ++i)
        p.timed.push_back(i % 7 == 0 ? names::ShopItemName3 : "timed_" + std::to_string(i));
    p.entries[1].values[0].name = std::string(65536, 'w');
    Loaded(p);
    ASSERT_EQ(screen->shopButtons->Count(), 3);
    // Every shop item's entry ended at 5: the third's last entry is its end, the others have none.
    EXPECT_DOUBLE_EQ(ButtonAt(2)->endTime, 5.0);
    EXPECT_DOUBLE_EQ(ButtonAt(0)->endTime, 0.0);
    auto* panel = ScriptOf<game::SelectionPanel>(screen->selectionPanel);
    EXPECT_EQ(panel->cards->Count(), 24);
    screen->SelectRosterEntry(1);
    game::EventHub::Raise(T(names::ShowSelectionEvent));
    EXPECT_TRUE(screen->selectionPanel->get_activeSelf());
    EXPECT_EQ(panel->entryIndex, 1);
    // The long name is no card's value: every card's holders are counted without it.
    for (int32_t i = 0; i < 24; ++i)
        EXPECT_GE(ScriptOf<game::SlotValueCard>(panel->cards->get_Item(i))->info->usedCount, 0);
}

class LobbyFightTest : public LobbyBackTest
{
protected:
    // Gives -1 until a match has been asked for, which the tests use to prove that the fetch waits
    // for the save.
    int LastEntryFetch() { return LastRequest(names::kPathFetchUserEntry); }
    static std::string MatchReply(const char* id)
    {
        // The smallest answer that counts as a match. One text and the account are null, so a
        // match must be accepted without them.
        return std::string("{\"error\":false,\"data\":{\"number\":4,\"id\":\"") + id +
               "\",\"text_b\":\"b\",\"text_c\":null,\"account\":null}}";
    }
    game::SessionStore* Store() { return game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>(); }
};

TEST_F(LobbyFightTest, TheFightSavesFetchesAMatchAndLoadsTheChallengeFight)
{
    Profile p = ThreeEntries();
    Loaded(p);
    // A match left from before (no fight since) is replaced.
    auto* stale = ravlex::New<game::UserEntryData>();
    // A record the fetched match has to replace; if it stayed, the fight would begin against the
    // earlier opponent.
    stale->id = T("stale");
    Store()->SetValue(T(names::kFlowOpponentRecord), stale);
    const int32_t counter = Analytics()->GetCommonInt(T(names::MatchCounterKey));
    // Opened first, so that finding it closed after the match arrives means something; it is
    // hidden from the start otherwise.
    screen->ShowSelectionPanel();
    screen->StartFight();
    const int save = LastSave();
    ASSERT_GE(save, 0);
    EXPECT_EQ(g_sent[static_cast<size_t>(save)], SaveLine(p));
    // The match is asked for only after the save has been answered. Asked sooner, the fight could
    // begin with a loadout the backend does not have yet.
    EXPECT_LT(LastEntryFetch(), 0);
    Catalog()->premiumBalanceCache = 33;
    Reply(save, 1, ProfileReply(p));
    EXPECT_EQ(PrefInt(names::kPrefPremiumCurrency), 33);
    const int fetch = LastEntryFetch();
    ASSERT_GT(fetch, save);
    EXPECT_TRUE(g_loads.empty());
    // Cleared so that the count of start events below takes in only what the match's reply sends.
    loadout_test::g_sends.clear();
    Reply(fetch, 1, MatchReply("entry-9"));
    EXPECT_FALSE(screen->selectionPanel->get_activeSelf());
    auto* match = static_cast<game::UserEntryData*>(Store()->GetValue(T(names::kFlowOpponentRecord)));
    EXPECT_EQ(ravlex::StringToUtf8(match->id), "entry-9");
    // The flag is stored as a boxed bool beside the opponent's record, and the two together
    // describe the fight to the next scene.
    EXPECT_TRUE(ravlex::UnboxValue<bool>(Store()->GetValue(T(names::kFlowChallengeFight))));
    EXPECT_EQ(Analytics()->GetCommonInt(T(names::MatchCounterKey)), counter + 1);
    const std::string started = ravlex::StringToUtf8(game::AnalyticsEvents::EventName(game::AnalyticsEventType::FightStart));
    int startSends = 0;
    for (const loadout_test::Send& send : loadout_test::g_sends)
        startSends += send.name == started;
    EXPECT_EQ(startSends, 1);
    // The end event is begun together with the start, so it is already pending when the fight
    // scene loads.
    EXPECT_NE(Analytics()->GetPendingEvent(game::AnalyticsEventType::FightEnd), nullptr);
    EXPECT_EQ(g_loads, std::vector<std::string>{names::FightSceneName});
    // The fight's save sends no loadout report.
    EXPECT_TRUE(ReportSends().empty());
}

TEST_F(LobbyFightTest, AFailedMatchLeavesTheLobbyAndAFailedSaveOffersTheBacksRetry)
{
    Loaded(ThreeEntries());
    screen->StartFight();
    // Here the save succeeds and only the match fails, so the lobby stays open and the player can
    // press the button again.
    Reply(LastSave(), 1, ProfileReply(ThreeEntries()));
    LogCapture log;
    Reply(LastEntryFetch(), 0, "");
    EXPECT_TRUE(g_loads.empty());
    EXPECT_FALSE(Store()->Contains(T(names::kFlowOpponentRecord)));
    // A failed match must not be taken for a failed save, which would log this text and offer the
    // retry.
    EXPECT_EQ(log.Count(names::LobbySaveFailedLog), 0);
    // A reply that is no match is a failed one too.
    screen->StartFight();
    Reply(LastSave(), 1, ProfileReply(ThreeEntries()));
    Reply(LastEntryFetch(), 1, "{\"error\":false,\"data\":[1,2]}");
    EXPECT_TRUE(g_loads.empty());
    EXPECT_FALSE(Store()->Contains(T(names::kFlowOpponentRecord)));

    game::ConfirmDialog* dialog = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup();
    ASSERT_NE(dialog, nullptr);
    dialog->SetDestroyOnClose(true);
    screen->StartFight();
    // This is the index of the last fetch, not a count. As each new request is added at the end,
    // an unchanged index proves that no further match was asked for.
    const size_t fetches = static_cast<size_t>(LastEntryFetch());
    Reply(LastSave(), 0, "");
    EXPECT_TRUE(log.Contains(names::LobbySaveFailedLog));
    EXPECT_EQ(TextOf(dialog->messageText), names::LobbySaveFailedText);
    EXPECT_FALSE(dialog->destroyOnClose);
    EXPECT_EQ(static_cast<size_t>(LastEntryFetch()), fetches);
    // The retry saves with the back's completion: its success loads the menu, not a fight.
    dialog->OnConfirm();
    Reply(LastSave(), 1, ProfileReply(ThreeEntries()));
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
    EXPECT_EQ(static_cast<size_t>(LastEntryFetch()), fetches);
}

} // namespace lobby_screen_tests
