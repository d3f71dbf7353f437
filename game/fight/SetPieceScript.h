// SetPieceScript: the set-piece phase's document as its phase reads it by position: one level per pattern index,
// each naming its piece under the set-piece prefab folder and the weights its breakables' pickups are drawn by.
#pragma once

#include "game/fight/BossPhases.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

namespace ravlex {
struct String;
struct XmlNode;
} // namespace ravlex

namespace game {

struct SetPieceScript : ravlex::Object {
    SetPieceScript() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SetPieceScript, ravlex::Object)

    ravlex::List<SetPieceLevel>* levels = nullptr;        // their prefabs empty until LoadPieces
    ravlex::List<ravlex::String*>* pieceNames = nullptr;  // a name per level, under kSetPiecePrefabPath

    // Each child of the root is a level: id and duration by position; child 0 names the piece by its attribute 0,
    // child 1 carries the pickup weights (a threshold chooser). What does not parse, or a missing child, raises.
    static SetPieceScript* Read(ravlex::XmlNode* root);
    // Each level's prefab: the resource at kSetPiecePrefabPath and its piece's name, kept when it is a game object.
    void LoadPieces();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SetPieceScript)
