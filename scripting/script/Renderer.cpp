// Renderer: registration in the engine's managed library and the members over the renderer, frustum-plane and
// screen calls.
#include "scripting/script/Renderer.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Material.h"
#include "scripting/script/Plane.h"
#include "scripting/script/RendererBindings.h"

#include "kits/ravlex/Exception.h"

namespace TavixEngine {

namespace {
// Connects script-side renderers, frustum planes and the screen to the engine's internal calls.
// Renderer members hand over the object itself and keep no copy of its state, so each read asks
// the engine again. Frustum planes take a longer path: the camera's two matrices are multiplied,
// an array is allocated here, and the engine fills it in place.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_RENDERER_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_SCREEN_CALLS)

constexpr int32_t kFrustumPlaneCount = 6;
} // namespace

// Like the other forwarders here, tests nothing itself; the exception for a destroyed renderer has
// to come from the internal call.
bool Renderer::get_enabled() { return Renderer_get_enabled(this); }
void Renderer::set_enabled(bool value) { Renderer_set_enabled(this, value); }
// The cast is unchecked, so it relies on the engine returning a Material or null.
Material* Renderer::get_material() { return static_cast<Material*>(Renderer_get_material(this)); }
void Renderer::set_material(Material* value) { Renderer_set_material(this, value); }
Material* Renderer::get_sharedMaterial() { return static_cast<Material*>(Renderer_get_sharedMaterial(this)); }
void Renderer::set_sharedMaterials(ravlex::Array* values) { Renderer_set_sharedMaterials(this, values); }
ravlex::Array* Renderer::get_materials() { return Renderer_get_materials(this); }
void Renderer::set_materials(ravlex::Array* values) { Renderer_set_materials(this, values); }

Bounds Renderer::GetBounds()
{
    Bounds value;
    // The box comes back through a pointer to the local, which is then returned by value, so the
    // caller's copy does not follow later movement of the renderer.
    Renderer_INTERNAL_get_bounds(this, &value);
    return value;
}

bool Renderer::get_isVisible() { return Renderer_get_isVisible(this); }
int32_t Renderer::get_sortingLayerID() { return Renderer_get_sortingLayerID(this); }
int32_t Renderer::get_sortingOrder() { return Renderer_get_sortingOrder(this); }

ravlex::Array* GeometryUtility::CalculateFrustumPlanes(Camera* camera)
{
    // Must precede the matrix reads below, which already use the camera.
    ravlex::NullCheck(camera);
    // The projection stands on the left so that the world-to-camera matrix is applied first. The
    // product maps world space to clip space, as the callee expects, and swapping the factors
    // would yield wrong planes.
    return CalculateFrustumPlanesOfMatrix(
        Matrix4x4::Multiply(camera->GetProjectionMatrix(), camera->GetWorldToCameraMatrix()));
}

ravlex::Array* GeometryUtility::CalculateFrustumPlanesOfMatrix(Matrix4x4 worldToClip)
{
    // Exactly the six elements Internal_ExtractPlanes needs. The array is new on each call; code
    // that culls often can keep one and pass it to Internal_ExtractPlanes instead.
    ravlex::Array* planes = ravlex::NewArray<Plane>(kFrustumPlaneCount);
    Internal_ExtractPlanes(planes, worldToClip);
    return planes;
}

void GeometryUtility::Internal_ExtractPlanes(ravlex::Array* planes, Matrix4x4 worldToClip)
{
    // The matrix is passed by address to this function's copy, while the planes are written into
    // the caller's array.
    GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes(planes, &worldToClip);
}

int32_t Screen::get_width() { return Screen_get_width(); }
int32_t Screen::get_height() { return Screen_get_height(); }
float Screen::get_dpi() { return Screen_get_dpi(); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Renderer, "TavixEngine.dll", "TavixEngine", "Renderer")
{
    using T = TavixEngine::Renderer;
    // Sets the managed base class, matching the C++ one; a mismatch would leave the two
    // hierarchies disagreeing.
    b.Parent<TavixEngine::Component>();
    b.Method("get_enabled", &T::get_enabled);
    b.Method("set_enabled", &T::set_enabled);
    b.Method("get_material", &T::get_material);
    b.Method("set_material", &T::set_material);
    b.Method("get_sharedMaterial", &T::get_sharedMaterial);
    b.Method("set_sharedMaterials", &T::set_sharedMaterials);
    b.Method("get_materials", &T::get_materials);
    b.Method("set_materials", &T::set_materials);
    b.Method("GetBounds", &T::GetBounds);
    b.Method("get_isVisible", &T::get_isVisible);
    b.Method("get_sortingLayerID", &T::get_sortingLayerID);
    b.Method("get_sortingOrder", &T::get_sortingOrder);
}

RAVLEX_DEFINE_CLASS(TavixEngine::MeshRenderer, "TavixEngine.dll", "TavixEngine", "MeshRenderer")
{
    // The members registered on Renderer are reached through this parent, so they are not listed
    // again here or for SpriteRenderer.
    b.Parent<TavixEngine::Renderer>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::SpriteRenderer, "TavixEngine.dll", "TavixEngine", "SpriteRenderer")
{
    b.Parent<TavixEngine::Renderer>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::GeometryUtility, "TavixEngine.dll", "TavixEngine", "GeometryUtility")
{
    using T = TavixEngine::GeometryUtility;
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.Method("CalculateFrustumPlanes", &T::CalculateFrustumPlanes);
    b.Method("CalculateFrustumPlanesOfMatrix", &T::CalculateFrustumPlanesOfMatrix);
    b.Method("Internal_ExtractPlanes", &T::Internal_ExtractPlanes);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Screen, "TavixEngine.dll", "TavixEngine", "Screen")
{
    using T = TavixEngine::Screen;
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.Method("get_width", &T::get_width);
    b.Method("get_height", &T::get_height);
    b.Method("get_dpi", &T::get_dpi);
}
