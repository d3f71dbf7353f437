// PublisherSettings: each member from its setting, read once by the class constructor.
#include "game/services/PublisherSettings.h"

#include "game/names/ServiceNames.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/NumberFormat.h"

namespace game {

namespace {

// Turns player preferences into the static configuration that the SDK start-up looks up by name.
// Each getter calls Load first, which runs the class constructor; that reads the settings and
// fills the members, and the getter then returns the member. An absent setting becomes an empty
// text, a zero, or the fallback where one is given. The registration at the end ties the
// constructor, the fields and the getters to the names under which they are found.
ravlex::String* PublisherSettingText(const char* setting)
{
    return TavixEngine::PlayerPrefs::GetString(ravlex::StringNew(setting), ravlex::StringEmpty());
}

// The address default when the setting has no value.
ravlex::String* PublisherSettingTextOr(const char* setting, const char* fallback)
{
    ravlex::String* text = PublisherSettingText(setting);
    return ravlex::StringIsNullOrEmpty(text) ? ravlex::StringNew(fallback) : text;
}

int64_t PublisherSettingNumber(const char* setting)
{
    // An absent setting arrives as an empty text, fails the parse and gives 0, just as malformed
    // text does: "12" gives 12 and "12a" gives 0. A caller cannot tell either case from a stored
    // 0.
    int64_t value = 0;
    return ravlex::Int64TryParse(PublisherSettingText(setting), value) ? value : 0;
}

} // namespace

// These initial values hold only until the class constructor has run. Code that reads a member
// directly, not through its getter, has to call Load first or it sees null and 0.
int64_t PublisherSettings::GameId = 0;
ravlex::String* PublisherSettings::ApiKey = nullptr;
ravlex::String* PublisherSettings::TextA = nullptr;
ravlex::String* PublisherSettings::TextB = nullptr;
ravlex::String* PublisherSettings::TextC = nullptr;
ravlex::String* PublisherSettings::TextD = nullptr;
ravlex::String* PublisherSettings::TextE = nullptr;
int32_t PublisherSettings::Number = 0;
ravlex::String* PublisherSettings::TextF = nullptr;
ravlex::String* PublisherSettings::TextG = nullptr;
PelladromeDictionary* PublisherSettings::ExtraMap = nullptr;

void PublisherSettings::StaticConstructor()
{
    GameId = PublisherSettingNumber(names::PublisherGameIdSetting);
    ApiKey = PublisherSettingText(names::PublisherApiKeySetting);
    TextA = PublisherSettingText(names::PublisherTextASetting);
    TextB = PublisherSettingText(names::PublisherTextBSetting);
    TextC = PublisherSettingText(names::PublisherTextCSetting);
    // An empty stored text counts as no value here and brings in the default, while the members
    // read without a fallback keep the empty text.
    TextD = PublisherSettingTextOr(names::PostHostSetting, names::PostHostDefault);
    TextE = PublisherSettingText(names::PostKeySetting);
    int32_t number = 0;
    // Parsed as 32 bits, unlike GameId: 3000000000 would be accepted there but gives 0 here.
    Number = ravlex::Int32TryParse(PublisherSettingText(names::PublisherNumberSetting), number) ? number : 0;
    TextF = PublisherSettingText(names::PublisherTextFSetting);
    TextG = PublisherSettingText(names::PublisherTextGSetting);
    // The map is filled from a new dictionary, and a pair is added even when its setting is
    // absent, so a reader finds the key with an empty text.
    ExtraMap = ravlex::New<PelladromeDictionary>();
    ExtraMap->Add(ravlex::StringNew(names::PublisherMapKey1), PublisherSettingText(names::PublisherMapValue1Setting));
    ExtraMap->Add(ravlex::StringNew(names::PublisherMapKey2), PublisherSettingText(names::PublisherMapValue2Setting));
    ExtraMap->Add(ravlex::StringNew(names::PublisherMapKey3), PublisherSettingText(names::PublisherMapValue3Setting));
}

void PublisherSettings::Load()
{
    // The constructor runs once, so a preference changed after the first read does not reach these
    // members until the next launch.
    ravlex::RunClassConstructor(ravlex::ClassOf<PublisherSettings>());
}

} // namespace game

// The members are fields of lower-case names behind the properties the start-up reads. No namespace, so the
// start-up's lookup by the bare name finds it as well as the one in the game's assembly.
RAVLEX_DEFINE_CLASS(game::PublisherSettings, "Assembly-CSharp.dll", "", "PublisherSettings")
{
    using S = game::PublisherSettings;
    // This registration is what gives Load a constructor to run; without it the getters would
    // return the initial nulls and zeros.
    b.StaticConstructor(&S::StaticConstructor);
    b.StaticField("gameId", &S::GameId);
    b.StaticField("apiKey", &S::ApiKey);
    b.StaticField("textA", &S::TextA);
    b.StaticField("textB", &S::TextB);
    b.StaticField("textC", &S::TextC);
    b.StaticField("textD", &S::TextD);
    b.StaticField("textE", &S::TextE);
    b.StaticField("number", &S::Number);
    b.StaticField("textF", &S::TextF);
    b.StaticField("textG", &S::TextG);
    b.StaticField("extraMap", &S::ExtraMap);
    b.Method("get_GameId", &S::get_GameId);
    b.Method("get_ApiKey", &S::get_ApiKey);
    b.Method("get_TextA", &S::get_TextA);
    b.Method("get_TextB", &S::get_TextB);
    b.Method("get_TextC", &S::get_TextC);
    b.Method("get_TextD", &S::get_TextD);
    b.Method("get_TextE", &S::get_TextE);
    b.Method("get_Number", &S::get_Number);
    b.Method("get_TextF", &S::get_TextF);
    b.Method("get_TextG", &S::get_TextG);
    b.Method("get_ExtraMap", &S::get_ExtraMap);
}
