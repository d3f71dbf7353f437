// RegenTracker: the elapsed time is read from the runtime's UTC clock, which the player drives on its virtual time.
#include "game/services/RegenTracker.h"

#include "game/names/ServiceNames.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonArrayNode.h"
#include "game/services/JsonObjectNode.h"
#include "game/services/JsonValueNode.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/BinaryReader.h"
#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/Stream.h"
#include "kits/ravlex/SystemMath.h"

#include <algorithm>

namespace game {

namespace {

int64_t UtcTicksNow()
{
    return ravlex::DateTime::UtcNow().Ticks();
}

ravlex::String* RegenKey(const char* text)
{
    return ravlex::StringNew(text);
}

}  // namespace

// Scans in list order, so of two records with the same name the first wins. Null entries are
// skipped, while a null list raises. SetAmount and GetAmount turn the null returned for an unknown
// name into an error.
RegenRecord* RegenTracker::Find(ravlex::String* name)
{
    ravlex::List<RegenRecord*>* list = ravlex::NullCheck(records);
    for (int32_t i = 0; i < list->Count(); ++i) {
        RegenRecord* record = list->get_Item(i);
        if (record != nullptr && ravlex::StringEquals(record->name, name))  // raw null test: a plain object
            return record;
    }
    return nullptr;
}

void RegenTracker::SetAmount(ravlex::String* name, float amount)
{
    RegenRecord* record = ravlex::NullCheck(Find(name));
    // The stamp moves together with the amount: GetAmount refills from the stamp onwards, so an
    // old one would credit time that passed before this value was set.
    record->stamp = UtcTicksNow();
    record->amount = amount;
    SaveAll();
}

float RegenTracker::GetAmount(ravlex::String* name)
{
    RegenRecord* record = ravlex::NullCheck(Find(name));
    // Looked up before the record is changed, so a null catalogue raises with amount and stamp
    // intact.
    const float cap = ravlex::NullCheck(catalog)->GetStatValue(name);
    const int64_t now = UtcTicksNow();
    // Divided as doubles to keep parts of a second: 5,000,000 ticks are 0.5 s, which at a rate of
    // 0.1 adds 0.05. Whole seconds would lose that, since the stamp moves on at each read.
    const double elapsed =
        static_cast<double>(now - record->stamp) / static_cast<double>(ravlex::TimeSpan::kTicksPerSecond);
    // From 3, with a cap of 10 and a rate of 0.1, 20 s give 5, and 100 s give 10 rather than 13.
    record->amount = std::min(cap, static_cast<float>(record->amount + elapsed * ratePerSecond));
    // Moves on even at the cap, so time spent full is not credited after a later drop.
    record->stamp = now;
    return Find(name)->amount;
}

void RegenTracker::SaveAll()
{
    Save(RegenKey(names::kRegenPrefKey), records);
}

ravlex::String* RegenTracker::EncodeRecords(ravlex::List<RegenRecord*>* list)
{
    auto* tree = ravlex::New<JsonArrayNode>();
    ravlex::List<RegenRecord*>* held = ravlex::NullCheck(list);
    for (int32_t i = 0; i < held->Count(); ++i) {
        // Stricter than Find: a null entry or a null name raises here, before Save has written
        // anything.
        RegenRecord* record = ravlex::NullCheck(held->get_Item(i));
        auto* entry = ravlex::New<JsonObjectNode>();
        entry->AddWithKey(RegenKey(names::kRegenNameKey), JsonValueNode::FromText(ravlex::NullCheck(record->name)));
        // Drops the part of a second: a stamp 1.9 s after the Unix epoch is written as 1. The
        // record in memory keeps its full ticks.
        const int64_t seconds =
            (record->stamp - ravlex::DateTime::kUnixEpochTicks) / ravlex::TimeSpan::kTicksPerSecond;
        entry->AddWithKey(RegenKey(names::kRegenStampKey),
                          JsonValueNode::FromText(ravlex::Int64ToString(seconds, nullptr)));
        entry->AddWithKey(RegenKey(names::kRegenAmountKey),
                          JsonValueNode::FromText(ravlex::SingleToString(record->amount)));
        tree->Add(entry);
    }
    auto* stream = ravlex::New<ravlex::MemoryStream>();
    tree->SaveToStream(stream);
    return ravlex::Convert::ToBase64String(stream->ToArray());
}

void RegenTracker::Save(ravlex::String* key, ravlex::List<RegenRecord*>* list)
{
    TavixEngine::PlayerPrefs::SetStringOrThrow(key, EncodeRecords(list));
}

}  // namespace game

RAVLEX_DEFINE_CLASS(game::RegenRecord, "Assembly-CSharp.dll", "TavixGame", "RegenRecord")
{
    RAVLEX_FIELDS(name, stamp, amount);
}

RAVLEX_DEFINE_CLASS(game::RegenTracker, "Assembly-CSharp.dll", "TavixGame", "RegenTracker")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(catalog, records, ratePerSecond);
    RAVLEX_METHODS(Find, SetAmount, GetAmount, SaveAll, Save, EncodeRecords);
}
