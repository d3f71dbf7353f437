// CameraDepthPlacer: the placement in front of the active camera.
#include "game/services/CameraDepthPlacer.h"

#include "game/services/GameServices.h"
#include "game/services/SceneLoader.h"

#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Transform.h"

namespace game {

void CameraDepthPlacer::Place()
{
    // The scene loader is a plain object the services keep for good, never destroyed by a load.
    if (GameServices::Instance()->GetSceneLoader() == nullptr)  // raw null test: a plain object
        return;
    TavixEngine::Camera* camera = SceneLoader::FindActiveCamera();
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
