// MeshBindings: the engine's implementations of the internal calls of TavixEngine.Mesh. Each converts its
// arguments, applies the readability guard, and hands the work to the mesh, whose own checks log what is refused.
#include "render/RenderScriptBindings.h"

#include "render/Mesh.h"
#include "render/MeshFilter.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/MeshBindings.h"

#include "core/AABB.h"
#include "core/ColorRGBA.h"
#include "core/Log.h"
#include "core/FormatString.h"
#include "object/ClassIDs.h"

#include <cstring>

namespace {

// The finish-loading mode of objects made by code rather than read from a file.
constexpr int32_t kFinishCreatedFromCode = 4;

// Raises in the same way for a wrapper around some other class as for a missing object, so callers
// meet one kind of failure. Only the exact Mesh class ID passes, and the downcast below depends on
// that.
Mesh& ScriptingObjectToMeshOrThrow(ravlex::Object* self)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    if (object.GetClassID() != ClassIDs::Mesh)
        RaiseNullReferenceForMissingObject(self);
    return static_cast<Mesh&>(object);
}

// The elements of a script array as the engine's type; a null array is an empty one.
template <class T>
const T* ArrayElements(ravlex::Array* array)
{
    return array != nullptr ? reinterpret_cast<const T*>(array->Data()) : nullptr;
}

// Goes together with ArrayElements: the setters pass on both results, so a null array reaches the
// mesh as a null pointer with count 0.
size_t ArrayCount(ravlex::Array* array)
{
    return array != nullptr ? static_cast<size_t>(array->Length()) : 0;
}

// Null, after logging the refusal with the mesh's name, when script code may not edit the mesh.
Mesh* ReadableMesh(ravlex::Object* self, const char* format, const char* what)
{
    Mesh& mesh = ScriptingObjectToMeshOrThrow(self);
    if (mesh.GetIsReadable())
        return &mesh;
    // The format takes the member first and the mesh name second: a refused vertices setter on a
    // mesh named Rock logs "Not allowed to access vertices on mesh 'Rock'". A new format must keep
    // that order.
    const std::string message = FormatString(format, what, mesh.GetName());
    CoreErrorString(message.c_str(), __LINE__);
    return nullptr;
}

MeshFilter& ScriptingObjectToMeshFilterOrThrow(ravlex::Object* self)
{
    Component& component = ScriptingObjectToComponentOrThrow(self);
    if (component.GetClassID() != ClassIDs::MeshFilter)
        RaiseNullReferenceForMissingObject(self);
    return static_cast<MeshFilter&>(component);
}

Mesh* MeshToAccess(ravlex::Object* self, const char* what)
{
    return ReadableMesh(self, "Not allowed to access %s on mesh '%s'", what);
}

// The wording for methods, as MeshToAccess has the wording for properties. Both raise when the
// mesh itself is missing, but only log and return null when it is unreadable, so the binding then
// simply does nothing.
Mesh* MeshToCall(ravlex::Object* self, const char* what)
{
    return ReadableMesh(self, "Not allowed to call %s on mesh '%s'", what);
}

} // namespace

namespace MeshBindings {

// The order matters: the guard runs before anything is created, Reset runs before the script
// object is bound, and OnAfterLoad comes last, when the binding exists. If creation yields null,
// self is left unbound by this call.
void Mesh_Internal_Create(ravlex::Object* self)
{
    RaiseIfScriptingObjectConstructed(self);
    Object* object = Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return;
    object->Reset();
    BindScriptingObject(self, object);
    object->OnAfterLoad(kFinishCreatedFromCode);
}

// Resolves the mesh directly instead of through MeshToCall, so the readable flag is not consulted
// here.
void Mesh_Clear(ravlex::Object* self, bool keepVertexLayout)
{
    ScriptingObjectToMeshOrThrow(self).Clear(keepVertexLayout);
}

void Mesh_set_vertices(ravlex::Object* self, ravlex::Array* values)
{
    if (Mesh* mesh = MeshToAccess(self, "vertices"))
        mesh->SetVertices(ArrayElements<Vector3f>(values), ArrayCount(values));
}

void Mesh_set_normals(ravlex::Object* self, ravlex::Array* values)
{
    if (Mesh* mesh = MeshToAccess(self, "normals"))
        mesh->SetNormals(ArrayElements<Vector3f>(values), ArrayCount(values));
}

// The elements are reinterpreted in place, not converted, so the script array's element type must
// match Vector4f in layout.
void Mesh_set_tangents(ravlex::Object* self, ravlex::Array* values)
{
    if (Mesh* mesh = MeshToAccess(self, "tangents"))
        mesh->SetTangents(ArrayElements<Vector4f>(values), ArrayCount(values));
}

void Mesh_set_uv(ravlex::Object* self, ravlex::Array* values)
{
    if (Mesh* mesh = MeshToAccess(self, "uv"))
        mesh->SetUv(0, ArrayElements<Vector2f>(values), ArrayCount(values));
}

// The script name counts from one and the mesh from zero: uv2 is channel 1, as uv is channel 0.
void Mesh_set_uv2(ravlex::Object* self, ravlex::Array* values)
{
    if (Mesh* mesh = MeshToAccess(self, "uv2"))
        mesh->SetUv(1, ArrayElements<Vector2f>(values), ArrayCount(values));
}

void Mesh_INTERNAL_get_bounds(ravlex::Object* self, TavixEngine::Bounds* out)
{
    const AABB& bounds = ScriptingObjectToMeshOrThrow(self).GetBounds();
    // Catches a difference in size only. The two types must also keep their fields in the same
    // order, because the bytes are copied as they are; the bounds setter relies on this as well.
    static_assert(sizeof(AABB) == sizeof(TavixEngine::Bounds));
    std::memcpy(static_cast<void*>(out), &bounds, sizeof(AABB));
}

void Mesh_INTERNAL_set_bounds(ravlex::Object* self, TavixEngine::Bounds* value)
{
    AABB bounds;
    std::memcpy(&bounds, static_cast<const void*>(value), sizeof(AABB));
    ScriptingObjectToMeshOrThrow(self).SetBounds(bounds);
}

void Mesh_set_colors(ravlex::Object* self, ravlex::Array* values)
{
    if (Mesh* mesh = MeshToAccess(self, "colors"))
        mesh->SetColors(ArrayElements<ColorRGBAf>(values), ArrayCount(values));
}

// A refusal is logged under the name "colors", the same as for set_colors.
void Mesh_set_colors32(ravlex::Object* self, ravlex::Array* values)
{
    if (Mesh* mesh = MeshToAccess(self, "colors"))
        mesh->SetColors32(ArrayElements<PackedColorRGBA>(values), ArrayCount(values));
}

void Mesh_RecalculateBounds(ravlex::Object* self)
{
    if (Mesh* mesh = MeshToCall(self, "RecalculateBounds()"))
        mesh->RecalculateBounds();
}

void Mesh_RecalculateNormals(ravlex::Object* self)
{
    if (Mesh* mesh = MeshToCall(self, "RecalculateNormals()"))
        mesh->RecalculateNormals();
}

void Mesh_set_triangles(ravlex::Object* self, ravlex::Array* triangles)
{
    if (Mesh* mesh = MeshToAccess(self, "triangles"))
    {
        // Assigning the whole triangle list reduces the mesh to one submesh: where there were
        // three, the array becomes submesh 0 and the other two go. The count is set first so that
        // index 0 exists when SetTriangles runs.
        mesh->SetSubMeshCount(1, true);
        mesh->SetTriangles(ArrayElements<int32_t>(triangles), static_cast<uint32_t>(ArrayCount(triangles)), 0);
    }
}

void Mesh_SetTriangles(ravlex::Object* self, ravlex::Array* triangles, int32_t subMesh)
{
    if (Mesh* mesh = MeshToCall(self, "SetTriangles()"))
        mesh->SetTriangles(ArrayElements<int32_t>(triangles), static_cast<uint32_t>(ArrayCount(triangles)),
                           static_cast<uint32_t>(subMesh));
}

void Mesh_set_subMeshCount(ravlex::Object* self, int32_t count)
{
    Mesh& mesh = ScriptingObjectToMeshOrThrow(self);
    // Tested while the value is still signed: after the cast, -1 would ask for 4294967295
    // submeshes.
    if (count < 0)
    {
        CoreErrorString("subMeshCount can't be set to negative value", __LINE__);
        return;
    }
    mesh.SetSubMeshCount(static_cast<uint32_t>(count), true);
}

void MeshFilter_set_mesh(ravlex::Object* self, ravlex::Object* value)
{
    MeshFilter& filter = ScriptingObjectToMeshFilterOrThrow(self);
    // The value is looked up here, unlike in set_sharedMesh. Null, or an object of any class but
    // Mesh, clears the filter's mesh.
    Object* object = ScriptingObjectToObject(value);
    filter.SetSharedMeshObject(object != nullptr && object->GetClassID() == ClassIDs::Mesh ? static_cast<Mesh*>(object)
                                                                                          : nullptr);
}

ravlex::Object* MeshFilter_get_sharedMesh(ravlex::Object* self)
{
    MeshFilter& filter = ScriptingObjectToMeshFilterOrThrow(self);
    return GetOrCreateScriptingObject(filter.GetMeshReference().Resolve());
}

// The script object's instance ID as it stands, without a lookup: a destroyed mesh's old ID is stored as it is.
void MeshFilter_set_sharedMesh(ravlex::Object* self, ravlex::Object* value)
{
    MeshFilter& filter = ScriptingObjectToMeshFilterOrThrow(self);
    // A null script value is stored as instance ID 0.
    filter.SetSharedMesh(PPtr<Mesh>(value != nullptr ? ScriptingObjectGetInstanceID(value) : 0));
}

} // namespace MeshBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_MESH_CALLS, MeshBindings, RegisterMeshBindings)
