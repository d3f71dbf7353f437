// ImmediateDrawing: meshes drawn now with a given matrix, and viewport clears.
#include "render/ImmediateDrawing.h"

#include <algorithm>

#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "render/Mesh.h"
#include "shaders/IntShader.h"
#include "shaders/Shader.h"

namespace
{
// Null until the camera code installs its query; DrawMeshNow tests for that.
CurrentCameraViewQuery s_CameraView = nullptr;
}

void SetCurrentCameraViewQuery(CurrentCameraViewQuery query)
{
    s_CameraView = query;
}

void DrawMeshSubMeshRange(VBO& vbo, const Mesh& mesh, const VertexChannelBindings& channels, int32_t subMesh)
{
    // The empty mesh has to be ruled out first, as clamping to an upper bound of -1 is undefined.
    const int32_t count = static_cast<int32_t>(mesh.GetSubMeshCount());
    if (count == 0)
        return;
    // With three sub-meshes, index 7 draws the last one (2) and a negative index draws the first.
    const SubMesh& range = mesh.GetSubMesh(static_cast<uint32_t>(std::clamp(subMesh, 0, count - 1)));
    vbo.DrawVBO(channels, range.firstByte, range.indexCount, range.topology, range.firstVertex, range.vertexCount);
}

void DrawMeshSubMesh(const VertexChannelBindings& channels, Mesh& mesh, int32_t subMesh)
{
    // Asks for a buffer that holds just the channels the bindings use.
    VBO* vbo = mesh.GetSharedVBO(channels.GetChannelMask());
    if (vbo != nullptr)
        DrawMeshSubMeshRange(*vbo, mesh, channels, subMesh);
}

void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh,
                 int32_t transformType)
{
    GfxDevice& device = GetMainGfxDevice();
    // Copies, not references, as the setters below overwrite the device's matrices.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f worldToCamera;
    // Without a query or a current camera, the mesh is drawn with the view matrix the device
    // already has.
    if (s_CameraView != nullptr && s_CameraView(worldToCamera))
        device.SetViewMatrix(worldToCamera);
    device.SetWorldMatrixAndType(matrix, transformType);
    // The test for -1 has to be made here: passed on, it would be clamped to sub-mesh 0.
    if (subMesh == -1)
    {
        const int32_t count = static_cast<int32_t>(mesh.GetSubMeshCount());
        for (int32_t i = 0; i < count; ++i)
            DrawMeshSubMesh(channels, mesh, i);
    }
    else
        DrawMeshSubMesh(channels, mesh, subMesh);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawMeshNowScaled(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh)
{
    // Differs from DrawMeshAt in passing transform type 1, where a matrix made only of rotation
    // and position passes 0.
    DrawMeshNow(channels, mesh, matrix, subMesh, 1);
}

void DrawMeshAt(const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                const Quaternionf& rotation, int32_t subMesh)
{
    Matrix4x4f matrix;
    QuaternionToMatrix4x4(rotation, matrix);
    // The position goes into the fourth column once the rotation has been written.
    matrix.Get(0, 3) = position.x;
    matrix.Get(1, 3) = position.y;
    matrix.Get(2, 3) = position.z;
    DrawMeshNow(channels, mesh, matrix, subMesh, 0);
}

void ClearViewport(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    GfxDevice& device = GetMainGfxDevice();
    const GfxRectInt viewport = device.GetViewport();
    // The viewport must start at the origin and span the target: on a 1920x1080 target, a 960x1080
    // viewport does not count as whole.
    const bool wholeTarget = viewport.x == 0 && viewport.y == 0 &&
                             viewport.width == device.GetCurrentTargetWidth() &&
                             viewport.height == device.GetCurrentTargetHeight();
    if (GetGraphicsCaps().clearsWholeTargetOnly || wholeTarget)
        device.Clear(flags, color, depth, stencil);
    else
        ClearWithQuad(flags, color);
}

void ClearWithQuad(uint32_t flags, const float color[4])
{
    // The built-in resource file's clear shader: its run-time shader is looked up at each clear, never kept, as a
    // reload or a shader reset replaces it.
    Shader* clearShader = Shader::GetClearShader();
    if (clearShader == nullptr)
        return;
    // Parsing has to come before the run-time shader is asked for.
    Shader::ParseIfNeeded(*clearShader);
    const Shadekiln::IntShader* shader = clearShader->GetIntShader();
    if (shader == nullptr || shader->GetSubShaderCount() == 0)
        return;
    const Shadekiln::SubShader& subShader = shader->GetActiveSubShader();
    // Exactly eight passes are required, so that the index below, 0 to 7 after masking, is always
    // in range.
    if (subShader.passes.size() != 8)
        return;
    GfxDevice& device = GetMainGfxDevice();
    // Only the low three flag bits choose the pass: 5 and 13 both give pass 5.
    subShader.passes[flags & 7]->ApplyPass(0, nullptr, nullptr);

    // Switched off so that the clear colour is written without conversion; restored at the end
    // together with the three matrices.
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    Matrix4x4f projection;
    // Maps the unit square onto the whole viewport, so the quad's corners can simply be 0 and 1.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    if (device.HasHalfTexelOffset())
    {
        // Shift by half a pixel of the viewport so that texels and pixels line up.
        const GfxRectInt viewport = device.GetViewport();
        if (viewport.width > 0 && viewport.height > 0)
        {
            Matrix4x4f shift;
            shift.SetIdentity();
            // Clip space is 2 units across, so one over the width is half a pixel: an 800x600
            // viewport shifts by -0.00125 and about 0.00167. The size check above keeps an empty
            // viewport from dividing by zero.
            shift.Get(0, 3) = -1.0f / static_cast<float>(viewport.width);
            shift.Get(1, 3) = 1.0f / static_cast<float>(viewport.height);
            Matrix4x4f shifted;
            // The shift is multiplied on the left, so it acts after the projection, in clip space.
            MultiplyMatrix4x4(shift, projection, shifted);
            projection = shifted;
        }
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    device.ImmediateBegin(kGfxImmediateQuads);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    // The camera looks down negative z, so z -100 lies on the far plane of the projection above.
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();

    // Everything changed above is put back, so the caller's drawing goes on with its own matrices
    // and sRGB setting.
    device.SetSRGBWrite(sRGBWrite);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
