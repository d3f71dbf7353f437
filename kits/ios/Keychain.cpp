// Keychain: items of one access group in a JSON file, read whole with a bound and written atomically, private to
// the user; an advisory lock orders the read-change-write of the processes of one host.
#include "kits/ios/Keychain.h"

#include "kits/ios/Bundle.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"
#include "kits/ios/Host.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/URL.h"
#include "kits/ios/Value.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace ioskit
{
namespace
{
using Json = nlohmann::json;

// Stores, finds, changes and removes secret items kept per access group in a JSON file. The four
// public calls go through WithGroupFile, which settles the group, takes the process mutex and
// opens a KeychainGroupFile; that takes the file lock and loads the records. The call's own work
// then runs on those records and saves them if it changed them, all before the locks are released.
// Nothing is cached between calls, so each sees what other processes wrote.
constexpr int kKeychainFileVersion = 1;

// These names are written to the file and compared on lookup, so changing one makes items stored
// under it unfindable.
const char* KeychainClassName(KeychainClass itemClass)
{
    switch (itemClass)
    {
    case KeychainClass::GenericPassword: return "genp";
    case KeychainClass::InternetPassword: return "inet";
    case KeychainClass::Certificate: return "cert";
    case KeychainClass::Key: return "keys";
    case KeychainClass::Identity: return "idnt";
    }
    return "";
}

// Value data may be arbitrary bytes, while JSON strings must be valid UTF-8, so it is stored as
// two lowercase digits per byte: the byte 74 becomes "4a".
std::string KeychainHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // Unsigned, so that the shift gives 0 to 15; a negative char would index outside the table.
    for (unsigned char byte : bytes)
    {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

// The reverse of KeychainHex: "4a" gives 4 * 16 + 10 = 74. An odd length fails before outBytes is
// touched, but a bad digit leaves the bytes decoded so far in it, so the output counts only on
// true.
bool KeychainUnhex(const std::string& text, std::string& outBytes)
{
    if (text.size() % 2 != 0)
        return false;
    outBytes.clear();
    outBytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2)
    {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        outBytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

// One item as held in memory: the class as its file name ("genp"), and the value data as raw
// bytes, not hex. KeychainAdd fills it by position, so the order of the fields matters.
struct KeychainRecord
{
    std::string itemClass;
    std::string account;
    std::string service;
    std::string valueData;
};

// One group's file under its lock: read on opening, written by Save.
class KeychainGroupFile
{
public:
    // A constructor cannot return a status, so callers must ask Usable before they use the
    // records.
    explicit KeychainGroupFile(const std::string& accessGroup) : m_Path(KeychainFilePath(accessGroup))
    {
        CreateFolders(KeychainFolder());
        // The lock has a file of its own, so it stays in place when the data file is moved aside.
        // The folder must exist first, as O_CREAT makes only the file.
        const std::string lockPath = m_Path + ".lock";
        m_LockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits until any other process holding the lock lets go.
        if (m_LockFd < 0 || flock(m_LockFd, LOCK_EX) != 0)
            return;
        // Set before Load, because MoveAside may take it back.
        m_Locked = true;
        Load();
    }
    ~KeychainGroupFile()
    {
        // Closing the descriptor releases the lock. The lock file itself stays for the next
        // opening.
        if (m_LockFd >= 0)
            close(m_LockFd);
    }
    KeychainGroupFile(const KeychainGroupFile&) = delete;
    KeychainGroupFile& operator=(const KeychainGroupFile&) = delete;

    bool Usable() const { return m_Locked; }
    std::vector<KeychainRecord>& Records() { return m_Records; }

    // Writes the whole group again, so it must run while the lock taken at opening is still held;
    // otherwise another process's change could be overwritten.
    bool Save()
    {
        Json items = Json::array();
        for (const KeychainRecord& record : m_Records)
            items.push_back({{"class", record.itemClass},
                             {"account", record.account},
                             {"service", record.service},
                             {"data", KeychainHex(record.valueData)}});
        const Json document = {{"version", kKeychainFileVersion}, {"items", items}};
        return WriteFileAtomically(m_Path, document.dump(), 0600);
    }

private:
    void Load()
    {
        std::string bytes;
        if (!ReadWholeFile(m_Path, bytes, kKeychainFileMaxBytes))
        {
            // A failed read also covers a file that does not exist yet. That is simply an empty
            // group; only a file that is there gets moved aside.
            if (access(m_Path.c_str(), F_OK) == 0)
                MoveAside("it cannot be read or is too large");
            return;
        }
        // With exceptions turned off, bad JSON gives a discarded value, which is_object reports as
        // false, so it ends in the same branch as a wrong version or a missing item list.
        const Json document = Json::parse(bytes, nullptr, false);
        const Json* items = nullptr;
        if (document.is_object() && document.value("version", 0) == kKeychainFileVersion)
        {
            const auto found = document.find("items");
            if (found != document.end() && found->is_array())
                items = &*found;
        }
        if (items == nullptr)
        {
            MoveAside("it is not a keychain file");
            return;
        }
        for (const Json& item : *items)
        {
            KeychainRecord record;
            // The contains tests must come before the [] lookups: on a const JSON object, [] with
            // a missing key is undefined behaviour.
            if (!item.is_object() || !item.contains("class") || !item["class"].is_string() ||
                !item.contains("account") || !item["account"].is_string() || !item.contains("service") ||
                !item["service"].is_string() || !item.contains("data") || !item["data"].is_string() ||
                !KeychainUnhex(item["data"].get<std::string>(), record.valueData))
            {
                // One malformed item rejects the whole file. Records read before it are dropped
                // too, so the group starts empty and the moved file keeps the full old contents.
                m_Records.clear();
                MoveAside("an item is malformed");
                return;
            }
            record.itemClass = item["class"].get<std::string>();
            record.account = item["account"].get<std::string>();
            record.service = item["service"].get<std::string>();
            m_Records.push_back(std::move(record));
        }
    }

    void MoveAside(const char* reason)
    {
        const std::string aside = MoveUnreadableFileAside(m_Path);
        PlatformLog("Ignoring keychain file %s: %s; the file was moved to %s", m_Path.c_str(), reason,
                    aside.empty() ? "(nowhere)" : aside.c_str());
        // While it cannot be moved nothing is written over it.
        if (aside.empty())
            m_Locked = false;
    }

    std::string m_Path;
    int m_LockFd = -1;
    bool m_Locked = false;
    std::vector<KeychainRecord> m_Records;
};

// The threads of one process; the file lock orders processes.
std::mutex& KeychainMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The group a query may reach, or empty.
std::string KeychainGroupFor(const KeychainItem& query)
{
    // A query may leave the group empty or name the bundle's own; any other name ends as
    // kKeychainMissingEntitlement.
    const std::string own = KeychainBundleAccessGroup();
    if (own.empty() || (!query.accessGroup.empty() && query.accessGroup != own))
        return {};
    return own;
}

// All three fields must be equal. An empty account or service is no wildcard; it matches only an
// item stored with an empty one.
bool KeychainMatches(const KeychainRecord& record, const KeychainItem& query)
{
    return record.itemClass == KeychainClassName(query.itemClass) && record.account == query.account &&
           record.service == query.service;
}

// The work on the query's group file under both locks, or the status that the group cannot be reached.
template <typename Work>
int WithGroupFile(const KeychainItem& query, Work&& work)
{
    // Settled before any locking, so a bundle without a usable group creates neither folder nor
    // lock file.
    const std::string group = KeychainGroupFor(query);
    if (group.empty())
        return kKeychainMissingEntitlement;
    // Declared before the file object and so destroyed after it: the file lock is released first,
    // then the mutex. References to the records must not outlive the work call.
    std::lock_guard<std::mutex> lock(KeychainMutex());
    KeychainGroupFile file(group);
    if (!file.Usable())
        return kKeychainIOError;
    return work(file, group);
}
}

std::string KeychainFolder()
{
    const std::string& configured = GetHostConfig().keychainPath;
    if (!configured.empty())
        return configured;
    return ParentFolder(HomeFolder()) + "/Keychains";
}

std::string KeychainBundleAccessGroup()
{
    const Value* group = Bundle::Main().ObjectForInfoDictionaryKey(kKeychainAccessGroupInfoKey);
    if (group == nullptr || !group->IsString())
        return {};
    const std::string& name = group->StringValue();
    // The name becomes part of a file name. Without "/" and a leading "." it stays a single
    // component inside the keychain folder, and 200 characters plus ".keychain.lock" make 214,
    // within the usual limit of 255.
    if (name.empty() || name.size() > 200 || name[0] == '.')
        return {};
    // Unsigned, because isalnum is undefined for negative values.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_'))
            return {};
    return name;
}

std::string KeychainFilePath(const std::string& accessGroup)
{
    return KeychainFolder() + "/" + accessGroup + ".keychain";
}

int KeychainCopyMatching(const KeychainItem& query, KeychainItem& outItem)
{
    return WithGroupFile(query, [&](KeychainGroupFile& file, const std::string& group) {
        for (const KeychainRecord& record : file.Records())
            if (KeychainMatches(record, query))
            {
                // outItem is written only on a match and stays as it was with every other status.
                outItem = query;
                outItem.accessGroup = group;
                outItem.valueData = record.valueData;
                return kKeychainSuccess;
            }
        return kKeychainItemNotFound;
    });
}

int KeychainAdd(const KeychainItem& item)
{
    return WithGroupFile(item, [&](KeychainGroupFile& file, const std::string&) {
        // This check keeps class, account and service unique within the group, which is why the
        // other calls can stop at the first match.
        for (const KeychainRecord& record : file.Records())
            if (KeychainMatches(record, item))
                return kKeychainDuplicateItem;
        file.Records().push_back({KeychainClassName(item.itemClass), item.account, item.service, item.valueData});
        return file.Save() ? kKeychainSuccess : kKeychainIOError;
    });
}

int KeychainUpdate(const KeychainItem& query, const std::string& valueData)
{
    return WithGroupFile(query, [&](KeychainGroupFile& file, const std::string&) {
        for (KeychainRecord& record : file.Records())
            if (KeychainMatches(record, query))
            {
                record.valueData = valueData;
                // If saving fails, the new value is lost with this file object, and the next call
                // reads the old one from disk.
                return file.Save() ? kKeychainSuccess : kKeychainIOError;
            }
        return kKeychainItemNotFound;
    });
}

int KeychainDelete(const KeychainItem& query)
{
    return WithGroupFile(query, [&](KeychainGroupFile& file, const std::string&) {
        std::vector<KeychainRecord>& records = file.Records();
        for (auto it = records.begin(); it != records.end(); ++it)
            if (KeychainMatches(*it, query))
            {
                // Erasing invalidates the iterator, so the loop must be left at once.
                records.erase(it);
                return file.Save() ? kKeychainSuccess : kKeychainIOError;
            }
        return kKeychainItemNotFound;
    });
}
}
