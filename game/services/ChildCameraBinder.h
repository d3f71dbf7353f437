// ChildCameraBinder: hands the active camera to the UI managers on its object and its active children, and swaps
// the renderers of the two marker objects.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct Camera;
struct Component;
}

namespace game {

struct ChildCameraBinder : TavixEngine::MonoBehaviour {
    ChildCameraBinder() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ChildCameraBinder, TavixEngine::MonoBehaviour)

    void Start() { BindChildren(); }
    void OnLevelWasLoaded(int32_t) { BindChildren(); }
    // Needs the services' scene loader; the camera handed out may be none.
    TavixEngine::Camera* BindChildren() { return BindManagersBelow(this); }
    // The same for the UI managers on the holder's object and its active children, whoever holds them.
    static TavixEngine::Camera* BindManagersBelow(TavixEngine::Component* holder);
    // Hides HiddenMarkerName's renderer, then shows ShownMarkerName's; a missing one raises NullReferenceException.
    static void SwapMarkedRenderers();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ChildCameraBinder)
