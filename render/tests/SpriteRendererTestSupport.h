// SpriteRendererTestSupport: sprites read from stored bytes written by hand (so a sprite can carry geometry the
// loader refuses), and sprite renderers on game objects of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/ThreadID.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/tests/SerializeTestSupport.h"
#include "render/RenderClasses.h"
#include "render/SpriteRenderer.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "scripting/TextAsset.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/Sprite.h"
#include "textures/TextureClasses.h"
#include "textures/tests/StoredBytesBuilder.h"

// The object system with the render and texture classes, shaders and materials, initialised as the player does.
inline void StartSpriteRendererClasses()
{
    StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
}

inline void StopSpriteRendererClasses()
{
    StopRenderClassesWithMaterials();
}

struct StoredSpriteDesc
{
    InstanceID texture = 0;  // read as the reference's first word (no file references)
    // A unit quad around the pivot, 100 pixels per unit, two triangles.
    std::vector<Vector3f> positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    std::vector<uint16_t> indices = {0, 2, 1, 0, 3, 2};
    float rectWidth = 100.0f;
    float rectHeight = 100.0f;
    // uv = (x * 2 + 1, y * 2 + 1) / texture size: the unit quad spans a 2 x 2 texture.
    Vector4f uvTransform{2.0f, 1.0f, 2.0f, 1.0f};
};

// The sprite's stored form, one row per field.
inline std::vector<uint8_t> StoredSpriteBytes(const StoredSpriteDesc& d)
{
    StoredBytesBuilder b;
    b.Text("sprite");                                                    // m_Name
    for (float v : {0.0f, 0.0f, d.rectWidth, d.rectHeight})              // m_Rect
        b.Float(v);
    b.Float(0.0f).Float(0.0f);                                           // m_Offset
    for (int i = 0; i < 4; ++i)                                          // m_Border
        b.Float(0.0f);
    b.Float(100.0f);                                                     // m_PixelsToUnits
    b.Word(0);                                                           // m_Extrude
    b.Word(static_cast<uint32_t>(d.texture)).Word(0);                    // m_RD.texture
    b.Word(static_cast<uint32_t>(d.positions.size()));                   // m_RD.vertices
    for (const Vector3f& p : d.positions)
        b.Float(p.x).Float(p.y).Float(p.z);
    b.Word(static_cast<uint32_t>(d.indices.size()));                     // m_RD.indices
    for (uint16_t index : d.indices)
        b.Byte(static_cast<uint8_t>(index)).Byte(static_cast<uint8_t>(index >> 8));
    b.Align();
    for (float v : {0.0f, 0.0f, 2.0f, 2.0f})                             // m_RD.textureRect
        b.Float(v);
    b.Float(0.0f).Float(0.0f);                                           // m_RD.textureRectOffset
    b.Word(kSpriteSettingsUVFromTransform);                              // m_RD.settingsRaw
    for (float v : {d.uvTransform.x, d.uvTransform.y, d.uvTransform.z, d.uvTransform.w})  // m_RD.uvTransform
        b.Float(v);
    return b.Align().bytes;
}

// A sprite read through the loader and finished as a load finishes it (UVs from its texture).
inline Sprite* ReadStoredSprite(const StoredSpriteDesc& desc)
{
    auto* sprite =
        static_cast<Sprite*>(Object::CreateFromClassID(ClassIDs::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    const std::vector<uint8_t> bytes = StoredSpriteBytes(desc);
    EXPECT_EQ(ReadObjectFromBytes(bytes, *sprite, 64, 0), bytes.size());
    sprite->OnAfterLoad(0);
    return sprite;
}

// A sprite renderer on a new game object with a transform, reset as a newly added component is.
inline SpriteRenderer* NewSpriteRenderer(const char* name)
{
    GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform", "SpriteRenderer"});
    return static_cast<SpriteRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::SpriteRenderer));
}
