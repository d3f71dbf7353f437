// ColliderMarker: the marker's copy from the resources, its name and parent, and its place and scale each frame.
#include "game/services/ColliderMarker.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/SiblingLookup.h"
#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Color.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

namespace game {

namespace {

// Serves both as an accessor and as a test: an object without the sprite component raises here,
// which StartUp uses to check the prefab.
sp2dBaseSprite* MarkerSprite(TavixEngine::GameObject* object)
{
    auto* sprite = AsClass<sp2dBaseSprite>(ravlex::NullCheck(object)->GetComponent(TypeOf<sp2dBaseSprite>()));
    return RequireCached(sprite);
}

// The object is dereferenced without a check, so it must not be null; Follow passes its fields
// through RequireCached first.
TavixEngine::Transform* TransformOfObject(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(object->get_transform()));
}

} // namespace

void ColliderMarker::StartUp()
{
    // The cast gives null for a resource of another kind, so a missing prefab and one that is no
    // game object both end at the test below.
    auto* prefab = AsClass<TavixEngine::GameObject>(TavixEngine::Resources::Load(
        ravlex::StringNew(names::MarkerPrefabPath), TypeOf<TavixEngine::GameObject>()));
    if (!TavixEngine::Alive(prefab))
        ravlex::Raise<ravlex::NullReferenceException>("Object reference not set to an instance of an object");
    // Checked on the prefab, so a prefab without a sprite leaves no copy behind.
    MarkerSprite(prefab);
    auto* copy = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(prefab));
    marker = RequireCached(copy);
    auto* self = AsClass<TavixEngine::GameObject>(GetGameObject());
    marker->set_name(ravlex::StringConcat(self->get_name(), ravlex::StringNew(names::MarkerNameSuffix)));
    // A starting scale that holds until the first Follow. By Follow's halving it equals a box of
    // size (4, 4, 2).
    MarkerSprite(marker)->ChangeScale(TavixEngine::Vector3{2, 2, 1});
    owner = self;
    GameServices* services = GameServices::Instance();
    // The root may not exist yet when this component starts before the services are set up, and
    // the marker needs it as its parent.
    if (!TavixEngine::Alive(services->GetRoot()))
        services->Initialize();
    TransformOfObject(marker)->SetParent(TransformOfObject(services->GetRoot()), true);
}

void ColliderMarker::Follow()
{
    // The box is read again on every call, so a change of its centre or size at run time shows in
    // the next frame.
    auto* box = RequireSibling<TavixEngine::BoxCollider>(this);
    TavixEngine::GameObject* shown = RequireCached(marker);
    const TavixEngine::Vector3 at = TransformOfObject(RequireCached(owner))->GetPosition();
    const TavixEngine::Vector3 centre = box->get_center();
    // An owner at (10, 5) with a box centre of (1, -2) puts the marker at (11, 3, -600). The z of
    // both owner and centre is ignored.
    TransformOfObject(shown)->SetPosition(TavixEngine::Vector3{at.x + centre.x, at.y + centre.y, kMarkerDepth});
    const TavixEngine::Vector3 size = box->get_size();
    // A box of size (6, 4, 2) gives the scale (3, 2, 1).
    MarkerSprite(shown)->ChangeScale(TavixEngine::Vector3{size.x / 2, size.y / 2, size.z / 2});
}

// Raises when StartUp has not made the marker yet. Follow changes only place and scale, so the
// colour stays once set.
void ColliderMarker::Darken()
{
    MarkerSprite(RequireCached(marker))->ChangeColor(TavixEngine::Color{0, 0, 0, 1});
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ColliderMarker, "Assembly-CSharp.dll", "TavixGame", "ColliderMarker")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(marker, owner);
    RAVLEX_METHODS(Start, Update, StartUp, Follow, Darken);
}
