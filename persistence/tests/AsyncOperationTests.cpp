// Tests of the asynchronous operation base: its reference count and its one-shot completion callback.
#include "persistence/AsyncOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/ClassRegistry.h"
#include "object/Object.h"

namespace
{
// Callback, cleanup and destructor all append here, so comparing the whole vector checks which of
// them ran, how often and in what order.
std::vector<std::string> gAsyncTrace;

// The destructor is protected, so a test cannot delete an operation directly and has to end it
// through Release. The "deleted" entry makes that moment visible in the trace.
class TracedOperation : public AsyncOperation
{
public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }

protected:
    ~TracedOperation() override { gAsyncTrace.push_back("deleted"); }
};

// userData must point to a C string. A null target is logged as " no target", which tells a call
// without a target from one that got a live object.
void AsyncTestCallback(Object* target, void* userData)
{
    gAsyncTrace.push_back(std::string("callback ") + static_cast<const char*>(userData) +
                          (target != nullptr ? std::string(" target ") + target->GetName() : " no target"));
}

void AsyncTestCleanup(void* userData)
{
    gAsyncTrace.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}

// Set-up creates the object system before the classes are registered and initialized, and teardown
// cleans up the classes first. The targets made by MakeTarget need both in place.
class AsyncOperationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The registered start-up and exit functions run once around the whole binary (its test environment).
        gAsyncTrace.clear();
        InitializeObjectSystem();
        RegisterAllClassCallbacks();
        InitializeClasses();
    }
    void TearDown() override
    {
        CleanupClasses();
        CleanupObjectSystem();
    }

    // The caller owns the returned object and must end it with DeleteObjectNow before the fixture
    // cleans up the object system.
    static Object* MakeTarget(const char* name)
    {
        Object* target = Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
        target->SetName(name);
        return target;
    }
};
} // namespace

TEST_F(AsyncOperationTest, TheLastReleaseDeletesTheOperation)
{
    // A new operation already holds one reference for its creator. Retain makes it 2, the first
    // Release brings it back to 1 with nothing logged, and the second reaches 0 and deletes it.
    // The pointer must not be used after that.
    AsyncOperation* operation = new TracedOperation();
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Retain();
    operation->Release();
    EXPECT_EQ(gAsyncTrace, std::vector<std::string>{});
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Release();
    EXPECT_EQ(gAsyncTrace, std::vector<std::string>{"deleted"});
}

TEST_F(AsyncOperationTest, BaseAnswersTheDefaultsAndIgnoresTheSetters)
{
    AsyncOperation* operation = new TracedOperation();
    // The values differ from the defaults on purpose: if the base stored them, the getters would
    // answer 7 and false instead of 0 and true.
    operation->SetPriority(7);
    operation->SetActivationAllowed(false);
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_TRUE(operation->GetActivationAllowed());
    operation->Release();
}

TEST_F(AsyncOperationTest, CompletionCallbackRunsOnceWithItsTargetAndAlwaysCleansUp)
{
    Object* keptTarget = MakeTarget("Kept");
    Object* goneTarget = MakeTarget("Gone");
    // A row's name is also its userData, so it appears in the expected text. goneTarget may be
    // used by one row only, because that row deletes it; keptTarget serves two rows and is deleted
    // after the loop.
    const struct
    {
        const char* name;
        Object* target;
        bool destroyTarget;
        bool withCleanup;
        std::vector<std::string> expected;
    } cases[] = {
        {"live target", keptTarget, false, true, {"callback live target target Kept", "cleanup live target"}},
        {"no target", nullptr, false, true, {"callback no target no target", "cleanup no target"}},
        {"destroyed target", goneTarget, true, true, {"cleanup destroyed target"}},
        {"no cleanup", keptTarget, false, false, {"callback no cleanup target Kept"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gAsyncTrace.clear();
        AsyncOperation* operation = new TracedOperation();
        operation->SetCompletionCallback(&AsyncTestCallback, c.target, const_cast<char*>(c.name),
                                         c.withCleanup ? &AsyncTestCleanup : nullptr);
        EXPECT_TRUE(operation->HasCompletionCallback());
        // The target is destroyed after it was registered, so the operation has to notice at
        // invocation time that it is gone. It then skips the callback but still runs the cleanup.
        if (c.destroyTarget)
            DeleteObjectNow(c.target);
        operation->InvokeCompletionCallback();
        // The second call must add nothing to the trace: the first one used up both the callback
        // and its cleanup.
        operation->InvokeCompletionCallback();
        EXPECT_FALSE(operation->HasCompletionCallback());
        EXPECT_EQ(gAsyncTrace, c.expected);
        gAsyncTrace.clear();
        // This logs "deleted" after the comparison was made, and the clear at the top of the next
        // iteration removes it.
        operation->Release();
    }
    DeleteObjectNow(keptTarget);
}

TEST_F(AsyncOperationTest, ClearingTheCallbackRunsOnlyTheCleanup)
{
    AsyncOperation* operation = new TracedOperation();
    operation->SetCompletionCallback(&AsyncTestCallback, nullptr, const_cast<char*>("cleared"), &AsyncTestCleanup);
    operation->ClearCompletionCallback();
    // Once cleared, neither an invocation nor a second clear may run anything, so the cleanup
    // appears exactly once.
    operation->InvokeCompletionCallback();
    operation->ClearCompletionCallback();
    EXPECT_EQ(gAsyncTrace, std::vector<std::string>{"cleanup cleared"});
    operation->Release();
}

TEST_F(AsyncOperationTest, WithoutTargetTheCallbackRunsEvenWhenItsTargetIsGone)
{
    Object* target = MakeTarget("Gone");
    AsyncOperation* operation = new TracedOperation();
    operation->SetCompletionCallback(&AsyncTestCallback, target, const_cast<char*>("shutdown"), &AsyncTestCleanup);
    // With an ordinary invocation a destroyed target suppresses the callback, as the "destroyed
    // target" row above shows. The variant without target passes null instead, so the callback
    // still runs, and it also uses up the registration, which leaves the next call nothing to do.
    DeleteObjectNow(target);
    operation->InvokeCompletionCallbackWithoutTarget();
    operation->InvokeCompletionCallback();
    EXPECT_EQ(gAsyncTrace, (std::vector<std::string>{"callback shutdown no target", "cleanup shutdown"}));
    operation->Release();
}
