// PelladromeBootstrap: the start-up in its order, the configuration read by name, and the events' table.
#include "game/services/PelladromeBootstrap.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/sdk/PelladromeScriptApi.h"
#include "game/services/MenuBadge.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Reflection.h"

#include <string>
#include <unordered_map>

namespace game {

namespace {

// What the game does for an event, not the event itself: seven event names map onto these five
// cases, and three of them share LoggedOnly.
enum class SdkEventCase : int32_t { Ready, UserChanged, LoginComplete, LoggedOnly, NotificationCount };

// Built on the first event and kept for the process.
const std::unordered_map<std::u16string, SdkEventCase>& EventCases()
{
    // The keys are UTF-16 like the script strings, so an event name can be looked up without being
    // converted. A new event needs a row here and, unless an existing case fits, a case in
    // OnSdkEvent.
    static const std::unordered_map<std::u16string, SdkEventCase> cases = {
        {ravlex::Utf8ToUtf16(names::kSdkEventReady), SdkEventCase::Ready},
        {ravlex::Utf8ToUtf16(names::kSdkEventUserChanged), SdkEventCase::UserChanged},
        {ravlex::Utf8ToUtf16(names::kSdkEventLoginComplete), SdkEventCase::LoginComplete},
        {ravlex::Utf8ToUtf16(names::kSdkEventLogged1), SdkEventCase::LoggedOnly},
        {ravlex::Utf8ToUtf16(names::kSdkEventLogged2), SdkEventCase::LoggedOnly},
        {ravlex::Utf8ToUtf16(names::kSdkEventLogged3), SdkEventCase::LoggedOnly},
        {ravlex::Utf8ToUtf16(names::kSdkEventNotificationCount), SdkEventCase::NotificationCount},
    };
    return cases;
}

void BootLog(ravlex::String* message)
{
    TavixEngine::Debug::Log(message);
}

ravlex::String* BootText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// The configuration class: in the game's assembly first, then by the bare name; null when there is none.
ravlex::SystemType* ConfigurationClass()
{
    // Read at each call through a pointer that can be reassigned, so another class name takes
    // effect if it is set before Awake.
    const std::string name = PelladromeBootstrap::configClassName;
    // GetType answers null for a class it cannot find, which lets the second lookup follow. The
    // qualified name has the form "Name, Assembly-CSharp".
    if (ravlex::SystemType* type = ravlex::SystemType::GetType(BootText((name + ", Assembly-CSharp").c_str())))
        return type;
    return ravlex::SystemType::GetType(BootText(name.c_str()));
}

// The static property's value; a class without it raises.
ravlex::Object* ReadMember(ravlex::SystemType* config, const char* member)
{
    // Only a public static property counts; a field or a non-public property of the same name is
    // treated as missing.
    ravlex::PropertyInfo* property =
        config->GetProperty(BootText(member), ravlex::BindingFlags::Static | ravlex::BindingFlags::Public);
    if (property == nullptr)
        ravlex::Raise<ravlex::MissingMemberException>(
            (std::string(names::kSdkConfigMissingMember) + member).c_str());
    // A static property has no target object, and one without an index takes no arguments, hence
    // the two nulls.
    return property->GetValue(nullptr, nullptr);
}

// Marked as never returning, so the readers can go straight on to their casts after calling it.
[[noreturn]] void WrongType(const char* member)
{
    ravlex::Raise<ravlex::InvalidCastException>((std::string(names::kSdkConfigWrongType) + member).c_str());
}

// A text member (null stays null), or the fallback without the class.
ravlex::String* ReadText(ravlex::SystemType* config, const char* member, ravlex::String* fallback)
{
    // The fallback stands in for a missing class only. Once the class exists, a missing property
    // raises and a null value is returned as null, not replaced by the fallback.
    if (config == nullptr)
        return fallback;
    ravlex::Object* value = ReadMember(config, member);
    if (value != nullptr && value->GetClass() != ravlex::ClassOf<ravlex::String>())
        WrongType(member);
    return static_cast<ravlex::String*>(value);
}

template <class T>
T ReadNumber(ravlex::SystemType* config, const char* member)
{
    if (config == nullptr)
        return T{};
    ravlex::Object* value = ReadMember(config, member);
    // The boxed class must match exactly, with no widening: the game id is read as int64_t, so a
    // property declared as a 32-bit integer raises. Null raises too, unlike in ReadText, because a
    // number has no null to return.
    if (value == nullptr || value->GetClass() != ravlex::ClassOf<T>())
        WrongType(member);
    return ravlex::UnboxValue<T>(value);
}

PelladromeDictionary* ReadMap(ravlex::SystemType* config, const char* member)
{
    // Without the class the caller gets a new empty map, not null. With it, a null property is
    // passed on as null.
    if (config == nullptr)
        return ravlex::New<PelladromeDictionary>();
    ravlex::Object* value = ReadMember(config, member);
    if (value != nullptr && value->GetClass() != ravlex::ClassOf<PelladromeDictionary>())
        WrongType(member);
    return static_cast<PelladromeDictionary*>(value);
}

PelladromeScriptApi* SdkApi()
{
    return PelladromeScriptApi::GetInstance();
}

// False while there is no facade at all as well as while it is still starting, so callers need one
// test for both.
bool SdkApiReady()
{
    PelladromeScriptApi* api = SdkApi();
    return api != nullptr && api->IsReady();  // raw null test: a plain object, which no scene load destroys
}

// The facade raises NotSupportedException for an entry point whose native side is not registered yet (the portal's
// button, the analytics start); the start-up and the events go on after that warning.
template <class Call>
void WherePluginRegistered(Call call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        // Only this kind of exception becomes a warning. Any other is rethrown unchanged, so a
        // real failure in the call still reaches the caller.
        if (!ravlex::ClassIsSubclassOf(raised.Get()->GetClass(), ravlex::ClassOf<ravlex::NotSupportedException>()))
            throw;
        TavixEngine::Debug::LogAsWarning(raised.Get()->get_Message());
    }
}

} // namespace

// The characters are constant but the pointer is not, which is what lets the class name be
// replaced.
const char* PelladromeBootstrap::configClassName = names::kSdkConfigClassName;

void PelladromeBootstrap::Awake()
{
    using Settings = PelladromeScriptSettings;
    // Loaded first, so the values assigned below replace the loaded ones and not the other way
    // round.
    Settings::Load();
    ravlex::String* launchedKey = BootText(names::kPrefSdkLaunched);
    // The key's presence decides, not its value: the first launch writes 1, and each later launch
    // finds the key. Only a returning player gets DeferAnalytics set here, which moves the
    // analytics start to the SDK's ready event.
    if (TavixEngine::PlayerPrefs::HasKey(launchedKey))
    {
        BootLog(BootText(names::kLogSdkReturning));
        Settings::DeferAnalytics = true;
    }
    else
    {
        TavixEngine::PlayerPrefs::SetIntOrThrow(launchedKey, 1);
        BootLog(BootText(names::kLogSdkFirstLaunch));
    }
    Settings::Enabled = true;
    Settings::PauseWhilePortalOpen = true;
    Settings::ManageSharedCache = true;

    // All settings are filled in before Initialize below, so the SDK has them when it starts. A
    // missing configuration class is no error: each reader then gives its fallback.
    ravlex::SystemType* config = ConfigurationClass();
    Settings::Domain = ReadText(config, names::kSdkConfigTextA, BootText(names::kSdkDefaultTextA));
    Settings::EventsProductId = ReadText(config, names::kSdkConfigTextB, ravlex::StringEmpty());
    Settings::EventsWriteKey = ReadText(config, names::kSdkConfigTextC, ravlex::StringEmpty());
    Settings::AttributionAppToken = ReadText(config, names::kSdkConfigTextG, ravlex::StringEmpty());
    // A fixed text, the one setting in this group that the configuration class cannot change.
    Settings::AttributionEnvironment = BootText(names::kSdkSettingTextH);
    Settings::AttributionEventTokens = ReadMap(config, names::kSdkConfigMap);
    Settings::AppleId = ReadText(config, names::kSdkConfigTextD, ravlex::StringEmpty());
    Settings::AdTrackId = ReadText(config, names::kSdkConfigTextE, ravlex::StringEmpty());
    Settings::MessagingAppId = ReadNumber<int32_t>(config, names::kSdkConfigNumber);
    Settings::MessagingApiKey = ReadText(config, names::kSdkConfigTextF, ravlex::StringEmpty());

    // Without the configuration class the id is 0 and the key is empty, and Initialize is still
    // called with them.
    const int64_t gameId = ReadNumber<int64_t>(config, names::kSdkConfigGameId);
    ravlex::String* key = ReadText(config, names::kSdkConfigApiKey, ravlex::StringEmpty());
    PelladromeScriptApi* api = PelladromeScriptApi::Initialize(gameId, key);

    // The listener is given as two texts, an object name and a method name, not as a pointer.
    // Renaming the object or OnSdkEvent without the matching constant would leave the events
    // without a receiver.
    api->SetEventListener(BootText(names::kSdkObjectName), BootText(names::kSdkEventMethodName));
    PelladromePortal* portal = api->portal;
    // One call at a time, so the portal keeps each value even while its native side is missing.
    WherePluginRegistered([portal] { portal->SetNativeButton(false); });
    WherePluginRegistered([portal] { portal->SetButtonX(-100); });
    WherePluginRegistered([portal] { portal->SetButtonY(-100); });
    WherePluginRegistered([portal] { portal->SetButtonSize(48); });
    WherePluginRegistered([portal] { portal->HideButton(); });
}

void PelladromeBootstrap::OnSdkEvent(ravlex::String* eventName)
{
    // A null name becomes an empty text, so the lookup has something to compare and null is never
    // dereferenced.
    const std::u16string name = eventName != nullptr ? std::u16string(eventName->View()) : std::u16string();
    const auto found = EventCases().find(name);
    // An unknown event is not an error: it skips the switch, writes no log line and is still
    // confirmed below.
    if (found != EventCases().end())
    {
        PelladromeScriptApi* api = ravlex::NullCheck(SdkApi());
        ravlex::String* eventPart = ravlex::StringConcat(BootText(names::kLogSdkEventPrefix), eventName);
        switch (found->second)
        {
        case SdkEventCase::Ready:
            BootLog(BootText(names::kLogSdkReady));
            // Without the deferral there is nothing to start here. If the native side of the start
            // is missing, only a warning is logged and the event is still confirmed.
            if (PelladromeScriptSettings::DeferAnalytics)
            {
                BootLog(BootText(names::kLogSdkAnalyticsStart));
                PelladromeAnalytics* analytics = api->analytics;
                WherePluginRegistered([analytics] { analytics->Start(); });
            }
            break;
        case SdkEventCase::UserChanged:
            // Only the id is refreshed here; the name is read on a completed login.
            userId = api->userServices->GetUserId();
            BootLog(ravlex::StringConcat(
                {eventPart, BootText(names::kLogSdkUserIdInfix), ravlex::Int64ToString(userId)}));
            break;
        case SdkEventCase::LoginComplete:
            userId = api->userServices->GetUserId();
            userName = api->userServices->GetUsername();
            BootLog(ravlex::StringConcat(
                {eventPart, BootText(names::kLogSdkUserIdInfix), ravlex::Int64ToString(userId)}));
            BootLog(ravlex::StringConcat(BootText(names::kLogSdkUserNamePrefix), userName));
            break;
        case SdkEventCase::LoggedOnly:
            BootLog(eventPart);
            break;
        case SdkEventCase::NotificationCount:
            BootLog(BootText(names::kLogSdkNotificationCount));
            RefreshNotificationBadge();
            break;
        }
    }
    // Confirmed last, after the handling, so an exception raised by a case leaves the event
    // unconfirmed. An event that needed no work, such as a notification count in a scene without
    // the menu, is confirmed like the others.
    if (PelladromeScriptApi* api = SdkApi())  // raw null test: a plain object, which no scene load destroys
        api->ConfirmMessageReceived(eventName);
}

void PelladromeBootstrap::RefreshNotificationBadge()
{
    // Looked up first, so a scene without the menu asks the facade nothing.
    if (!TavixEngine::Alive(TavixEngine::GameObject::Find(BootText(names::UiCameraName))))
        return;
    // The facade answers 0 after its not-ready warning until the SDK is ready. Raw null test: a plain object.
    PelladromeScriptApi* api = SdkApi();
    // Without a facade the badge is given 0, so it does not keep showing an earlier count.
    ShowMenuNotificationBadge(api != nullptr ? api->userServices->GetNotificationCount() : 0);
}

void PelladromeBootstrap::OpenPortal()
{
    // A press before the SDK is ready does nothing and is not remembered for later.
    if (SdkApiReady())
        SdkApi()->portal->OpenPortal();
}

} // namespace game

// Registered under TavixGame, as the other scripts are. OnSdkEvent is listed with the other
// methods, and the listener set in Awake addresses the event method by name. The configuration
// class name is a C++ static and is not among the registered fields.
RAVLEX_DEFINE_CLASS(game::PelladromeBootstrap, "Assembly-CSharp.dll", "TavixGame", "PelladromeBootstrap")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(userId, userName);
    RAVLEX_METHODS(Awake, OnSdkEvent, RefreshNotificationBadge, OpenPortal);
}
