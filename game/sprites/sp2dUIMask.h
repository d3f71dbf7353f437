// sp2dUIMask: one rectangle mesh a set depth in front of its object, drawn with a depth-only material so it hides
// what lies behind it, and optionally a thin box collider of the same rectangle that stops the UI's pick rays.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct BoxCollider;
struct Mesh;
struct MeshFilter;
} // namespace TavixEngine

namespace game {

struct sp2dUIMask : TavixEngine::MonoBehaviour {
    sp2dUIMask() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIMask, TavixEngine::MonoBehaviour)

    // Where the object sits on the rectangle: 0 to 8 row by row from the bottom left (x: left, centre, right;
    // y: bottom, middle, top of the object); any other code is 0.
    int32_t anchor = 4;
    TavixEngine::Vector2 size{1, 1};                   // local units
    float depth = 1;                                   // local units in front of the object (towards -z)
    bool createCollider = true;
    TavixEngine::MeshFilter* cachedFilter = nullptr;   // looked up on first use
    TavixEngine::BoxCollider* cachedCollider = nullptr;

    // The corners' uvs and the rectangle's two triangles, in the vertex order bottom left, bottom right, top
    // left, top right.
    static ravlex::ArrayOf<TavixEngine::Vector2>* TexCoords;
    static ravlex::ArrayOf<int32_t>* TriangleIndices;
    // Builds both on first use: the script runtime is not up while statics are initialised.
    static void EnsureClassData();

    void Awake() { Build(); }
    void OnDestroy() { DestroyMesh(); }
    void Build();
    void DestroyMesh();
    // The rectangle's vertices, uvs and triangles; bounds flat at z 0.
    TavixEngine::Mesh* FillMesh(TavixEngine::Mesh* mesh);
    TavixEngine::Vector2 Origin();
    TavixEngine::MeshFilter* CachedFilter();
    TavixEngine::BoxCollider* CachedCollider();
    // The outline an authoring view shows; the player draws no gizmos.
    void DrawOutline();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIMask)
