// LineRenderer: a stored polyline drawn as a band that always faces the camera, its width and colour running from
// the first point to the last; the band is built anew at every draw in the device's per-frame buffer.
#include "render/LineRenderer.h"

#include <algorithm>

#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "render/CameraFacingStrip.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"

// The strings are the stored field names, passed by hand rather than taken from the members
// through TRANSFER. A member can be renamed freely while its string stays, but a changed string
// changes the stored form.
template <class TransferFunction>
void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(startWidth, "startWidth", kMetaPlainField);
    transfer.Transfer(endWidth, "endWidth", kMetaPlainField);
    transfer.Transfer(m_StartColor, "m_StartColor", kMetaPlainField);
    transfer.Transfer(m_EndColor, "m_EndColor", kMetaPlainField);
}

LineRenderer::LineRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererLine, label, mode)
{
    // An empty line is not in the culling scene.
    SetContentVisible(false);
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::OnAfterLoad(int32_t mode)
{
    // The base class finishes first. The number of points just loaded then decides visibility by
    // the same limit as Render: two points show the line, one hides it.
    Renderer::OnAfterLoad(mode);
    SetContentVisible(m_Positions.size() >= 2);
    if ((mode & 1) == 0)
        MarkBoundsDirty();
}

void LineRenderer::Reset()
{
    Renderer::Reset();
    m_UseWorldSpace = true;
    // Two points are the least Render draws, so the line can be made visible below.
    m_Positions.assign({Vector3f(0, 0, 0), Vector3f(0, 0, 1)});
    m_Parameters.m_StartColor = PackedColorRGBA(255, 255, 255, 255);
    m_Parameters.m_EndColor = PackedColorRGBA(255, 255, 255, 255);
    SetContentVisible(true);
}

template <class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", kMetaPlainField);
    transfer.Transfer(m_Parameters, "m_Parameters", kMetaPlainField);
    TRANSFER(m_UseWorldSpace);
}

INSTANTIATE_OBJECT_TRANSFER(LineRenderer)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

void LineRenderer::UpdateTransformInfo()
{
    // Without a transform, the matrix and both boxes keep their earlier values.
    Transform* transform = GetRenderTransform();
    if (transform == nullptr)
        return;
    if (transformDirty)
    {
        inverseScale = 1.0f;
        transformKind = static_cast<int32_t>(transform->ComputeLocalToWorldMatrix(worldMatrix));
    }
    // Bounds have a flag of their own: a moved transform alone refreshes the matrix above and
    // leaves the boxes.
    if (!boundsDirty)
        return;
    MinMaxAABB box;
    for (const Vector3f& point : m_Positions)
        box.Encapsulate(point);
    const AABB pointBounds = box.ToAABB();
    // The box is taken directly in the space the points are stored in, and the other box is
    // derived from it through the transform's matrix.
    if (m_UseWorldSpace)
    {
        worldBounds = pointBounds;
        localBounds = TransformAABB(pointBounds, transform->GetWorldToLocalMatrix());
    }
    else
    {
        localBounds = pointBounds;
        worldBounds = TransformAABB(pointBounds, transform->GetLocalToWorldMatrix());
    }
}

void LineRenderer::SyncSceneRegistration()
{
    // The base call must come first, since it is what adds the node. A flag set before that had no
    // node to queue, so it is raised again.
    Renderer::SyncSceneRegistration();
    // The new node is queued for a bounds refresh.
    if (IsBoundsDirty())
        MarkBoundsDirty();
}

void LineRenderer::Render(int32_t, const VertexChannelBindings& channels)
{
    const size_t count = m_Positions.size();
    if (count < 2)
        return;
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    if (!GetStripCamera(worldToCamera, cameraToWorld))
        return;
    // Points are moved in a scratch copy, so m_Positions keeps its stored values from draw to
    // draw.
    StripPointScratch scratch(count);
    Vector3f* points = scratch.Get();
    std::copy(m_Positions.begin(), m_Positions.end(), points);
    // With the transform at (5, 0, 0), unrotated and unscaled, a stored point (0, 0, 1) is drawn
    // at (5, 0, 1). World-space points skip this step and need no transform.
    if (!m_UseWorldSpace)
    {
        GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
        if (transform == nullptr)
            return;
        for (size_t i = 0; i < count; ++i)
            points[i] = transform->TransformPoint(points[i]);
    }
    // The box the strip is given is thrown away, as UpdateTransformInfo works out the line's
    // bounds from the points.
    MinMaxAABB unused;
    CameraFacingStrip strip;
    strip.bounds = &unused;
    strip.m_StartColor = m_Parameters.m_StartColor;
    strip.m_EndColor = m_Parameters.m_EndColor;
    strip.startWidth = m_Parameters.startWidth;
    strip.endWidth = m_Parameters.endWidth;
    DrawCameraFacingStrip(strip, points, count, GetCustomProperties(), channels);
}

void LineRenderer::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::LineRenderer, sizeof(LineRenderer), &ProduceObject<LineRenderer>);
}

void LineRenderer::InitializeClass()
{
    // Data stored under m_WorldSpace is read into m_UseWorldSpace, the name Transfer uses.
    RegisterFieldRename("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}
