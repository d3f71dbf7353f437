// RendererBindings: the engine's implementations of the internal calls of TavixEngine.Renderer (materials, bounds,
// visibility and sorting) and of the frustum planes of TavixEngine.GeometryUtility.
#include "render/RenderScriptBindings.h"

#include "render/RenderHelpers.h"
#include "render/RenderScriptValues.h"
#include "render/Renderer.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/Plane.h"
#include "scripting/script/RendererBindings.h"
#include "shaders/Material.h"

#include "core/AABB.h"
#include "core/Plane.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/PPtr.h"

#include <algorithm>
#include <cstring>

namespace {

// Answers script calls on renderers by turning the script object into its engine Renderer, or
// throwing, and then forwarding to it. Materials cross the boundary as instance IDs on the way in
// and as script wrappers on the way out. Both array setters share one routine and differ in how
// they treat a null array. Bounds and frustum planes are written straight into memory the caller
// supplies.
constexpr int32_t kFrustumPlaneCount = 6;

// Callers use the result without a check, so a script object with no engine renderer behind it has
// to end in the exception here.
Renderer& ScriptingObjectToRendererOrThrow(ravlex::Object* self)
{
    return ScriptingObjectToEngineClassOrThrow<Renderer>(self);
}

// An empty slot reaches the script as null, and no wrapper is made for it.
ravlex::Object* MaterialObjectOrNull(Material* material)
{
    return material != nullptr ? GetOrCreateScriptingObject(material) : nullptr;
}

// The material living under the element's instance ID (a persistent one is loaded), 0 for null, a destroyed
// material or an object of another class.
InstanceID DereferencedMaterialID(ravlex::Object* element)
{
    const InstanceID instanceID = ScriptingObjectGetInstanceID(element);
    Object* object = instanceID != 0 ? ResolveObjectRef(instanceID) : nullptr;
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Material) ? object->GetInstanceID() : 0;
}

// One slot per element in order; a null array leaves no slot.
void AssignMaterialList(Renderer& renderer, ravlex::Array* values)
{
    const int32_t count = ScriptingArrayLengthOrZero(values);
    // The count is set before the loop so that each index stored below has its slot. It can also
    // shrink: a renderer with three materials given a one-element array ends with one. A null
    // element still takes its slot, holding ID 0, so later elements keep their positions.
    renderer.SetMaterialCount(count);
    for (int32_t index = 0; index < count; ++index)
        renderer.StoreMaterialSlot(PPtr<Material>(DereferencedMaterialID(ScriptingArrayGetObjectElement(values, index))),
                                   index);
}

} // namespace

namespace RendererBindings {

bool Renderer_get_enabled(ravlex::Object* self) { return ScriptingObjectToRendererOrThrow(self).GetEnabled(); }
void Renderer_set_enabled(ravlex::Object* self, bool value) { ScriptingObjectToRendererOrThrow(self).SetEnabled(value); }

// Goes through GetUniqueMaterial, whereas the sharedMaterial getter wraps the very object the slot
// refers to.
ravlex::Object* Renderer_get_material(ravlex::Object* self)
{
    return MaterialObjectOrNull(ScriptingObjectToRendererOrThrow(self).GetUniqueMaterial(0));
}

void Renderer_set_material(ravlex::Object* self, ravlex::Object* value)
{
    Renderer& renderer = ScriptingObjectToRendererOrThrow(self);
    // Only grows the list: an empty renderer gets one slot to store into, and a renderer with
    // three materials keeps slots 1 and 2. The ID is stored as given, without the lookup and class
    // check that the array setters make.
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    renderer.StoreMaterialSlot(PPtr<Material>(ScriptingObjectGetInstanceID(value)), 0);
}

ravlex::Object* Renderer_get_sharedMaterial(ravlex::Object* self)
{
    Renderer& renderer = ScriptingObjectToRendererOrThrow(self);
    // Checked first because slot 0 does not exist on a renderer without materials.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    Object* object = ResolveObjectRef(renderer.GetMaterial(0).GetInstanceID());
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Material) ? GetOrCreateScriptingObject(object)
                                                                                        : nullptr;
}

// A null array is accepted and empties the material list, unlike in the materials setter, which
// throws for it.
void Renderer_set_sharedMaterials(ravlex::Object* self, ravlex::Array* values)
{
    AssignMaterialList(ScriptingObjectToRendererOrThrow(self), values);
}

ravlex::Array* Renderer_get_materials(ravlex::Object* self)
{
    Renderer& renderer = ScriptingObjectToRendererOrThrow(self);
    // The ID is kept because it stays usable for a lookup even if the renderer is destroyed while
    // the array is being filled.
    const InstanceID rendererID = renderer.GetInstanceID();
    const int32_t count = renderer.GetMaterialCount();
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr elementClass = manager != nullptr ? manager->GetClassForClassID(ClassIDs::Material) : nullptr;
    ravlex::Array* materials = ScriptingArrayNew(elementClass, count);
    for (int32_t slot = 0; slot < count; ++slot)
    {
        // Making a wrapper allocates script memory: find the renderer again rather than trust the reference.
        auto* current = static_cast<Renderer*>(ResolveObjectRef(rendererID));
        // The array's length was fixed at the start, so a renderer that has vanished or lost slots
        // ends the filling early. The remaining elements stay as the array was created.
        if (current == nullptr || slot >= current->GetMaterialCount())
            break;
        ScriptingArraySetPointerElement(materials, slot, MaterialObjectOrNull(current->GetUniqueMaterial(slot)));
    }
    return materials;
}

void Renderer_set_materials(ravlex::Object* self, ravlex::Array* values)
{
    Renderer& renderer = ScriptingObjectToRendererOrThrow(self);
    // The renderer is converted first, so an invalid self is reported ahead of a null array.
    if (values == nullptr)
        RaiseNullReferenceException("material array is null");
    AssignMaterialList(renderer, values);
}

// The box is that of the renderer's whole game object, and a renderer without one yields a default
// AABB. The result goes through out, which must point to writable Bounds.
void Renderer_INTERNAL_get_bounds(ravlex::Object* self, TavixEngine::Bounds* out)
{
    GameObject* gameObject = ScriptingObjectToRendererOrThrow(self).GetGameObjectPtr();
    const AABB bounds = gameObject != nullptr ? CalculateWorldBoundsOfGameObjectOrZero(*gameObject) : AABB();
    out->m_Center = ToScript(bounds.m_Center);
    out->m_Extents = ToScript(bounds.m_Extent);
}

bool Renderer_get_isVisible(ravlex::Object* self) { return ScriptingObjectToRendererOrThrow(self).IsVisible(); }

int32_t Renderer_get_sortingLayerID(ravlex::Object* self)
{
    return static_cast<int32_t>(ScriptingObjectToRendererOrThrow(self).GetSortingLayerID());
}

int32_t Renderer_get_sortingOrder(ravlex::Object* self) { return ScriptingObjectToRendererOrThrow(self).GetSortingOrder(); }

// The script side always passes a fresh six-plane array, but the call is public: a shorter one would be written
// past its end.
void GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes(ravlex::Array* planes, TavixEngine::Matrix4x4* matrix)
{
    // Must precede the length test, which counts a null array as length 0 and would report it as
    // too short. An array of five planes is refused before anything is written to it.
    RaiseIfNullArgument(planes);
    if (ScriptingArrayLengthOrZero(planes) < kFrustumPlaneCount)
        RaiseArgumentException("The planes array must hold at least %d planes.", kFrustumPlaneCount);
    Matrix4x4f worldToClip;
    // A raw copy of the whole matrix: the script matrix must have the same size and element order
    // as Matrix4x4f.
    std::memcpy(worldToClip.m_Data, matrix, sizeof(worldToClip.m_Data));
    Plane extracted[kFrustumPlaneCount];
    ExtractFrustumPlanes(worldToClip, extracted);
    for (int32_t index = 0; index < kFrustumPlaneCount; ++index)
    {
        // The size passed is the stride between elements, so it must be that of the script's
        // Plane, not the engine's. Index stays in range because of the length check above.
        auto* plane = static_cast<TavixEngine::Plane*>(
            ScriptingArrayElementAddress(planes, index, static_cast<int32_t>(sizeof(TavixEngine::Plane))));
        plane->m_Normal = ToScript(extracted[index].normal);
        plane->m_Distance = extracted[index].distance;
    }
}

} // namespace RendererBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_RENDERER_CALLS, RendererBindings, RegisterRendererBindings)
