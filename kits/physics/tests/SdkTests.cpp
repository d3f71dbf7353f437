// SdkTests: creation, parameters and allocation routing.
#include "kits/physics/tests/PhysicsTestSupport.h"

#include <cfloat>
#include <cmath>

namespace physkit::test
{
namespace
{
// Checks the life of the SDK object and its settings: when creation is refused, where its memory
// comes from, and which parameter values it takes. Each test makes its own counting allocator and
// recording error stream and hands them to createSdk. Because a second SDK is refused while one
// exists, each test has to release its own before the next test can create one.
TEST(Sdk, AnswersOnlyItsVersionAndOnlyOnce)
{
    CountingAllocator allocator;
    RecordingErrorStream errors;
    EXPECT_EQ(createSdk(0x02080200, allocator, errors), nullptr);
    Sdk* sdk = createSdk(kSdkVersion, allocator, errors);
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(createSdk(kSdkVersion, allocator, errors), nullptr);
    // One error for the wrong version and one for the second creation; the successful call adds
    // none.
    EXPECT_EQ(errors.errors.size(), 2u);
    EXPECT_TRUE(errors.prints.empty());
    releaseSdk(*sdk);
    EXPECT_EQ(allocator.live, 0);
    // The refusal lasts only as long as the first SDK exists, so creation works again after its
    // release.
    Sdk* again = createSdk(kSdkVersion, allocator, errors);
    ASSERT_NE(again, nullptr);
    releaseSdk(*again);
}

TEST(Sdk, RefusedCreationGivesNullUntilAllowedAgain)
{
    CountingAllocator allocator;
    RecordingErrorStream errors;
    setSdkCreationRefused(true);
    EXPECT_EQ(createSdk(kSdkVersion, allocator, errors), nullptr);
    // Allowed again before the first ASSERT, which would leave the test at once on failure and
    // keep creation refused for the tests that follow.
    setSdkCreationRefused(false);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].message, "createSdk: the physics SDK is not available");
    // The refusal comes before the allocator is asked for anything.
    EXPECT_EQ(allocator.allocations, 0);
    Sdk* sdk = createSdk(kSdkVersion, allocator, errors);
    ASSERT_NE(sdk, nullptr);
    releaseSdk(*sdk);
}

TEST(Sdk, EveryBulletAllocationGoesThroughTheAllocator)
{
    CountingAllocator allocator;
    RecordingErrorStream errors;
    Sdk* sdk = createSdk(kSdkVersion, allocator, errors);
    ASSERT_NE(sdk, nullptr);
    // Leaves out what createSdk itself allocated, so the difference below belongs to the scene.
    const long before = allocator.allocations;
    Scene* scene = sdk->createScene(SceneDesc{});
    ASSERT_NE(scene, nullptr);
    // The world, dispatcher, broadphase and solver are Bullet's own objects.
    EXPECT_GT(allocator.allocations - before, 8);
    BoxShapeDesc box;
    const ShapeDesc* shapes[] = {&box};
    BodyDesc body;
    body.mass = 1.0f;
    ActorDesc actor;
    actor.body = &body;
    actor.shapes = shapes;
    actor.shapeCount = 1;
    ASSERT_NE(scene->createActor(actor), nullptr);
    // One full step with a body in the scene, so memory taken while simulating is part of the
    // final balance too.
    scene->simulate(1.0f / 60.0f);
    scene->fetchResults();
    releaseSdk(*sdk);  // releases the scene and its actor
    EXPECT_EQ(allocator.live, 0);
}

// One setParameter call. For an accepted row, value is also what must be read back.
struct ParameterCase
{
    const char* name;
    int32_t parameter;
    float value;
    bool accepted;
};

TEST(Sdk, ParametersReadBackAndRefuseValuesOutOfRange)
{
    CountingAllocator allocator;
    RecordingErrorStream errors;
    Sdk* sdk = createSdk(kSdkVersion, allocator, errors);
    ASSERT_NE(sdk, nullptr);
    // Rows run in order on one SDK, so a refused row is checked against what an earlier row left:
    // -0.5 for the contact offset must leave 0.01. The rows with FLT_MAX and -FLT_MAX show that
    // the largest finite values still pass, while infinity and NaN in other rows do not.
    const ParameterCase cases[] = {
        {"contact offset", 1, 0.01f, true},
        {"contact offset negative", 1, -0.5f, false},
        {"sleep linear", 2, 0.0225f, true},
        {"sleep linear infinite", 2, INFINITY, false},
        {"sleep angular", 3, 0.0196f, true},
        {"sleep angular NaN", 3, NAN, false},
        {"bounce threshold", 4, -2.0f, true},
        {"bounce threshold lowest", 4, -FLT_MAX, true},
        {"bounce threshold positive", 4, 1.0f, false},
        {"max angular", 7, 7.0f, true},
        {"max angular largest", 7, FLT_MAX, true},
        {"max angular negative", 7, -1.0f, false},
        {"continuous", 8, 1.0f, true},
        {"ccd threshold", 73, 0.01f, true},
        {"ccd threshold negative", 73, -0.01f, false},
        {"spring solver", 98, 0.0f, true},
        {"spring solver above one", 98, 2.0f, false},
    };
    for (const ParameterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float before = sdk->getParameter(c.parameter);
        errors.errors.clear();
        EXPECT_EQ(sdk->setParameter(c.parameter, c.value), c.accepted);
        if (c.accepted)
        {
            // Compared exactly: the value must be stored unchanged, without rounding or clamping.
            EXPECT_EQ(sdk->getParameter(c.parameter), c.value);
            EXPECT_TRUE(errors.errors.empty());
        }
        else
        {
            EXPECT_EQ(sdk->getParameter(c.parameter), before);
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_EQ(errors.errors[0].message, "setParameter: parameter value out of range.");
            EXPECT_EQ(errors.errors[0].code, ErrorCode::InvalidParameter);
            EXPECT_NE(errors.errors[0].file.find("kits/physics/"), std::string::npos);
        }
    }
    // Here the parameter number is refused; the value 1.0 was fine for parameter 8.
    EXPECT_FALSE(sdk->setParameter(55, 1.0f));
    releaseSdk(*sdk);
}

TEST(Sdk, DefaultParametersAreTheDocumentedOnes)
{
    CountingAllocator allocator;
    RecordingErrorStream errors;
    Sdk* sdk = createSdk(kSdkVersion, allocator, errors);
    ASSERT_NE(sdk, nullptr);
    // Read from a new SDK before anything is set. Values such as the -FLT_MAX that the test above
    // left in parameter 4 must not carry over.
    EXPECT_FLOAT_EQ(sdk->getParameter(4), -2.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(2), 0.0225f);
    EXPECT_FLOAT_EQ(sdk->getParameter(3), 0.0196f);
    EXPECT_FLOAT_EQ(sdk->getParameter(7), 7.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(8), 0.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(73), 0.01f);
    EXPECT_FLOAT_EQ(sdk->getParameter(98), 1.0f);
    releaseSdk(*sdk);
}
} // namespace
} // namespace physkit::test
