// The profile panel and the ranking panels on a code-built menu over a recording transport: the profile's first
// and later showing, its badge, its closing and ranking buttons, its match flow; the ranking reply's parse, the
// rows and tier rows at the places the spacing rules give, the list's lengths, the failure path and the ignored
// empty reply; and the menu screen's profile button.
#include "tests/menus/RankingFixture.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/DragScroller.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/ProfilePanel.h"
#include "game/menus/RankingPanel.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/DisplayProfile.h"
#include "game/services/OnlineManager.h"
#include "game/services/SessionStore.h"
#include "game/sprites/sp2dUIScrollableArea.h"

#include "kits/ravlex/Boxing.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using account_flow_test::g_loads;
using account_flow_test::g_sent;
using game::ProfilePanel;
using game::RankingPanel;
namespace names = game::names;

// One entry of a ranking reply.
struct Entry {
    // The name is the one text an entry must give; the defaults below stand for an entry without a
    // flag, a target or item kinds.
    const char* name;
    int64_t valueA;
    int64_t change;
    bool flag = false;
    // A null target is written as a JSON null, not as an empty string, because Quoted tells the
    // two apart.
    const char* target = nullptr;
    // An empty list is written as an empty array, so the key is present in the reply even when the
    // entry names no kinds.
    std::vector<const char*> kinds{};
};

// A failed call's reply document.
constexpr const char* kFailure = "{\"error\":true,\"data\":{\"messages\":[\"x\"]}}";

// Puts a text in quotes for a JSON document, or gives the bare word null for a null pointer. The
// text goes in unescaped, so callers must pass texts without quotes or backslashes.
std::string Quoted(const char* text)
{
    return text != nullptr ? std::string("\"") + text + "\"" : "null";
}

// Builds a successful reply as text from the shared key constants, so the panel tests follow a
// renamed key. The parse test further down spells its keys out instead, and so pins the names
// themselves.
std::string RankingReply(int64_t position, int64_t tier, const std::vector<Entry>& entries)
{
    std::string list;
    for (const Entry& e : entries)
    {
        // The kinds are joined first, with a comma before each one after the first: two kinds give
        // "a","b" and none gives an empty text.
        std::string kinds;
        for (const char* kind : e.kinds)
            kinds += (kinds.empty() ? "" : ",") + Quoted(kind);
        // The same comma rule joins the entries. The left operand is made a std::string so that
        // the chain of literals and constants concatenates instead of adding pointers.
        list += std::string(list.empty() ? "" : ",") + "{\"" + names::EntryNameKey + "\":" + Quoted(e.name) +
                ",\"" + names::EntryValueAKey + "\":" + std::to_string(e.valueA) + ",\"" + names::EntryChangeKey +
                "\":" + std::to_string(e.change) + ",\"" + names::EntryFlagKey + "\":" + (e.flag ? "true" : "false") +
                ",\"" + names::EntryTargetIdKey + "\":" + Quoted(e.target) + ",\"" + names::EntryItemKindsKey +
                "\":[" + kinds + "]}";
    }
    // With no entries the list is an empty array, which is a valid reply: the panel still fills
    // its own value and its ladder.
    return std::string("{\"error\":false,\"") + names::kReplyData + "\":{\"" + names::RankingPositionKey +
           "\":" + std::to_string(position) + ",\"" + names::TierIdKey + "\":" + std::to_string(tier) + ",\"" +
           names::RankingEntriesKey + "\":[" + list + "]}}";
}

// A ladder document with the tier ids in array order under the key.
std::string Ladder(const char* key, const std::vector<int>& ids)
{
    // Each tier's name is derived from its id, so id 11 gives "Tier 11" and a test can tell from a
    // row's text which tier it was built for. No ids give an empty tiers array.
    std::string tiers;
    for (int id : ids)
        tiers += std::string(tiers.empty() ? "" : ",") + "{\"" + names::TierIdKey + "\":" + std::to_string(id) +
                 ",\"" + names::ItemLockedTextField + "\":\"Tier " + std::to_string(id) + "\"}";
    return std::string("{\"") + key + "\":{\"" + names::LadderTiersKey + "\":[" + tiers + "]}}";
}

// Fixture for the profile and ranking panels: it stores a session, an account and a player name,
// then builds a menu whose objects stand at distinct positions. A test drives the panels through
// their public methods, answers the recorded requests with reply texts built by the helpers above,
// and reads back positions, texts and active flags. The stored data has to be in place before a
// panel is shown, and the member pointers are valid once BuildMenu has run.
class MenuPanelsTest : public ranking_test::RankingTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it makes iconPrefab, which NewRivalRow copies into the rival
        // row's prefab while the menu is built.
        RankingTest::SetUp();
        RecordedManager();
        // Requests go out to the recording transport while a session is set. The failure test
        // clears it later to get an answer at once.
        game::BackendApi::SetSession(T("s-1"));
        auto* account = ravlex::New<game::UserAccountData>();
        // These four numbers are all different, so a text filled from the wrong field shows up.
        // The profile shows all of them; the standings panel repeats 640 and the rivals panel 93.
        account->numberA = 640;
        account->numberB = 52;
        auto* profile = ravlex::New<game::PlayerProfileData>();
        profile->value5 = 93;
        profile->value6 = 17;
        account->profile = profile;
        game::OnlineManager::StoreAccount(account);
        // The player's name comes from the preferences and not from the account record, which is
        // given no name here.
        Prefs()->SetValue(T(names::PlayerNameKey), T("ada"));
        BuildMenu();
    }

    // An info popup with its twelve pages, hidden, as the help and information popups' prefab.
    TavixEngine::GameObject* PopupPrefab(const char* name)
    {
        TavixEngine::GameObject* prefab = ScriptObject(name);
        // The prefab's z of 60 differs from the 2 the tests expect of an opened popup, so a clone
        // left at the prefab's place fails the check.
        TransformOf(prefab)->SetPosition({3, 4, 60});
        auto* popup = AddScriptOf<game::InfoPopup>(prefab);
        // The fields' addresses in page order let the loop fill them, so an index in this array is
        // the page number the tests name.
        TavixEngine::GameObject** pages[] = {&popup->page0, &popup->page1, &popup->page2,  &popup->page3,
                                             &popup->page4, &popup->page5, &popup->page6,  &popup->page7,
                                             &popup->page8, &popup->page9, &popup->page10, &popup->page11};
        // Every page starts inactive, so an active page in a clone is one that the opening code
        // switched on.
        for (int i = 0; i < 12; ++i)
            *pages[i] = ScriptObject(("page" + std::to_string(i)).c_str(), prefab, false);
        return prefab;
    }
    // The clones of an info popup prefab: every live popup but the prefab itself, with its shown pages.
    struct PopupSeen {
        float z;
        std::vector<int> pages;
    };
    // Collects the popups a test has caused to open. It reads both ranking panels' prefabs, so it
    // can be called once BuildMenu has set standings and rivals.
    std::vector<PopupSeen> PopupsBesides(TavixEngine::GameObject* prefab)
    {
        std::vector<PopupSeen> seen;
        auto* all = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<game::InfoPopup>()));
        for (ravlex::Object* object : *all)
        {
            auto* popup = static_cast<game::InfoPopup*>(object);
            ravlex::Object* holder = popup->GetGameObject();
            // The search by type also finds the prefabs that the fixture built. All three are left
            // out next to the one passed in; otherwise a test that expects one popup would count
            // the templates too.
            if (holder == prefab || holder == standings->infoPopupPrefab || holder == rivals->infoPopupPrefab ||
                holder == helpPrefab)
                continue;
            // The z is kept with the pages because the tests check the depth at which a popup
            // opens as well as its content.
            PopupSeen one{static_cast<TavixEngine::Transform*>(popup->GetTransform())->GetPosition().z, {}};
            TavixEngine::GameObject* pages[] = {popup->page0, popup->page1, popup->page2,  popup->page3,
                                                popup->page4, popup->page5, popup->page6,  popup->page7,
                                                popup->page8, popup->page9, popup->page10, popup->page11};
            // Page numbers are gathered in rising order, so a popup with one page shown compares
            // equal to a list of that one number.
            for (int i = 0; i < 12; ++i)
                if (pages[i]->get_activeSelf())
                    one.pages.push_back(i);
            seen.push_back(one);
        }
        return seen;
    }

    // Builds one panel in either mode with its list, its ladder and its prefabs. The areas and
    // scroll objects get different coordinates, so a test can tell which object a row's x, y or z
    // was taken from.
    RankingPanel* NewRankingPanel(const char* name, bool standings)
    {
        TavixEngine::GameObject* object = ScriptObject(name);
        auto* panel = AddScriptOf<RankingPanel>(object);
        panel->standingsMode = standings;
        panel->listArea = ScriptObject("ListArea", object);
        // The ranking rows are expected at this x of 12 and z of 5, with a y worked out for each
        // row.
        TransformOf(panel->listArea)->SetPosition({12, 34, 5});
        auto* list = AddScriptOf<game::DragScroller>(panel->listArea);
        list->scrollAxis = T(names::VerticalAxisText);
        panel->listScrollObject = ScriptObject("ListScroll", object);
        auto* listScroll = AddScriptOf<game::sp2dUIScrollableArea>(panel->listScrollObject);
        // The length the scene gives the list. The tests expect it divided by the display's size
        // divisor: 300 at 1 and 150 at 2.
        listScroll->visibleLength = 300;
        listScroll->contentObject = ScriptObject("ListContent", panel->listScrollObject);
        panel->ladderArea = ScriptObject("LadderArea", object);
        // Of this position the tier rows take the z of 7; their x comes from the scroll object
        // below, as 200 less 22.
        TransformOf(panel->ladderArea)->SetPosition({150, 20, 7});
        AddScriptOf<game::DragScroller>(panel->ladderArea)->scrollAxis = T(names::VerticalAxisText);
        panel->ladderScrollObject = ScriptObject("LadderScroll", object);
        // The marker's height is measured from this y of 50, and the tier rows' x from this x of
        // 200.
        TransformOf(panel->ladderScrollObject)->SetPosition({200, 50, 3});
        auto* ladderScroll = AddScriptOf<game::sp2dUIScrollableArea>(panel->ladderScrollObject);
        ladderScroll->visibleLength = 200;
        ladderScroll->contentObject = ScriptObject("LadderContent", panel->ladderScrollObject);
        // The marker is found by its name among the scroll object's children, so both the name and
        // the parent matter.
        TavixEngine::GameObject* marker = ScriptObject(names::OwnTierMarkerName, panel->ladderScrollObject);
        // The y of -9 matches no expected result, so a marker that was not moved is noticed. The x
        // of 210 and the z of 4 must survive the move.
        TransformOf(marker)->SetPosition({210, -9, 4});
        // The mode decides the row type, and RowsOf later tells the rows apart by that component.
        panel->rowPrefab = standings ? static_cast<TavixEngine::GameObject*>(NewStandingRow()->GetGameObject())
                                     : static_cast<TavixEngine::GameObject*>(
                                           NewRivalRow({0, 0, 0})->GetGameObject());
        // Far from every expected place, so a copy that keeps the prefab's position fails the
        // position checks.
        TransformOf(panel->rowPrefab)->SetPosition({-500, -500, -500});
        panel->valueText = TextChild("OwnValue", object);
        // NewTierRow empties and refills the fixture's tierLooks on each call, so after BuildMenu
        // the map holds the looks of the rivals panel's prefab, which is built last.
        panel->tierRowPrefab = static_cast<TavixEngine::GameObject*>(NewTierRow()->GetGameObject());
        panel->infoPopupPrefab = PopupPrefab("InfoPrefab");
        return panel;
    }

    // The menu: the camera object with the screen (not started), the profile panel parked with its texts, badge,
    // info popup and help prefab, and the two ranking panels.
    void BuildMenu()
    {
        camera = ScriptObject(names::UiCameraName);
        menu = AddScriptOf<game::MenuScreen>(camera);
        // Input starts off so that the closing test can see Close switch it on. A test that
        // presses a menu button has to enable it first.
        menu->inputEnabled = false;
        TavixEngine::GameObject* object = ScriptObject("ProfilePanel");
        // A z of -100 is the parked place and 0 the shown one; x and y are values that showing and
        // closing must leave alone.
        TransformOf(object)->SetPosition({40, -30, -100});
        profile = AddScriptOf<ProfilePanel>(object);
        // The order here fixes the indexes in texts: name, points, value B, value 5, value 6. The
        // expected list in the first test relies on it.
        for (const char* name : {names::PlayerNameTextName, names::ProfilePointsTextName, names::ProfileValueBTextName,
                                 names::ProfileValue5TextName, names::ProfileValue6TextName})
            texts.push_back(TextChild(name, object));
        profile->badge = ScriptObject("Badge", object);
        // The count's text is a child of the badge but has an active flag of its own, which the
        // badge test checks separately.
        badgeText = TextChild(names::BadgeCountTextChild, profile->badge);
        profile->infoPopup = ScriptObject("InfoPopup", object);
        helpPrefab = PopupPrefab("HelpPrefab");
        profile->helpPopupPrefab = helpPrefab;
        // Both ranking panels are made before the profile is given their objects, since it opens
        // them through those two fields.
        standings = NewRankingPanel("StandingsPanel", true);
        rivals = NewRankingPanel("RivalsPanel", false);
        profile->rankingPanelA = static_cast<TavixEngine::GameObject*>(standings->GetGameObject());
        profile->rankingPanelB = static_cast<TavixEngine::GameObject*>(rivals->GetGameObject());
        // The menu's profile button reaches the panel through this field.
        menu->profilePanelObject = object;
    }
    TavixEngine::Vector3 ProfilePosition() { return TransformOf(ProfileObject())->GetPosition(); }
    TavixEngine::GameObject* ProfileObject() { return static_cast<TavixEngine::GameObject*>(profile->GetGameObject()); }
    // A recorded request starts with its path, followed by a space and the fields. Without a
    // space, find gives npos and the whole text is returned.
    static std::string PathOf(const std::string& sent) { return sent.substr(0, sent.find(' ')); }
    game::SessionStore* Sessions() { return game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>(); }
    // The ladder document, in place of one listed before.
    void ListLadder(const std::string& text)
    {
        // The container is searched by the path in lower case, so the key is folded before the
        // erase; with the mixed-case path the old entry would stay.
        std::string path = std::string(names::kConfigFolder) + "/" + names::LadderConfigName;
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which a signed char can hold.
        for (char& ch : path)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Erasing first keeps one document under the path when a test lists several in turn.
        // Erasing an absent key does nothing, so the first call works too.
        resources->m_Container.erase(path);
        ListText(std::string(names::kConfigFolder) + "/" + names::LadderConfigName, text);
    }
    static TavixEngine::Vector3 At(TavixEngine::GameObject* object)
    {
        return static_cast<TavixEngine::Transform*>(object->get_transform())->GetPosition();
    }
    // The panel's rows that are ranking rows (not tier rows), in build order.
    template <class Row>
    static std::vector<TavixEngine::GameObject*> RowsOf(RankingPanel* panel)
    {
        // The panel keeps ranking rows and tier rows in one list, so they are sorted out by
        // component. Build order is kept, which lets a test match row i to entry i.
        std::vector<TavixEngine::GameObject*> found;
        for (int32_t i = 0; i < panel->rows->Count(); ++i)
        {
            TavixEngine::GameObject* row = panel->rows->get_Item(i);
            // The alive check comes first because a component must not be asked of a destroyed
            // object.
            if (TavixEngine::Alive(row) && row->GetComponent(game::TypeOf<Row>()) != nullptr)
                found.push_back(row);
        }
        return found;
    }
    // Gives the object's scrollable area, through which the tests read the lengths the panel has
    // set.
    static game::sp2dUIScrollableArea* AreaOf(TavixEngine::GameObject* object)
    {
        return game::AsClass<game::sp2dUIScrollableArea>(
            object->GetComponent(game::TypeOf<game::sp2dUIScrollableArea>()));
    }
    static float ContentLength(TavixEngine::GameObject* object) { return AreaOf(object)->GetContentLength(); }
    static float VisibleLength(TavixEngine::GameObject* object) { return AreaOf(object)->GetVisibleLength(); }

    TavixEngine::GameObject* camera = nullptr;
    game::MenuScreen* menu = nullptr;
    ProfilePanel* profile = nullptr;
    std::vector<TavixEngine::GameObject*> texts;
    TavixEngine::GameObject* badgeText = nullptr;
    TavixEngine::GameObject* helpPrefab = nullptr;
    RankingPanel* standings = nullptr;
    RankingPanel* rivals = nullptr;
};

// The first Show opens a copy of the help popup at page 6 and stores a preference that it was
// shown; the second Show finds this and opens none. The texts are filled on both calls.
TEST_F(MenuPanelsTest, TheFirstShowingOpensTheHelpOnceAndEveryShowingFillsTheTexts)
{
    profile->Show();
    EXPECT_TRUE(ProfileObject()->get_activeSelf());
    const TavixEngine::Vector3 shown = ProfilePosition();
    EXPECT_FLOAT_EQ(shown.x, 40);
    EXPECT_FLOAT_EQ(shown.y, -30);
    EXPECT_FLOAT_EQ(shown.z, 0);
    EXPECT_FALSE(profile->badge->get_activeSelf());
    std::vector<PopupSeen> popups = PopupsBesides(helpPrefab);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_FLOAT_EQ(popups[0].z, 2);
    // Comparing the whole list also proves that no other page was left on.
    EXPECT_EQ(popups[0].pages, (std::vector<int>{6}));
    EXPECT_TRUE(Prefs()->GetBool(T(names::ProfileHintShownKey)));
    // Same order as texts: the name from the preferences, then numberA, numberB, value5 and value6
    // of the account.
    const std::vector<std::string> expected{"ada", "640", "52", "93", "17"};
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(TextOf(texts[i]), expected[i]) << i;

    // The stored record itself is changed, so the second Show must read the account again to give
    // 700.
    game::OnlineManager::GetAccount()->numberA = 700;
    profile->Show();
    EXPECT_EQ(PopupsBesides(helpPrefab).size(), 1u) << "a later showing opens no popup";
    EXPECT_EQ(TextOf(texts[1]), "700");
}

// A count of 0 switches off the badge and its text object but does not rewrite the text, so the 3
// remains under the hidden badge.
TEST_F(MenuPanelsTest, TheBadgeShowsItsCountAndZeroHidesItKeepingTheText)
{
    profile->SetBadge(3);
    EXPECT_TRUE(profile->badge->get_activeSelf());
    EXPECT_TRUE(badgeText->get_activeSelf());
    EXPECT_EQ(TextOf(badgeText), "3");
    profile->SetBadge(0);
    EXPECT_FALSE(profile->badge->get_activeSelf());
    EXPECT_FALSE(badgeText->get_activeSelf());
    EXPECT_EQ(TextOf(badgeText), "3");
    // The badge is switched on again first; after the 0 above it is already hidden, and the check
    // on OnDisable would prove nothing.
    profile->SetBadge(12);
    profile->OnDisable();
    EXPECT_FALSE(profile->badge->get_activeSelf()) << "the disable message hides the badge";
}

// Close changes the z alone, from 0 back to -100, and sets the menu's input flag, which BuildMenu
// left off.
TEST_F(MenuPanelsTest, ClosingParksThePanelAndGivesTheMenuItsButtons)
{
    profile->Show();
    profile->Close();
    const TavixEngine::Vector3 parked = ProfilePosition();
    EXPECT_FLOAT_EQ(parked.x, 40);
    EXPECT_FLOAT_EQ(parked.y, -30);
    EXPECT_FLOAT_EQ(parked.z, -100);
    EXPECT_TRUE(menu->inputEnabled);
}

// The two buttons differ in the panel they open and the path they ask for, so one loop runs both
// through member function pointers. The requests stay unanswered here, which leaves the panels
// open and waiting.
TEST_F(MenuPanelsTest, ARankingButtonOpensItsPanelWhichAsksForItsListAndParksTheProfile)
{
    const struct {
        const char* what;
        void (ProfilePanel::*press)();
        const char* path;
    } cases[] = {
        {"standings", &ProfilePanel::OpenRankingA, names::kPathFetchUserEntryB},
        {"rivals", &ProfilePanel::OpenRankingB, names::kPathFetchB},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RankingPanel* panel = c.press == &ProfilePanel::OpenRankingA ? standings : rivals;
        // The panel and its children are switched off first, so the active flags checked below are
        // the button's work.
        static_cast<TavixEngine::GameObject*>(panel->GetGameObject())->SetActiveRecursively(false);
        profile->Show();
        // Cleared after Show, so the one request counted below belongs to the button.
        g_sent.clear();
        (profile->*c.press)();
        EXPECT_TRUE(static_cast<TavixEngine::GameObject*>(panel->GetGameObject())->get_activeSelf());
        EXPECT_TRUE(panel->listArea->get_activeSelf());
        ASSERT_EQ(g_sent.size(), 1u);
        EXPECT_EQ(PathOf(g_sent[0]), c.path);
        EXPECT_FLOAT_EQ(ProfilePosition().z, -100);
        EXPECT_FLOAT_EQ(ProfilePosition().x, 40);
    }
    // The ladder keys are read after the loop because each panel must have been opened once by
    // then.
    EXPECT_EQ(ravlex::StringToUtf8(rivals->ladderKey), names::RivalsLadderKey);
    EXPECT_EQ(ravlex::StringToUtf8(standings->ladderKey), names::StandingsLadderKey);
}

// Follows the chain from FindMatch through two replies: the premium balance is sent, its answer
// triggers the fetch of an opponent, and that answer stores the record and loads the next scene.
TEST_F(MenuPanelsTest, TheMatchFlowSyncsThenAsksForAMatchAndStoresItBeforeTheNextScene)
{
    // This boxed 41 is the amount that the balance request must carry.
    Prefs()->SetValue(T(names::kPrefPremiumCurrency), ravlex::BoxValue<int32_t>(41));
    // The opponent's whole reply, with an account and an empty profile nested in it, because the
    // stored record is later read through its account.
    const std::string entry = [](const char* id) {
        return std::string("{\"error\":false,\"data\":{\"number\":4,\"id\":\"") + id +
               "\",\"text_b\":\"b\",\"text_c\":\"c\",\"account\":{\"session\":null,\"text_a\":\"opp\","
               "\"number_a\":8,\"number_b\":9,\"balance\":0,\"profile\":" +
               kEmptyProfile + ",\"text_c\":null}}}";
    }("m1");
    g_sent.clear();
    profile->FindMatch();
    // The mode flag is set as soon as FindMatch runs, before either request has been answered.
    EXPECT_TRUE(ravlex::UnboxValue<bool>(Sessions()->GetValue(T(names::SessionModeFlagKey))));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(PathOf(g_sent[0]), names::kPathChangeBalance);
    EXPECT_NE(g_sent[0].find(std::string(names::kFieldAmount) + "=41"), std::string::npos) << g_sent[0];
    // The first argument picks the recorded request, here the balance call, and the 1 reports
    // success. The fetch is sent from within this answer, so it becomes request 1.
    Reply(0, 1, "{\"error\":false,\"data\":41}");
    ASSERT_EQ(g_sent.size(), 2u) << "no cached entry: the entry is fetched";
    Reply(1, 1, entry);
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::ScoreResultsNextScene}));
    auto* stored = static_cast<game::UserEntryData*>(Sessions()->GetValue(T(names::kFlowOpponentRecord)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(stored->account->textA), "opp");

    // A second match with the first still stored replaces it.
    g_loads.clear();
    // The handler is called directly with the panel as its target, as no request is waiting. This
    // record has a null account, so the check below goes by its id: m2 must have replaced m1.
    ProfilePanel::OnMatchReceived(profile, 1, game::BackendReply::Create(T(
        "{\"error\":false,\"data\":{\"number\":5,\"id\":\"m2\",\"text_b\":null,\"text_c\":null,\"account\":null}}")));
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::ScoreResultsNextScene}));
    EXPECT_EQ(ravlex::StringToUtf8(
                  static_cast<game::UserEntryData*>(Sessions()->GetValue(T(names::kFlowOpponentRecord)))->id),
              "m2");
}

// Both handlers of the match flow react alike to a failure and differ in the line they log. Each
// is called directly with status 0, so neither depends on a reply to the request that FindMatch
// has sent.
TEST_F(MenuPanelsTest, AFailedSyncOrFetchShowsTheErrorKeptOnCloseAndLogsItsLine)
{
    const struct {
        const char* what;
        void (*handler)(ravlex::Object*, int32_t, game::BackendReply*);
        const char* log;
    } cases[] = {
        {"sync", &ProfilePanel::OnPremiumSynced, names::MatchRequestFailedLog},
        {"fetch", &ProfilePanel::OnMatchReceived, names::MatchReplyFailedLog},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_sent.clear();
        g_loads.clear();
        profile->FindMatch();
        // Set to true beforehand, so the false expected below must come from the failure path,
        // which keeps the shared dialog alive when it closes.
        game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup()->destroyOnClose = true;
        LogCapture log;
        c.handler(profile, 0, game::BackendReply::Create(T(kFailure)));
        game::ConfirmDialog* dialog =
            game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(TextOf(dialog->titleText), names::ErrorTitleText);
        EXPECT_EQ(TextOf(dialog->messageText), names::kPopupDefaultText);
        EXPECT_FALSE(dialog->destroyOnClose);
        EXPECT_TRUE(log.Contains(c.log));
        // No scene is loaded after a failure, while the mode flag that FindMatch set stays on.
        EXPECT_TRUE(g_loads.empty());
        EXPECT_TRUE(ravlex::UnboxValue<bool>(Sessions()->GetValue(T(names::SessionModeFlagKey))));
    }
}

// The keys are spelled out here, so this test pins the reply's format. The six entries are one
// full object, an empty one, a number, a text, an array and one with extreme numbers.
TEST_F(MenuPanelsTest, TheReplysMembersComeFromTheirKeysAndMissingOnesReadNeutral)
{
    const std::string reply =
        std::string("{\"data\":{\"position\":7,\"tier_id\":3,\"entries\":[") +
        "{\"name\":\"ada\",\"value_c\":5,\"value_b\":-6,\"gems\":70,\"flag\":true,\"value_a\":1234,\"text\":\"t\"," +
        "\"change\":-3,\"target_id\":\"r9\",\"item_kinds\":[\"kind_a\",\"kind_f\"]}," +
        "{}, 12, \"text\", [1,2], {\"value_a\":4294967296,\"change\":2147483647,\"value_b\":-2147483648}]}}";
    game::RecordPageData* data = RankingPanel::ParseRanking(T(reply.c_str()));
    EXPECT_EQ(data->numberA, 7);
    EXPECT_EQ(data->numberB, 3);
    // Entries that are not objects still take up a place: the number, the text and the array count
    // towards the six and read as blank items.
    ASSERT_EQ(data->items->Count(), 6);
    game::PageItemData* first = data->items->get_Item(0);
    EXPECT_EQ(ravlex::StringToUtf8(first->textB), "ada");
    EXPECT_EQ(first->numberE, 5);
    EXPECT_EQ(first->numberB, -6);
    EXPECT_EQ(first->numberD, 70);
    EXPECT_TRUE(first->flag);
    EXPECT_EQ(first->numberA, 1234);
    EXPECT_EQ(ravlex::StringToUtf8(first->textA), "t");
    EXPECT_EQ(first->numberC, -3);
    EXPECT_EQ(ravlex::StringToUtf8(first->textC), "r9");
    ASSERT_EQ(first->texts->Count(), 2);
    EXPECT_EQ(ravlex::StringToUtf8(first->texts->get_Item(0)), "kind_a");
    EXPECT_EQ(ravlex::StringToUtf8(first->texts->get_Item(1)), "kind_f");
    // Items 1 to 4 are the empty object, 12, the text and the array. The texts list of each exists
    // and is empty, so code that walks it needs no null check.
    for (int32_t i = 1; i <= 4; ++i)
    {
        SCOPED_TRACE(i);
        game::PageItemData* empty = data->items->get_Item(i);
        EXPECT_EQ(empty->textB, nullptr);
        EXPECT_EQ(empty->textC, nullptr);
        EXPECT_EQ(empty->numberA, 0);
        EXPECT_EQ(empty->numberC, 0);
        EXPECT_FALSE(empty->flag);
        EXPECT_EQ(empty->texts->Count(), 0);
    }
    game::PageItemData* wide = data->items->get_Item(5);
    // 4294967296 is one more than 32 unsigned bits can hold; it reads as 0 and is neither cut down
    // nor clamped. The largest and smallest signed 32-bit values on the next lines are kept.
    EXPECT_EQ(wide->numberA, 0) << "outside 32 bits reads 0";
    EXPECT_EQ(wide->numberC, 2147483647);
    EXPECT_EQ(wide->numberB, -2147483648LL);
    // An empty text, broken JSON, an array at the top and a data member that is no object each
    // give an empty record, never a null one.
    for (const char* bad : {"", "not json", "[]", "{\"data\":5}"})
    {
        SCOPED_TRACE(bad);
        game::RecordPageData* none = RankingPanel::ParseRanking(T(bad));
        EXPECT_EQ(none->numberA, 0);
        EXPECT_EQ(none->numberB, 0);
        EXPECT_EQ(none->items->Count(), 0);
    }
}

// Standing rows are 80 apart and rival rows 116, which gives content lengths of 3 x 80 = 240 and 2
// x 116 = 232. The divisor changes the visible length and leaves rows and content as they are.
TEST_F(MenuPanelsTest, RowsSitAtTheOffsetLessTheSpacingPerEntryWithTheListsLengths)
{
    const struct {
        const char* what;
        bool standings;
        int entries;
        std::vector<float> ys;
        float content;
        float divisor;
    } cases[] = {
        {"standings", true, 3, {165, 85, 5}, 240, 1},
        {"rivals", false, 2, {153, 37}, 232, 1},
        {"standings, divisor 2", true, 3, {165, 85, 5}, 240, 2},
    };
    // A ladder without tiers keeps tier rows out of the standings panel, so this test is about the
    // ranking rows.
    ListLadder(Ladder(names::StandingsLadderKey, {}));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        game::GameServices::Instance()->GetDisplayProfile()->uiSizeDivisor = c.divisor;
        RankingPanel* panel = c.standings ? standings : rivals;
        std::vector<Entry> entries;
        // The change runs -1, 0, 1, so three standings cover a fall, no change and a rise; the two
        // rivals cover the first two.
        for (int i = 0; i < c.entries; ++i)
            entries.push_back({c.standings ? "s" : "r", 10 + i, i - 1});
        g_sent.clear();
        panel->Show();
        ASSERT_EQ(g_sent.size(), 1u);
        // The callbacks keep growing from case to case although g_sent is cleared, so the newest
        // request is found by the count and not by index 0.
        const int32_t request = recorder->callbacks->Count() - 1;
        Reply(request, 1, RankingReply(2, 9, entries));
        const std::vector<TavixEngine::GameObject*> rows =
            c.standings ? RowsOf<game::StandingRow>(panel) : RowsOf<game::RivalRow>(panel);
        ASSERT_EQ(rows.size(), c.ys.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(At(rows[i]).x, 12);
            EXPECT_FLOAT_EQ(At(rows[i]).y, c.ys[i]);
            EXPECT_FLOAT_EQ(At(rows[i]).z, 5);
            // The rows hang under the list area, the object that carries the drag scroller.
            EXPECT_EQ(TransformOf(rows[i])->GetParent(), panel->listArea->get_transform());
        }
        EXPECT_FLOAT_EQ(ContentLength(panel->listScrollObject), c.content);
        EXPECT_FLOAT_EQ(VisibleLength(panel->listScrollObject), 300 / c.divisor);
        // The own value depends on the mode: standings show the account's numberA, rivals the
        // profile's value5.
        EXPECT_EQ(TextOf(panel->valueText), c.standings ? "640" : "93");
    }
}

// Shows the same panel twice. The second answer must remove the ranking rows and the tier rows of
// the first, and must not divide the list's window again.
TEST_F(MenuPanelsTest, ASecondAnswerReplacesTheRowsAndKeepsTheListsWindow)
{
    // A divisor other than 1 is needed here: halving on each showing would give 75 after the
    // second, where 150 is right.
    game::GameServices::Instance()->GetDisplayProfile()->uiSizeDivisor = 2;
    ListLadder(Ladder(names::StandingsLadderKey, {1, 2}));
    standings->Show();
    Reply(recorder->callbacks->Count() - 1, 1, RankingReply(1, 2, {{"a", 1, 1}, {"b", 2, 0}, {"c", 3, -1}}));
    std::vector<TavixEngine::GameObject*> first;
    // The old objects are held in a separate list because the panel's own list is refilled by the
    // second answer.
    for (int32_t i = 0; i < standings->rows->Count(); ++i)
        first.push_back(standings->rows->get_Item(i));
    ASSERT_EQ(first.size(), 5u) << "three rows and two tier rows";
    standings->Show();
    Reply(recorder->callbacks->Count() - 1, 1, RankingReply(1, 2, {{"d", 4, 2}}));
    // The old rows are destroyed with a delay, so the pending destroys have to run before the rows
    // can be checked as gone.
    RunDelayedDestroys();
    for (TavixEngine::GameObject* old : first)
        EXPECT_FALSE(TavixEngine::Alive(old));
    EXPECT_EQ(standings->rows->Count(), 3) << "one row and the two tier rows, nothing of the first answer";
    EXPECT_FLOAT_EQ(VisibleLength(standings->listScrollObject), 150) << "the scene's 300 halved once";
    // One ranking row is left, so the content is one spacing of 80, down from 240.
    EXPECT_FLOAT_EQ(ContentLength(standings->listScrollObject), 80);
}

// Rows step down by 35, and by 70 right after the own tier. With five tiers and the own one at
// index 1, the rows of 14, 13, 12 and 11 stand at 0, -35, -70 and -105, and that of 10 at -175.
TEST_F(MenuPanelsTest, TheLadderStepsDownFromItsLastTierAndMarksTheOwnOne)
{
    const struct {
        const char* what;
        std::vector<int> ids;  // in array order
        int64_t tier;
        // Five tiers start at 0 and two at -105, which is three steps of 35 lower for the three
        // tiers fewer.
        std::vector<float> ys; // from the last tier down
        // The marker moves up by 180 in the cases where the own tier is below the last one. It
        // stays at the area's y when the own tier is the last, or when no id matches.
        float markerShift;
    } cases[] = {
        {"own at index 1", {10, 11, 12, 13, 14}, 11, {0, -35, -70, -105, -175}, 180},
        {"own at index 4", {10, 11, 12, 13, 14}, 14, {0, -70, -105, -140, -175}, 0},
        {"own at index 3", {10, 11, 12, 13, 14}, 13, {0, -35, -105, -140, -175}, 180},
        {"no match", {10, 11, 12, 13, 14}, 99, {0, -35, -70, -105, -140}, 0},
        {"two tiers", {4, 5}, 4, {-105, -140}, 180},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ListLadder(Ladder(names::StandingsLadderKey, c.ids));
        standings->Show();
        // The reply has no entries, so the rows that come from it are tier rows alone; the
        // position of 6 is what the own tier's text shows.
        Reply(recorder->callbacks->Count() - 1, 1, RankingReply(6, c.tier, {}));
        std::vector<TavixEngine::GameObject*> tiers = RowsOf<game::LeagueTierRow>(standings);
        ASSERT_EQ(tiers.size(), c.ys.size());
        for (size_t i = 0; i < tiers.size(); ++i)
        {
            SCOPED_TRACE(i);
            // The x is 22 left of the ladder's scroll object at 200, while the z of 7 is that of
            // the ladder area.
            EXPECT_FLOAT_EQ(At(tiers[i]).x, 200 - 22);
            EXPECT_FLOAT_EQ(At(tiers[i]).y, c.ys[i]);
            EXPECT_FLOAT_EQ(At(tiers[i]).z, 7);
            auto* row = game::AsClass<game::LeagueTierRow>(tiers[i]->GetComponent(game::TypeOf<game::LeagueTierRow>()));
            // Rows are built from the end of the array, so row i belongs to id n - 1 - i: row 0 of
            // five shows tier 14.
            const int id = c.ids[c.ids.size() - 1 - i];
            EXPECT_EQ(TextOf(row->nameText), "Tier " + std::to_string(id));
            // Just the own tier's row carries the position; with the unmatched id 99 every row's
            // text stays empty.
            EXPECT_EQ(TextOf(row->positionText), id == c.tier ? "#6" : "");
        }
        // The content grows by 39 for each tier, a little more than the step of 35: 195 for five
        // tiers and 78 for two.
        EXPECT_FLOAT_EQ(ContentLength(standings->ladderScrollObject), 39.0f * static_cast<float>(c.ids.size()));
        const TavixEngine::Vector3 marker =
            TransformOf(standings->ladderScrollObject)->Find(T(names::OwnTierMarkerName))->GetPosition();
        EXPECT_FLOAT_EQ(marker.x, 210);
        // With the scroll object at y 50 this is 230 for a shifted marker and 50 otherwise,
        // reached anew in each pass and not added to the last one.
        EXPECT_FLOAT_EQ(marker.y, 50 + c.markerShift);
        EXPECT_FLOAT_EQ(marker.z, 4);
    }
}

// A ladder that cannot be read must not stop the ranking rows: the one entry still gets its row.
// The marker goes to 50, away from the -9 it was built with.
TEST_F(MenuPanelsTest, AMissingOrBrokenLadderBuildsNoTierRowsAndPutsTheMarkerAtTheAreasY)
{
    // The first pass has no document listed at all.
    const char* const documents[] = {nullptr, "not json", "[1,2]", "{\"standings\":{\"tiers\":7}}"};
    // The order matters: once a document is listed it stays, so the missing case has to be the
    // first.
    for (const char* document : documents)
    {
        SCOPED_TRACE(document != nullptr ? document : "missing");
        LogCapture log;
        if (document != nullptr)
            ListLadder(document);
        standings->Show();
        Reply(recorder->callbacks->Count() - 1, 1, RankingReply(6, 1, {{"a", 1, 1}}));
        EXPECT_TRUE(RowsOf<game::LeagueTierRow>(standings).empty());
        EXPECT_EQ(RowsOf<game::StandingRow>(standings).size(), 1u);
        EXPECT_FLOAT_EQ(
            TransformOf(standings->ladderScrollObject)->Find(T(names::OwnTierMarkerName))->GetPosition().y, 50);
        // The log line is for a document that is absent; one that is present but broken gives no
        // tier rows and does not log this line.
        EXPECT_EQ(log.Contains(names::LadderMissingLog), document == nullptr);
    }
}

// Three answers are tried in turn: success with an empty reply, a failure, and a request made
// without a session. The first leaves the panel open with no rows; the other two close it and show
// the profile again.
TEST_F(MenuPanelsTest, AFailedListClosesThePanelBackToTheProfileAndAnEmptyOneChangesNothing)
{
    ListLadder(Ladder(names::StandingsLadderKey, {1}));
    profile->OpenRankingA();
    TavixEngine::GameObject* panelObject = static_cast<TavixEngine::GameObject*>(standings->GetGameObject());
    {
        LogCapture log;
        // Calling the handler directly leaves the request from OpenRankingA unanswered, so it can
        // still be failed below.
        RankingPanel::OnStandingsLoaded(standings, 1, game::BackendReply::Create(nullptr));
        EXPECT_TRUE(panelObject->get_activeSelf());
        EXPECT_EQ(standings->rows->Count(), 0);
        EXPECT_FALSE(log.Contains(names::StandingsLoadFailedLog));
    }
    // As in the match test, the flag is set the other way round first, so the false at the end
    // shows that the failure path wrote it.
    game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup()->destroyOnClose = true;
    LogCapture log;
    // Status 0 reports the failure of the request still open from OpenRankingA.
    Reply(recorder->callbacks->Count() - 1, 0, kFailure);
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_FALSE(standings->listArea->get_activeSelf());
    EXPECT_FLOAT_EQ(ProfilePosition().z, 0) << "the profile is shown again";
    EXPECT_TRUE(log.Contains(names::StandingsLoadFailedLog));
    game::ConfirmDialog* dialog = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup();
    EXPECT_EQ(TextOf(dialog->titleText), names::ErrorTitleText);
    EXPECT_EQ(TextOf(dialog->messageText), names::kPopupDefaultText);
    EXPECT_FALSE(dialog->destroyOnClose);

    // Before the backend is ready, the request is answered at once with the same failure.
    game::BackendApi::SetSession(nullptr);
    LogCapture offline;
    // No Reply call follows, because without a session the failure arrives inside this call and
    // the rivals panel is closed again by the time it returns.
    profile->OpenRankingB();
    EXPECT_FALSE(static_cast<TavixEngine::GameObject*>(rivals->GetGameObject())->get_activeSelf());
    EXPECT_TRUE(offline.Contains(names::RivalsLoadFailedLog));
    EXPECT_FLOAT_EQ(ProfilePosition().z, 0);
}

// The info button shows page 8 for standings and page 7 for rivals. Close switches the panel off
// and brings the profile back to z 0.
TEST_F(MenuPanelsTest, CloseAndInfoLeadBackOrShowTheModesPage)
{
    const struct {
        bool standings;
        int page;
    } cases[] = {{true, 8}, {false, 7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        RankingPanel* panel = c.standings ? standings : rivals;
        panel->OpenInfo();
        bool found = false;
        // The popup is searched for by its page and not counted: the second pass can also meet the
        // first pass's popup and the help popup that the profile's first showing opens.
        for (const PopupSeen& seen : PopupsBesides(panel->infoPopupPrefab))
            if (seen.pages == std::vector<int>{c.page})
            {
                found = true;
                EXPECT_FLOAT_EQ(seen.z, 2);
            }
        EXPECT_TRUE(found);
        panel->Close();
        EXPECT_FALSE(static_cast<TavixEngine::GameObject*>(panel->GetGameObject())->get_activeSelf());
        EXPECT_FLOAT_EQ(ProfilePosition().z, 0);
    }
}

// The button is tried offline, online and with the buttons off; only the online press may show the
// panel.
TEST_F(MenuPanelsTest, TheProfileButtonShowsThePanelWhenReachableElseTheConnectionError)
{
    // BuildMenu leaves input off, and with it off a press does nothing, so it has to be enabled
    // before the first press.
    menu->inputEnabled = true;
    profile->SetBadge(4);
    Reachable(false);
    menu->OpenProfile();
    // Offline the panel stays parked and the menu keeps its input, so the player can press again.
    EXPECT_FLOAT_EQ(ProfilePosition().z, -100);
    EXPECT_TRUE(menu->inputEnabled);
    Reachable(true);
    menu->OpenProfile();
    EXPECT_FLOAT_EQ(ProfilePosition().z, 0);
    // Opening takes the input from the menu and hides the badge with its count of 4; Close gives
    // the input back.
    EXPECT_FALSE(menu->inputEnabled);
    EXPECT_FALSE(profile->badge->get_activeSelf());
    // With the buttons off a second press does nothing.
    profile->Close();
    // Close has just enabled the menu's buttons, so they are switched off after it; in the other
    // order the press would open the panel.
    menu->SetButtonsEnabled(false);
    menu->OpenProfile();
    EXPECT_FLOAT_EQ(ProfilePosition().z, -100);
}

} // namespace
