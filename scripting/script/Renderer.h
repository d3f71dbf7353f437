// Renderer: switching renderers on and off, their own and shared materials, world bounds, visibility and sorting;
// frustum planes for culling tests of a script's own; and the screen's size and density.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Bounds.h"
#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Object.h"

#include <cstdint>

namespace TavixEngine {

struct Camera;
struct Material;

// Every instance member raises NullReferenceException (empty message) for a destroyed renderer.
struct Renderer : Component {
    Renderer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Renderer, Component)

    bool get_enabled();
    void set_enabled(bool value);
    // The renderer's own copy of its first material (the default material's when it has none), made on the first
    // read and named "<source> (Instance)"; later reads return the same copy.
    Material* get_material();
    // Into slot 0, growing the list to one slot; null empties the slot.
    void set_material(Material* value);
    // Whatever slot 0 holds; null without a slot.
    Material* get_sharedMaterial();
    // One slot per element, a null or destroyed element an empty slot; a null array empties the list.
    void set_sharedMaterials(ravlex::Array* values);
    // The renderer's own copy of every slot's material.
    ravlex::Array* get_materials();
    // As set_sharedMaterials, but NullReferenceException "material array is null" for a null array.
    void set_materials(ravlex::Array* values);
    // World bounds; for an inactive or empty renderer those of its mesh or sprite, else a zero box.
    Bounds GetBounds();
    bool get_isVisible();
    int32_t get_sortingLayerID();
    int32_t get_sortingOrder();
};

// Mesh and sprite renderers carry no script members of their own; the classes let the engine wrap them by name.
struct MeshRenderer : Renderer {
    MeshRenderer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MeshRenderer, Renderer)
};

struct SpriteRenderer : Renderer {
    SpriteRenderer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SpriteRenderer, Renderer)
};

struct GeometryUtility : ravlex::Object {
    // The six planes (left, right, bottom, top, near, far) of the camera's view, normals pointing inwards;
    // NullReferenceException for a null camera.
    static ravlex::Array* CalculateFrustumPlanes(Camera* camera);
    static ravlex::Array* CalculateFrustumPlanesOfMatrix(Matrix4x4 worldToClip);
    // Writes elements 0 to 5; ArgumentException for an array of fewer than six planes.
    static void Internal_ExtractPlanes(ravlex::Array* planes, Matrix4x4 worldToClip);
};

struct Screen : ravlex::Object {
    static int32_t get_width();
    static int32_t get_height();
    // Dots per inch; 0 when the device does not say.
    static float get_dpi();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Renderer)
RAVLEX_DECLARE_CLASS(TavixEngine::MeshRenderer)
RAVLEX_DECLARE_CLASS(TavixEngine::SpriteRenderer)
RAVLEX_DECLARE_CLASS(TavixEngine::GeometryUtility)
RAVLEX_DECLARE_CLASS(TavixEngine::Screen)
