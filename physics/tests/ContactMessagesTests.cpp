// ContactMessagesTests: the collision and trigger messages a step's reports become, in the order and to the objects
// the dispatch rules name, and what a receiver may destroy or deactivate while they are delivered.
#include "physics/ContactMessages.h"

#include <string>
#include <vector>

#include "kits/physics/Scene.h"
#include "object/DestroyObject.h"
#include "physics/BoxCollider.h"
#include "physics/SphereCollider.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
constexpr uint32_t kWantsEnterExit = 2;
constexpr uint32_t kWantsStay = 1;

class ContactMessagesTest : public PhysicsTest
{
protected:
    // A static floor 20 wide whose top is y = 0.
    GameObject* MakeFloor(uint32_t eventMask)
    {
        GameObject* floor = MakeGameObject("Floor", Vector3f(0, -0.5f, 0));
        AddCollider<BoxCollider>(floor)->SetSize(Vector3f(20, 1, 20));
        AddListener(floor, eventMask);
        return floor;
    }

    // A unit box with a body, its bottom 0.05 above the floor.
    GameObject* MakeFallingBox(const char* name, float x, uint32_t eventMask)
    {
        GameObject* box = MakeGameObject(name, Vector3f(x, 0.55f, 0));
        AddBody(box);
        AddCollider<BoxCollider>(box);
        AddListener(box, eventMask);
        return box;
    }

    // Steps until something was heard (at most a second), checking that every queue is empty after each dispatch.
    void StepUntilHeard()
    {
        for (int i = 0; i < 50 && gPhysicsTestContacts.empty(); ++i)
        {
            Step();
            ExpectQueuesEmpty();
        }
    }

    void ExpectQueuesEmpty()
    {
        const PhysicsMessageQueues& queues = manager->GetMessageQueues();
        EXPECT_TRUE(queues.triggers.empty());
        EXPECT_TRUE(queues.collisions.empty());
        EXPECT_TRUE(queues.contactPoints.empty());
        EXPECT_TRUE(queues.brokenJoints.empty());
    }
};

using Heard = std::vector<PhysicsTestContact>;

TEST_F(ContactMessagesTest, CollisionsGoToSideZeroThenSideOne)
{
    struct CollisionCase
    {
        const char* name;
        uint32_t eventMask;
        Heard expected;   // the first step's messages
    };
    const CollisionCase cases[] = {
        // The floor's actor is made first: it is side 0.
        {"enter", kWantsEnterExit,
         {{"Floor", "OnCollisionEnter", 0, "Box"}, {"Box", "OnCollisionEnter", 1, "Floor"}}},
        // Start and continuing contact in one report: enter on both sides before stay on both sides.
        {"enter and stay", kWantsStay | kWantsEnterExit,
         {{"Floor", "OnCollisionEnter", 0, "Box"}, {"Box", "OnCollisionEnter", 1, "Floor"},
          {"Floor", "OnCollisionStay", 0, "Box"}, {"Box", "OnCollisionStay", 1, "Floor"}}},
        // Two actors of group 0 report nothing.
        {"group 0", 0, {}},
    };
    for (const CollisionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* floor = MakeFloor(c.eventMask);
        GameObject* box = MakeFallingBox("Box", 0.0f, c.eventMask);
        gPhysicsTestContacts.clear();
        StepUntilHeard();
        EXPECT_EQ(gPhysicsTestContacts, c.expected);
        floor->Deactivate(kDeactivateNormal);
        box->Deactivate(kDeactivateNormal);
        Step();
    }
}

TEST_F(ContactMessagesTest, TriggersReachTheCollidersAndTheBodiesByTheRules)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    // A trigger on a child whose body is on the parent: the trigger's own object first, the parent last.
    {
        GameObject* wall = MakeGameObject("Wall", Vector3f(0, 0, 0));
        AddCollider<BoxCollider>(wall);
        AddListener(wall, 0);
        GameObject* parent = MakeGameObject("Parent", Vector3f(0.4f, 0, 0));
        AddBody(parent);
        AddListener(parent, 0);
        GameObject* child = MakeGameObject("Child", Vector3f(0.4f, 0, 0), parent->FindTransform());
        AddCollider<SphereCollider>(child, true);
        AddListener(child, 0);
        gPhysicsTestContacts.clear();
        StepUntilHeard();
        EXPECT_EQ(gPhysicsTestContacts, (Heard{{"Child", "OnTriggerEnter", -1, "Wall"},
                                               {"Wall", "OnTriggerEnter", -1, "Child"},
                                               {"Parent", "OnTriggerEnter", -1, "Wall"}}));
        // Leaving the wall gives the exit the same way.
        gPhysicsTestContacts.clear();
        parent->FindTransform()->SetWorldPosition(Vector3f(5, 0, 0));
        StepUntilHeard();
        EXPECT_EQ(gPhysicsTestContacts, (Heard{{"Child", "OnTriggerExit", -1, "Wall"},
                                               {"Wall", "OnTriggerExit", -1, "Child"},
                                               {"Parent", "OnTriggerExit", -1, "Wall"}}));
        wall->Deactivate(kDeactivateNormal);
        parent->Deactivate(kDeactivateNormal);
    }
    // Two triggers, each with its body on another object: the other trigger's own object hears it too.
    {
        GameObject* bodyA = MakeGameObject("BodyA", Vector3f(20, 0, 0));
        AddBody(bodyA);
        AddListener(bodyA, 0);
        GameObject* bodyB = MakeGameObject("BodyB", Vector3f(20.5f, 0, 0));
        AddBody(bodyB);
        AddListener(bodyB, 0);
        GameObject* triggerA = MakeGameObject("TriggerA", Vector3f(20, 0, 0), bodyA->FindTransform());
        AddCollider<SphereCollider>(triggerA, true);
        AddListener(triggerA, 0);
        GameObject* triggerB = MakeGameObject("TriggerB", Vector3f(20.5f, 0, 0), bodyB->FindTransform());
        AddCollider<SphereCollider>(triggerB, true);
        AddListener(triggerB, 0);
        gPhysicsTestContacts.clear();
        StepUntilHeard();
        EXPECT_EQ(gPhysicsTestContacts, (Heard{{"TriggerA", "OnTriggerEnter", -1, "TriggerB"},
                                               {"BodyB", "OnTriggerEnter", -1, "TriggerA"},
                                               {"TriggerB", "OnTriggerEnter", -1, "TriggerA"},
                                               {"BodyA", "OnTriggerEnter", -1, "TriggerB"}}));
    }
}

TEST_F(ContactMessagesTest, ReceiversDestroyingAndDeactivatingDuringMessages)
{
    GameObject* floor = MakeFloor(kWantsEnterExit);
    // The body sits on the carrier, its collider on a child; the carrier hears the landing.
    GameObject* carrier = MakeGameObject("Carrier", Vector3f(0, 0.55f, 0));
    AddBody(carrier);
    AddListener(carrier, kWantsEnterExit);
    GameObject* crate = MakeGameObject("Crate", Vector3f(0, 0.55f, 0), carrier->FindTransform());
    AddCollider<BoxCollider>(crate);
    GameObject* other = MakeFallingBox("Other", 5.0f, kWantsEnterExit);
    const InstanceID crateID = crate->GetInstanceID();
    const InstanceID otherID = other->GetInstanceID();

    // Destroying immediately is refused while messages go out; destroying later is what the end of the frame does.
    std::vector<InstanceID> destroyAtFrameEnd;
    LogCapture log;
    gPhysicsTestContactAction = [&](Object& receiver, const PhysicsTestContact& heard) {
        if (heard.message != "OnCollisionEnter")
            return;
        GameObject* gameObject = static_cast<Component&>(receiver).GetGameObjectPtr();
        if (heard.receiver == "Carrier")
        {
            DestroyObjectWithChecks(gameObject, false);
            destroyAtFrameEnd.push_back(crateID);
        }
        // The floor deactivates the other box: its shape goes while the step's later records still arrive.
        if (heard.receiver == "Floor" && heard.other == "Other")
        {
            if (GameObject* otherObject = static_cast<GameObject*>(FindLoadedObject(otherID)))
                otherObject->Deactivate(kDeactivateNormal);
        }
    };
    StepUntilHeard();
    EXPECT_EQ(log.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact"), 1)
        << log.All();
    EXPECT_NE(FindLoadedObject(carrier->GetInstanceID()), nullptr);
    // Every record of the step was delivered, both sides of each, whatever the receivers did.
    EXPECT_EQ(gPhysicsTestContacts, (Heard{{"Floor", "OnCollisionEnter", 0, "Crate"},
                                           {"Carrier", "OnCollisionEnter", 1, "Floor"},
                                           {"Floor", "OnCollisionEnter", 0, "Other"},
                                           {"Other", "OnCollisionEnter", 1, "Floor"}}));
    auto* otherBox = static_cast<Collider*>(nullptr);
    for (int32_t i = 0; i < other->GetComponentCount(); ++i)
        if (other->GetComponentClassIDAtIndex(i) == ClassIDs::BoxCollider)
            otherBox = static_cast<Collider*>(other->GetComponentAtIndex(i));
    ASSERT_NE(otherBox, nullptr);
    EXPECT_EQ(otherBox->GetShape(), nullptr);
    ExpectQueuesEmpty();

    // The end of the frame takes the crate; the next step tells both sides that the contact ended, the crate's
    // collider now null. The other box's whole body went with its deactivation: the floor alone hears that.
    gPhysicsTestContactAction = nullptr;
    for (InstanceID id : destroyAtFrameEnd)
        DestroyObjectWithChecks(FindLoadedObject(id), false);
    EXPECT_EQ(FindLoadedObject(crateID), nullptr);
    gPhysicsTestContacts.clear();
    StepUntilHeard();
    EXPECT_EQ(gPhysicsTestContacts, (Heard{{"Floor", "OnCollisionExit", 0, "null"},
                                           {"Carrier", "OnCollisionExit", 1, "Floor"},
                                           {"Floor", "OnCollisionExit", 0, "null"}}));
    // A body whose own object goes leaves with its actor; the steps after it run on.
    DestroyObjectWithChecks(carrier, false);
    gPhysicsTestContacts.clear();
    Step(3);
    EXPECT_TRUE(gPhysicsTestContacts.empty());
    (void)floor;
}
TEST_F(ContactMessagesTest, ABodyThatDestroysItselfOnContactLeavesItsPartnersWithAnExit)
{
    // A box landing on the floor destroys its whole object when it hears the landing (a script's Destroy: at the
    // end of the frame); a second box, inside a trigger without gravity, does the same when it hears the trigger.
    GameObject* floor = MakeFloor(kWantsEnterExit);
    GameObject* lander = MakeFallingBox("Lander", 3.0f, kWantsEnterExit);
    GameObject* gate = MakeGameObject("Gate", Vector3f(-4.0f, 3.0f, 0));
    AddCollider<BoxCollider>(gate, true);
    AddListener(gate, 0);
    GameObject* visitor = MakeGameObject("Visitor", Vector3f(-4.0f, 3.0f, 0));
    AddBody(visitor)->SetUseGravity(false);
    AddCollider<SphereCollider>(visitor);
    AddListener(visitor, kWantsEnterExit);
    std::vector<InstanceID> destroyAtFrameEnd;
    gPhysicsTestContactAction = [&](Object& receiver, const PhysicsTestContact& heard) {
        if ((heard.receiver == "Lander" && heard.message == "OnCollisionEnter") ||
            (heard.receiver == "Visitor" && heard.message == "OnTriggerEnter"))
            destroyAtFrameEnd.push_back(static_cast<Component&>(receiver).GetGameObjectPtr()->GetInstanceID());
    };
    // Each step, then the end of its frame.
    for (int i = 0; i < 50; ++i)
    {
        Step();
        ExpectQueuesEmpty();
        for (InstanceID id : destroyAtFrameEnd)
            DestroyObjectWithChecks(FindLoadedObject(id), false);
        destroyAtFrameEnd.clear();
    }
    // The step after each object went tells the side that is left, the one that went null.
    EXPECT_EQ(gPhysicsTestContacts, (Heard{{"Gate", "OnTriggerEnter", -1, "Visitor"},
                                           {"Visitor", "OnTriggerEnter", -1, "Gate"},
                                           {"Gate", "OnTriggerExit", -1, "null"},
                                           {"Floor", "OnCollisionEnter", 0, "Lander"},
                                           {"Lander", "OnCollisionEnter", 1, "Floor"},
                                           {"Floor", "OnCollisionExit", 0, "null"}}));
    gPhysicsTestContactAction = nullptr;
    (void)floor;
    (void)lander;
}

TEST_F(ContactMessagesTest, AVisitorDestroyedByAnEarlierReceiverStillHearsItsQueuedRecordAlive)
{
    // Two visitors enter one gate in the same step. When the gate hears the first, it destroys the second, whose
    // record is still queued: at once (refused while the messages go out, so the queued pointer stays good) or at
    // the end of the frame. Either way the second record reaches a live visitor, and only a destruction that
    // happened leaves the gate with an exit, its other side null.
    struct DestroyCase
    {
        const char* name;
        bool immediate;
        bool wholeObject;           // the visitor's game object, else only its collider
        const char* refusal;        // logged once when immediate
    };
    const DestroyCase cases[] = {
        {"game object at once", true, true,
         "Destroying GameObjects immediately is not permitted during physics trigger/contact"},
        {"collider at once", true, false,
         "Destroying components immediately is not permitted during physics trigger/contact"},
        {"game object at the frame's end", false, true, nullptr},
    };
    manager->SetGravity(Vector3f(0, 0, 0));
    float x = 0.0f;
    for (const DestroyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* gate = MakeGameObject("Gate", Vector3f(x, 0, 0));
        AddCollider<BoxCollider>(gate, true)->SetSize(Vector3f(4, 4, 4));
        AddListener(gate, 0);
        InstanceID visitorIDs[2] = {0, 0};
        InstanceID colliderIDs[2] = {0, 0};
        const char* names[2] = {"VisitorA", "VisitorB"};
        for (int i = 0; i < 2; ++i)
        {
            // Asymmetric places, so no rule of the kit's order is assumed: the first heard is read.
            GameObject* visitor = MakeGameObject(names[i], Vector3f(x - 0.7f + 1.1f * i, 0.3f * i, 0));
            AddBody(visitor);
            colliderIDs[i] = AddCollider<SphereCollider>(visitor)->GetInstanceID();
            AddListener(visitor, kWantsEnterExit);
            visitorIDs[i] = visitor->GetInstanceID();
        }
        std::string first;
        InstanceID destroyAtFrameEnd = 0;
        LogCapture log;
        gPhysicsTestContacts.clear();
        gPhysicsTestContactAction = [&](Object&, const PhysicsTestContact& heard) {
            if (heard.receiver != "Gate" || heard.message != "OnTriggerEnter" || !first.empty())
                return;
            first = heard.other;
            const int second = first == names[0] ? 1 : 0;
            const InstanceID target = c.wholeObject ? visitorIDs[second] : colliderIDs[second];
            if (c.immediate)
                DestroyObjectWithChecks(FindLoadedObject(target), false);
            else
                destroyAtFrameEnd = target;
        };
        StepUntilHeard();
        ASSERT_FALSE(first.empty());
        const std::string second = first == names[0] ? names[1] : names[0];
        // Triggers are told of a stay every step: only the entries and exits are compared.
        const auto entriesAndExits = [] {
            Heard kept;
            for (const PhysicsTestContact& heard : gPhysicsTestContacts)
                if (heard.message != "OnTriggerStay")
                    kept.push_back(heard);
            return kept;
        };
        EXPECT_EQ(entriesAndExits(), (Heard{{"Gate", "OnTriggerEnter", -1, first},
                                               {first, "OnTriggerEnter", -1, "Gate"},
                                               {"Gate", "OnTriggerEnter", -1, second},
                                               {second, "OnTriggerEnter", -1, "Gate"}}));
        EXPECT_EQ(log.Count(c.refusal != nullptr ? c.refusal : "immediately is not permitted"),
                  c.refusal != nullptr ? 1 : 0)
            << log.All();
        ExpectQueuesEmpty();
        for (InstanceID id : visitorIDs)
            EXPECT_NE(FindLoadedObject(id), nullptr);

        // The frame's end, then the steps after it.
        gPhysicsTestContactAction = nullptr;
        if (destroyAtFrameEnd != 0)
            DestroyObjectWithChecks(FindLoadedObject(destroyAtFrameEnd), false);
        gPhysicsTestContacts.clear();
        Step(5);
        if (c.immediate)
            EXPECT_TRUE(entriesAndExits().empty());
        else
            EXPECT_EQ(entriesAndExits(), (Heard{{"Gate", "OnTriggerExit", -1, "null"}}));
        ExpectQueuesEmpty();
        // The case's objects leave the scene, so the next case hears only its own.
        gate->Deactivate(kDeactivateNormal);
        for (InstanceID id : visitorIDs)
            if (auto* visitor = static_cast<GameObject*>(FindLoadedObject(id)))
                visitor->Deactivate(kDeactivateNormal);
        x += 50.0f;
    }
}

TEST_F(ContactMessagesTest, BrokenJointsAreAnnouncedOnActiveObjectsAndDestroyed)
{
    // Joint components come later: a probe stands in as the broken joint's owner.
    GameObject* active = MakeGameObject("Hinge", Vector3f(0, 0, 0));
    ProbeComponent* joint = AddListener(active, 0);
    AddListener(active, 0);
    GameObject* inactive = MakeGameObject("Parked", Vector3f(0, 0, 0), nullptr, false);
    ProbeComponent* parkedJoint = AddListener(inactive, 0);
    const InstanceID jointID = joint->GetInstanceID();
    const InstanceID parkedID = parkedJoint->GetInstanceID();
    BrokenJointMessage* notify = manager->GetBrokenJointMessage();
    ASSERT_NE(notify, nullptr);
    EXPECT_TRUE(notify->onJointBreak(250.0f, joint));
    EXPECT_TRUE(notify->onJointBreak(10.0f, parkedJoint));
    EXPECT_TRUE(notify->onJointBreak(5.0f, nullptr));
    manager->SimulateZeroTime();
    // Every component of the active object hears the break value; the inactive one hears nothing.
    EXPECT_EQ(gPhysicsTestContacts, (Heard{{"Hinge", "OnJointBreak", -1, std::to_string(250.0f)},
                                           {"Hinge", "OnJointBreak", -1, std::to_string(250.0f)}}));
    EXPECT_EQ(FindLoadedObject(jointID), nullptr);
    EXPECT_EQ(FindLoadedObject(parkedID), nullptr);
    EXPECT_NE(FindLoadedObject(active->GetInstanceID()), nullptr);
    ExpectQueuesEmpty();
}
} // namespace
