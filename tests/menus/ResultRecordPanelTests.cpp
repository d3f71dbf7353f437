// The result record overlay on code-built objects in the player loop, over a stand-in of the menu screen on the UI
// camera object: the six numbers in their order, the level and experience texts and the bar from the items
// document's level table (also outside it), the stored profile kept when the profile does not load, and the claim's
// two outcomes.
#include "tests/menus/AccountFlowFixture.h"

#include "game/menus/HeaderWidget.h"
#include "game/menus/ResultRecordPanel.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/EventHub.h"
#include "game/services/SessionStore.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dSlicedSprite.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace result_panel_test {

// What the overlay asks of the menu screen, by the operations' names.
struct MenuStandIn : TavixEngine::MonoBehaviour {
    MenuStandIn() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MenuStandIn, TavixEngine::MonoBehaviour)

    game::PlayerStatsData* record = nullptr;
    // This is a count and not a flag, so that a claim that hides the badge twice would show up as
    // 2.
    int32_t badgeHides = 0;

    game::PlayerStatsData* GetResultRecord() { return record; }
    void HideResultBadge() { ++badgeHides; }
};

} // namespace result_panel_test

RAVLEX_DECLARE_CLASS(result_panel_test::MenuStandIn)
RAVLEX_DEFINE_CLASS(result_panel_test::MenuStandIn, "Assembly-CSharp.dll", "", "ResultPanelMenuStandIn")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(record, badgeHides);
    // The methods have to be registered under these names for the overlay to find them, so
    // renaming one here means changing the name the overlay asks for.
    RAVLEX_METHODS(GetResultRecord, HideResultBadge);
}

namespace {

using account_flow_test::g_loads;
using account_flow_test::g_sent;
using game::ResultRecordPanel;
using result_panel_test::MenuStandIn;
namespace names = game::names;

// The player level table: each level's experience from its start to its end.
struct LevelRow {
    // Both ends belong to the level: one level ends at 9 and the next starts at 10, so the rows
    // meet without a gap or an overlap.
    int start;
    int end;
};
const LevelRow kLevels[] = {{0, 9}, {10, 24}, {25, 44}};

// The document is written from kLevels, the same table from which the expected spans are worked
// out, so a changed level stays in step on both sides. The levels stand as an array inside the
// energy item, in index order.
std::string ItemsDocument()
{
    std::string levels;
    for (const LevelRow& row : kLevels)
        levels += std::string(levels.empty() ? "" : ",") + "{\"" + names::LevelXpStartField + "\":" +
                  std::to_string(row.start) + ",\"" + names::LevelXpEndField + "\":" + std::to_string(row.end) + "}";
    return std::string("{\"") + names::kItemEnergy + "\":{\"" + names::kCfgLevels + "\":[" + levels + "]}}";
}

// Only the two values the panel reads vary: value5 is its fourth number, and value7 is the
// experience measured against the level table. The rest stays fixed.
std::string ProfileJson(int64_t value5, int64_t value7)
{
    return "{\"level1\":2,\"level2\":0,\"level3\":0,\"level4\":0,\"value5\":" + std::to_string(value5) +
           ",\"value6\":0,\"value7\":" + std::to_string(value7) + ",\"value8\":0,\"entries\":[],\"timed_items\":[]}";
}

// The numbers all differ, so two texts that changed places would be noticed. A test changes only
// the fields it is about and leaves the rest at these defaults.
struct RecordValues {
    int64_t a = 11, c = 3, d = 44, e = 55, change = -6, gain = 70;
    bool flag = false;
    // Index 1 is the level from 10 to 24, which the worked numbers in the tests below rely on.
    int64_t levelIndex = 1, threshold = 5;
};

// A sent request's path: the recorded line's first word.
std::string PathOf(const std::string& line)
{
    // Without a space, find gives npos and substr then returns the whole line, so a request
    // without fields still yields its path.
    return line.substr(0, line.find(' '));
}

// The float texts as the runtime writes a whole or fractional single.
std::string FloatText(float value)
{
    // The expected texts go through the runtime's own conversion because std::to_string would
    // write 8 as "8.000000", while the panel shows "8".
    return ravlex::StringToUtf8(ravlex::SingleToString(value));
}

// SetUp builds the panel but does not start it. The panel starts in the next frame, which leaves
// each test time to put its record into the menu; StartPanel, ReplyProfile and ClaimWith then take
// it through its life in that order.
class ResultRecordPanelTest : public AccountFlowTest
{
protected:
    void SetUp() override
    {
        AccountFlowTest::SetUp();
        const std::string itemsPath = std::string(names::kConfigFolder) + "/" + names::kConfigItems;
        std::string lowered = itemsPath;
        // The cast matters because std::tolower is undefined for a negative char.
        for (char& ch : lowered)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The container's keys are in lower case, so an items document already listed has to be
        // erased by its lowered path. Otherwise it could be found in place of the one added next.
        resources->m_Container.erase(lowered);
        ListText(itemsPath, ItemsDocument());
        RecordedManager();
        menu = AddScriptOf<MenuStandIn>(ScriptObject(names::UiCameraName));
        // The loader has to be fetched before BuildPanel, which hangs the overlay under its holder
        // and pushes the overlay's name on its stack.
        loader = game::GameServices::Instance()->GetSceneLoader();
        BuildPanel();
    }

    // The overlay as the scene loader adopts it: under its name in the holder, on top of the stack, the panel below.
    void BuildPanel()
    {
        overlay = ScriptObject(names::StatusSceneName, loader->holder);
        loader->loadedScenes->Push(T(names::StatusSceneName));
        panelObject = ScriptObject("RecordPanel", overlay);
        auto* numbers = ravlex::NewArray<TavixEngine::GameObject*>(ResultRecordPanel::kNumberCount);
        for (int32_t i = 0; i < ResultRecordPanel::kNumberCount; ++i)
            numbers->Elements()[i] = TextChild(("Number" + std::to_string(i + 1)).c_str(), panelObject);
        // The fields can be filled after the script is added because the panel's Start waits for
        // the next frame. Running a frame inside this method would start it with empty references.
        panel = AddScriptOf<ResultRecordPanel>(panelObject);
        panel->numberTexts = numbers;
        panel->levelText = TextChild("LevelText", panelObject);
        panel->xpText = TextChild("XpText", panelObject);
        panel->xpGainText = TextChild("XpGainText", panelObject);
        panel->continueMark = ScriptObject("ContinueMark", panelObject);
        // The bar is created inactive so that its sprite script does not wake before it has a
        // collection and an index. It is switched on only once both are set.
        TavixEngine::GameObject* bar = ScriptObject("XpBar", panelObject, false);
        // The mesh filter and renderer are added to the native object behind the wrapper, and they
        // are in place before the sprite script that draws through them.
        AddComponent(static_cast<::GameObject*>(bar->m_CachedPtr), ClassIDs::MeshFilter);
        AddComponent(static_cast<::GameObject*>(bar->m_CachedPtr), ClassIDs::MeshRenderer);
        sliced = AddScriptOf<game::sp2dSlicedSprite>(bar);
        sliced->sourceCollection = NewCollection({Quad({.name = "bar", .x0 = 0, .y0 = 0, .x1 = 20, .y1 = 10})});
        sliced->spriteIndex = 0;
        bar->SetActive(true);
        panel->xpBar = bar;
    }

    // This turns the short names into the stat fields: a, c, d and e go to stat1, stat3, stat4 and
    // stat5, and the change and the gain to stat6 and stat7. stat2 is not set and keeps its
    // default.
    game::PlayerStatsData* Record(const RecordValues& v)
    {
        auto* record = ravlex::New<game::PlayerStatsData>();
        record->stat1 = v.a;
        record->stat3 = v.c;
        record->stat4 = v.d;
        record->stat5 = v.e;
        record->stat6 = v.change;
        record->stat7 = v.gain;
        record->flag = v.flag;
        record->stat8 = v.levelIndex;
        record->stat9 = v.threshold;
        return record;
    }
    // The panel started by the next frame: its profile request is the last one sent.
    void StartPanel(const RecordValues& values)
    {
        // The record has to be in the menu before the frame runs, because the panel asks for it
        // when it starts.
        menu->record = Record(values);
        RunFrame();
        // A failed ASSERT leaves only this helper, not the test that called it, so later failures
        // in the same test may just follow from this one.
        ASSERT_FALSE(g_sent.empty());
        EXPECT_EQ(PathOf(g_sent.back()), names::kPathLoadProfile);
        // The index is kept so that the reply reaches the profile request even if others are sent
        // after it.
        profileRequest = static_cast<int32_t>(g_sent.size()) - 1;
    }
    void ReplyProfile(int64_t value5, int64_t value7)
    {
        // Code 1 means that the transport succeeded; whether the call itself did is told by the
        // error field in the body.
        Reply(profileRequest, 1, "{\"error\":false,\"data\":" + ProfileJson(value5, value7) + "}");
    }
    std::vector<std::string> Numbers()
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < ResultRecordPanel::kNumberCount; ++i)
            texts.push_back(TextOf(panel->numberTexts->Elements()[i]));
        return texts;
    }
    // The claim's request answered; the overlay's destroy runs at the frame's end.
    void ClaimWith(int32_t code, const std::string& text)
    {
        panel->Claim();
        // Claim must have sent its request by the time it returns, because the reply goes to the
        // last request in the list.
        ASSERT_EQ(PathOf(g_sent.back()), names::kPathFetchUserA);
        Reply(static_cast<int32_t>(g_sent.size()) - 1, code, text);
        RunDelayedDestroys();
    }
    game::AnalyticsEvents* Analytics()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>();
    }

    MenuStandIn* menu = nullptr;
    game::SceneLoader* loader = nullptr;
    TavixEngine::GameObject* overlay = nullptr;
    TavixEngine::GameObject* panelObject = nullptr;
    ResultRecordPanel* panel = nullptr;
    game::sp2dSlicedSprite* sliced = nullptr;
    // It stays at -1 until StartPanel has seen a request, so it is not a valid index before that.
    int32_t profileRequest = -1;
};

// One started panel is filled again for every case. FillPanel replaces all the texts and sends no
// request, and the profile loaded once serves them all.
TEST_F(ResultRecordPanelTest, TheSixNumbersStandInTheirOrderWithTheChangePrefixedFromZeroUp)
{
    const std::string plus = names::AmountPrefixText;
    struct Case {
        int64_t change;
        std::string shown;
    };
    // Zero counts as a gain and gets the prefix. The last case does not fit in 32 bits, so the
    // change has to stay a 64-bit number all the way to its text.
    const Case cases[] = {{-6, "-6"}, {0, plus + "0"}, {12, plus + "12"}, {-1000000000000LL, "-1000000000000"}};
    StartPanel({});
    ReplyProfile(505, 17);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        RecordValues values;
        values.change = c.change;
        panel->FillPanel(Record(values));
        // A, D, E, the profile's value 5, the change, C.
        EXPECT_EQ(Numbers(), (std::vector<std::string>{"11", "44", "55", "505", c.shown, "3"}));
        // The experience gain has a text of its own, outside the six numbers, and carries the
        // prefix too.
        EXPECT_EQ(TextOf(panel->xpGainText), plus + "70");
    }
}

TEST_F(ResultRecordPanelTest, TheExperienceSpanAndBarComeFromTheLevelTable)
{
    struct Case {
        const char* name;
        int64_t index;
        int64_t xp;
        bool flag;
    };
    // The experience and the level index come from different records, so they need not agree. The
    // cases cover experience inside a level, experience below its start, and indexes on both sides
    // of the table.
    const Case cases[] = {
        {"inside the level", 1, 17, true},
        {"below the level's start", 2, 20, false},
        {"the first level", 0, 0, false},
        {"past the table", 7, 5, true},
        {"a negative index", -1, 30, false},
    };
    StartPanel({});
    ReplyProfile(1, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Outside the table the start and end read 0.
        const bool inside = c.index >= 0 && c.index < static_cast<int64_t>(std::size(kLevels));
        const float lo = inside ? static_cast<float>(kLevels[c.index].start) : 0.0f;
        const float hi = inside ? static_cast<float>(kLevels[c.index].end) : 0.0f;
        // Counting begins one below the start, so the start itself is already 1. For 17 in 10..24
        // the progress is 17 - 9 = 8 and the span 24 - 9 + 1 = 16; the level's end, 24, gives 15
        // of 16. Outside the table both ends are 0, so the span is 0 + 1 + 1 = 2.
        const float progress = static_cast<float>(c.xp) - (lo - 1);
        const float span = hi - (lo - 1) + 1;
        // The experience is changed on the loaded profile itself, which FillPanel reads anew each
        // time, so no further request is needed.
        panel->profile->value7 = c.xp;
        RecordValues values;
        values.levelIndex = c.index;
        values.flag = c.flag;
        panel->FillPanel(Record(values));
        // The index is shown as it came, also when the table has no such level: 7 reads "7" and -1
        // reads "-1".
        EXPECT_EQ(TextOf(panel->levelText), std::to_string(c.index));
        EXPECT_EQ(TextOf(panel->xpText), FloatText(progress) + names::kPathSeparator + FloatText(span));
        // The full width is 101 and the ratio is not clamped. Experience below the level's start
        // gives a negative width, -4 / 21 * 101 or about -19.2, and experience past the span gives
        // one over 101.
        EXPECT_FLOAT_EQ(sliced->panelSize.x, progress / span * 101);
        EXPECT_EQ(sliced->panelSize.y, 10);
        EXPECT_EQ(panel->continueMark->get_activeSelf(), c.flag);
    }
    // The arithmetic the cases stand for, spelt out: 17 in 10..24 is 8 of 16; 20 below 25..44 is -4 of 21; past the
    // table 5 is 6 of 2.
    panel->profile->value7 = 17;
    // An empty set of values means the defaults, so this is level index 1.
    panel->FillPanel(Record({}));
    EXPECT_EQ(TextOf(panel->xpText), std::string("8") + names::kPathSeparator + "16");
    EXPECT_FLOAT_EQ(sliced->panelSize.x, 50.5f);
    RecordValues past;
    past.levelIndex = 7;
    panel->profile->value7 = 5;
    panel->FillPanel(Record(past));
    EXPECT_EQ(TextOf(panel->xpText), std::string("6") + names::kPathSeparator + "2");
    // 6 / 2 * 101 is 303, three times the full width.
    EXPECT_FLOAT_EQ(sliced->panelSize.x, 303.0f);
}

TEST_F(ResultRecordPanelTest, ALoadedProfileIsStoredAndFillsThePanel)
{
    StartPanel({});
    ReplyProfile(321, 12);
    ASSERT_NE(game::OnlineManager::GetAccountProfile(), nullptr);
    EXPECT_EQ(game::OnlineManager::GetAccountProfile()->value5, 321);
    // The panel holds the same object that the manager stored, not a copy, so a change to the one
    // is seen through the other.
    EXPECT_EQ(panel->profile, game::OnlineManager::GetAccountProfile());
    EXPECT_EQ(Numbers()[3], "321");
    // The record is likewise the menu's own object, taken over by reference.
    EXPECT_EQ(panel->record, menu->record);
}

// Both kinds of failure have to end the same way: the stored profile stays, and the panel is
// filled from it and not left blank.
TEST_F(ResultRecordPanelTest, AFailedProfileLoadKeepsTheStoredProfileAndFillsThePanelFromIt)
{
    auto* stored = ravlex::New<game::PlayerProfileData>();
    stored->value5 = 808;
    stored->value7 = 11;
    // The profile has to be stored before the panel starts, since it is what the panel falls back
    // on when the load fails.
    game::OnlineManager::SetAccountProfile(stored);
    struct Case {
        const char* name;
        int32_t code;
        std::string text;
    };
    // The bodies differ in shape as well: the transport failure carries a plain string as its
    // data, the error reply an object with a list of messages.
    const Case cases[] = {
        {"transport failure", 2, "{\"error\":true,\"data\":\"timed out\"}"},
        {"error reply", 1, "{\"error\":true,\"data\":{\"messages\":[\"no profile\"]}}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // On the second pass the frame does not start the panel again. The request found as the
        // last one sent is then the one from the direct Start call at the end of the first pass.
        StartPanel({});
        Reply(profileRequest, c.code, c.text);
        EXPECT_EQ(game::OnlineManager::GetAccountProfile(), stored);
        EXPECT_EQ(panel->profile, stored);
        EXPECT_EQ(Numbers()[3], "808");
        // Level 1 runs from 10: 11 is 2 of 16.
        EXPECT_EQ(TextOf(panel->xpText), std::string("2") + names::kPathSeparator + "16");
        // A panel started again asks again.
        panel->profile = nullptr;
        panel->Start();
        profileRequest = static_cast<int32_t>(g_sent.size()) - 1;
    }
}

// The reply's balance of 77 has to arrive in three places: the stored account, the saved premium
// value and the header's text. Only after that do the overlay's end and the two totals matter.
TEST_F(ResultRecordPanelTest, AClaimStoresTheAccountAndPremiumHidesTheBadgeRedrawsTheHeaderAndCloses)
{
    // A header over the menu shows the premium balance the claim brings.
    TavixEngine::GameObject* headerObject = ScriptObject(names::HeaderWidgetRootName);
    AddScriptOf<game::sp2dCameraAnchor>(headerObject);
    auto* header = AddScriptOf<game::HeaderWidget>(headerObject);
    header->softText = TextChild("SoftText", headerObject);
    header->premiumText = TextChild("PremiumText", headerObject);
    // The saved balance has to be there before Setup, which writes it as four digits: 4 becomes
    // "0004".
    Prefs()->SetValue(T(names::kPrefPremiumCurrency), ravlex::BoxValue(int32_t{4}));
    header->Setup(false, 0, 0);
    // The old text is checked first so that "0077" after the claim proves a redraw.
    ASSERT_EQ(TextOf(header->premiumText), "0004");

    // The totals are compared by their growth and not by their value, so what they held before
    // does not matter. The first grows by the record's stat1, here 23, and the second by its
    // stat4, here 9.
    const int32_t totalA = Analytics()->GetCommonInt(T(names::ResultTotalAKey));
    const int32_t totalB = Analytics()->GetCommonInt(T(names::ResultTotalBKey));
    RecordValues values;
    values.a = 23;
    values.d = 9;
    StartPanel(values);
    ReplyProfile(1, 12);
    // Earlier scene loads are dropped, so whatever is in the list after the claim was caused by
    // it.
    g_loads.clear();
    ClaimWith(1, "{\"error\":false,\"data\":{\"session\":\"s-77\",\"text_a\":\"ada\",\"number_a\":0,\"number_b\":0,"
                 "\"balance\":77,\"profile\":" +
                     ProfileJson(2, 3) + ",\"text_c\":null}}");
    ASSERT_NE(game::OnlineManager::GetAccount(), nullptr);
    EXPECT_EQ(game::OnlineManager::GetAccount()->balance, 77);
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), 77);
    EXPECT_EQ(menu->badgeHides, 1);
    EXPECT_EQ(TextOf(header->premiumText), "0077");
    EXPECT_FALSE(TavixEngine::Alive(overlay));
    // The overlay's name has to leave the loader's stack along with the object, or the loader
    // would still count a scene that is gone.
    EXPECT_EQ(loader->loadedScenes->Count(), 0);
    // No continue flag: the flow stays.
    EXPECT_TRUE(g_loads.empty());
    EXPECT_EQ(Analytics()->GetCommonInt(T(names::ResultTotalAKey)), totalA + 23);
    EXPECT_EQ(Analytics()->GetCommonInt(T(names::ResultTotalBKey)), totalB + 9);
}

// The flag has to end as a stored false whether or not the key was there before, so the claim must
// manage both adding and replacing it.
TEST_F(ResultRecordPanelTest, AClaimWithTheContinueFlagClearsTheRankUpFlagAndLoadsTheLevelResults)
{
    for (const bool present : {false, true})
    {
        SCOPED_TRACE(present ? "flag present" : "flag absent");
        game::SessionStore* session = game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
        ravlex::String* key = T(names::kFlowRankUp);
        // The key is removed first because the first round leaves it behind as false, and the
        // second round adds it anew.
        if (session->Contains(key))
            session->Remove(key);
        if (present)
            session->Add(key, ravlex::BoxValue(true));
        // The first round's overlay went with its claim.
        if (!TavixEngine::Alive(overlay))
            BuildPanel();
        RecordValues values;
        values.flag = true;
        // In the second round this frame also starts the newly built panel, whose profile request
        // then becomes the last one sent.
        StartPanel(values);
        ReplyProfile(1, 12);
        g_loads.clear();
        ClaimWith(1, "{\"error\":false,\"data\":{\"session\":\"s\",\"text_a\":\"a\",\"number_a\":0,\"number_b\":0,"
                     "\"balance\":5,\"profile\":" +
                         ProfileJson(2, 3) + ",\"text_c\":null}}");
        EXPECT_FALSE(TavixEngine::Alive(overlay));
        // The key has to be there before its value is unboxed, hence the ASSERT: a flag that was
        // merely removed would not pass.
        ASSERT_TRUE(session->Contains(key));
        EXPECT_FALSE(ravlex::UnboxValue<bool>(session->GetValue(key)));
        // The whole list is compared, so the scene has to be loaded exactly once.
        EXPECT_EQ(g_loads, (std::vector<std::string>{names::ContinueSceneName}));
    }
}

TEST_F(ResultRecordPanelTest, AFailedClaimOnlyClosesTheOverlay)
{
    Prefs()->SetValue(T(names::kPrefPremiumCurrency), ravlex::BoxValue(int32_t{4}));
    const int32_t totalA = Analytics()->GetCommonInt(T(names::ResultTotalAKey));
    RecordValues values;
    // The continue flag is set on purpose. Were it false, the empty load list below would say
    // nothing about the failure, since a claim without the flag loads no scene anyway.
    values.flag = true;
    StartPanel(values);
    ReplyProfile(1, 12);
    g_loads.clear();
    // Code 2 is a transport failure. The overlay still goes, so the player is not held on the
    // panel, but no account is taken from the reply.
    ClaimWith(2, "{\"error\":true,\"data\":\"refused\"}");
    EXPECT_FALSE(TavixEngine::Alive(overlay));
    // The balance, the badge, the scene and the total are all checked as untouched: each of them
    // belongs to the successful outcome alone.
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), 4);
    EXPECT_EQ(menu->badgeHides, 0);
    EXPECT_TRUE(g_loads.empty());
    EXPECT_EQ(Analytics()->GetCommonInt(T(names::ResultTotalAKey)), totalA);
}

} // namespace
