// NetworkProbe: test script components for a network game between two tavix-player processes. A PathMover moves
// its transform through m_Count points from m_Start by m_Step, one point every m_FramesPerPoint frames, logging
// each point it takes ("Path: x y z"). A NetworkListener logs the network messages it hears ("Net: OnPlayerConnected
// 1") and, when m_LogPositions is set, every local position its transform takes on ("Received: x y z").
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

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

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::PathMover)
RAVLEX_DECLARE_CLASS(e2e_scripts::NetworkListener)
