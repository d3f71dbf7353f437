// Mesh: registration in the engine's managed library and the members over the Mesh bindings file.
#include "scripting/script/Mesh.h"

#include "scripting/script/MathValueConventions.h"
#include "scripting/script/MeshBindings.h"

#include "kits/ravlex/Boxing.h"

#include <bit>

namespace TavixEngine {

namespace {
// Forwards mesh and mesh filter operations to the engine through the call wrappers generated here,
// and implements the hash and comparisons of bone weights in place. The Mesh and MeshFilter
// members pass their own object as the first argument and do no work of their own beyond moving
// values in and out. BoneWeight makes no engine call: it has an exact Equals with a matching hash,
// and a separate equality operator with a tolerance on the weights. The registration blocks at the
// end expose all three types to scripts.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_MESH_CALLS)

int32_t FloatBits(float value)
{
    // Keeps the bit pattern instead of converting the number: 1.0f gives 0x3F800000, not 1. The
    // signed result matters to the hash, whose right shifts copy the sign bit.
    return std::bit_cast<int32_t>(value);
}
} // namespace

void Mesh::Construct()
{
    // Hands the new script object to the engine's create call; the other members later pass this
    // same object.
    Mesh_Internal_Create(this);
}

void Mesh::Clear(bool keepVertexLayout) { Mesh_Clear(this, keepVertexLayout); }
// This setter and those below pass the array pointer straight on, with no null or length test on
// this side.
void Mesh::set_vertices(ravlex::ArrayOf<Vector3>* values) { Mesh_set_vertices(this, values); }
void Mesh::set_normals(ravlex::ArrayOf<Vector3>* values) { Mesh_set_normals(this, values); }
void Mesh::set_tangents(ravlex::ArrayOf<Vector4>* values) { Mesh_set_tangents(this, values); }
void Mesh::set_uv(ravlex::ArrayOf<Vector2>* values) { Mesh_set_uv(this, values); }
void Mesh::set_uv2(ravlex::ArrayOf<Vector2>* values) { Mesh_set_uv2(this, values); }
void Mesh::set_colors(ravlex::ArrayOf<Color>* values) { Mesh_set_colors(this, values); }
void Mesh::set_colors32(ravlex::ArrayOf<Color32>* values) { Mesh_set_colors32(this, values); }
void Mesh::RecalculateBounds() { Mesh_RecalculateBounds(this); }
void Mesh::RecalculateNormals() { Mesh_RecalculateNormals(this); }
void Mesh::set_triangles(ravlex::ArrayOf<int32_t>* triangles) { Mesh_set_triangles(this, triangles); }
// Names the submesh to fill, where set_triangles passes none; the index goes on unchecked here.
void Mesh::SetTriangles(ravlex::ArrayOf<int32_t>* triangles, int32_t subMesh)
{
    Mesh_SetTriangles(this, triangles, subMesh);
}
void Mesh::set_subMeshCount(int32_t count) { Mesh_set_subMeshCount(this, count); }

Bounds Mesh::GetBounds()
{
    // The call fills this local through its address. The caller gets a copy, so editing it changes
    // the mesh only after SetBounds.
    Bounds value;
    Mesh_INTERNAL_get_bounds(this, &value);
    return value;
}

void Mesh::SetBounds(Bounds value)
{
    // Points at the by-value parameter, which lives only for the duration of the call.
    Mesh_INTERNAL_set_bounds(this, &value);
}

void MeshFilter::set_mesh(Mesh* value) { MeshFilter_set_mesh(this, value); }
// The cast checks nothing at run time: it relies on the call returning a Mesh or null, and null
// stays null.
Mesh* MeshFilter::get_sharedMesh() { return static_cast<Mesh*>(MeshFilter_get_sharedMesh(this)); }
void MeshFilter::set_sharedMesh(Mesh* value) { MeshFilter_set_sharedMesh(this, value); }

int32_t BoneWeight::GetHashCode() const
{
    // Left shifts go through unsigned so that bits pushed out of a signed value are simply
    // dropped; right shifts stay signed. Indices 1, 2, 4, 2 with zero weights give 1 ^ 8 ^ 1 ^ 1 =
    // 9. The weights enter by their bits, so a tiny difference in weight can change the hash.
    return m_BoneIndex0 ^ static_cast<int32_t>(static_cast<uint32_t>(m_BoneIndex1) << 2) ^ (m_BoneIndex2 >> 2) ^
           (m_BoneIndex3 >> 1) ^ static_cast<int32_t>(static_cast<uint32_t>(FloatBits(m_Weight0)) << 5) ^
           static_cast<int32_t>(static_cast<uint32_t>(FloatBits(m_Weight1)) << 4) ^ (FloatBits(m_Weight2) >> 4) ^
           (FloatBits(m_Weight3) >> 3);
}

bool BoneWeight::Equals(ravlex::Object* other) const
{
    // Only a boxed BoneWeight gets past this line, which the unchecked unboxing below depends on.
    if (other == nullptr || !ravlex::IsExactInstance(other, ravlex::ClassOf<BoneWeight>()))
        return false;
    const BoneWeight& o = *static_cast<const BoneWeight*>(ravlex::UnboxUnchecked(other));
    // Slots are compared in place, so the same bones and weights in another order are not equal.
    // The cheap integer tests run first and a mismatch ends the comparison.
    return m_BoneIndex0 == o.m_BoneIndex0 && m_BoneIndex1 == o.m_BoneIndex1 && m_BoneIndex2 == o.m_BoneIndex2 &&
           m_BoneIndex3 == o.m_BoneIndex3 && MathValue::ComponentEquals(m_Weight0, o.m_Weight0) &&
           MathValue::ComponentEquals(m_Weight1, o.m_Weight1) && MathValue::ComponentEquals(m_Weight2, o.m_Weight2) &&
           MathValue::ComponentEquals(m_Weight3, o.m_Weight3);
}

bool BoneWeight::op_Equality(BoneWeight a, BoneWeight b)
{
    // The four weight differences are treated as one vector and its squared length is tested,
    // which needs no square root. Squaring keeps opposite differences from cancelling: 0.5 and
    // -0.5 add up to 0.5, not 0.
    const float d0 = a.m_Weight0 - b.m_Weight0, d1 = a.m_Weight1 - b.m_Weight1;
    const float d2 = a.m_Weight2 - b.m_Weight2, d3 = a.m_Weight3 - b.m_Weight3;
    // Bone indices must match exactly; the tolerance covers the weights alone.
    return a.m_BoneIndex0 == b.m_BoneIndex0 && a.m_BoneIndex1 == b.m_BoneIndex1 &&
           a.m_BoneIndex2 == b.m_BoneIndex2 && a.m_BoneIndex3 == b.m_BoneIndex3 &&
           MathValue::WithinTolerance(d0 * d0 + d1 * d1 + d2 * d2 + d3 * d3);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Mesh, "TavixEngine.dll", "TavixEngine", "Mesh")
{
    using T = TavixEngine::Mesh;
    // The parent makes the base object's members available on a mesh as well.
    b.Parent<TavixEngine::Object>();
    b.Method("Construct", &T::Construct);
    b.Method("Clear", &T::Clear);
    b.Method("ClearDefault", &T::ClearDefault);
    b.Method("set_vertices", &T::set_vertices);
    b.Method("set_normals", &T::set_normals);
    b.Method("set_tangents", &T::set_tangents);
    b.Method("set_uv", &T::set_uv);
    b.Method("set_uv2", &T::set_uv2);
    b.Method("set_colors", &T::set_colors);
    b.Method("set_colors32", &T::set_colors32);
    b.Method("GetBounds", &T::GetBounds);
    b.Method("SetBounds", &T::SetBounds);
    b.Method("RecalculateBounds", &T::RecalculateBounds);
    b.Method("RecalculateNormals", &T::RecalculateNormals);
    b.Method("set_triangles", &T::set_triangles);
    b.Method("SetTriangles", &T::SetTriangles);
    b.Method("set_subMeshCount", &T::set_subMeshCount);
}

RAVLEX_DEFINE_CLASS(TavixEngine::MeshFilter, "TavixEngine.dll", "TavixEngine", "MeshFilter")
{
    using T = TavixEngine::MeshFilter;
    // A mesh filter derives from Component, unlike Mesh, which derives from Object directly.
    b.Parent<TavixEngine::Component>();
    b.Method("set_mesh", &T::set_mesh);
    b.Method("get_sharedMesh", &T::get_sharedMesh);
    b.Method("set_sharedMesh", &T::set_sharedMesh);
}

RAVLEX_DEFINE_CLASS(TavixEngine::BoneWeight, "TavixEngine.dll", "TavixEngine", "BoneWeight")
{
    using T = TavixEngine::BoneWeight;
    // A sealed type cannot be derived from, which fits the exact type test in Equals.
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    // The fields are registered as private, so ordinary script code goes through the get and set
    // methods below.
    b.Field("m_Weight0", &T::m_Weight0, ravlex::FieldAttributes::Private);
    b.Field("m_Weight1", &T::m_Weight1, ravlex::FieldAttributes::Private);
    b.Field("m_Weight2", &T::m_Weight2, ravlex::FieldAttributes::Private);
    b.Field("m_Weight3", &T::m_Weight3, ravlex::FieldAttributes::Private);
    b.Field("m_BoneIndex0", &T::m_BoneIndex0, ravlex::FieldAttributes::Private);
    b.Field("m_BoneIndex1", &T::m_BoneIndex1, ravlex::FieldAttributes::Private);
    b.Field("m_BoneIndex2", &T::m_BoneIndex2, ravlex::FieldAttributes::Private);
    b.Field("m_BoneIndex3", &T::m_BoneIndex3, ravlex::FieldAttributes::Private);
    b.Method("get_weight0", &T::get_weight0);
    b.Method("set_weight0", &T::set_weight0);
    b.Method("get_weight1", &T::get_weight1);
    b.Method("set_weight1", &T::set_weight1);
    b.Method("get_weight2", &T::get_weight2);
    b.Method("set_weight2", &T::set_weight2);
    b.Method("get_weight3", &T::get_weight3);
    b.Method("set_weight3", &T::set_weight3);
    b.Method("get_boneIndex0", &T::get_boneIndex0);
    b.Method("set_boneIndex0", &T::set_boneIndex0);
    b.Method("get_boneIndex1", &T::get_boneIndex1);
    b.Method("set_boneIndex1", &T::set_boneIndex1);
    b.Method("get_boneIndex2", &T::get_boneIndex2);
    b.Method("set_boneIndex2", &T::set_boneIndex2);
    b.Method("get_boneIndex3", &T::get_boneIndex3);
    b.Method("set_boneIndex3", &T::set_boneIndex3);
    // These are the names .NET compilers look for when a script writes == or !=, so they must be
    // spelled exactly so.
    b.Method("op_Equality", &T::op_Equality);
    b.Method("op_Inequality", &T::op_Inequality);
    // Class library code that calls Equals gets the exact comparison, while == in a script gets
    // the one with a tolerance.
    b.VirtualMethod("Equals", &T::Equals);
    b.VirtualMethod("GetHashCode", &T::GetHashCode);
}
