// UserDefaults: the application's one typed key-value store, kept in memory and written atomically to a file.
#include "kits/ios/UserDefaults.h"

#include "kits/ios/Bundle.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/PropertyList.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace ioskit
{
namespace
{
// Keeps named values in memory, fills them from a property-list file and writes them back when
// Synchronize is called. Load replaces the whole map, the setters change it and raise m_Dirty, and
// the readers work on copies. Each store guards its map with its own m_Mutex, while
// s_StandardDefaultsMutex guards the creation and reopening of the standard store. When both are
// needed, the standard store's mutex is taken first.
std::mutex s_StandardDefaultsMutex;
std::unique_ptr<UserDefaults> s_StandardDefaults;
bool s_StandardDefaultsStale = false;  // the home changed: reopen on the next use
}

UserDefaults& UserDefaults::Standard()
{
    std::lock_guard<std::mutex> lock(s_StandardDefaultsMutex);
    if (s_StandardDefaults == nullptr)
        s_StandardDefaults = std::make_unique<UserDefaults>(StandardFilePath());
    else if (s_StandardDefaultsStale)
    {
        // Reopened in place rather than replaced: a caller may still hold the reference it got.
        {
            // This lock covers only the path change and must end before Load, which takes the same
            // non-recursive mutex itself.
            std::lock_guard<std::mutex> storeLock(s_StandardDefaults->m_Mutex);
            s_StandardDefaults->m_FilePath = StandardFilePath();
        }
        s_StandardDefaults->Load();
    }
    s_StandardDefaultsStale = false;
    return *s_StandardDefaults;
}

std::string UserDefaults::StandardFilePath()
{
    return HomeFolder() + "/Library/Preferences/" + Bundle::Main().BundleIdentifier() + ".plist";
}

void UserDefaults::ResetStandard()
{
    std::lock_guard<std::mutex> lock(s_StandardDefaultsMutex);
    // Only a mark is set here. Holders of the reference keep seeing the old values until the next
    // Standard() call reloads the store, which drops changes that were not synchronized.
    s_StandardDefaultsStale = true;
}

UserDefaults::UserDefaults(std::string filePath) : m_FilePath(std::move(filePath))
{
    Load();
}

void UserDefaults::Load()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The state is reset before the file is looked at, so a missing or unreadable file leaves an
    // empty store with nothing to write.
    m_Values.clear();
    m_Dirty = false;
    m_WritesRefused = false;
    // A missing file is the normal first run, so it is neither logged nor moved aside.
    if (access(m_FilePath.c_str(), F_OK) != 0)
        return;
    Value root;
    std::string error;
    if (!ReadPropertyListFile(m_FilePath, root, &error))
        SetUnreadableFileAside(error);
    else if (!root.IsDictionary())
        SetUnreadableFileAside("not a dictionary");
    else
        m_Values = std::move(root.MutableDictionary());
}

// Load calls this with m_Mutex held, so nothing in here may call a method that locks it again.
void UserDefaults::SetUnreadableFileAside(const std::string& reason)
{
    // The file may hold what a newer build wrote or what a repair could recover: it is kept under a free name,
    // and while it cannot be moved the store writes nothing over it.
    const std::string aside = MoveUnreadableFileAside(m_FilePath);
    if (!aside.empty())
    {
        PlatformLog("Ignoring unreadable user defaults %s: %s; the file was moved to %s", m_FilePath.c_str(),
                    reason.c_str(), aside.c_str());
        return;
    }
    // The refusal lasts until the next Load. Reads and changes in memory go on working; only
    // Synchronize fails.
    m_WritesRefused = true;
    PlatformLog("Ignoring unreadable user defaults %s: %s; the file could not be moved aside and is not written over",
                m_FilePath.c_str(), reason.c_str());
}

void UserDefaults::SetObject(const std::string& key, Value value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (value.IsNull())
        m_Values.erase(key);
    else
        m_Values[key] = std::move(value);
    // The old and new values are not compared, so setting an equal value still causes a write;
    // RemoveObject marks the store only when an entry really went away.
    m_Dirty = true;
}

void UserDefaults::RemoveObject(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Values.erase(key) > 0)
        m_Dirty = true;
}

std::optional<Value> UserDefaults::ObjectForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto found = m_Values.find(key);
    if (found == m_Values.end())
        return std::nullopt;
    // The copy is made while the lock is held; a reference into the map could be invalidated by
    // another thread right after it.
    return found->second;
}

int64_t UserDefaults::IntegerForKey(const std::string& key) const
{
    const std::optional<Value> value = ObjectForKey(key);
    // Numbers are converted but text is not parsed: a stored 2.9 reads as 2, the string "5" as 0.
    return value.has_value() ? value->LongLongValue() : 0;
}

double UserDefaults::DoubleForKey(const std::string& key) const
{
    const std::optional<Value> value = ObjectForKey(key);
    return value.has_value() ? value->DoubleValue() : 0.0;
}

bool UserDefaults::BoolForKey(const std::string& key) const
{
    const std::optional<Value> value = ObjectForKey(key);
    return value.has_value() && value->BoolValue();
}

std::string UserDefaults::StringForKey(const std::string& key) const
{
    const std::optional<Value> value = ObjectForKey(key);
    return value.has_value() ? value->StringValue() : std::string();
}

std::vector<std::string> UserDefaults::Keys() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> keys;
    keys.reserve(m_Values.size());
    // The map is ordered, so the keys come out sorted.
    for (const auto& entry : m_Values)
        keys.push_back(entry.first);
    return keys;
}

Value UserDefaults::DictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return Value::Dictionary(m_Values);
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // This test comes before the refusal, so an unchanged store reports success even when its file
    // may not be written.
    if (!m_Dirty)
        return true;
    if (m_WritesRefused)
    {
        PlatformLog("Could not write user defaults to %s: an unreadable file is there", m_FilePath.c_str());
        return false;
    }
    CreateFolders(ParentFolder(m_FilePath));
    if (!WriteFileAtomically(m_FilePath, SerializePropertyList(Value::Dictionary(m_Values))))
    {
        PlatformLog("Could not write user defaults to %s", m_FilePath.c_str());
        return false;
    }
    // Cleared only after a successful write, so a failed one is tried again by the next call. The
    // lock is held throughout, so no change can slip in between serializing and clearing.
    m_Dirty = false;
    return true;
}
}
