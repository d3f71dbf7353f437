// BusyOverlay: the two icons switched through their renderers, in the order the callers rely on.
#include "game/services/BusyOverlay.h"

#include "game/names/ServiceNames.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Switches the renderer and never the icon's object. Nothing is cached: the icon is looked up by
// name on each call.
void SetIconDrawn(const char* name, bool drawn)
{
    TavixEngine::GameObject* icon = TavixEngine::GameObject::Find(ravlex::StringNew(name));
    // Alive also rejects an object that was destroyed but whose pointer is not null, which a plain
    // null check would let through; the check on a literal null then raises the null reference.
    if (!TavixEngine::Alive(icon))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    auto* renderer = static_cast<TavixEngine::Renderer*>(icon->get_renderer());
    if (!TavixEngine::Alive(renderer))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    renderer->set_enabled(drawn);
}

} // namespace

void BusyOverlay::ShowFirstIcon()
{
    SetIconDrawn(names::kBusyIconFirstName, true);
    SetIconDrawn(names::kBusyIconSecondName, false);
}

void BusyOverlay::ShowSecondIcon()
{
    // Activation comes before the lookups, so if an icon is missing the raise leaves the overlay
    // active.
    static_cast<TavixEngine::GameObject*>(GetGameObject())->SetActive(true);
    SetIconDrawn(names::kBusyIconFirstName, false);
    SetIconDrawn(names::kBusyIconSecondName, true);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BusyOverlay, "Assembly-CSharp.dll", "TavixGame", "BusyOverlay")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(ShowFirstIcon, ShowSecondIcon);
}
