// NetworkRPC: an arriving script RPC forwarded, or dispatched to the first script of the view's game object that
// takes it.
#include "network/NetworkRPC.h"

#include <alloca.h>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "kits/net/BitStream.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/ravlex/Metadata.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "network/NetworkViewID.h"
#include "network/StatePacker.h"
#include "object/GameObject.h"
#include "object/PPtr.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

using tavix::net::BitStream;
using tavix::net::SystemAddress;

namespace
{
// Every name the hook has seen, so a manager made after the classes were cached still knows them.
std::set<std::string>& KnownRPCNames()
{
    static std::set<std::string> names;
    return names;
}

// Argument values of one invocation: temporary blocks of at least 1024 bytes, carved with each value's alignment and
// freed together.
class ArgumentArena
{
public:
    ArgumentArena() = default;
    ArgumentArena(const ArgumentArena&) = delete;
    ArgumentArena& operator=(const ArgumentArena&) = delete;
    ~ArgumentArena()
    {
        for (void* block : m_Blocks)
            TAVIX_FREE(kMemTempAlloc, block);
    }

    void* Allocate(size_t size, size_t alignment)
    {
        size_t offset = (m_Used + alignment - 1) / alignment * alignment;
        if (m_Current == nullptr || offset + size > m_Capacity)
        {
            m_Capacity = std::max<size_t>(kBlockBytes, size);
            m_Current = static_cast<uint8_t*>(TAVIX_MALLOC(kMemTempAlloc, m_Capacity));
            m_Blocks.push_back(m_Current);
            offset = 0;
        }
        m_Used = offset + size;
        void* value = m_Current + offset;
        std::memset(value, 0, size);
        return value;
    }

    template <class T>
    T* New()
    {
        return static_cast<T*>(Allocate(sizeof(T), alignof(T)));
    }

private:
    static constexpr size_t kBlockBytes = 1024;
    std::vector<void*> m_Blocks;
    uint8_t* m_Current = nullptr;
    size_t m_Capacity = 0;
    size_t m_Used = 0;
};

enum class ArgumentKind
{
    Mismatch,
    Bool,
    Int,  // also NetworkPlayer
    Float,
    String,
    ViewID,
    Vector3,
    Quaternion,
    MessageInfo,
    Array,
};

// The kind of a value that may stand alone or, apart from the message info, as an array element.
ArgumentKind ValueKind(int32_t typeCode, ScriptingClassPtr klass, const CommonScriptingClasses& common)
{
    switch (static_cast<ravlex::TypeCode>(typeCode))
    {
    case ravlex::TypeCode::Boolean: return ArgumentKind::Bool;
    case ravlex::TypeCode::I4: return ArgumentKind::Int;
    case ravlex::TypeCode::R4: return ArgumentKind::Float;
    case ravlex::TypeCode::String: return ArgumentKind::String;
    case ravlex::TypeCode::ValueType:
        if (klass == nullptr)
            return ArgumentKind::Mismatch;
        if (klass == common.networkPlayer)
            return ArgumentKind::Int;
        if (klass == common.networkViewID)
            return ArgumentKind::ViewID;
        if (klass == common.vector3)
            return ArgumentKind::Vector3;
        if (klass == common.quaternion)
            return ArgumentKind::Quaternion;
        if (klass == common.networkMessageInfo)
            return ArgumentKind::MessageInfo;
        return ArgumentKind::Mismatch;
    default: return ArgumentKind::Mismatch;
    }
}

// Arrays carry raw element bytes, so only value elements travel: bool, byte, int, float, NetworkPlayer,
// NetworkViewID, Vector3, Quaternion. A string array has no byte form and is a mismatch.
bool IsArrayElementClass(ScriptingClassPtr element, const CommonScriptingClasses& common)
{
    if (element == nullptr)
        return false;
    const int32_t code = ScriptingTypeGetTypeCode(ScriptingClassGetType(element));
    if (code == static_cast<int32_t>(ravlex::TypeCode::U1))
        return true;
    const ArgumentKind kind = ValueKind(code, element, common);
    return kind != ArgumentKind::Mismatch && kind != ArgumentKind::String && kind != ArgumentKind::MessageInfo;
}

// Reads one array argument: the element count, then count x element size raw bytes. The count is checked against
// the bits left before the array is made.
void* ReadArrayArgument(StatePacker& packer, ScriptingClassPtr element, bool allocate, bool& outMatched)
{
    int32_t count = 0;
    packer.SerializeInt(count);
    ScriptingClassPtr arrayClass = ScriptingArrayClass(element, 1);
    const int32_t elementSize = ScriptingClassGetArrayElementSize(arrayClass);
    const uint64_t bytesLeft = packer.GetStream().GetNumberOfUnreadBits() / 8;
    if (!packer.ReadOk() || count < 0 || elementSize <= 0 ||
        static_cast<uint64_t>(count) * static_cast<uint64_t>(elementSize) > bytesLeft)
    {
        outMatched = false;
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(elementSize);
    if (!allocate)
    {
        packer.GetStream().IgnoreBits(static_cast<uint32_t>(bytes * 8));
        return nullptr;
    }
    ScriptingArrayPtr array = ScriptingArrayNew(element, count);
    if (count > 0)
        packer.SerializeBytes(static_cast<uint8_t*>(ScriptingArrayElementAddress(array, 0, elementSize)), bytes);
    return array;
}

void WriteRPCError(const std::string& text, InstanceID context)
{
    WriteLogEntry(text.c_str(), 0, "", 0, kLogModeError, context, 0);
}
} // namespace

void RegisterRPCName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return;
    KnownRPCNames().insert(name);
    if (NetworkManager* manager = NetworkManager::Instance())
        manager->RegisterRPC(name, &ReceiveRPC);
}

void RegisterKnownRPCNames(NetworkManager& manager)
{
    for (const std::string& name : KnownRPCNames())
        manager.RegisterRPC(name.c_str(), &ReceiveRPC);
}

void CopyRPCArguments(const tavix::net::RPCParameters& call, BitStream& outStream)
{
    if (call.input != nullptr && call.numberOfBitsOfData > 0)
        outStream.WriteBits(call.input, call.numberOfBitsOfData, false);
}

void ReceiveRPC(tavix::net::RPCParameters* call)
{
    NetworkManager* manager = NetworkManager::Instance();
    if (call == nullptr || manager == nullptr || call->functionName == nullptr)
        return;
    const char* name = call->functionName;
    BitStream stream;
    CopyRPCArguments(*call, stream);
    NetworkViewID viewID;
    viewID.ReadCompact(stream);
    uint8_t mode = 0;
    stream.ReadBits(&mode, kRPCModeBits, true);
    NetworkLog(nullptr, "Received RPC '%s'- mode %d - sender %s", name, mode & kRPCTargetMask,
               call->sender.ToString(true).c_str());

    bool relay = false;
    if ((mode & kRPCTargetMask) == kRPCTargetPlayer && stream.ReadBit(relay) && relay)
    {
        int32_t target = 0;
        stream.Read(target);
        NetworkLog(nullptr, "Relay RPC to specifc target - player ID %d", target);
        BitStream forwarded;
        viewID.WriteCompact(forwarded);
        forwarded.WriteBits(&mode, kRPCModeBits, true);
        forwarded.Write0();
        forwarded.Write(stream);
        manager->SendRPCToPlayer(name, forwarded, target);
        return;
    }

    NetworkView* view = manager->FindView(viewID);
    if (view == nullptr)
    {
        NetworkError(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                     viewID.ToString().c_str());
        return;
    }
    const uint32_t group = view->GetGroup();
    if (!manager->IsReceivingEnabled(call->sender, group))
    {
        NetworkInfo(nullptr, "RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }
    const InstanceID viewInstanceID = view->GetInstanceID();
    const InstanceID gameObjectID = view->GetGameObjectPtr() != nullptr ? view->GetGameObjectPtr()->GetInstanceID() : 0;
    // A server refuses to pass on a call that its own declaration of the method cannot read.
    std::string declaration;
    if (manager->IsServer() && !CheckRPCArguments(gameObjectID, name, stream, declaration))
    {
        NetworkError(nullptr, "RPC '%s' from player %d (%s) does not fit the declaration %s; it is not relayed or "
                              "buffered.",
                     name, manager->GetPlayerIDForAddress(call->sender), call->sender.ToString(true).c_str(),
                     declaration.c_str());
        InvokeRPCOnScripts(gameObjectID, name, stream, call->sender, viewID, call->remoteTimestamp, viewInstanceID);
        return;
    }
    if (!manager->RelayRPC(name, mode, viewID, group, call->remoteTimestamp, call->sender, stream))
        return;
    InvokeRPCOnScripts(gameObjectID, name, stream, call->sender, viewID, call->remoteTimestamp, viewInstanceID);
}

void InvokeRPCOnScripts(InstanceID gameObjectID, const char* name, BitStream& stream, const SystemAddress& sender,
                        const NetworkViewID& viewID, uint64_t timeStampMs, InstanceID viewInstanceID)
{
    auto* gameObject = static_cast<GameObject*>(CheckReferencedClass(ResolveObjectRef(gameObjectID), ClassIDs::GameObject));
    if (gameObject == nullptr)
        return;
    const std::string gameObjectName = gameObject->GetName();
    // The component list as it was: a script may change or destroy the game object.
    std::vector<InstanceID> scripts;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->GetComponentClassIDAtIndex(i) == ClassIDs::MonoBehaviour)
            scripts.push_back(gameObject->GetComponentInstanceIDAtIndex(i));
    const uint32_t argumentsStart = stream.GetReadOffset();
    for (InstanceID script : scripts)
    {
        ScriptingMethod method;
        const int32_t found = FindRPCMethod(script, name, viewInstanceID, method);
        if (found < 0)
            return;
        if (found == 0)
            continue;
        stream.SetReadOffset(argumentsStart);
        if (UnpackAndInvokeRPC(script, method, stream, sender, viewID, timeStampMs, viewInstanceID))
            return;
    }
    WriteRPCError(FormatString("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                               name, gameObjectName.c_str()),
                  viewInstanceID);
}

int32_t FindRPCMethod(InstanceID componentID, const char* name, InstanceID viewInstanceID, ScriptingMethod& outMethod)
{
    auto* behaviour =
        static_cast<MonoBehaviour*>(CheckReferencedClass(ResolveObjectRef(componentID), ClassIDs::MonoBehaviour));
    if (behaviour == nullptr)
    {
        WriteRPCError("RPC call failed because the observed object is not a script.", viewInstanceID);
        return -1;
    }
    const ScriptingMethod method = behaviour->FindMethodByName(name);
    if (method.IsEmpty())
    {
        if (behaviour->GetInstance() != nullptr)
            return 0;
        WriteRPCError(FormatString("RPC call failed because the script couldn't be loaded. The function was '%s'.", name),
                      viewInstanceID);
        return -1;
    }
    const ScriptingManager* scripting = GetScriptingManagerIfExists();
    ScriptingClassPtr rpcAttribute = scripting != nullptr ? scripting->GetCommonClasses().rpc : nullptr;
    if (rpcAttribute == nullptr || !ScriptingMethodHasAttribute(method.method, rpcAttribute))
    {
        WriteRPCError(FormatString("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. "
                                   "You need to add the RPC attribute in front of the function declaration",
                                   name, behaviour->GetScriptClassName().c_str()),
                      viewInstanceID);
        return -1;
    }
    outMethod = method;
    return 1;
}

namespace
{
// The invocation with the argument slots as they are: each value by address, references as themselves.
class RPCInvocation : public ScriptingInvocationNoArgs
{
public:
    explicit RPCInvocation(const ScriptingMethod& rpcMethod) : ScriptingInvocationNoArgs(rpcMethod) {}
    ScriptingObjectPtr Run(void** slots, ScriptingExceptionPtr* outException)
    {
        return InvokeWithArguments(slots, outException);
    }
};
} // namespace

namespace
{
// Fills one slot per parameter in parameter order, reading on after a mismatch. Without an arena nothing is made:
// the arguments are only checked (arrays skipped, strings decoded and dropped). False on a mismatch or a read past
// the end.
bool ReadRPCArguments(StatePacker& packer, BitStream& stream, ScriptingMethodPtr method,
                      const CommonScriptingClasses& common, ArgumentArena* arena, void** slots,
                      const NetworkMessageInfo& info)
{
    const int32_t parameterCount = ScriptingMethodGetParameterCount(method);
    ArgumentArena scratch;
    ArgumentArena& values = arena != nullptr ? *arena : scratch;
    bool matched = true;
    for (int32_t i = 0; i < parameterCount; ++i)
    {
        void* slot = nullptr;
        ScriptingTypePtr type = ScriptingMethodGetParameterType(method, i);
        const int32_t code = ScriptingTypeGetTypeCode(type);
        ArgumentKind kind = ValueKind(code, ScriptingClassFromType(type), common);
        if (code == static_cast<int32_t>(ravlex::TypeCode::SzArray))
            kind = ArgumentKind::Array;
        switch (kind)
        {
        case ArgumentKind::Bool: {
            bool* value = values.New<bool>();
            packer.SerializeBool(*value);
            slot = value;
            break;
        }
        case ArgumentKind::Int: {
            int32_t* value = values.New<int32_t>();
            packer.SerializeInt(*value);
            slot = value;
            break;
        }
        case ArgumentKind::Float: {
            float* value = values.New<float>();
            packer.SerializeFloat(*value, 0.0f);
            slot = value;
            break;
        }
        case ArgumentKind::String: {
            std::string text;
            if (tavix::net::StringCompressor::Instance()->DecodeString(text, kRPCMaxStringCharacters, stream) &&
                arena != nullptr)
                slot = ScriptingStringNewWithLength(text.data(), text.size());
            break;
        }
        case ArgumentKind::ViewID: {
            auto* value = values.New<NetworkViewID>();
            packer.SerializeViewID(*value);
            slot = value;
            break;
        }
        case ArgumentKind::Vector3: {
            auto* value = values.New<Vector3f>();
            packer.SerializeVector3(*value, 0.0f);
            slot = value;
            break;
        }
        case ArgumentKind::Quaternion: {
            auto* value = values.New<Quaternionf>();
            *value = Quaternionf();
            packer.SerializeQuaternion(*value, 0.0f);
            slot = value;
            break;
        }
        case ArgumentKind::MessageInfo: {
            auto* value = values.New<NetworkMessageInfo>();
            *value = info;
            slot = value;
            break;
        }
        case ArgumentKind::Array: {
            ScriptingClassPtr element = ScriptingTypeGetClassOrElementClass(type);
            if (!IsArrayElementClass(element, common))
                matched = false;
            else
                slot = ReadArrayArgument(packer, element, arena != nullptr, matched);
            break;
        }
        case ArgumentKind::Mismatch: matched = false; break;
        }
        if (slots != nullptr)
            slots[i] = slot;
    }
    return matched && packer.ReadOk();
}

// The first script of the game object whose class has the method with the RPC attribute; 0 when none.
InstanceID FindRPCScriptQuietly(GameObject& gameObject, const char* name, ScriptingClassPtr rpcAttribute,
                                ScriptingMethod& outMethod)
{
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassIDs::MonoBehaviour)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(CheckReferencedClass(
            ResolveObjectRef(gameObject.GetComponentInstanceIDAtIndex(i)), ClassIDs::MonoBehaviour));
        if (behaviour == nullptr)
            continue;
        const ScriptingMethod method = behaviour->FindMethodByName(name);
        if (!method.IsEmpty() && ScriptingMethodHasAttribute(method.method, rpcAttribute))
        {
            outMethod = method;
            return behaviour->GetInstanceID();
        }
    }
    return 0;
}
} // namespace

bool CheckRPCArguments(InstanceID gameObjectID, const char* name, BitStream& stream, std::string& outDeclaration)
{
    auto* gameObject = static_cast<GameObject*>(CheckReferencedClass(ResolveObjectRef(gameObjectID), ClassIDs::GameObject));
    const ScriptingManager* scripting = GetScriptingManagerIfExists();
    if (gameObject == nullptr || scripting == nullptr || scripting->GetCommonClasses().rpc == nullptr)
        return true;
    ScriptingMethod method;
    const InstanceID script = FindRPCScriptQuietly(*gameObject, name, scripting->GetCommonClasses().rpc, method);
    if (script == 0)
        return true;
    const uint32_t start = stream.GetReadOffset();
    StatePacker packer(stream, true);
    const bool fits = ReadRPCArguments(packer, stream, method.method, scripting->GetCommonClasses(), nullptr, nullptr,
                                       NetworkMessageInfo());
    stream.SetReadOffset(start);
    if (!fits)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(CheckReferencedClass(ResolveObjectRef(script), ClassIDs::MonoBehaviour));
        outDeclaration = FormatString("'%s' of '%s'", ScriptingMethodGetName(method.method),
                                      behaviour != nullptr ? behaviour->GetScriptClassName().c_str() : "");
    }
    return fits;
}

bool UnpackAndInvokeRPC(InstanceID componentID, const ScriptingMethod& method, BitStream& stream,
                        const SystemAddress& sender, const NetworkViewID& viewID, uint64_t timeStampMs,
                        InstanceID viewInstanceID)
{
    auto* behaviour =
        static_cast<MonoBehaviour*>(CheckReferencedClass(ResolveObjectRef(componentID), ClassIDs::MonoBehaviour));
    const ScriptingManager* scripting = GetScriptingManagerIfExists();
    NetworkManager* manager = NetworkManager::Instance();
    if (behaviour == nullptr || scripting == nullptr || method.IsEmpty() || behaviour->GetInstance() == nullptr)
        return false;
    const std::string className = behaviour->GetScriptClassName();

    NetworkMessageInfo info;
    info.timeStamp = static_cast<double>(timeStampMs) / 1000.0;
    info.sender = manager != nullptr ? manager->GetPlayerIDForAddress(sender) : -1;
    info.viewID = viewID;
    const int32_t parameterCount = ScriptingMethodGetParameterCount(method.method);
    // On the stack, where the collector sees the strings and arrays made for the call.
    void** slots = static_cast<void**>(alloca(sizeof(void*) * static_cast<size_t>(std::max(parameterCount, 1))));
    ArgumentArena arena;
    StatePacker packer(stream, true);
    const bool matched =
        ReadRPCArguments(packer, stream, method.method, scripting->GetCommonClasses(), &arena, slots, info);
    if (!matched)
    {
        WriteRPCError(FormatString("Failed to invoke arriving RPC method because the parameters didn't match the "
                                   "function declaration. '%s' of '%s'.",
                                   ScriptingMethodGetName(method.method), className.c_str()),
                      viewInstanceID);
        return false;
    }
    RPCInvocation invocation(method);
    invocation.target = behaviour->GetInstance();
    invocation.contextInstanceID = componentID;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = invocation.Run(slots, &exception);
    if (exception != nullptr)
        return false;
    // The call may have destroyed the component.
    if (returned != nullptr)
        if (auto* still = static_cast<MonoBehaviour*>(
                CheckReferencedClass(ResolveObjectRef(componentID), ClassIDs::MonoBehaviour)))
            still->StartCoroutineIfEnumerator(method, returned);
    return true;
}
