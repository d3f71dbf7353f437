// The event-analytics store against a local upload server: events kept until an upload succeeds, one batch per
// upload with the collections in first-added order, failed uploads keeping every event, the store's bound, a
// file that is no database, and the JSON bounds of the field dictionaries.
#include "publisher_sdk/PelkAnalyticsUtils.h"
#include "publisher_sdk/PelkEventsClient.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace
{
using pelk::PelkEventsClient;
using pelk::PelkUtils::Json;

// Runs a local upload server on its own thread. The handler records what arrives and replies as
// the answer member says, so a test picks the kind of failure before it uploads. The clients a
// test makes share one database file, which lets a second client stand for a later launch.
class PelkEventsClientTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the database path below is built from its root
        // folder.
        SdkTestFixture::SetUp();
        server.Post(R"(/events/upload/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on a server thread while the test reads the uploads on its own, so
            // both take this lock.
            std::lock_guard<std::mutex> lock(mutex);
            Received upload{request.target, request.get_header_value("Events-Write-Key"), request.body};
            // Recorded before the answer is chosen, so refused uploads are counted as well.
            uploads.push_back(upload);
            if (answer == "500")
            {
                // The body claims success, so the status alone has to make this upload fail.
                response.status = 500;
                response.set_content(R"({"success":true})", "application/json");
            }
            else if (answer == "garbage")
                response.set_content("<html>", "text/html");
            else if (answer == "huge")
                response.set_content(std::string(16u * 1024u * 1024u, ' ') + R"({"success":true})",
                                     "application/json");
            else if (answer == "refused")
                response.set_content(R"({"success":false})", "application/json");
            else
                response.set_content(R"({"success":true})", "application/json");
        });
        // Binding before the thread starts makes the port known here, so Address is right as soon
        // as the set-up returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        path = root + "/Home/Library/PelkEvents.sqlite";
    }

    void TearDown() override
    {
        // A test that makes no request can get here before the server runs, and a stop given that
        // early could be missed, leaving the join waiting. The wait is at most 2000 times 5 ms, or
        // 10 seconds.
        for (int tries = 0; tries < 2000 && !server.is_running(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
        // stop makes the listening call return, which ends the thread. It must be joined before
        // the fixture is destroyed, as destroying a joinable std::thread ends the program.
        thread.join();
        SdkTestFixture::TearDown();
    }

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port) + "/events/upload"; }

    std::unique_ptr<PelkEventsClient> Client()
    {
        // The space in the project name is deliberate: it has to reach the server escaped as %20.
        return std::make_unique<PelkEventsClient>("proj 1", "key-1", path, Address());
    }

    // Turns the completion into a return value. This relies on the completion running before
    // uploadWithCompletion returns, since it writes to a local variable. If it is not called, the
    // result stays false.
    static bool Upload(PelkEventsClient& client)
    {
        bool result = false;
        client.uploadWithCompletion([&](bool uploaded) { result = uploaded; });
        return result;
    }

    struct Received
    {
        // Holds the whole request target as sent, path included and escapes not decoded.
        std::string project;
        std::string writeKey;
        std::string body;
    };
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<Received> uploads;
    std::string answer = "ok";
    std::string path;
};

TEST_F(PelkEventsClientTest, EventsAreKeptUntilAnUploadSucceedsAndSentAsOneBatch)
{
    {
        // The client is destroyed at the end of this block, so the events have to come from the
        // file when the next one opens it.
        std::unique_ptr<PelkEventsClient> client = Client();
        client->addEvent(Json{{"n", 1}}, "session_starts");
        client->addEvent(Json{{"n", 2}}, "installs");
        client->addEvent(Json{{"n", 3}}, "session_starts");
    }
    // Another launch finds them.
    std::unique_ptr<PelkEventsClient> client = Client();
    EXPECT_EQ(client->storedCount(), 3u);
    // "huge" is 16 MiB of spaces before a valid success object, so only a limit on the answer's
    // size can refuse it. "refused" is well-formed with status 200, and fails by its success value
    // alone.
    for (const char* failure : {"500", "garbage", "huge", "refused"})
    {
        SCOPED_TRACE(failure);
        answer = failure;
        EXPECT_FALSE(Upload(*client));
        EXPECT_EQ(client->storedCount(), 3u);
    }
    answer = "ok";
    EXPECT_TRUE(Upload(*client));
    EXPECT_EQ(client->storedCount(), 0u);
    // Nothing is left to send: no request.
    EXPECT_TRUE(Upload(*client));
    std::lock_guard<std::mutex> lock(mutex);
    // Four failures and one success. The upload of the empty store reported success without adding
    // a sixth.
    ASSERT_EQ(uploads.size(), 5u);
    for (const auto& upload : uploads)
    {
        EXPECT_EQ(upload.project, "/events/upload/proj%201");
        EXPECT_EQ(upload.writeKey, "key-1");
        // A failed upload must leave the order and content of the batch unchanged, so every
        // attempt sends the same body.
        EXPECT_EQ(upload.body, uploads.front().body);
    }
    // The collections in the order first added, each its events in order.
    EXPECT_EQ(uploads.back().body, R"({"session_starts":[{"n":1},{"n":3}],"installs":[{"n":2}]})");
}

TEST_F(PelkEventsClientTest, AHeldConnectionKeepsTheEvents)
{
    // On real time: virtual time gives every transfer the long limit, so the upload's own time-out would not end it.
    ioskit::UseRealTime();
    // A listener that never answers.
    httplib::Server silent;
    // The reply would be a success after 3 seconds. Were the limit of 1 second ignored, the upload
    // would succeed and empty the store, and both checks below would fail.
    silent.Post(".*", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        response.set_content(R"({"success":true})", "application/json");
    });
    const int silentPort = silent.bind_to_any_port("127.0.0.1");
    std::thread silentThread([&] { silent.listen_after_bind(); });
    PelkEventsClient client("p", "k", path, "http://127.0.0.1:" + std::to_string(silentPort) + "/events/upload");
    client.setUploadTimeout(1.0);
    client.addEvent(Json{{"n", 1}}, "a");
    EXPECT_FALSE(Upload(client));
    EXPECT_EQ(client.storedCount(), 1u);
    silent.stop();
    // The join also waits for the handler to finish its sleep, so this test takes about 3 seconds.
    silentThread.join();
}

TEST_F(PelkEventsClientTest, TheStoreKeepsTheOldestEventsUpToItsBound)
{
    std::unique_ptr<PelkEventsClient> client = Client();
    // Five events more than the store takes, numbered from 0, so the numbers show which ones were
    // kept.
    for (size_t i = 0; i < PelkEventsClient::kMaxStoredEvents + 5; ++i)
        client->addEvent(Json{{"i", i}}, "queued");
    EXPECT_EQ(client->storedCount(), PelkEventsClient::kMaxStoredEvents);
    const Json batch = client->pendingBatch();
    EXPECT_EQ(batch["queued"].front()["i"], 0);
    // With a bound of 10000 the last event kept is number 9999: a full store turns new events away
    // and does not drop old ones to make room.
    EXPECT_EQ(batch["queued"].back()["i"], PelkEventsClient::kMaxStoredEvents - 1);
    const std::vector<std::string> lines = Log();
    // One line for each event turned away. The text contains the bound as a number, so a change of
    // kMaxStoredEvents has to be made here too.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("The event store holds 10000 events; the queued event is not kept") !=
                                       std::string::npos;
                            }),
              5);
}

TEST_F(PelkEventsClientTest, AFileThatIsNoDatabaseIsMovedAside)
{
    // The file is written before there is a client, so the test has to make its folder itself.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream out(path, std::ios::binary);
        // An SQLite file opens with a fixed header, which these bytes do not match. The inner
        // block closes the stream before the client opens the file.
        out << std::string(4096, 'z');
    }
    std::unique_ptr<PelkEventsClient> client = Client();
    client->addEvent(Json{{"n", 1}}, "a");
    EXPECT_EQ(client->storedCount(), 1u);
    // The old file is kept under another name, not deleted, while the new store takes events at
    // once.
    EXPECT_TRUE(std::filesystem::exists(path + ".unreadable"));
    const std::vector<std::string> lines = Log();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("is no database") != std::string::npos; }),
              1);
}

TEST_F(PelkEventsClientTest, AnEventThatIsNoDictionaryRaises)
{
    std::unique_ptr<PelkEventsClient> client = Client();
    // The event has to be a JSON object and the collection name must not be empty; both mistakes
    // throw.
    EXPECT_THROW(client->addEvent(Json::array(), "a"), pelk::EventsClientException);
    EXPECT_THROW(client->addEvent(Json::object(), ""), pelk::EventsClientException);
    // Hostile collection and field texts are bound, never part of the statement.
    client->addEvent(Json{{"'); DROP TABLE events; --", 1}}, "x'); DROP TABLE events; --");
    // A count of 1 shows that the table is still there and that the two calls that threw stored
    // nothing.
    EXPECT_EQ(client->storedCount(), 1u);
}

TEST(PelkAnalyticsUtilsTest, FieldDictionariesFromJson)
{
    using pelk::PelkAnalyticsUtils::parseAnalyticsMapFromJSON;
    // The fields come back as b, then a: this JSON type keeps the order of insertion, where the
    // library's default type would sort the keys.
    EXPECT_EQ(parseAnalyticsMapFromJSON(std::string(R"({"b":1,"a":"x"})")).dump(), R"({"b":1,"a":"x"})");
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    // The nested arrays above would be refused anyway for not being an object. This text is a
    // valid object, so only its depth of 10000 can rule it out.
    const std::string deepObject = [] {
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += R"({"a":)";
        text += "1";
        text += std::string(10000, '}');
        return text;
    }();
    // Valid JSON that passes 16 MiB by the 8 characters around the long value, so its size alone
    // must rule it out.
    const std::string huge = R"({"a":")" + std::string(16u * 1024u * 1024u, 'x') + R"("})";
    for (const std::optional<std::string>& text :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("[1,2]"),
          std::optional<std::string>("garbage{"), std::optional<std::string>("42"), std::optional<std::string>(deep),
          std::optional<std::string>(deepObject), std::optional<std::string>(huge)})
        EXPECT_EQ(parseAnalyticsMapFromJSON(text), Json::object());
    // Brackets inside strings are no nesting.
    EXPECT_EQ(parseAnalyticsMapFromJSON(R"({"a":")" + std::string(100, '[') + R"("})")["a"].get<std::string>().size(),
              100u);
}

TEST(PelkAnalyticsUtilsTest, SaleAmountsFromTheTierTheIdentifierNames)
{
    using pelk::PelkAnalyticsUtils::saleAmountForSKU;
    // The tier is read at the start of the part after the last dot: "com.t12.gems" and "gold_t5"
    // give 0. A part of fewer than three characters gives 0 as well, so "t5" has no price while
    // "t05" and "t5_gems" cost 4.99. The letter t is not required, as "12x" shows. Prices do not
    // rise evenly: tier 50 is 49.99, 51 is 54.99 and 60 is 99.99.
    const struct
    {
        const char* productId;
        double usd;
    } cases[] = {
        {"com.game.t12", 11.99},   {"com.game.t99", 0.0},    {"com.game.t87", 999.99}, {"com.game.t51", 54.99},
        {"com.game.t5", 0.0},      {"com.game.t5_gems", 4.99}, {"com.game.t05", 4.99}, {"com.game.gold_t5", 0.0},
        {"com.game.t1", 0.0},      {"t01", 0.99},            {"com.game.t50", 49.99}, {"com.game.t60", 99.99},
        {"com.game.t61", 109.99},  {"com.game.t64", 129.99},  {"com.game.t68", 169.99}, {"com.game.t69", 174.99},
        {"com.game.t70", 179.99},  {"com.game.t77", 249.99},  {"com.game.t78", 299.99}, {"com.game.t82", 499.99},
        {"com.game.t83", 599.99},  {"com.game.t88", 0.0},     {"com.game.t00", 0.0},    {"", 0.0},
        {"t", 0.0},                {"t9999999999999999999", 0.0}, {"com.t12.gems", 0.0}, {"a.b.12x", 11.99},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(saleAmountForSKU(c.productId), c.usd) << c.productId;
    // Tier 87 is therefore the last with a price, and "t88" and "t00" fall just outside the table
    // on either side.
    EXPECT_EQ(pelk::PelkAnalyticsUtils::priceTiers().size(), 87u);
    // A megabyte of letters without a digit must give 0, not raise.
    EXPECT_DOUBLE_EQ(saleAmountForSKU("x." + std::string(1u << 20, 't')), 0.0);
}

TEST(PelkAnalyticsUtilsTest, DescriptionsAndStoreErrorNames)
{
    using pelk::PelkAnalyticsUtils::descriptionForSKU;
    using pelk::PelkAnalyticsUtils::errorCode;
    using pelk::PelkAnalyticsUtils::StoreError;
    // The description is what follows the last dot, or the whole identifier when it has none. A
    // dot at the end leaves it empty.
    EXPECT_EQ(descriptionForSKU("com.game.t5_gems"), "t5_gems");
    EXPECT_EQ(descriptionForSKU("gems_t12"), "gems_t12");
    EXPECT_EQ(descriptionForSKU("com.game."), "");
    const struct
    {
        // Both the domain and the code decide the name: code 2 of another domain is "Unknown", as
        // are codes -1 and 6 on either side of the named range.
        std::optional<StoreError> error;
        const char* name;
    } cases[] = {
        {StoreError{"SKErrorDomain", 2}, "SKErrorPaymentCancelled"},
        {StoreError{"SKErrorDomain", 0}, "SKErrorUnknown"},
        {StoreError{"SKErrorDomain", 5}, "SKErrorStoreProductNotAvailable"},
        {StoreError{"SKErrorDomain", 6}, "Unknown"},
        {StoreError{"SKErrorDomain", -1}, "Unknown"},
        {StoreError{"NSURLErrorDomain", 2}, "Unknown"},
        {std::nullopt, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorCode(c.error), c.name);
}

TEST(PelkAnalyticsUtilsTest, UploadAnswers)
{
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    // An answer counts only with status 200 and an object whose success is the boolean true. Other
    // fields are ignored, while the text "true" is refused.
    EXPECT_TRUE(pelk::uploadAnswerAccepted(200, bytes(R"({"success":true,"stored":3})")));
    EXPECT_FALSE(pelk::uploadAnswerAccepted(500, bytes(R"({"success":true})")));
    EXPECT_FALSE(pelk::uploadAnswerAccepted(200, bytes(R"({"success":"true"})")));
    EXPECT_FALSE(pelk::uploadAnswerAccepted(200, bytes(R"([true])")));
    EXPECT_FALSE(pelk::uploadAnswerAccepted(200, bytes("garbage")));
    // This has to come back as false without exhausting the stack on millions of open braces.
    EXPECT_FALSE(pelk::uploadAnswerAccepted(200, bytes(std::string(16u * 1024u * 1024u, '{'))));
}
}
