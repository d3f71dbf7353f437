// URLCache: the process's shared cache of URL responses: its memory and disk capacities (the platform's defaults
// until changed), the bytes its responses take in memory, and their removal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ioskit
{
class URLCache
{
public:
    static constexpr size_t kDefaultMemoryCapacity = 512000;
    static constexpr size_t kDefaultDiskCapacity = 10000000;

    // Any thread.
    static URLCache& Shared();

    size_t MemoryCapacity() const;
    void SetMemoryCapacity(size_t bytes);
    size_t DiskCapacity() const;
    void SetDiskCapacity(size_t bytes);
    size_t CurrentMemoryUsage() const;
    // Keeps the response's bytes for the address, replacing an earlier one; a response larger than the memory
    // capacity is not kept.
    void StoreCachedResponse(const std::string& url, std::vector<uint8_t> data);
    bool HasCachedResponse(const std::string& url) const;
    void RemoveAllCachedResponses();
    // The platform's defaults and no responses, as a fresh process has them.
    void Reset();

private:
    mutable std::mutex m_Mutex;
    size_t m_MemoryCapacity = kDefaultMemoryCapacity;
    size_t m_DiskCapacity = kDefaultDiskCapacity;
    size_t m_MemoryUsage = 0;
    std::map<std::string, std::vector<uint8_t>> m_Responses;
};
}
