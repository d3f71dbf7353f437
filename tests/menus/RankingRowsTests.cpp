// The ranking rows on code-built prefabs in the player loop: the icon set's kinds and indexes, the standings row's
// looks, the rival row's challenge rule, change text and icons, the rival's challenge chain over a recording
// transport, and the tier row's looks, medal, position and own value in both modes.
#include "tests/menus/RankingFixture.h"

#include "game/menus/RankingRows.h"
#include "game/names/MenuNames.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendRecords.h"
#include "game/services/OnlineManager.h"
#include "game/services/SessionStore.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Renderer.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using account_flow_test::g_loads;
using account_flow_test::g_sent;
using game::ItemIconSet;
using game::LeagueTierRow;
using game::RivalRow;
using game::StandingRow;
using ranking_test::kDark;
namespace names = game::names;

using RankingRowsTest = ranking_test::RankingTest;

// ShowByKind adds an icon to what is already on, while ShowByIndex first clears the set, and the
// two halves of this test pin down that difference. The masks are read from icon1 on the left to
// icon6 on the right.
TEST_F(RankingRowsTest, TheIconSetShowsOneIconByKindAndByIndex)
{
    // C1 and C2 both light icon3. A kind that matches no name falls back to icon4, the same icon
    // as D, so an unknown kind still shows something.
    const struct {
        const char* kind;
        const char* active;  // icon1 to icon6
    } kinds[] = {
        {names::IconKindB, "010000"},  {names::IconKindF, "000001"},  {names::IconKindC1, "001000"},
        {names::IconKindC2, "001000"}, {names::IconKindA, "100000"},  {names::IconKindE, "000010"},
        {names::IconKindD, "000100"},  {"unknown", "000100"},
    };
    for (const auto& c : kinds)
    {
        SCOPED_TRACE(c.kind);
        // Each kind needs its own set: on a shared one the icons of the earlier kinds would stay
        // on and the masks would add up.
        ItemIconSet* set = NewIconSet();
        set->Awake();
        // Awake leaves no icon active, so the mask checked below comes from ShowByKind alone.
        EXPECT_EQ(ActiveIcons(set), "000000");
        set->ShowByKind(T(c.kind));
        EXPECT_EQ(ActiveIcons(set), c.active);
    }
    // By kind, the other icons are left as they are; by index, all are hidden first.
    ItemIconSet* set = NewIconSet();
    set->Awake();
    // A turns on icon1, then E adds icon5 without touching it, which gives 100010.
    set->ShowByKind(T(names::IconKindA));
    set->ShowByKind(T(names::IconKindE));
    EXPECT_EQ(ActiveIcons(set), "100010");
    // The index order is not the icon order: 0 is icon4, 1 is icon1, 2 is icon3, 3 is icon2 and 4
    // is icon5. The values on either side of that range, 5 and -1, show nothing and do not fall
    // back to icon4 as an unknown kind does.
    const struct {
        int32_t index;
        const char* active;
    } indexes[] = {{0, "000100"}, {1, "100000"}, {2, "001000"}, {3, "010000"}, {4, "000010"}, {5, "000000"},
                   {-1, "000000"}};
    for (const auto& c : indexes)
    {
        SCOPED_TRACE(c.index);
        // F turns on icon6, which is in none of the expected masks. So each index also has to
        // prove the clearing: with 5 the mask goes from 000001 to 000000.
        set->ShowByKind(T(names::IconKindF));
        set->ShowByIndex(c.index);
        EXPECT_EQ(ActiveIcons(set), c.active);
    }
}

TEST_F(RankingRowsTest, AStandingRowShowsItsUpLookOnlyForAPositiveChange)
{
    // Zero is the edge: it belongs with the falls, so the up look needs a change of at least 1.
    const struct {
        int64_t change;
        bool up;
    } cases[] = {{4, true}, {0, false}, {-7, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        StandingRow* row = NewStandingRow();
        // The row is handed the up flag apart from the change, so the caller draws the line. Here
        // that is change > 0, while the rival row below is called with change >= 0.
        row->Setup(c.change > 0, T("ada"), 1234, c.change);
        EXPECT_EQ(TextOf(row->nameText), "ada");
        EXPECT_EQ(TextOf(row->valueText), "1234");
        EXPECT_EQ(Shown(row->upLook), c.up);
        EXPECT_EQ(Shown(row->downLook), !c.up);
        EXPECT_EQ(Shown(row->upText), c.up);
        EXPECT_EQ(Shown(row->downText), !c.up);
        // This row writes the bare number, so 4 reads "4" with no plus sign, unlike the rival
        // row's change text. The number goes into the text that belongs to the look being shown.
        EXPECT_EQ(TextOf(c.up ? row->upText : row->downText), std::to_string(c.change));
        EXPECT_EQ(TextOf(c.up ? row->downText : row->upText), "") << "the other change text is left alone";
    }
}

// Only the ends are stripped, and by any number of quotes: two on each side of a all go, while the
// quote inside a"b stays. A text that is one single quote is both ends at once and comes out
// empty, and an empty text passes through unchanged.
TEST_F(RankingRowsTest, StripQuotesTakesEveryQuoteOffBothEnds)
{
    const struct {
        const char* text;
        const char* stripped;
    } cases[] = {{"\"\"a\"\"", "a"}, {"\"", ""}, {"\"a\"b\"", "a\"b"}, {"ab\"", "ab"}, {"", ""}, {"x", "x"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ravlex::StringToUtf8(StandingRow::StripQuotes(T(c.text))), c.stripped);
    }
}

// A challenge needs three things together: a change below zero, the flag not set and a target that
// is not null. The button and its group follow that result, and the two other groups show its
// opposite.
TEST_F(RankingRowsTest, OnlyANegativeChangeWithoutTheFlagAndWithATargetCanBeChallenged)
{
    // The first case meets all three conditions and each later one breaks a single condition, so a
    // failure points at the rule concerned. The change text does not depend on the outcome: zero
    // and rises get a plus, as in "+0" and "+12", and falls keep their own minus.
    const struct {
        const char* what;
        int64_t change;
        bool flag;
        const char* target;  // null: none
        bool challenge;
        const char* changeText;
    } cases[] = {
        {"challengeable", -3, false, "rival-7", true, "-3"},
        {"no change", 0, false, "rival-7", false, "+0"},
        {"a rise", 12, false, "rival-7", false, "+12"},
        {"flagged", -3, true, "rival-7", false, "-3"},
        {"no target", -3, false, nullptr, false, "-3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RivalRow* row = NewRivalRow({10, 20, 30});
        // T is called only for a real text, so the case without a target hands Setup a null
        // reference and not an empty string.
        ravlex::String* target = c.target != nullptr ? T(c.target) : nullptr;
        row->Setup(c.change >= 0, T("bea"), 77, c.change, 5, T(names::IconKindA), T(names::IconKindB),
                   T(names::IconKindE), c.flag, target);
        // This compares references, not letters: the row has to keep the very string it was given,
        // also when it cannot be challenged, and null when there was none.
        EXPECT_EQ(row->targetId, target);
        EXPECT_EQ(row->challengeButton->get_activeSelf(), c.challenge);
        EXPECT_EQ(row->challengeGroup->get_activeSelf(), c.challenge);
        EXPECT_EQ(row->noChallengeGroupA->get_activeSelf(), !c.challenge);
        EXPECT_EQ(row->noChallengeGroupB->get_activeSelf(), !c.challenge);
        EXPECT_EQ(TextOf(row->changeText), c.changeText);
        EXPECT_EQ(TextOf(row->nameText), "bea");
        EXPECT_EQ(TextOf(row->valueText), "77");
        EXPECT_EQ(TextOf(row->valueCText), "5");
    }
}

// The icons are placed along x only, and a null kind is skipped without stopping the rest of
// Setup.
TEST_F(RankingRowsTest, TheThreeIconsSit45ApartFromTheAnchorPlus20AndAMissingKindPlacesNone)
{
    // Three different coordinates, one of them negative, make a swapped axis or a lost sign
    // visible.
    const TavixEngine::Vector3 anchor{-40, 15, 6};
    RivalRow* row = NewRivalRow(anchor);
    // The third kind, "other", matches no name, so its set is expected to show the fallback icon4.
    // It still takes a place: only a null kind leaves one out.
    row->Setup(false, T("cy"), 1, -1, 2, T(names::IconKindF), T(names::IconKindC2), T("other"), false, T("t"));
    std::vector<ItemIconSet*> sets = IconsOf(row);
    // The loop below indexes the expected masks by i, so a wrong count has to end the test here.
    ASSERT_EQ(sets.size(), 3u);
    const std::vector<std::string> active{"000001", "001000", "000100"};
    for (size_t i = 0; i < sets.size(); ++i)
    {
        SCOPED_TRACE(i);
        const TavixEngine::Vector3 at = static_cast<TavixEngine::Transform*>(sets[i]->GetTransform())->GetPosition();
        // With the anchor at -40 the three places are -20, 25 and 70.
        EXPECT_FLOAT_EQ(at.x, anchor.x + 20 + 45 * static_cast<float>(i));
        EXPECT_FLOAT_EQ(at.y, anchor.y);
        EXPECT_FLOAT_EQ(at.z, anchor.z);
        EXPECT_EQ(ActiveIcons(sets[i]), active[i]);
    }
    // An entry with one kind: one icon, at the first place, and the row filled to its end.
    RivalRow* shorter = NewRivalRow(anchor);
    shorter->Setup(false, T("dee"), 3, -2, 4, T(names::IconKindA), nullptr, nullptr, false, T("t"));
    sets = IconsOf(shorter);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<TavixEngine::Transform*>(sets[0]->GetTransform())->GetPosition().x, anchor.x + 20);
    EXPECT_EQ(TextOf(shorter->changeText), "-2");
    RivalRow* none = NewRivalRow(anchor);
    // With all three kinds null there is no icon, not even an empty set at the first place.
    none->Setup(false, T("eve"), 3, -2, 4, nullptr, nullptr, nullptr, false, T("t"));
    EXPECT_TRUE(IconsOf(none).empty());
}

// Challenge is a chain of two requests: the balance sync goes out at once, and its reply, good or
// bad, sends the fetch of the rival. Only a successful fetch stores the rival and loads the next
// scene, while the session flag is set before any reply.
TEST_F(RankingRowsTest, AChallengeSyncsTheBalanceThenAsksForTheRivalWhateverTheSyncAnswered)
{
    RecordedManager();
    game::BackendApi::SetSession(T("s-1"));
    // The sync has to send this stored balance, which is why 41 is looked for in the first
    // request's amount field.
    Prefs()->SetValue(T(names::kPrefPremiumCurrency), ravlex::BoxValue<int32_t>(41));
    game::SessionStore* sessions = game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
    // The rival's own id and the name inside the nested account are read back from the session at
    // the end, to show that the whole record was parsed and stored.
    const std::string entry =
        "{\"error\":false,\"data\":{\"number\":4,\"id\":\"e9\",\"text_b\":\"b\",\"text_c\":\"c\",\"account\":{"
        "\"session\":null,\"text_a\":\"rival-name\",\"number_a\":8,\"number_b\":9,\"balance\":0,\"profile\":" +
        std::string(kEmptyProfile) + ",\"text_c\":null}}}";
    const char* kFailed = "{\"error\":true,\"data\":{\"messages\":[\"x\"]}}";
    const struct {
        const char* what;
        int32_t syncCode;  // the transport's code for the sync; 0 is a failed request
        int32_t fetchCode;
        bool loaded;
    } cases[] = {
        {"both answered", 1, 1, true},
        {"the sync failed", 0, 1, true},
        {"the fetch failed", 1, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The records are shared by the cases. Requests and callbacks have to be cleared together,
        // because Reply(0) and Reply(1) count from the first request of the current case.
        g_sent.clear();
        g_loads.clear();
        recorder->callbacks->Clear();
        // The flag starts as false in each case, so the true read after Challenge was set by that
        // call and is not left over.
        sessions->SetValue(T(names::SessionModeFlagKey), ravlex::BoxValue<bool>(false));
        // The two loaded cases leave this key behind, and the last case expects it to be absent.
        // Without the removal it would still see the second case's key.
        if (sessions->Contains(T(names::MatchIntroSkipKey)))
            sessions->Remove(T(names::MatchIntroSkipKey));
        RivalRow* row = NewRivalRow({0, 0, 0});
        // A change of -3, no flag and a target meet the challenge rule. The three null kinds keep
        // icons out of this test.
        row->Setup(false, T("fay"), 1, -3, 2, nullptr, nullptr, nullptr, false, T("rival-7"));
        row->Challenge();
        // Nothing has been answered yet, so the flag is set by the call itself and not by a reply.
        EXPECT_TRUE(ravlex::UnboxValue<bool>(sessions->GetValue(T(names::SessionModeFlagKey))));
        ASSERT_EQ(g_sent.size(), 1u);
        // A recorded line is the path, a space and then the fields, so the text before the first
        // space is the path.
        EXPECT_EQ(g_sent[0].substr(0, g_sent[0].find(' ')), names::kPathChangeBalance);
        EXPECT_NE(g_sent[0].find(std::string(names::kFieldAmount) + "=41"), std::string::npos) << g_sent[0];
        Reply(0, c.syncCode, c.syncCode == 1 ? "{\"error\":false,\"data\":41}" : kFailed);
        // The second request appears only now, after the sync's reply, and it is expected for the
        // failed sync as well.
        ASSERT_EQ(g_sent.size(), 2u);
        EXPECT_EQ(g_sent[1].substr(0, g_sent[1].find(' ')), names::kPathFetchUserEntryByText);
        EXPECT_NE(g_sent[1].find(std::string(names::kFieldTextE) + "=rival-7"), std::string::npos) << g_sent[1];
        Reply(1, c.fetchCode, c.fetchCode == 1 ? entry : kFailed);
        EXPECT_EQ(g_loads, c.loaded ? std::vector<std::string>{names::ScoreResultsNextScene}
                                    : std::vector<std::string>{});
        // The key goes with the scene load: both happen when the fetch brings the rival, and
        // neither does when it fails.
        EXPECT_EQ(sessions->Contains(T(names::MatchIntroSkipKey)), c.loaded);
        EXPECT_TRUE(ravlex::UnboxValue<bool>(sessions->GetValue(T(names::SessionModeFlagKey))))
            << "the flag stays set also after a failure";
        if (c.loaded)
        {
            // The record is read only in the loaded cases, since it is not cleared between them:
            // after the failed fetch the session still holds the one from the case before.
            auto* stored = static_cast<game::UserEntryData*>(sessions->GetValue(T(names::kFlowOpponentRecord)));
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(ravlex::StringToUtf8(stored->id), "e9");
            EXPECT_EQ(ravlex::StringToUtf8(stored->account->textA), "rival-name");
        }
    }
    // The first case's match was still stored when the second arrived: the second replaced it.
    EXPECT_EQ(ravlex::StringToUtf8(
                  static_cast<game::UserEntryData*>(sessions->GetValue(T(names::kFlowOpponentRecord)))->id),
              "e9");
}

TEST_F(RankingRowsTest, ATierRowShowsItsModesLookAndTheOwnTierItsMedalPositionAndValue)
{
    // Setup takes no value, so the row has to read it from the stored account or profile, and both
    // must be in place first. Mode A shows the account's 640 and mode B the profile's 93; two
    // different numbers make a mix-up visible.
    auto* account = ravlex::New<game::UserAccountData>();
    account->numberA = 640;
    game::OnlineManager::StoreAccount(account);
    auto* profile = ravlex::New<game::PlayerProfileData>();
    profile->value5 = 93;
    game::OnlineManager::SetAccountProfile(profile);
    using Looks = std::vector<std::string>;
    // The list of looks is compared whole, so an object not named in it has to be hidden. Places 1
    // to 3 have a medal each and -1 takes the "other" medal with "-" as its text. The look
    // ownLookA4 is on in every case, also for another tier and in mode B.
    const struct {
        const char* what;
        bool modeA;
        bool own;
        int64_t position;
        Looks shown;
        const char* positionText;
        // Another tier leaves both texts empty: its position of 2 is handed over but not shown.
        const char* valueText;
    } cases[] = {
        {"A, another tier", true, false, 2, {"lookA", "ownHideA", "ownHideB", "ownLookA4"}, "", ""},
        {"B, another tier", false, false, 2, {"lookB", "ownHideA", "ownHideB", "ownLookA4"}, "", ""},
        {"A, own, first", true, true, 1,
         {"lookA", "medal1A", "ownLookA1", "ownLookA2", "ownLookA3", "ownLookA4", "positionText", "valueText"},
         "#1", "640"},
        {"A, own, third", true, true, 3,
         {"lookA", "medal3A", "ownLookA1", "ownLookA2", "ownLookA3", "ownLookA4", "positionText", "valueText"},
         "#3", "640"},
        {"A, own, unplaced", true, true, -1,
         {"lookA", "medalOtherA", "ownLookA1", "ownLookA2", "ownLookA3", "ownLookA4", "positionText",
          "valueText"},
         "-", "640"},
        {"B, own, second", false, true, 2,
         {"lookB", "medal2B", "ownLookA4", "ownLookB1", "ownLookB2", "ownLookB3", "ownLookB4", "positionText",
          "valueText"},
         "#2", "93"},
        {"B, own, unplaced", false, true, -1,
         {"lookB", "medalOtherB", "ownLookA4", "ownLookB1", "ownLookB2", "ownLookB3", "ownLookB4", "positionText",
          "valueText"},
         "-", "93"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LeagueTierRow* row = NewTierRow();
        row->Setup(c.modeA, T("Silver"), c.own, c.position);
        EXPECT_EQ(TextOf(row->nameText), "Silver");
        EXPECT_EQ(TextOf(row->labelText), names::FullPriceText);
        // Each case has a new row, so the looks seen here come from a single Setup and not from a
        // mode shown earlier.
        EXPECT_EQ(ShownTierLooks(row), c.shown);
        EXPECT_EQ(TextOf(row->positionText), c.positionText);
        EXPECT_EQ(TextOf(row->valueText), c.valueText);
        // Only mode B's own tier turns its two texts white.
        const bool white = c.own && !c.modeA;
        for (TavixEngine::GameObject* text : {row->positionText, row->valueText})
        {
            const TavixEngine::Color colour = ColourOf(text);
            // The own tier in mode A stays dark, as do the tiers that are not the player's own;
            // the two white cases are B's second place and B's unplaced one.
            const TavixEngine::Color expected = white ? TavixEngine::Color{1, 1, 1, 1} : kDark;
            EXPECT_EQ(colour.r, expected.r);
            EXPECT_EQ(colour.g, expected.g);
            EXPECT_EQ(colour.b, expected.b);
            EXPECT_EQ(colour.a, expected.a);
        }
    }
}

} // namespace
