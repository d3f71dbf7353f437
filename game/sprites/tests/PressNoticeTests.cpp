// The UI items' press notice: heard only through a receiver the services hand in, once per notice.
#include "game/sprites/PressNotice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TavixEngine::GameObject*>& Heard()
{
    static std::vector<TavixEngine::GameObject*> heard;
    return heard;
}

void Hear(TavixEngine::GameObject* pressed)
{
    Heard().push_back(pressed);
}

TEST(PressNotice, ReachesTheReceiverOncePerNoticeOnlyWhileOneIsSet)
{
    // Stand-ins for two game objects: the notice passes the pointer on and never reads it.
    auto* first = reinterpret_cast<TavixEngine::GameObject*>(0x1000);
    auto* second = reinterpret_cast<TavixEngine::GameObject*>(0x2000);
    Heard().clear();
    game::SetPressNoticeReceiver(nullptr);
    game::NoticePress(first);
    EXPECT_TRUE(Heard().empty()) << "before the services start nobody hears a press";

    game::SetPressNoticeReceiver(&Hear);
    EXPECT_EQ(game::GetPressNoticeReceiver(), &Hear);
    game::NoticePress(second);
    game::NoticePress(first);
    game::NoticePress(second);
    EXPECT_EQ(Heard(), (std::vector<TavixEngine::GameObject*>{second, first, second}));

    game::SetPressNoticeReceiver(nullptr);
    game::NoticePress(first);
    EXPECT_EQ(Heard().size(), 3u) << "after the services stop nobody hears a press";
}

} // namespace
