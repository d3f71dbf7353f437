// WeakReference: sees its target until the collector takes it, and gives its handle back when it goes itself.
#include "kits/ravlex/WeakReference.h"
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/tests/CollectorTestSupport.h"

#include <gtest/gtest.h>

using namespace ravlex;
using namespace ravlex_test;

namespace {

// Work that touches the objects runs on a thread of its own, so no pointer stays on this thread's stack.
WeakReference* HeldWeakReference(uint32_t holder)
{
    return static_cast<WeakReference*>(GCHandleGetTarget(holder));
}

} // namespace

TEST(WeakReference, SeesItsTargetUntilCollectedAndFreesItsHandle)
{
    Husk::ResetCounts();
    const int32_t handlesBefore = GCHandleCount();
    uint32_t strong = 0, holder = 0;
    RunAttached([&] {
        Husk* target = New<Husk>();
        target->m_Id = 4;
        strong = GCHandleNew(target, GCHandleType::Normal);
        holder = GCHandleNew(New<WeakReference>(target), GCHandleType::Normal);
        Husk* doomed = New<Husk>();
        doomed->m_Id = 5;
        New<WeakReference>(doomed); // dropped at once, like its target
    });
    EXPECT_EQ(GCHandleCount(), handlesBefore + 4);
    GCCollect();
    // The dropped reference's finalizer (on this, the main thread) gives its weak handle back.
    EXPECT_EQ(RunPendingFinalizers(), 2);
    EXPECT_EQ(Husk::s_FinalizedIds.load(), 1u << 5);
    EXPECT_EQ(GCHandleCount(), handlesBefore + 3);

    bool alive = false, sameTarget = false;
    RunAttached([&] {
        alive = HeldWeakReference(holder)->get_IsAlive();
        sameTarget = HeldWeakReference(holder)->get_Target() == GCHandleGetTarget(strong);
    });
    EXPECT_TRUE(alive);
    EXPECT_TRUE(sameTarget);

    // The weak reference alone does not keep its target.
    GCHandleFree(strong);
    GCCollect();
    EXPECT_EQ(RunPendingFinalizers(), 1);
    EXPECT_EQ(Husk::s_FinalizedIds.load(), (1u << 5) | (1u << 4));
    RunAttached([&] {
        alive = HeldWeakReference(holder)->get_IsAlive();
        sameTarget = HeldWeakReference(holder)->get_Target() == nullptr;
    });
    EXPECT_FALSE(alive);
    EXPECT_TRUE(sameTarget);

    // A new target replaces the old handle, which is freed; a null target holds none.
    RunAttached([&] {
        String* text = StringNew("kept");
        HeldWeakReference(holder)->set_Target(text);
        const int32_t handlesNow = GCHandleCount();
        String* other = StringNew("other");
        HeldWeakReference(holder)->set_Target(other);
        sameTarget = HeldWeakReference(holder)->get_Target() == other;
        EXPECT_EQ(GCHandleCount(), handlesNow);
        HeldWeakReference(holder)->set_Target(nullptr);
        EXPECT_EQ(GCHandleCount(), handlesNow - 1);
        EXPECT_EQ(HeldWeakReference(holder)->get_Target(), nullptr);
        EXPECT_FALSE(HeldWeakReference(holder)->get_TrackResurrection());
    });
    EXPECT_TRUE(sameTarget);
    GCHandleFree(holder);

    Class* klass = ClassOf<WeakReference>();
    EXPECT_EQ(klass->FullName(), "System.WeakReference");
    EXPECT_NE(klass->finalizer, nullptr);
}
