// Tests of the render-plugin delegates: the array delegate's forwarding and assertion, and changed surface
// parameters taking effect.
#include "shell/RenderPluginDelegate.h"

#include "kits/ios/NotificationCenter.h"
#include "shell/TavixDisplaySurface.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Claims only the calls listed in answers and logs each one it receives, so a test can compare
// what was sent with what got through.
struct RecordingDelegate : RenderPluginDelegate
{
    // In the initialisers the name outside the parentheses is the member and the one inside is the
    // parameter, so the move takes from the argument.
    explicit RecordingDelegate(std::vector<RenderDelegateCall> answers, bool conforms = true)
        : answers(std::move(answers)), conforms(conforms)
    {
    }
    bool RespondsTo(RenderDelegateCall call) const override
    {
        return std::find(answers.begin(), answers.end(), call) != answers.end();
    }
    bool ConformsToProtocol() const override { return conforms; }
    void mainDisplayInited(TavixDisplaySurfaceBase* surface) override
    {
        // The base version still runs, so the override does not bypass its own handling of the
        // surface, such as the mainDisplaySurface checked in the array test.
        RenderPluginDelegate::mainDisplayInited(surface);
        calls.push_back("inited");
    }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        // Writes through the caller's pointer. The value 2 differs from the default 0, so the
        // tests can tell whether this ran.
        params->sampleCount = 2;
        calls.push_back("before");
    }
    void onAfterMainDisplaySurfaceRecreate() override { calls.push_back("after"); }
    void onFrameResolved() override { calls.push_back("resolved"); }

    std::vector<RenderDelegateCall> answers;
    bool conforms = true;
    std::vector<std::string> calls;
};

class RenderPluginDelegateTest : public ::testing::Test
{
protected:
    // The delegate is global state, so it is cleared here to keep one test's delegate from
    // receiving the next test's calls.
    void TearDown() override { SetRenderDelegate(nullptr); }
};

TEST_F(RenderPluginDelegateTest, WithoutADelegateEveryCallPointIsSkipped)
{
    RenderingSurfaceParams params;
    NotifyRenderDelegateMainDisplayInited(nullptr);
    NotifyRenderDelegateBeforeSurfaceRecreate(&params);
    NotifyRenderDelegate(RenderDelegateCall::OnFrameResolved);
    // Still the default, since no delegate was there to write to it.
    EXPECT_EQ(params.sampleCount, 0);
    EXPECT_EQ(GetRenderDelegate(), nullptr);
}

TEST_F(RenderPluginDelegateTest, ArrayDelegateCallsEachElementOnlyWhatItAnswers)
{
    auto array = std::make_shared<RenderPluginArrayDelegate>();
    auto resolvedOnly = std::make_shared<RecordingDelegate>(std::vector<RenderDelegateCall>{RenderDelegateCall::OnFrameResolved});
    auto all = std::make_shared<RecordingDelegate>(std::vector<RenderDelegateCall>{
        RenderDelegateCall::MainDisplayInited, RenderDelegateCall::OnBeforeMainDisplaySurfaceRecreate,
        RenderDelegateCall::OnAfterMainDisplaySurfaceRecreate, RenderDelegateCall::OnFrameResolved});
    // Elements are held by shared pointer, and the test keeps its own references to read their
    // logs afterwards.
    array->delegateArray = {resolvedOnly, all};
    SetRenderDelegate(array);

    TavixDisplaySurfaceBase surface;
    RenderingSurfaceParams params;
    NotifyRenderDelegateMainDisplayInited(&surface);
    NotifyRenderDelegateBeforeSurfaceRecreate(&params);
    NotifyRenderDelegate(RenderDelegateCall::OnAfterMainDisplaySurfaceRecreate);
    NotifyRenderDelegate(RenderDelegateCall::OnFrameResolved);

    // The array was sent all four calls, but this element claims only one, so the other three
    // never reach it.
    EXPECT_EQ(resolvedOnly->calls, (std::vector<std::string>{"resolved"}));
    EXPECT_EQ(all->calls, (std::vector<std::string>{"inited", "before", "after", "resolved"}));
    // The array records the surface for itself as well as passing it on to its elements.
    EXPECT_EQ(array->mainDisplaySurface, &surface);
    EXPECT_EQ(all->mainDisplaySurface, &surface);
    EXPECT_EQ(params.sampleCount, 2); // the element's change is the one applied
}

TEST_F(RenderPluginDelegateTest, NonConformingElementIsReportedAndStillCalled)
{
    auto array = std::make_shared<RenderPluginArrayDelegate>();
    auto stranger = std::make_shared<RecordingDelegate>(std::vector<RenderDelegateCall>{RenderDelegateCall::OnFrameResolved}, false);
    array->delegateArray = {stranger};
    SetRenderDelegate(array);
    // Capturing begins after the delegate is set, so the single message counted below comes from
    // the notification itself.
    LogCapture capture;
    NotifyRenderDelegate(RenderDelegateCall::OnFrameResolved);
    EXPECT_EQ(capture.Count("only render delegates can be added to RenderPluginArrayDelegate"), 1);
    EXPECT_EQ(stranger->calls, (std::vector<std::string>{"resolved"}));
}

} // namespace

// Once the main display is ready a delegate hears the lifecycle calls it answers, registered only once.
TEST_F(RenderPluginDelegateTest, ReadyDelegateFollowsTheLifecycleItAnswers)
{
    // Overrides two lifecycle handlers but claims only WillTerminate, so a logged didBecomeActive
    // would mean the filter was ignored.
    struct LifeCycleDelegate : RecordingDelegate
    {
        LifeCycleDelegate() : RecordingDelegate({RenderDelegateCall::MainDisplayInited}) {}
        bool AnswersLifeCycle(LifeCycleCall call) const override { return call == LifeCycleCall::WillTerminate; }
        void didBecomeActive(const ioskit::Notification&) override { calls.push_back("didBecomeActive"); }
        void willTerminate(const ioskit::Notification&) override { calls.push_back("willTerminate"); }
    };
    auto delegate = std::make_shared<LifeCycleDelegate>();
    // Posted before the delegate is set, so it must leave no entry in the log.
    ioskit::NotificationCenter::Default().Post("UIApplicationWillTerminateNotification", nullptr);
    SetRenderDelegate(delegate);
    // Both calls reach the delegate and log "inited", but the lifecycle registration happens once.
    // A second registration would make the one later terminate post log "willTerminate" twice.
    NotifyRenderDelegateMainDisplayInited(nullptr);
    NotifyRenderDelegateMainDisplayInited(nullptr);
    ioskit::NotificationCenter::Default().Post("UIApplicationDidBecomeActiveNotification", nullptr);
    ioskit::NotificationCenter::Default().Post("UIApplicationWillTerminateNotification", nullptr);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"inited", "inited", "willTerminate"}));

    // Gone, it is not called.
    std::weak_ptr<LifeCycleDelegate> weak = delegate;
    // Both owning references, the global one and the local one, have to go. The weak pointer then
    // expires only if the notification centre holds no owning reference of its own.
    SetRenderDelegate(nullptr);
    delegate.reset();
    ASSERT_TRUE(weak.expired());
    // There is no log left to inspect; the post only has to get by without reaching the destroyed
    // delegate.
    ioskit::NotificationCenter::Default().Post("UIApplicationWillTerminateNotification", nullptr);
}
