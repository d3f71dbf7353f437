// Sdk: the kit's root, its parameters, its allocation hooks into Bullet and its error reporting.
#include "kits/physics/Sdk.h"

#include "kits/physics/BulletBridge.h"
#include "kits/physics/CcdSkeleton.h"
#include "kits/physics/KitMemory.h"
#include "kits/physics/Scene.h"

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <atomic>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace physkit
{
namespace
{
// Null while no SDK is installed. KitAllocate then throws and KitFree does nothing, so it must be
// set before the first allocation and cleared after the last free.
std::atomic<Allocator*> g_Allocator{nullptr};
// Holds null, the placeholder claimed inside createSdk, or the live SDK.
std::atomic<Sdk*> g_Sdk{nullptr};
std::atomic<bool> g_SdkRefused{false};

void* BulletAllocate(size_t sizeBytes)
{
    return KitAllocate(sizeBytes, "bullet", 0);
}

void BulletFree(void* memory)
{
    KitFree(memory);
}

// Which pairs of compound children meet: the scene's group table, read from the shapes themselves, so separate
// scenes can step on separate threads.
bool ChildPairCollides(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    // The user pointer was set in Shape's constructor as a Shape*, so it must be cast back to that
    // same type.
    const auto* a = static_cast<const Shape*>(shape0->getUserPointer());
    const auto* b = static_cast<const Shape*>(shape1->getUserPointer());
    // A child without a kit shape behind it has no group, so the pair is let through.
    if (a == nullptr || b == nullptr)
        return true;
    return a->getActor().getScene().groupsCollide(a->getGroup(), b->getGroup());
}

constexpr float kFloatMax = FLT_MAX;
} // namespace

Allocator* KitAllocatorInstance()
{
    return g_Allocator.load(std::memory_order_acquire);
}

// Never returns null: a failed request, or one made with no allocator installed, ends in
// std::bad_alloc, so callers need no null test. A request for 0 bytes is passed on as 1.
void* KitAllocate(size_t sizeBytes, const char* file, int line)
{
    Allocator* allocator = KitAllocatorInstance();
    void* memory = allocator != nullptr ? allocator->allocate(sizeBytes == 0 ? 1 : sizeBytes, file, line) : nullptr;
    if (memory == nullptr)
    {
        if (Sdk* sdk = g_Sdk.load(std::memory_order_acquire))
            sdk->error(ErrorCode::OutOfMemory, __FILE__, __LINE__, "out of memory: %zu bytes", sizeBytes);
        throw std::bad_alloc();
    }
    return memory;
}

void KitFree(void* memory)
{
    if (memory == nullptr)
        return;
    if (Allocator* allocator = KitAllocatorInstance())
        allocator->free(memory);
}

// The allocator is stored before Bullet is pointed at BulletAllocate, which reads it on each call.
// Both pair callbacks are needed: one serves compound against compound, the other compound against
// a single shape.
void InstallBulletHooks(Allocator* allocator)
{
    g_Allocator.store(allocator, std::memory_order_release);
    btAlignedAllocSetCustom(BulletAllocate, BulletFree);
    gCompoundCompoundChildShapePairCallback = ChildPairCollides;
    gCompoundChildShapePairCallback = ChildPairCollides;
    gDeactivationTime = kSleepDelaySeconds;
}

// Undoes InstallBulletHooks with the allocator cleared last. Bullet memory taken through the hooks
// has to be freed before this, because afterwards Bullet goes back to its default functions, which
// did not allocate it.
void RemoveBulletHooks()
{
    gCompoundCompoundChildShapePairCallback = nullptr;
    gCompoundChildShapePairCallback = nullptr;
    btAlignedAllocSetCustom(nullptr, nullptr);
    g_Allocator.store(nullptr, std::memory_order_release);
}

// The checks that can refuse run before any global state changes, so a refused call leaves a
// living SDK and its hooks untouched. They report straight to the caller's stream, as there is no
// new SDK yet to report through.
Sdk* createSdk(uint32_t version, Allocator& allocator, ErrorStream& errorStream, const SdkDesc& desc)
{
    if (version != kSdkVersion)
    {
        errorStream.reportError(ErrorCode::InvalidParameter, "createSdk: wrong version number", __FILE__, __LINE__);
        return nullptr;
    }
    if (g_SdkRefused.load(std::memory_order_acquire))
    {
        errorStream.reportError(ErrorCode::InternalError, "createSdk: the physics SDK is not available", __FILE__,
                                __LINE__);
        return nullptr;
    }
    Sdk* expected = nullptr;
    // Claim the one slot first, so two threads cannot both install hooks.
    static Sdk s_Claim;
    // On success g_Sdk holds the placeholder's address until the finished object replaces it at
    // the end, so a second caller arriving in between is turned away as well.
    if (!g_Sdk.compare_exchange_strong(expected, &s_Claim))
    {
        errorStream.reportError(ErrorCode::InvalidOperation, "createSdk: an SDK exists already", __FILE__, __LINE__);
        return nullptr;
    }
    // Has to come before KitNew, since kit allocations take their memory from g_Allocator.
    InstallBulletHooks(&allocator);
    Sdk* sdk = nullptr;
    try
    {
        sdk = KitNew<Sdk>();
    }
    catch (const std::bad_alloc&)
    {
        RemoveBulletHooks();
        g_Sdk.store(nullptr);
        return nullptr;
    }
    sdk->m_Allocator = &allocator;
    sdk->m_ErrorStream = &errorStream;
    sdk->m_Desc = desc;
    // Each row is number, value, minimum, maximum. The sleep limits are squared speeds: 0.0225 is
    // 0.15 squared and 0.0196 is 0.14 squared. Numbers have gaps (8 is followed by 73), so slots
    // are found by number and not by index.
    const Sdk::ParameterSlot defaults[8] = {
        {kParamContactOffset, 0.025f, 0.0f, kFloatMax},
        {kParamSleepLinearVelocitySq, 0.0225f, 0.0f, kFloatMax},
        {kParamSleepAngularVelocitySq, 0.0196f, 0.0f, kFloatMax},
        {kParamBounceThreshold, -2.0f, -kFloatMax, 0.0f},
        {kParamMaxAngularVelocity, 7.0f, 0.0f, kFloatMax},
        {kParamContinuousCollision, 0.0f, 0.0f, kFloatMax},
        {kParamCcdMotionThreshold, 0.01f, 0.0f, kFloatMax},
        {kParamJointSpringSolver, 1.0f, 0.0f, 1.0f},
    };
    // Copies the whole table in one go, so this array and m_Parameters must keep the same length
    // and row layout.
    std::memcpy(sdk->m_Parameters, defaults, sizeof(defaults));
    // Nothing is printed on success: the engine logs every kit print, and a line in every run would be noise.
    g_Sdk.store(sdk, std::memory_order_release);
    return sdk;
}

// Read by createSdk alone; an SDK that already exists keeps working.
void setSdkCreationRefused(bool refused)
{
    g_SdkRefused.store(refused, std::memory_order_release);
}

// Order matters: shapes lower the reference counts of skeletons and meshes when they are
// destroyed, so the scenes go first and the shared objects after them.
void releaseSdk(Sdk& sdk)
{
    // releaseScene moves m_FirstScene on to the next scene, which is what ends this loop.
    while (sdk.m_FirstScene != nullptr)
        sdk.releaseScene(*sdk.m_FirstScene);
    while (sdk.m_FirstSkeleton != nullptr)
    {
        CcdSkeleton* skeleton = sdk.m_FirstSkeleton;
        // The next pointer is read before the skeleton's memory is given back.
        sdk.m_FirstSkeleton = skeleton->m_Next;
        KitDelete(skeleton);
    }
    sdk.releaseCookedObjects();
    // The SDK's own memory must be returned while the allocator is still installed; KitFree
    // without an allocator would skip it.
    KitDelete(&sdk);
    RemoveBulletHooks();
    // The slot opens last. Opened earlier, another thread's createSdk could install its hooks and
    // then lose them to RemoveBulletHooks.
    g_Sdk.store(nullptr, std::memory_order_release);
}

Sdk::ParameterSlot* Sdk::findParameter(int32_t parameter)
{
    for (ParameterSlot& slot : m_Parameters)
        if (slot.number == parameter)
            return &slot;
    return nullptr;
}

const Sdk::ParameterSlot* Sdk::findParameter(int32_t parameter) const
{
    // The cast is sound because the search itself changes nothing.
    return const_cast<Sdk*>(this)->findParameter(parameter);
}

// Both limits are inclusive: parameter 98 takes 0 and 1 but refuses 1.5.
bool Sdk::setParameter(int32_t parameter, float value)
{
    ParameterSlot* slot = findParameter(parameter);
    if (slot == nullptr)
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setParameter: unknown parameter %d.", parameter);
        return false;
    }
    // Written so that NaN fails too.
    if (!(value >= slot->minimum && value <= slot->maximum))
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setParameter: parameter value out of range.");
        return false;
    }
    slot->value = value;
    return true;
}

// An unknown number gives 0 without a report, which looks the same as a parameter whose value is
// 0, such as number 8 by default.
float Sdk::getParameter(int32_t parameter) const
{
    const ParameterSlot* slot = findParameter(parameter);
    return slot != nullptr ? slot->value : 0.0f;
}

void Sdk::error(ErrorCode code, const char* file, int line, const char* format, ...) const
{
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 511 characters plus the terminator.
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    m_ErrorStream->reportError(code, message, file, line);
}

void Sdk::assertion(const char* message, const char* file, int line) const
{
    m_ErrorStream->reportAssertViolation(message, file, line);
}

Scene* Sdk::createScene(const SceneDesc& desc)
{
    const char* field = nullptr;
    if (!desc.IsValid(&field))
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "createScene: invalid scene description (%s)", field);
        return nullptr;
    }
    Scene* scene = KitNew<Scene>(*this);
    if (!scene->build(desc))
    {
        // The scene is not in the list or the count yet, so it is deleted directly and not through
        // releaseScene.
        KitDelete(scene);
        return nullptr;
    }
    scene->m_Next = m_FirstScene;
    if (m_FirstScene != nullptr)
        m_FirstScene->m_Previous = scene;
    m_FirstScene = scene;
    ++m_SceneCount;
    return scene;
}

// Unlinks the scene before deleting it. A scene without a predecessor is the list's head, so
// m_FirstScene moves on instead.
void Sdk::releaseScene(Scene& scene)
{
    if (scene.m_Previous != nullptr)
        scene.m_Previous->m_Next = scene.m_Next;
    else
        m_FirstScene = scene.m_Next;
    if (scene.m_Next != nullptr)
        scene.m_Next->m_Previous = scene.m_Previous;
    --m_SceneCount;
    KitDelete(&scene);
}

uint32_t Sdk::getNbScenes() const
{
    return m_SceneCount;
}

// Reduces the mesh to one sweep radius, the largest distance of a point from the origin, and keeps
// the two counts; the points themselves are not stored. Points (1,0,0) and (3,4,0) give squares 1
// and 25, so the radius is 5.
CcdSkeleton* Sdk::createCCDSkeleton(const CcdSkeletonDesc& desc)
{
    const char* field = nullptr;
    if (!desc.IsValid(&field))
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "createCCDSkeleton: invalid skeleton description (%s)",
              field);
        return nullptr;
    }
    CcdSkeleton* skeleton = KitNew<CcdSkeleton>();
    float largestSquared = 0.0f;
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        float point[3];
        // The stride may exceed 12 bytes and need not keep floats aligned, hence the byte copy.
        // With stride 16, point 2 starts at byte 32.
        std::memcpy(point, static_cast<const unsigned char*>(desc.points) + size_t(i) * desc.pointStrideBytes,
                    sizeof(point));
        const float distanceSquared = point[0] * point[0] + point[1] * point[1] + point[2] * point[2];
        if (distanceSquared > largestSquared)
            largestSquared = distanceSquared;
    }
    skeleton->m_SweepRadius = std::sqrt(largestSquared);
    skeleton->m_VertexCount = desc.numVertices;
    skeleton->m_TriangleCount = desc.numTriangles;
    skeleton->m_Next = m_FirstSkeleton;
    if (m_FirstSkeleton != nullptr)
        m_FirstSkeleton->m_Previous = skeleton;
    m_FirstSkeleton = skeleton;
    ++m_SkeletonCount;
    return skeleton;
}

void Sdk::releaseCCDSkeleton(CcdSkeleton& skeleton)
{
    // Shapes hold plain pointers to the skeleton and count themselves in m_References; deleting it
    // earlier would leave those pointers dangling.
    if (skeleton.m_References != 0)
    {
        error(ErrorCode::InvalidOperation, __FILE__, __LINE__,
              "releaseCCDSkeleton: the skeleton is still used by %u shapes", skeleton.m_References);
        return;
    }
    if (skeleton.m_Previous != nullptr)
        skeleton.m_Previous->m_Next = skeleton.m_Next;
    else
        m_FirstSkeleton = skeleton.m_Next;
    if (skeleton.m_Next != nullptr)
        skeleton.m_Next->m_Previous = skeleton.m_Previous;
    --m_SkeletonCount;
    KitDelete(&skeleton);
}

uint32_t Sdk::getNbCCDSkeletons() const
{
    return m_SkeletonCount;
}

// Reports the first field that fails, or null when all pass. Counts, strides and pointers are
// checked before the data, because the loops below read through them. The count limits are 1048576
// vertices and 2097152 triangles; a stride must cover three 4-byte values.
bool CcdSkeletonDesc::IsValid(const char** outField) const
{
    const char* field = nullptr;
    if (numVertices == 0 || numVertices > (1u << 20))
        field = "CcdSkeletonDesc.numVertices";
    else if (numTriangles == 0 || numTriangles > (1u << 21))
        field = "CcdSkeletonDesc.numTriangles";
    else if (pointStrideBytes < 12)
        field = "CcdSkeletonDesc.pointStrideBytes";
    else if (triangleStrideBytes < 12)
        field = "CcdSkeletonDesc.triangleStrideBytes";
    else if (points == nullptr)
        field = "CcdSkeletonDesc.points";
    else if (triangles == nullptr)
        field = "CcdSkeletonDesc.triangles";
    if (field == nullptr)
    {
        for (uint32_t i = 0; i < numVertices && field == nullptr; ++i)
        {
            float point[3];
            std::memcpy(point, static_cast<const unsigned char*>(points) + size_t(i) * pointStrideBytes, sizeof(point));
            if (!IsFinite(Vec3{point[0], point[1], point[2]}))
                field = "CcdSkeletonDesc.points";
        }
        for (uint32_t i = 0; i < numTriangles && field == nullptr; ++i)
        {
            uint32_t indices[3];
            std::memcpy(indices, static_cast<const unsigned char*>(triangles) + size_t(i) * triangleStrideBytes,
                        sizeof(indices));
            // Indices count from 0: with 8 vertices, 7 is the last one accepted.
            if (indices[0] >= numVertices || indices[1] >= numVertices || indices[2] >= numVertices)
                field = "CcdSkeletonDesc.triangles";
        }
    }
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}
} // namespace physkit
