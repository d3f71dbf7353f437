// OcclusionPortal and OcclusionArea: a portal opens and closes its gate of the scene's occlusion data at run time;
// an area only carries what the bake reads.
#pragma once

#include <cstdint>

#include "core/Vector3.h"
#include "object/Component.h"
#include "serialize/SerializeObject.h"

class OcclusionPortal : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::OcclusionPortal;

    OcclusionPortal(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::OcclusionPortal; }
    // The component part, then the portal's gate (when it has one) takes its open state.
    void OnAfterLoad(int32_t mode) override;
    // A deactivated portal never blocks sight.
    void Deactivate(int32_t operation) override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    // Open without a game object, when the game object is inactive in the hierarchy, or when set open.
    bool IsOpen() const;
    bool GetOpen() const { return m_Open; }
    // The scene's rebuild assigns the gate; -1 while the data lists no gate for the portal.
    int32_t GetPortalIndex() const { return gateIndex; }
    void SetPortalIndex(int32_t index) { gateIndex = index; }

    bool m_Open = true;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};

private:
    int32_t gateIndex = -1;
};

class OcclusionArea : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::OcclusionArea;

    // A new instance holds zeros until Reset.
    OcclusionArea(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::OcclusionArea; }
    // Size (1, 1, 1), centre (0, 0, 0), a view volume.
    void Reset() override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    Vector3f m_Size{0.0f, 0.0f, 0.0f};
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    bool m_IsViewVolume = false;
};
