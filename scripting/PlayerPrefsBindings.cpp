// PlayerPrefsBindings: the engine's implementations of TavixEngine.PlayerPrefs's internal calls, over the store
// the player plugs in.
#include "scripting/PlayerPrefsBindings.h"

#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/PlayerPrefsBindings.h"

#include "core/RequiredHook.h"

namespace {

// Every hook starts out null, so until a store is plugged in each call below takes its fallback
// path.
ScriptPreferenceStore gScriptPreferenceStore;

// Whether the hook is plugged in; reports it once when it is not.
template <class Hook>
bool HasStoreHook(Hook* hook, const char* hookName)
{
    // The hook's type is a template parameter, so this one test serves hooks of different
    // signatures.
    if (hook != nullptr)
        return true;
    ReportUnsetRequiredHook(hookName);
    return false;
}

} // namespace

void SetScriptPreferenceStore(const ScriptPreferenceStore& store)
{
    // The struct is copied, so the caller's own may go away afterwards. Nothing is merged: a hook
    // left null in the new store also clears the one set before.
    gScriptPreferenceStore = store;
}

namespace PlayerPrefsBindings {

bool PlayerPrefs_TrySetInt(ravlex::String* key, int32_t value)
{
    // The hook is tested before the key is converted. A false result can therefore mean that no
    // hook is set or that the store itself answered false.
    if (!HasStoreHook(gScriptPreferenceStore.setInt, "script preference store: setInt"))
        return false;
    return gScriptPreferenceStore.setInt(ScriptStringToStdStringA(key), value);
}

bool PlayerPrefs_TrySetFloat(ravlex::String* key, float value)
{
    if (!HasStoreHook(gScriptPreferenceStore.setFloat, "script preference store: setFloat"))
        return false;
    return gScriptPreferenceStore.setFloat(ScriptStringToStdStringA(key), value);
}

bool PlayerPrefs_TrySetSetString(ravlex::String* key, ravlex::String* value)
{
    if (!HasStoreHook(gScriptPreferenceStore.setString, "script preference store: setString"))
        return false;
    // Every call in this file converts keys with ScriptStringToStdStringA and text values with
    // ScriptStringToStdStringB. Keep to one key conversion throughout, or a key written by a
    // setter might not match in the getters.
    return gScriptPreferenceStore.setString(ScriptStringToStdStringA(key), ScriptStringToStdStringB(value));
}

int32_t PlayerPrefs_GetInt(ravlex::String* key, int32_t defaultValue)
{
    // Without a hook, a default of 5 comes straight back as 5. With one, the 5 is handed on and
    // the store decides whether to use it.
    if (!HasStoreHook(gScriptPreferenceStore.getInt, "script preference store: getInt"))
        return defaultValue;
    return gScriptPreferenceStore.getInt(ScriptStringToStdStringA(key), defaultValue);
}

float PlayerPrefs_GetFloat(ravlex::String* key, float defaultValue)
{
    if (!HasStoreHook(gScriptPreferenceStore.getFloat, "script preference store: getFloat"))
        return defaultValue;
    return gScriptPreferenceStore.getFloat(ScriptStringToStdStringA(key), defaultValue);
}

ravlex::String* PlayerPrefs_GetString(ravlex::String* key, ravlex::String* defaultValue)
{
    // Converted up front because both outcomes need it: the store receives it as its default, and
    // without a hook it becomes the result itself.
    const std::string fallback = ScriptStringToStdStringB(defaultValue);
    const std::string text = HasStoreHook(gScriptPreferenceStore.getString, "script preference store: getString")
                                 ? gScriptPreferenceStore.getString(ScriptStringToStdStringA(key), fallback)
                                 : fallback;
    // Always a new string, with any zero bytes the stored text holds.
    return ScriptingStringNewWithLength(text.data(), text.size());
}

bool PlayerPrefs_HasKey(ravlex::String* key)
{
    // With no hook set, the script gets the same false as for a key that the store does not have.
    if (!HasStoreHook(gScriptPreferenceStore.hasKey, "script preference store: hasKey"))
        return false;
    return gScriptPreferenceStore.hasKey(ScriptStringToStdStringA(key));
}

void PlayerPrefs_DeleteKey(ravlex::String* key)
{
    if (HasStoreHook(gScriptPreferenceStore.deleteKey, "script preference store: deleteKey"))
        gScriptPreferenceStore.deleteKey(ScriptStringToStdStringA(key));
}

void PlayerPrefs_Save()
{
    // The setters and the delete call above only go through their own hooks and never request a
    // save, so a script that wants the data on disk at a given moment has to call this.
    if (HasStoreHook(gScriptPreferenceStore.save, "script preference store: save"))
        gScriptPreferenceStore.save();
}

} // namespace PlayerPrefsBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_PLAYER_PREFS_CALLS, PlayerPrefsBindings, RegisterPlayerPrefsBindings)
