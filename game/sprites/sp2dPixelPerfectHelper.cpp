// sp2dPixelPerfectHelper: the depth-linear pixel-perfect scale of the scene's camera.
#include "game/sprites/sp2dPixelPerfectHelper.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <cmath>

namespace game {

namespace {

// Degrees to radians as the toolkit has always rounded it.
constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

// Shared by all helpers: Awake overwrites it and Current fills it after a scene search. It may
// still point to a helper that is no longer alive, so Current tests it with Alive before handing
// it out.
sp2dPixelPerfectHelper* sp2dPixelPerfectHelper::s_current = nullptr;

// The scale is computed before the helper is published, so code reading s_current after this finds
// finished values.
void sp2dPixelPerfectHelper::Awake()
{
    UpdateScale();
    s_current = this;
}

void sp2dPixelPerfectHelper::UpdateScale()
{
    // A camera on the helper's own object wins over a stored one. Without it, viewCamera is kept
    // while alive, and the main camera is the last resort.
    auto* own = static_cast<TavixEngine::Camera*>(
        ravlex::IsInstance(get_camera(), ravlex::ClassOf<TavixEngine::Camera>()));
    if (TavixEngine::Alive(own))
        viewCamera = own;
    if (!TavixEngine::Alive(viewCamera))
        viewCamera = TavixEngine::Camera::get_main();
    const float ratio = static_cast<float>(screenPixelHeight) / collectionPixelHeight;
    if (CameraIsOrthographic())
    {
        // With the default collection values and a camera of orthographic size 2, this gives 640 /
        // 640 * 2 / 1 = 2 at every depth.
        scaleD = ratio * viewCamera->get_orthographicSize() / collectionOrthoSize;
        scaleK = 0.0f;
        return;
    }
    const float halfTangent = std::tan(viewCamera->get_fieldOfView() * kDegreesToRadians * 0.5f);
    scaleK = ratio * halfTangent / collectionOrthoSize;
    auto* cameraTransform = static_cast<TavixEngine::Transform*>(
        ravlex::IsInstance(viewCamera->GetTransform(), ravlex::ClassOf<TavixEngine::Transform>()));
    // Makes scaleK * z + scaleD equal scaleK * (z - camera z), so the scale is zero at the camera.
    // With scaleK 0.5 and the camera at z = -10, scaleD is 5, which is the scale at z = 0.
    scaleD = -(scaleK * ravlex::NullCheck(cameraTransform)->GetPosition().z);
}

// Returns null when the scene has no live helper. A helper found by search is updated here because
// its Awake may not have run; a cached one is returned as it is, so later camera changes need a
// call to UpdateScale.
sp2dPixelPerfectHelper* sp2dPixelPerfectHelper::Current()
{
    if (TavixEngine::Alive(s_current))
        return s_current;
    TavixEngine::Object* found = TavixEngine::Object::FindFirstObjectOfType(
        ravlex::ClassGetTypeObject(ravlex::ClassOf<sp2dPixelPerfectHelper>()));
    auto* helper = static_cast<sp2dPixelPerfectHelper*>(ravlex::IsInstance(found, ravlex::ClassOf<sp2dPixelPerfectHelper>()));
    if (!TavixEngine::Alive(helper))
        return nullptr;
    s_current = helper;
    helper->UpdateScale();
    return helper;
}

bool sp2dPixelPerfectHelper::CameraIsOrthographic()
{
    return ravlex::NullCheck(viewCamera)->get_orthographic();
}

// Half the height seen at that distance: 90 degrees at distance 10 gives tan(45) * 10 = 10. The
// absolute value makes the sign of the distance irrelevant.
float sp2dPixelPerfectHelper::PerspectiveHalfHeight(float fieldOfViewDegrees, float distance)
{
    return std::fabs(std::tan(fieldOfViewDegrees * kDegreesToRadians * 0.5f) * distance);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dPixelPerfectHelper, "Assembly-CSharp.dll", "Game", "sp2dPixelPerfectHelper")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(viewCamera, screenPixelHeight, collectionOrthoSize, collectionPixelHeight, scaleK, scaleD);
    RAVLEX_VIRTUAL_METHOD(UpdateScale);
    b.StaticField("current", &game::sp2dPixelPerfectHelper::s_current);
    RAVLEX_METHODS(Current, CameraIsOrthographic, PerspectiveHalfHeight);
}
