// SharedOverlays: the registration; every operation waits for its behaviour.
#include "game/fight/SharedOverlays.h"

#include "game/fight/WaitingOperation.h"

#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, InfoPopup, Start, ())
GAME_WAITING(void, InfoPopup, ShowPage, (int32_t, float))
GAME_WAITING(void, InfoPopup, Close, ())
GAME_WAITING(void, InfoPopup, DestroySelf, ())
GAME_WAITING(void, InfoPopup, OpenProfilePage, ())
GAME_WAITING(void, LoadingOverlay, Awake, ())
GAME_WAITING(void, LoadingOverlay, Show, ())
GAME_WAITING(void, LoadingOverlay, Hide, ())
GAME_WAITING(void, UICameraBinder, Bind, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::InfoPopup, "Assembly-CSharp.dll", "TavixGame", "InfoPopup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(page0, page1, page2, page3, page4, page5, page6, page7, page8, page9, page10, page11);
    RAVLEX_METHODS(Start, ShowPage, Close, DestroySelf, OpenProfilePage);
}

RAVLEX_DEFINE_CLASS(game::LoadingOverlay, "Assembly-CSharp.dll", "TavixGame", "LoadingOverlay")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(overlay);
    RAVLEX_METHODS(Awake, Show, Hide);
}

RAVLEX_DEFINE_CLASS(game::UICameraBinder, "Assembly-CSharp.dll", "TavixGame", "UICameraBinder")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Awake, Start, Bind);
}
