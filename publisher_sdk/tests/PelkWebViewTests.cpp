// The portal web view's bridge both ways and its navigation delegate's decisions, fetches and reload cycle, against
// a local server that plays the portal host.
#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkCookieManager.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkWebView.h"
#include "publisher_sdk/PelkWebViewDelegate.h"
#include "publisher_sdk/PelkWebViewManager.h"
#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/URLConnection.h"
#include "kits/ios/URLOpener.h"
#include "kits/ios/UserDefaults.h"

#include "tests/support/HttpTestServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
using pelk::PelkUtils::Json;

struct FakeController : pelk::PelkWebViewHost
{
    std::vector<std::string> calls;
    std::optional<std::string> held;
    void close() override { calls.push_back("close"); }
    void updateMenuButtonVisibility(bool visible) override { calls.push_back(std::string("menu ") + (visible ? "1" : "0")); }
    void updateLoaderVisibility(bool visible) override { calls.push_back(std::string("loader ") + (visible ? "1" : "0")); }
    void updateChatTextFieldVisibility(bool visible) override
    {
        calls.push_back(std::string("text-field ") + (visible ? "1" : "0"));
    }
    void handleNativeTextEntryMessage(const std::optional<Json>& message) override
    {
        calls.push_back("native-text " + (message ? message->dump() : std::string("none")));
    }
    std::optional<std::string> target() const override { return held; }
    void setTarget(const std::optional<std::string>& target) override { held = target; }
};

// The log's lines that contain the text, in order, each from the text on.
std::vector<std::string> LinesFrom(const std::vector<std::string>& log, const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& line : log)
        if (const size_t at = line.find(text); at != std::string::npos)
            found.push_back(line.substr(at));
    return found;
}

std::vector<std::string> Evaluated(const ioskit::WebView& view)
{
    std::vector<std::string> scripts;
    for (const ioskit::WebTranscriptEntry& entry : view.Transcript())
        if (entry.kind == "evaluate")
            scripts.push_back(entry.text);
    return scripts;
}

class PelkWebViewTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        pelk::setDebug(true);
        WriteSdkFile("blank.html", "<html><title>blank</title></html>");
        WriteSdkFile("error.html", "<html><title>offline</title></html>");
        server.Get("/mobile_api", [this](const httplib::Request& request, httplib::Response& response) {
            // A test that acts while the panel loads holds the answer long enough to find it loading.
            if (const int hold = mobileApiHoldMs.load(); hold > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(hold));
            Heard("GET /mobile_api cache=" + request.get_header_value("Cache-Control") +
                  " api-cookie=" + (request.get_header_value("Cookie").find("pelladromeMobileApi=") != std::string::npos ? "yes" : "no"));
            response.set_content(PanelPage(), "text/html; charset=utf-8");
        });
        server.Get("/failing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 503;
            response.set_content("<html><title>down</title></html>", "text/html");
        });
        server.Get("/hop", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/landing"); });
        server.Get("/loop", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop"); });
        server.Get("/slow-hop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/slow-landing");
        });
        server.Get("/slow-landing", [](const httplib::Request&, httplib::Response& response) {
            // Long enough for the test to act between the redirect and the page.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            response.set_content("<html><title>slow landing</title></html>", "text/html");
        });
        server.Get("/landing", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><title>landing</title></html>", "text/html");
        });
        server.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(ioskit::WebView::kMaxDocumentBytes + 1, 'x'), "text/html");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        origin = "http://127.0.0.1:" + std::to_string(port);
        pelk::setDomain("127.0.0.1:" + std::to_string(port));
        ioskit::UserDefaults::Standard().SetObject(pelk::kProductionHostSetting, ioskit::Value(origin));
        view = std::make_shared<pelk::PelkWebView>(ioskit::Rect{{0, 0}, {2, 1}});
        delegate = std::make_shared<pelk::PelkWebViewDelegate>();
        delegate->setWebView(view);
        ClearLog();
    }

    void TearDown() override
    {
        delegate->setWebView(nullptr);
        view.reset();
        delegate.reset();
        // The cancelled transfers leave the host's loading before the next test's loop starts.
        RunUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 5.0);
        Settle();
        for (int tries = 0; tries < 2000 && !server.is_running(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
        thread.join();
        pelk::PelkWebViewManager::resetForTesting();
        pelk::PelkActiveUser::resetForTesting();
        pelk::setDomain("");
        ioskit::SetURLOpenerProgram("xdg-open");
        SdkTestFixture::TearDown();
    }

    std::string PanelPage()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return panelPage;
    }
    void SetPanelPage(const std::string& page)
    {
        std::lock_guard<std::mutex> lock(mutex);
        panelPage = page;
    }
    void Heard(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        heard.push_back(line);
    }
    std::vector<std::string> HeardLines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return heard;
    }

    // Turns of the main loop until the condition holds (the virtual clock waits for loads in flight).
    bool RunUntil(const std::function<bool()>& done, double seconds = 20.0)
    {
        ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + seconds, done);
        return done();
    }
    void Settle() { ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 0.5); }

    // The view shows the document at the URL without asking the delegate, as a page the panel already showed.
    void ShowDocument(const std::string& url, const std::string& html = "<html></html>")
    {
        view->SetDelegate(nullptr);
        view->LoadHTMLString(html, url);
        Settle();
        view->SetDelegate(delegate.get());
    }

    // A message the page sends by navigating.
    void Send(const std::string& url)
    {
        view->Navigate(url);
    }

    httplib::Server server;
    std::atomic<int> mobileApiHoldMs{0};
    std::thread thread;
    int port = 0;
    std::string origin;
    std::mutex mutex;
    std::vector<std::string> heard;
    std::string panelPage = "<html><title>panel</title><script type=\"text/x-tavix-page\">\n"
                            "after 0 navigate initialized:##sendToApp##{}\n</script></html>";
    std::shared_ptr<pelk::PelkWebView> view;
    std::shared_ptr<pelk::PelkWebViewDelegate> delegate;
};

TEST_F(PelkWebViewTest, PageMessagesAreSplitDecodedAndDispatchedByTheirLowerCasedName)
{
    ShowDocument(pelk::PelkUtils::pelkEntryPoint());
    struct Case
    {
        std::string url;
        std::string line;  // the log line the message brings
    };
    const Case cases[] = {
        {":##sendToApp##v", "unhandled webviewMessage received : v"},
        {"ios-log:##sendToApp##first:##sendToApp##second", "__js__>> first"},
        {"IOS-Log:##sendToApp##mixed", "__js__>> mixed"},
        {"ios-log%3A%23%23sendToApp%23%23caf%C3%A9%20%2B", "__js__>> caf\xc3\xa9 +"},
        {"Capabilities:##sendToApp##{\"a\":1}", "Panel capabilities: {\"a\":1}"},
        {"nonsense:##sendToApp##x", "unhandled webviewMessage received nonsense: x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        ClearLog();
        Send(c.url);
        EXPECT_EQ(LinesFrom(Log(), c.line.substr(0, 12)), std::vector<std::string>{c.line});
        // A message is never a page: nothing was fetched or loaded for it.
        EXPECT_EQ(view->Request().url, pelk::PelkUtils::pelkEntryPoint());
    }
    EXPECT_EQ(ioskit::RunningURLConnectionCount(), 0u);
}

TEST_F(PelkWebViewTest, MenuStateWhileDetachedIsOnlyStoredAndTheNextAttachShowsIt)
{
    ShowDocument(pelk::PelkUtils::pelkEntryPoint());
    Send("menu-state:##sendToApp##{\"visible\":true}");
    EXPECT_TRUE(view->menuButtonVisible());
    view->setPanelLoaded(true);
    auto controller = std::make_shared<FakeController>();
    view->attach(controller);
    // The wake load starts the spinner and its fetch takes the menu and text field away; then the stored state.
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"loader 1", "menu 0", "text-field 0", "menu 1", "loader 1"}));
    // A value that does not parse clears the state.
    Send("menu-state:##sendToApp##{bad");
    EXPECT_FALSE(view->menuButtonVisible());
    EXPECT_EQ(controller->calls.back(), "menu 0");
    view->detach();
}

TEST_F(PelkWebViewTest, InitializedTwiceSendsConfigTwiceWithTheNineKeys)
{
    ShowDocument(pelk::PelkUtils::pelkEntryPoint());
    pelk::PelkActiveUser::sharedActive().setCharacterToken(std::string("char-5"));
    pelk::PelkUtils::waitForCoreDataThread();
    Send("initialized:##sendToApp##{}");
    Send("INITIALIZED:##sendToApp##");
    EXPECT_TRUE(view->panelLoaded());
    // The host's device runs system 8.2: the social login is supported (6 or later) and the chooser is iOS 8's.
    const std::string config = R"({"native_menu_button":true,"fb_connect":true,"inline_video":true,)"
                               R"("file_chooser":["multiple"],"subtasks":true,"native_text_entry":true,)"
                               R"("reload":true,"character_token":"char-5","persistent":true})";
    const std::string script = "try{iosOmbrast('config', " + config + ");}catch(e){}";
    EXPECT_EQ(Evaluated(*view), (std::vector<std::string>{script, script}));
    // Without a token and for a view that is not persistent.
    pelk::PelkActiveUser::sharedActive().setCharacterToken(std::nullopt);
    pelk::PelkUtils::waitForCoreDataThread();
    view->setPersistent(false);
    const Json payload = view->configPayload();
    EXPECT_TRUE(payload["character_token"].is_null());
    EXPECT_EQ(payload["persistent"], false);
    EXPECT_EQ(payload.size(), 9u);
}

TEST_F(PelkWebViewTest, AppToPageTextsAndTheAppStates)
{
    EXPECT_EQ(pelk::PelkWebView::bridgeScript("toggle_menu", std::nullopt), "try{iosOmbrast('toggle_menu', {});}catch(e){}");
    view->sendApiMessage("panel-closed", std::nullopt);
    delegate->toggleMenu();
    // No application exists in this test: the state is not active, so only "app-foreground" is in the foreground.
    view->broadcastAppState("app-background", false);
    view->broadcastAppState("app-foreground", true);
    pelk::PelkWindowControl::setWindowOpenSource([] { return true; });
    view->broadcastAppState("panel-opened");
    pelk::PelkWindowControl::setWindowOpenSource(nullptr);
    EXPECT_EQ(Evaluated(*view),
              (std::vector<std::string>{
                  "try{iosOmbrast('panel-closed', {});}catch(e){}",
                  "try{iosOmbrast('toggle_menu', {});}catch(e){}",
                  R"(try{iosOmbrast('app-background', {"foreground":false,"panel-open":false,"user-changed":false});}catch(e){})",
                  R"(try{iosOmbrast('app-foreground', {"foreground":true,"panel-open":false,"user-changed":true});}catch(e){})",
                  R"(try{iosOmbrast('panel-opened', {"foreground":false,"panel-open":true,"user-changed":false});}catch(e){})"}));
}

TEST_F(PelkWebViewTest, TheStatisticsNotificationSendsOnlyWhileThePanelIsLoaded)
{
    pelk::PelkUtils::createNotification(pelk::kStatsSyncEvent, nullptr);
    Settle();
    EXPECT_TRUE(Evaluated(*view).empty());
    view->setPanelLoaded(true);
    pelk::PelkUtils::createNotification(pelk::kStatsSyncEvent, nullptr);
    Settle();
    EXPECT_EQ(Evaluated(*view), std::vector<std::string>{"try{iosOmbrast('PelkEventStatsSync', {});}catch(e){}"});
    EXPECT_EQ(LinesFrom(Log(), "webview should refresh statistics").size(), 2u);
}

TEST_F(PelkWebViewTest, LoadInfoInvalidatesOnlyAnAccountThePanelSeesAsTheGuest)
{
    ShowDocument(pelk::PelkUtils::pelkEntryPoint());
    pelk::PelkActiveUser& active = pelk::PelkActiveUser::sharedActive();
    // The guest: the page's guest answer only sets the guest's token.
    Send("load-info:##sendToApp##{\"data\":{\"id\":0},\"token\":\"t\"}");
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_FALSE(active.isExpiredSession());
    EXPECT_TRUE(active.isGuest());

    // An account the page reports with id 0: invalidated, and the page hears the expired user's name.
    active.setActiveUser(Json{{"id", 77}, {"username", "ada"}}, std::string("tok-77"));
    pelk::PelkUtils::waitForCoreDataThread();
    ASSERT_EQ(active.getId(), 77);
    Send("load-info:##sendToApp##{\"data\":{\"id\":0},\"token\":\"x\"}");
    pelk::PelkUtils::waitForCoreDataThread();
    Settle();
    EXPECT_TRUE(active.isGuest());
    EXPECT_EQ(active.getExpiredActiveUserId(), 77);
    EXPECT_EQ(Evaluated(*view), std::vector<std::string>{R"(try{iosOmbrast('invalidSession', {"username":"ada"});}catch(e){})"});

    // With the expired mark set, a further id 0 does not invalidate again; an unparsed value reads id 0, no token.
    Send("load-info:##sendToApp##{not json");
    pelk::PelkUtils::waitForCoreDataThread();
    Settle();
    EXPECT_EQ(Evaluated(*view).size(), 1u);
}

TEST_F(PelkWebViewTest, LinksOpenOnlyWebAddressesThroughTheHostsOpener)
{
    ShowDocument(pelk::PelkUtils::pelkEntryPoint());
    const std::string opened = root + "/opened.txt";
    const std::string opener = root + "/opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ioskit::SetURLOpenerProgram(opener);
    for (const char* value : {R"({"url":"file:///etc/passwd"})", R"x({"url":"javascript:alert(1)"})x",
                              R"({"url":"tel:123"})", R"({"url":7})", R"({bad)", R"({"url":"https://example.invalid/a"})",
                              R"({"url":"http://example.invalid/b"})"})
        Send(std::string("link:##sendToApp##") + value);
    // Each link starts an opener process of its own, so the two may write in either order.
    const auto read = [&] {
        std::ifstream in(opened);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::vector<std::string> expected{"http://example.invalid/b", "https://example.invalid/a"};
    for (int tries = 0; tries < 400 && read() != expected; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read(), expected);
}

TEST_F(PelkWebViewTest, MessagesFromADocumentThatIsNotThePanelAreDroppedByName)
{
    pelk::PelkActiveUser& active = pelk::PelkActiveUser::sharedActive();
    const std::string login = R"(login:##sendToApp##{"data":{"id":9,"username":"mallory"},"token":"stolen"})";
    for (const std::string& document : {origin + "/landing", std::string("https://elsewhere.invalid/mobile_api"),
                                        std::string("about:blank")})
    {
        SCOPED_TRACE(document);
        ShowDocument(document);
        ClearLog();
        Send(login);
        pelk::PelkUtils::waitForCoreDataThread();
        EXPECT_TRUE(active.isGuest());
        const std::vector<std::string> lines = LinesFrom(Log(), "Dropped the bridge message");
        EXPECT_EQ(lines, std::vector<std::string>{"Dropped the bridge message login from a page that is not the panel"});
    }
    // The panel and the bundle's own pages speak for the app.
    EXPECT_TRUE(pelk::PelkWebViewDelegate::isBridgeDocument(pelk::PelkUtils::pelkEntryPoint()));
    EXPECT_TRUE(pelk::PelkWebViewDelegate::isBridgeDocument(pelk::PelkUtils::localURL("error", "dest=x").value()));
    EXPECT_FALSE(pelk::PelkWebViewDelegate::isBridgeDocument("file:///etc/passwd"));
    EXPECT_FALSE(pelk::PelkWebViewDelegate::isBridgeDocument("http://portal.invalid/mobile_api"));
}

TEST_F(PelkWebViewTest, TheLoginLineNamesTheUserNeverTheToken)
{
    ShowDocument(pelk::PelkUtils::pelkEntryPoint());
    Send(R"(login:##sendToApp##{"data":{"id":77,"username":"ada"},"token":"secret-token-77"})");
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(pelk::PelkActiveUser::sharedActive().getId(), 77);
    const std::vector<std::string> log = Log();
    EXPECT_EQ(LinesFrom(log, "User has logged in successfully"),
              std::vector<std::string>{"User has logged in successfully: ada (77)"});
    for (const std::string& line : log)
        EXPECT_EQ(line.find("secret-token-77"), std::string::npos) << line;
}

TEST_F(PelkWebViewTest, PanelVersionHandsBothFingerprintsToTheManager)
{
    ShowDocument(pelk::PelkUtils::pelkEntryPoint());
    Send(R"(panel-version:##sendToApp##{"current":"fp-1","latest":"fp-2"})");
    EXPECT_TRUE(pelk::PelkWebViewManager::panelNeedsReload());
    Send("panel-version:##sendToApp##garbage");
    EXPECT_FALSE(pelk::PelkWebViewManager::panelNeedsReload());
    EXPECT_EQ(LinesFrom(Log(), "Fingerprint info received"),
              (std::vector<std::string>{"Fingerprint info received, current=fp-1, latest=fp-2",
                                        "Fingerprint info received, current=(null), latest=(null)"}));
}

TEST_F(PelkWebViewTest, TheReloadCycleFetchesTheHomeWithTheApiCookieAndShowsItWithItsURL)
{
    pelk::PelkCookieManager::setApiCookie();
    delegate->reloadPanel(false);
    ASSERT_TRUE(RunUntil([&] { return view->panelLoaded(); }));
    // A persistent view that is not attached sleeps: its home is the sleep route, which is the page's base.
    const std::string entry = pelk::PelkUtils::pelkSleepEntryPoint();
    EXPECT_EQ(view->Document().url, origin + "/mobile_api?api=1.3.0.0#/sleep");
    EXPECT_EQ(view->Document().url, entry);
    EXPECT_EQ(HeardLines(), std::vector<std::string>{"GET /mobile_api cache=max-age=0 api-cookie=yes"});
    EXPECT_FALSE(view->panelLoading());
    // The transcript: the blank page through a connection and shown, then the home refused and shown.
    std::vector<std::string> steps;
    for (const ioskit::WebTranscriptEntry& line : view->Transcript())
        if (line.kind == "decision" || line.kind == "html" || line.kind == "evaluate")
            steps.push_back(line.kind + " " + (line.kind == "decision" ? std::string(line.allowed ? "yes " : "no ") : "") +
                            line.text.substr(0, 60));
    const std::string blank = delegate->blankURL();
    ASSERT_GE(steps.size(), 6u);
    EXPECT_EQ(steps[0], "decision no " + blank.substr(0, 60));
    EXPECT_EQ(steps[1], "decision yes " + blank.substr(0, 60));
    EXPECT_EQ(steps[2], "html " + blank.substr(0, 60));
    EXPECT_EQ(steps[3], "decision no " + entry.substr(0, 60));
    EXPECT_EQ(steps[4], "decision yes " + entry.substr(0, 60));
    EXPECT_EQ(steps[5], "html " + entry.substr(0, 60));

    // Allowing caches: the home asks without the header.
    delegate->reloadPanel(true);
    ASSERT_TRUE(RunUntil([&] { return HeardLines().size() == 2; }));
    EXPECT_EQ(HeardLines()[1], "GET /mobile_api cache= api-cookie=yes");
}

TEST_F(PelkWebViewTest, NavigationDecisions)
{
    const std::string entry = pelk::PelkUtils::pelkEntryPoint();
    ShowDocument(entry);
    ioskit::URLRequest request;
    // The portal's pages area leaves the app even with the marker in it.
    const std::string opened = root + "/opened.txt";
    const std::string opener = root + "/opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ioskit::SetURLOpenerProgram(opener);
    request.url = origin + "/pages/help:##sendToApp##x";
    EXPECT_FALSE(delegate->ShouldStartLoadWithRequest(*view, request, ioskit::WebViewNavigationType::LinkClicked));
    EXPECT_TRUE(LinesFrom(Log(), "unhandled webviewMessage").empty());
    EXPECT_EQ(LinesFrom(Log(), "Opening externally: "), std::vector<std::string>{"Opening externally: " + request.url});
    // about:blank never loads and starts no fetch.
    request.url = "about:blank";
    EXPECT_FALSE(delegate->ShouldStartLoadWithRequest(*view, request, ioskit::WebViewNavigationType::Other));
    EXPECT_EQ(ioskit::RunningURLConnectionCount(), 0u);

    // A server's error page is shown as HTML, and it is no panel: the loaded flag goes.
    view->setPanelLoaded(true);
    view->Navigate(origin + "/failing");
    ASSERT_TRUE(RunUntil([&] { return view->Document().title == "down"; }));
    EXPECT_EQ(view->Document().url, origin + "/failing");
    EXPECT_FALSE(view->panelLoaded());

    // After a redirect the target is the base, and only that exact URL passes as the connection's data.
    view->Navigate(origin + "/hop");
    ASSERT_TRUE(RunUntil([&] { return view->Document().title == "landing"; }));
    EXPECT_EQ(view->Document().url, origin + "/landing");
    EXPECT_EQ(LinesFrom(Log(), "willSendRequest: true"), std::vector<std::string>{"willSendRequest: true " + origin + "/landing"});
    EXPECT_FALSE(delegate->urlReqAuth().has_value());

    // A move between panel routes is allowed directly and stops the spinner.
    ShowDocument(entry);
    delegate->reloadPanel(true);
    ASSERT_TRUE(RunUntil([&] { return view->panelLoaded(); }));
    auto controller = std::make_shared<FakeController>();
    view->attach(controller);
    controller->calls.clear();
    view->setPanelLoading(true);
    controller->calls.clear();
    request.url = pelk::PelkUtils::pelkSleepEntryPoint();
    EXPECT_TRUE(delegate->ShouldStartLoadWithRequest(*view, request, ioskit::WebViewNavigationType::Other));
    EXPECT_FALSE(view->panelLoading());
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"loader 0", "loader 0"}));
    view->detach();
}

TEST_F(PelkWebViewTest, AfterARedirectOnlyTheTargetItselfPassesAsTheConnectionsData)
{
    // The target inherits the fragment of the address navigated to, and is the shown page's base.
    view->Navigate(origin + "/hop#/route");
    const std::string target = origin + "/landing#/route";
    ASSERT_TRUE(RunUntil([&] { return view->Document().title == "landing"; }));
    EXPECT_EQ(view->Document().url, target);
    EXPECT_EQ(LinesFrom(Log(), "willSendRequest: "),
              (std::vector<std::string>{"willSendRequest: false", "willSendRequest: true " + target}));
    std::vector<std::string> decisions;
    for (const ioskit::WebTranscriptEntry& line : view->Transcript())
        if (line.kind == "decision")
            decisions.push_back(std::string(line.allowed ? "yes " : "no ") + line.text);
    EXPECT_EQ(decisions, (std::vector<std::string>{"no " + origin + "/hop#/route", "yes " + target}));
    EXPECT_EQ(LinesFrom(Log(), "handling load of connection data").size(), 1u);

    // Between the redirect and the page, the target without its fragment is another page to fetch.
    ClearLog();
    view->Navigate(origin + "/slow-hop#/x");
    ASSERT_TRUE(RunUntil([&] { return delegate->urlReqAuth() == origin + "/slow-landing#/x"; }));
    ioskit::URLRequest near;
    near.url = origin + "/slow-landing";
    EXPECT_FALSE(delegate->ShouldStartLoadWithRequest(*view, near, ioskit::WebViewNavigationType::LinkClicked));
    EXPECT_TRUE(LinesFrom(Log(), "handling load of connection data").empty());
    EXPECT_EQ(LinesFrom(Log(), "NSURLConnection starting request: ").back().substr(0, 35 + near.url.size()),
              "NSURLConnection starting request: " + near.url + ",");
    ASSERT_TRUE(RunUntil([&] { return view->Document().title == "slow landing"; }));
    EXPECT_EQ(view->Document().url, near.url);
}

TEST_F(PelkWebViewTest, AReleasedViewLoadsAnEmptyPageThatEndsItsLoadAndItsPageSteps)
{
    ioskit::WebTranscript::Clear();
    ioskit::WebTranscript::SetRecording(true);
    auto released = std::make_shared<pelk::PelkWebView>(ioskit::Rect{{0, 0}, {1, 1}});
    const int32_t number = released->Number();
    released->LoadHTMLString("<html><script type=\"text/x-tavix-page\">\nafter 1 navigate " + origin +
                                 "/landing\n</script></html>",
                             origin + "/page");
    Settle();
    ASSERT_EQ(released->Document().url, origin + "/page");
    released->LoadRequest(ioskit::URLRequest{"GET", origin + "/slow-landing", {}, {}, 0.0, {}});
    ASSERT_TRUE(released->IsLoading());
    released.reset();
    ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 3.0);
    EXPECT_EQ(ioskit::RunningURLConnectionCount(), 0u);
    std::vector<ioskit::WebTranscriptEntry> lines;
    for (const ioskit::WebTranscriptEntry& line : ioskit::WebTranscript::Entries())
        if (line.view == number)
            lines.push_back(line);
    ioskit::WebTranscript::SetRecording(false);
    ioskit::WebTranscript::Clear();
    ASSERT_GE(lines.size(), 3u);
    // The request's load, then the empty page as the last thing the view did: no finish, no page step after it.
    EXPECT_EQ(lines[lines.size() - 3].kind + " " + lines[lines.size() - 3].text, "load " + origin + "/slow-landing");
    EXPECT_EQ(lines[lines.size() - 2].kind + " " + lines[lines.size() - 2].text, "decision about:blank");
    EXPECT_TRUE(lines[lines.size() - 2].allowed);
    EXPECT_EQ(lines.back().kind + " " + lines.back().text, "html about:blank");
    EXPECT_EQ(lines.back().number, 0);
}

TEST_F(PelkWebViewTest, FailuresShowTheOfflinePageButACancelDoesNot)
{
    const std::string offline = pelk::PelkUtils::localURL("error", "dest=" + pelk::PelkUtils::pelkEntryPoint()).value();
    ioskit::Error cancelled{ioskit::kURLErrorDomain, -999, "cancelled"};
    delegate->WebViewDidFailLoadWithError(*view, cancelled);
    EXPECT_TRUE(LinesFrom(Log(), "loading offline page").empty());
    ioskit::Error refused{ioskit::kURLErrorDomain, ioskit::kURLErrorCannotConnectToHost, "refused"};
    delegate->WebViewDidFailLoadWithError(*view, refused);
    ASSERT_TRUE(RunUntil([&] { return view->Document().title == "offline"; }));
    EXPECT_EQ(view->Document().url, offline);

    // A connection that finds no server, a redirect loop and a page past the view's bound: the offline page each.
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/x",
                                   origin + "/loop", origin + "/huge"})
    {
        SCOPED_TRACE(url);
        ShowDocument("about:blank");
        view->Navigate(url);
        ASSERT_TRUE(RunUntil([&] { return view->Document().title == "offline"; }, 60.0));
    }
    EXPECT_EQ(ioskit::RunningURLConnectionCount(), 0u);
    // The loop was followed up to the URL loading's limit, each hop told, before the failure.
    const std::vector<std::string> hops = LinesFrom(Log(), "willSendRequest: true " + origin + "/loop");
    EXPECT_EQ(hops.size(), static_cast<size_t>(ioskit::GetURLLoadingSettings().maxRedirects));
    EXPECT_EQ(LinesFrom(Log(), "CONNECTION: failed! Error - The server redirected the request too many times. " +
                                   origin + "/loop").size(), 1u);
}

TEST_F(PelkWebViewTest, AReloadWhileALoadRunsStopsItWithoutTheOfflinePage)
{
    view->Navigate(origin + "/landing");
    ASSERT_TRUE(delegate->urlReqAuth().has_value());
    delegate->reloadPanel(true);
    ASSERT_TRUE(RunUntil([&] { return view->panelLoaded(); }));
    EXPECT_TRUE(LinesFrom(Log(), "loading offline page").empty());
}

TEST_F(PelkWebViewTest, AttachWhileLoadingOwesTheWakeAndTheLoadsEndRunsIt)
{
    // Held, so the load is still running when the test looks (a quick answer could end it between two looks).
    mobileApiHoldMs = 300;
    delegate->reloadPanel(true);
    // The home load runs once the blank page is shown.
    ASSERT_TRUE(RunUntil([&] { return view->panelLoading(); }));
    auto controller = std::make_shared<FakeController>();
    controller->held = "badges";
    view->attach(controller);
    EXPECT_TRUE(view->needsReload());
    ASSERT_TRUE(RunUntil([&] { return view->Request().url == pelk::PelkUtils::pelkWakeEntryPoint(std::string("badges")); }));
    EXPECT_FALSE(view->needsReload());
    EXPECT_EQ(LinesFrom(Log(), "Panel still loading, setting needsReload flag").size(), 1u);
    EXPECT_EQ(LinesFrom(Log(), "WebView needed reload, loading initial URL").size(), 1u);
    // The wake target stays with the controller; a home load of an attached view takes it and clears it.
    EXPECT_EQ(view->homeUrl(), pelk::PelkUtils::pelkRedirect("badges"));
    EXPECT_EQ(view->homeUrl(), pelk::PelkUtils::pelkEntryPoint());
    view->detach();
    EXPECT_EQ(view->homeUrl(), pelk::PelkUtils::pelkSleepEntryPoint());
    view->setCacheWarmer(true);
    EXPECT_EQ(view->homeUrl(), pelk::PelkUtils::pelkEntryPoint());
}

TEST_F(PelkWebViewTest, BadMessagesChangeNothingAndCrashNothing)
{
    ShowDocument(pelk::PelkUtils::pelkEntryPoint());
    const char* names[] = {"ios-log", "close", "login", "logout", "initialized", "load-info", "link", "capabilities",
                           "menu-state", "error", "native-text-field", "notification-info",
                           "panel-close-analytics-event", "request-character-token", "panel-version"};
    const char* values[] = {"{garbage", "[1,2]", "{\"data\":7,\"token\":[1],\"id\":\"x\",\"visible\":\"yes\","
                            "\"url\":{},\"current\":1}", "\xff\xfe", ""};
    for (const char* name : names)
        for (const char* value : values)
            view->webviewMessage(name, value);
    // Escapes that do not decode, bytes that are no UTF-8, a value of 1 MB.
    Send("ios-log:##sendToApp##%zz%");
    Send("ios-log:##sendToApp##%C3%28");
    Send("ios-log:##sendToApp##" + std::string(1 << 20, 'v'));
    for (int i = 0; i < 10000; ++i)
        Send("capabilities:##sendToApp##{\"n\":" + std::to_string(i) + "}");
    pelk::PelkUtils::waitForCoreDataThread();
    Settle();
    EXPECT_EQ(LinesFrom(Log(), "Panel capabilities: ").size(), 10000u + 5u);
    EXPECT_EQ(LinesFrom(Log(), "__js__>> %zz%").size(), 1u);
}
}
