// MenuBadge: how the services show a count on the menu's notification badge without knowing the menu, which sits
// above them: a message by name to the menu's UI camera object. A scene without that object, or an object without a
// receiver of the message, does nothing.
#pragma once

#include <cstdint>

namespace game {

void ShowMenuNotificationBadge(int32_t count);

} // namespace game
