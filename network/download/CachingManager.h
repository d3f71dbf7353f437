// CachingManager: the download cache on disk: one folder per cached download under the caching root, their
// "__info" files, the byte count rebuilt by a scan thread, expiry and least-recently-used eviction.
#pragma once

#include "core/Mutex.h"
#include "core/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// What the cache needs of the platform; the player's registration fills them.
struct CachingPlatformHooks
{
    std::string (*libraryFolder)() = nullptr;           // the application's Library folder; empty when none
    void (*setNoBackupAttribute)(const char* path) = nullptr;  // failures ignored
};
void SetCachingPlatformHooks(const CachingPlatformHooks& hooks);

constexpr uint64_t kSharedCacheMaximumBytes = 9223372036854775807ull;
constexpr int32_t kCacheExpiryPeriodSeconds = 12960000;  // 150 days

struct CacheEntry
{
    std::string path;   // the entry folder
    int64_t size = 0;   // bytes, from a 32-bit count
    int64_t time = 0;   // last use, seconds since 1970; 0 when not recorded
};

class Cache
{
public:
    explicit Cache(const std::string& name) : m_Name(name) {}
    // Stops and joins a running scan.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    bool Open(const std::string& name, bool scan);
    // The cache's name joined with the name under the caching root; an empty name gives the cache folder.
    std::string GetPath(const std::string& name, bool create);
    static std::string GetKey(const std::string& url, int32_t version);
    void AddEntry(const std::string& folder, int32_t sizeBytes);
    void TouchEntry(const std::string& folder, int64_t time);
    // True when the bytes fit, after evicting the least recently used entries that are not in use.
    bool FreeSpace(uint64_t bytes);
    void WriteInfo(bool refresh);

    const std::string& GetName() const { return m_Name; }
    // Read without the mutex for a quick free-space test.
    uint64_t UsedBytes() const { return m_UsedBytes.load(std::memory_order_acquire); }
    uint64_t MaximumBytes() const { return m_MaximumBytes.load(std::memory_order_acquire); }
    void SetMaximumBytes(uint64_t bytes) { m_MaximumBytes.store(bytes, std::memory_order_release); }
    // Maximum minus used bytes; 0 when a smaller maximum was set over a fuller cache.
    uint64_t FreeBytes() const;
    int64_t ExpirationTime() const { return m_ExpirationTime.load(std::memory_order_acquire); }
    bool Ready() const { return m_Ready.load(std::memory_order_acquire); }
    // A copy of the entry set, oldest first.
    std::vector<CacheEntry> Entries();

    // Stops and joins the scan thread; the cache stays usable.
    void StopScan();

private:
    struct OlderFirst
    {
        bool operator()(const CacheEntry& a, const CacheEntry& b) const { return a.time < b.time; }
    };

    static void* ScanThread(void* userData);
    void Scan();

    std::string m_Name;                               // folder name under the caching root
    std::atomic<int64_t> m_ExpirationTime{2147483647};
    std::atomic<uint64_t> m_UsedBytes{0};             // under the mutex when written
    std::atomic<uint64_t> m_MaximumBytes{0};
    int32_t m_ExpiryPeriod = kCacheExpiryPeriodSeconds;
    Thread m_ScanThread;
    Mutex m_Mutex;                                    // guards used bytes and the entry set
    std::atomic<bool> m_Ready{true};                  // setting it stops a running scan
    std::multiset<CacheEntry, OlderFirst> m_Entries;  // equal times keep their insertion order
};

class CachingManager
{
public:
    CachingManager() = default;
    ~CachingManager() { Reset(); }
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    void Initialize();
    void SetCurrentCache(const std::string& name, uint64_t maximumBytes);
    // Borrowed: valid until the next SetCurrentCache or Reset. Threads that may outlive those take a share.
    Cache* GetCurrentCache();
    std::shared_ptr<Cache> ShareCurrentCache();
    void Reset();
    // Joins the current cache's scan thread; run once at process exit, the manager itself staying.
    void StopScanning();
    bool Ready() const { return m_Ready.load(std::memory_order_acquire); }

private:
    Mutex m_Mutex;  // guards the current cache pointer
    std::shared_ptr<Cache> m_CurrentCache;
    std::atomic<bool> m_Ready{false};
};

// Created and initialised once, also when two threads make the first call together.
CachingManager& GetCachingManager();

std::string GetCachingRoot();
// Empty when there is no caching root, or when the folder was asked for and could not be created.
std::string GetCachingPath(const std::string& relativePath, bool create);
std::string GetCachingTempFolder();
void CleanCachingTempFolder();
int64_t CurrentUnixTime();
// The platform's no-backup mark on one path.
void MarkPathNoBackup(const std::string& path);

bool ReadCacheInfo(const std::string& folder, int64_t* outExpiration, int64_t* outOldest);
bool ReadEntryInfo(const std::string& folder, int64_t* outTime, std::vector<std::string>* outNames);
// Bytes written, 0 on failure.
int32_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names, int32_t time);
int32_t WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& names);
uint32_t GetFolderSize(const std::string& folder);
