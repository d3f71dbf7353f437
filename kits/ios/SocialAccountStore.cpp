// SocialAccountStore: the configured accounts and answers; the accounts file reader (bounded, outside input).
#include "kits/ios/SocialAccountStore.h"

#include "kits/ios/RunLoop.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>
#include <sstream>

namespace ioskit
{
namespace
{
std::mutex s_SocialMutex;
SocialAccountsConfig s_SocialConfig{{}, "granted", "renewed"};

SocialAccountsConfig Current()
{
    std::lock_guard<std::mutex> lock(s_SocialMutex);
    return s_SocialConfig;
}

bool ReadAccountText(const nlohmann::json& object, const char* key, std::string& out, std::string& outError,
                     size_t index)
{
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string() || member->get<std::string>().size() > kMaxSocialAccountTextBytes)
    {
        outError = "accounts[" + std::to_string(index) + "]." + key + " is missing or not a text of at most 4096 bytes";
        return false;
    }
    out = member->get<std::string>();
    return true;
}
}

bool ReadSocialAccountsText(const std::string& text, SocialAccountsConfig& outConfig, std::string& outError)
{
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
    {
        outError = "the file is no JSON object";
        return false;
    }
    SocialAccountsConfig config;
    const auto accounts = document.find("accounts");
    if (accounts == document.end() || !accounts->is_array() || accounts->size() > kMaxSocialAccounts)
    {
        outError = "accounts is missing or not a list of at most 100 accounts";
        return false;
    }
    for (size_t i = 0; i < accounts->size(); ++i)
    {
        const nlohmann::json& entry = (*accounts)[i];
        if (!entry.is_object())
        {
            outError = "accounts[" + std::to_string(i) + "] is no object";
            return false;
        }
        SocialAccount account;
        if (!ReadAccountText(entry, "username", account.username, outError, i) ||
            !ReadAccountText(entry, "token", account.oauthToken, outError, i))
            return false;
        config.accounts.push_back(std::move(account));
    }
    const auto choice = [&](const char* key, std::string& out, std::initializer_list<const char*> words) {
        const auto member = document.find(key);
        if (member == document.end())
            return true;
        if (member->is_string())
            for (const char* word : words)
                if (member->get<std::string>() == word)
                {
                    out = word;
                    return true;
                }
        outError = std::string(key) + " is none of its words";
        return false;
    };
    if (!choice("access", config.access, {"granted", "denied", "disabled"}) ||
        !choice("renewal", config.renewal, {"renewed", "rejected", "failed"}))
        return false;
    outConfig = std::move(config);
    return true;
}

bool ReadSocialAccountsFile(const std::string& path, SocialAccountsConfig& outConfig, std::string& outError)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        outError = "cannot be read";
        return false;
    }
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > (size_t(1) << 20))
        {
            outError = "is larger than 1 MiB";
            return false;
        }
    }
    return ReadSocialAccountsText(text, outConfig, outError);
}

void SocialAccountStore::Configure(const SocialAccountsConfig& config)
{
    std::lock_guard<std::mutex> lock(s_SocialMutex);
    s_SocialConfig = config;
}

void SocialAccountStore::Reset()
{
    Configure(SocialAccountsConfig{});
}

void SocialAccountStore::RequestAccess(std::function<void(bool granted, const std::optional<Error>& error)> completion)
{
    const SocialAccountsConfig config = Current();
    std::optional<Error> error;
    bool granted = false;
    if (config.accounts.empty())
        error = Error{kAccountsErrorDomain, kAccountsErrorAccountNotFound, "No account of the type is on the device."};
    else if (config.access == "denied")
        error = Error{kAccountsErrorDomain, kAccountsErrorPermissionDenied, "Access to the accounts was denied."};
    else
        granted = config.access == "granted";
    m_Granted = granted;
    RunLoop::Main().PerformNextTurn([completion = std::move(completion), granted, error] { completion(granted, error); });
}

std::vector<SocialAccount> SocialAccountStore::Accounts() const
{
    return m_Granted ? Current().accounts : std::vector<SocialAccount>{};
}

void SocialAccountStore::RenewCredentials(const SocialAccount&,
                                          std::function<void(int64_t result, const std::optional<Error>& error)> completion)
{
    const SocialAccountsConfig config = Current();
    std::optional<Error> error;
    int64_t result = kAccountCredentialRenewResultRenewed;
    if (config.renewal == "failed")
        error = Error{kAccountsErrorDomain, 8, "The credentials could not be renewed."};
    else if (config.renewal == "rejected")
        result = kAccountCredentialRenewResultRejected;
    RunLoop::Main().PerformNextTurn([completion = std::move(completion), result, error] { completion(result, error); });
}
}
