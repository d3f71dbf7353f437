// CameraDepthPlacer: the placement in front of the active camera.
#include "game/services/CameraDepthPlacer.h"

#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Transform.h"

namespace game {

namespace {
ActiveCameraFinder s_ActiveCameraFinder = nullptr;
}

void SetActiveCameraFinder(ActiveCameraFinder finder)
{
    s_ActiveCameraFinder = finder;
}

ActiveCameraFinder GetActiveCameraFinder()
{
    return s_ActiveCameraFinder;
}

void CameraDepthPlacer::Place()
{
    if (s_ActiveCameraFinder == nullptr)
        return;
    TavixEngine::Camera* camera = s_ActiveCameraFinder();
    if (!TavixEngine::Alive(camera))
        return;
    auto* cameraTransform = ravlex::NullCheck(AsClass<TavixEngine::Transform>(camera->GetTransform()));
    auto* transform = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = cameraTransform->GetPosition().z - 0.5f * camera->get_depth();
    transform->SetPosition(position);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::CameraDepthPlacer, "Assembly-CSharp.dll", "TavixGame", "CameraDepthPlacer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Place);
}
