// StoreKit: the platform's store kit as the host stands it in: the store's products (identifier, price and the
// price locale's currency code), the default payment queue's transactions, the application's store receipt and a
// product lookup. All of it comes from one JSON store file (LoadStoreFile); without one the queue is empty and
// every product is unknown.
//
// The queue tells each observer of its transactions on the main queue once the observer registers; the product
// lookup answers on a worker thread of its own after the configured latency, and on virtual time the main loop's
// clock stands while a lookup is in flight, so its answer arrives at the same moment on every run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ioskit
{
inline constexpr const char* kStoreKitErrorDomain = "SKErrorDomain";

struct StoreProduct
{
    std::string identifier;
    double price = 0.0;
    std::string currencyCode;  // of the price locale
};

enum class PaymentTransactionState : long
{
    Purchasing = 0,
    Purchased = 1,
    Failed = 2,
    Restored = 3,
};

struct StoreError
{
    std::string domain;
    long code = 0;
};

struct PaymentTransaction
{
    std::optional<std::string> identifier;
    std::string productIdentifier;
    int64_t quantity = 1;
    PaymentTransactionState state = PaymentTransactionState::Purchasing;
    std::optional<StoreError> error;
    // The reason the game's purchase flow recorded for a receipt that failed its check; none when it has none.
    std::optional<std::string> receiptFailureReason;
};

class PaymentTransactionObserver
{
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void UpdatedTransactions(const std::vector<PaymentTransaction>& transactions) = 0;
    virtual void RemovedTransactions(const std::vector<PaymentTransaction>& transactions) = 0;
    virtual void UpdatedDownloads() = 0;
};

struct StoreConfiguration
{
    std::vector<StoreProduct> products;
    std::vector<PaymentTransaction> transactions;
    std::string receiptPath;  // empty: the application has no store receipt
    double lookupLatencySeconds = 0.0;
};

class StoreKit
{
public:
    // Store files above this size, or listing more than kMaxStoreEntries products or transactions, are refused.
    static constexpr size_t kMaxStoreFileBytes = 16u << 20;
    static constexpr size_t kMaxStoreEntries = 100000;
    static constexpr double kMaxLookupLatencySeconds = 60.0;

    static StoreKit& Shared();
    ~StoreKit();

    // Reads the store file; on success it becomes the store and the text is empty, else the text says what is wrong
    // and the store is unchanged. A relative receipt path is taken from the store file's folder.
    std::string LoadStoreFile(const std::string& path);
    static std::string ParseStoreDocument(const std::string& text, const std::string& folder,
                                          StoreConfiguration& configuration);
    void Configure(StoreConfiguration configuration);
    // The empty store; a lookup in flight still answers.
    void Reset();

    // The default payment queue.
    std::vector<PaymentTransaction> Transactions() const;
    // The queue's transactions reach the observer on the main queue, held weakly: one that is gone by then is told
    // nothing. The queue does not change after the store is loaded, so that is all it is told.
    void AddTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer);

    // The completion runs on the lookup's own thread with the product, or none when the store does not sell it.
    void RequestProduct(const std::string& identifier, std::function<void(std::optional<StoreProduct>)> completion);
    // The application's store-receipt file; empty when it has none.
    std::string AppStoreReceiptPath() const;

private:
    StoreKit() = default;
    void LookupLoop();

    mutable std::mutex m_Mutex;
    StoreConfiguration m_Configuration;

    std::mutex m_LookupMutex;
    std::condition_variable m_LookupChanged;
    std::deque<std::function<void()>> m_Lookups;
    bool m_Stopping = false;
    std::thread m_LookupThread;
};
}
