// CameraRegistry: the cameras that take part in rendering, in depth order, and the state of the camera being
// rendered: the current camera, the window rectangle and the last viewport.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/Rect.h"
#include "gfx/GfxDevice.h"
#include "object/Behaviour.h"
#include "serialize/InstanceID.h"

class Camera;
struct CullResults;

// Render flag of Camera rendering: set the viewport up from the camera's pixel rectangle.
constexpr uint32_t kCameraRenderSetupViewport = 2;
// Render even when the camera is disabled (an explicit render of one camera); the GUI layer follows this flag.
constexpr uint32_t kCameraRenderStandalone = 1;
// Prepare the image filters' intermediates (every camera render adds it).
constexpr uint32_t kCameraRenderPrepareImageFilters = 4;
// Render into the image filters' current result (the later queues, after the opaque filters ran).
constexpr uint32_t kCameraRenderIntoFilterResult = 0x10;
// No "OnPreRender"/"OnPostRender" and no GUI layer.
constexpr uint32_t kCameraRenderNoCallbacks = 0x20;

// What rendering one camera does, step by step. The camera render sequence installs it; tests stage doubles.
// The registry owns one CullResults per camera render: made fresh before the cull, passed to the render and gone
// after it, so nothing of one camera's cull outlives its render.
class CameraRenderSteps
{
public:
    virtual ~CameraRenderSteps() = default;
    virtual void Cull(Camera& camera, CullResults& results) = 0;
    virtual void Render(Camera& camera, CullResults& results, uint32_t renderFlags) = 0;
    // Both eyes of a camera drawing to a stereo screen.
    virtual void RenderStereo(Camera& camera, uint32_t renderFlags) = 0;
    // Around each on-screen camera: the culling scene's static occlusion rebuild and its deferred removals.
    virtual void BeforeOnscreenCamera() {}
    virtual void AfterOnscreenCamera() {}
};

// An object drawn by the render loops when they reach its render queue (halos, projectors).
class CameraCustomRenderer
{
public:
    virtual ~CameraCustomRenderer() = default;
    virtual void RenderCustom(int32_t renderQueue) = 0;
};

class CameraRegistry
{
public:
    CameraRegistry();
    ~CameraRegistry();
    CameraRegistry(const CameraRegistry&) = delete;
    CameraRegistry& operator=(const CameraRegistry&) = delete;

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void ApplyPendingChanges();

    // The cameras with a target texture; the frame's render step calls it before RenderOnscreenCameras.
    void RenderOffscreenCameras();
    void RenderOnscreenCameras();

    // The drawable rectangle; every on-screen camera with an implicit aspect recomputes it.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return windowRect; }
    const GfxRectInt& GetCurrentViewport() const { return currentViewport; }
    void SetCurrentViewport(const GfxRectInt& viewport) { currentViewport = viewport; }

    // Null when there is no current camera or it is gone.
    Camera* GetCurrentCamera() const;
    InstanceID GetCurrentCameraID() const { return currentCamera; }
    void SetCurrentCameraID(InstanceID camera) { currentCamera = camera; }

    // Unset steps render nothing and say so once.
    void SetRenderSteps(CameraRenderSteps* steps) { renderSteps = steps; }
    CameraRenderSteps* GetRenderSteps() const { return renderSteps; }
    bool IsRendering() const { return rendering; }

    const std::vector<InstanceID>& GetOnscreenCameras() const { return onscreenCameras; }
    const std::vector<InstanceID>& GetOffscreenCameras() const { return offscreenCameras; }
    // On-screen cameras in order, then the texture cameras in order.
    std::vector<InstanceID> GetAllCameras() const;

    // Entries of equal queue keep the order they were added in; removal drops every entry of the object.
    void AddCustomRenderer(CameraCustomRenderer* renderer, int32_t renderQueue);
    void RemoveCustomRenderer(CameraCustomRenderer* renderer);
    const std::multimap<int32_t, CameraCustomRenderer*>& GetCustomRenderers() const { return customRenderers; }

    // The script behaviours that want "OnRenderObject"; the script component links and unlinks them.
    BehaviourListNode& GetRenderObjectBehaviours() { return renderObjectBehaviours; }
    // Calls each linked behaviour once; a behaviour may unlink itself or another one during its call.
    void InvokeOnRenderObject();
    // How a behaviour's "OnRenderObject" is called; by default through the script component.
    using RenderObjectCall = void (*)(Behaviour& behaviour);
    void SetRenderObjectCall(RenderObjectCall call) { renderObjectCall = call; }

private:
    bool RenderSteps();
    void InsertByDepth(std::vector<InstanceID>& list, Camera& camera);

    InstanceID currentCamera = 0;
    std::vector<InstanceID> onscreenCameras;   // ascending "m_Depth"
    std::vector<InstanceID> offscreenCameras;  // cameras with a target texture, ascending "m_Depth"
    std::vector<InstanceID> pendingAdditions;
    std::vector<InstanceID> pendingRemovals;
    bool rendering = false;
    Rectf windowRect{0.0f, 0.0f, 128.0f, 128.0f};
    GfxRectInt currentViewport{0, 0, 128, 128};
    std::multimap<int32_t, CameraCustomRenderer*> customRenderers;
    BehaviourListNode renderObjectBehaviours;
    RenderObjectCall renderObjectCall = nullptr;
    CameraRenderSteps* renderSteps = nullptr;
    bool reportedNoSteps = false;
};

// The registry lives from engine initialisation to shutdown (the graphics settings class creates and destroys
// it). GetCameraRegistry must not be called outside that time; GetCameraRegistryPtr answers null there.
CameraRegistry& GetCameraRegistry();
CameraRegistry* GetCameraRegistryPtr();
void CreateCameraRegistry();
void DestroyCameraRegistry();
