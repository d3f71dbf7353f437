// NetworkTestFixture: the object system with the real network classes, the asset bundle and the managers on
// 127.0.0.1.
#include "network/tests/NetworkTestFixture.h"

#include "network/AssetBundle.h"

#include "kits/net/MessageIdentifiers.h"
#include "object/DestroyObject.h"

namespace
{
void RecordSent(const tavix::net::SentMessage& message)
{
    std::lock_guard guard(gSentLock);
    SentRecord record;
    record.peer = message.peer;
    record.bytes.assign(message.data, message.data + message.length);
    record.reliability = message.reliability;
    record.target = message.target;
    gSent.push_back(std::move(record));
}

void RegisterProbeComponent()
{
    ClassRegistry::AddClassFromTable(ClassIDs::MeshFilter, sizeof(ProbeComponent), &ProduceObject<ProbeComponent>);
}

bool HasOwnCallbacks(int32_t classID)
{
    for (int32_t own : {ClassIDs::GameObject, ClassIDs::Component, ClassIDs::LevelGameManager, ClassIDs::Transform,
                        ClassIDs::GlobalGameManager, ClassIDs::Behaviour, ClassIDs::GameManager,
                        ClassIDs::EditorExtension, ClassIDs::TagManager, ClassIDs::NamedObject,
                        ClassIDs::DelayedCallManager, ClassIDs::MeshFilter, ClassIDs::NetworkView,
                        ClassIDs::NetworkManager, ClassIDs::MasterServerInterface, ClassIDs::AssetBundle})
        if (own == classID)
            return true;
    return false;
}
} // namespace

uint8_t SentIdentifier(const SentRecord& record)
{
    if (record.bytes.empty())
        return 0;
    if (record.bytes[0] == tavix::net::ID_TIMESTAMP && record.bytes.size() >= 10)
        return record.bytes[9];
    return record.bytes[0];
}

void NetworkTest::SetUp()
{
    gProbeEvents.clear();
    gProbeOnMessage = nullptr;
    gTestClockSeconds = 0.0;
    gTestQuitRequested = true;
    ClearSent();
    tavix::net::SetSendObserver(&RecordSent);
    NetworkManagerHooks hooks;
    hooks.realtimeSinceStartup = [] { return gTestClockSeconds; };
    hooks.quitRequested = [] { return gTestQuitRequested; };
    SetNetworkManagerHooks(hooks);

    InitializeObjectSystem();
    HandOverNetworkClassCallbacks();
    HandOverAssetBundleClassCallbacks();
    RegisterAllClassCallbacks();
    ClassRegistry::AddClassCallbacks(ClassIDs::MeshFilter, &RegisterProbeComponent, nullptr, nullptr, nullptr);
    for (const ClassIDInfo& info : GetClassIDTable())
        if (info.classID != ClassIDs::Object && !HasOwnCallbacks(info.classID))
            ClassRegistry::AddClassCallbacks(info.classID, kTableTestComponentCallbacks[info.classID], nullptr,
                                             nullptr, nullptr);
    InitializeClasses();
    CreateMessageHandlerTable();
    for (const MessageIdentifier* message :
         {&kOnServerInitializedMessage, &kOnPlayerConnectedMessage, &kOnConnectedToServerMessage,
          &kOnPlayerDisconnectedMessage, &kOnDisconnectedFromServerMessage, &kOnFailedToConnectMessage,
          &kOnFailedToConnectToMasterServerMessage, &kOnDisconnectedFromMasterServerMessage,
          &kOnMasterServerEventMessage})
        RegisterMessageHandler(ClassIDs::MeshFilter, *message, &ProbeRecordMessage, 0);
    BuildMessageHandlerTable();
    InitializeClassesAfterStartup();
}

void NetworkTest::TearDown()
{
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        DeleteObjectNow(*it);
    created.clear();
    for (NetworkManager* manager : managers)
        DeleteObjectNow(manager);
    managers.clear();
    GetManagerContext().SetManager(kNetworkManagerSlot, nullptr);
    gProbeOnMessage = nullptr;
    tavix::net::SetSendObserver(nullptr);
    SetNetworkManagerHooks({});
    CleanupClasses();
    CleanupObjectSystem();
}

NetworkManager* NetworkTest::MakeManager()
{
    auto* manager = static_cast<NetworkManager*>(
        Object::CreateFromClassID(ClassIDs::NetworkManager, 0, 40, kCreateObjectDefault));
    managers.push_back(manager);
    return manager;
}

bool NetworkTest::PumpUntil(const std::vector<NetworkManager*>& pumped, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (NetworkManager* manager : pumped)
        {
            Use(manager);
            manager->NetworkUpdate();
            if (condition())
                return true;
        }
        std::this_thread::yield();
    }
    return condition();
}

std::vector<SentRecord> NetworkTest::TakeSent(const tavix::net::RakPeerInterface* peer,
                                              std::vector<uint8_t> identifiers)
{
    std::lock_guard guard(gSentLock);
    std::vector<SentRecord> taken, kept;
    for (SentRecord& record : gSent)
    {
        bool wanted = record.peer == peer;
        if (wanted && !identifiers.empty())
        {
            wanted = false;
            for (uint8_t identifier : identifiers)
                wanted = wanted || SentIdentifier(record) == identifier;
        }
        (wanted ? taken : kept).push_back(std::move(record));
    }
    gSent = std::move(kept);
    return taken;
}

void NetworkTest::ClearSent()
{
    std::lock_guard guard(gSentLock);
    gSent.clear();
}

GameObject* NetworkTest::MakeGameObject(const char* name, bool active)
{
    return BuildTestGameObject(name, nullptr, active, &created);
}

ProbeComponent* NetworkTest::AddProbe(GameObject* gameObject, const std::string& tag)
{
    auto* probe = static_cast<ProbeComponent*>(
        Object::CreateFromClassID(ClassIDs::MeshFilter, 0, 40, kCreateObjectDefault));
    created.push_back(probe);
    probe->tag = tag;
    gameObject->AddComponentInternal(probe);
    return probe;
}

NetworkView* NetworkTest::AddView(GameObject* gameObject, Component* observed, int32_t mode, const NetworkViewID& id)
{
    auto* view = static_cast<NetworkView*>(
        Object::CreateFromClassID(ClassIDs::NetworkView, 0, 40, kCreateObjectDefault));
    created.push_back(view);
    view->SetStateSynchronization(mode);
    view->SetObserved(observed);
    view->m_ViewID = id;
    gameObject->AddComponentInternal(view);
    view->OnAfterLoad(0);
    return view;
}
