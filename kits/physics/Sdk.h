// Sdk: the physics kit's root object: the allocator and error stream every kit object reports through, the numbered
// parameters, and the factory of scenes and CCD skeletons. Simulation is done with Bullet (single precision).
//
// Kit behaviour the engine computes from:
// - Integrator: semi-implicit Euler, one Bullet step per simulate(dt) under timing method 1. Each step the velocity
//   takes gravity and the step's forces first (v += (g + F/m) dt), damping multiplies it by (1 - d)^dt, then the
//   position moves by the new velocity (x += v dt). A body dropped from y0 with gravity g reads, after n steps of dt,
//   y0 + g dt^2 n (n + 1) / 2.
// - Sleep: a body whose squared linear and angular speeds stay below parameters 2 and 3 (the body's own thresholds
//   when its description gives them) for kSleepDelaySeconds of simulated time, with every body of its touching group
//   doing the same, falls asleep. A wake counter keeps a body awake for at least that much simulated time; the delay
//   starts counting only once the counter has run out.
// - Parameter 1: contact offset. A pair of shapes whose closest points are nearer than this counts as touching in
//   the contact reports (its points are reported); the solver works on every point Bullet finds.
// - Parameter 4 (negative): restitution acts only where shapes approach faster than -value.
// - Parameter 7: largest angular speed of a body (rad/s), applied before and after each step.
// - Parameter 8: continuous collision detection on (any value above 0) or off (0, the kit's default): with it on, a
//   body with a CCD skeleton on any shape is swept each step (a sphere of the skeleton's largest point distance from
//   the shape's origin, swept from the body's centre of mass) and stopped at the first static or kinematic body it
//   would pass into (any body when one of its shapes has kShapeDynamicDynamicCcd).
// - Parameter 73: CCD motion threshold: a body is swept only when it moves farther than this in a step.
// - Parameter 98: joint spring solver mode (0 or 1); kept and read back for the joints, which come later.
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/Actor.h"
#include "kits/physics/PhysMath.h"

#include <cstddef>
#include <cstdint>

namespace physkit
{
class Scene;
struct SceneDesc;
class CcdSkeleton;
struct CcdSkeletonDesc;
class Stream;
class TriangleMesh;
class ConvexMesh;
class HeightField;
struct HeightFieldDesc;
class ClothMesh;

// The one version number the kit answers to (2.8.3).
constexpr uint32_t kSdkVersion = 0x02080300;

// Every allocation of the kit and of Bullet goes through this; memory must be 16-byte aligned.
class Allocator
{
public:
    virtual ~Allocator() = default;
    virtual void* allocate(size_t sizeBytes, const char* file, int line) = 0;  // null on failure
    virtual void free(void* memory) = 0;                                       // null is ignored
};

enum class ErrorCode : int32_t
{
    NoError = 0,
    InvalidParameter = 1,  // an argument or description field the kit refuses
    InvalidOperation = 2,  // a call that does not fit the object (moving a static actor, ...)
    OutOfMemory = 3,
    InternalError = 4,
};

enum class AssertResponse : int32_t
{
    Continue = 0,
    Ignore = 1,
    Breakpoint = 2,
};

// File and line are the kit's own source position.
class ErrorStream
{
public:
    virtual ~ErrorStream() = default;
    virtual void reportError(ErrorCode code, const char* message, const char* file, int line) = 0;
    virtual AssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// Seven words, kept and read back; the kit sizes nothing from them.
struct SdkDesc
{
    uint32_t words[7] = {65536, 256, 2048, 0, 0x80000000u, 128, 0xFFFFFFFFu};
};

enum Parameter : int32_t
{
    kParamContactOffset = 1,            // 0..FLT_MAX, default 0.025
    kParamSleepLinearVelocitySq = 2,    // 0..FLT_MAX, default 0.0225
    kParamSleepAngularVelocitySq = 3,   // 0..FLT_MAX, default 0.0196
    kParamBounceThreshold = 4,          // -FLT_MAX..0, default -2
    kParamMaxAngularVelocity = 7,       // 0..FLT_MAX, default 7
    kParamContinuousCollision = 8,      // 0..FLT_MAX, default 0
    kParamCcdMotionThreshold = 73,      // 0..FLT_MAX, default 0.01
    kParamJointSpringSolver = 98,       // 0..1, default 1
};

class Sdk
{
public:
    // Refused values (outside the parameter's range, NaN, unknown numbers) are reported and the old value stays.
    bool setParameter(int32_t parameter, float value);
    float getParameter(int32_t parameter) const;  // 0 for an unknown number

    Scene* createScene(const SceneDesc& desc);  // null on an invalid description
    void releaseScene(Scene& scene);            // with everything in it
    uint32_t getNbScenes() const;

    // A closed triangle mesh in the shape's own space; null on bad input (indices out of range, non-finite points).
    CcdSkeleton* createCCDSkeleton(const CcdSkeletonDesc& desc);
    void releaseCCDSkeleton(CcdSkeleton& skeleton);  // refused while a shape carries it
    uint32_t getNbCCDSkeletons() const;

    // Cooked meshes (kits/physics/Cooking.h) read from a stream at its read position; null, with the kit's report,
    // when the bytes are not cooked data of that kind. Shared by the shapes made from them: a release is refused
    // while a shape uses the mesh.
    TriangleMesh* createTriangleMesh(Stream& stream);
    ConvexMesh* createConvexMesh(Stream& stream);
    void releaseTriangleMesh(TriangleMesh& mesh);
    void releaseConvexMesh(ConvexMesh& mesh);
    uint32_t getNbTriangleMeshes() const { return m_TriangleMeshCount; }
    uint32_t getNbConvexMeshes() const { return m_ConvexMeshCount; }
    // The samples copied; null on an invalid description.
    HeightField* createHeightField(const HeightFieldDesc& desc);
    void releaseHeightField(HeightField& field);
    uint32_t getNbHeightFields() const { return m_HeightFieldCount; }
    // Cooked cloth meshes (kits/physics/Cloth.h); a release is refused while a cloth uses the mesh.
    ClothMesh* createClothMesh(Stream& stream);
    void releaseClothMesh(ClothMesh& mesh);
    uint32_t getNbClothMeshes() const { return m_ClothMeshCount; }

    const SdkDesc& getDesc() const { return m_Desc; }
    Allocator& getAllocator() const { return *m_Allocator; }
    ErrorStream& getErrorStream() const { return *m_ErrorStream; }

    // Kit-internal: report through the error stream with the kit's file and line.
    void error(ErrorCode code, const char* file, int line, const char* format, ...) const
        __attribute__((format(printf, 5, 6)));
    // A broken invariant of the kit itself; the kit goes on past it whatever the stream answers.
    void assertion(const char* message, const char* file, int line) const;

private:
    PHYSKIT_KIT_ALLOCATED;
    friend Sdk* createSdk(uint32_t, Allocator&, ErrorStream&, const SdkDesc&);
    friend void releaseSdk(Sdk&);
    Sdk() = default;
    ~Sdk() = default;

    struct ParameterSlot
    {
        int32_t number;
        float value;
        float minimum;
        float maximum;
    };
    ParameterSlot* findParameter(int32_t parameter);
    const ParameterSlot* findParameter(int32_t parameter) const;
    template <class T>
    void releaseCooked(T*& first, T& object, uint32_t& count, const char* operation);
    void releaseCookedObjects();

    Allocator* m_Allocator = nullptr;
    ErrorStream* m_ErrorStream = nullptr;
    SdkDesc m_Desc;
    ParameterSlot m_Parameters[8] = {};
    Scene* m_FirstScene = nullptr;
    uint32_t m_SceneCount = 0;
    CcdSkeleton* m_FirstSkeleton = nullptr;
    uint32_t m_SkeletonCount = 0;
    TriangleMesh* m_FirstTriangleMesh = nullptr;
    uint32_t m_TriangleMeshCount = 0;
    ConvexMesh* m_FirstConvexMesh = nullptr;
    uint32_t m_ConvexMeshCount = 0;
    HeightField* m_FirstHeightField = nullptr;
    uint32_t m_HeightFieldCount = 0;
    ClothMesh* m_FirstClothMesh = nullptr;
    uint32_t m_ClothMeshCount = 0;
};

// One SDK per process (Bullet's allocation hooks are process-wide): a second one while the first lives, or a version
// other than kSdkVersion, gives null. The allocator and error stream must outlive the SDK.
Sdk* createSdk(uint32_t version, Allocator& allocator, ErrorStream& errorStream, const SdkDesc& desc = {});
// For tests of a device without physics: while refused, createSdk gives null (and reports it).
void setSdkCreationRefused(bool refused);
// Releases every scene, skeleton and cooked mesh left, then the SDK.
void releaseSdk(Sdk& sdk);
} // namespace physkit
