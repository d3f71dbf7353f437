// AttributionPackage: the attribution client: started once with an app token and an environment, it keeps a log
// level and a delegate, and journals each tracked event (token, revenue, receipt, callback parameters) in memory
// and, when a journal file is set, as one JSON line per event.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelk::packages
{
using PackageJson = nlohmann::ordered_json;

inline constexpr int kAttributionLogVerbose = 1;
inline constexpr int kAttributionLogInfo = 3;

class AttributionDelegate
{
public:
    virtual ~AttributionDelegate() = default;
    virtual void attributionChanged(const PackageJson& attribution) = 0;
};

struct AttributionConfig
{
    AttributionConfig(std::string appToken, std::string environment)
        : appToken(std::move(appToken)), environment(std::move(environment))
    {
    }

    std::string appToken;
    std::string environment;
    int logLevel = kAttributionLogInfo;
    AttributionDelegate* delegate = nullptr;
};

struct AttributionEvent
{
    explicit AttributionEvent(std::string token) : token(std::move(token)) {}

    void setRevenue(double amount, std::string currencyCode)
    {
        revenue = amount;
        currency = std::move(currencyCode);
    }
    void setReceipt(std::vector<uint8_t> data, std::string id)
    {
        receipt = std::move(data);
        transactionId = std::move(id);
    }
    void setTransactionId(std::string id) { transactionId = std::move(id); }
    void addCallbackParameter(std::string key, std::string value)
    {
        callbackParameters.emplace_back(std::move(key), std::move(value));
    }

    std::string token;
    std::optional<double> revenue;
    std::string currency;
    std::optional<std::vector<uint8_t>> receipt;
    std::optional<std::string> transactionId;
    std::vector<std::pair<std::string, std::string>> callbackParameters;
};

class AttributionPackage
{
public:
    static AttributionPackage& shared();

    // The first start wins; a later one is ignored, as the client runs once per process.
    void start(const AttributionConfig& config);
    bool started() const;
    std::optional<AttributionConfig> config() const;
    // Dropped unless started.
    void trackEvent(const AttributionEvent& event);
    // Each tracked event as its journal entry, in order.
    std::vector<PackageJson> journal() const;
    // Appends later entries to the file; empty stops writing.
    void setJournalPath(std::string path);
    // The service's answer of a changed attribution, handed to the delegate when there is one.
    void reportAttributionChange(const PackageJson& attribution);
    // Back to the state before the first start (tests).
    void reset();

    static PackageJson journalEntry(const AttributionEvent& event);

private:
    mutable std::mutex m_Mutex;
    std::optional<AttributionConfig> m_Config;
    std::vector<PackageJson> m_Journal;
    std::string m_JournalPath;
};
}
