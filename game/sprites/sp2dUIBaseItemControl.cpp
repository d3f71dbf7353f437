// sp2dUIBaseItemControl: activation of the objects a widget shows and hides.
#include "game/sprites/sp2dUIBaseItemControl.h"

#include "game/sprites/sp2dUIItem.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/Exception.h"

namespace game {

// Switches objects on and off for the widgets, in a strict form that raises on null and a lenient
// form that skips an absent object.
void sp2dUIBaseItemControl::SetObjectActive(TavixEngine::GameObject* object, bool active)
{
    ravlex::NullCheck(object)->SetActive(active);
}

void sp2dUIBaseItemControl::SetObjectActiveIfPresent(TavixEngine::GameObject* object, bool active)
{
    // Testing for a live object, not just for null, also skips one that was destroyed.
    if (TavixEngine::Alive(object))
        object->SetActive(active);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIBaseItemControl, "Assembly-CSharp.dll", "Game", "sp2dUIBaseItemControl")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(item);
    RAVLEX_METHODS(SetObjectActive, SetObjectActiveIfPresent);
}
