// ShapeSpriteFixture: the sliced, clipped and tiled sprites on the engine's game objects: one added with its mesh
// filter and renderer, the native mesh it built read back, and the delayed destructions run.
#pragma once

#include "tests/sprites/SpriteSceneFixture.h"

#include "scripting/script/Collision.h"

#include "object/DelayedCallManager.h"

#include <gtest/gtest.h>

#include <functional>

class ShapeSpriteTest : public SpriteSceneTest
{
protected:
    // An object with a mesh filter and a mesh renderer and the shape on it showing record index, set up by the
    // caller's step before the object is activated (which wakes the shape, as a loaded scene does).
    template <class Shape>
    Shape* AddShape(game::sp2dSpriteCollectionData* collection, int32_t index, const char* name,
                    const std::function<void(::GameObject*, Shape*)>& setUp = {})
    {
        ::GameObject* object = MakeGameObject(name, nullptr, false);
        AddComponent(object, ClassIDs::MeshFilter);
        AddComponent(object, ClassIDs::MeshRenderer);
        auto* shape = static_cast<Shape*>(AddScript(object, ravlex::ClassOf<Shape>())->GetInstance());
        shape->sourceCollection = collection;
        shape->spriteIndex = index;
        if (setUp)
            setUp(object, shape);
        object->Activate();
        return shape;
    }

    // Runs the destructions queued with no delay, as the end of a frame does.
    static void RunDelayedDestroys()
    {
        DelayedCallManager* manager = DelayedCallManager::Instance();
        ASSERT_NE(manager, nullptr);
        manager->RunDueCalls(kRunDynamicFrameRate);
    }

    static TavixEngine::Vector3 VertexOf(TavixEngine::Mesh* mesh, uint32_t vertex)
    {
        return Element<TavixEngine::Vector3>(NativeMesh(mesh), kShaderChannelVertex, vertex);
    }
    static TavixEngine::Vector2 UVOf(TavixEngine::Mesh* mesh, uint32_t vertex)
    {
        return Element<TavixEngine::Vector2>(NativeMesh(mesh), kShaderChannelTexCoord0, vertex);
    }
    static TavixEngine::Color32 ColourOf(TavixEngine::Mesh* mesh, uint32_t vertex)
    {
        return Element<TavixEngine::Color32>(NativeMesh(mesh), kShaderChannelColor, vertex);
    }
    static void ExpectVector(TavixEngine::Vector3 got, TavixEngine::Vector3 want, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
        EXPECT_FLOAT_EQ(got.z, want.z);
    }
    // The box collider's centre and half-size.
    static void ExpectBox(TavixEngine::BoxCollider* box, TavixEngine::Vector3 centre, TavixEngine::Vector3 halfSize)
    {
        ASSERT_TRUE(TavixEngine::Alive(box));
        ExpectVector(box->get_center(), centre, "collider centre");
        ExpectVector(box->get_extents(), halfSize, "collider half-size");
    }
};
