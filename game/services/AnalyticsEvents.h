// AnalyticsEvents: the game's analytics. Game code builds one event at a time per kind (begin, set properties,
// send); every send refreshes the common properties from the preferences, the signed-in account and the catalogue,
// saves them in the player preferences and hands them and the event to the SDK's analytics. The component also
// counts sessions, reports the last one at start-up and keeps the current fight's tracker. A manager under the
// services' root.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

#include <cstdint>

namespace game {

struct FightTracker;
struct FightItemRecord;
struct PrefsStore;
struct UserEntryData;

// A member's name is the event name the SDK receives.
enum class AnalyticsEventType : int32_t {
    Common = 0,
    FightStart = 1,
    FightEnd = 2,
    FightItem = 3,
    Step = 4,
    ItemUpgrade = 5,
    GameplayEntry = 6,
    PanelReward = 7,
    ProfileStats = 8,
    MenuChoice = 9,
    StoreReport = 10,
    Session = 11,
    ResourceChange = 12,
};

using AnalyticsProperties = ravlex::Dictionary<ravlex::String*, ravlex::Object*>;
using AnalyticsEventSets = ravlex::Dictionary<AnalyticsEventType, AnalyticsProperties*>;

// The last session's number and length in seconds, kept in the player preferences.
struct SessionRecord : ravlex::Object {
    float sessionNumber = 0.0f;
    float sessionLength = 0.0f;

    SessionRecord() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SessionRecord, ravlex::Object)

    void Save();
    // Reads the stored record; a positive length is reported as the previous session.
    void LoadAndReport();
};

struct AnalyticsEvents : TavixEngine::MonoBehaviour {
    AnalyticsEvents() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AnalyticsEvents, TavixEngine::MonoBehaviour)

    AnalyticsEventSets* events = nullptr;
    PrefsStore* prefs = nullptr;
    float sessionNumber = 0.0f;
    FightTracker* fightTracker = nullptr;

    // Where the sends go: the SDK's analytics unless a test puts its own pair in place (both null restores it).
    using CommonSink = void (*)(AnalyticsProperties* common);
    using EventSink = void (*)(ravlex::String* name, AnalyticsProperties* fields);
    static void SetSinks(CommonSink common, EventSink event);
    // Whether a send can reach its end: an account is signed in and the sends have somewhere to go.
    static bool CanSend();

    static ravlex::String* EventName(AnalyticsEventType type);
    // The account's session text as analytics carries it: its SHA-1 digest in lower-case hex, never the
    // credential itself; null stays null.
    static ravlex::String* UserText(ravlex::String* session);

    // Event building.
    void BeginEvent(AnalyticsEventType type);
    void SetProperty(AnalyticsEventType type, ravlex::String* key, ravlex::Object* value);
    void ReplaceProperty(AnalyticsEventType type, ravlex::String* key, ravlex::Object* value);
    void AddToIntProperty(AnalyticsEventType type, ravlex::String* key, int32_t amount);
    void AddToFloatProperty(AnalyticsEventType type, ravlex::String* key, float amount);
    void IncrementProperty(AnalyticsEventType type, ravlex::String* key);
    AnalyticsProperties* GetPendingEvent(AnalyticsEventType type);
    void DropEvent(AnalyticsEventType type);
    void SendEvent(AnalyticsEventType type);
    AnalyticsProperties* CopyCommonInto(AnalyticsEventType type);

    // Common properties.
    void SetCommon(ravlex::String* key, ravlex::Object* value);
    void SetCommonIfAbsent(ravlex::String* key, ravlex::Object* value);
    ravlex::Object* GetCommon(ravlex::String* key);
    int32_t GetCommonInt(ravlex::String* key);
    void IncrementCommonCounter(ravlex::String* key);
    void AddToCommonCounter(ravlex::String* key, int32_t amount);
    void ResetCommonCounters();
    void FillCommonProperties();
    void InitCommonProperties();
    void LoadCommonProperties();
    void RemoveObsoleteKeys();
    void SaveCommonProperties();

    // Lifecycle.
    // The start-up, whose failure (a catalogue without its document, say) is logged, never raised into the game.
    void Start();
    void StartUp();
    void StartSession();
    void RecordSessionEnd();
    // Going to the background ends the session as far as analytics knows; so does quitting.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit() { RecordSessionEnd(); }
    bool IsEnabled() { return true; }

    // Fight tracking: each start replaces the current tracker.
    void StartFightTracking(UserEntryData* data);
    void StartFightTrackingFromProfile();
    void FinishFightTracking();
    FightTracker* GetFightTracker() { return fightTracker; }
    FightItemRecord* AddFightItem();
    FightItemRecord* GetLastFightItem();

    static ravlex::DateTime UnixSecondsToLocalTime(float seconds);

    AnalyticsEventSets* Sets();
    AnalyticsProperties* Common();
    PrefsStore* Prefs();
};

}  // namespace game

RAVLEX_DECLARE_CLASS(game::AnalyticsEventType)
RAVLEX_DECLARE_CLASS(game::SessionRecord)
RAVLEX_DECLARE_CLASS(game::AnalyticsEvents)
