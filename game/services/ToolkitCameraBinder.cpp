// ToolkitCameraBinder: the anchor beside it and the buttons below it, bound to the active camera.
#include "game/services/ToolkitCameraBinder.h"

#include "game/services/GameServices.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "scripting/script/Camera.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// The services' scene loader, which the binders require: before the services start it raises the null reference.
SceneLoader* RequiredLoader()
{
    SceneLoader* loader = GameServices::Instance()->GetSceneLoader();
    // The constant null makes the raise unconditional; NullCheck(loader) would let through a
    // non-null loader that fails Alive.
    if (!TavixEngine::Alive(loader))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    return loader;
}

sp2dCameraAnchor* SiblingAnchor(TavixEngine::MonoBehaviour* binder)
{
    return AsClass<sp2dCameraAnchor>(binder->GetComponent(TypeOf<sp2dCameraAnchor>()));
}

} // namespace

void ToolkitCameraBinder::Bind()
{
    // Called only for its raise; the camera search itself is static and needs no loader.
    RequiredLoader();
    TavixEngine::Camera* camera = SceneLoader::FindActiveCamera();
    // Returns before the anchor is looked up, so an absent anchor raises only when there is a
    // camera.
    if (!TavixEngine::Alive(camera))
        return;
    sp2dCameraAnchor* anchor = SiblingAnchor(this);
    auto* cameraObject = static_cast<TavixEngine::GameObject*>(camera->GetGameObject());
    // Null when the camera's object has no sp2dCamera; the null is still stored, replacing what
    // the anchor held.
    sp2dCamera* toolkitCamera = AsClass<sp2dCamera>(cameraObject->GetComponent(TypeOf<sp2dCamera>()));
    if (!TavixEngine::Alive(anchor))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    anchor->toolkitCamera = toolkitCamera;
}

void ToolkitCameraBinder::BindIfUnset()
{
    // The anchor is required here even with no active camera; the loader only when Bind is
    // reached.
    sp2dCameraAnchor* anchor = SiblingAnchor(this);
    if (!TavixEngine::Alive(anchor))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    if (!TavixEngine::Alive(anchor->toolkitCamera))
        Bind();
}

void ToolkitCameraBinder::BindWithChildren()
{
    RequiredLoader();
    // Tested here as well because Bind returns silently without a camera, and the buttons would
    // then lose theirs.
    if (!TavixEngine::Alive(SceneLoader::FindActiveCamera()))
        return;
    // Raises when the anchor is absent, before a single button has been changed.
    Bind();
    auto* object = static_cast<TavixEngine::GameObject*>(GetGameObject());
    auto* buttons = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        object->GetComponentsInternal(TypeOf<sp2dButton>(), true, true, true, false));
    for (ravlex::Object* button : *buttons)
        AsClass<sp2dButton>(button)->viewCamera = SceneLoader::FindActiveCamera();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ToolkitCameraBinder, "Assembly-CSharp.dll", "TavixGame", "ToolkitCameraBinder")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, OnLevelWasLoaded, Bind, BindIfUnset, BindWithChildren);
}
