// PlayerPrefs: each call forwards to the engine through the bindings table; the throwing setters wrap the
// TrySet calls.
#include "scripting/script/PlayerPrefs.h"

#include "scripting/script/PlayerPrefsBindings.h"
#include "scripting/script/PreferencesException.h"

namespace TavixEngine {

namespace {
// Generates the PlayerPrefs_ functions called below from the bindings table, local to this file.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_PLAYER_PREFS_CALLS)

void RaiseIfRefused(bool stored)
{
    // The one place where a refused store becomes an exception; the TrySet calls only report it as
    // false.
    if (!stored)
        ravlex::Raise<PreferencesException>(PreferencesException::kMessage);
}
} // namespace

bool PlayerPrefs::TrySetInt(ravlex::String* key, int32_t value) { return PlayerPrefs_TrySetInt(key, value); }
bool PlayerPrefs::TrySetFloat(ravlex::String* key, float value) { return PlayerPrefs_TrySetFloat(key, value); }
bool PlayerPrefs::TrySetSetString(ravlex::String* key, ravlex::String* value)
{
    return PlayerPrefs_TrySetSetString(key, value);
}

// The argument is evaluated first, so the store has already been attempted when the check runs. A
// raise therefore means this value was refused, not that the attempt was skipped.
void PlayerPrefs::SetIntOrThrow(ravlex::String* key, int32_t value) { RaiseIfRefused(TrySetInt(key, value)); }
void PlayerPrefs::SetFloatOrThrow(ravlex::String* key, float value) { RaiseIfRefused(TrySetFloat(key, value)); }
void PlayerPrefs::SetStringOrThrow(ravlex::String* key, ravlex::String* value)
{
    // Goes through TrySetSetString like its int and float siblings go through theirs, so the
    // throwing and reporting forms share one path to the engine.
    RaiseIfRefused(TrySetSetString(key, value));
}

// The default travels with the key, so the choice between it and the stored value is made behind
// the binding and not here.
int32_t PlayerPrefs::GetInt(ravlex::String* key, int32_t defaultValue) { return PlayerPrefs_GetInt(key, defaultValue); }
float PlayerPrefs::GetFloat(ravlex::String* key, float defaultValue) { return PlayerPrefs_GetFloat(key, defaultValue); }
ravlex::String* PlayerPrefs::GetString(ravlex::String* key, ravlex::String* defaultValue)
{
    return PlayerPrefs_GetString(key, defaultValue);
}
// A result of 0 can mean a stored 0, a missing key or a value of another kind. HasKey rules out
// only the missing key; GetInt with a different default helps to tell the others apart.
int32_t PlayerPrefs::GetIntOrZero(ravlex::String* key) { return GetInt(key, 0); }
float PlayerPrefs::GetFloatOrZero(ravlex::String* key) { return GetFloat(key, 0.0f); }
// Passes the empty string as the default, not null, so a missing key yields a string object.
ravlex::String* PlayerPrefs::GetStringOrEmpty(ravlex::String* key) { return GetString(key, ravlex::StringEmpty()); }

bool PlayerPrefs::HasKey(ravlex::String* key) { return PlayerPrefs_HasKey(key); }
void PlayerPrefs::DeleteKey(ravlex::String* key) { PlayerPrefs_DeleteKey(key); }
void PlayerPrefs::Save() { PlayerPrefs_Save(); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::PlayerPrefs, "TavixEngine.dll", "TavixEngine", "PlayerPrefs")
{
    using TavixEngine::PlayerPrefs;
    // The registered names match the C++ members one for one. RaiseIfRefused is left out, so
    // scripts meet it only through the OrThrow setters.
    b.Method("TrySetInt", &PlayerPrefs::TrySetInt);
    b.Method("TrySetFloat", &PlayerPrefs::TrySetFloat);
    b.Method("TrySetSetString", &PlayerPrefs::TrySetSetString);
    b.Method("SetIntOrThrow", &PlayerPrefs::SetIntOrThrow);
    b.Method("SetFloatOrThrow", &PlayerPrefs::SetFloatOrThrow);
    b.Method("SetStringOrThrow", &PlayerPrefs::SetStringOrThrow);
    b.Method("GetInt", &PlayerPrefs::GetInt);
    b.Method("GetFloat", &PlayerPrefs::GetFloat);
    b.Method("GetString", &PlayerPrefs::GetString);
    b.Method("GetIntOrZero", &PlayerPrefs::GetIntOrZero);
    b.Method("GetFloatOrZero", &PlayerPrefs::GetFloatOrZero);
    b.Method("GetStringOrEmpty", &PlayerPrefs::GetStringOrEmpty);
    b.Method("HasKey", &PlayerPrefs::HasKey);
    b.Method("DeleteKey", &PlayerPrefs::DeleteKey);
    b.Method("Save", &PlayerPrefs::Save);
}
