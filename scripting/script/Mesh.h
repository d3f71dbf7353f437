// Mesh: geometry built by script code, and the bone weights of a skinned vertex.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Bounds.h"
#include "scripting/script/Color.h"
#include "scripting/script/Color32.h"
#include "scripting/script/Object.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"
#include "scripting/script/Vector4.h"

#include <cstddef>
#include <cstdint>

namespace TavixEngine {

// Every editing member logs and changes nothing on a mesh that is not readable; Clear, the bounds and the
// sub-mesh count still work on it.
struct Mesh : Object {
    Mesh() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Mesh, Object)

    // Binds this script object to a new, empty engine mesh.
    void Construct();
    void Clear(bool keepVertexLayout);
    void ClearDefault() { Clear(true); }
    // At most 65535 positions; fewer than the triangles use is refused.
    void set_vertices(ravlex::ArrayOf<Vector3>* values);
    // Channels must match the vertex count; null or empty removes the channel.
    void set_normals(ravlex::ArrayOf<Vector3>* values);
    void set_tangents(ravlex::ArrayOf<Vector4>* values);
    void set_uv(ravlex::ArrayOf<Vector2>* values);
    void set_uv2(ravlex::ArrayOf<Vector2>* values);
    void set_colors(ravlex::ArrayOf<Color>* values);
    void set_colors32(ravlex::ArrayOf<Color32>* values);
    Bounds GetBounds();
    void SetBounds(Bounds value);
    void RecalculateBounds();
    void RecalculateNormals();
    // One sub-mesh afterwards, holding these triangles.
    void set_triangles(ravlex::ArrayOf<int32_t>* triangles);
    // The sub-mesh's triangles; the sub-mesh count stays.
    void SetTriangles(ravlex::ArrayOf<int32_t>* triangles, int32_t subMesh);
    void set_subMeshCount(int32_t count);
};

// The mesh of a game object, handed on to its renderer.
struct MeshFilter : Component {
    MeshFilter() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MeshFilter, Component)

    // A destroyed or null mesh stores no mesh.
    void set_mesh(Mesh* value);
    // Null when unset or gone.
    Mesh* get_sharedMesh();
    // Stores the mesh's instance ID as the script object holds it.
    void set_sharedMesh(Mesh* value);
};

// Four bone influences of one vertex, laid out as the engine's record: the weights, then the bone indices.
struct BoneWeight {
    float m_Weight0 = 0, m_Weight1 = 0, m_Weight2 = 0, m_Weight3 = 0;
    int32_t m_BoneIndex0 = 0, m_BoneIndex1 = 0, m_BoneIndex2 = 0, m_BoneIndex3 = 0;

    float get_weight0() const { return m_Weight0; }
    void set_weight0(float value) { m_Weight0 = value; }
    float get_weight1() const { return m_Weight1; }
    void set_weight1(float value) { m_Weight1 = value; }
    float get_weight2() const { return m_Weight2; }
    void set_weight2(float value) { m_Weight2 = value; }
    float get_weight3() const { return m_Weight3; }
    void set_weight3(float value) { m_Weight3 = value; }
    int32_t get_boneIndex0() const { return m_BoneIndex0; }
    void set_boneIndex0(int32_t value) { m_BoneIndex0 = value; }
    int32_t get_boneIndex1() const { return m_BoneIndex1; }
    void set_boneIndex1(int32_t value) { m_BoneIndex1 = value; }
    int32_t get_boneIndex2() const { return m_BoneIndex2; }
    void set_boneIndex2(int32_t value) { m_BoneIndex2 = value; }
    int32_t get_boneIndex3() const { return m_BoneIndex3; }
    void set_boneIndex3(int32_t value) { m_BoneIndex3 = value; }

    int32_t GetHashCode() const;
    // Exact: the same indices and bit-for-bit comparable weights; false for null or anything but a boxed BoneWeight.
    bool Equals(ravlex::Object* other) const;
    // Tolerant: the same indices and weights whose squared distance is below 1e-10.
    static bool op_Equality(BoneWeight a, BoneWeight b);
    static bool op_Inequality(BoneWeight a, BoneWeight b) { return !op_Equality(a, b); }
};

static_assert(sizeof(BoneWeight) == 32);
static_assert(offsetof(BoneWeight, m_Weight0) == 0);
static_assert(offsetof(BoneWeight, m_BoneIndex0) == 16);

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Mesh)
RAVLEX_DECLARE_CLASS(TavixEngine::MeshFilter)
RAVLEX_DECLARE_CLASS(TavixEngine::BoneWeight)
