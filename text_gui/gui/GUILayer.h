// GUILayer: on a camera's game object, draws the registered GUI elements over the camera's image after its render,
// ordered by their local z, and answers which element lies under a screen point.
#pragma once

#include <cstdint>

#include "core/Vector2.h"
#include "object/Behaviour.h"
#include "serialize/SerializeObject.h"

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::GUILayer;

    GUILayer(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::GUILayer; }
    // A layer registers nowhere.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the registry's pending changes, then draws the elements of the camera's culling mask, smaller local
    // z first (equal z by ascending instance ID).
    void Render();
    // The element with the greatest local z whose rectangle holds the screen point (equal z: the lowest instance
    // ID); none outside the camera's viewport, for layer 2 or without a camera. Pending changes are not applied.
    GUIElement* HitTest(const Vector2f& screenPoint);

    // The camera's render step: the camera's game object's enabled layer renders.
    static void RenderForCamera(Camera& camera);

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    // The element registry and the camera's GUI-layer step live from here to CleanupClass.
    static void InitializeClass();
    static void CleanupClass();
};
