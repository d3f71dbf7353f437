// WebView: loads over URLConnection, keeps the response as the document, logs each load.
#include "kits/ios/WebView.h"

#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"

#include <cctype>
#include <utility>

namespace ioskit
{
// One load of a request: the bytes of the final response. While it lasts, a virtual clock waits for it, so a page
// arrives at the same moment however long the transfer takes.
class WebView::Loader : public URLConnectionDelegate
{
public:
    explicit Loader(WebView& view) : m_View(view) { RunLoop::Main().BeginBackgroundWork(); }
    ~Loader() override
    {
        if (m_Connection != nullptr)
            m_Connection->Cancel();
        RunLoop::Main().EndBackgroundWork();
    }

    void Start(const URLRequest& request) { m_Connection = URLConnection::WithRequest(request, this); }
    bool Running() const { return m_Connection != nullptr && m_Connection->IsRunning(); }

    void DidReceiveResponse(URLConnection&, const URLResponse& response) override
    {
        m_Response = response;
        m_Bytes.clear();
    }
    void DidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length) override
    {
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
        for (const auto& field : m_Response.allHeaderFields)
            if (EqualsIgnoringCase(field.first, "Content-Type"))
                contentType = field.second;
        const std::string url = m_Response.url.empty() ? m_View.m_Request.url : m_Response.url;
        m_View.Finish(ReadWebDocument(std::move(m_Bytes), contentType, url));  // destroys this loader
    }
    void DidFailWithError(URLConnection&, const Error& error) override { m_View.Fail(error); }

private:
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

WebView::WebView(const Rect& frame) : View(frame), m_Self(std::make_shared<WebView*>(this)) {}

WebView::~WebView()
{
    *m_Self = nullptr;
}

void WebView::LoadRequest(const URLRequest& request)
{
    StopLoading();
    m_Request = request;
    m_Loader = std::make_unique<Loader>(*this);
    m_Loader->Start(request);
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(*this);
}

void WebView::LoadHTMLString(const std::string& html, const std::string& baseURL)
{
    StopLoading();
    // A new token: a string load queued before is dropped with the old one.
    *m_Self = nullptr;
    m_Self = std::make_shared<WebView*>(this);
    std::weak_ptr<WebView*> self = m_Self;
    WebDocument document = ReadWebDocument(std::vector<uint8_t>(html.begin(), html.end()), "text/html; charset=utf-8",
                                           baseURL.empty() ? "about:blank" : baseURL);
    RunLoop::Main().PerformNextTurn([self, document = std::move(document)]() mutable {
        if (auto view = self.lock(); view && *view)
            (*view)->Finish(std::move(document));
    });
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(*this);
}

void WebView::StopLoading()
{
    m_Loader.reset();
}

bool WebView::IsLoading() const
{
    return m_Loader != nullptr && m_Loader->Running();
}

void WebView::Finish(WebDocument document)
{
    m_Loader.reset();
    m_Document = std::move(document);
    PlatformLog("WebView: loaded %s (%zu bytes, title \"%s\")", m_Document.url.c_str(), m_Document.bytes.size(),
                m_Document.title.c_str());
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidFinishLoad(*this);
}

void WebView::Fail(const Error& error)
{
    m_Loader.reset();
    PlatformLog("WebView: failed %s (%s)", m_Request.url.c_str(), error.localizedDescription.value_or("").c_str());
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidFailLoadWithError(*this, error);
}
}
