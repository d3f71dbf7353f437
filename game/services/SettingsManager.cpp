// SettingsManager: the record read from and written to its five preferences, in their order, and applied to the
// sound player.
#include "game/services/SettingsManager.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/SoundPlayer.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Keeps one live record in step with five text preferences and with the sound player. Awake loads
// the record, falls back to the defaults when a text is unusable, and then applies the result.
// Later changes come in through SetSettings or ResetOptionMode, which both save and apply. The two
// choices are stored as member names and the three switches as boolean text, so Load parses back
// what Save wrote. Awake has to come first, since it creates the record the other methods work on.
ravlex::String* SettingText(const char* text)
{
    return ravlex::StringNew(text);
}

// An absent preference yields the unset marker, which the parsers turn down like any other
// unusable text, so Load needs no separate test for a missing key.
ravlex::String* Read(const char* key)
{
    return TavixEngine::PlayerPrefs::GetString(SettingText(key), SettingText(names::kPrefSettingUnset));
}

// The value of a member's name (case-sensitive) or of a number's text; false for any other text or for a number
// that names no member.
bool ParseMember(ravlex::Class* enumClass, ravlex::String* text, int32_t& value)
{
    ravlex::Object* parsed = nullptr;
    // The false asks for a case-sensitive match. Null and empty texts are turned away before the
    // parser sees them.
    if (text == nullptr || text->Length() == 0 || !ravlex::EnumTryParse(enumClass, text, false, parsed))
        return false;
    const int32_t number = ravlex::UnboxValue<int32_t>(parsed);
    // A number's text can parse without naming a member: for ControlScheme "2" gives FixedStick,
    // while "7" gets through the parse and is refused here.
    if (!ravlex::EnumIsDefined(enumClass, number))
        return false;
    // Written only on success, so after a failure the caller's field keeps the value it had.
    value = number;
    return true;
}

bool ParseSwitch(ravlex::String* text, bool& value)
{
    return text != nullptr && ravlex::BooleanTryParse(text, value);
}

void Write(const char* key, ravlex::String* text)
{
    TavixEngine::PlayerPrefs::SetStringOrThrow(SettingText(key), text);
}

} // namespace

void SettingsManager::Awake()
{
    // One unusable text resets all five values, not just its own: a valid control scheme followed
    // by an unreadable option mode is overwritten too.
    if (!Load())
        ResetToDefaults();
    Apply();
}

bool SettingsManager::Load()
{
    // Each load makes a new object, so a caller still holding the earlier record no longer sees
    // the live one. The fields are cleared because the record's constructor sets the defaults;
    // after a failure, those not yet read stay 0 or false.
    settings = ravlex::New<SettingsRecord>();
    settings->controlScheme = 0;
    settings->optionMode = 0;
    settings->schemeOption = false;
    settings->musicOn = false;
    settings->soundOn = false;
    // A text that is neither the unset marker nor a valid one (an empty text, a word) counts as missing too.
    if (!ParseMember(ravlex::ClassOf<ControlScheme>(), Read(names::kPrefSettingControlScheme),
                     settings->controlScheme))
        return false;
    if (!ParseMember(ravlex::ClassOf<OptionMode>(), Read(names::kPrefSettingOptionMode), settings->optionMode))
        return false;
    if (!ParseSwitch(Read(names::kPrefSettingSchemeOption), settings->schemeOption))
        return false;
    if (!ParseSwitch(Read(names::kPrefSettingMusic), settings->musicOn))
        return false;
    return ParseSwitch(Read(names::kPrefSettingSound), settings->soundOn);
}

void SettingsManager::ResetToDefaults()
{
    // After a failed Load the record exists and is overwritten in place; one is made here only
    // when nothing was loaded before.
    if (settings == nullptr)  // raw null test: a plain object
        settings = ravlex::New<SettingsRecord>();
    settings->controlScheme = static_cast<int32_t>(ControlScheme::FloatingStick);
    settings->optionMode = static_cast<int32_t>(OptionMode::OptionFirst);
    settings->schemeOption = true;
    settings->musicOn = true;
    settings->soundOn = true;
    // Saving at once leaves five valid texts behind, so the next Load succeeds and this fallback
    // does not run again.
    Save();
}

void SettingsManager::Save()
{
    // The name is stored, not the number, so it has to match a name registered in the class
    // definitions below. If a registered name changes, ParseMember no longer knows the stored text
    // and Awake goes back to the defaults.
    Write(names::kPrefSettingControlScheme, ravlex::EnumGetName(ravlex::ClassOf<ControlScheme>(),
                                                                settings->controlScheme));
    Write(names::kPrefSettingOptionMode, ravlex::EnumGetName(ravlex::ClassOf<OptionMode>(), settings->optionMode));
    Write(names::kPrefSettingSchemeOption, ravlex::BooleanToString(settings->schemeOption));
    Write(names::kPrefSettingMusic, ravlex::BooleanToString(settings->musicOn));
    Write(names::kPrefSettingSound, ravlex::BooleanToString(settings->soundOn));
}

void SettingsManager::Apply()
{
    // Before the services started there is no sound player to tell; it reads the record when the settings change.
    SoundPlayer* player = GameServices::Instance()->GetSoundPlayer();
    // Alive also turns away a player that was destroyed but is still referenced. The player is
    // handed the live record itself.
    if (TavixEngine::Alive(player))
        player->ApplySettings(settings);
}

void SettingsManager::SetSettings(SettingsRecord* record)
{
    // The caller's object becomes the live record without a copy. What the caller changes in it
    // afterwards shows in GetSettings at once, but reaches the preferences only at the next Save.
    settings = ravlex::NullCheck(record);
    Save();
    Apply();
}

void SettingsManager::ResetOptionMode()
{
    // Only this field changes, yet Save writes all five preferences again, including unsaved
    // changes a caller made to the shared record.
    settings->optionMode = static_cast<int32_t>(OptionMode::OptionFirst);
    Apply();
    Save();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ControlScheme, "Assembly-CSharp.dll", "TavixGame", "ControlScheme")
{
    b.Value(game::names::ControlSchemeDirectionPad, game::ControlScheme::DirectionPad);
    b.Value(game::names::ControlSchemeFloatingStick, game::ControlScheme::FloatingStick);
    b.Value(game::names::ControlSchemeFixedStick, game::ControlScheme::FixedStick);
}

RAVLEX_DEFINE_CLASS(game::OptionMode, "Assembly-CSharp.dll", "TavixGame", "OptionMode")
{
    b.Value(game::names::OptionModeFirst, game::OptionMode::OptionFirst);
    b.Value(game::names::OptionModeSecond, game::OptionMode::OptionSecond);
    b.Value(game::names::OptionModeThird, game::OptionMode::OptionThird);
}

RAVLEX_DEFINE_CLASS(game::SettingsRecord, "Assembly-CSharp.dll", "TavixGame", "SettingsRecord")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(controlScheme, optionMode, schemeOption, musicOn, soundOn);
}

RAVLEX_DEFINE_CLASS(game::SettingsManager, "Assembly-CSharp.dll", "TavixGame", "SettingsManager")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(settings);
    RAVLEX_METHODS(Awake, Load, ResetToDefaults, Save, Apply, GetSettings, SetSettings, ResetOptionMode);
}
