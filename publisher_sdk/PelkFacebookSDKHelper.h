// PelkFacebookSDKHelper: the social-login token the portal page asks for. With version 3 of the social SDK present
// (looked up by name at run time: it is not linked) a session of that SDK gives it; otherwise the device's account
// store does, the token verified against the social network's graph host and the credential renewed when needed.
// PelkGetTokenRequest holds one account-store request. The token is never written to the log.
#pragma once

#include "kits/ios/PlatformRecords.h"
#include "kits/ios/SocialAccountStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk
{
// Token (none when there is none) and result word: "success", "access_disabled", "login_cancelled",
// "no_system_account" or "unknown".
using TokenHandler = std::function<void(const std::optional<std::string>& token, const std::string& result)>;

class PelkGetTokenRequest : public std::enable_shared_from_this<PelkGetTokenRequest>
{
public:
    bool doVerify = true;
    std::shared_ptr<ioskit::SocialAccountStore> store;
    std::string appId;
    std::vector<std::string> permissions;
    std::optional<ioskit::SocialAccount> account;
    std::optional<std::string> accessToken;
    TokenHandler completionHandler;

    // The handler with the token and the result, later on the main queue.
    void complete(const std::string& result);
};

// The social SDK's classes as the host's class table offers them (each entry's make answers one of these).
inline constexpr const char* kSocialSessionClassName = "FBSession";
inline constexpr const char* kSocialCachingStrategyClassName = "FBSessionTokenCachingStrategy";
inline constexpr const char* kSocialSettingsClassName = "FBSettings";

struct SocialSession
{
    virtual ~SocialSession() = default;
    // The completion gets whether the session is open, its status, and the error's login-failed reason when the
    // open failed with an error (none: no error).
    using OpenCompletion =
        std::function<void(bool open, uint32_t status, const std::optional<std::string>& failedReason, bool hasError)>;
    virtual void open(uint32_t behavior, OpenCompletion completion) = 0;
    virtual std::string accessToken() const = 0;
};

struct SocialSessionClass
{
    std::function<std::shared_ptr<SocialSession>(const std::string& appId, const std::vector<std::string>& permissions,
                                                 const std::string& urlSchemeSuffix, const void* cachingStrategy)>
        initWithAppId;
};
struct SocialCachingStrategyClass
{
    std::function<const void*()> nullCacheInstance;
};
struct SocialSettingsClass
{
    std::function<std::string()> sdkVersion;
};

class PelkFacebookSDKHelper
{
public:
    static constexpr uint32_t kBehaviorWithFallbackToWebView = 3;
    static constexpr uint32_t kBehaviorForcingWebView = 2;

    static bool isSupported();
    static bool hasFBSDKv3();
    static std::string sdkVersion();
    static void getToken(const std::string& appId, TokenHandler handler);

    static void openFBSession(const std::string& appId, uint32_t behavior, TokenHandler handler);
    static bool shouldForceWebView(uint32_t behavior, const std::optional<std::string>& failedReason);
    static bool isFBLoginFailReason(const std::optional<std::string>& failedReason, const std::string& reason);
    static void requestToken(const std::shared_ptr<PelkGetTokenRequest>& request);
    static void handleAccessResponse(const std::shared_ptr<PelkGetTokenRequest>& request, bool granted,
                                     const std::optional<ioskit::Error>& error);
    static void verifyToken(const std::shared_ptr<PelkGetTokenRequest>& request);

    // The token check's address: the graph host, "/v2.4/me" and the token in the query.
    static std::string tokenCheckURL(const std::string& token);

    // The SDK probe runs again at the next use (tests register and drop the SDK's classes).
    static void resetForTesting();
};
}
