// PelkFacebookSDKHelper: the SDK probe, the account-store path with its verification and renewal, the SDK path.
#include "publisher_sdk/PelkFacebookSDKHelper.h"

#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"

#include "kits/ios/ClassLookup.h"
#include "kits/ios/Device.h"
#include "kits/ios/Dispatch.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"

#include <mutex>

namespace pelk
{
namespace
{
struct Probe
{
    std::mutex mutex;
    bool done = false;
    std::string version;
    bool v3 = false;
};

Probe& SdkProbe()
{
    static Probe probe;
    return probe;
}

const char* const kLoginFailedReasonKey = "com.facebook.sdk:ErrorLoginFailedReason";
const char* const kReasonLoginNotCancelled = "com.facebook.sdk:ErrorLoginNotCancelled";
const char* const kReasonSystemLoginDisallowed = "com.facebook.sdk:SystemLoginDisallowedWithoutError";
const char* const kReasonUserLoginCancelled = "com.facebook.sdk:UserLoginCancelled";

template <typename T>
const T* ClassObject(const char* name)
{
    const ioskit::ClassEntry* entry = ioskit::ClassFromString(name);
    return entry != nullptr && entry->make ? static_cast<const T*>(entry->make()) : nullptr;
}

// The token check's answer: its status, or none when no answer came. Lives until its connection ends.
class TokenCheck : public ioskit::URLConnectionDelegate
{
public:
    using Completion = std::function<void(std::optional<int32_t> status)>;

    static void Start(const std::string& url, Completion completion)
    {
        auto check = std::make_shared<TokenCheck>();
        check->m_Completion = std::move(completion);
        check->m_Self = check;
        ioskit::URLRequest request;
        request.url = url;
        request.timeoutIntervalSeconds = 12.0;
        check->m_Connection = ioskit::URLConnection::WithRequest(request, check.get());
    }

    void DidReceiveResponse(ioskit::URLConnection&, const ioskit::URLResponse& response) override
    {
        m_Status = response.statusCode;
    }
    void DidFinishLoading(ioskit::URLConnection&) override { End(m_Status); }
    void DidFailWithError(ioskit::URLConnection&, const ioskit::Error&) override { End(std::nullopt); }

private:
    void End(std::optional<int32_t> status)
    {
        Completion completion = std::move(m_Completion);
        // The connection's last message: this check goes once it returns.
        std::shared_ptr<TokenCheck> self = std::move(m_Self);
        ioskit::RunLoop::Main().PerformNextTurn([self] {});
        if (completion)
            completion(status);
    }

    Completion m_Completion;
    std::shared_ptr<TokenCheck> m_Self;
    std::shared_ptr<ioskit::URLConnection> m_Connection;
    std::optional<int32_t> m_Status;
};

// The address as the log shows it: its query holds the token.
std::string WithoutQuery(const std::string& url)
{
    return url.substr(0, url.find('?'));
}
}

void PelkGetTokenRequest::complete(const std::string& result)
{
    TokenHandler handler = completionHandler;
    const std::optional<std::string> token = accessToken;
    ioskit::DispatchMainAsync([handler, token, result] {
        if (handler)
            handler(token, result);
    });
}

bool PelkFacebookSDKHelper::hasFBSDKv3()
{
    Probe& probe = SdkProbe();
    std::lock_guard<std::mutex> lock(probe.mutex);
    if (!probe.done)
    {
        probe.done = true;
        const auto* session = ClassObject<SocialSessionClass>(kSocialSessionClassName);
        const auto* caching = ClassObject<SocialCachingStrategyClass>(kSocialCachingStrategyClassName);
        const auto* settings = ClassObject<SocialSettingsClass>(kSocialSettingsClassName);
        if (session != nullptr && caching != nullptr && settings != nullptr && settings->sdkVersion)
            probe.version = settings->sdkVersion();
        probe.v3 = !probe.version.empty() && probe.version.rfind("3.", 0) == 0;
        PELK_DEBUG("PelkFacebookSDKHelper: FB SDK (%s) supported: %d", probe.version.c_str(), probe.v3 ? 1 : 0);
    }
    return probe.v3;
}

std::string PelkFacebookSDKHelper::sdkVersion()
{
    hasFBSDKv3();
    Probe& probe = SdkProbe();
    std::lock_guard<std::mutex> lock(probe.mutex);
    return probe.version;
}

bool PelkFacebookSDKHelper::isSupported()
{
    return hasFBSDKv3() || ioskit::SystemVersionAtLeast("6");
}

void PelkFacebookSDKHelper::getToken(const std::string& appId, TokenHandler handler)
{
    if (hasFBSDKv3())
    {
        openFBSession(appId, kBehaviorWithFallbackToWebView, std::move(handler));
        return;
    }
    auto request = std::make_shared<PelkGetTokenRequest>();
    request->store = std::make_shared<ioskit::SocialAccountStore>();
    request->appId = appId;
    request->permissions = {"email"};
    request->doVerify = true;
    request->completionHandler = std::move(handler);
    requestToken(request);
}

void PelkFacebookSDKHelper::requestToken(const std::shared_ptr<PelkGetTokenRequest>& request)
{
    request->store->RequestAccess([request](bool granted, const std::optional<ioskit::Error>& error) {
        handleAccessResponse(request, granted, error);
    });
}

void PelkFacebookSDKHelper::handleAccessResponse(const std::shared_ptr<PelkGetTokenRequest>& request, bool granted,
                                                 const std::optional<ioskit::Error>& error)
{
    if (error)
    {
        PELK_WARN("PelkFacebookSDKHelper: error: %s", error->localizedDescription.value_or(kNullText).c_str());
        request->complete(error->code == ioskit::kAccountsErrorAccountNotFound    ? "no_system_account"
                          : error->code == ioskit::kAccountsErrorPermissionDenied ? "login_cancelled"
                                                                                  : "unknown");
        return;
    }
    if (!granted)
    {
        request->complete("access_disabled");
        return;
    }
    const std::vector<ioskit::SocialAccount> accounts = request->store->Accounts();
    if (!accounts.empty())
    {
        request->account = accounts.back();
        request->accessToken = accounts.back().oauthToken;
    }
    if (request->accessToken && request->doVerify)
        verifyToken(request);
    else
        request->complete("success");
}

std::string PelkFacebookSDKHelper::tokenCheckURL(const std::string& token)
{
    return settingText(kGraphApiHostSetting) + "/v2.4/me?access_token=" + PelkUtils::encodeURIComponent(token);
}

void PelkFacebookSDKHelper::verifyToken(const std::shared_ptr<PelkGetTokenRequest>& request)
{
    request->doVerify = false;
    PELK_DEBUG("PelkFacebookSDKHelper: verify token is valid");
    const std::string url = tokenCheckURL(request->accessToken.value_or(std::string()));
    PELK_DEBUG("PelkFacebookSDKHelper: token check at %s", WithoutQuery(url).c_str());
    TokenCheck::Start(url, [request](std::optional<int32_t> status) {
        if (!status)
        {
            PELK_WARN("PelkFacebookSDKHelper: connection error validating token, we'll just assume it's good");
            request->complete("success");
            return;
        }
        if (*status != 400)
        {
            PELK_DEBUG("PelkFacebookSDKHelper: token verified: %ld", static_cast<long>(*status));
            request->complete("success");
            return;
        }
        request->store->RenewCredentials(
            request->account.value_or(ioskit::SocialAccount{}),
            [request](int64_t result, const std::optional<ioskit::Error>& error) {
                if (error)
                {
                    PELK_WARN("PelkFacebookSDKHelper: error renewing token: %s, we'll assume it's good",
                              error->localizedDescription.value_or(kNullText).c_str());
                    request->complete("success");
                }
                else if (result == ioskit::kAccountCredentialRenewResultRejected)
                {
                    PELK_DEBUG("PelkFacebookSDKHelper: renew request rejected");
                    request->complete("access_disabled");
                }
                else
                {
                    PELK_DEBUG("PelkFacebookSDKHelper: token renew result: %ld", static_cast<long>(result));
                    requestToken(request);
                }
            });
    });
}

bool PelkFacebookSDKHelper::isFBLoginFailReason(const std::optional<std::string>& failedReason,
                                                const std::string& reason)
{
    return failedReason && !reason.empty() && *failedReason == reason;
}

bool PelkFacebookSDKHelper::shouldForceWebView(uint32_t behavior, const std::optional<std::string>& failedReason)
{
    return behavior == kBehaviorWithFallbackToWebView && ioskit::CompareVersionStrings(sdkVersion(), "3.23") >= 0 &&
           isFBLoginFailReason(failedReason, kReasonLoginNotCancelled);
}

void PelkFacebookSDKHelper::openFBSession(const std::string& appId, uint32_t behavior, TokenHandler callerHandler)
{
    // The SDK answers on a thread of its choosing; the caller hears on the main queue.
    TokenHandler handler = [callerHandler](const std::optional<std::string>& token, const std::string& result) {
        ioskit::DispatchMainAsync([callerHandler, token, result] {
            if (callerHandler)
                callerHandler(token, result);
        });
    };
    if (!hasFBSDKv3())
        PELK_DEBUG("PelkFacebookSDKHelper - FB SDK version unsupported or not found unable to open FB Session");
    PELK_DEBUG("PelkFacebookSDKHelper - open FB session for app id: %s", appId.c_str());
    const auto* sessionClass = ClassObject<SocialSessionClass>(kSocialSessionClassName);
    const auto* caching = ClassObject<SocialCachingStrategyClass>(kSocialCachingStrategyClassName);
    std::shared_ptr<SocialSession> session;
    if (sessionClass != nullptr && sessionClass->initWithAppId)
        session = sessionClass->initWithAppId(appId, {}, "pelkApiDisableSuffix",
                                              caching != nullptr && caching->nullCacheInstance
                                                  ? caching->nullCacheInstance()
                                                  : nullptr);
    if (!session)
    {
        PELK_DEBUG("PelkFacebookSDKHelper - failed to initialize FB session");
        return;
    }
    session->open(behavior, [session, appId, behavior, handler, callerHandler](bool open, uint32_t status,
                                                                const std::optional<std::string>& failedReason,
                                                                bool hasError) {
        PELK_DEBUG("PelkFacebookSDKHelper - open complete: %u", status);
        if (open)
        {
            handler(session->accessToken(), "success");
            return;
        }
        if (!hasError)
        {
            handler(std::nullopt, "unknown");
            return;
        }
        PELK_WARN("PelkFacebookSDKHelper - error opening FB Session: {%s = %s}", kLoginFailedReasonKey,
                  failedReason.value_or(kNullText).c_str());
        if (shouldForceWebView(behavior, failedReason))
        {
            PELK_DEBUG("PelkFacebookSDKHelper - attempt force web view work-a-round");
            openFBSession(appId, kBehaviorForcingWebView, callerHandler);
        }
        else if (isFBLoginFailReason(failedReason, kReasonSystemLoginDisallowed))
            handler(std::nullopt, "access_disabled");
        else if (isFBLoginFailReason(failedReason, kReasonUserLoginCancelled))
            handler(std::nullopt, "login_cancelled");
        else
            handler(std::nullopt, "unknown");
    });
    PELK_DEBUG("PelkFacebookSDKHelper started");
}

void PelkFacebookSDKHelper::resetForTesting()
{
    Probe& probe = SdkProbe();
    std::lock_guard<std::mutex> lock(probe.mutex);
    probe.done = false;
    probe.version.clear();
    probe.v3 = false;
}
}
