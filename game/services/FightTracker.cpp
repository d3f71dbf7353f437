// FightTracker and the event builders: a fight's start and end with its header, a statistics event per segment
// when the fight keeps a profile, the resource and upgrade events of a purchase. Every user text that leaves is the
// digest of the account's session, never the session itself.
#include "game/services/FightTracker.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/OnlineManager.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/SystemMath.h"

#include <cmath>
#include <string>

namespace game {

namespace {

ravlex::String* TrackerText(const char* text)
{
    return ravlex::StringNew(text);
}

// The constructors of the tracker, the item record and the two purchase events take their
// analytics from here, so they work on the events of one shared manager.
AnalyticsEvents* TrackerAnalytics()
{
    return GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
}

// The signed-in account's user text as analytics carries it; without an account there is no id to make.
ravlex::String* CurrentUserText()
{
    // Every id made in this code starts with this text, so even StartDefault, which reports no
    // user, raises a null reference when nobody is signed in.
    return AnalyticsEvents::UserText(ravlex::NullCheck(OnlineManager::GetAccount())->session);
}

ravlex::String* NowTicksText()
{
    // Ticks are 100-nanosecond steps of UTC time; as the last part of an id they tell apart ids
    // made for the same user at different moments.
    return ravlex::Int64ToString(ravlex::DateTime::UtcNow().Ticks(), nullptr);
}

// Narrows without wrapping: 2147483647 passes and 2147483648 raises OverflowException.
int32_t Checked32Bits(int64_t value)
{
    if (value < INT32_MIN || value > INT32_MAX)
        ravlex::Raise<ravlex::OverflowException>("Arithmetic operation resulted in an overflow.");
    return static_cast<int32_t>(value);
}

// A child of the statistics document that must be there: a missing section or position ends the build.
JsonValueNode* StatsChild(JsonValueNode* node, ravlex::String* key)
{
    // A null node is treated like a missing member, so the caller gets the exception that names
    // the key rather than a null reference. The result always exists, which lets the lookups below
    // be nested without tests between them.
    JsonValueNode* child = node != nullptr ? node->GetByKey(key) : nullptr;  // raw null test: a plain object
    if (!JsonValueNode::Exists(child))
        ravlex::Raise<ravlex::KeyNotFoundException>(
            ("The statistics document has no member " + ravlex::StringToUtf8(key)).c_str());
    return child;
}

JsonValueNode* StatsChildAt(JsonValueNode* node, int64_t position)
{
    // The range is tested on the 64-bit position before the cast; otherwise 4294967296 would be
    // cut to 0 and pick the first entry. A position equal to Count is already outside.
    JsonValueNode* child = node != nullptr && position >= 0 && position < node->Count()  // raw null test
                               ? node->GetAt(static_cast<int32_t>(position))
                               : nullptr;
    if (!JsonValueNode::Exists(child))
        ravlex::Raise<ravlex::ArgumentOutOfRangeException>(
            ("The statistics document has no entry at the position " + std::to_string(position) + " of " +
             std::to_string(node != nullptr ? node->Count() : 0) + ".")  // raw null test: a plain object
                .c_str());
    return child;
}

// The last step of each lookup path: the node found must itself have the id member, or StatsChild
// raises.
int32_t ConfiguredId(JsonValueNode* node)
{
    return StatsChild(node, TrackerText(names::StatsConfigIdKey))->GetInt();
}

ravlex::Object* EntryArray(ravlex::List<AnalyticsProperties*>* list)
{
    // The SDK writes arrays, not lists.
    return list->ToArray();
}

}  // namespace

// The default id stands only until AddItem overwrites it with the fight's id.
FightItemRecord::FightItemRecord() : id(TrackerText(names::FightItemDefaultId)), analytics(TrackerAnalytics()) {}

// Sets up the item event from the record's fields and then, for a fight with a profile, a separate
// statistics event. Finish calls it once per record, so a profile fight with three records builds
// the statistics three times.
void FightItemRecord::Report(PlayerProfileData* profile)
{
    const AnalyticsEventType item = AnalyticsEventType::FightItem;
    analytics->BeginEvent(item);
    // The event type is a parameter because the same helper fills both the item event and the
    // statistics event.
    const auto set = [&](AnalyticsEventType type, const char* key, ravlex::Object* value) {
        analytics->SetProperty(type, TrackerText(key), value);
    };
    set(item, names::ItemIdKey, id);
    set(item, names::ItemFlag1Key, ravlex::BoxValue(completed));
    set(item, names::ItemIndexKey, ravlex::BoxValue(index));
    set(item, names::ItemValue1Key, ravlex::BoxValue(damageTotal));
    set(item, names::ItemValue2Key, ravlex::BoxValue(value2));
    set(item, names::ItemValue3Key, ravlex::BoxValue(value3));
    set(item, names::ItemFlag2Key, ravlex::BoxValue(continued));
    set(item, names::ItemNumber1Key, ravlex::BoxValue(number1));
    set(item, names::ItemNumber2Key, ravlex::BoxValue(number2));
    set(item, names::ItemNumber3Key, ravlex::BoxValue(number3));
    set(item, names::ItemNumber4Key, ravlex::BoxValue(number4));
    set(item, names::ItemNumber5Key, ravlex::BoxValue(number5));
    set(item, names::ItemNumber6Key, ravlex::BoxValue(number6));
    analytics->SendEvent(item);  // kept for the record, never sent
    // Only StartFromData leaves a profile in the tracker; fights begun by the other two starts end
    // here.
    if (profile == nullptr)
        return;
    // Built before anything is begun, so a document that lacks a section sends nothing.
    ravlex::List<AnalyticsProperties*>* entries = ravlex::New<ProfileStatsBuilder>()->Build(profile);
    const AnalyticsEventType stats = AnalyticsEventType::ProfileStats;
    // The fight id below comes from the tracker that analytics holds at this moment, not from this
    // record, so that tracker must still be in place when Finish runs.
    analytics->BeginEvent(stats);
    set(stats, names::StatsFightIdKey, ravlex::NullCheck(analytics->GetFightTracker())->id);
    set(stats, names::StatsIndexKey, nullptr);
    set(stats, names::StatsListKey, EntryArray(entries));
    set(stats, names::StatsReportIdKey, ProfileStatsBuilder::MakeId());
    analytics->SendEvent(stats);
}

FightTracker::FightTracker() : items(ravlex::New<ravlex::List<FightItemRecord*>>()), analytics(TrackerAnalytics()) {}

// Starts a fight for the account in the given data. The id joins two user texts, the signed-in
// account's from MakeId and the given account's as the middle part, while the user field carries
// only the latter.
void FightTracker::StartFromData(UserEntryData* data)
{
    // The data, the account and the profile are all checked before the first field is assigned, so
    // a null among them leaves the tracker as it was.
    UserAccountData* account = ravlex::NullCheck(ravlex::NullCheck(data)->account);
    PlayerProfileData* held = ravlex::NullCheck(account->profile);
    ravlex::String* userText = AnalyticsEvents::UserText(account->session);
    id = MakeId(userText);
    mode = TrackerText(names::FightStartText1);
    user = userText;
    // Going through unsigned types keeps the low 32 bits and never raises: 4294967297 becomes 1.
    // StartFromProfile reads the same two values but refuses such a number.
    numberA = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(held->level1)));
    numberB = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(held->value5)));
    flagA = false;
    flagB = true;
    // The reference is kept, not a copy, so the statistics built in Finish show the profile as it
    // is then, while the header numbers above are fixed now.
    profile = held;
    SendStart();
    // The end event is begun already at the start and stays open until Finish sends it. Its header
    // is taken from the fields now, so assigning id, mode or the numbers later does not change it.
    BeginEnd();
}

// Starts a fight with no user and no profile data; the signed-in account is still needed, because
// MakeId puts its text first in the id.
void FightTracker::StartDefault()
{
    id = MakeId(TrackerText(names::FightStartText2));
    mode = TrackerText(names::FightStartText3);
    user = TrackerText(names::NoneText);
    // Both numbers pass through SetIntOrNone, which replaces the value equal to noneSentinel with
    // the none text.
    numberA = -1;
    numberB = -1;
    flagA = false;
    flagB = false;
    profile = nullptr;
    SendStart();
    BeginEnd();
}

void FightTracker::StartFromProfile()
{
    PlayerProfileData* held = ravlex::NullCheck(ravlex::NullCheck(OnlineManager::GetAccount())->profile);
    // Both conversions come before any assignment, so a value outside 32 bits raises while the
    // tracker is still unchanged.
    const int32_t first = Checked32Bits(held->level1);
    const int32_t fifth = Checked32Bits(held->value5);
    id = MakeId(TrackerText(names::FightStartText4));
    mode = TrackerText(names::FightStartText5);
    user = TrackerText(names::NoneText);
    numberA = first;
    numberB = fifth;
    flagA = false;
    flagB = false;
    // The profile supplied only the two numbers; with null here, Finish sends no statistics for
    // this fight.
    profile = nullptr;
    SendStart();
    BeginEnd();
}

// Call it after one of the starts: the record copies the tracker's id as it stands now, and a
// later start does not update records already added.
FightItemRecord* FightTracker::AddItem()
{
    auto* record = ravlex::New<FightItemRecord>();
    record->id = id;
    // Read before the record is added, so indices start at 0 and the third record gets 2.
    record->index = items->Count();
    items->Add(record);
    return record;
}

FightItemRecord* FightTracker::GetLastItem()
{
    // With no records the position would be -1, so AddItem must have run first.
    return items->get_Item(items->Count() - 1);
}

void FightTracker::Finish()
{
    // The records report in the order they were added and the end event follows last. An exception
    // from one report, such as a missing statistics section, leaves the loop, so neither the later
    // records nor the end event are sent.
    for (int32_t i = 0; i < items->Count(); ++i)
        items->get_Item(i)->Report(profile);
    analytics->SendEvent(AnalyticsEventType::FightEnd);
}

// Gives the start and end events the same seven properties, so the two can be matched by id. The
// fields must be set before the call, as their current values are what the event receives.
void FightTracker::BeginWithHeader(AnalyticsEventType type)
{
    analytics->BeginEvent(type);
    analytics->SetProperty(type, TrackerText(names::TrackerIdKey), id);
    analytics->SetProperty(type, TrackerText(names::TrackerModeKey), mode);
    analytics->SetProperty(type, TrackerText(names::TrackerUserKey), user);
    SetIntOrNone(type, TrackerText(names::TrackerNumberAKey), numberA);
    SetIntOrNone(type, TrackerText(names::TrackerNumberBKey), numberB);
    analytics->SetProperty(type, TrackerText(names::TrackerFlagAKey), ravlex::BoxValue(flagA));
    analytics->SetProperty(type, TrackerText(names::TrackerFlagBKey), ravlex::BoxValue(flagB));
}

// Begun and sent in one step, unlike the end event, which BeginEnd only opens.
void FightTracker::SendStart()
{
    BeginWithHeader(AnalyticsEventType::FightStart);
    analytics->SendEvent(AnalyticsEventType::FightStart);
}

void FightTracker::BeginEnd()
{
    BeginWithHeader(AnalyticsEventType::FightEnd);
}

// The property is therefore either a text or a boxed number: 7 is written as 7, and a number equal
// to noneSentinel as the none text.
void FightTracker::SetIntOrNone(AnalyticsEventType type, ravlex::String* key, int32_t number)
{
    analytics->SetProperty(type, key,
                           number == noneSentinel ? static_cast<ravlex::Object*>(TrackerText(names::NoneText))
                                                  : ravlex::BoxValue(number));
}

// The id is the signed-in user's text, the given part and the current ticks, joined by the
// separator. Two calls with the same part differ only in the ticks.
ravlex::String* FightTracker::MakeId(ravlex::String* part)
{
    ravlex::String* separator = TrackerText(names::IdSeparator);
    return ravlex::StringConcat({CurrentUserText(), separator, part, separator, NowTicksText()});
}

// The configuration text is fetched and parsed for each builder. A missing store raises here, but
// a missing section is noticed only when Build looks for it.
ProfileStatsBuilder::ProfileStatsBuilder()
    : entries(ravlex::New<ravlex::List<AnalyticsProperties*>>()),
      config(JsonValueParser::Parse(
          ravlex::NullCheck(GameServices::Instance()->GetConfigStore())->GetText(TrackerText(names::StatsConfigName))))
{
}

// Makes three entries per profile entry, one for each row of the table, and one more for each
// named value. Two profile entries with one and no named values give 3 + 1 + 3 = 7. Any failed
// lookup raises, so the caller gets the whole list or none of it.
ravlex::List<AnalyticsProperties*>* ProfileStatsBuilder::Build(PlayerProfileData* profile)
{
    ravlex::NullCheck(profile);
    // Ties an entry's number to its kind text and configuration section; the member pointer lets
    // one loop read all three numbers.
    struct NumberKind {
        const char* kind;
        const char* section;
        int64_t ProfileEntryData::*number;
    };
    // The entry's second, third and first number, in that order.
    const NumberKind kinds[] = {{names::StatKindText1, names::StatsSectionKey1, &ProfileEntryData::valueB},
                                {names::StatKindText2, names::StatsSectionKey2, &ProfileEntryData::valueC},
                                {names::StatKindText3, names::StatsSectionKey3, &ProfileEntryData::valueA}};
    ravlex::String* subsection = TrackerText(names::StatsSubsectionKey);
    // value8 decides how many entries are read, not the list's own count. At zero the
    // configuration is never looked at and the result is an empty list.
    for (int64_t i = 0; i < profile->value8; ++i) {
        // The count is 64-bit but the list and the reported index take 32 bits, so the position is
        // narrowed with a check.
        const int32_t position = Checked32Bits(i);
        ProfileEntryData* entry = ravlex::NullCheck(ravlex::NullCheck(profile->entries)->get_Item(position));
        for (const NumberKind& kind : kinds) {
            // The number is used twice: as the reported text and as a zero-based position in the
            // section's list. A 3 is reported as "3" with the id of the fourth element; a negative
            // number or one past the end raises.
            const int64_t number = entry->*kind.number;
            JsonValueNode* levels = StatsChild(StatsChild(config, TrackerText(kind.section)), subsection);
            AddEntry(TrackerText(kind.kind), ravlex::Int64ToString(number, nullptr), position,
                     ConfiguredId(StatsChildAt(levels, number)));
        }
        ravlex::List<NamedValueData*>* values = entry->values;
        // An entry without a list of named values is valid and adds only its three numbers.
        const int32_t count = values != nullptr ? values->Count() : 0;  // raw null test: a list
        for (int32_t v = 0; v < count; ++v) {
            NamedValueData* value = ravlex::NullCheck(values->get_Item(v));
            ravlex::String* number = ravlex::Int64ToString(value->value, nullptr);
            JsonValueNode* byLevel = StatsChild(StatsChild(config, TrackerText(names::StatsNamedSectionKey)),
                                           TrackerText(names::StatsNamedSubsectionKey));
            // Here the profile's level1 is the position, and the value's name is then a key under
            // that element, so a null name is refused before the lookup.
            JsonValueNode* named = StatsChild(StatsChildAt(byLevel, profile->level1), ravlex::NullCheck(value->name));
            // The value itself is found by key, the prefix followed by its decimal text, not by
            // position as the three numbers above are.
            JsonValueNode* node = StatsChild(named, ravlex::StringConcat(TrackerText(names::StatsNamedPrefix), number));
            // The index is that of the profile entry, not of the named value, so everything
            // reported for one entry shares it.
            AddEntry(TrackerText(names::StatKindText4),
                     ravlex::StringConcat({value->name, TrackerText(names::StatsNamedJoin), number}), position,
                     ConfiguredId(node));
        }
    }
    // This is the builder's own list, which a second Build would extend rather than restart;
    // Report therefore makes a new builder each time.
    return entries;
}

void ProfileStatsBuilder::AddEntry(ravlex::String* kind, ravlex::String* text, int32_t index, int32_t configId)
{
    auto* entry = ravlex::New<AnalyticsProperties>();
    entry->Add(TrackerText(names::EntryKindKey), kind);
    entry->Add(TrackerText(names::EntryTextKey), text);
    entry->Add(TrackerText(names::EntryIndexKey), ravlex::BoxValue(index));
    entry->Add(TrackerText(names::EntryConfigIdKey), ravlex::BoxValue(configId));
    entries->Add(entry);
}

// The same form as the fight's id but without the middle part, so it identifies one report rather
// than the fight.
ravlex::String* ProfileStatsBuilder::MakeId()
{
    return ravlex::StringConcat({CurrentUserText(), TrackerText(names::IdSeparator), NowTicksText()});
}

// The constructor begins and fills the event, and Send later releases it. The id needs a signed-in
// account, and without one this raises before any event is begun.
ResourceChangeEvent::ResourceChangeEvent(ravlex::String* resourceName, int32_t amount)
    : id(ravlex::StringConcat({CurrentUserText(), TrackerText(names::IdSeparator), NowTicksText()})),
      analytics(TrackerAnalytics())
{
    const AnalyticsEventType type = AnalyticsEventType::ResourceChange;
    analytics->BeginEvent(type);
    analytics->SetProperty(type, TrackerText(names::ResourceIdKey), id);
    analytics->SetProperty(type, TrackerText(names::ResourceListKey), EntryArray(MakeEntryList(resourceName, amount)));
}

void ResourceChangeEvent::Send()
{
    // Only the event type is passed on: the content was handed to analytics in the constructor, so
    // each object's Send belongs right after its own construction.
    analytics->SendEvent(AnalyticsEventType::ResourceChange);
}

// Wraps the single change in a list because the event's property takes an array of entries.
ravlex::List<AnalyticsProperties*>* ResourceChangeEvent::MakeEntryList(ravlex::String* name, int32_t amount)
{
    auto* entry = ravlex::New<AnalyticsProperties>();
    entry->Add(TrackerText(names::ResourceEntryNameKey), name);
    // The key is written with a null value rather than left out, so the entry has all three
    // members.
    entry->Add(TrackerText(names::ResourceEntrySecondKey), nullptr);
    entry->Add(TrackerText(names::ResourceEntryAmountKey), ravlex::BoxValue(amount));
    auto* list = ravlex::New<ravlex::List<AnalyticsProperties*>>();
    list->Add(entry);
    return list;
}

// Begins and fills the upgrade event; Send releases it. Which price keys it carries depends on the
// currency key.
ItemUpgradeEvent::ItemUpgradeEvent(ravlex::String* itemText, ravlex::String* currencyKey, bool flag,
                                   ravlex::String* detail, ravlex::String* linkedId, float price)
    : analytics(TrackerAnalytics())
{
    const AnalyticsEventType type = AnalyticsEventType::ItemUpgrade;
    analytics->BeginEvent(type);
    const auto set = [&](const char* key, ravlex::Object* value) {
        analytics->SetProperty(type, TrackerText(key), value);
    };
    set(names::UpgradeItemKey, itemText);
    set(names::UpgradeLinkedIdKey, linkedId);
    // The whole part, toward zero; a price no 32-bit number holds is refused rather than wrapped.
    const double whole = std::trunc(static_cast<double>(price));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. A
    // price of 12.9 is reported as 12 and -2.5 as -2, while 2147483648 raises.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        ravlex::Raise<ravlex::OverflowException>("Arithmetic operation resulted in an overflow.");
    // Only the matching currency's key gets the price. For any other currency the amount is not
    // reported and both other keys are set to null, although the range check above has already
    // applied to it.
    if (ravlex::StringEquals(currencyKey, TrackerText(names::kPrefPremiumCurrency))) {
        set(names::UpgradePremiumPriceKey, ravlex::BoxValue(static_cast<int32_t>(whole)));
    } else if (ravlex::StringEquals(currencyKey, TrackerText(names::kPrefCommonCurrency))) {
        set(names::UpgradeCommonPriceKey, ravlex::BoxValue(static_cast<int32_t>(whole)));
    } else {
        set(names::UpgradeOtherPriceKeyA, nullptr);
        set(names::UpgradeOtherPriceKeyB, nullptr);
    }
    set(names::UpgradeFlagKey, ravlex::BoxValue(flag));
    set(names::UpgradeDetailKey, detail);
}

void ItemUpgradeEvent::Send()
{
    analytics->SendEvent(AnalyticsEventType::ItemUpgrade);
}

}  // namespace game

RAVLEX_DEFINE_CLASS(game::FightItemRecord, "Assembly-CSharp.dll", "TavixGame", "FightItemRecord")
{
    RAVLEX_FIELDS(id, index, completed, damageTotal, value2, value3, continued, number1, number2, number3, number4,
                  number5, number6, analytics);
    RAVLEX_METHODS(Report);
}

RAVLEX_DEFINE_CLASS(game::FightTracker, "Assembly-CSharp.dll", "TavixGame", "FightTracker")
{
    RAVLEX_FIELDS(noneSentinel, id, mode, user, numberA, numberB, flagA, flagB, profile, items, analytics);
    RAVLEX_METHODS(StartFromData, StartDefault, StartFromProfile, AddItem, GetLastItem, Finish, BeginWithHeader,
                   SendStart, BeginEnd, SetIntOrNone, MakeId);
}

RAVLEX_DEFINE_CLASS(game::ProfileStatsBuilder, "Assembly-CSharp.dll", "TavixGame", "ProfileStatsBuilder")
{
    RAVLEX_FIELDS(entries, config);
    RAVLEX_METHODS(Build, AddEntry, MakeId);
}

RAVLEX_DEFINE_CLASS(game::ResourceChangeEvent, "Assembly-CSharp.dll", "TavixGame", "ResourceChangeEvent")
{
    // The resource name and the amount are not among the fields: they go straight into the event
    // begun by the constructor.
    RAVLEX_FIELDS(id, analytics);
    RAVLEX_METHODS(Send, GetId, MakeEntryList);
}

RAVLEX_DEFINE_CLASS(game::ItemUpgradeEvent, "Assembly-CSharp.dll", "TavixGame", "ItemUpgradeEvent")
{
    RAVLEX_FIELDS(analytics);
    RAVLEX_METHODS(Send);
}
