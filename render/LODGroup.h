// LODGroup: the component that groups an object's renderers into up to eight levels of detail, each drawn while
// the object covers more than a fraction of the screen height. It keeps an entry in the LOD group manager and
// writes its manager index and each renderer's level mask into the renderers' scene nodes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/LabeledArray.h"
#include "core/Vector3.h"
#include "object/Component.h"
#include "object/PPtr.h"
#include "render/Renderer.h"
#include "serialize/SerializeObject.h"

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    std::vector<LODRenderer> renderers;

    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LODGroup : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::LODGroup;

    LODGroup(MemoryLabel label, ObjectCreationMode mode);
    ~LODGroup() override;

    // Registers again when the game object is active, else unregisters.
    void OnAfterLoad(int32_t mode) override;
    // Cuts the levels to eight.
    void CheckConsistency() override;
    // Reference point, size and transition back to their defaults, no levels; m_Enabled stays.
    void Reset() override;
    // Three empty levels at 0.6, 0.3 and 0.1 of the screen height.
    void ResetFromSiblings() override;
    int32_t GetClassID() const override { return ClassIDs::LODGroup; }
    void Deactivate(int32_t operation) override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    static void InitializeClass();

    // [Stored settings] Changes take effect at the next registration.
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    int32_t GetLODCount() const { return static_cast<int32_t>(m_LODs.size()); }
    const LOD& GetLOD(int32_t index) const { return m_LODs[static_cast<size_t>(index)]; }
    std::vector<LOD>& GetLODs() { return m_LODs; }

    // [Registration]
    void RegisterWithManager();
    void UnregisterFromManager();
    // Unregister then register, only while registered.
    void Reregister();
    void BindRenderers();
    void UnbindRenderers();
    // -1 not registered, 0 registered without an entry (disabled), else the entry's index.
    int32_t GetManagerIndex() const { return managerIndex; }
    void SetManagerIndex(int32_t index);
    // A renderer going away lets go of its group.
    void RemoveRenderer(Renderer& renderer);
    // (manager index, level mask with bit k for every level that lists the renderer).
    std::pair<int32_t, int32_t> GetRendererLODInfo(const Renderer& renderer) const;
    const LabeledArray<Renderer*>& GetBoundRenderers() const { return boundRenderers; }

    Vector3f GetWorldReferencePoint() const;
    float GetWorldScaleFactor() const;
    void OnTransformChanged(int32_t changeMask);

private:
    Vector3f m_LocalReferencePoint;
    float m_Size = 1.0f;
    float m_ScreenRelativeTransitionHeight = 0.0f;
    std::vector<LOD> m_LODs;
    bool m_Enabled = true;

    int32_t managerIndex = -1;
    LabeledArray<Renderer*> boundRenderers;
};
