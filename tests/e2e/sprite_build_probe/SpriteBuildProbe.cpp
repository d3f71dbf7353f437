// SpriteBuildProbe: run-time collections and sprites from textures inside the player.
#include "tests/e2e/sprite_build_probe/SpriteBuildProbe.h"

#include "game/sprites/sp2dCollectionSizing.h"
#include "game/sprites/sp2dSprite.h"
#include "game/sprites/sp2dSpriteCollectionData.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/Material.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Texture.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

// Start builds a sprite collection from a loaded texture and its description and makes one object
// for each listed name, while Update makes a separate sprite from another texture for each touch
// that begins. Both load through Load, which checks the type, and position through PlaceAt. The
// built collection serves the named sprites only; the touch sprites do not use it. Names and
// positions are parallel arrays, matched by index.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// The type is asked for in the load and checked again on the result, so an asset of another type
// comes back as null, just like a missing one. Callers that need the asset must check for that.
template <class T>
T* Load(ravlex::String* path)
{
    TavixEngine::Object* loaded =
        TavixEngine::Resources::Load(path, ravlex::ClassGetTypeObject(ravlex::ClassOf<T>()));
    return static_cast<T*>(ravlex::IsInstance(loaded, ravlex::ClassOf<T>()));
}

void PlaceAt(TavixEngine::GameObject* object, TavixEngine::Vector3 position)
{
    auto* transform = static_cast<TavixEngine::Transform*>(
        ravlex::IsInstance(object->get_transform(), ravlex::ClassOf<TavixEngine::Transform>()));
    // A missing transform raises an exception here instead of leaving the object silently at its
    // default position.
    ravlex::NullCheck(transform)->SetPosition(position);
}

} // namespace

void SpriteBuildProbe::Start()
{
    auto* atlas = Load<TavixEngine::Texture2D>(m_AtlasPath);
    auto* description = Load<TavixEngine::TextAsset>(m_DescriptionPath);
    // A missing description stops Start with an exception before a collection exists. The atlas is
    // passed on as loaded, without a check of its own.
    builtCollection = game::sp2dSpriteCollectionData::BuildFromAtlasDescription(
        game::sp2dCollectionSizing::PixelUnits(), ravlex::NullCheck(description)->get_text(), atlas);
    builtCollection->collectionName = Text("RuntimeAtlas");
    int32_t shown = 0;
    // The names set the number of passes, so there must be at least as many positions.
    for (int32_t i = 0; i < ravlex::NullCheck(m_SpriteNames)->Length(); ++i)
    {
        ravlex::String* name = m_SpriteNames->Elements()[i];
        TavixEngine::GameObject* object = TavixEngine::GameObject::New(name);
        PlaceAt(object, (*ravlex::NullCheck(m_Positions))[i]);
        // The object already exists and is placed when its sprite is asked for. A refused name
        // therefore leaves an object without a sprite, and only the count shows it.
        if (TavixEngine::Alive(game::sp2dSprite::AddSpriteComponentByName(object, builtCollection, name)))
            ++shown;
    }
    // The same call with a name the description should lack; its object, too, stays in the scene
    // when the sprite is refused.
    const bool missingAdded = TavixEngine::Alive(game::sp2dSprite::AddSpriteComponentByName(
        TavixEngine::GameObject::New(m_MissingName), builtCollection, m_MissingName));
    // Three described sprites, all shown, give "SpriteBuild: 3 described, 3 shown, missing name
    // refused, stamp below limit yes" when the other two checks turn out as expected.
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {Text("SpriteBuild: "), ravlex::Int32ToString(builtCollection->get_SpriteCount()), Text(" described, "),
         ravlex::Int32ToString(shown), Text(" shown, missing name "), Text(missingAdded ? "added" : "refused"),
         Text(", stamp below limit "), Text(builtCollection->buildStamp < 2147483647 ? "yes" : "no")}));
}

void SpriteBuildProbe::Update()
{
    // Without a live camera a touch cannot be turned into a world point, so touches are ignored.
    if (!TavixEngine::Alive(m_Camera))
        return;
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (touch.m_Phase != TavixEngine::Began)
            continue;
        auto* texture = Load<TavixEngine::Texture2D>(m_TapTexturePath);
        const int32_t width = ravlex::NullCheck(texture)->get_width();
        const int32_t height = texture->get_height();
        TavixEngine::Rect whole;
        whole.m_Width = static_cast<float>(width);
        whole.m_Height = static_cast<float>(height);
        // The region covers the full texture size and the anchor is its middle. The halves are
        // integer divisions, so a width of 65 gives 32 and the anchor falls on a whole pixel.
        TavixEngine::GameObject* made = game::sp2dSprite::CreateFromTexture(
            texture, game::sp2dCollectionSizing::PixelUnits(), whole,
            {static_cast<float>(width / 2), static_cast<float>(height / 2)});
        TavixEngine::Vector3 world = m_Camera->ScreenToWorldPoint({touch.m_Position.x, touch.m_Position.y, 10});
        // The conversion needs some depth, but the sprite belongs in the plane at zero, so the
        // resulting z is overwritten.
        world.z = 0;
        PlaceAt(ravlex::NullCheck(made), world);
        TavixEngine::Debug::Log(ravlex::StringConcat({Text("SpriteBuild: tap sprite at ("),
                                                      ravlex::SingleToString(world.x), Text(", "),
                                                      ravlex::SingleToString(world.y), Text(")")}));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SpriteBuildProbe, "Assembly-CSharp.dll", "E2E", "SpriteBuildProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Camera, m_AtlasPath, m_DescriptionPath, m_TapTexturePath, m_SpriteNames, m_Positions,
                  m_MissingName);
    // Start builds the collection anew on each run, so it is kept out of the serialized data.
    RAVLEX_FIELD(builtCollection, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
}
