// AttributionPackage: the attribution client's configuration, delegate and event journal.
#include "publisher_sdk/packages/AttributionPackage.h"

#include <fstream>

namespace pelk::packages
{
namespace
{
// Writes two lower-case digits per byte, high half first: the bytes 0x0a, 0xff give "0aff", and no
// bytes give the empty text.
std::string HexText(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes)
    {
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}
}

AttributionPackage& AttributionPackage::shared()
{
    static AttributionPackage package;
    return package;
}

void AttributionPackage::start(const AttributionConfig& config)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The first configuration wins: a later start is ignored until reset() clears it.
    if (!m_Config)
        m_Config = config;
}

bool AttributionPackage::started() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Config.has_value();
}

std::optional<AttributionConfig> AttributionPackage::config() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Config;
}

// Runs while trackEvent holds m_Mutex, which is not recursive, so it must not take the lock
// itself.
PackageJson AttributionPackage::journalEntry(const AttributionEvent& event)
{
    PackageJson entry = PackageJson::object();
    entry["token"] = event.token;
    // The currency is written only beside a revenue; without one it is left out of the entry.
    if (event.revenue)
    {
        entry["revenue"] = *event.revenue;
        entry["currency"] = event.currency;
    }
    if (event.receipt)
        entry["receipt"] = HexText(*event.receipt);
    if (event.transactionId)
        entry["transaction_id"] = *event.transactionId;
    // Starts as an object so that an event without parameters writes {} and not null.
    PackageJson parameters = PackageJson::object();
    for (const auto& [key, value] : event.callbackParameters)
        parameters[key] = value;
    entry["callback_parameters"] = std::move(parameters);
    return entry;
}

void AttributionPackage::trackEvent(const AttributionEvent& event)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // An event tracked before start is dropped, not kept for later.
    if (!m_Config)
        return;
    PackageJson entry = journalEntry(event);
    if (!m_JournalPath.empty())
    {
        // Opened for appending and closed again for each event, so the line is handed over before
        // the lock is released. If the open fails, the entry still reaches the journal in memory.
        std::ofstream out(m_JournalPath, std::ios::binary | std::ios::app);
        // Invalid UTF-8 in a parameter is replaced rather than thrown: the journal is a record, not a transport.
        out << entry.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace) << '\n';
    }
    m_Journal.push_back(std::move(entry));
}

std::vector<PackageJson> AttributionPackage::journal() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Journal;
}

void AttributionPackage::setJournalPath(std::string path)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_JournalPath = std::move(path);
}

void AttributionPackage::reportAttributionChange(const PackageJson& attribution)
{
    // The delegate is read under the lock but called after its release, so it can call back into
    // config() or trackEvent() without deadlock.
    AttributionDelegate* delegate = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Config)
            delegate = m_Config->delegate;
    }
    if (delegate != nullptr)
        delegate->attributionChanged(attribution);
}

void AttributionPackage::reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Lets start() take a new configuration; a journal file already written stays on disk.
    m_Config.reset();
    m_Journal.clear();
    m_JournalPath.clear();
}
}
