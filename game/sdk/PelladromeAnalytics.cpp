// PelladromeAnalytics: the common properties from a text, a dictionary or a provider asked anew each time, the
// events, user updates and purchase reports as JSON, and the automatic properties and remote resources.
#include "game/sdk/PelladromeScriptApi.h"

#include "game/names/SdkNames.h"

namespace game {

namespace {

// Turns the game's analytics calls into JSON texts and hands them to the native bridge held by
// api. Dictionaries are converted by PelladromeJson first, and where a call has both a dictionary
// and a text form, the first ends in the second. The common properties have two possible sources,
// a stored text and a provider; each setter fills one, clears the other and sends the result at
// once, and AddEventJson resolves them anew for its event. api and its nativeBridge must be set
// before any of these calls, because they are used without a check. The bridge's enabled flag
// decides whether anything goes out.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// The bridge is looked up through api on each use and not kept here, so a replaced nativeBridge
// takes effect with the next call.
PelladromeNativeBridge* Bridge(PelladromeScriptApi* api)
{
    return api->nativeBridge;
}
} // namespace

// The text is cleared because GetCommonPropertiesJson prefers it: one left by an earlier setter
// would hide the new provider. The update at the end invokes the provider right away, so it must
// be ready to answer when it is passed in. A null provider leaves both sources null and sends the
// default text.
void PelladromeAnalytics::SetCommonPropertiesProvider(CommonPropertiesProvider* provider)
{
    PelladromeScriptApi::Log(names::CommonPropertiesProviderSetLog);
    commonPropertiesProvider = provider;
    commonPropertiesJSON = nullptr;
    UpdateCommonProperties();
}

// The text is stored and sent as it stands, with no check that it is JSON. Null clears both
// sources, so the default text is sent instead.
void PelladromeAnalytics::SetCommonPropertiesJson(ravlex::String* json)
{
    commonPropertiesProvider = nullptr;
    commonPropertiesJSON = json;
    UpdateCommonProperties();
}

// The dictionary becomes text once, here, so later changes to it do not show in events until this
// is called again. Values that change by themselves need the provider.
void PelladromeAnalytics::SetCommonProperties(PelladromeDictionary* properties)
{
    // Converted before the provider is cleared: a null dictionary raises in DictionaryToJson and
    // leaves both sources as they were.
    commonPropertiesJSON = PelladromeJson::DictionaryToJson(properties, true);
    commonPropertiesProvider = nullptr;
    UpdateCommonProperties();
}

// With a provider set, each call here invokes it once. The setters end with this call so that
// their change reaches the bridge without waiting for an event.
void PelladromeAnalytics::UpdateCommonProperties()
{
    ravlex::String* json = GetCommonPropertiesJson();
    PelladromeScriptApi::Log(ravlex::StringConcat(Text(names::CommonPropertiesSendLog), json));
    Bridge(api)->SetCommonPropertiesJSON(json);
}

// Picks the source in a fixed order: stored text, provider, default. After SetCommonPropertiesJson
// with "{}" the text is not null, so "{}" is returned although it holds no property; after the
// same call with null, neither source is set and the default follows. Each branch logs its own
// message, so the log tells which source was used.
ravlex::String* PelladromeAnalytics::GetCommonPropertiesJson()
{
    if (commonPropertiesJSON != nullptr) {
        PelladromeScriptApi::Log(ravlex::StringConcat(Text(names::CommonPropertiesFromTextLog), commonPropertiesJSON));
        return commonPropertiesJSON;
    }
    if (commonPropertiesProvider != nullptr) {
        // The result is not stored in commonPropertiesJSON, or the next call would take the text
        // branch and not ask the provider again. A provider that returns null raises in
        // DictionaryToJson.
        ravlex::String* json = PelladromeJson::DictionaryToJson(commonPropertiesProvider->Invoke(), true);
        PelladromeScriptApi::Log(ravlex::StringConcat(Text(names::CommonPropertiesFromProviderLog), json));
        return json;
    }
    ravlex::String* json = Text(names::DefaultCommonProperties);
    PelladromeScriptApi::Log(ravlex::StringConcat(Text(names::CommonPropertiesDefaultLog), json));
    return json;
}

void PelladromeAnalytics::AddEvent(ravlex::String* name, PelladromeDictionary* fields)
{
    // Logged before the conversion, so warnings about the fields follow the name of their event in
    // the log. AddEventJson then logs the name again together with the JSON.
    PelladromeScriptApi::Log(ravlex::StringConcat(Text(names::AddEventLog), name));
    AddEventJson(name, PelladromeJson::DictionaryToJson(fields, true));
}

// The common properties travel beside the event's own JSON and are not merged into it here. They
// are resolved even when the bridge is disabled, so a provider runs for each event in either case.
void PelladromeAnalytics::AddEventJson(ravlex::String* name, ravlex::String* json)
{
    PelladromeScriptApi::Log(ravlex::StringConcat({Text(names::AddEventLog), name, Text(names::AddEventJsonInfix), json}));
    ravlex::String* common = GetCommonPropertiesJson();
    PelladromeScriptApi::Log(ravlex::StringConcat(Text(names::AddEventCommonPropertiesLog), common));
    Bridge(api)->AddAnalyticsEvent(name, json, common);
}

// Not strict, unlike the other dictionary forms here: a key such as "$name", which an event would
// drop, is written. Values without a JSON form are still left out.
void PelladromeAnalytics::UpdateGameUser(PelladromeDictionary* fields)
{
    UpdateGameUserJson(PelladromeJson::DictionaryToJson(fields, false));
}

void PelladromeAnalytics::UpdateGameUserJson(ravlex::String* json)
{
    Bridge(api)->UpdateGameUser(json);
}

void PelladromeAnalytics::AddFilterType(ravlex::String* name)
{
    Bridge(api)->AddAnalyticsFilterType(name);
}

void PelladromeAnalytics::SetMessagingButtonCallback(ravlex::String* objectName, ravlex::String* methodName)
{
    Bridge(api)->SetMessagingButtonCallback(objectName, methodName);
}

void PelladromeAnalytics::Start()
{
    Bridge(api)->StartAnalytics();
}

ravlex::String* PelladromeAnalytics::GetAutoPropertiesJSON()
{
    return Bridge(api)->GetAutoPropertiesJSON();
}

// Null is the answer of a disabled bridge, so callers must be ready for it.
ravlex::String* PelladromeAnalytics::GetAutoStringProperty(ravlex::String* name)
{
    return Bridge(api)->GetAutoStringProperty(name);
}

ravlex::String* PelladromeAnalytics::GetAutoUTCProperty(ravlex::String* name)
{
    return Bridge(api)->GetAutoUTCProperty(name);
}

// A disabled bridge answers 0, which cannot be told from a property whose value is 0. The int and
// double forms share this, and the bool form answers false.
int64_t PelladromeAnalytics::GetAutoLongLongProperty(ravlex::String* name)
{
    return Bridge(api)->GetAutoLongLongProperty(name);
}

int32_t PelladromeAnalytics::GetAutoIntProperty(ravlex::String* name)
{
    return Bridge(api)->GetAutoIntProperty(name);
}

double PelladromeAnalytics::GetAutoDoubleProperty(ravlex::String* name)
{
    return Bridge(api)->GetAutoDoubleProperty(name);
}

bool PelladromeAnalytics::GetAutoBoolProperty(ravlex::String* name)
{
    return Bridge(api)->GetAutoBoolProperty(name);
}

// A disabled bridge returns defaultValue itself, so callers choose the text they get without
// remote resources.
ravlex::String* PelladromeAnalytics::GetResourceAsString(ravlex::String* resource, ravlex::String* attribute,
                                                         ravlex::String* defaultValue)
{
    return Bridge(api)->GetResourceAsString(resource, attribute, defaultValue);
}

int32_t PelladromeAnalytics::GetResourceAsInt(ravlex::String* resource, ravlex::String* attribute,
                                              int32_t defaultValue)
{
    return Bridge(api)->GetResourceAsInt(resource, attribute, defaultValue);
}

float PelladromeAnalytics::GetResourceAsFloat(ravlex::String* resource, ravlex::String* attribute, float defaultValue)
{
    return Bridge(api)->GetResourceAsFloat(resource, attribute, defaultValue);
}

bool PelladromeAnalytics::GetResourceAsBool(ravlex::String* resource, ravlex::String* attribute, bool defaultValue)
{
    return Bridge(api)->GetResourceAsBool(resource, attribute, defaultValue);
}

// Passes a new empty dictionary because null would raise in DictionaryToJson; an enabled bridge
// receives "{}".
void PelladromeAnalytics::TrackPurchase(ravlex::String* productId, int32_t quantity)
{
    TrackPurchaseWithFields(productId, quantity, ravlex::New<PelladromeDictionary>());
}

// With a disabled bridge the fields are not looked at, so neither a null dictionary nor a refused
// key is noticed there.
void PelladromeAnalytics::TrackPurchaseWithFields(ravlex::String* productId, int32_t quantity,
                                                  PelladromeDictionary* fields)
{
    // The JSON is written only for a bridge that sends it.
    if (Bridge(api)->enabled)
        Bridge(api)->TrackPurchaseEvent(productId, quantity, PelladromeJson::DictionaryToJson(fields, true));
}

// The JSON is written before the bridge checks enabled, so null fields raise and refused entries
// warn on a disabled bridge too, unlike in TrackPurchaseWithFields.
void PelladromeAnalytics::StartPurchase(ravlex::String* productId, int32_t quantity, PelladromeDictionary* fields)
{
    Bridge(api)->StartPurchaseEvent(productId, quantity, PelladromeJson::DictionaryToJson(fields, true));
}

void PelladromeAnalytics::FinishPurchase(ravlex::String* resultCode, ravlex::String* transactionId,
                                         PelladromeDictionary* fields)
{
    FinishPurchaseJson(resultCode, transactionId, PelladromeJson::DictionaryToJson(fields, true));
}

void PelladromeAnalytics::FinishPurchaseJson(ravlex::String* resultCode, ravlex::String* transactionId,
                                             ravlex::String* json)
{
    Bridge(api)->FinishPurchaseEvent(resultCode, transactionId, json);
}

// The last argument has no effect; the call equals FinishPurchase with the first three.
void PelladromeAnalytics::FinishPurchaseWithIgnored(ravlex::String* resultCode, ravlex::String* transactionId,
                                                    PelladromeDictionary* fields, ravlex::String* ignored)
{
    (void)ignored;
    FinishPurchase(resultCode, transactionId, fields);
}

// The second text is the product here but the transaction in FinishPurchase. All are strings, so
// the compiler does not catch a mix-up.
void PelladromeAnalytics::FinishPurchaseWithReceipt(ravlex::String* resultCode, ravlex::String* productId,
                                                    ravlex::String* receipt, PelladromeDictionary* fields)
{
    FinishPurchaseWithReceiptJson(resultCode, productId, receipt, PelladromeJson::DictionaryToJson(fields, true));
}

void PelladromeAnalytics::FinishPurchaseWithReceiptJson(ravlex::String* resultCode, ravlex::String* productId,
                                                        ravlex::String* receipt, ravlex::String* json)
{
    Bridge(api)->FinishPurchaseEventWithReceipt(resultCode, productId, receipt, json);
}

} // namespace game

// Several names are registered more than once, each time for a method with other parameters:
// "FinishPurchase" stands for three methods here. The texts need not match the C++ names, so
// renaming a method leaves its registered name alone.
RAVLEX_DEFINE_CLASS(game::PelladromeAnalytics, "Assembly-CSharp.dll", "TavixGame", "PelladromeAnalytics")
{
    using A = game::PelladromeAnalytics;
    b.Field("api", &A::api);
    b.Field("commonPropertiesProvider", &A::commonPropertiesProvider);
    b.Field("commonPropertiesJSON", &A::commonPropertiesJSON);
    b.Method("SetCommonPropertiesProvider", &A::SetCommonPropertiesProvider);
    b.Method("SetCommonProperties", &A::SetCommonProperties);
    b.Method("SetCommonProperties", &A::SetCommonPropertiesJson);
    b.Method("AddEvent", &A::AddEvent);
    b.Method("AddEvent", &A::AddEventJson);
    b.Method("UpdateGameUser", &A::UpdateGameUser);
    b.Method("UpdateGameUser", &A::UpdateGameUserJson);
    b.Method("AddFilterType", &A::AddFilterType);
    b.Method("SetMessagingButtonCallback", &A::SetMessagingButtonCallback);
    b.Method("Start", &A::Start);
    b.Method("GetAutoPropertiesJSON", &A::GetAutoPropertiesJSON);
    b.Method("GetAutoStringProperty", &A::GetAutoStringProperty);
    b.Method("GetAutoUTCProperty", &A::GetAutoUTCProperty);
    b.Method("GetAutoLongLongProperty", &A::GetAutoLongLongProperty);
    b.Method("GetAutoIntProperty", &A::GetAutoIntProperty);
    b.Method("GetAutoDoubleProperty", &A::GetAutoDoubleProperty);
    b.Method("GetAutoBoolProperty", &A::GetAutoBoolProperty);
    b.Method("GetResourceAsString", &A::GetResourceAsString);
    b.Method("GetResourceAsInt", &A::GetResourceAsInt);
    b.Method("GetResourceAsFloat", &A::GetResourceAsFloat);
    b.Method("GetResourceAsBool", &A::GetResourceAsBool);
    b.Method("TrackPurchase", &A::TrackPurchase);
    b.Method("TrackPurchase", &A::TrackPurchaseWithFields);
    b.Method("StartPurchase", &A::StartPurchase);
    b.Method("FinishPurchase", &A::FinishPurchase);
    b.Method("FinishPurchase", &A::FinishPurchaseJson);
    b.Method("FinishPurchase", &A::FinishPurchaseWithIgnored);
    b.Method("FinishPurchaseWithReceipt", &A::FinishPurchaseWithReceipt);
    b.Method("FinishPurchaseWithReceipt", &A::FinishPurchaseWithReceiptJson);
}
