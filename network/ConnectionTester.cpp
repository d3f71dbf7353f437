// ConnectionTester: the test's messages and its one-minute limit on the wall clock.
#include "network/ConnectionTester.h"

#include "core/Log.h"
#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/NatPunchthroughClient.h"
#include "kits/net/RakPeerInterface.h"
#include "network/NetworkManager.h"

using tavix::net::SystemAddress;

namespace
{
constexpr uint8_t kTestRequestMessage = 253;
constexpr uint8_t kTestReplyMessage = 254;
// NAT types 0 to 4 as statuses.
constexpr int32_t kNATTypeStatus[] = {2, 7, 8, 5, 6};
} // namespace

ConnectionTester::ConnectionTester(const SystemAddress& testerAddress, int32_t kind)
    : m_Kind(kind), m_Peer(tavix::net::GetRakPeerInterface()),
      m_Detection(std::make_unique<tavix::net::NatTypeDetectionClient>()), m_Address(testerAddress),
      m_StartTime(NetworkWallClockSeconds())
{
    m_Peer->AttachPlugin(m_Detection.get());
}

ConnectionTester::~ConnectionTester()
{
    m_Peer->DetachPlugin(m_Detection.get());
    tavix::net::DestroyRakPeerInterface(m_Peer);
}

bool ConnectionTester::Connect()
{
    const tavix::net::SocketDescriptor socket(0, "");
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 30, &socket, 1))
        return false;
    return m_Peer->Connect(m_Address.ToString(false).c_str(), m_Address.port, nullptr, 0, 0, 12, 500);
}

void ConnectionTester::StartTest()
{
    if (m_Kind == kNATTypeTest)
    {
        NetworkInfo(nullptr, "Starting NAT connection test.");
        m_Detection->DetectNATType(m_Address);
        return;
    }
    const NetworkManager* manager = NetworkManager::Instance();
    const int32_t port = manager != nullptr ? manager->GetListenPort() : 0;
    tavix::net::BitStream request;
    request.Write(kTestRequestMessage);
    request.Write(port);
    m_Peer->Send(&request, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE, 0, m_Address, false);
    NetworkInfo(nullptr, "Connection Tester requesting test on external IP and port %d", port);
}

void ConnectionTester::Finish(int32_t status)
{
    m_Status = status;
    m_Kind = 0;
    m_Peer->Shutdown(200, 0, tavix::net::LOW_PRIORITY);
}

void ConnectionTester::ReportReached()
{
    Finish(2);
}

int32_t ConnectionTester::Update()
{
    using namespace tavix::net;
    if (m_Kind != 0 && NetworkWallClockSeconds() - m_StartTime > kTimeoutSeconds)
    {
        NetworkInfo(nullptr, "Timeout during connection test");
        m_Status = -2;
        m_Kind = 0;
        return -2;
    }
    if (!m_Peer->IsActive() || m_Kind == 0)
        return m_Status;
    while (m_Kind != 0)
    {
        Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        const uint8_t identifier = packet->length > 0 ? packet->data[0] : 0;
        const std::string sender = packet->systemAddress.ToString(true);
        switch (identifier)
        {
        case ID_CONNECTION_REQUEST_ACCEPTED:
            StartTest();
            break;
        case ID_ALREADY_CONNECTED:
            NetworkInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
            StartTest();
            break;
        case ID_CONNECTION_ATTEMPT_FAILED:
            NetworkInfo(nullptr, "Failed to connect to connection tester at %s", sender.c_str());
            Finish(-2);
            break;
        case ID_NO_FREE_INCOMING_CONNECTIONS:
            WriteLogEntry("The connection tester is not accepting new connections, test finished.", 0, "", 0,
                          kLogModeError, 0, 0);
            Finish(-2);
            break;
        case ID_DISCONNECTION_NOTIFICATION:
            NetworkInfo(nullptr, "Disconnected from connection tester.");
            Finish(-2);
            break;
        case ID_CONNECTION_LOST:
            WriteLogEntry("Lost connection to connection tester.", 0, "", 0, kLogModeError, 0, 0);
            Finish(-2);
            break;
        case ID_CONNECTION_BANNED:
            NetworkInfo(nullptr, "The connection tester has banned this connection.");
            Finish(-2);
            break;
        case ID_NAT_TYPE_DETECTION_RESULT:
        {
            const int32_t type = packet->length > 1 ? packet->data[1] : -1;
            if (type >= 0 && type <= 4)
                Finish(kNATTypeStatus[type]);
            else
            {
                WriteLogEntry("Connection Tester returned invalid NAT type.", 0, "", 0, kLogModeError, 0, 0);
                Finish(-2);
            }
            break;
        }
        case kTestReplyMessage:
            Finish(3);
            break;
        default:
            NetworkInfo(nullptr, "Received invalid message type %d from connection tester at %s", identifier,
                        sender.c_str());
            break;
        }
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}
