// TextMeshCommitter: the cached text mesh and its rebuild.
#include "game/services/TextMeshCommitter.h"

#include "game/services/SiblingLookup.h"
#include "game/sprites/sp2dTextMesh.h"

namespace game {

// Start looks the mesh up once and Commit rebuilds through that cached pointer, so a mesh added
// afterwards goes unnoticed until Start runs again.
void TextMeshCommitter::Start()
{
    textMesh = AsClass<sp2dTextMesh>(GetComponent(TypeOf<sp2dTextMesh>()));
}

void TextMeshCommitter::Commit()
{
    RequireCached(textMesh)->RebuildMesh();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::TextMeshCommitter, "Assembly-CSharp.dll", "TavixGame", "TextMeshCommitter")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(textMesh);
    RAVLEX_METHODS(Start, Commit);
}
