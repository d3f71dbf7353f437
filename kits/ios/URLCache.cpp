// URLCache: the shared cache's capacities and its responses under one lock, with the caching rules' reading of the
// request's and the response's header fields.
#include "kits/ios/URLCache.h"

#include "kits/ios/Clock.h"
#include "kits/ios/HTTPCookieStorage.h"
#include "kits/ios/HostDate.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ioskit
{
namespace
{
// Returns the first field of that name, or null. The pointer is into `fields` and holds only while
// that list is unchanged.
const std::string* FieldValue(const HeaderFields& fields, std::string_view name)
{
    for (const auto& field : fields)
        if (EqualsIgnoringCase(field.first, name))
            return &field.second;
    return nullptr;
}

// The items of a comma-separated field value, trimmed, empty ones left out.
std::vector<std::string_view> ListItems(std::string_view value)
{
    std::vector<std::string_view> items;
    while (!value.empty())
    {
        const size_t comma = value.find(',');
        const std::string_view item = TrimmedHeaderText(value.substr(0, comma));
        if (!item.empty())
            items.push_back(item);
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return items;
}

// A delta-seconds number; none when the text is no plain non-negative integer. Huge values are capped.
std::optional<double> DeltaSeconds(std::string_view text)
{
    text = TrimmedHeaderText(text);
    // A quoted number is accepted as well, so "60" with or without its quotes gives 60.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    // Checked up front because from_chars would stop at the letter in "60x" and still report 60.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // The cap has two stages: a number too big for 64 bits lands here, and one that fits, such as
    // 3000000000, is cut to 2147483648 below.
    if (error == std::errc::result_out_of_range)
        return 2147483648.0;
    return static_cast<double>(std::min<uint64_t>(value, 2147483648u));
}

// The directives read from a request's or a response's fields alike. An absent maxAge differs from
// 0: absent lets Expires decide for a response, 0 means stale at once.
struct CacheControl
{
    bool noStore = false;
    bool noCache = false;
    std::optional<double> maxAge;
};

CacheControl ReadCacheControl(const HeaderFields& fields)
{
    CacheControl control;
    // All Cache-Control fields are merged, so directives spread over several header lines count
    // together.
    for (const auto& field : fields)
    {
        if (!EqualsIgnoringCase(field.first, "Cache-Control"))
            continue;
        for (const std::string_view item : ListItems(field.second))
        {
            const size_t equals = item.find('=');
            // Without "=" the npos length takes the whole item as the name. A "no-cache" with a
            // value counts as a plain one, and "max-age" without "=" is ignored.
            const std::string_view name = TrimmedHeaderText(item.substr(0, equals));
            if (EqualsIgnoringCase(name, "no-store"))
                control.noStore = true;
            else if (EqualsIgnoringCase(name, "no-cache"))
                control.noCache = true;
            else if (EqualsIgnoringCase(name, "max-age") && equals != std::string_view::npos)
            {
                // A repeated or unreadable max-age gives no lifetime rather than a guessed one.
                const std::optional<double> seconds = DeltaSeconds(item.substr(equals + 1));
                // "max-age=60, max-age=90" sets 60 first and then 0; "max-age=abc" gives 0
                // straight away.
                control.maxAge = control.maxAge ? std::optional<double>(0.0) : seconds.value_or(0.0);
            }
        }
    }
    return control;
}

bool PragmaNoCache(const HeaderFields& fields)
{
    for (const auto& field : fields)
        if (EqualsIgnoringCase(field.first, "Pragma"))
            for (const std::string_view item : ListItems(field.second))
                if (EqualsIgnoringCase(item, "no-cache"))
                    return true;
    return false;
}

// The explicit lifetime of a response, none when it names none. An Expires that does not parse is in the past.
std::optional<double> LifetimeOf(const HeaderFields& fields, double nowDate)
{
    const CacheControl control = ReadCacheControl(fields);
    // max-age wins over Expires, even when it is 0.
    if (control.maxAge)
        return *control.maxAge;
    const std::string* expires = FieldValue(fields, "Expires");
    if (expires == nullptr)
        return std::nullopt;
    const std::optional<double> expiresDate = ParseCookieDate(*expires);
    if (!expiresDate)
        return 0.0;
    const std::string* date = FieldValue(fields, "Date");
    const std::optional<double> dateValue = date != nullptr ? ParseCookieDate(*date) : std::nullopt;
    // Both dates come from the server where it sends them, so an offset between its clock and the
    // host's cancels out: Expires 12:10 with Date 12:00 gives 600 seconds. An Expires before the
    // Date gives 0, not a negative lifetime.
    return std::max(0.0, *expiresDate - dateValue.value_or(nowDate));
}

bool HasValidator(const HeaderFields& fields)
{
    return FieldValue(fields, "ETag") != nullptr || FieldValue(fields, "Last-Modified") != nullptr;
}

std::string KeyOf(const std::string& url)
{
    return url.substr(0, url.find('#'));
}

bool IsCachedScheme(const std::string& url)
{
    const auto startsWith = [&](std::string_view prefix) {
        return url.size() > prefix.size() && EqualsIgnoringCase(std::string_view(url).substr(0, prefix.size()), prefix);
    };
    return startsWith("http://") || startsWith("https://");
}

// The request's values of the names a response varies on; none for "Vary: *", which matches no later request.
std::optional<HeaderFields> VaryFieldsOf(const HeaderFields& responseFields, const HeaderFields& requestFields)
{
    // Without a Vary field this stays empty, and an empty list matches every later request.
    HeaderFields vary;
    for (const auto& field : responseFields)
    {
        if (!EqualsIgnoringCase(field.first, "Vary"))
            continue;
        for (const std::string_view name : ListItems(field.second))
        {
            if (name == "*")
                return std::nullopt;
            // A header the request lacks is stored as an empty value, and VaryMatches reads it the
            // same way, so absent and empty are equal.
            const std::string* value = FieldValue(requestFields, name);
            vary.emplace_back(std::string(name), value != nullptr ? *value : std::string());
        }
    }
    return vary;
}

bool VaryMatches(const HeaderFields& vary, const HeaderFields& requestFields)
{
    for (const auto& [name, stored] : vary)
    {
        const std::string* value = FieldValue(requestFields, name);
        if ((value != nullptr ? *value : std::string()) != stored)
            return false;
    }
    return true;
}
}

URLCache& URLCache::Shared()
{
    // The language makes the first call's construction of a local static thread-safe.
    static URLCache s_Shared;
    return s_Shared;
}

size_t URLCache::MemoryCapacity() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MemoryCapacity;
}

void URLCache::SetMemoryCapacity(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_MemoryCapacity = bytes;
    // EvictTo takes no lock itself, so the capacity change and the eviction happen under this one.
    EvictTo(bytes);
}

size_t URLCache::DiskCapacity() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_DiskCapacity;
}

void URLCache::SetDiskCapacity(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only the number changes; no entry is dropped for it.
    m_DiskCapacity = bytes;
}

size_t URLCache::CurrentMemoryUsage() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MemoryUsage;
}

// The caller holds m_Mutex. Entries go from the back, the least recently used end, and each size
// is subtracted before its entry is destroyed, which keeps m_MemoryUsage the sum of the kept body
// sizes.
void URLCache::EvictTo(size_t bytes)
{
    while (m_MemoryUsage > bytes && !m_Entries.empty())
    {
        m_MemoryUsage -= SizeOf(m_Entries.back());
        m_Entries.pop_back();
    }
}

// The caller holds m_Mutex. There is at most one entry per key: a response for other Vary values
// replaces the earlier one instead of standing beside it.
void URLCache::Insert(Entry entry)
{
    const size_t size = SizeOf(entry);
    // Also keeps the subtraction in the EvictTo call below from wrapping around, as both values
    // are unsigned.
    if (size > m_MemoryCapacity)
        return;
    const auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                    [&](const Entry& kept) { return kept.key == entry.key; });
    if (found != m_Entries.end())
    {
        // The replaced entry's bytes come off first, so that they do not push other entries out.
        m_MemoryUsage -= SizeOf(*found);
        m_Entries.erase(found);
    }
    // Room is made before the entry goes in: with a capacity of 100 and a size of 30, the others
    // shrink to 70 or less.
    EvictTo(m_MemoryCapacity - size);
    m_MemoryUsage += size;
    m_Entries.push_front(std::move(entry));
}

// The caller holds m_Mutex and uses the iterator only under it. A missing key and a Vary mismatch
// both give end(), and a mismatch leaves the order of use alone.
std::list<URLCache::Entry>::iterator URLCache::Find(const URLRequest& request)
{
    const std::string key = KeyOf(request.url);
    const auto found =
        std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) { return entry.key == key; });
    if (found == m_Entries.end() || !VaryMatches(found->varyFields, request.headerFields))
        return m_Entries.end();
    // The most recently used go last when room is made.
    m_Entries.splice(m_Entries.begin(), m_Entries, found);
    // splice moved the list node without copying the body, so the entry found is now the first.
    return m_Entries.begin();
}

URLCachePlan URLCache::PlanFor(const URLRequest& request)
{
    URLCachePlan plan;
    // The untouched plan means a plain load whose answer is not kept.
    if (request.httpMethod != "GET" || !IsCachedScheme(request.url))
        return plan;
    const CacheControl control = ReadCacheControl(request.headerFields);
    if (control.noStore)
        return plan;
    // Set before the tests that bypass the cache, so a reload's answer can still replace the kept
    // one.
    plan.storeResponse = true;
    // A request with validators of its own wants the server's answer to them, not ours.
    if (request.cachePolicy == URLRequestCachePolicy::ReloadIgnoringLocalCacheData ||
        FieldValue(request.headerFields, "If-None-Match") != nullptr ||
        FieldValue(request.headerFields, "If-Modified-Since") != nullptr)
        return plan;

    // Held to the end, because `entry` and the field pointers below refer into the list; the plan
    // takes copies.
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto found = Find(request);
    if (found == m_Entries.end())
        return plan;
    const Entry& entry = *found;
    // A response that came with Age 20 at host second 100 is 50 seconds old at second 130. The max
    // keeps a clock that reads earlier than the store from making it younger than its Age.
    const double age = entry.initialAgeSeconds + std::max(0.0, HostSeconds() - entry.responseSeconds);
    // The request can only tighten the rule: with a lifetime of 60 and an age of 50, "max-age=30"
    // forces a new request. Zero is tested by itself because an age of exactly 0 is not greater
    // than 0.
    const bool revalidate = control.noCache || PragmaNoCache(request.headerFields) ||
                            (control.maxAge && (*control.maxAge == 0.0 || age > *control.maxAge));
    // Strictly less, so a lifetime of 0 is stale even at age 0.
    if (!revalidate && !entry.alwaysRevalidate && age < entry.lifetimeSeconds)
    {
        plan.action = URLCachePlan::Action::UseCached;
        plan.cached = entry.cached;
        return plan;
    }
    const HeaderFields& fields = entry.cached.response.allHeaderFields;
    if (const std::string* etag = FieldValue(fields, "ETag"))
        plan.conditionalFields.emplace_back("If-None-Match", *etag);
    if (const std::string* modified = FieldValue(fields, "Last-Modified"))
        plan.conditionalFields.emplace_back("If-Modified-Since", *modified);
    // Without validators the action stays Load and `cached` stays empty. Entries from
    // StoreCachedResponse end up here, having no header fields and a lifetime of 0.
    if (!plan.conditionalFields.empty())
    {
        plan.action = URLCachePlan::Action::Revalidate;
        plan.cached = entry.cached;
    }
    return plan;
}

void URLCache::StoreResponse(const URLRequest& request, const URLResponse& response, std::vector<uint8_t> data)
{
    if (request.httpMethod != "GET" || !response.isHTTP || response.statusCode != 200)
        return;
    // The entry is filed under the response's own address if it has one, so when that differs from
    // the request's, only a request for the response's address finds it.
    const std::string& url = response.url.empty() ? request.url : response.url;
    if (!IsCachedScheme(url) || ReadCacheControl(request.headerFields).noStore)
        return;
    const HeaderFields& fields = response.allHeaderFields;
    const CacheControl control = ReadCacheControl(fields);
    const std::optional<double> lifetime = LifetimeOf(fields, HostDateNow());
    // "max-age=0" still counts as an explicit lifetime here: what matters is that a lifetime is
    // named, not its length.
    if (control.noStore || (!lifetime && !HasValidator(fields)))
        return;
    std::optional<HeaderFields> vary = VaryFieldsOf(fields, request.headerFields);
    if (!vary)
        return;
    Entry entry;
    entry.key = KeyOf(url);
    entry.cached.response = response;
    entry.cached.data = std::move(data);
    entry.varyFields = std::move(*vary);
    // HostSeconds is the clock that PlanFor measures ages with; HostDateNow above serves only to
    // place an Expires that has no usable Date.
    entry.responseSeconds = HostSeconds();
    const std::string* age = FieldValue(fields, "Age");
    entry.initialAgeSeconds = age != nullptr ? DeltaSeconds(*age).value_or(0.0) : 0.0;
    entry.lifetimeSeconds = lifetime.value_or(0.0);
    entry.alwaysRevalidate = control.noCache;
    // Taken only now, since everything before works on the arguments and a local entry.
    std::lock_guard<std::mutex> lock(m_Mutex);
    Insert(std::move(entry));
}

std::optional<CachedURLResponse> URLCache::RefreshedResponse(const URLRequest& request, const URLResponse& notModified)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Looked up afresh because the lock was released after PlanFor, and the entry may have been
    // evicted or removed while the request was out.
    const auto found = Find(request);
    if (found == m_Entries.end())
        return std::nullopt;
    Entry& entry = *found;
    HeaderFields& fields = entry.cached.response.allHeaderFields;
    // The 304's fields replace the kept ones of their names; the body's own length and type stay.
    for (const auto& field304 : notModified.allHeaderFields)
    {
        const std::string& name = field304.first;
        const std::string& value = field304.second;
        if (EqualsIgnoringCase(name, "Content-Length") || EqualsIgnoringCase(name, "Content-Type"))
            continue;
        const auto kept = std::find_if(fields.begin(), fields.end(),
                                       [&](const auto& field) { return EqualsIgnoringCase(field.first, name); });
        if (kept != fields.end())
            kept->second = value;
        else
            fields.emplace_back(name, value);
    }
    // Read after the merge, so a directive the 304 does not repeat still applies from the kept
    // fields.
    const CacheControl control = ReadCacheControl(fields);
    entry.responseSeconds = HostSeconds();
    // Taken from the 304 alone: an Age left in the kept fields belongs to the earlier answer and
    // would make the refreshed entry too old.
    const std::string* age = FieldValue(notModified.allHeaderFields, "Age");
    entry.initialAgeSeconds = age != nullptr ? DeltaSeconds(*age).value_or(0.0) : 0.0;
    entry.lifetimeSeconds = LifetimeOf(fields, HostDateNow()).value_or(0.0);
    entry.alwaysRevalidate = control.noCache;
    // A copy made under the lock. The body was not touched, so m_MemoryUsage needs no change.
    return entry.cached;
}

void URLCache::StoreCachedResponse(const std::string& url, std::vector<uint8_t> data)
{
    Entry entry;
    entry.key = KeyOf(url);
    entry.cached.response.url = url;
    entry.cached.response.isHTTP = true;
    entry.cached.response.statusCode = 200;
    entry.cached.data = std::move(data);
    entry.responseSeconds = HostSeconds();
    // Insert expects the lock to be held by its caller.
    std::lock_guard<std::mutex> lock(m_Mutex);
    Insert(std::move(entry));
}

bool URLCache::HasCachedResponse(const std::string& url) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::string key = KeyOf(url);
    // Compares keys only: freshness and Vary play no part, and the order of use does not change.
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) { return entry.key == key; });
}

void URLCache::RemoveAllCachedResponses()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
    // Cleared together with the list; a leftover sum would make later inserts evict entries for
    // bytes no longer held.
    m_MemoryUsage = 0;
}

void URLCache::Reset()
{
    // The clearing is repeated here because m_Mutex is not recursive: calling
    // RemoveAllCachedResponses under this lock would deadlock.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
    m_MemoryUsage = 0;
    m_MemoryCapacity = kDefaultMemoryCapacity;
    m_DiskCapacity = kDefaultDiskCapacity;
}
}
