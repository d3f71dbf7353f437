// RPCFuzzGame: the set-up the RPC fuzz targets share: the script runtime and manager, the object system with the
// network classes, a server whose player 1 sits at a fixed address (batches 0 and 1), a client of a server at
// another, a scene view (scene ID 1) whose script takes every kind of RPC argument, and a prefab "Prefab" (GUID 1,
// 2, 3, 4) with two views. A string array has no wire form (the unit tests refuse it), so the array method has none.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "kits/net/BitStream.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/ravlex/ClassBuilder.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/ScriptComponentHooks.h"
#include "object/Transform.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/ComponentAttributes.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/NetworkValues.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Vector3.h"

namespace rpc_fuzz {

struct Target : TavixEngine::MonoBehaviour {
    int32_t m_Calls = 0;
    void TakeEverything(bool flag, int32_t number, TavixEngine::NetworkPlayer player, float amount,
                        ravlex::String* text, TavixEngine::NetworkViewID viewID, TavixEngine::Vector3 where,
                        TavixEngine::Quaternion turn, TavixEngine::NetworkMessageInfo info)
    {
        (void)flag, (void)number, (void)player, (void)amount, (void)text, (void)viewID, (void)where, (void)turn;
        (void)info;
        ++m_Calls;
    }
    // Takes a byte array too, a kind TakeEverything has no single value for. A new parameter needs
    // no change to the registration below, which takes the signature from the method pointer.
    void TakeArrays(ravlex::ArrayOf<bool>* flags, ravlex::ArrayOf<uint8_t>* bytes, ravlex::ArrayOf<int32_t>* numbers,
                    ravlex::ArrayOf<float>* amounts, ravlex::ArrayOf<TavixEngine::NetworkPlayer>* players,
                    ravlex::ArrayOf<TavixEngine::NetworkViewID>* viewIDs,
                    ravlex::ArrayOf<TavixEngine::Vector3>* points, ravlex::ArrayOf<TavixEngine::Quaternion>* turns)
    {
        (void)flags, (void)bytes, (void)numbers, (void)amounts, (void)players, (void)viewIDs, (void)points,
            (void)turns;
        ++m_Calls;
    }
};

} // namespace rpc_fuzz

// Stands at global scope, between the two halves of the namespace, and before SetUpGame, which
// needs ravlex::ClassOf<Target>().
RAVLEX_DECLARE_CLASS(rpc_fuzz::Target)
RAVLEX_DEFINE_CLASS(rpc_fuzz::Target, "Assembly-CSharp.dll", "", "RPCFuzzTarget")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Calls", &rpc_fuzz::Target::m_Calls);
    // The quoted names are what NetworkRPCArguments puts in functionName, so renaming one here
    // means renaming it there.
    b.Method("TakeEverything", &rpc_fuzz::Target::TakeEverything).Attribute<TavixEngine::RPC>();
    b.Method("TakeArrays", &rpc_fuzz::Target::TakeArrays).Attribute<TavixEngine::RPC>();
}

namespace rpc_fuzz {

inline int SilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// SetUpGame registers player 1 from this address. A target has to send from it to be taken for
// that player; other senders are strangers to the server.
inline const tavix::net::SystemAddress kPlayerAddress(0x0200007F, 40002);  // player 1 on the server
inline const tavix::net::SystemAddress kServerAddress(0x0100007F, 40001);  // the client's server

// Both managers live in one process but share one manager slot, so whoever uses one puts it in the
// slot first.
struct Game
{
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
};

// Works only after InitializeClasses. The result is a plain Object, which callers cast to the type
// matching the class ID.
inline Object* Make(int32_t classID)
{
    return Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

// The packet points into the caller's bytes without copying them, so they must last until the
// dispatch returns; the const_cast is there because the packet's data pointer is not const. The
// size is given twice, in bytes and bits: the 5-byte request in SetUpGame gives length 5 and
// bitSize 40.
inline void Deliver(NetworkManager& manager, const tavix::net::SystemAddress& sender, const std::vector<uint8_t>& bytes)
{
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    tavix::net::Packet packet;
    packet.systemAddress = sender;
    packet.data = const_cast<uint8_t*>(bytes.data());
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    manager.DispatchPacket(packet);
}

// Put the owning manager in the slot before calling. The view joins an object that is already
// active, and its ID is set last, after OnAfterLoad.
inline GameObject* MakeViewObject(const char* name, const NetworkViewID& viewID, Transform* parent)
{
    auto* gameObject = static_cast<GameObject*>(Make(ClassIDs::GameObject));
    gameObject->SetName(name);
    auto* transform = static_cast<Transform*>(Make(ClassIDs::Transform));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    // Linked before activation, so a child is already in its parent's hierarchy when it becomes
    // active.
    if (parent != nullptr)
        transform->SetParent(parent, 2);
    gameObject->Activate();
    auto* view = static_cast<NetworkView*>(Make(ClassIDs::NetworkView));
    view->SetStateSynchronization(kNetworkStateSyncOff);
    gameObject->AddComponentInternal(view);
    view->OnAfterLoad(0);
    view->SetViewID(viewID);
    return gameObject;
}

// Runs once per process: each target keeps the result in a function-local static, so the objects
// made here serve all later inputs.
inline Game SetUpGame()
{
    SetConsolePrintHook(&SilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    const char* const arguments[] = {""};
    InitializeScriptRuntime("fuzz/Managed", "fuzz/Managed", 1, arguments);
    InitializeObjectSystem();
    HandOverScriptingClassCallbacks();
    SetCoreClassCallbacks(ClassIDs::MonoManager, {&MonoManager::RegisterClass, nullptr, nullptr, nullptr});
    // Class callbacks are handed over before RegisterAllClassCallbacks, and InitializeClasses
    // follows; the first Make comes after all three.
    HandOverNetworkClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InstallScriptingObjectHooks();
    CreateMessageHandlerTable();
    InitializeClassesAfterStartup();
    BuildMessageHandlerTable();
    GetManagerContext().SetManager(kDelayedCallManagerSlot, Make(ClassIDs::DelayedCallManager));
    auto* scripts = static_cast<MonoManager*>(Make(ClassIDs::MonoManager));
    // The names go in before FinishLoading. The second must equal the assembly name given to
    // RAVLEX_DEFINE_CLASS for Target.
    scripts->GetAssemblyNames() = {"TavixEngine.dll", "Assembly-CSharp.dll"};
    scripts->FinishLoading();

    Game game;
    game.server = static_cast<NetworkManager*>(Make(ClassIDs::NetworkManager));
    game.client = static_cast<NetworkManager*>(Make(ClassIDs::NetworkManager));
    GetManagerContext().SetManager(kNetworkManagerSlot, game.server);
    game.server->StartServer(0, 4, "", "127.0.0.1");
    // Needs the server started above; this request is what makes kPlayerAddress player 1.
    Deliver(*game.server, kPlayerAddress, {131, 0, 0, 0, 1});
    tavix::net::BitStream init;
    init.Write(static_cast<uint8_t>(129));
    // The words are positional, so their order and count must stay as the client's handler reads
    // them.
    for (int32_t word : {1, 0, 1, 50, 2, 0, 1})
        init.Write(word);
    Deliver(*game.client, kServerAddress,
            std::vector<uint8_t>(init.GetData(), init.GetData() + init.GetNumberOfBytesUsed()));

    // Each manager gets its own scene view, script and prefab. The loop ends with the client in
    // the slot, so a target must choose its manager again before every input.
    for (NetworkManager* manager : {game.server, game.client})
    {
        GetManagerContext().SetManager(kNetworkManagerSlot, manager);
        GameObject* scene = MakeViewObject("Scene", NetworkViewID::SceneID(1), nullptr);
        auto* script = static_cast<MonoBehaviour*>(Make(ClassIDs::MonoBehaviour));
        script->SetEnabledFromStorage(true);
        scene->AddComponentInternal(script);
        script->SetScriptFromClass(ravlex::ClassOf<Target>());
        GameObject* prefab = MakeViewObject("Prefab", NetworkViewID(), nullptr);
        MakeViewObject("Child", NetworkViewID(), prefab->FindTransform());
        // An instantiation stream reaches the prefab only by carrying this GUID; the map is per
        // manager, so both need the entry.
        manager->m_AssetToPrefab[AssetGUID{{1, 2, 3, 4}}] = PPtr<GameObject>(prefab);
    }
    return game;
}

// Clones and buffered calls of the last input go, so memory stays flat across inputs.
inline void Tidy(NetworkManager& manager)
{
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    // Loops over a copy because destroying a clone changes the live list. A clone has two views,
    // its root's and Child's: both IDs are in the copy, but only the root bears the clone name,
    // and an ID whose view is already gone finds null and is skipped.
    for (int32_t instanceID : std::vector<int32_t>(manager.GetAllViews()))
        if (NetworkView* view = NetworkView::FindByInstanceID(instanceID))
            if (GameObject* owner = view->GetGameObjectPtr())
                if (owner->GetName() == std::string("Prefab(Clone)"))
                    DestroyObjectWithChecks(owner, false);
    manager.RemoveRPCs(-1, NetworkViewID(), ~0u);
}

} // namespace rpc_fuzz
