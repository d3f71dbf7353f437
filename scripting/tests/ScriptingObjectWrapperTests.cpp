// Tests of script wrappers: binding, null comparison after destruction, class IDs of script classes, tracked
// records and destruction requests.
#include "scripting/ScriptingObjectWrapper.h"

#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "object/PPtr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ScriptingObjectWrapperTest = ScriptSceneTest;

// Reads the 32-bit ID from byte 16 of the managed object's memory, past any accessor, so the tests
// pin the layout itself. The wrapper must not be null, since nothing here checks it; memcpy keeps
// the read legal whatever the declared type of the object.
int32_t WrapperInstanceIDField(ScriptingObjectPtr wrapper)
{
    int32_t instanceID = 0;
    std::memcpy(&instanceID, reinterpret_cast<unsigned char*>(wrapper) + 16, sizeof(instanceID));
    return instanceID;
}

// Reads the 8-byte native pointer at byte 24. The ID before it ends at byte 20, and the pointer's
// alignment moves it on to 24. Null here means that the wrapper is not tied to a live native
// object.
void* WrapperNativePointerField(ScriptingObjectPtr wrapper)
{
    void* pointer = nullptr;
    std::memcpy(&pointer, reinterpret_cast<unsigned char*>(wrapper) + 24, sizeof(pointer));
    return pointer;
}

TEST_F(ScriptingObjectWrapperTest, NativeObjectAndWrapperStayInStepUntilDestroyed)
{
    Object* texture = Make(ClassIDs::Texture2D);
    // The first request makes the wrapper and ties both sides together. The checks below then go
    // round the whole loop: native object to wrapper, wrapper to native object, and instance ID to
    // wrapper.
    ScriptingObjectPtr wrapper = GetOrCreateScriptingObject(texture);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), ravlex::ClassOf<TavixEngine::Texture2D>());
    EXPECT_EQ(GetOrCreateScriptingObject(texture), wrapper);
    EXPECT_EQ(texture->GetScriptWrapper(), wrapper);
    EXPECT_NE(texture->GetScriptWrapperHandle(), 0);
    EXPECT_EQ(WrapperInstanceIDField(wrapper), texture->GetInstanceID());
    EXPECT_EQ(WrapperNativePointerField(wrapper), texture);
    EXPECT_EQ(ScriptingObjectFromInstanceID(texture->GetInstanceID()), wrapper);

    // Script code compares through the engine: alive, equal to itself, unequal to null.
    auto* scriptSide = static_cast<TavixEngine::Object*>(wrapper);
    // Existence and equality are asked separately because a wrapper can be a real managed
    // reference and still count as null; both answers must change together when the native object
    // dies.
    EXPECT_TRUE(TavixEngine::Object::ExistsOperator(scriptSide));
    EXPECT_FALSE(TavixEngine::Object::EqualityOperator(scriptSide, nullptr));
    EXPECT_TRUE(TavixEngine::Object::EqualityOperator(scriptSide, scriptSide));

    // The ID is copied out first, because the native object may not be touched once it has been
    // deleted.
    const InstanceID instanceID = texture->GetInstanceID();
    DeleteObjectNow(texture);
    EXPECT_EQ(WrapperInstanceIDField(wrapper), instanceID); // scripts can still tell which object it was
    // The managed object outlives the native one. Clearing this pointer while keeping the ID is
    // what lets the comparisons below answer "null" for a reference that is not null.
    EXPECT_EQ(WrapperNativePointerField(wrapper), nullptr);
    EXPECT_TRUE(TavixEngine::Object::EqualityOperator(scriptSide, nullptr));
    // Null is tried on both sides, since scripts may write the comparison either way round.
    EXPECT_TRUE(TavixEngine::Object::EqualityOperator(nullptr, scriptSide));
    EXPECT_FALSE(TavixEngine::Object::InequalityOperator(scriptSide, nullptr));
    EXPECT_FALSE(TavixEngine::Object::ExistsOperator(scriptSide));
    // With no loaded object under the ID, the lookup gives null; it neither returns the old
    // wrapper nor makes a new one.
    EXPECT_EQ(ScriptingObjectFromInstanceID(instanceID), nullptr);
}

TEST_F(ScriptingObjectWrapperTest, WrapperBoundFirstWinsAndScriptComponentsGetNone)
{
    Object* texture = Make(ClassIDs::Texture2D);
    // Two wrappers of the right class are made, and neither belongs to the texture until it is
    // bound.
    ScriptingObjectPtr first = CreateScriptingObjectForClassID(ClassIDs::Texture2D);
    ScriptingObjectPtr late = CreateScriptingObjectForClassID(ClassIDs::Texture2D);
    EXPECT_EQ(BindScriptingObject(first, texture), first);
    // Binding answers with the wrapper the object really has, which need not be the one passed in:
    // late goes in and first comes out. Callers must carry on with the returned wrapper.
    EXPECT_EQ(BindScriptingObject(late, texture), first);
    EXPECT_EQ(WrapperNativePointerField(late), nullptr); // the loser is left untouched for the collector

    EXPECT_EQ(GetOrCreateScriptingObject(nullptr), nullptr);
    EXPECT_EQ(ScriptingObjectFromInstanceID(0), nullptr);
    // A script component's managed object is its script instance, which the component makes itself.
    auto* behaviour = Create<MonoBehaviour>(ClassIDs::MonoBehaviour);
    EXPECT_EQ(GetOrCreateScriptingObject(behaviour), nullptr);
    // A cube map has no wrapper class of its own: its nearest base's (Texture2D) serves.
    EXPECT_EQ(ScriptingObjectGetClass(CreateScriptingObjectForClassID(ClassIDs::Cubemap)),
              ravlex::ClassOf<TavixEngine::Texture2D>());
    // Nothing below Object wraps a tag manager: Object's class does. An unregistered ID has none.
    EXPECT_EQ(ScriptingObjectGetClass(CreateScriptingObjectForClassID(ClassIDs::TagManager)),
              ravlex::ClassOf<TavixEngine::Object>());
    EXPECT_EQ(CreateScriptingObjectForClassID(7), nullptr);
}

TEST_F(ScriptingObjectWrapperTest, ScriptClassesMapToTheNativeClassTheyStandFor)
{
    struct ClassIDCase
    {
        const char* name;
        ScriptingClassPtr klass;
        int32_t classID;
    };
    // The native class is decided by where the script class comes from, not by its name:
    // ScriptCamera is named like an engine class yet maps to MonoBehaviour. Script classes below
    // ScriptableObject map to MonoBehaviour too. The value -1 means that no native class fits, and
    // null input gives the same answer.
    const ClassIDCase cases[] = {
        {"ScriptableObject", ravlex::ClassOf<wrapper_test::ScriptableObject>(), ClassIDs::MonoBehaviour},
        {"script class of MonoBehaviour", ravlex::ClassOf<wrapper_test::Runner>(), ClassIDs::MonoBehaviour},
        {"script class of ScriptableObject", ravlex::ClassOf<wrapper_test::Settings>(), ClassIDs::MonoBehaviour},
        {"engine class", ravlex::ClassOf<wrapper_test::Collider>(), ClassIDs::Collider},
        {"engine class below a wrapped one", ravlex::ClassOf<wrapper_test::RenderTexture>(), ClassIDs::RenderTexture},
        {"Object", ravlex::ClassOf<TavixEngine::Object>(), ClassIDs::Object},
        {"script class named like an engine class", ravlex::ClassOf<wrapper_test::ScriptCamera>(),
         ClassIDs::MonoBehaviour},
        {"outside the engine's objects", ravlex::ClassOf<wrapper_test::Plain>(), -1},
        {"null", nullptr, -1},
    };
    for (const ClassIDCase& c : cases)
        EXPECT_EQ(ScriptingClassToClassID(c.klass), c.classID) << c.name;
}

TEST_F(ScriptingObjectWrapperTest, TrackedRecordKeepsOneWrapperWhileItLives)
{
    // The handle has to stay the first member. The call receives only the handle's address and the
    // wrapper stores that as its record pointer, so it equals &record just because the handle sits
    // at offset 0.
    struct AnimationStateRecord
    {
        ScriptingGCHandle handle = 0;
        float weight = 1.0f;
    } record;
    ScriptingClassPtr klass = ravlex::ClassOf<wrapper_test::AnimationState>();
    // A zero handle means that no wrapper exists yet. This call makes one and writes its handle
    // into the record; the second call below finds the same wrapper through that handle.
    ScriptingObjectPtr wrapper = GetOrCreateTrackedScriptingObject(&record.handle, klass);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_NE(record.handle, 0u);
    EXPECT_EQ(static_cast<wrapper_test::AnimationState*>(wrapper)->m_Ptr, &record);
    EXPECT_EQ(GetOrCreateTrackedScriptingObject(&record.handle, klass), wrapper);
    EXPECT_EQ(GetOrCreateTrackedScriptingObject(nullptr, klass), nullptr);
    // The record is a local that does not release its handle, so the test must do it.
    ScriptingGCHandleFree(record.handle);
}

TEST_F(ScriptingObjectWrapperTest, DestroyWithoutDelayDisablesBehavioursOfTheObjectAndItsChildren)
{
    ::GameObject* root = MakeGameObject("Root");
    ::GameObject* child = MakeGameObject("Child", root->FindTransform());
    ::GameObject* grandchild = MakeGameObject("Grandchild", child->FindTransform());
    // The same script sits on three levels, so the checks can show how deep the disabling reaches.
    MonoBehaviour* rootScript = AddScript(root, ravlex::ClassOf<wrapper_test::Runner>());
    MonoBehaviour* childScript = AddScript(child, ravlex::ClassOf<wrapper_test::Runner>());
    MonoBehaviour* grandchildScript = AddScript(grandchild, ravlex::ClassOf<wrapper_test::Runner>());

    ScriptingDestroyObject(root->GetInstanceID(), 0.0f);
    EXPECT_FALSE(rootScript->GetEnabled());
    EXPECT_FALSE(childScript->GetEnabled());
    // Disabling goes one level down: the root and its direct child are switched off, while the
    // grandchild stays enabled until the queued destruction runs.
    EXPECT_TRUE(grandchildScript->GetEnabled());
    EXPECT_NE(FindLoadedObject(root->GetInstanceID()), nullptr); // queued, not yet destroyed

    ::GameObject* later = MakeGameObject("Later");
    MonoBehaviour* laterScript = AddScript(later, ravlex::ClassOf<wrapper_test::Runner>());
    // The ID passed here is the component's own, not its game object's; a request may name either.
    ScriptingDestroyObject(laterScript->GetInstanceID(), 2.0f);
    EXPECT_TRUE(laterScript->GetEnabled()); // a delayed destroy disables nothing yet
    ScriptingDestroyObject(0, 0.0f);        // nothing to destroy
}

TEST_F(ScriptingObjectWrapperTest, DeleteObjectLockedCutsTheWrapperAtOnce)
{
    Object* texture = Make(ClassIDs::Texture2D);
    ScriptingObjectPtr wrapper = GetOrCreateScriptingObject(texture);
    const InstanceID instanceID = texture->GetInstanceID();
    DeleteObjectLocked(texture);
    // No queue is involved here: when the call returns, the object can't be found by ID and its
    // wrapper is already cut off, unlike the destroy request in the test above, which leaves the
    // object loaded.
    EXPECT_EQ(FindLoadedObject(instanceID), nullptr);
    EXPECT_EQ(WrapperNativePointerField(wrapper), nullptr);
    // Null must be accepted and do nothing.
    DeleteObjectLocked(nullptr);
}

} // namespace
