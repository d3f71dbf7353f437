// UnitStatTable: the numbers that tell one boss unit from another, by attack kind, tier and stat name, read from a
// phase document's stat XML; a tier without its own value answers with the tier-0 value.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"

#include <cstdint>

namespace ravlex {
struct String;
struct XmlNodeList;
} // namespace ravlex

namespace game {

// Compared field by field; the stat name exactly, letter case included.
struct UnitStatKey {
    int32_t kind = 0;                // an AttackKind value
    int32_t tier = 0;
    ravlex::String* stat = nullptr;  // the stat name
};

struct UnitStatTable : ravlex::Object {
    UnitStatTable();
    // A table of its own holding a copy of every entry of the source.
    explicit UnitStatTable(UnitStatTable* source);
    RAVLEX_STAMP_CONSTRUCTOR(UnitStatTable, ravlex::Object)

    ravlex::Dictionary<UnitStatKey, float>* entries = nullptr;  // owned; never shared with another table

    void Set(int32_t kind, int32_t tier, ravlex::String* stat, float value);
    // The value of (kind, tier, stat), else of (kind, 0, stat); KeyNotFoundException when neither is stored.
    float Get(int32_t kind, int32_t tier, ravlex::String* stat);

    // ParseXml of the elements over an empty table.
    static UnitStatTable* FromXml(ravlex::XmlNodeList* elements);
    // A copy of the base with the elements' stats added in order (a later stat replaces an earlier one of the same
    // key). A name that is no attack kind, a value that is no number or a tier node without attributes raises and
    // leaves nothing half-read: the base is never touched.
    static UnitStatTable* ParseXml(ravlex::XmlNodeList* elements, UnitStatTable* baseTable);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::UnitStatKey)
RAVLEX_DECLARE_CLASS(game::UnitStatTable)
