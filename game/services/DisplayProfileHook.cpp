// DisplayProfileHook: the profile reached through the services' instance.
#include "game/services/DisplayProfileHook.h"

#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"

namespace game {

TavixEngine::Vector2 DisplayProfileHook::Apply()
{
    // A missing services instance or a missing profile raises a null reference here, before the
    // camera is touched; the result is the screen's size in pixels as two floats.
    return ravlex::NullCheck(ravlex::NullCheck(GameServices::Instance())->GetDisplayProfile())->ApplyCameraOverride();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::DisplayProfileHook, "Assembly-CSharp.dll", "TavixGame", "DisplayProfileHook")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Apply", &game::DisplayProfileHook::Apply);
}
