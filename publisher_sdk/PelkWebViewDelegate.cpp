// PelkWebViewDelegate: the navigation decision, the connection fetch, the reload cycle and the offline page; the
// cache warmer's four callbacks.
#include "publisher_sdk/PelkWebViewDelegate.h"

#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkCookieManager.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkRequest.h"
#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkWebView.h"
#include "publisher_sdk/PelkWebViewManager.h"

#include "kits/ios/RunLoop.h"
#include "kits/ios/URL.h"
#include "kits/ios/URLOpener.h"

#include <algorithm>

namespace pelk
{
namespace
{
// A failure with this code does not bring up the offline page: the platform reports it when a load
// is stopped or replaced, not when the page could not be had.
constexpr int64_t kCancelledLoadCode = -999;

struct URLParts
{
    std::string scheme;  // lower case
    std::string host;    // lower case, with the port
    std::string path;    // without query and fragment
};

URLParts PartsOf(const std::string& url)
{
    URLParts parts;
    const size_t colon = url.find(':');
    if (colon == std::string::npos)
        return parts;
    parts.scheme = url.substr(0, colon);
    std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    size_t rest = colon + 1;
    // With nothing after the colon, rest equals the size, which compare accepts as a start
    // position, so "http:" falls through to an empty path.
    if (url.compare(rest, 2, "//") == 0)
    {
        const size_t start = rest + 2;
        size_t end = url.find_first_of("/?#", start);
        if (end == std::string::npos)
            end = url.size();
        parts.host = url.substr(start, end - start);
        std::transform(parts.host.begin(), parts.host.end(), parts.host.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        rest = end;
    }
    size_t pathEnd = url.find_first_of("?#", rest);
    if (pathEnd == std::string::npos)
        pathEnd = url.size();
    parts.path = url.substr(rest, pathEnd - rest);
    return parts;
}

// Expects the lower-case host of PartsOf and ignores its port. A bracketed IPv6 address is cut
// after its bracket because it holds colons itself: "[::1]:8080" becomes "[::1]". Without the
// closing bracket, npos + 1 wraps to 0 and the name is empty, so it is no loopback.
bool IsLoopbackHost(const std::string& host)
{
    const std::string name = host.rfind('[', 0) == 0 ? host.substr(0, host.find(']') + 1)
                                                     : host.substr(0, host.find(':'));
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

bool IsValidUTF8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length: 0xe2 >> 4 is 0xe, so three bytes. A
        // stray continuation byte or a lead from 0xf8 up gives 0 and is refused.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        uint32_t code = length == 1 ? c : length == 2 ? (c & 0x1f) : length == 3 ? (c & 0x0f) : (c & 0x07);
        for (size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Indexed by length, the smallest code that needs that many bytes. It refuses overlong
        // forms: 0xc0 0xaf decodes to 0x2f, below 0x80. The test after it also refuses surrogates
        // and codes past 0x10ffff.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}
}

// Undoes percent escapes in a single pass, so "%2541" becomes "%41" and not "A". A plus sign stays
// a plus. A cut-off escape, a digit that is not hexadecimal or a result that is not UTF-8 gives
// nullopt for the whole text.
std::optional<std::string> PelkWebViewDelegate::decodedText(const std::string& url)
{
    std::string text;
    text.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i)
    {
        if (url[i] != '%')
        {
            text.push_back(url[i]);
            continue;
        }
        if (i + 2 >= url.size())
            return std::nullopt;
        const int high = ioskit::HexDigit(url[i + 1]);
        const int low = ioskit::HexDigit(url[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the letter A. Adding 2 skips the digits, and the loop's own
        // increment moves past the escape.
        text.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (!IsValidUTF8(text))
        return std::nullopt;
    return text;
}

// The name is what precedes the first marker, in lower case; the value runs to the second marker
// or the end, and what follows a second marker is ignored. With M as the marker, "FooMBarMBaz"
// gives "foo" and "Bar". Without a marker the outputs stay untouched.
bool PelkWebViewDelegate::splitBridgeMessage(const std::string& text, std::string& outName, std::string& outValue)
{
    const std::string marker = kBridgeMarker;
    const size_t first = text.find(marker);
    if (first == std::string::npos)
        return false;
    outName = text.substr(0, first);
    std::transform(outName.begin(), outName.end(), outName.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t begin = first + marker.size();
    const size_t next = text.find(marker, begin);
    outValue = text.substr(begin, next == std::string::npos ? std::string::npos : next - begin);
    return true;
}

bool PelkWebViewDelegate::isBridgeDocument(const std::string& documentURL)
{
    const URLParts document = PartsOf(documentURL);
    if (document.scheme == "file")
    {
        // The added slash makes the match end at a directory boundary, so a sibling whose name
        // merely begins like the bundle's does not count.
        const std::string bundle = frameworkBundlePath() + "/";
        return document.path.rfind(bundle, 0) == 0 && document.path.find("/../") == std::string::npos;
    }
    // The scheme, the host with its port and the path must all equal the entry point's. Query and
    // fragment play no part, since PartsOf drops them.
    const URLParts entry = PartsOf(PelkUtils::pelkEntryPoint());
    if (document.scheme != entry.scheme || document.host != entry.host || document.path != entry.path)
        return false;
    // Matching the entry point is not enough: plain http counts only on a loopback host.
    return document.scheme == "https" || (document.scheme == "http" && IsLoopbackHost(document.host));
}

PelkWebViewDelegate::PelkWebViewDelegate() : m_Self(std::make_shared<PelkWebViewDelegate*>(this))
{
    // Stays empty when the blank page has no local URL; reloadPanel and WebViewDidFinishLoad both
    // test for that.
    m_BlankURL = PelkUtils::localURL(kBlankPageName, "").value_or(std::string());
}

// The shared slot is nulled first, so a task posted through onMainWithView finds no delegate to
// call.
PelkWebViewDelegate::~PelkWebViewDelegate()
{
    *m_Self = nullptr;
    // The connection was created with this object as its delegate, so it is cancelled before the
    // members go.
    dropConnection();
    // A view that outlives its delegate must not reach it.
    if (m_WebView && m_WebView->Delegate() == this)
        m_WebView->SetDelegate(nullptr);
}

// One connection at a time: the previous one is cancelled and its bytes discarded, so two pages
// cannot mix in m_WebData. The caller sets m_UrlReqAuth beforehand.
void PelkWebViewDelegate::startConnection(const ioskit::URLRequest& request)
{
    dropConnection();
    m_WebData.reset();
    m_Connection = ioskit::URLConnection::WithRequest(request, this);
}

// Does nothing without a connection. The received bytes and m_UrlReqAuth are left alone; callers
// clear the bytes themselves.
void PelkWebViewDelegate::dropConnection()
{
    if (m_Connection)
        m_Connection->Cancel();
    m_Connection.reset();
}

// Stores a view only when none is held. Otherwise the call stops, detaches and drops the held view
// with its connection, and ends there without taking the argument.
void PelkWebViewDelegate::setWebView(const std::shared_ptr<PelkWebView>& view)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_WebView)
    {
        PELK_DEBUG("WebView stopping load");
        m_WebView->StopLoading();
        if (m_WebView->Delegate() == this)
            m_WebView->SetDelegate(nullptr);
        m_WebView.reset();
        dropConnection();
        return;
    }
    m_WebView = view;
    if (m_WebView)
    {
        PELK_DEBUG("initWebView");
        m_WebView->SetDelegate(this);
    }
}

// Returns a shared copy made under the lock, so the view stays alive for the caller even if
// setWebView drops it meanwhile.
std::shared_ptr<PelkWebView> PelkWebViewDelegate::webView() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_WebView;
}

bool PelkWebViewDelegate::isPelkPanelRequest(const ioskit::URLRequest& request)
{
    const URLParts url = PartsOf(request.url);
    const URLParts entry = PartsOf(PelkUtils::pelkEntryPoint());
    return url.host == entry.host && url.path == entry.path && url.scheme == entry.scheme;
}

bool PelkWebViewDelegate::shouldOpenExternally(const std::string& url)
{
    return url.rfind(PelladromeAPI::pelkURL() + "/pages/", 0) == 0;
}

// A page takes two passes. The first refuses the navigation, remembers its URL and fetches it
// through a connection; DidFinishLoading then hands the HTML to the web view with that URL as
// base, and the second pass recognises it and answers true. External pages and bridge messages are
// sorted out before either.
bool PelkWebViewDelegate::ShouldStartLoadWithRequest(ioskit::WebView& webView, const ioskit::URLRequest& request,
                                                     ioskit::WebViewNavigationType type)
{
    const std::string& url = request.url;
    // A text whose escapes do not decode is looked at as it is, so a marker in it is still no page to fetch.
    const std::string decoded = decodedText(url).value_or(url);
    if (shouldOpenExternally(url))
    {
        PELK_DEBUG("Opening externally: %s", url.c_str());
        ioskit::OpenURLWithSystem(url);
        return false;
    }
    std::string name, value;
    if (splitBridgeMessage(decoded, name, value))
    {
        std::shared_ptr<PelkWebView> view = this->webView();
        // Only the panel or the SDK's own pages may speak for the app: another page could log an account in or
        // out for every app of the publisher, or receive the social token.
        if (!view || !isBridgeDocument(webView.Document().url))
        {
            PELK_WARN("Dropped the bridge message %s from a page that is not the panel", name.c_str());
            return false;
        }
        view->webviewMessage(name, value);
        return false;
    }
    PELK_DEBUG("shouldStartLoadWithRequest request: %s", url.c_str());
    // Refused before it could replace the URL remembered in m_UrlReqAuth.
    if (url == "about:blank")
        return false;
    std::shared_ptr<PelkWebView> view = this->webView();
    if (m_UrlReqAuth && *m_UrlReqAuth == url)
    {
        PELK_DEBUG("handling load of connection data");
        // Good for one load: a later navigation to the same URL is judged afresh.
        m_UrlReqAuth.reset();
        m_LastLoadedRequest = request;
        if (view)
        {
            view->setPanelLoading(false);
            if (!isPelkPanelRequest(request))
            {
                PELK_DEBUG("Loading non-panel request, clearing panelLoaded flag");
                view->setPanelLoaded(false);
            }
        }
        return true;
    }
    // A move from panel to panel, such as a changed query, is left to the web view without a
    // connection. The reload and offline paths clear m_LastLoadedRequest so that their next panel
    // load is fetched instead.
    if (isPelkPanelRequest(request) && m_LastLoadedRequest && isPelkPanelRequest(*m_LastLoadedRequest))
    {
        if (view)
        {
            view->setPanelLoading(false);
            if (std::shared_ptr<PelkWebViewHost> controller = view->viewController())
                controller->updateLoaderVisibility(false);
        }
        return true;
    }
    // Remembered before the connection starts, because a redirect may replace it in
    // WillSendRequest.
    m_UrlReqAuth = url;
    PelkCookieManager::setApiCookie();
    PELK_DEBUG("NSURLConnection starting request: %s, navigationType: %d %s", url.c_str(), static_cast<int>(type),
               request.httpMethod.c_str());
    if (view)
        if (std::shared_ptr<PelkWebViewHost> controller = view->viewController())
        {
            controller->updateMenuButtonVisibility(false);
            controller->updateChatTextFieldVisibility(false);
        }
    startConnection(request);
    return false;
}

void PelkWebViewDelegate::WebViewDidStartLoad(ioskit::WebView& webView)
{
    PELK_DEBUG("UIWebView started loading: %s", webView.Request().url.c_str());
}

void PelkWebViewDelegate::handleBlankPageFinished()
{
    PELK_DEBUG("Blank page finished loading, reloading panel");
    loadPelladromeHome();
}

void PelkWebViewDelegate::WebViewDidFinishLoad(ioskit::WebView& webView)
{
    std::shared_ptr<PelkWebView> view = this->webView();
    if (!view)
    {
        PELK_WARN("PelkWebView does not exist, bailing out from webViewDidFinishLoad");
        return;
    }
    if (!m_BlankURL.empty() && PartsOf(webView.Request().url).path == PartsOf(m_BlankURL).path)
    {
        handleBlankPageFinished();
        return;
    }
    PELK_DEBUG("UIWebView finished loading: %s", webView.Request().url.c_str());
    PelkCookieManager::copyCookiesToKeyStore();
    // Held through loadWakeURL; being recursive, the lock can be taken again on this thread.
    std::lock_guard<std::recursive_mutex> lock(view->lock());
    view->setPanelLoading(false);
    if (view->needsReload())
    {
        PELK_DEBUG("WebView needed reload, loading initial URL");
        view->loadWakeURL();
    }
}

void PelkWebViewDelegate::WebViewDidFailLoadWithError(ioskit::WebView&, const ioskit::Error& error)
{
    PELK_DEBUG("UIWebView load error: %s", error.localizedDescription.value_or(kNullText).c_str());
    if (error.code != kCancelledLoadCode)
        loadOfflinePage();
}

void PelkWebViewDelegate::DidReceiveResponse(ioskit::URLConnection& connection, const ioskit::URLResponse& response)
{
    PELK_DEBUG("received response via nsurlconnection (%d): %s %s", response.statusCode,
               connection.OriginalRequest().url.c_str(), response.url.c_str());
    // Starts over with an empty buffer, as the platform may report more than one response for a
    // connection, and earlier bytes then no longer count.
    m_WebData = std::vector<uint8_t>();
}

void PelkWebViewDelegate::WillSendRequest(ioskit::URLConnection&, const ioskit::URLRequest& request,
                                          const ioskit::URLResponse* redirectResponse)
{
    // The page a redirect ends on is shown with the target as its base, so only a navigation to exactly that URL
    // is the connection's data.
    if (redirectResponse != nullptr)
    {
        m_UrlReqAuth = request.url;
        PELK_DEBUG("willSendRequest: true %s", request.url.c_str());
    }
    else
        PELK_DEBUG("willSendRequest: false");
}

void PelkWebViewDelegate::DidReceiveData(ioskit::URLConnection& connection, const uint8_t* bytes, size_t length)
{
    PELK_DEBUG("received data");
    if (!m_WebData)
        m_WebData = std::vector<uint8_t>();
    // Checked before the insert, so the buffer never grows past the bound; a page of exactly
    // kMaxPageBytes still passes.
    if (m_WebData->size() + length > kMaxPageBytes)
    {
        // A page past the web view's bound is not shown: the offline page takes its place.
        const std::string url = connection.OriginalRequest().url;
        // The URL is copied beforehand because dropping our reference may destroy the connection
        // the parameter refers to.
        dropConnection();
        m_WebData.reset();
        PELK_WARN("CONNECTION: failed! Error - %s %s", "The page is larger than a web view keeps.", url.c_str());
        loadOfflinePage();
        return;
    }
    m_WebData->insert(m_WebData->end(), bytes, bytes + length);
}

void PelkWebViewDelegate::DidFinishLoading(ioskit::URLConnection&)
{
    PELK_DEBUG("connectionDidFinishLoading: %s", m_UrlReqAuth.value_or(kNullText).c_str());
    std::shared_ptr<PelkWebView> view = webView();
    // Data and connection are put away before the load, which leads back into
    // ShouldStartLoadWithRequest. m_UrlReqAuth stays set so that pass can recognise it.
    const std::vector<uint8_t> data = m_WebData.value_or(std::vector<uint8_t>());
    m_WebData.reset();
    dropConnection();
    if (view)
        view->LoadHTMLString(std::string(data.begin(), data.end()), m_UrlReqAuth.value_or(std::string()));
}

void PelkWebViewDelegate::DidFailWithError(ioskit::URLConnection& connection, const ioskit::Error& error)
{
    PELK_DEBUG("CONNECTION: failed! Error - %s %s", error.localizedDescription.value_or(kNullText).c_str(),
               connection.OriginalRequest().url.c_str());
    // A prefix test, since the offline page is loaded with a query. The fallback is a text no URL
    // begins with; an empty one would match every URL and suppress the offline page. Worked out
    // before the connection is dropped, as it reads from it.
    const bool errorPage = connection.OriginalRequest().url.rfind(
                               PelkUtils::localURL(kErrorPageName).value_or("\x01"), 0) == 0;
    dropConnection();
    m_WebData.reset();
    // The offline page itself failing would only fail again.
    if (!errorPage)
        loadOfflinePage();
}

// Runs the task on the main thread with the view's lock held, and silently skips it if the
// delegate or its view is gone by then.
void PelkWebViewDelegate::onMainWithView(std::function<void(PelkWebViewDelegate&, PelkWebView&)> task)
{
    std::weak_ptr<PelkWebViewDelegate*> weak = m_Self;
    PelkUtils::runOnMainThread([weak, task = std::move(task)] {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        std::shared_ptr<PelkWebView> view = (*self)->webView();
        if (!view)
            return;
        std::lock_guard<std::recursive_mutex> lock(view->lock());
        task(**self, *view);
    });
}

// Goes by way of the blank page: when that finishes, WebViewDidFinishLoad calls
// loadPelladromeHome. m_ForceReload carries the refusal of the cache across the two loads.
void PelkWebViewDelegate::reloadPanel(bool allowCache)
{
    onMainWithView([allowCache](PelkWebViewDelegate& delegate, PelkWebView& view) {
        delegate.m_LastLoadedRequest.reset();
        delegate.m_ForceReload = !allowCache;
        PELK_DEBUG("loading blank page %s", delegate.m_BlankURL.c_str());
        if (delegate.m_BlankURL.empty())
        {
            // A bundle without its blank page goes straight on to the panel.
            delegate.loadPelladromeHome();
            return;
        }
        ioskit::URLRequest request;
        request.url = delegate.m_BlankURL;
        view.loadRequest(request);
    });
}

void PelkWebViewDelegate::loadPelladromeHome()
{
    onMainWithView([](PelkWebViewDelegate& delegate, PelkWebView& view) {
        delegate.m_LastLoadedRequest.reset();
        const std::optional<std::string> url = view.homeUrl();
        if (!url)
        {
            PELK_DEBUG("homeUrl returned nil, not loading Pelladrome home");
            return;
        }
        ioskit::URLRequest request = PelkUtils::mutableHTTPRequest(*url, true);
        // Applies to one request, then clears. When there is no home URL the flag survives for the
        // next attempt.
        if (delegate.m_ForceReload)
        {
            request.SetValueForHTTPHeaderField("max-age=0", "Cache-Control");
            delegate.m_ForceReload = false;
        }
        view.setPanelLoading(true);
        view.loadRequest(request);
    });
}

void PelkWebViewDelegate::loadOfflinePage()
{
    // Makes a panel navigation from the offline page go through a connection again.
    m_LastLoadedRequest.reset();
    const std::optional<std::string> page = PelkUtils::localURL(kErrorPageName, "dest=" + PelkUtils::pelkEntryPoint());
    PELK_DEBUG("loading offline page %s", page.value_or(kNullText).c_str());
    std::shared_ptr<PelkWebView> view = webView();
    if (!view || !page)
        return;
    ioskit::URLRequest request;
    request.url = *page;
    view->loadRequest(request);
}

void PelkWebViewDelegate::toggleMenu()
{
    PELK_DEBUG("PelkWebViewDelegate - toggleMenu");
    if (std::shared_ptr<PelkWebView> view = webView())
        view->sendApiMessage("toggle_menu", PelkUtils::Json::object());
}

// Unlike the base class, lets the web view load pages itself, with no connection; only texts
// holding a bridge marker are refused.
bool PelkCacheWarmerDelegate::ShouldStartLoadWithRequest(ioskit::WebView&, const ioskit::URLRequest& request,
                                                         ioskit::WebViewNavigationType)
{
    const std::string decoded = decodedText(request.url).value_or(request.url);
    return decoded.find(kBridgeMarker) == std::string::npos;
}

void PelkCacheWarmerDelegate::WebViewDidStartLoad(ioskit::WebView&)
{
    PELK_DEBUG("CacheManager: Loading");
}

void PelkCacheWarmerDelegate::WebViewDidFinishLoad(ioskit::WebView& webView)
{
    // The blank page goes to the base class, which continues to the panel. Any other finished page
    // ends the warming.
    if (webView.Request().url == m_BlankURL)
    {
        PelkWebViewDelegate::WebViewDidFinishLoad(webView);
        return;
    }
    PELK_DEBUG("CacheManager: Finished Loading %s", webView.Request().url.c_str());
    PelkWebViewManager::destroyWebView();
}

// Every error ends the warming, a cancelled load included, and no offline page is shown.
void PelkCacheWarmerDelegate::WebViewDidFailLoadWithError(ioskit::WebView& webView, const ioskit::Error& error)
{
    PELK_DEBUG("CacheManager: Load Failed %s, error=%s", webView.Request().url.c_str(),
               error.localizedDescription.value_or(kNullText).c_str());
    PelkWebViewManager::destroyWebView();
}
}
