// WaveScript: the minion wave phase's document as its phase reads it by position: the default unit stat table, one
// level per pattern index and the wave groups, each naming its template under the wave prefab folder.
#pragma once

#include "game/fight/BossPhases.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

namespace ravlex {
struct String;
struct XmlNode;
} // namespace ravlex

namespace game {

struct UnitStatTable;

struct WaveScript : ravlex::Object {
    WaveScript() = default;
    RAVLEX_STAMP_CONSTRUCTOR(WaveScript, ravlex::Object)

    UnitStatTable* defaultTable = nullptr;
    ravlex::List<WaveLevel>* levels = nullptr;
    ravlex::List<WaveGroup>* groups = nullptr;               // their prefabs empty until LoadTemplates
    ravlex::List<ravlex::String*>* templateNames = nullptr;  // a name per group, under kWavePrefabPath

    // The document's root: child 0 the default table's kinds, child 1 the levels (id and duration by position;
    // child 0 the stat overrides, child 1 the spawn period as its value), child 2 the groups (the pattern index or
    // -1, then the template's name, by position). What does not parse, or a missing child, raises.
    static WaveScript* Read(ravlex::XmlNode* root);
    // Each group's prefab: the resource at kWavePrefabPath and its template's name, kept when it is a game object.
    void LoadTemplates();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::WaveScript)
