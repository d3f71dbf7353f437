// NetworkProbe: a transform moved along a path, and the messages and positions a peer of a network game sees.
#include "tests/e2e/scripts/NetworkProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstdio>
#include <string>

namespace e2e_scripts {

namespace {

// Supplies both ends of a network test: one component moves a transform along a looping path and
// logs each point, another logs the positions and connection events it sees, and two more log a
// remote call and a network spawn. Positions all go through PositionText, so a line on the sending
// side can be compared as text with one on the receiving side. Each component works alone and
// keeps its state in its own fields.
void Log(const std::string& text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text.c_str()));
}

// Nine significant digits: every float prints as a text of its own.
std::string PositionText(const TavixEngine::Vector3& position)
{
    // A float takes at most 15 characters in this format, as in -1.23456789e-38, so three of them
    // with two spaces and the terminator need 48 bytes.
    char text[96];
    std::snprintf(text, sizeof(text), "%.9g %.9g %.9g", static_cast<double>(position.x),
                  static_cast<double>(position.y), static_cast<double>(position.z));
    return text;
}

TavixEngine::Transform* OwnTransform(TavixEngine::MonoBehaviour* behaviour)
{
    return static_cast<TavixEngine::Transform*>(ravlex::NullCheck(behaviour->GetTransform()));
}

} // namespace

// A new point is set every m_FramesPerPoint frames and the path starts over after m_Count points.
// With 3 points and 2 frames per point, frames 0, 2, 4 and 6 set points 0, 1, 2 and 0, and the
// frames between only count.
void PathMover::Update()
{
    // The zero tests come before the remainder, so neither this line nor the division below can
    // divide by zero.
    if (m_Count <= 0 || m_FramesPerPoint <= 0 || m_Frame % m_FramesPerPoint != 0)
    {
        ++m_Frame;
        return;
    }
    const int32_t point = (m_Frame / m_FramesPerPoint) % m_Count;
    ++m_Frame;
    const float k = static_cast<float>(point);
    TavixEngine::Vector3 position;
    // Worked out from the start each time instead of added to the last position, so rounding
    // errors do not build up and each round repeats the same values.
    position.Set(m_Start.x + m_Step.x * k, m_Start.y + m_Step.y * k, m_Start.z + m_Step.z * k);
    OwnTransform(this)->SetLocalPosition(position);
    Log("Path: " + PositionText(position));
}

void NetworkListener::Update()
{
    if (!m_LogPositions)
        return;
    const TavixEngine::Vector3 position = OwnTransform(this)->GetLocalPosition();
    // The flag gets the first position logged even if it equals the initial m_Last. After that the
    // comparison is exact: the smallest change makes a line, and a resting object makes none.
    if (m_HasLogged && position.x == m_Last.x && position.y == m_Last.y && position.z == m_Last.z)
        return;
    m_HasLogged = true;
    m_Last = position;
    Log("Received: " + PositionText(position));
}

// The connection handlers log whether or not m_LogPositions is set; that flag only governs Update.
void NetworkListener::OnServerInitialized(int32_t player)
{
    Log("Net: OnServerInitialized " + std::to_string(player));
}

void NetworkListener::OnPlayerConnected(int32_t player)
{
    Log("Net: OnPlayerConnected " + std::to_string(player));
}

void NetworkListener::OnPlayerDisconnected(int32_t player)
{
    Log("Net: OnPlayerDisconnected " + std::to_string(player));
}

void NetworkListener::OnConnectedToServer()
{
    Log("Net: OnConnectedToServer");
}

void NetworkListener::OnDisconnectedFromServer(int32_t code)
{
    Log("Net: OnDisconnectedFromServer " + std::to_string(code));
}

void NetworkListener::OnFailedToConnect(int32_t code)
{
    Log("Net: OnFailedToConnect " + std::to_string(code));
}

void RPCTarget::Hit(int32_t amount, ravlex::String* text, TavixEngine::Vector3 where,
                    TavixEngine::NetworkMessageInfo info)
{
    // A null text is logged as an empty pair of quotes, like an empty one.
    Log("RPC: Hit " + std::to_string(amount) + " '" + (text != nullptr ? ravlex::StringToUtf8(text) : "") + "' " +
        PositionText(where) + " from " + std::to_string(info.m_Sender.index));
}

void SpawnLogger::OnNetworkInstantiate(TavixEngine::NetworkMessageInfo info)
{
    // This is the world position, whereas the path and received lines use the local one; the two
    // differ for an object under a moved parent.
    Log("Spawned: " + ravlex::StringToUtf8(get_name()) + " at " + PositionText(OwnTransform(this)->GetPosition()) +
        " from " + std::to_string(info.m_Sender.index));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::PathMover, "Assembly-CSharp.dll", "E2E", "PathMover")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Start, m_Step, m_Count, m_FramesPerPoint, m_Frame);
    b.Method("Update", &e2e_scripts::PathMover::Update);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::NetworkListener, "Assembly-CSharp.dll", "E2E", "NetworkListener")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_LogPositions, m_HasLogged, m_Last);
    b.Method("Update", &e2e_scripts::NetworkListener::Update);
    b.Method("OnServerInitialized", &e2e_scripts::NetworkListener::OnServerInitialized);
    b.Method("OnPlayerConnected", &e2e_scripts::NetworkListener::OnPlayerConnected);
    b.Method("OnPlayerDisconnected", &e2e_scripts::NetworkListener::OnPlayerDisconnected);
    b.Method("OnConnectedToServer", &e2e_scripts::NetworkListener::OnConnectedToServer);
    b.Method("OnDisconnectedFromServer", &e2e_scripts::NetworkListener::OnDisconnectedFromServer);
    b.Method("OnFailedToConnect", &e2e_scripts::NetworkListener::OnFailedToConnect);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::RPCTarget, "Assembly-CSharp.dll", "E2E", "RPCTarget")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The attribute marks Hit as a method that can be called over the network.
    b.Method("Hit", &e2e_scripts::RPCTarget::Hit).Attribute<TavixEngine::RPC>();
}

RAVLEX_DEFINE_CLASS(e2e_scripts::SpawnLogger, "Assembly-CSharp.dll", "E2E", "SpawnLogger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnNetworkInstantiate", &e2e_scripts::SpawnLogger::OnNetworkInstantiate);
}
