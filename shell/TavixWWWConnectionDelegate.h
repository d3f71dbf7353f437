// TavixWWWConnectionDelegate: one engine web request's connection: it collects the response's status, header
// fields and body, answers challenges and reports to the engine's request (iPhoneWWW). The class is chosen by
// name, so a build may name a subclass (TavixWWWConnectionDelegateSelfSignedCert is one).
#pragma once

#include "kits/ios/URL.h"
#include "kits/ios/URLConnection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class iPhoneWWW;

inline constexpr const char* kTavixWWWConnectionDelegateClass = "TavixWWWConnectionDelegate";
inline constexpr const char* kTavixWWWConnectionSelfSignedCertDelegateClass = "TavixWWWConnectionSelfSignedCertDelegate";
inline constexpr const char* kTavixWWWRequestDefaultProviderClass = "TavixWWWRequestDefaultProvider";

// The class names the connections are made with; read at every request (the provider's only at the first).
struct ShellHttpClassNames
{
    std::string delegateClassName = kTavixWWWConnectionDelegateClass;
    std::string requestProviderClassName = kTavixWWWRequestDefaultProviderClass;
};
void SetShellHttpClassNames(const ShellHttpClassNames& names);
const ShellHttpClassNames& GetShellHttpClassNames();

class TavixWWWConnectionDelegate : public ioskit::URLConnectionDelegate
{
public:
    ~TavixWWWConnectionDelegate() override;

    // A new delegate of the class DelegateClassNameSetting names (which must be this class or one below it).
    static TavixWWWConnectionDelegate* newDelegateWithCStringURL(const char* url, iPhoneWWW* udata);
    static TavixWWWConnectionDelegate* newDelegateWithURL(const std::optional<ioskit::URL>& url, iPhoneWWW* udata);
    // A new request from the provider class RequestProviderClassNameSetting names.
    static std::unique_ptr<ioskit::URLRequest> newRequestForHTTPMethod(const std::string& method,
                                                                       const std::optional<ioskit::URL>& url,
                                                                       const ioskit::HeaderFields& headers);

    void initWithURL(const std::optional<ioskit::URL>& url, iPhoneWWW* udata);
    // Keeps the URL's user name and password in user and password; answers the URL without them.
    ioskit::URL extractUserPassFromUrl(const ioskit::URL& url);
    // Drops the URL and header text, cancels and drops the connection, drops the data.
    void cleanup();

    const std::optional<ioskit::URL>& url() const { return m_Url; }
    void setUrl(const std::optional<ioskit::URL>& url) { m_Url = url; }
    const std::optional<std::string>& user() const { return m_User; }
    void setUser(const std::optional<std::string>& user) { m_User = user; }
    const std::optional<std::string>& password() const { return m_Password; }
    void setPassword(const std::optional<std::string>& password) { m_Password = password; }
    // Null before the first data arrival.
    const std::vector<uint8_t>* data() const { return m_Data.get(); }
    const std::shared_ptr<ioskit::URLConnection>& connection() const { return m_Connection; }
    void setConnection(const std::shared_ptr<ioskit::URLConnection>& connection) { m_Connection = connection; }
    iPhoneWWW* udata() const { return m_Udata; }
    void setUdata(iPhoneWWW* udata) { m_Udata = udata; }
    bool shouldAbort() const { return m_ShouldAbort; }
    void setShouldAbort(bool shouldAbort) { m_ShouldAbort = shouldAbort; }

    // The connection's messages.
    void DidReceiveResponse(ioskit::URLConnection& connection, const ioskit::URLResponse& response) override;
    void DidReceiveData(ioskit::URLConnection& connection, const uint8_t* bytes, size_t length) override;
    void DidSendBodyData(ioskit::URLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                         int64_t totalBytesExpectedToWrite) override;
    void DidFinishLoading(ioskit::URLConnection& connection) override;
    void DidFailWithError(ioskit::URLConnection& connection, const ioskit::Error& error) override;
    void WillSendRequestForAuthenticationChallenge(ioskit::URLConnection& connection,
                                                   ioskit::URLAuthenticationChallenge& challenge) override;

    // The optional hook of subclasses, asked first about every challenge; success ends the handling.
    virtual bool implementsHandleAuthenticationChallenge() const { return false; }
    virtual void handleAuthenticationChallenge(ioskit::URLConnection& connection,
                                               ioskit::URLAuthenticationChallenge& challenge, bool& success)
    {
        (void)connection, (void)challenge, (void)success;
    }

protected:
    TavixWWWConnectionDelegate() = default;
    friend void RegisterShellHttpClasses();

    std::optional<ioskit::URL> m_Url;         // without user name and password
    std::optional<std::string> m_User;
    std::optional<std::string> m_Password;
    std::unique_ptr<std::vector<uint8_t>> m_Data;
    std::shared_ptr<ioskit::URLConnection> m_Connection;
    iPhoneWWW* m_Udata = nullptr;             // not owned: the request owns this delegate
    bool m_ShouldAbort = false;
    std::string _responseHeader;
    int32_t _status = 200;
    int64_t _estimatedLength = 0;             // 0: not given
    int32_t _retryCount = 0;                  // password challenges so far
};

// Accepts a server's chain only when the standard evaluation does, answering with a credential for it.
class TavixWWWConnectionSelfSignedCertDelegate : public TavixWWWConnectionDelegate
{
public:
    bool canAuthenticateAgainstProtectionSpace(ioskit::URLConnection& connection,
                                               const ioskit::ProtectionSpace& space);
    bool implementsHandleAuthenticationChallenge() const override { return true; }
    void handleAuthenticationChallenge(ioskit::URLConnection& connection, ioskit::URLAuthenticationChallenge& challenge,
                                       bool& success) override;

protected:
    TavixWWWConnectionSelfSignedCertDelegate() = default;
    friend void RegisterShellHttpClasses();
};
