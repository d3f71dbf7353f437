// The relay scene's behaviour in the player loop: the pools cleared at its start, the stored next screen loaded a
// tenth of a second later and taken out of the session store, and the menu for an empty or a missing one.
#include "tests/menus/AccountFlowFixture.h"

#include "game/menus/SceneRelay.h"
#include "game/services/ObjectPool.h"
#include "game/services/SessionStore.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

using account_flow_test::g_loads;
namespace names = game::names;

class SceneRelayTest : public AccountFlowTest
{
protected:
    game::SessionStore* Session() { return game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>(); }
    // Frames run until the relay loads, counted from its start; the frame clock steps kDelta each frame.
    int FramesUntilLoad()
    {
        AddScriptOf<game::SceneRelay>(ScriptObject(names::kResultsScene));
        RunFrame();
        const float started = frameTimes.back();
        for (int frame = 1; frame <= 20; ++frame)
        {
            RunFrame();
            if (!g_loads.empty())
            {
                loadedAfterSeconds = frameTimes.back() - started;
                return frame;
            }
        }
        return -1;
    }
    float loadedAfterSeconds = 0;
};

TEST_F(SceneRelayTest, TheStoredScreenLoadsATenthOfASecondAfterTheStartAndTheKeyIsGone)
{
    Session()->SetValue(T(names::kFlowNextScreen), T(names::ScoreResultsNextScene));
    // The first frame whose time is 0.1 s or more past the start: ceil(0.1 / delta) frames.
    const int expectedFrames = static_cast<int>(std::ceil(0.1 / kDelta));
    EXPECT_EQ(FramesUntilLoad(), expectedFrames);
    EXPECT_GE(loadedAfterSeconds, 0.1f);
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::ScoreResultsNextScene}));
    EXPECT_FALSE(Session()->Contains(T(names::kFlowNextScreen)));
}

TEST_F(SceneRelayTest, AnEmptyOrMissingNextScreenLoadsTheMenu)
{
    const struct {
        const char* name;
        bool store;
    } cases[] = {{"empty", true}, {"missing", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_loads.clear();
        if (c.store)
            Session()->SetValue(T(names::kFlowNextScreen), ravlex::StringEmpty());
        EXPECT_GT(FramesUntilLoad(), 0);
        EXPECT_EQ(g_loads, (std::vector<std::string>{names::MenuSceneName}));
        EXPECT_FALSE(Session()->Contains(T(names::kFlowNextScreen)));
    }
}

TEST_F(SceneRelayTest, APoolRegisteredBeforeTheRelayIsUnknownAfterIt)
{
    auto* pool = ravlex::New<game::PrefabPool>();
    game::ObjectPool::PoolsByName()->set_Item(T("relay_pool"), pool);
    ASSERT_TRUE(game::ObjectPool::HasPool(T("relay_pool")));
    AddScriptOf<game::SceneRelay>(ScriptObject(names::kResultsScene));
    RunFrame();
    EXPECT_FALSE(game::ObjectPool::HasPool(T("relay_pool")));
}

} // namespace
