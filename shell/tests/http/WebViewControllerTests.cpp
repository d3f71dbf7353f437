// Tests of the web page controller against the python test server: its two views and their layout, the load over the
// key window with the engine paused, the error page (its description escaped), Close, a second load and teardown.
#include "shell/WebViewController.h"

#include "kits/ios/Application.h"
#include "kits/ios/Clock.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Touch.h"
#include "kits/ios/URLConnection.h"
#include "kits/ios/Window.h"
#include "shell/EngineCalls.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// Pause calls made by the controller, oldest first. It is a function-local static because the
// capture-free lambda in SetUp must reach it, so it outlives each test and SetUp has to clear it.
std::vector<std::string>& EngineEvents()
{
    static std::vector<std::string> events;
    return events;
}

// Every line given to the platform log sink. The tests learn that a load has ended from the text
// of these lines, so rewording the "WebView: loaded" or "WebView: failed" messages breaks the
// waits and the counts.
std::vector<std::string>& HostLog()
{
    static std::vector<std::string> lines;
    return lines;
}

// Copies the whole byte range, so a zero byte in a body would not cut the text short.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Puts one game view in a visible 320 by 480 key window and records engine pauses and log lines,
// so a test can check what a load or a close did to the window, the engine and the status bar.
class WebViewControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ioskit::UseRealTime();
        HostLog().clear();
        ioskit::SetPlatformLogSink([](const std::string& line) { HostLog().push_back(line); });
        EngineEvents().clear();
        EngineCalls calls;
        // Only the pause call is filled in. A paused engine is recorded as "pause 2" and a running
        // one as "pause 0"; the tests compare these exact strings.
        calls.setPlayerPaused = [](bool paused) { EngineEvents().push_back(paused ? "pause 2" : "pause 0"); };
        SetEngineCalls(calls);
        window = std::make_shared<ioskit::Window>(ioskit::Rect{{0, 0}, {320, 480}});
        game = std::make_shared<ioskit::View>(ioskit::Rect{{0, 0}, {320, 480}});
        window->AddSubview(game);
        // The controller shows its views over the key window, so this window must be key before
        // any test calls load.
        window->MakeKeyAndVisible();
        application = std::make_unique<ioskit::Application>(nullptr);
    }
    void TearDown() override
    {
        // The controller goes first, while the window and application still exist. Connections
        // then get up to two seconds to end before the run loop they report to is reset, and the
        // log sink is removed last so that lines written during teardown still have a receiver.
        controller.reset();
        EXPECT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 2.0));
        ioskit::TouchScreen::Main().Reset();
        application.reset();
        SetEngineCalls(EngineCalls{});
        ioskit::RunLoop::Main().Reset();
        ioskit::SetPlatformLogSink(nullptr);
    }
    // Loads and runs the main loop until the page, or the error page after a failure, is the document.
    bool LoadAndWait(const std::string& url, bool expectErrorPage = false)
    {
        // Only lines added after this point count, so a second load in the same test is not taken
        // as finished because of the first one's line.
        const size_t before = HostLog().size();
        controller->load(url);
        return RunMainLoopUntil(
            [&] {
                // A match at position 0 means the line starts with the prefix. With
                // expectErrorPage the line must name about:blank; otherwise a loaded line for any
                // URL ends the wait.
                for (size_t i = before; i < HostLog().size(); ++i)
                    if (HostLog()[i].rfind(expectErrorPage ? "WebView: loaded about:blank" : "WebView: loaded ", 0) == 0)
                        return true;
                return false;
            },
            10.0);
    }
    int LinesStartingWith(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& line : HostLog())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    const std::vector<std::shared_ptr<ioskit::View>>& WindowViews() const { return window->Subviews(); }

    std::shared_ptr<ioskit::Window> window;
    std::shared_ptr<ioskit::View> game;
    std::unique_ptr<ioskit::Application> application;
    // Built with the fixture object, which is before SetUp runs, so the constructor has to work
    // without a key window or an application.
    std::unique_ptr<WebViewController> controller = std::make_unique<WebViewController>();
};

TEST_F(WebViewControllerTest, InitBuildsTheWhitePageAndTheClearCloseButtonAtTheirRectangles)
{
    const auto& webView = controller->webView();
    // The two rectangles meet without overlap: the page covers 16 to 16 + 432 = 448, and the
    // button covers 448 to 480, the window's bottom edge.
    EXPECT_EQ(webView->Frame(), (ioskit::Rect{{0, 16}, {320, 432}}));
    const ioskit::Color white = webView->BackgroundColor();
    EXPECT_EQ(white.red + white.green + white.blue + white.alpha, 4.0f);
    EXPECT_TRUE(webView->ScalesPageToFit());
    EXPECT_EQ(webView->Delegate(), controller.get());
    const auto& button = controller->closeButton();
    EXPECT_EQ(button->Frame(), (ioskit::Rect{{0, 448}, {320, 32}}));
    EXPECT_EQ(button->Type(), ioskit::kButtonTypeRoundedRect);
    EXPECT_EQ(button->TitleForState(ioskit::kControlStateNormal), "Close");
    EXPECT_EQ(button->BackgroundColor().alpha, 0.0f);
    // Nothing is shown and nothing paused before load.
    EXPECT_EQ(webView->Superview(), nullptr);
    EXPECT_EQ(button->Superview(), nullptr);
    EXPECT_TRUE(EngineEvents().empty());
}

TEST_F(WebViewControllerTest, LoadShowsThePageOverTheKeyWindowPausedAndFetchesItFromTheServer)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    // Hidden beforehand, so that finding it visible after the load shows that load changed it.
    application->SetStatusBarHidden(true);
    const std::string url = server.Url("/echo?page=1");
    ASSERT_TRUE(LoadAndWait(url));
    // Web view, then button, over the game's view.
    ASSERT_EQ(WindowViews().size(), 3u);
    EXPECT_EQ(WindowViews()[0], game);
    EXPECT_EQ(WindowViews()[1], controller->webView());
    EXPECT_EQ(WindowViews()[2], controller->closeButton());
    EXPECT_FALSE(application->IsStatusBarHidden());
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"pause 2"});
    // The server saw the request the page came from.
    const ioskit::WebDocument& document = controller->webView()->Document();
    EXPECT_EQ(document.url, url);
    const nlohmann::json echo = nlohmann::json::parse(Text(document.bytes));
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_EQ(echo["requestLine"], "GET /echo?page=1 HTTP/1.1");
    // The prefix stops after "bytes", leaving the rest of the line free to change.
    EXPECT_EQ(LinesStartingWith("WebView: loaded " + url + " (" + std::to_string(document.bytes.size()) + " bytes"), 1);
}

TEST_F(WebViewControllerTest, APageAfterRedirectsAndAnErrorStatusAreShownAsPages)
{
    TemporaryFolder files;
    std::ofstream(files.Path() + "/page.html", std::ios::binary) << "<html><title>Moved  here</title></html>";
    HttpTestServerOptions options;
    options.filesFolder = files.Path();
    HttpTestServer server(options);
    ASSERT_TRUE(server.Running()) << server.Error();

    ASSERT_TRUE(LoadAndWait(server.Url("/redirect?chain=302&to=/typed/page.html")));
    const ioskit::WebDocument& document = controller->webView()->Document();
    // The document carries the address the redirect led to, not the one that was asked for.
    EXPECT_EQ(document.url, server.Url("/typed/page.html"));
    EXPECT_EQ(document.mimeType, "text/html");
    // The file's title has two spaces between the words; the document's title has them collapsed
    // into one.
    EXPECT_EQ(document.title, "Moved here");

    // An HTTP error status still delivers a body, so it counts as a completed load and no failure
    // line or error page appears.
    ASSERT_TRUE(LoadAndWait(server.Url("/status/404")));
    EXPECT_EQ(Text(controller->webView()->Document().bytes), "status body");
    EXPECT_EQ(LinesStartingWith("WebView: failed"), 0);
}

TEST_F(WebViewControllerTest, AFailedLoadShowsTheErrorPageWithTheHostsDescriptionOnce)
{
    struct Case
    {
        std::string url;
        const char* description;
        const char* shown;  // the description as the page holds it, escaped for HTML
    };
    // The first case fails at connecting, to a port nobody listens on. The second fails on its
    // scheme, and its apostrophe shows the escaping: ' becomes &#39; in the page.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/page.html", "The server refused the connection.",
         "The server refused the connection."},
        {"gopher://127.0.0.1/page", "The URL's scheme is not supported.", "The URL&#39;s scheme is not supported."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Emptied for each case, because the counts below expect exactly one line.
        HostLog().clear();
        ASSERT_TRUE(LoadAndWait(c.url, true));
        const std::string page = std::string("<html><center><font size=+5 color='red'>An error occurred:<br>") +
                                 c.shown + "</font></center></html>";
        const ioskit::WebDocument& document = controller->webView()->Document();
        EXPECT_EQ(Text(document.bytes), page);
        EXPECT_EQ(document.url, "about:blank");
        EXPECT_EQ(document.title, "");
        // No retry: one failure, one error page, nothing in flight.
        RunMainLoopUntil([] { return false; }, 0.3);
        // The log holds the description unescaped; only the page holds the escaped form.
        EXPECT_EQ(LinesStartingWith("WebView: failed " + c.url + " (" + c.description + ")"), 1);
        EXPECT_EQ(LinesStartingWith("WebView: loaded "), 1);
        EXPECT_FALSE(controller->webView()->IsLoading());
    }
}

TEST_F(WebViewControllerTest, MarkupInADescriptionCannotChangeTheErrorPage)
{
    // The ampersands that escaping adds must not be escaped again: < has to give &lt;, not
    // &amp;lt;.
    EXPECT_EQ(WebViewController::ErrorPage("<script>alert('x')</script> & \"q\""),
              "<html><center><font size=+5 color='red'>An error occurred:<br>"
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;</font></center></html>");
    // A failure whose description carries a title and a closing tag: the page keeps its own structure.
    const ioskit::Error error{ioskit::kURLErrorDomain, ioskit::kURLErrorBadURL,
                              "http://x/</font></center><title>Injected</title>"};
    // Calls the delegate method directly, with no load behind it, so that the test can choose the
    // description.
    controller->WebViewDidFailLoadWithError(*controller->webView(), error);
    ASSERT_TRUE(RunMainLoopUntil([] { return !HostLog().empty(); }, 2.0));
    const ioskit::WebDocument& document = controller->webView()->Document();
    EXPECT_EQ(document.title, "");
    EXPECT_EQ(Text(document.bytes).find("<title>"), std::string::npos);
    // The markup is still there, as text to read rather than as a tag.
    EXPECT_NE(Text(document.bytes).find("&lt;title&gt;Injected&lt;/title&gt;"), std::string::npos);
}

TEST_F(WebViewControllerTest, CloseTakesBothViewsAwayHidesTheStatusBarAndRunsTheEngine)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    ASSERT_TRUE(LoadAndWait(server.Url("/status/200")));
    // A tap on the button's middle, window point (160, 464).
    ioskit::TouchScreen& screen = ioskit::TouchScreen::Main();
    ASSERT_TRUE(screen.Report(ioskit::FingerReport{0, ioskit::TouchPhase::Began, {160, 464}}, 1.0));
    // Pressing alone closes nothing; the views go when the finger lifts.
    EXPECT_EQ(WindowViews().size(), 3u);
    ASSERT_TRUE(screen.Report(ioskit::FingerReport{0, ioskit::TouchPhase::Ended, {160, 464}}, 1.1));
    ASSERT_EQ(WindowViews().size(), 1u);
    EXPECT_EQ(WindowViews()[0], game);
    EXPECT_TRUE(application->IsStatusBarHidden());
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 0"}));

    // A second load shows both views again and loads the new URL.
    const std::string second = server.Url("/status/201");
    ASSERT_TRUE(LoadAndWait(second));
    ASSERT_EQ(WindowViews().size(), 3u);
    EXPECT_EQ(WindowViews()[1], controller->webView());
    EXPECT_EQ(WindowViews()[2], controller->closeButton());
    EXPECT_EQ(controller->webView()->Request().url, second);
    EXPECT_EQ(controller->webView()->Document().url, second);
    // The third entry shows that a load after Close pauses the engine again.
    EXPECT_EQ(EngineEvents(), (std::vector<std::string>{"pause 2", "pause 0", "pause 2"}));

    // Destroyed while shown: both views leave the window.
    controller.reset();
    ASSERT_EQ(WindowViews().size(), 1u);
    EXPECT_EQ(WindowViews()[0], game);
}

TEST_F(WebViewControllerTest, CloseSetsTheEngineRunningEvenWhenItWasNotPaused)
{
    // Made visible first, so the hidden bar below is the work of action, which runs here with no
    // load before it.
    application->SetStatusBarHidden(false);
    controller->action();
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"pause 0"});
    EXPECT_TRUE(application->IsStatusBarHidden());
    // The controller's views were never in the window, and taking them away leaves the game's view
    // in place.
    EXPECT_EQ(WindowViews().size(), 1u);
}
}
