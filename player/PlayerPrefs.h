// PlayerPrefs: the player preferences scripts and the engine keep between runs, in the platform's user defaults.
#pragma once

#include <cstdint>
#include <string>

class UserDefaultsPrefs
{
public:
    // The user-defaults key of an engine key: every "@" becomes "_".
    static std::string MakeKey(const std::string& key);

    // Setters always succeed.
    static bool SetInt(const std::string& key, int32_t value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);

    // A value missing or of another type reads as the default.
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Writes the store to disk.
    static void Synchronize();
};

// Plugs UserDefaultsPrefs in as the store of TavixEngine.PlayerPrefs. Once, before start-up.
void InstallPlayerPrefsForScripts();
