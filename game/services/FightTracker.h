// FightTracker and the event builders on AnalyticsEvents: a fight reported from its start to its end with one record
// per segment, the player's profile turned into statistics entries, resources granted or spent, and an item bought
// or upgraded with in-game currency.
#pragma once

#include "game/services/AnalyticsEvents.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct JsonValueNode;
struct PlayerProfileData;
struct UserEntryData;

// One segment of a fight: whether it was completed, the damage total, whether it was continued and the counters
// the contact zones raise, filled by gameplay while it is in play.
struct FightItemRecord : ravlex::Object {
    ravlex::String* id = nullptr;
    int32_t index = 0;
    bool completed = false;
    float damageTotal = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.0f;
    bool continued = false;
    int32_t number1 = 0;
    int32_t number2 = 0;
    int32_t number3 = 0;
    int32_t number4 = 0;
    int32_t number5 = 0;
    int32_t number6 = 0;
    AnalyticsEvents* analytics = nullptr;

    FightItemRecord();
    RAVLEX_STAMP_CONSTRUCTOR(FightItemRecord, ravlex::Object)

    void Report(PlayerProfileData* profile);
};

struct FightTracker : ravlex::Object {
    int32_t noneSentinel = INT32_MIN;
    ravlex::String* id = nullptr;
    ravlex::String* mode = nullptr;
    ravlex::String* user = nullptr;
    int32_t numberA = -1;
    int32_t numberB = -1;
    bool flagA = false;
    bool flagB = false;
    PlayerProfileData* profile = nullptr;
    ravlex::List<FightItemRecord*>* items = nullptr;
    AnalyticsEvents* analytics = nullptr;

    FightTracker();
    RAVLEX_STAMP_CONSTRUCTOR(FightTracker, ravlex::Object)

    void StartFromData(UserEntryData* data);
    void StartDefault();
    void StartFromProfile();
    FightItemRecord* AddItem();
    FightItemRecord* GetLastItem();
    void Finish();
    void BeginWithHeader(AnalyticsEventType type);
    void SendStart();
    void BeginEnd();
    void SetIntOrNone(AnalyticsEventType type, ravlex::String* key, int32_t number);
    static ravlex::String* MakeId(ravlex::String* part);
};

struct ProfileStatsBuilder : ravlex::Object {
    ravlex::List<AnalyticsProperties*>* entries = nullptr;
    JsonValueNode* config = nullptr;

    ProfileStatsBuilder();
    RAVLEX_STAMP_CONSTRUCTOR(ProfileStatsBuilder, ravlex::Object)

    ravlex::List<AnalyticsProperties*>* Build(PlayerProfileData* profile);
    void AddEntry(ravlex::String* kind, ravlex::String* text, int32_t index, int32_t configId);
    static ravlex::String* MakeId();
};

struct ResourceChangeEvent : ravlex::Object {
    ravlex::String* id = nullptr;
    AnalyticsEvents* analytics = nullptr;

    ResourceChangeEvent() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ResourceChangeEvent, ravlex::Object)
    // Begins the event.
    ResourceChangeEvent(ravlex::String* resourceName, int32_t amount);

    void Send();
    ravlex::String* GetId() { return id; }
    static ravlex::List<AnalyticsProperties*>* MakeEntryList(ravlex::String* name, int32_t amount);
};

struct ItemUpgradeEvent : ravlex::Object {
    AnalyticsEvents* analytics = nullptr;

    ItemUpgradeEvent() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ItemUpgradeEvent, ravlex::Object)
    // Begins the event.
    ItemUpgradeEvent(ravlex::String* itemText, ravlex::String* currencyKey, bool flag, ravlex::String* detail,
                     ravlex::String* linkedId, float price);

    void Send();
};

}  // namespace game

RAVLEX_DECLARE_CLASS(game::FightItemRecord)
RAVLEX_DECLARE_CLASS(game::FightTracker)
RAVLEX_DECLARE_CLASS(game::ProfileStatsBuilder)
RAVLEX_DECLARE_CLASS(game::ResourceChangeEvent)
RAVLEX_DECLARE_CLASS(game::ItemUpgradeEvent)
