// Skybox: the camera component that names its own sky material, and the drawing of a sky around a camera.
#include "render/Skybox.h"

#include <cstring>

#include "core/DynamicVBO.h"
#include "core/Matrix4x4.h"
#include "core/VertexChannels.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "render/Camera.h"
#include "render/RenderSettings.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

// Draws a cube centred on the camera as its background and decides which material paints it: an
// enabled Skybox on the camera's game object comes first, then the render settings.
// RenderCameraSkybox checks the clear flags, picks the material and hands it to DrawSkybox, which
// replaces the device's world and projection matrices, draws, and puts the saved ones back. The
// pass count of the active subshader selects the path: six passes draw one face each, another
// count draws the whole cube once per pass. The Skybox component does no drawing itself; it holds
// the material reference.
const float kSkyboxVertices[6][4][5] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},         // +Z
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},     // -Z
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},         // +X
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},     // -X
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},         // +Y
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},     // -Y
};

namespace
{
constexpr uint32_t kClearFlagSkybox = 1;

// Depth just below the far end for every distance, so the sky sits behind everything drawn before it, and a near
// plane small enough that the cube is never clipped.
void PushDepthToInfinity(Matrix4x4f& projection, float nearPlane)
{
    // With a perspective matrix a point at distance d gets depth 0.999999 - 1.999999 * nearPlane /
    // d: -1 at d = nearPlane, then rising towards 0.999999 without reaching 1. The -1 in the last
    // row makes w grow with distance, so the identity matrix of an orthographic camera gets a
    // perspective divide too, there with w = 1 + d.
    projection.Get(2, 2) = -0.999999f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.999999f * nearPlane;
}

// Face n is drawn with pass n, so the row order of kSkyboxVertices fixes which pass paints which
// side: pass 0 paints +Z and pass 5 paints -Y. A face whose chunk or pass is refused is skipped
// and the remaining faces are still tried.
void DrawSixSided(GfxDevice& device, Material& material)
{
    DynamicVBO* dynamic = device.GetDynamicVBO();
    if (dynamic == nullptr)
        return;
    // Position and one texture coordinate match the five floats of a table vertex, so a face is
    // copied as one block of 4 * 5 * 4 = 80 bytes. The channels and the table layout have to
    // change together.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    for (int32_t face = 0; face < 6; ++face)
    {
        void* vertices = nullptr;
        if (!dynamic->GetChunk(channels, 4, 0, kDynamicQuads, &vertices, nullptr) || vertices == nullptr)
        {
            dynamic->ReleaseChunk(0, 0);
            continue;
        }
        std::memcpy(vertices, kSkyboxVertices[face], sizeof(kSkyboxVertices[face]));
        dynamic->ReleaseChunk(4, 0);
        if (const VertexChannelBindings* bindings = material.SetPass(face))
            dynamic->DrawChunk(*bindings);
    }
}

// The corner position is also sent as a three-component texture coordinate, which gives the shader
// a direction from the cube's centre; the table's u and v are not used on this path. A pass count
// of 0 draws nothing.
void DrawWholeCubePerPass(GfxDevice& device, Material& material, int32_t passCount)
{
    for (int32_t pass = 0; pass < passCount; ++pass)
    {
        material.SetPass(pass);
        device.ImmediateBegin(kGfxImmediateQuads);
        for (const auto& face : kSkyboxVertices)
            for (const float* v : face)
            {
                device.ImmediateTexCoordAll(v[0], v[1], v[2]);
                device.ImmediateVertex(v[0], v[1], v[2]);
            }
        device.ImmediateEnd();
    }
}
} // namespace

Skybox::Skybox(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    SetEnabledFromStorage(true);
}

Skybox::~Skybox() = default;

template <class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kMetaPlainField);
}

IMPLEMENT_OBJECT_SERIALIZE(Skybox)

Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox;
}

void Skybox::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Skybox, sizeof(Skybox), &ProduceObject<Skybox>);
}

Material* GetCameraSkyboxMaterial(Camera& camera)
{
    if (GameObject* owner = camera.GetGameObjectPtr())
        if (auto* skybox = static_cast<Skybox*>(owner->FindComponentOfExactClass(ClassIDs::Skybox)))
            if (skybox->GetEnabled())
                if (Material* own = skybox->GetMaterial())
                    return own;
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? static_cast<Material*>(settings->m_SkyboxMaterial) : nullptr;
}

void RenderCameraSkybox(Camera& camera)
{
    if (camera.GetClearFlags() != kClearFlagSkybox)
        return;
    // The material may be null here; DrawSkybox tests for that first.
    DrawSkybox(GetCameraSkyboxMaterial(camera), camera);
}

void DrawSkybox(Material* material, Camera& camera)
{
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    Shader* shader = material->GetShader();
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    if (shader == nullptr)
        return;
    // Parsing comes before GetIntShader, and the subshader count is tested before the active
    // subshader is read.
    Shader::ParseIfNeeded(*shader);
    const Shadekiln::IntShader* intShader = shader->GetIntShader();
    if (intShader == nullptr || intShader->GetSubShaderCount() == 0)
        return;
    const int32_t passCount = static_cast<int32_t>(intShader->GetActiveSubShader().passes.size());

    GfxDevice& device = GetMainGfxDevice();
    // These are copies, taken before the first matrix is set, so they still hold the caller's
    // values when they are restored at the end.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();

    // With a far distance of 1000 the faces lie 10000 units from the camera, beyond its ordinary
    // far plane. That works because the projection set below has no far cut-off.
    const float scale = camera.GetFar() * 10.0f;
    Matrix4x4f skyWorld;
    skyWorld.SetTranslate(camera.GetPosition()).Scale(Vector3f(scale, scale, scale));
    device.SetWorldMatrix(skyWorld);

    const float nearPlane = camera.GetNear() * 0.01f;
    Matrix4x4f skyProjection;
    if (camera.GetOrthographic())
        skyProjection.SetIdentity();
    else
        skyProjection = camera.GetProjectionMatrixWithNear(nearPlane);
    PushDepthToInfinity(skyProjection, nearPlane);
    device.SetProjectionMatrix(skyProjection);

    if (passCount == 6)
        DrawSixSided(device, *material);
    else
        DrawWholeCubePerPass(device, *material, passCount);

    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}
