// MeshBindings: the internal calls of TavixEngine.Mesh and TavixEngine.MeshFilter, shared by the script-side wrappers and the
// engine's registrar. Arrays cross as script arrays (null counts as empty), bounds as centre and extents.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Bounds.h"

#include <cstdint>

// Lists one row per internal call: a C++ identifier, the script signature and the C++ function
// type, which a macro passed as X turns into code. A new call therefore needs just one row here,
// and the three parts of a row must agree. The compiler can't check that: set_normals and
// set_tangents share the type void(Object*, Array*), and only the signature text tells Vector3[]
// from Vector4[]. The first argument is the mesh or filter acted on. Bounds cross by pointer,
// matching the signature's Bounds&, so the getter returns void and fills the caller's value. Each
// row but the last ends in a backslash.
#define TAVIX_MESH_CALLS(X)                                                                                         \
    X(Mesh_Internal_Create, "TavixEngine.Mesh::Internal_Create(TavixEngine.Mesh)", void(ravlex::Object*))           \
    X(Mesh_Clear, "TavixEngine.Mesh::Clear(System.Boolean)", void(ravlex::Object*, bool))                           \
    X(Mesh_set_vertices, "TavixEngine.Mesh::set_vertices(TavixEngine.Vector3[])",                                   \
      void(ravlex::Object*, ravlex::Array*))                                                                        \
    X(Mesh_set_normals, "TavixEngine.Mesh::set_normals(TavixEngine.Vector3[])",                                     \
      void(ravlex::Object*, ravlex::Array*))                                                                        \
    X(Mesh_set_tangents, "TavixEngine.Mesh::set_tangents(TavixEngine.Vector4[])",                                   \
      void(ravlex::Object*, ravlex::Array*))                                                                        \
    X(Mesh_set_uv, "TavixEngine.Mesh::set_uv(TavixEngine.Vector2[])", void(ravlex::Object*, ravlex::Array*))        \
    X(Mesh_set_uv2, "TavixEngine.Mesh::set_uv2(TavixEngine.Vector2[])", void(ravlex::Object*, ravlex::Array*))      \
    X(Mesh_INTERNAL_get_bounds, "TavixEngine.Mesh::INTERNAL_get_bounds(TavixEngine.Bounds&)",                       \
      void(ravlex::Object*, TavixEngine::Bounds*))                                                                  \
    X(Mesh_INTERNAL_set_bounds, "TavixEngine.Mesh::INTERNAL_set_bounds(TavixEngine.Bounds&)",                       \
      void(ravlex::Object*, TavixEngine::Bounds*))                                                                  \
    X(Mesh_set_colors, "TavixEngine.Mesh::set_colors(TavixEngine.Color[])", void(ravlex::Object*, ravlex::Array*))  \
    X(Mesh_set_colors32, "TavixEngine.Mesh::set_colors32(TavixEngine.Color32[])",                                   \
      void(ravlex::Object*, ravlex::Array*))                                                                        \
    X(Mesh_RecalculateBounds, "TavixEngine.Mesh::RecalculateBounds()", void(ravlex::Object*))                       \
    X(Mesh_RecalculateNormals, "TavixEngine.Mesh::RecalculateNormals()", void(ravlex::Object*))                     \
    X(Mesh_set_triangles, "TavixEngine.Mesh::set_triangles(System.Int32[])", void(ravlex::Object*, ravlex::Array*)) \
    X(Mesh_SetTriangles, "TavixEngine.Mesh::SetTriangles(System.Int32[],System.Int32)",                             \
      void(ravlex::Object*, ravlex::Array*, int32_t))                                                               \
    X(Mesh_set_subMeshCount, "TavixEngine.Mesh::set_subMeshCount(System.Int32)", void(ravlex::Object*, int32_t))  \
    X(MeshFilter_set_mesh, "TavixEngine.MeshFilter::set_mesh(TavixEngine.Mesh)",                                    \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(MeshFilter_get_sharedMesh, "TavixEngine.MeshFilter::get_sharedMesh()", ravlex::Object*(ravlex::Object*))      \
    X(MeshFilter_set_sharedMesh, "TavixEngine.MeshFilter::set_sharedMesh(TavixEngine.Mesh)",                        \
      void(ravlex::Object*, ravlex::Object*))
