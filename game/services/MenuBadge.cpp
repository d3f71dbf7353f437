// MenuBadge: the badge message to the menu's UI camera object.
#include "game/services/MenuBadge.h"

#include "game/names/MenuNames.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace game {

// Looks the menu object up afresh by name on each call, so no pointer to it outlives a scene
// change, and passes the count boxed because the message carries its argument as an object.
void ShowMenuNotificationBadge(int32_t count)
{
    TavixEngine::GameObject* menu = TavixEngine::GameObject::Find(ravlex::StringNew(names::UiCameraName));
    if (!TavixEngine::Alive(menu))
        return;
    menu->SendMessage(ravlex::StringNew(names::ShowNotificationBadgeMessage), ravlex::BoxValue(count),
                      static_cast<int32_t>(TavixEngine::SendMessageOptions::DontRequireReceiver));
}

} // namespace game
