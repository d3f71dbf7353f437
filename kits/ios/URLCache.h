// URLCache: the process's shared cache of URL responses: its memory and disk capacities (the platform's defaults
// until changed), the GET responses it keeps in memory by the HTTP caching rules, and their removal.
//
// The rules, as a private cache applies them:
//   - kept: the final 200 response of a GET over http or https whose request and response allow storing (no
//     "no-store", no "Vary: *") and that has an explicit lifetime ("Cache-Control: max-age", else "Expires"
//     against the response's "Date") or a validator ("ETag", "Last-Modified");
//   - served without asking: a kept response younger than its lifetime, for a request of the default policy that
//     accepts that age (a request's "max-age=N" accepts N seconds; "max-age=0", "no-cache" and "Pragma: no-cache"
//     always revalidate), and whose "Vary" fields match the request's;
//   - revalidated: a kept response that is stale or not accepted is asked for again with its validators
//     ("If-None-Match", "If-Modified-Since"); a 304 answer refreshes and serves it. Without validators the request
//     simply goes out;
//   - bypassed: a request of the reload-ignoring policy never uses a kept response; its answer is kept as above.
// Ages are measured on the host's clock (virtual on virtual time), so a run sees the same hits every time; the
// server's "Date" only anchors its "Expires". Responses are kept within the memory capacity, the least recently
// used going first; a response larger than the capacity is not kept. Nothing goes to disk.
#pragma once

#include "kits/ios/URLLoading.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ioskit
{
struct CachedURLResponse
{
    URLResponse response;
    std::vector<uint8_t> data;
};

// What the cache makes of a request before it goes out.
struct URLCachePlan
{
    enum class Action : uint8_t
    {
        Load,        // ask the server
        UseCached,   // `cached` answers the request; nothing goes out
        Revalidate,  // ask the server with `conditionalFields`; a 304 answer serves the kept response
    };
    Action action = Action::Load;
    std::optional<CachedURLResponse> cached;
    HeaderFields conditionalFields;
    bool storeResponse = false;  // the final response may be kept
};

class URLCache
{
public:
    static constexpr size_t kDefaultMemoryCapacity = 512000;
    static constexpr size_t kDefaultDiskCapacity = 10000000;

    // Any thread.
    static URLCache& Shared();

    size_t MemoryCapacity() const;
    // Responses beyond a lowered capacity go, the least recently used first.
    void SetMemoryCapacity(size_t bytes);
    size_t DiskCapacity() const;
    void SetDiskCapacity(size_t bytes);
    size_t CurrentMemoryUsage() const;

    // The plan for a request at the host clock's present reading.
    URLCachePlan PlanFor(const URLRequest& request);
    // Keeps the final response of a request when the rules allow it, replacing the one kept for its address.
    void StoreResponse(const URLRequest& request, const URLResponse& response, std::vector<uint8_t> data);
    // A 304 to a revalidating request: the kept response with the 304's fields and a fresh age, or none when it is
    // no longer kept.
    std::optional<CachedURLResponse> RefreshedResponse(const URLRequest& request, const URLResponse& notModified);

    // Keeps the bytes as a 200 response of the address with neither lifetime nor validators: it takes its memory
    // but is never served, a request for it goes out. A response larger than the memory capacity is not kept.
    void StoreCachedResponse(const std::string& url, std::vector<uint8_t> data);
    bool HasCachedResponse(const std::string& url) const;
    void RemoveAllCachedResponses();
    // The platform's defaults and no responses, as a fresh process has them.
    void Reset();

private:
    struct Entry
    {
        std::string key;  // the URL without its fragment
        CachedURLResponse cached;
        HeaderFields varyFields;            // the request's values of the response's Vary names
        double responseSeconds = 0.0;       // host clock when the response came
        double initialAgeSeconds = 0.0;     // the response's Age
        double lifetimeSeconds = 0.0;       // 0: stale at once
        bool alwaysRevalidate = false;      // the response's "no-cache"
    };

    void Insert(Entry entry);
    void EvictTo(size_t bytes);
    std::list<Entry>::iterator Find(const URLRequest& request);
    static size_t SizeOf(const Entry& entry) { return entry.cached.data.size(); }

    mutable std::mutex m_Mutex;
    size_t m_MemoryCapacity = kDefaultMemoryCapacity;
    size_t m_DiskCapacity = kDefaultDiskCapacity;
    size_t m_MemoryUsage = 0;
    std::list<Entry> m_Entries;  // most recently used first
};
}
