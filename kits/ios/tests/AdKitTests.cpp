// Tests of the ad kit: the schedule file, the server's answers and creatives, banner sizes and actions, and the
// interstitial's load, page and unload.
#include "kits/ios/AdBannerView.h"
#include "kits/ios/AdPageViewController.h"
#include "kits/ios/AdSchedule.h"
#include "kits/ios/AdServer.h"
#include "kits/ios/InterstitialAd.h"
#include "kits/ios/PixelBuffer.h"
#include "kits/ios/Screen.h"
#include "kits/ios/Touch.h"
#include "kits/ios/ViewController.h"
#include "kits/ios/Window.h"
#include "kits/ios/tests/AdFolderFixture.h"
#include "kits/ios/tests/HostFixture.h"

#include <optional>

namespace
{
using namespace ioskit;
using ioskit_test::WriteSolidPng;
using ioskit_test::WriteTextFile;

// Checks the ad kit from the bottom up: schedule text into the parser, PNG files into the shared
// ad server, then server answers into banners and interstitials, whose delegate calls are recorded
// as strings and compared in order. The fixture supplies an ads folder and resets the shared
// server and touch screen around its tests. Creatives and schedule have to be in place before a
// banner or interstitial is constructed, because construction alone starts its request. Time
// passes through the run loop, which a test drives to a chosen moment, while taps are reported
// directly and take effect before the reporting call returns.
std::string ReadBytes(const std::string& path)
{
    return ioskit_test::ReadTextFile(path);
}

// The ad server and touch screen are process-wide singletons, so they are reset on both sides of a
// test. Otherwise a schedule, a pending answer or a finger still down could reach the next test.
class AdKitTest : public ioskit_test::HostFixture
{
protected:
    void SetUp() override
    {
        // The base setup comes first because the folder path is built from its root.
        HostFixture::SetUp();
        folder = root + "/Ads";
        // Neither libpng nor an output stream creates directories, so the folder has to exist
        // before a test writes its first creative.
        std::filesystem::create_directories(folder);
        AdServer::Shared().Reset();
        TouchScreen::Main().Reset();
    }
    void TearDown() override
    {
        // Teardown mirrors setup: the singletons are reset while the host still stands, and the
        // base goes last.
        TouchScreen::Main().Reset();
        AdServer::Shared().Reset();
        HostFixture::TearDown();
    }

    // May be called again in mid-test to swap the schedule. A refused schedule marks the test
    // failed, but the assertion returns only from the helper, so the test body goes on.
    void Configure(const std::string& schedule) { ioskit_test::ConfigureAdFolder(folder, schedule); }

    // Runs turns until the clock has reached the time (a timer there ends the wait).
    void RunUntil(double seconds)
    {
        bool reached = false;
        // The argument is an absolute run-loop time, turned here into a delay: at 0.7 s, a wait
        // until 0.8 s sets a 0.1 s timer. Tests that wait to the exact moment an answer is due
        // rely on the ad's timer, which was set earlier, having run by the time this one ends the
        // wait.
        RunLoop::Main().PerformAfterDelay(seconds - RunLoop::Main().Now(), [&] { reached = true; });
        // One turn at a time, so the loop stops soon after the timer fires. The bound of 10000
        // turns makes a clock that stands still fail the test instead of hanging it.
        for (int turn = 0; turn < 10000 && !reached; ++turn)
            RunLoop::Main().RunTurns(1);
        ASSERT_TRUE(reached);
    }

    std::string folder;
};

// The first pixel of a buffer as B, G, R, A.
std::vector<uint8_t> FirstPixel(const CVPixelBuffer& buffer)
{
    // Needs a buffer of at least one four-byte pixel, since the copy below reads four bytes
    // without checking the size.
    std::vector<uint8_t> bytes = buffer.CopyBytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4);
}

// A plain test without the fixture: the parser works on text alone and needs no folder, server or
// clock.
TEST(AdScheduleTest, ReadsEverySettingAndRefusesTheFirstBadLine)
{
    AdSchedule schedule;
    std::string error;
    // One text packs in the tolerated forms: a comment, an empty line, a carriage return before
    // the line feed, blanks around an entry and a last line without a line feed.
    ASSERT_TRUE(ParseAdSchedule("# ads\n\nlatency 0.25\r\nfill no\nrefresh 12\nleaves-application yes\n"
                                "lifetime 90\nbanner b1.png\nbanner b2.png\n medium-rectangle m.png \ninterstitial i.png",
                                schedule, error))
        << error;
    EXPECT_DOUBLE_EQ(schedule.latencySeconds, 0.25);
    EXPECT_FALSE(schedule.fill);
    EXPECT_DOUBLE_EQ(schedule.refreshSeconds, 12.0);
    EXPECT_TRUE(schedule.actionLeavesApplication);
    EXPECT_DOUBLE_EQ(schedule.lifetimeSeconds, 90.0);
    // The index selects the kind: 0 banner, 1 medium rectangle, 2 interstitial. A repeated keyword
    // appends, so file order is kept, and the server's turn order depends on that.
    EXPECT_EQ(schedule.creatives[0], (std::vector<std::string>{"b1.png", "b2.png"}));
    EXPECT_EQ(schedule.creatives[1], (std::vector<std::string>{"m.png"}));
    EXPECT_EQ(schedule.creatives[2], (std::vector<std::string>{"i.png"}));

    struct Case
    {
        const char* text;
        const char* errorStart;
    };
    // Each text has one bad line. The nan entry matters because comparisons with it are false, so
    // a check for "below the floor or above the limit" would let it through. The last entry has a
    // valid first line, which proves that the reported number is that of the bad line.
    const Case refused[] = {
        {"latency 0.01", "line 1:"},           // below the 0.05 s floor: no answer storm
        {"latency 61", "line 1:"},
        {"fill 0.5\n", "line 1:"},
        {"refresh 0.5", "line 1:"},            // below one second
        {"lifetime -1", "line 1:"},
        {"latency nan", "line 1:"},
        {"latency 1x", "line 1:"},
        {"banner ../secret.png", "line 1:"},   // names stay inside the folder
        {"banner sub/a.png", "line 1:"},
        {"banner .hidden.png", "line 1:"},
        {"banner", "line 1:"},
        {"fill yes\ncolour red", "line 2:"},
    };
    for (const Case& c : refused)
    {
        // Cleared so that a message left by the previous case cannot satisfy the check. The rfind
        // from position 0 below is a starts-with test.
        error.clear();
        EXPECT_FALSE(ParseAdSchedule(c.text, schedule, error)) << c.text;
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.text << " -> " << error;
    }

    std::string many;
    // The inclusive bound writes one entry more than allowed, so the first line in excess is the
    // limit plus one, the number expected below.
    for (size_t i = 0; i <= kAdScheduleMaxCreatives; ++i)
        many += "banner b" + std::to_string(i) + ".png\n";
    EXPECT_FALSE(ParseAdSchedule(many, schedule, error));
    EXPECT_EQ(error.rfind("line " + std::to_string(kAdScheduleMaxCreatives + 1) + ":", 0), 0u) << error;
    // One byte over the size bound. The text is a single comment line, so its length is the only
    // ground for refusing it.
    EXPECT_FALSE(ParseAdSchedule(std::string(kAdScheduleMaxBytes + 1, '#'), schedule, error));
}

TEST_F(AdKitTest, AnswersComeAfterTheLatencyWithTheCreativesInTurn)
{
    WriteSolidPng(folder + "/red.png", 4, 2, 250, 10, 20);
    WriteSolidPng(folder + "/blue.png", 3, 3, 5, 6, 240);
    Configure("latency 0.75\nbanner red.png\nbanner blue.png\n");
    const double start = RunLoop::Main().Now();
    std::vector<std::pair<double, AdAnswer>> answers;
    // Three requests at the same moment for two creatives, so the turn has to wrap: red, blue,
    // red.
    for (int i = 0; i < 3; ++i)
        AdServer::Shared().Request(AdKind::Banner, [&](const AdAnswer& a) { answers.emplace_back(RunLoop::Main().Now(), a); });
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    RunUntil(start + 0.7);
    EXPECT_TRUE(answers.empty());
    RunUntil(start + 0.8);
    ASSERT_EQ(answers.size(), 3u);
    const char* names[] = {"red.png", "blue.png", "red.png"};
    for (size_t i = 0; i < 3; ++i)
    {
        // All three share one due time: requests wait out the latency side by side, not one after
        // another.
        EXPECT_DOUBLE_EQ(answers[i].first, start + 0.75);
        EXPECT_EQ(answers[i].second.creativeName, names[i]);
        ASSERT_NE(answers[i].second.creative, nullptr);
        EXPECT_FALSE(answers[i].second.error.has_value());
    }
    EXPECT_EQ(answers[0].second.creative->Width(), 4u);
    EXPECT_EQ(answers[0].second.creative->Height(), 2u);
    // The file was written as R 250, G 10, B 20, so the bytes come back reversed as 20, 10, 250.
    // The PNG has no alpha channel, and the loader fills in 255.
    EXPECT_EQ(FirstPixel(*answers[0].second.creative), (std::vector<uint8_t>{20, 10, 250, 255})) << "BGRA";
    EXPECT_EQ(FirstPixel(*answers[1].second.creative), (std::vector<uint8_t>{240, 6, 5, 255}));

    // Interstitial and medium rectangle have no creative here: no fill, also after the latency.
    std::optional<AdAnswer> none;
    // The empty optional tells "not answered yet" apart from "answered with an error".
    AdServer::Shared().Request(AdKind::Interstitial, [&](const AdAnswer& a) { none = a; });
    EXPECT_FALSE(none.has_value());
    RunUntil(RunLoop::Main().Now() + 0.8);
    ASSERT_TRUE(none.has_value());
    ASSERT_TRUE(none->error.has_value());
    EXPECT_EQ(none->error->domain, kADErrorDomain);
    EXPECT_EQ(none->error->code, kADErrorInventoryUnavailable);
    EXPECT_EQ(none->error->localizedDescription, std::optional<std::string>("Ad inventory unavailable"));
}

TEST_F(AdKitTest, BadCreativesFailWithWhatIsWrong)
{
    WriteSolidPng(folder + "/good.png", 8, 8, 1, 2, 3);
    const std::string good = ReadBytes(folder + "/good.png");
    WriteTextFile(folder + "/text.png", "this is no image at all");
    // Twenty bytes hold the 8-byte signature, the header chunk's length and type, and the width.
    // The height is already missing.
    WriteTextFile(folder + "/short.png", good.substr(0, 20));
    WriteTextFile(folder + "/cut.png", good.substr(0, good.size() / 2));
    // The header's width and height (bytes 16-23) claim 20000 x 20000.
    std::string huge = good;
    // Big-endian 0x4e20: 78 * 256 + 32 = 20000. The header's checksum is left as it was, so the
    // expected message also shows that the size is judged before a checksum mismatch is reported.
    const char side[4] = {0, 0, 0x4e, 0x20};
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    WriteTextFile(folder + "/huge.png", huge);
    // An empty schedule is valid. The creatives below are loaded by name and need not be listed in
    // it.
    Configure("");

    struct Case
    {
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {"text.png", "The creative \"text.png\" is not a PNG"},
        {"short.png", "The creative \"short.png\" is cut short before its header"},
        {"cut.png", "The creative \"cut.png\" is cut short or damaged"},
        {"huge.png", "The creative \"huge.png\" claims 20000x20000 pixels, outside 1 to 16384 on a side"},
        {"missing.png", "The creative \"missing.png\" cannot be read or is larger than 16777216 bytes"},
    };
    for (const Case& c : cases)
    {
        // Loading by name answers in the call itself, without the latency that a request waits
        // for.
        const AdAnswer answer = AdServer::Shared().LoadCreative(c.name);
        EXPECT_EQ(answer.creative, nullptr) << c.name;
        ASSERT_TRUE(answer.error.has_value()) << c.name;
        EXPECT_EQ(answer.error->code, kADErrorServerFailure);
        EXPECT_EQ(answer.error->localizedDescription, std::optional<std::string>(c.description));
    }
    // The intact file from which three of the broken ones were made still loads, so their refusals
    // come from the damage alone.
    EXPECT_NE(AdServer::Shared().LoadCreative("good.png").creative, nullptr);
}

TEST_F(AdKitTest, AMissingFolderOrScheduleServesNoFillAndABadScheduleIsRefused)
{
    std::string error;
    EXPECT_TRUE(AdServer::Shared().Configure(root + "/nowhere", error));
    EXPECT_TRUE(AdServer::Shared().Configure(folder, error)) << "an empty folder";
    for (const auto& creatives : AdServer::Shared().Schedule().creatives)
        EXPECT_TRUE(creatives.empty());
    // The first line is valid and the second is not, to see whether a refused file leaves part of
    // itself behind. The latency check below would catch the 0.2 being kept.
    WriteTextFile(folder + "/" + kAdScheduleFileName, "latency 0.2\nfill maybe\n");
    EXPECT_FALSE(AdServer::Shared().Configure(folder, error));
    EXPECT_NE(error.find("schedule.txt: line 2:"), std::string::npos) << error;
    EXPECT_DOUBLE_EQ(AdServer::Shared().Schedule().latencySeconds, AdSchedule{}.latencySeconds);
}

// Writes each call down as text, so a single vector comparison checks which calls came, how often
// and in what order.
struct BannerRecorder : AdBannerViewDelegate
{
    void BannerViewDidLoadAd(AdBannerView&) override { events.push_back("loaded"); }
    void BannerViewDidFailToReceiveAd(AdBannerView&, const Error& error) override
    {
        events.push_back("failed " + error.localizedDescription.value_or(""));
    }
    bool BannerViewActionShouldBegin(AdBannerView&, bool willLeave) override
    {
        // Recorded before answering, so a declined action still leaves its entry. The wording
        // shows whether the banner announced that the user would leave the application.
        events.push_back(willLeave ? "should begin leaving" : "should begin");
        return allowAction;
    }
    void BannerViewActionDidFinish(AdBannerView&) override { events.push_back("finished"); }
    std::vector<std::string> events;
    bool allowAction = true;
};

TEST_F(AdKitTest, BannerSizesFollowTheTypeTheDeviceAndTheOrientation)
{
    struct Case
    {
        DeviceIdiom idiom;
        AdType type;
        Size given;
        Size expected;
    };
    // A banner takes the width it is given, and only its height varies: on a phone 50 for the
    // upright size and 32 for the wide one, on a pad 66 for both. A medium rectangle ignores the
    // given size.
    const Case cases[] = {
        {DeviceIdiom::Phone, AdType::Banner, {320, 480}, {320, 50}},
        {DeviceIdiom::Phone, AdType::Banner, {568, 320}, {568, 32}},
        {DeviceIdiom::Pad, AdType::Banner, {768, 1024}, {768, 66}},
        {DeviceIdiom::Pad, AdType::Banner, {1024, 768}, {1024, 66}},
        {DeviceIdiom::Phone, AdType::MediumRectangle, {320, 480}, {300, 250}},
        {DeviceIdiom::Pad, AdType::MediumRectangle, {1024, 768}, {300, 250}},
    };
    for (const Case& c : cases)
    {
        config.device.idiom = c.idiom;
        // The idiom takes effect only through the reconfigured host, so the banner is built after
        // this call.
        Reconfigure();
        AdBannerView banner(c.type);
        EXPECT_EQ(banner.GetAdType(), c.type);
        const Size size = banner.SizeThatFits(c.given);
        EXPECT_DOUBLE_EQ(size.width, c.expected.width) << c.given.width << "x" << c.given.height;
        EXPECT_DOUBLE_EQ(size.height, c.expected.height) << c.given.width << "x" << c.given.height;
    }
}

TEST_F(AdKitTest, ABannerLoadsShowsItsCreativeAndRefreshes)
{
    WriteSolidPng(folder + "/a.png", 2, 2, 200, 0, 0);
    WriteSolidPng(folder + "/b.png", 2, 2, 0, 200, 0);
    Configure("latency 0.5\nrefresh 10\nbanner a.png\nbanner b.png\n");
    const double start = RunLoop::Main().Now();
    auto banner = std::make_shared<AdBannerView>(AdType::Banner);
    BannerRecorder recorder;
    // Setting the delegate after construction is early enough, because the answer waits for the
    // latency.
    banner->SetDelegate(&recorder);
    EXPECT_FALSE(banner->IsBannerLoaded());
    EXPECT_EQ(banner->ContentImage(), nullptr);
    RunUntil(start + 0.5);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded"}));
    ASSERT_NE(banner->ContentImage(), nullptr);
    EXPECT_EQ(FirstPixel(*banner->ContentImage()), (std::vector<uint8_t>{0, 0, 200, 255}));
    // The next creative a refresh interval after the answer, plus the latency.
    RunUntil(start + 0.5 + 10.0 + 0.49);
    EXPECT_EQ(recorder.events.size(), 1u);
    RunUntil(start + 0.5 + 10.0 + 0.5);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "loaded"}));
    EXPECT_EQ(FirstPixel(*banner->ContentImage()), (std::vector<uint8_t>{0, 200, 0, 255}));

    // Gone before its next answer: nothing is told.
    banner.reset();
    // The third answer would have come at 11.0 + 10 + 0.5 = 21.5 s, well before this wait ends.
    RunUntil(start + 30.0);
    EXPECT_EQ(recorder.events.size(), 2u);
}

TEST_F(AdKitTest, ABannerWithoutFillFailsOncePerRefreshInterval)
{
    // The listed file is not written: with fill off the answer is "no inventory", not a complaint
    // about a missing creative.
    Configure("latency 0.2\nrefresh 5\nfill no\nbanner a.png\n");
    const double start = RunLoop::Main().Now();
    auto banner = std::make_shared<AdBannerView>(AdType::Banner);
    BannerRecorder recorder;
    banner->SetDelegate(&recorder);
    // Ends between the third failure and the fourth, due at 10.6 + 5 + 0.2 = 15.8 s, so the count
    // is exact.
    RunUntil(start + 11.0);
    // Failures at 0.2, 5.4 and 10.6 s.
    EXPECT_EQ(recorder.events, (std::vector<std::string>(3, "failed Ad inventory unavailable")));
    EXPECT_FALSE(banner->IsBannerLoaded());
}

// A window whose root controller's view holds the banner, as the game's view does.
struct BannerScene
{
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::Main().Bounds());
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    // Created together with the scene and requesting its ad at once, so a test configures the
    // schedule before it declares a scene.
    std::shared_ptr<AdBannerView> banner = std::make_shared<AdBannerView>(AdType::Banner);

    BannerScene()
    {
        window->SetRootViewController(root);
        window->MakeKeyAndVisible();
        banner->SetCenter(Point{100, 300});
        banner->SetBounds(Rect{{0, 0}, {200, 50}});  // frame 0,275 200 x 50
        root->GetView()->AddSubview(banner);
    }
};

Point CloseButtonCentre()
{
    // Derived from the button's frame, so the taps follow if that constant changes. Used as a
    // screen point, it holds as long as the page's origin is the screen's.
    return Point{kAdCloseButtonFrame.origin.x + kAdCloseButtonFrame.size.width * 0.5,
                 kAdCloseButtonFrame.origin.y + kAdCloseButtonFrame.size.height * 0.5};
}

void Tap(Point point, double when)
{
    // Press and release of finger 0 at one point, 0.05 s apart. The time is only the touch's
    // timestamp and does not move the run loop's clock, so tests pass rising values of their own.
    TouchScreen::Main().Report(FingerReport{0, TouchPhase::Began, point}, when);
    TouchScreen::Main().Report(FingerReport{0, TouchPhase::Ended, point}, when + 0.05);
}

TEST_F(AdKitTest, ATapOnALoadedBannerPresentsItsPageUntilTheCloseButton)
{
    WriteSolidPng(folder + "/a.png", 2, 2, 9, 9, 9);
    Configure("latency 0.1\nbanner a.png\n");
    BannerScene scene;
    BannerRecorder recorder;
    scene.banner->SetDelegate(&recorder);

    // Inside the banner's frame, so only the missing ad can explain why nothing happens.
    Tap(Point{50, 290}, 1.0);
    EXPECT_TRUE(recorder.events.empty()) << "nothing to act on before the load";
    EXPECT_EQ(scene.root->PresentedViewController(), nullptr);

    RunUntil(RunLoop::Main().Now() + 0.2);
    ASSERT_EQ(recorder.events, (std::vector<std::string>{"loaded"}));
    Tap(Point{50, 260}, 2.0);  // above the banner
    EXPECT_EQ(recorder.events.size(), 1u);
    // Near the lower right, yet inside: the frame ends at x 200 and y 325.
    Tap(Point{150, 320}, 3.0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "should begin"}));
    EXPECT_TRUE(scene.banner->IsBannerViewActionInProgress());
    auto* page = dynamic_cast<AdPageViewController*>(scene.root->PresentedViewController());
    ASSERT_NE(page, nullptr);
    // Compares pointers: the page shows the very buffer the banner holds, not a second decoded
    // copy.
    EXPECT_EQ(page->GetView()->ContentImage(), scene.banner->ContentImage());

    // A tap on the page outside its button does nothing; the button closes it.
    Tap(Point{200, 300}, 4.0);
    EXPECT_EQ(recorder.events.size(), 2u);
    Tap(CloseButtonCentre(), 5.0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "should begin", "finished"}));
    EXPECT_EQ(scene.root->PresentedViewController(), nullptr);
    EXPECT_FALSE(scene.banner->IsBannerViewActionInProgress());
}

TEST_F(AdKitTest, ADeclinedOrLeavingActionPresentsNothing)
{
    WriteSolidPng(folder + "/a.png", 2, 2, 9, 9, 9);
    Configure("latency 0.1\nleaves-application yes\nbanner a.png\n");
    BannerScene scene;
    BannerRecorder recorder;
    scene.banner->SetDelegate(&recorder);
    RunUntil(RunLoop::Main().Now() + 0.2);
    // The delegate allows this action, yet no page appears and nothing stays in progress: an
    // action that leaves the application has no page to close, so no "finished" follows either.
    Tap(Point{150, 300}, 1.0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "should begin leaving"}));
    EXPECT_EQ(scene.root->PresentedViewController(), nullptr);
    EXPECT_FALSE(scene.banner->IsBannerViewActionInProgress());

    // The run loop is not turned after this, so the banner still holds the ad loaded under the old
    // schedule. That the next tap says "should begin" without "leaving" shows that the setting is
    // read at the tap, not stored with the ad.
    Configure("latency 0.1\nbanner a.png\n");
    recorder.allowAction = false;
    Tap(Point{150, 300}, 2.0);
    EXPECT_EQ(recorder.events.back(), "should begin");
    EXPECT_EQ(scene.root->PresentedViewController(), nullptr);
}

struct InterstitialRecorder : InterstitialAdDelegate
{
    void InterstitialAdDidLoad(InterstitialAd&) override { events.push_back("loaded"); }
    void InterstitialAdDidFail(InterstitialAd&, const Error& error) override
    {
        events.push_back("failed " + error.localizedDescription.value_or(""));
    }
    void InterstitialAdDidUnload(InterstitialAd&) override { events.push_back("unloaded"); }
    // The leaving flag is ignored and the action always allowed; the banner tests cover both.
    bool InterstitialAdActionShouldBegin(InterstitialAd&, bool) override
    {
        events.push_back("should begin");
        return true;
    }
    void InterstitialAdActionDidFinish(InterstitialAd&) override { events.push_back("finished"); }
    std::vector<std::string> events;
};

TEST_F(AdKitTest, AnInterstitialLoadsIsPresentedOnceAndClosesByItsButton)
{
    WriteSolidPng(folder + "/full.png", 3, 5, 1, 2, 3);
    Configure("latency 0.3\ninterstitial full.png\n");
    auto window = std::make_shared<Window>(Screen::Main().Bounds());
    auto root = std::make_shared<ViewController>();
    window->SetRootViewController(root);
    window->MakeKeyAndVisible();

    InterstitialAd ad;
    InterstitialRecorder recorder;
    ad.SetDelegate(&recorder);
    // Refused before the delegate is asked: the next check finds "loaded" as the only event.
    EXPECT_FALSE(ad.PresentFromViewController(*root)) << "not loaded yet";
    RunUntil(RunLoop::Main().Now() + 0.3);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded"}));
    ASSERT_TRUE(ad.PresentFromViewController(*root));
    EXPECT_EQ(recorder.events.back(), "should begin");
    ASSERT_NE(root->PresentedViewController(), nullptr);
    // A height of 5 identifies the 3 x 5 creative.
    EXPECT_EQ(root->PresentedViewController()->GetView()->ContentImage()->Height(), 5u);
    EXPECT_FALSE(ad.PresentFromViewController(*root)) << "already showing";

    Tap(CloseButtonCentre(), 1.0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "should begin", "finished"}));
    EXPECT_EQ(root->PresentedViewController(), nullptr);
    // Closing the page uses up the ad, so a further presentation is refused.
    EXPECT_FALSE(ad.IsLoaded()) << "an interstitial is shown once";
    EXPECT_FALSE(ad.PresentFromViewController(*root));
}

TEST_F(AdKitTest, AnInterstitialNotShownUnloadsAtTheEndOfItsLifetime)
{
    WriteSolidPng(folder + "/full.png", 3, 5, 1, 2, 3);
    Configure("latency 0.3\nlifetime 20\ninterstitial full.png\n");
    const double start = RunLoop::Main().Now();
    InterstitialAd ad;
    InterstitialRecorder recorder;
    ad.SetDelegate(&recorder);
    // The lifetime counts from the load, not from the request: 0.3 + 20 = 20.3 s. This wait stops
    // 0.01 s before.
    RunUntil(start + 20.29);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded"}));
    RunUntil(start + 20.3);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "unloaded"}));
    EXPECT_FALSE(ad.IsLoaded());

    Configure("latency 0.3\nfill no\n");
    // A fresh object is needed because the request is made at construction. It shares the recorder
    // with the first ad, so only the last event is compared.
    InterstitialAd empty;
    empty.SetDelegate(&recorder);
    RunUntil(RunLoop::Main().Now() + 0.3);
    EXPECT_EQ(recorder.events.back(), "failed Ad inventory unavailable");
}
} // namespace
