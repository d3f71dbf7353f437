// Tests of the engine wrapper's core: the initialisation from the record, the engine pause and audio around the
// portal (waiting for the scripts' confirmation when they listen), and the forwarding of SDK events.
#include "publisher_sdk/PelladromeTavixWrapper.h"

#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/PelkPluginCalls.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/ClassLookup.h"
#include "kits/ravlex/PluginCall.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using pelk::PelladromeAPI;
namespace TavixWrapper = pelk::TavixWrapper;

namespace
{
struct SentMessage
{
    std::string object;
    std::string method;
    std::string text;
    bool operator==(const SentMessage&) const = default;
};

std::vector<SentMessage> s_Sent;
std::vector<std::string> s_EngineCalls;

void RecordMessage(const char* object, const char* method, const char* text)
{
    s_Sent.push_back({object, method, text});
}

pelk::TavixUtilsClass s_Utils{[](bool paused) { s_EngineCalls.push_back(paused ? "pause" : "resume"); },
                              [](bool active) { s_EngineCalls.push_back(active ? "audio on" : "audio off"); }};

class PelladromeTavixWrapperTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        s_Sent.clear();
        s_EngineCalls.clear();
        pelk::setScriptMessageSender(&RecordMessage);
        ioskit::RegisterClass({pelk::kTavixUtilsClassName, "", {}, [] { return static_cast<void*>(&s_Utils); }});
    }

    void TearDown() override
    {
        PelladromeAPI::resetForTesting();
        TavixWrapper::resetForTesting();
        ioskit::UnregisterClass(pelk::kTavixUtilsClassName);
        SdkTestFixture::TearDown();
    }

    static PelkTavixSettings Record(bool manageAudio)
    {
        PelkTavixSettings record{};
        record.domain = "sdk.example.test";
        record.debug = 1;
        record.scaleButtonPosition = 1;
        record.pauseWhilePortalOpen = 1;
        record.manageAudioSession = manageAudio ? 1 : 0;
        return record;
    }

    static void RunUntil(const std::function<bool()>& done)
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 60.0, done);
    }

    // Raises the event through the SDK and runs the main loop until the wrapper has seen it.
    static void Raise(const std::string& event)
    {
        ClearLog();
        PelladromeAPI::instance()->broadcastApiEvent(event);
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 1.0);
    }

    // The messages of the wrapper's warning lines.
    static std::vector<std::string> Warnings()
    {
        std::vector<std::string> warnings;
        for (const std::string& line : Log())
        {
            if (line.rfind("PELK TAVIX WRAPPER WARN ", 0) == 0)
                warnings.push_back(line.substr(line.find("> ") + 2));
        }
        return warnings;
    }

    static std::vector<std::string> Forwarded()
    {
        std::vector<std::string> texts;
        for (const SentMessage& message : s_Sent)
            texts.push_back(message.text);
        return texts;
    }
};

TEST_F(PelladromeTavixWrapperTest, OpeningWaitsForTheScriptsConfirmationAndClosingDoesNot)
{
    TavixWrapper::SetEventListener("Probe", "OnSdkEvent");
    const PelkTavixSettings record = Record(true);
    TavixWrapper::Initialize(4242, "MiXeDKey", &record);
    EXPECT_EQ(PelladromeAPI::apiKey(), "mixedkey");
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    ASSERT_TRUE(TavixWrapper::IsApiReady());

    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    // The engine keeps running until the scripts confirm; two openings leave one pending reaction.
    EXPECT_TRUE(s_EngineCalls.empty());
    EXPECT_TRUE(TavixWrapper::hasPendingOpeningCallback());
    TavixWrapper::ConfirmMessageReceived("whatever the scripts name");
    EXPECT_EQ(s_EngineCalls, (std::vector<std::string>{"audio off", "pause"}));
    EXPECT_FALSE(TavixWrapper::hasPendingOpeningCallback());
    TavixWrapper::ConfirmMessageReceived("again");
    EXPECT_EQ(s_EngineCalls.size(), 2u);

    Raise(pelk::PELK_API_EVENT_CLOSED_PELLADROME);
    EXPECT_EQ(s_EngineCalls, (std::vector<std::string>{"audio off", "pause", "audio on", "resume"}));
    const std::vector<std::string> expected = {pelk::PELK_API_EVENT_READY, pelk::PELK_API_EVENT_OPENING_PELLADROME,
                                               pelk::PELK_API_EVENT_OPENING_PELLADROME,
                                               pelk::PELK_API_EVENT_CLOSED_PELLADROME};
    EXPECT_EQ(Forwarded(), expected);
    for (const SentMessage& message : s_Sent)
        EXPECT_EQ(message, (SentMessage{"Probe", "OnSdkEvent", message.text}));
    bool forwardLine = false;
    for (const std::string& line : Log())
        forwardLine = forwardLine ||
                      std::regex_match(line, std::regex(R"(PELK TAVIX WRAPPER DEBUG <PelladromeTavixWrapper\.cpp:\(\d+\)> forwarding API event to Tavix PELK_API_EVENT_CLOSED_PELLADROME)"));
    EXPECT_TRUE(forwardLine);
}

TEST_F(PelladromeTavixWrapperTest, WithoutAListenerTheOpeningPausesAtOnceAndNothingIsKept)
{
    const PelkTavixSettings record = Record(false);
    TavixWrapper::Initialize(1, "k", &record);
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    // Audio is left alone without manageAudioSession.
    EXPECT_EQ(s_EngineCalls, std::vector<std::string>{"pause"});
    EXPECT_FALSE(TavixWrapper::hasPendingOpeningCallback());
    EXPECT_TRUE(s_Sent.empty());
    // Events before the listener were neither forwarded nor kept: setting it sends nothing.
    TavixWrapper::SetEventListener("Late", "OnSdkEvent");
    ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 1.0);
    EXPECT_TRUE(s_Sent.empty());
    Raise("PELK_API_EVENT_USER_CHANGED");
    EXPECT_EQ(s_Sent, (std::vector<SentMessage>{{"Late", "OnSdkEvent", "PELK_API_EVENT_USER_CHANGED"}}));
    EXPECT_TRUE(TavixWrapper::IsApiReady());
}

TEST_F(PelladromeTavixWrapperTest, WithoutTheEngineUtilitiesThePortalWarnsAndDoesNotPause)
{
    const PelkTavixSettings record = Record(true);
    TavixWrapper::Initialize(1, "k", &record);
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    ioskit::UnregisterClass(pelk::kTavixUtilsClassName);
    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    EXPECT_TRUE(s_EngineCalls.empty());
    std::vector<std::string> warnings = Warnings();
    EXPECT_EQ(warnings, (std::vector<std::string>{"Unable to find PelkTavixUtils class!",
                                                  "Unable to find PelkTavixUtils class!"}));

    // A class that does not answer the two operations.
    static pelk::TavixUtilsClass s_Mute;
    ioskit::RegisterClass({pelk::kTavixUtilsClassName, "", {}, [] { return static_cast<void*>(&s_Mute); }});
    Raise(pelk::PELK_API_EVENT_CLOSED_PELLADROME);
    warnings = Warnings();
    EXPECT_EQ(warnings, (std::vector<std::string>{"Unable to find PelkTavixUtils.tavixSetAudioSessionActive method",
                                                  "Unable to find PelkTavixUtils.tavixPause method"}));
    EXPECT_TRUE(s_EngineCalls.empty());
}

TEST_F(PelladromeTavixWrapperTest, TheRecordsFlagsBecomeTheWrappersState)
{
    PelkTavixSettings record = Record(true);
    record.scaleButtonPosition = 0;
    record.pauseWhilePortalOpen = 0;
    TavixWrapper::Initialize(1, nullptr, &record);
    const pelk::TavixPortalFlags flags = TavixWrapper::portalFlags();
    EXPECT_FALSE(flags.scaleButtonPosition);
    EXPECT_FALSE(flags.pauseWhilePortalOpen);
    EXPECT_TRUE(flags.manageAudioSession);
    EXPECT_EQ(PelladromeAPI::apiKey(), "");
    EXPECT_FALSE(TavixWrapper::IsApiReady());
}

TEST_F(PelladromeTavixWrapperTest, TheScriptsReachTheEntryPointsByTheirExportedNames)
{
    pelk::RegisterPelkPluginCalls();
    using ListenerCall = void(const char*, const char*);
    using ConfirmCall = void(const char*);
    using ReadyCall = int32_t();
    auto* setListener = reinterpret_cast<ListenerCall*>(const_cast<void*>(
        ravlex::ScriptRuntimeResolvePluginFunction("_SetEventListener", ravlex::InternalCallTypeTag<ListenerCall>())));
    auto* confirm = reinterpret_cast<ConfirmCall*>(const_cast<void*>(ravlex::ScriptRuntimeResolvePluginFunction(
        "_ConfirmMessageReceived", ravlex::InternalCallTypeTag<ConfirmCall>())));
    auto* isReady = reinterpret_cast<ReadyCall*>(const_cast<void*>(
        ravlex::ScriptRuntimeResolvePluginFunction("_IsApiReady", ravlex::InternalCallTypeTag<ReadyCall>())));
    ASSERT_NE(setListener, nullptr);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(isReady, nullptr);
    setListener("Probe", "OnSdkEvent");
    const PelkTavixSettings record = Record(false);
    TavixWrapper::Initialize(3, "k", &record);
    EXPECT_EQ(isReady(), 0);
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    EXPECT_EQ(isReady(), 1);
    EXPECT_EQ(s_Sent, (std::vector<SentMessage>{{"Probe", "OnSdkEvent", pelk::PELK_API_EVENT_READY}}));
    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    EXPECT_TRUE(s_EngineCalls.empty());
    confirm(nullptr);
    EXPECT_EQ(s_EngineCalls, std::vector<std::string>{"pause"});
}
}
