// WaveScript: the three children of the wave document, read by position.
#include "game/fight/WaveScript.h"

#include "game/fight/DocumentReading.h"
#include "game/fight/UnitStatTable.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

WaveScript* WaveScript::Read(ravlex::XmlNode* root)
{
    auto* script = ravlex::New<WaveScript>();
    // Has to be read before the levels, because each level's table is parsed with this one as its
    // default.
    script->defaultTable = UnitStatTable::FromXml(RequiredChild(root, 0)->ChildNodes());

    ravlex::XmlNodeList* levelNodes = RequiredChild(root, 1)->ChildNodes();
    script->levels = ravlex::New<ravlex::List<WaveLevel>>(levelNodes->Count());
    for (int32_t i = 0; i < levelNodes->Count(); ++i) {
        ravlex::XmlNode* node = levelNodes->Item(i);
        WaveLevel level;
        level.levelId = ravlex::Int32Parse(AttributeAt(node, 0));
        level.duration = ravlex::SingleParse(AttributeAt(node, 1));
        level.valueTable = UnitStatTable::ParseXml(RequiredChild(node, 0)->ChildNodes(), script->defaultTable);
        // The spawn period is found by attribute name, whereas the level's id and duration go by
        // position, so reordering those two changes their meaning.
        level.spawnPeriod = ravlex::SingleParse(AttributeNamed(RequiredChild(node, 1), names::kAttrValue));
        script->levels->Add(level);
    }

    // Groups and templateNames grow together, one entry each per node, so entry i of one belongs
    // to entry i of the other. An empty element gives two empty lists.
    ravlex::XmlNodeList* groupNodes = RequiredChild(root, 2)->ChildNodes();
    script->groups = ravlex::New<ravlex::List<WaveGroup>>(groupNodes->Count());
    script->templateNames = ravlex::New<ravlex::List<ravlex::String*>>(groupNodes->Count());
    for (int32_t i = 0; i < groupNodes->Count(); ++i) {
        ravlex::XmlNode* node = groupNodes->Item(i);
        WaveGroup group;
        group.index = i;
        group.levelId = ravlex::Int32Parse(AttributeAt(node, 0));
        script->templateNames->Add(AttributeAt(node, 1));
        script->groups->Add(group);
    }
    return script;
}

// Call after Read, which creates both lists. They are matched by position, so neither may be
// sorted or shortened alone between the two calls.
void WaveScript::LoadTemplates()
{
    LoadPrefabsByName(groups, templateNames, names::kWavePrefabPath);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::WaveScript, "Assembly-CSharp.dll", "TavixGame", "WaveScript")
{
    RAVLEX_FIELDS(defaultTable, levels, groups, templateNames);
    RAVLEX_METHODS(Read, LoadTemplates);
}
