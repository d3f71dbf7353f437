// The publisher's handlers over the seed fixture: each answer compared with the JSON the test builds from the seed,
// the clock and the formats the SDK reads; the statistics' signatures made here by the signature's own formula
// with the keys of the settings document.
#include "tools/backend/PublisherCalls.h"

#include "tools/backend/tests/BackendTestSupport.h"

#include "game/names/MenuNames.h"
#include "publisher_sdk/PelkTexts.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace backend_test;
using tavix::backend::BackendCalls;
using tavix::backend::BackendClock;
using tavix::backend::BackendStore;
using tavix::backend::CookiePair;
using tavix::backend::FormField;
using tavix::backend::PublisherAnswer;
using tavix::backend::PublisherCalls;
using tavix::backend::PublisherKeys;
using tavix::backend::PublisherRequest;

// 2030-01-01T00:00:00Z: 60 years, 15 of them leap.
constexpr int64_t kClock = (60 * 365 + 15) * 86400LL;
// The same instant as kClock written by hand: SessionReply builds its time from this text while
// Stand gives the handlers the number, so the two must change together.
constexpr const char* kClockText = "2030-01-01T00:00:00Z";

// Starts at the test data folder the build defines and climbs to the content folder, so the tests
// take their keys from the development settings themselves and a changed key needs no edit here.
std::string SettingsPath()
{
    return std::string(TAVIX_BACKEND_TEST_DATA) + "/../../../../content/settings/development.json";
}

// "YYYY-MM-DDTHH:MM:SSZ" rewritten as the server's "YYYY/MM/DD HH:MM:SS +0000".
std::string ServerTime(const std::string& utc)
{
    // Cuts by fixed columns: year at 0, month at 5, day at 8, time at 11, dropping the closing Z.
    // A text shorter than 11 characters makes substr throw std::out_of_range.
    return utc.substr(0, 4) + "/" + utc.substr(5, 2) + "/" + utc.substr(8, 2) + " " + utc.substr(11, 8) + " +0000";
}

// The cookie date of a time: 1970-01-01 was a Thursday; the civil date from the day count.
std::string CookieTime(int64_t seconds)
{
    // The list starts at Thursday because day 0 of the count was one; the index is then simply the
    // day count modulo 7. A negative time would index before the list, so only times from 1970 on
    // may be given.
    static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int64_t days = seconds / 86400;
    const int64_t rest = seconds % 86400;
    // Taken before the loops below, which use the day count up. For kClock + 86400 the count is
    // 21916, and 21916 % 7 is 6, "Wed".
    const char* weekday = kDays[days % 7];
    int year = 1970;
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    // Takes off whole years while the rest still fills the current one. The body tests the year it
    // leaves and then steps on, so both tests see the same year. From 21916 the years 1970 to 2029
    // take 21915 days and leave 1 in 2030.
    while (days >= (leap(year) ? 366 : 365))
        days -= leap(year++) ? 366 : 365;
    // Built only after the year is settled, since February's length depends on it.
    const int lengths[] = {31, leap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    // What is left is the zero-based day of the month. A rest of 1 is below January's 31, so the
    // month stays 0, and the day is printed as 1 + 1, "02".
    while (days >= lengths[month])
        days -= lengths[month++];
    // The text is 29 characters long for a four-digit year, such as "Wed, 02 Jan 2030 00:00:00
    // GMT", so the buffer has room to spare.
    char text[64];
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", weekday, static_cast<int>(days + 1),
                  kMonths[month], year, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return text;
}

// The statistics signature by its formula: the key plus each upper-cased byte combined with the mask, the SHA-1 of
// the sum's decimal text in lower-case hex.
std::string Signature(const std::string& text, int64_t key, uint8_t mask)
{
    // Summed unsigned so that a large or negative key wraps by definition instead of overflowing.
    // With key 100, mask 1 and text "a" the letter becomes 'A', 65, then 65 ^ 1 = 64, and the sum
    // is 164. Only a to z are upper-cased, before the mask; other bytes go to the mask as they
    // are.
    uint64_t sum = static_cast<uint64_t>(key);
    for (unsigned char c : text)
        sum += static_cast<unsigned char>((c >= 'a' && c <= 'z' ? c - 32 : c) ^ mask);
    // Back to signed before printing, so a sum below zero is written with its minus sign. In the
    // example above the hashed text is "164", three characters and no terminator.
    const std::string decimal = std::to_string(static_cast<int64_t>(sum));
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(decimal.data()), decimal.size(), digest);
    std::string hex;
    for (unsigned char byte : digest)
    {
        // Two digits and the terminator. The padding to two digits keeps a byte such as 0x0a as
        // "0a", without which the result would fall short of 40 characters.
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    return hex;
}

// A backend of its own for one test: a temporary folder with a database filled from the seed, the
// two handlers over it and a clock that stands at kClock. Tests send requests through Ask or Check
// and look at the results through Table or the store. It is not copyable, as it owns the store and
// the handlers.
struct Stand {
    fs::path folder;
    std::unique_ptr<BackendStore> store;
    // The publisher handler goes on reading this object after construction: the last test changes
    // the bridge messages here and finds them in the page. It therefore has to outlive the
    // handler, which the destructor's order ensures.
    tavix::backend::Seed seed;
    std::unique_ptr<BackendCalls> calls;
    std::unique_ptr<PublisherCalls> publisher;
    PublisherKeys keys;

    Stand()
    {
        // The process id keeps test processes running side by side apart, the test's name keeps
        // the tests of one process apart. Two stands alive at once in one test would share the
        // folder, so tests that need several make them one after another. Outside a running test
        // there is no current test info and this line would dereference null.
        folder = fs::temp_directory_path() / ("publisher_calls_" + std::to_string(getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died early may have left a folder under a reused process id; an old database
        // there would add its rows to this test's. Removing a folder that does not exist is no
        // error.
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string error;
        // Failures here are recorded with EXPECT because gtest's ASSERT macros return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(tavix::backend::ReadSeed(ReadText(SeedPath()), seed, error)) << error;
        EXPECT_TRUE(tavix::backend::ReadPublisherKeys(ReadText(SettingsPath()), keys, error)) << error;
        store = BackendStore::Open((folder / "state.sqlite").string(), error);
        EXPECT_TRUE(store) << error;
        calls = std::make_unique<BackendCalls>(*store, seed, BackendClock{kClock});
        publisher = std::make_unique<PublisherCalls>(*store, seed, BackendClock{kClock});
        // Has to come before the first submission of statistics: a publisher never given its keys
        // refuses even a right signature, as the refused submissions' test shows.
        publisher->UseKeys(keys);
        // The publisher must already exist here, as the callback fills its part of the same store
        // through it.
        EXPECT_TRUE(calls->FillFromSeed(ReadText(SeedPath()), [this] { publisher->FillFromSeed(); }));
    }
    ~Stand()
    {
        // The handlers go before the store they were built on, and the store closes before the
        // folder with its database file is removed.
        publisher.reset();
        calls.reset();
        store.reset();
        fs::remove_all(folder);
    }

    // Sends one request straight to the handler, with no server between. What a test leaves out is
    // empty, and a null write key stands for a request without one, which the analytics upload
    // answers with 401. The lists are taken by value and so live until the answer is made.
    PublisherAnswer Ask(std::string_view method, std::string_view path, std::vector<FormField> query,
                        std::vector<FormField> form = {}, std::vector<CookiePair> cookies = {},
                        std::string_view body = {}, const std::string* writeKey = nullptr)
    {
        const PublisherRequest request{method, path, query, form, body, cookies, writeKey};
        // Answer may return nothing; the test then sees status 500 and a marker body that matches
        // no expectation, and fails with a readable difference instead of reading an empty
        // optional.
        PublisherAnswer failed;
        failed.status = 500;
        failed.body = "<store failed>";
        return publisher->Answer(request).value_or(failed);
    }
    // The session check as a GET on the seed game's resource, the check itself named by the "path"
    // field. A forced check adds a second field, and it is this one that makes the server count a
    // gameplay.
    PublisherAnswer Check(std::vector<CookiePair> cookies, bool forced)
    {
        std::vector<FormField> query = {{"path", pelk::kSessionCheckPath}};
        if (forced)
            query.push_back({"query", pelk::kRegisterGameplayQuery});
        // The joined path is a temporary passed as a view; it lives to the end of this statement,
        // which covers the whole call.
        return Ask("GET", std::string(pelk::kGameResourcePath) + std::to_string(seed.publisher.gameId), query, {},
                   cookies);
    }
    // The whole table as JSON, so that a comparison also catches rows too many, rows missing and
    // columns with other values.
    Json Table(const char* name)
    {
        std::string rows;
        std::string error;
        EXPECT_TRUE(store->DumpTable(name, rows, error)) << error;
        return Json::parse(rows);
    }
};

// Kept in a static so that references into it, such as those SeedUser returns and the case tables
// point at, stay valid for the whole run.
const Json& PublisherSeedJson()
{
    static const Json seed = SeedJson()["publisher"];
    return seed;
}

// The seed user's data as the session response and the portal's login carry it.
Json UserInfo(const Json& user)
{
    // Replies are compared as dumped text and Json keeps the order of insertion, so members must
    // be added here in the order the server writes them. The same values in another order would
    // fail.
    Json info = Json::object();
    for (const char* key : {"id", "username", "premium", "powerup_rewards_tier"})
        info[key] = user[key];
    // The seed holds both dates in the UTC form with T and Z; the reply carries them in the
    // server's form.
    info["join_date"] = ServerTime(user["join_date"].get<std::string>());
    info["pur_link_date"] = ServerTime(user["pur_link_date"].get<std::string>());
    info["spent_on_quorbs"] = user["spent_on_quorbs"];
    info["notifications_count"] = user["notifications_count"];
    return info;
}

// Null stands for the guest. Like UserInfo, it has to add the members in the server's order, since
// the result is compared as text.
Json SessionReply(const Json* user)
{
    const Json& seed = PublisherSeedJson();
    Json reply = Json::object();
    reply["success"] = true;
    if (user)
        reply["user_info"] = UserInfo(*user);
    // The guest's reply still has this member, with an empty text, whereas "user_info" is missing
    // from it altogether.
    reply["auth_token"] = user ? (*user)["auth_token"].get<std::string>() : std::string();
    reply["time"] = ServerTime(kClockText);
    reply["ip"] = seed["ip"];
    reply["config"] = seed["config"];
    reply["statistics"] = seed["statistics"];
    reply["badges"] = seed["badges"];
    reply["panel_fingerprint"] = seed["panel_fingerprint"];
    return reply;
}

// The reference points into the static seed, so callers may keep its address. An unknown id
// records a failure and gives a null Json; a fatal assertion is not possible here, as it needs a
// function returning void.
const Json& SeedUser(int64_t id)
{
    for (const Json& user : PublisherSeedJson()["users"])
        if (user["id"] == id)
            return user;
    // Static so that the reference returned after a failure does not dangle.
    static const Json none;
    ADD_FAILURE() << "no seed user " << id;
    return none;
}

// The first seed session of the user in the wanted state, live or ended. If the seed has none, the
// test is marked failed and the empty text is returned.
std::string SeedCookie(int64_t user, bool ended)
{
    for (const Json& session : PublisherSeedJson()["sessions"])
        if (session["user"] == user && session["ended"] == ended)
            return session["cookie"].get<std::string>();
    ADD_FAILURE() << "no seed session of " << user;
    return {};
}

// All cases run on one stand, so the gameplays add up from case to case. At the end the table
// holds one for user 0, the guest, and one for user 7001: unforced checks add nothing, and neither
// does the forced check of an ended session.
TEST(PublisherCalls, TheSessionCheckAnswersTheSeedsUserConfigAndClock)
{
    const std::string ended = R"({"success":false,"error":"session"})";
    const int64_t live = 7001;
    const int64_t over = 7002;
    struct Case {
        const char* name;
        std::vector<CookiePair> cookies;
        bool forced;
        const Json* user;  // null: the guest
        bool endedSession;
        int64_t gameplayUser;  // whose registered gameplay the check counts; -1: none
    };
    // A cookie the server does not know is treated as no cookie at all and gets the guest's full
    // reply, while a session it knows to have ended gets the error. The logged-in case puts
    // another cookie first, so the session cookie must be found by name.
    const Case cases[] = {
        {"a guest", {}, false, nullptr, false, -1},
        {"a guest's forced check", {}, true, nullptr, false, 0},
        {"an unknown session is the guest", {{pelk::kPortalSessionCookie, "no-such-session"}}, false, nullptr, false,
         -1},
        {"a logged-in user", {{"other", "1"}, {pelk::kPortalSessionCookie, SeedCookie(live, false)}}, false,
         &SeedUser(live), false, -1},
        {"a logged-in user's forced check", {{pelk::kPortalSessionCookie, SeedCookie(live, false)}}, true,
         &SeedUser(live), false, live},
        {"an ended session", {{pelk::kPortalSessionCookie, SeedCookie(over, true)}}, true, nullptr, true, -1},
    };
    Stand stand;
    // Keyed and therefore sorted by user, which is the order the table's rows are expected in: 0
    // before 7001.
    std::map<int64_t, int64_t> gameplays;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PublisherAnswer answer = stand.Check(c.cookies, c.forced);
        // An ended session is answered with 200 too; only the body tells it from a good one.
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.endedSession ? ended : SessionReply(c.user).dump());
        if (c.gameplayUser >= 0)
            ++gameplays[c.gameplayUser];
        Json expected = Json::array();
        for (const auto& [user, count] : gameplays)
            expected.push_back(Json{{"user", user}, {"count", count}});
        // Compared after each case, so a gameplay counted where none belongs fails in the case
        // that caused it.
        EXPECT_EQ(stand.Table("gameplays"), expected);
    }
    // The time text is the server's form of the clock, the config the seed's six keys.
    const Json reply = Json::parse(stand.Check({}, false).body);
    // Written out by hand, not through ServerTime: the replies above were built with that helper,
    // and a mistake in it shared with the server would otherwise go unseen.
    EXPECT_EQ(reply["time"], "2030/01/01 00:00:00 +0000");
    std::vector<std::string> keys;
    for (const auto& [key, value] : reply["config"].items())
        keys.push_back(key);
    // The order counts here as well, since the keys are collected as the reply lists them.
    EXPECT_EQ(keys, (std::vector<std::string>{pelk::events, pelk::messaging, "persistent_webview", pelk::attribution,
                                              pelk::adtrack, "panel_reload_delay_minutes"}));
}

TEST(PublisherCalls, TheSessionCheckOfAnotherGameOrResourceIsNotFound)
{
    Stand stand;
    const std::string game = std::to_string(stand.seed.publisher.gameId);
    const std::string resource = std::string(pelk::kGameResourcePath);
    // A digit added to the right id gives another id that begins with the right one, so a handler
    // comparing only the beginning would wrongly answer it.
    EXPECT_EQ(stand.Ask("GET", resource + game + "1", {{"path", pelk::kSessionCheckPath}}).status, 404);
    EXPECT_EQ(stand.Ask("GET", resource + game, {{"path", "/play.json"}}).status, 404);
    EXPECT_EQ(stand.Ask("GET", resource + game, {}).status, 404);
    // The counterpart: the same request with the right game and path succeeds, so the 404s above
    // come from the one part that differs.
    EXPECT_EQ(stand.Ask("GET", resource + game, {{"path", pelk::kSessionCheckPath}}).status, 200);
}

// The server's value of each statistic after each submission, folded by the seed's rule as the test reads it.
int64_t Fold(std::optional<int64_t> server, int64_t value, std::string type)
{
    // The seed writes types in different case, and "max" must fold like "Max". The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The first value is taken as it is under each rule. A start from 0 would make the first Min
    // of 5 come out as 0.
    if (!server)
        return value;
    if (type == "add")
        return *server + value;
    if (type == "min")
        return std::min(*server, value);
    if (type == "replace")
        return value;
    // Reached by "max" and by whatever else the type may say.
    return std::max(*server, value);
}

// Submits statistics as one user with one session cookie. It only refers to the stand, which has
// to outlive it.
struct Submitter {
    Stand& stand;
    int64_t user;
    std::string cookie;

    // By default the request is correct: signed with the settings' keys for the user it names.
    // Giving a signature replaces only that field. Giving another user changes the user id and
    // signs for that id, while the cookie stays the caller's, so a refusal then comes from the
    // session and not the signature.
    PublisherAnswer Submit(const std::string& stats, std::optional<std::string> signature = std::nullopt,
                           std::optional<int64_t> asUser = std::nullopt)
    {
        const std::string userText = std::to_string(asUser.value_or(user));
        const std::string game = std::to_string(stand.seed.publisher.gameId);
        // The signed text is user id, game id and stats joined without separators, in this order.
        // The argument of value_or is evaluated even when a signature was given, so the settings
        // must hold a signature key in either case.
        const std::string s = signature.value_or(
            Signature(userText + game + stats, *stand.keys.signatureKey, stand.keys.signatureMask));
        return stand.Ask("POST", pelk::kStatisticSubmitPath, {},
                         {{"user_id", userText}, {"game_id", game}, {"stats", stats}, {"s", s}},
                         {{pelk::kPortalSessionCookie, cookie}});
    }
};

// Each case submits its values one by one and checks every answer, not just the final value. Max
// 10, 7, 12 leaves 10, 10, 12 on the server; Min 5, 8, 3 leaves 5, 5, 3; the lower-case max 4, 9,
// 2 leaves 4, 9, 9.
TEST(PublisherCalls, StatisticsFoldByTheirRuleAndAnswerTheServersValuesAndBadgeProgress)
{
    struct Case {
        const char* name;
        int64_t statistic;
        std::vector<int64_t> values;
        int64_t left;
    };
    const Case cases[] = {
        {"Max 10, 7, 12", 11, {10, 7, 12}, 12},
        {"Min 5, 8, 3", 12, {5, 8, 3}, 3},
        {"Add 3 then 4", 13, {3, 4}, 7},
        {"Replace 5 then 3", 14, {5, 3}, 3},
        {"a lower-case max", 15, {4, 9, 2}, 9},
    };
    const Json& seed = PublisherSeedJson();
    std::map<int64_t, std::string> types;
    for (const Json& statistic : seed["statistics"])
        types[statistic["id"].get<int64_t>()] = statistic["stat_type"].get<std::string>();
    // The statistics some badge task refers to. Only these are reported under "stats.prgs"; for
    // the others that member is there but empty.
    std::set<int64_t> measured;
    for (const Json& badge : seed["badges"])
        for (const Json& task : badge["accomplishment_tasks"])
            measured.insert(task["statistic_id"].get<int64_t>());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new stand for each case, whose folder is emptied on construction, so the first value
        // always meets a statistic without one.
        Stand stand;
        Submitter submitter{stand, 7001, SeedCookie(7001, false)};
        std::optional<int64_t> server;
        for (const int64_t value : c.values)
        {
            // The test's own copy of the server's state, folded along with it. It starts empty,
            // matching a user who has submitted nothing.
            server = Fold(server, value, types.at(c.statistic));
            const std::string id = std::to_string(c.statistic);
            Json expected = Json::object();
            expected["success"] = true;
            // "Add" answers the amount it accepted, the others the server's value.
            const bool add = types.at(c.statistic) == "Add";
            // For Add 3 then 4 the second answer says 4 here, although the server now holds 7.
            expected["stats"] = Json{{id, add ? value : *server}};
            // Progress is always the server's value, also for Add: after 3 and 4 a measured
            // statistic shows 7 here.
            expected["stats.prgs"] = measured.count(c.statistic) ? Json{{id, *server}} : Json::object();
            // An unknown statistic and an id that is no number are left out.
            const std::string stats = "{\"" + id + "\":" + std::to_string(value) + ",\"999\":4,\"best\":2}";
            EXPECT_EQ(submitter.Submit(stats).body, expected.dump());
        }
        // The expected end is written out in the case table, so this checks Fold itself and not
        // only that Fold and the server agree.
        EXPECT_EQ(server, c.left);
        EXPECT_EQ(stand.store->StatisticValue(7001, c.statistic), c.left);
        // Leaving the unknown statistic out of the answer is not enough; it must not be stored
        // either.
        EXPECT_EQ(stand.store->StatisticValue(7001, 999), std::nullopt);
    }
}

// Statistic 11 is set to 6 first. It keeps the maximum and the refused submissions carry 40 or 41,
// so any of them that got through would raise it and show.
TEST(PublisherCalls, RefusedSubmissionsChangeNothing)
{
    Stand stand;
    Submitter submitter{stand, 7001, SeedCookie(7001, false)};
    ASSERT_EQ(Json::parse(submitter.Submit(R"({"11":6})").body)["success"], true);
    const std::string good = R"({"11":40})";
    const std::string userGame = "7001" + std::to_string(stand.seed.publisher.gameId);
    const std::string right = Signature(userGame + good, *stand.keys.signatureKey, stand.keys.signatureMask);
    // Swaps the first digit for a different one that is still hex, so length and alphabet stay
    // right and only the value is wrong.
    std::string flipped = right;
    flipped[0] = flipped[0] == '0' ? '1' : '0';
    std::string many = "{";
    // Ids 100000 to 109999, each with the value 1; the comma is written before every entry but the
    // first, which keeps the text valid JSON. Its refusal is thus due to the number of entries.
    for (int i = 0; i < 10000; ++i)
        many += (i ? ",\"" : "\"") + std::to_string(100000 + i) + "\":1";
    many += "}";
    struct Case {
        const char* name;
        std::string stats;
        // Empty: Submit signs the stats correctly, so the refusal must come from the stats
        // themselves.
        std::optional<std::string> signature;
        std::string error;
    };
    const Case cases[] = {
        {"one wrong digit", good, flipped, "signature"},
        {"a signature of the wrong length", good, right.substr(0, 39), "signature"},
        {"a signature of another mask", good,
         Signature(userGame + good, *stand.keys.signatureKey, stand.keys.signatureMask ^ 1), "signature"},
        {"the stats are no JSON", "{\"11\":", std::nullopt, "stats"},
        {"a value that is no number", R"({"11":"40"})", std::nullopt, "stats"},
        {"a value beside a good one that is no integer", R"({"11":41,"12":1.5})", std::nullopt, "stats"},
        {"10,000 statistics", many, std::nullopt, "stats"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PublisherAnswer answer = submitter.Submit(c.stats, c.signature);
        EXPECT_EQ(answer.body, R"({"success":false,"error":")" + c.error + "\"}");
        // In the case of 41 beside 1.5 this shows that a submission is taken whole or not at all:
        // the good value is not stored when its neighbour is refused.
        EXPECT_EQ(stand.store->StatisticValue(7001, 11), 6);
    }
    // Another user's statistics, or a session that has ended, are not the caller's to submit.
    EXPECT_EQ(submitter.Submit(good, std::nullopt, 7002).body, R"({"success":false,"error":"session"})");
    // Its user id fits the session's user and the signature is right, so what is refused is only
    // that the session has ended.
    Submitter ended{stand, 7002, SeedCookie(7002, true)};
    EXPECT_EQ(ended.Submit(good).body, R"({"success":false,"error":"session"})");
    // An empty cookie value names no session, and a guest has no statistics to submit, even under
    // a right signature.
    Submitter guest{stand, 7001, ""};
    EXPECT_EQ(guest.Submit(good).body, R"({"success":false,"error":"session"})");
    EXPECT_EQ(stand.store->StatisticValue(7001, 11), 6);
    EXPECT_EQ(stand.store->StatisticValue(7002, 11), std::nullopt);

    // Without the settings' keys no signature is right.
    PublisherCalls keyless(*stand.store, stand.seed, BackendClock{kClock});
    // Built by hand because Submitter sends to the stand's publisher, which has its keys. User,
    // session and signature are right ones, so the missing keys are the only cause left for the
    // refusal.
    const std::vector<FormField> form = {{"user_id", "7001"},
                                         {"game_id", std::to_string(stand.seed.publisher.gameId)},
                                         {"stats", good},
                                         {"s", right}};
    const std::vector<CookiePair> cookies = {{pelk::kPortalSessionCookie, SeedCookie(7001, false)}};
    const PublisherRequest request{"POST", pelk::kStatisticSubmitPath, {}, form, {}, cookies};
    EXPECT_EQ(keyless.Answer(request)->body, R"({"success":false,"error":"signature"})");
    EXPECT_EQ(stand.store->StatisticValue(7001, 11), 6);
}

// The manifest repeats the seed's two lists unchanged and in their order. It is asked for by game
// id, and a digit added to that id already gives the game error.
TEST(PublisherCalls, TheManifestListsTheSeedsStatisticsAndBadges)
{
    Stand stand;
    const Json& seed = PublisherSeedJson();
    Json expected = Json::object();
    expected["success"] = true;
    expected["manifest"] = Json{{"statistics", seed["statistics"]}, {"badges", seed["badges"]}};
    const std::string game = std::to_string(seed["game_id"].get<int64_t>());
    EXPECT_EQ(stand.Ask("GET", pelk::kManifestPath, {{"game_id", game}}).body, expected.dump());
    EXPECT_EQ(stand.Ask("GET", pelk::kManifestPath, {{"game_id", game + "0"}}).body,
              R"({"success":false,"error":"game"})");
}

TEST(PublisherCalls, ThePortalsEntryDocumentCarriesTheFingerprintAndTheBridgeMessages)
{
    Stand stand;
    const Json& seed = PublisherSeedJson();
    // Taken from the session check's reply and not from the seed, so the test shows that the page
    // and the check give out the same fingerprint.
    const std::string fingerprint = Json::parse(stand.Check({}, false).body)["panel_fingerprint"].get<std::string>();
    EXPECT_EQ(fingerprint, seed["panel_fingerprint"]);
    std::string messages = seed["bridge_messages"].dump();
    // The page script: one navigation a message, name and value percent-encoded around the bridge marker.
    const auto encoded = [](const std::string& text) {
        std::string out;
        // A percent sign, two digits and the terminator.
        char hex[4];
        for (const unsigned char c : text)
        {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
                out += static_cast<char>(c);
            else
            {
                // Bytes other than letters, digits and the four marks above become a percent sign
                // and two upper-case digits: '{' gives "%7B". The loop variable is unsigned,
                // without which bytes above 127 would print as sign-extended numbers.
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        return out;
    };
    std::string steps;
    // A message "initialized" with value "{}" becomes "after 0 navigate
    // initialized:##sendToApp##%7B%7D". The marker itself stays unencoded. These lines fit only
    // messages without an "on" member, so the fixture's messages must have none.
    for (const Json& message : seed["bridge_messages"])
        steps += "after 0 navigate " + encoded(message["name"].get<std::string>()) + ":##sendToApp##" +
                 encoded(message["value"].get<std::string>()) + "\n";
    for (const bool debug : {false, true})
    {
        SCOPED_TRACE(debug ? "with debug" : "without debug");
        std::vector<FormField> query = {{"api", "1.3.0.0"}};
        if (debug)
            query.push_back({"debug", "true"});
        const PublisherAnswer answer = stand.Ask("GET", pelk::kPortalEntryPath, query);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.contentType, "text/html; charset=utf-8");
        // The whole document is compared, so a change to the page's markup needs the same change
        // here. Without a debug field in the query the page says "false"; the tag is never left
        // out.
        EXPECT_EQ(answer.body,
                  "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                      seed["panel_title"].get<std::string>() + "</title><meta name=\"panel-fingerprint\" content=\"" +
                      fingerprint + "\"><meta name=\"panel-api\" content=\"1.3.0.0\"><meta name=\"panel-debug\" "
                      "content=\"" + (debug ? "true" : "false") + "\"></head><body><script type=\"application/json\" "
                      "id=\"bridge-messages\">" + messages + "</script><script type=\"text/x-tavix-page\">\n" +
                      steps + "</script></body></html>");
    }
    // A version given in the query comes back escaped, never as markup.
    const PublisherAnswer hostile = stand.Ask("GET", pelk::kPortalEntryPath, {{"api", "1\"><script>x</script>"}});
    // Both checks are needed: the raw markup must be absent, and the escaped text must be present,
    // as a page that dropped the value would pass the first alone.
    EXPECT_EQ(hostile.body.find("<script>x"), std::string::npos);
    EXPECT_NE(hostile.body.find("1&quot;&gt;&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
    // The version is required: without it there is no page to build and the answer is 400.
    EXPECT_EQ(stand.Ask("GET", pelk::kPortalEntryPath, {}).status, 400);

    const PublisherAnswer page = stand.Ask("GET", std::string(pelk::kPortalPagesPath) + "help/terms", {});
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                             seed["panel_title"].get<std::string>() +
                             ": help/terms</title></head><body><h1 id=\"page\">help/terms</h1></body></html>");
    // A path that climbs out of the pages, and one that names no page, are not found; a page's
    // name is otherwise echoed in its title and heading.
    EXPECT_EQ(stand.Ask("GET", std::string(pelk::kPortalPagesPath) + "../secret", {}).status, 404);
    EXPECT_EQ(stand.Ask("GET", std::string(pelk::kPortalPagesPath), {}).status, 404);
}

TEST(PublisherCalls, ALoginSetsTheSessionCookiesAndALogoutExpiresThem)
{
    Stand stand;
    const Json& user = SeedUser(7002);
    const std::string name = user["username"].get<std::string>();
    const std::string password = user["password"].get<std::string>();
    // Read up to the terminating zero, so the path constant has to view a whole literal and not a
    // part of one.
    const std::string login = tavix::backend::kPortalLoginPath.data();

    // A wrong password, an empty one, an unknown user and a name without its first letter. All
    // four get the same status and body, so the answer does not tell which half was wrong, and no
    // cookie is set.
    for (const auto& [who, secret] : std::vector<std::pair<std::string, std::string>>{
             {name, password + "x"}, {name, ""}, {"Nobody", password}, {name.substr(1), password}})
    {
        const PublisherAnswer refused = stand.Ask("POST", login, {}, {{"username", who}, {"password", secret}});
        EXPECT_EQ(refused.status, 401) << who;
        EXPECT_EQ(refused.body, R"({"success":false,"error":"login"})");
        EXPECT_TRUE(refused.setCookies.empty());
    }

    const PublisherAnswer answer = stand.Ask("POST", login, {}, {{"username", name}, {"password", password}});
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body, (Json{{"data", UserInfo(user)}, {"token", user["auth_token"]}}).dump());
    // Session, its companion and remember-me, each a fresh 32-digit value, path "/" and an expiry from the clock;
    // never secure over plain http.
    // The session's line comes first, where a header table keeping one line of a name keeps it.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {pelk::kPortalSessionCookie, kClock + 86400},
        {pelk::kPortalSecureCookie, kClock + 86400},
        {pelk::kRememberMeCookie, kClock + 30 * 86400},
    };
    // Fatal, because the loop below and the two substr calls after it index the cookies by
    // position.
    ASSERT_EQ(answer.setCookies.size(), expected.size());
    std::map<std::string, std::string> values;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const std::string& line = answer.setCookies[i];
        const std::string prefix = expected[i].first + "=";
        ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
        // Exactly 32 characters are taken. A shorter value would bring in the ';' and fail the
        // digit check; a longer one would fail the comparison of the full line.
        const std::string value = line.substr(prefix.size(), 32);
        EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
        EXPECT_EQ(line, prefix + value + "; Path=/; Expires=" + CookieTime(expected[i].second) + "; HttpOnly");
        EXPECT_EQ(values.count(value), 0u) << "a value given twice";
        values[value] = expected[i].first;
    }
    // Checks the helper against a date written by hand, since the expiry dates above were built
    // with it.
    EXPECT_EQ(CookieTime(kClock + 86400), "Wed, 02 Jan 2030 00:00:00 GMT");
    // Skips the cookie's name and the equals sign, then takes the 32 digits.
    const std::string session = answer.setCookies[0].substr(std::string(pelk::kPortalSessionCookie).size() + 1, 32);
    const std::string remember = answer.setCookies[2].substr(std::string(pelk::kRememberMeCookie).size() + 1, 32);

    // The new session is the user's; the remember-me cookie is no session.
    EXPECT_EQ(stand.Check({{pelk::kPortalSessionCookie, session}}, false).body, SessionReply(&user).dump());
    // Put into the session cookie, the remember-me value is unknown there and gets the guest's
    // reply, not an error.
    EXPECT_EQ(stand.Check({{pelk::kPortalSessionCookie, remember}}, false).body, SessionReply(nullptr).dump());

    // Sent with the values just given out, so it is this session that ends.
    const PublisherAnswer logout = stand.Ask("POST", tavix::backend::kPortalLogoutPath.data(), {}, {},
                                             {{pelk::kPortalSessionCookie, session}, {pelk::kRememberMeCookie, remember}});
    EXPECT_EQ(logout.body, R"({"success":true})");
    std::vector<std::string> expired;
    // Four cookies, one more than a login sets: the flash cookie is expired too. Each line carries
    // an empty value, an expiry in 1970 and Max-Age=0, and the order of the lines is compared as
    // well.
    for (const char* cookie : {pelk::kPortalSessionCookie, pelk::kPortalSecureCookie, pelk::kPortalFlashCookie,
                               pelk::kRememberMeCookie})
        expired.push_back(std::string(cookie) + "=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT; HttpOnly; Max-Age=0");
    EXPECT_EQ(logout.setCookies, expired);
    // A session logged out has ended.
    EXPECT_EQ(stand.Check({{pelk::kPortalSessionCookie, session}}, false).body,
              R"({"success":false,"error":"session"})");

    // Over https the same cookies are marked secure.
    const std::vector<FormField> form = {{"username", name}, {"password", password}};
    const std::vector<CookiePair> none;
    // Built by hand since Ask has no argument for https. The login itself is the same as the plain
    // one above, so the cookies' ending is the only difference looked for.
    PublisherRequest https{"POST", login, {}, form, {}, none};
    https.https = true;
    const std::optional<PublisherAnswer> secure = stand.publisher->Answer(https);
    ASSERT_TRUE(secure);
    ASSERT_EQ(secure->setCookies.size(), 3u);
    for (const std::string& line : secure->setCookies)
        EXPECT_TRUE(line.ends_with("; HttpOnly; Secure")) << line;

    // The database holds no password or session in the clear.
    const std::string database = ReadText((stand.folder / "state.sqlite").string());
    for (const std::string& secret : {password, session, remember, SeedCookie(7001, false)})
        EXPECT_EQ(database.find(secret), std::string::npos) << secret;
}

TEST(PublisherCalls, AnalyticsUploadsAreStoredInArrivalOrder)
{
    Stand stand;
    // The SDK's constant is a full address; the handler is asked by its path alone.
    const std::string upload = tavix::backend::PathOfAddress(pelk::kEventsUploadAddress);
    const std::string key = "upload-key";
    // One collection comes twice with another between, so rows grouped by collection instead of
    // kept in order of arrival would fail.
    const std::vector<std::pair<std::string, Json>> batches = {
        {"sessions", Json::array({Json{{"length", 12}, {"user", "a"}}, Json{{"length", 3}}})},
        {"purchases", Json::array({Json{{"item", "spark"}, {"price", 40}}})},
        {"sessions", Json::array({Json{{"length", 7}}})},
    };
    Json expected = Json::array();
    for (const auto& [collection, events] : batches)
    {
        const Json body = {{"project_id", "project-9"}, {"collection", collection}, {"events", events}};
        const PublisherAnswer answer = stand.Ask("POST", upload, {}, {}, {}, body.dump(), &key);
        EXPECT_EQ(answer.body, (Json{{"success", true}, {"stored", events.size()}}).dump());
        Json names = Json::array();
        for (const Json& event : events)
        {
            Json properties = Json::array();
            for (const auto& [property, value] : event.items())
                properties.push_back(property);
            names.push_back(properties);
            // The size is read before the row is added, so the ids run 1 to 4 across the three
            // batches and do not restart with a new one. The event is kept as its JSON text, and
            // the stamp is the fixed clock.
            expected.push_back(Json{{"id", expected.size() + 1}, {"project", "project-9"}, {"collection", collection},
                                    {"event", event.dump()}, {"stamp", kClock}});
        }
        // The log names the collection and each event's properties, but none of their values.
        EXPECT_EQ(answer.logged, (Json{{"collection", collection}, {"event_properties", names}}));
    }
    EXPECT_EQ(stand.Table("analytics_events"), expected);

    const PublisherAnswer garbage = stand.Ask("POST", upload, {}, {}, {}, "events=1&x", &key);
    EXPECT_EQ(garbage.status, 400);
    // The body is not JSON, and the log says just that instead of repeating it.
    EXPECT_EQ(garbage.logged, (Json{{"batch", "no JSON"}}));
    // An event has to be an object; the number 1 in the list refuses the batch.
    EXPECT_EQ(stand.Ask("POST", upload, {}, {}, {}, R"({"project_id":"p","collection":"c","events":[1]})", &key).status,
              400);
    // The body is well formed and only the write key is missing, which gives 401 and not 400.
    EXPECT_EQ(stand.Ask("POST", upload, {}, {}, {}, R"({"project_id":"p","collection":"c","events":[]})").status, 401);
    EXPECT_EQ(stand.Table("analytics_events"), expected);
}

TEST(PublisherCalls, TheSdksBatchUnderTheProjectsPathStoresEveryCollectionInItsOrder)
{
    Stand stand;
    // In this form the project stands at the end of the path, and the body maps each collection's
    // name to its list of events.
    const std::string upload = tavix::backend::PathOfAddress(pelk::kEventsUploadAddress) + "/project-9";
    const std::string key = "upload-key";
    const std::string body = R"({"session_starts":[{"n":1,"a":2},{"n":3}],"installs":[{"stub_field":0}]})";
    const PublisherAnswer answer = stand.Ask("POST", upload, {}, {}, {}, body, &key);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, (Json{{"success", true}, {"stored", 3}}).dump());
    // The log is one flat list in the body's order, each entry with its collection and property
    // names. It says that a write key came, not which one. The inner braces give arrays of names,
    // as a braced list becomes an object only if each of its elements is a pair led by a text.
    const Json logged = {{"project", "project-9"},
                         {"write_key", true},
                         {"events", Json::array({Json{{"collection", "session_starts"}, {"properties", {"n", "a"}}},
                                                 Json{{"collection", "session_starts"}, {"properties", {"n"}}},
                                                 Json{{"collection", "installs"}, {"properties", {"stub_field"}}}})}};
    EXPECT_EQ(answer.logged, logged);
    const Json rows = stand.Table("analytics_events");
    // Fatal, because the rows are read by index below: three events from two collections make
    // three rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["collection"], "session_starts");
    EXPECT_EQ(rows[1]["event"], R"({"n":3})");
    EXPECT_EQ(rows[2]["collection"], "installs");
    EXPECT_EQ(rows[2]["project"], "project-9");
    // In turn: a list instead of an object, no collection at all, an event that is no object, a
    // collection that is no list, an empty collection name, and no JSON.
    for (const char* bad : {"[]", "{}", R"({"c":[1]})", R"({"c":{"n":1}})", R"({"":[{}]})", "garbage"})
        EXPECT_EQ(stand.Ask("POST", upload, {}, {}, {}, bad, &key).status, 400) << bad;
    EXPECT_EQ(stand.Ask("POST", upload, {}, {}, {}, body).status, 401);
    EXPECT_EQ(stand.Table("analytics_events").size(), 3u);
}

TEST(PublisherCalls, OutsideJsonNestedDeeperThanTheBoundIsRefusedBeforeItIsRead)
{
    Stand stand;
    const std::string upload = tavix::backend::PathOfAddress(pelk::kEventsUploadAddress);
    const std::string key = "upload-key";
    // The batch object, its events list and the event make three levels; the value nests the rest.
    auto batch = [](size_t depth) {
        // Must be given at least 3, as the subtraction is unsigned. A depth of 5 leaves 2 and
        // gives the event {"a":[[]]}: three levels outside, two inside.
        const size_t inner = depth - 3;
        return R"({"project_id":"p","collection":"deep","events":[{"a":)" + std::string(inner, '[') +
               std::string(inner, ']') + "}]}";
    };
    const size_t bound = tavix::backend::kMaxJsonDepth;
    // The bound itself is still accepted and one level more is refused, which pins the comparison
    // to the exact level.
    EXPECT_EQ(stand.Ask("POST", upload, {}, {}, {}, batch(bound), &key).status, 200);
    EXPECT_EQ(stand.Ask("POST", upload, {}, {}, {}, batch(bound + 1), &key).status, 400);
    // Brackets inside a text do not nest.
    const std::string quoted = R"({"project_id":"p","collection":"deep","events":[{"a":")" + std::string(500, '[') +
                               "\\\"" + std::string(500, '{') + R"("}]})";
    // An escaped quote stands between the brackets and the braces. A depth count that took it for
    // the end of the text would count the 500 braces after it as nesting.
    EXPECT_EQ(stand.Ask("POST", upload, {}, {}, {}, quoted, &key).status, 200);
    // The batch at the bound and the quoted one; the batch one level deeper left no row.
    EXPECT_EQ(stand.Table("analytics_events").size(), 2u);

    // The signature is right, so the refusal is about the stats. A reader that went one call
    // deeper per level could exhaust the stack on 100,000 of them, which is why the depth is
    // checked before parsing.
    Submitter submitter{stand, 7001, SeedCookie(7001, false)};
    EXPECT_EQ(submitter.Submit("{\"11\":" + std::string(100000, '[') + std::string(100000, ']') + "}").body,
              R"({"success":false,"error":"stats"})");

    Json deep = SeedJson();
    tavix::backend::Seed read;
    std::string error;
    // Cuts the seed's closing brace off and adds one more member before closing it again, so the
    // document stays valid JSON and the depth is all that is wrong with it. The exact error text
    // below confirms that.
    EXPECT_FALSE(tavix::backend::ReadSeed(deep.dump().substr(0, deep.dump().size() - 1) + ",\"x\":" +
                                              std::string(100000, '[') + std::string(100000, ']') + "}",
                                          read, error));
    EXPECT_EQ(error, "nests deeper than " + std::to_string(bound) + " levels");
}

TEST(PublisherCalls, TheResourcesDocumentIsTheSeeds)
{
    Stand stand;
    const PublisherAnswer answer =
        stand.Ask("GET", tavix::backend::PathOfAddress(pelk::kMessagingResourcesAddress), {});
    // The fixture's seed gives no in-app messages, and the document then carries an empty list,
    // not a missing member.
    EXPECT_EQ(answer.body, (Json{{"success", true},
                                 {"resources", PublisherSeedJson()["resources"]},
                                 {"in_app_messages", Json::array()}})
                               .dump());
    // The fixture's and the development seed's resources hold the automatic-account flag the account screen reads.
    const std::string development =
        std::string(TAVIX_BACKEND_TEST_DATA) + "/../../../../content/settings/backend_seed.json";
    const Json developmentResources = Json::parse(ReadText(development))["publisher"]["resources"];
    for (const Json& resources : {PublisherSeedJson()["resources"], developmentResources})
    {
        const Json flag = Json{{"id", game::names::AutoAccountFlagName},
                               {"attributes", Json::array({Json{{"name", game::names::AutoAccountFlagName},
                                                                {"type", "bool"}, {"value", true}}})}};
        // Compares whole entries, so a flag with another value, or with one more attribute, does
        // not count as found.
        EXPECT_NE(std::find(resources.begin(), resources.end(), flag), resources.end()) << resources.dump();
    }
}

TEST(PublisherCalls, TheSeedsInAppMessagesAreOptionalAndChecked)
{
    const Json message = {{"trigger", "Pelladrome.RawData.fight_end"}, {"button_action", "open_shop"}};
    struct Case {
        const char* name;
        Json messages;  // null: the member is left out
        const char* error;  // empty: read
    };
    const Case cases[] = {
        {"absent", nullptr, ""},
        {"two", Json::array({message, {{"trigger", "Pelladrome.heartbeat"}, {"button_action", "rate"}}}), ""},
        {"not a list", Json::object(), "publisher.in_app_messages is not a list"},
        {"no action", Json::array({{{"trigger", "x"}}}), "publisher.in_app_messages[0].button_action is missing"},
        {"numeric trigger", Json::array({message, {{"trigger", 4}, {"button_action", "y"}}}),
         "publisher.in_app_messages[1].trigger is not a text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy for each case, so one case's messages do not reach the next.
        Json document = SeedJson();
        if (!c.messages.is_null())
            document["publisher"]["in_app_messages"] = c.messages;
        tavix::backend::PublisherSeed read;
        std::string error;
        // The return value and the error text must agree: true exactly when the error is empty.
        // The second list's message names index 1, past a good first entry, so the path in the
        // error is the offending entry's.
        EXPECT_EQ(tavix::backend::ReadPublisherSeed(document, read, error), std::string(c.error).empty());
        EXPECT_EQ(error, c.error);
        if (error.empty())
        {
            // A missing member reads as an empty list, so later code need not tell the two apart.
            EXPECT_EQ(read.inAppMessages, c.messages.is_null() ? Json::array() : c.messages);
        }
    }
}

TEST(PublisherCalls, TheApiCookiesFormIsRead)
{
    const int64_t game = 4417;
    struct Case {
        std::vector<CookiePair> cookies;
        const char* state;
    };
    // The form has six parts between colons, and the last may be "pw" or empty but not missing:
    // "…:17.2:" is well formed, "…:17.2" is not. The game must be the one asked about. A cookie
    // that is there with an empty value is malformed, not absent.
    const Case cases[] = {
        {{}, "absent"},
        {{{"other", "api:1.3.0.0:4417:ios:17.2:pw"}}, "absent"},
        {{{pelk::kApiCookie, "api:1.3.0.0:4417:ios:17.2:pw"}}, "well formed"},
        {{{pelk::kApiCookie, "api:1.3.0.0:4417:ios:17.2:"}}, "well formed"},
        {{{pelk::kApiCookie, "api:1.3.0.0:4418:ios:17.2:pw"}}, "malformed"},
        {{{pelk::kApiCookie, "api:1.3.0.0:4417:android:17.2:pw"}}, "malformed"},
        {{{pelk::kApiCookie, "api:1.3.0.0:4417:ios:17.2:xx"}}, "malformed"},
        {{{pelk::kApiCookie, "api:1.3.0.0:4417:ios:17.2"}}, "malformed"},
        {{{pelk::kApiCookie, "api:1.3.0.0:4417:ios:17.2:pw:more"}}, "malformed"},
        {{{pelk::kApiCookie, "sdk:1.3.0.0:4417:ios:17.2:pw"}}, "malformed"},
        {{{pelk::kApiCookie, ""}}, "malformed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tavix::backend::ApiCookieState(c.cookies, game), c.state)
            << (c.cookies.empty() ? "" : c.cookies[0].value);
}

} // namespace

TEST(PublisherCalls, ABridgeMessageWithOnWaitsForTheAppsMessageOfThatName)
{
    struct Case {
        const char* name;
        Json on;  // null: left out
        const char* error;
    };
    // The name is written between single quotes in the page's script line, where a quote inside it
    // would end the text early; such a name is refused when the seed is read, as are blanks, an
    // empty name and a value that is no text.
    const Case cases[] = {
        {"absent", nullptr, ""},
        {"a message name", "panel-opened", ""},
        {"a number", 3, "publisher.bridge_messages[0].on is not a message name"},
        {"empty", "", "publisher.bridge_messages[0].on is not a message name"},
        {"a blank in it", "panel opened", "publisher.bridge_messages[0].on is not a message name"},
        {"a quote in it", "x'); navigate", "publisher.bridge_messages[0].on is not a message name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json document = SeedJson();
        Json message = {{"name", "native-text-field"}, {"value", "{\"visible\":true}"}};
        if (!c.on.is_null())
            message["on"] = c.on;
        // Replaces the fixture's whole list, so the message under test is always entry 0, as the
        // expected errors say.
        document["publisher"]["bridge_messages"] = Json::array({message});
        tavix::backend::PublisherSeed read;
        std::string error;
        EXPECT_EQ(tavix::backend::ReadPublisherSeed(document, read, error), std::string(c.error).empty());
        EXPECT_EQ(error, c.error);
    }

    Stand stand;
    // Changed after the stand was built, which works because the publisher reads the seed when it
    // answers. The list skips ReadPublisherSeed and its checks, so it has to be well formed as
    // written.
    stand.seed.publisher.bridgeMessages =
        Json::array({{{"name", "initialized"}, {"value", "{}"}},
                     {{"name", "native-text-field"}, {"value", "{\"visible\":true}"}, {"on", "panel-opened"}}});
    const std::string body = stand.Ask("GET", pelk::kPortalEntryPath, {{"api", "1.3.0.0"}}).body;
    // The message without "on" keeps its "after 0" step, the other waits for "panel-opened"
    // instead, and both stay in the seed's order. The value {"visible":true} appears as
    // %7B%22visible%22%3Atrue%7D.
    EXPECT_NE(body.find("<script type=\"text/x-tavix-page\">\nafter 0 navigate initialized:##sendToApp##%7B%7D\n"
                        "on iosOmbrast('panel-opened' navigate native-text-field:##sendToApp##"
                        "%7B%22visible%22%3Atrue%7D\n</script>"),
              std::string::npos)
        << body;
}
