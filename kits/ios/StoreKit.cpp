// StoreKit: the store file, the payment queue's observers and the product lookup's thread.
#include "kits/ios/StoreKit.h"

#include "kits/ios/Dispatch.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/RunLoop.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>

namespace ioskit
{
namespace
{
using nlohmann::json;

std::optional<PaymentTransactionState> StateNamed(const json& value)
{
    static const std::map<std::string, PaymentTransactionState> names = {
        {"purchasing", PaymentTransactionState::Purchasing},
        {"purchased", PaymentTransactionState::Purchased},
        {"failed", PaymentTransactionState::Failed},
        {"restored", PaymentTransactionState::Restored}};
    if (value.is_string())
    {
        const auto found = names.find(value.get<std::string>());
        return found != names.end() ? std::optional(found->second) : std::nullopt;
    }
    if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 3)
        return static_cast<PaymentTransactionState>(value.get<int64_t>());
    return std::nullopt;
}

std::optional<std::string> OptionalText(const json& entry, const char* name, std::string& problem)
{
    const auto found = entry.find(name);
    if (found == entry.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        problem = std::string("\"") + name + "\" is no text";
    return found->is_string() ? std::optional(found->get<std::string>()) : std::nullopt;
}
}

StoreKit& StoreKit::Shared()
{
    static StoreKit s_Store;
    return s_Store;
}

StoreKit::~StoreKit()
{
    {
        std::lock_guard<std::mutex> lock(m_LookupMutex);
        m_Stopping = true;
    }
    m_LookupChanged.notify_all();
    if (m_LookupThread.joinable())
        m_LookupThread.join();
}

std::string StoreKit::ParseStoreDocument(const std::string& text, const std::string& folder,
                                         StoreConfiguration& configuration)
{
    const json document = json::parse(text, nullptr, false);
    if (!document.is_object())
        return "it is no JSON object";
    StoreConfiguration parsed;
    const json products = document.value("products", json::array());
    const json transactions = document.value("transactions", json::array());
    if (!products.is_array() || !transactions.is_array())
        return "\"products\" and \"transactions\" must be lists";
    if (products.size() > kMaxStoreEntries || transactions.size() > kMaxStoreEntries)
        return "it lists more than " + std::to_string(kMaxStoreEntries) + " products or transactions";
    for (const json& entry : products)
    {
        if (!entry.is_object() || !entry.value("identifier", json()).is_string() ||
            !entry.value("price", json()).is_number() || !entry.value("currency", json()).is_string())
            return "a product needs a text \"identifier\", a number \"price\" and a text \"currency\"";
        const double price = entry["price"].get<double>();
        if (!std::isfinite(price))
            return "a product's price is no number";
        parsed.products.push_back({entry["identifier"].get<std::string>(), price, entry["currency"].get<std::string>()});
    }
    for (const json& entry : transactions)
    {
        if (!entry.is_object() || !entry.value("product", json()).is_string())
            return "a transaction needs a text \"product\"";
        PaymentTransaction transaction;
        std::string problem;
        transaction.identifier = OptionalText(entry, "identifier", problem);
        transaction.receiptFailureReason = OptionalText(entry, "receipt_failure_reason", problem);
        if (!problem.empty())
            return "a transaction's " + problem;
        transaction.productIdentifier = entry["product"].get<std::string>();
        const json quantity = entry.value("quantity", json(1));
        if (!quantity.is_number_integer() || quantity.get<int64_t>() < 0 || quantity.get<int64_t>() > INT32_MAX)
            return "a transaction's \"quantity\" is no count";
        transaction.quantity = quantity.get<int64_t>();
        const std::optional<PaymentTransactionState> state = StateNamed(entry.value("state", json()));
        if (!state)
            return "a transaction's \"state\" is none of purchasing, purchased, failed, restored";
        transaction.state = *state;
        const json code = entry.value("error_code", json());
        if (!code.is_null())
        {
            if (!code.is_number_integer())
                return "a transaction's \"error_code\" is no whole number";
            transaction.error = StoreError{kStoreKitErrorDomain, static_cast<long>(code.get<int64_t>())};
        }
        parsed.transactions.push_back(std::move(transaction));
    }
    const json receipt = document.value("receipt", json());
    if (!receipt.is_null())
    {
        if (!receipt.is_string() || receipt.get<std::string>().empty())
            return "\"receipt\" is no file name";
        const std::string name = receipt.get<std::string>();
        parsed.receiptPath = name.front() == '/' || folder.empty() ? name : folder + "/" + name;
    }
    const json latency = document.value("lookup_latency", json(0.0));
    if (!latency.is_number() || !(latency.get<double>() >= 0.0) || latency.get<double>() > kMaxLookupLatencySeconds)
        return "\"lookup_latency\" is no number of seconds from 0 to 60";
    parsed.lookupLatencySeconds = latency.get<double>();
    configuration = std::move(parsed);
    return std::string();
}

std::string StoreKit::LoadStoreFile(const std::string& path)
{
    std::string text;
    if (!ReadWholeFile(path, text, kMaxStoreFileBytes))
    {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > kMaxStoreFileBytes)
            return "it is larger than " + std::to_string(kMaxStoreFileBytes) + " bytes";
        return "it cannot be read";
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    StoreConfiguration configuration;
    std::string problem = ParseStoreDocument(text, folder, configuration);
    if (problem.empty())
        Configure(std::move(configuration));
    return problem;
}

void StoreKit::Configure(StoreConfiguration configuration)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Configuration = std::move(configuration);
}

void StoreKit::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Configuration = StoreConfiguration();
}

std::vector<PaymentTransaction> StoreKit::Transactions() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Configuration.transactions;
}

void StoreKit::AddTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer)
{
    if (!observer)
        return;
    // The queue's transactions reach a new observer as an update, on the main queue as the platform's do.
    std::weak_ptr<PaymentTransactionObserver> weak = observer;
    DispatchMainAsync([this, weak] {
        const std::vector<PaymentTransaction> transactions = Transactions();
        if (std::shared_ptr<PaymentTransactionObserver> alive = weak.lock(); alive && !transactions.empty())
            alive->UpdatedTransactions(transactions);
    });
}

void StoreKit::RequestProduct(const std::string& identifier,
                              std::function<void(std::optional<StoreProduct>)> completion)
{
    std::optional<StoreProduct> product;
    double latency = 0.0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const StoreProduct& candidate : m_Configuration.products)
            if (candidate.identifier == identifier)
            {
                product = candidate;
                break;
            }
        latency = m_Configuration.lookupLatencySeconds;
    }
    // The clock stands until the answer has been handled, however long the thread takes.
    RunLoop::Main().BeginBackgroundWork();
    std::lock_guard<std::mutex> lock(m_LookupMutex);
    if (!m_LookupThread.joinable())
        m_LookupThread = std::thread([this] { LookupLoop(); });
    m_Lookups.push_back([product = std::move(product), latency, completion = std::move(completion)] {
        if (latency > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(latency));
        if (completion)
            completion(product);
        RunLoop::Main().EndBackgroundWork();
    });
    m_LookupChanged.notify_one();
}

void StoreKit::LookupLoop()
{
    std::unique_lock<std::mutex> lock(m_LookupMutex);
    for (;;)
    {
        m_LookupChanged.wait(lock, [this] { return m_Stopping || !m_Lookups.empty(); });
        // At the process's end the lookups not yet begun are dropped: what they would answer to is going.
        if (m_Stopping)
            return;
        std::function<void()> lookup = std::move(m_Lookups.front());
        m_Lookups.pop_front();
        lock.unlock();
        lookup();
        lock.lock();
    }
}

std::string StoreKit::AppStoreReceiptPath() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Configuration.receiptPath;
}
}
