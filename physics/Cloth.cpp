// Cloth: parameters, pausing and the random acceleration of the cloth behaviour, and its simulation mesh.
#include "physics/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "kits/physics/Cloth.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "object/BehaviourManager.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/GlobalCallbacks.h"
#include "object/Transform.h"
#include "physics/CollisionMeshData.h"
#include "physics/MemoryStream.h"
#include "physics/PhysicsManager.h"
#include "render/Mesh.h"
#include "serialize/Transfer.h"

namespace Tavix
{
namespace
{
constexpr const char* kGreaterThanZero = "value must be greater than 0";
constexpr const char* kAtLeastZero = "value must be greater than or equal to 0";
constexpr const char* kAtMostOne = "value must be smaller than or equal to 1";
constexpr float kClothWakeCounter = 0.4f;
constexpr int32_t kClothExecutionOrder = 0;

ScriptRandomState gClothRandom = MakeScriptRandomState(1u);

// A float read as it is stored: NaN never equals, so it always counts as a change.
bool Differs(float a, float b)
{
    return !(a == b);
}

// One channel of the mesh as floats of the given dimension; false when the mesh has no such float channel.
template <class T>
bool ReadFloatChannel(const Mesh& mesh, int32_t channel, uint32_t dimension, std::vector<T>& out)
{
    const VertexData& data = mesh.GetVertexData();
    if ((data.GetChannelMask() & (1u << channel)) == 0)
        return false;
    const ChannelInfo& info = data.GetChannelInfo(channel);
    const StrideIterator it = data.GetChannel(channel);
    if (it.pointer == nullptr || info.format != kChannelFormatFloat || info.dimension < dimension)
        return false;
    out.resize(data.GetVertexCount());
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
        std::memcpy(&out[v], it.pointer + size_t(v) * it.stride, sizeof(float) * dimension);
    return true;
}

bool ReadColors(const Mesh& mesh, std::vector<uint32_t>& out)
{
    const VertexData& data = mesh.GetVertexData();
    if ((data.GetChannelMask() & (1u << kShaderChannelColor)) == 0)
        return false;
    const ChannelInfo& info = data.GetChannelInfo(kShaderChannelColor);
    const StrideIterator it = data.GetChannel(kShaderChannelColor);
    if (it.pointer == nullptr || info.format != kChannelFormatColor)
        return false;
    out.resize(data.GetVertexCount());
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
        std::memcpy(&out[v], it.pointer + size_t(v) * it.stride, 4);
    return true;
}

Vector3f RotateByQuaternion(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(q, rotation);
    return rotation.MultiplyVector3(v);
}

void ReseedOnLevelChange()
{
    ReseedClothRandom();
}
} // namespace

void ReseedClothRandom()
{
    gClothRandom = MakeScriptRandomState(1u);
}

uint32_t DrawClothRandom()
{
    return StepRandomState(gClothRandom);
}

ScriptRandomState GetClothRandomState()
{
    return gClothRandom;
}

Cloth::Cloth(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), fixedUpdateNode(this)
{
}

Cloth::~Cloth()
{
    Release();
    fixedUpdateNode.Unlink();
}

void Cloth::Reset()
{
    Super::Reset();
    m_Mesh = PPtr<Mesh>();
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

template <class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}

INSTANTIATE_OBJECT_TRANSFER(Cloth)
IMPLEMENT_OBJECT_SERIALIZE(Cloth)

void Cloth::OnAfterLoad(int32_t mode)
{
    // Stored values go through their setters even before the kit cloth exists: an out-of-range value is replaced
    // (and reported) at every load, and the cloth is then built from the replacement.
    SetThickness(m_Thickness);
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetDamping(m_Damping);
    for (int axis = 0; axis < 3; ++axis)
        if (std::isnan(m_ExternalAcceleration[axis]) || std::isnan(m_RandomAcceleration[axis]))
            wakeRequest = true;
    SetUseGravity(m_UseGravity);
    SetSelfCollision(m_SelfCollision);
    Super::OnAfterLoad(mode);
    // Being disabled is a pause request of its own: a cloth loaded disabled holds it, and enabling removes it.
    if (!GetEnabled() && !disabledPauseCounted)
    {
        ++pauseCount;
        disabledPauseCounted = true;
    }
    else if (GetEnabled() && disabledPauseCounted)
    {
        --pauseCount;
        disabledPauseCounted = false;
    }
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        if (kitCloth != nullptr)
            wakeRequest = true;
        else
            Create();
    }
    else
    {
        Release();
    }
    if (!GetEnabled() || pauseCount != 0)
        Pause();
}

void Cloth::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    Release();
}

void Cloth::FixedUpdate()
{
    if (kitCloth != nullptr)
    {
        const Vector3f acceleration = frameAcceleration = DrawRandomAcceleration();
        kitCloth->setExternalAcceleration({acceleration.x, acceleration.y, acceleration.z});
        if (wakeRequest && !sleptByPause)
            kitCloth->wakeUp(kClothWakeCounter);
    }
    wakeRequest = false;
}

Vector3f Cloth::DrawRandomAcceleration() const
{
    // The smallest float above 2^-23: u spans [0, 1) in steps of it.
    const float k = std::nextafter(0x1p-23f, 1.0f);
    Vector3f acceleration;
    for (int axis = 0; axis < 3; ++axis)
    {
        const uint32_t r = DrawClothRandom();
        const float u = float(r & 0x7FFFFFu) * k;
        const float amplitude = m_RandomAcceleration[axis];
        acceleration[axis] = m_ExternalAcceleration[axis] + amplitude * (1.0f - u) - amplitude * u;
    }
    return acceleration;
}

void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    pauseCount += enabled ? -1 : 1;
    disabledPauseCounted = !enabled;
    ApplyPauseState();
}

void Cloth::AddPauseRequest(bool pause)
{
    pauseCount += pause ? 1 : -1;
    ApplyPauseState();
}

void Cloth::ApplyPauseState()
{
    if (kitCloth == nullptr)
        return;
    if (pauseCount != 0)
        Pause();
    else
        Resume();
}

void Cloth::AddToManager()
{
    if (FixedBehaviourManager* manager = FixedBehaviourManager::Instance())
        manager->InsertBehaviour(fixedUpdateNode, kClothExecutionOrder);
}

void Cloth::RemoveFromManager()
{
    if (FixedBehaviourManager* manager = FixedBehaviourManager::Instance())
        manager->RemoveBehaviour(fixedUpdateNode);
}

void Cloth::Pause()
{
    if (kitCloth == nullptr || kitCloth->isSleeping())
        return;
    sleptByPause = true;
    kitCloth->putToSleep();
}

void Cloth::Resume()
{
    if (!sleptByPause)
        return;
    sleptByPause = false;
    if (kitCloth != nullptr)
        kitCloth->wakeUp(kClothWakeCounter);
}

void Cloth::Release()
{
    ReleaseKitCloth();
}

void Cloth::ReleaseKitCloth()
{
    if (kitCloth == nullptr)
        return;
    physkit::ClothMesh* mesh = kitCloth->getClothMesh();
    if (kitScene != nullptr)
        kitScene->releaseCloth(*kitCloth);
    if (physkit::Sdk* sdk = GetPhysicsSDK(); sdk != nullptr && mesh != nullptr)
        sdk->releaseClothMesh(*mesh);
    kitCloth = nullptr;
    kitScene = nullptr;
    sleptByPause = false;
    simulatedVertexCount = reportedVertexCount = renderVertexCount = 0;
    simulatedIndexCount = reportedIndexCount = renderIndexCount = 0;
}

void Cloth::FillClothDesc(physkit::ClothDesc& desc, bool tearable)
{
    FillMeshDataBuffers(desc.meshData);
    GameObject* gameObject = GetGameObjectPtr();
    desc.collisionGroup = static_cast<uint16_t>(gameObject != nullptr ? gameObject->GetLayer() : 0);
    desc.clothMesh = CookClothMesh(tearable);
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.userData = this;
    uint32_t flags = desc.flags & ~uint32_t(physkit::kClothBending | physkit::kClothDamping | physkit::kClothGravity |
                                           physkit::kClothSelfCollision);
    if (m_BendingStiffness > 0.0f)
        flags |= physkit::kClothBending;
    if (m_Damping > 0.0f)
        flags |= physkit::kClothDamping;
    if (m_UseGravity)
        flags |= physkit::kClothGravity;
    if (m_SelfCollision)
        flags |= physkit::kClothSelfCollision;
    desc.flags = flags;
}

float Cloth::ClampToRange(float value, ParameterRange range) const
{
    const bool positive = range == kRangeAboveZero || range == kRangeAboveZeroToOne;
    if (positive ? value <= 0.0f : value < 0.0f)
    {
        ErrorStringObject(positive ? kGreaterThanZero : kAtLeastZero, GetInstanceID());
        return 0.0f;
    }
    if ((range == kRangeZeroToOne || range == kRangeAboveZeroToOne) && value > 1.0f)
    {
        ErrorStringObject(kAtMostOne, GetInstanceID());
        return 1.0f;
    }
    return value;
}

void Cloth::StoreParameter(float& field, float value)
{
    if (Differs(value, field))
        wakeRequest = true;
    field = value;
}

void Cloth::SetKitFlag(uint32_t flag, bool on)
{
    if (kitCloth != nullptr)
        kitCloth->setFlags(on ? kitCloth->getFlags() | flag : kitCloth->getFlags() & ~flag);
}

void Cloth::SetThickness(float value)
{
    StoreParameter(m_Thickness, value = ClampToRange(value, kRangeAboveZero));
    if (kitCloth != nullptr)
    {
        kitCloth->setThickness(value);
        kitCloth->setSelfCollisionThickness(value);
    }
}

void Cloth::SetBendingStiffness(float value)
{
    StoreParameter(m_BendingStiffness, value = ClampToRange(value, kRangeZeroToOne));
    if (kitCloth != nullptr && value > 0.0f)
        kitCloth->setBendingStiffness(value);
    SetKitFlag(physkit::kClothBending, value > 0.0f);
}

void Cloth::SetStretchingStiffness(float value)
{
    StoreParameter(m_StretchingStiffness, value = ClampToRange(value, kRangeAboveZeroToOne));
    if (kitCloth != nullptr)
        kitCloth->setStretchingStiffness(value);
}

void Cloth::SetDamping(float value)
{
    StoreParameter(m_Damping, value = ClampToRange(value, kRangeZeroToOne));
    if (kitCloth != nullptr && value > 0.0f)
        kitCloth->setDampingCoefficient(value);
    SetKitFlag(physkit::kClothDamping, value > 0.0f);
}

void Cloth::SetUseGravity(bool value)
{
    if (value != m_UseGravity)
        wakeRequest = true;
    m_UseGravity = value;
    SetKitFlag(physkit::kClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
    if (value != m_SelfCollision)
        wakeRequest = true;
    m_SelfCollision = value;
    SetKitFlag(physkit::kClothSelfCollision, value);
}

// [SECTION] SIMULATION MESH

bool Cloth::SetupMeshData(bool transformToWorld, bool skinned, uint32_t tearMultiplier)
{
    Mesh* mesh = m_Mesh.Resolve();
    if (mesh == nullptr)
        return false;
    std::vector<Vector3f> welded;
    std::vector<int32_t> remap;
    if (!ExtractCollisionData(*mesh, welded, simulatedIndices, remap))
        return false;
    const uint32_t meshVertexCount = mesh->GetVertexCount();
    const uint32_t weldedCount = static_cast<uint32_t>(welded.size());
    simulatedVertexCount = weldedCount;
    simulatedIndexCount = static_cast<uint32_t>(simulatedIndices.size());
    const uint32_t multiplier = std::max(tearMultiplier, 1u);

    std::vector<Vector2f> meshUv, meshUv2;
    std::vector<uint32_t> meshColors;
    const bool hasUv = ReadFloatChannel(*mesh, kShaderChannelTexCoord0, 2, meshUv);
    const bool hasUv2 = ReadFloatChannel(*mesh, kShaderChannelTexCoord1, 2, meshUv2);
    const bool hasColors = ReadColors(*mesh, meshColors);
    bool separate = skinned;
    if (!separate && weldedCount != meshVertexCount)
    {
        for (uint32_t i = weldedCount; i < meshVertexCount && !separate; ++i)
        {
            const uint32_t other = static_cast<uint32_t>(remap[i]);
            separate = (hasUv && std::memcmp(&meshUv[i], &meshUv[other], sizeof(Vector2f)) != 0) ||
                       (hasUv2 && std::memcmp(&meshUv2[i], &meshUv2[other], sizeof(Vector2f)) != 0) ||
                       (hasColors && meshColors[i] != meshColors[other]);
        }
    }
    vertexRemap.clear();
    if (separate)
        for (int32_t index : remap)
            vertexRemap.push_back(static_cast<uint16_t>(index));

    // Room for every vertex tearing can add, but never more than 16-bit indices address.
    uint32_t capacity = std::max({weldedCount, reportedVertexCount, multiplier * weldedCount});
    capacity = std::min(capacity, std::max(kMaxClothVertices, weldedCount));
    simulatedPositions.assign(capacity, Vector3f(0.0f, 0.0f, 0.0f));
    std::copy(welded.begin(), welded.end(), simulatedPositions.begin());
    simulatedNormals.assign(capacity, Vector3f(0.0f, 0.0f, 0.0f));
    simulatedIndices.resize(std::max(simulatedIndexCount, multiplier * simulatedIndexCount), 0);
    if (multiplier >= 2)
        parentIndices.assign(capacity, 0);
    else
        std::vector<uint16_t>().swap(parentIndices);

    const bool renderSide = separate && !skinned;
    if (!renderSide)
    {
        std::vector<uint16_t>().swap(renderIndices);
        std::vector<Vector3f>().swap(renderPositions);
        std::vector<Vector3f>().swap(renderNormals);
        currentPositions = &simulatedPositions;
        currentNormals = &simulatedNormals;
        currentIndices = &simulatedIndices;
        renderVertexCount = simulatedVertexCount;
        renderIndexCount = simulatedIndexCount;
    }
    else
    {
        renderIndices.clear();
        for (uint32_t subMesh = 0; subMesh < mesh->GetSubMeshCount(); ++subMesh)
            AppendSubMeshTriangles(*mesh, subMesh, renderIndices);
        renderIndexCount = static_cast<uint32_t>(renderIndices.size());
        renderIndices.resize(renderIndices.size() + size_t(multiplier - 1) * simulatedIndexCount, 0);
        const size_t renderRoom = size_t(meshVertexCount) + size_t(multiplier - 1) * weldedCount;
        renderPositions.assign(renderRoom, Vector3f(0.0f, 0.0f, 0.0f));
        renderNormals.assign(renderRoom, Vector3f(0.0f, 0.0f, 0.0f));
        renderVertexCount = meshVertexCount;
        currentPositions = &renderPositions;
        currentNormals = &renderNormals;
        currentIndices = &renderIndices;
    }

    std::vector<Vector3f> meshNormals;
    const bool hasNormals = ReadFloatChannel(*mesh, kShaderChannelNormal, 3, meshNormals);
    if (hasNormals)
    {
        if (separate)
            for (uint32_t i = 0; i < meshVertexCount; ++i)
                simulatedNormals[vertexRemap[i]] = meshNormals[i];
        else
            std::copy(meshNormals.begin(), meshNormals.begin() + weldedCount, simulatedNormals.begin());
    }
    else
    {
        WarningStringObject("Cloth simulation requires normals!", GetInstanceID());
    }

    if (!skinned)
    {
        // The render channels are as long as the current position array, so torn vertices find their room.
        const size_t room = currentPositions->size();
        auto fill = [&](auto& target, const auto& source, bool present) {
            using Target = std::remove_reference_t<decltype(target)>;
            if (!present)
            {
                Target().swap(target);
                return;
            }
            target.assign(room, typename Target::value_type());
            std::copy(source.begin(), source.begin() + std::min<size_t>(renderVertexCount, source.size()),
                      target.begin());
        };
        std::vector<Vector4f> meshTangents;
        const bool hasTangents = ReadFloatChannel(*mesh, kShaderChannelTangent, 4, meshTangents);
        fill(uv, meshUv, hasUv);
        fill(uv2, meshUv2, hasUv2);
        fill(colors, meshColors, hasColors);
        fill(tangents, meshTangents, hasTangents);
    }

    if (transformToWorld)
    {
        if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->FindTransform() : nullptr)
        {
            const Matrix4x4f toWorld = transform->GetLocalToWorldMatrix();
            for (uint32_t i = 0; i < weldedCount; ++i)
                simulatedPositions[i] = toWorld.MultiplyPoint3(simulatedPositions[i]);
            const Quaternionf rotation = transform->GetWorldRotation();
            if (hasNormals)
                for (uint32_t i = 0; i < weldedCount; ++i)
                    simulatedNormals[i] = RotateByQuaternion(rotation, simulatedNormals[i]);
            for (size_t i = 0; i < std::min<size_t>(renderVertexCount, tangents.size()); ++i)
            {
                Vector3f t = RotateByQuaternion(rotation, Vector3f(tangents[i].x, tangents[i].y, tangents[i].z));
                const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
                t = length > 1e-5f ? Vector3f(t.x / length, t.y / length, t.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
                tangents[i] = Vector4f(t.x, t.y, t.z, tangents[i].w);
            }
        }
    }
    reportedVertexCount = simulatedVertexCount;
    return true;
}

physkit::ClothMesh* Cloth::CookClothMesh(bool tearable)
{
    physkit::ClothMeshDesc desc;
    desc.numVertices = simulatedVertexCount;
    desc.numTriangles = simulatedIndexCount / 3;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = simulatedPositions.data();
    desc.triangles = simulatedIndices.data();
    desc.flags = physkit::kClothMesh16BitIndices | (tearable ? uint32_t(physkit::kClothMeshTearable) : 0u);
    MemoryStream stream(nullptr, 0);
    physkit::Sdk* sdk = GetPhysicsSDK();
    physkit::ClothMesh* mesh = nullptr;
    if (sdk != nullptr && physkit::cookClothMesh(desc, stream))
        mesh = sdk->createClothMesh(stream);
    if (mesh == nullptr)
        ErrorStringObject("Failed cooking cloth", GetInstanceID());
    return mesh;
}

void Cloth::FillMeshDataBuffers(physkit::MeshData& data)
{
    data = physkit::MeshData();
    data.verticesPosBegin = simulatedPositions.data();
    data.verticesPosByteStride = 12;
    if (!simulatedNormals.empty())
    {
        data.verticesNormalBegin = simulatedNormals.data();
        data.verticesNormalByteStride = 12;
    }
    data.maxVertices = static_cast<uint32_t>(simulatedPositions.size());
    data.numVerticesPtr = &reportedVertexCount;
    data.indicesBegin = simulatedIndices.data();
    data.indicesByteStride = 2;
    data.maxIndices = static_cast<uint32_t>(simulatedIndices.size());
    data.numIndicesPtr = &reportedIndexCount;
    data.flags = physkit::kMeshData16BitIndices;
    if (!parentIndices.empty())
    {
        data.parentIndicesBegin = parentIndices.data();
        data.parentIndicesByteStride = 2;
        data.maxParentIndices = static_cast<uint32_t>(parentIndices.size());
        data.numParentIndicesPtr = &reportedParentIndexCount;
    }
}

void Cloth::ProcessNewVertices()
{
    const uint32_t s = simulatedVertexCount;
    const uint32_t n = reportedVertexCount;
    if (s < n)
    {
        const uint32_t k = n - s;
        uint32_t b = s;
        if (!vertexRemap.empty())
        {
            b = static_cast<uint32_t>(vertexRemap.size());
            for (uint32_t j = 0; j < k; ++j)
                vertexRemap.push_back(static_cast<uint16_t>(s + j));
        }
        // With a remap the render arrays count render vertices: the parent's values are those of the first render
        // vertex that shows it.
        std::vector<int32_t> parentShown;
        if (!vertexRemap.empty())
        {
            parentShown.assign(s, -1);
            for (size_t i = b; i-- > 0;)
                if (vertexRemap[i] < s)
                    parentShown[vertexRemap[i]] = static_cast<int32_t>(i);
        }
        for (uint32_t j = 0; j < k; ++j)
        {
            uint32_t parent = s + j < parentIndices.size() ? parentIndices[s + j] : s + j;
            if (!parentShown.empty())
                parent = parent < s && parentShown[parent] >= 0 ? uint32_t(parentShown[parent]) : b + j;
            auto copy = [&](auto& array) {
                if (!array.empty() && b + j < array.size() && parent < array.size())
                    array[b + j] = array[parent];
            };
            copy(uv);
            copy(uv2);
            copy(colors);
            copy(tangents);
        }
        simulatedVertexCount = n;
        renderVertexCount += k;
    }
    if (vertexRemap.empty())
    {
        if (reportedIndexCount > simulatedIndexCount)
            simulatedIndexCount = renderIndexCount = reportedIndexCount;
        return;
    }
    const size_t shown = std::min({vertexRemap.size(), renderPositions.size(), renderNormals.size()});
    for (size_t i = 0; i < shown; ++i)
    {
        renderPositions[i] = simulatedPositions[vertexRemap[i]];
        renderNormals[i] = simulatedNormals[vertexRemap[i]];
    }
    if (reportedIndexCount > simulatedIndexCount)
    {
        // Each simulated vertex shows as the first render vertex that maps to it.
        std::vector<int32_t> firstShown(simulatedVertexCount, -1);
        for (size_t i = vertexRemap.size(); i-- > 0;)
            if (vertexRemap[i] < firstShown.size())
                firstShown[vertexRemap[i]] = static_cast<int32_t>(i);
        for (uint32_t at = simulatedIndexCount; at < reportedIndexCount && renderIndexCount < renderIndices.size();
             ++at)
        {
            const uint16_t x = simulatedIndices[at];
            const int32_t shownAs = x < firstShown.size() ? firstShown[x] : -1;
            renderIndices[renderIndexCount++] = static_cast<uint16_t>(shownAs >= 0 ? shownAs : 0);
        }
        simulatedIndexCount = reportedIndexCount;
    }
}

void Cloth::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Cloth, sizeof(Cloth), nullptr);
}

void Cloth::InitializeClass()
{
    GetGlobalCallbackLists()[kAfterLevelLoadedCallbacks].Register(&ReseedOnLevelChange);
}

void Cloth::CleanupClass()
{
    GetGlobalCallbackLists()[kAfterLevelLoadedCallbacks].Unregister(&ReseedOnLevelChange);
}
} // namespace Tavix
