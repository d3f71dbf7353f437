// PelladromeScriptApi: the scripts' one way to the publisher SDK. The start-up settings, the API object with its
// native bridge and its four services (user services, statistics, portal, analytics), and the JSON writer the
// analytics and the settings dictionaries go through. Off the iPhone player, or with the bridge switched off, no
// native function is called and every operation answers a fixed default, so the game runs unchanged without the
// SDK. Main thread only, like every script.
#pragma once

#include "scripting/script/Rect.h"

#include "game/sdk/PelladromeSettingsRecord.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct Texture2D;
} // namespace TavixEngine

namespace game {

struct PelladromeScriptApi;

// What the game hands the SDK as properties, events and options: text keys, values of the writer's kinds.
using PelladromeDictionary = ravlex::Dictionary<ravlex::String*, ravlex::Object*>;

struct CommonPropertiesProviderKind {};
// Asked for the common properties each time they are needed; of a chain, the last function's answer counts.
using CommonPropertiesProvider = ravlex::DelegateOf<PelladromeDictionary*(), CommonPropertiesProviderKind>;

// The start-up options, set by the game before Initialize; the fields in the order of the record they fill.
struct PelladromeScriptSettings : ravlex::Object {
    static bool DebugEnabled;
    static bool Enabled; // not copied: switches the native bridge
    static bool ScaleButtonPosition;
    static bool PauseWhilePortalOpen;
    static bool ManageAudioSession;
    static ravlex::String* Domain;
    static ravlex::String* EventsProductId;
    static ravlex::String* EventsWriteKey;
    static ravlex::String* AppleId;
    static ravlex::String* AdTrackId;
    static bool AdTrackUpgrade;
    static ravlex::String* AutoAnalyticsMode;
    static ravlex::String* AutoAnalyticsFilter;
    static bool ManageSharedCache;
    static int32_t MessagingAppId;
    static ravlex::String* MessagingApiKey;
    static ravlex::String* AdTrackQaUntil;
    static PelladromeDictionary* MessagingOptions;
    static bool DeferAnalytics;
    static ravlex::String* AttributionAppToken;
    static ravlex::String* AttributionEnvironment;
    static PelladromeDictionary* AttributionEventTokens;
    static bool PersistentWebView;
    static ravlex::String* PanelOrientationOverride;

    static void StaticConstructor();
    // Runs the class constructor once, as compiled script code does before a static field is first read.
    static void Load();
    // The record field by field; a dictionary as its lenient JSON, the empty text when there is none.
    static PelkTavixSettingsRecord ToRecord();
    // Puts every field back to its initial value (tests start from them).
    static void ResetForTesting();
};

// Dictionaries to JSON text. Strict mode (events, common properties, purchases) refuses some keys; lenient mode
// (game-user updates, the settings dictionaries) writes every key. Entries that cannot be written are left out
// with warnings, so the text stays valid JSON.
struct PelladromeJson : ravlex::Object {
    static ravlex::String* DictionaryToJson(PelladromeDictionary* dictionary, bool strict);
    // The value's JSON, or null when it cannot be written (after its warning).
    static ravlex::String* ValueToJson(ravlex::Object* value, bool strict);
    static ravlex::String* QuotedText(ravlex::String* text);
    // The quoted key, or null when strict mode refuses it.
    static ravlex::String* ValidatedKey(ravlex::String* key);
};

// The only class that calls the wrapper's entry points; disabled, it answers each one's default.
struct PelladromeNativeBridge : ravlex::Object {
    PelladromeScriptApi* api = nullptr;
    bool enabled = false;
    bool listenerSet = false;
    bool onIPhone = false;
    static bool warnWhenUnavailable;

    PelladromeNativeBridge() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PelladromeNativeBridge, ravlex::Object)
    PelladromeNativeBridge(PelladromeScriptApi* owner, bool settingsEnabled);

    static void StaticConstructor();
    static void Load();
    void WarnUnavailable(const char* message);

    void Initialize(int64_t gameId, ravlex::String* apiKey, PelkTavixSettingsRecord* record);
    ravlex::String* GetUsername();
    ravlex::String* GetGameAuthToken();
    int64_t GetUserId();
    bool IsGuest();
    bool HasPelkPlus();
    bool HasUnreadGuildMessages();
    int32_t GetNotificationCount();
    void SetCharacterToken(ravlex::String* token);
    void SubmitStat(ravlex::String* name, int64_t value);
    ravlex::String* GetAutoPropertiesJSON();
    ravlex::String* GetAutoStringProperty(ravlex::String* name);
    ravlex::String* GetAutoUTCProperty(ravlex::String* name);
    int64_t GetAutoLongLongProperty(ravlex::String* name);
    int32_t GetAutoIntProperty(ravlex::String* name);
    double GetAutoDoubleProperty(ravlex::String* name);
    bool GetAutoBoolProperty(ravlex::String* name);
    ravlex::String* GetResourceAsString(ravlex::String* resource, ravlex::String* attribute,
                                        ravlex::String* defaultValue);
    int32_t GetResourceAsInt(ravlex::String* resource, ravlex::String* attribute, int32_t defaultValue);
    float GetResourceAsFloat(ravlex::String* resource, ravlex::String* attribute, float defaultValue);
    bool GetResourceAsBool(ravlex::String* resource, ravlex::String* attribute, bool defaultValue);
    void AddAnalyticsEvent(ravlex::String* name, ravlex::String* eventJson, ravlex::String* commonJson);
    void AddAnalyticsFilterType(ravlex::String* name);
    void UpdateGameUser(ravlex::String* json);
    void SetCommonPropertiesJSON(ravlex::String* json);
    void StartAnalytics();
    void SetMessagingButtonCallback(ravlex::String* objectName, ravlex::String* methodName);
    void TrackPurchaseEvent(ravlex::String* productId, int32_t quantity, ravlex::String* fieldsJson);
    void StartPurchaseEvent(ravlex::String* productId, int32_t quantity, ravlex::String* fieldsJson);
    void FinishPurchaseEvent(ravlex::String* resultCode, ravlex::String* transactionId, ravlex::String* fieldsJson);
    void FinishPurchaseEventWithReceipt(ravlex::String* resultCode, ravlex::String* productId,
                                        ravlex::String* receipt, ravlex::String* fieldsJson);
    void OpenPelladrome(ravlex::String* target);
    void ClosePelladrome();
    void ShowButton();
    void HideButton();
    void SetNativeButton(bool flag);
    void SetButtonX(int32_t x);
    void SetButtonY(int32_t y);
    void SetButtonSize(int32_t size);
    // A texture of the side; enabled, the native button's rendered image loaded into it.
    TavixEngine::Texture2D* RenderButtonImage(int32_t side);
    void SetEventListener(ravlex::String* objectName, ravlex::String* methodName);
    void ConfirmMessageReceived(ravlex::String* message);
    bool IsApiReady();
    // The platform's own hook when the game refreshes the common properties: nothing here.
    void RefreshCommonProperties(bool flag);
};

struct PelladromeUserServices : ravlex::Object {
    PelladromeScriptApi* api = nullptr;

    PelladromeUserServices() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PelladromeUserServices, ravlex::Object)
    explicit PelladromeUserServices(PelladromeScriptApi* owner) : api(owner) {}

    bool IsGuest();
    ravlex::String* GetUsername();
    ravlex::String* GetGameAuthToken();
    int64_t GetUserId();
    bool HasPelkPlus();
    int32_t GetNotificationCount();
    bool HasUnreadGuildMessages();
    void SetCharacterToken(ravlex::String* token);
};

struct PelladromeStats : ravlex::Object {
    PelladromeScriptApi* api = nullptr;

    PelladromeStats() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PelladromeStats, ravlex::Object)
    explicit PelladromeStats(PelladromeScriptApi* owner) : api(owner) {}

    void Submit(ravlex::String* name, int64_t value);
};

struct PelladromePortal : ravlex::Object {
    PelladromeScriptApi* api = nullptr;
    bool buttonHidden = true;
    bool nativeButton = true;
    bool scaledRect = true;
    int32_t buttonX = 0;
    int32_t buttonY = 0;
    int32_t buttonSize = 64;
    TavixEngine::Texture2D* buttonTexture = nullptr;

    PelladromePortal() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PelladromePortal, ravlex::Object)
    explicit PelladromePortal(PelladromeScriptApi* owner) : api(owner) {}

    void ShowButton();
    void HideButton();
    void SetButtonX(int32_t x);
    void SetButtonY(int32_t y);
    void SetButtonSize(int32_t size);
    void SetNativeButton(bool flag);
    bool IsButtonHidden() const { return buttonHidden; }
    bool IsNativeButton() const { return nativeButton; }
    void OpenPortal();
    void OpenPortalTo(ravlex::String* target);
    void ClosePortal();
    TavixEngine::Rect GetButtonRect();
    TavixEngine::Texture2D* GetButtonTexture();
    void TrackPurchase(ravlex::String* productId, int32_t quantity);
};

struct PelladromeAnalytics : ravlex::Object {
    PelladromeScriptApi* api = nullptr;
    CommonPropertiesProvider* commonPropertiesProvider = nullptr;
    ravlex::String* commonPropertiesJSON = nullptr;

    PelladromeAnalytics() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PelladromeAnalytics, ravlex::Object)
    explicit PelladromeAnalytics(PelladromeScriptApi* owner) : api(owner) {}

    void SetCommonPropertiesProvider(CommonPropertiesProvider* provider);
    void SetCommonPropertiesJson(ravlex::String* json);
    void SetCommonProperties(PelladromeDictionary* properties);
    // Sends the current common properties.
    void UpdateCommonProperties();
    ravlex::String* GetCommonPropertiesJson();
    void AddEvent(ravlex::String* name, PelladromeDictionary* fields);
    void AddEventJson(ravlex::String* name, ravlex::String* json);
    void UpdateGameUser(PelladromeDictionary* fields);
    void UpdateGameUserJson(ravlex::String* json);
    void AddFilterType(ravlex::String* name);
    void SetMessagingButtonCallback(ravlex::String* objectName, ravlex::String* methodName);
    void Start();
    ravlex::String* GetAutoPropertiesJSON();
    ravlex::String* GetAutoStringProperty(ravlex::String* name);
    ravlex::String* GetAutoUTCProperty(ravlex::String* name);
    int64_t GetAutoLongLongProperty(ravlex::String* name);
    int32_t GetAutoIntProperty(ravlex::String* name);
    double GetAutoDoubleProperty(ravlex::String* name);
    bool GetAutoBoolProperty(ravlex::String* name);
    ravlex::String* GetResourceAsString(ravlex::String* resource, ravlex::String* attribute,
                                        ravlex::String* defaultValue);
    int32_t GetResourceAsInt(ravlex::String* resource, ravlex::String* attribute, int32_t defaultValue);
    float GetResourceAsFloat(ravlex::String* resource, ravlex::String* attribute, float defaultValue);
    bool GetResourceAsBool(ravlex::String* resource, ravlex::String* attribute, bool defaultValue);
    void TrackPurchase(ravlex::String* productId, int32_t quantity);
    void TrackPurchaseWithFields(ravlex::String* productId, int32_t quantity, PelladromeDictionary* fields);
    void StartPurchase(ravlex::String* productId, int32_t quantity, PelladromeDictionary* fields);
    void FinishPurchase(ravlex::String* resultCode, ravlex::String* transactionId, PelladromeDictionary* fields);
    void FinishPurchaseJson(ravlex::String* resultCode, ravlex::String* transactionId, ravlex::String* json);
    // The older form's extra argument means nothing any more.
    void FinishPurchaseWithIgnored(ravlex::String* resultCode, ravlex::String* transactionId,
                                   PelladromeDictionary* fields, ravlex::String* ignored);
    void FinishPurchaseWithReceipt(ravlex::String* resultCode, ravlex::String* productId, ravlex::String* receipt,
                                   PelladromeDictionary* fields);
    void FinishPurchaseWithReceiptJson(ravlex::String* resultCode, ravlex::String* productId,
                                       ravlex::String* receipt, ravlex::String* json);
};

struct PelladromeScriptApi : ravlex::Object {
    static PelladromeScriptApi* instance;

    PelladromePortal* portal = nullptr;
    PelladromeUserServices* userServices = nullptr;
    PelladromeStats* stats = nullptr;
    PelladromeAnalytics* analytics = nullptr;
    PelladromeNativeBridge* nativeBridge = nullptr;

    PelladromeScriptApi() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PelladromeScriptApi, ravlex::Object)

    static PelladromeScriptApi* Initialize(int64_t gameId, ravlex::String* apiKey);
    static PelladromeScriptApi* GetInstance() { return instance; }
    bool IsReady();
    void SetEventListener(ravlex::String* objectName, ravlex::String* methodName);
    void ConfirmMessageReceived(ravlex::String* message);
    void RefreshCommonProperties(bool flag);
    static void Log(ravlex::String* message);
    static void LogWarning(ravlex::String* message);
    static void Log(const char* message);
    static void LogWarning(const char* message);

    // Forgets the API object, as a fresh process has none.
    static void ResetForTesting() { instance = nullptr; }
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PelladromeScriptSettings)
RAVLEX_DECLARE_CLASS(game::PelladromeJson)
RAVLEX_DECLARE_CLASS(game::PelladromeNativeBridge)
RAVLEX_DECLARE_CLASS(game::PelladromeUserServices)
RAVLEX_DECLARE_CLASS(game::PelladromeStats)
RAVLEX_DECLARE_CLASS(game::PelladromePortal)
RAVLEX_DECLARE_CLASS(game::PelladromeAnalytics)
RAVLEX_DECLARE_CLASS(game::PelladromeScriptApi)
RAVLEX_DECLARE_CLASS(game::CommonPropertiesProvider)
