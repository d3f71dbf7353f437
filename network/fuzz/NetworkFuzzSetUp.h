// NetworkFuzzSetUp: what the packet fuzz targets share: a silent console, the object system with the network
// classes, managers made from their class, packets handed to a manager's dispatch and views on fresh game objects.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "kits/net/RakPeerInterface.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"

namespace network_fuzz {

inline int SilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

inline void SetUpEngine()
{
    SetConsolePrintHook(&SilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    HandOverNetworkClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    CreateMessageHandlerTable();
    BuildMessageHandlerTable();
    InitializeClassesAfterStartup();
}

template <class Manager>
Manager* NewManager()
{
    return static_cast<Manager*>(Object::CreateFromClassID(Manager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// The bytes as one packet from the sender, through the manager's dispatch (the manager in slot 13 meanwhile); with
// fromKit as the kit's own message.
inline void Deliver(NetworkManager& manager, const tavix::net::SystemAddress& sender, const uint8_t* data,
                    size_t length, bool fromKit = false)
{
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    std::vector<uint8_t> copy(data, data + length);
    tavix::net::Packet packet;
    packet.systemAddress = sender;
    packet.data = copy.data();
    packet.length = static_cast<uint32_t>(copy.size());
    packet.bitSize = packet.length * 8;
    packet.fromKit = fromKit;
    manager.DispatchPacket(packet);
}

// An active game object named so, with a reset transform that a view of the mode observes under the ID.
inline NetworkView* AddView(const char* name, int32_t mode, const NetworkViewID& id)
{
    auto* gameObject = static_cast<GameObject*>(
        Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->SetName(name);
    auto* transform = static_cast<Transform*>(
        Object::CreateFromClassID(ClassIDs::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    auto* view = static_cast<NetworkView*>(
        Object::CreateFromClassID(ClassIDs::NetworkView, 0, kMemBaseObject, kCreateObjectDefault));
    view->SetStateSynchronization(mode);
    view->SetObserved(transform);
    gameObject->AddComponentInternal(view);
    gameObject->Activate();
    view->OnAfterLoad(0);
    view->SetViewID(id);
    return view;
}

} // namespace network_fuzz
