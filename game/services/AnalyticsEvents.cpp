// AnalyticsEvents: one pending property set per kind, the common set refreshed and saved on every send, sessions
// counted from the stored record. A saved common set that is no JSON object is replaced by a first-run set instead
// of leaving analytics without one; the account's credential never leaves, only its digest.
#include "game/services/AnalyticsEvents.h"

#include "game/names/ServiceNames.h"
#include "game/sdk/PelladromeScriptApi.h"
#include "game/services/BackendRecords.h"
#include "game/services/FightTracker.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonReader.h"
#include "game/services/JsonWriter.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "scripting/script/Debug.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/HashAlgorithm.h"
#include "kits/ravlex/NumberFormat.h"

#include <cmath>
#include <string>

namespace game {

namespace {

// Collects properties for one pending event per type and sends them together with a common set
// that describes the player. A raiser calls BeginEvent, adds properties and then calls SendEvent,
// which refreshes and saves the common set, hands it over, hands over the event and drops it. The
// common set lives in the same dictionary under its own type and is loaded from PlayerPrefs on
// first use. Session lengths are written when the application pauses and reported at the next
// start. These two sinks are shared by the whole process, and a null one selects the SDK.
AnalyticsEvents::CommonSink s_CommonSink = nullptr;
AnalyticsEvents::EventSink s_EventSink = nullptr;

ravlex::String* EventText(const char* text)
{
    return ravlex::StringNew(text);
}

// Gives a common row without a value: the key stays in the set and holds null.
ravlex::Object* NoValue()
{
    return nullptr;
}

// The common sink used when none was set. It raises a null-reference error if the SDK's API object
// does not exist.
void SdkCommon(AnalyticsProperties* common)
{
    ravlex::NullCheck(PelladromeScriptApi::GetInstance())->analytics->SetCommonProperties(common);
}

void SdkEvent(ravlex::String* name, AnalyticsProperties* fields)
{
    ravlex::NullCheck(PelladromeScriptApi::GetInstance())->analytics->AddEvent(name, fields);
}

// A value as a 32-bit whole number the way the counters read it: none is 0, numbers convert with a range check
// (reals rounded to even), a text is parsed.
int32_t CounterValue(ravlex::Object* value)
{
    if (value == nullptr)
        return 0;
    // The tests below compare exact classes, so another numeric type, such as a boxed 16-bit
    // number, ends in the cast error.
    ravlex::Class* klass = value->GetClass();
    double number = 0.0;
    if (klass == ravlex::ClassOf<int32_t>())
        return ravlex::UnboxValue<int32_t>(value);
    if (klass == ravlex::ClassOf<int64_t>())
        number = static_cast<double>(ravlex::UnboxValue<int64_t>(value));
    else if (klass == ravlex::ClassOf<double>())
        number = std::nearbyint(ravlex::UnboxValue<double>(value));
    else if (klass == ravlex::ClassOf<float>())
        number = std::nearbyint(static_cast<double>(ravlex::UnboxValue<float>(value)));
    else if (klass == ravlex::ClassOf<bool>())
        return ravlex::UnboxValue<bool>(value) ? 1 : 0;
    else if (klass == ravlex::ClassOf<ravlex::String>())
        number = static_cast<double>(ravlex::Int64Parse(static_cast<ravlex::String*>(value)));
    else
        ravlex::Raise<ravlex::InvalidCastException>("The value cannot be converted to a 32-bit whole number.");
    // The range is tested after rounding, and the negated form also refuses a NaN, for which both
    // comparisons are false. A text of 3000000000 parses as a 64-bit number and is then refused
    // here.
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        ravlex::Raise<ravlex::OverflowException>("Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(number);
}

ravlex::Object* BoxInt(int32_t value)
{
    return ravlex::BoxValue(value);
}

// Counters wrap as the script's unchecked arithmetic does, instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    // Adds as unsigned because signed overflow is undefined in C++. 2147483647 plus 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The last-date property: the stored seconds as local time's text, or none for seconds no calendar date holds (a
// damaged store must not stop every later send).
ravlex::Object* LastDateText(float seconds)
{
    constexpr double kFirst = -62135596800.0;  // 0001-01-01, seconds from the Unix epoch
    constexpr double kLast = 253402214400.0;   // 9999-12-31, a day short of the end so local time still fits
    // The extra 86400 seconds leave a day's room at the early end, so that the shift to local time
    // cannot fall before the first date. A NaN fails the test too and gives no value.
    if (!(static_cast<double>(seconds) >= kFirst + 86400.0 && static_cast<double>(seconds) <= kLast))
        return nullptr;
    return AnalyticsEvents::UnixSecondsToLocalTime(seconds).ToString();
}

// The common rows in refresh order (rows 1-34), then the six counters (rows 35-40).
const char* const kCounters[] = {names::CommonPropCounter1, names::CommonPropCounter2, names::CommonPropCounter3,
                                 names::CommonPropCounter4, names::CommonPropCounter5, names::CommonPropCounter6};
// Keys that RemoveObsoleteKeys takes out of a loaded set, so that a record saved with them stops
// carrying them.
const char* const kRetired[] = {names::CommonPropRetired1, names::CommonPropRetired2,  names::CommonPropRetired3,
                                names::CommonPropRetired4, names::CommonPropRetired5,  names::CommonPropRetired6,
                                names::CommonPropRetired7, names::CommonPropRetired8,  names::CommonPropRetired9,
                                names::CommonPropRetired10, names::CommonPropRetired11};
// The first-run order: rows 1, 3-8, the counters, 9-19, 2, 20-26, 29-31, 27, 28, 34, 32, 33.
const char* const kFirstRunRows[] = {
    names::CommonPropStoredText,     names::CommonPropPremiumBalance, names::CommonPropPremiumTotalA,
    names::CommonPropPremiumTotalB,  names::CommonPropCommonBalance,  names::CommonPropCommonTotalA,
    names::CommonPropCommonTotalB,   names::CommonPropCounter1,       names::CommonPropCounter2,
    names::CommonPropCounter3,       names::CommonPropCounter4,       names::CommonPropCounter5,
    names::CommonPropCounter6,       names::CommonPropPlaceholder,    names::CommonPropSpareA,
    names::CommonPropLastDate,       names::CommonPropRank,           names::CommonPropProfileLevel1,
    names::CommonPropSpareB,         names::CommonPropSpareC,         names::CommonPropUserNumber,
    names::CommonPropProfileValue5,  names::CommonPropSpareD,         names::CommonPropSpareE,
    names::CommonPropSessionGate,    names::CommonPropStoredFlag,     names::CommonPropStoredTextB,
    names::CommonPropStoredTextC,    names::CommonPropStoredNumberA,  names::CommonPropStoredNumberB,
    names::CommonPropStoredNumberC,  names::CommonPropRankValue,      names::CommonPropStoredNumberD,
    names::CommonPropStoredNumberE,  names::CommonPropStoredNumberF,  names::CommonPropProfileValue7,
    names::CommonPropItemValue,      names::CommonPropProfileLevel4,  names::CommonPropProfileLevel3,
    names::CommonPropProfileLevel2};
// Stops the build if the first-run table no longer holds the 34 refreshed rows and the 6 counters.
static_assert(sizeof(kFirstRunRows) / sizeof(kFirstRunRows[0]) == 40);

// Compares addresses, not characters. That works for keys taken from the same name constants, as
// the first-run table's are, but a copy of the text would not match.
bool IsCounter(const char* key)
{
    for (const char* counter : kCounters)
        if (counter == key)
            return true;
    return false;
}

}  // namespace

// Replaces where the common set and the events go. Passing null for either one returns that part
// to the SDK.
void AnalyticsEvents::SetSinks(CommonSink common, EventSink event)
{
    s_CommonSink = common;
    s_EventSink = event;
}

// Tells whether a send can work: an account is stored and loaded, and there is an event sink or an
// SDK object to receive the event. SendEvent does not ask this itself, and FillCommonProperties
// raises without an account, so raisers need to check first.
bool AnalyticsEvents::CanSend()
{
    SessionStore* sessions = GameServices::Instance()->GetOrCreateManager<SessionStore>();
    return sessions->Contains(EventText(names::kAccountStoreKey)) && OnlineManager::GetAccount() != nullptr &&
           (s_EventSink != nullptr || PelladromeScriptApi::GetInstance() != nullptr);  // raw null tests: plain
}

// The text comes from the names registered with the enumeration at the end of the file, so
// changing one there changes the event name that is sent.
ravlex::String* AnalyticsEvents::EventName(AnalyticsEventType type)
{
    return ravlex::EnumToString(ravlex::BoxValue(type));
}

// Turns the session text into the 40 lowercase hexadecimal digits of the SHA-1 of its UTF-8 bytes.
// Null stays null.
ravlex::String* AnalyticsEvents::UserText(ravlex::String* session)
{
    if (session == nullptr)
        return nullptr;
    ravlex::ArrayOf<uint8_t>* digest = ravlex::SHA1::Create()->ComputeHash(ravlex::Encoding::UTF8()->GetBytes(session));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (int32_t i = 0; i < digest->Length(); ++i) {
        // The high half of the byte comes first, and small values keep their leading zero: 0x0A
        // gives "0a".
        hex.push_back(kHex[digest->Elements()[i] >> 4]);
        hex.push_back(kHex[digest->Elements()[i] & 0xF]);
    }
    return EventText(hex.c_str());
}

AnalyticsEventSets* AnalyticsEvents::Sets()
{
    if (events == nullptr)
        events = ravlex::New<AnalyticsEventSets>();
    return events;
}

AnalyticsProperties* AnalyticsEvents::Common()
{
    // A raiser that reaches the component before its start (a purchase in the frame that made it) finds the saved
    // set loaded, not a missing one.
    if (!Sets()->ContainsKey(AnalyticsEventType::Common))
        LoadCommonProperties();
    return Sets()->get_Item(AnalyticsEventType::Common);
}

// Looks the store up again when the cached component has been destroyed, so callers should not
// keep the result across scene loads.
PrefsStore* AnalyticsEvents::Prefs()
{
    if (!TavixEngine::Alive(prefs))
        prefs = GameServices::Instance()->GetOrCreateManager<PrefsStore>();
    return ravlex::NullCheck(prefs);
}

// Starts an empty set for the type. An earlier set of that type that was never sent is discarded,
// since only one can be pending.
void AnalyticsEvents::BeginEvent(AnalyticsEventType type)
{
    Sets()->Remove(type);
    Sets()->Add(type, ravlex::New<AnalyticsProperties>());
}

// Requires a BeginEvent for the type, because the set is looked up and not created here. A key
// that is already present is reported with a warning, then the new value wins.
void AnalyticsEvents::SetProperty(AnalyticsEventType type, ravlex::String* key, ravlex::Object* value)
{
    AnalyticsProperties* set = Sets()->get_Item(type);
    if (set->ContainsKey(key)) {
        TavixEngine::Debug::LogAsWarning(ravlex::StringConcat(
            {EventText(names::DuplicatePropertyText1), EventName(type), EventText(names::DuplicatePropertyText2),
             key}));
        set->Remove(key);
    }
    set->Add(key, value);
}

// Sets the value whether or not the key is present, without the warning SetProperty gives. Meant
// for values that are expected to change while the event is pending.
void AnalyticsEvents::ReplaceProperty(AnalyticsEventType type, ravlex::String* key, ravlex::Object* value)
{
    Sets()->get_Item(type)->set_Item(key, value);
}

// The property must already hold a boxed 32-bit number. A null value raises here, where
// IncrementProperty would count it as zero.
void AnalyticsEvents::AddToIntProperty(AnalyticsEventType type, ravlex::String* key, int32_t amount)
{
    AnalyticsProperties* set = Sets()->get_Item(type);
    const int32_t value = ravlex::UnboxValue<int32_t>(ravlex::NullCheck(set->get_Item(key)));
    set->set_Item(key, BoxInt(WrappingAdd(value, amount)));
}

// As with the whole-number form, the property must already be there, and here it must be a boxed
// float.
void AnalyticsEvents::AddToFloatProperty(AnalyticsEventType type, ravlex::String* key, float amount)
{
    AnalyticsProperties* set = Sets()->get_Item(type);
    const float value = ravlex::UnboxValue<float>(ravlex::NullCheck(set->get_Item(key)));
    set->set_Item(key, ravlex::BoxValue(value + amount));
}

// Starts a missing or null property at zero, so the first call stores 1. The result is always
// stored as a 32-bit number, even if the old value was a text: "4" becomes 5.
void AnalyticsEvents::IncrementProperty(AnalyticsEventType type, ravlex::String* key)
{
    AnalyticsProperties* set = Sets()->get_Item(type);
    ravlex::Object* value = nullptr;
    set->TryGetValue(key, value);
    set->set_Item(key, BoxInt(WrappingAdd(CounterValue(value), 1)));
}

// Returns the pending set itself, so changes made to it are sent with the event.
AnalyticsProperties* AnalyticsEvents::GetPendingEvent(AnalyticsEventType type)
{
    return Sets()->get_Item(type);
}

void AnalyticsEvents::DropEvent(AnalyticsEventType type)
{
    Sets()->Remove(type);
}

// Sends and then forgets the pending event. The two types turned away at the top keep their
// pending set, which stays readable until it is begun again or dropped.
void AnalyticsEvents::SendEvent(AnalyticsEventType type)
{
    // Items and steps are built for the record but never leave.
    if (type == AnalyticsEventType::FightItem || type == AnalyticsEventType::Step)
        return;
    // The refresh comes before the save, so that the stored copy holds the same values that are
    // sent.
    FillCommonProperties();
    SaveCommonProperties();
    CommonSink common = s_CommonSink != nullptr ? s_CommonSink : &SdkCommon;
    EventSink event = s_EventSink != nullptr ? s_EventSink : &SdkEvent;
    // Raises before either part has been handed over, leaving the event pending.
    if (s_CommonSink == nullptr)
        ravlex::NullCheck(PelladromeScriptApi::GetInstance());
    // The common set goes first because the SDK attaches the common properties it holds at that
    // moment to the event that follows.
    common(Common());
    event(EventName(type), Sets()->get_Item(type));
    // Dropped last, so an error raised by a sink leaves the set in place.
    DropEvent(type);
}

// Copies the common rows into a begun event, all except the last date. The rows are added and not
// overwritten, so the event must not yet hold keys of the same name.
AnalyticsProperties* AnalyticsEvents::CopyCommonInto(AnalyticsEventType type)
{
    AnalyticsProperties* set = Sets()->get_Item(type);
    ravlex::String* lastDate = EventText(names::CommonPropLastDate);
    for (auto entry : *Common()) {
        if (!ravlex::StringEquals(entry.key, lastDate))
            set->Add(entry.key, entry.value);
    }
    return set;
}

void AnalyticsEvents::SetCommon(ravlex::String* key, ravlex::Object* value)
{
    Common()->set_Item(key, value);
}

// Looks at the key and not the value: a row that is present with null counts as present and is
// left alone.
void AnalyticsEvents::SetCommonIfAbsent(ravlex::String* key, ravlex::Object* value)
{
    if (!Common()->ContainsKey(key))
        Common()->Add(key, value);
}

ravlex::Object* AnalyticsEvents::GetCommon(ravlex::String* key)
{
    return Common()->get_Item(key);
}

int32_t AnalyticsEvents::GetCommonInt(ravlex::String* key)
{
    return CounterValue(GetCommon(key));
}

// A null row counts as zero and becomes 1. A numeric text is parsed, so "7" becomes 8.
void AnalyticsEvents::IncrementCommonCounter(ravlex::String* key)
{
    SetCommon(key, BoxInt(WrappingAdd(GetCommonInt(key), 1)));
}

// Adds an amount to a counter but leaves a row that holds a text untouched, which
// IncrementCommonCounter would parse.
void AnalyticsEvents::AddToCommonCounter(ravlex::String* key, int32_t amount)
{
    ravlex::Object* value = GetCommon(key);
    if (value != nullptr && value->GetClass() == ravlex::ClassOf<ravlex::String>())
        return;
    SetCommon(key, BoxInt(WrappingAdd(CounterValue(value), amount)));
}

// Sets five of the six counters to zero; the third keeps its value. The comparison is by address,
// as in IsCounter.
void AnalyticsEvents::ResetCommonCounters()
{
    for (const char* counter : kCounters)
        if (counter != names::CommonPropCounter3)
            SetCommon(EventText(counter), BoxInt(0));
}

// Overwrites the 34 non-counter rows with current values from the prefs, the account, its profile
// and the item catalog. The six counters are not touched, so what they have gathered survives a
// refresh. It needs a loaded account with a profile and raises without one.
void AnalyticsEvents::FillCommonProperties()
{
    // The result is not needed: the call makes sure the manager exists before its static account
    // getter is read.
    GameServices::Instance()->GetOrCreateManager<OnlineManager>();
    UserAccountData* account = ravlex::NullCheck(OnlineManager::GetAccount());
    PrefsStore* store = Prefs();
    // Goes through SetCommon, which overwrites silently. SetProperty would log a duplicate warning
    // for each row on every send.
    const auto set = [&](const char* key, ravlex::Object* value) { SetCommon(EventText(key), value); };
    // Some rows are stored under a preference key of their own and others under the property's
    // name, so the key passed here can differ from the row it fills.
    const auto storedInt = [&](const char* key) { return BoxInt(store->GetInt(EventText(key))); };
    const auto storedText = [&](const char* key) { return store->GetString(EventText(key)); };

    set(names::CommonPropStoredText, storedText(names::kPrefAppVersion));
    set(names::CommonPropSessionGate, storedText(names::SessionGateKey));
    set(names::CommonPropPremiumBalance, storedInt(names::kPrefPremiumCurrency));
    set(names::CommonPropPremiumTotalA, storedInt(names::CommonPropPremiumTotalA));
    set(names::CommonPropPremiumTotalB, storedInt(names::CommonPropPremiumTotalB));
    set(names::CommonPropCommonBalance, storedInt(names::kPrefCommonCurrency));
    set(names::CommonPropCommonTotalA, storedInt(names::CommonPropCommonTotalA));
    set(names::CommonPropCommonTotalB, storedInt(names::CommonPropCommonTotalB));
    set(names::CommonPropPlaceholder, NoValue());
    set(names::CommonPropSpareA, NoValue());
    // The SDK writes no date-times, so the local date-time goes as its text.
    set(names::CommonPropLastDate, LastDateText(store->GetFloat(EventText(names::CommonPropLastDate))));
    set(names::CommonPropRank, storedInt(names::kPrefRank));

    // Raises if the account has no profile. The rows above have been refreshed by then and the
    // ones below have not.
    PlayerProfileData* profile = ravlex::NullCheck(account->profile);
    set(names::CommonPropProfileLevel1, ravlex::BoxValue(profile->level1));
    set(names::CommonPropSpareB, NoValue());
    set(names::CommonPropSpareC, NoValue());
    set(names::CommonPropUserNumber, ravlex::BoxValue(account->numberA));
    set(names::CommonPropProfileValue5, ravlex::BoxValue(profile->value5));
    set(names::CommonPropSpareD, NoValue());
    set(names::CommonPropSpareE, NoValue());
    set(names::CommonPropStoredFlag, ravlex::BoxValue(store->GetBool(EventText(names::CommonPropStoredFlag))));
    set(names::CommonPropStoredTextB, storedText(names::CommonPropStoredTextB));
    set(names::CommonPropStoredTextC, storedText(names::CommonPropStoredTextC));
    set(names::CommonPropStoredNumberA, storedInt(names::kPrefBestSteps));
    set(names::CommonPropStoredNumberB, storedInt(names::kPrefRankPoints));
    set(names::CommonPropStoredNumberC, storedInt(names::CommonPropStoredNumberC));
    set(names::CommonPropRankValue, BoxInt(store->GetRankValue()));
    set(names::CommonPropProfileValue7, ravlex::BoxValue(profile->value7));
    // The item row is not stored anywhere: it is looked up from the catalog with the profile's
    // first level, cut to a 32-bit number.
    ItemCatalog* catalog = GameServices::Instance()->GetOrCreateManager<ItemCatalog>();
    set(names::CommonPropItemValue, ravlex::BoxValue(ravlex::NullCheck(catalog)->GetLevelValue(
                                        EventText(names::kItemEnergy), static_cast<int32_t>(profile->level1))));
    set(names::CommonPropStoredNumberD, storedInt(names::kPrefPowerCharges));
    set(names::CommonPropStoredNumberE, storedInt(names::kPrefPremiumDrops));
    set(names::CommonPropStoredNumberF, storedInt(names::kPrefSelectedPower));
    set(names::CommonPropProfileLevel3, ravlex::BoxValue(profile->level3));
    set(names::CommonPropProfileLevel2, ravlex::BoxValue(profile->level2));
    set(names::CommonPropProfileLevel4, ravlex::BoxValue(profile->level4));
}

// Replaces the common set with one holding all 40 rows. Counters start at 0, the placeholder row
// gets its text and the remaining rows are null until FillCommonProperties runs before the first
// send.
void AnalyticsEvents::InitCommonProperties()
{
    BeginEvent(AnalyticsEventType::Common);
    for (const char* key : kFirstRunRows) {
        ravlex::Object* value = nullptr;
        if (IsCounter(key))
            value = BoxInt(0);
        else if (key == names::CommonPropPlaceholder)
            value = EventText(names::NoneText);
        SetProperty(AnalyticsEventType::Common, EventText(key), value);
    }
}

// Ends with a usable common set in place whichever way it goes: the saved one without its retired
// keys, or a first-run one when nothing was saved or the text is not a JSON object.
void AnalyticsEvents::LoadCommonProperties()
{
    ravlex::String* stored = TavixEngine::PlayerPrefs::GetString(EventText(names::CommonPropsPrefKey),
                                                                 ravlex::StringEmpty());
    // An absent key reads as the empty default, so a first run and an emptied record take the same
    // path.
    if (stored == nullptr || stored->Length() == 0) {
        InitCommonProperties();
    } else {
        ravlex::Object* parsed = nullptr;
        try {
            parsed = JsonReader::Deserialize(stored);
        } catch (const ravlex::ScriptException&) {
            parsed = nullptr;  // a text the reader refuses is no object either
        }
        // Only a JSON object gives this class. A text such as [1,2] parses without an error but is
        // still refused here and replaced.
        if (parsed != nullptr && parsed->GetClass() == ravlex::ClassOf<AnalyticsProperties>()) {
            Sets()->Remove(AnalyticsEventType::Common);
            Sets()->Add(AnalyticsEventType::Common, static_cast<AnalyticsProperties*>(parsed));
            // Done before the save below, so the retired keys also leave the stored record.
            RemoveObsoleteKeys();
        } else {
            // Stopping here would leave analytics without a common set for good; a fresh one keeps it working.
            TavixEngine::Debug::LogAsWarning(EventText(names::CommonPropsReplacedLog));
            InitCommonProperties();
        }
    }
    // By now each path has put a common set in place. That matters because saving calls Common(),
    // which would start this load again if the set were missing.
    SaveCommonProperties();
}

// Reads the set directly and not through Common(), since it runs in the middle of the load that
// Common() may have started.
void AnalyticsEvents::RemoveObsoleteKeys()
{
    AnalyticsProperties* common = Sets()->get_Item(AnalyticsEventType::Common);
    for (const char* key : kRetired)
        common->Remove(EventText(key));
}

// Writes the common set as one JSON text under a single key. The closing PlayerPrefs::Save also
// covers values set just before, which RecordSessionEnd relies on.
void AnalyticsEvents::SaveCommonProperties()
{
    TavixEngine::PlayerPrefs::TrySetSetString(EventText(names::CommonPropsPrefKey), JsonWriter::Serialize(Common()));
    TavixEngine::PlayerPrefs::Save();
}

// A script error during start-up is logged as a warning and goes no further, so analytics cannot
// break the start of the component. Exceptions of other types still pass through.
void AnalyticsEvents::Start()
{
    try {
        StartUp();
    } catch (const ravlex::ScriptException& error) {
        TavixEngine::Debug::LogAsWarning(
            ravlex::StringConcat(EventText(names::AnalyticsStartFailedLog), error.Get()->m_message));
    }
}

void AnalyticsEvents::StartUp()
{
    prefs = GameServices::Instance()->GetOrCreateManager<PrefsStore>();
    // The common set is loaded before a session may start, because StartSession sends events that
    // carry it.
    LoadCommonProperties();
    // A new session is reported unless the stored gate text equals the constant.
    if (!ravlex::StringEquals(Prefs()->GetString(EventText(names::SessionGateKey)), EventText(names::SessionGateValue)))
        StartSession();
}

// Reports the previous session, if one was recorded, and then the new one.
void AnalyticsEvents::StartSession()
{
    // Must come before BeginEvent. Both reports use the single pending slot for sessions, and this
    // one is sent and dropped before the slot is filled again.
    ravlex::New<SessionRecord>()->LoadAndReport();
    BeginEvent(AnalyticsEventType::Session);
    SetProperty(AnalyticsEventType::Session, EventText(names::SessionPreviousKey), ravlex::BoxValue(false));
    // The number is the millisecond part of the current time, from 0 to 999, so two sessions can
    // share one. It is kept in the field for RecordSessionEnd.
    sessionNumber = static_cast<float>(ravlex::DateTime::Now().Millisecond());
    SetProperty(AnalyticsEventType::Session, EventText(names::SessionNumberKey), ravlex::BoxValue(sessionNumber));
    SetProperty(AnalyticsEventType::Session, EventText(names::SessionFlagKey), ravlex::BoxValue(false));
    SendEvent(AnalyticsEventType::Session);
}

// Stores this session's number and length for the next start to report. A later pause overwrites
// the same two keys, so the last one recorded counts.
void AnalyticsEvents::RecordSessionEnd()
{
    auto* record = ravlex::New<SessionRecord>();
    record->sessionNumber = sessionNumber;
    // The length is the time since the application started, not since StartSession ran.
    record->sessionLength = TavixEngine::Time::get_realtimeSinceStartup();
    record->Save();
    // SessionRecord::Save only sets its two values. This call follows it so that its
    // PlayerPrefs::Save includes them.
    SaveCommonProperties();
}

// Pausing may be the last chance to write, so the record is stored at each pause. Resuming does
// nothing.
void AnalyticsEvents::OnApplicationPause(bool paused)
{
    if (paused)
        RecordSessionEnd();
}

// Starts a new tracker and lets go of the previous one without finishing it. Null data selects the
// tracker's default start.
void AnalyticsEvents::StartFightTracking(UserEntryData* data)
{
    fightTracker = ravlex::New<FightTracker>();
    if (data != nullptr)
        fightTracker->StartFromData(data);
    else
        fightTracker->StartDefault();
}

void AnalyticsEvents::StartFightTrackingFromProfile()
{
    fightTracker = ravlex::New<FightTracker>();
    fightTracker->StartFromProfile();
}

// Needs a tracker from one of the two start methods and raises a null-reference error without one.
// The tracker stays in the field afterwards.
void AnalyticsEvents::FinishFightTracking()
{
    ravlex::NullCheck(fightTracker)->Finish();
}

// Like finishing, adding an item is possible only once tracking has started.
FightItemRecord* AnalyticsEvents::AddFightItem()
{
    return ravlex::NullCheck(fightTracker)->AddItem();
}

FightItemRecord* AnalyticsEvents::GetLastFightItem()
{
    return ravlex::NullCheck(fightTracker)->GetLastItem();
}

// Counts from 1970-01-01 in UTC and then shifts to the local zone: 86400 is midnight UTC on
// 1970-01-02. No range check is made here, so LastDateText tests the seconds before calling.
ravlex::DateTime AnalyticsEvents::UnixSecondsToLocalTime(float seconds)
{
    return ravlex::DateTime::FromTicks(ravlex::DateTime::kUnixEpochTicks, ravlex::DateTimeKind::Utc)
        .AddSeconds(static_cast<double>(seconds))
        .ToLocalTime();
}

void SessionRecord::Save()
{
    TavixEngine::PlayerPrefs::TrySetFloat(ravlex::StringNew(names::SessionNumberKey), sessionNumber);
    TavixEngine::PlayerPrefs::TrySetFloat(ravlex::StringNew(names::SessionLengthKey), sessionLength);
}

// Reads the record that RecordSessionEnd left and sends it as a session event marked as the
// previous one.
void SessionRecord::LoadAndReport()
{
    sessionNumber = TavixEngine::PlayerPrefs::GetFloat(ravlex::StringNew(names::SessionNumberKey), 0.0f);
    sessionLength = TavixEngine::PlayerPrefs::GetFloat(ravlex::StringNew(names::SessionLengthKey), 0.0f);
    // A missing length reads as 0, so nothing is reported when no session end was recorded. The
    // negated test also turns away a NaN.
    if (!(sessionLength > 0.0f))
        return;
    AnalyticsEvents* analytics = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
    const AnalyticsEventType session = AnalyticsEventType::Session;
    analytics->BeginEvent(session);
    // True marks the earlier session; StartSession sends the same key with false for the one now
    // beginning.
    analytics->SetProperty(session, ravlex::StringNew(names::SessionPreviousKey), ravlex::BoxValue(true));
    analytics->SetProperty(session, ravlex::StringNew(names::SessionNumberKey), ravlex::BoxValue(sessionNumber));
    analytics->SetProperty(session, ravlex::StringNew(names::SessionLengthKey), ravlex::BoxValue(sessionLength));
    analytics->SetProperty(session, ravlex::StringNew(names::SessionFlagKey), ravlex::BoxValue(false));
    // Sending also drops the pending set, which frees the session slot for StartSession.
    analytics->SendEvent(session);
}

}  // namespace game

RAVLEX_DEFINE_CLASS(game::AnalyticsEventType, "Assembly-CSharp.dll", "TavixGame", "AnalyticsEventType")
{
    using T = game::AnalyticsEventType;
    namespace n = game::names;
    // The registered names are not mere labels: EventName returns them, and they go out as the
    // names of the events.
    b.Value(n::AnalyticsEventTypeCommon, T::Common);
    b.Value(n::AnalyticsEventTypeFightStart, T::FightStart);
    b.Value(n::AnalyticsEventTypeFightEnd, T::FightEnd);
    b.Value(n::AnalyticsEventTypeFightItem, T::FightItem);
    b.Value(n::AnalyticsEventTypeStep, T::Step);
    b.Value(n::AnalyticsEventTypeItemUpgrade, T::ItemUpgrade);
    b.Value(n::AnalyticsEventTypeGameplayEntry, T::GameplayEntry);
    b.Value(n::AnalyticsEventTypePanelReward, T::PanelReward);
    b.Value(n::AnalyticsEventTypeProfileStats, T::ProfileStats);
    b.Value(n::AnalyticsEventTypeMenuChoice, T::MenuChoice);
    b.Value(n::AnalyticsEventTypeStoreReport, T::StoreReport);
    b.Value(n::AnalyticsEventTypeSession, T::Session);
    b.Value(n::AnalyticsEventTypeResourceChange, T::ResourceChange);
}

RAVLEX_DEFINE_CLASS(game::SessionRecord, "Assembly-CSharp.dll", "TavixGame", "SessionRecord")
{
    RAVLEX_FIELDS(sessionNumber, sessionLength);
    RAVLEX_METHODS(Save, LoadAndReport);
}

RAVLEX_DEFINE_CLASS(game::AnalyticsEvents, "Assembly-CSharp.dll", "TavixGame", "AnalyticsEvents")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(events, prefs, sessionNumber, fightTracker);
    RAVLEX_METHODS(BeginEvent, SetProperty, ReplaceProperty, AddToIntProperty, AddToFloatProperty, IncrementProperty,
                   GetPendingEvent, DropEvent, SendEvent, CopyCommonInto, SetCommon, SetCommonIfAbsent, GetCommon,
                   GetCommonInt, IncrementCommonCounter, AddToCommonCounter, ResetCommonCounters,
                   FillCommonProperties, InitCommonProperties, LoadCommonProperties, RemoveObsoleteKeys,
                   SaveCommonProperties, Start, StartUp, StartSession, RecordSessionEnd, OnApplicationPause,
                   OnApplicationQuit, IsEnabled, StartFightTracking, StartFightTrackingFromProfile,
                   FinishFightTracking, GetFightTracker, AddFightItem, GetLastFightItem);
}
