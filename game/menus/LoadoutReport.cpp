// LoadoutReport: the records in the entry order B, C, A, then the named values; the id carries the session's digest,
// never the session, which is the backend's credential.
#include "game/menus/LoadoutReport.h"

#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfigStore.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/OnlineManager.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/SystemMath.h"

namespace game {

namespace loadout_report_parts {
using panel_parts::Text;
} // namespace loadout_report_parts

namespace lrp = loadout_report_parts;

LoadoutReport::LoadoutReport()
    : LoadoutReport(JsonValueParser::Parse(
          ravlex::NullCheck(panel_parts::Services()->GetConfigStore())->GetText(lrp::Text(names::kConfigItems))))
{
}

LoadoutReport::LoadoutReport(JsonValueNode* config)
    : records(ravlex::New<ravlex::List<AnalyticsProperties*>>()), itemConfig(config)
{
}

ravlex::List<AnalyticsProperties*>* LoadoutReport::Build(PlayerProfileData* profile)
{
    ravlex::NullCheck(profile);
    ravlex::List<ProfileEntryData*>* entries = ravlex::NullCheck(profile->entries);
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        ProfileEntryData* entry = entries->get_Item(i);
        AddRecord(lrp::Text(names::LoadoutKindSlotB), ravlex::Int64ToString(entry->valueB, nullptr), i,
                  Price(lrp::Text(names::SlotItemBName), entry->valueB));
        AddRecord(lrp::Text(names::LoadoutKindSlotC), ravlex::Int64ToString(entry->valueC, nullptr), i,
                  Price(lrp::Text(names::SlotItemCName), entry->valueC));
        AddRecord(lrp::Text(names::LoadoutKindSlotA), ravlex::Int64ToString(entry->valueA, nullptr), i,
                  Price(lrp::Text(names::SlotItemAName), entry->valueA));
        ravlex::List<NamedValueData*>* values = ravlex::NullCheck(entry->values);
        for (int32_t v = 0; v < values->Count(); ++v)
        {
            NamedValueData* value = values->get_Item(v);
            ravlex::String* valueText = ravlex::Int64ToString(value->value, nullptr);
            const int32_t price =
                ravlex::NullCheck(itemConfig)->GetByKey(lrp::Text(names::SlotValueTableKey))
                    ->GetByKey(lrp::Text(names::SlotValueLevelsKey))
                    ->GetAt(static_cast<int32_t>(profile->level1))
                    ->GetByKey(value->name)
                    ->GetByKey(ravlex::StringConcat(lrp::Text(names::SlotValueKindPrefix), valueText))
                    ->GetByKey(lrp::Text(names::kItemPrice))
                    ->GetInt();
            AddRecord(lrp::Text(names::LoadoutKindNamed),
                      ravlex::StringConcat({value->name, lrp::Text(names::JoinText), valueText}), i, price);
        }
    }
    return records;
}

void LoadoutReport::AddRecord(ravlex::String* kind, ravlex::String* valueText, int32_t index, int32_t price)
{
    auto* record = ravlex::New<AnalyticsProperties>();
    record->Add(lrp::Text(names::RecordKindProp), kind);
    record->Add(lrp::Text(names::RecordItemProp), valueText);
    record->Add(lrp::Text(names::AnalyticsSlotKey), ravlex::BoxValue(index));
    record->Add(lrp::Text(names::RecordPriceProp), ravlex::BoxValue(price));
    records->Add(record);
}

int32_t LoadoutReport::Price(ravlex::String* item, int64_t level)
{
    return ravlex::NullCheck(itemConfig)->GetByKey(item)
        ->GetByKey(lrp::Text(names::kCfgLevels))
        ->GetAt(static_cast<int32_t>(level))
        ->GetByKey(lrp::Text(names::kItemPrice))
        ->GetInt();
}

ravlex::String* LoadoutReport::MakeMatchId()
{
    UserAccountData* account = ravlex::NullCheck(OnlineManager::GetAccount());
    return ravlex::StringConcat({AnalyticsEvents::UserText(account->session), lrp::Text(names::IdJoinText),
                                 ravlex::Int64ToString(ravlex::DateTime::Now().Ticks(), nullptr)});
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::LoadoutReport, "Assembly-CSharp.dll", "TavixGame", "LoadoutReport")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(records, itemConfig);
    RAVLEX_METHODS(Build, AddRecord, Price, MakeMatchId);
}
