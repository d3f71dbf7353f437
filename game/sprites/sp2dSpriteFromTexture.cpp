// sp2dSpriteFromTexture: a texture shown as a sprite through a collection built at run time.
#include "game/sprites/sp2dSpriteFromTexture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dCollectionBuilder.h"
#include "game/sprites/sp2dCollectionSizing.h"
#include "game/sprites/sp2dSprite.h"
#include "game/sprites/sp2dSpriteCollectionData.h"
#include "game/sprites/sp2dSpriteGeometry.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Hidden from the hierarchy; the material is also never saved with the scene.
constexpr int32_t kHideInHierarchy = 2;
constexpr int32_t kHideAndDontSave = 6;

// The material of the collection's first record, or null.
TavixEngine::Material* FirstRecordMaterial(sp2dSpriteCollectionData* collection)
{
    // Reads the collection's own records and not those of get_Effective, so a teardown never sets
    // off the preparation of materials.
    ravlex::ArrayOf<sp2dSpriteRecord*>* records = collection->spriteRecords;
    if (records == nullptr || records->Length() == 0 || records->Elements()[0] == nullptr)
        return nullptr;
    TavixEngine::Material* material = records->Elements()[0]->material;
    return TavixEngine::Alive(material) ? material : nullptr;
}

// The builder takes parallel arrays with one entry per sprite, so a single sprite needs arrays of
// length 1.
template <class E>
ravlex::ArrayOf<E>* OneOf(E value)
{
    auto* array = ravlex::NewArray<E>(1);
    array->Elements()[0] = value;
    return array;
}

} // namespace

sp2dSpriteFromTexture::sp2dSpriteFromTexture()
{
    sizing = ravlex::New<sp2dCollectionSizing>();
}

void sp2dSpriteFromTexture::Awake()
{
    // Passes the component's own stored values, so CreateSprite writes them back unchanged.
    // Without a live texture nothing is built.
    CreateSprite(sizing, sourceTexture, anchor);
}

void sp2dSpriteFromTexture::OnDestroy()
{
    // The collection is a component of this same object, so only its material is destroyed here.
    // If that has already gone, FirstRecordMaterial returns null and the step is skipped.
    if (TavixEngine::Alive(generatedCollection))
    {
        TavixEngine::Material* material = FirstRecordMaterial(generatedCollection);
        if (TavixEngine::Alive(material))
            TavixEngine::Object::DestroyImmediate(material, false);
    }
    auto* renderer = static_cast<TavixEngine::Renderer*>(
        ravlex::IsInstance(get_renderer(), ravlex::ClassOf<TavixEngine::Renderer>()));
    // The renderer may already be gone when the object is torn down. If it is still there, it must
    // not keep pointing at the destroyed material.
    if (TavixEngine::Alive(renderer))
        renderer->set_material(nullptr);
}

void sp2dSpriteFromTexture::CreateSprite(sp2dCollectionSizing* size, TavixEngine::Texture* texture,
                                         int32_t anchorIndex)
{
    // Comes before the texture test, so a call with a missing texture still removes the previous
    // build. In that case sizing, sourceTexture and anchor keep their earlier values.
    DiscardCollection();
    if (!TavixEngine::Alive(texture))
        return;
    if (sizing == nullptr)
        sizing = ravlex::New<sp2dCollectionSizing>();
    // Copies the values into the component's own record, so a later RebuildSprite does not depend
    // on the caller's object.
    sizing->CopySizeFrom(size);
    sourceTexture = texture;
    anchor = anchorIndex;

    const int32_t width = texture->get_width();
    const int32_t height = texture->get_height();
    const TavixEngine::Vector2 anchorPoint =
        sp2dSpriteGeometry::AnchorOffsetPixels(anchorIndex, static_cast<float>(width), static_cast<float>(height));
    TavixEngine::Rect whole;
    whole.m_Width = static_cast<float>(width);
    whole.m_Height = static_cast<float>(height);
    // Entry 0 of each array describes the one sprite: its name, the whole texture as its region,
    // and its anchor in pixels.
    generatedCollection = sp2dCollectionBuilder::BuildCollection(
        static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(GetGameObject())), texture, sizing,
        OneOf<ravlex::String*>(ravlex::StringNew(names::TextureSpriteName)), OneOf(whole), nullptr,
        OneOf(anchorPoint), width, height, OneOf(false));

    sp2dSpriteCollectionData* collection = ravlex::NullCheck(generatedCollection);
    collection->set_hideFlags(kHideInHierarchy);
    collection->collectionName =
        ravlex::StringConcat(ravlex::StringNew(names::TextureCollectionPrefix), texture->get_name());
    // A missing record or material is an error here, unlike in FirstRecordMaterial, because a
    // fresh build has to provide both.
    TavixEngine::Material* material = ravlex::NullCheck((*ravlex::NullCheck(collection->spriteRecords))[0])->material;
    ravlex::NullCheck(material)->set_name(collection->collectionName);
    material->set_hideFlags(kHideAndDontSave);
    // Comes last, so the sprite receives a collection that is already named and flagged. Index 0
    // is its only sprite.
    ravlex::NullCheck(SpriteComponent())->SelectCollectionAndSprite(collection, 0);
}

void sp2dSpriteFromTexture::RebuildSprite()
{
    // CreateSprite discards as well, but by then the reference is null and its call returns at
    // once.
    DiscardCollection();
    CreateSprite(sizing, sourceTexture, anchor);
}

void sp2dSpriteFromTexture::DiscardCollection()
{
    // The reference can be non-null and yet point at a destroyed collection, so it is reset in
    // this case too.
    if (!TavixEngine::Alive(generatedCollection))
    {
        generatedCollection = nullptr;
        return;
    }
    // The material is reachable only through the collection's records, so it has to be found and
    // destroyed before the collection.
    TavixEngine::Material* material = FirstRecordMaterial(generatedCollection);
    if (TavixEngine::Alive(material))
        TavixEngine::Object::DestroyImmediate(material, false);
    TavixEngine::Object::DestroyImmediate(generatedCollection, false);
    generatedCollection = nullptr;
}

bool sp2dSpriteFromTexture::HasCollection()
{
    // Also false when something else destroyed the collection, even if the reference is still set.
    return TavixEngine::Alive(generatedCollection);
}

sp2dBaseSprite* sp2dSpriteFromTexture::SpriteComponent()
{
    // The looked-up sprite is kept for later calls. One that has been destroyed fails this test
    // and is looked up or added again.
    if (TavixEngine::Alive(spriteComponent))
        return spriteComponent;
    auto* object = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(GetGameObject()));
    // Asking for the base type accepts whatever sprite shape the object already has. Only when
    // there is none is a plain sp2dSprite added.
    ravlex::Object* spriteType = ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dBaseSprite>());
    auto* found = static_cast<sp2dBaseSprite*>(
        ravlex::IsInstance(object->GetComponent(spriteType), ravlex::ClassOf<sp2dBaseSprite>()));
    if (!TavixEngine::Alive(found))
    {
        TavixEngine::Debug::LogInfo(ravlex::StringNew(names::PlainSpriteAddedInfo));
        // Mesh parts first and then the sprite, the same order as in AddSpriteComponent.
        sp2dBaseSprite::AddMeshParts(object);
        found = static_cast<sp2dBaseSprite*>(ravlex::IsInstance(
            object->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dSprite>())),
            ravlex::ClassOf<sp2dBaseSprite>()));
    }
    spriteComponent = found;
    return found;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dSpriteFromTexture, "Assembly-CSharp.dll", "Game", "sp2dSpriteFromTexture")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sourceTexture, sizing, anchor);
    // Both references are registered as private, unlike the three settings above, from which
    // CreateSprite can build the sprite again.
    RAVLEX_FIELD(generatedCollection, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(spriteComponent, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(CreateSprite, RebuildSprite, DiscardCollection, HasCollection, SpriteComponent);
}
