// PressNotice: the receiver slot of the UI items' press notices.
#include "game/sprites/PressNotice.h"

namespace game {

namespace {
PressNoticeReceiver s_Receiver = nullptr;
}

void SetPressNoticeReceiver(PressNoticeReceiver receiver)
{
    s_Receiver = receiver;
}

PressNoticeReceiver GetPressNoticeReceiver()
{
    return s_Receiver;
}

void NoticePress(TavixEngine::GameObject* pressed)
{
    if (s_Receiver != nullptr)
        s_Receiver(pressed);
}

} // namespace game
