// PlayerPrefs: the player preferences scripts and the engine keep between runs, in the platform's user defaults.
#include "player/PlayerPrefs.h"

#include "scripting/PlayerPrefsBindings.h"

#include "kits/ios/UserDefaults.h"

#include <algorithm>
#include <cstring>

namespace
{
// Number type codes that read as integers: signed and unsigned char, int, short, long and long long.
bool IsPrefsIntegerTypeCode(const char* code)
{
    // The empty code has to be ruled out first: strchr finds the terminating zero when asked for
    // it, so an empty string would pass as an integer. Only the first character is looked at.
    return code[0] != '\0' && std::strchr("cCiIsSlLqQ", code[0]) != nullptr;
}

// Compares the whole code, so only exactly "f" or "d" passes.
bool IsPrefsRealTypeCode(const char* code)
{
    return std::strcmp(code, "f") == 0 || std::strcmp(code, "d") == 0;
}
}

std::string UserDefaultsPrefs::MakeKey(const std::string& key)
{
    std::string mapped = key;
    // "user@home" is stored as "user_home", the same entry that the key "user_home" uses. Every
    // access must go through this mapping, or a value written under one name would be looked up
    // under another.
    std::replace(mapped.begin(), mapped.end(), '@', '_');
    return mapped;
}

bool UserDefaultsPrefs::SetInt(const std::string& key, int32_t value)
{
    ioskit::UserDefaults::Standard().SetInteger(MakeKey(key), value);
    return true;
}

bool UserDefaultsPrefs::SetFloat(const std::string& key, float value)
{
    ioskit::UserDefaults::Standard().SetFloat(MakeKey(key), value);
    return true;
}

bool UserDefaultsPrefs::SetString(const std::string& key, const std::string& value)
{
    ioskit::UserDefaults::Standard().SetString(MakeKey(key), value);
    return true;
}

int32_t UserDefaultsPrefs::GetInt(const std::string& key, int32_t defaultValue)
{
    const std::optional<ioskit::Value> value = ioskit::UserDefaults::Standard().ObjectForKey(MakeKey(key));
    // The type is checked as well as the presence, with no conversion: after SetFloat("speed",
    // 1.5f), GetInt("speed", 7) gives 7.
    if (!value.has_value() || !value->IsNumber() || !IsPrefsIntegerTypeCode(value->ObjCType()))
        return defaultValue;
    return value->IntValue();
}

float UserDefaultsPrefs::GetFloat(const std::string& key, float defaultValue)
{
    const std::optional<ioskit::Value> value = ioskit::UserDefaults::Standard().ObjectForKey(MakeKey(key));
    // The mirror of GetInt: a stored integer is not widened and yields the default. Doubles are
    // accepted and read as float.
    if (!value.has_value() || !value->IsNumber() || !IsPrefsRealTypeCode(value->ObjCType()))
        return defaultValue;
    return value->FloatValue();
}

std::string UserDefaultsPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    const std::optional<ioskit::Value> value = ioskit::UserDefaults::Standard().ObjectForKey(MakeKey(key));
    // A stored number is not turned into text; it yields the default.
    if (!value.has_value() || !value->IsString())
        return defaultValue;
    return value->StringValue();
}

bool UserDefaultsPrefs::HasKey(const std::string& key)
{
    // Tests presence only, so it can be true for a key whose typed getter still returns the
    // default.
    return ioskit::UserDefaults::Standard().ObjectForKey(MakeKey(key)).has_value();
}

void UserDefaultsPrefs::DeleteKey(const std::string& key)
{
    ioskit::UserDefaults::Standard().RemoveObject(MakeKey(key));
}

void UserDefaultsPrefs::Synchronize()
{
    ioskit::UserDefaults::Standard().Synchronize();
}

void InstallPlayerPrefsForScripts()
{
    // The members are static, so no object has to be kept alive for the store. Default arguments
    // do not carry over through these entries, so a caller of a getter must pass its default
    // value.
    ScriptPreferenceStore store;
    store.setInt = &UserDefaultsPrefs::SetInt;
    store.setFloat = &UserDefaultsPrefs::SetFloat;
    store.setString = &UserDefaultsPrefs::SetString;
    store.getInt = &UserDefaultsPrefs::GetInt;
    store.getFloat = &UserDefaultsPrefs::GetFloat;
    store.getString = &UserDefaultsPrefs::GetString;
    store.hasKey = &UserDefaultsPrefs::HasKey;
    store.deleteKey = &UserDefaultsPrefs::DeleteKey;
    store.save = &UserDefaultsPrefs::Synchronize;
    SetScriptPreferenceStore(store);
}
