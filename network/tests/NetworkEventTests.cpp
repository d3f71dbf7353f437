// Network event tests: the two broadcasts reach every active game object, with the integer argument or none.
#include "network/NetworkUtility.h"

#include "object/BuiltinMessages.h"
#include "object/tests/GameObjectFixture.h"

namespace {
using NetworkEventTest = GameObjectTest;
}  // namespace

TEST_F(NetworkEventTest, BroadcastsReachActiveGameObjectsWithTheirArgument) {
    GameObject* first = MakeGameObject("First");
    GameObject* second = MakeGameObject("Second");
    GameObject* idle = MakeGameObject("Idle", nullptr, false);
    AddProbe(first, "first");
    AddProbe(second, "second");
    AddProbe(idle, "idle");

    gProbeEvents.clear();
    SendNetworkEventToAll(kOnLayersChangedMessage, 19);
    // Run-time instance IDs count down: the later object comes first. The inactive one hears nothing.
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"second OnLayersChanged 19", "first OnLayersChanged 19"}));

    gProbeEvents.clear();
    SendNetworkEventToAllNoArgument(kOnLayersChangedMessage);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"second OnLayersChanged", "first OnLayersChanged"}));
}
