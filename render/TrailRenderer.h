// TrailRenderer: a band left behind a moving game object. It records the object's world position whenever it has
// moved far enough, forgets each point a fixed time after it was made, and draws the points as a camera-facing band
// whose width and colour run from the object (newest point) to the tail (oldest point).
#pragma once

#include <cstdint>
#include <list>

#include "core/AABB.h"
#include "core/ColorRGBA.h"
#include "core/LabelledAllocator.h"
#include "core/Vector3.h"
#include "render/Renderer.h"

// Five colours at 0, 1/4, 1/2, 3/4 and 1 of the trail, newest point first.
struct TrailGradient
{
    PackedColorRGBA m_Color[5];

    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The game time in seconds that trail points are stamped with; the player installs the time manager's clock.
using TrailClock = double (*)();
void SetTrailClock(TrailClock clock);
TrailClock GetTrailClock();

class TrailRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = ClassIDs::TrailRenderer;
    using PositionList = std::list<Vector3f, LabelledAllocator<Vector3f, kMemRenderer>>;
    using TimeList = std::list<float, LabelledAllocator<float, kMemRenderer>>;

    TrailRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    int32_t GetClassID() const override { return ClassIDs::TrailRenderer; }
    // White fading to transparent, 5 seconds, a new point every 0.1; the points are dropped.
    void Reset() override;
    // m_Time, m_StartWidth, m_EndWidth, m_Colors, m_MinVertexDistance, m_Autodestruct.
    DECLARE_OBJECT_SERIALIZE()

    // World bounds are the trail's; the matrix is brought up to date at every call.
    void UpdateTransformInfo() override;
    // The per-frame point update, run from the pending-registration flush; it queues the trail again.
    void SyncSceneRegistration() override;
    // Nothing under two points, without a current camera or without room in the device's per-frame buffer.
    void Render(int32_t subsetIndex, const VertexChannelBindings& channels) override;

    void OnTransformChanged();

    const PositionList& GetPositions() const { return positions; }
    const TimeList& GetTimes() const { return times; }
    bool HasTrail() const { return hasTrail; }
    const MinMaxAABB& GetTrailBounds() const { return trailBounds; }
    float GetTime() const { return m_Time; }
    float GetStartWidth() const { return m_StartWidth; }
    float GetEndWidth() const { return m_EndWidth; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool value) { m_Autodestruct = value; }
    const TrailGradient& GetColors() const { return m_Colors; }

    static void RegisterClass();
    static void InitializeClass();

private:
    void ClearPoints();

    bool moved = false;
    bool hasTrail = false;
    PositionList positions;   // newest first
    TimeList times;           // game time of each point, newest first
    MinMaxAABB trailBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    TrailGradient m_Colors;
    float m_StartWidth = 1.0f;
    float m_EndWidth = 1.0f;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
};
