// ChildCameraBinder: the UI managers below it bound to the active camera, and the marker swap.
#include "game/services/ChildCameraBinder.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dUIManager.h"
#include "scripting/script/Camera.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Returns a live renderer or raises, so callers can use the result without a check of their own.
TavixEngine::Renderer* MarkerRenderer(const char* name)
{
    TavixEngine::GameObject* marker = ravlex::NullCheck(TavixEngine::GameObject::Find(ravlex::StringNew(name)));
    auto* renderer = static_cast<TavixEngine::Renderer*>(marker->get_renderer());
    if (!TavixEngine::Alive(renderer))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    return renderer;
}

} // namespace

TavixEngine::Camera* ChildCameraBinder::BindManagersBelow(TavixEngine::Component* holder)
{
    // The array is typed by its base object, since the lookup takes the class at run time; each
    // element is cast back in the loop below.
    auto* managers = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        ravlex::NullCheck(holder)->GetComponentsInChildrenOfType(TypeOf<sp2dUIManager>()));
    // The loader is only tested here, as FindActiveCamera is static. The test stands before the
    // loop, so when it raises, every manager keeps the camera it had.
    if (!TavixEngine::Alive(GameServices::Instance()->GetSceneLoader()))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    TavixEngine::Camera* camera = SceneLoader::FindActiveCamera();
    // The camera is written even when it is null, so without an active camera the managers lose
    // their earlier one instead of keeping it.
    for (ravlex::Object* manager : *managers)
        AsClass<sp2dUIManager>(manager)->pickCamera = camera;
    return camera;
}

void ChildCameraBinder::SwapMarkedRenderers()
{
    // Each marker is looked up just before its switch. If the second is missing, the first is
    // already hidden when the raise leaves this method.
    MarkerRenderer(names::HiddenMarkerName)->set_enabled(false);
    MarkerRenderer(names::ShownMarkerName)->set_enabled(true);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ChildCameraBinder, "Assembly-CSharp.dll", "TavixGame", "ChildCameraBinder")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, OnLevelWasLoaded, BindChildren, SwapMarkedRenderers);
}
