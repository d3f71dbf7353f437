// The backend's web transport in the player loop over recorded connections: the form it posts, the one report of
// every outcome (a reply, an HTTP error on a quiet path and on a loud one, a failure, the time limit, also while
// the game's time scale is 0), the overlay hidden before each report, two requests reporting in the order they
// finish, the address without a scheme reported in the step that met it, and bodies of 16 MB or of bytes that are
// no UTF-8; the address joined as it stands, a held request closed at the limit, and no report from a stopped or
// disposed routine.
#include "tests/services/OnlineFixture.h"
#include "tests/support/LogCapture.h"

#include "game/services/BackendWebTransport.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using game::BackendWebTransport;
using game::TransportCallback;
namespace names = game::names;

const char* const kBase = "http://127.0.0.1:9/api/";

class BackendWebTransportTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        services_test::g_prefs[names::kBackendBaseUrl] = kBase;
        manager = StartedManager();
        transport = static_cast<BackendWebTransport*>(game::BackendApi::GetTransport());
        ASSERT_NE(transport, nullptr);
    }
    void TearDown() override
    {
        TavixEngine::Time::set_timeScale(1.0f);
        OnlineTest::TearDown();
    }

    // Sends with the overlay shown, as a wrapper does; each report is heard as "CODE TEXT", with the overlay's
    // state.
    void Send(const char* path, std::vector<std::pair<const char*, const char*>> fields = {},
              const char* name = "call")
    {
        auto* map = ravlex::New<game::BackendFields>();
        for (const auto& [key, value] : fields)
            map->Add(T(key), value != nullptr ? T(value) : nullptr);
        manager->busyOverlay->SetActive(true);
        transport->Send(T(path), map, TransportCallback::Bind([name](int32_t code, ravlex::String* text) {
            online_test::g_heard.push_back(std::string(name) + " " + std::to_string(code) + " " +
                                           (text != nullptr ? ravlex::StringToUtf8(text) : "<null>") +
                                           (online_test::g_overlay->get_activeSelf() ? " (overlay shown)" : ""));
        }));
    }
    bool PopupShown()
    {
        return static_cast<TavixEngine::GameObject*>(manager->popup->GetGameObject())->get_activeSelf();
    }

    game::OnlineManager* manager = nullptr;
    BackendWebTransport* transport = nullptr;
};

TEST_F(BackendWebTransportTest, PostsTheFieldsInTheirOrderAndReportsTheBodyWithCodeOne)
{
    EXPECT_EQ(ravlex::StringToUtf8(transport->baseUrl), kBase) << "the address setting replaces the default";
    EXPECT_FLOAT_EQ(transport->timeout, 10.0f);
    Send(names::kPathLoadProfile, {{"zeta", "1"}, {"alpha", "two words"}, {"none", nullptr}});
    ASSERT_EQ(gConnections.size(), 1u);
    EXPECT_EQ(gConnections[0]->method, "POST");
    EXPECT_EQ(gConnections[0]->url, std::string(kBase) + names::kPathLoadProfile);
    EXPECT_EQ(gConnections[0]->BodyText(), "zeta=1&alpha=two+words&none=");
    RunFrames(3);
    EXPECT_TRUE(online_test::g_heard.empty()) << "nothing before the answer";
    Answer(*gConnections[0], "{\"error\":false,\"data\":\"\\u00e9t\xc3\xa9\"}");
    RunFrames(3);
    EXPECT_EQ(online_test::g_heard, std::vector<std::string>{"call 1 {\"error\":false,\"data\":\"\\u00e9t\xc3\xa9\"}"});
    EXPECT_FALSE(PopupShown());
}

struct OutcomeCase {
    const char* name;
    const char* path;
    std::function<void(RecordedConnection&)> outcome;  // null: the request is held
    std::string heard;
    bool popup;
};

TEST_F(BackendWebTransportTest, EveryOutcomeReportsOnceWithTheOverlayHiddenAndThePopupOnlyOnLoudErrors)
{
    const OutcomeCase cases[] = {
        {"an HTTP 500 on the sign-in is quiet", names::kPathSignIn,
         [](RecordedConnection& c) { Fail(c, 500, "Internal Server Error"); },
         "call 2 {\"error\":true,\"data\":\"500: Internal Server Error\"}", false},
        {"an HTTP 500 on the profile load shows the popup", names::kPathLoadProfile,
         [](RecordedConnection& c) { Fail(c, 500, "Internal Server Error"); },
         "call 2 {\"error\":true,\"data\":\"500: Internal Server Error\"}", true},
        {"a failed connection on the statistics is quiet", names::kPathFetchD,
         [](RecordedConnection& c) { c.request->OnFailed("Connection refused"); },
         "call 2 {\"error\":true,\"data\":\"Connection refused\"}", false},
        {"a failed connection on the version call is quiet", names::kPathFetchC,
         [](RecordedConnection& c) { c.request->OnFailed("Connection refused"); },
         "call 2 {\"error\":true,\"data\":\"Connection refused\"}", false},
        {"a failed connection on a balance change shows the popup", names::kPathChangeBalance,
         [](RecordedConnection& c) { c.request->OnFailed("Connection refused"); },
         "call 2 {\"error\":true,\"data\":\"Connection refused\"}", true},
        {"a held request ends after the limit with no data and no popup", names::kPathLoadProfile, nullptr,
         "call 2 {\"error\":true,\"data\":null}", false},
    };
    transport->timeout = 0.5f;
    for (const OutcomeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        online_test::g_heard.clear();
        manager->HidePopup();
        ForgetRecordedConnections();
        Send(c.path);
        ASSERT_EQ(gConnections.size(), 1u);
        if (c.outcome)
            c.outcome(*gConnections[0]);
        RunFrames(20);  // past the limit of 16 frames
        EXPECT_EQ(online_test::g_heard, std::vector<std::string>{c.heard});
        EXPECT_EQ(PopupShown(), c.popup);
        if (c.popup)
        {
            EXPECT_EQ(TextOf(manager->popup->titleText), names::kConnectionErrorTitle);
            EXPECT_EQ(TextOf(manager->popup->messageText), names::kPopupDefaultText);
        }
    }
}

TEST_F(BackendWebTransportTest, TheLimitCountsUnscaledTimeSoAPausedGameStillTimesOut)
{
    // A frame is 1/32 s: the first step (in Send) counts the last frame's 1/32, then each frame adds one, so the
    // step that reaches 0.25 s is the eighth: the seventh frame after Send.
    transport->timeout = 0.25f;
    TavixEngine::Time::set_timeScale(0.0f);
    RunFrame();
    Send(names::kPathSaveProfile);
    RunFrames(6);
    EXPECT_TRUE(online_test::g_heard.empty()) << "0.21875 s waited";
    RunFrame();
    EXPECT_EQ(online_test::g_heard, std::vector<std::string>{"call 2 {\"error\":true,\"data\":null}"});
    RunFrames(3);
    EXPECT_EQ(online_test::g_heard.size(), 1u) << "reported once";
}

TEST_F(BackendWebTransportTest, TwoRequestsOfOneFrameReportEachOnceInTheOrderTheyFinish)
{
    Send(names::kPathLoadProfile, {}, "first");
    Send(names::kPathFetchD, {}, "second");
    ASSERT_EQ(gConnections.size(), 2u);
    Answer(*gConnections[1], "{\"b\":2}");
    RunFrames(2);
    Answer(*gConnections[0], "{\"a\":1}");
    RunFrames(2);
    EXPECT_EQ(online_test::g_heard, (std::vector<std::string>{"second 1 {\"b\":2}", "first 1 {\"a\":1}"}));
}

TEST_F(BackendWebTransportTest, AnOutcomeKnownInTheFirstStepIsReportedThereWithoutAYield)
{
    // With no time at all a running request fails in the step that starts it.
    transport->timeout = 0.0f;
    Send(names::kPathFetchD, {}, "no time");
    EXPECT_EQ(online_test::g_heard, std::vector<std::string>{"no time 2 {\"error\":true,\"data\":null}"});
    // An address without a scheme makes no request: its error is the report's data, and a loud path's popup shows.
    transport->baseUrl = T("127.0.0.1:9/api/");
    ForgetRecordedConnections();
    Send(names::kPathLoadProfile, {}, "no scheme");
    EXPECT_TRUE(gConnections.empty());
    ASSERT_EQ(online_test::g_heard.size(), 2u);
    EXPECT_EQ(online_test::g_heard[1], std::string("no scheme 2 {\"error\":true,\"data\":\"") +
                                           names::kMsgBackendUrlNoScheme + "127.0.0.1:9/api/" +
                                           names::kPathLoadProfile + "\"}");
    EXPECT_TRUE(PopupShown());
}

TEST_F(BackendWebTransportTest, ARoutineCannotBeReset)
{
    auto* routine = static_cast<game::BackendRequestRoutine*>(
        transport->RequestRoutine(T(names::kPathFetchC), ravlex::New<game::BackendFields>(), nullptr));
    EXPECT_EQ(routine->state, 0);
    EXPECT_THROW(routine->Reset(), ravlex::ScriptException);
    routine->Dispose();
    EXPECT_EQ(routine->state, -1);
    EXPECT_FALSE(routine->MoveNext()) << "a disposed routine ends without a report";
}

TEST_F(BackendWebTransportTest, TheAddressIsTheBaseAndThePathJoinedAsTheyStand)
{
    struct AddressCase {
        const char* path;
        std::string url;
    };
    // kBase ends in a separator: a path with its own one doubles it, one without is appended directly.
    const AddressCase cases[] = {
        {"rank/b", std::string(kBase) + "rank/b"},
        {"/rank/b", std::string(kBase) + "/rank/b"},
        {"", std::string(kBase)},
    };
    for (const AddressCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        ForgetRecordedConnections();
        Send(c.path);
        ASSERT_EQ(gConnections.size(), 1u);
        EXPECT_EQ(gConnections[0]->url, c.url);
        // An empty field map gives an empty form, which the engine sends as a request without a body.
        EXPECT_TRUE(gConnections[0]->body.empty());
        EXPECT_EQ(gConnections[0]->method, "GET");
    }
}

TEST_F(BackendWebTransportTest, AHeldRequestIsClosedAtTheLimitAndItsLateAnswerIsDropped)
{
    transport->timeout = 0.25f;
    LogCapture log;
    Send(names::kPathLoadProfile, {{"session", "secret-session"}});
    ASSERT_EQ(gConnections.size(), 1u);
    RecordedConnection& held = *gConnections[0];
    RunFrames(6);
    EXPECT_TRUE(online_test::g_heard.empty());
    EXPECT_FALSE(held.aborted);
    RunFrames(4);
    EXPECT_EQ(online_test::g_heard, std::vector<std::string>{"call 2 {\"error\":true,\"data\":null}"});
    EXPECT_TRUE(held.aborted) << "the abandoned request closes its connection";
    EXPECT_TRUE(held.released);
    RunFrames(3);
    EXPECT_EQ(online_test::g_heard.size(), 1u) << "nothing more after the limit";
    EXPECT_FALSE(log.Contains("secret-session")) << "a field's value, the session among them, is never logged";
}

TEST_F(BackendWebTransportTest, NoReportOnceTheTransportsObjectIsInactiveOrTheRoutineDisposed)
{
    // The component's object switched off mid-request stops its routine.
    Send(names::kPathLoadProfile, {}, "inactive");
    ASSERT_EQ(gConnections.size(), 1u);
    auto* holder = static_cast<TavixEngine::GameObject*>(transport->GetGameObject());
    holder->SetActive(false);
    Answer(*gConnections[0], "{\"a\":1}");
    RunFrames(3);
    EXPECT_TRUE(online_test::g_heard.empty());
    holder->SetActive(true);
    RunFrames(3);
    EXPECT_TRUE(online_test::g_heard.empty()) << "a stopped routine stays stopped";

    // A routine disposed while it waits ends at its next step without a report, its request answered or not.
    ForgetRecordedConnections();
    bool heard = false;
    auto* routine = static_cast<game::BackendRequestRoutine*>(transport->RequestRoutine(
        T(names::kPathFetchD), ravlex::New<game::BackendFields>(),
        TransportCallback::Bind([&heard](int32_t, ravlex::String*) { heard = true; })));
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_EQ(routine->state, 1);
    ASSERT_EQ(gConnections.size(), 1u);
    Answer(*gConnections[0], "{\"b\":2}");
    routine->Dispose();
    EXPECT_EQ(routine->state, -1);
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_FALSE(heard);
}

TEST_F(BackendWebTransportTest, LargeAndMalformedBodiesReachTheCallerAsText)
{
    struct BodyCase {
        const char* name;
        std::string body;
        std::string heardText;  // after "call 1 "
    };
    const std::string large(16u * 1024u * 1024u, 'z');
    const BodyCase cases[] = {
        {"16 MB", large, large},
        {"bytes that are no UTF-8 decode as replacement characters", "{\"a\":\"\xff\xfe\"}",
         "{\"a\":\"\xef\xbf\xbd\xef\xbf\xbd\"}"},
        {"a body cut inside a character", "{\"a\":\"\xc3", "{\"a\":\"\xef\xbf\xbd"},
    };
    for (const BodyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        online_test::g_heard.clear();
        ForgetRecordedConnections();
        Send(names::kPathLoadProfile);
        ASSERT_EQ(gConnections.size(), 1u);
        Answer(*gConnections[0], c.body);
        RunFrames(2);
        ASSERT_EQ(online_test::g_heard.size(), 1u);
        EXPECT_TRUE(online_test::g_heard[0] == "call 1 " + c.heardText) << online_test::g_heard[0].substr(0, 80);
    }
}

} // namespace
