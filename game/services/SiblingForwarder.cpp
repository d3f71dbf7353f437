// SiblingForwarder: the cached sprite and the forwarded mesh build.
#include "game/services/SiblingForwarder.h"

#include "game/services/SiblingLookup.h"
#include "game/sprites/sp2dBaseSprite.h"

namespace game {

// Looks the sprite up once so that Forward can rebuild its mesh without searching again; Forward
// therefore needs Start to have run, and checks the cached sprite on each call.
void SiblingForwarder::Start()
{
    sprite = AsClass<sp2dBaseSprite>(GetComponent(TypeOf<sp2dBaseSprite>()));
}

void SiblingForwarder::Forward()
{
    RequireCached(sprite)->BuildMesh();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SiblingForwarder, "Assembly-CSharp.dll", "TavixGame", "SiblingForwarder")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite);
    RAVLEX_METHODS(Start, Forward);
}
