// Network view state tests: what the three modes put on the wire between a server and its clients on 127.0.0.1,
// the send interval, the refusals of state messages and the observed kinds through their module interfaces.
#include "network/tests/NetworkTestFixture.h"

#include "core/IAnimationStateNetworkProvider.h"
#include "core/IPhysics.h"
#include "core/ModuleInterfaces.h"
#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"
#include "tests/support/LogCapture.h"

using tavix::net::BitStream;

namespace
{
// Time stamp marker, 8 bytes of time, the message type and a short view ID.
constexpr uint32_t kHeaderBits = (1 + 8 + 1 + 2) * 8;
constexpr uint32_t kTransformFloats = 10;

uint32_t BytesFor(uint32_t bits)
{
    return (bits + 7) / 8;
}

// A server with one scene view observing a transform, and clients with the same scene view.
class NetworkStateTest : public NetworkTest
{
protected:
    void StartServer()
    {
        server = MakeManager();
        Use(server);
        ASSERT_TRUE(server->StartServer(0, 8, "", "127.0.0.1"));
    }

    NetworkManager* Join()
    {
        NetworkManager* client = MakeManager();
        // The clock stands before any send interval while the client joins; each test's passes set it.
        gTestClockSeconds = -10.0;
        Use(client);
        EXPECT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), "", "127.0.0.1"), 0);
        EXPECT_TRUE(PumpUntil({server, client}, [&] { return client->IsClient(); }));
        return client;
    }

    NetworkView* ViewOn(NetworkManager* manager, const char* name, int32_t mode, const NetworkViewID& id)
    {
        Use(manager);
        GameObject* gameObject = MakeGameObject(name);
        return AddView(gameObject, gameObject->FindComponentDerivedFrom(ClassIDs::Transform)
                                       ? static_cast<Component*>(gameObject->FindComponentDerivedFrom(ClassIDs::Transform))
                                       : nullptr,
                       mode, id);
    }

    static Transform& TransformOf(NetworkView& view) { return *static_cast<Transform*>(view.GetObserved()); }

    void ServerFrameAt(double seconds)
    {
        gTestClockSeconds = seconds;
        Use(server);
        server->NetworkUpdate();
    }

    NetworkManager* server = nullptr;
};

class RecordingPhysics : public IPhysics
{
public:
    void SetBodyState(Rigidbody& body, const BodyState& state) override
    {
        setBody = &body;
        received = state;
    }
    void GetBodyState(Rigidbody& body, BodyState& state) override
    {
        getBody = &body;
        state = sent;
    }
    BodyState sent;
    BodyState received;
    Rigidbody* setBody = nullptr;
    Rigidbody* getBody = nullptr;
};

class RecordingAnimation : public IAnimationStateNetworkProvider
{
public:
    int32_t GetNetworkStateCount(Animation&) override { return static_cast<int32_t>(states.size()); }
    void GetNetworkStates(Animation&, AnimationStateNetworkRecord* records, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            records[i] = states[i];
    }
    void SetNetworkStates(Animation&, const AnimationStateNetworkRecord* records, int32_t count) override
    {
        applied.assign(records, records + count);
    }
    std::vector<AnimationStateNetworkRecord> states;
    std::vector<AnimationStateNetworkRecord> applied;
};

// The stream of a packed message, positioned after its view ID; the message type comes out.
uint8_t SkipHeader(BitStream& stream)
{
    uint8_t marker = 0, type = 0;
    uint64_t time = 0;
    stream.Read(marker);
    stream.Read(time);
    stream.Read(type);
    NetworkViewID id;
    id.ReadCompact(stream);
    return type;
}
} // namespace

TEST_F(NetworkStateTest, ReliableDeltaModeOnTheWire)
{
    StartServer();
    NetworkView* source = ViewOn(server, "Source", 1, NetworkViewID::SceneID(1));
    NetworkManager* first = Join();
    NetworkView* mirror = ViewOn(first, "Mirror", 1, NetworkViewID::SceneID(1));
    ClearSent();

    TransformOf(*source).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ServerFrameAt(1.0);
    std::vector<SentRecord> sent = TakeSent(server->GetPeer(), {127, 128});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentIdentifier(sent[0]), 128);
    EXPECT_EQ(sent[0].reliability, tavix::net::RELIABLE_ORDERED);
    ASSERT_TRUE(PumpUntil({first}, [&] { return TransformOf(*mirror).GetLocalPosition().y == 2.0f; }));
    EXPECT_TRUE(mirror->HasReceivedInitialState());

    // A second player gets its initial state in the pass in which the first gets an update with change bits:
    // x changed (1 + 32 bits), every other value one bit.
    NetworkManager* second = Join();
    NetworkView* secondMirror = ViewOn(second, "SecondMirror", 1, NetworkViewID::SceneID(1));
    ClearSent();
    TransformOf(*source).SetLocalPosition(Vector3f(5.0f, 2.0f, 3.0f));
    ServerFrameAt(2.0);
    sent = TakeSent(server->GetPeer(), {127, 128});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(SentIdentifier(sent[0]), 127);
    EXPECT_EQ(sent[0].target, first->GetOwnAddress());
    EXPECT_EQ(sent[0].bytes.size(), BytesFor(kHeaderBits + 33 + (kTransformFloats - 1)));
    EXPECT_EQ(SentIdentifier(sent[1]), 128);
    EXPECT_EQ(sent[1].target, second->GetOwnAddress());
    ASSERT_TRUE(PumpUntil({first, second}, [&] {
        return TransformOf(*mirror).GetLocalPosition().x == 5.0f && TransformOf(*secondMirror).GetLocalPosition().x == 5.0f;
    }));

    // Nothing changed: nothing is sent.
    ServerFrameAt(3.0);
    EXPECT_TRUE(TakeSent(server->GetPeer(), {127, 128}).empty());
}

TEST_F(NetworkStateTest, UnreliableModeSendsEverythingEachIntervalAndModeOffNothing)
{
    StartServer();
    NetworkView* source = ViewOn(server, "Source", 2, NetworkViewID::SceneID(1));
    ViewOn(server, "Silent", 0, NetworkViewID::SceneID(2));
    // No player yet: nothing is sent.
    ServerFrameAt(1.0);
    EXPECT_TRUE(TakeSent(server->GetPeer(), {}).empty());

    NetworkManager* client = Join();
    NetworkView* mirror = ViewOn(client, "Mirror", 2, NetworkViewID::SceneID(1));
    ClearSent();
    struct Step
    {
        double seconds;
        size_t expectedMessages;
    };
    // 15 sends a second: 1/15 s must pass between passes.
    const Step steps[] = {{10.0, 1}, {10.05, 0}, {10.07, 1}, {10.10, 0}, {10.14, 1}};
    size_t total = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.seconds);
        ServerFrameAt(step.seconds);
        const std::vector<SentRecord> sent = TakeSent(server->GetPeer(), {127, 128});
        ASSERT_EQ(sent.size(), step.expectedMessages);
        if (sent.empty())
            continue;
        // The first message to the player is its initial state; later ones are full unreliable updates.
        EXPECT_EQ(SentIdentifier(sent[0]), total == 0 ? 128 : 127);
        EXPECT_EQ(sent[0].reliability, total == 0 ? tavix::net::RELIABLE_ORDERED : tavix::net::UNRELIABLE_SEQUENCED);
        EXPECT_EQ(sent[0].bytes.size(), BytesFor(kHeaderBits + kTransformFloats * 32));
        ++total;
    }
    TransformOf(*source).SetLocalPosition(Vector3f(0.0f, 7.0f, 0.0f));
    ServerFrameAt(11.0);
    ASSERT_TRUE(PumpUntil({client}, [&] { return TransformOf(*mirror).GetLocalPosition().y == 7.0f; }));

    // An update for a mode-2 view is applied without any initial state; a mode-1 view drops it.
    for (int32_t mode : {2, 1})
    {
        SCOPED_TRACE(mode);
        LogCapture log;
        NetworkView* fresh = ViewOn(client, "Fresh", mode, NetworkViewID::SceneID(3));
        NetworkView* packer = ViewOn(client, "Packer", 2, NetworkViewID::SceneID(3));
        TransformOf(*packer).SetLocalPosition(Vector3f(4.0f, 0.0f, 0.0f));
        BitStream message;
        packer->PackState(message, nullptr, nullptr, 127);
        SkipHeader(message);
        NetworkMessageInfo info;
        fresh->ReceiveState(message, info, 127);
        EXPECT_EQ(TransformOf(*fresh).GetLocalPosition().x, mode == 2 ? 4.0f : 0.0f);
        EXPECT_EQ(log.Count("Received state update for view ID SceneID: 3 Level Prefix: 0 but no initial state has "
                            "ever been sent. Ignoring message."),
                  mode == 1 ? 1 : 0);
    }
}

TEST_F(NetworkStateTest, ClientSendsOnlyItsOwnViewsToItsServer)
{
    StartServer();
    NetworkManager* client = Join();
    // Player 1 holds batches 0 and 1: IDs 0 to 99.
    const NetworkViewID owned(0, 60, 0);
    NetworkView* serverCopy = ViewOn(server, "ServerCopy", 1, owned);
    Use(server);
    serverCopy->SetViewID(owned);
    NetworkView* own = ViewOn(client, "Own", 1, owned);
    Use(client);
    own->SetViewID(owned);
    ViewOn(client, "Scene", 1, NetworkViewID::SceneID(4));
    ClearSent();

    TransformOf(*own).SetLocalPosition(Vector3f(0.0f, 0.0f, 9.0f));
    gTestClockSeconds = 1.0;
    Use(client);
    client->NetworkUpdate();
    const std::vector<SentRecord> sent = TakeSent(client->GetPeer(), {127, 128});
    ASSERT_EQ(sent.size(), 1u) << "the scene view is the server's";
    EXPECT_EQ(sent[0].target, client->GetServerAddress());
    ASSERT_TRUE(PumpUntil({server}, [&] { return TransformOf(*serverCopy).GetLocalPosition().z == 9.0f; }));

    // The server does not send the view back to its owner.
    ClearSent();
    ServerFrameAt(2.0);
    EXPECT_TRUE(TakeSent(server->GetPeer(), {127, 128}).empty());
}

TEST_F(NetworkStateTest, RefusedStateMessages)
{
    StartServer();
    NetworkManager* client = Join();
    NetworkView* clientOwned = ViewOn(client, "ClientOwned", 2, NetworkViewID(0, 10, 0));
    NetworkView* serverScene = ViewOn(server, "ServerScene", 2, NetworkViewID::SceneID(5));
    ViewOn(server, "ServerCopy", 2, NetworkViewID(0, 10, 0));
    const tavix::net::SystemAddress clientOnServer = server->GetPlayerRecords().at(0).address;
    const tavix::net::SystemAddress serverOnClient = client->GetPlayerRecords().at(0).address;

    auto deliver = [&](NetworkManager* to, const tavix::net::SystemAddress& from, const NetworkViewID& id) {
        BitStream message;
        message.Write(static_cast<uint8_t>(127));
        id.WriteCompact(message);
        for (int i = 0; i < 10; ++i)
            message.Write(1.0f);
        tavix::net::Packet packet;
        packet.systemAddress = from;
        packet.data = message.GetData();
        packet.length = message.GetNumberOfBytesUsed();
        packet.bitSize = packet.length * 8;
        Use(to);
        to->DispatchPacket(packet);
    };
    struct RefusalCase
    {
        const char* name;
        std::function<void()> run;
        std::string expected;
    };
    const std::vector<RefusalCase> cases = {
        {"client: an update for its own view", [&] { deliver(client, serverOnClient, NetworkViewID(0, 10, 0)); },
         "State update for an object this players owns has been received. Packet was ignored."},
        {"client: from a peer without a record, a rule breaker",
         [&] { deliver(client, tavix::net::SystemAddress(0x0100007F, 9), NetworkViewID(0, 10, 0)); },
         "Message 127 from 127.0.0.1:9, which may not send it; the connection was closed."},
        {"server: a client's update for a view it does not own",
         [&] { deliver(server, clientOnServer, NetworkViewID::SceneID(5)); },
         "State update from player 1 (" + clientOnServer.ToString(true) +
             ") for view ID SceneID: 5 Level Prefix: 0, which it does not own. Packet was ignored."},
        {"unknown view", [&] { deliver(server, clientOnServer, NetworkViewID(0, 77, 0)); },
         "Received state update for view id' AllocatedID: 77' but the NetworkView doesn't exist"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.run();
        EXPECT_EQ(log.Count(c.expected), 1) << log.All();
    }
    EXPECT_EQ(TransformOf(*clientOwned).GetLocalPosition().x, 0.0f);
    EXPECT_EQ(TransformOf(*serverScene).GetLocalPosition().x, 0.0f);
    // The owner's own update is applied.
    deliver(server, clientOnServer, NetworkViewID(0, 10, 0));
}

TEST_F(NetworkStateTest, ObservedKindsThroughTheirInterfaces)
{
    StartServer();
    GameObject* holder = MakeGameObject("Holder");
    auto addComponent = [&](int32_t classID) {
        Object* component = Object::CreateFromClassID(classID, 0, 40, kCreateObjectDefault);
        created.push_back(component);
        holder->AddComponentInternal(static_cast<Component*>(component));
        return static_cast<Component*>(component);
    };
    Component* body = addComponent(ClassIDs::Rigidbody);
    Component* animation = addComponent(ClassIDs::Animation);
    Component* unsupported = addComponent(ClassIDs::MeshFilter);
    NetworkView* view = AddView(holder, body, 2, NetworkViewID::SceneID(8));

    RecordingPhysics physics;
    physics.sent.position = Vector3f(1, 2, 3);
    physics.sent.rotation = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    physics.sent.velocity = Vector3f(-1, 0, 4);
    physics.sent.angularVelocity = Vector3f(0, 9, 0);
    BitStream message;
    // No physics module: nothing is packed.
    EXPECT_FALSE(view->PackState(message, nullptr, nullptr, 128));
    EXPECT_EQ(message.GetNumberOfBitsUsed(), kHeaderBits);
    SetPhysicsInterface(&physics);
    EXPECT_TRUE(view->PackState(message, nullptr, nullptr, 128));
    EXPECT_EQ(message.GetNumberOfBitsUsed(), kHeaderBits + 13 * 32);
    EXPECT_EQ(SkipHeader(message), 128);
    view->ReceiveState(message, NetworkMessageInfo(), 128);
    SetPhysicsInterface(nullptr);
    EXPECT_EQ(physics.getBody, reinterpret_cast<Rigidbody*>(body));
    EXPECT_EQ(physics.setBody, reinterpret_cast<Rigidbody*>(body));
    EXPECT_EQ(physics.received.velocity.z, 4.0f);
    EXPECT_EQ(physics.received.rotation.w, 0.5f);
    EXPECT_EQ(physics.received.angularVelocity.y, 9.0f);

    RecordingAnimation provider;
    provider.states = {{true, 1.0f, 0.25f}, {false, 0.0f, 3.5f}};
    view->SetObserved(animation);
    SetAnimationStateNetworkProviderInterface(&provider);
    EXPECT_TRUE(view->PackState(message, nullptr, nullptr, 128));
    EXPECT_EQ(message.GetNumberOfBitsUsed(), kHeaderBits + 2 * (1 + 64));
    SkipHeader(message);
    view->ReceiveState(message, NetworkMessageInfo(), 128);
    SetAnimationStateNetworkProviderInterface(nullptr);
    ASSERT_EQ(provider.applied.size(), 2u);
    EXPECT_EQ(provider.applied[0].enabled, true);
    EXPECT_EQ(provider.applied[0].time, 0.25f);
    EXPECT_EQ(provider.applied[1].enabled, false);
    EXPECT_EQ(provider.applied[1].time, 3.5f);

    LogCapture log;
    view->SetObserved(unsupported);
    EXPECT_FALSE(view->PackState(message, nullptr, nullptr, 128));
    EXPECT_EQ(log.Count("Network View synchronization of  MeshFilter is not supported. Pack the state manually from a "
                        "script."),
              1);
    view->ReceiveState(message, NetworkMessageInfo(), 128);
    EXPECT_EQ(log.Count("Network View synchronization error. Received packet but the observed class is not supported "
                        "as a synchronization type"),
              1);
    view->SetObserved(nullptr);
    view->ReceiveState(message, NetworkMessageInfo(), 128);
    EXPECT_EQ(log.Count("Receiving state for an object whose network view exists but the observed object no longer "
                        "exists"),
              1);
}
