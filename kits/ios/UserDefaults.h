// UserDefaults: the application's one typed key-value store, kept in memory and written atomically to a
// property-list file (Library/Preferences/<bundle identifier>.plist for the standard store).
//
// Numbers keep their type code while the process runs; read back from the file an integer is a long-long
// ("q") and a real a double ("d"). Every subsystem shares the standard store; it is safe on any thread.
#pragma once

#include "kits/ios/Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ioskit
{
class UserDefaults
{
public:
    // The store of the configured home, opened on first use.
    static UserDefaults& Standard();
    static std::string StandardFilePath();
    // Forgets the standard store's memory; the next Standard() reads its file anew (a process restart).
    static void ResetStandard();

    // A store backed by the given file, read now; a missing file is an empty store. An unreadable one is
    // reported to the platform log, moved aside to "<file>.unreadable" (".unreadable.1", ... when taken) and
    // taken as empty; one that cannot be moved is never written over.
    explicit UserDefaults(std::string filePath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // A null value removes the key.
    void SetObject(const std::string& key, Value value);
    void SetInteger(const std::string& key, int64_t number) { SetObject(key, Value::Integer(number)); }
    void SetFloat(const std::string& key, float number) { SetObject(key, Value::Float(number)); }
    void SetDouble(const std::string& key, double number) { SetObject(key, Value::Double(number)); }
    void SetBool(const std::string& key, bool flag) { SetObject(key, Value::Boolean(flag)); }
    void SetString(const std::string& key, std::string text) { SetObject(key, Value(std::move(text))); }
    void RemoveObject(const std::string& key);

    // A copy of the stored value; none when absent.
    std::optional<Value> ObjectForKey(const std::string& key) const;
    // Typed reads: 0, false or empty when absent or of another kind.
    int64_t IntegerForKey(const std::string& key) const;
    double DoubleForKey(const std::string& key) const;
    bool BoolForKey(const std::string& key) const;
    std::string StringForKey(const std::string& key) const;
    std::vector<std::string> Keys() const;
    Value DictionaryRepresentation() const;

    // Writes the store when it changed since the last write; false (reported) when writing fails.
    bool Synchronize();
    const std::string& FilePath() const { return m_FilePath; }

private:
    void Load();
    void SetUnreadableFileAside(const std::string& reason);

    mutable std::mutex m_Mutex;
    std::string m_FilePath;
    Value::DictionaryType m_Values;
    bool m_Dirty = false;
    bool m_WritesRefused = false;  // an unreadable file that could not be moved aside is in the way
};
}
