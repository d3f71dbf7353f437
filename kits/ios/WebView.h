// WebView: a view that loads pages through the host's URL loading and keeps the final response as its document.
//
// There is no HTML engine here: a page is neither laid out nor drawn. A shown page is the view's background,
// and what it loaded is its document (bytes, type, text encoding, final URL, title). Each load that finishes is
// logged with its URL, size and title. The delegate hears of start, finish and failure on the main thread, and is
// asked first about every load and every navigation a page makes (a string load asks about its base URL).
//
// A page is scriptable only as far as its page script goes (WebPageScript.h): its timed and answering navigations.
// Evaluating a script records its text and answers the empty text. A load whose URL differs from the document's
// only in its fragment is a same-document move: started and finished in a later turn, without a fetch. The view
// keeps a transcript of its loads, decisions and evaluated scripts; the process-wide one gathers every view's.
#pragma once

#include "kits/ios/PlatformRecords.h"
#include "kits/ios/URLLoading.h"
#include "kits/ios/View.h"
#include "kits/ios/WebDocument.h"
#include "kits/ios/WebPageScript.h"

#include <memory>
#include <string>
#include <vector>

namespace ioskit
{
class URLConnection;
class WebView;

// The platform's kinds of navigation.
enum class WebViewNavigationType : int
{
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    // False refuses the load or navigation: nothing of it happens.
    virtual bool ShouldStartLoadWithRequest(WebView& webView, const URLRequest& request, WebViewNavigationType type)
    {
        (void)webView, (void)request, (void)type;
        return true;
    }
    virtual void WebViewDidStartLoad(WebView& webView) { (void)webView; }
    virtual void WebViewDidFinishLoad(WebView& webView) { (void)webView; }
    virtual void WebViewDidFailLoadWithError(WebView& webView, const Error& error) { (void)webView, (void)error; }
};

// One line of a transcript: what the view did, with the URL or script it concerned.
struct WebTranscriptEntry
{
    int32_t view = 0;     // the view's number, from 1 in order of making
    std::string kind;     // "load", "html", "decision", "evaluate", "finish", "fail", "navigate", "bad-line"
    std::string text;     // the URL, the base URL, or the script's or line's text
    int64_t number = 0;   // "decision": the navigation type; "fail": the error code; "html": the bytes
    bool allowed = false; // "decision"
    HeaderFields headerFields;  // "decision", "load": the request's own fields
};

// Every view's transcript lines in order; only while recording is on (off at start).
class WebTranscript
{
public:
    static void SetRecording(bool recording);
    static bool Recording();
    static std::vector<WebTranscriptEntry> Entries();
    static void Clear();
    // The lines as a JSON array of objects.
    static std::string ToJSON(const std::vector<WebTranscriptEntry>& entries);
    static void Add(const WebTranscriptEntry& entry);
};

// The code and text of a page too large to keep.
constexpr int64_t kURLErrorDataLengthExceedsMaximum = -1103;

class WebView : public View
{
public:
    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    // Borrowed; null: none.
    WebViewDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(WebViewDelegate* delegate) { m_Delegate = delegate; }
    bool ScalesPageToFit() const { return m_ScalesPageToFit; }
    void SetScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }

    // Stops a load in flight (its delegate hears nothing more of it) and starts this one: the start is told at
    // once, the finish or failure in a later turn. Any HTTP status is a page. On virtual time the clock holds while
    // the load is in flight.
    void LoadRequest(const URLRequest& request);
    // The string becomes the document ("text/html", "utf-8", the base URL or "about:blank") in a later turn.
    void LoadHTMLString(const std::string& html, const std::string& baseURL);
    void StopLoading();
    // The empty page ("about:blank", no bytes) becomes the document at once, ending the load in flight and the old
    // page's steps: what a view loads as it is released, when nothing may wait for a later turn.
    void LoadEmptyPage();
    // A fetch, a string load or a same-document move is under way.
    bool IsLoading() const;

    // What a page's navigation does: asks the delegate, then loads the URL when allowed.
    void Navigate(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
    // Records the script; the page's "on" steps whose text it contains navigate in a later turn. Answers "".
    std::string EvaluateJavaScript(const std::string& script);

    // This view's transcript (at most kMaxTranscriptEntries lines; later ones are counted, not kept).
    const std::vector<WebTranscriptEntry>& Transcript() const { return m_Transcript; }
    static constexpr size_t kMaxTranscriptEntries = 100000;
    int32_t Number() const { return m_Number; }

    // The last document loaded (empty before the first).
    const WebDocument& Document() const { return m_Document; }
    // The request of the last LoadRequest.
    const URLRequest& Request() const { return m_Request; }

    // Largest page kept; a larger one fails with kURLErrorDataLengthExceedsMaximum.
    static constexpr size_t kMaxDocumentBytes = size_t(64) << 20;

    class Loader;

private:
    friend class Loader;
    void Finish(WebDocument document);
    void Fail(const Error& error);
    void StartLoad(const URLRequest& request);
    bool Decide(const URLRequest& request, WebViewNavigationType type);
    // A string load's first steps: the delegate asked about the base, the load in flight stopped, the line kept.
    bool BeginStringLoad(const std::string& baseURL, size_t sizeBytes);
    void Record(WebTranscriptEntry entry);
    void RunPageScript();

    WebViewDelegate* m_Delegate = nullptr;
    bool m_ScalesPageToFit = false;
    URLRequest m_Request;
    WebDocument m_Document;
    std::unique_ptr<Loader> m_Loader;
    // Calls of later turns reach the view through this; a view gone by then is not reached. A stop or a new load
    // replaces it, dropping the string load or move queued before.
    std::shared_ptr<WebView*> m_Self;
    // The page's timed and answering steps reach the view through this; a new document replaces it.
    std::shared_ptr<WebView*> m_Page;
    std::vector<WebPageStep> m_OnSteps;
    bool m_PendingTurn = false;
    int32_t m_Number = 0;
    std::vector<WebTranscriptEntry> m_Transcript;
};
}
