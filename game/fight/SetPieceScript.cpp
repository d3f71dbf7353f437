// SetPieceScript: the levels of the set-piece document, read by position.
#include "game/fight/SetPieceScript.h"

#include "game/fight/DocumentReading.h"
#include "game/fight/WeightedChooser.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

// Turns the set-piece document into levels in two steps: Read parses the numbers, the pickup
// chooser and the piece names, then LoadPieces resolves those names into prefabs. The two lists
// run in parallel, joined by index alone. The phase picks a level by its place in the list, not by
// levelId, so document order matters: with three levels, pattern 5 gets the one at index 2.
SetPieceScript* SetPieceScript::Read(ravlex::XmlNode* root)
{
    auto* script = ravlex::New<SetPieceScript>();
    ravlex::XmlNodeList* levelNodes = ravlex::NullCheck(root)->ChildNodes();
    script->levels = ravlex::New<ravlex::List<SetPieceLevel>>(levelNodes->Count());
    script->pieceNames = ravlex::New<ravlex::List<ravlex::String*>>(levelNodes->Count());
    for (int32_t i = 0; i < levelNodes->Count(); ++i) {
        ravlex::XmlNode* node = levelNodes->Item(i);
        SetPieceLevel level;
        level.levelId = ravlex::Int32Parse(AttributeAt(node, 0));
        level.duration = ravlex::SingleParse(AttributeAt(node, 1));
        ravlex::String* pieceName = AttributeAt(RequiredChild(node, 0), 0);
        level.spawnConfig = WeightedChooser::FromXml(RequiredChild(node, 1));
        // Both adds come after the level's last parse, one each per turn, so name i belongs to
        // level i.
        script->pieceNames->Add(pieceName);
        script->levels->Add(level);
    }
    return script;
}

void SetPieceScript::LoadPieces()
{
    // Needs the lists Read filled, still in matching order; until this runs, Begin would find no
    // piece to place.
    LoadPrefabsByName(levels, pieceNames, names::kSetPiecePrefabPath);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SetPieceScript, "Assembly-CSharp.dll", "TavixGame", "SetPieceScript")
{
    RAVLEX_FIELDS(levels, pieceNames);
    RAVLEX_METHODS(Read, LoadPieces);
}
