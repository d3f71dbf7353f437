// The call table's handlers over a seed fixture: each reply's bytes against the JSON the test builds from the seed,
// the records' field tables and the key rule.
#include "tools/backend/BackendCalls.h"

#include "tools/backend/tests/BackendTestSupport.h"

#include "game/names/MenuNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <limits>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace names = game::names;
using namespace backend_test;
using tavix::backend::BackendCalls;
using tavix::backend::BackendClock;
using tavix::backend::BackendStore;
using tavix::backend::FormField;

// 2027-03-01T12:00:00Z: 57 years, 14 of them leap, and the 59 days of January and February, then 12 hours.
constexpr int64_t kClock = ((57 * 365 + 14 + 59) * 24 + 12) * 3600;

// One backend per test: a folder of its own, a database file in it, the parsed seed and the
// handlers, which are built on the store and the seed. The folder is named after the process and
// the running test, so tests in parallel processes do not meet, but two Stands alive in one test
// would share it. The loop tests therefore build one per round and let it go before the next.
struct Stand {
    fs::path folder;
    std::unique_ptr<BackendStore> store;
    tavix::backend::Seed seed;
    std::unique_ptr<BackendCalls> calls;

    // Takes the seed as text so that a test can change the JSON first. Its checks are EXPECT,
    // since ASSERT returns from the function and cannot be used in a constructor.
    explicit Stand(const std::string& seedText = ReadText(SeedPath()))
    {
        folder = fs::temp_directory_path() / ("backend_calls_" + std::to_string(getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a folder of the same name; its database would bring
        // old accounts into this test.
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(tavix::backend::ReadSeed(seedText, seed, error)) << error;
        store = BackendStore::Open((folder / "state.sqlite").string(), error);
        EXPECT_TRUE(store) << error;
        // The clock stands still at kClock, so time stamps in replies can be compared with fixed
        // texts.
        calls = std::make_unique<BackendCalls>(*store, seed, BackendClock{kClock});
        EXPECT_TRUE(calls->FillFromSeed(seedText));
    }
    ~Stand()
    {
        // Taken down in reverse order: the handlers go before the store they were given, and the
        // store before the folder that holds its file.
        calls.reset();
        store.reset();
        fs::remove_all(folder);
    }
    std::string Call(const char* path, std::vector<FormField> fields)
    {
        // A call without an answer becomes a text that is no JSON, so it shows up as a mismatch in
        // a comparison and as a parse error where the reply is read.
        return calls->Answer(path, fields).value_or("<store failed>");
    }
};

// An account's reply: its points first, then its number; a fresh one has the seed's starting balance, no points
// and an empty profile.
Json NewAccount(const std::string& session, const std::string& name, int64_t number, int64_t points, int64_t balance,
                const Json& profile)
{
    // Values go by position in the account's field table: the points are numberA, which the limit
    // test reads back, and the account's number follows them.
    return Record(BackendRecord::UserAccountData,
                  {session, name, points, number, balance, profile, std::string(names::NewAccountKind)});
}

// The roster's account INDEX as an entry carries it: no session, its points, its number (the roster comes first).
Json RosterAccount(const Json& roster, size_t index)
{
    // The seed's account uses the same JSON keys as the reply, so Key serves to read it as well as
    // to build the expected record.
    const Json& account = roster[index]["account"];
    auto member = [&account](const char* field) { return account[Key(BackendRecord::UserAccountData, field)]; };
    // Numbers count from 1 and indexes from 0: roster[0] is account 1. The points come from the
    // roster entry, beside the account and not inside it.
    return Record(BackendRecord::UserAccountData,
                  {nullptr, member("textA"), roster[index]["points"], static_cast<int64_t>(index) + 1,
                   member("balance"), SeedProfile(member("profile"), kClock), member("textC")});
}

// A complete sign-in that varies only in the name. The positions matter: the client text test
// overwrites elements 1 and 3 of this list.
std::vector<FormField> SignInFields(const std::string& name)
{
    return {{names::kFieldSession, ""},
            {names::kFieldSignIn1, "first-text"},
            {names::kFieldSignIn2, name},
            {names::kFieldSignIn3, "third-text"},
            {names::kFieldSignIn4, names::NewAccountKind}};
}

// The session is made by the backend, so a test has to take it from the sign-in reply before it
// can make calls or build expected accounts. If no text stands there, get throws and the test
// fails.
std::string SessionOf(const std::string& reply)
{
    const Json parsed = Json::parse(reply);
    return parsed[names::kReplyData][Key(BackendRecord::UserAccountData, "session")].get<std::string>();
}

TEST(BackendCalls, EveryPathOfTheReplyTableHasAHandler)
{
    // Walks the game's own table, so a path added there without a handler fails here under its
    // constant's name.
    for (const names::BackendReplyRecord& row : names::kBackendReplyRecords)
        EXPECT_TRUE(BackendCalls::IsCallPath(row.path)) << row.pathConstant;
    // Two texts that are no paths, to show that IsCallPath does not simply accept whatever it
    // gets.
    EXPECT_FALSE(BackendCalls::IsCallPath("account"));
    EXPECT_FALSE(BackendCalls::IsCallPath(""));
}

TEST(BackendCalls, TheGameFlowsCallsAnswerTheSeedsRecords)
{
    // One account lives through the whole test. The expected values are worked out first, for the
    // state at the moment of their step; then the steps run in order against the same database.
    Stand stand;
    const Json seed = SeedJson();
    const Json& roster = seed["roster"];
    const int64_t startingBalance = seed["starting_balance"].get<int64_t>();
    // With the three accounts of the roster the new player gets number 4.
    const int64_t playerNumber = static_cast<int64_t>(roster.size()) + 1;  // the roster's accounts come first
    const Json emptyProfile = Profile({0, 0, 0, 0, 0, 0, 0, 0}, Json::array(), Json::array());

    const std::string signIn = stand.Call(names::kPathSignIn, SignInFields("Nadia"));
    const std::string session = SessionOf(signIn);
    // ASSERT, because the later steps send this session; with a wrong one they would fail in a row
    // and hide the cause.
    ASSERT_EQ(session.size(), 32u);
    // Together with the length: 32 hexadecimal digits, lower case.
    EXPECT_TRUE(std::all_of(session.begin(), session.end(),
                            [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    // Compares the whole reply text, so the order of members and their formatting count, not just
    // the values.
    EXPECT_EQ(signIn, Success(NewAccount(session, "Nadia", playerNumber, 0, startingBalance, emptyProfile)));

    // Profiles: numbers the save does not send keep their values (set here below the calls), the rest is replaced.
    tavix::backend::StoredProfile stored = stand.store->Profile(playerNumber);
    // Written straight to the store after sign-in, once the account exists. The save step sends
    // none of these five numbers, so 9 and 21 to 24 must still be there afterwards.
    stored.levels[0] = 9;
    stored.values[0] = 21;
    stored.values[1] = 22;
    stored.values[2] = 23;
    stored.values[3] = 24;
    stand.store->SaveProfile(playerNumber, stored);
    // One day after the fixed clock, so the item has not expired when the profile is loaded.
    const int64_t itemExpiry = kClock + 86400;
    const Json savedItems = Json::array({Record(BackendRecord::NameEntryData, {"boost_guard", itemExpiry})});
    const Json savedEntries = Json::array({Record(
        BackendRecord::ProfileEntryData,
        {5, 6, 7, 8, Json::array({Record(BackendRecord::NamedValueData, {"reach", 3})})})});
    // The merge of both sources: 9 and 21 to 24 from the store, 12, 13 and 14 from the save step's
    // fields, and the two lists as sent.
    const Json savedProfile = Profile({9, 12, 13, 14, 21, 22, 23, 24}, savedEntries, savedItems);

    // The entry of number 4 is against the roster's player 4 modulo its size.
    const size_t opponentIndex = 4 % roster.size();
    // With a roster of three, 4 % 3 is 1: the second account.
    const Json& opponent = roster[opponentIndex]["account"];
    auto seedText = [&opponent](const char* field) {
        return opponent[Key(BackendRecord::UserAccountData, field)].get<std::string>();
    };
    const Json opponentAccount = RosterAccount(roster, opponentIndex);
    const std::string stamp = "2027-03-01T12:00:00Z";
    // Entry ids count up from "entry-1" in a new database, so the test can name the first one
    // before it is fetched.
    const Json entry = Record(BackendRecord::UserEntryData, {4, "entry-1", seedText("textA"), stamp, opponentAccount});

    // A won report moves the points and balance by the seed's rule.
    const Json& rule = seed["report"];
    // A fresh account has no points, so after one won report its points are the rule's win_points,
    // while the balance starts from the seed's starting balance.
    const int64_t points = rule["win_points"].get<int64_t>();
    const int64_t balance = startingBalance + rule["win_balance"].get<int64_t>();
    const Json reported = NewAccount(session, "Nadia", playerNumber, points, balance, savedProfile);

    int64_t grantOfRank3 = 0;
    for (const Json& grant : seed["grants"])
        if (grant["rank"] == 3)
            grantOfRank3 = grant["amount"].get<int64_t>();
    // The grant must exist and differ from 0, the reply for a rank without a grant; otherwise the
    // two steps could not be told apart.
    ASSERT_NE(grantOfRank3, 0);

    // The standings: every account by points, highest first; the caller's position and the count on the page.
    struct Standing {
        std::string name;
        std::string kind;
        int64_t points;
        int64_t number;
    };
    std::vector<Standing> standings;
    for (size_t i = 0; i < roster.size(); ++i)
        standings.push_back({roster[i]["account"][Key(BackendRecord::UserAccountData, "textA")].get<std::string>(),
                             roster[i]["account"][Key(BackendRecord::UserAccountData, "textC")].get<std::string>(),
                             roster[i]["points"].get<int64_t>(), static_cast<int64_t>(i) + 1});
    standings.push_back({"Nadia", names::NewAccountKind, points, playerNumber});
    // A stable sort keeps accounts with equal points in the order they were added: by number, with
    // the caller after the roster.
    std::stable_sort(standings.begin(), standings.end(),
                     [](const Standing& a, const Standing& b) { return a.points > b.points; });
    Json items = Json::array();
    // Counted from 1; it stays 0 only if the caller were not found in the list.
    int64_t callerPosition = 0;
    for (size_t i = 0; i < standings.size(); ++i)
    {
        const bool caller = standings[i].number == playerNumber;
        if (caller)
            callerPosition = static_cast<int64_t>(i) + 1;
        // The rank is 3 once SendNumberG has stored it, before the standings are fetched.
        items.push_back(Record(BackendRecord::PageItemData,
                               {standings[i].name, standings[i].kind, standings[i].points, Json::array(),
                                static_cast<int64_t>(i) + 1, standings[i].number, caller ? 3 : 0, 0, nullptr, caller}));
    }
    // The count is that of the whole standings, roster and caller together, not of a part of them.
    Json page = Record(BackendRecord::RecordPageData, {items, callerPosition, static_cast<int64_t>(standings.size())});
    // The ranking panels' members: without ranking lines or tiers in the seed, zeros and no kinds; only the other
    // players are targets.
    Json entries = Json::array();
    for (size_t i = 0; i < standings.size(); ++i)
    {
        // The caller's line differs in three members: gems holds the stored rank 3, target_id is
        // null and flag is true.
        const bool caller = standings[i].number == playerNumber;
        entries.push_back({{"name", standings[i].name}, {"text", standings[i].kind}, {"value_a", standings[i].points},
                           {"value_b", static_cast<int64_t>(i) + 1}, {"value_c", 0}, {"change", 0},
                           {"gems", caller ? 3 : 0}, {"target_id", caller ? Json() : Json(standings[i].name)},
                           {"flag", caller}, {"item_kinds", Json::array()}});
    }
    // These members stand beside the record's own in the same object, so they are added after
    // Record has built it.
    page["position"] = callerPosition;
    page["tier_id"] = 0;
    page["entries"] = entries;
    // A round number unlike the balance after the report, so that a call which left the balance
    // alone would be noticed.
    const int64_t changedBalance = 777;
    const Json afterChange = NewAccount(session, "Nadia", playerNumber, points, changedBalance, savedProfile);
    // The record as it stands after the rank has been sent. The earlier fetch expects the same
    // values with 0 in the last place.
    const Json stats = Record(BackendRecord::PlayerStatsData,
                              {points, 0, rule["win_balance"], 2, 3, points, 1, true, 4, 3});

    // A request with the exact reply text it must give; what names the step when it fails.
    struct Step {
        const char* what;
        const char* path;
        std::vector<FormField> fields;
        std::string expected;
    };
    const std::vector<FormField> sessionOnly = {{names::kFieldSession, session}};
    // The order carries meaning. Loading after the refused saves shows that nothing of them was
    // kept, not even a part. The entry must be fetched before it is reported, and the second
    // report of it is refused. Rank 9 is sent between two steps with rank 3, so the standings
    // fetched later must show the latest rank, 3. The balance changes after the standings, and the
    // account fetched next must hold 777 with points and profile as before.
    const Step steps[] = {
        {"the same name again", names::kPathSignIn, SignInFields("Nadia"), Failure(names::NameTakenError)},
        {"a roster name", names::kPathSignIn, SignInFields(seedText("textA")), Failure(names::NameTakenError)},
        {"an empty name", names::kPathSignIn, SignInFields(""), Failure(tavix::backend::kMsgEmptyName)},
        {"sign-in with the session", names::kPathSignInWithId,
         {{names::kFieldSession, session}, {names::kFieldSignIn4, "id-text"}},
         Success(NewAccount(session, "Nadia", playerNumber, 0, startingBalance,
                            Profile({9, 0, 0, 0, 21, 22, 23, 24}, Json::array(), Json::array())))},
        {"sign-in with an unknown session", names::kPathSignInWithId,
         {{names::kFieldSession, "0123456789abcdef0123456789abcdef"}, {names::kFieldSignIn4, "id-text"}},
         Failure(tavix::backend::kMsgUnknownSession)},
        {"a save", names::kPathSaveProfile,
         {{names::kFieldSession, session},
          {names::kFieldProfileValue2, "12"},
          {names::kStatLevel3, "13"},
          {names::kStatLevel4, "14"},
          {names::kFieldTimedItems, savedItems.dump()},
          {names::kFieldProfileEntries, savedEntries.dump()}},
         Success(savedProfile)},
        {"the saved profile loaded", names::kPathLoadProfile, sessionOnly, Success(savedProfile)},
        {"a save with a number that is no number", names::kPathSaveProfile,
         {{names::kFieldSession, session}, {names::kFieldProfileValue2, "12x"}},
         Failure(std::string(tavix::backend::kMsgBadFieldPrefix) + names::kFieldProfileValue2)},
        {"a save whose timed item lacks its expiry", names::kPathSaveProfile,
         {{names::kFieldSession, session}, {names::kFieldTimedItems, R"([{"name":"x"}])"}},
         Failure(std::string(tavix::backend::kMsgBadFieldPrefix) + names::kFieldTimedItems)},
        {"the profile after refused saves", names::kPathLoadProfile, sessionOnly, Success(savedProfile)},
        {"an entry for number 4", names::kPathFetchUserEntry,
         {{names::kFieldSession, session}, {names::kFieldEntryNumber, "4"}}, Success(entry)},
        {"the entry reported", names::kPathReportEntry,
         {{names::kFieldSession, session},
          {names::kFieldEntryId, "entry-1"},
          {names::kFieldResults, R"(["won","b","c"])"},
          {names::kFieldReportNumber, "2"}},
         Success(reported)},
        {"the entry reported again", names::kPathReportEntry,
         {{names::kFieldSession, session},
          {names::kFieldEntryId, "entry-1"},
          {names::kFieldResults, R"(["won"])"},
          {names::kFieldReportNumber, "2"}},
         Failure(tavix::backend::kMsgEntryReported)},
        {"an entry that was never fetched", names::kPathReportEntry,
         {{names::kFieldSession, session},
          {names::kFieldEntryId, "entry-99"},
          {names::kFieldResults, "[]"},
          {names::kFieldReportNumber, "0"}},
         Failure(tavix::backend::kMsgUnknownEntry)},
        {"the result record", names::kPathFetchD, sessionOnly,
         // Before the rank is sent: stat9 is the rank, 0 yet.
         Success(Record(BackendRecord::PlayerStatsData,
                        {points, 0, rule["win_balance"], 2, 3, points, 1, true, 4, 0}))},
        {"a grant of rank 3", names::kPathSendNumberG, {{names::kFieldSession, session}, {names::kPrefRank, "3"}},
         Success(grantOfRank3)},
        {"a rank without a grant", names::kPathSendNumberG,
         {{names::kFieldSession, session}, {names::kPrefRank, "9"}}, Success(0)},
        {"the rank back at 3", names::kPathSendNumberG, {{names::kFieldSession, session}, {names::kPrefRank, "3"}},
         Success(grantOfRank3)},
        {"the result record with the rank", names::kPathFetchD, sessionOnly, Success(stats)},
        {"the standings", names::kPathFetchUserEntryB, sessionOnly, Success(page)},
        {"a balance change", names::kPathChangeBalance,
         {{names::kFieldSession, session}, {names::kFieldAmount, std::to_string(changedBalance)}},
         Success(changedBalance)},
        {"the account after it", names::kPathFetchUserA, sessionOnly, Success(afterChange)},
        {"the version pair", names::kPathFetchC, {{names::kFieldSession, session}},
         Success(Record(BackendRecord::NumberPairData, {seed["application_version"], seed["content_version"]}))},
        {"a session-requiring row with an empty session", names::kPathLoadProfile, {{names::kFieldSession, ""}},
         Failure(tavix::backend::kMsgUnknownSession)},
        {"a session-requiring row without the field", names::kPathFetchUserEntryB, {},
         Failure(tavix::backend::kMsgUnknownSession)},
        {"a row no game code calls", names::kPathSendLongA, {{names::kFieldLongA, "5"}}, Success(nullptr)},
    };
    // EXPECT lets the later steps run after a failure; since they share one database, the first
    // failing step is the one to look at.
    for (const Step& step : steps)
        EXPECT_EQ(stand.Call(step.path, step.fields), step.expected) << step.what;
}

// The report rule's optional win_level1: a won report raises the answered profile's level1 by it (and keeps it), a
// lost one leaves it; a value of the wrong kind refuses the seed.
TEST(BackendCalls, AWonReportRaisesTheProfilesFirstLevelByTheRule)
{
    Json seed = SeedJson();
    seed["report"]["win_level1"] = 2;
    // The seed is changed before the Stand is built, which parses the text once in its
    // constructor.
    Stand stand(seed.dump());
    const std::string session = SessionOf(stand.Call(names::kPathSignIn, SignInFields("Nadia")));
    const std::string winText = seed["report"]["win_result"].get<std::string>();
    // Reads the level from the account in the report's reply, two objects deep, so the reply
    // itself must carry the raised value.
    auto level1 = [](const std::string& reply) {
        return Json::parse(reply)[names::kReplyData][Key(BackendRecord::UserAccountData, "profile")]
                                 [Key(BackendRecord::PlayerProfileData, "level1")].get<int64_t>();
    };
    // Fetches an entry and reports it at once. The ids are counted by the backend, so callers have
    // to pass "entry-1", "entry-2" and so on in the order of their calls.
    auto report = [&](const char* entry, const std::string& first) {
        stand.Call(names::kPathFetchUserEntry, {{names::kFieldSession, session}, {names::kFieldEntryNumber, "1"}});
        return stand.Call(names::kPathReportEntry, {{names::kFieldSession, session},
                                                    {names::kFieldEntryId, entry},
                                                    {names::kFieldResults, Json::array({first, "x"}).dump()},
                                                    {names::kFieldReportNumber, "0"}});
    };
    // Three reports with a raise of 2: won gives 0 + 2 = 2, lost leaves 2, won again gives 2 + 2 =
    // 4.
    EXPECT_EQ(level1(report("entry-1", winText)), 2);
    // The prefix makes a text unlike the win text, which counts as a loss; the text must match as
    // a whole, not merely contain it.
    EXPECT_EQ(level1(report("entry-2", "not " + winText)), 2);
    EXPECT_EQ(level1(report("entry-3", winText)), 4);
    // Loaded through another call, to show that the raised level comes from the database and not
    // just from the reply.
    const Json loaded = Json::parse(stand.Call(names::kPathLoadProfile, {{names::kFieldSession, session}}));
    EXPECT_EQ(loaded[names::kReplyData][Key(BackendRecord::PlayerProfileData, "level1")], 4) << "the level is stored";

    // A text that looks like a number is still no integer and is not converted.
    seed["report"]["win_level1"] = "1";
    tavix::backend::Seed read;
    std::string error;
    EXPECT_FALSE(tavix::backend::ReadSeed(seed.dump(), read, error));
    EXPECT_EQ(error, "report.win_level1 is no integer");
}

// Reports whose rule moves the points and balance past the 64-bit limits hold there instead of wrapping round.
TEST(BackendCalls, AReportPastThe64BitLimitsHoldsThePointsAndBalanceThere)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // A report rule with its starting balance, and what the account must hold after a single
    // report; won picks which half of the rule applies.
    struct Case {
        int64_t starting, winPoints, lossPoints, winBalance, lossBalance;
        bool won;
        int64_t points, balance;  // after one report of a fresh account (no points)
    };
    // In order: a balance of kMax - 5 plus 6 would be one too high and stops at kMax; plus 5
    // reaches kMax exactly; kMin + 2 minus 3 would be one too low and stops at kMin, while the
    // points stay at 0 instead of going negative. Then an ordinary loss: 100 - 30 = 70, with the
    // points again held at 0 against -7. Last, a loss rule that adds: 3 points, and a balance
    // already at kMax that 2 more leave there.
    const Case cases[] = {
        {kMax - 5, kMax, 0, 6, 0, true, kMax, kMax},
        {kMax - 5, kMax, 0, 5, 0, true, kMax, kMax},
        {kMin + 2, 0, kMin, 0, -3, false, 0, kMin},
        {100, 0, -7, 0, -30, false, 0, 70},
        {kMax, 4, 3, 0, 2, false, 3, kMax},
    };
    for (const Case& c : cases)
    {
        Json seed = SeedJson();
        seed["starting_balance"] = c.starting;
        // update replaces these four members and leaves the others, among them win_result, which
        // is read below.
        seed["report"].update({{"win_points", c.winPoints}, {"loss_points", c.lossPoints},
                               {"win_balance", c.winBalance}, {"loss_balance", c.lossBalance}});
        // A new backend for each case, so the account starts without points and its first entry is
        // again "entry-1".
        Stand stand(seed.dump());
        const std::string session = SessionOf(stand.Call(names::kPathSignIn, SignInFields("Nadia")));
        stand.Call(names::kPathFetchUserEntry, {{names::kFieldSession, session}, {names::kFieldEntryNumber, "1"}});
        // The first result alone decides between won and lost here, as the list has just that one.
        const std::string first = c.won ? seed["report"]["win_result"].get<std::string>() : "lost";
        const Json answer = Json::parse(stand.Call(
            names::kPathReportEntry, {{names::kFieldSession, session},
                                      {names::kFieldEntryId, "entry-1"},
                                      {names::kFieldResults, Json::array({first}).dump()},
                                      {names::kFieldReportNumber, "0"}}))[names::kReplyData];
        // The starting balance serves as the label of the case; the first two share theirs, so
        // tell those apart by the expected value.
        EXPECT_EQ(answer[Key(BackendRecord::UserAccountData, "numberA")], c.points) << c.starting;
        EXPECT_EQ(answer[Key(BackendRecord::UserAccountData, "balance")], c.balance) << c.starting;
    }
}

TEST(BackendCalls, TwoAccountsGetTwoSessionsAndTheRivalsLeaveTheCallerOut)
{
    Stand stand;
    const std::string first = SessionOf(stand.Call(names::kPathSignIn, SignInFields("Ada")));
    // The second account shows that sessions are not shared between players; it has no points
    // either and so stays below the roster's top two.
    const std::string second = SessionOf(stand.Call(names::kPathSignIn, SignInFields("Bo")));
    EXPECT_NE(first, second);
    const Json page = Json::parse(stand.Call(names::kPathFetchB, {{names::kFieldSession, first}}))[names::kReplyData];
    const Json& items = page[Key(BackendRecord::RecordPageData, "items")];
    const Json seed = SeedJson();
    // ASSERT, because the lines below index the items. The page is limited by the seed's rivals
    // number, not by how many players there are.
    ASSERT_EQ(items.size(), seed["rivals"].get<size_t>());
    // The highest two of the roster (120 and 75 points); the caller, with none, is not among them.
    EXPECT_EQ(items[0][Key(BackendRecord::PageItemData, "numberA")], 120);
    EXPECT_EQ(items[1][Key(BackendRecord::PageItemData, "numberA")], 75);
    // Looks through the whole page by name, whatever the order of the items.
    for (const Json& item : items)
        EXPECT_NE(item[Key(BackendRecord::PageItemData, "textA")], "Ada");
}

TEST(BackendCalls, TheRankingPagesCarryTheSeedsRankingLinesAndTheCallersTiers)
{
    Json seed = SeedJson();
    Json& roster = seed["roster"];
    // The roster by points is Ferrow 120, Quorne 75, Ilsabet 40; lines on the first and the last of the seed.
    roster[0]["ranking"] = {{"change", -3}, {"item_kinds", {"kind_b", "kind_f"}}, {"value_c", 8}};
    // This account is second in the seed but third by points, so its line must follow the account
    // and not the place in the standings.
    roster[1]["ranking"] = {{"change", 5}, {"flag", true}};
    // Two different tiers, so a page that took the other page's tier would be noticed.
    seed["tiers"] = {{"standings", 2}, {"rivals", 4}};
    Stand stand(seed.dump());
    const std::string session = SessionOf(stand.Call(names::kPathSignIn, SignInFields("Nadia")));
    // What a page entry must show for a roster player, whether a value comes from the ranking line
    // or from its default.
    struct Line {
        const char* name;
        int64_t valueA;
        int64_t valueB;
        int64_t valueC;
        int64_t change;
        bool flag;
        Json kinds;
    };
    // Its line gives no flag, so false is expected; the value_b of 1 is its place in the
    // standings.
    const Line ferrow{"Ferrow", 120, 1, 8, -3, false, {"kind_b", "kind_f"}};
    // Has no ranking line at all: zeros, no flag and no kinds are expected.
    const Line quorne{"Quorne", 75, 2, 0, 0, false, Json::array()};
    // Its line gives only change and flag; value_c and the kinds fall back to 0 and an empty list.
    const Line ilsabet{"Ilsabet", 40, 3, 0, 5, true, Json::array()};
    // For roster players only: it expects the target to be the player's own name, which does not
    // hold for the caller's entry.
    auto expect = [](const Json& entry, const Line& line) {
        EXPECT_EQ(entry["name"], line.name);
        EXPECT_EQ(entry["value_a"], line.valueA) << line.name;
        EXPECT_EQ(entry["value_b"], line.valueB) << line.name;
        EXPECT_EQ(entry["value_c"], line.valueC) << line.name;
        EXPECT_EQ(entry["change"], line.change) << line.name;
        EXPECT_EQ(entry["flag"], line.flag) << line.name;
        EXPECT_EQ(entry["target_id"], line.name);
        EXPECT_EQ(entry["item_kinds"], line.kinds) << line.name;
    };
    const Json standings =
        Json::parse(stand.Call(names::kPathFetchUserEntryB, {{names::kFieldSession, session}}))[names::kReplyData];
    // Three roster accounts and the caller. ASSERT guards the indexes used below.
    ASSERT_EQ(standings["entries"].size(), 4u) << standings.dump();
    expect(standings["entries"][0], ferrow);
    expect(standings["entries"][1], quorne);
    expect(standings["entries"][2], ilsabet);
    // The caller, without points, last: flagged and no target.
    EXPECT_EQ(standings["entries"][3]["name"], "Nadia");
    EXPECT_TRUE(standings["entries"][3]["flag"].get<bool>());
    // Null marks the caller as no target; the flag alone would not tell, since Ilsabet's entry is
    // flagged by its ranking line too.
    EXPECT_TRUE(standings["entries"][3]["target_id"].is_null());
    EXPECT_EQ(standings["position"], 4);
    EXPECT_EQ(standings["tier_id"], 2);

    const Json rivals =
        Json::parse(stand.Call(names::kPathFetchB, {{names::kFieldSession, session}}))[names::kReplyData];
    ASSERT_EQ(rivals["entries"].size(), 2u) << rivals.dump();
    expect(rivals["entries"][0], ferrow);
    expect(rivals["entries"][1], quorne);
    // The position is still the place in the whole standings, 4, although this page has two
    // entries and the caller is in neither.
    EXPECT_EQ(rivals["position"], 4);
    EXPECT_EQ(rivals["tier_id"], 4);
}

TEST(BackendCalls, ARankingLineOfTheWrongKindIsRefusedWithItsPath)
{
    // The lines are wrong in one thing each: a number as text, a number for a flag, a list with
    // one element of another kind, and a list in place of the object.
    const struct {
        Json line;
        const char* error;
    } cases[] = {
        {{{"change", "-3"}}, "roster[1].ranking.change is no integer"},
        {{{"flag", 1}}, "roster[1].ranking.flag is no boolean"},
        {{{"item_kinds", {"kind_a", 2}}}, "roster[1].ranking.item_kinds is no list of texts"},
        {Json::array(), "roster[1].ranking is no JSON object"},
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case, so one wrong line does not stay in the seed for the next.
        Json seed = SeedJson();
        seed["roster"][1]["ranking"] = c.line;
        tavix::backend::Seed read;
        std::string error;
        EXPECT_FALSE(tavix::backend::ReadSeed(seed.dump(), read, error));
        // The whole message is compared, as its path is what leads to the wrong place: index 1 is
        // the second account.
        EXPECT_EQ(error, c.error);
    }
    Json seed = SeedJson();
    // 1.5 is a number but no integer; it must be refused, not cut to 1.
    seed["tiers"] = {{"rivals", 1.5}};
    tavix::backend::Seed read;
    std::string error;
    EXPECT_FALSE(tavix::backend::ReadSeed(seed.dump(), read, error));
    EXPECT_EQ(error, "tiers.rivals is no integer");
}

TEST(BackendCalls, AnEntryByNameIsAgainstThatPlayerAndTheRivalsFollowTheNamePrefix)
{
    Stand stand;
    const Json seed = SeedJson();
    const Json& roster = seed["roster"];
    const std::string session = SessionOf(stand.Call(names::kPathSignIn, SignInFields("Nadia")));
    // The last of the roster, so its number is the roster's size.
    const size_t index = roster.size() - 1;
    const Json& player = roster[index]["account"];
    const std::string name = player[Key(BackendRecord::UserAccountData, "textA")].get<std::string>();
    // An entry fetched by name carries 0 where one fetched by number carries that number. The id
    // is "entry-1" because the successful fetch runs first in the table.
    const Json expected = Record(
        BackendRecord::UserEntryData,
        {0, "entry-1", name, "2027-03-01T12:00:00Z",
         RosterAccount(roster, index)});
    struct Case {
        const char* what;
        const char* path;
        std::vector<FormField> fields;
        std::string expected;
    };
    // The caller's own name gets the same refusal as a name nobody has, so a player cannot be
    // matched against itself. The last case asks by number instead: "4.5" must be refused as a
    // whole, not read as 4.
    const Case cases[] = {
        {"a roster player by name", names::kPathFetchUserEntryByText,
         {{names::kFieldSession, session}, {names::kFieldTextE, name}}, Success(expected)},
        {"an unknown name", names::kPathFetchUserEntryByText,
         {{names::kFieldSession, session}, {names::kFieldTextE, "Nobody"}},
         Failure(tavix::backend::kMsgUnknownPlayer)},
        {"the caller's own name", names::kPathFetchUserEntryByText,
         {{names::kFieldSession, session}, {names::kFieldTextE, "Nadia"}},
         Failure(tavix::backend::kMsgUnknownPlayer)},
        {"an entry number that is no number", names::kPathFetchUserEntry,
         {{names::kFieldSession, session}, {names::kFieldEntryNumber, "4.5"}},
         Failure(std::string(tavix::backend::kMsgBadFieldPrefix) + names::kFieldEntryNumber)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stand.Call(c.path, c.fields), c.expected) << c.what;

    // Rivals whose names start with the text: only that player, at its place in the standings.
    const Json page = Json::parse(stand.Call(names::kPathFetchB, {{names::kFieldSession, session},
                                                                   {names::kFieldTextB, name.substr(0, 2)}}));
    const Json& items = page[names::kReplyData][Key(BackendRecord::RecordPageData, "items")];
    // Two letters are enough as long as no other roster name starts with them; a new account in
    // the seed that shares them would make this fail.
    ASSERT_EQ(items.size(), 1u) << page.dump();
    EXPECT_EQ(items[0][Key(BackendRecord::PageItemData, "textA")], name);
    // Counts the roster players with more points, to check that the filtered page keeps the place
    // in the full standings: with one player above, the single item must show 2, not 1. The caller
    // has no points and does not count.
    int64_t above = 0;
    for (const Json& other : roster)
        if (other["points"].get<int64_t>() > roster[index]["points"].get<int64_t>())
            ++above;
    EXPECT_EQ(items[0][Key(BackendRecord::PageItemData, "numberB")], above + 1);
}

TEST(BackendCalls, WithTheClientsTextsASignInMustSendBoth)
{
    Stand stand;
    // Built member by member because the keys are constants. The extra setting must not disturb
    // the reading.
    Json settings = Json::object();
    settings[names::kSignInText1] = "client-first-81";
    settings[names::kSignInText3] = "client-third-27";
    settings["other.setting"] = "x";
    tavix::backend::BackendClientTexts texts;
    std::string error;
    ASSERT_TRUE(tavix::backend::ReadClientTexts(settings.dump(), texts, error)) << error;
    EXPECT_EQ(texts.first, "client-first-81");
    EXPECT_EQ(texts.third, "client-third-27");
    // From this call on sign-ins are compared with the texts, so it has to come before the first
    // case.
    stand.calls->RequireClientTexts(texts);

    // Puts the two texts into fields 1 and 3 of SignInFields; the name stays in field 2.
    auto signIn = [](const char* first, const char* third, const char* name) {
        std::vector<FormField> fields = SignInFields(name);
        fields[1].value = first;
        fields[3].value = third;
        return fields;
    };
    const std::string unknown = Failure(tavix::backend::kMsgUnknownClient);
    struct Case {
        const char* what;
        std::vector<FormField> fields;
        bool signedIn;
    };
    // The wrong texts are near misses: one character short, last digit changed, the right two in
    // each other's place, and the fields left out altogether. The names differ from case to case,
    // so a refusal cannot come from a name taken earlier.
    const Case cases[] = {
        {"the first text differs", signIn("client-first-8", "client-third-27", "A"), false},
        {"the third text differs", signIn("client-first-81", "client-third-28", "B"), false},
        {"the two swapped", signIn("client-third-27", "client-first-81", "C"), false},
        {"without them", {{names::kFieldSession, ""}, {names::kFieldSignIn2, "D"}}, false},
        {"both as the settings hold them", signIn("client-first-81", "client-third-27", "E"), true},
    };
    for (const Case& c : cases)
    {
        const std::string reply = stand.Call(names::kPathSignIn, c.fields);
        if (c.signedIn)
        {
            // The session is random, so the accepted case is recognised by its length of 32 and
            // not by the reply's text.
            EXPECT_EQ(SessionOf(reply).size(), 32u) << c.what << ": " << reply;
        }
        else
        {
            // The same message in the four refused cases: the reply does not tell which text was
            // wrong.
            EXPECT_EQ(reply, unknown) << c.what;
        }
    }

    // Erased from a copy, leaving the complete settings as they were.
    Json lacking = settings;
    lacking.erase(names::kSignInText3);
    EXPECT_FALSE(tavix::backend::ReadClientTexts(lacking.dump(), texts, error));
    // Only the key is looked for, so the wording around it may change.
    EXPECT_NE(error.find(names::kSignInText3), std::string::npos) << error;
    // Valid JSON, but a list and not an object, so there are no settings to look up.
    EXPECT_FALSE(tavix::backend::ReadClientTexts("[1, 2]", texts, error));
}

TEST(BackendCalls, TheDatabaseHoldsNoSessionInTheClear)
{
    Stand stand;
    const std::string session = SessionOf(stand.Call(names::kPathSignIn, SignInFields("Nadia")));
    // Closes the database before its file is read, so that what was written is in the file. No
    // call may be made through the Stand after this.
    stand.store.reset();
    const std::string bytes = ReadText((stand.folder / "state.sqlite").string());
    EXPECT_EQ(bytes.find(session), std::string::npos);
    // The hash must be found. This also shows that the file was really read and the account really
    // stored; on an empty text the check above would pass by itself.
    EXPECT_NE(bytes.find(BackendCalls::SessionHash(session)), std::string::npos);
}

TEST(BackendCalls, ARosterAccountWithASessionAnswersCallsMadeWithItAndKeepsOnlyItsHash)
{
    Json seed = SeedJson();
    Json& roster = seed["roster"];
    ASSERT_GE(roster.size(), 2u);
    const std::string session = "fixed-dev-session";
    // The last account gets a session; the roster has at least two, so the first stays without
    // one.
    roster[roster.size() - 1]["account"][Key(BackendRecord::UserAccountData, "session")] = session;
    // No sign-in follows: the session from the seed must work as soon as the database has been
    // filled.
    Stand stand(seed.dump());
    // Entry 1 is against the roster's second player, whatever the caller.
    const Json reply = Json::parse(stand.Call(names::kPathFetchUserEntry,
                                              {{names::kFieldSession, session}, {names::kFieldEntryNumber, "1"}}));
    // ASSERT with the reply in the message, since a refused call would carry no entry to compare
    // below.
    ASSERT_EQ(reply[names::kReplyErrorFlag], false) << reply.dump();
    EXPECT_EQ(reply[names::kReplyData][Key(BackendRecord::UserEntryData, "textB")],
              roster[1]["account"][Key(BackendRecord::UserAccountData, "textA")]);
    // The other roster accounts still have no session.
    const Json refused = Json::parse(stand.Call(names::kPathFetchUserEntry,
                                                {{names::kFieldSession, ""}, {names::kFieldEntryNumber, "1"}}));
    // An empty session must not match the accounts that have none.
    EXPECT_EQ(refused[names::kReplyErrorFlag], true);
    stand.store.reset();
    const std::string bytes = ReadText((stand.folder / "state.sqlite").string());
    // The session could reach the file in two ways, through the account and through the seed text
    // kept beside it, and one search over the whole file covers both.
    EXPECT_EQ(bytes.find(session), std::string::npos) << "neither the account nor the stored seed keeps it";
    EXPECT_NE(bytes.find(BackendCalls::SessionHash(session)), std::string::npos);
}

TEST(BackendCalls, UtcTimesReadAndWrite)
{
    // A text and its seconds since 1970, or nothing where the text must be refused.
    struct Case {
        const char* text;
        std::optional<int64_t> seconds;
    };
    // The leap day case counts the days before 29 February 2024: 54 * 365 + 13 leap days + 31 +
    // 28, and adds one second to show that seconds are read. The refused texts are a 29 February
    // in a year without one, a space in place of T, a missing Z, a month 13 and the empty text.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2027-03-01T12:00:00Z", kClock},
        // 2024 is a leap year: 54 years from 1970 with 13 leap days, then January's 31 and 28 days.
        {"2024-02-29T00:00:01Z", (54 * 365 + 13 + 31 + 28) * 86400 + 1},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2027-03-01 12:00:00Z", std::nullopt},
        {"2027-03-01T12:00:00", std::nullopt},
        {"2027-13-01T12:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(tavix::backend::ParseUtcTime(c.text), c.seconds) << c.text;
        if (c.seconds)
        {
            // For the accepted texts the way back must give the same characters, so reading and
            // writing agree on one form.
            EXPECT_EQ(tavix::backend::FormatUtcTime(*c.seconds), c.text);
        }
    }
}

} // namespace
