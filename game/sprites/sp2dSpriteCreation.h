// sp2dSpriteCreation: the bodies of the sprite creation helpers, for any sprite shape T: a sprite added to an object
// by sprite index or name, and a new object showing a sprite made from a texture region.
#pragma once

#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dSpriteCollectionData.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

namespace game {

template <class T>
T* sp2dBaseSprite::AddSpriteComponent(TavixEngine::GameObject* object, sp2dSpriteCollectionData* collection,
                                      int32_t spriteIndex)
{
    AddMeshParts(ravlex::NullCheck(object));
    auto* sprite = static_cast<T*>(ravlex::IsInstance(
        object->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<T>())), ravlex::ClassOf<T>()));
    ravlex::NullCheck(sprite);
    // Below every index, so selecting index 0 on the new sprite still counts as a change.
    sprite->spriteIndex = -1;
    sprite->SelectCollectionAndSprite(collection, spriteIndex);
    sprite->BuildMesh();
    return sprite;
}

template <class T>
T* sp2dBaseSprite::AddSpriteComponentByName(TavixEngine::GameObject* object, sp2dSpriteCollectionData* collection,
                                            ravlex::String* spriteName)
{
    const int32_t index = ravlex::NullCheck(collection)->FindSpriteIndex(spriteName, -1);
    if (index == -1)
    {
        LogMissingSprite(spriteName, collection);
        return nullptr;
    }
    return AddSpriteComponent<T>(object, collection, index);
}

template <class T>
TavixEngine::GameObject* sp2dBaseSprite::CreateFromTexture(TavixEngine::Texture* texture, sp2dCollectionSizing* size,
                                                           float regionX, float regionY, float regionWidth,
                                                           float regionHeight, float anchorX, float anchorY)
{
    TavixEngine::Rect region;
    region.m_XMin = regionX;
    region.m_YMin = regionY;
    region.m_Width = regionWidth;
    region.m_Height = regionHeight;
    sp2dSpriteCollectionData* collection =
        sp2dSpriteCollectionData::BuildFromTexture(texture, size, region, {anchorX, anchorY});
    if (!TavixEngine::Alive(collection))
        return nullptr;
    auto* object = ravlex::New<TavixEngine::GameObject>();
    object->ConstructUnnamed();
    AddSpriteComponent<T>(object, collection, 0);
    return object;
}

} // namespace game
