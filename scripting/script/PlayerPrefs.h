// PlayerPrefs: the player preferences script code keeps between runs, in the platform's store.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

// Static members only. Every "@" of a key reads as "_", so "a@b" and "a_b" name one entry. A value set is
// visible to the getters at once and reaches the disk at the store's own pace or at Save.
struct PlayerPrefs : ravlex::Object {
    // False when the store refuses the value (this platform's store never does).
    static bool TrySetInt(ravlex::String* key, int32_t value);
    static bool TrySetFloat(ravlex::String* key, float value);
    static bool TrySetSetString(ravlex::String* key, ravlex::String* value);
    // The matching TrySet; raises PreferencesException when it is refused.
    static void SetIntOrThrow(ravlex::String* key, int32_t value);
    static void SetFloatOrThrow(ravlex::String* key, float value);
    static void SetStringOrThrow(ravlex::String* key, ravlex::String* value);

    // The stored value when it is of the getter's kind (an int for GetInt, a float for GetFloat), else the default.
    static int32_t GetInt(ravlex::String* key, int32_t defaultValue);
    static float GetFloat(ravlex::String* key, float defaultValue);
    static ravlex::String* GetString(ravlex::String* key, ravlex::String* defaultValue);
    static int32_t GetIntOrZero(ravlex::String* key);
    static float GetFloatOrZero(ravlex::String* key);
    static ravlex::String* GetStringOrEmpty(ravlex::String* key);

    // Whether any value is stored under the key.
    static bool HasKey(ravlex::String* key);
    static void DeleteKey(ravlex::String* key);
    // Writes the store to disk now.
    static void Save();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::PlayerPrefs)
