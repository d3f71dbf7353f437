// Camera: matrices, pixel rectangle, point conversions, targets, and its place in the camera registry.
#include "render/Camera.h"
#include "render/RenderLoop.h"

#include <algorithm>
#include <cmath>

#include "core/ColorSpace.h"
#include "core/Log.h"
#include "core/FormatString.h"
#include "core/Ray.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RenderSurface.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"
#include "render/CameraRegistry.h"
#include "render/ImmediateDrawing.h"
#include "render/RenderHelpers.h"
#include "shaders/ColorConversion.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "textures/RenderTexture.h"

namespace
{
// Turns a camera's stored settings into view and projection matrices, a pixel rectangle and an
// active render target. Setters only mark matrices dirty; the getters rebuild them on demand,
// unless a caller has supplied an explicit matrix. The point conversions build on the combined
// matrix, its inverse and the pixel rectangle. For drawing, SetupRender picks the target, binds it
// when asked to, then sets the viewport, the device matrices and the shader values, in that order.
// Changes of depth or target also take the camera out of the registry and add it again.
constexpr int32_t kCameraStoredVersion = 2;
// Displays this platform shows: the main one only.
constexpr uint32_t kCameraDisplayCount = 1;
// Smallest |w| the conversions divide by; at or below it a point counts as having no projection.
constexpr float kCameraSingularW = 1e-7f;

struct CameraVector4
{
    float x, y, z, w;
};

// Multiplies the matrix by a column vector and keeps w, so that callers can test it before they
// divide.
CameraVector4 CameraMultiply(const Matrix4x4f& m, float x, float y, float z, float w)
{
    return {m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 2) * z + m.Get(0, 3) * w,
            m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 2) * z + m.Get(1, 3) * w,
            m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 2) * z + m.Get(2, 3) * w,
            m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 2) * z + m.Get(3, 3) * w};
}

// The screen height the device's orientation flip measures against.
int32_t CameraScreenHeight()
{
    const CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr ? static_cast<int32_t>(registry->GetWindowRect().height) : 0;
}

void CameraOnTransformChanged(Object* receiver, int32_t, MessageData&)
{
    // The handler is registered for the Camera class ID, which is what makes this cast valid.
    static_cast<Camera*>(receiver)->MarkTransformChanged();
}

// Back-buffer surfaces of the device, or none without one.
void CameraBackBufferSurfaces(RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth)
{
    outColor = nullptr;
    outDepth = nullptr;
    // The outputs are already null here, so without a device callers receive null surfaces and not
    // stale pointers.
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    outColor = device.GetBackBufferColorSurface();
    outDepth = device.GetBackBufferDepthSurface();
}
} // namespace

Camera::Camera(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // Sets the fields that Reset also restores. Those assigned below, such as the culling mask and
    // the target texture, are set only at construction and survive a Reset.
    SetDefaultsOfReset();
    // All 32 bits set: the camera starts out seeing every layer.
    m_CullingMask.m_Bits = ~0u;
    m_TargetTexture = PPtr<RenderTexture>();
    m_OcclusionCulling = true;
    m_StereoConvergence = 10.0f;
    m_StereoSeparation = 0.022f;
    worldToCamera.SetIdentity();
    projection.SetIdentity();
    worldToClip.SetIdentity();
    // The inverses are cached separately from the matrices they come from, and each has its own
    // flag, so both start as not computed.
    cameraToWorldDirty = true;
    clipToWorldDirty = true;
    cullingProjection.SetIdentity();
    CameraBackBufferSurfaces(targetColors[0], targetDepth);
    targetColorCount = 1;
}

Camera::~Camera()
{
    // A camera destroyed during its render gives its depth textures back with it.
    ReleaseTemporaryTextures();
    // The camera owns the loop. It may still be null, as GetRenderLoop creates it on first use,
    // and deleting null does nothing.
    delete renderLoop;
}

RenderLoop& Camera::GetRenderLoop()
{
    // Created on first use, so a camera that never needs a render loop has none. Callers that must
    // not create one test renderLoop directly, as RemoveImageFilter does.
    if (renderLoop == nullptr)
        renderLoop = new RenderLoop(*this);
    return *renderLoop;
}

void Camera::SetDefaultsOfReset()
{
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = kCameraRenderingPathUsePlayerSettings;
    m_TargetDisplay = 0;
    m_HDR = false;
    aspect = 1.0f;
    transparencySortMode = 0;
    // The settings above feed the projection, so the cached matrices must be rebuilt even when
    // Reset runs on a camera that has already rendered.
    worldToCameraDirty = true;
    projectionDirty = true;
    worldToClipDirty = true;
}

void Camera::Reset()
{
    Super::Reset();
    SetDefaultsOfReset();
}

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order and the names of the fields below are the stored format; reordering or renaming
    // them changes how existing data is read. Names with spaces are given explicitly, as they
    // differ from the member names.
    transfer.SetVersion(kCameraStoredVersion);
    TRANSFER(m_ClearFlags);
    TRANSFER(m_BackGroundColor);
    TRANSFER(m_NormalizedViewPortRect);
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    // Brings the stream back to its alignment after the single bool, before the float that
    // follows.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    TRANSFER(m_Depth);
    TRANSFER(m_CullingMask);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_TargetTexture);
    TRANSFER(m_TargetDisplay);
    TRANSFER(m_HDR);
    TRANSFER(m_OcclusionCulling);
    transfer.Align();
    TRANSFER(m_StereoConvergence);
    TRANSFER(m_StereoSeparation);
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)

void Camera::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Camera, sizeof(Camera), &ProduceObject<Camera>);
}

void Camera::InitializeClass()
{
    // Lets data stored under the older field name still load into the orthographic setting.
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterMessageHandler(ClassIDs::Camera, kOnTransformChangedMessage, &CameraOnTransformChanged, 0);
}

void Camera::CleanupClass()
{
}

void Camera::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // A stored camera is made consistent as it is read, so a near plane of 0 never reaches the projection.
    if ((mode & 1) != 0)
        ApplyClipConsistency();
    // Only when bit 0 of mode is clear does a camera already in the managers register again, so
    // that the registry sees the values just read.
    if ((mode & 1) == 0 && IsInManagers())
        ReRegister();
    // The fields were written without the setters, so nothing has marked the matrices yet.
    worldToCameraDirty = true;
    projectionDirty = true;
    worldToClipDirty = true;
    // An implicit aspect depends on the viewport rectangle and target just read; an explicit one
    // is kept.
    if (aspectImplicit)
        ResetAspect();
    if (m_HDR)
        CheckHDRSupport();
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    ApplyClipConsistency();
}

void Camera::ApplyClipConsistency()
{
    // Brings an out-of-range stored path to the nearest valid one, from "use player settings" up
    // to deferred lighting.
    m_RenderingPath = std::clamp(m_RenderingPath, static_cast<int32_t>(kCameraRenderingPathUsePlayerSettings),
                                 static_cast<int32_t>(kCameraRenderingPathDeferredLighting));
    // A perspective projection divides by the near distance, so it needs a positive one. An
    // orthographic camera may have its near plane at 0 or behind it.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Must follow the near clamp, as it uses the result. A perspective camera with near 0 and far
    // 0 ends with near 0.01 and far 0.02, so the depth range never collapses.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AddToManager()
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->AddCamera(*this);
    // The window rectangle may have changed while the camera was not registered, so an implicit
    // aspect is taken afresh.
    if (aspectImplicit)
        ResetAspect();
    // Starting from the current position keeps the first UpdateVelocity from reporting the whole
    // way moved while unregistered as one jump.
    lastPosition = GetPosition();
    velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // A camera for a display other than the main one is switched off as soon as it is added.
    if (m_TargetDisplay >= kCameraDisplayCount)
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RemoveCamera(*this);
}

void Camera::ReRegister()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr)
        return;
    // Removing and adding again lets the registry place the camera by its current values, for
    // example after SetDepth.
    registry->RemoveCamera(*this);
    registry->AddCamera(*this);
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (aspectImplicit)
        ResetAspect();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    projectionDirty = true;
    worldToClipDirty = true;
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    projectionDirty = true;
    worldToClipDirty = true;
}

void Camera::SetNear(float nearClip)
{
    m_NearClip = nearClip;
    projectionDirty = true;
    worldToClipDirty = true;
}

void Camera::SetFar(float farClip)
{
    m_FarClip = farClip;
    projectionDirty = true;
    worldToClipDirty = true;
}

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    projectionDirty = true;
    worldToClipDirty = true;
}

void Camera::SetDepth(float depth)
{
    // The depth must be stored before ReRegister, or the registry would add the camera with the
    // old value.
    m_Depth = depth;
    if (IsInManagers())
        ReRegister();
}

void Camera::SetAspect(float newAspect)
{
    aspect = newAspect;
    // From here on window, viewport and target changes leave the aspect alone, until ResetAspect
    // makes it implicit again.
    aspectImplicit = false;
    projectionDirty = true;
    worldToClipDirty = true;
}

void Camera::ResetAspect()
{
    const Rectf pixels = GetPixelRect();
    // The viewport's pixels decide: 800 by 600 gives about 1.333. An empty rectangle falls back to
    // 1 instead of dividing by zero.
    aspect = pixels.height != 0.0f ? pixels.width / pixels.height : 1.0f;
    aspectImplicit = true;
    projectionDirty = true;
    worldToClipDirty = true;
}

void Camera::WindowSizeChanged()
{
    if (aspectImplicit)
        ResetAspect();
}

void Camera::MarkTransformChanged()
{
    // Only flags are set, so many moves between two uses cost one rebuild. An explicit view matrix
    // is unaffected, because GetWorldToCameraMatrix rebuilds only an implicit one.
    worldToCameraDirty = true;
    worldToClipDirty = true;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    if (worldToCameraDirty && worldToCameraImplicit)
    {
        Matrix4x4f flipZ;
        // View space looks down negative Z while the transform's forward is positive Z, so Z is
        // negated after the inverse rigid transform. A point 5 units ahead of the camera gets view
        // Z -5.
        flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        GameObject* owner = GetGameObjectPtr();
        Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
        if (transform != nullptr)
            MultiplyMatrix4x4(flipZ, transform->GetWorldRigidMatrixInverse(), worldToCamera);
        else
            worldToCamera = flipZ;
        worldToCameraDirty = false;
        // The cached inverse belongs to the previous matrix, so a rebuild has to invalidate it
        // too.
        cameraToWorldDirty = true;
    }
    return worldToCamera;
}

Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    // Must run before the flag is tested, as a rebuild inside it sets cameraToWorldDirty.
    const Matrix4x4f& current = GetWorldToCameraMatrix();
    if (cameraToWorldDirty)
    {
        // A rigid matrix always inverts; an explicit one may be singular, and then identity is
        // returned.
        if (!Matrix4x4f::InvertGeneral(current, cameraToWorldCache))
            cameraToWorldCache.SetIdentity();
        cameraToWorldDirty = false;
    }
    return cameraToWorldCache;
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (projectionDirty && projectionImplicit)
    {
        if (m_Orthographic)
            projection.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize,
                                m_OrthographicSize, m_NearClip, m_FarClip);
        else
            projection.SetPerspective(m_FieldOfView, aspect, m_NearClip, m_FarClip);
        projectionDirty = false;
    }
    return projection;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    // worldToClipDirty is needed beside the other two flags. GetProjectionMatrix or
    // GetWorldToCameraMatrix called on its own clears its flag, and the product would then look
    // current although it is not.
    if (worldToClipDirty || (projectionDirty && projectionImplicit) || (worldToCameraDirty && worldToCameraImplicit))
    {
        MultiplyMatrix4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), worldToClip);
        worldToClipDirty = false;
        clipToWorldDirty = true;
    }
    return worldToClip;
}

const Matrix4x4f* Camera::GetClipToWorldMatrix()
{
    const Matrix4x4f& current = GetWorldToClipMatrix();
    if (clipToWorldDirty)
    {
        // The outcome is cached with the matrix, so a singular matrix is tried only once per
        // change. Callers must handle the null this method then returns.
        clipToWorldInvertible = Matrix4x4f::InvertGeneral(current, clipToWorldCache);
        clipToWorldDirty = false;
    }
    return clipToWorldInvertible ? &clipToWorldCache : nullptr;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    projection = matrix;
    projectionImplicit = false;
    // Clearing the flag and the implicit state together makes the matrix stay until
    // ResetProjectionMatrix; changes of field of view, clip planes or aspect no longer alter it.
    projectionDirty = false;
    worldToClipDirty = true;
    // An oblique near plane tilts the third row; culling keeps the camera's own frustum then.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        cullingProjection = matrix;
        cullingProjectionImplicit = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    projectionImplicit = true;
    // Culling goes back to the settings as well, or it would keep using the last explicit matrix.
    cullingProjectionImplicit = true;
    projectionDirty = true;
    worldToClipDirty = true;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    worldToCamera = matrix;
    worldToCameraImplicit = false;
    // With the implicit state off, transform changes no longer replace this matrix, though they
    // still mark the flags.
    worldToCameraDirty = false;
    worldToClipDirty = true;
    cameraToWorldDirty = true;
}

float Camera::GetProjectionNear()
{
    if (projectionImplicit)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    // The extraction below is used only for matrices whose x, y and depth terms are independent.
    // An off-centre or oblique one gets the stored setting instead.
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
        m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_NearClip;
    // The near plane is the fourth row plus the third, and its distance is the offset over the
    // length of the normal. For near 1 and far 3 a perspective matrix has third row (0, 0, -2, -3)
    // and fourth row (0, 0, -1, 0); the sum is (0, 0, -3, -3), which gives 3 / 3 = 1.
    const Vector3f normal(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(normal);
}

float Camera::GetProjectionFar()
{
    if (projectionImplicit)
        return m_FarClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
        m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_FarClip;
    // The far plane is the fourth row minus the third. With the same matrix of near 1 and far 3
    // the difference is (0, 0, 1, 3), which gives 3 / 1 = 3.
    const Vector3f normal(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(normal);
}

Matrix4x4f Camera::GetProjectionMatrixWithNear(float nearClip)
{
    Matrix4x4f result;
    // Without an explicit culling matrix the camera's own settings describe the frustum, and only
    // the near distance is replaced.
    if (cullingProjectionImplicit)
        return GetProjectionMatrixWithRange(nearClip, m_FarClip);
    const Matrix4x4f& c = cullingProjection;
    const float n = m_NearClip;
    // The window on the near plane grows in proportion to its distance. With stored near 0.5, new
    // near 2, a first diagonal entry of 1 and no offset, s is 4 and the width 1, so left and right
    // become -2 and 2: the same opening angle, starting further out.
    const float s = nearClip / n;
    const float width = 2.0f * n / c.Get(0, 0);
    const float height = 2.0f * n / c.Get(1, 1);
    // The third-column entry shifts the window sideways; at 0 the two edges are symmetric about
    // the axis.
    const float left = s * width * ((c.Get(0, 2) + 1.0f) / 2.0f - 1.0f);
    const float right = s * width * (c.Get(0, 2) + 1.0f) / 2.0f;
    const float bottom = s * height * ((c.Get(1, 2) + 1.0f) / 2.0f - 1.0f);
    const float top = s * height * (c.Get(1, 2) + 1.0f) / 2.0f;
    result.SetFrustum(left, right, top, bottom, nearClip, m_FarClip);
    return result;
}

// Uses the settings alone and leaves the cached projection and its flags untouched, so callers may
// ask for any depth range.
Matrix4x4f Camera::GetProjectionMatrixWithRange(float nearClip, float farClip)
{
    Matrix4x4f result;
    if (m_Orthographic)
        result.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize,
                        m_OrthographicSize, nearClip, farClip);
    else
        result.SetPerspective(m_FieldOfView, aspect, nearClip, farClip);
    return result;
}

Vector3f Camera::GetPosition() const
{
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    return transform != nullptr ? transform->GetWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Rectf Camera::GetPixelRect(bool zeroOrigin) const
{
    Rectf target;
    // The loaded target texture comes first, then the size of explicitly set colour buffers, then
    // the window. Without any of them target stays as Rectf's constructor left it.
    RenderTexture* texture = GetTargetTexture();
    if (texture != nullptr)
    {
        target = Rectf(0.0f, 0.0f, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    }
    else if (targetTextures[0] != 0 && targetColors[0] != nullptr)
    {
        target = Rectf(0.0f, 0.0f, static_cast<float>(targetColors[0]->width),
                       static_cast<float>(targetColors[0]->height));
    }
    else if (CameraRegistry* registry = GetCameraRegistryPtr())
    {
        target = registry->GetWindowRect();
        // Drops only the window's offset. Texture targets start at 0 in either case.
        if (zeroOrigin)
            target.x = target.y = 0.0f;
    }
    const Rectf& v = m_NormalizedViewPortRect;
    // Clips the normalized rectangle to the target. On an 800 wide target, x 0.5 with width 1 runs
    // from 400 to 1200, is cut at 800 and gives width 400. A rectangle wholly outside would come
    // out negative, so the sizes are held at 0 or more.
    const float left = std::max(target.x + v.x * target.width, target.x);
    const float bottom = std::max(target.y + v.y * target.height, target.y);
    const float right = std::min(target.x + (v.x + v.width) * target.width, target.x + target.width);
    const float top = std::min(target.y + (v.y + v.height) * target.height, target.y + target.height);
    return Rectf(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* outValid)
{
    const GfxRectInt viewport = RoundRectToPixelRect(GetPixelRect(true));
    const CameraVector4 clip = CameraMultiply(GetWorldToClipMatrix(), point.x, point.y, point.z, 1.0f);
    // Such a point lies in the plane through the eye, where the division has no usable result.
    // Callers that pass no outValid see only the zero vector.
    if (std::fabs(clip.w) <= kCameraSingularW)
    {
        if (outValid != nullptr)
            *outValid = false;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (outValid != nullptr)
        *outValid = true;
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    // The axis is negated because the camera looks down its negative Z.
    const Vector3f forward = -Normalize(cameraToWorld.GetAxisZ());
    // Maps -1 to 1 onto the viewport: with x 0 and width 800, a clip ratio of 0.5 lands on pixel
    // 600. The returned z is the world distance along the view direction, not a depth-buffer
    // value, and ScreenToWorldPoint expects the same in its z.
    return Vector3f(static_cast<float>(viewport.x) + (clip.x / clip.w + 1.0f) * static_cast<float>(viewport.width) / 2.0f,
                    static_cast<float>(viewport.y) + (clip.y / clip.w + 1.0f) * static_cast<float>(viewport.height) / 2.0f,
                    Dot(point - cameraToWorld.GetPosition(), forward));
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* outValid)
{
    // Starts as false, so each early return below reports failure without setting it again.
    if (outValid != nullptr)
        *outValid = false;
    const GfxRectInt viewport = RoundRectToPixelRect(GetPixelRect(true));
    const Matrix4x4f* inverse = GetClipToWorldMatrix();
    if (inverse == nullptr || viewport.width == 0 || viewport.height == 0)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Matrix4x4f& clipToWorld = *inverse;
    const float ndcX = (point.x - static_cast<float>(viewport.x)) * 2.0f / static_cast<float>(viewport.width) - 1.0f;
    const float ndcY = (point.y - static_cast<float>(viewport.y)) * 2.0f / static_cast<float>(viewport.height) - 1.0f;
    // Unprojects the pixel at one fixed depth inside the clip volume. This gives some point on the
    // pixel's line of sight, which is then moved to the distance asked for.
    const CameraVector4 q = CameraMultiply(clipToWorld, ndcX, ndcY, 0.95f, 1.0f);
    if (std::fabs(q.w) <= kCameraSingularW)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f p(q.x / q.w, q.y / q.w, q.z / q.w);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f forward = -Normalize(cameraToWorld.GetAxisZ());
    const float distance = Dot(p - position, forward);
    // The perspective case divides by this distance, so a point level with the camera is refused.
    if (std::fabs(distance) < 1e-6f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (outValid != nullptr)
        *outValid = true;
    // A bottom row of 0, 0, 0, 1 means the inverse has no perspective part. Testing the matrix and
    // not the setting also covers explicit projections.
    const bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                              clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    if (orthographic)
        return p + forward * (point.z - distance);
    // Lines of sight meet at the camera, so the offset from it is scaled: if p is 5 units ahead
    // and z is 10, the offset doubles.
    return position + (p - position) * (point.z / distance);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    // The unrounded rectangle is used here, whereas the world conversions round theirs to whole
    // pixels.
    const Rectf pixels = GetPixelRect(true);
    return Vector3f((point.x - pixels.x) / pixels.width, (point.y - pixels.y) / pixels.height, point.z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point)
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point)
{
    const Rectf pixels = GetPixelRect(true);
    return ScreenToWorldPoint(
        Vector3f(pixels.x + point.x * pixels.width, pixels.y + point.y * pixels.height, point.z));
}

Ray Camera::ScreenPointToRay(float x, float y)
{
    bool valid = false;
    const Vector3f origin = ScreenToWorldPoint(Vector3f(x, y, m_NearClip), &valid);
    // If the conversion fails, the ray starts at the camera and points along world Z, so callers
    // still get a usable direction.
    if (!valid)
        return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    // Orthographic rays all share the view direction, and only their origin differs from pixel to
    // pixel.
    if (m_Orthographic)
        return Ray(origin, -Normalize(GetCameraToWorldMatrix().GetAxisZ()));
    // A second point 1000 units beyond the near plane on the same pixel gives the direction; the
    // wide gap keeps rounding errors in it small.
    const Vector3f far = ScreenToWorldPoint(Vector3f(x, y, m_NearClip + 1000.0f), &valid);
    if (!valid)
        return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    return Ray(origin, Normalize(far - origin));
}

void Camera::ViewportToCameraPlanePoint(float x, float y, float z, float& outX, float& outY)
{
    // Both outputs are set first, so a singular matrix or a vanishing w leaves 0, 0.
    outX = 0.0f;
    outY = 0.0f;
    Matrix4x4f inverse;
    if (!Matrix4x4f::InvertGeneral(GetProjectionMatrix(), inverse))
        return;
    const CameraVector4 v =
        CameraMultiply(inverse, 2.0f * x - 1.0f, 2.0f * y - 1.0f, 2.0f * (z - m_NearClip) / m_FarClip - 1.0f, 1.0f);
    if (std::fabs(v.w) <= kCameraSingularW)
        return;
    outX = v.x / v.w;
    outY = v.y / v.w;
}

float Camera::GetFarPlaneWorldWidth()
{
    const Rectf pixels = GetPixelRect(true);
    // Measures between the two lower corners of the viewport at the far clip distance. If neither
    // corner converts, both are zero vectors and the width is 0.
    const Vector3f left = ScreenToWorldPoint(Vector3f(pixels.x, pixels.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(pixels.x + pixels.width, pixels.y, m_FarClip));
    return Magnitude(right - left);
}

RenderTexture* Camera::GetTargetTexture() const
{
    Object* object = FindLoadedObject(m_TargetTexture.GetInstanceID());
    // The ID may belong to an object that is not loaded or to one of another class; both count as
    // no texture.
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::RenderTexture)
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

bool Camera::RendersToTexture() const
{
    // Tests IDs only, so a camera assigned a texture that is not loaded still counts as rendering
    // to a texture, even while GetTargetTexture returns null.
    return m_TargetTexture.GetInstanceID() != 0 || targetTextures[0] != 0;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    else
    {
        // Null means back to the screen, whose surfaces are passed on explicitly because
        // SetTargetBuffers compares and stores surfaces.
        CameraBackBufferSurfaces(color, depth);
    }
    RenderTexture* textures[1] = {texture};
    SetTargetBuffers(texture, 1, &color, depth, textures);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int32_t count, RenderSurfaceBase* const* colors,
                              RenderSurfaceBase* depth, RenderTexture* const* textures)
{
    // Checked before anything changes, so a bad count leaves the current target in place.
    if (count < 1 || count > kCameraMaxColorTargets)
    {
        WriteLogEntry(FormatString("Camera target buffers take 1 to %d colour buffers, not %d.", kCameraMaxColorTargets,
                                   count)
                          .c_str(),
                      0, __FILE__, __LINE__, kLogModeError, GetInstanceID(), 0);
        return;
    }
    const InstanceID textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        bool unchanged = count == targetColorCount && depth == targetDepth;
        for (int32_t i = 0; i < count && unchanged; ++i)
            unchanged = colors[i] == targetColors[i];
        // The same texture is taken as no change. With no texture before or after, the surfaces
        // decide, since explicitly set buffers carry no texture ID here.
        if (texture != nullptr || unchanged)
            return;
    }
    // Both states have to be read before the members below are overwritten.
    const bool wasOnscreen = !RendersToTexture();
    CameraRegistry* registry = GetCameraRegistryPtr();
    const bool wasCurrent = registry != nullptr && registry->GetCurrentCameraID() == GetInstanceID();

    m_TargetTexture = PPtr<RenderTexture>(textureID);
    for (int32_t i = 0; i < kCameraMaxColorTargets; ++i)
    {
        // Slots past count are cleared, so buffers from an earlier, larger set do not linger.
        targetColors[i] = i < count ? colors[i] : nullptr;
        targetTextures[i] = i < count && textures[i] != nullptr ? textures[i]->GetInstanceID() : 0;
    }
    targetColorCount = count;
    targetDepth = depth;

    // Must follow the new target, as GetPixelRect takes its size from it.
    if (aspectImplicit)
        ResetAspect();
    if (IsInManagers() && registry != nullptr)
    {
        registry->RemoveCamera(*this);
        registry->AddCamera(*this);
        // A camera that was current and renders to a texture both before and after the change is
        // made current again once it has been re-registered.
        if (wasCurrent && !wasOnscreen && RendersToTexture())
            registry->SetCurrentCameraID(GetInstanceID());
    }
}

int32_t Camera::GetRenderingPath() const
{
    int32_t path = m_RenderingPath;
    if (path == kCameraRenderingPathUsePlayerSettings)
    {
        const PlayerSettings* settings = FindPlayerSettings();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : kCameraRenderingPathForward;
    }
    // The fallback applies to the project-wide choice as well, so the result is a path the device
    // can run, which may differ from the stored one.
    return FallBackRenderingPath(path, GetOrthographic());
}

int32_t FallBackRenderingPath(int32_t path, bool orthographic)
{
    // The two steps cascade: deferred lighting on an orthographic camera becomes forward, and
    // below shader level 20 that becomes vertex lit.
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Deferred lighting needs the device's support, a perspective view and render textures to light into.
    if (path == kCameraRenderingPathDeferredLighting)
        path = caps.fullFeatureSet && !orthographic && RenderTexture::IsSupported() ? kCameraRenderingPathDeferredLighting
                                                                                     : kCameraRenderingPathForward;
    // Per-pixel lighting needs shader level 20.
    if (path == kCameraRenderingPathForward && caps.shaderLevel < 20)
        path = kCameraRenderingPathVertexLit;
    return path;
}

// Only writes warnings and leaves m_HDR as it is; ShouldUseHDR makes the actual decision for each
// render.
void Camera::CheckHDRSupport()
{
    const QualitySettings* quality = FindQualitySettings();
    if (quality != nullptr && quality->GetCurrent().antiAliasing > 0 &&
        GetRenderingPath() == kCameraRenderingPathForward)
        WriteLogEntry("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will "
                      "render without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.",
                      0, __FILE__, __LINE__, kLogModeScriptWarning, GetInstanceID(), 0);
    if (IsGfxDevicePresent())
    {
        const int32_t format = GetMainGfxDevice().GetDefaultHDRRenderTextureFormat();
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (format < 0 || format >= kRenderTextureFormatCount || !caps.renderTextureFormatSupported[format])
            WriteLogEntry("HDR RenderTexture format is not supported on this platform. This camera will render "
                          "without HDR buffers.",
                          0, __FILE__, __LINE__, kLogModeScriptWarning, GetInstanceID(), 0);
    }
}

void Camera::SetLayerCullDistances(const float distances[kCameraLayerCount])
{
    std::copy(distances, distances + kCameraLayerCount, layerCullDistances);
}

void Camera::UpdateVelocity(float deltaTime)
{
    const Vector3f position = GetPosition();
    // Moving 2 units in 0.5 seconds gives a speed of 4. With no time elapsed the velocity is 0
    // instead of a division by zero, while lastPosition still advances.
    velocity = deltaTime > 0.0f ? (position - lastPosition) * (1.0f / deltaTime) : Vector3f(0.0f, 0.0f, 0.0f);
    lastPosition = position;
}

namespace
{
int32_t QualityAntiAliasing()
{
    const QualitySettings* quality = FindQualitySettings();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}
} // namespace

bool Camera::ShouldUseHDR() const
{
    if (!m_HDR || !IsGfxDevicePresent())
        return false;
    const int32_t format = GetMainGfxDevice().GetDefaultHDRRenderTextureFormat();
    // The range test comes first because format is used as the index into the support table.
    if (format < 0 || format >= kRenderTextureFormatCount || !GetGraphicsCaps().renderTextureFormatSupported[format])
        return false;
    // Forward rendering cannot combine HDR with antialiasing, so there antialiasing wins; deferred
    // lighting keeps HDR either way.
    return QualityAntiAliasing() == 0 || GetRenderingPath() == kCameraRenderingPathDeferredLighting;
}

bool Camera::UsesIntermediateTexture()
{
    if (GetRenderingPath() == kCameraRenderingPathDeferredLighting)
        return true;
    if (GetGraphicsCaps().hasMultisampleRenderToTexture && QualityAntiAliasing() > 1)
        return false;
    // Asking for the filters creates the render loop if there is none yet, which is why this
    // method is not const.
    return !GetRenderLoop().GetImageFilters().GetAfterOpaqueFilters().empty();
}

int32_t Camera::GetIntermediateAntiAliasing() const
{
    RenderTexture* target = GetTargetTexture();
    // Takes the sample count of the target texture, so that the intermediate matches it. A camera
    // without a loaded target, or one using deferred lighting, gets 1.
    if (target != nullptr && GetGraphicsCaps().hasMultisampleRenderToTexture &&
        GetRenderingPath() != kCameraRenderingPathDeferredLighting)
        return target->GetAntiAliasing();
    return 1;
}

bool Camera::GrabsBackBufferForImageFilters(bool usesIntermediate) const
{
    // Grabbing is only for cameras that draw straight to the back buffer, so an intermediate, a
    // target texture or a missing device rules it out.
    if (usesIntermediate || GetTargetTexture() != nullptr || !IsGfxDevicePresent())
        return false;
    GfxDevice& device = GetMainGfxDevice();
    // Explicitly set buffers rule it out too, unless the first one is the device's back buffer or
    // is marked as one.
    if (targetTextures[0] != 0 ||
        (targetColors[0] != nullptr && targetColors[0] != device.GetBackBufferColorSurface() &&
         targetColors[0]->backBuffer == 0))
        return false;
    if (GetGraphicsCaps().hasMultisampleRenderToTexture && QualityAntiAliasing() >= 2)
        return true;
    // A camera that clears neither to skybox nor to solid colour builds on what is already in the
    // back buffer, so the filters have to read it from there.
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    GetRenderLoop().GetImageFilters().Add(filter);
}

void Camera::RemoveImageFilter(InstanceID object, ImageFilterFunction function)
{
    // Tests the pointer instead of calling GetRenderLoop, so removing a filter does not create a
    // loop.
    if (renderLoop != nullptr)
        renderLoop->GetImageFilters().Remove(object, function);
}

void Camera::SetupRender(uint32_t flags)
{
    // Decided once here and kept for the render, as the filters' textures are prepared with this
    // choice.
    usingHDRNow = ShouldUseHDR();
    const bool usesIntermediate = UsesIntermediateTexture();
    const int32_t antiAliasing = GetIntermediateAntiAliasing();
    ImageFilters& filters = GetRenderLoop().GetImageFilters();
    // Has to come before the target is chosen, since the filters' textures are picked from below.
    if ((flags & kCameraRenderPrepareImageFilters) != 0)
        filters.Prepare(usesIntermediate, usingHDRNow, antiAliasing);

    RenderTexture* chosen = nullptr;
    if (!GrabsBackBufferForImageFilters(usesIntermediate))
    {
        if ((flags & kCameraRenderIntoFilterResult) != 0)
        {
            // A later phase draws into what the filters have produced so far, not into the first
            // intermediate.
            chosen = filters.GetCurrentResult();
        }
        else
        {
            chosen = filters.GetFirstIntermediate();
            // A camera that keeps what is in its target starts its intermediate from that content.
            RenderTexture* target = GetTargetTexture();
            if (chosen != nullptr && target != nullptr &&
                (m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearNothing))
                BlitCopy(target, chosen);
        }
    }
    // With no filter texture chosen, the camera's own target is used; 0 stands for no render
    // texture.
    currentTarget = chosen != nullptr ? chosen->GetInstanceID() : m_TargetTexture.GetInstanceID();

    if ((flags & kCameraRenderSetupViewport) != 0)
    {
        // Target displays other than 0 have no platform display here.
        if (RenderTexture* current = RenderTexture::FindByID(currentTarget))
            currentTarget = current->EnsureCreated() != nullptr ? currentTarget : 0;
        SetActiveTarget();
    }
    // Comes after the target is bound, because the viewport depends on which target is active.
    SetupRenderForCurrentTarget();
}

void Camera::SetActiveTarget()
{
    if (RenderTexture* current = RenderTexture::FindByID(currentTarget))
    {
        RenderSurfaceBase* color = current->GetColorSurface();
        RenderSurfaceBase* depth = current->GetDepthSurface();
        // The filters' result after the opaque queues has no depth of its own: the later queues test against the
        // scene's depth in the first intermediate.
        RenderTexture* first = renderLoop != nullptr ? renderLoop->GetImageFilters().GetFirstIntermediate() : nullptr;
        // The depth surface is borrowed only when both textures have the same size and the first
        // one can be created; otherwise the result keeps its own.
        if (current->GetDepthFormat() == kRTDepthNone && first != nullptr && first != current && first->GetWidth() == current->GetWidth() &&
            first->GetHeight() == current->GetHeight() && first->EnsureCreated() != nullptr)
            depth = first->GetDepthSurface();
        RenderTexture* textures[1] = {current};
        RenderTexture::SetActiveTargets(1, &color, depth, textures, 0,
                                        current->GetDimension() == 4 ? cubeFace : -1, kRTActiveKeepViewport);
        return;
    }
    if (targetTextures[0] != 0)
    {
        RenderTexture* textures[kCameraMaxColorTargets] = {};
        for (int32_t i = 0; i < targetColorCount; ++i)
            textures[i] = RenderTexture::FindByID(targetTextures[i]);
        // Records the first explicit buffer as the current target, so that GetRenderRectangle
        // sizes the viewport from it.
        currentTarget = targetTextures[0];
        RenderTexture::SetActiveTargets(targetColorCount, targetColors, targetDepth, textures, 0, -1,
                                        kRTActiveKeepViewport);
        return;
    }
    // Reached when there is neither a texture nor an explicit buffer with one: the back buffer is
    // bound. All three branches leave the viewport to SetupRenderForCurrentTarget.
    RenderTexture::SetActive(nullptr, 0, -1, kRTActiveKeepViewport);
}

void Camera::SetupRenderForCurrentTarget()
{
    GfxDevice& device = GetMainGfxDevice();
    CameraRegistry* registry = GetCameraRegistryPtr();
    const GfxRectInt pixels = RoundRectToPixelRect(GetPixelRect(false));
    if (registry != nullptr)
        registry->SetCurrentViewport(pixels);
    // The back buffer takes the registry's viewport; a render texture its own render rectangle.
    GfxRectInt viewport = device.GetActiveRenderTextureID(0) == 0 ? pixels : RoundRectToPixelRect(GetRenderRectangle());
    // The registry has already received the unflipped rectangle; only the copy for the device is
    // turned to its Y direction.
    FlipRectToDeviceY(device, CameraScreenHeight(), viewport);
    device.SetViewport(viewport);
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    // Must come last: it reads the device's projection flip and updates the frustum planes, so the
    // target and both matrices have to be set by then.
    SetCameraShaderProperties();
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 1e-5f || v.height <= 1e-5f)
        return false;
    // Rejects a rectangle that lies wholly outside the target, such as x 1.0 or x -0.5 with width
    // 0.5; a partial overlap is enough to render.
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    // The clip setters store their values unclamped, so the order of the planes is tested again
    // here.
    if (m_FarClip <= m_NearClip)
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    // A perspective camera also needs a positive near plane and a field of view that is not
    // practically 0; a negative orthographic size is accepted above, as only its magnitude counts.
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

namespace
{
// Built-in indices of the camera's shader values, looked up once.
struct CameraShaderParams
{
    int32_t cameraPosition = -1, projection = -1, screen = -1, zBuffer = -1, colorSpaceGrey = -1;
    int32_t worldToCamera = -1, cameraToWorld = -1;
    CameraShaderParams()
    {
        FindBuiltinVectorParam("_WorldSpaceCameraPos", cameraPosition);
        FindBuiltinVectorParam("_ProjectionParams", projection);
        FindBuiltinVectorParam("_ScreenParams", screen);
        FindBuiltinVectorParam("_ZBufferParams", zBuffer);
        FindBuiltinVectorParam("tavix_ColorSpaceGrey", colorSpaceGrey);
        FindBuiltinMatrixParam("_WorldToCamera", worldToCamera);
        FindBuiltinMatrixParam("_CameraToWorld", cameraToWorld);
    }
};
} // namespace

void Camera::SetCameraShaderProperties()
{
    // A function-local static, so the names are looked up on the first call only and the indices
    // are reused for all cameras.
    static const CameraShaderParams params;
    GfxDevice& device = GetMainGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();

    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToCameraRigid;
    cameraToWorld.SetIdentity();
    worldToCameraRigid.SetIdentity();
    if (transform != nullptr)
    {
        // These are the transform's own matrices, without the Z flip that GetWorldToCameraMatrix
        // adds, so forward is positive Z for shaders that read them.
        cameraToWorld = transform->GetWorldRigidMatrix();
        worldToCameraRigid = transform->GetWorldRigidMatrixInverse();
    }
    const Vector3f position = GetPosition();
    values.SetVector(params.cameraPosition, position.x, position.y, position.z, 0.0f);
    std::copy(worldToCameraRigid.m_Data, worldToCameraRigid.m_Data + 16, values.Matrix(params.worldToCamera));
    std::copy(cameraToWorld.m_Data, cameraToWorld.m_Data + 16, values.Matrix(params.cameraToWorld));
    if (Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties())
    {
        Matrix4x4f mirror;
        mirror.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        Matrix4x4f reflection;
        // Multiplying by the mirror on the right negates the camera's own Y axis, not the world's.
        MultiplyMatrix4x4(cameraToWorld, mirror, reflection);
        // Interned per render: names are forgotten when the shader run-time is cleaned up.
        globals->SetArray(FastPropertyName("_Reflection"), 16, reflection.m_Data);
    }
    UpdateDeviceFrustumPlanes(device);

    const float nearClip = GetProjectionNear();
    const float farClip = GetProjectionFar();
    values.SetVector(params.projection, device.IsProjectionFlipped() ? -1.0f : 1.0f, nearClip, farClip,
                     1.0f / farClip);
    const Rectf pixels = GetPixelRect(true);
    // The last two values carry the size of a pixel as an offset from 1: a width of 800 gives
    // 1.00125, so subtracting 1 yields 1 / 800.
    values.SetVector(params.screen, pixels.width, pixels.height, 1.0f + 1.0f / pixels.width,
                     1.0f + 1.0f / pixels.height);
    const float farOverNear = farClip / nearClip;
    // Factors for turning depth into distance. With near 0.5 and far 100 the ratio is 200 and the
    // vector is (-199, 200, -1.99, 2): 1 / (x * d + y) gives 1 / 200 of the far distance at depth
    // 0 and all of it at depth 1.
    values.SetVector(params.zBuffer, 1.0f - farOverNear, farOverNear, (1.0f - farOverNear) / farClip,
                     farOverNear / farClip);
    // Shaders that compare against mid grey need it in the space they blend in.
    const float grey = CurrentColorSpace() == kLinearColorSpace ? std::pow((0.5f + 0.055f) / 1.055f, 2.4f) : 0.5f;
    values.SetVector(params.colorSpaceGrey, grey, grey, grey, 0.5f);
}

uint32_t Camera::ClearMaskForFlags(uint32_t clearFlags)
{
    switch (clearFlags)
    {
    case kCameraClearDepthOnly:
        return kGfxClearDepth | kGfxClearStencil;
    case kCameraClearNothing:
        return 0;
    default:
        // Skybox and solid colour, and any stored value that is neither: a camera that clears nothing would
        // show what the frame before left behind.
        return kGfxClearAll;
    }
}

Rectf Camera::GetRenderRectangle() const
{
    // A target other than the camera's own, such as a filter intermediate, is covered in full,
    // whatever the normalized viewport says. A camera drawing to its own target uses its pixel
    // rectangle.
    if (currentTarget != 0 && currentTarget != m_TargetTexture.GetInstanceID())
    {
        Object* object = FindLoadedObject(currentTarget);
        if (object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::RenderTexture))
        {
            const RenderTexture* texture = static_cast<const RenderTexture*>(object);
            return Rectf(0.0f, 0.0f, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
        }
    }
    return GetPixelRect(false);
}

void Camera::Clear(bool colorOnly)
{
    uint32_t mask = ClearMaskForFlags(m_ClearFlags);
    // For a depth-only camera this leaves nothing, and the method returns without touching the
    // device.
    if (colorOnly)
        mask &= kGfxClearColor;
    if (mask == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    // The background colour is stored in gamma space, so it is converted when rendering is linear.
    // Alpha is not a colour and stays as it is.
    if (CurrentColorSpace() == kLinearColorSpace)
    {
        color.r = GammaToLinear(color.r);
        color.g = GammaToLinear(color.g);
        color.b = GammaToLinear(color.b);
    }
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    // Only the camera's own rectangle: a split-screen or overlay camera keeps what the cameras before it drew.
    GfxDevice& device = GetMainGfxDevice();
    GfxRectInt scissor = RoundRectToPixelRect(GetRenderRectangle());
    // The scissor gets the same Y flip as the viewport, so both cover the same pixels.
    FlipRectToDeviceY(device, CameraScreenHeight(), scissor);
    device.SetScissorRect(scissor);
    ClearViewport(mask, rgba, 1.0f, 0);
    // Switched off again, so that the clear's rectangle does not cut off later drawing.
    device.DisableScissor();
}

Camera* FindCamera(InstanceID instanceID)
{
    // Resolves an ID on each call instead of holding a pointer: null comes back when the object is
    // not loaded or is not a camera, so callers have to test the result.
    Object* object = FindLoadedObject(instanceID);
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Camera) ? static_cast<Camera*>(object)
                                                                                       : nullptr;
}
