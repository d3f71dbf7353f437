// TextureClasses: hands the texture and sprite classes to the class registry.
#include "textures/TextureClasses.h"

#include "object/ClassRegistry.h"
#include "textures/RenderTexture.h"
#include "textures/BuiltinTextures.h"
#include "textures/Cubemap.h"
#include "textures/ProceduralMaterial.h"
#include "textures/ProceduralTexture.h"
#include "textures/SparseTexture.h"
#include "textures/Sprite.h"
#include "textures/SubstanceArchive.h"
#include "textures/SubstanceSystem.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"
#include "textures/Texture3D.h"

void HandOverTextureClassCallbacks()
{
    // The render settings class makes the built-in textures once the device exists; they are forgotten with the
    // texture classes.
    SetCoreClassCallbacks(ClassIDs::Texture, {&Texture::RegisterClass, nullptr, nullptr, &CleanupBuiltinTextures});
    SetCoreClassCallbacks(ClassIDs::Texture2D, {&Texture2D::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::SparseTexture, {&SparseTexture::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Sprite, {&Sprite::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::RenderTexture, {&RenderTexture::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Cubemap, {&Cubemap::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Texture3D, {&Texture3D::RegisterClass, nullptr, nullptr, nullptr});
    // Procedural textures and the archives of their packages.
    // The substance system's worker runs from graphics start-up to the archive class's clean-up.
    SetCoreClassCallbacks(ClassIDs::SubstanceArchive, {&SubstanceArchive::RegisterClass, nullptr,
                                                       &SubstanceSystem::Create, &SubstanceSystem::Destroy});
    SetCoreClassCallbacks(ClassIDs::ProceduralTexture, {&ProceduralTexture::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::ProceduralMaterial,
                          {&ProceduralMaterial::RegisterClass, nullptr, nullptr, nullptr});
}
