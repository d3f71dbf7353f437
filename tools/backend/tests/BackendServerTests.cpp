// tavix-backend as a process: state across restarts, repeatable runs on a fixed clock, scripted faults, the request
// log without secrets, bad requests and refused starts.
#include "tools/backend/BackendCalls.h"
#include "tools/backend/BackendServer.h"

#include "tools/backend/tests/BackendProcess.h"
#include "tools/backend/tests/BackendTestSupport.h"

#include "game/names/MenuNames.h"
#include "publisher_sdk/PelkTexts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace names = game::names;
using namespace backend_test;

const char kClockText[] = "2027-03-01T12:00:00Z";
// Sign-in texts of the tests' own, searched for in every log and output.
const char kFirstText[] = "first-sign-in-3c9f";
const char kThirdText[] = "third-sign-in-77ab";

struct Folder {
    fs::path path;
    Folder()
    {
        path = fs::temp_directory_path() / ("backend_server_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
};

std::string CallPath(const char* path)
{
    return tavix::backend::DefaultBackendPaths().callPrefix + path;
}

std::string ContentPath()
{
    return tavix::backend::DefaultBackendPaths().downloadPrefix + names::kContentName;
}

Fields SignIn(const std::string& name)
{
    return {{names::kFieldSession, ""},
            {names::kFieldSignIn1, kFirstText},
            {names::kFieldSignIn2, name},
            {names::kFieldSignIn3, kThirdText},
            {names::kFieldSignIn4, names::NewAccountKind}};
}

std::string SessionOf(const Answer& answer)
{
    const Json reply = Json::parse(answer.body, nullptr, false);
    if (!reply.is_object() || !reply[names::kReplyData].is_object())
        return {};
    return reply[names::kReplyData][Key(BackendRecord::UserAccountData, "session")].get<std::string>();
}

int64_t BalanceOf(const Answer& answer)
{
    return Json::parse(answer.body)[names::kReplyData][Key(BackendRecord::UserAccountData, "balance")].get<int64_t>();
}

std::vector<Json> LogLines(const std::string& text)
{
    std::vector<Json> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty() && line.front() == '{')
            lines.push_back(Json::parse(line));
    return lines;
}

TEST(BackendServer, AChangedBalanceOutlivesARestartAndAFreshDatabaseAnswersAsTheFirst)
{
    Folder folder;
    const std::vector<std::string> first = {"--database", folder / "a.sqlite", "--seed", SeedPath(), "--clock",
                                            kClockText};
    std::string session;
    std::string firstSignIn;
    {
        RunningBackend backend(first, folder / "out1.txt");
        const Answer signIn = PostForm(backend.Port(), CallPath(names::kPathSignIn), SignIn("Nadia"));
        firstSignIn = signIn.body;
        session = SessionOf(signIn);
        ASSERT_FALSE(session.empty()) << signIn.body;
        const Answer change = PostForm(backend.Port(), CallPath(names::kPathChangeBalance),
                                       {{names::kFieldSession, session}, {names::kFieldAmount, "4321"}});
        EXPECT_EQ(change.body, Success(4321));
        EXPECT_EQ(backend.Stop(), 0);
    }
    {
        // The same file without a seed goes on where it stopped.
        RunningBackend backend({"--database", folder / "a.sqlite", "--clock", kClockText}, folder / "out2.txt");
        const Answer again = PostForm(backend.Port(), CallPath(names::kPathSignInWithId),
                                      {{names::kFieldSession, session}, {names::kFieldSignIn4, "x"}});
        EXPECT_EQ(BalanceOf(again), 4321) << again.body;
        EXPECT_EQ(backend.Stop(), 0);
    }
    {
        RunningBackend backend({"--database", folder / "b.sqlite", "--seed", SeedPath(), "--clock", kClockText},
                               folder / "out3.txt");
        EXPECT_EQ(PostForm(backend.Port(), CallPath(names::kPathSignIn), SignIn("Nadia")).body, firstSignIn);
        EXPECT_EQ(backend.Stop(), 0);
    }
}

// A small client's script of the game's flow; each answer's status and body in order.
std::vector<std::string> PlayScript(int port)
{
    std::vector<std::string> answers;
    auto keep = [&answers](const Answer& answer) {
        answers.push_back(std::to_string(answer.status) + " " + answer.body);
        return answer;
    };
    keep(Get(port, tavix::backend::DefaultBackendPaths().probePath, true));
    const std::string session = SessionOf(keep(PostForm(port, CallPath(names::kPathSignIn), SignIn("Rhea"))));
    keep(PostForm(port, CallPath(names::kPathLoadProfile), {{names::kFieldSession, session}}));
    keep(PostForm(port, CallPath(names::kPathSaveProfile),
                  {{names::kFieldSession, session},
                   {names::kFieldProfileValue2, "3"},
                   {names::kStatLevel3, "1"},
                   {names::kStatLevel4, "2"},
                   {names::kFieldTimedItems, R"([{"name":"boost_guard","expiry":1803988800}])"},
                   {names::kFieldProfileEntries, "[]"}}));
    keep(PostForm(port, CallPath(names::kPathFetchUserEntry),
                  {{names::kFieldSession, session}, {names::kFieldEntryNumber, "2"}}));
    keep(PostForm(port, CallPath(names::kPathReportEntry),
                  {{names::kFieldSession, session},
                   {names::kFieldEntryId, "entry-1"},
                   {names::kFieldResults, R"(["lost"])"},
                   {names::kFieldReportNumber, "1"}}));
    keep(PostForm(port, CallPath(names::kPathFetchUserEntryB), {{names::kFieldSession, session}}));
    keep(PostForm(port, CallPath(names::kPathFetchC), {{names::kFieldSession, session}}));
    keep(Get(port, ContentPath()));
    return answers;
}

TEST(BackendServer, TwoFreshRunsOnOneSeedAndClockAnswerAndLogTheSameBytes)
{
    Folder folder;
    std::vector<std::string> answers[2];
    std::string logs[2];
    for (int run = 0; run < 2; ++run)
    {
        const std::string name = "run" + std::to_string(run);
        RunningBackend backend({"--database", folder / (name + ".sqlite").c_str(), "--seed", SeedPath(), "--clock",
                                kClockText, "--log", folder / (name + ".log").c_str()},
                               folder / (name + ".out").c_str());
        answers[run] = PlayScript(backend.Port());
        EXPECT_EQ(backend.Stop(), 0);
        logs[run] = ReadFileText(folder / (name + ".log").c_str());
    }
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(logs[0], logs[1]);
    ASSERT_EQ(LogLines(logs[0]).size(), answers[0].size());
    // The content download answers the seed's content document.
    EXPECT_EQ(answers[0].back(), "200 " + SeedJson()["content"].dump());
}

TEST(BackendServer, EachFaultKindReachesTheClientAndFirstNLeavesTheNextRequestAlone)
{
    Folder folder;
    const std::string probe = tavix::backend::DefaultBackendPaths().probePath;
    {
        std::ofstream faults(folder / "faults.txt");
        faults << "# one rule a line\n"
               << CallPath(names::kPathSignIn) << " first 1 status 500\n"
               << CallPath(names::kPathLoadProfile) << " first 1 error The profile is resting.\n"
               << CallPath(names::kPathFetchC) << " first 2 garbage\n"
               << CallPath(names::kPathFetchUserEntryB) << " first 1 cut\n"
               << CallPath(names::kPathFetchUserEntry) << " first 1 hold\n"
               << CallPath(names::kPathFetchUserA) << " first 1 slow 300\n"
               << CallPath(names::kPathFetchD) << " first 1 close\n"
               << probe << " first 1 status 204\n"
               << probe << " after 1 status 301\n";
    }
    RunningBackend backend({"--database", folder / "state.sqlite", "--seed", SeedPath(), "--clock", kClockText,
                            "--faults", folder / "faults.txt", "--log", folder / "log.jsonl"},
                           folder / "out.txt");
    const int port = backend.Port();

    const Answer refused = PostForm(port, CallPath(names::kPathSignIn), SignIn("Nadia"));
    EXPECT_TRUE(refused.answered);
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.body, "");
    // The refused sign-in made no account: the same name signs in now.
    const Answer signIn = PostForm(port, CallPath(names::kPathSignIn), SignIn("Nadia"));
    const std::string session = SessionOf(signIn);
    ASSERT_FALSE(session.empty()) << signIn.body;
    const Fields sessionOnly = {{names::kFieldSession, session}};

    struct Case {
        const char* what;
        std::string path;
        Fields fields;
        std::function<void(const Answer& faulted, const Answer& next, double faultedSeconds)> check;
    };
    const Case cases[] = {
        {"error", CallPath(names::kPathLoadProfile), sessionOnly,
         [](const Answer& faulted, const Answer& next, double) {
             EXPECT_EQ(faulted.body, Failure("The profile is resting."));
             EXPECT_EQ(Json::parse(next.body)[names::kReplyErrorFlag], false);
         }},
        {"garbage, twice under first 2", CallPath(names::kPathFetchC), sessionOnly,
         [](const Answer& faulted, const Answer& next, double) {
             EXPECT_EQ(faulted.status, 200);
             EXPECT_TRUE(Json::parse(faulted.body, nullptr, false).is_discarded()) << faulted.body;
             EXPECT_TRUE(Json::parse(next.body, nullptr, false).is_discarded()) << next.body;
         }},
        {"cut", CallPath(names::kPathFetchUserEntryB), sessionOnly,
         [](const Answer& faulted, const Answer& next, double) {
             // The standings do not change between the two: the cut body is the whole one's first half.
             EXPECT_EQ(faulted.status, 200);
             EXPECT_EQ(faulted.body, next.body.substr(0, next.body.size() / 2));
             EXPECT_EQ(Json::parse(next.body)[names::kReplyErrorFlag], false);
         }},
        {"slow", CallPath(names::kPathFetchUserA), sessionOnly,
         [](const Answer& faulted, const Answer& next, double seconds) {
             EXPECT_GE(seconds, 0.3);
             EXPECT_EQ(faulted.body, next.body);
             EXPECT_EQ(Json::parse(next.body)[names::kReplyErrorFlag], false);
         }},
        {"close", CallPath(names::kPathFetchD), sessionOnly,
         [](const Answer& faulted, const Answer& next, double) {
             EXPECT_FALSE(faulted.answered);
             EXPECT_EQ(Json::parse(next.body)[names::kReplyErrorFlag], false);
         }},
        {"hold", CallPath(names::kPathFetchUserEntry),
         {{names::kFieldSession, session}, {names::kFieldEntryNumber, "1"}},
         [](const Answer& faulted, const Answer& next, double seconds) {
             // No answer until the client gives up after its 0.5 s; the held entry was never made.
             EXPECT_FALSE(faulted.answered);
             EXPECT_GE(seconds, 0.5);
             EXPECT_EQ(Json::parse(next.body)[names::kReplyData][Key(BackendRecord::UserEntryData, "id")],
                       "entry-1");
         }},
    };
    for (const Case& c : cases)
    {
        const auto start = std::chrono::steady_clock::now();
        const Answer faulted = PostForm(port, c.path, c.fields, 0.5 + (std::string(c.what) == "slow" ? 1 : 0));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Answer next = PostForm(port, c.path, c.fields);
        SCOPED_TRACE(c.what);
        c.check(faulted, next, seconds);
    }
    const Answer noContent = Get(port, probe, true);
    const Answer moved = Get(port, probe, true);
    EXPECT_EQ(noContent.status, 204);
    EXPECT_EQ(moved.status, 301);
    EXPECT_EQ(backend.Stop(), 0);

    // The log names the fault of each faulted request, and none on the others.
    std::vector<std::pair<std::string, std::string>> logged;
    for (const Json& line : LogLines(ReadFileText(folder / "log.jsonl")))
        if (!line["fault"].is_null())
            logged.emplace_back(line["path"].get<std::string>(), line["fault"].get<std::string>());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {CallPath(names::kPathSignIn), "first 1 status 500"},
        {CallPath(names::kPathLoadProfile), "first 1 error The profile is resting."},
        {CallPath(names::kPathFetchC), "first 2 garbage"},
        {CallPath(names::kPathFetchC), "first 2 garbage"},
        {CallPath(names::kPathFetchUserEntryB), "first 1 cut"},
        {CallPath(names::kPathFetchUserA), "first 1 slow 300"},
        {CallPath(names::kPathFetchD), "first 1 close"},
        {CallPath(names::kPathFetchUserEntry), "first 1 hold"},
        {probe, "first 1 status 204"},
        {probe, "after 1 status 301"},
    };
    EXPECT_EQ(logged, expected);
}

// The data fault: a success whose data is the rule's JSON value instead of the call's answer (the call is not made),
// logged with the rule; a line whose value is no JSON is refused.
TEST(BackendServer, ADataFaultAnswersItsValueAsASuccessInsteadOfTheCall)
{
    Folder folder;
    std::ofstream(folder / "faults.txt") << CallPath(names::kPathFetchC) << " first 1 data {\"k\": [1, \"two\"]}\n"
                                         << CallPath(names::kPathSignIn) << " first 1 data 5\n";
    RunningBackend backend({"--database", folder / "state.sqlite", "--seed", SeedPath(), "--clock", kClockText,
                            "--faults", folder / "faults.txt", "--log", folder / "log.jsonl"},
                           folder / "out.txt");
    const int port = backend.Port();
    // The faulted sign-in made no account: the next one is the first, with the seed's roster before it.
    EXPECT_EQ(PostForm(port, CallPath(names::kPathSignIn), SignIn("Nadia")).body, Success(5));
    const std::string session = SessionOf(PostForm(port, CallPath(names::kPathSignIn), SignIn("Nadia")));
    ASSERT_FALSE(session.empty());
    const Fields sessionOnly = {{names::kFieldSession, session}};
    const Answer faulted = PostForm(port, CallPath(names::kPathFetchC), sessionOnly);
    EXPECT_EQ(faulted.status, 200);
    EXPECT_EQ(faulted.body, Success(Json{{"k", Json::array({1, "two"})}}));
    const Answer next = PostForm(port, CallPath(names::kPathFetchC), sessionOnly);
    EXPECT_EQ(Json::parse(next.body)[names::kReplyErrorFlag], false) << next.body;
    EXPECT_NE(next.body, faulted.body);
    EXPECT_EQ(backend.Stop(), 0);
    std::vector<std::string> logged;
    for (const Json& line : LogLines(ReadFileText(folder / "log.jsonl")))
        if (!line["fault"].is_null())
            logged.push_back(line["fault"].get<std::string>());
    EXPECT_EQ(logged, (std::vector<std::string>{"first 1 data 5", "first 1 data {\"k\": [1, \"two\"]}"}));

    for (const char* line : {"/api/x all data", "/api/x all data {\"k\":"})
    {
        std::vector<tavix::backend::FaultRule> rules;
        std::string error;
        EXPECT_FALSE(tavix::backend::ReadFaults(line, rules, error)) << line;
        EXPECT_NE(error.find("'data' takes a JSON value"), std::string::npos) << error;
    }
}

TEST(BackendServer, AHeldAndASlowRequestEndWhenTheServerStops)
{
    Folder folder;
    std::ofstream(folder / "faults.txt") << CallPath(names::kPathFetchC) << " all hold\n"
                                         << CallPath(names::kPathEmptyA) << " all slow 60000\n";
    for (const char* path : {names::kPathFetchC, names::kPathEmptyA})
    {
        SCOPED_TRACE(path);
        RunningBackend backend({"--database", folder / "state.sqlite", "--seed", SeedPath(), "--clock", kClockText,
                                "--faults", folder / "faults.txt"},
                               folder / "out.txt");
        Answer answer;
        std::thread client([&answer, &backend, path] { answer = PostForm(backend.Port(), CallPath(path), {}, 30); });
        // Time for the request to reach the server's one worker.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(backend.Stop(), 0);
        client.join();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
        // A held request gets no answer; a slow one is answered at once when the server stops.
        if (std::string_view(path) == names::kPathFetchC)
        {
            EXPECT_FALSE(answer.answered);
        }
        else
        {
            EXPECT_EQ(answer.body, Success(nullptr));
        }
    }
}

TEST(BackendServer, AStopAsSoonAsItListensEndsTheServer)
{
    // The signal then reaches the server while its worker may not have begun to accept: each round must still end
    // with status 0 at once. The rounds after the first go on with its database, so none waits for a seed's fill.
    Folder folder;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        RunningBackend backend({"--database", folder / "state.sqlite", "--seed", SeedPath(), "--clock", kClockText},
                               folder / "out.txt");
        ASSERT_EQ(backend.StopWithin(10.0), 0) << "-2: still running 10 s after SIGTERM";
    }
}

TEST(BackendServer, TheLogListsFieldsInTheOrderSentAndHoldsNoSecret)
{
    Folder folder;
    const std::string name = "Nadia-secret-name-51e0";
    std::string session;
    std::string output;
    {
        RunningBackend backend({"--database", folder / "state.sqlite", "--seed", SeedPath(), "--clock", kClockText,
                                "--log", folder / "log.jsonl"},
                               folder / "out.txt");
        session = SessionOf(PostForm(backend.Port(), CallPath(names::kPathSignIn), SignIn(name)));
        ASSERT_EQ(session.size(), 32u);
        // Fields in an order of the test's own, not the table's.
        PostForm(backend.Port(), CallPath(names::kPathSaveProfile),
                 {{names::kStatLevel4, "2"}, {names::kFieldSession, session}, {names::kFieldProfileValue2, "7"}});
        PostForm(backend.Port(), CallPath(names::kPathSignInWithId),
                 {{names::kFieldSession, session}, {names::kFieldSignIn4, kThirdText}});
        EXPECT_EQ(backend.Stop(), 0);
        output = backend.Output();
    }
    const std::string log = ReadFileText(folder / "log.jsonl");
    const std::vector<Json> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["fields"], Json::array({names::kFieldSession, names::kFieldSignIn1, names::kFieldSignIn2,
                                               names::kFieldSignIn3, names::kFieldSignIn4}));
    EXPECT_EQ(lines[1]["fields"], Json::array({names::kStatLevel4, names::kFieldSession, names::kFieldProfileValue2}));
    EXPECT_EQ(lines[1]["values"][names::kStatLevel4], "2");
    EXPECT_EQ(lines[1]["values"][names::kFieldSession], "<secret, 32 bytes>");
    EXPECT_EQ(lines[0]["values"][names::kFieldSignIn2], "<secret, " + std::to_string(name.size()) + " bytes>");
    EXPECT_EQ(lines[0]["time"], kClockText);
    EXPECT_EQ(lines[0]["status"], 200);
    for (const std::string& secret : {session, name, std::string(kFirstText), std::string(kThirdText)})
    {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(output.find(secret), std::string::npos) << secret;
    }
}

TEST(BackendServer, BadRequestsAreAnsweredAndTheServerGoesOn)
{
    Folder folder;
    RunningBackend backend({"--database", folder / "state.sqlite", "--seed", SeedPath(), "--clock", kClockText,
                            "--log", folder / "log.jsonl"},
                           folder / "out.txt");
    const int port = backend.Port();
    const std::string textA = CallPath(names::kPathTextA);
    std::string manyFields;
    for (int i = 0; i < 10000; ++i)
        manyFields += (i ? "&f" : "f") + std::to_string(i) + "=1";
    const std::string bigField = std::string(names::kFieldTextA) + "=" + std::string(2 * 1024 * 1024, 'x');
    const std::string bigSession = std::string(names::kFieldSession) + "=" + std::string(1024 * 1024, 's');
    const std::string nulName = EncodeForm(SignIn(std::string("Nul\0Name", 8)));
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        int status;
        std::string reply;  // empty: not compared
    };
    const Case cases[] = {
        {"a bad percent escape", textA, "text_a=%zz", 400, ""},
        {"an escape cut at the end", textA, "text_a=ab%4", 400, ""},
        {"a 2 MB field", textA, bigField, 200, Success(nullptr)},
        {"10,000 fields", textA, manyFields, 400, ""},
        {"a session of 1 MB", CallPath(names::kPathLoadProfile), bigSession, 200,
         Failure(tavix::backend::kMsgUnknownSession)},
        {"NUL bytes in a name", CallPath(names::kPathSignIn), nulName, 200, ""},
        {"an unknown path", "/api/no/such/path", "a=1", 404, ""},
        {"a name sent twice", textA, "text_a=1&text_a=2", 400, ""},
        {"a body over 16 MB", textA, std::string(17 * 1024 * 1024, 'a'), 413, ""},
    };
    for (const Case& c : cases)
    {
        const Answer answer = Post(port, c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.what;
        if (!c.reply.empty())
        {
            EXPECT_EQ(answer.body, c.reply) << c.what;
        }
    }
    // The NUL name was kept whole: signing in with it again finds it taken.
    EXPECT_EQ(Post(port, CallPath(names::kPathSignIn), nulName).body, Failure(names::NameTakenError));
    EXPECT_EQ(Get(port, CallPath(names::kPathSignIn)).status, 405);
    EXPECT_EQ(Get(port, "/no/such/page").status, 404);
    EXPECT_EQ(Get(port, tavix::backend::DefaultBackendPaths().probePath).status, 200);
    EXPECT_EQ(backend.Stop(), 0);
    const std::vector<Json> lines = LogLines(ReadFileText(folder / "log.jsonl"));
    ASSERT_EQ(lines.size(), std::size(cases) + 4);
    EXPECT_EQ(lines[6]["path"], "/api/no/such/path");
    EXPECT_EQ(lines[6]["status"], 404);
    EXPECT_EQ(lines[3]["fields"].size(), tavix::backend::kMaxFormFields);
}

TEST(BackendServer, RefusedStartsNameTheFileAndTheLineAndEndWithStatus2)
{
    Folder folder;
    auto write = [&folder](const char* name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    };
    Json lacking = SeedJson();
    lacking["roster"][1]["account"][Key(BackendRecord::UserAccountData, "profile")].erase(
        Key(BackendRecord::PlayerProfileData, "level3"));
    const std::string notJson = write("not-json.json", "{\n  \"rivals\": 2,\n  oops\n}\n");
    const std::string lackingSeed = write("lacking.json", lacking.dump());
    Json twice = SeedJson();
    twice["roster"].push_back(twice["roster"][0]);
    const std::string twiceSeed = write("twice.json", twice.dump());
    const std::string badFaults =
        write("faults.txt",
              "# fine\n" + CallPath(names::kPathSignIn) + " first 1 status 500\n/api/x sometimes close\n");
    const std::string notDatabase = write("not.sqlite", std::string(4096, 'n'));
    const std::string noTexts = write("settings.json", "{\"backend.base_url\": \"https://x.invalid/\"}");
    const std::string fresh = folder / "fresh.sqlite";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> named;  // each in the output
    };
    const Case cases[] = {
        {"a seed that is no JSON", {"--port", "0", "--database", fresh, "--seed", notJson}, {notJson, "line 3"}},
        {"a seed whose record lacks a field", {"--port", "0", "--database", fresh, "--seed", lackingSeed},
         {lackingSeed, "roster[1].account.profile.level3 is missing"}},
        {"a seed naming a player twice", {"--port", "0", "--database", fresh, "--seed", twiceSeed},
         {twiceSeed, "roster[3].account has the name of an earlier one"}},
        {"a fault file with a bad line",
         {"--port", "0", "--database", fresh, "--seed", SeedPath(), "--faults", badFaults},
         {badFaults, "line 3"}},
        {"a database that is no SQLite file", {"--port", "0", "--database", notDatabase, "--seed", SeedPath()},
         {notDatabase, "not a database"}},
        {"settings without the sign-in texts",
         {"--port", "0", "--database", fresh, "--seed", SeedPath(), "--settings", noTexts},
         {noTexts, names::kSignInText1}},
        {"a new database without a seed", {"--port", "0", "--database", fresh}, {fresh, "--seed"}},
        {"a bad clock", {"--port", "0", "--database", fresh, "--clock", "2027-02-30T00:00:00Z"}, {"--clock"}},
        {"no port", {"--database", fresh}, {"--port"}},
    };
    for (const Case& c : cases)
    {
        const auto [status, output] = RunToEnd(c.arguments, folder.path / "out.txt");
        EXPECT_EQ(status, 2) << c.what << ": " << output;
        for (const std::string& text : c.named)
            EXPECT_NE(output.find(text), std::string::npos) << c.what << ": " << output;
        EXPECT_EQ(output.find("listening on"), std::string::npos) << c.what;
    }
}

// A request with headers of the test's own; the answer with its Set-Cookie lines.
struct HeaderAnswer {
    int status = 0;
    std::string body;
    std::vector<std::string> setCookies;
};

HeaderAnswer Send(int port, const std::string& method, const std::string& path, const httplib::Headers& headers,
                  const std::string& body = {}, const char* type = "application/x-www-form-urlencoded")
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const httplib::Result result =
        method == "GET" ? client.Get(path.c_str(), headers) : client.Post(path.c_str(), headers, body, type);
    if (!result)
        return {};
    HeaderAnswer answer{result->status, result->body, {}};
    for (const auto& [name, value] : result->headers)
        if (name == "Set-Cookie")
            answer.setCookies.push_back(value);
    return answer;
}

std::string SettingsPath()
{
    return std::string(TAVIX_BACKEND_TEST_DATA) + "/../../../../content/settings/development.json";
}

TEST(BackendServer, ThePublishersRequestsLogCookieNamesTheApiCookiesFormAndNoSecret)
{
    Folder folder;
    const Json seed = SeedJson()["publisher"];
    const std::string game = std::to_string(seed["game_id"].get<int64_t>());
    const std::string check = std::string(pelk::kGameResourcePath) + game + "?path=%2Fplay_mobile.json";
    const Json& user = seed["users"][0];
    const std::string password = user["password"].get<std::string>();
    const std::string apiCookie = std::string(pelk::kApiCookie) + "=api:1.3.0.0:" + game + ":ios:17.2:pw";
    const std::string authorization = "Basic c3RhZ2luZy11c2VyOmhpZGRlbi03NzE=";
    const std::string writeKey = "write-key-6b1d";
    const std::string eventValue = "event-value-secret-904";
    std::ofstream(folder / "faults.txt") << std::string(pelk::kGameResourcePath) + game + " first 1 ended\n";
    std::string output;
    std::string session;
    {
        RunningBackend backend({"--database", folder / "state.sqlite", "--seed", SeedPath(), "--clock",
                                "2030-01-01T00:00:00Z", "--settings", SettingsPath(), "--faults",
                                folder / "faults.txt", "--log", folder / "log.jsonl"},
                               folder / "out.txt");
        const int port = backend.Port();
        // The fault ends the first check's session whatever the request sends.
        EXPECT_EQ(Send(port, "GET", check, {}).body, R"({"success":false,"error":"session"})");
        const HeaderAnswer login =
            Send(port, "POST", std::string(tavix::backend::kPortalLoginPath),
                 {{"Cookie", apiCookie}},
                 EncodeForm({{"username", user["username"].get<std::string>()}, {"password", password}}));
        ASSERT_EQ(login.status, 200) << login.body;
        ASSERT_EQ(login.setCookies.size(), 3u);
        session = login.setCookies[0].substr(std::string(pelk::kPortalSessionCookie).size() + 1, 32);
        const std::string cookies = std::string(pelk::kPortalSessionCookie) + "=" + session + "; " + apiCookie;
        const HeaderAnswer checked =
            Send(port, "GET", check, {{"Cookie", cookies}, {"Authorization", authorization}});
        EXPECT_EQ(Json::parse(checked.body)["user_info"]["id"], user["id"]);
        Send(port, "GET", check, {{"Cookie", std::string(pelk::kApiCookie) + "=api:1.3.0.0:" + game + ":android:1:"}});
        const Json batch = {{"project_id", "project-3"}, {"collection", "fights"},
                            {"events", Json::array({Json{{"won", eventValue}, {"length", 41}}})}};
        const std::string upload = tavix::backend::PathOfAddress(pelk::kEventsUploadAddress);
        EXPECT_EQ(Send(port, "POST", upload, {{pelk::kEventsWriteKeyHeader, writeKey}}, batch.dump(),
                       "application/json").status,
                  200);
        EXPECT_EQ(Send(port, "POST", upload, {{pelk::kEventsWriteKeyHeader, writeKey}}, "won=" + eventValue,
                       "application/json").status,
                  400);
        // Headers and bodies of hostile sizes are answered, and the server goes on.
        std::string thousand;
        for (int i = 0; i < 1000; ++i)
            thousand += (i ? "; c" : "c") + std::to_string(i) + "=v";
        const HeaderAnswer many = Send(port, "GET", check, {{"Cookie", thousand}});
        EXPECT_NE(many.status, 0);
        Send(port, "GET", check, {{"Cookie", "big=" + std::string(1024 * 1024, 'c')}});
        Send(port, "POST", upload, {{pelk::kEventsWriteKeyHeader, writeKey}}, std::string(16 * 1024 * 1024, '{'),
             "application/json");
        // An event nested millions of levels deep is refused unread rather than taking the stack.
        const size_t depth = 5 * 1024 * 1024;
        const HeaderAnswer deep =
            Send(port, "POST", upload, {{pelk::kEventsWriteKeyHeader, writeKey}},
                 R"({"project_id":"p","collection":"c","events":[{"a":)" + std::string(depth, '[') +
                     std::string(depth, ']') + "}]}",
                 "application/json");
        EXPECT_EQ(deep.status, 400);
        // The social login's token check is no path of the stand-in; its token stays out of the log.
        EXPECT_EQ(Send(port, "GET", "/v2.4/me?access_token=social-token-9", {}).status, 404);
        EXPECT_EQ(Get(port, tavix::backend::DefaultBackendPaths().probePath).status, 200);
        EXPECT_EQ(backend.Stop(), 0);
        output = backend.Output();
    }
    const std::string log = ReadFileText(folder / "log.jsonl");
    const std::vector<Json> lines = LogLines(log);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0]["fault"], "first 1 ended");
    EXPECT_EQ(lines[1]["values"]["password"], "<secret, " + std::to_string(password.size()) + " bytes>");
    EXPECT_EQ(lines[1]["values"]["username"],
              "<secret, " + std::to_string(user["username"].get<std::string>().size()) + " bytes>");
    EXPECT_EQ(lines[1]["api_cookie"], "well formed");
    EXPECT_EQ(lines[2]["cookies"], Json::array({pelk::kPortalSessionCookie, pelk::kApiCookie}));
    EXPECT_EQ(lines[2]["api_cookie"], "well formed");
    EXPECT_EQ(lines[2]["authorization"], true);
    EXPECT_EQ(lines[3]["api_cookie"], "malformed");
    const auto tokenCheck = std::find_if(lines.begin(), lines.end(), [](const Json& line) { return line["path"] == "/v2.4/me"; });
    ASSERT_NE(tokenCheck, lines.end());
    EXPECT_EQ((*tokenCheck)["values"]["access_token"], "<secret, 14 bytes>");
    EXPECT_EQ(log.find("social-token-9"), std::string::npos);
    EXPECT_EQ(lines[3]["authorization"], false);
    EXPECT_EQ(lines[0]["api_cookie"], "absent");
    EXPECT_EQ(lines[4]["collection"], "fights");
    EXPECT_EQ(lines[4]["event_properties"], Json::array({Json::array({"won", "length"})}));
    EXPECT_EQ(lines[4]["fields"], Json::array());
    EXPECT_EQ(lines[5]["status"], 400);
    EXPECT_EQ(lines[5]["batch"], "no JSON");
    EXPECT_EQ(lines[6]["cookies"].size(), 1000u);
    EXPECT_EQ(lines.back()["path"], tavix::backend::DefaultBackendPaths().probePath);
    for (const std::string& secret : {password, session, authorization, writeKey, eventValue})
    {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(output.find(secret), std::string::npos) << secret;
    }

    // dump: the stored event and the users with their hashes marked; a table of no such name is refused.
    const auto [status, events] = RunToEnd({"dump", folder / "state.sqlite", "analytics_events"}, folder.path / "d");
    EXPECT_EQ(status, 0) << events;
    EXPECT_EQ(Json::parse(events),
              Json::array({Json{{"id", 1}, {"project", "project-3"}, {"collection", "fights"},
                                {"event", Json{{"won", eventValue}, {"length", 41}}.dump()},
                                {"stamp", (60 * 365 + 15) * 86400LL}}}));
    const auto [usersStatus, users] = RunToEnd({"dump", folder / "state.sqlite", "publisher_users"}, folder.path / "d");
    EXPECT_EQ(usersStatus, 0);
    const Json usersRows = Json::parse(users);
    ASSERT_EQ(usersRows.size(), seed["users"].size());
    EXPECT_EQ(usersRows[0], (Json{{"id", user["id"]}, {"username", user["username"]},
                                  {"password_salt", "<secret, 16 bytes>"}, {"password_hash", "<secret, 32 bytes>"}}));
    EXPECT_EQ(users.find(password), std::string::npos);
    const auto [badStatus, bad] = RunToEnd({"dump", folder / "state.sqlite", "accounts; DROP TABLE accounts"},
                                           folder.path / "d");
    EXPECT_EQ(badStatus, 2) << bad;
    EXPECT_NE(bad.find("no table"), std::string::npos) << bad;
    EXPECT_EQ(RunToEnd({"dump", folder / "none.sqlite", "accounts"}, folder.path / "d").first, 2);
    EXPECT_FALSE(fs::exists(folder / "none.sqlite"));
}

} // namespace
