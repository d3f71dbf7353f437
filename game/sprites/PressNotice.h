// PressNotice: how a touched UI item tells the game's press-hint tracker which object was pressed. The tracker lives
// with the services, above the toolkit, so the services hand in their receiver when they start; a press before
// that, or in a scene without the services, tells nobody.
#pragma once

namespace TavixEngine {
struct GameObject;
}

namespace game {

// A plain function: it holds no script reference, and finds the tracker itself at each call.
using PressNoticeReceiver = void (*)(TavixEngine::GameObject* pressed);

// The services' start-up sets it, their shutdown clears it (null).
void SetPressNoticeReceiver(PressNoticeReceiver receiver);
PressNoticeReceiver GetPressNoticeReceiver();
// An item's press or release about to send its message: the receiver hears of the pressed object, if there is one.
void NoticePress(TavixEngine::GameObject* pressed);

} // namespace game
