// WebView: loads over URLConnection, keeps the response as the document, logs each load.
#include "kits/ios/WebView.h"

#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cctype>
#include <mutex>
#include <utility>

namespace ioskit
{
// One load of a request: the bytes of the final response. While it lasts, a virtual clock waits for it, so a page
// arrives at the same moment however long the transfer takes.
class WebView::Loader : public URLConnectionDelegate
{
public:
    // The constructor's begin and the destructor's end form a pair, so the clock is held exactly
    // as long as the loader exists.
    explicit Loader(WebView& view) : m_View(view) { RunLoop::Main().BeginBackgroundWork(); }
    ~Loader() override
    {
        // The connection was given this loader as its delegate, so it is cancelled before the
        // loader goes.
        if (m_Connection != nullptr)
            m_Connection->Cancel();
        RunLoop::Main().EndBackgroundWork();
    }

    void Start(const URLRequest& request) { m_Connection = URLConnection::WithRequest(request, this); }
    bool Running() const { return m_Connection != nullptr && m_Connection->IsRunning(); }

    void DidReceiveResponse(URLConnection&, const URLResponse& response) override
    {
        m_Response = response;
        // A further response starts the body afresh, so the document holds only the bytes that
        // followed the last one.
        m_Bytes.clear();
    }
    void DidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length) override
    {
        // The check comes before the insert, so the buffer never grows past the limit. A page of
        // exactly 64 MiB (67108864 bytes) is kept; one byte more fails the load.
        if (m_Bytes.size() + length > WebView::kMaxDocumentBytes)
        {
            connection.Cancel();
            m_Bytes = {};
            Error error{kURLErrorDomain, kURLErrorDataLengthExceedsMaximum, "The page is larger than a web view keeps."};
            m_View.Fail(error);  // destroys this loader
            return;
        }
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
    }
    void DidFinishLoading(URLConnection&) override
    {
        std::string contentType;
        // The loop does not stop at a match, so the last Content-Type field wins. With none, the
        // empty string lets ReadWebDocument judge by the bytes.
        for (const auto& field : m_Response.allHeaderFields)
            if (EqualsIgnoringCase(field.first, "Content-Type"))
                contentType = field.second;
        // A response without a URL falls back on the one requested, so the document still has an
        // address for later same-document checks.
        const std::string url = m_Response.url.empty() ? m_View.m_Request.url : m_Response.url;
        m_View.Finish(ReadWebDocument(std::move(m_Bytes), contentType, url));  // destroys this loader
    }
    // Fail destroys this loader and the partial bytes with it, so no member may be touched after
    // the call.
    void DidFailWithError(URLConnection&, const Error& error) override { m_View.Fail(error); }

private:
    // Both strings must end together: "Content-Typ" runs out while b still has a character, so it
    // does not match. The casts matter because std::tolower is undefined for negative char values.
    static bool EqualsIgnoringCase(const std::string& a, const char* b)
    {
        size_t i = 0;
        for (; i < a.size() && b[i] != '\0'; ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return i == a.size() && b[i] == '\0';
    }

    WebView& m_View;
    std::shared_ptr<URLConnection> m_Connection;
    URLResponse m_Response;
    std::vector<uint8_t> m_Bytes;
};

namespace
{
// Never destroyed: views torn down by the process's exit handlers still record (a keyboard leaving posts its last
// frame change to a portal that sends a message), after this file's statics would have gone.
std::mutex& s_TranscriptMutex = *new std::mutex;
// Read and written only under s_TranscriptMutex, as are the entries.
bool s_TranscriptRecording = false;
std::vector<WebTranscriptEntry>& s_TranscriptEntries = *new std::vector<WebTranscriptEntry>;
// Incremented before use, so the first view gets number 1; numbers are not handed out again when
// views go.
std::atomic<int32_t> s_ViewCount{0};

// Without a '#', find gives npos and substr returns the whole URL.
std::string WebWithoutFragment(const std::string& url)
{
    return url.substr(0, url.find('#'));
}
}

void WebTranscript::SetRecording(bool recording)
{
    std::lock_guard<std::mutex> lock(s_TranscriptMutex);
    s_TranscriptRecording = recording;
}

bool WebTranscript::Recording()
{
    std::lock_guard<std::mutex> lock(s_TranscriptMutex);
    return s_TranscriptRecording;
}

// Returns a copy made under the lock, so the caller can walk it while views go on recording.
std::vector<WebTranscriptEntry> WebTranscript::Entries()
{
    std::lock_guard<std::mutex> lock(s_TranscriptMutex);
    return s_TranscriptEntries;
}

void WebTranscript::Clear()
{
    std::lock_guard<std::mutex> lock(s_TranscriptMutex);
    s_TranscriptEntries.clear();
}

// The flag and the size are tested under the same lock as the append. A line that arrives while
// recording is off, or once the list is full, is dropped here, though the view may still keep its
// own copy.
void WebTranscript::Add(const WebTranscriptEntry& entry)
{
    std::lock_guard<std::mutex> lock(s_TranscriptMutex);
    if (s_TranscriptRecording && s_TranscriptEntries.size() < WebView::kMaxTranscriptEntries)
        s_TranscriptEntries.push_back(entry);
}

std::string WebTranscript::ToJSON(const std::vector<WebTranscriptEntry>& entries)
{
    // The ordered variant keeps keys in the order they are set, so each line reads view, kind,
    // text and then the fields of its kind.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const WebTranscriptEntry& entry : entries)
    {
        nlohmann::ordered_json line;
        line["view"] = entry.view;
        line["kind"] = entry.kind;
        line["text"] = entry.text;
        if (entry.kind == "decision" || entry.kind == "load")
        {
            nlohmann::ordered_json fields = nlohmann::ordered_json::object();
            for (const auto& field : entry.headerFields)
                fields[field.first] = field.second;
            line["headers"] = std::move(fields);
        }
        if (entry.kind == "decision")
        {
            line["type"] = entry.number;
            line["allowed"] = entry.allowed;
        }
        else if (entry.kind == "fail")
        {
            line["code"] = entry.number;
        }
        else if (entry.kind == "html")
        {
            line["bytes"] = entry.number;
        }
        array.push_back(std::move(line));
    }
    // Bytes that are no UTF-8 (a page's own text) are written as U+FFFD rather than failing the whole transcript.
    return array.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

WebView::WebView(const Rect& frame)
    : View(frame), m_Self(std::make_shared<WebView*>(this)), m_Page(std::make_shared<WebView*>(this)),
      m_Number(++s_ViewCount)
{
}

WebView::~WebView()
{
    *m_Self = nullptr;
    *m_Page = nullptr;
}

// Stamps the view's number, then gives the shared transcript a copy before moving the entry into
// the view's own list. The own list fills whether or not shared recording is on.
void WebView::Record(WebTranscriptEntry entry)
{
    entry.view = m_Number;
    WebTranscript::Add(entry);
    if (m_Transcript.size() < kMaxTranscriptEntries)
        m_Transcript.push_back(std::move(entry));
}

// With no delegate everything is allowed. The line is recorded after the delegate answers, so
// whatever the delegate makes the view record while deciding stands before it. Refusals are
// recorded too.
bool WebView::Decide(const URLRequest& request, WebViewNavigationType type)
{
    const bool allowed = m_Delegate == nullptr || m_Delegate->ShouldStartLoadWithRequest(*this, request, type);
    WebTranscriptEntry entry;
    entry.kind = "decision";
    entry.text = request.url;
    entry.number = static_cast<int64_t>(type);
    entry.allowed = allowed;
    entry.headerFields = request.headerFields;
    Record(std::move(entry));
    return allowed;
}

// A refused request returns before StartLoad, so a load already in flight carries on and m_Request
// is unchanged.
void WebView::LoadRequest(const URLRequest& request)
{
    if (!Decide(request, WebViewNavigationType::Other))
        return;
    StartLoad(request);
}

// The "navigate" line is written before the delegate is asked, so a page's attempt shows even when
// refused. An allowed one gives "navigate", "decision", "load" in that order.
void WebView::Navigate(const std::string& url, WebViewNavigationType type)
{
    WebTranscriptEntry entry;
    entry.kind = "navigate";
    entry.text = url;
    Record(std::move(entry));
    URLRequest request;
    request.url = url;
    if (!Decide(request, type))
        return;
    StartLoad(request);
}

void WebView::StartLoad(const URLRequest& request)
{
    // Must come before the new token is captured or the new loader made, since it drops both kinds
    // of pending work.
    StopLoading();
    m_Request = request;
    WebTranscriptEntry entry;
    entry.kind = "load";
    entry.text = request.url;
    entry.headerFields = request.headerFields;
    Record(std::move(entry));
    // With "/p#a" loaded, "/p#b" only moves the URL. "/p" has no fragment and is fetched, and so
    // is "/p#a" again, because an equal URL counts as a reload.
    const bool sameDocument = !m_Document.url.empty() && request.url != m_Document.url &&
                              request.url.find('#') != std::string::npos &&
                              WebWithoutFragment(request.url) == WebWithoutFragment(m_Document.url);
    if (sameDocument)
    {
        // A page application's route change: the document stays, only its URL moves.
        m_PendingTurn = true;
        std::weak_ptr<WebView*> self = m_Self;
        // The start and finish calls both happen in the later turn, unlike a fetch, whose start is
        // told before StartLoad returns. The page's bytes, title and steps stay as they are, so
        // RunPageScript is not run again.
        RunLoop::Main().PerformNextTurn([self, url = request.url] {
            auto view = self.lock();
            if (!view || !*view)
                return;
            WebView& webView = **view;
            // Cleared before the delegate is called, so a load begun inside a callback sets its
            // own pending state and this turn does not wipe it.
            webView.m_PendingTurn = false;
            webView.m_Document.url = url;
            if (webView.m_Delegate != nullptr)
                webView.m_Delegate->WebViewDidStartLoad(webView);
            WebTranscriptEntry finished;
            finished.kind = "finish";
            finished.text = url;
            webView.Record(std::move(finished));
            if (webView.m_Delegate != nullptr)
                webView.m_Delegate->WebViewDidFinishLoad(webView);
        });
        return;
    }
    // The loader is stored before it starts, so a callback that reaches Finish or Fail finds it in
    // m_Loader and can destroy it.
    m_Loader = std::make_unique<Loader>(*this);
    m_Loader->Start(request);
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(*this);
}

// The delegate is asked before anything is stopped: a refusal leaves the current load, request and
// document untouched. On true, m_Request holds the base URL for the caller to build its document
// from.
bool WebView::BeginStringLoad(const std::string& baseURL, size_t sizeBytes)
{
    URLRequest base;
    base.url = baseURL;
    if (!Decide(base, WebViewNavigationType::Other))
        return false;
    StopLoading();
    m_Request = base;
    WebTranscriptEntry entry;
    entry.kind = "html";
    entry.text = base.url;
    entry.number = static_cast<int64_t>(sizeBytes);
    Record(std::move(entry));
    return true;
}

void WebView::LoadHTMLString(const std::string& html, const std::string& baseURL)
{
    if (!BeginStringLoad(baseURL.empty() ? "about:blank" : baseURL, html.size()))
        return;
    std::weak_ptr<WebView*> self = m_Self;
    // The document is built now from a copy of the text, so the caller's string need not last
    // until the later turn. The charset is fixed to UTF-8, whatever the markup names.
    WebDocument document = ReadWebDocument(std::vector<uint8_t>(html.begin(), html.end()), "text/html; charset=utf-8",
                                           m_Request.url);
    m_PendingTurn = true;
    // The lambda is mutable so that it can move the document out. The token was taken after
    // BeginStringLoad's stop, so only a later stop or load can drop this one.
    RunLoop::Main().PerformNextTurn([self, document = std::move(document)]() mutable {
        if (auto view = self.lock(); view && *view)
            (*view)->Finish(std::move(document));
    });
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(*this);
}

// Destroying the loader cancels its connection. The delegate is not told and nothing is recorded.
// The current document and its steps stay alive, because m_Page is left alone.
void WebView::StopLoading()
{
    m_Loader.reset();
    if (m_PendingTurn)
    {
        // A new token: the string load or move queued before is dropped with the old one.
        *m_Self = nullptr;
        // Letting go of the old token would not be enough if a running callback still holds it
        // locked, so it is nulled first and then replaced.
        m_Self = std::make_shared<WebView*>(this);
        m_PendingTurn = false;
    }
}

// Works without a later turn: the delegate is asked, but hears no start or finish, and the
// transcript gets "decision" and "html" lines without a "finish". If the delegate refuses, the old
// page and its steps remain.
void WebView::LoadEmptyPage()
{
    if (!BeginStringLoad("about:blank", 0))
        return;
    *m_Page = nullptr;
    m_Page = std::make_shared<WebView*>(this);
    m_OnSteps.clear();
    m_Document = ReadWebDocument({}, "text/html; charset=utf-8", m_Request.url);
}

bool WebView::IsLoading() const
{
    // A pending turn counts because string loads and same-document moves have no loader.
    return m_PendingTurn || (m_Loader != nullptr && m_Loader->Running());
}

std::string WebView::EvaluateJavaScript(const std::string& script)
{
    WebTranscriptEntry entry;
    entry.kind = "evaluate";
    entry.text = script;
    Record(std::move(entry));
    // Bound to the page and not to m_Self, so StopLoading does not drop these answers but the
    // arrival of a new document does.
    std::weak_ptr<WebView*> page = m_Page;
    // The match is a plain, case-sensitive substring: a step with text "ready" answers
    // "send('ready')". Each matching step queues its own navigation, in page order. Queuing also
    // keeps Navigate from changing m_OnSteps while this loop walks it.
    for (const WebPageStep& step : m_OnSteps)
        if (script.find(step.text) != std::string::npos)
            RunLoop::Main().PerformNextTurn([page, url = step.url] {
                if (auto view = page.lock(); view && *view)
                    (*view)->Navigate(url);
            });
    return {};
}

// Called by Finish once m_Document is in place. Timed steps are scheduled at once, so their delays
// count from this point, while "on" steps wait in m_OnSteps for EvaluateJavaScript. Types other
// than "text/html" get no steps, yet still lose the old page's.
void WebView::RunPageScript()
{
    // A new document: the old one's steps are dropped.
    *m_Page = nullptr;
    m_Page = std::make_shared<WebView*>(this);
    m_OnSteps.clear();
    if (m_Document.mimeType != "text/html")
        return;
    WebPageScript script = ReadWebPageScript(m_Document.bytes.data(), m_Document.bytes.size());
    for (const std::string& line : script.badLines)
    {
        PlatformLog("WebView: ignored page-script line \"%s\"", line.c_str());
        WebTranscriptEntry entry;
        entry.kind = "bad-line";
        entry.text = line;
        Record(std::move(entry));
    }
    // With 130 bad lines, the first 100 are logged and recorded one by one and this reports the
    // other 30.
    if (script.badLineCount > script.badLines.size())
        PlatformLog("WebView: ignored %zu more page-script lines", script.badLineCount - script.badLines.size());
    std::weak_ptr<WebView*> page = m_Page;
    for (WebPageStep& step : script.steps)
    {
        if (step.kind == WebPageStep::Kind::On)
        {
            m_OnSteps.push_back(std::move(step));
            continue;
        }
        // Nothing unschedules a timed step. When its page has been replaced or the view is gone,
        // the token no longer leads to a view and the call does nothing.
        RunLoop::Main().PerformAfterDelay(step.seconds, [page, url = step.url] {
            if (auto view = page.lock(); view && *view)
                (*view)->Navigate(url);
        });
    }
}

// The common end of fetches and string loads. The document comes by value because the loader that
// produced it is destroyed on the first line.
void WebView::Finish(WebDocument document)
{
    m_Loader.reset();
    m_PendingTurn = false;
    m_Document = std::move(document);
    PlatformLog("WebView: loaded %s (%zu bytes, title \"%s\")", m_Document.url.c_str(), m_Document.bytes.size(),
                m_Document.title.c_str());
    WebTranscriptEntry entry;
    entry.kind = "finish";
    entry.text = m_Document.url;
    Record(std::move(entry));
    // Runs before the delegate hears of the finish, so a script the delegate evaluates in that
    // callback already meets the new page's "on" steps.
    RunPageScript();
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidFinishLoad(*this);
}

// The previous document and its page steps stay in force; only the loading state ends. The URL
// logged and recorded is the requested one, not one reached by redirects.
void WebView::Fail(const Error& error)
{
    m_Loader.reset();
    m_PendingTurn = false;
    PlatformLog("WebView: failed %s (%s)", m_Request.url.c_str(), error.localizedDescription.value_or("").c_str());
    WebTranscriptEntry entry;
    entry.kind = "fail";
    entry.text = m_Request.url;
    entry.number = error.code;
    Record(std::move(entry));
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidFailLoadWithError(*this, error);
}
}
