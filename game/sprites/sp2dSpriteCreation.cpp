// sp2dSpriteCreation: what the creation helpers share for every sprite shape.
#include "game/sprites/sp2dSpriteCreation.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/String.h"

namespace game {

namespace {

// Supplies the parts of sprite creation that don't depend on the sprite shape. AddMeshParts gives
// an object a mesh filter and a mesh renderer, each only where no live one is found, so repeated
// calls add no duplicates, and LogMissingSprite reports a failed name lookup.
template <class C>
void AddWhereMissing(TavixEngine::GameObject* object)
{
    ravlex::Object* type = ravlex::ClassGetTypeObject(ravlex::ClassOf<C>());
    if (!TavixEngine::Alive(static_cast<C*>(ravlex::IsInstance(object->GetComponent(type), ravlex::ClassOf<C>()))))
        object->AddComponentOfType(type);
}

} // namespace

void sp2dBaseSprite::AddMeshParts(TavixEngine::GameObject* object)
{
    AddWhereMissing<TavixEngine::MeshFilter>(object);
    AddWhereMissing<TavixEngine::MeshRenderer>(object);
}

void sp2dBaseSprite::LogMissingSprite(ravlex::String* spriteName, sp2dSpriteCollectionData* collection)
{
    // The collection is read without a test, so it must not be null; AddSpriteComponentByName has
    // checked it before it calls this.
    TavixEngine::Debug::LogAsError(ravlex::StringFormat(ravlex::StringNew(names::MissingSpriteFormat),
                                                        {spriteName, collection->collectionName}));
}

} // namespace game
