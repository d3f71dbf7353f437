// PelkUserDefaults: the SDK's prefixed stores in the application's standard user defaults: every key is kept as the
// store's prefix and the key, so the SDK's areas collide neither with each other nor with the game's preferences.
// Reads never fail; a number read that meets another type removes it.
#pragma once

#include "kits/ios/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelk
{
class PelkUserDefaults
{
public:
    explicit PelkUserDefaults(std::string prefix);

    // "pelk.analytics.", "pelk." and "pelk.remote_config."; the global prefix begins the other two.
    static PelkUserDefaults& analyticsDefaults();
    static PelkUserDefaults& globalUserDefaults();
    static PelkUserDefaults& remoteConfigDefaults();

    const std::string& prefix() const { return m_Prefix; }
    std::string qualifiedKey(const std::string& key) const;

    void setObject(const ioskit::Value& value, const std::string& key);
    std::optional<ioskit::Value> objectForKey(const std::string& key) const;
    // None when absent or not a text.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // A copy of the dictionary, or none.
    std::optional<ioskit::Value> dictionaryForKey(const std::string& key) const;
    void setInteger(int64_t number, const std::string& key);
    // 0 when absent.
    int64_t integerForKey(const std::string& key) const;
    // A read and a write, not atomic.
    void incrementIntegerForKey(const std::string& key);
    void setBool(bool flag, const std::string& key);
    bool boolForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    ioskit::Value safeObjectForKey(const std::string& key, const ioskit::Value& defaultValue) const;
    // The null marker value when absent.
    ioskit::Value safeObjectForKey(const std::string& key) const;
    // A stored number, else (warning "Wrong type of value for key <key>" with the bare key, the stored value removed
    // and flushed) the default.
    ioskit::Value safeNumberForKey(const std::string& key, const ioskit::Value& defaultValue);
    // The dictionary as property-list bytes, which say what each value is; read back as the same dictionary.
    void archiveDictionary(const ioskit::Value& dictionary, const std::string& key);
    // An empty dictionary when nothing (or nothing readable) is stored.
    ioskit::Value unarchiveDictionaryForKey(const std::string& key) const;
    // Removes every key of the standard defaults that begins with the prefix, then flushes.
    void clearAll();
    // Flushes the standard defaults (every prefix at once).
    void synchronize();

private:
    std::string m_Prefix;
};
}
