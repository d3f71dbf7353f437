// NetworkProbe: test script components for a network game between two tavix-player processes. A PathMover moves
// its transform through m_Count points from m_Start by m_Step, one point every m_FramesPerPoint frames, logging
// each point it takes ("Path: x y z"). A NetworkListener logs the network messages it hears ("Net: OnPlayerConnected
// 1") and, when m_LogPositions is set, every local position its transform takes on ("Received: x y z").
#pragma once

#include "scripting/script/ComponentAttributes.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/NetworkValues.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/String.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct PathMover : TavixEngine::MonoBehaviour {
    TavixEngine::Vector3 m_Start;
    TavixEngine::Vector3 m_Step;
    int32_t m_Count = 0;
    int32_t m_FramesPerPoint = 1;
    int32_t m_Frame = 0;

    void Update();
};

struct NetworkListener : TavixEngine::MonoBehaviour {
    bool m_LogPositions = false;
    bool m_HasLogged = false;
    TavixEngine::Vector3 m_Last;

    void Update();
    void OnServerInitialized(int32_t player);
    void OnPlayerConnected(int32_t player);
    void OnPlayerDisconnected(int32_t player);
    void OnConnectedToServer();
    void OnDisconnectedFromServer(int32_t code);
    void OnFailedToConnect(int32_t code);
};

// An RPC target: logs each call of Hit ("RPC: Hit 7 'text' 1 2 3 from 1", the last the sender's player ID).
struct RPCTarget : TavixEngine::MonoBehaviour {
    void Hit(int32_t amount, ravlex::String* text, TavixEngine::Vector3 where, TavixEngine::NetworkMessageInfo info);
};

// On a prefab instantiated over the network: logs the clone ("Spawned: Ship(Clone) at 1.5 2 -3 from 1").
struct SpawnLogger : TavixEngine::MonoBehaviour {
    void OnNetworkInstantiate(TavixEngine::NetworkMessageInfo info);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::PathMover)
RAVLEX_DECLARE_CLASS(e2e_scripts::NetworkListener)
RAVLEX_DECLARE_CLASS(e2e_scripts::RPCTarget)
RAVLEX_DECLARE_CLASS(e2e_scripts::SpawnLogger)
