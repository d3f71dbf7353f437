// TavixWWWConnectionDelegate: one engine web request's connection, reporting to the engine's request.
#include "shell/TavixWWWConnectionDelegate.h"

#include "shell/TavixWWWRequestProvider.h"

#include "kits/ios/ClassLookup.h"
#include "network/iPhoneWWW.h"

#include <algorithm>
#include <mutex>

namespace
{
// Carries one web request's connection events to the engine's iPhoneWWW object. The classes are
// registered by name first; newDelegateWithURL then makes the delegate from the configured name,
// and newRequestForHTTPMethod gets the request from a provider shared by all connections. After
// that the response sets the status and expected length, data messages fill the buffer, and a
// finish or failure is passed on. The handlers use m_Udata without a null check, so it must be set
// before the connection delivers anything. The body buffer is shared with other threads and is
// filled under the request's lock.
constexpr int64_t kMaxInitialCapacity = 16 * 1024 * 1024;
ShellHttpClassNames s_ClassNames;
TavixWWWRequestProvider* s_Provider = nullptr;  // looked up at the first request, then kept

TavixWWWRequestProvider& RequestProvider()
{
    if (s_Provider != nullptr)
        return *s_Provider;
    // The built-in classes must be registered before the lookup, or even the default name would
    // not be found.
    RegisterShellHttpClasses();
    const std::string& name = s_ClassNames.requestProviderClassName;
    const ioskit::ClassEntry* entry = ioskit::ClassFromString(name);
    if (entry == nullptr || !ioskit::ClassConformsToProtocol(name, kTavixWWWRequestProviderProtocol))
        ioskit::RaiseAssertionFailure("You MUST implement TavixWWWRequestProvider protocol", "WWWConnection", 101);
    // make() returns a void pointer, and casting it back adjusts nothing, so a provider's factory
    // must convert to TavixWWWRequestProvider* before it erases the type.
    s_Provider = static_cast<TavixWWWRequestProvider*>(entry->make());
    return *s_Provider;
}
}

void SetShellHttpClassNames(const ShellHttpClassNames& names)
{
    s_ClassNames = names;
}

const ShellHttpClassNames& GetShellHttpClassNames()
{
    return s_ClassNames;
}

void RegisterShellHttpClasses()
{
    static std::once_flag registered;
    // Both the delegate and the provider lookup come through here; call_once keeps the
    // registration single even when they do so from different threads.
    std::call_once(registered, [] {
        ioskit::RegisterClass({kTavixWWWConnectionDelegateClass, "", {}, [] {
                                   return static_cast<void*>(new TavixWWWConnectionDelegate());
                               }});
        ioskit::RegisterClass({kTavixWWWConnectionSelfSignedCertDelegateClass, kTavixWWWConnectionDelegateClass, {}, [] {
                                   // Converted to the base pointer first, because
                                   // newDelegateWithURL casts the void pointer to the base class.
                                   TavixWWWConnectionDelegate* delegate = new TavixWWWConnectionSelfSignedCertDelegate();
                                   return static_cast<void*>(delegate);
                               }});
        ioskit::RegisterClass({kTavixWWWRequestDefaultProviderClass, "", {kTavixWWWRequestProviderProtocol}, [] {
                                   // Unlike the delegate factories, which allocate a new object
                                   // per call, this one hands out the same static object, so it
                                   // must not be deleted.
                                   static TavixWWWRequestDefaultProvider provider;
                                   TavixWWWRequestProvider* protocol = &provider;
                                   return static_cast<void*>(protocol);
                               }});
    });
}

TavixWWWConnectionDelegate::~TavixWWWConnectionDelegate()
{
    // The connection is held by a shared pointer and may outlive the delegate, so it is cancelled
    // rather than merely released.
    if (m_Connection)
        m_Connection->Cancel();
}

TavixWWWConnectionDelegate* TavixWWWConnectionDelegate::newDelegateWithCStringURL(const char* url, iPhoneWWW* udata)
{
    // A null text is replaced here, so no null pointer reaches WithString.
    return newDelegateWithURL(ioskit::URL::WithString(url != nullptr ? url : ""), udata);
}

TavixWWWConnectionDelegate* TavixWWWConnectionDelegate::newDelegateWithURL(const std::optional<ioskit::URL>& url,
                                                                         iPhoneWWW* udata)
{
    RegisterShellHttpClasses();
    const std::string& name = s_ClassNames.delegateClassName;
    const ioskit::ClassEntry* entry = ioskit::ClassFromString(name);
    // The subclass check is what makes the cast below valid for a class chosen by name.
    if (entry == nullptr || !ioskit::IsSubclassOfClass(name, kTavixWWWConnectionDelegateClass))
        ioskit::RaiseAssertionFailure("You MUST subclass TavixWWWConnectionDelegate", "WWWConnection", 85);
    auto* delegate = static_cast<TavixWWWConnectionDelegate*>(entry->make());
    // The factory takes no arguments, so the URL and the engine's request are set in this second
    // step, before the caller sees the delegate.
    delegate->initWithURL(url, udata);
    return delegate;
}

std::unique_ptr<ioskit::URLRequest> TavixWWWConnectionDelegate::newRequestForHTTPMethod(
    const std::string& method, const std::optional<ioskit::URL>& url, const ioskit::HeaderFields& headers)
{
    // A text that is no URL makes a request without one, which fails as a bad URL.
    static const ioskit::URL kNoURL = *ioskit::URL::WithString("invalid:");
    std::unique_ptr<ioskit::URLRequest> request =
        RequestProvider().allocRequestForHTTPMethod(method, url ? *url : kNoURL, headers);
    // The provider takes a URL by reference and cannot be given none, so the placeholder passed
    // above is taken out again here.
    if (!url)
        request->url.clear();
    return request;
}

void TavixWWWConnectionDelegate::initWithURL(const std::optional<ioskit::URL>& url, iPhoneWWW* udata)
{
    _retryCount = 0;
    // User name and password are moved out of the URL only when it has a user; they are then kept
    // for a later password challenge.
    if (url && url->User())
        setUrl(extractUserPassFromUrl(*url));
    else
        setUrl(url);
    setUdata(udata);
}

ioskit::URL TavixWWWConnectionDelegate::extractUserPassFromUrl(const ioskit::URL& url)
{
    setUser(url.User());
    setPassword(url.Password());
    return url.WithoutUserInfo();
}

void TavixWWWConnectionDelegate::cleanup()
{
    // User, password and the engine's request pointer stay set. A pointer taken from data() before
    // this call is no longer valid after it.
    m_Url.reset();
    _responseHeader.clear();
    if (m_Connection)
        m_Connection->Cancel();
    m_Connection.reset();
    m_Data.reset();
}

void TavixWWWConnectionDelegate::DidReceiveResponse(ioskit::URLConnection& connection,
                                                    const ioskit::URLResponse& response)
{
    // A response that is not HTTP has no status code, so it is reported as 200 with a null header
    // text.
    _status = 200;
    const char* headerText = nullptr;
    if (response.isHTTP)
    {
        std::string header;
        header.reserve(1024);
        for (const auto& [name, value] : response.allHeaderFields)
            header += name + ": " + value + "\n";
        _responseHeader = std::move(header);
        // Taken from the member after the move, so the pointer stays valid once the local string
        // is gone, until the header text is next changed.
        headerText = _responseHeader.c_str();
        _status = response.statusCode;
        // A length that is unknown or negative becomes 0, which DidReceiveData treats as not
        // given.
        _estimatedLength = response.expectedContentLength > 0 ? response.expectedContentLength : 0;
        // 204 passes; 304 and 404 count as errors. For an error the engine gets OnHttpError first,
        // then the connection is cancelled, and OnResponse still follows with the same status.
        if (_status < 200 || _status > 299)
        {
            m_Udata->OnHttpError(_status, ioskit::LocalizedStringForStatusCode(_status).c_str());
            connection.Cancel();
        }
    }
    m_Udata->OnResponse(_status, static_cast<int32_t>(_estimatedLength), headerText);
}

void TavixWWWConnectionDelegate::DidReceiveData(ioskit::URLConnection& connection, const uint8_t* bytes,
                                                size_t length)
{
    // Readers on other threads take the lock before they look at the buffer, so it is made and grown under it.
    m_Udata->LockReceived();
    if (!m_Data)
    {
        // An expected length of 5000 reserves 5000 bytes, 0 reserves 1024, and 200,000,000 is held
        // to 16,777,216.
        m_Data = std::make_unique<std::vector<uint8_t>>();
        // The server's length only sizes the first reservation up to a bound: a length it claims but never sends
        // must not take the memory; a longer body grows the buffer as it comes.
        m_Data->reserve(_estimatedLength > 0 ? static_cast<size_t>(std::min<int64_t>(_estimatedLength, kMaxInitialCapacity))
                                             : 1024);
    }
    m_Data->insert(m_Data->end(), bytes, bytes + length);
    // Released before OnData, so the engine's callback can take the lock itself to read the
    // buffer.
    m_Udata->UnlockReceived();
    m_Udata->OnData(static_cast<int32_t>(m_Data->size()), static_cast<int32_t>(_estimatedLength));
    // An abort takes effect at the next data message, after that piece has been stored and
    // reported.
    if (m_ShouldAbort)
        connection.Cancel();
}

void TavixWWWConnectionDelegate::DidSendBodyData(ioskit::URLConnection& connection, int64_t bytesWritten,
                                                 int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite)
{
    (void)connection, (void)bytesWritten;
    m_Udata->OnUploadProgress(static_cast<uint32_t>(totalBytesWritten), static_cast<uint32_t>(totalBytesExpectedToWrite));
}

void TavixWWWConnectionDelegate::DidFinishLoading(ioskit::URLConnection& connection)
{
    (void)connection;
    m_Udata->OnFinished();
}

void TavixWWWConnectionDelegate::DidFailWithError(ioskit::URLConnection& connection, const ioskit::Error& error)
{
    (void)connection;
    // An error without a description is reported with an empty text, not a null pointer.
    m_Udata->OnFailed(error.localizedDescription ? error.localizedDescription->c_str() : "");
}

void TavixWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(ioskit::URLConnection& connection,
                                                                           ioskit::URLAuthenticationChallenge& challenge)
{
    bool success = false;
    if (implementsHandleAuthenticationChallenge())
        handleAuthenticationChallenge(connection, challenge, success);
    // Server trust challenges end in this branch, so they are not counted in _retryCount and are
    // not offered the user name and password.
    if (challenge.protectionSpace().authenticationMethod == ioskit::kAuthenticationMethodServerTrust)
    {
        challenge.PerformDefaultHandling();
        return;
    }
    // Success means the hook has already answered the challenge; a second answer must not follow.
    if (success)
        return;
    ++_retryCount;
    // The stored password is tried once. The first challenge uses it if both parts are non-empty;
    // a second raises the count to 2 and is cancelled, so a rejected password is not sent again
    // and again.
    if (_retryCount == 1 && m_User && m_Password && !m_User->empty() && !m_Password->empty())
        challenge.UseCredential(ioskit::URLCredential::WithUser(*m_User, *m_Password));
    else
        challenge.Cancel();
}

bool TavixWWWConnectionSelfSignedCertDelegate::canAuthenticateAgainstProtectionSpace(
    ioskit::URLConnection& connection, const ioskit::ProtectionSpace& space)
{
    (void)connection, (void)space;
    return true;
}

void TavixWWWConnectionSelfSignedCertDelegate::handleAuthenticationChallenge(
    ioskit::URLConnection& connection, ioskit::URLAuthenticationChallenge& challenge, bool& success)
{
    (void)connection;
    const ioskit::ProtectionSpace& space = challenge.protectionSpace();
    // Other kinds of challenge leave success false, so the base class goes on to its password
    // handling.
    if (space.authenticationMethod != ioskit::kAuthenticationMethodServerTrust || !space.serverTrust)
        return;
    // A chain that fails the evaluation gets no credential here; the base class then asks for the
    // default handling.
    if (!ioskit::EvaluateServerTrust(*space.serverTrust))
        return;
    challenge.UseCredential(ioskit::URLCredential::ForTrust(*space.serverTrust));
    // Set only after the credential has been given, since it tells the caller that the challenge
    // is answered.
    success = true;
}
