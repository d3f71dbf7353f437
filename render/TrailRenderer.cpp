// TrailRenderer: a band left behind a moving game object. It records the object's world position whenever it has
// moved far enough, forgets each point a fixed time after it was made, and draws the points as a camera-facing band
// whose width and colour run from the object (newest point) to the tail (oldest point).
#include "render/TrailRenderer.h"

#include <algorithm>
#include <cstring>

#include "core/Quaternion.h"
#include "core/RequiredHook.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/DelayedCallManager.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "render/CameraFacingStrip.h"
#include "serialize/Transfer.h"

namespace
{
// Delay that makes a delayed destruction due at the next pass.
constexpr float kTrailDestroyDelay = -100.0f;

// Null until a clock is installed; TrailNow then reports the missing hook and returns 0, so new
// points are stamped 0.
TrailClock gTrailClock = nullptr;

float TrailNow()
{
    if (gTrailClock == nullptr)
    {
        ReportUnsetRequiredHook("trail renderer: game clock");
        return 0.0f;
    }
    return static_cast<float>(gTrailClock());
}

void TrailTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<TrailRenderer*>(receiver)->OnTransformChanged();
}

// Compares raw bits, not values: 0.0 and -0.0 count as different, while identical NaNs count as
// equal. A needless difference costs one extra bounds update, and a NaN box does not report a
// change on each draw.
bool SameBits(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return std::memcmp(&a.m_Min, &b.m_Min, sizeof(Vector3f)) == 0 &&
           std::memcmp(&a.m_Max, &b.m_Max, sizeof(Vector3f)) == 0;
}
} // namespace

void SetTrailClock(TrailClock clock)
{
    gTrailClock = clock;
}

TrailClock GetTrailClock()
{
    return gTrailClock;
}

template <class TransferFunction>
void TrailGradient::Transfer(TransferFunction& transfer)
{
    // Each colour is stored under its own indexed name, so these strings are part of the stored
    // format.
    static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(m_Color[i], kNames[i], kMetaPlainField);
}

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererTrail, label, mode)
{
}

TrailRenderer::~TrailRenderer() = default;

// The two lists run in parallel, one time per position, and must be emptied together.
void TrailRenderer::ClearPoints()
{
    positions.clear();
    times.clear();
}

void TrailRenderer::Reset()
{
    Renderer::Reset();
    // Makes the next update look at the object's position even if it has not moved since, so the
    // trail starts again from there.
    moved = true;
    ClearPoints();
    for (int i = 0; i < 4; ++i)
        m_Colors.m_Color[i] = PackedColorRGBA(255, 255, 255, 255);
    m_Colors.m_Color[4] = PackedColorRGBA(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
}

template <class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", kMetaPlainField);
    transfer.Transfer(m_StartWidth, "m_StartWidth", kMetaPlainField);
    transfer.Transfer(m_EndWidth, "m_EndWidth", kMetaPlainField);
    transfer.Transfer(m_Colors, "m_Colors", kMetaPlainField);
    TRANSFER(m_MinVertexDistance);
    TRANSFER(m_Autodestruct);
    // Runs only when reading. With autodestruct off the mark is dropped, so switching it on later
    // needs a trail of two points seen after this load before the object can be destroyed.
    if constexpr (TransferFunction::kIsReading)
        if (!m_Autodestruct)
            hasTrail = false;
}

INSTANTIATE_OBJECT_TRANSFER(TrailRenderer)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

void TrailRenderer::OnTransformChanged()
{
    MarkTransformDirty();
    moved = true;
}

void TrailRenderer::SyncSceneRegistration()
{
    // Taken before the base call because this object may be gone after it. The test that follows
    // uses only the local ID and the pointer's value, and touches no member.
    const InstanceID selfID = GetInstanceID();
    Renderer::SyncSceneRegistration();
    // Leaving the scene may have run a receiver of "OnBecameInvisible" that destroyed the trail.
    if (selfID != 0 && FindLoadedObject(selfID) != this)
        return;
    const float now = TrailNow();
    // The oldest point is at the back, so the loop can stop at the first one still young enough.
    // With m_Time at 5, a point stamped 2.0 is kept at 7.0 and dropped at the first update after
    // it.
    while (!times.empty() && now > times.back() + m_Time)
    {
        positions.pop_back();
        times.pop_back();
    }
    GameObject* gameObject = GetGameObjectPtr();
    if (moved && gameObject != nullptr)
        if (Transform* transform = gameObject->FindTransform())
        {
            const Vector3f position = transform->GetWorldPosition();
            // Measured from the last recorded point, not from the last frame, so slow movement
            // adds up until it counts. Squares avoid the root: with a minimum of 0.1, a move of
            // 0.05 gives 0.0025, which is not above 0.01.
            if (positions.empty() ||
                SqrMagnitude(positions.front() - position) > m_MinVertexDistance * m_MinVertexDistance)
            {
                positions.push_front(position);
                times.push_front(now);
            }
            // Half the wider end is the farthest the band reaches from its points: widths 2 and 1
            // give 1.
            const float half = std::max(m_StartWidth, m_EndWidth) * 0.5f;
            const Vector3f reach(half, half, half);
            // The front exists here, because an empty list has just received a point. This box
            // only grows; expired points leave it when Render replaces it.
            trailBounds.Encapsulate(positions.front() - reach);
            trailBounds.Encapsulate(positions.front() + reach);
            MarkBoundsDirty();
        }
    // hasTrail remembers that a band once existed. Without it a new object, which starts with
    // fewer than two points, would be destroyed at once instead of after its trail has run out.
    if (positions.size() >= 2)
        hasTrail = true;
    else if (m_Autodestruct && hasTrail && IsPlayModeActive() && gameObject != nullptr)
        DestroyObjectDelayed(gameObject, kTrailDestroyDelay);
    // Asks for another run at the next flush even if the object stands still, since its points
    // must go on expiring.
    SetPendingSceneRegistration(true);
    moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    transformKind = static_cast<int32_t>(transform->ComputeLocalToWorldMatrix(worldMatrix));
    inverseScale = 1.0f;
    // The points are in world space, so the world box is taken as it is and the local box is
    // derived from it by undoing position and rotation. Scale plays no part, hence the inverse
    // scale of 1.
    worldBounds = trailBounds.ToAABB();
    Vector3f position;
    Quaternionf rotation;
    transform->GetWorldPositionAndRotation(position, rotation);
    localBounds = InverseTransformAABBByPositionRotation(worldBounds, position, rotation);
}

void TrailRenderer::Render(int32_t, const VertexChannelBindings& channels)
{
    const size_t count = positions.size();
    if (count < 2)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    // The strip needs one contiguous array, which a list cannot give. Replacing the first point in
    // this copy leaves the recorded positions untouched.
    StripPointScratch scratch(count);
    Vector3f* points = scratch.Get();
    std::copy(positions.begin(), positions.end(), points);
    // The band always reaches the object.
    points[0] = transform->GetWorldPosition();

    MinMaxAABB drawnBounds;
    CameraFacingStrip strip;
    strip.gradient = m_Colors.m_Color;
    strip.bounds = &drawnBounds;
    strip.startWidth = m_StartWidth;
    strip.endWidth = m_EndWidth;
    // Nothing was drawn, so drawnBounds cannot be relied on and the old box stays.
    if (!DrawCameraFacingStrip(strip, points, count, GetCustomProperties(), channels))
        return;
    // Bounds grow cheaply while the trail updates and are made exact here; the scene hears only of a change.
    const float half = std::max(m_StartWidth, m_EndWidth) * 0.5f;
    // Widens the strip's box by half the larger width: x from 0 to 10 with both widths 1 becomes
    // -0.5 to 10.5.
    const Vector3f reach(half, half, half);
    drawnBounds.m_Min = drawnBounds.m_Min - reach;
    drawnBounds.m_Max = drawnBounds.m_Max + reach;
    if (!SameBits(drawnBounds, trailBounds))
    {
        trailBounds = drawnBounds;
        MarkBoundsDirty();
    }
}

void TrailRenderer::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::TrailRenderer, sizeof(TrailRenderer), &ProduceObject<TrailRenderer>);
}

void TrailRenderer::InitializeClass()
{
    // The handler casts its receiver without a check, so it must be registered for this class
    // only.
    RegisterMessageHandler(ClassIDs::TrailRenderer, kOnTransformChangedMessage, &TrailTransformChanged, 0);
}
