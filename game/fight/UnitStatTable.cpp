// UnitStatTable: the deep copy, the tier-0 fallback and the four-level stat XML read by position.
#include "game/fight/UnitStatTable.h"

#include "game/fight/FightEnums.h"
#include "game/fight/XmlLocalName.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

namespace {

// Every attribute of the node as a stat of (kind, tier), in document order.
void SetAttributeStats(UnitStatTable* table, int32_t kind, int32_t tier, ravlex::XmlNode* node)
{
    ravlex::XmlAttributeCollection* attributes = node->Attributes();
    if (attributes == nullptr)
        return;
    for (int32_t i = 0; i < attributes->Count(); ++i) {
        ravlex::XmlNode* attribute = attributes->get_Item(i);
        table->Set(kind, tier, attribute->Name(), ravlex::SingleParse(attribute->Value()));
    }
}

// Level 2 of a kind element is read for its children only: each is a tier node whose first attribute is the tier
// and whose first child carries that tier's stats.
void SetTierStats(UnitStatTable* table, int32_t kind, ravlex::XmlNode* tierList)
{
    ravlex::XmlNodeList* tierNodes = tierList->ChildNodes();
    for (int32_t i = 0; i < tierNodes->Count(); ++i) {
        ravlex::XmlNode* tierNode = tierNodes->Item(i);
        // A node without attributes (a comment or text among the tiers, too) raises here.
        const int32_t tier = ravlex::Int32Parse(ravlex::NullCheck(tierNode->Attributes())->get_Item(0)->Value());
        if (tierNode->HasChildNodes())
            SetAttributeStats(table, kind, tier, tierNode->FirstChild());
    }
}

} // namespace

UnitStatTable::UnitStatTable() : entries(ravlex::New<ravlex::Dictionary<UnitStatKey, float>>())
{
}

UnitStatTable::UnitStatTable(UnitStatTable* source) : UnitStatTable()
{
    for (auto entry : ravlex::DictionaryRange<UnitStatKey, float, ravlex::DictionaryPart::Pair>{
             ravlex::NullCheck(source)->entries})
        entries->set_Item(entry.get_Key(), entry.get_Value());
}

void UnitStatTable::Set(int32_t kind, int32_t tier, ravlex::String* stat, float value)
{
    entries->set_Item(UnitStatKey{kind, tier, stat}, value);
}

float UnitStatTable::Get(int32_t kind, int32_t tier, ravlex::String* stat)
{
    float value = 0;
    if (entries->TryGetValue(UnitStatKey{kind, tier, stat}, value))
        return value;
    return entries->get_Item(UnitStatKey{kind, 0, stat});
}

UnitStatTable* UnitStatTable::FromXml(ravlex::XmlNodeList* elements)
{
    return ParseXml(elements, ravlex::New<UnitStatTable>());
}

UnitStatTable* UnitStatTable::ParseXml(ravlex::XmlNodeList* elements, UnitStatTable* baseTable)
{
    auto* table = ravlex::New<UnitStatTable>(baseTable);
    ravlex::NullCheck(elements);
    for (int32_t i = 0; i < elements->Count(); ++i) {
        ravlex::XmlNode* element = elements->Item(i);
        const int32_t kind = static_cast<int32_t>(ravlex::EnumParse<AttackKind>(XmlLocalName(element), true));
        SetAttributeStats(table, kind, 0, element);
        if (element->HasChildNodes() && element->FirstChild()->HasChildNodes())
            SetTierStats(table, kind, element->FirstChild());
    }
    return table;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::UnitStatKey, "Assembly-CSharp.dll", "TavixGame", "UnitStatKey")
{
    RAVLEX_FIELDS(kind, tier, stat);
}

RAVLEX_DEFINE_CLASS(game::UnitStatTable, "Assembly-CSharp.dll", "TavixGame", "UnitStatTable")
{
    RAVLEX_FIELDS(entries);
    RAVLEX_METHODS(Set, Get, FromXml, ParseXml);
}
