// RobustnessTests: determinism across addresses, refused input naming its field, releases in the middle of things,
// and scenes stepping on separate threads.
#include "kits/physics/tests/PhysicsTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace physkit::test
{
namespace
{
// Puts the engine through repeated, wrong and badly timed use and checks that its state stays
// exact and finite. BuildPile makes the same pile in whichever scene it is given, so two scenes
// can be compared byte by byte, whether stepped in turn or on two threads. A table of bad inputs
// is run against one living body, with steps in between so that a value that slipped in would
// spread and show. The remaining tests release actors and scenes while they are in use and carry a
// body into a second scene.
constexpr float kDt = 1.0f / 60.0f;

// BuildPile takes its scene as an argument because the tests fill the fixture's own scene and
// further ones from MakeScene. It uses no random numbers: the pile depends on the loop index
// alone, which the bitwise comparisons need.
class Robustness : public PhysicsTest
{
protected:
    // A floor, a leaning stack and boxes falling onto it at odd angles, all reporting ongoing contact.
    std::vector<Actor*> BuildPile(Scene& target)
    {
        target.setActorGroupPairFlags(0, 0, kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch);
        std::vector<Actor*> actors;
        BoxShapeDesc floorBox;
        floorBox.dimensions = {10.0f, 1.0f, 10.0f};
        const ShapeDesc* floorShapes[] = {&floorBox};
        ActorDesc floorDesc;
        floorDesc.globalPose = At(0, -1.0f, 0);
        floorDesc.shapes = floorShapes;
        floorDesc.shapeCount = 1;
        // The floor goes in first, so it is index 0 of the result and the 24 boxes follow, 25
        // actors in all.
        actors.push_back(target.createActor(floorDesc));
        for (int i = 0; i < 24; ++i)
        {
            BoxShapeDesc box;
            // Half widths run from 0.30 to 0.38 in a cycle of five; i = 7 gives 0.3 + 0.02 * 2 =
            // 0.34.
            box.dimensions = {0.3f + 0.02f * (i % 5), 0.25f, 0.3f};
            SphereShapeDesc knob;
            // The knob is off centre and its top is 0.35 above the actor's origin, over the box's
            // 0.25, so the boxes cannot lie flat on one another.
            knob.radius = 0.15f;
            knob.localPose = At(0.3f, 0.2f, 0.0f);
            const ShapeDesc* shapes[] = {&box, &knob};
            BodyDesc body;
            body.mass = 1.0f + 0.1f * i;
            ActorDesc desc;
            // A turn about the vertical axis, written as a quaternion from half the angle: i = 2
            // gives 0.74 rad, so sin and cos of 0.37.
            const float angle = 0.37f * i;
            desc.globalPose.M = MatrixFromQuat({0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2)});
            // Bare boxes are 0.5 high and start 0.55 apart, shifted sideways in cycles of four and
            // three. For i = 5 the place is x = 0.15, y = 3.35, z = 0.2.
            desc.globalPose.t = {0.15f * (i % 4), 0.6f + 0.55f * i, 0.1f * (i % 3)};
            // The descriptor points to locals of this loop pass, so the actor has to be created
            // before the pass ends.
            desc.body = &body;
            desc.shapes = shapes;
            desc.shapeCount = 2;
            actors.push_back(target.createActor(desc));
        }
        return actors;
    }
};

// Flattens each contact event into five numbers, so that two runs can be compared with one vector
// comparison that covers order as well as content.
struct ReportLog : ContactReport
{
    void onContactNotify(const ContactPair& pair, uint32_t events) override
    {
        // Ids and not addresses, since addresses differ between the scenes. Both actors are
        // followed without a null check, so this log suits runs in which no touching actor is
        // released.
        entries.push_back(pair.actors[0]->id());
        entries.push_back(pair.actors[1]->id());
        entries.push_back(events);
        entries.push_back(pair.shapePairCount);
        // The force is kept as its bit pattern: comparing floats would let 0.0 equal -0.0 and
        // would make a NaN differ from itself.
        uint32_t bits;
        std::memcpy(&bits, &pair.sumNormalForce.y, sizeof(bits));
        entries.push_back(bits);
    }
    std::vector<uint32_t> entries;
};

TEST_F(Robustness, TwoScenesBuiltAlikeGiveBitIdenticalResults)
{
    ReportLog firstLog, secondLog;
    scene->setUserContactReport(&firstLog);
    const std::vector<Actor*> first = BuildPile(*scene);
    // Every address of the second scene differs from the first's.
    std::vector<std::unique_ptr<char[]>> spacers;
    // Blocks of 64 to 3088 bytes stay allocated while the second scene is built, which shifts
    // where its objects land on the heap. A result that depended on pointer order could then
    // differ between the scenes.
    for (int i = 0; i < 64; ++i)
        spacers.emplace_back(new char[64 + 48 * i]);
    Scene* other = MakeScene();
    ASSERT_NE(other, nullptr);
    other->setUserContactReport(&secondLog);
    const std::vector<Actor*> second = BuildPile(*other);
    spacers.clear();
    for (int i = 0; i < 500; ++i)
    {
        Step(*scene, kDt);
        Step(*other, kDt);
    }
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        const Pose a = first[i]->getGlobalPose();
        const Pose b = second[i]->getGlobalPose();
        // A bytewise comparison, stricter than a tolerance: one differing last bit after 500 steps
        // fails.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(Pose)), 0) << "actor " << i;
    }
    // Keeps two empty logs from passing as equal. At five numbers an event, more than 500 entries
    // means more than 100 events.
    EXPECT_GT(firstLog.entries.size(), 500u);
    EXPECT_EQ(firstLog.entries, secondLog.entries);
}

// One row of the table: act makes a single bad call on the fixture or on the living body, and
// field is text that must occur in the error message.
struct BadInputCase
{
    const char* name;
    const char* field;  // what the error must name
    std::function<void(Robustness&, Actor&)> act;
};

TEST_F(Robustness, RefusedInputNamesItsFieldAndLeavesNoNaN)
{
    StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f});
    Actor* body = DynamicBox({0, 1.0f, 0}, {0.5f, 0.5f, 0.5f});
    ASSERT_NE(body, nullptr);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Starts from a description that would be accepted and lets change spoil one value, so the
    // refusal can be put down to that value.
    auto createWith = [](Robustness& t, std::function<void(ActorDesc&, BodyDesc&, BoxShapeDesc&)> change) {
        BoxShapeDesc box;
        BodyDesc bodyDesc;
        bodyDesc.mass = 1.0f;
        ActorDesc desc;
        const ShapeDesc* shapes[] = {&box};
        desc.body = &bodyDesc;
        desc.shapes = shapes;
        desc.shapeCount = 1;
        change(desc, bodyDesc, box);
        EXPECT_EQ(t.scene->createActor(desc), nullptr);
    };
    const BadInputCase cases[] = {
        {"NaN actor pose", "ActorDesc.globalPose",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc& d, BodyDesc&, BoxShapeDesc&) { d.globalPose.t.x = nan; }); }},
        {"infinite actor pose", "ActorDesc.globalPose",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc& d, BodyDesc&, BoxShapeDesc&) { d.globalPose.M.m[1][1] = inf; }); }},
        {"NaN half extent", "BoxShapeDesc.dimensions",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc&, BodyDesc&, BoxShapeDesc& b) { b.dimensions.y = nan; }); }},
        {"negative half extent", "BoxShapeDesc.dimensions",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc&, BodyDesc&, BoxShapeDesc& b) { b.dimensions.z = -0.1f; }); }},
        {"group 32", "ShapeDesc.group",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc&, BodyDesc&, BoxShapeDesc& b) { b.group = 32; }); }},
        {"material 0xFFFF", "ShapeDesc.materialIndex",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc&, BodyDesc&, BoxShapeDesc& b) { b.materialIndex = 0xFFFF; }); }},
        {"material nobody has", "ShapeDesc.materialIndex",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc&, BodyDesc&, BoxShapeDesc& b) { b.materialIndex = 7; }); }},
        {"NaN shape pose", "ShapeDesc.localPose",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc&, BodyDesc&, BoxShapeDesc& b) { b.localPose.t.y = nan; }); }},
        {"NaN mass", "BodyDesc.mass",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc&, BodyDesc& b, BoxShapeDesc&) { b.mass = nan; }); }},
        {"infinite velocity", "BodyDesc.linearVelocity",
         [&](Robustness& t, Actor&) { createWith(t, [&](ActorDesc&, BodyDesc& b, BoxShapeDesc&) { b.linearVelocity.x = inf; }); }},
        {"sphere radius 0", "SphereShapeDesc.radius",
         [&](Robustness& t, Actor& a) {
             // Goes to createShape on the living body, which must get null back and keep the box
             // it has.
             SphereShapeDesc sphere;
             sphere.radius = 0.0f;
             EXPECT_EQ(a.createShape(sphere), nullptr);
             (void)t;
         }},
        {"capsule height NaN", "CapsuleShapeDesc.height",
         [&](Robustness& t, Actor& a) {
             // Just the height is spoiled, so the message has to name the height and not another
             // field.
             CapsuleShapeDesc capsule;
             capsule.height = nan;
             EXPECT_EQ(a.createShape(capsule), nullptr);
             (void)t;
         }},
        {"set NaN pose", "setGlobalPose", [&](Robustness&, Actor& a) { a.setGlobalPosition({nan, 0, 0}); }},
        {"set infinite velocity", "setLinearVelocity", [&](Robustness&, Actor& a) { a.setLinearVelocity({0, inf, 0}); }},
        {"set NaN angular velocity", "setAngularVelocity", [&](Robustness&, Actor& a) { a.setAngularVelocity({0, 0, nan}); }},
        {"NaN force", "addForce", [&](Robustness&, Actor& a) { a.addForce({nan, 0, 0}); }},
        {"infinite torque", "addTorque", [&](Robustness&, Actor& a) { a.addLocalTorque({0, -inf, 0}, kImpulse); }},
        {"NaN mass set", "setMass", [&](Robustness&, Actor& a) { a.setMass(nan); }},
        {"negative mass set", "setMass", [&](Robustness&, Actor& a) { a.setMass(-1.0f); }},
        {"infinite inertia", "setMassSpaceInertiaTensor",
         [&](Robustness&, Actor& a) { a.setMassSpaceInertiaTensor({inf, 1, 1}); }},
        {"negative half extent set", "setDimensions",
         [&](Robustness&, Actor& a) { a.getShapes()[0]->isBox()->setDimensions({-1, 1, 1}); }},
        {"group 32 set", "setGroup", [&](Robustness&, Actor& a) { a.getShapes()[0]->setGroup(32); }},
        {"material 0xFFFF set", "setMaterial", [&](Robustness&, Actor& a) { a.getShapes()[0]->setMaterial(0xFFFF); }},
        {"NaN gravity", "setGravity", [&](Robustness& t, Actor&) { t.scene->setGravity({0, nan, 0}); }},
        {"NaN step", "simulate", [&](Robustness& t, Actor&) { t.scene->simulate(nan); }},
    };
    for (const BadInputCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        errors.errors.clear();
        c.act(*this, *body);
        // Exactly one error: a refusal must not be silent, nor be reported twice by nested checks.
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors[0].message.find(c.field), std::string::npos) << errors.errors[0].message;
        EXPECT_EQ(errors.errors[0].code, ErrorCode::InvalidParameter);
        // Steps after each bad call, so a NaN that got through would reach the poses and
        // velocities checked at the end. After the refused simulate it also shows that the scene
        // can still step.
        Step(kDt, 2);
    }
    Step(kDt, 60);
    // The floor and the one body: the refused createActor calls must have left nothing in the
    // scene.
    EXPECT_EQ(scene->getNbActors(), 2u);
    for (uint32_t i = 0; i < scene->getNbActors(); ++i)
    {
        const Actor& actor = *scene->getActors()[i];
        EXPECT_TRUE(IsFinite(actor.getGlobalPose()));
        EXPECT_TRUE(IsFinite(actor.getLinearVelocity()));
        EXPECT_TRUE(IsFinite(actor.getAngularVelocity()));
        EXPECT_TRUE(IsFinite(actor.getMassSpaceInertiaTensor()));
        EXPECT_TRUE(IsFinite(actor.getMass()));
    }
    EXPECT_TRUE(IsFinite(scene->getGravity()));
    // Half the box's height above the floor, which also shows that the refused sizes, masses and
    // gravity changed nothing.
    EXPECT_NEAR(body->getGlobalPosition().y, 0.5f, 0.01f);
}

TEST_F(Robustness, ReleasingAnActorInContactAndSteppingOn)
{
    scene->setActorGroupPairFlags(0, 0, kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch);
    Actor* floor = StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f});
    Actor* lower = DynamicBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    Actor* upper = DynamicBox({0, 1.5f, 0}, {0.5f, 0.5f, 0.5f});
    Step(kDt, 120);
    // Needed for the wake check below: an upper box that was still awake would prove nothing.
    ASSERT_TRUE(upper->isSleeping());
    // Released between simulate and fetchResults: its pending reports go, the rest arrive.
    scene->simulate(kDt);
    scene->releaseActor(*lower);
    // Drops what the 120 steps recorded, so the loop below sees what fetchResults delivers. Events
    // from before the release may rightly name the lower box.
    reports.contacts.clear();
    ASSERT_TRUE(scene->fetchResults());
    for (const ContactEvent& contact : reports.contacts)
        EXPECT_TRUE(contact.actors[0] != lower && contact.actors[1] != lower);
    EXPECT_FALSE(upper->isSleeping()) << "what rested on it wakes";
    Step(kDt, 60);
    // It drops 1 m, from 1.5 to 0.5, which takes about 0.45 s of the second stepped here.
    EXPECT_NEAR(upper->getGlobalPosition().y, 0.5f, 0.02f) << "falls onto the floor";
    // With the lower box between them the floor and the upper box could not touch, so such a pair
    // can come only from after the fall.
    bool touchesFloor = false;
    for (const ContactEvent& contact : reports.contacts)
        touchesFloor = touchesFloor || (contact.actors[0] == floor && contact.actors[1] == upper);
    EXPECT_TRUE(touchesFloor);
}

TEST_F(Robustness, ASceneReleasedWithActorsInItFreesEverything)
{
    Scene* other = MakeScene();
    ASSERT_NE(other, nullptr);
    BuildPile(*other);
    Step(*other, kDt, 30);
    // 24 boxes and the floor, so the scene is released while full and in motion.
    EXPECT_EQ(other->getNbActors(), 25u);
    sdk->releaseScene(*other);
    EXPECT_EQ(sdk->getNbScenes(), 1u);
    EXPECT_EQ(scene->getNbActors(), 0u);
    EXPECT_EQ(scene->getNbJoints() + scene->getNbCloths(), 0u);
}

TEST_F(Robustness, ABodyMovesToAnotherSceneThroughItsDescription)
{
    Actor* box = DynamicBox({1.0f, 5.0f, 0}, {0.5f, 0.5f, 0.5f}, 3.0f);
    // A shifted centre of mass, frozen axes and a falling speed of about 1.6 m/s after ten steps
    // give the saved description values that a default one would not have.
    box->setCMassOffsetLocalPosition({0.1f, 0.0f, 0.0f});
    box->raiseBodyFlag(kBodyFrozenRotX | kBodyFrozenRotZ);
    Step(kDt, 10);
    BodyDesc saved;
    ASSERT_TRUE(box->saveBodyToDesc(saved));
    // Pose and shapes are handed over separately from the saved body, so the new descriptor has to
    // be filled from three sources.
    const Pose pose = box->getGlobalPose();
    const Vec3 velocity = box->getLinearVelocity();
    Scene* parking = MakeScene();
    BoxShapeDesc shape;
    shape.dimensions = {0.5f, 0.5f, 0.5f};
    const ShapeDesc* shapes[] = {&shape};
    ActorDesc desc;
    desc.globalPose = pose;
    desc.body = &saved;
    desc.shapes = shapes;
    desc.shapeCount = 1;
    Actor* moved = parking->createActor(desc);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->getMass(), 3.0f);
    EXPECT_FLOAT_EQ(moved->getCMassLocalPosition().x, 0.1f);
    EXPECT_EQ(moved->getBodyFlags(), box->getBodyFlags());
    EXPECT_FLOAT_EQ(moved->getLinearVelocity().y, velocity.y);
    const Pose movedPose = moved->getGlobalPose();
    EXPECT_EQ(std::memcmp(&pose, &movedPose, sizeof(Pose)), 0);
    // Released last, because the checks above still read the original's flags.
    scene->releaseActor(*box);
}

TEST_F(Robustness, SeparateScenesStepOnSeparateThreads)
{
    Scene* other = MakeScene();
    ASSERT_NE(other, nullptr);
    // No reports across threads: the shared recorder stays off.
    scene->setUserContactReport(nullptr);
    other->setUserContactReport(nullptr);
    const std::vector<Actor*> first = BuildPile(*scene);
    const std::vector<Actor*> second = BuildPile(*other);
    // Calls the scene directly and makes no test assertions on the worker threads. Each thread is
    // given its own scene, and the lambda captures nothing.
    auto run = [](Scene* target) {
        for (int i = 0; i < 120; ++i)
        {
            target->simulate(kDt);
            target->fetchResults();
        }
    };
    std::thread a(run, scene);
    std::thread b(run, other);
    // Both threads must have finished before the poses are read here.
    a.join();
    b.join();
    for (size_t i = 0; i < first.size(); ++i)
    {
        const Pose p = first[i]->getGlobalPose();
        const Pose q = second[i]->getGlobalPose();
        // The piles were built alike, so equal bytes show that neither scene's stepping disturbed
        // the other.
        EXPECT_EQ(std::memcmp(&p, &q, sizeof(Pose)), 0);
    }
}
} // namespace
} // namespace physkit::test
