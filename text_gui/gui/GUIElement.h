// GUIElement: a screen-space element drawn over a camera's image by the camera's GUI layer, and the process-wide
// registry of the elements that are enabled and active.
#pragma once

#include <cstdint>
#include <set>

#include "core/Rect.h"
#include "core/Vector2.h"
#include "object/Behaviour.h"
#include "serialize/SerializeObject.h"

class GUIElement : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::GUIElement;

    GUIElement(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::GUIElement; }

    // Draws the element for a camera whose pixel rectangle is given.
    virtual void Render(const Rectf& cameraRect) = 0;
    // The element's rectangle in screen pixels (y up) for a camera of that pixel rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Left and bottom edges hit, right and top edges do not.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
    // The local position z of the element's transform: the drawing and hit-test order.
    float GetDepth();

    // Entering and leaving the registry wait for the next layer render.
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
};

// The elements that are enabled and active, by ascending instance ID, and the changes not yet applied.
namespace GUIElementRegistry
{
void Create();
void Destroy();
bool Exists();
void QueueChange(bool add, InstanceID element);
// Applies the queued changes in arrival order.
void ApplyPendingChanges();
// Empty when the registry does not exist.
const std::set<InstanceID>& Elements();
} // namespace GUIElementRegistry
