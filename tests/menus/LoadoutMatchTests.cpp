// The loadout screen's online form and its grant check on a code-built scene in the player loop: the hourly rule
// against the stored time and count, the request with the stored rank, the reply stored or only logged, the
// opponent's texts and badges, the anchors, the tracking, the intro popup and its close, and bad stored values.
#include "tests/menus/LoadoutFixture.h"

#include "game/services/BackendApi.h"
#include "game/services/FightTracker.h"

#include "kits/ravlex/DateTimeFormat.h"
#include "kits/ravlex/List.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loadout_match_tests {

using game::LoadoutScreen;
namespace names = game::names;

// The clock the screen reads: the fixture's instant plus a shift the test moves.
inline int64_t g_shiftTicks = 0;
int64_t ShiftedTicks()
{
    return account_flow_test::kClockTicks + g_shiftTicks;
}

// The local time's default text shifted by some seconds from the clock's now, as the preferences keep it.
std::string StoredTime(double seconds)
{
    std::string text = ravlex::StringToUtf8(ravlex::DateTime::Now().AddSeconds(seconds).ToString());
    for (char& ch : text)
        ch = ch == ':' ? '#' : ch == ' ' ? '_' : ch;
    return text;
}

using loadout_test::EntryOf;
using loadout_test::Opponent;

class LoadoutMatchTest : public LoadoutTest
{
protected:
    void SetUp() override
    {
        LoadoutTest::SetUp();
        g_shiftTicks = 0;
        ravlex::SetUtcNowTicksSource(&ShiftedTicks);
        game::BackendApi::SetSession(T("session-7"));
        // The analytics manager started before the screen, as the boot scene starts it: its start loads the
        // saved common set, which would drop a counter raised before.
        Analytics();
        RunFrames(1);
        account_flow_test::g_sent.clear();
    }

    void SetGrant(const std::string& time, int64_t count)
    {
        Prefs()->SetValue(T(names::GrantCheckTimeKey), T(time.c_str()));
        Prefs()->SetValue(T(names::GrantCountKey), ravlex::BoxValue<int64_t>(count));
    }
    std::vector<std::string> GrantRequests()
    {
        std::vector<std::string> found;
        for (const std::string& line : account_flow_test::g_sent)
            if (line.rfind(names::kPathSendNumberG, 0) == 0)
                found.push_back(line);
        return found;
    }
    std::string ExpectedRequest(int32_t rank)
    {
        return std::string(names::kPathSendNumberG) + " " + names::kFieldSession + "=session-7 " + names::kPrefRank +
               "=" + std::to_string(rank);
    }
    void EnterOnline(const Opponent& opponent, ravlex::Object* skip = nullptr)
    {
        SetMode(ravlex::BoxValue(true));
        Sessions()->SetValue(T(names::kFlowOpponentRecord), EntryOf(opponent));
        if (skip != nullptr)
            Sessions()->SetValue(T(names::MatchIntroSkipKey), skip);
        LoadoutScene();
        RunFrames(2);
    }
    // The lit badges as a row of six flags: 1 on, 1 off, 2 on, 2 off, 3 on, 3 off.
    std::vector<bool> BadgeLooks()
    {
        std::vector<bool> shown;
        for (TavixEngine::GameObject* badge : badges)
            shown.push_back(Shown(badge));
        return shown;
    }
    bool LoggedAny(const LogCapture& log, const std::string& fragment)
    {
        for (const std::string& text : log.Texts())
            if (text.find(fragment) != std::string::npos)
                return true;
        return false;
    }
};

// --- The grant check ---

struct GrantCase {
    const char* what;
    std::string time;   // the stored time text
    int64_t count;
    bool network;
    bool sent;
};

TEST_F(LoadoutMatchTest, TheGrantIsAskedForAtMostOnceAnHourWhileACountIsHeld)
{
    const std::string pad = names::kPadText;
    const std::vector<GrantCase> cases = {
        {"first check with a count", pad, 5, true, true},
        {"first check without a count", pad, 0, true, true},
        {"30 min ago without a count", StoredTime(-1800), 0, true, true},
        {"30 min ago with a count", StoredTime(-1800), 5, true, false},
        {"just under an hour with a count", StoredTime(-3600), 5, true, false},
        {"2 h ago with a count", StoredTime(-7200), 5, true, true},
        {"a text that does not parse, a count", "yesterday#noon", 5, true, false},
        {"a text that does not parse, no count", "yesterday#noon", 0, true, true},
        {"in the future, a count (negative elapsed)", StoredTime(5400), 5, true, false},
        {"a count beyond 32 bits, 30 min ago", StoredTime(-1800), 4294967296LL, true, false},
        {"a negative count, 30 min ago", StoredTime(-1800), -3, true, false},
        {"2 h ago without a network", StoredTime(-7200), 0, false, false},
        {"first check without a network", pad, 0, false, false},
    };
    for (const GrantCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        account_flow_test::g_sent.clear();
        SetGrant(c.time, c.count);
        Reachable(c.network);
        LoadoutScene();
        RunFrames(2);
        const std::vector<std::string> expected =
            c.sent ? std::vector<std::string>{ExpectedRequest(1)} : std::vector<std::string>{};
        EXPECT_EQ(GrantRequests(), expected);
        // A first check stores the time it was made, also when nothing is sent; others keep the stored text.
        EXPECT_EQ(PrefText(names::GrantCheckTimeKey), c.time == pad ? StoredTime(0) : c.time);
        LeaveScene();
    }
}

TEST_F(LoadoutMatchTest, TheRequestCarriesTheStoredRank)
{
    // The rank as a stored progress holds it (the test's rank table takes no new rank).
    std::string defaults = DefaultPrefs();
    const std::string rankOne = std::string("\"") + names::kPrefRank + "\":1";
    defaults.replace(defaults.find(rankOne), rankOne.size(), std::string("\"") + names::kPrefRank + "\":2");
    UseDocuments(loadout_test::ItemsDocument(loadout_test::DefaultItems()), defaults);
    SetGrant(names::kPadText, 0);
    LoadoutScene();
    RunFrames(2);
    EXPECT_EQ(GrantRequests(), std::vector<std::string>{ExpectedRequest(2)});
}

// --- The grant reply ---

TEST_F(LoadoutMatchTest, ASuccessStoresTheTimeOfTheReplyAndTheCountAndLogsIt)
{
    SetGrant(StoredTime(-7200), 5);
    LoadoutScene();
    RunFrames(2);
    ASSERT_EQ(GrantRequests().size(), 1u);
    // The reply comes ten minutes after the check: its time is stored, not the check's.
    g_shiftTicks = 600 * ravlex::TimeSpan::kTicksPerSecond;
    const std::string replyTime = StoredTime(0);
    LogCapture log;
    Reply(static_cast<int32_t>(account_flow_test::g_sent.size()) - 1, 1, "{\"error\":false,\"data\":5000000000}");
    EXPECT_EQ(PrefText(names::GrantCheckTimeKey), replyTime);
    EXPECT_EQ(PrefText(names::GrantCountKey), "5000000000") << "stored as a 64-bit number";
    EXPECT_TRUE(log.Contains(std::string(names::GrantReceivedLog) + "5000000000"));
}

TEST_F(LoadoutMatchTest, AReplyAfterTheScreenWasLeftStillKeepsTheCount)
{
    SetGrant(names::kPadText, 0);
    LoadoutScene();
    RunFrames(2);
    ASSERT_EQ(GrantRequests().size(), 1u);
    // The fight button pressed before the reply: the level load takes the screen.
    LeaveScene();
    RunFrames(1);
    LogCapture log;
    Reply(static_cast<int32_t>(recorder->callbacks->Count()) - 1, 1, "{\"error\":false,\"data\":150}");
    EXPECT_EQ(PrefText(names::GrantCountKey), "150");
    EXPECT_TRUE(log.Contains(std::string(names::GrantReceivedLog) + "150"));
}

TEST_F(LoadoutMatchTest, AFailureOnlyLogsTheErrorText)
{
    const std::string stored = StoredTime(-7200);
    SetGrant(stored, 0);
    LoadoutScene();
    RunFrames(2);
    ASSERT_EQ(GrantRequests().size(), 1u);
    LogCapture log;
    ReplyError(static_cast<int32_t>(account_flow_test::g_sent.size()) - 1, "rank unknown");
    EXPECT_TRUE(log.Contains(std::string(names::GrantFailedLog) + "rank unknown"));
    EXPECT_EQ(PrefText(names::GrantCheckTimeKey), stored);
    EXPECT_EQ(PrefText(names::GrantCountKey), "0");
}

TEST_F(LoadoutMatchTest, WithoutABackendTheReadyCheckAnswersAtOnceAndTheScreenOnlyLogs)
{
    game::BackendApi::SetSession(nullptr);
    const std::string stored = StoredTime(-7200);
    SetGrant(stored, 7);
    LogCapture log;
    LoadoutScene();
    RunFrames(2);
    EXPECT_TRUE(GrantRequests().empty());
    EXPECT_TRUE(log.Contains(names::GrantFailedLog));
    EXPECT_EQ(PrefText(names::GrantCheckTimeKey), stored);
    EXPECT_EQ(PrefText(names::GrantCountKey), "7");
    EXPECT_TRUE(TavixEngine::Alive(screen));
    EXPECT_EQ(screen->gearTiles->Count(), 3) << "the start-up goes on";
}

TEST_F(LoadoutMatchTest, AReplyWhoseDataIsNoWholeNumberRaisesTheReadersErrorAndKeepsTheCount)
{
    for (const char* data : {"\"many\"", "2.5", "[7]"})
    {
        SCOPED_TRACE(data);
        SetGrant(StoredTime(-7200), 4);
        account_flow_test::g_sent.clear();
        LoadoutScene();
        RunFrames(2);
        ASSERT_EQ(GrantRequests().size(), 1u);
        g_shiftTicks += 60 * ravlex::TimeSpan::kTicksPerSecond;
        const std::string replyTime = StoredTime(0);
        LogCapture log;
        // The reader's error leaves the completion; the transport's caller logs it.
        EXPECT_THROW(Reply(static_cast<int32_t>(recorder->callbacks->Count()) - 1, 1,
                           std::string("{\"error\":false,\"data\":") + data + "}"),
                     ravlex::ScriptException);
        EXPECT_FALSE(log.Contains(names::GrantReceivedLog));
        EXPECT_EQ(PrefText(names::GrantCheckTimeKey), replyTime) << "the time was stored first";
        EXPECT_EQ(PrefText(names::GrantCountKey), "4");
        LeaveScene();
    }
}

TEST_F(LoadoutMatchTest, ACountBeyond64BitsIsTheReadersZeroSoTheNextEntryAsksAgain)
{
    // The reader takes a whole word that does not parse as 64 bits for 0.
    SetGrant(StoredTime(-7200), 4);
    LoadoutScene();
    RunFrames(2);
    ASSERT_EQ(GrantRequests().size(), 1u);
    LogCapture log;
    Reply(static_cast<int32_t>(recorder->callbacks->Count()) - 1, 1, "{\"error\":false,\"data\":99999999999999999999}");
    EXPECT_EQ(PrefText(names::GrantCountKey), "0");
    EXPECT_TRUE(log.Contains(std::string(names::GrantReceivedLog) + "0"));
    LeaveScene();
    account_flow_test::g_sent.clear();
    LoadoutScene();
    RunFrames(2);
    EXPECT_EQ(GrantRequests().size(), 1u) << "a count of 0 is asked for again within the hour";
}

TEST_F(LoadoutMatchTest, AMegabyteStoredTimeCountsAsJustChecked)
{
    SetGrant(std::string(1 << 20, '#'), 3);
    LoadoutScene();
    RunFrames(2);
    EXPECT_TRUE(GrantRequests().empty());
    EXPECT_EQ(screen->gearTiles->Count(), 3);
}

// --- The online form ---

TEST_F(LoadoutMatchTest, TheOnlineFormShowsTheOpponentsNumbersNameAndRunningItems)
{
    Opponent opponent;
    opponent.running = {names::ShopItemName3, "coin_magnet", names::ShopItemName1};
    EnterOnline(opponent, ravlex::BoxValue(true));
    EXPECT_TRUE(match->get_activeSelf());
    EXPECT_FALSE(offline->get_activeSelf());
    // Level 3, level 2, level 1, value 5, the name: each its own number, so an order mix-up shows.
    EXPECT_EQ(TextOf(opponentTexts[0]), "250");
    EXPECT_EQ(TextOf(opponentTexts[1]), "17");
    EXPECT_EQ(TextOf(opponentTexts[2]), "3");
    EXPECT_EQ(TextOf(opponentTexts[3]), "4096");
    EXPECT_EQ(TextOf(opponentTexts[4]), "Vexa");
    EXPECT_EQ(BadgeLooks(), (std::vector<bool>{true, false, false, false, true, false}));
    auto* layout = ScriptOf<game::sp2dCameraAnchor>(matchLayout);
    EXPECT_EQ(layout->offset.x, LoadoutScreen::kMatchLayoutAnchorX);
    EXPECT_EQ(layout->offset.y, LoadoutScreen::kMatchLayoutAnchorY);
    auto* row = ScriptOf<game::sp2dCameraAnchor>(boostRow);
    EXPECT_EQ(row->offset.x, LoadoutScreen::kMatchBoostRowAnchorX);
    EXPECT_EQ(row->offset.y, LoadoutScreen::kMatchBoostRowAnchorY);
    EXPECT_EQ(screen->opponentProfile->level3, 250);
    // The tracking is started from the match, and the online counter raised, not the offline one.
    game::FightTracker* tracker = Analytics()->GetFightTracker();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->profile, screen->opponentProfile);
    EXPECT_EQ(Analytics()->GetCommonInt(T(names::OnlineMatchCounterKey)), 1);
    EXPECT_EQ(Analytics()->GetCommonInt(T(names::MatchCounterKey)), 0);
    EXPECT_EQ(PrefInt(names::LoadoutVisitsKey), 4) << "the offline form counts the visits";
}

TEST_F(LoadoutMatchTest, EachRunningShopItemLightsItsOwnBadgeOnly)
{
    struct Case {
        std::vector<std::string> running;
        std::vector<bool> looks;
    };
    const std::vector<Case> cases = {
        {{}, {false, false, false, false, false, false}},
        {{names::ShopItemName2, names::ShopItemName2}, {false, false, true, false, false, false}},
        {{names::ShopItemName1}, {true, false, false, false, false, false}},
        {{names::ShopItemName3, names::ShopItemName2, names::ShopItemName1}, {true, false, true, false, true, false}},
        {{"profile_boost", names::BoostItemC, ""}, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.running.size());
        Opponent opponent;
        opponent.running = c.running;
        // The badges start drawn, so switching every one off first shows.
        EnterOnline(opponent, ravlex::BoxValue(true));
        EXPECT_EQ(BadgeLooks(), c.looks);
        LeaveScene();
    }
}

TEST_F(LoadoutMatchTest, TheOnlineBoostRowAndConsumableFollowTheMatchRules)
{
    Opponent opponent;
    EnterOnline(opponent, ravlex::BoxValue(true));
    std::vector<std::string> tiles;
    for (int32_t i = 0; i < screen->boostTiles->Count(); ++i)
    {
        auto* tile = ScriptOf<game::BoostTile>(screen->boostTiles->get_Item(i));
        tiles.push_back(ravlex::StringToUtf8(tile->GetItemName()));
        EXPECT_FALSE(tile->locked);
    }
    EXPECT_EQ(tiles, (std::vector<std::string>{names::BoostItemC, names::BoostItemD}));
    // Two units owned: an online fight takes at most one.
    EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)), std::string("1") + names::kPathSeparator + "1");
    // None owned: none of the one.
    LeaveScene();
    SetPrefInt(names::kPrefPowerCharges, 0);
    EnterOnline(opponent, ravlex::BoxValue(true));
    EXPECT_EQ(TextOf(Part(consumablePanel, names::CountTextChild)), std::string("0") + names::kPathSeparator + "1");
}

// --- The intro ---

TEST_F(LoadoutMatchTest, ASkippedIntroPlaysAtOnceWithoutThePopup)
{
    EnterOnline(Opponent{}, ravlex::BoxValue(true));
    EXPECT_TRUE(intro->get_isPlaying());
    EXPECT_FALSE(matchIntro->get_activeSelf());
    EXPECT_FALSE(ravlex::UnboxValue<bool>(Sessions()->GetValue(T(names::MatchIntroSkipKey))));
}

TEST_F(LoadoutMatchTest, ThePopupShowsTheOpponentUntilItsCloseWhichPlaysTheIntro)
{
    // No key (a match from the profile panel) and a key set false both show the popup.
    for (ravlex::Object* skip : {static_cast<ravlex::Object*>(nullptr), ravlex::BoxValue(false)})
    {
        SCOPED_TRACE(skip == nullptr ? "no key" : "false");
        Sessions()->Remove(T(names::MatchIntroSkipKey));
        Opponent opponent;
        opponent.name = "Quill";
        opponent.level1 = 12;
        EnterOnline(opponent, skip);
        EXPECT_TRUE(matchIntro->get_activeSelf());
        EXPECT_FALSE(intro->get_isPlaying()) << "the intro waits for the close";
        EXPECT_EQ(TextOf(introName), "Quill");
        EXPECT_EQ(TextOf(introLevel), "12");
        EXPECT_FALSE(ravlex::UnboxValue<bool>(Sessions()->GetValue(T(names::MatchIntroSkipKey))));
        RunFrames(3);
        EXPECT_TRUE(matchIntro->get_activeSelf()) << "it stays until closed";
        introPopup->Close();
        EXPECT_TRUE(intro->get_isPlaying());
        EXPECT_FALSE(matchIntro->get_activeSelf());
        LeaveScene();
    }
}

// --- Bad input ---

TEST_F(LoadoutMatchTest, AMatchOfAnotherTypeIsTheInvalidCastAtThatStepAndTheFrameGoesOn)
{
    SetMode(ravlex::BoxValue(true));
    Sessions()->SetValue(T(names::kFlowOpponentRecord), T("not a match"));
    LoadoutScene();
    LogCapture log;
    RunFrame();
    EXPECT_TRUE(LoggedAny(log, "InvalidCastException"));
    EXPECT_TRUE(match->get_activeSelf()) << "the steps before ran";
    EXPECT_EQ(TextOf(opponentTexts[4]), "") << "the steps after did not";
    EXPECT_EQ(Analytics()->GetCommonInt(T(names::OnlineMatchCounterKey)), 0);
    RunFrame();
    EXPECT_TRUE(TavixEngine::Alive(screen));
}

TEST_F(LoadoutMatchTest, AHugeOpponentStillBuilds)
{
    Opponent opponent;
    opponent.name = std::string(64 * 1024, 'W');
    for (int i = 0; i < 10000; ++i)
        opponent.running.push_back(i == 9999 ? names::ShopItemName3 : "item_" + std::to_string(i));
    EnterOnline(opponent);
    EXPECT_EQ(BadgeLooks(), (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_EQ(TextOf(introName).size(), 64u * 1024u);
    EXPECT_TRUE(matchIntro->get_activeSelf());
}

} // namespace loadout_match_tests

namespace loadout_match_tests {

TEST_F(LoadoutMatchTest, ANameWithCharactersNoFontHasIsShownAsItStands)
{
    Opponent opponent;
    opponent.name = "\xC5\xBB\xC3\xB3\xC5\x82w \xE2\x9C\x93 \xF0\x9F\x90\xA2";  // letters, a check mark, an emoji
    EnterOnline(opponent);
    EXPECT_EQ(TextOf(opponentTexts[4]), opponent.name);
    EXPECT_EQ(TextOf(introName), opponent.name);
    RunFrames(2);
    EXPECT_TRUE(TavixEngine::Alive(screen));
}

} // namespace loadout_match_tests
