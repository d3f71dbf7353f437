// RPCTestFixture: a server manager on 127.0.0.1 in a scene with scripts, test peers (and client managers) joining
// it, a pump that runs them all, and a record of the RPCs each peer sent to whom.
#pragma once

#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "tests/network_rpc/RPCTestScripts.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/net_peer/TestPeer.h"
#include "tests/support/LogCapture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RPCTest : public ScriptSceneTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override;
    void SetUp() override;
    void TearDown() override;

    NetworkManager* MakeManager();
    // Runs the managers' frames and the peers' polls until the condition holds or five seconds pass.
    bool PumpUntil(const std::function<bool()>& condition);
    // Runs everything for a while, for what must not arrive.
    void PumpFor(int milliseconds);
    test_peer::TestPeer& JoinPeer();
    NetworkManager* JoinClientManager();

    // A game object with a view (state sending off) and the scripts, in order.
    ::GameObject* MakeViewObject(const char* name, const NetworkViewID& viewID,
                                 const std::vector<ScriptingClassPtr>& scripts, uint32_t group = 0);
    NetworkView* ViewOf(::GameObject* gameObject);
    static std::string SenderText(const test_peer::TestPeer& peer, int32_t playerID);
    // The calls of that name a peer received since the last call.
    static std::vector<test_peer::ReceivedCall> CallsNamed(test_peer::TestPeer& peer, const std::string& name);

    NetworkManager* server = nullptr;
    std::vector<NetworkManager*> clients;
    std::vector<std::unique_ptr<test_peer::TestPeer>> peers;
    std::unique_ptr<LogCapture> log;
};
