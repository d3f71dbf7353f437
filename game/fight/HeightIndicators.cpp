// HeightIndicators: each marker shown while the player is beyond it.
#include "game/fight/HeightIndicators.h"

#include "game/names/ServiceNames.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Goes through the object's transform to its world y. A null object, or one whose transform does
// not cast, raises here before any position is read.
float HeightOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(object)->get_transform()))
        ->GetPosition()
        .y;
}

} // namespace

void HeightIndicators::Start()
{
    // Looked up once by name, since Update uses it every frame.
    player = TavixEngine::GameObject::Find(ravlex::StringNew(names::kPlayerObjectName));
}

void HeightIndicators::Update()
{
    const float height = HeightOf(player);
    // Both tests are strict, so level with a marker hides it. With upper at 10 and lower at 2, a
    // player at 12 shows upper, at 5 neither, at 1 lower.
    ravlex::NullCheck(upper)->SetActive(height > HeightOf(upper));
    ravlex::NullCheck(lower)->SetActive(height < HeightOf(lower));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::HeightIndicators, "Assembly-CSharp.dll", "TavixGame", "HeightIndicators")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(player, upper, lower);
    RAVLEX_METHODS(Start, Update);
}
