// sp2dCameraAnchor: the anchor point from the camera's extents, written only when the object is not there yet.
#include "game/sprites/sp2dCameraAnchor.h"

#include "game/sprites/sp2dCamera.h"

#include "scripting/script/Transform.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Boxing.h"

namespace game {

namespace {

// Below this squared distance the object counts as placed, so a still object is not written every frame.
constexpr float kPlacedSquaredDistance = 1e-10f;

} // namespace

void sp2dCameraAnchor::UpdateTransform()
{
    using TavixEngine::Vector3;
    if (!TavixEngine::Alive(toolkitCamera))
        return;
    const TavixEngine::Rect extents = toolkitCamera->screenExtents;
    const float top = extents.m_YMin;
    const float bottom = extents.m_YMin + extents.m_Height;
    const float left = extents.m_XMin;
    const float right = extents.m_XMin + extents.m_Width;
    const float columns[3] = {left, (left + right) / 2, right};
    const float rows[3] = {top, (top + bottom) / 2, bottom};
    TavixEngine::Transform* transform = CachedTransform();
    const Vector3 current = transform->GetLocalPosition();
    Vector3 point{0, 0, 0};
    if (anchor >= 0 && anchor <= 8)
        point = {columns[anchor % 3], rows[anchor / 3], current.z};
    const Vector3 placed{point.x + offset.x, point.y + offset.y, point.z};
    if (Vector3::LengthSquaredOf(Vector3::Subtract(placed, current)) >= kPlacedSquaredDistance)
        transform->SetLocalPosition(placed);
}

TavixEngine::Transform* sp2dCameraAnchor::CachedTransform()
{
    if (!TavixEngine::Alive(cachedTransform))
        cachedTransform = static_cast<TavixEngine::Transform*>(
            ravlex::IsInstance(GetTransform(), ravlex::ClassOf<TavixEngine::Transform>()));
    return cachedTransform;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dCameraAnchor, "Assembly-CSharp.dll", "Game", "sp2dCameraAnchor")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(anchor, offset, toolkitCamera, cachedTransform);
    RAVLEX_METHODS(UpdateTransform, CachedTransform);
}
