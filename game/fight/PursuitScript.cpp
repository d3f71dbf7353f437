// PursuitScript: the two children of the pursuit document, read by position.
#include "game/fight/PursuitScript.h"

#include "game/fight/DocumentReading.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/VerticalFollower.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

// Builds a pursuit script in one pass: the default stat table first, then one level per child of
// the root's second element, in document order. A failed lookup or parse raises before the return,
// so a caller gets a complete script or none.
PursuitScript* PursuitScript::Read(ravlex::XmlNode* root)
{
    auto* script = ravlex::New<PursuitScript>();
    script->defaultTable = UnitStatTable::FromXml(RequiredChild(root, 0)->ChildNodes());
    ravlex::XmlNodeList* levelNodes = RequiredChild(root, 1)->ChildNodes();
    script->levels = ravlex::New<ravlex::List<PursuitLevel>>(levelNodes->Count());
    for (int32_t i = 0; i < levelNodes->Count(); ++i) {
        ravlex::XmlNode* node = levelNodes->Item(i);
        // A fresh level each turn: reservedNumber, which no attribute fills, stays 0, and nothing
        // carries over from the level before.
        PursuitLevel level;
        level.levelId = ravlex::Int32Parse(AttributeAt(node, 0));
        level.recoverDelay = ravlex::SingleParse(AttributeAt(node, 1));
        // The document puts strike speed before second speed, the reverse of the struct's order;
        // swapped indices would still parse.
        level.strikeSpeed = ravlex::SingleParse(AttributeAt(node, 2));
        level.secondSpeed = ravlex::SingleParse(AttributeAt(node, 3));
        level.energy = ravlex::SingleParse(AttributeAt(node, 4));
        level.clockSeconds = ravlex::Int32Parse(AttributeAt(node, 5));
        // Found by name, yet these must follow the six positional attributes: one placed first
        // would shift the id from position 0 to 1.
        level.hitValue = ravlex::SingleParse(AttributeNamed(node, names::kAttrHitValue));
        level.extraValue = ravlex::SingleParse(AttributeNamed(node, names::kAttrExtraValue));
        level.follows = ReadFollowList(RequiredChild(node, 0));
        level.spawnPeriod = ravlex::SingleParse(AttributeNamed(RequiredChild(node, 1), names::kAttrValue));
        script->levels->Add(level);
    }
    return script;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PursuitLevel, "Assembly-CSharp.dll", "TavixGame", "PursuitLevel")
{
    // Follows the struct's declaration order, not the order in which Read fills the fields.
    RAVLEX_FIELDS(levelId, reservedNumber, follows, secondSpeed, strikeSpeed, recoverDelay, energy, clockSeconds,
                  hitValue, extraValue, spawnPeriod);
}

RAVLEX_DEFINE_CLASS(game::PursuitScript, "Assembly-CSharp.dll", "TavixGame", "PursuitScript")
{
    RAVLEX_FIELDS(defaultTable, levels);
    RAVLEX_METHODS(Read);
}
