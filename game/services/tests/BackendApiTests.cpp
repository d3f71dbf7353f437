// The backend client against a recording transport: every row of the call table, the session's sources, the
// transport's installation, and how each kind of reply reaches the caller's callback.
#include "game/services/BackendApi.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace backend_api_tests {

namespace names = game::names;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Drives the static BackendApi against a transport that only records, so no request leaves the
// process. A call appends a Sent and parks its completion in the transport; the test then
// completes it with a code and a text, and the client's reply reaches a callback that notes what
// it was given. The notes live in function-local statics and BackendApi keeps its transport and
// session from one test to the next, so the fixture resets both around each test.
struct Sent {
    std::string path;
    Fields fields;
};

// Shared by all RecordingTransports, so the list runs on when a test swaps transports, while the
// pending list belongs to one transport.
std::vector<Sent>& SentCalls()
{
    static std::vector<Sent> sent;
    return sent;
}

// std::string has no null, so a null gets a visible text of its own; tests rely on it to tell a
// null session from an empty one.
std::string Utf8OrNull(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : "<null>";
}

// Records every call and keeps its completion for the test to call.
struct RecordingTransport : ravlex::Object, game::BackendTransport {
    // One completion per call in sending order. Entries stay after they are completed, so an index
    // keeps its meaning through a whole test.
    ravlex::List<game::TransportCallback*>* m_pending = nullptr;

    RecordingTransport() : m_pending(ravlex::New<ravlex::List<game::TransportCallback*>>()) {}
    RAVLEX_STAMP_CONSTRUCTOR(RecordingTransport, ravlex::Object)

    ravlex::Object* Send(ravlex::String* path, game::BackendFields* fields, game::TransportCallback* done) override
    {
        // Copied to std::string at once and in the fields' own iteration order, so the record can
        // be compared for order and does not change if the client touches its objects later.
        Sent sent{ravlex::StringToUtf8(path), {}};
        for (auto pair : *fields)
            sent.fields.emplace_back(ravlex::StringToUtf8(pair.key), Utf8OrNull(pair.value));
        SentCalls().push_back(sent);
        // Kept and not invoked, so no reply arrives before the send has returned; the test picks
        // the moment and the order.
        m_pending->Add(done);
        return this;
    }

    // Invokes the completion directly, so the callback's effects can be checked on the next line
    // of the test. A null text goes on as null, not as an empty text, which the "no text at all"
    // case needs.
    void Complete(int32_t index, int32_t code, const char* text)
    {
        m_pending->get_Item(index)->Invoke(code, text != nullptr ? ravlex::StringNew(text) : nullptr);
    }
};

} // namespace backend_api_tests

RAVLEX_DECLARE_CLASS(backend_api_tests::RecordingTransport)

RAVLEX_DEFINE_CLASS(backend_api_tests::RecordingTransport, "Assembly-CSharp.dll", "TavixGameTests", "RecordingTransport")
{
    b.Interface<game::BackendTransport>();
    RAVLEX_FIELDS(m_pending);
}

namespace backend_api_tests {

using game::BackendApi;
using ravlex_test::RaisedBy;

std::vector<std::string>& Logged()
{
    static std::vector<std::string> logged;
    return logged;
}

// Takes the place of the engine's log call. The level is written before the message: level 0 with
// "x" is kept as "0 x", which is why the expected lines begin with "0 ".
void CaptureLog(int32_t level, ravlex::String* message, ravlex::Object*)
{
    Logged().push_back(std::to_string(level) + " " + Utf8OrNull(message));
}

// raw holds the reply's text when Listener fills it; the sign-in test puts the session it reads
// inside the callback there instead.
struct Heard {
    int32_t tag;
    int32_t status;
    std::string raw;
};

std::vector<Heard>& HeardReplies()
{
    static std::vector<Heard> heard;
    return heard;
}

// A callback that records its tag, the status and the reply's text.
game::BackendCallback* Listener(int32_t tag)
{
    // The callback runs after this function has returned, so the tag is captured by value; it
    // tells several pending calls apart.
    return game::BackendCallback::Bind([tag](int32_t status, game::BackendReply* reply) {
        HeardReplies().push_back({tag, status, Utf8OrNull(reply->m_raw)});
    });
}

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

class BackendApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registration is needed once per process, so a static initializer makes it when the
        // first test is set up.
        static const bool registered = [] {
            ravlex::RegisterInternalCall<void(int32_t, ravlex::String*, ravlex::Object*)>(
                "TavixEngine.Debug::Internal_Log(System.Int32,System.String,TavixEngine.Object)", &CaptureLog);
            return true;
        }();
        (void)registered;
        // The order matters: installing null also sets the session to the empty text, so the
        // session can be made null only afterwards. Tests therefore begin with no transport and a
        // null session.
        BackendApi::InstallTransport(nullptr);
        BackendApi::SetSession(nullptr);
        SentCalls().clear();
        HeardReplies().clear();
        Logged().clear();
    }
    // Runs after a fatal assertion too, so a failed test leaves no transport behind to make a
    // later install be refused.
    void TearDown() override { BackendApi::InstallTransport(nullptr); }

    RecordingTransport* Install()
    {
        // Installing resets the session to the empty text, so a test that wants a stored session
        // must set it after this call. With a transport already installed the next line raises.
        transport = ravlex::New<RecordingTransport>();
        BackendApi::InstallTransport(transport);
        return transport;
    }

    RecordingTransport* transport = nullptr;
};

// A row fixes all the arguments but the callback, so the same table serves the test with a
// transport and the one without.
struct CallRow {
    const char* call;
    std::function<void(game::BackendCallback*)> send;
    const char* path;
    Fields fields; // the session field included, as the row sends it
};

// Two different texts, so a call that takes its session from the wrong source fails the field
// comparison.
const char* const kStored = "stored-session";
const char* const kArgument = "argument-session";

game::PlayerProfileData* SavedProfile()
{
    // The numbers differ from one another, so a field filled from the wrong member is caught.
    // level1, value5 and value8 are set although the SaveProfile row expects none of them, which
    // shows that they are not sent.
    auto* profile = ravlex::New<game::PlayerProfileData>();
    profile->level1 = 1;
    profile->level2 = 22;
    profile->level3 = 333;
    profile->level4 = 5000000000; // beyond 32 bits
    profile->value5 = 5;
    profile->value8 = 8;
    auto* item = ravlex::New<game::NameEntryData>();
    item->name = Text("cape");
    item->expiry = 90000;
    profile->timedItems->Add(item);
    // Only two members are set; the others give the zeros and the empty values list in the
    // expected JSON.
    auto* entry = ravlex::New<game::ProfileEntryData>();
    entry->tag = 4;
    entry->valueB = -2;
    profile->entries->Add(entry);
    return profile;
}

std::vector<CallRow> CallTable()
{
    using F = game::BackendCallback*;
    // A row with the stored text expects the session set through SetSession, a row with the
    // argument text the one passed in the call. Rows without a session field belong to calls that
    // send none.
    const std::string stored = kStored;
    const std::string argument = kArgument;
    const std::string session = names::kFieldSession;
    // The ReportEntry row captures this pointer and expects its three texts as one JSON array. The
    // 3 passed beside it is a separate argument, sent as given.
    auto* results = ravlex::New<ravlex::List<ravlex::String*>>();
    results->Add(Text("a"));
    results->Add(Text("b"));
    results->Add(Text("c"));
    // The numbers cover a negative value, the 32-bit maximum 2147483647 and values such as
    // 6000000000 that need 64 bits; each is expected as plain decimal text. Fields are listed in
    // sending order, because the comparison is between vectors.
    return {
        {"SendSessionA", [](F f) { BackendApi::SendSessionA(Text(kArgument), f); }, names::kPathSessionA,
         {{session, argument}}},
        {"SendSessionNumberA", [](F f) { BackendApi::SendSessionNumberA(Text(kArgument), -17, f); },
         names::kPathSessionNumberA, {{session, argument}, {names::kFieldNumberA, "-17"}}},
        {"SendSessionB", [](F f) { BackendApi::SendSessionB(Text(kArgument), f); }, names::kPathSessionB,
         {{session, argument}}},
        {"SendSessionNumberB", [](F f) { BackendApi::SendSessionNumberB(Text(kArgument), 2147483647, f); },
         names::kPathSessionNumberB, {{session, argument}, {names::kFieldNumberB, "2147483647"}}},
        {"SendSessionNumberC", [](F f) { BackendApi::SendSessionNumberC(Text(kArgument), 31, f); },
         names::kPathSessionNumberC, {{session, argument}, {names::kFieldNumberB, "31"}}},
        {"SendSessionNumberD", [](F f) { BackendApi::SendSessionNumberD(Text(kArgument), 4, f); },
         names::kPathSessionNumberD, {{session, argument}, {names::kStatCount, "4"}}},
        {"SendEmptyA", [](F f) { BackendApi::SendEmptyA(f); }, names::kPathEmptyA, {}},
        {"SendEmptyB", [](F f) { BackendApi::SendEmptyB(f); }, names::kPathEmptyB, {}},
        {"SendStoredSessionA", [](F f) { BackendApi::SendStoredSessionA(f); }, names::kPathStoredSessionA,
         {{session, stored}}},
        {"SendStoredSessionB", [](F f) { BackendApi::SendStoredSessionB(f); }, names::kPathStoredSessionB,
         {{session, stored}}},
        {"SendTextA", [](F f) { BackendApi::SendTextA(Text("ta"), f); }, names::kPathTextA,
         {{names::kFieldTextA, "ta"}}},
        {"SignInWithSession",
         [](F f) { BackendApi::SignInWithSession(Text(kArgument), Text("one"), Text("two"), Text("three"),
                                                 Text("four"), f); },
         names::kPathSignIn,
         {{session, argument}, {names::kFieldSignIn1, "one"}, {names::kFieldSignIn2, "two"},
          {names::kFieldSignIn3, "three"}, {names::kFieldSignIn4, "four"}}},
        {"SignIn", [](F f) { BackendApi::SignIn(Text("1st"), Text("2nd"), Text("3rd"), Text("4th"), f); },
         names::kPathSignIn,
         {{session, ""}, {names::kFieldSignIn1, "1st"}, {names::kFieldSignIn2, "2nd"},
          {names::kFieldSignIn3, "3rd"}, {names::kFieldSignIn4, "4th"}}},
        {"SignInWithId", [](F f) { BackendApi::SignInWithId(Text(kArgument), Text("id-text"), f); },
         names::kPathSignInWithId, {{session, argument}, {names::kFieldSignIn4, "id-text"}}},
        {"LoadProfile", [](F f) { BackendApi::LoadProfile(f); }, names::kPathLoadProfile, {{session, stored}}},
        // Only the second to fourth numbers and the two lists: the first and the fifth to eighth stay home.
        {"SaveProfile", [](F f) { BackendApi::SaveProfile(SavedProfile(), f); }, names::kPathSaveProfile,
         {{session, stored},
          {names::kFieldProfileValue2, "22"},
          {names::kStatLevel3, "333"},
          {names::kStatLevel4, "5000000000"},
          {names::kFieldTimedItems, "[{\"name\":\"cape\",\"expiry\":90000}]"},
          {names::kFieldProfileEntries,
           "[{\"tag\":4,\"value_a\":0,\"value_b\":-2,\"value_c\":0,\"values\":[]}]"}}},
        {"FetchB", [](F f) { BackendApi::FetchB(f); }, names::kPathFetchB, {{session, stored}}},
        {"FetchUserEntryB", [](F f) { BackendApi::FetchUserEntryB(f); }, names::kPathFetchUserEntryB,
         {{session, stored}}},
        {"FetchBWithText", [](F f) { BackendApi::FetchBWithText(Text("Fe"), f); }, names::kPathFetchB,
         {{session, stored}, {names::kFieldTextB, "Fe"}}},
        {"FetchC", [](F f) { BackendApi::FetchC(f); }, names::kPathFetchC, {{session, stored}}},
        {"FetchUserEntry", [](F f) { BackendApi::FetchUserEntry(12, f); }, names::kPathFetchUserEntry,
         {{session, stored}, {names::kFieldEntryNumber, "12"}}},
        {"SendTextC", [](F f) { BackendApi::SendTextC(Text("tc"), f); }, names::kPathSendTextC,
         {{session, stored}, {names::kFieldTextC, "tc"}}},
        {"ReportEntry", [results](F f) { BackendApi::ReportEntry(Text("entry-9"), results, 3, f); },
         names::kPathReportEntry,
         {{session, stored},
          {names::kFieldEntryId, "entry-9"},
          {names::kFieldResults, "[\"a\",\"b\",\"c\"]"},
          {names::kFieldReportNumber, "3"}}},
        {"ChangeBalance", [](F f) { BackendApi::ChangeBalance(-250, f); }, names::kPathChangeBalance,
         {{session, stored}, {names::kFieldAmount, "-250"}}},
        {"SendNumberG", [](F f) { BackendApi::SendNumberG(2, f); }, names::kPathSendNumberG,
         {{session, stored}, {names::kPrefRank, "2"}}},
        {"FetchD", [](F f) { BackendApi::FetchD(f); }, names::kPathFetchD, {{session, stored}}},
        {"FetchUserA", [](F f) { BackendApi::FetchUserA(f); }, names::kPathFetchUserA, {{session, stored}}},
        {"FetchUserB", [](F f) { BackendApi::FetchUserB(f); }, names::kPathFetchUserB, {{session, stored}}},
        {"SendNumberH", [](F f) { BackendApi::SendNumberH(8, f); }, names::kPathSendNumberH,
         {{session, stored}, {names::kFieldNumberH, "8"}}},
        {"SendLongA", [](F f) { BackendApi::SendLongA(6000000000, f); }, names::kPathSendLongA,
         {{names::kFieldLongA, "6000000000"}}},
        {"SendLongB", [](F f) { BackendApi::SendLongB(-9000000000, f); }, names::kPathSendLongB,
         {{names::kFieldLongA, "-9000000000"}}},
        {"SendSignInText", [](F f) { BackendApi::SendSignInText(Text("s4"), f); }, names::kPathSendSignInText,
         {{session, stored}, {names::kFieldSignIn4, "s4"}}},
        {"SendTextD", [](F f) { BackendApi::SendTextD(Text("td"), f); }, names::kPathSendTextD,
         {{session, stored}, {names::kValueArgName, "td"}}},
        {"FetchUserC", [](F f) { BackendApi::FetchUserC(f); }, names::kPathFetchUserC, {{session, stored}}},
        {"FetchUserEntryByText", [](F f) { BackendApi::FetchUserEntryByText(Text("te"), f); },
         names::kPathFetchUserEntryByText, {{session, stored}, {names::kFieldTextE, "te"}}},
    };
}

TEST_F(BackendApiTest, EveryRowSendsItsPathAndExactlyItsFieldsInOrder)
{
    Install();
    // Set after Install, which would have reset it; in the other order the stored rows would send
    // an empty session.
    BackendApi::SetSession(Text(kStored));
    const std::vector<CallRow> rows = CallTable();
    size_t namedCalls = 0;
    // A record lists its calls separated by single spaces, so the names are one more than the
    // spaces: "A B C" has two spaces and counts as three.
    for (const names::BackendReplyRecord& reply : names::kBackendReplyRecords)
        namedCalls += 1 + static_cast<size_t>(std::count(reply.calls, reply.calls + std::strlen(reply.calls), ' '));
    // Compares the counts only; that a row's name really stands in the table is checked inside the
    // loop.
    ASSERT_EQ(rows.size(), namedCalls) << "every call the stand-in's table names has its row";
    for (const CallRow& row : rows)
    {
        SCOPED_TRACE(row.call);
        // Taken anew for each row, so a call that sends nothing or sends twice stops the test
        // before back() is read, which on an empty vector would be undefined.
        const size_t before = SentCalls().size();
        row.send(Listener(0));
        ASSERT_EQ(SentCalls().size(), before + 1);
        EXPECT_EQ(SentCalls().back().path, row.path);
        EXPECT_EQ(SentCalls().back().fields, row.fields);
        // The stand-in's table names the call on its path.
        bool named = false;
        // Calls can share a path, as SignIn and SignInWithSession do, so the name is searched in
        // the path's list. The added spaces make it match whole names only: " FetchB " is not
        // found in " FetchBWithText ". Should two records have the same path, the later one
        // decides.
        for (const names::BackendReplyRecord& reply : names::kBackendReplyRecords)
            if (std::string(reply.path) == row.path)
                named = (" " + std::string(reply.calls) + " ").find(" " + std::string(row.call) + " ") !=
                        std::string::npos;
        EXPECT_TRUE(named);
    }
    EXPECT_EQ(ravlex::StringToUtf8(BackendApi::GetSession()), kStored) << "sending never changes the session";
}

TEST_F(BackendApiTest, BeforeInstallingEveryCallRaisesTheNoTransportErrorAndSendsNothing)
{
    // SetUp left the session null, and calls that require one would have that as a second reason
    // to fail; with it set, only the transport is absent.
    BackendApi::SetSession(Text(kStored));
    for (const CallRow& row : CallTable())
    {
        SCOPED_TRACE(row.call);
        // The whole text is compared, so a different ArgumentException, such as the one for an
        // absent session, does not pass.
        EXPECT_EQ(RaisedBy([&] { row.send(Listener(0)); }), std::string("ArgumentException: ") + names::kMsgNoTransport);
    }
    EXPECT_TRUE(SentCalls().empty());
    // The callbacks stay silent as well: the caller learns of the failure from the raise alone.
    EXPECT_TRUE(HeardReplies().empty());
}

TEST_F(BackendApiTest, TheSessionFieldComesFromWhereTheRowSays)
{
    Install();
    // SetUp left the session null, so an empty text here can only come from the installation.
    EXPECT_EQ(ravlex::StringToUtf8(BackendApi::GetSession()), "") << "installing sets the empty session";
    ASSERT_NE(BackendApi::GetSession(), nullptr);
    BackendApi::LoadProfile(Listener(0));
    ASSERT_EQ(SentCalls().size(), 1u);
    EXPECT_EQ(SentCalls()[0].fields, (Fields{{names::kFieldSession, ""}})) << "stored and required, empty passes";

    // Null separates the two kinds of stored-session calls: LoadProfile and SaveProfile refuse it,
    // while FetchC sends it on.
    BackendApi::SetSession(nullptr);
    EXPECT_EQ(RaisedBy([] { BackendApi::LoadProfile(Listener(0)); }),
              std::string("ArgumentException: ") + names::kMsgNoSession);
    EXPECT_EQ(RaisedBy([] { BackendApi::SaveProfile(SavedProfile(), Listener(0)); }),
              std::string("ArgumentException: ") + names::kMsgNoSession);
    EXPECT_EQ(SentCalls().size(), 1u) << "a refused call sends nothing";
    BackendApi::FetchC(Listener(0));
    EXPECT_EQ(SentCalls().back().fields, (Fields{{names::kFieldSession, "<null>"}})) << "stored only: null sent";
    BackendApi::SendSessionB(Text("given"), Listener(0));
    EXPECT_EQ(SentCalls().back().fields, (Fields{{names::kFieldSession, "given"}})) << "the argument";
    // The stored session is still null here, so the empty text in the first field comes from
    // SignIn itself.
    BackendApi::SignIn(Text("a"), Text("b"), Text("c"), Text("d"), Listener(0));
    EXPECT_EQ(SentCalls().back().fields.at(0), (std::pair<std::string, std::string>(names::kFieldSession, "")))
        << "the empty text";
    BackendApi::SendTextA(Text("t"), Listener(0));
    EXPECT_EQ(SentCalls().back().fields, (Fields{{names::kFieldTextA, "t"}})) << "no session field";
    // No completion was invoked, so a reply heard here would be one the client made up itself.
    EXPECT_TRUE(HeardReplies().empty());
}

TEST_F(BackendApiTest, ASecondTransportIsRefusedUntilNullIsInstalled)
{
    RecordingTransport* first = Install();
    // A session that is not empty makes a wrong reset visible, since a successful install would
    // have emptied it.
    BackendApi::SetSession(Text("kept"));
    auto* second = ravlex::New<RecordingTransport>();
    EXPECT_EQ(RaisedBy([&] { BackendApi::InstallTransport(second); }),
              std::string("ArgumentException: ") + names::kMsgTransportAlreadySet);
    EXPECT_EQ(BackendApi::GetTransport(), static_cast<game::BackendTransport*>(first));
    EXPECT_EQ(ravlex::StringToUtf8(BackendApi::GetSession()), "kept") << "the refusal changes nothing";

    BackendApi::InstallTransport(nullptr);
    EXPECT_EQ(BackendApi::GetTransport(), nullptr);
    // Uninstalling leaves an empty session, not a null one; a call that requires a session tells
    // the two apart.
    ASSERT_NE(BackendApi::GetSession(), nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(BackendApi::GetSession()), "");
    BackendApi::InstallTransport(second);
    EXPECT_EQ(BackendApi::GetTransport(), static_cast<game::BackendTransport*>(second));
    BackendApi::SendEmptyA(Listener(0));
    // The transports' own lists show which of them got the call; SentCalls is common to both and
    // could not.
    EXPECT_EQ(first->m_pending->Count(), 0);
    EXPECT_EQ(second->m_pending->Count(), 1);
}

TEST_F(BackendApiTest, RepliesCompletingOutOfOrderReachTheirOwnCallbacks)
{
    RecordingTransport* recording = Install();
    BackendApi::SendEmptyA(Listener(1));
    BackendApi::SendEmptyB(Listener(2));
    BackendApi::LoadProfile(Listener(3));
    // The calls hold indexes 0, 1 and 2 with tags 1, 2 and 3. Completing 2, 0, 1 must therefore be
    // heard as tags 3, 1, 2.
    recording->Complete(2, 1, "{\"error\":false,\"data\":3}");
    recording->Complete(0, 1, "{\"error\":true,\"data\":null}");
    recording->Complete(1, 1, "{\"error\":false,\"data\":2}");
    ASSERT_EQ(HeardReplies().size(), 3u);
    EXPECT_EQ(HeardReplies()[0].tag, 3);
    EXPECT_EQ(HeardReplies()[0].raw, "{\"error\":false,\"data\":3}");
    EXPECT_EQ(HeardReplies()[1].tag, 1);
    // The transport's code was 1, yet the status is 0, because the reply's own error flag is true.
    EXPECT_EQ(HeardReplies()[1].status, 0);
    EXPECT_EQ(HeardReplies()[2].tag, 2);
    EXPECT_EQ(HeardReplies()[2].raw, "{\"error\":false,\"data\":2}");
}

// What a reply's error text is and what it logs, read inside the callback.
struct ErrorTextHeard {
    // The replies here give status 0 or 1, so -1 left in place shows that the callback did not
    // run.
    int32_t status = -1;
    std::string errorText;
};

ErrorTextHeard& LastErrorText()
{
    static ErrorTextHeard heard;
    return heard;
}

TEST_F(BackendApiTest, StatusAndErrorTextOfEachKindOfReply)
{
    RecordingTransport* recording = Install();
    const std::string fallback = names::kErrorTextFallback;
    const std::string separator = names::kErrorTextSeparator;
    // The text form of an object the reader makes, as the runtime writes any map's.
    const std::string mapText = ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::New<game::JsonObject>()));
    // code is what the transport reports, status what the callback receives. logged is compared
    // whole and in order, so an empty list also demands that nothing was logged.
    struct ReplyCase {
        const char* why;
        int32_t code;
        const char* text;
        int32_t status;
        std::string errorText;
        std::vector<std::string> logged;
    };
    // This line comes from reading ErrorText on a reply without usable data; the bad-reply line
    // comes from the client before the callback runs. That gives their order in the cases that
    // expect both.
    const std::string withoutData = std::string("0 ") + names::kMsgErrorWithoutData;
    const std::string badPrefix = std::string("0 ") + names::kMsgBadReplyPrefix + names::kPathLoadProfile +
                                  names::kMsgBadReplyMiddle;
    // In the parse error case the 9 is a position: {"error": is nine units long and the text ends
    // there. The case without messages expects the text of a new, empty map, since a map's text
    // form does not show its content.
    const ReplyCase cases[] = {
        {"a reply without error", 1, "{\"error\":false,\"data\":{}}", 1, "<null>", {}},
        {"a backend error of one message", 1, "{\"error\":true,\"data\":{\"messages\":[\"Busy.\"]}}", 0, "Busy.", {}},
        {"a backend error of three messages", 1,
         "{\"error\":true,\"data\":{\"messages\":[\"One.\",\"Two.\",\"Three.\"]}}", 0,
         "One." + separator + "Two." + separator + "Three.", {}},
        {"a transport failure: its data is a text", 2, "{\"error\":true,\"data\":\"connection refused\"}", 0,
         fallback, {std::string("0 ") + names::kMsgErrorDataPrefix + "connection refused"}},
        {"an error list without messages", 1, "{\"error\":true,\"data\":{\"messages\":[]}}", 0, fallback,
         {std::string("0 ") + names::kMsgErrorDataPrefix + mapText}},
        {"an error without data", 1, "{\"error\":true,\"data\":null}", 0, fallback,
         {std::string("0 ") + names::kMsgErrorWithoutData}},
        // Replies the client cannot read still reach the caller, with status 0 and one log line, and their error
        // text is the fallback.
        {"an HTML page", 1, "<html>busy</html>", 0, fallback, {badPrefix + names::kMsgBadReplyNoObject, withoutData}},
        {"an array", 1, "[1]", 0, fallback, {badPrefix + names::kMsgBadReplyNoObject, withoutData}},
        {"no text at all", 1, nullptr, 0, fallback, {badPrefix + names::kMsgBadReplyNoObject, withoutData}},
        {"a parse error", 1, "{\"error\":", 0, fallback,
         {badPrefix + names::kMsgBadReplyUnreadable + names::kJsonErrorEndOfText + "9", withoutData}},
        {"a flag that is no boolean", 1, "{\"error\":1,\"data\":null}", 0, fallback,
         {badPrefix + names::kMsgBadReplyNoFlag, withoutData}},
        {"no flag", 1, "{\"data\":{\"messages\":[\"Why.\"]}}", 0, "Why.", {badPrefix + names::kMsgBadReplyNoFlag}},
        {"an error flag without a data member", 1, "{\"error\":true}", 0, fallback, {withoutData}},
    };
    int32_t index = 0;
    for (const ReplyCase& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Both records outlast a case, so they are reset before the call; otherwise an earlier
        // case's log line or error text could decide this one.
        Logged().clear();
        LastErrorText() = {};
        // ErrorText is read inside the callback, so the lines it logs are there by the time
        // Complete returns.
        BackendApi::LoadProfile(game::BackendCallback::Bind([](int32_t status, game::BackendReply* reply) {
            LastErrorText().status = status;
            LastErrorText().errorText = Utf8OrNull(reply->ErrorText());
        }));
        // Each case adds one completion and none is removed, so case n completes entry n; the
        // index has to advance with every LoadProfile.
        recording->Complete(index++, c.code, c.text);
        EXPECT_EQ(LastErrorText().status, c.status);
        EXPECT_EQ(LastErrorText().errorText, c.errorText);
        EXPECT_EQ(Logged(), c.logged);
    }
}

TEST_F(BackendApiTest, ASignInStoresTheSessionBeforeItsCallbackRuns)
{
    RecordingTransport* recording = Install();
    BackendApi::SetSession(Text("old"));
    BackendApi::SignIn(Text("a"), Text("b"), Text("c"), Text("d"), game::BackendCallback::Bind(
        [](int32_t status, game::BackendReply*) {
            // The session is read, and the next call sent, from inside the callback. Both would
            // still see "old" if the client stored the new session only after calling back.
            HeardReplies().push_back({0, status, Utf8OrNull(BackendApi::GetSession())});
            BackendApi::LoadProfile(Listener(1));
        }));
    // Completing entry 0 runs the callback, whose LoadProfile takes entry 1. That one is never
    // completed, so the later sign-ins are entries 2 and 3 and tag 1 is never heard.
    recording->Complete(0, 1,
                        "{\"error\":false,\"data\":{\"session\":\"fresh\",\"text_a\":\"n\",\"number_a\":3,"
                        "\"number_b\":0,\"balance\":250,\"profile\":null,\"text_c\":\"player\"}}");
    ASSERT_EQ(HeardReplies().size(), 1u);
    EXPECT_EQ(HeardReplies()[0].status, 1);
    EXPECT_EQ(HeardReplies()[0].raw, "fresh");
    ASSERT_EQ(SentCalls().size(), 2u);
    EXPECT_EQ(SentCalls()[1].path, names::kPathLoadProfile);
    EXPECT_EQ(SentCalls()[1].fields, (Fields{{names::kFieldSession, "fresh"}}));

    // An error leaves the session; data that is no account is status 0 with the reason, the session kept.
    BackendApi::SignInWithId(Text("s"), Text("t"), Listener(2));
    recording->Complete(2, 1, "{\"error\":true,\"data\":{\"messages\":[\"No.\"]}}");
    EXPECT_EQ(ravlex::StringToUtf8(BackendApi::GetSession()), "fresh");
    BackendApi::SignInWithSession(Text("s"), Text("1"), Text("2"), Text("3"), Text("4"), Listener(3));
    // Cleared after the error reply and before the next completion, so the check at the end sees
    // only what the reply with data 7 logs.
    Logged().clear();
    recording->Complete(3, 1, "{\"error\":false,\"data\":7}");
    EXPECT_EQ(ravlex::StringToUtf8(BackendApi::GetSession()), "fresh");
    ASSERT_EQ(HeardReplies().size(), 3u);
    EXPECT_EQ(HeardReplies()[1].tag, 2);
    EXPECT_EQ(HeardReplies()[1].status, 0);
    EXPECT_EQ(HeardReplies()[2].tag, 3);
    EXPECT_EQ(HeardReplies()[2].status, 0);
    // Put together in the order the client writes it: prefix, path, middle, reason, then the
    // converter's message, which names an integer because the data is 7. The last line is the one
    // an ArgumentException adds for its parameter.
    const std::string noAccount = std::string("0 ") + names::kMsgBadReplyPrefix + names::kPathSignIn +
                                  names::kMsgBadReplyMiddle + names::kMsgBadReplyNoAccount +
                                  names::kMsgCannotConvertPrefix + names::kJsonKindInteger +
                                  names::kMsgCannotConvertSuffix + "\nParameter name: " + names::kValueArgName;
    // Exactly one line, because Listener does not read ErrorText and so adds none of its own.
    EXPECT_EQ(Logged(), (std::vector<std::string>{noAccount}));
}

TEST_F(BackendApiTest, HostileRepliesReachTheCallerWithoutACrash)
{
    using namespace std::string_literals;
    RecordingTransport* recording = Install();
    // 1 << 20 is 1,048,576 units.
    const std::u16string megabyte(1 << 20, u'a');
    const std::u16string nested(100000, u'[');
    struct HostileCase {
        const char* why;
        // UTF-16, because these texts hold lone surrogates and NUL units that a UTF-8 C string
        // could not carry.
        std::u16string text;
        int32_t status;
        std::u16string errorText; // empty: the reply has no error
    };
    const std::u16string fallback = ravlex::Utf8ToUtf16(names::kErrorTextFallback);
    // The s suffix keeps a literal's full length, where a plain one would end at its first NUL and
    // leave only the part before it. In \xD800x the x is no hex digit, so it ends the escape and
    // is a unit of the message.
    const HostileCase cases[] = {
        {"a megabyte of data", u"{\"error\":false,\"data\":\"" + megabyte + u"\"}", 1, u""},
        {"a megabyte that is no JSON", megabyte, 0, fallback},
        {"100,000 nested brackets", nested, 0, fallback},
        {"lone surrogates in a message", u"{\"error\":true,\"data\":{\"messages\":[\"\xD800x\xDFFF\"]}}", 0,
         u"\xD800x\xDFFF"},
        {"NUL units", u"{\"error\":true,\"data\":{\"messages\":[\"a\0b\"]}}"s, 0, u"a\0b"s},
        {"a text of one quote", u"\"", 0, fallback},
    };
    int32_t index = 0;
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.why);
        LastErrorText() = {};
        BackendApi::LoadProfile(game::BackendCallback::Bind([](int32_t status, game::BackendReply* reply) {
            LastErrorText().status = status;
            ravlex::String* shown = reply->ErrorText();
            // A reply without an error gives null, written here as the empty text that the table
            // uses for that case.
            LastErrorText().errorText = shown != nullptr ? ravlex::StringToUtf8(shown) : "";
        }));
        // Invoked directly and not through Complete, whose C string parameter would end at the
        // first NUL.
        recording->m_pending->get_Item(index++)->Invoke(1, ravlex::StringNewUtf16(c.text));
        EXPECT_EQ(LastErrorText().status, c.status);
        // Both sides pass through the same conversion, so lone surrogates compare equal whichever
        // bytes it writes for them.
        EXPECT_EQ(LastErrorText().errorText, ravlex::StringToUtf8(ravlex::StringNewUtf16(c.errorText)));
    }
    // The log is not cleared between these cases, so one exact line is counted among all of
    // theirs. A count of 1 means that the 100,000 brackets were reported once, with the depth
    // limit at the end of the message.
    EXPECT_EQ(std::count(Logged().begin(), Logged().end(),
                         std::string("0 ") + names::kMsgBadReplyPrefix + names::kPathLoadProfile +
                             names::kMsgBadReplyMiddle + names::kMsgBadReplyUnreadable + names::kJsonErrorTooDeep +
                             std::to_string(names::kJsonMaxDepth)),
              1)
        << "the nesting stops at the limit with one line";
}

} // namespace backend_api_tests
