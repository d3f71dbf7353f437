// URLCache: the shared cache's capacities and responses, under one lock.
#include "kits/ios/URLCache.h"

namespace ioskit
{
URLCache& URLCache::Shared()
{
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
}

size_t URLCache::DiskCapacity() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_DiskCapacity;
}

void URLCache::SetDiskCapacity(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DiskCapacity = bytes;
}

size_t URLCache::CurrentMemoryUsage() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MemoryUsage;
}

void URLCache::StoreCachedResponse(const std::string& url, std::vector<uint8_t> data)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (data.size() > m_MemoryCapacity)
        return;
    const auto found = m_Responses.find(url);
    if (found != m_Responses.end())
    {
        m_MemoryUsage -= found->second.size();
        m_Responses.erase(found);
    }
    m_MemoryUsage += data.size();
    m_Responses.emplace(url, std::move(data));
}

bool URLCache::HasCachedResponse(const std::string& url) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Responses.count(url) != 0;
}

void URLCache::RemoveAllCachedResponses()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Responses.clear();
    m_MemoryUsage = 0;
}

void URLCache::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Responses.clear();
    m_MemoryUsage = 0;
    m_MemoryCapacity = kDefaultMemoryCapacity;
    m_DiskCapacity = kDefaultDiskCapacity;
}
}
