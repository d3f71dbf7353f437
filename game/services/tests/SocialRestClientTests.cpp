// The social client's requests and answers without a network: the parameter tables Send hands the kit, the
// addresses and forms the kit builds from them, the session check and deferral, and every ready-made call's
// handling of its answer, against texts written by hand from the registry.
#include "game/services/SocialRestClient.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonReader.h"
#include "game/services/SocialBatchItem.h"
#include "game/services/SocialErrorRecord.h"
#include "game/services/SocialJsonText.h"
#include "game/services/SocialRequestRoutine.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/SystemMath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace social_rest_client_tests {

// A session class the client finds by name; its answer is the test's to set.
struct SessionStandIn : ravlex::Object {
    static bool s_valid;
    static ravlex::Action* s_pending;
    static bool s_pendingIsPost;
    static bool get_IsValid() { return s_valid; }
    static void RunWhenValid(bool isPost, ravlex::Action* run)
    {
        s_pendingIsPost = isPost;
        s_pending = run;
    }
};
bool SessionStandIn::s_valid = true;
ravlex::Action* SessionStandIn::s_pending = nullptr;
bool SessionStandIn::s_pendingIsPost = false;

} // namespace social_rest_client_tests

namespace social_rest_client_tests {
struct SessionWithoutRun : ravlex::Object {
    static bool get_IsValid() { return false; }
};
} // namespace social_rest_client_tests

RAVLEX_DECLARE_CLASS(social_rest_client_tests::SessionStandIn)
RAVLEX_DECLARE_CLASS(social_rest_client_tests::SessionWithoutRun)

RAVLEX_DEFINE_CLASS(social_rest_client_tests::SessionWithoutRun, "Assembly-CSharp.dll", "TavixGameTests",
                    "SessionWithoutRun")
{
    b.Method("get_IsValid", &social_rest_client_tests::SessionWithoutRun::get_IsValid);
}

RAVLEX_DEFINE_CLASS(social_rest_client_tests::SessionStandIn, "Assembly-CSharp.dll", "TavixGameTests",
                    "SessionStandIn")
{
    using T = social_rest_client_tests::SessionStandIn;
    b.Method("get_IsValid", &T::get_IsValid);
    b.Method("RunWhenValid", &T::RunWhenValid, ravlex::MethodAttributes::Private);
    b.StaticField("pending", &T::s_pending);
}

namespace social_rest_client_tests {

namespace names = game::names;
using game::SocialParameters;
using game::SocialRestClient;
using game::SocialRestKit;

std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void CaptureLog(int32_t level, ravlex::String* message, ravlex::Object*)
{
    Logged().push_back(std::to_string(level) + " " + (message == nullptr ? "<null>" : ravlex::StringToUtf8(message)));
}

bool NoSetting(ravlex::String*)
{
    return false;
}

ravlex::String* S(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

std::string U8(ravlex::Object* text)
{
    return text == nullptr ? "<null>" : ravlex::StringToUtf8(ravlex::ObjectToString(text));
}

// key=value pairs in table order, <none> for a null value.
std::string Pairs(SocialParameters* table)
{
    std::string out;
    for (const auto& entry : *table)
        out += (out.empty() ? "" : " ") + U8(entry.get_Key()) + "=" +
               (entry.get_Value() == nullptr ? std::string("<none>") : U8(entry.get_Value()));
    return out;
}

class SocialRestClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            ravlex::RegisterInternalCall<void(int32_t, ravlex::String*, ravlex::Object*)>(
                "TavixEngine.Debug::Internal_Log(System.Int32,System.String,TavixEngine.Object)", &CaptureLog);
            ravlex::RegisterInternalCall<bool(ravlex::String*)>("TavixEngine.PlayerPrefs::HasKey(System.String)",
                                                                &NoSetting);
            return true;
        }();
        (void)registered;
        Logged().clear();
        SocialRestClient::ResetInstance();
        client = SocialRestClient::Instance();
        SessionStandIn::s_valid = true;
        SessionStandIn::s_pending = nullptr;
    }

    SocialRestClient* client = nullptr;
};

TEST_F(SocialRestClientTest, ConstructionTakesTheRegistryAddressAndDecodesEveryJsonBody)
{
    EXPECT_EQ(U8(client->baseAddress), names::ApiBaseAddress);
    EXPECT_TRUE(client->decodeAnyJson);
    EXPECT_FALSE(client->logRequests);
    EXPECT_TRUE(client->checkSessionBeforeRequests);
    EXPECT_EQ(client->accessToken, nullptr);
    EXPECT_EQ(SocialRestClient::Instance(), client);
}

TEST_F(SocialRestClientTest, SendAddsTheTokenAndTheVerbNameAsTheRulesSay)
{
    client->accessToken = S("tok-1");
    struct Case {
        const char* name;
        const char* path;
        int32_t verb;
        std::vector<std::pair<const char*, const char*>> given;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a relative path gets the token", "me", 0, {{"b", "2"}, {"a", "1"}}, "b=2 a=1 access_token=tok-1"},
        {"the caller's token is kept", "me", 1, {{"access_token", "mine"}}, "access_token=mine"},
        {"verb 2 names its method", "me", 2, {}, "access_token=tok-1 method=PUT"},
        {"verb 3 names its method", "me", 3, {{"x", "y"}}, "x=y access_token=tok-1 method=DELETE"},
        {"an address under the API gets the token", "https://social.tavix.invalid/me", 0, {},
         "access_token=tok-1"},
        {"a foreign address never does", "https://elsewhere.invalid/me", 1, {{"a", "1"}}, "a=1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* table = ravlex::New<SocialParameters>();
        for (const auto& [key, value] : c.given)
            table->Add(S(key), S(value));
        client->Send(S(c.path), c.verb, table, nullptr);
        EXPECT_EQ(Pairs(table), c.expected);
    }
}

TEST_F(SocialRestClientTest, SendWithAMethodAlreadyNamedRaisesTheDuplicateKeyError)
{
    auto* table = ravlex::New<SocialParameters>();
    table->Add(S(names::MethodKey), S("PATCH"));
    EXPECT_EQ(ravlex_test::RaisedBy([&] { client->Send(S("me"), 2, table, nullptr); }),
              "ArgumentException: An element with the same key already exists in the dictionary.");
}

TEST_F(SocialRestClientTest, BeforeAnyTokenTheKeyHasNoValueAndTheKitLeavesItOut)
{
    auto* table = ravlex::New<SocialParameters>();
    table->Add(S("z"), S("last"));
    table->Add(S("a"), S("x y&z"));
    auto* routine = static_cast<game::SocialRequestRoutine*>(client->Send(S("me/posts"), 0, table, nullptr));
    EXPECT_EQ(Pairs(table), "z=last a=x y&z access_token=<none>");
    // The query keeps the table's order and escapes what would end a pair.
    EXPECT_EQ(U8(routine->address), std::string(names::ApiBaseAddress) + "me/posts?z=last&a=x+y%26z");
    EXPECT_EQ(routine->formFields, nullptr);

    auto* post = static_cast<game::SocialRequestRoutine*>(client->Send(S("me/posts"), 1, table, nullptr));
    EXPECT_EQ(U8(post->address), std::string(names::ApiBaseAddress) + "me/posts");
    ASSERT_NE(post->formFields, nullptr);
    EXPECT_EQ(Pairs(post->formFields), "z=last a=x y&z");
}

TEST_F(SocialRestClientTest, TheRequestLogMasksEveryCredential)
{
    client->logRequests = true;
    client->accessToken = S("secret-token");
    auto* table = ravlex::New<SocialParameters>();
    table->Add(S(names::ClientIdKey), S("app"));
    table->Add(S(names::ClientSecretKey), S("hush"));
    table->Add(S(names::TokenExchangeGrant), S("old-token"));
    client->Send(S(names::TokenPath), 0, table, nullptr);
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0], std::string("0 ") + names::SocialRequestLogPrefix + "GET " + names::ApiBaseAddress +
                               "auth/token?client_id=app&client_secret=***&exchange_token=***&access_token=***");
}

TEST_F(SocialRestClientTest, WithoutTheSessionClassEveryRequestIsValidAtOnce)
{
    client->sessionClassName = S("NoSuchSession");
    EXPECT_TRUE(client->IsSessionValid());
    client->sessionClassName = S("TavixGameTests.SessionStandIn");
    SessionStandIn::s_valid = false;
    EXPECT_FALSE(client->IsSessionValid());
    client->checkSessionBeforeRequests = false;
    EXPECT_TRUE(client->IsSessionValid());
}

TEST_F(SocialRestClientTest, AnInvalidSessionTakesTheRequestWithItsPostFlag)
{
    client->sessionClassName = S("TavixGameTests.SessionStandIn");
    SessionStandIn::s_valid = false;
    client->PostText(S("hello"), nullptr);
    ASSERT_NE(SessionStandIn::s_pending, nullptr);
    EXPECT_TRUE(SessionStandIn::s_pendingIsPost);
    client->Get(S("me"), nullptr);
    EXPECT_FALSE(SessionStandIn::s_pendingIsPost);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(SocialRestClientTest, ADeferralNobodyCanTakeCallsBackWithAnError)
{
    // Its property says the session is not valid, but it has no method to hand the request to.
    client->sessionClassName = S("TavixGameTests.SessionWithoutRun");
    struct Sink {
        std::string* error;
        int* emptyCalls;
    };
    std::string error;
    int emptyCalls = 0;
    Sink sink{&error, &emptyCalls};
    client->PostText(S("hello"), game::SocialCompletion::Bind([sink](ravlex::String* text, ravlex::Object* value) {
        *sink.error = U8(text);
        *sink.emptyCalls += value == nullptr ? 1 : 0;
    }));
    EXPECT_EQ(error, names::SocialDeferredFailedMessage);
    EXPECT_EQ(emptyCalls, 1);
    EXPECT_EQ(Logged(), (std::vector<std::string>{std::string("2 ") + names::SocialDeferredFailedMessage}));
}

TEST_F(SocialRestClientTest, TokenAnswersStoreTheTokenAndAnswerNowPlusTheExpiry)
{
    client->accessToken = S("old");
    const int64_t before = ravlex::DateTime::Now().Ticks();
    ravlex::Object* expiry = client->TakeTokenAnswer(nullptr, S("access_token=new-1&expires_in=3600"));
    ASSERT_NE(expiry, nullptr);
    const int64_t ticks = ravlex::UnboxValue<ravlex::DateTime>(expiry).Ticks();
    const int64_t hour = 3600LL * 10000000LL;
    EXPECT_GE(ticks, before + hour);
    EXPECT_LE(ticks, ravlex::DateTime::Now().Ticks() + hour);
    EXPECT_EQ(U8(client->accessToken), "new-1");
    EXPECT_TRUE(Logged().empty());
}

TEST_F(SocialRestClientTest, OtherTokenAnswersLogTheirTextMaskedAndAnswerNothing)
{
    struct Case {
        const char* name;
        const char* error;
        const char* answer;  // a text, or null for a JSON value
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"another text", nullptr, "denied", "denied"},
        {"no expiry", nullptr, "access_token=abc", "access_token=***"},
        {"a non-number expiry", nullptr, "access_token=abc&expires_in=soon", "access_token=***&expires_in=soon"},
        {"no text: the error", "HTTP 500", nullptr, "HTTP 500"},
        {"an empty text: the error", "414: URI too long", "", "414: URI too long"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Logged().clear();
        client->accessToken = S("kept");
        ravlex::Object* answer = c.answer == nullptr ? game::JsonReader::Deserialize(S("{}")) : S(c.answer);
        EXPECT_EQ(client->TakeTokenAnswer(c.error == nullptr ? nullptr : S(c.error), answer), nullptr);
        EXPECT_EQ(U8(client->accessToken), "kept");
        EXPECT_EQ(Logged(), (std::vector<std::string>{std::string("2 ") + names::TokenAnswerErrorPrefix + c.logged}));
    }
}

TEST_F(SocialRestClientTest, ExchangingWithoutATokenLogsAndAnswersNothing)
{
    struct Sink {
        int* calls;
        bool* empty;
    };
    int calls = 0;
    bool empty = false;
    Sink sink{&calls, &empty};
    client->ExchangeAccessToken(S("app"), S("hush"), game::SocialExpiryCallback::Bind([sink](ravlex::Object* expiry) {
        ++*sink.calls;
        *sink.empty = expiry == nullptr;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(empty);
    EXPECT_EQ(Logged(), (std::vector<std::string>{std::string("2 ") + names::TokenMissingMessage}));
}

TEST_F(SocialRestClientTest, AppTokenAnswersLoseEveryPrefix)
{
    EXPECT_EQ(U8(client->TakeAppTokenAnswer(S("access_token=app|access_token=x"))), "app|x");
    EXPECT_EQ(U8(client->appAccessToken), "app|x");
    EXPECT_EQ(client->TakeAppTokenAnswer(S("token=app")), nullptr);
    EXPECT_EQ(client->TakeAppTokenAnswer(game::JsonReader::Deserialize(S("[1]"))), nullptr);
    EXPECT_EQ(U8(client->appAccessToken), "app|x");
}

TEST_F(SocialRestClientTest, GrantedNamesComeInTheAnswersOrder)
{
    ravlex::Object* answer = game::JsonReader::Deserialize(
        S("{\"data\":[{\"zeta\":\"granted\",\"alpha\":\"declined\",\"mid\":\"granted\"},{\"late\":\"granted\"}]}"));
    game::SocialTextList* granted = SocialRestClient::GrantedNamesOf(nullptr, answer);
    ASSERT_NE(granted, nullptr);
    ASSERT_EQ(granted->Count(), 2);
    EXPECT_EQ(U8(granted->get_Item(0)), "zeta");
    EXPECT_EQ(U8(granted->get_Item(1)), "mid");
    EXPECT_EQ(SocialRestClient::GrantedNamesOf(S("HTTP 404"), answer), nullptr);
    EXPECT_EQ(SocialRestClient::GrantedNamesOf(nullptr, S("granted")), nullptr);
    EXPECT_EQ(SocialRestClient::GrantedNamesOf(nullptr, game::JsonReader::Deserialize(S("{\"data\":[]}"))), nullptr);
}

TEST_F(SocialRestClientTest, SessionAndTrueAnswers)
{
    ravlex::Object* object = game::JsonReader::Deserialize(S("{\"id\":\"7\"}"));
    ravlex::Object* array = game::JsonReader::Deserialize(S("[]"));
    EXPECT_TRUE(SocialRestClient::IsSessionAnswer(nullptr, object));
    EXPECT_FALSE(SocialRestClient::IsSessionAnswer(S("HTTP 401"), object));
    EXPECT_FALSE(SocialRestClient::IsSessionAnswer(nullptr, array));
    EXPECT_FALSE(SocialRestClient::IsSessionAnswer(nullptr, S("{")));
    EXPECT_TRUE(SocialRestClient::IsTrueAnswer(nullptr, S("TRUE")));
    EXPECT_TRUE(SocialRestClient::IsTrueAnswer(nullptr, S("true")));
    EXPECT_FALSE(SocialRestClient::IsTrueAnswer(nullptr, S("true ")));
    EXPECT_FALSE(SocialRestClient::IsTrueAnswer(S("HTTP 500"), S("true")));
    EXPECT_FALSE(SocialRestClient::IsTrueAnswer(nullptr, ravlex::BoxValue(true)));
}

TEST_F(SocialRestClientTest, ImageAddressesKeepTheIdentifierInOneSegment)
{
    const std::string prefix = names::ImageAddressPrefix;
    const std::string suffix = names::ImageAddressSuffix;
    EXPECT_EQ(U8(SocialRestClient::ImageAddress(S("user.42"))), prefix + "user.42" + suffix);
    EXPECT_EQ(U8(SocialRestClient::ImageAddress(S("a/b?c#d"))), prefix + "a%2Fb%3Fc%23d" + suffix);
    EXPECT_EQ(U8(SocialRestClient::ImageAddress(S(".."))), prefix + "%2E%2E" + suffix);
    EXPECT_EQ(U8(SocialRestClient::ImageAddress(S("@evil.invalid"))), prefix + "%40evil.invalid" + suffix);
}

TEST(SocialBatchItem, ToTableJoinsThePairsWithoutTheLastSeparator)
{
    game::SocialBatchItem* item = ravlex::New<game::SocialBatchItem>(S("me/posts"), S("post"));
    EXPECT_EQ(U8(game::SocialJsonText::Format(item->ToTable())),
              "{\n  \"method\": \"POST\",\n  \"path\": \"me/posts\"\n}");
    item->AddParameter(S("b"), S("2"));
    item->AddParameter(S("a"), S("1&x"));
    item->AddParameter(S("b"), S("3"));
    game::JsonObject* table = item->ToTable();
    EXPECT_EQ(U8(table->get_Item(S(names::BodyKey))), "b=3&a=1%26x");
}

TEST(SocialJsonText, FormatIsEmptyWhenAStepFails)
{
    EXPECT_EQ(U8(game::SocialJsonText::Format(S("plain"))), "");
    auto* deep = ravlex::New<game::JsonArray>();
    game::JsonArray* inner = deep;
    for (int i = 0; i < names::kJsonMaxDepth + 1; ++i)
    {
        auto* next = ravlex::New<game::JsonArray>();
        inner->Add(next);
        inner = next;
    }
    EXPECT_EQ(U8(game::SocialJsonText::Format(deep)), "");
}

TEST(SocialRestKit, SplitQueryTakesThePartAfterTheMark)
{
    SocialParameters* pairs = SocialRestKit::SplitQuery(S("https://x.invalid/p?b=2&a=&flag&b=3"));
    EXPECT_EQ(Pairs(pairs), "b=3 a= flag=");
    EXPECT_EQ(Pairs(SocialRestKit::SplitQuery(S("access_token=t=1&expires_in=5"))), "access_token=t=1 expires_in=5");
    EXPECT_EQ(Pairs(SocialRestKit::SplitQuery(S(""))), "");
}

TEST(SocialRestKit, AddressesAndAnswers)
{
    EXPECT_EQ(U8(SocialRestKit::AddressFor(S("https://b.invalid/"), S("me"))), "https://b.invalid/me");
    EXPECT_EQ(U8(SocialRestKit::AddressFor(S("https://b.invalid/"), S("http://c.invalid/x"))), "http://c.invalid/x");
    EXPECT_EQ(U8(SocialRestKit::AddressFor(S("https://b.invalid/"), S("httpish"))), "https://b.invalid/httpish");
    EXPECT_EQ(U8(SocialRestKit::WithQuery(S("https://b.invalid/?x=1"), S("y=2"))), "https://b.invalid/?x=1&y=2");
    EXPECT_EQ(U8(SocialRestKit::DecodeAnswer(S("no json"))), "no json");
    EXPECT_NE(game::AsJsonObject(SocialRestKit::DecodeAnswer(S(" {\"a\":1}"))), nullptr);
    // A body that only looks like JSON stays its text.
    std::string deep(100000, '[');
    EXPECT_EQ(U8(SocialRestKit::DecodeAnswer(S(deep.c_str()))), deep);
}

TEST(SocialErrorRecord, TheThreeShapesOfAnErrorText)
{
    game::SocialErrorRecord* full = game::SocialErrorRecord::FromText(
        S("{\"message\":\"Bad token\",\"type\":\"OAuth\",\"code\":190,\"details\":{\"x\":1}}"));
    EXPECT_EQ(U8(full->message), "Bad token");
    EXPECT_EQ(U8(full->type), "OAuth");
    EXPECT_EQ(full->code, 190);
    ASSERT_NE(full->details, nullptr);
    EXPECT_EQ(full->details->Count(), 1);
    EXPECT_FALSE(full->isPlainText);
    EXPECT_EQ(U8(full->ToString()), "Bad token (OAuth) [190]");

    game::SocialErrorRecord* bare = game::SocialErrorRecord::FromText(S("{\"message\":\"m\"}"));
    EXPECT_EQ(bare->code, -1);
    EXPECT_EQ(bare->details, nullptr);

    game::SocialErrorRecord* notObject = game::SocialErrorRecord::FromText(S("{broken"));
    EXPECT_EQ(U8(notObject->message), names::ErrorNotObjectMessage);
    EXPECT_FALSE(notObject->isPlainText);

    game::SocialErrorRecord* plain = game::SocialErrorRecord::FromText(S(" {not first} failed"));
    EXPECT_EQ(U8(plain->message), " {not first} failed");
    EXPECT_TRUE(plain->isPlainText);
}

} // namespace social_rest_client_tests
