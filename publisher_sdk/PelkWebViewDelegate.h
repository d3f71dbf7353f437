// PelkWebViewDelegate: the portal web view's navigation delegate. It decides each navigation (a bridge message, a
// link that leaves the app, a page the SDK fetches itself, a move inside the panel), fetches new pages through a
// URL connection with the SDK's API cookie and shows the body with the final URL as its base, and runs the reload
// cycle (the local blank page, then the panel's home URL) and the offline page. PelkCacheWarmerDelegate serves the
// throw-away view that pre-loads the panel into the HTTP cache when the persistent web view is off.
#pragma once

#include "kits/ios/URLConnection.h"
#include "kits/ios/WebView.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pelk
{
class PelkWebView;

class PelkWebViewDelegate : public ioskit::WebViewDelegate, public ioskit::URLConnectionDelegate
{
public:
    PelkWebViewDelegate();
    ~PelkWebViewDelegate() override;

    // With a view held: stops its loading and drops it, whatever is passed. Else holds the view given.
    void setWebView(const std::shared_ptr<PelkWebView>& view);
    std::shared_ptr<PelkWebView> webView() const;

    bool forceReload() const { return m_ForceReload; }
    const std::optional<std::string>& urlReqAuth() const { return m_UrlReqAuth; }
    const std::optional<ioskit::URLRequest>& lastLoadedRequest() const { return m_LastLoadedRequest; }
    const std::string& blankURL() const { return m_BlankURL; }

    static bool isPelkPanelRequest(const ioskit::URLRequest& request);
    static bool shouldOpenExternally(const std::string& url);
    void reloadPanel(bool allowCache);
    void loadPelladromeHome();
    void loadOfflinePage();
    void toggleMenu();

    bool ShouldStartLoadWithRequest(ioskit::WebView& webView, const ioskit::URLRequest& request,
                                    ioskit::WebViewNavigationType type) override;
    void WebViewDidStartLoad(ioskit::WebView& webView) override;
    void WebViewDidFinishLoad(ioskit::WebView& webView) override;
    void WebViewDidFailLoadWithError(ioskit::WebView& webView, const ioskit::Error& error) override;

    void DidReceiveResponse(ioskit::URLConnection& connection, const ioskit::URLResponse& response) override;
    void WillSendRequest(ioskit::URLConnection& connection, const ioskit::URLRequest& request,
                         const ioskit::URLResponse* redirectResponse) override;
    void DidReceiveData(ioskit::URLConnection& connection, const uint8_t* bytes, size_t length) override;
    void DidFinishLoading(ioskit::URLConnection& connection) override;
    void DidFailWithError(ioskit::URLConnection& connection, const ioskit::Error& error) override;

    // A page's absolute text with its percent escapes decoded as UTF-8; none when an escape is bad or the bytes
    // are no UTF-8.
    static std::optional<std::string> decodedText(const std::string& url);
    // Name (lower-cased) and value of a bridge message, when the text carries the marker.
    static bool splitBridgeMessage(const std::string& text, std::string& outName, std::string& outValue);
    // The bridge acts only for a page whose document is the panel or a page of the SDK bundle.
    static bool isBridgeDocument(const std::string& documentURL);

    // The connection's body is bounded as a web view's page is.
    static constexpr size_t kMaxPageBytes = ioskit::WebView::kMaxDocumentBytes;

protected:
    // Main thread; the blank page's finish goes on to the home load.
    void handleBlankPageFinished();
    // Main thread: the fetch for the decision; a running one is cancelled first. (The host's URL loading holds a
    // virtual clock while it runs, so the page arrives at the same moment on every run.)
    void startConnection(const ioskit::URLRequest& request);
    // On the main thread, with the view held and under its lock; nothing when the delegate or the view is gone.
    void onMainWithView(std::function<void(PelkWebViewDelegate&, PelkWebView&)> task);
    void dropConnection();

    mutable std::mutex m_Mutex;
    std::shared_ptr<PelkWebView> m_WebView;
    bool m_ForceReload = true;
    std::optional<std::vector<uint8_t>> m_WebData;
    std::optional<std::string> m_UrlReqAuth;
    std::optional<ioskit::URLRequest> m_LastLoadedRequest;
    std::string m_BlankURL;
    std::shared_ptr<ioskit::URLConnection> m_Connection;
    // Tasks of later turns reach the delegate through this; a delegate gone by then is not reached.
    std::shared_ptr<PelkWebViewDelegate*> m_Self;
};

class PelkCacheWarmerDelegate : public PelkWebViewDelegate
{
public:
    bool ShouldStartLoadWithRequest(ioskit::WebView& webView, const ioskit::URLRequest& request,
                                    ioskit::WebViewNavigationType type) override;
    void WebViewDidStartLoad(ioskit::WebView& webView) override;
    void WebViewDidFinishLoad(ioskit::WebView& webView) override;
    void WebViewDidFailLoadWithError(ioskit::WebView& webView, const ioskit::Error& error) override;
};
}
