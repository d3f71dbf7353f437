// SettingsManager: the player's two three-valued choices and three switches, kept in five preferences of their own
// and handed to the sound player whenever they change. A manager under the services' root.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

// Which of the three movement controls the fight loads.
enum class ControlScheme : int32_t { DirectionPad = 0, FloatingStick = 1, FixedStick = 2 };
// A second three-valued choice, set back to the first when progress is reset.
enum class OptionMode : int32_t { OptionFirst = 0, OptionSecond = 1, OptionThird = 2 };

// Shared by reference: callers change the live record and hand it back.
struct SettingsRecord : ravlex::Object {
    SettingsRecord() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SettingsRecord, ravlex::Object)

    int32_t controlScheme = static_cast<int32_t>(ControlScheme::FloatingStick);  // a ControlScheme
    int32_t optionMode = static_cast<int32_t>(OptionMode::OptionFirst);          // an OptionMode
    bool schemeOption = true;  // the floating stick's follow-the-finger mode
    bool musicOn = true;
    bool soundOn = true;
};

struct SettingsManager : TavixEngine::MonoBehaviour {
    SettingsManager() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SettingsManager, TavixEngine::MonoBehaviour)

    SettingsRecord* settings = nullptr;  // never null after Awake

    void Awake();
    // False at the first preference that is missing or holds no valid text; the fields read before it stay.
    bool Load();
    void ResetToDefaults();
    void Save();
    void Apply();
    SettingsRecord* GetSettings() { return settings; }
    // Null raises NullReferenceException and keeps the current record.
    void SetSettings(SettingsRecord* record);
    void ResetOptionMode();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ControlScheme)
RAVLEX_DECLARE_CLASS(game::OptionMode)
RAVLEX_DECLARE_CLASS(game::SettingsRecord)
RAVLEX_DECLARE_CLASS(game::SettingsManager)
