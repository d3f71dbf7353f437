// Projector: casts its material onto the camera-visible renderers inside its frustum, drawn from the camera
// registry's custom renderers at a queue taken from its material.
#include "render/Projector.h"

#include <cmath>
#include <cstring>

#include "core/Intersection.h"
#include "core/Plane.h"
#include "core/Quaternion.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/RenderHelpers.h"
#include "render/RenderLoop.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

namespace
{
constexpr int32_t kProjectorStoredVersion = 2;
// Indices of "_Projector", "_ProjectorDistance" and "_ProjectorClip" among the device's built-in matrices.
constexpr int32_t kBuiltinMatrixProjector = 10;
constexpr int32_t kBuiltinMatrixProjectorDistance = 11;
constexpr int32_t kBuiltinMatrixProjectorClip = 12;
constexpr float kMinimumMagnitude = 1e-8f;

// Keeps the sign while holding a value at least 1e-8 from zero: -1e-12 becomes -1e-8, and 0
// becomes +1e-8. A NaN fails both comparisons and also comes out as +1e-8.
float AwayFromZero(float value)
{
    if (std::fabs(value) >= kMinimumMagnitude)
        return value;
    return value < 0.0f ? -kMinimumMagnitude : kMinimumMagnitude;
}

Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// The identity with its first row (0, 0, 1, 0): x takes the local z.
Matrix4x4f ZIntoX()
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}

// a x b: b applied first.
Matrix4x4f Mul(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrix4x4(a, b, out);
    return out;
}

// A missing material, shader or parsed shader counts as not ignoring, so a slot without a material
// still receives the projection.
bool ShaderIgnoresProjectors(const Material* material)
{
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const Shadekiln::IntShader* parsed = shader != nullptr ? shader->GetIntShader() : nullptr;
    return parsed != nullptr && parsed->ignoreProjector;
}

// Overwrites the device's value in place and keeps no copy. Render calls it for each receiver
// before setting a pass.
void SetBuiltinMatrix(GfxDevice& device, int32_t index, const Matrix4x4f& value)
{
    std::memcpy(device.GetBuiltinParamValues().Matrix(index), value.m_Data, sizeof(value.m_Data));
}
} // namespace

Projector::Projector(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    SetEnabledFromStorage(true);
}

// The registry is handed a raw this pointer, so the entry has to go before the object does.
Projector::~Projector()
{
    LeaveCameraRegistry();
}

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_Material = PPtr<Material>();
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    // An orthographic volume may start behind the projector or have far below near, so only the
    // gap is enforced, on the side far already lies: near 5 and far 4.995 give far 4.99, equal
    // planes give far 5.01.
    if (m_Orthographic)
    {
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - 0.01f : m_NearClipPlane + 0.01f;
    }
    else
    {
        // A perspective frustum needs a positive near plane. Near is fixed first because far is
        // measured from the result: near -1 and far 0 become 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, 0.01f);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + 0.01f);
    }
    // These run in both modes, so switching m_Orthographic later does not expose a zero in the
    // settings that were idle.
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

int32_t Projector::GetRegistrationQueue() const
{
    const Material* material = m_Material;
    if (material == nullptr)
        return kAfterOpaqueQueue;
    const int32_t queue = material->GetActualRenderQueue();
    // Only exactly 2000 is moved, to 2501; a material at 2100 or 3000 keeps its own queue.
    return queue == 2000 ? kAfterOpaqueQueue : queue;
}

void Projector::AddToManager()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr)
        return;
    // Removing first keeps a repeated call from listing the projector twice and moves it to the
    // material's present queue. The projector may not be listed yet, so removal has to accept an
    // absent entry.
    registry->RemoveCustomRenderer(this);
    registry->AddCustomRenderer(this, GetRegistrationQueue());
}

void Projector::RemoveFromManager()
{
    LeaveCameraRegistry();
}

void Projector::LeaveCameraRegistry()
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RemoveCustomRenderer(this);
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    Matrix4x4f m;
    if (m_Orthographic)
    {
        // m_OrthographicSize is half the height: size 10 with aspect 2 gives a box 40 wide and 20
        // high.
        const float width = m_AspectRatio * m_OrthographicSize;
        m.SetOrtho(-width, width, -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane, m_FarClipPlane);
    }
    else
        m.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return m;
}

bool Projector::SetupProjectorMatrices(Material& material, ProjectorMatrices& out)
{
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    if (transform == nullptr)
        return false;
    Vector3f position;
    Quaternionf rotation;
    transform->GetWorldPositionAndRotation(position, rotation);
    Matrix4x4f view;
    // Built from position and rotation alone, so the transform's scale does not change the
    // projected size.
    view.SetTRInverse(position, rotation);
    const Matrix4x4f projection = GetProjectionMatrix();
    // Local z grows forward here, while the projection matrices look down negative z.
    const Matrix4x4f flipZ = Scale(1.0f, 1.0f, -1.0f);
    // Applied right to left: x and y are halved in local space, so they leave the projection as
    // -0.5 to 0.5 after the divide by w, and the translation, which is multiplied by w, shifts
    // them to 0 to 1. The frustum's right edge lands at 0.5 + 0.5 = 1 and its axis at 0.5.
    out.projector = Mul(Translation(0.5f, 0.5f, 0.0f),
                        Mul(projection, Mul(flipZ, Mul(Scale(0.5f, 0.5f, 1.0f), view))));
    const float far = m_FarClipPlane;
    const float near = m_NearClipPlane;
    // With far 100, a point 25 units ahead gets x = 0.25.
    out.distance = Mul(ZIntoX(), Mul(Scale(1.0f / far, 1.0f / far, 1.0f / far), view));
    // Finite only while far and near differ, which CheckConsistency's 0.01 gap provides for.
    const float depth = 1.0f / (far - near);
    // The near offset must come before the scale. With near 0.1 and far 100, local z 50.05 gives
    // 49.95 / 99.9 = 0.5; the near plane gives 0 and the far plane 1.
    out.clip = Mul(ZIntoX(), Mul(Scale(depth, depth, depth), Mul(Translation(-near, -near, -near), view)));
    // Leaves out the halving and shift of the texture matrix, since plane extraction needs
    // ordinary clip space.
    out.worldToClip = Mul(projection, Mul(flipZ, view));
    out.material = &material;
    Shader* shader = material.GetShader();
    out.shader = shader != nullptr ? shader : Shader::GetErrorShader();
    const Shadekiln::IntShader* parsed = out.shader != nullptr ? out.shader->GetIntShader() : nullptr;
    const bool hasSubShader = parsed != nullptr && parsed->GetSubShaderCount() > 0;
    // Passes come from the first subshader only. With none the count is 0, and Render then draws
    // nothing although setup succeeded.
    out.passCount = hasSubShader ? static_cast<int32_t>(parsed->GetSubShader(0).passes.size()) : 0;
    return true;
}

void Projector::RenderCustom(int32_t)
{
    const CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
        Render(camera->GetRenderLoop().GetCullResults());
}

void Projector::Render(const CullResults* cull)
{
    Material* material = m_Material;
    // A camera rendering with a replacement shader gets no projectors at all.
    if (material == nullptr || cull == nullptr || cull->replacementShader != nullptr || !IsGfxDevicePresent())
        return;
    const CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    GameObject* owner = GetGameObjectPtr();
    // The projector's own layer must be in the camera's culling mask; layer 8 tests bit 256.
    // Masking with 31 keeps the shift within the word.
    if (camera == nullptr || owner == nullptr || (camera->GetCullingMask() & (1u << (owner->GetLayer() & 31u))) == 0)
        return;
    GfxDevice& device = GetMainGfxDevice();
    // Saved because drawing receivers replaces the world matrix; both are put back at the end,
    // even when setup fails.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    ProjectorMatrices matrices;
    if (SetupProjectorMatrices(*material, matrices))
    {
        Plane planes[6];
        ExtractFrustumPlanes(matrices.worldToClip, planes);
        // Receivers come from the camera's culling results, so an object the camera culled is not
        // considered even if it lies inside the projector's frustum.
        for (const VisibleNode& node : cull->visibleNodes)
        {
            BaseRenderer* renderer = node.renderer;
            // 0x3F tests all six planes. A set bit in m_IgnoreLayers excludes that layer, the
            // reverse of a culling mask, so the default 0 excludes none.
            if (renderer == nullptr || !IntersectAABBPlanesMasked(node.worldAABB, planes, 0x3Fu) ||
                (m_IgnoreLayers.m_Bits & (1u << (renderer->GetLayer() & 31))) != 0)
                continue;
            if (renderer->IsTransformDirty())
                renderer->UpdateTransformInfo();
            // Each matrix is multiplied by the receiver's world matrix so that it takes
            // object-space vertices, which is why all three are rebuilt per receiver.
            SetBuiltinMatrix(device, kBuiltinMatrixProjector, Mul(matrices.projector, node.worldMatrix));
            SetBuiltinMatrix(device, kBuiltinMatrixProjectorDistance, Mul(matrices.distance, node.worldMatrix));
            SetBuiltinMatrix(device, kBuiltinMatrixProjectorClip, Mul(matrices.clip, node.worldMatrix));
            device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
            for (int32_t pass = 0; pass < matrices.passCount; ++pass)
            {
                // The pass is set from the projector's material; a pass that yields no bindings is
                // skipped and the next one tried.
                const VertexChannelBindings* bindings = material->SetPassWithShader(pass, matrices.shader, 0);
                if (bindings == nullptr)
                    continue;
                // Every subset is drawn again for each pass: a receiver with 2 materials under a
                // 2-pass projector costs 4 draws. The receiver's own material is consulted only
                // for its ignore flag.
                for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
                {
                    const Material* own = renderer->GetMaterial(slot);
                    if (!ShaderIgnoresProjectors(own))
                        renderer->Render(renderer->GetSubsetIndex(slot), *bindings);
                }
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

template <class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kProjectorStoredVersion);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kMetaPlainField);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kMetaPlainField);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", kMetaPlainField);
    TRANSFER(m_AspectRatio);
    TRANSFER(m_Orthographic);
    // The bool before this takes less than a full word, so the padding puts the following float
    // back on an aligned offset. Moving fields around it changes the stored layout.
    transfer.Align();
    TRANSFER(m_OrthographicSize);
    transfer.Transfer(m_Material, "m_Material", kMetaPlainField);
    TRANSFER(m_IgnoreLayers);
}

IMPLEMENT_OBJECT_SERIALIZE(Projector)

void Projector::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Projector, sizeof(Projector), &ProduceObject<Projector>);
}

void Projector::InitializeClass()
{
    // The stored name comes first and the current one second; the second must match the name
    // Transfer uses, or values saved under the old spelling would not reach the field.
    RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldRename("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}
