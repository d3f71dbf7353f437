// CachingManager: paths, info files, the cache's scan, touch and eviction, and the process-wide manager.
#include "network/download/CachingManager.h"

#include "core/File.h"
#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/GUID.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/PathNameUtility.h"
#include "core/PlatformTime.h"
#include "core/StringUtilities.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace
{
// Used for two layouts: the cache folder's file starts with its expiration time, an entry's with
// -1. ReadEntryInfo tells them apart by that first line.
constexpr char kInfoFileName[] = "__info";

Mutex gHooksMutex;
CachingPlatformHooks gHooks;

// Returns a copy, so the hooks are called without the lock held.
CachingPlatformHooks CurrentHooks()
{
    MutexLock lock(gHooksMutex);
    return gHooks;
}

// A required hook left unset says so once, so a product without it shows in its log.
void ReportMissingHook(const char* what)
{
    // One flag serves all the hooks, so the first one found missing is the one named. The exchange
    // lets a single thread through when several arrive together.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        WriteLogEntry(FormatString("Download cache: the platform's %s is not set; nothing is cached.", what).c_str(),
                      0, __FILE__, __LINE__, kLogModeError, 0, 0);
}

// Gives 40 hex digits, or an empty string when the digest fails.
std::string Sha1Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        return std::string();
    return BytesToHexString(digest, static_cast<int32_t>(length));
}

std::string NewUUIDHex()
{
    uint8_t bytes[16];
    NewGUID(bytes);
    return BytesToHexString(bytes, 16);
}

// The lines of a text file, empty pieces dropped; false when the file cannot be read.
bool ReadInfoLines(const std::string& path, std::vector<std::string>& outLines)
{
    std::string text;
    if (!IsRegularFile(path) || !ReadFileToString(text, path))
        return false;
    outLines = SplitString(text.data(), text.size(), '\n');
    return true;
}

int32_t ParseInt32(const std::string& text)
{
    return static_cast<int32_t>(StringToLong(text.c_str()));
}

// Writes the text whole, retrying the open, and marks the file excluded from backup; the length or 0.
int32_t WriteInfoFile(const std::string& path, const std::string& text)
{
    File file;
    if (!file.Open(path, kFileWrite, kFileFlagRetry | kFileFlagSilent))
        return 0;
    // Marked after the open, so that the file already exists when the platform is asked to mark
    // its path.
    MarkPathNoBackup(path);
    const bool written = file.Write(text.data(), static_cast<int32_t>(text.size()));
    // Closed even after a failed write. Success needs both, since buffered bytes may first fail at
    // the close.
    const bool closed = file.Close();
    return written && closed ? static_cast<int32_t>(text.size()) : 0;
}

// Walks the tree depth first. The listed items are used as paths without joining them to the
// folder, and a folder that cannot be listed adds nothing.
void AddFolderSize(const std::string& folder, uint32_t& inOutSize)
{
    std::set<std::string> items;
    if (!ListDirectory(folder, items))
        return;
    for (const std::string& item : items)
    {
        if (IsDirectory(item))
            AddFolderSize(item, inOutSize);
        else
            inOutSize += static_cast<uint32_t>(GetFileLength(item));
    }
}
}

// Must be called before the first GetCachingManager, because creating the manager already resolves
// the cache folder through these hooks.
void SetCachingPlatformHooks(const CachingPlatformHooks& hooks)
{
    MutexLock lock(gHooksMutex);
    gHooks = hooks;
}

// [Paths]

std::string GetCachingRoot()
{
    const CachingPlatformHooks hooks = CurrentHooks();
    if (hooks.libraryFolder == nullptr)
    {
        ReportMissingHook("Library folder");
        return std::string();
    }
    const std::string library = hooks.libraryFolder();
    if (library.empty())
        return std::string();
    return JoinPath(library, "TavixCache");
}

// Without create the path is just put together and need not exist. Callers must check for an empty
// result before using it on disk.
std::string GetCachingPath(const std::string& relativePath, bool create)
{
    // Without a root a relative path would land beside the data folder.
    const std::string root = GetCachingRoot();
    if (root.empty())
        return std::string();
    const std::string path = relativePath.empty() ? root : JoinPath(root, relativePath);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

std::string GetCachingTempFolder()
{
    // A new random name on each call keeps downloads running side by side out of each other's
    // folder.
    return GetCachingPath(JoinPath("Temp", NewUUIDHex()), true);
}

void CleanCachingTempFolder()
{
    const std::string temp = GetCachingPath("Temp", false);
    if (temp.empty())
        return;
    std::set<std::string> items;
    if (!ListDirectory(temp, items))
        return;
    for (const std::string& item : items)
    {
        // An item survives only when it has a lock file and is also reported in use; a lock file
        // left behind by an ended process does not protect its folder.
        if (IsRegularFile(JoinPath(item, "__lock")) && IsPathInUse(item))
            continue;
        DeleteFileOrDirectory(item);
    }
}

int64_t CurrentUnixTime()
{
    return GetWallClockUnixSeconds();
}

void MarkPathNoBackup(const std::string& path)
{
    const CachingPlatformHooks hooks = CurrentHooks();
    if (hooks.setNoBackupAttribute == nullptr)
    {
        ReportMissingHook("no-backup mark");
        return;
    }
    hooks.setNoBackupAttribute(path.c_str());
}

// [Info files]

bool ReadCacheInfo(const std::string& folder, int64_t* outExpiration, int64_t* outOldest)
{
    // A single line is a complete file that gives just the expiration. Otherwise the second line
    // must be at least 1 and a third must follow with the oldest time. The expiration may be
    // filled in even when the result is false, and a missing file leaves both outputs untouched;
    // Cache::Open relies on that for its default.
    std::vector<std::string> lines;
    if (!ReadInfoLines(JoinPath(folder, kInfoFileName), lines) || lines.empty())
        return false;
    if (outExpiration != nullptr)
        *outExpiration = ParseInt32(lines[0]);
    if (lines.size() == 1)
        return true;
    if (ParseInt32(lines[1]) < 1 || lines.size() < 3)
        return false;
    if (outOldest != nullptr)
        *outOldest = ParseInt32(lines[2]);
    return true;
}

bool ReadEntryInfo(const std::string& folder, int64_t* outTime, std::vector<std::string>* outNames)
{
    std::vector<std::string> lines;
    if (!ReadInfoLines(JoinPath(folder, kInfoFileName), lines))
        return false;
    // Three lines are the least an entry has: a negative marker, the time of last use and the
    // number of names. A first line of 0 or more is not an entry's file.
    if (lines.size() < 3 || ParseInt32(lines[0]) >= 0)
        return false;
    if (outTime != nullptr)
        *outTime = ParseInt32(lines[1]);
    if (outNames == nullptr)
        return true;
    const int32_t count = ParseInt32(lines[2]);
    outNames->clear();
    if (lines.size() == 3)
        return false;
    if (count <= 0)
        return true;
    // Names come only from the lines that are there: a huge count in a damaged file sizes nothing.
    const size_t available = lines.size() - 3;
    const size_t taken = std::min<size_t>(available, static_cast<size_t>(count));
    outNames->assign(lines.begin() + 3, lines.begin() + 3 + static_cast<std::ptrdiff_t>(taken));
    // False when names are missing, though those present are still handed out: a count of 5 with
    // two name lines gives two names and false.
    return available >= static_cast<size_t>(count);
}

// Time 100 with names a and b is written as the lines -1, 100, 2, a, b. A name must be neither
// empty nor contain a line break, because ReadInfoLines splits at line ends and drops empty
// pieces, which would shift the rest.
int32_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names, int32_t time)
{
    std::string text = "-1\n" + IntToString(time) + "\n" + IntToString(static_cast<int32_t>(names.size())) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    return WriteInfoFile(JoinPath(folder, kInfoFileName), text);
}

int32_t WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteEntryInfo(folder, names, static_cast<int32_t>(CurrentUnixTime()));
}

// Counts the files below the folder at any depth. A path that is not a folder gives 0.
uint32_t GetFolderSize(const std::string& folder)
{
    uint32_t size = 0;
    if (IsDirectory(folder))
        AddFolderSize(folder, size);
    return size;
}

// [Cache]

Cache::~Cache()
{
    // The scan thread works on this object's members, so it must be joined before they are
    // destroyed.
    StopScan();
}

// Raising the ready flag is the stop signal the scan loop tests between items, so it must come
// before the wait. Ready then reads true although the entries may cover just part of the folder.
void Cache::StopScan()
{
    m_Ready.store(true, std::memory_order_release);
    if (m_ScanThread.HasHandle())
        m_ScanThread.WaitForExit(true);
}

// Returns before the scan has finished; Ready tells when the entries and the byte count are
// complete.
bool Cache::Open(const std::string& name, bool scan)
{
    m_Name = name;
    const std::string folder = GetPath(std::string(), false);
    // The default of 150 days from now stands unless the info file supplies an expiration.
    int64_t expiration = CurrentUnixTime() + m_ExpiryPeriod;
    ReadCacheInfo(folder, &expiration, nullptr);
    m_ExpirationTime.store(expiration, std::memory_order_release);
    if (!scan)
    {
        m_Ready.store(true, std::memory_order_release);
        return true;
    }
    // The old thread must be gone before the entries are cleared, or it could add to the new
    // count. StopScan also leaves the flag true, so false has to be stored after it and before the
    // new thread starts; otherwise that thread would stop at its first item.
    StopScan();
    m_Ready.store(false, std::memory_order_release);
    {
        MutexLock lock(m_Mutex);
        m_UsedBytes.store(0, std::memory_order_release);
        m_Entries.clear();
    }
    m_ScanThread.SetName("CacheScan");
    m_ScanThread.Run(&Cache::ScanThread, this);
    return true;
}

std::string Cache::GetPath(const std::string& name, bool create)
{
    return GetCachingPath(name.empty() ? m_Name : JoinPath(m_Name, name), create);
}

// Hashes the last path part without its query, plus the version: a URL ending in level.dat?x=1
// with version 3 hashes level.dat@3, and version 0 hashes level.dat alone. Host and folders do not
// enter the key, so equal file names of equal version share an entry.
std::string Cache::GetKey(const std::string& url, int32_t version)
{
    std::string text = LastPathComponent(url);
    const size_t query = text.find('?');
    if (query != std::string::npos)
        text.erase(query);
    if (version != 0)
        text += FormatString("@%d", version);
    return Sha1Hex(text);
}

void Cache::AddEntry(const std::string& folder, int32_t sizeBytes)
{
    int64_t time = 0;
    // An unreadable info file gives time 0: the entry is exempt from expiry below but sorts first
    // for eviction.
    if (!ReadEntryInfo(folder, &time, nullptr))
        time = 0;
    // With the clock at 1700000000, an entry last used before 1687040000 is deleted here and not
    // counted.
    if (time > 0 && time < CurrentUnixTime() - m_ExpiryPeriod)
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    MutexLock lock(m_Mutex);
    // A download that replaced an entry registers the same folder again: its old size no longer counts.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->path == folder)
        {
            // Taken off before the new size is added: with 1000 bytes used, a folder going from
            // 300 to 500 leaves 700 and then 1200.
            m_UsedBytes.store(UsedBytes() - static_cast<uint64_t>(it->size), std::memory_order_release);
            m_Entries.erase(it);
            break;
        }
    }
    m_UsedBytes.store(UsedBytes() + static_cast<uint64_t>(static_cast<int64_t>(sizeBytes)), std::memory_order_release);
    m_Entries.insert(CacheEntry{folder, sizeBytes, time});
}

// Updates the order in memory and leaves the entry's info file alone. A folder that is not
// registered is ignored.
void Cache::TouchEntry(const std::string& folder, int64_t time)
{
    MutexLock lock(m_Mutex);
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->path != folder)
            continue;
        // The set is sorted by time and its elements cannot be changed in place, so the entry is
        // copied, erased and inserted anew. The copy comes first because erasing ends the
        // iterator.
        CacheEntry entry = *it;
        m_Entries.erase(it);
        entry.time = time;
        m_Entries.insert(entry);
        return;
    }
}

// Evicts from the oldest entry on and stops as soon as the bytes fit. With a maximum of 100 and 90
// used, a request for 30 evicts entries of 15 and 10, leaving 35 free. A false result may still
// have evicted entries.
bool Cache::FreeSpace(uint64_t bytes)
{
    MutexLock lock(m_Mutex);
    const auto fits = [&] { return FreeBytes() >= bytes; };
    if (fits())
        return true;
    for (auto it = m_Entries.begin(); it != m_Entries.end() && !fits();)
    {
        // A folder that has already vanished needs no deletion, but its bytes must still leave the
        // count.
        const bool gone = !IsDirectory(it->path) && !IsRegularFile(it->path);
        // The use check comes before the deletion. An entry in use, or one that cannot be deleted,
        // stays registered and counted, and the loop moves on to the next.
        if (gone || (!IsPathInUse(it->path) && DeleteFileOrDirectory(it->path)))
        {
            m_UsedBytes.store(UsedBytes() - static_cast<uint64_t>(it->size), std::memory_order_release);
            it = m_Entries.erase(it);
        }
        else
            ++it;
    }
    return fits();
}

uint64_t Cache::FreeBytes() const
{
    const uint64_t maximum = MaximumBytes();
    const uint64_t used = UsedBytes();
    // Unsigned wrap-around would make an over-full cache look empty and never evict.
    return used >= maximum ? 0 : maximum - used;
}

// Does nothing when the cache folder does not exist, and does not create it. With refresh the
// expiry period starts again from now; without it the stored time is written back.
void Cache::WriteInfo(bool refresh)
{
    MutexLock lock(m_Mutex);
    const std::string folder = GetPath(std::string(), false);
    if (folder.empty() || !IsDirectory(folder))
        return;
    if (refresh)
        m_ExpirationTime.store(CurrentUnixTime() + m_ExpiryPeriod, std::memory_order_release);
    // The set is ordered by time, so its first entry is the oldest.
    const int64_t oldest = m_Entries.empty() ? 0 : m_Entries.begin()->time;
    // The three lines are those ReadCacheInfo expects: the expiration, a 1 that passes its test
    // for at least 1, and the oldest time.
    WriteInfoFile(JoinPath(folder, kInfoFileName),
                  FormatString("%llu\n%d\n%llu\n", static_cast<unsigned long long>(ExpirationTime()), 1,
                               static_cast<unsigned long long>(oldest)));
}

std::vector<CacheEntry> Cache::Entries()
{
    MutexLock lock(m_Mutex);
    return std::vector<CacheEntry>(m_Entries.begin(), m_Entries.end());
}

void* Cache::ScanThread(void* userData)
{
    static_cast<Cache*>(userData)->Scan();
    return nullptr;
}

// Runs on the scan thread and rebuilds the entries from the folders on disk, so the byte count
// does not depend on what an earlier run recorded.
void Cache::Scan()
{
    std::set<std::string> items;
    ListDirectory(GetPath(std::string(), false), items);
    for (const std::string& item : items)
    {
        // Open lowered this flag before starting the thread, so finding it raised means StopScan
        // wants the loop to end.
        if (Ready())
            break;
        // Plain files directly in the cache folder, its info file among them, are not entries and
        // stay out of the byte count.
        if (IsDirectory(item))
            AddEntry(item, static_cast<int32_t>(GetFolderSize(item)));
        if (m_ScanThread.IsQuitSignaled())
            break;
    }
    MutexLock lock(m_Mutex);
    // WriteInfo locks the same mutex again, so Mutex must allow its owner to re-enter.
    WriteInfo(false);
    // Raised last, so a thread that sees the flag after a scan run to its end also sees the
    // entries and the info file's oldest time settled.
    m_Ready.store(true, std::memory_order_release);
}

// [Manager]

void CachingManager::Initialize()
{
    Reset();
    SetCurrentCache("Shared", kSharedCacheMaximumBytes);
    // Temp lies beside the Shared folder under the caching root, so this does not disturb the scan
    // that has just begun.
    CleanCachingTempFolder();
    m_Ready.store(true, std::memory_order_release);
}

void CachingManager::SetCurrentCache(const std::string& name, uint64_t maximumBytes)
{
    // The old cache's scan is stopped and joined before the new cache touches the same folders.
    Reset();
    auto cache = std::make_shared<Cache>(name);
    const std::string folder = cache->GetPath(std::string(), false);
    // Written before Open, which reads the file back and so picks up the renewed expiration. The
    // new cache has no entries yet, so the oldest time goes out as 0 until the scan writes the
    // real one.
    if (!folder.empty() && IsDirectory(folder))
        cache->WriteInfo(true);
    cache->SetMaximumBytes(maximumBytes);
    cache->Open(name, true);
    MutexLock lock(m_Mutex);
    // Published last, with its maximum set and its scan started. Until then GetCurrentCache
    // returns null, so callers must expect that during a switch.
    m_CurrentCache = std::move(cache);
}

Cache* CachingManager::GetCurrentCache()
{
    MutexLock lock(m_Mutex);
    return m_CurrentCache.get();
}

std::shared_ptr<Cache> CachingManager::ShareCurrentCache()
{
    MutexLock lock(m_Mutex);
    return m_CurrentCache;
}

void CachingManager::Reset()
{
    std::shared_ptr<Cache> previous;
    {
        MutexLock lock(m_Mutex);
        // The move leaves the member null, so new callers find no cache from here on. A cache
        // still shared elsewhere lives on, and its scan is joined when the last share goes.
        previous = std::move(m_CurrentCache);
    }
    // Destroyed outside the lock: joining the scan must not hold up callers asking for the cache.
    previous.reset();
}

void CachingManager::StopScanning()
{
    // A share keeps the cache alive while its thread is joined outside the lock, even if another
    // thread switches caches meanwhile.
    std::shared_ptr<Cache> current;
    {
        MutexLock lock(m_Mutex);
        current = m_CurrentCache;
    }
    if (current != nullptr)
        current->StopScan();
}

namespace
{
// Lets the clean-up ask whether a manager exists without calling GetCachingManager, which would
// create one and start a scan.
std::atomic<CachingManager*> gCreatedCachingManager{nullptr};

// The engine's clean-up joins the scan thread before the engine's allocators go, which the thread used as it began.
void StopCachingScanAtEngineCleanup()
{
    if (CachingManager* manager = gCreatedCachingManager.load(std::memory_order_acquire))
        manager->StopScanning();
}

InitCleanupRegistrar gCachingScanCleanup(nullptr, &StopCachingScanAtEngineCleanup);
} // namespace

CachingManager& GetCachingManager()
{
    // Never destroyed: download threads may still reach it while static objects go away. Only its scan thread is
    // joined, at the engine's clean-up and at exit, so no thread outlives the process unjoined.
    static CachingManager* manager = [] {
        auto* created = new CachingManager;
        // Stored before Initialize, which starts the scan thread, so the clean-up can find that
        // thread from its beginning.
        gCreatedCachingManager.store(created, std::memory_order_release);
        created->Initialize();
        std::atexit([] { GetCachingManager().StopScanning(); });
        return created;
    }();
    return *manager;
}
