// ImmediateDrawing: drawing a mesh or one of its sub-meshes now, outside the renderers, and clearing the
// current viewport (with a real clear, or a quad of the built-in clear shader where only whole targets clear).
#pragma once

#include <cstdint>

struct ColorRGBAf;
struct Matrix4x4f;
struct Quaternionf;
struct Vector3f;
class Mesh;
class VBO;
class VertexChannelBindings;

// The current camera's world-to-camera matrix; false when there is no current camera. Installed by the camera
// code; unset, DrawMeshNow keeps the device's view matrix.
using CurrentCameraViewQuery = bool (*)(Matrix4x4f& outWorldToCamera);
void SetCurrentCameraViewQuery(CurrentCameraViewQuery query);

// The sub-mesh index is clamped to the mesh's last sub-mesh; a mesh without sub-meshes draws nothing.
void DrawMeshSubMeshRange(VBO& vbo, const Mesh& mesh, const VertexChannelBindings& channels, int32_t subMesh);
// Nothing when the mesh has no vertex buffer for the channels.
void DrawMeshSubMesh(const VertexChannelBindings& channels, Mesh& mesh, int32_t subMesh);
// subMesh -1 draws every sub-mesh in order. The device's view and world matrices are as before afterwards.
void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh,
                 int32_t transformType);
void DrawMeshNowScaled(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh);
void DrawMeshAt(const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                const Quaternionf& rotation, int32_t subMesh);

// flags are GfxClearFlags; colour RGBA.
void ClearViewport(uint32_t flags, const float color[4], float depth, int32_t stencil);
// Draws a viewport-filling quad with pass flags & 7 of the built-in clear shader (whose 8 passes clear colour, depth
// and stencil in each combination); nothing without it.
void ClearWithQuad(uint32_t flags, const float color[4]);
