// PhysicsTestSupport: a counting allocator, an error stream that keeps what it was told, and a scene fixture.
#pragma once

#include "kits/physics/Actor.h"
#include "kits/physics/Cooking.h"
#include "kits/physics/Reports.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Shape.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace physkit::test
{
// A plain byte stream for the kit's own tests.
class ByteStream : public Stream
{
public:
    ByteStream() = default;
    explicit ByteStream(std::vector<uint8_t> data) : bytes(std::move(data)) {}
    uint8_t readByte() override { return Read<uint8_t>(); }
    uint16_t readWord() override { return Read<uint16_t>(); }
    uint32_t readDword() override { return Read<uint32_t>(); }
    float readFloat() override { return Read<float>(); }
    double readDouble() override { return Read<double>(); }
    // A read that would pass the end copies nothing and leaves the position where it was. With 3
    // bytes left, a 4-byte read fails, yet a 2-byte read after it still succeeds.
    void readBuffer(void* destination, uint32_t count) override
    {
        if (at + count > bytes.size())
            return;
        std::memcpy(destination, bytes.data() + at, count);
        at += count;
    }
    void storeByte(uint8_t value) override { storeBuffer(&value, 1); }
    void storeWord(uint16_t value) override { storeBuffer(&value, 2); }
    void storeDword(uint32_t value) override { storeBuffer(&value, 4); }
    void storeFloat(float value) override { storeBuffer(&value, 4); }
    void storeDouble(double value) override { storeBuffer(&value, 8); }
    // Appends at the end whatever the read position is, so a test can store data and then read it
    // from the start with the same object. Values keep the machine's own byte order, which the
    // typed reads expect.
    void storeBuffer(const void* source, uint32_t count) override
    {
        const auto* from = static_cast<const uint8_t*>(source);
        bytes.insert(bytes.end(), from, from + count);
    }
    // The subtraction can't wrap as long as only readBuffer moves the position, since it never
    // goes beyond the end.
    uint64_t bytesLeft() const override { return bytes.size() - at; }

    std::vector<uint8_t> bytes;
    size_t at = 0;

private:
    template <class T>
    T Read()
    {
        // Zeroed first, so a read past the end returns 0 and not an indeterminate value.
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }
};

// Keeps a running total of allocations and a count of blocks still held. TearDown compares the
// latter with 0 to find leaks.
class CountingAllocator : public Allocator
{
public:
    void* allocate(size_t sizeBytes, const char*, int) override
    {
        ++allocations;
        ++live;
        // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded
        // up: 20 becomes 35 / 16 * 16 = 32, and 16 stays 16.
        return std::aligned_alloc(16, (sizeBytes + 15) / 16 * 16);
    }
    void free(void* memory) override
    {
        // Freeing null must not lower the count, or it could hide a block that was never freed.
        if (memory == nullptr)
            return;
        --live;
        std::free(memory);
    }
    std::atomic<long> allocations{0};  // scenes may step on separate threads
    std::atomic<long> live{0};
};

struct ErrorRecord
{
    ErrorCode code;
    std::string message;
    std::string file;
};

class RecordingErrorStream : public ErrorStream
{
public:
    // The record's strings are copies, so it stays readable after the caller's buffers are gone.
    // The line number is dropped.
    void reportError(ErrorCode code, const char* message, const char* file, int) override
    {
        errors.push_back({code, message, file});
    }
    // Answers Continue so that the test goes on and can look at the recorded message.
    AssertResponse reportAssertViolation(const char* message, const char*, int) override
    {
        asserts.push_back(message);
        return AssertResponse::Continue;
    }
    void print(const char* message) override { prints.push_back(message); }

    std::vector<ErrorRecord> errors;
    std::vector<std::string> asserts;
    std::vector<std::string> prints;
};

// A copy of one contact notification that can be read after the callback has returned. The vectors
// are copies, but the actor pointers are not owned and are of use only while those actors exist.
struct ContactEvent
{
    Actor* actors[2];
    uint32_t events;
    Vec3 normalForce;
    std::vector<ContactShapePair> shapePairs;
    std::vector<ContactPatch> patches;
    std::vector<ContactPoint> points;
};

struct TriggerEvent
{
    Shape* trigger;
    Shape* other;
    uint32_t status;
};

// MakeScene registers this one object for both kinds of report, so events of all scenes made by a
// fixture land in the same two lists, in the order they arrive. Nothing here empties the lists
// between steps.
class RecordingReports : public ContactReport, public TriggerReport
{
public:
    // Walks from shape pairs to their patches to the patches' points and appends each level to one
    // flat vector. The first-patch and first-point indices are copied unchanged, so they still
    // count within the reported pair's arrays.
    void onContactNotify(const ContactPair& pair, uint32_t events) override
    {
        ContactEvent event{{pair.actors[0], pair.actors[1]}, events, pair.sumNormalForce, {}, {}, {}};
        for (uint32_t i = 0; i < pair.shapePairCount; ++i)
        {
            const ContactShapePair& shapes = pair.shapePairs[i];
            event.shapePairs.push_back(shapes);
            for (uint32_t p = 0; p < shapes.patchCount; ++p)
            {
                // Patches lie in one array shared by the shape pairs: firstPatch 2 with patchCount
                // 3 means entries 2, 3 and 4. Points are found the same way through firstPoint.
                const ContactPatch& patch = pair.patches[shapes.firstPatch + p];
                event.patches.push_back(patch);
                for (uint32_t q = 0; q < patch.pointCount; ++q)
                    event.points.push_back(pair.points[patch.firstPoint + q]);
            }
        }
        contacts.push_back(event);
    }
    void onTrigger(Shape& triggerShape, Shape* otherShape, uint32_t status) override
    {
        triggers.push_back({&triggerShape, otherShape, status});
    }

    std::vector<ContactEvent> contacts;
    std::vector<TriggerEvent> triggers;
};

// Sets only the translation; the rotation stays as Pose initialises it.
inline Pose At(float x, float y, float z)
{
    Pose pose;
    pose.t = {x, y, z};
    return pose;
}

// An SDK and one scene with gravity -9.81 and timing method 1; the engine's parameter values.
class PhysicsTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so tests can use sdk and scene without
    // checking them. TearDown still runs.
    void SetUp() override
    {
        sdk = createSdk(kSdkVersion, allocator, errors);
        ASSERT_NE(sdk, nullptr);
        scene = MakeScene();
        ASSERT_NE(scene, nullptr);
    }

    void TearDown() override
    {
        // Still null if SetUp could not create the SDK.
        if (sdk != nullptr)
            releaseSdk(*sdk);
        // Must follow the release of the SDK. Tests don't release their scenes themselves, so what
        // these hold is freed only then.
        EXPECT_EQ(allocator.live, 0) << "kit allocations left after the SDK was released";
    }

public:
    // SetUp makes the main scene with this, and a test can call it again for another under the
    // same SDK. The caller must check for null; the timing is set only on a scene that was
    // created.
    Scene* MakeScene()
    {
        SceneDesc desc;
        desc.gravity = {0.0f, -9.81f, 0.0f};
        desc.userContactReport = &reports;
        desc.userTriggerReport = &reports;
        Scene* made = sdk->createScene(desc);
        if (made != nullptr)
            made->setTiming(1.0f, 8, kTimestepVariable);
        return made;
    }

    // Runs the full cycle of simulate, flush and fetch for each step. A failed fetch leaves this
    // method and skips the remaining steps, but the calling test carries on.
    void Step(Scene& target, float dt, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            target.simulate(dt);
            target.flushStream();
            ASSERT_TRUE(target.fetchResults(true));
        }
    }
    void Step(float dt, int count = 1) { Step(*scene, dt, count); }

    // No body is set in the desc, which makes the actor static. With half extents, a box at y = -1
    // with a half height of 1 has its top at y = 0.
    Actor* StaticBox(Vec3 position, Vec3 halfExtents, uint16_t group = 0, uint16_t material = 0)
    {
        BoxShapeDesc box;
        box.dimensions = halfExtents;
        box.group = group;
        box.materialIndex = material;
        // The desc holds pointers to these locals, so it can't be used beyond this method.
        const ShapeDesc* shapes[] = {&box};
        ActorDesc actor;
        actor.globalPose = At(position.x, position.y, position.z);
        actor.shapes = shapes;
        actor.shapeCount = 1;
        return scene->createActor(actor);
    }

    Actor* DynamicBox(Vec3 position, Vec3 halfExtents, float mass = 1.0f, uint16_t material = 0)
    {
        BoxShapeDesc box;
        box.dimensions = halfExtents;
        box.materialIndex = material;
        return Dynamic(position, box, mass);
    }

    Actor* Dynamic(Vec3 position, const ShapeDesc& shape, float mass = 1.0f)
    {
        BodyDesc body;
        body.mass = mass;
        // The list's backing array lives until the end of this full expression, so the shape
        // pointers that Body stores in its desc are valid throughout the call.
        return Body({&shape}, body, At(position.x, position.y, position.z));
    }

    // A body of the given shapes; a static actor when body is null.
    Actor* Body(std::initializer_list<const ShapeDesc*> shapes, const BodyDesc& body, const Pose& pose)
    {
        ActorDesc actor;
        actor.globalPose = pose;
        actor.body = &body;
        actor.shapes = shapes.begin();
        actor.shapeCount = static_cast<uint32_t>(shapes.size());
        return scene->createActor(actor);
    }

    // An actor of one shape in the given scene: static without a body.
    static Actor* OneShapeActor(Scene& target, const ShapeDesc& shape, const Pose& pose, const BodyDesc* body = nullptr)
    {
        const ShapeDesc* shapes[] = {&shape};
        ActorDesc actor;
        actor.globalPose = pose;
        actor.body = body;
        actor.shapes = shapes;
        actor.shapeCount = 1;
        return target.createActor(actor);
    }

    // Four static primitives apart from each other: a box of half extents (0.5, 1, 1.5) at (2, 0, 0); the same box at
    // (20, 0, 0) turned a quarter about y (its local z along world x, its local x along world -z); a sphere of radius 2
    // at (0, 0, 5); a capsule of radius 0.5 and height 2 standing at (-5, 0, 0).
    struct Primitives
    {
        // A member stays null if its actor could not be created, so callers check them before use.
        Shape* box = nullptr;
        Shape* turnedBox = nullptr;
        Shape* sphere = nullptr;
        Shape* capsule = nullptr;
    };
    Primitives MakePrimitives()
    {
        BoxShapeDesc box;
        box.dimensions = {0.5f, 1.0f, 1.5f};
        Pose turned = At(20.0f, 0.0f, 0.0f);
        // Column 0 becomes (0, 0, -1) and column 2 (1, 0, 0), the images of local x and z. The
        // other entries keep Pose's initial values. The box then reaches 1.5 along world x, from
        // 18.5 to 21.5, and only 0.5 along world z.
        turned.M.m[0][0] = 0.0f;
        turned.M.m[0][2] = 1.0f;
        turned.M.m[2][0] = -1.0f;
        turned.M.m[2][2] = 0.0f;
        SphereShapeDesc sphere;
        sphere.radius = 2.0f;
        CapsuleShapeDesc capsule;
        capsule.radius = 0.5f;
        capsule.height = 2.0f;
        // Passes a failed creation on as a null shape instead of calling through a null actor.
        auto first = [](Actor* actor) { return actor != nullptr ? actor->getShapes()[0] : nullptr; };
        Primitives made;
        made.box = first(OneShapeActor(*scene, box, At(2.0f, 0.0f, 0.0f)));
        made.turnedBox = first(OneShapeActor(*scene, box, turned));
        made.sphere = first(OneShapeActor(*scene, sphere, At(0.0f, 0.0f, 5.0f)));
        made.capsule = first(OneShapeActor(*scene, capsule, At(-5.0f, 0.0f, 0.0f)));
        return made;
    }

    // Searches for a part of the message in all errors recorded since the fixture was built. An
    // earlier error can satisfy a later check, so the text should be specific to the one expected.
    bool ErrorMentions(const std::string& text) const
    {
        for (const ErrorRecord& record : errors.errors)
            if (record.message.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The SDK is given the allocator and the error stream, and the scenes the reports, so these
    // must outlive it. As members they do, because TearDown releases the SDK before the fixture is
    // destroyed.
    CountingAllocator allocator;
    RecordingErrorStream errors;
    RecordingReports reports;
    Sdk* sdk = nullptr;
    Scene* scene = nullptr;
};
} // namespace physkit::test
