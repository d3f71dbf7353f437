// Camera: the component that looks at the scene: its matrices, its viewport inside its target, clear settings,
// target texture or buffers, and the conversions between world, screen and viewport points.
#pragma once

#include <cstdint>
#include <string>

#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/Rect.h"
#include "core/Vector3.h"
#include "object/Behaviour.h"
#include "object/PPtr.h"
#include "render/BitField.h"
#include "render/ImageFilters.h"
#include "serialize/SerializeObject.h"

struct CullResults;
struct RenderSurfaceBase;
class RenderTexture;
class Shader;
struct Ray;

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

enum CameraRenderingPath : int32_t
{
    kCameraRenderingPathUsePlayerSettings = -1,
    kCameraRenderingPathVertexLit = 0,
    kCameraRenderingPathForward = 1,
    kCameraRenderingPathDeferredLighting = 2,
};

constexpr int32_t kCameraMaxColorTargets = 4;
constexpr int32_t kCameraLayerCount = 32;

class RenderLoop;

class Camera : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::Camera;

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    void OnAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    // The stored defaults again, except the construction-only fields; aspect 1, matrices dirty.
    void Reset() override;
    int32_t GetClassID() const override { return ClassIDs::Camera; }
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    // [Properties]
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearClip);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farClip);
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float degrees);
    float GetDepth() const { return m_Depth; }
    // Moves the camera to its place among cameras of the new depth.
    void SetDepth(float depth);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return eventMask; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    // The stored path as is (-1 means the player's setting).
    int32_t GetStoredRenderingPath() const { return m_RenderingPath; }
    void SetStoredRenderingPath(int32_t path) { m_RenderingPath = path; }

    float GetAspect() const { return aspect; }
    void SetAspect(float newAspect);
    void ResetAspect();
    bool IsAspectImplicit() const { return aspectImplicit; }
    // The registry calls it for every on-screen camera when the window changes.
    void WindowSizeChanged();

    // [Matrices] all column-major.
    const Matrix4x4f& GetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix();
    // The inverse of the world-to-clip matrix, inverted once each time that matrix is rebuilt; null while it has
    // no inverse.
    const Matrix4x4f* GetClipToWorldMatrix();
    // Explicit until ResetProjectionMatrix; one without oblique near-plane terms is also the culling projection.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    const Matrix4x4f& GetCullingProjectionMatrix() const { return cullingProjection; }
    bool IsProjectionImplicit() const { return projectionImplicit; }
    bool IsCullingProjectionImplicit() const { return cullingProjectionImplicit; }
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    bool IsWorldToCameraImplicit() const { return worldToCameraImplicit; }
    float GetProjectionNear();
    float GetProjectionFar();
    Matrix4x4f GetProjectionMatrixWithNear(float nearClip);
    Matrix4x4f GetProjectionMatrixWithRange(float nearClip, float farClip);
    Vector3f GetPosition() const;

    // [Pixel rectangle and conversions]
    // The viewport inside the target; with zeroOrigin the window's corner is not added.
    Rectf GetPixelRect(bool zeroOrigin = false) const;
    // The false ones fail: a point the projection cannot place gives (0, 0, 0).
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* outValid = nullptr);
    Vector3f ScreenToWorldPoint(const Vector3f& point, bool* outValid = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& point);
    Vector3f ViewportToWorldPoint(const Vector3f& point);
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(float x, float y);
    // x and y of a viewport point on the camera plane at depth z; (0, 0) when it cannot be placed.
    void ViewportToCameraPlanePoint(float x, float y, float z, float& outX, float& outY);
    float GetFarPlaneWorldWidth();

    // [Target]
    RenderTexture* GetTargetTexture() const;
    InstanceID GetTargetTextureID() const { return m_TargetTexture.GetInstanceID(); }
    // Null: the back buffer.
    void SetTargetTexture(RenderTexture* texture);
    // count must be 1..4; colors and textures hold count entries.
    void SetTargetBuffers(RenderTexture* texture, int32_t count, RenderSurfaceBase* const* colors,
                          RenderSurfaceBase* depth, RenderTexture* const* textures);
    int32_t GetTargetColorCount() const { return targetColorCount; }
    RenderSurfaceBase* GetTargetColorSurface(int32_t index) const { return targetColors[index]; }
    RenderSurfaceBase* GetTargetDepthSurface() const { return targetDepth; }
    InstanceID GetTargetBufferTextureID(int32_t index) const { return targetTextures[index]; }
    // Renders into a texture rather than the screen: a target texture or an explicit texture buffer set.
    bool RendersToTexture() const;

    int32_t GetRenderingPath() const;
    void CheckHDRSupport();

    // [Render state]
    // The render texture being drawn into during a render; 0 for the back buffer.
    InstanceID GetCurrentTargetTexture() const { return currentTarget; }
    void SetCurrentTargetTexture(InstanceID texture) { currentTarget = texture; }
    const float* GetLayerCullDistances() const { return layerCullDistances; }
    void SetLayerCullDistances(const float distances[kCameraLayerCount]);
    bool GetLayerCullSpherical() const { return layerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { layerCullSpherical = spherical; }
    int32_t GetTransparencySortMode() const { return transparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { transparencySortMode = mode; }
    int32_t GetDepthTextureMode() const { return depthTextureMode; }
    void SetDepthTextureMode(int32_t mode) { depthTextureMode = mode; }
    // The textures of the depth texture mode, drawn with the depth shaders before the lists; "SOFTPARTICLES_ON"
    // follows the quality level's soft particles.
    void UpdateDepthTextures(const CullResults& cull);
    // The depth textures back to the pool.
    void ReleaseTemporaryTextures();
    InstanceID GetDepthTextureID() const { return depthTexture; }
    InstanceID GetDepthNormalsTextureID() const { return depthNormalsTexture; }
    const Vector3f& GetVelocity() const { return velocity; }
    // The move since the last render over the frame's delta time.
    void UpdateVelocity(float deltaTime);

    // False for a viewport of no area or wholly outside its target, a far plane not beyond the near one, and a
    // degenerate projection (orthographic size or field of view of about zero, perspective near plane at or
    // behind the eye).
    bool IsValidToRender() const;
    // HDR for this render: asked for, the device's HDR render-texture format usable, and no multisampling (or the
    // deferred path).
    bool ShouldUseHDR() const;
    // Whether the camera renders into an intermediate texture rather than straight into its target.
    bool UsesIntermediateTexture();
    int32_t GetIntermediateAntiAliasing() const;
    // True when the camera draws straight to the screen and its filters read the screen afterwards.
    bool GrabsBackBufferForImageFilters(bool usesIntermediate) const;
    bool IsUsingHDRNow() const { return usingHDRNow; }
    // CameraRenderFlags: 2 activates the target and sets the viewport, 4 prepares the image filters, 0x10 renders
    // into the filters' current result. Then projection, view and the camera's shader values.
    void SetupRender(uint32_t flags);
    // After a pass that drew elsewhere (shadow maps): the current target active again, viewport and matrices.
    void SetupRenderForCurrentTarget();
    // Makes the current target (or the camera's explicit buffers, or the screen) the device's targets.
    void SetActiveTarget();
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(InstanceID object, ImageFilterFunction function);
    // The camera's built-in shader values: position, rigid matrices, reflection, projection, screen and depth
    // buffer parameters and the colour space's grey.
    void SetCameraShaderProperties();
    // The loop that draws this camera's lists, made on first use and kept with the camera.
    RenderLoop& GetRenderLoop();
    // Clears the camera's render rectangle (scissored, so the rest of the target keeps what was drawn) as its
    // clear flags ask, the colour in linear space when the project is; colorOnly keeps only the colour.
    void Clear(bool colorOnly = false);
    // The device clear mask of stored clear flags: 7 for skybox, solid colour and any unknown value, 6 for depth
    // only, 0 for nothing.
    static uint32_t ClearMaskForFlags(uint32_t clearFlags);
    // The whole of an intermediate target the camera draws into; else the camera's pixel rectangle.
    Rectf GetRenderRectangle() const;

    void MarkTransformChanged();

private:
    void SetDefaultsOfReset();
    void ReRegister();
    // Rendering path in range, perspective near plane at least 0.01, far plane at least 0.01 beyond the near.
    void ApplyClipConsistency();

    // Stored fields, in stored order.
    uint32_t m_ClearFlags = kCameraClearSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    BitField m_CullingMask;
    int32_t m_RenderingPath = kCameraRenderingPathUsePlayerSettings;
    PPtr<RenderTexture> m_TargetTexture;
    uint32_t m_TargetDisplay = 0;
    bool m_HDR = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;

    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f worldToClip;
    Matrix4x4f cullingProjection;
    bool worldToCameraDirty = true;
    bool projectionDirty = true;
    bool worldToClipDirty = true;
    // The inverses of worldToCamera and worldToClip, taken again only after those are rebuilt or set.
    Matrix4x4f cameraToWorldCache;
    Matrix4x4f clipToWorldCache;
    bool cameraToWorldDirty = true;
    bool clipToWorldDirty = true;
    bool clipToWorldInvertible = false;
    bool worldToCameraImplicit = true;
    bool projectionImplicit = true;
    bool cullingProjectionImplicit = true;
    bool aspectImplicit = true;
    float aspect = 1.0f;   // width / height

    // The explicit target: colour surfaces (count of them), depth surface, and the textures by instance ID.
    RenderSurfaceBase* targetColors[kCameraMaxColorTargets] = {};
    int32_t targetColorCount = 1;
    RenderSurfaceBase* targetDepth = nullptr;
    InstanceID targetTextures[kCameraMaxColorTargets] = {};

    InstanceID currentTarget = 0;
    RenderLoop* renderLoop = nullptr;   // owned; made at the first render
    bool usingHDRNow = false;           // decided by each render's set-up

public:
    // Guards against a camera culled or rendered again from inside its own cull or render.
    bool cullingNow = false;
    bool renderingNow = false;
    PPtr<Shader> replacementShader;
    std::string replacementTag;
    uint32_t eventMask = ~0u;
    int32_t transparencySortMode = 0;   // 0 by projection, 1 perspective, 2 orthographic
    int32_t depthTextureMode = 0;       // bit 0 depth, bit 1 depth-normals
    InstanceID depthTexture = 0;        // from the temporary pool during a render
    InstanceID depthNormalsTexture = 0;
    int32_t cubeFace = -1;
    float layerCullDistances[kCameraLayerCount] = {};   // 0: the far clip plane
    bool layerCullSpherical = false;
    Vector3f velocity;
    Vector3f lastPosition;
};

// The camera of the instance ID, or null when it is gone or no camera.
Camera* FindCamera(InstanceID instanceID);

// The depth texture mode a render of the path makes textures for: the deferred path makes no depth-normals here,
// and its own depth texture when the device's depth textures carry stencil.
int32_t DepthTextureModeForPath(int32_t mode, int32_t renderingPath, bool depthTexturesCarryStencil);
// A rendering path (0 vertex-lit, 1 forward, 2 deferred lighting) after the device's and the view's fallbacks.
int32_t FallBackRenderingPath(int32_t path, bool orthographic);
