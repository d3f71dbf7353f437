// SpriteSceneFixture: the sprite toolkit's script components on the engine's game objects, with the render stack's
// meshes, renderers and materials and the physics module's colliders, and helpers that make records and
// collections from plain numbers and read the native mesh a sprite built.
#pragma once

#include "game/sprites/sp2dSprite.h"
#include "game/sprites/sp2dSpriteCollectionData.h"
#include "game/sprites/sp2dSpriteRecord.h"

#include "player/tests/script/RenderComponentScriptFixture.h"

#include "scripting/script/Mesh.h"

#include "kits/ravlex/List.h"

#include "core/VertexChannels.h"
#include "render/Mesh.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace sprite_test {

// A quad record from its corners (bottom-left, top-right) and its uv corners, with empty normals and tangents.
struct QuadDesc {
    const char* name = "quad";
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool layoutVariant = false;
    int32_t colliderKind = 0;
};

} // namespace sprite_test

class SpriteSceneTest : public RenderComponentScriptTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override;
    void SetUp() override;
    void TearDown() override;

    // A script object a test holds only in a C++ container (records in a vector until they go into a collection)
    // is out of the collector's sight, and a collection in between frees it: the helpers that make such objects
    // keep them here, where the collector looks, until the test ends.
    template <class T>
    static T* HeldForTest(T* object)
    {
        if (s_kept == nullptr)
            s_kept = ravlex::New<ravlex::List<ravlex::Object*>>();
        s_kept->Add(object);
        return object;
    }
    static ravlex::List<ravlex::Object*>* s_kept;

    static game::sp2dSpriteRecord* Quad(const sprite_test::QuadDesc& desc);
    // A record of n vertices on a line, with uvs and a triangle list over them.
    static game::sp2dSpriteRecord* Strip(const char* name, int32_t vertexCount);
    // A collection component on an object of its own holding the records and the materials (none: one new one).
    game::sp2dSpriteCollectionData* NewCollection(const std::vector<game::sp2dSpriteRecord*>& records,
                                                  const std::vector<TavixEngine::Material*>& materials = {});
    TavixEngine::Material* NewMaterial(const char* name);
    // An object with a mesh filter and a mesh renderer, and (collection given) a plain sprite showing index, woken.
    game::sp2dSprite* NewSprite(game::sp2dSpriteCollectionData* collection, int32_t index, const char* name = "sprite");
    // The same without waking it.
    game::sp2dSprite* AddSleepingSprite(game::sp2dSpriteCollectionData* collection, int32_t index, const char* name);
    ::GameObject* NativeObjectOf(TavixEngine::Component* component);
    Component* NativeComponent(::GameObject* object, int32_t classID);

    static ::Mesh& NativeMesh(TavixEngine::Mesh* mesh) { return *static_cast<::Mesh*>(mesh->m_CachedPtr); }
    template <class T>
    static T Element(const ::Mesh& mesh, int32_t channel, uint32_t vertex)
    {
        const StrideIterator it = mesh.GetVertexData().GetChannel(channel);
        T value{};
        std::memcpy(&value, it.pointer + static_cast<size_t>(vertex) * it.stride, sizeof(T));
        return value;
    }
    static std::vector<uint32_t> Triangles(const ::Mesh& mesh)
    {
        std::vector<uint32_t> triangles;
        mesh.GetTrianglesOfAllSubMeshes(triangles);
        return triangles;
    }

    // The kind of script exception the call raised: "index", "null", "divide", "key", "overflow", "other" or
    // "none".
    static std::string RaisedKind(const std::function<void()>& call);

    static ravlex::String* Text(const char* utf8) { return ravlex::StringNew(utf8); }
    template <class E>
    static ravlex::ArrayOf<E>* ArrayOfValues(const std::vector<E>& values)
    {
        auto* array = ravlex::NewArray<E>(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            array->Elements()[i] = values[i];
        return array;
    }

    class PhysicsManager* physics = nullptr;
};
