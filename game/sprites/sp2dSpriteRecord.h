// sp2dSpriteRecord: one sprite of a collection: its name, boxes, vertex data, material, atlas placement and collider.
#pragma once

#include "scripting/script/Bounds.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"
#include "scripting/script/Vector4.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct Material;
}

namespace game {

// How a record asks for its collider.
enum class ColliderKind : int32_t { Unset = 0, None = 1, Box = 2, Mesh = 3 };

struct sp2dSpriteRecord : ravlex::Object {
    // A new record carries the plain quad's two triangles, so a sprite of four vertices draws without more set-up.
    sp2dSpriteRecord();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSpriteRecord, ravlex::Object)

    ravlex::String* name = nullptr;                              // empty or null: a free slot
    ravlex::ArrayOf<TavixEngine::Vector3>* trimmedBox = nullptr; // [0] centre, [1] size of the drawn quad
    ravlex::ArrayOf<TavixEngine::Vector3>* fullBox = nullptr;    // [0] centre, [1] size of the untrimmed image
    TavixEngine::Vector2 pixelWorldSize;                         // one atlas pixel in local units
    ravlex::ArrayOf<TavixEngine::Vector3>* vertexPositions = nullptr; // bottom-left, bottom-right, top-left, top-right
    ravlex::ArrayOf<TavixEngine::Vector3>* vertexNormals = nullptr;   // may be empty
    ravlex::ArrayOf<TavixEngine::Vector4>* vertexTangents = nullptr;  // may be empty
    ravlex::ArrayOf<TavixEngine::Vector2>* vertexUVs = nullptr;       // one per position
    ravlex::ArrayOf<int32_t>* triangleIndices = nullptr;
    TavixEngine::Material* material = nullptr;
    TavixEngine::Material* materialClone = nullptr; // run-time: what the sprite draws with
    int32_t materialIndex = 0;                      // into the collection's materials
    // Stored but read by no sprite shape: the source image's extra-padding mark, the region it came from
    // (x, y, width, height in atlas pixels) and the run-time builder's "made by hand" flag.
    bool extraPadding = false;
    TavixEngine::Vector4 sourceRegion;
    bool complexGeometry = false;
    int32_t atlasRotation = 0; // 0 upright; 1 or 2: the sprite's horizontal axis runs along the texture's v
    bool layoutVariant = false;
    int32_t colliderKind = 0;  // a ColliderKind
    ravlex::ArrayOf<TavixEngine::Vector3>* colliderPoints = nullptr; // box: centre, half-size; mesh: vertices
    ravlex::ArrayOf<int32_t>* colliderTrianglesFront = nullptr;
    ravlex::ArrayOf<int32_t>* colliderTrianglesBack = nullptr;       // the same, wound the other way
    bool convexCollider = false;

    bool IsUsable();
    TavixEngine::Bounds TrimmedBounds();
    TavixEngine::Bounds FullBounds();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ColliderKind)
RAVLEX_DECLARE_CLASS(game::sp2dSpriteRecord)
