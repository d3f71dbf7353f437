// GUIElement: the element's hit test, depth and registry membership, and the registry itself.
#include "text_gui/gui/GUIElement.h"

#include <memory>
#include <utility>
#include <vector>

#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "serialize/Transfer.h"

namespace
{
// Two-stage store: additions and removals collect in pending, and only ApplyPendingChanges moves
// them into elements. Code walking the set is therefore not disturbed when an element is enabled
// or disabled meanwhile.
struct Registry
{
    std::set<InstanceID> elements;
    std::vector<std::pair<bool, InstanceID>> pending;
};
std::unique_ptr<Registry> gRegistry;
const std::set<InstanceID> kNoElements;
} // namespace

namespace GUIElementRegistry
{
void Create()
{
    if (gRegistry == nullptr)
        gRegistry = std::make_unique<Registry>();
}

void Destroy()
{
    gRegistry.reset();
}

bool Exists()
{
    return gRegistry != nullptr;
}

void QueueChange(bool add, InstanceID element)
{
    // Without a registry the change is dropped, not kept for a later Create.
    if (gRegistry != nullptr)
        gRegistry->pending.emplace_back(add, element);
}

void ApplyPendingChanges()
{
    if (gRegistry == nullptr)
        return;
    // Replay order decides the outcome: add then remove leaves the element out, remove then add
    // leaves it in. Repeated adds or removes of one ID do no harm in a set.
    for (const auto& [add, element] : gRegistry->pending)
    {
        if (add)
            gRegistry->elements.insert(element);
        else
            gRegistry->elements.erase(element);
    }
    gRegistry->pending.clear();
}

const std::set<InstanceID>& Elements()
{
    // This is a reference to the live set, so it must not be held across Destroy.
    return gRegistry != nullptr ? gRegistry->elements : kNoElements;
}
} // namespace GUIElementRegistry

GUIElement::GUIElement(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    SetEnabledFromStorage(true);
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // With x = 10 and width = 5, points from 10 up to but not including 15 hit. Rectangles sharing
    // an edge never both hit there, and one of zero width or height is never hit.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

float GUIElement::GetDepth()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

void GUIElement::AddToManager()
{
    GUIElementRegistry::QueueChange(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUIElementRegistry::QueueChange(false, GetInstanceID());
}

template <class TransferFunction>
void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(GUIElement)

void GUIElement::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::GUIElement, sizeof(GUIElement), nullptr);
}
