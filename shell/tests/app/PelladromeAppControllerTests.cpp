// The publisher's application delegate: made at launch in place of the shell's, and its two messages with their
// lines, in order around the shell's own handling and the SDK's.
#include "shell/app/PelladromeAppController.h"

#include "publisher_sdk/PelkApiState.h"

#include "kits/ios/Application.h"
#include "kits/ios/ClassLookup.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Lines;

void CaptureLine(const std::string& line)
{
    s_Lines.push_back(line);
}

// The shell's side answers as the test says and leaves a line of its own, so the order shows.
class ShellAnswering : public PelladromeAppController
{
public:
    explicit ShellAnswering(bool answer) : answer(answer) {}
    void DidBecomeActive(ioskit::Application&) override {}

protected:
    bool ShellDidFinishLaunching(ioskit::Application&, const ioskit::Value&) override
    {
        ioskit::PlatformLog("shell launch");
        return answer;
    }
    void ShellDidReceiveRemoteNotification(ioskit::Application&, const ioskit::Value&) override
    {
        ioskit::PlatformLog("shell notification");
    }

private:
    bool answer;
};

class PelladromeAppControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Lines.clear();
        ioskit::SetPlatformLogSink(&CaptureLine);
        pelk::setDebug(true);
    }
    void TearDown() override
    {
        pelk::setDebug(false);
        ioskit::SetPlatformLogSink(nullptr);
        ioskit::RunLoop::Main().Reset();
    }

    // The lines with the SDK's head ("PELK DEBUG <file:(line)> ") cut to their message.
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const std::string& line : s_Lines)
            messages.push_back(line.rfind("PELK ", 0) == 0 ? line.substr(line.find("> ") + 2) : line);
        return messages;
    }
};

TEST_F(PelladromeAppControllerTest, TheDelegateMadeAtLaunchIsThePublishersController)
{
    EXPECT_EQ(AppControllerClassName(), "PelladromeAppController");
    const std::unique_ptr<ioskit::ApplicationDelegate> delegate = ioskit::CreateDelegateOfClass(AppControllerClassName());
    ASSERT_NE(delegate, nullptr);
    EXPECT_NE(dynamic_cast<PelladromeAppController*>(delegate.get()), nullptr);
    const ioskit::ClassEntry* entry = ioskit::ClassFromString("PelladromeAppController");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->superclassName, "TavixAppController");
    ASSERT_TRUE(entry->make);
    const auto* classObject = static_cast<const PelladromeAppControllerClass*>(entry->make());
    ASSERT_NE(classObject->makeDelegate, nullptr);
    EXPECT_NE(dynamic_cast<PelladromeAppController*>(classObject->makeDelegate().get()), nullptr);
}

TEST_F(PelladromeAppControllerTest, ALaunchStartsTheSdksPushHandlingOnlyWhenTheShellAnswersYes)
{
    struct Case
    {
        bool shellAnswer;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {false, {"PelladromeAppController didFinishLaunchingWithOptions", "shell launch"}},
        {true,
         {"PelladromeAppController didFinishLaunchingWithOptions", "shell launch",
          "Ignoring push notification since there is no payload"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shellAnswer ? "the shell answers YES" : "the shell answers NO");
        s_Lines.clear();
        ioskit::Application application(std::make_unique<ShellAnswering>(c.shellAnswer));
        EXPECT_EQ(application.Delegate()->DidFinishLaunching(application, ioskit::Value()), c.shellAnswer);
        EXPECT_EQ(Messages(), c.lines);
    }
}

TEST_F(PelladromeAppControllerTest, ARemoteNotificationGoesToTheShellThenToTheSdk)
{
    ioskit::Application application(std::make_unique<ShellAnswering>(true));
    ASSERT_TRUE(application.FinishLaunching(ioskit::Value()));
    ASSERT_TRUE(application.BecomeActive());
    s_Lines.clear();
    ioskit::Value payload = ioskit::Value::Dictionary();
    payload.MutableDictionary()["aps"] = ioskit::Value::Dictionary();
    application.ReceiveRemoteNotification(payload);
    const std::vector<std::string> expected = {"PelladromeAppController didReceiveRemoteNotification",
                                               "shell notification",
                                               "Ignoring push notification since application is active"};
    EXPECT_EQ(Messages(), expected);
}
}
