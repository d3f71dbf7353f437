// GUILayer: the element registry's application, the drawing order, the hit test and the camera's GUI-layer step.
#include "text_gui/gui/GUILayer.h"

#include <algorithm>
#include <vector>

#include "core/LabelledAllocator.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "render/Camera.h"
#include "render/CameraHooks.h"
#include "render/CameraRegistry.h"
#include "serialize/Transfer.h"
#include "text_gui/gui/GUIElement.h"

namespace
{
// Layer 2 elements are drawn but never hit.
constexpr uint32_t kNotHitLayerBit = 1u << 2;

GUIElement* ResolveElement(InstanceID id)
{
    return PPtr<GUIElement>(id).Resolve();
}

// The range test must precede the shift, since shifting a 32-bit value by 32 or more is undefined.
// Layer 5 tests bit value 32.
bool InMask(GUIElement& element, uint32_t mask)
{
    GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->GetLayer() < 32 && (mask & (1u << gameObject->GetLayer())) != 0;
}

Camera* LayerCamera(GUILayer& layer)
{
    GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->FindComponentOfExactClass(ClassIDs::Camera))
                                 : nullptr;
}

// Keeps the ID instead of a pointer, because drawing one element may destroy another that is still
// waiting in the list.
struct ElementDepth
{
    float z;
    InstanceID id;
};
} // namespace

GUILayer::GUILayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    SetEnabledFromStorage(true);
}

void GUILayer::Render()
{
    // Has to run before the set is read, or elements with a pending change would be drawn from the
    // old registration.
    GUIElementRegistry::ApplyPendingChanges();
    const std::set<InstanceID>& registered = GUIElementRegistry::Elements();
    if (registered.empty())
        return;
    // A private snapshot: an element that changes the registry while drawing does not disturb the
    // loop below.
    std::vector<ElementDepth, LabelledAllocator<ElementDepth, kMemTempAlloc>> order;
    order.reserve(registered.size());
    for (InstanceID id : registered)
        if (GUIElement* element = ResolveElement(id))
            order.push_back(ElementDepth{element->GetDepth(), id});
    // Stable over ascending IDs: equal z keeps the hit test's order.
    std::stable_sort(order.begin(), order.end(),
                     [](const ElementDepth& a, const ElementDepth& b) { return a.z < b.z; });

    // Taken before the first draw, because this layer itself may be destroyed by one. The loop
    // works through the ID and no longer touches members.
    const InstanceID self = GetInstanceID();
    for (const ElementDepth& entry : order)
    {
        // An element's drawing may change the scene: the layer, its camera and the element are found anew.
        auto* layer = static_cast<GUILayer*>(FindLoadedObject(self));
        Camera* camera = layer != nullptr ? LayerCamera(*layer) : nullptr;
        // Losing the layer or its camera ends the whole pass, while a missing or masked-out
        // element below is merely skipped.
        if (camera == nullptr)
            return;
        const uint32_t mask = camera->GetCullingMask();
        const Rectf rect = camera->GetPixelRect();
        GUIElement* element = ResolveElement(entry.id);
        if (element != nullptr && InMask(*element, mask))
            element->Render(rect);
    }
}

// Reads the registry as it stands and draws nothing, so raw element pointers can be held through
// the loop.
GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = LayerCamera(*this);
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (camera == nullptr || registry == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera->GetNear()));
    // Written as a negated conjunction so that a NaN coordinate is rejected too. The upper edges
    // are exclusive: a viewport x of exactly 1 misses.
    if (!(v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f))
        return nullptr;
    const Rectf rect = camera->GetPixelRect();
    const Rectf& window = registry->GetWindowRect();
    const Vector2f p(v.x * window.width, v.y * window.height);
    // Clears bit 2 from a copy of the mask: a culling mask of 7 becomes 3, and Render still uses
    // the full one.
    const uint32_t mask = camera->GetCullingMask() & ~kNotHitLayerBit;
    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    for (InstanceID id : GUIElementRegistry::Elements())
    {
        GUIElement* element = ResolveElement(id);
        if (element == nullptr || !InMask(*element, mask) || !element->HitTest(p, rect))
            continue;
        const float z = element->GetDepth();
        // The strict comparison keeps the first element on a tie, and the set iterates in
        // ascending ID order. Testing best first lets a negative z win when nothing has been found
        // yet.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

// Does nothing for a camera without a game object, without a layer of the exact class, or with a
// disabled layer.
void GUILayer::RenderForCamera(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    auto* layer = gameObject != nullptr
                      ? static_cast<GUILayer*>(gameObject->FindComponentOfExactClass(ClassIDs::GUILayer))
                      : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->Render();
}

template <class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(GUILayer)

void GUILayer::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::GUILayer, sizeof(GUILayer), &ProduceObject<GUILayer>);
}

void GUILayer::InitializeClass()
{
    // The registry must exist before the camera step is installed, because that step ends in
    // Render, which reads the registry. CleanupClass undoes the two in reverse.
    GUIElementRegistry::Create();
    SetCameraGUILayerStep(&GUILayer::RenderForCamera);
}

void GUILayer::CleanupClass()
{
    SetCameraGUILayerStep(nullptr);
    GUIElementRegistry::Destroy();
}
