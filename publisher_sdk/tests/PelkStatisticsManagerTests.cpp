// Tests of the statistics manager's records in the object store: submits folded by the definition's rule, the
// daily restart, values of unknown statistics gathered under every rule, and the server's definitions.
#include "publisher_sdk/PelkStatisticsManager.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkBadgeManager.h"
#include "publisher_sdk/PelkHttpResult.h"
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkEncoding.h"
#include "publisher_sdk/PelkObjectStore.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
using pelk::PelkStatisticsManager;
using pelk::PelkUtils::Json;

// 2027-03-01 20:00:00 UTC is 12:00 Pacific (PST, UTC-8) on March 1st; 08:30 UTC the next day is still March 1st
// there, 09:00 UTC is March 2nd.
constexpr double kMarchFirstNoonPacific = 20878.0 * 86400 + 20 * 3600;
// 07:30 UTC is 23:30 Pacific on March 1st, the last half hour of that day. The next constant is
// only ninety minutes later but falls at 01:00 on March 2nd, so the pair brackets the daily
// restart.
constexpr double kLateMarchFirstPacific = 20879.0 * 86400 + 7 * 3600 + 30 * 60;
constexpr double kMarchSecondPacific = 20879.0 * 86400 + 9 * 3600;

// Every test starts with the guest (user 0), the account 77 and four definitions, one for each
// type. Work on the manager's records goes through `OnWorkQueue`, and results are read back as
// short texts by `RecordOf` or counted in the log by `CountLines`.
class PelkStatisticsManagerTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        pelk::PelkUtils::resetObjectStoreForTesting();
        PelkStatisticsManager::resetForTesting();
        pelk::setDebug(true);
        OnWorkQueue([] {
            // These are the only users the store holds. The tests use id 5 where they need a user
            // that is absent, so do not add it here.
            for (int64_t id : {0, 77})
            {
                std::optional<pelk::PelkUser> user = pelk::PelkUser::create();
                user->setId(id);
                user->setUsername(id == 0 ? "Guest" : "ada");
            }
            pelk::PelkUtils::saveManagedObjects();
            Json definitions = Json::array();
            definitions.push_back({{"id", 12}, {"name", "score"}, {"stat_type", "Max"}});
            // The lower-case "add" is deliberate input: the sums expected of "coins" also show
            // that the manager folds by type without regard to case.
            definitions.push_back({{"id", 13}, {"name", "coins"}, {"stat_type", "add"}});
            definitions.push_back({{"id", 14}, {"name", "fewest"}, {"stat_type", "Min"}});
            definitions.push_back({{"id", 15}, {"name", "rank"}, {"stat_type", "Replace"}});
            Manager().update(definitions);
        });
        // The lines logged while setting up must not enter the exact counts the tests make.
        ClearLog();
    }
    void TearDown() override
    {
        PelkStatisticsManager::resetForTesting();
        pelk::PelkUtils::resetObjectStoreForTesting();
        SdkTestFixture::TearDown();
    }

    static PelkStatisticsManager& Manager() { return PelkStatisticsManager::sharedManager(); }
    // Waiting here makes the call synchronous, so tasks may capture locals by reference and their
    // results can be read as soon as it returns.
    static void OnWorkQueue(const std::function<void()>& task)
    {
        pelk::PelkUtils::runOnCoreDataThread(task);
        pelk::PelkUtils::waitForCoreDataThread();
    }
    // The fixed default time keeps the submits of a test within one Pacific day; with the real
    // clock a run across midnight could restart a record halfway.
    static void Submit(const std::string& name, int64_t value, int64_t user = 77,
                       double now = kMarchFirstNoonPacific)
    {
        OnWorkQueue([&] { Manager().submit(value, name, user, true, now); });
    }
    // The record's value, server value and statistic id, "-" for none.
    static std::string RecordOf(const std::string& name, int64_t user = 77)
    {
        // This text remains when no record of the user has exactly this name, which tells a
        // removed record from one that merely has no value ("- - -").
        std::string shown = "no record";
        OnWorkQueue([&] {
            for (const pelk::PelkObjectRef& record : Manager().statisticRecords(user))
            {
                if (record->textValue(pelk::kRecordStatisticNameAttribute) != name)
                    continue;
                // The attribute is read as an optional so that a stored 0 shows as "0" and only a
                // missing number as "-".
                const auto text = [&](const char* attribute) {
                    const std::optional<int64_t> value = record->integerValue(attribute);
                    return value ? std::to_string(*value) : std::string("-");
                };
                // For example "12 - 13 dirty" would be the value 12, no server value, statistic
                // 13, and a value the server still lacks.
                shown = text(pelk::kRecordValueAttribute) + " " + text(pelk::kRecordServerValueAttribute) + " " +
                        text(pelk::kRecordStatisticIdAttribute) + (Manager().isDirty(record) ? " dirty" : "");
            }
        });
        return shown;
    }
    // Writes the server value straight into the record, without `processServerResponse`, so the
    // record's own value stays as it was.
    static void SetServerValue(const std::string& name, int64_t value, int64_t user = 77)
    {
        OnWorkQueue([&] {
            // The fetched record is used without a check, so submit the name for this user before
            // calling this.
            Manager().fetchStatisticRecord(user, name, false)->setValue(pelk::kRecordServerValueAttribute, value);
            pelk::PelkUtils::saveManagedObjects();
        });
    }
    // Matches anywhere in a line and counts a line once. A text that ends in a number also matches
    // longer numbers, as "counter=1" does "counter=10", so the searched text has to be specific
    // enough.
    static size_t CountLines(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
};

TEST_F(PelkStatisticsManagerTest, SubmitsFoldIntoTheRecordByTheDefinitionsRule)
{
    for (int64_t value : {10, 7, 12})
        Submit("score", value);
    // The first 12 is the folded maximum and the last one the id of "score"; that they are equal
    // is a coincidence of the numbers chosen.
    EXPECT_EQ(RecordOf("score"), "12 - 12 dirty");
    // The 7 changed nothing: two updated lines, not three.
    EXPECT_EQ(CountLines("score updated to "), 2u);
    EXPECT_EQ(CountLines("score updated to 12, dirty=1"), 1u);
    for (int64_t value : {5, 8, 3})
        Submit("fewest", value);
    EXPECT_EQ(RecordOf("fewest"), "3 - 14 dirty");
    Submit("coins", 3);
    Submit("COINS", 4);  // names match without regard to case, but a record is per name as submitted
    Submit("coins", 4);
    // 3 + 4 = 7 for "coins", while the single submit as "COINS" has its own record with 4. Both
    // carry the id 13 of the one definition.
    EXPECT_EQ(RecordOf("coins"), "7 - 13 dirty");
    EXPECT_EQ(RecordOf("COINS"), "4 - 13 dirty");
    for (int64_t value : {5, 5, 3})
        Submit("rank", value);
    EXPECT_EQ(RecordOf("rank"), "3 - 15 dirty");
    // The server holding the best value settles the record.
    SetServerValue("score", 12);
    EXPECT_EQ(RecordOf("score"), "12 12 12");
    SetServerValue("fewest", 2);
    // Under "Min" the server's 2 already beats the record's 3, so there is nothing to send even
    // though the two differ. Under "Replace" the same numbers would be dirty.
    EXPECT_EQ(RecordOf("fewest"), "3 2 14");
    // A user the store does not hold gets no record.
    Submit("score", 1, 5);
    EXPECT_EQ(CountLines("Couldn't find user 5"), 1u);
    EXPECT_EQ(CountLines("Couldn't fetch statistic record: score, userId: 5"), 1u);
}

TEST_F(PelkStatisticsManagerTest, AnAccountsRecordsRestartEachPacificDayButAnAddAmountStays)
{
    Submit("score", 50);
    Submit("coins", 5);
    SetServerValue("score", 50);
    // A server value on an "Add" record does not settle it. It is set here to show below that the
    // restart clears it while the amount survives.
    SetServerValue("coins", 100);
    // Later the same Pacific day a lower best changes nothing.
    Submit("score", 30, 77, kLateMarchFirstPacific);
    // The maximum of 50 and 30 is 50, and the server value is still there because 23:30 belongs to
    // the same Pacific day.
    EXPECT_EQ(RecordOf("score"), "50 50 12");
    // After midnight Pacific the lower value is the day's best and is sent; the "Add" amount is kept.
    Submit("score", 30, 77, kMarchSecondPacific);
    // The restart has to drop the server value along with the value: had 50 stayed, 30 would not
    // count as dirty under "Max" and the new day's best would not be sent.
    EXPECT_EQ(RecordOf("score"), "30 - 12 dirty");
    Submit("coins", 2, 77, kMarchSecondPacific);
    // The unsent 5 grows by 2. Clearing an "Add" amount at midnight would lose what the server has
    // not been given yet.
    EXPECT_EQ(RecordOf("coins"), "7 - 13 dirty");
    // The guest's records never restart.
    Submit("score", 40, 0);
    // The same steps as for the account, with the server already holding the value. A restart
    // would turn the next day's 20 into "20 - 12 dirty"; the record keeps 40 instead.
    SetServerValue("score", 40, 0);
    Submit("score", 20, 0, kMarchSecondPacific);
    EXPECT_EQ(RecordOf("score", 0), "40 40 12");
}

TEST_F(PelkStatisticsManagerTest, UnknownStatisticsGatherEveryRuleUntilADefinitionNamesThem)
{
    // With no definition the final rule is open, so the record folds each submit under every rule.
    // From 4, 9 and 2 the maximum is 9, the minimum 2 and the sum 15.
    for (int64_t value : {4, 9, 2})
        Submit("mystery", value);
    Submit("nobody", 1);
    // The record exists but has no value, server value or id of its own yet. Without an id it is
    // not dirty, so it is kept out of submissions.
    EXPECT_EQ(RecordOf("mystery"), "- - -");
    EXPECT_EQ(CountLines("Undefined stat mystery updated with value 2"), 1u);
    OnWorkQueue([] { EXPECT_EQ(Manager().unknownStatisticsRecords().size(), 2u); });
    // A definitions update names "mystery" a "Min" statistic: its value is the gathered minimum; "nobody" goes.
    ClearLog();
    OnWorkQueue([] {
        // The numbers and texts in the list are skipped, and the object without an id is taken as
        // id 0. With the four definitions of the fixture and 21 that makes the six counted below.
        // "Mystery" also finds the record "mystery", as names match without regard to case.
        Json definitions = Json::array({Json{{"id", 21}, {"name", "Mystery"}, {"stat_type", "Min"}}, 7, "text",
                                        Json{{"name", "no id"}}});
        Manager().update(definitions);
    });
    EXPECT_EQ(RecordOf("mystery"), "2 - 21 dirty");
    EXPECT_EQ(RecordOf("nobody"), "no record");
    EXPECT_EQ(CountLines("Record updated: Mystery=2"), 1u);
    // An update drops the unknown records that the definitions still do not name, so a submit
    // under a misspelt name does not stay in the store forever.
    EXPECT_EQ(CountLines("Removing undefined statistic record: nobody"), 1u);
    OnWorkQueue([] {
        EXPECT_TRUE(Manager().unknownStatisticsRecords().empty());
        // Definitions the list no longer holds stay; an entry without an id is the definition 0.
        EXPECT_EQ(Manager().allStatistics().size(), 6u);
        // Id 12 is not in the list just given, so finding it shows that an update adds to the
        // definitions rather than replacing them.
        EXPECT_NE(Manager().statistic(12), nullptr);
        EXPECT_NE(Manager().statistic(0), nullptr);
    });
    // After a restart the store holds the same; the record is dirty again once the definitions are loaded.
    pelk::PelkUtils::resetObjectStoreForTesting();
    // Resetting the store and the manager together imitates a new process: what the next lines see
    // can only come from what was saved.
    PelkStatisticsManager::resetForTesting();
    // Checked before anything loads the definitions. Whether a record is dirty depends on its
    // definition's type, so until then the same record does not show as dirty. The order of these
    // three checks matters.
    EXPECT_EQ(RecordOf("mystery"), "2 - 21");
    OnWorkQueue([] { EXPECT_EQ(Manager().allStatistics().size(), 6u); });
    EXPECT_EQ(RecordOf("mystery"), "2 - 21 dirty");
}

TEST_F(PelkStatisticsManagerTest, TheServersAnswerSettlesTheRecordsItNames)
{
    Submit("coins", 3);
    Submit("coins", 4);
    Submit("score", 30);
    Submit("fewest", 5);
    Submit("mystery", 1);
    std::string sent;
    // Collected at the same instant as the submits, so no daily restart comes between them.
    OnWorkQueue([&] { sent = Manager().statsJSON(Manager().dirtyStatisticRecords(77, kMarchFirstNoonPacific)); });
    // The known dirty records by id, in the order stored; the unknown one is left out.
    EXPECT_EQ(sent, R"({"13":7,"12":30,"14":5})");
    // A submit lands between the send and the answer.
    Submit("coins", 2);
    ClearLog();
    // The server's 7 is the sum it has taken. The record has meanwhile grown to 3 + 4 + 2 = 9, so
    // 9 - 7 = 2 is left to send. Setting the amount to 0 instead would lose the late submit. For
    // "Max" the server's 45 beats the local 30 and becomes the value too.
    OnWorkQueue([] {
        Manager().processServerResponse(Json::parse(R"({"stats": {"13": 7, "12": 45}, "stats.prgs": {}})"), 77);
    });
    EXPECT_EQ(RecordOf("coins"), "2 7 13 dirty");
    EXPECT_EQ(RecordOf("score"), "45 45 12");
    EXPECT_EQ(RecordOf("fewest"), "5 - 14 dirty");  // not named in "stats": still dirty
    EXPECT_EQ(CountLines("coins: server_value=7, value=2"), 1u);
    EXPECT_EQ(CountLines("Process statistics server response"), 1u);

    struct Case
    {
        const char* answer;
        const char* score;
        const char* line;
    };
    // The cases build on one another, as each finds the "score" the one before left: 45, then 60,
    // then the largest 64-bit value. A text or null is ignored, 60.75 loses its fraction, and a
    // number beyond 64 bits is clamped to the largest value.
    const Case cases[] = {
        {R"({"stats": {"12": "99"}})", "45 45 12", "Process statistics server response"},
        {R"({"stats": {"12": null}})", "45 45 12", "Process statistics server response"},
        {R"({"stats": {"12": 60.75}})", "60 60 12", "score: server_value=60, value=60"},
        {R"({"stats": {"12": 1180591620717411303424}})", "9223372036854775807 9223372036854775807 12",
         "score: server_value=9223372036854775807"},
        {R"({"stats.prgs": {"31": 1}})", "9223372036854775807 9223372036854775807 12",
         "Statistic submission failed, no stats"},
        {R"([1, 2])", "9223372036854775807 9223372036854775807 12", "Statistic submission failed: no response"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        ClearLog();
        OnWorkQueue([&] { Manager().processServerResponse(Json::parse(c.answer), 77); });
        EXPECT_EQ(RecordOf("score"), c.score);
        EXPECT_EQ(CountLines(c.line), 1u);
    }
    // The log is not cleared after the last case, whose array answer already logged this line, so
    // the missing answer makes it two.
    OnWorkQueue([] { Manager().processServerResponse(std::nullopt, 77); });
    EXPECT_EQ(CountLines("Statistic submission failed: no response"), 2u);
    // No stored user: nothing collected.
    OnWorkQueue([] { EXPECT_TRUE(Manager().dirtyStatisticRecords(5, kMarchFirstNoonPacific).empty()); });
    EXPECT_EQ(CountLines("User not found while looking for dirty statistics"), 1u);
}

TEST_F(PelkStatisticsManagerTest, UnknownRecordsAskForDefinitionsTenTimesWithAGrowingCooldown)
{
    // Without unknown records the call returns false and uses up none of the requests: the list of
    // times below still starts at 0.
    OnWorkQueue([] { EXPECT_FALSE(Manager().checkForUnknownRecords(0.0)); });
    Submit("mystery", 1);
    std::vector<double> asked;
    OnWorkQueue([&] {
        // A sync every 15 s for three hours.
        for (double now = 0.0; now <= 3 * 3600.0; now += 15.0)
            if (Manager().checkForUnknownRecords(now))
                asked.push_back(now);
    });
    // The n-th repeat no sooner than n times 120 s after the one before.
    std::vector<double> expected;
    // Gives 0, 120, 360, 720 and so on up to 120 * 45 = 5400 s. An eleventh request would be due
    // at 5400 + 1200 = 6600 s, well within the three hours, so its absence shows the limit and not
    // the end of the loop.
    double at = 0.0;
    for (int n = 0; n < PelkStatisticsManager::kMaxUnknownRecordRequests; ++n)
    {
        at += n * PelkStatisticsManager::kUnknownRecordCooldownSeconds;
        expected.push_back(at);
    }
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(CountLines("Found unknown statistic records, hitting server for definitions, counter=10"), 1u);
    // This is the skipped sync at 15 s. "timePassed=15.00" recurs after later requests, but with a
    // longer cooldown, so the whole text fits one line only.
    EXPECT_EQ(CountLines("Not requesting statistic definitions, too soon since last request. cooldownPeriod=120.00, "
                         "timePassed=15.00, counter=1"),
              1u);
}

TEST_F(PelkStatisticsManagerTest, TheSubmissionIsASignedFormPostToThePortalsSchemeAndHost)
{
    Json settings = Json::object();
    // Both settings are texts: a decimal number close to the lower end of 64 bits, and a
    // hexadecimal one. The expected signature below is computed from the same numbers, so a
    // conversion that narrowed the key would show up as a different signature.
    settings["sdk.statistic_signature_key"] = "-9223372036854775800";
    settings["sdk.statistic_signature_mask"] = "0x5a";
    WriteSdkFile("settings.json", settings.dump());
    // The domain is given without a scheme, and the expected URL shows that "https" is put in
    // front.
    pelk::setDomain("portal.example.com");
    Submit("score", 45);
    // More than 32 bits can hold, so the value has to reach the body without narrowing.
    Submit("coins", 5000000000);
    std::optional<ioskit::URLRequest> request;
    OnWorkQueue([&] {
        request = Manager().statisticsRequest(Manager().dirtyStatisticRecords(77, kMarchFirstNoonPacific), 77, 4242);
    });
    // An assertion rather than an expectation, because the lines below read through the optional.
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->url, "https://portal.example.com/statistic_records/mobile_submit.json");
    EXPECT_EQ(request->httpMethod, "POST");
    EXPECT_EQ(request->cachePolicy, ioskit::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    const auto type = std::find_if(request->headerFields.begin(), request->headerFields.end(),
                                   [](const auto& field) { return field.first == "Content-Type"; });
    ASSERT_NE(type, request->headerFields.end());
    EXPECT_EQ(type->second, "application/x-www-form-urlencoded");
    const std::string stats = R"({"12":45,"13":5000000000})";
    // The signature covers the user id "77", the game id "4242" and the stats, joined without
    // separators. It is taken over the raw JSON, before the encoding applied in the body; signing
    // the encoded text would give a different signature.
    const std::string signature =
        pelk::PelkUtils::mobileSignature("774242" + stats, INT64_C(-9223372036854775800), 0x5a);
    EXPECT_EQ(std::string(request->httpBody.begin(), request->httpBody.end()),
              "user_id=77&game_id=4242&stats=" + pelk::PelkUtils::encodeURIComponent(stats) +
                  "&s=" + pelk::PelkUtils::encodeURIComponent(signature));
    // Without the signature's settings there is nothing to send.
    std::filesystem::remove(sdkBundlePath + "/settings.json");
    // `request` still holds the earlier request, so the check passes only if this call really
    // returns none.
    OnWorkQueue([&] { request = Manager().statisticsRequest({}, 77, 4242); });
    EXPECT_FALSE(request.has_value());
}

TEST_F(PelkStatisticsManagerTest, TheSessionAnswersStatisticsBecomeTheDefinitions)
{
    // No definition names "streak" yet, so this starts as an unknown record and gets its value
    // only from the session's answer.
    Submit("streak", 4);
    OnWorkQueue([] {
        pelk::PelkActiveUser::sharedActive().handleSessionResponse(
            200, Json::parse(R"({"success": true, "statistics": [{"id": 16, "name": "streak", "stat_type": "max"}],
                                 "badges": []})"));
    });
    EXPECT_EQ(RecordOf("streak"), "4 - 16 dirty");
    // An answer without "statistics" leaves the definitions as they are.
    OnWorkQueue([] {
        pelk::PelkActiveUser::sharedActive().handleSessionResponse(200, Json::parse(R"({"success": true})"));
    });
    // The four definitions of the fixture and "streak".
    OnWorkQueue([] { EXPECT_EQ(Manager().allStatistics().size(), 5u); });
}

TEST_F(PelkStatisticsManagerTest, TheStatisticsServiceSubmitsTheWhole64BitValueForTheActiveUser)
{
    pelk::PelkStatServices().submit("coins", 5000000000);
    // The service leaves the work to the core data thread, so without this wait the record might
    // be read before the submit has run.
    pelk::PelkUtils::waitForCoreDataThread();
    // The active user is the guest here.
    EXPECT_EQ(RecordOf("coins", 0), "5000000000 - 13 dirty");
    EXPECT_EQ(CountLines("Statistic submit: coins=5000000000"), 1u);
}
}

namespace
{
TEST_F(PelkStatisticsManagerTest, AGuestsRecordsWithAValueAreSubmittedForTheNewAccountAndLeaveTheGuest)
{
    // The guest's records are handed over as submits for user 77, so they fold by their
    // definitions: "score" has no record there and becomes 30, "coins" becomes 3 + 4 = 7.
    Submit("score", 30, 0);
    Submit("coins", 4, 0);
    Submit("mystery", 2, 0);  // unknown: no value of its own
    Submit("coins", 3);       // the account's sum, not yet sent, grows by the guest's
    ClearLog();
    OnWorkQueue([] { pelk::PelkActiveUser::sharedActive().convertGuestStatisticsToUser(77); });
    EXPECT_EQ(CountLines("Converting guest statistics to user 77"), 1u);
    EXPECT_EQ(RecordOf("score"), "30 - 12 dirty");
    EXPECT_EQ(RecordOf("coins"), "7 - 13 dirty");
    EXPECT_EQ(RecordOf("score", 0), "no record");
    // The unknown record goes as well, although it had no value to hand over.
    EXPECT_EQ(RecordOf("mystery", 0), "no record");
    OnWorkQueue([] { EXPECT_TRUE(Manager().statisticRecords(0).empty()); });
    // Nothing left: no second line.
    OnWorkQueue([] { pelk::PelkActiveUser::sharedActive().convertGuestStatisticsToUser(77); });
    // The log was not cleared between the two calls, so a count of one means the second call
    // logged nothing.
    EXPECT_EQ(CountLines("Converting guest statistics to user 77"), 1u);
}
}

namespace
{
// Builds a finished HTTP answer, so that `handleManifestAnswer` can be tested without a server.
pelk::PelkHttpResultRef ManifestResult(int32_t status, const std::string& body)
{
    std::optional<ioskit::URLResponse> response;
    response.emplace();
    response->isHTTP = true;
    response->statusCode = status;
    return std::make_shared<const pelk::PelkHttpResult>(response, std::vector<uint8_t>(body.begin(), body.end()),
                                                       std::nullopt);
}

TEST_F(PelkStatisticsManagerTest, OnlyASucceededManifestDictionaryDefinesStatistics)
{
    // The badge's task refers to statistic 21 of the same manifest, which the check after the loop
    // relies on.
    const std::string defining =
        R"({"success": true, "manifest": {"statistics": [{"id": 21, "name": "mystery", "stat_type": "Min"}],
            "badges": [{"id": 4, "name": "Four", "accomplishment_tasks": [{"id": 40, "statistic_id": 21, "quota": 2}]}]}})";
    // 16 MB of a manifest whose description pads it out; 16 MB of openers, nested beyond every bound.
    std::string padded = R"({"success": true, "manifest": {"statistics": [{"id": 21, "name": "mystery", "stat_type": "Min", "description": ")";
    padded += std::string(16u * 1024u * 1024u, 'x') + R"("}]}})";
    struct Case
    {
        const char* name;
        int32_t status;
        std::string body;
        const char* line;
        bool defines;
    };
    // The order matters, since the store keeps its contents from one case to the next: the cases
    // that define nothing come first, while "mystery" is still unknown. The "cut" text ends inside
    // the key "name" of the first statistic, so it cannot be parsed.
    const Case cases[] = {
        {"garbage", 200, "<html>no manifest", "Error with manifest JSON: <html>no manifest", false},
        {"cut", 200, defining.substr(0, 60), "Error with manifest JSON: {\"success\": true", false},
        {"deep", 200, std::string(16u * 1024u * 1024u, '['), "Error with manifest JSON: [[[", false},
        {"refused", 200, R"({"success": false, "manifest": {"statistics": []}})", "Error with manifest JSON: ", false},
        {"a failed status", 500, defining, "Error failed to retrieve manifest", false},
        {"no manifest object", 200, R"({"success": true, "manifest": [1]})", "Retrieved game manifest", false},
        {"wrong lists", 200, R"({"success": true, "manifest": {"statistics": {"id": 21}, "badges": 7}})",
         "Retrieved game manifest", false},
        {"16 MB", 200, padded, "Record updated: mystery=3", true},
        // The store keeps the definition of the case before: the record is known from its first submit.
        {"the definitions", 200, defining, "Retrieved game manifest", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops what is held in memory before each case; what was saved earlier is still there.
        pelk::PelkUtils::resetObjectStoreForTesting();
        PelkStatisticsManager::resetForTesting();
        OnWorkQueue([] {
            std::optional<pelk::PelkUser> user = pelk::PelkUser::create();
            user->setId(77);
            pelk::PelkUtils::saveManagedObjects();
        });
        // 4 and then 3 under "Min" give the 3 expected of a defining manifest.
        Submit("mystery", 4);
        Submit("mystery", 3);
        ClearLog();
        Manager().handleManifestAnswer(ManifestResult(c.status, c.body));
        pelk::PelkUtils::waitForCoreDataThread();
        EXPECT_EQ(CountLines(c.line), 1u);
        EXPECT_EQ(RecordOf("mystery"), c.defines ? "3 - 21 dirty" : "- - -");
        // A broken text is logged cut short, not whole.
        for (const std::string& line : Log())
            EXPECT_LE(line.size(), PelkStatisticsManager::kManifestLoggedBytes + 200);
    }
    // The badge of the manifest's list binds to the statistic it defined.
    OnWorkQueue([] { EXPECT_EQ(pelk::PelkBadgeManager::tasksOfStatistic(21).size(), 1u); });
    // A null answer counts as a failed one. The last case of the loop succeeded and logged no
    // failure, so this line is the only one.
    Manager().handleManifestAnswer(nullptr);
    EXPECT_EQ(CountLines("Error failed to retrieve manifest"), 1u);
}

TEST_F(PelkStatisticsManagerTest, AHundredThousandSubmitsKeepOneRecordPerName)
{
    // The facade's submits, as a game could make them in one second, for the active user (the guest here).
    for (int i = 0; i < 100000; ++i)
    {
        // The even numbers go to "score", whose largest is 99998. The odd ones split evenly: 25000
        // submits of 1 for "coins" and 25000 for "mystery".
        if (i % 2 == 0)
            pelk::PelkStatServices().submit("score", i);
        else
            pelk::PelkStatServices().submit(i % 4 == 1 ? "coins" : "mystery", 1);
    }
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(RecordOf("score", 0), "99998 - 12 dirty");
    EXPECT_EQ(RecordOf("coins", 0), "25000 - 13 dirty");
    EXPECT_EQ(RecordOf("mystery", 0), "- - -");
    OnWorkQueue([] {
        EXPECT_EQ(Manager().statisticRecords(0).size(), 3u);
        const pelk::PelkObjectRef mystery = Manager().fetchStatisticRecord(0, "mystery", false);
        // The sum an unknown record gathers sits in an attribute of its own while its value stays
        // empty, ready in case a definition makes it an "Add" statistic.
        EXPECT_EQ(mystery->integerValue(pelk::kRecordAddValueAttribute), 25000);
    });
    // Each submit saved the store: another start reads the same.
    pelk::PelkUtils::resetObjectStoreForTesting();
    PelkStatisticsManager::resetForTesting();
    OnWorkQueue([] {
        EXPECT_EQ(Manager().statisticRecords(0).size(), 3u);
        EXPECT_EQ(Manager().allStatistics().size(), 4u);
    });
    // Dirty again after the restart because `allStatistics` has just loaded the definitions.
    EXPECT_EQ(RecordOf("coins", 0), "25000 - 13 dirty");
}

TEST_F(PelkStatisticsManagerTest, NamesOfAMegabyteAndWithQuotesAreValuesNotStatements)
{
    // Quotes of both kinds, a semicolon and a comment mark would break or change a statement if
    // the name were pasted into its text. "score" is submitted first so that a lost table would
    // show.
    const std::string quoted = "it's \"x\"; DROP TABLE PelkStatisticRecord; --";
    const std::string huge(1024u * 1024u, 'n');
    Submit("score", 9);
    Submit(quoted, 5);
    Submit(huge, 6);
    Submit(huge, 2);
    EXPECT_EQ(RecordOf("score"), "9 - 12 dirty");
    OnWorkQueue([&] {
        EXPECT_EQ(Manager().statisticRecords(77).size(), 3u);
        EXPECT_EQ(Manager().fetchStatisticRecord(77, quoted, false)->integerValue(pelk::kRecordMaxValueAttribute), 5);
        EXPECT_EQ(Manager().fetchStatisticRecord(77, huge, false)->integerValue(pelk::kRecordMinValueAttribute), 2);
        // Only "score" appears: records without an id are left out of the JSON even when the whole
        // list is passed in.
        EXPECT_EQ(Manager().statsJSON(Manager().statisticRecords(77)), R"({"12":9})");
    });
    // A definition with the quoted name makes it known.
    OnWorkQueue([&] { Manager().update(Json::array({Json{{"id", 30}, {"name", quoted}, {"stat_type", "Replace"}}})); });
    EXPECT_EQ(RecordOf(quoted), "5 - 30 dirty");
    // The same update that made the quoted name known removed this record, as the list does not
    // name it.
    EXPECT_EQ(RecordOf(huge), "no record");
}
}
