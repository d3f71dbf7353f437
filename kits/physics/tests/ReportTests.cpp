// ReportTests: contact start, ongoing and end reports by actor group, forces and points, released shapes, triggers.
#include "kits/physics/tests/PhysicsTestSupport.h"

#include <cmath>

namespace physkit::test
{
namespace
{
// Drives a small scene step by step and compares the contact and trigger events that reach the
// recorder `reports` with what the physics must give. Contact events depend on flags set for a
// pair of actor groups, so the contact tests set those flags before they build their actors;
// trigger events follow the flags on the trigger shape itself. Events arrive through stepping and
// pile up in the recorder, so a test clears it before the phase it wants to judge and then steps
// again.
constexpr float kDt = 1.0f / 60.0f;

class Reports : public PhysicsTest
{
protected:
    // Floor in actor group 0, a 2 kg box in the given group, dropped from 0.5 m above the floor.
    void Drop(uint16_t boxGroup)
    {
        // The floor's top lies at -1 + 1 = 0 and the box's underside at 1 - 0.5 = 0.5. The floor
        // has to be created first, because the tests expect it as actor 0 of its pair with the
        // box.
        floor = StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f});
        box = DynamicBox({0.25f, 1.0f, -0.5f}, {0.5f, 0.5f, 0.5f}, 2.0f);
        box->setGroup(boxGroup);
    }

    uint32_t Count(uint32_t event) const
    {
        // Counts events, not bits: an event that carries start and ongoing together adds one to
        // the count of each, so the two counts can overlap.
        uint32_t count = 0;
        for (const ContactEvent& contact : reports.contacts)
            count += (contact.events & event) ? 1 : 0;
        return count;
    }

    // Pointers to actors that live in the scene. After releaseActor they must not be followed
    // until Drop or the test sets them again.
    Actor* floor = nullptr;
    Actor* box = nullptr;
};

TEST_F(Reports, LandingRestingAndLiftingGiveStartOnceAndEndOnce)
{
    struct GroupCase
    {
        const char* name;
        uint16_t group;
        bool ongoing;
    };
    const GroupCase cases[] = {{"start and end", 1, false}, {"with ongoing", 2, true}, {"nothing", 0, false}};
    for (const GroupCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        reports.contacts.clear();
        // The engine's table: group 1 reports start and end, group 2 also ongoing contact, group 0 nothing.
        const uint32_t f[] = {0, 6, 14};
        // Covers both orders of a pair. With the floor in group 0 the OR leaves just the box's
        // flags, for example f[0] | f[2] = 0 | 14 = 14.
        for (uint16_t i = 0; i < 3; ++i)
            for (uint16_t j = 0; j < 3; ++j)
                scene->setActorGroupPairFlags(i, j, f[i] | f[j]);
        Drop(c.group);
        Step(kDt, 120);  // lands after 0.32 s and rests
        // Taken before the lift, so it covers landing and resting and nothing later.
        const uint32_t touchingSteps = Count(kNotifyOnTouch);
        // Without gravity the box hangs at 4 m, its underside 3.5 m above the floor, so the
        // contact ends once and cannot start again.
        box->raiseBodyFlag(kBodyDisableGravity);
        box->setGlobalPosition({0.25f, 4.0f, -0.5f});
        Step(kDt, 10);
        if (c.group == 0)
        {
            EXPECT_TRUE(reports.contacts.empty());
        }
        else
        {
            EXPECT_EQ(Count(kNotifyOnStartTouch), 1u);
            EXPECT_EQ(Count(kNotifyOnEndTouch), 1u);
            EXPECT_TRUE(reports.contacts.front().events & kNotifyOnStartTouch);
            // Compared whole, not through a mask: the end must not come joined with an ongoing
            // bit.
            EXPECT_EQ(reports.contacts.back().events, uint32_t(kNotifyOnEndTouch));
            if (c.ongoing)
            {
                // Every step from landing (included) while awake; pairs at rest keep their state silently.
                EXPECT_GT(touchingSteps, 20u);
                EXPECT_EQ(reports.contacts.front().events, uint32_t(kNotifyOnStartTouch | kNotifyOnTouch));
            }
            else
            {
                EXPECT_EQ(touchingSteps, 0u);
            }
            for (const ContactEvent& contact : reports.contacts)
            {
                EXPECT_EQ(contact.actors[0], floor) << "the actor created first is actor 0";
                EXPECT_EQ(contact.actors[1], box);
            }
        }
        // The next case builds its floor and box in the same places, so these two must be gone
        // before the next Drop.
        scene->releaseActor(*box);
        scene->releaseActor(*floor);
    }
}

TEST_F(Reports, ARestingBoxPressesWithItsWeightOnItsFace)
{
    scene->setActorGroupPairFlags(0, 2, kNotifyOnTouch);
    Drop(2);
    // More iterations bring the solved contact force closer to its exact value, which the 2
    // percent tolerances below rely on.
    box->setSolverIterationCount(20);
    Step(kDt, 40);  // at rest, still awake
    // The impact, after about 20 steps, gives forces that have little to do with the weight.
    // Clearing here leaves one settled step to measure.
    reports.contacts.clear();
    Step(kDt);
    ASSERT_EQ(reports.contacts.size(), 1u);
    const ContactEvent& contact = reports.contacts[0];
    // Force on actor 0 (the floor) from the 2 kg box: m g downwards, along the patch normal.
    const float weight = 2.0f * 9.81f;
    // 2 * 9.81 = 19.62 N, accepted within 0.39 N. The sign is negative because this is the force
    // the floor receives.
    EXPECT_NEAR(contact.normalForce.y, -weight, 0.02f * weight);
    EXPECT_NEAR(contact.normalForce.x, 0.0f, 0.02f * weight);
    EXPECT_NEAR(contact.normalForce.z, 0.0f, 0.02f * weight);
    ASSERT_EQ(contact.shapePairs.size(), 1u);
    EXPECT_EQ(contact.shapePairs[0].shapes[0], floor->getShapes()[0]);
    EXPECT_EQ(contact.shapePairs[0].shapes[1], box->getShapes()[0]);
    ASSERT_FALSE(contact.patches.empty());
    EXPECT_NEAR(contact.patches[0].normal.y, -1.0f, 1e-3f);
    ASSERT_GE(contact.points.size(), 3u);
    // The points carry impulses, so their sum is force times time: 19.62 / 60 = 0.327 N s for this
    // step.
    float impulses = 0.0f;
    for (const ContactPoint& point : contact.points)
    {
        EXPECT_NEAR(point.position.y, 0.0f, 0.01f) << "on the floor's top";
        // The box is centred on x = 0.25 and z = -0.5, hence the minus here and the plus below;
        // 0.51 is its half extent with 1 cm to spare.
        EXPECT_LE(std::fabs(point.position.x - 0.25f), 0.51f) << "under the box";
        EXPECT_LE(std::fabs(point.position.z + 0.5f), 0.51f);
        EXPECT_LE(point.separation, sdk->getParameter(kParamContactOffset));
        impulses += point.normalImpulse;
    }
    EXPECT_NEAR(impulses, weight * kDt, 0.02f * weight * kDt);
}

TEST_F(Reports, ReleasingAShapeMidContactEndsThePairWithTheShapeMarkedDeleted)
{
    // Ongoing contact is not asked for, so the resting box adds no events and the single event
    // expected later can be the end alone.
    scene->setActorGroupPairFlags(0, 1, kNotifyOnStartTouch | kNotifyOnEndTouch);
    Drop(1);
    Step(kDt, 60);
    ASSERT_EQ(Count(kNotifyOnStartTouch), 1u);
    reports.contacts.clear();
    Shape* floorShape = floor->getShapes()[0];
    box->releaseShape(*box->getShapes()[0]);
    EXPECT_EQ(box->getNbShapes(), 0u);
    // Three steps and still one event: the end is told once, not again on later steps.
    Step(kDt, 3);
    ASSERT_EQ(reports.contacts.size(), 1u);
    const ContactEvent& ended = reports.contacts[0];
    EXPECT_EQ(ended.events, uint32_t(kNotifyOnEndTouch));
    ASSERT_EQ(ended.shapePairs.size(), 1u);
    EXPECT_EQ(ended.shapePairs[0].shapes[0], floorShape);
    EXPECT_FALSE(ended.shapePairs[0].deleted[0]);
    // The released side comes as null, so a receiver must look at the deleted flag before it
    // follows the shape pointer.
    EXPECT_EQ(ended.shapePairs[0].shapes[1], nullptr);
    EXPECT_TRUE(ended.shapePairs[0].deleted[1]);
}

TEST_F(Reports, ReleasingAnActorMidContactEndsItsPairsForTheOtherSide)
{
    // Which actors go, and which side (the floor is actor 0, created first) is left to hear the end.
    const struct
    {
        const char* name;
        bool releaseFloor;
        bool releaseBox;
    } cases[] = {{"the box goes", false, true}, {"the floor goes", true, false}, {"both go", true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene->setActorGroupPairFlags(0, 1, kNotifyOnStartTouch | kNotifyOnEndTouch);
        Drop(1);
        // A second box that stays on the floor: its pair must go on without a report.
        Actor* other = DynamicBox({-2.0f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f}, 1.0f);
        // In group 1 as well, so its pair with the floor reports too, which makes two starts. The
        // boxes stand 2.25 m apart in x and do not touch each other.
        other->setGroup(1);
        Step(kDt, 60);
        ASSERT_EQ(Count(kNotifyOnStartTouch), 2u);
        reports.contacts.clear();
        // Read while both actors still exist. After a release the pointer serves for comparison
        // and must not be followed.
        Shape* floorShape = floor->getShapes()[0];
        Shape* boxShape = box->getShapes()[0];
        // What the end event should carry: null for a released side, the actor itself for the side
        // that stays.
        Actor* keptFloor = c.releaseFloor ? nullptr : floor;
        Actor* keptBox = c.releaseBox ? nullptr : box;
        if (c.releaseBox)
            scene->releaseActor(*box);
        if (c.releaseFloor)
            scene->releaseActor(*floor);
        Step(kDt, 3);
        if (c.releaseFloor && c.releaseBox)
        {
            // Only the second box's pair with the floor is left, and it ends too; the pair of two released
            // actors has nobody to tell.
            ASSERT_EQ(reports.contacts.size(), 1u);
            EXPECT_EQ(reports.contacts[0].actors[0], nullptr);
            EXPECT_EQ(reports.contacts[0].actors[1], other);
            scene->releaseActor(*other);
            continue;
        }
        const size_t expected = c.releaseFloor ? 2u : 1u;  // the floor's going ends the second box's pair too
        ASSERT_EQ(reports.contacts.size(), expected);
        // When the floor goes there are two events, and the first is expected to be that of the
        // first box, which was created before the other one.
        const ContactEvent& ended = reports.contacts[0];
        EXPECT_EQ(ended.events, uint32_t(kNotifyOnEndTouch));
        EXPECT_EQ(ended.actors[0], keptFloor);
        EXPECT_EQ(ended.actors[1], keptBox);
        ASSERT_EQ(ended.shapePairs.size(), 1u);
        EXPECT_EQ(ended.shapePairs[0].shapes[0], c.releaseFloor ? nullptr : floorShape);
        EXPECT_EQ(ended.shapePairs[0].deleted[0], c.releaseFloor);
        EXPECT_EQ(ended.shapePairs[0].shapes[1], c.releaseBox ? nullptr : boxShape);
        EXPECT_EQ(ended.shapePairs[0].deleted[1], c.releaseBox);
        if (keptFloor != nullptr)
            scene->releaseActor(*keptFloor);
        if (keptBox != nullptr)
            scene->releaseActor(*keptBox);
        scene->releaseActor(*other);
        reports.contacts.clear();
    }
}

TEST_F(Reports, ReleasingAnActorInsideATriggerTellsTheTriggerItLeft)
{
    BoxShapeDesc zone;
    zone.dimensions = {1.0f, 1.0f, 1.0f};
    zone.shapeFlags = kTriggerOnEnter | kTriggerOnLeave;  // no stay reports
    // The descriptor points to this array and the array to zone, so both must live until
    // createActor returns.
    const ShapeDesc* zoneShapes[] = {&zone};
    ActorDesc zoneActor;
    zoneActor.globalPose = At(0, 2.0f, 0);
    zoneActor.shapes = zoneShapes;
    zoneActor.shapeCount = 1;
    Actor* trigger = scene->createActor(zoneActor);
    ASSERT_NE(trigger, nullptr);
    Actor* inside = DynamicBox({0.0f, 2.0f, 0.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
    // Keeps the box inside the zone, which spans y = 1 to 3, so that the release is what ends the
    // overlap.
    inside->raiseBodyFlag(kBodyDisableGravity);
    Step(kDt, 2);
    ASSERT_EQ(reports.triggers.size(), 1u);
    EXPECT_EQ(reports.triggers[0].status, uint32_t(kTriggerOnEnter));
    reports.triggers.clear();
    scene->releaseActor(*inside);
    Step(kDt, 2);
    ASSERT_EQ(reports.triggers.size(), 1u);
    EXPECT_EQ(reports.triggers[0].trigger, trigger->getShapes()[0]);
    EXPECT_EQ(reports.triggers[0].other, nullptr);
    EXPECT_EQ(reports.triggers[0].status, uint32_t(kTriggerOnLeave));
}

TEST_F(Reports, ATriggerReportsEnterStayAndLeaveAndPushesNothing)
{
    // Contact reports are asked for here so that the empty contact list below means no contact,
    // not merely no request.
    for (uint16_t i = 0; i < 3; ++i)
        scene->setActorGroupPairFlags(0, i, kNotifyOnStartTouch | kNotifyOnTouch | kNotifyOnEndTouch);
    BoxShapeDesc zone;
    zone.dimensions = {1.0f, 0.5f, 1.0f};
    zone.shapeFlags = kShapeTriggerEnable;
    const ShapeDesc* zoneShapes[] = {&zone};
    ActorDesc zoneActor;
    zoneActor.globalPose = At(0, 2.0f, 0);
    zoneActor.shapes = zoneShapes;
    zoneActor.shapeCount = 1;
    Actor* trigger = scene->createActor(zoneActor);
    ASSERT_NE(trigger, nullptr);
    SphereShapeDesc sphere;
    sphere.radius = 0.2f;
    Actor* ball = Dynamic({0, 3.0f, 0}, sphere);
    // In this second the ball falls about 4.9 m. It meets the zone (y = 1.5 to 2.5) after 0.3 m,
    // at 0.25 s, and is out of it after 1.7 m, at 0.59 s, so some 20 stay reports lie between
    // enter and leave.
    Step(kDt, 60);
    EXPECT_LT(ball->getGlobalPosition().y, 0.0f) << "fell through the trigger";
    EXPECT_TRUE(reports.contacts.empty()) << "a trigger makes no contact";
    ASSERT_GE(reports.triggers.size(), 3u);
    EXPECT_EQ(reports.triggers.front().status, uint32_t(kTriggerOnEnter));
    EXPECT_EQ(reports.triggers.back().status, uint32_t(kTriggerOnLeave));
    // The bound i + 1 < size leaves out the last event; the first and last were checked above.
    for (size_t i = 1; i + 1 < reports.triggers.size(); ++i)
        EXPECT_EQ(reports.triggers[i].status, uint32_t(kTriggerOnStay));
    for (const TriggerEvent& event : reports.triggers)
    {
        EXPECT_EQ(event.trigger, trigger->getShapes()[0]);
        EXPECT_EQ(event.other, ball->getShapes()[0]);
    }

    // Only what the trigger's flags ask for; a released shape inside leaves.
    reports.triggers.clear();
    trigger->getShapes()[0]->setFlag(kShapeTriggerOnStay, false);
    ball->setGlobalPosition({0, 2.0f, 0});
    ball->raiseBodyFlag(kBodyDisableGravity);
    // The ball was falling at about 9.8 m/s. Over five steps that would carry it 0.8 m, more than
    // the 0.7 m that takes it out of the zone, and a leave report would spoil the count.
    ball->setLinearVelocity({0, 0, 0});
    Step(kDt, 5);
    ASSERT_EQ(reports.triggers.size(), 1u);
    EXPECT_EQ(reports.triggers[0].status, uint32_t(kTriggerOnEnter));
    ball->releaseShape(*ball->getShapes()[0]);
    Step(kDt);
    ASSERT_EQ(reports.triggers.size(), 2u);
    EXPECT_EQ(reports.triggers[1].status, uint32_t(kTriggerOnLeave));
    EXPECT_EQ(reports.triggers[1].trigger, trigger->getShapes()[0]);
    EXPECT_EQ(reports.triggers[1].other, nullptr);
}

TEST_F(Reports, AZeroStepReportsWithoutMovingAnything)
{
    BoxShapeDesc zone;
    zone.dimensions = {1.0f, 1.0f, 1.0f};
    zone.shapeFlags = kShapeTriggerEnable;
    ActorDesc zoneDesc;
    const ShapeDesc* zoneShapes[] = {&zone};
    zoneDesc.globalPose = At(5.0f, 0, 0);
    zoneDesc.shapes = zoneShapes;
    zoneDesc.shapeCount = 1;
    Actor* trigger = scene->createActor(zoneDesc);
    SphereShapeDesc sphere;
    sphere.radius = 0.25f;
    Actor* ball = Dynamic({0, 0, 0}, sphere);
    // The zone spans x = 4 to 6 and the ball sits at 0, so there is nothing to report yet.
    Step(0.0f);
    EXPECT_TRUE(reports.triggers.empty());
    ball->setGlobalPosition({5.0f, 0.5f, 0});
    // No time passes, yet the overlap made by the move above must still be found from the current
    // poses.
    Step(0.0f);
    ASSERT_EQ(reports.triggers.size(), 1u);
    EXPECT_EQ(reports.triggers[0].trigger, trigger->getShapes()[0]);
    EXPECT_EQ(reports.triggers[0].status, uint32_t(kTriggerOnEnter));
    // Exact equality is meant: a step of length 0 must add nothing to position or speed.
    EXPECT_EQ(ball->getGlobalPosition().y, 0.5f) << "gravity did not act";
    EXPECT_EQ(ball->getLinearVelocity().y, 0.0f);
}

TEST_F(Reports, ATriggerChildWeighsNothingAndTheSolidChildStillRests)
{
    floor = StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f});
    BoxShapeDesc solid;
    solid.dimensions = {0.5f, 0.5f, 0.5f};
    SphereShapeDesc sensor;
    sensor.radius = 2.0f;  // reaches into the floor
    sensor.shapeFlags = kShapeTriggerEnable;
    BodyDesc body;
    body.mass = 1.0f;
    Actor* actor = Body({&solid, &sensor}, body, At(0, 0.5f, 0));
    ASSERT_NE(actor, nullptr);
    EXPECT_FLOAT_EQ(actor->getCMassLocalPosition().y, 0.0f);
    Step(kDt, 60);
    // The solid box's half height gives 0.5. A sensor that collided would hold the actor up near y
    // = 2, its radius.
    EXPECT_NEAR(actor->getGlobalPosition().y, 0.5f, 0.01f);
    ASSERT_FALSE(reports.triggers.empty());
    // Shapes keep the order of the list given to Body, so index 1 is the sensor.
    EXPECT_EQ(reports.triggers[0].trigger, actor->getShapes()[1]);
    EXPECT_EQ(reports.triggers[0].other, floor->getShapes()[0]);
}
} // namespace
} // namespace physkit::test
