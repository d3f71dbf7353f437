// PlayerPrefsBindings: the preference store behind TavixEngine.PlayerPrefs's internal calls. The store lives in
// the player, above this layer, so the player plugs it in here.
#pragma once

#include <cstdint>
#include <string>

// Every member is required once the player runs; a missing one reports the unset hook, setters then answer
// false and getters the default. Keys are UTF-8 as scripts gave them; the store maps them to its own form.
struct ScriptPreferenceStore
{
    bool (*setInt)(const std::string& key, int32_t value) = nullptr;
    bool (*setFloat)(const std::string& key, float value) = nullptr;
    bool (*setString)(const std::string& key, const std::string& value) = nullptr;
    // The stored value when it is of the getter's kind, else the default.
    int32_t (*getInt)(const std::string& key, int32_t defaultValue) = nullptr;
    float (*getFloat)(const std::string& key, float defaultValue) = nullptr;
    std::string (*getString)(const std::string& key, const std::string& defaultValue) = nullptr;
    bool (*hasKey)(const std::string& key) = nullptr;
    void (*deleteKey)(const std::string& key) = nullptr;
    // Writes the store to disk now.
    void (*save)() = nullptr;
};

// Replaces the whole store; an empty one unplugs it (shutdown, tests).
void SetScriptPreferenceStore(const ScriptPreferenceStore& store);
