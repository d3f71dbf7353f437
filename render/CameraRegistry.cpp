// CameraRegistry: cameras in depth order, rendered once a frame, with the changes made while rendering kept for
// the end of the render.
#include "render/CameraRegistry.h"

#include <algorithm>

#include "core/RequiredHook.h"
#include "object/IntrusiveList.h"
#include "render/Camera.h"
#include "render/CameraFacingStrip.h"
#include "render/Culling.h"
#include "scripting/MonoBehaviour.h"

namespace
{
// Set by CreateCameraRegistry and null again after DestroyCameraRegistry, which is why the strip
// callback below tests it first.
CameraRegistry* gCameraRegistry = nullptr;

// Drops all copies of the ID and keeps the order of the rest; an ID that is not in the list
// changes nothing, so callers need not look first.
void CameraRegistryErase(std::vector<InstanceID>& list, InstanceID id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// The camera the line and trail bands face: the one being rendered.
bool CameraRegistryStripCamera(Matrix4x4f& outWorldToCamera, Matrix4x4f& outCameraToWorld)
{
    // Resolved afresh on each query, so a camera destroyed since it became current answers false
    // and leaves both matrices unwritten.
    Camera* camera = gCameraRegistry != nullptr ? gCameraRegistry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    outWorldToCamera = camera->GetWorldToCameraMatrix();
    outCameraToWorld = camera->GetCameraToWorldMatrix();
    return true;
}

void CameraRegistryRunOnRenderObject(Behaviour& behaviour)
{
    // The cast is unchecked: a node linked into this list must belong to a MonoBehaviour.
    static_cast<MonoBehaviour&>(behaviour).RunOnRenderObject();
}
} // namespace

CameraRegistry::CameraRegistry() : renderObjectCall(&CameraRegistryRunOnRenderObject)
{
    InitListHead(renderObjectBehaviours);
}

CameraRegistry::~CameraRegistry()
{
    // Behaviours may outlive the registry; nodes left linked would keep pointing at a list head
    // that is gone.
    DetachAllListNodes(renderObjectBehaviours);
}

// Stops at the first camera with a strictly greater depth, so equal depths keep the order they
// came in: a camera of depth 1 put into 0, 1, 1, 2 lands just before the 2. IDs without a live
// camera are stepped over.
void CameraRegistry::InsertByDepth(std::vector<InstanceID>& list, Camera& camera)
{
    const float depth = camera.GetDepth();
    auto position = list.begin();
    for (; position != list.end(); ++position)
    {
        const Camera* other = FindCamera(*position);
        if (other != nullptr && other->GetDepth() > depth)
            break;
    }
    list.insert(position, camera.GetInstanceID());
}

void CameraRegistry::AddCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    if (rendering)
    {
        // The latest request wins: adding cancels a waiting removal, as RemoveCamera cancels a
        // waiting addition, so an ID does not wait in both lists.
        CameraRegistryErase(pendingRemovals, id);
        pendingAdditions.push_back(id);
        return;
    }
    // Taken out of all lists first, a camera that is added again moves instead of being doubled,
    // for example from the on-screen to the off-screen list once it has a target texture.
    CameraRegistryErase(pendingAdditions, id);
    CameraRegistryErase(pendingRemovals, id);
    CameraRegistryErase(onscreenCameras, id);
    CameraRegistryErase(offscreenCameras, id);
    InsertByDepth(camera.GetTargetTextureID() != 0 ? offscreenCameras : onscreenCameras, camera);
}

void CameraRegistry::RemoveCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    CameraRegistryErase(pendingAdditions, id);
    CameraRegistryErase(pendingRemovals, id);
    if (rendering)
    {
        // The render loops walk these lists by index; erasing now would shift the next camera into
        // a visited slot and skip it.
        pendingRemovals.push_back(id);
    }
    else
    {
        CameraRegistryErase(onscreenCameras, id);
        CameraRegistryErase(offscreenCameras, id);
    }
    if (currentCamera == id)
        currentCamera = onscreenCameras.empty() ? 0 : onscreenCameras.front();
}

// Runs after the loops have cleared the rendering flag; with the flag still set, RemoveCamera and
// AddCamera would just queue the changes again.
void CameraRegistry::ApplyPendingChanges()
{
    // Each call may change the lists, so the pending lists are taken first.
    std::vector<InstanceID> removals;
    removals.swap(pendingRemovals);
    for (InstanceID id : removals)
        if (Camera* camera = FindCamera(id))
            RemoveCamera(*camera);
        else
        {
            // The camera is already destroyed, so its ID alone is cleaned out of the lists.
            CameraRegistryErase(onscreenCameras, id);
            CameraRegistryErase(offscreenCameras, id);
        }
    std::vector<InstanceID> additions;
    additions.swap(pendingAdditions);
    for (InstanceID id : additions)
        if (Camera* camera = FindCamera(id))
            AddCamera(*camera);
}

bool CameraRegistry::RenderSteps()
{
    if (renderSteps != nullptr)
        return true;
    if (!reportedNoSteps)
    {
        reportedNoSteps = true;
        ReportUnsetRequiredHook("camera registry: render steps");
    }
    return false;
}

void CameraRegistry::RenderOffscreenCameras()
{
    if (offscreenCameras.empty())
        return;
    if (!RenderSteps())
        return;
    rendering = true;
    const GfxRectInt savedViewport = currentViewport;
    // Cameras added meanwhile wait in the pending list, so the list is walked by index and stays as it is.
    for (size_t i = 0; i < offscreenCameras.size(); ++i)
    {
        const InstanceID id = offscreenCameras[i];
        Camera* camera = FindCamera(id);
        currentCamera = camera != nullptr ? id : 0;
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        CullResults results;
        renderSteps->Cull(*camera, results);
        // Culling may have disabled or destroyed it.
        camera = FindCamera(id);
        if (camera != nullptr && camera->GetEnabled())
            renderSteps->Render(*camera, results, kCameraRenderSetupViewport);
    }
    // The renders above may change the viewport; the one from before the loop is put back for what
    // draws next.
    currentViewport = savedViewport;
    rendering = false;
    ApplyPendingChanges();
}

void CameraRegistry::RenderOnscreenCameras()
{
    if (!RenderSteps())
        return;
    rendering = true;
    for (size_t i = 0; i < onscreenCameras.size(); ++i)
    {
        const InstanceID id = onscreenCameras[i];
        // Paired with AfterOnscreenCamera on each path through the loop, even for a camera that is
        // gone or disabled.
        renderSteps->BeforeOnscreenCamera();
        Camera* camera = FindCamera(id);
        if (camera == nullptr)
        {
            currentCamera = 0;
            renderSteps->AfterOnscreenCamera();
            continue;
        }
        currentCamera = id;
        if (camera->GetEnabled())
        {
            CullResults results;
            renderSteps->Cull(*camera, results);
            camera = FindCamera(id);
            if (camera != nullptr && camera->GetEnabled())
                renderSteps->Render(*camera, results, kCameraRenderSetupViewport);
        }
        renderSteps->AfterOnscreenCamera();
    }
    rendering = false;
    ApplyPendingChanges();
}

void CameraRegistry::SetWindowRect(const Rectf& rect)
{
    windowRect = rect;
    // A camera's aspect change sends nothing out, so the list holds still.
    for (InstanceID id : onscreenCameras)
        if (Camera* camera = FindCamera(id))
            camera->WindowSizeChanged();
}

Camera* CameraRegistry::GetCurrentCamera() const
{
    return FindCamera(currentCamera);
}

std::vector<InstanceID> CameraRegistry::GetAllCameras() const
{
    std::vector<InstanceID> all(onscreenCameras);
    all.insert(all.end(), offscreenCameras.begin(), offscreenCameras.end());
    return all;
}

void CameraRegistry::AddCustomRenderer(CameraCustomRenderer* renderer, int32_t renderQueue)
{
    // A multimap inserts after the entries of an equal key.
    customRenderers.emplace(renderQueue, renderer);
}

void CameraRegistry::RemoveCustomRenderer(CameraCustomRenderer* renderer)
{
    // One object may be entered under several queues, so the whole map is scanned; erase returns
    // the next entry, which keeps the walk valid.
    for (auto entry = customRenderers.begin(); entry != customRenderers.end();)
        entry = entry->second == renderer ? customRenderers.erase(entry) : std::next(entry);
}

void CameraRegistry::InvokeOnRenderObject()
{
    // The behaviours wait on a local list and go back one by one before their call: whatever a call unlinks,
    // both lists stay whole, and a behaviour unlinked before its turn is not called.
    BehaviourListNode waiting;
    InitListHead(waiting);
    MoveListNodes(renderObjectBehaviours, waiting);
    // A behaviour linked during a call joins the registry's list, not the waiting one, so it is
    // first called at the next invocation.
    while (waiting.next != &waiting)
    {
        BehaviourListNode& node = *waiting.next;
        UnlinkListNode(node);
        AppendListNode(renderObjectBehaviours, node);
        renderObjectCall(*node.owner);
    }
}

CameraRegistry& GetCameraRegistry()
{
    return *gCameraRegistry;
}

CameraRegistry* GetCameraRegistryPtr()
{
    return gCameraRegistry;
}

void CreateCameraRegistry()
{
    gCameraRegistry = new CameraRegistry();
    // The heads are read, changed and written back, so the other lists' heads stay as they are.
    MonoBehaviourListHeads heads = GetMonoBehaviourListHeads();
    heads.renderObjectBehaviours = &gCameraRegistry->GetRenderObjectBehaviours();
    SetMonoBehaviourListHeads(heads);
    SetStripCameraQuery(&CameraRegistryStripCamera);
}

void DestroyCameraRegistry()
{
    if (GetStripCameraQuery() == &CameraRegistryStripCamera)
        SetStripCameraQuery(nullptr);
    MonoBehaviourListHeads heads = GetMonoBehaviourListHeads();
    // Cleared before the delete, so that no behaviour links into the freed list.
    heads.renderObjectBehaviours = nullptr;
    SetMonoBehaviourListHeads(heads);
    delete gCameraRegistry;
    gCameraRegistry = nullptr;
}
