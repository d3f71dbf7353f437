// WebView: a view that loads pages through the host's URL loading and keeps the final response as its document.
//
// There is no HTML engine here: a page is neither laid out nor drawn. A shown page is the view's background,
// and what it loaded is its document (bytes, type, text encoding, final URL, title). Each load that finishes is
// logged with its URL, size and title. The delegate hears of start, finish and failure on the main thread.
#pragma once

#include "kits/ios/PlatformRecords.h"
#include "kits/ios/URLLoading.h"
#include "kits/ios/View.h"
#include "kits/ios/WebDocument.h"

#include <memory>
#include <string>

namespace ioskit
{
class URLConnection;
class WebView;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void WebViewDidStartLoad(WebView& webView) { (void)webView; }
    virtual void WebViewDidFinishLoad(WebView& webView) { (void)webView; }
    virtual void WebViewDidFailLoadWithError(WebView& webView, const Error& error) { (void)webView, (void)error; }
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
    bool IsLoading() const;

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

    WebViewDelegate* m_Delegate = nullptr;
    bool m_ScalesPageToFit = false;
    URLRequest m_Request;
    WebDocument m_Document;
    std::unique_ptr<Loader> m_Loader;
    // Calls of later turns reach the view through this; a view gone by then is not reached.
    std::shared_ptr<WebView*> m_Self;
};
}
