// AttackScript: the three children of the attack document, read by position.
#include "game/fight/AttackScript.h"

#include "game/fight/DocumentReading.h"
#include "game/fight/FightEnums.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/VerticalFollower.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

namespace {

// Builds an AttackScript from the three children of a document root: default stat table, levels
// and groups. AttackScript::Read parses the default table first, because ReadLevel hands it to
// each level as the base for overrides or as the level's own table. ReadGroup turns a group's
// children into steps. Some attributes are found by name and others by position, so their order in
// the document matters.
AttackLevel ReadLevel(ravlex::XmlNode* node, UnitStatTable* defaultTable)
{
    AttackLevel level;
    level.levelId = ravlex::Int32Parse(AttributeNamed(node, names::kAttrLevelId));
    level.stepPause = ravlex::SingleParse(AttributeNamed(node, names::kAttrStepPause));
    level.groupPause = ravlex::SingleParse(AttributeNamed(node, names::kAttrGroupPause));
    level.energy = ravlex::SingleParse(AttributeNamed(node, names::kAttrEnergy));
    level.clockSeconds = ravlex::Int32Parse(AttributeNamed(node, names::kAttrClockSeconds));
    level.groupEndMark = ravlex::BooleanParse(AttributeNamed(node, names::kAttrGroupEndMark));
    // The cue flag and value are found by position, as the seventh and eighth attributes, so
    // adding or moving an attribute before them changes what is read here.
    level.cueEnabled = ravlex::BooleanParse(AttributeAt(node, 6));
    level.cueValue = ravlex::SingleParse(AttributeAt(node, 7));
    level.follows = ReadFollowList(RequiredChild(node, 0));
    // Without an override list the level reads the default table itself.
    level.valueTable = node->ChildNodes()->Count() > 1
                           ? UnitStatTable::ParseXml(node->ChildNodes()->Item(1)->ChildNodes(), defaultTable)
                           : defaultTable;
    level.spawnPeriod = ravlex::SingleParse(AttributeNamed(RequiredChild(node, 2), names::kAttrValue));
    return level;
}

AttackGroup ReadGroup(ravlex::XmlNode* node, int32_t index)
{
    AttackGroup group;
    group.id = ravlex::Int32Parse(AttributeAt(node, 0));
    group.prompted = ravlex::BooleanParse(AttributeAt(node, 1));
    group.randomOrder = ravlex::BooleanParse(AttributeAt(node, 2));
    // An ordered group may leave out the fourth attribute, since it is parsed only when
    // randomOrder is true; if present there, it is ignored and count stays 0.
    group.count = group.randomOrder ? ravlex::Int32Parse(AttributeAt(node, 3)) : 0;
    group.index = index;
    ravlex::XmlNodeList* children = node->ChildNodes();
    // The child count includes comments, so it is an upper bound: four children with one comment
    // among them give three steps.
    group.steps = ravlex::New<ravlex::List<AttackStep>>(children->Count());
    for (int32_t i = 0; i < children->Count(); ++i) {
        ravlex::XmlNode* child = children->Item(i);
        if (ravlex::StringToUtf8(child->Name()) == names::kCommentNodeName)
            continue;
        AttackStep step;
        step.kind = static_cast<int32_t>(ravlex::EnumParse<AttackKind>(AttributeAt(child, 0), true));
        step.move = static_cast<int32_t>(ravlex::EnumParse<AttackMove>(AttributeAt(child, 1), true));
        // The third attribute is optional: a step with only kind and move gets param 0.
        step.param = child->Attributes()->Count() > 2 ? ravlex::Int32Parse(AttributeAt(child, 2)) : 0;
        group.steps->Add(step);
    }
    return group;
}

} // namespace

AttackScript* AttackScript::Read(ravlex::XmlNode* root)
{
    auto* script = ravlex::New<AttackScript>();
    // Levels without overrides share this object, so changing it later changes them too.
    script->defaultTable = UnitStatTable::FromXml(RequiredChild(root, 0)->ChildNodes());

    ravlex::XmlNode* levelList = RequiredChild(root, 1);
    // The parsed value is not kept, but a flag that is not a boolean still raises here.
    ravlex::BooleanParse(AttributeNamed(levelList, names::kAttrAttackFlag));
    ravlex::XmlNodeList* levelNodes = levelList->ChildNodes();
    // Each child becomes one level, comments included, so a level's list position equals its child
    // position.
    script->levels = ravlex::New<ravlex::List<AttackLevel>>(levelNodes->Count());
    for (int32_t i = 0; i < levelNodes->Count(); ++i)
        script->levels->Add(ReadLevel(levelNodes->Item(i), script->defaultTable));

    ravlex::XmlNodeList* groupNodes = RequiredChild(root, 2)->ChildNodes();
    script->groups = ravlex::New<ravlex::List<AttackGroup>>(groupNodes->Count());
    // The index passed on is the group's slot in the list, while its id comes from the document
    // and may repeat or be -1.
    for (int32_t i = 0; i < groupNodes->Count(); ++i)
        script->groups->Add(ReadGroup(groupNodes->Item(i), i));
    return script;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::AttackStep, "Assembly-CSharp.dll", "TavixGame", "AttackStep")
{
    RAVLEX_FIELDS(kind, param, move);
}

RAVLEX_DEFINE_CLASS(game::AttackGroup, "Assembly-CSharp.dll", "TavixGame", "AttackGroup")
{
    RAVLEX_FIELDS(id, index, steps, prompted, randomOrder, reservedFlag, count);
}

RAVLEX_DEFINE_CLASS(game::AttackLevel, "Assembly-CSharp.dll", "TavixGame", "AttackLevel")
{
    // The reserved fields are listed although ReadLevel leaves them at zero or false; they hold
    // their places in the 56-byte layout. With 8-byte pointers the three flags fill bytes 40 to 42
    // and cueValue starts at 44.
    RAVLEX_FIELDS(levelId, stepPause, groupPause, clockSeconds, valueTable, energy, reservedNumber, follows,
                  groupEndMark, cueEnabled, reservedFlag, cueValue, spawnPeriod, reservedTail);
}

RAVLEX_DEFINE_CLASS(game::AttackScript, "Assembly-CSharp.dll", "TavixGame", "AttackScript")
{
    RAVLEX_FIELDS(defaultTable, levels, groups);
    RAVLEX_METHODS(Read);
}
