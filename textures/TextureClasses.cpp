// TextureClasses: hands the texture and sprite classes to the class registry.
#include "textures/TextureClasses.h"

#include "object/ClassRegistry.h"
#include "textures/RenderTexture.h"
#include "textures/SparseTexture.h"
#include "textures/Sprite.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"

void HandOverTextureClassCallbacks()
{
    SetCoreClassCallbacks(ClassIDs::Texture, {&Texture::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Texture2D, {&Texture2D::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::SparseTexture, {&SparseTexture::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Sprite, {&Sprite::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::RenderTexture, {&RenderTexture::RegisterClass, nullptr, nullptr, nullptr});
}
