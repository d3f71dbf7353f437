// Tests of the web document reading, the web view's loads against the HTTP test server, and the button.
#include "kits/ios/Button.h"
#include "kits/ios/Clock.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Touch.h"
#include "kits/ios/URLConnection.h"
#include "kits/ios/WebDocument.h"
#include "kits/ios/WebView.h"
#include "kits/ios/Window.h"

#include "kits/ios/tests/HostFixture.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace ioskit;

namespace
{
// Copies the text byte for byte, so escapes such as \xe9 reach the reader undecoded. A literal
// becomes a std::string first, which ends at its first zero byte, so data given this way can't
// hold one.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Hands over pointer and size, so the reader is told where the markup ends. An empty charset
// stands for a page whose charset was not declared.
std::string Title(const std::string& html, const std::string& charset = "")
{
    return ReadDocumentTitle(reinterpret_cast<const uint8_t*>(html.data()), html.size(), charset);
}

TEST(WebDocument, ContentTypesGiveTheirTypeAndAPlainCharset)
{
    struct Case
    {
        const char* contentType;
        const char* mimeType;
        const char* charset;
    };
    // The expected values are lower-cased and stripped of quotes and surrounding blanks, and a
    // parameter such as level=1 is passed over. A charset that is not a plain name is dropped
    // alone: the type beside it still counts.
    const Case cases[] = {
        {"Text/HTML; charset=\"UTF-8\"", "text/html", "utf-8"},
        {"text/plain", "text/plain", ""},
        {" text/html ; level=1 ; CHARSET = ISO-8859-1", "text/html", "iso-8859-1"},
        {"text/html; charset=<b>x</b>", "text/html", ""},
        // 41 letters: longer than a charset name may be.
        {"text/html; charset=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "text/html", ""},
        {"", "", ""},
        {"application/json;charset=utf-16le", "application/json", "utf-16le"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.contentType);
        // Both outputs start with a wrong value, so a case expecting "" also proves that the
        // reader clears what the caller passed in.
        std::string type = "stale", charset = "stale";
        ReadContentType(c.contentType, type, charset);
        EXPECT_EQ(type, c.mimeType);
        EXPECT_EQ(charset, c.charset);
    }
}

TEST(WebDocument, TitlesAreDecodedCollapsedAndBounded)
{
    // In the malformed UTF-8 cases every offending byte turns into its own U+FFFD: the three bytes
    // ED A0 80 give three of them, and E2 82 cut off by the end tag gives two. A byte that is
    // valid by itself, such as the "(" after C3, is kept. Entities outside the decoded ones, such
    // as &copy;, stay as written.
    struct Case
    {
        const char* name;
        std::string html;
        std::string charset;
        std::string title;
    };
    // Leaves room for one more byte under the title limit, so a two-byte character placed after it
    // straddles the cut.
    const std::string a1023(1023, 'a');
    const Case cases[] = {
        {"plain", "<html><head><title>Hello</title></head></html>", "", "Hello"},
        {"upper-case tags and attributes", "<TITLE lang=en>Shout</TiTlE>", "", "Shout"},
        {"another element that starts alike", "<titles>no</titles><title>yes</title>", "", "yes"},
        {"unterminated", "<title>never closed", "", ""},
        {"unclosed start tag", "<title", "", ""},
        {"none", "<html><body>text</body></html>", "", ""},
        {"white space collapsed and trimmed", "<title> \n a \t\r b  </title>", "", "a b"},
        {"entities", "<title>&lt;b&gt; &amp; &quot;q&quot; &#39;s&#39; &copy;</title>", "", "<b> & \"q\" 's' &copy;"},
        {"invalid UTF-8 becomes U+FFFD", "<title>\xff\xc3(x</title>", "", "\xEF\xBF\xBD\xEF\xBF\xBD(x"},
        {"overlong and surrogate forms", "<title>\xc0\xaf|\xed\xa0\x80</title>", "",
         "\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a sequence cut by the end tag", "<title>ok\xe2\x82</title>", "", "ok\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"valid UTF-8 kept", "<title>caf\xc3\xa9 \xe2\x82\xac</title>", "utf-8", "caf\xc3\xa9 \xe2\x82\xac"},
        {"Latin-1 bytes become UTF-8", "<title>caf\xe9</title>", "iso-8859-1", "caf\xc3\xa9"},
        {"cut at the limit", "<title>" + std::string(5000, 'z') + "</title>", "", std::string(kMaxWebDocumentTitleBytes, 'z')},
        // 1023 bytes and a two-byte character would pass 1024: the character is left out whole.
        {"cut before a character that does not fit", "<title>" + a1023 + "\xc3\xa9</title>", "", a1023},
    };
    for (const Case& c : cases)
    {
        // All cases share one EXPECT line, so the trace is what tells a failing case apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Title(c.html, c.charset), c.title);
    }
}

TEST(WebDocument, AMissingTypeIsGuessedAndOnlyHTMLHasATitle)
{
    // With no content type given, the blanks and newline before <html> must not spoil the guess,
    // and the charset has to come from the meta element. It is reported in lower case and also
    // steers the title's decoding: byte E9 becomes C3 A9.
    WebDocument html = ReadWebDocument(Bytes("  \n<html><head><meta charset=\"ISO-8859-1\"><title>caf\xe9</title>"), "",
                                       "http://h/a");
    EXPECT_EQ(html.mimeType, "text/html");
    EXPECT_EQ(html.textEncodingName, "iso-8859-1");
    EXPECT_EQ(html.title, "caf\xc3\xa9");
    EXPECT_EQ(html.url, "http://h/a");

    // The bytes contain a well-formed title element on purpose: the title stays empty because of
    // the guessed type, not because there was nothing to find.
    WebDocument binary = ReadWebDocument(Bytes("PK\x03\x04<title>x</title>"), "", "http://h/b");
    EXPECT_EQ(binary.mimeType, "application/octet-stream");
    EXPECT_EQ(binary.title, "");
    EXPECT_EQ(binary.bytes.size(), 20u);  // "PK", two bytes, 16 of markup

    // A type given wins over the bytes, and a plain-text page holds no title.
    WebDocument text = ReadWebDocument(Bytes("<title>x</title>"), "text/plain; charset=utf-8", "http://h/c");
    EXPECT_EQ(text.mimeType, "text/plain");
    EXPECT_EQ(text.textEncodingName, "utf-8");
    EXPECT_EQ(text.title, "");
}

TEST(WebDocument, EscapingTakesMarkupOutOfText)
{
    // The ampersands that the escapes bring in must not be escaped again: "<" has to end as "&lt;"
    // and not as "&amp;lt;".
    EXPECT_EQ(EscapeHTML("<a href=\"x\">Tom & 'Jerry'</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;");
    EXPECT_EQ(EscapeHTML("plain"), "plain");
}

// The web view's messages, in order, with what the view held at each.
struct RecordingWebDelegate : WebViewDelegate
{
    // Tests compare this list whole, so an extra or repeated message fails them as surely as an
    // absent one.
    std::vector<std::string> events;
    // The latest failure. Clearing events does not reset it.
    Error error;
    void WebViewDidStartLoad(WebView&) override { events.push_back("start"); }
    // The URL is read from the view's document and not from the request, so the recorded text also
    // proves that the new document was already in place when the message came.
    void WebViewDidFinishLoad(WebView& view) override { events.push_back("finish " + view.Document().url); }
    void WebViewDidFailLoadWithError(WebView&, const Error& failure) override
    {
        error = failure;
        events.push_back("fail " + std::to_string(failure.code));
    }
    // Looks at the last event alone: a start that follows a finish makes it false again, so a wait
    // begun after a new load does not end on the previous one. An empty list counts as not ended.
    bool Ended() const
    {
        return !events.empty() && (events.back().rfind("finish", 0) == 0 || events.back().rfind("fail", 0) == 0);
    }
};

class WebViewTest : public testing::Test
{
protected:
    // These tests talk to a server over real sockets, so the loop runs on real time unless a test
    // switches it. The log is emptied before the sink is set, so it holds just what the test
    // itself causes.
    void SetUp() override
    {
        UseRealTime();
        ioskit_test::CapturedPlatformLog().clear();
        SetPlatformLogSink(&ioskit_test::CapturePlatformLog);
        view.SetDelegate(&delegate);
    }
    // Stops the load and then turns the loop until no connection is left, for at most two seconds,
    // so that one test's transfer can't run on into the next. The log sink stays in place until
    // then.
    void TearDown() override
    {
        view.StopLoading();
        EXPECT_TRUE(RunMainLoopUntil([] { return RunningURLConnectionCount() == 0; }, 2.0));
        SetPlatformLogSink(nullptr);
    }
    void Load(const std::string& url)
    {
        URLRequest request;
        request.url = url;
        view.LoadRequest(request);
    }
    // Turns the main loop until a finish or fail is the last event, or until the time runs out.
    // Callers assert the result, since what they check next would otherwise describe a load still
    // under way.
    bool RunUntilEnded(double seconds = 10.0)
    {
        return RunMainLoopUntil([this] { return delegate.Ended(); }, seconds);
    }

    // Declared before the view, which is given its address in SetUp. Members are destroyed in
    // reverse order, so the delegate outlives the view.
    RecordingWebDelegate delegate;
    WebView view{Rect{{0, 16}, {320, 432}}};
};

TEST_F(WebViewTest, AResponseBecomesTheDocumentAndIsLogged)
{
    // Declared before the server so that the folder is destroyed after it.
    TemporaryFolder files;
    // The double blank in the title and the two-byte character in the body separate the two
    // readings: the document's bytes must equal the file exactly, while its title is collapsed to
    // "Served page".
    const std::string page = "<html><head><title>Served  page</title></head><body>\xc3\xa9</body></html>";
    // The temporary stream closes at the end of this statement, so the page is on disk before the
    // server is asked for it. Binary mode keeps its bytes as they are.
    std::ofstream(files.Path() + "/page.html", std::ios::binary) << page;
    HttpTestServerOptions options;
    options.filesFolder = files.Path();
    HttpTestServer server(options);
    ASSERT_TRUE(server.Running()) << server.Error();

    const std::string url = server.Url("/typed/page.html");
    Load(url);
    // The start is told at once, before any byte arrived.
    ASSERT_EQ(delegate.events, std::vector<std::string>{"start"});
    EXPECT_TRUE(view.IsLoading());
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start", "finish " + url}));
    EXPECT_FALSE(view.IsLoading());
    const WebDocument& document = view.Document();
    EXPECT_EQ(std::string(document.bytes.begin(), document.bytes.end()), page);
    EXPECT_EQ(document.mimeType, "text/html");
    EXPECT_EQ(document.title, "Served page");
    EXPECT_EQ(view.Request().url, url);
    // The size logged is in bytes, not characters: the accented letter in the body counts as two.
    const std::string line = "WebView: loaded " + url + " (" + std::to_string(page.size()) + " bytes, title \"Served page\")";
    // The whole log is compared, so the load must write exactly this one line.
    EXPECT_EQ(ioskit_test::CapturedPlatformLog(), std::vector<std::string>{line});
}

TEST_F(WebViewTest, RedirectsEndAtTheFinalURLAndAnErrorStatusIsAPage)
{
    TemporaryFolder files;
    std::ofstream(files.Path() + "/end.html", std::ios::binary) << "<title>End</title>";
    HttpTestServerOptions options;
    options.filesFolder = files.Path();
    HttpTestServer server(options);
    ASSERT_TRUE(server.Running()) << server.Error();

    // Two redirects, a 302 and then a 301, lead to the page. The document must carry the last URL
    // and not the one requested.
    Load(server.Url("/redirect?chain=302,301&to=/typed/end.html"));
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_EQ(view.Document().url, server.Url("/typed/end.html"));
    EXPECT_EQ(view.Document().title, "End");

    delegate.events.clear();
    Load(server.Url("/status/404"));
    ASSERT_TRUE(RunUntilEnded());
    // A 404 is a finished load, not a failure: the server answered, and its body becomes the
    // document. The fail message is left to loads that got no usable answer, as the failure tests
    // show.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start", "finish " + server.Url("/status/404")}));
    EXPECT_EQ(std::string(view.Document().bytes.begin(), view.Document().bytes.end()), "status body");
}

TEST_F(WebViewTest, FailuresAreToldWithTheHostsErrorAndKeepTheOldDocument)
{
    // Puts a known document in the view first, so that the cases can tell a document that was kept
    // from one that was emptied.
    view.LoadHTMLString("<title>Before</title>", "http://base.example/");
    ASSERT_TRUE(RunUntilEnded());
    struct Case
    {
        std::string url;
        int64_t code;
        const char* description;
    };
    // One failure comes from the network and one from the URL itself. Both must still report a
    // start before the fail, so a delegate that counts starts and ends stays balanced.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/page.html", kURLErrorCannotConnectToHost,
         "The server refused the connection."},
        {"gopher://127.0.0.1/page", kURLErrorUnsupportedURL, "The URL's scheme is not supported."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        delegate.events.clear();
        Load(c.url);
        ASSERT_TRUE(RunUntilEnded());
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"start", "fail " + std::to_string(c.code)}));
        // An absent description turns into "", which shows up as an ordinary mismatch instead of
        // an exception.
        EXPECT_EQ(delegate.error.localizedDescription.value_or(""), c.description);
        EXPECT_EQ(view.Document().title, "Before");
    }
}

TEST_F(WebViewTest, LargePagesAreKeptUpToTheLimitAndRefusedPastIt)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    // 20 << 20 is 20,971,520 bytes. The size_t cast makes the shift happen in the type that sizes
    // are compared in.
    const size_t twentyMegabytes = size_t(20) << 20;
    Load(server.Url("/bytes?count=" + std::to_string(twentyMegabytes)));
    ASSERT_TRUE(RunUntilEnded(60.0));
    // Asserted rather than expected, because the next check indexes the last byte and must not run
    // on a shorter document.
    ASSERT_EQ(view.Document().bytes.size(), twentyMegabytes);
    // Byte i of the server's pattern is i % 251.
    EXPECT_EQ(view.Document().bytes[twentyMegabytes - 1], (twentyMegabytes - 1) % 251);

    delegate.events.clear();
    // One byte past the limit is the smallest page that has to be refused.
    Load(server.Url("/bytes?count=" + std::to_string(WebView::kMaxDocumentBytes + 1)));
    ASSERT_TRUE(RunUntilEnded(60.0));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start", "fail " + std::to_string(kURLErrorDataLengthExceedsMaximum)}));
    // The refused page must leave nothing behind: the document is still the earlier one, at its
    // full size.
    EXPECT_EQ(view.Document().bytes.size(), twentyMegabytes);
}

TEST_F(WebViewTest, StringsLoadOnALaterTurnAndANewLoadReplacesOneInFlight)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    // A request that never answers, replaced by a string: only the string's finish comes.
    Load(server.Url("/stall"));
    view.LoadHTMLString("<html><title>From a string</title></html>", "");
    // Both starts are told inside the calls themselves, and the replaced load gets neither a
    // finish nor a fail.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start", "start"}));
    // The string is not the document yet: it takes its place when the loop turns.
    EXPECT_EQ(view.Document().url, "");
    ASSERT_TRUE(RunUntilEnded());
    // The condition is never true, so this keeps the loop turning for the full 0.3 seconds and
    // gives a stray message from the replaced load the time to arrive. The result is false by
    // design and is ignored.
    RunMainLoopUntil([] { return false; }, 0.3);
    // A string loaded with an empty base URL gets about:blank as its document's URL.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start", "start", "finish about:blank"}));
    EXPECT_EQ(view.Document().mimeType, "text/html");
    EXPECT_EQ(view.Document().textEncodingName, "utf-8");
    EXPECT_EQ(view.Document().title, "From a string");

    // A string replaced before its turn never finishes.
    delegate.events.clear();
    view.LoadHTMLString("<title>first</title>", "http://one/");
    view.LoadHTMLString("<title>second</title>", "http://two/");
    ASSERT_TRUE(RunUntilEnded());
    // Again a plain wait, this time for a late finish of the first string.
    RunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start", "start", "finish http://two/"}));
}

TEST_F(WebViewTest, OnVirtualTimeTheClockHoldsWhileAPageLoads)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    // The clock starts at 50.0, so the timer set below is due at 50.01.
    UseVirtualTime(50.0);
    bool timerFired = false;
    RunLoop::Main().PerformAfterDelay(0.01, [&] { timerFired = true; });
    // Three pieces of 100 bytes with a 50 ms pause between them: long enough in real time for the
    // timer to come due five times over if the clock were running.
    Load(server.Url("/paced?pieces=3&size=100&delay=50"));
    ASSERT_TRUE(RunUntilEnded());
    // 100 ms of real transfer, no virtual time: the timer due 10 ms after the start has not fired yet.
    EXPECT_EQ(RunLoop::Main().Now(), 50.0);
    EXPECT_FALSE(timerFired);
    EXPECT_EQ(view.Document().bytes.size(), 300u);
    // Once the load is over the clock moves on to the timer.
    EXPECT_TRUE(RunMainLoopUntil([&] { return timerFired; }, 2.0));
    // The sum 50 + 0.01 is not exact in binary floating point, hence the tolerance.
    EXPECT_NEAR(RunLoop::Main().Now(), 50.01, 1e-9);
    // The main loop is shared by the whole test program, so it is cleared and put back on real
    // time for the tests that follow.
    RunLoop::Main().Reset();
    UseRealTime();
}

// Buttons ---------------------------------------------------------------------------------------------------------

class ButtonTest : public ioskit_test::HostFixture
{
protected:
    // The host fixture is set up before the window and button are made. The button covers x 20 to
    // 120 and y 400 to 440 of the window, which the touch positions in the tests rely on, and the
    // window is made visible so that touches can reach it.
    void SetUp() override
    {
        HostFixture::SetUp();
        window = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
        button = Button::ButtonWithType(kButtonTypeRoundedRect);
        button->SetFrame(Rect{{20, 400}, {100, 40}});
        window->AddSubview(button);
        window->MakeKeyAndVisible();
    }
    // The touch screen is one shared object, so a finger left down by a failed test is cleared
    // before the host fixture goes.
    void TearDown() override
    {
        TouchScreen::Main().Reset();
        HostFixture::TearDown();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<Button> button;
};

TEST_F(ButtonTest, TitlesFallBackToTheNormalState)
{
    EXPECT_EQ(button->Type(), kButtonTypeRoundedRect);
    // With no title set for any state the answer is an empty string.
    EXPECT_EQ(button->TitleForState(kControlStateNormal), "");
    button->SetTitle("Close", kControlStateNormal);
    button->SetTitle("Closing", kControlStateHighlighted);
    EXPECT_EQ(button->TitleForState(kControlStateNormal), "Close");
    EXPECT_EQ(button->TitleForState(kControlStateHighlighted), "Closing");
    // The disabled state was given no title, so it shows the normal one. The highlighted state has
    // its own and does not fall back.
    EXPECT_EQ(button->TitleForState(kControlStateDisabled), "Close");
}

TEST_F(ButtonTest, ATouchUpInsideSendsTheActionAndOneOutsideDoesNot)
{
    std::vector<std::string> sent;
    button->AddAction(kControlEventTouchUpInside, [&](Button&) { sent.push_back("inside"); });
    // One action is registered for two events by combining their bits, so the same text stands for
    // a touch down or for an outside release, and its place in the list tells which.
    button->AddAction(kControlEventTouchDown | kControlEventTouchUpOutside, [&](Button&) { sent.push_back("down or outside"); });
    TouchScreen& screen = TouchScreen::Main();
    // Began inside at window (30, 410), the button's (10, 10); ended inside.
    ASSERT_TRUE(screen.Report(FingerReport{0, TouchPhase::Began, Point{30, 410}}, 1.0));
    EXPECT_TRUE(button->IsHighlighted());
    // Window (110, 430) is the button's (90, 30), still within its 100 by 40 points although far
    // from where the finger went down.
    ASSERT_TRUE(screen.Report(FingerReport{0, TouchPhase::Ended, Point{110, 430}}, 1.1));
    EXPECT_FALSE(button->IsHighlighted());
    EXPECT_EQ(sent, (std::vector<std::string>{"down or outside", "inside"}));

    // Began inside, dragged out to the right of the button, ended there.
    sent.clear();
    ASSERT_TRUE(screen.Report(FingerReport{0, TouchPhase::Began, Point{30, 410}}, 3.0));
    // x = 200 lies 80 points beyond the button's right edge at 120. The highlight has to go on
    // this move, before the finger is lifted.
    ASSERT_TRUE(screen.Report(FingerReport{0, TouchPhase::Moved, Point{200, 410}}, 3.1));
    EXPECT_FALSE(button->IsHighlighted());
    ASSERT_TRUE(screen.Report(FingerReport{0, TouchPhase::Ended, Point{200, 410}}, 3.2));
    // The first entry is the touch down and the second the release outside. "inside" must not
    // appear.
    EXPECT_EQ(sent, (std::vector<std::string>{"down or outside", "down or outside"}));

    // A cancelled touch sends nothing.
    sent.clear();
    ASSERT_TRUE(screen.Report(FingerReport{0, TouchPhase::Began, Point{30, 410}}, 5.0));
    ASSERT_TRUE(screen.Report(FingerReport{0, TouchPhase::Cancelled, Point{30, 410}}, 5.1));
    // The single entry was sent by the touch down. The cancel adds neither an inside nor an
    // outside release.
    EXPECT_EQ(sent, std::vector<std::string>{"down or outside"});
}
}

TEST(WebPageScript, StepsBadLinesAndBounds)
{
    // One page covers the parser's choices: an upper-case tag, a CRLF line end, an empty line that
    // is neither a step nor a bad line, rejected delays on both sides of the range, an "on"
    // without text, an unknown verb, and a second block.
    const std::string page = "<html><SCRIPT type=\"text/x-tavix-page\">\n"
                             "  after 0.5 navigate initialized:##sendToApp##{}\r\n"
                             "\n"
                             "on iosOmbrast('config' navigate login:##sendToApp##{\"a\":1}\n"
                             "after -1 navigate x:y\n"
                             "after 90000 navigate x:y\n"
                             "after 1 navigate has blank\n"
                             "on  navigate x:y\n"
                             "whenever navigate x:y\n"
                             "</script><script type=\"text/x-tavix-page\">after 2 navigate second:block</script>";
    const WebPageScript script = ReadWebPageScript(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    // Two steps, both from the first block: the one in the second block is not read.
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[0].kind, WebPageStep::Kind::After);
    // 0.5 has an exact binary form, so plain equality will do.
    EXPECT_EQ(script.steps[0].seconds, 0.5);
    EXPECT_EQ(script.steps[0].url, "initialized:##sendToApp##{}");
    EXPECT_EQ(script.steps[1].kind, WebPageStep::Kind::On);
    // The text to wait for is kept literally, quotes and open parenthesis included. It is a
    // fragment to look for and need not be a complete script.
    EXPECT_EQ(script.steps[1].text, "iosOmbrast('config'");
    EXPECT_EQ(script.steps[1].url, "login:##sendToApp##{\"a\":1}");
    // A step's URL is what follows its last " navigate "; one with a blank is no step.
    EXPECT_EQ(script.badLines, (std::vector<std::string>{"after -1 navigate x:y", "after 90000 navigate x:y",
                                                         "after 1 navigate has blank", "on  navigate x:y",
                                                         "whenever navigate x:y"}));
    EXPECT_EQ(script.badLineCount, 5u);

    // An unclosed block and a page without one have no steps.
    const std::string open = "<script type=\"text/x-tavix-page\">after 1 navigate a:b";
    EXPECT_TRUE(ReadWebPageScript(reinterpret_cast<const uint8_t*>(open.data()), open.size()).steps.empty());
    // A null pointer with length zero is a valid empty page.
    EXPECT_TRUE(ReadWebPageScript(nullptr, 0).steps.empty());

    // Many bad lines: the first hundred kept, each cut, all counted.
    std::string many = "<script type=\"text/x-tavix-page\">";
    for (int i = 0; i < 1000; ++i)
        many += std::string(300, 'z') + "\n";
    many += "</script>";
    const WebPageScript bounded = ReadWebPageScript(reinterpret_cast<const uint8_t*>(many.data()), many.size());
    // The count goes on after the list is full, so a reader of the result can see how much was
    // left out: 1000 counted, a hundred kept.
    EXPECT_EQ(bounded.badLineCount, 1000u);
    ASSERT_EQ(bounded.badLines.size(), kMaxWebPageBadLines);
    // Every line is 300 letters long, more than is kept of one.
    EXPECT_EQ(bounded.badLines[0].size(), kMaxWebPageBadLineBytes);
}

// A delegate that refuses the URLs it is told to and records each decision.
struct DecidingWebDelegate : RecordingWebDelegate
{
    // Matched by exact equality with the request's URL, so a prefix or a different fragment does
    // not count.
    std::vector<std::string> refused;
    std::vector<std::string> asked;
    // Records the request before deciding, so refused ones are listed too. An entry is the URL and
    // the numeric type, as in "app:refused 0": in these tests 5 goes with loads the host starts
    // and 0 with those the page's steps start.
    bool ShouldStartLoadWithRequest(WebView&, const URLRequest& request, WebViewNavigationType type) override
    {
        asked.push_back(request.url + " " + std::to_string(static_cast<int>(type)));
        for (const std::string& url : refused)
            if (request.url == url)
                return false;
        return true;
    }
};

TEST(WebViewScripting, DecisionsPageStepsMovesAndTheTranscript)
{
    // The test steps the clock by hand from 10.0. The loop and the transcript are shared, so both
    // are emptied before anything is recorded.
    UseVirtualTime(10.0);
    RunLoop::Main().Reset();
    WebTranscript::Clear();
    WebTranscript::SetRecording(true);
    {
        DecidingWebDelegate delegate;
        WebView view;
        view.SetDelegate(&delegate);
        delegate.refused = {"app:refused"};
        // The string load asks about its base; the page's steps run on the clock and on evaluated scripts.
        view.LoadHTMLString("<html><script type=\"text/x-tavix-page\">\nafter 2 navigate app:refused\n"
                            "on ping navigate http://h/page#/next\nbad line\n</script></html>",
                            "http://h/page#/");
        EXPECT_TRUE(view.IsLoading());
        // Half a second is enough for the string's load to finish and too little for the step that
        // waits two seconds.
        RunLoop::Main().RunUntil(10.5);
        EXPECT_EQ(view.Document().url, "http://h/page#/");
        EXPECT_EQ(delegate.asked, std::vector<std::string>{"http://h/page#/ 5"});
        // The timed step came due at about 12. It is refused, so being asked is the only trace it
        // leaves on the delegate.
        RunLoop::Main().RunUntil(12.5);
        EXPECT_EQ(delegate.asked.back(), "app:refused 0");
        // This text does not contain "ping" and sets nothing off, while the next one does and
        // triggers the "on" step. Both return an empty string, so the effect shows only after the
        // loop turns.
        EXPECT_EQ(view.EvaluateJavaScript("nothing here"), "");
        EXPECT_EQ(view.EvaluateJavaScript("try{ping()}catch(e){}"), "");
        // Cleared before the loop turns, so that the list holds the messages of the triggered move
        // alone.
        delegate.events.clear();
        RunLoop::Main().RunUntil(13.0);
        // A move within the document: no fetch, started and finished in a later turn.
        EXPECT_EQ(delegate.asked.back(), "http://h/page#/next 0");
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"start", "finish http://h/page#/next"}));
        EXPECT_EQ(RunningURLConnectionCount(), 0u);
        // A refused load changes nothing.
        URLRequest refused;
        refused.url = "app:refused";
        view.LoadRequest(refused);
        // The request is still that of the last load that was allowed.
        EXPECT_EQ(view.Request().url, "http://h/page#/next");
        std::vector<std::string> kinds;
        for (const WebTranscriptEntry& entry : view.Transcript())
            kinds.push_back(entry.kind + " " + entry.text);
        // A load started by the page leaves a "navigate" entry before its "decision", one started
        // by the host does not. An allowed move goes on to "load" and "finish", a refused one
        // stops at its decision. The bad line appears after the first finish, when the page's
        // script has been read.
        EXPECT_EQ(kinds, (std::vector<std::string>{
                             "decision http://h/page#/", "html http://h/page#/", "finish http://h/page#/",
                             "bad-line bad line", "navigate app:refused", "decision app:refused",
                             "evaluate nothing here", "evaluate try{ping()}catch(e){}", "navigate http://h/page#/next",
                             "decision http://h/page#/next", "load http://h/page#/next", "finish http://h/page#/next",
                             "decision app:refused"}));
        // A single view was recorded, so the shared transcript and the view's own have the same
        // length.
        EXPECT_EQ(WebTranscript::Entries().size(), view.Transcript().size());
        const std::string json = WebTranscript::ToJSON(view.Transcript());
        EXPECT_NE(json.find("\"kind\": \"decision\""), std::string::npos);
        EXPECT_NE(json.find("\"allowed\": false"), std::string::npos);
    }
    // Recording is a process-wide switch: left on, it would go on collecting from later tests.
    WebTranscript::SetRecording(false);
    WebTranscript::Clear();
    RunLoop::Main().Reset();
    UseRealTime();
}

namespace
{
TEST(WebViewScripting, TheEmptyPageIsTheDocumentAtOnceAndEndsThePagesSteps)
{
    UseVirtualTime(10.0);
    RunLoop::Main().Reset();
    DecidingWebDelegate delegate;
    WebView view;
    view.SetDelegate(&delegate);
    // Gives the old page one step of each kind, timed and answering, so that the test can show
    // both are dropped.
    view.LoadHTMLString("<html><script type=\"text/x-tavix-page\">\nafter 1 navigate http://h/later\n"
                        "on ping navigate http://h/answer\n</script></html>",
                        "http://h/page");
    RunLoop::Main().RunUntil(10.5);
    ASSERT_EQ(view.Document().url, "http://h/page");
    view.LoadEmptyPage();
    // Asked about like any load, and the document without waiting for a turn.
    EXPECT_EQ(delegate.asked.back(), "about:blank 5");
    // This contrasts with a string load, whose document changes when the loop turns: here it is
    // checked with no turn in between.
    EXPECT_EQ(view.Document().url, "about:blank");
    EXPECT_TRUE(view.Document().bytes.empty());
    EXPECT_FALSE(view.IsLoading());
    EXPECT_EQ(view.Transcript().back().kind + " " + view.Transcript().back().text, "html about:blank");
    EXPECT_EQ(view.Transcript().back().number, 0);
    // The old page's timed and answering steps are gone with it.
    view.EvaluateJavaScript("ping");
    // The timed step would have come due at about 11, so running to 12 passes that moment.
    RunLoop::Main().RunUntil(12.0);
    // Had either step survived, the last question would be about /later or /answer.
    EXPECT_EQ(delegate.asked.back(), "about:blank 5");
    RunLoop::Main().Reset();
    UseRealTime();
}
}
