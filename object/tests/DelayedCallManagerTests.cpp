// Tests of delayed-call ordering, frame and pass rules, repeats, removal and delayed destruction.
#include "object/DelayedCallManager.h"

#include "object/tests/GameObjectFixture.h"
#include "object/tests/ManagerFixture.h"

namespace
{
// Each call carries its name as owned user data; the cleanup records and frees it.
std::vector<std::string> gDelayedCallLog;
// Lets callbacks without captures reach the manager of the running test; SetUp sets it anew each
// time.
DelayedCallManager* gDelayedCallManagerUnderTest = nullptr;

// Logs the name but leaves the string alone: a repeating call passes the same user data to every
// run, and only the cleanup may delete it.
void DelayedCallRecord(Object*, void* userData)
{
    gDelayedCallLog.push_back(*static_cast<std::string*>(userData));
}

// The log entry is built before the delete because it reads the string. A record freed twice or
// not at all shows up in the log as a repeated or absent "free" entry.
void DelayedCallFree(void* userData)
{
    auto* name = static_cast<std::string*>(userData);
    gDelayedCallLog.push_back("free " + *name);
    delete name;
}

// A match predicate for the cancel and query calls. Searching backwards from position 0 can only
// match at the start: "drop a" with "drop" gives 0, while "other callback" gives npos.
bool DelayedCallNameStartsWith(void* userData, void* prefix)
{
    return static_cast<std::string*>(userData)->rfind(static_cast<const char*>(prefix), 0) == 0;
}
} // namespace

// Fixture with a manager in its slot and one target object. The members are public because some
// callbacks call Queue through a DelayedCallTest pointer, which protected access would refuse
// inside the derived test classes.
class DelayedCallTest : public ManagerTest
{
public:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // The log is global and outlives each test, so entries left by the teardown of the one
        // before must go.
        gDelayedCallLog.clear();
        manager = static_cast<DelayedCallManager*>(Make(ClassIDs::DelayedCallManager));
        GetManagerContext().SetManager(kDelayedCallManagerSlot, manager);
        gDelayedCallManagerUnderTest = manager;
        target = Make(ClassIDs::Mesh);
        // Records name their object by ID. Keeping it here lets tests ask about the target after
        // it has been deleted, when the pointer can no longer be read.
        targetID = target->GetInstanceID();
    }

    // Queues a call on the target and hands a new string to the queue, which gives it back to
    // DelayedCallFree when the record ends, whether it ran, was cancelled or was dropped. The
    // delay counts from the fake clock and may be negative to make a call overdue at once.
    void Queue(const std::string& name, int32_t mode, float delay, float repeatRate = 0.0f,
               DelayedCallCallback callback = &DelayedCallRecord)
    {
        manager->QueueCall(callback, &targetID, new std::string(name), &DelayedCallFree, mode, delay, repeatRate);
    }

    // The log since the last call.
    std::vector<std::string> Take()
    {
        // Swapping leaves the log empty, so each expectation covers only what happened since the
        // one before.
        std::vector<std::string> taken;
        taken.swap(gDelayedCallLog);
        return taken;
    }

    DelayedCallManager* manager = nullptr;
    Object* target = nullptr;
    InstanceID targetID = 0;
};

TEST_F(DelayedCallTest, InstanceIsTheManagerInSlotEight)
{
    EXPECT_EQ(DelayedCallManager::Instance(), manager);
    EXPECT_EQ(ClassRegistry::GetClassName(ClassIDs::DelayedCallManager), "DelayedCallManager");
}

TEST_F(DelayedCallTest, DueCallsRunInDueTimeOrderAndEqualTimesInQueueOrder)
{
    // Due times are the clock plus the delay: both "second" calls fall due at 7 and "later" at 8.
    // A zero delay is set one second back, to 4, so it is due at once but still runs after calls
    // that are longer overdue.
    gFakeActiveTime = 5.0;
    Queue("second a", kRunDynamicFrameRate, 2.0f);
    Queue("zero", kRunDynamicFrameRate, 0.0f);          // due at 4
    Queue("second b", kRunDynamicFrameRate, 2.0f);
    Queue("past", kRunDynamicFrameRate, -10.0f);        // due at -5, before the zero delay
    Queue("later", kRunDynamicFrameRate, 3.0f);
    Queue("other mode", kEndOfFrame, 0.0f);

    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(Take(), (std::vector<std::string>{"past", "free past", "zero", "free zero"}));

    gFakeActiveTime = 7.0;   // the due time equal to the clock runs
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(Take(), (std::vector<std::string>{"second a", "free second a", "second b", "free second b"}));
    // "later" waits for time 8, and "other mode" has been due all along but waits for an
    // end-of-frame pass.
    EXPECT_EQ(manager->GetQueuedCallCount(), 2u);

    manager->RunDueCalls(kEndOfFrame);
    EXPECT_EQ(Take(), (std::vector<std::string>{"other mode", "free other mode"}));
    EXPECT_EQ(manager->GetPassCounter(), 3);
}

TEST_F(DelayedCallTest, CallsQueuedDuringAPassWaitForTheNextPassWithTheirBit)
{
    // A static needs no capture, so the lambda still converts to a plain callback pointer. It is
    // assigned in a separate statement because a static's initializer runs only once, while a
    // repeated test has a new fixture object.
    static DelayedCallTest* self = nullptr;
    self = this;
    Queue("outer", kRunDynamicFrameRate, 0.0f, 0.0f, [](Object* object, void* userData) {
        DelayedCallRecord(object, userData);
        self->Queue("inner", kRunDynamicFrameRate, 0.0f);
    });
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(Take(), (std::vector<std::string>{"outer", "free outer"}));
    // "inner" is already due, but a fixed-rate pass does not carry its mode bit and must leave it
    // queued.
    manager->RunDueCalls(kRunFixedFrameRate);
    EXPECT_TRUE(Take().empty());
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(Take(), (std::vector<std::string>{"inner", "free inner"}));
}

TEST_F(DelayedCallTest, NextFrameCallsWaitForTheFollowingFrame)
{
    // The mode bits combine: the call needs a dynamic pass and a frame later than the one it was
    // queued in. Two passes within frame 12 do not release it, so the frame number decides and not
    // the number of passes.
    gFakeFrameCount = 12;
    Queue("next frame", kWaitForNextFrame | kRunDynamicFrameRate, 0.0f);
    manager->RunDueCalls(kRunDynamicFrameRate);
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_TRUE(Take().empty());
    gFakeFrameCount = 13;
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(Take(), (std::vector<std::string>{"next frame", "free next frame"}));
}

TEST_F(DelayedCallTest, ARepeatingCallAloneInTheQueueRunsOncePerPassAndFallsBehind)
{
    Queue("tick", kRunDynamicFrameRate, 0.1f, 0.1f);
    for (int pass = 1; pass <= 4; ++pass)
    {
        // The clock moves 0.35 per pass but the due time only 0.1 per run. After four passes the
        // clock stands at 1.4 and the next run is due at 0.5; missed repeats are not caught up
        // within a pass. No "free" entry appears because the user data stays with the repeating
        // record.
        gFakeActiveTime = 0.35 * pass;
        manager->RunDueCalls(kRunDynamicFrameRate);
        EXPECT_EQ(Take(), (std::vector<std::string>{"tick"})) << "pass " << pass;
    }
    EXPECT_EQ(manager->GetQueuedCallCount(), 1u);
    // Cancelling frees the user data once.
    manager->CancelCalls(&targetID, &DelayedCallRecord, nullptr, nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"free tick"}));
}

TEST_F(DelayedCallTest, ARepeatCopyRunsAgainInTheSamePassWhenItSortsAfterTheNextDueCall)
{
    gFakeActiveTime = 1.0;
    Queue("fast", kRunDynamicFrameRate, -0.5f, 0.1f);   // due 0.5, then 0.6
    Queue("slow", kRunDynamicFrameRate, -0.45f);        // due 0.55
    // Queuing at 1.0 with negative delays sets due times of 0.5 and 0.55; the clock then goes back
    // to 0.65 so that the third run of "fast", at 0.7, stays out of this pass. Its repeat lands
    // behind "slow", which lets the pass meet it again, unlike a repeat that is alone in the
    // queue.
    gFakeActiveTime = 0.65;
    manager->RunDueCalls(kRunDynamicFrameRate);
    // fast at 0.5, slow at 0.55, fast again at 0.6; at 0.7 it is not yet due.
    EXPECT_EQ(Take(), (std::vector<std::string>{"fast", "slow", "free slow", "fast"}));
}

TEST_F(DelayedCallTest, CallsOfDestroyedObjectsAreDroppedWithTheirCleanupAtTheirFirstEligiblePass)
{
    Queue("orphan", kRunDynamicFrameRate, 1.0f);
    // Deleting the target does not touch the queue. The record goes only when a pass that could
    // have run it, by time and by mode, finds no object for its ID; the callback is then skipped
    // and the cleanup still frees the name.
    DeleteObjectNow(target);
    manager->RunDueCalls(kRunDynamicFrameRate);   // not due yet
    EXPECT_TRUE(Take().empty());
    gFakeActiveTime = 1.0;
    manager->RunDueCalls(kRunFixedFrameRate);     // not its mode
    EXPECT_TRUE(Take().empty());
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(Take(), (std::vector<std::string>{"free orphan"}));
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallTest, CancellingRemovesOnlyMatchingRecordsAndFreesEach)
{
    auto other = [](Object*, void*) {};
    Queue("keep a", kRunDynamicFrameRate, 1.0f);
    Queue("drop a", kRunDynamicFrameRate, 2.0f);
    Queue("drop b", kRunDynamicFrameRate, 3.0f);
    Queue("other callback", kRunDynamicFrameRate, 1.0f, 0.0f, other);
    const InstanceID otherID = Make(ClassIDs::Mesh)->GetInstanceID();
    manager->QueueCall(&DelayedCallRecord, &otherID, new std::string("drop c"), &DelayedCallFree, kRunDynamicFrameRate,
                       1.0f, 0.0f);

    // An array rather than a literal, because the predicate takes a pointer to non-const void.
    char prefix[] = "drop";
    EXPECT_TRUE(manager->HasDelayedCall(&targetID, &DelayedCallRecord, &DelayedCallNameStartsWith, prefix));
    // Object, callback and predicate must all match. "keep a" fails the predicate, "other
    // callback" the callback, and "drop c" belongs to another object. A null predicate, as in the
    // query below, accepts any user data.
    manager->CancelCalls(&targetID, &DelayedCallRecord, &DelayedCallNameStartsWith, prefix);
    EXPECT_EQ(Take(), (std::vector<std::string>{"free drop a", "free drop b"}));
    EXPECT_FALSE(manager->HasDelayedCall(&targetID, &DelayedCallRecord, &DelayedCallNameStartsWith, prefix));
    EXPECT_TRUE(manager->HasDelayedCall(&targetID, &DelayedCallRecord, nullptr, nullptr));
    EXPECT_TRUE(manager->HasDelayedCall(&otherID, &DelayedCallRecord, &DelayedCallNameStartsWith, prefix));

    // Removes the records of either callback in one call. Both are due at 1.0, so they are freed
    // in the order they were queued.
    manager->CancelCallsOfObject(&targetID, &DelayedCallRecord, other);
    EXPECT_EQ(Take(), (std::vector<std::string>{"free keep a", "free other callback"}));
    EXPECT_EQ(manager->GetQueuedCallCount(), 1u);
    // Clearing frees the remaining record without running its callback.
    manager->ClearAll();
    EXPECT_EQ(Take(), (std::vector<std::string>{"free drop c"}));
}

TEST_F(DelayedCallTest, CancellingFreesAnObjectsRecordsInQueueOrderWhateverTheOrderTheyWereQueuedIn)
{
    // Queued late-first, with equal due times and another object's records between them: the cleanups follow the
    // queue (due time, then queuing order), not the queuing order.
    const InstanceID otherID = Make(ClassIDs::Mesh)->GetInstanceID();
    auto queueOther = [&](const char* name, float delay) {
        manager->QueueCall(&DelayedCallRecord, &otherID, new std::string(name), &DelayedCallFree,
                           kRunDynamicFrameRate, delay, 0.0f);
    };
    Queue("at 3", kRunDynamicFrameRate, 3.0f);
    queueOther("other at 2", 2.0f);
    Queue("at 2 first", kRunDynamicFrameRate, 2.0f);
    Queue("at 1", kRunDynamicFrameRate, 1.0f);
    queueOther("other at 1", 1.0f);
    Queue("at 2 second", kRunDynamicFrameRate, 2.0f);
    // Sorted by due time, the target's records are 1, 2, 2, 3. The two at 2 keep their queuing
    // order, and the other object's records between them are stepped over.
    manager->CancelCalls(&targetID, &DelayedCallRecord, nullptr, nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"free at 1", "free at 2 first", "free at 2 second", "free at 3"}));
    EXPECT_FALSE(manager->HasDelayedCall(&targetID, &DelayedCallRecord, nullptr, nullptr));
    EXPECT_TRUE(manager->HasDelayedCall(&otherID, &DelayedCallRecord, nullptr, nullptr));
    // The other object's records still run, in their order.
    gFakeActiveTime = 2.0;
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(Take(), (std::vector<std::string>{"other at 1", "free other at 1", "other at 2", "free other at 2"}));
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallTest, ACancelAlsoRemovesARecordACleanupQueuedLaterInTheQueue)
{
    // The walk goes on through the queue as it is after each cleanup: a record queued behind the current one is
    // met and removed too; one queued before it was already passed.
    static DelayedCallTest* self = nullptr;
    self = this;
    manager->QueueCall(&DelayedCallRecord, &targetID, new std::string("first"),
                       [](void* userData) {
                           DelayedCallFree(userData);
                           // Queue attaches the plain DelayedCallFree, so removing this record
                           // queues nothing more and the walk comes to an end. The due times are 1
                           // for "first", 2 for "second" and 5 for this one, all met in turn; the
                           // record at -5 lies before the walk's position and survives.
                           self->Queue("queued behind", kRunDynamicFrameRate, 5.0f);
                           self->Queue("queued ahead", kRunDynamicFrameRate, -5.0f);
                       },
                       kRunDynamicFrameRate, 1.0f, 0.0f);
    Queue("second", kRunDynamicFrameRate, 2.0f);
    manager->CancelCalls(&targetID, &DelayedCallRecord, nullptr, nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"free first", "free second", "free queued behind"}));
    EXPECT_EQ(manager->GetQueuedCallCount(), 1u);
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(Take(), (std::vector<std::string>{"queued ahead", "free queued ahead"}));
}

TEST_F(DelayedCallTest, ACallbackCancellingTheNextDueRecordMovesThePassPastIt)
{
    static InstanceID* id = nullptr;
    id = &targetID;
    Queue("canceller", kRunDynamicFrameRate, -3.0f, 0.0f, [](Object* object, void* userData) {
        DelayedCallRecord(object, userData);
        char prefix[] = "victim";
        // Runs inside the pass while "victim" is the next due record, so the pass must not hold on
        // to it across the callback. "free victim" is logged before "free canceller" because a
        // call's own user data is freed only after its callback has returned.
        gDelayedCallManagerUnderTest->CancelCalls(id, &DelayedCallRecord, &DelayedCallNameStartsWith, prefix);
    });
    Queue("victim", kRunDynamicFrameRate, -2.0f);
    Queue("survivor", kRunDynamicFrameRate, -1.0f);
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(Take(), (std::vector<std::string>{"canceller", "free victim", "free canceller", "survivor",
                                                "free survivor"}));
}

TEST_F(DelayedCallTest, DestroyingTheManagerFreesEveryQueuedCall)
{
    Queue("a", kEndOfFrame, 5.0f);
    Queue("b", kRunFixedFrameRate, 1.0f, 1.0f);
    DeleteObjectNow(manager);
    // The cleanups follow due time, 1 before 5, whatever the modes, and no callback runs.
    EXPECT_EQ(Take(), (std::vector<std::string>{"free b", "free a"}));
    EXPECT_EQ(DelayedCallManager::Instance(), nullptr);
}

TEST_F(DelayedCallTest, DelayedDestroyRunsTheCheckedDestroyWhenDue)
{
    DestroyObjectDelayed(target, 2.0f);
    DestroyObjectDelayed(nullptr, 0.0f);   // dropped at its first pass without effect
    // This pass drops the record made for null and leaves the one for the target, which is not yet
    // due, so one record remains.
    manager->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(FindLoadedObject(targetID), target);
    EXPECT_EQ(manager->GetQueuedCallCount(), 1u);
    gFakeActiveTime = 2.0;
    // A fixed-rate pass carries out the destroy here, while the dynamic pass above dropped the
    // null record: a delayed destroy is eligible in both kinds of pass.
    manager->RunDueCalls(kRunFixedFrameRate);
    EXPECT_EQ(FindLoadedObject(targetID), nullptr);
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallTest, DelayedDestroyOfAGameObjectDestroysItsHierarchyWithNoHookInstalled)
{
    // Zero delay: gone after the next pass of its mode, through the checked destroy of the object system itself.
    GameObject* gameObject = BuildTestGameObject("Doomed", nullptr, true, nullptr);
    GameObject* child = BuildTestGameObject("Child", gameObject->FindTransform(), true, nullptr);
    // The four IDs are taken while the objects are alive. Only the parent is queued for
    // destruction; its transform, the child and the child's transform must go with it in a single
    // pass.
    const InstanceID ids[] = {gameObject->GetInstanceID(), gameObject->FindTransform()->GetInstanceID(),
                              child->GetInstanceID(), child->FindTransform()->GetInstanceID()};
    DestroyObjectDelayed(gameObject, 0.0f);
    for (InstanceID instanceID : ids)
        EXPECT_NE(FindLoadedObject(instanceID), nullptr);
    manager->RunDueCalls(kRunDynamicFrameRate);
    for (InstanceID instanceID : ids)
        EXPECT_EQ(FindLoadedObject(instanceID), nullptr);
}
