// PlayerPrefSwitch: texts and yes/no switches kept in the player preferences store.
#include "core/PlayerPrefSwitch.h"

namespace
{
// Holds the one store that every read and write here goes through; the switch functions are built
// on the string functions, so the null checks live only there. It starts with both pointers null.
PlayerPrefStringStore s_PlayerPrefStore;
}

std::string GetPlayerPrefString(const std::string& key)
{
    if (s_PlayerPrefStore.getString == nullptr)
        return std::string();
    return s_PlayerPrefStore.getString(key, std::string());
}

void SetPlayerPrefString(const std::string& key, const std::string& text)
{
    // The store's bool result is not passed on to the caller.
    if (s_PlayerPrefStore.setString != nullptr)
        s_PlayerPrefStore.setString(key, text);
}

bool GetPlayerPrefSwitch(const std::string& key, bool defaultValue)
{
    const std::string text = GetPlayerPrefString(key);
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    return defaultValue;
}

void SetPlayerPrefSwitch(const std::string& key, bool value)
{
    SetPlayerPrefString(key, value ? "yes" : "no");
}

void SetPlayerPrefStringStore(const PlayerPrefStringStore& store)
{
    // Copies both pointers, which are checked separately: a store with only getString set can be
    // read while writes are dropped.
    s_PlayerPrefStore = store;
}
