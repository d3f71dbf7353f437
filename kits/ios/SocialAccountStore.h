// SocialAccountStore: the device's store of social-network accounts, as the system's account framework offers it:
// access to the accounts of a type (asked once per request, answered in a later turn), the accounts with their
// OAuth tokens, and the renewal of an account's credentials. What the device holds and how it answers is set by
// the host (the player's --social-accounts file); a device without a configuration holds no account.
#pragma once

#include "kits/ios/PlatformRecords.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ioskit
{
inline constexpr const char* kAccountsErrorDomain = "com.apple.accounts";
// The framework's codes: no account of the type, and access denied.
inline constexpr int64_t kAccountsErrorAccountNotFound = 6;
inline constexpr int64_t kAccountsErrorPermissionDenied = 7;

struct SocialAccount
{
    std::string username;
    std::string oauthToken;
};

struct SocialAccountsConfig
{
    std::vector<SocialAccount> accounts;
    // "granted"; "denied" (the permission-denied error); "disabled" (not granted, no error).
    std::string access = "granted";
    // "renewed" (result 0), "rejected" (result 1), "failed" (an error).
    std::string renewal = "renewed";
};

// Renewal results of the framework.
constexpr int64_t kAccountCredentialRenewResultRenewed = 0;
constexpr int64_t kAccountCredentialRenewResultRejected = 1;

// At most this many accounts, each text at most this many bytes, a file at most 1 MiB.
constexpr size_t kMaxSocialAccounts = 100;
constexpr size_t kMaxSocialAccountTextBytes = 4096;

// The JSON file {"accounts": [{"username", "token"}], "access", "renewal"}; false with the reason.
bool ReadSocialAccountsFile(const std::string& path, SocialAccountsConfig& outConfig, std::string& outError);
bool ReadSocialAccountsText(const std::string& text, SocialAccountsConfig& outConfig, std::string& outError);

class SocialAccountStore
{
public:
    // Any thread; what every store of the process answers from then on.
    static void Configure(const SocialAccountsConfig& config);
    static void Reset();

    // The answer comes on the main thread in a later turn: no account gives the account-not-found error.
    void RequestAccess(std::function<void(bool granted, const std::optional<Error>& error)> completion);
    // The accounts of the type once access was granted, in the device's order.
    std::vector<SocialAccount> Accounts() const;
    void RenewCredentials(const SocialAccount& account,
                          std::function<void(int64_t result, const std::optional<Error>& error)> completion);

private:
    bool m_Granted = false;
};
}
