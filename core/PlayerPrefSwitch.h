// PlayerPrefSwitch: texts and yes/no switches kept in the player preferences store.
#pragma once

#include <string>

std::string GetPlayerPrefString(const std::string& key);
void SetPlayerPrefString(const std::string& key, const std::string& text);
// Only "yes" and "no" count, case-sensitively; anything else gives the default.
bool GetPlayerPrefSwitch(const std::string& key, bool defaultValue);
void SetPlayerPrefSwitch(const std::string& key, bool value);

// The shell supplies the store (the platform's user defaults). Without one, reads give the
// default and writes are dropped.
struct PlayerPrefStringStore
{
    std::string (*getString)(const std::string& key, const std::string& defaultValue) = nullptr;
    bool (*setString)(const std::string& key, const std::string& text) = nullptr;
};
void SetPlayerPrefStringStore(const PlayerPrefStringStore& store);
