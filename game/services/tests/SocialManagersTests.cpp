// The social managers and loggers without the engine: each callback's payload and event, the token stored between
// events 1 and 0, the skipping of destroyed subscribers, the aux manager's direct raising, and the loggers' lines.
#include "game/services/SocialAuxManager.h"
#include "game/services/SocialEventKit.h"
#include "game/services/SocialEventLoggers.h"
#include "game/services/SocialGuiBehaviour.h"
#include "game/services/SocialRestClient.h"
#include "game/services/SocialSessionManager.h"

#include "game/names/ServiceNames.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Runtime.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace social_managers_tests {

namespace names = game::names;
using game::SocialAuxManager;
using game::SocialSessionManager;

std::vector<std::string>& Heard()
{
    static std::vector<std::string> lines;
    return lines;
}

std::set<ravlex::Object*>& Destroyed()
{
    static std::set<ravlex::Object*> objects;
    return objects;
}

void CaptureLog(int32_t level, ravlex::String* message, ravlex::Object*)
{
    Heard().push_back("log" + std::to_string(level) + " " + ravlex::StringToUtf8(message));
}

// Objects count as alive unless a test destroyed them.
bool CompareObjects(ravlex::Object* a, ravlex::Object* b)
{
    if (a == b)
        return true;
    if (b == nullptr)
        return a == nullptr || Destroyed().count(a) > 0;
    return false;
}

// Every manager is already present, so the bootstrap makes nothing.
ravlex::Array* OneFound(ravlex::Object*)
{
    return ravlex::NewArray<ravlex::Object*>(1);
}

bool NoSetting(ravlex::String*)
{
    return false;
}

// A behaviour made here has no engine side.
void NoNativePart(ravlex::Object*) {}

ravlex::String* S(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

std::string U8(ravlex::String* text)
{
    return text == nullptr ? "<null>" : ravlex::StringToUtf8(text);
}

class SocialManagersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const std::string registration = ravlex_test::RaisedBy([] {
            ravlex::RegisterInternalCall<void(int32_t, ravlex::String*, ravlex::Object*)>(
                "TavixEngine.Debug::Internal_Log(System.Int32,System.String,TavixEngine.Object)", &CaptureLog);
            ravlex::RegisterInternalCall<bool(ravlex::Object*, ravlex::Object*)>(
                "TavixEngine.Object::CompareBaseObjectsInternal(TavixEngine.Object,TavixEngine.Object)",
                &CompareObjects);
            ravlex::RegisterInternalCall<ravlex::Array*(ravlex::Object*)>(
                "TavixEngine.Object::FindObjectsOfType(System.Type)", &OneFound);
            ravlex::RegisterInternalCall<bool(ravlex::String*)>("TavixEngine.PlayerPrefs::HasKey(System.String)",
                                                                &NoSetting);
            ravlex::RegisterInternalCall<void(ravlex::Object*)>("TavixEngine.MonoBehaviour::.ctor()", &NoNativePart);
        });
        ASSERT_EQ(registration, "nothing");
        Heard().clear();
        Destroyed().clear();
        SocialSessionManager::ClearEvents();
        SocialAuxManager::ClearEvents();
        game::SocialRestClient::ResetInstance();
        session = ravlex::New<SocialSessionManager>();
        aux = ravlex::New<SocialAuxManager>();
    }

    SocialSessionManager* session = nullptr;
    SocialAuxManager* aux = nullptr;
};

// Subscribers that write what they heard.
void HearToken0(ravlex::Object*)
{
    Heard().push_back("event0 " + U8(game::SocialRestClient::Instance()->accessToken));
}
void HearToken1(ravlex::Object*)
{
    Heard().push_back("event1 " + U8(game::SocialRestClient::Instance()->accessToken));
}
void HearFlag(ravlex::Object*, bool value)
{
    Heard().push_back(value ? "flag true" : "flag false");
}
void HearObject(ravlex::Object*, game::JsonObject* value)
{
    Heard().push_back(value == nullptr ? "object null" : "object " + std::to_string(value->Count()));
}
void HearError(ravlex::Object*, game::SocialErrorRecord* error)
{
    Heard().push_back("error " + U8(error->message) + (error->isPlainText ? " plain" : ""));
}
void HearText(ravlex::Object* target, ravlex::String* text)
{
    Heard().push_back(U8(static_cast<ravlex::String*>(target)) + " " + U8(text));
}
void Throw(ravlex::Object*, ravlex::String*)
{
    ravlex::Raise<ravlex::InvalidOperationException>("subscriber failed");
}

TEST_F(SocialManagersTest, TheTokenIsStoredBetweenEventOneAndEventZero)
{
    game::SocialRestClient::Instance()->accessToken = S("old");
    SocialSessionManager::add_SessionEvent0(game::SocialNoPayload::Create(nullptr, &HearToken0));
    SocialSessionManager::add_SessionEvent1(game::SocialNoPayload::Create(nullptr, &HearToken1));
    session->OnTokenReceived(S("new"));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"event1 old", "event0 new"}));
}

TEST_F(SocialManagersTest, PayloadsOfEachKind)
{
    SocialSessionManager::add_SessionEvent7(game::SocialFlagPayload::Create(nullptr, &HearFlag));
    SocialSessionManager::add_SessionEvent10(game::SocialObjectPayload::Create(nullptr, &HearObject));
    SocialSessionManager::add_SessionEvent9(game::SocialErrorPayload::Create(nullptr, &HearError));
    session->OnEvent7(S(names::GrantedMarkerText));
    session->OnEvent7(S("declined"));
    session->OnEvent10(S("[1,2]"));
    session->OnEvent10(S("{\"a\":1,\"b\":2}"));
    session->OnEvent10(S("not json"));
    session->OnEvent9(S("network down {x}"));
    session->OnEvent9(S("{\"message\":\"Bad\"}"));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"flag true", "flag false", "object null", "object 2", "object null",
                                                 "error network down {x} plain", "error Bad"}));
}

TEST_F(SocialManagersTest, ADestroyedSubscriberIsSkippedWithALineNamingItsMethod)
{
    auto* gone = ravlex::New<game::SocialSessionEventLogger>();
    auto* alive = ravlex::New<game::SocialSessionEventLogger>();
    Destroyed().insert(gone);
    SocialSessionManager::add_SessionEvent3(static_cast<game::SocialTextPayload*>(
        game::SocialEventKit::HandlerFor(ravlex::ClassOf<game::SocialTextPayload>(), gone, "LogEvent3")));
    SocialSessionManager::add_SessionEvent3(static_cast<game::SocialTextPayload*>(
        game::SocialEventKit::HandlerFor(ravlex::ClassOf<game::SocialTextPayload>(), alive, "LogEvent3")));
    session->OnEvent3(S("hello"));
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           std::string("log2 ") + names::SocialSkippedSubscriberPrefix + "SocialSessionEventLogger.LogEvent3",
                           std::string("log0 ") + names::SessionLogText3 + "hello"}));
}

TEST_F(SocialManagersTest, AuxCallbacksWithoutSubscribersDecodeNothingAndAnExceptionStopsTheRest)
{
    const int32_t before = SocialAuxManager::s_decodeCount;
    aux->OnAuxEvent2(S("{\"a\":1}"));
    EXPECT_EQ(SocialAuxManager::s_decodeCount, before);
    SocialAuxManager::add_AuxEvent0(game::SocialTextPayload::Create(S("first"), &HearText));
    SocialAuxManager::add_AuxEvent0(game::SocialTextPayload::Create(nullptr, &Throw));
    SocialAuxManager::add_AuxEvent0(game::SocialTextPayload::Create(S("third"), &HearText));
    EXPECT_EQ(ravlex_test::RaisedBy([&] { aux->OnAuxEvent0(S("x")); }),
              "InvalidOperationException: subscriber failed");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"first x"}));
}

TEST_F(SocialManagersTest, CallbackTextsOfAMegabyteArriveWholeOrDecodeToNothing)
{
    const std::string text(1 << 20, 'x');
    const std::string deep(1 << 20, '[');
    SocialSessionManager::add_SessionEvent3(game::SocialTextPayload::Create(S("three"), &HearText));
    SocialSessionManager::add_SessionEvent10(game::SocialObjectPayload::Create(nullptr, &HearObject));
    SocialSessionManager::add_SessionEvent2(game::SocialErrorPayload::Create(nullptr, &HearError));
    session->OnEvent3(S(text.c_str()));
    session->OnEvent10(S(deep.c_str()));
    session->OnEvent2(S(("{" + deep).c_str()));
    ASSERT_EQ(Heard().size(), 3u);
    EXPECT_EQ(Heard()[0], "three " + text);
    EXPECT_EQ(Heard()[1], "object null");
    EXPECT_EQ(Heard()[2], std::string("error ") + names::ErrorNotObjectMessage);
}

TEST_F(SocialManagersTest, TheLoggersWriteOneLinePerEventAndNoneForEventOne)
{
    auto* sessionLogger = ravlex::New<game::SocialSessionEventLogger>();
    auto* auxLogger = ravlex::New<game::SocialAuxEventLogger>();
    sessionLogger->Subscribe();
    auxLogger->Subscribe();
    session->OnTokenReceived(S("tok-9"));
    session->OnEvent2(S("e2"));
    session->OnEvent3(S("t3"));
    session->OnEvent4(S("e4"));
    session->OnEvent5(S("{\"access_token\":\"tok-9\",\"n\":1}"));
    session->OnEvent6(S("e6"));
    session->OnEvent7(S(names::GrantedMarkerText));
    session->OnEvent8(S("ignored"));
    session->OnEvent9(S("e9"));
    session->OnEvent10(S("{\"client_secret\":\"hush\"}"));
    session->OnEvent11(S("{\"message\":\"m\",\"type\":\"T\",\"code\":4}"));
    aux->OnAuxEvent0(S("a0"));
    aux->OnAuxEvent1(S("a1"));
    aux->OnAuxEvent2(S("nothing decodes"));
    aux->OnAuxEvent2(S("[\"x\"]"));
    aux->OnAuxEvent3(S("a3"));
    aux->OnAuxEvent4(S("no"));
    auto line = [](const char* text, const std::string& payload = "") { return "log0 " + std::string(text) + payload; };
    const std::vector<std::string> expected = {
        line(names::SessionLogText0),
        line(names::SessionLogText2, "e2"),
        line(names::SessionLogText3, "t3"),
        line(names::SessionLogText4, "e4"),
        line(names::SessionLogText5),
        // The pretty-printer is the value tree's indented text, whose leaves are all texts.
        "log0 {\n  \"access_token\": \"***\",\n  \"n\": \"1\"\n}",
        line(names::SessionLogText6, "e6"),
        line(names::SessionLogText7, "True"),
        line(names::SessionLogText8),
        line(names::SessionLogText9, "e9"),
        line(names::SessionLogText10),
        "log0 {\n  \"client_secret\": \"***\"\n}",
        line(names::SessionLogText11, "m (T) [4]"),
        line(names::AuxLogText0, "a0"),
        line(names::AuxLogText1, "a1"),
        line(names::AuxLogText2),
        "log0 [ \n  \"x\"\n]",
        line(names::AuxLogText3, "a3"),
        line(names::AuxLogText4, "False"),
    };
    EXPECT_EQ(Heard(), expected);

    Heard().clear();
    sessionLogger->Unsubscribe();
    auxLogger->Unsubscribe();
    session->OnEvent3(S("t3"));
    aux->OnAuxEvent0(S("a0"));
    EXPECT_TRUE(Heard().empty());
}

} // namespace social_managers_tests

namespace social_managers_tests {

// The kit's on-screen panel shows the client's address and whether each token is held, never a token; the plug-in's
// two panels are the same behaviour by the names the scenes give, found by name in the game's assembly.
TEST_F(SocialManagersTest, ThePanelShowsTheTokensStateAndNeverATokenUnderBothPanelNames)
{
    const auto status = [] { return U8(game::SocialGuiBehaviour::StatusText()); };
    const std::string address = names::SocialGuiAddressLabel + U8(game::SocialRestClient::Instance()->baseAddress);
    const std::string none = names::SocialGuiNoneText;
    const std::string held = names::SocialGuiHeldText;
    EXPECT_EQ(status(), address + "\n" + names::SocialGuiUserTokenLabel + none + "\n" + names::SocialGuiAppTokenLabel +
                            none);
    session->OnTokenReceived(S("user-token-7f3"));
    EXPECT_EQ(status(), address + "\n" + names::SocialGuiUserTokenLabel + held + "\n" + names::SocialGuiAppTokenLabel +
                            none);
    game::SocialRestClient::Instance()->appAccessToken = S("app-token-19c");
    game::SocialRestClient::Instance()->accessToken = S("");
    EXPECT_EQ(status(), address + "\n" + names::SocialGuiUserTokenLabel + none + "\n" + names::SocialGuiAppTokenLabel +
                            held);
    EXPECT_EQ(status().find("token-"), std::string::npos);

    ravlex::Class* base = ravlex::ClassOf<game::SocialGuiBehaviour>();
    for (const char* name : {"SocialSessionGuiPanel", "SocialAuxGuiPanel"})
    {
        SCOPED_TRACE(name);
        ravlex::Class* panel = ravlex::ClassFromName(base->image, "TavixGame", name);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(ravlex::ClassIsSubclassOf(panel, base));
        EXPECT_NE(panel, base);
        // The GUI pass reaches the base's drawing; the panel declares nothing of its own.
        EXPECT_EQ(ravlex::ClassFindMethod(panel, "OnGUI", 0, 0), ravlex::ClassFindMethod(base, "OnGUI", 0, 0));
        std::vector<const ravlex::Method*> declared;
        ravlex::ClassCollectMethods(panel, declared, ravlex::MethodFilter::DeclaredOnly);
        for (const ravlex::Method* method : declared)
            EXPECT_EQ(method->name, ".ctor");
    }
    auto* panel = ravlex::New<game::SocialAuxGuiPanel>();
    panel->m_Left = 12;
    panel->m_Top = 150;
    const TavixEngine::Rect area = panel->Area();
    EXPECT_EQ(area.m_XMin, 12);
    EXPECT_EQ(area.m_YMin, 150);
    EXPECT_EQ(area.m_Width, game::SocialGuiBehaviour::kWidth);
    EXPECT_EQ(area.m_Height, game::SocialGuiBehaviour::kHeight);
}

} // namespace social_managers_tests
