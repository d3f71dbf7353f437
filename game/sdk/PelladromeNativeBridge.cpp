// PelladromeNativeBridge: each entry point's call when the bridge is enabled, and its fixed answer (after its
// warning, for most) when it is not.
#include "game/sdk/PelladromeScriptApi.h"

#include "game/names/SdkNames.h"

#include "scripting/script/Application.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/FileStream.h"

namespace game {

namespace {

namespace calls {
// Stands between the game and the platform's plugin functions, which the wrappers in calls reach.
// The constructor works out enabled once from the settings and the platform, and the entry points
// test it before they touch the plugin. When it is false, getters return a fixed value or the
// caller's default, and the other calls do nothing beyond a possible warning. Warnings share the
// static switch warnWhenUnavailable, read in WarnUnavailable after the class constructor has been
// asked to run. A new entry point needs the same test, or it would call the plugin where the
// bridge is off.
RAVLEX_PLUGIN_CALL_WRAPPERS(SDK_PLUGIN_CALLS)
RAVLEX_PLUGIN_CALL_WRAPPERS(SDK_FACADE_PLUGIN_CALLS)
} // namespace calls

// The application's platform code on the iPhone player.
constexpr int32_t kIPhonePlayerPlatform = 8;
} // namespace

// Shared by all bridges: false silences the warnings of each of them but changes no answer.
bool PelladromeNativeBridge::warnWhenUnavailable = true;

// onIPhone is set in the initializer list because the body reads it for enabled. owner is only
// stored here.
PelladromeNativeBridge::PelladromeNativeBridge(PelladromeScriptApi* owner, bool settingsEnabled)
    : api(owner), onIPhone(TavixEngine::Application::get_platform() == kIPhonePlayerPlatform)
{
    // Both conditions are needed: with the settings on but another platform, onIPhone is false and
    // the calls stay off.
    enabled = settingsEnabled && onIPhone;
}

// Sets the switch to true again, so a false written before this runs would be lost.
void PelladromeNativeBridge::StaticConstructor()
{
    warnWhenUnavailable = true;
}

// Asks the runtime for the class constructor, since C++ code that reads the static directly does
// not trigger it.
void PelladromeNativeBridge::Load()
{
    ravlex::RunClassConstructor(ravlex::ClassOf<PelladromeNativeBridge>());
}

// Load comes before the read, so the switch has the class constructor's value or a later one. All
// the warnings here pass through this method, also the one about a second listener, which is given
// while the bridge is enabled.
void PelladromeNativeBridge::WarnUnavailable(const char* message)
{
    Load();
    if (warnWhenUnavailable)
        PelladromeScriptApi::LogWarning(message);
}

// A disabled bridge ignores the record and the key and just warns. The two log messages enclose
// the plugin call, so a start message without its end shows that the call did not return.
void PelladromeNativeBridge::Initialize(int64_t gameId, ravlex::String* apiKey, PelkTavixSettingsRecord* record)
{
    if (!enabled) {
        WarnUnavailable(names::UnavailableInitializeWarning);
        return;
    }
    PelladromeScriptApi::Log(names::NativeInitializeStartLog);
    calls::Initialize(gameId, apiKey, record);
    PelladromeScriptApi::Log(names::NativeInitializeDoneLog);
}

// The substitute name is an ordinary text, not null, so a caller cannot tell from the result alone
// that the bridge is off.
ravlex::String* PelladromeNativeBridge::GetUsername()
{
    if (enabled)
        return calls::GetUsername();
    WarnUnavailable(names::UnavailableUsernameWarning);
    return ravlex::StringNew(names::DefaultUserName);
}

// As with the user name, a disabled bridge gives a fixed text and not null.
ravlex::String* PelladromeNativeBridge::GetGameAuthToken()
{
    if (enabled)
        return calls::GetGameAuthToken();
    WarnUnavailable(names::UnavailableGameAuthTokenWarning);
    return ravlex::StringNew(names::DefaultGameAuthToken);
}

// -1 stands for no user when the bridge is off. Code that uses the id as a key or sends it on has
// to check for it first.
int64_t PelladromeNativeBridge::GetUserId()
{
    if (enabled)
        return calls::GetUserId();
    WarnUnavailable(names::UnavailableUserIdWarning);
    return -1;
}

// Answers true when disabled, unlike the other yes-or-no queries here, so without the plugin the
// player counts as a guest.
bool PelladromeNativeBridge::IsGuest()
{
    if (enabled)
        return calls::IsGuest();
    WarnUnavailable(names::UnavailableIsGuestWarning);
    return true;
}

// False when disabled, so whatever depends on it stays locked without the plugin.
bool PelladromeNativeBridge::HasPelkPlus()
{
    if (enabled)
        return calls::HasPelkPlus();
    WarnUnavailable(names::UnavailablePelkPlusWarning);
    return false;
}

bool PelladromeNativeBridge::HasUnreadGuildMessages()
{
    if (enabled)
        return calls::HasUnreadGuildMessages();
    WarnUnavailable(names::UnavailableGuildMessagesWarning);
    return false;
}

// 0 is also a normal count, so only the warning tells a disabled bridge from an empty list.
int32_t PelladromeNativeBridge::GetNotificationCount()
{
    if (enabled)
        return calls::GetNotificationCount();
    WarnUnavailable(names::UnavailableNotificationCountWarning);
    return 0;
}

void PelladromeNativeBridge::SetCharacterToken(ravlex::String* token)
{
    if (enabled)
        calls::SetCharacterToken(token);
    else
        WarnUnavailable(names::UnavailableCharacterTokenWarning);
}

// Dropped without a warning when disabled, unlike SetCharacterToken above.
void PelladromeNativeBridge::SubmitStat(ravlex::String* name, int64_t value)
{
    if (enabled)
        calls::SubmitStat(name, value);
}

// The disabled answer is the empty text, which is not valid JSON; a caller that parses it must
// test for it. The single text properties below answer null instead.
ravlex::String* PelladromeNativeBridge::GetAutoPropertiesJSON()
{
    if (enabled)
        return calls::GetAutoPropertiesJSON();
    WarnUnavailable(names::UnavailableAutoPropertiesWarning);
    return ravlex::StringEmpty();
}

// This and the five typed getters that follow share one warning text, so the log does not tell
// which property was asked for.
ravlex::String* PelladromeNativeBridge::GetAutoStringProperty(ravlex::String* name)
{
    if (enabled)
        return calls::GetAutoStringProperty(name);
    WarnUnavailable(names::UnavailableAutoPropertyWarning);
    return nullptr;
}

ravlex::String* PelladromeNativeBridge::GetAutoUTCProperty(ravlex::String* name)
{
    if (enabled)
        return calls::GetAutoUTCProperty(name);
    WarnUnavailable(names::UnavailableAutoPropertyWarning);
    return nullptr;
}

// 0 when disabled, the same as a property that is really 0.
int64_t PelladromeNativeBridge::GetAutoLongLongProperty(ravlex::String* name)
{
    if (enabled)
        return calls::GetAutoLongLongProperty(name);
    WarnUnavailable(names::UnavailableAutoPropertyWarning);
    return 0;
}

int32_t PelladromeNativeBridge::GetAutoIntProperty(ravlex::String* name)
{
    if (enabled)
        return calls::GetAutoIntProperty(name);
    WarnUnavailable(names::UnavailableAutoPropertyWarning);
    return 0;
}

double PelladromeNativeBridge::GetAutoDoubleProperty(ravlex::String* name)
{
    if (enabled)
        return calls::GetAutoDoubleProperty(name);
    WarnUnavailable(names::UnavailableAutoPropertyWarning);
    return 0.0;
}

bool PelladromeNativeBridge::GetAutoBoolProperty(ravlex::String* name)
{
    if (enabled)
        return calls::GetAutoBoolProperty(name);
    WarnUnavailable(names::UnavailableAutoPropertyWarning);
    return false;
}

// The four resource getters give no warning when disabled, because the caller has supplied the
// answer. When enabled, defaultValue goes to the plugin with the names, and the plugin's answer is
// returned as it is.
ravlex::String* PelladromeNativeBridge::GetResourceAsString(ravlex::String* resource, ravlex::String* attribute,
                                                            ravlex::String* defaultValue)
{
    return enabled ? calls::GetResourceAsString(resource, attribute, defaultValue) : defaultValue;
}

int32_t PelladromeNativeBridge::GetResourceAsInt(ravlex::String* resource, ravlex::String* attribute,
                                                 int32_t defaultValue)
{
    return enabled ? calls::GetResourceAsInt(resource, attribute, defaultValue) : defaultValue;
}

float PelladromeNativeBridge::GetResourceAsFloat(ravlex::String* resource, ravlex::String* attribute,
                                                 float defaultValue)
{
    return enabled ? calls::GetResourceAsFloat(resource, attribute, defaultValue) : defaultValue;
}

bool PelladromeNativeBridge::GetResourceAsBool(ravlex::String* resource, ravlex::String* attribute,
                                               bool defaultValue)
{
    return enabled ? calls::GetResourceAsBool(resource, attribute, defaultValue) : defaultValue;
}

// Takes finished JSON for both the event and the common properties; neither is checked here. From
// this method down to FinishPurchaseEventWithReceipt, a disabled bridge drops the call silently,
// so a missing event leaves no trace from the bridge in the log.
void PelladromeNativeBridge::AddAnalyticsEvent(ravlex::String* name, ravlex::String* eventJson,
                                               ravlex::String* commonJson)
{
    if (enabled)
        calls::AddAnalyticsEvent(name, eventJson, commonJson);
}

void PelladromeNativeBridge::AddAnalyticsFilterType(ravlex::String* name)
{
    if (enabled)
        calls::AddAnalyticsFilterType(name);
}

void PelladromeNativeBridge::UpdateGameUser(ravlex::String* json)
{
    if (enabled)
        calls::UpdateGameUser(json);
}

// PelladromeAnalytics calls this each time a source of the common properties is set, and the text
// holds the full set, not a change to it.
void PelladromeNativeBridge::SetCommonPropertiesJSON(ravlex::String* json)
{
    if (enabled)
        calls::SetCommonPropertiesJSON(json);
}

void PelladromeNativeBridge::StartAnalytics()
{
    if (enabled)
        calls::StartAnalytics();
}

void PelladromeNativeBridge::SetMessagingButtonCallback(ravlex::String* objectName, ravlex::String* methodName)
{
    if (enabled)
        calls::SetMessagingButtonCallback(objectName, methodName);
}

// TrackPurchaseWithFields tests enabled as well, to avoid writing the JSON; the test here covers
// other callers.
void PelladromeNativeBridge::TrackPurchaseEvent(ravlex::String* productId, int32_t quantity,
                                                ravlex::String* fieldsJson)
{
    if (enabled)
        calls::TrackPurchaseEvent(productId, quantity, fieldsJson);
}

void PelladromeNativeBridge::StartPurchaseEvent(ravlex::String* productId, int32_t quantity,
                                                ravlex::String* fieldsJson)
{
    if (enabled)
        calls::StartPurchaseEvent(productId, quantity, fieldsJson);
}

void PelladromeNativeBridge::FinishPurchaseEvent(ravlex::String* resultCode, ravlex::String* transactionId,
                                                 ravlex::String* fieldsJson)
{
    if (enabled)
        calls::FinishPurchaseEvent(resultCode, transactionId, fieldsJson);
}

// The second text is the product, not the transaction as in FinishPurchaseEvent, and the receipt
// sits between it and the fields.
void PelladromeNativeBridge::FinishPurchaseEventWithReceipt(ravlex::String* resultCode, ravlex::String* productId,
                                                            ravlex::String* receipt, ravlex::String* fieldsJson)
{
    if (enabled)
        calls::FinishPurchaseEventWithReceipt(resultCode, productId, receipt, fieldsJson);
}

// Opening and closing warn when disabled, while the button calls below stay silent.
void PelladromeNativeBridge::OpenPelladrome(ravlex::String* target)
{
    if (enabled)
        calls::OpenPelladrome(target);
    else
        WarnUnavailable(names::UnavailableOpenPortalWarning);
}

void PelladromeNativeBridge::ClosePelladrome()
{
    if (enabled)
        calls::ClosePelladrome();
    else
        WarnUnavailable(names::UnavailableClosePortalWarning);
}

void PelladromeNativeBridge::ShowButton()
{
    if (enabled)
        calls::ShowButton();
}

void PelladromeNativeBridge::HideButton()
{
    if (enabled)
        calls::HideButton();
}

void PelladromeNativeBridge::SetNativeButton(bool flag)
{
    if (enabled)
        calls::SetNativeButton(flag);
}

// Position and size are passed on unchanged, with no range check and no copy kept here, so they
// cannot be read back from the bridge.
void PelladromeNativeBridge::SetButtonX(int32_t x)
{
    if (enabled)
        calls::SetButtonX(x);
}

void PelladromeNativeBridge::SetButtonY(int32_t y)
{
    if (enabled)
        calls::SetButtonY(y);
}

void PelladromeNativeBridge::SetButtonSize(int32_t size)
{
    if (enabled)
        calls::SetButtonSize(size);
}

// Returns a new texture on each call, so a caller that needs the image repeatedly should keep it.
// When disabled, the texture has the requested size but no image is loaded into it; it is not
// null, so callers can use it without a check.
TavixEngine::Texture2D* PelladromeNativeBridge::RenderButtonImage(int32_t side)
{
    TavixEngine::Texture2D* texture = ravlex::New<TavixEngine::Texture2D>();
    // New does not give the texture its size; this second step does, and it must come before
    // LoadImage and before the early return.
    texture->ConstructWithSize(side, side);
    if (!enabled) {
        WarnUnavailable(names::UnavailableButtonImageWarning);
        return texture;
    }
    // The plugin answers with the path of an image file, not with the pixels. It is not told the
    // side, so side affects just the texture created above.
    ravlex::String* path = calls::RenderButtonImage();
    // A missing file raises the file exception here, before anyone keeps the texture.
    ravlex::ArrayOf<uint8_t>* bytes = ravlex::File::ReadAllBytes(path);
    // Loads into the texture made above, so the caller gets the same object on both paths.
    texture->LoadImage(bytes);
    return texture;
}

// Only the first listener is registered. A call on a disabled bridge returns before the flag is
// touched and gives no warning.
void PelladromeNativeBridge::SetEventListener(ravlex::String* objectName, ravlex::String* methodName)
{
    if (!enabled)
        return;
    // A second call leaves the first listener in place and warns, even if it names the same object
    // and method.
    if (listenerSet) {
        WarnUnavailable(names::SecondListenerWarning);
        return;
    }
    // Set before the plugin call, so a call that comes back here during registration is already
    // treated as the second.
    listenerSet = true;
    calls::SetEventListener(objectName, methodName);
}

void PelladromeNativeBridge::ConfirmMessageReceived(ravlex::String* message)
{
    if (enabled)
        calls::ConfirmMessageReceived(message);
}

// The plugin is asked only if the bridge is enabled. False therefore means either that the bridge
// is off or that the plugin is not ready yet, and waiting for true would not end on a disabled
// bridge.
bool PelladromeNativeBridge::IsApiReady()
{
    return enabled && calls::IsApiReady();
}

void PelladromeNativeBridge::RefreshCommonProperties(bool flag)
{
    (void)flag;
}

} // namespace game

// Registers the fields, the static switch and the static constructor, but none of the entry
// points, so those are reached from C++ and not by a name registered here.
RAVLEX_DEFINE_CLASS(game::PelladromeNativeBridge, "Assembly-CSharp.dll", "TavixGame", "PelladromeNativeBridge")
{
    using B = game::PelladromeNativeBridge;
    b.Field("api", &B::api);
    b.Field("enabled", &B::enabled);
    b.Field("listenerSet", &B::listenerSet);
    b.Field("onIPhone", &B::onIPhone);
    b.StaticField("warnWhenUnavailable", &B::warnWhenUnavailable);
    b.StaticConstructor(&B::StaticConstructor);
}
