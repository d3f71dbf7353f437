// Tests of the override controller over a hand-built base controller: its stored form, the effective and
// dependency clip lists, the animation set built, dropped on clip changes and rebuilt, a missing base controller,
// and the dependants links made after loading.
#include "animation/controller/AnimatorOverrideController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/bindings/AnimationSetBindings.h"
#include "animation/kinemar/AnimationSet.h"
#include "animation/kinemar/ControllerConstant.h"
#include "animation/tests/AnimationClipTestSupport.h"
#include "object/BuiltinMessages.h"
#include "object/ObjectTypeTree.h"
#include "serialize/TransferFlags.h"
#include "serialize/TypeTree.h"

namespace
{
// A base controller with a fixed constant (no layers, no parameters), clip list and one known name.
class HandBaseController : public RuntimeAnimatorController
{
public:
    // The class registry's factory creates this type from a memory label and a creation mode, so
    // the constructor must take exactly these two and hand them on to the base class.
    HandBaseController(MemoryLabel label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode)
    {
        // The constant reaches its value table through an offset pointer, which holds a distance
        // and not an address. Both are members of this object, so the distance stays right for the
        // object's whole life.
        constant.m_Values.Set(&parameters);
    }
    // This must return the same ID under which SetUp registers the class, since CreateFromClassID
    // finds the factory by that ID.
    int32_t GetClassID() const override { return ClassIDs::AnimatorController; }
    const kinemar::animation::ControllerConstant* GetControllerConstant() const override
    {
        // Clearing hasConstant gives a controller that is loaded and resolves, yet has nothing to
        // build from. That is a different case from a deleted base, and the missing-base test
        // covers both.
        return hasConstant ? &constant : nullptr;
    }
    // The base offers no set of its own, so any set an override controller returns in these tests
    // was built by that controller from the constant and the effective clips.
    AnimationSetBindings* GetAnimationSetBindings() override { return nullptr; }
    AnimationClipList GetAnimationClips() const override { return clips; }
    // An unknown ID yields an empty string and not null, so callers may compare the result without
    // a null check.
    const char* StringFromID(uint32_t id) const override { return id == 77 ? "Speed" : ""; }

    // Tests fill this list directly. Its order and its duplicates matter, because the effective
    // list of an override controller follows it entry by entry.
    AnimationClipList clips;
    bool hasConstant = true;
    kinemar::ValueArrayConstant parameters;
    kinemar::animation::ControllerConstant constant;
};

// The message handler is a plain function without a context argument, so it leaves its results in
// this global. SetUp clears it, otherwise notices from one test would be counted in the next.
std::vector<std::string> gModifyNotices;

// Records the receiver's name for each message handled. The vector therefore shows who was told,
// how often and in which order, and a repeated notice appears as a second entry.
void RecordControllerModified(Object* receiver, int32_t, MessageData&)
{
    gModifyNotices.push_back(receiver->GetName());
}

// Tests create controllers through the helpers below, which go through the object system so that
// references by instance ID resolve. Clips come from the base fixture, and base controllers are
// listed in bases for the tear-down.
class AnimatorOverrideControllerTest : public AnimationClipTest
{
protected:
    void SetUp() override
    {
        AnimationClipTest::SetUp();
        // The base set-up has to run first, as it prepares the environment this registration adds
        // to. Without the registration, CreateFromClassID would have no way to make the hand-built
        // controller.
        ClassRegistry::AddClassFromTable(ClassIDs::AnimatorController, sizeof(HandBaseController),
                                         &ProduceObject<HandBaseController>);
        gModifyNotices.clear();
    }
    void TearDown() override
    {
        // The class registered after start-up is outside the class tree the base tear-down walks.
        for (InstanceID id : bases)
            if (Object* base = FindLoadedObject(id))
                DeleteObjectNow(base);
        // The base tear-down comes last, after the hand-built controllers are gone. A controller
        // that a test has already deleted is no longer found by its ID and is skipped, so it is
        // not deleted twice.
        AnimationClipTest::TearDown();
    }

    // Creates a loaded base controller with the given clips and notes it for the tear-down. The
    // object system owns the object, so tests that want it gone early call DeleteObjectNow and not
    // delete.
    HandBaseController* NewBase(const AnimationClipList& clips)
    {
        auto* base = static_cast<HandBaseController*>(
            Object::CreateFromClassID(ClassIDs::AnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
        base->SetName("Base");
        base->clips = clips;
        // The ID is kept and not the pointer, because a test may delete the base before the
        // tear-down and a stored pointer would then dangle.
        bases.push_back(base->GetInstanceID());
        return base;
    }
    // Passing a null base gives a controller without one. The pairs are written straight into the
    // controller's vector and no load step runs, so a test that needs the link to the base's
    // dependants calls OnAfterLoad itself.
    static AnimatorOverrideController* NewOverride(RuntimeAnimatorController* base,
                                                   const std::vector<AnimationClipOverride>& pairs)
    {
        auto* controller = static_cast<AnimatorOverrideController*>(Object::CreateFromClassID(
            ClassIDs::AnimatorOverrideController, 0, kMemBaseObject, kCreateObjectDefault));
        controller->SetName("Override");
        controller->SetController(base);
        controller->GetClips() = pairs;
        return controller;
    }
    // Comparing instance IDs works for entries that cannot be dereferenced: a null entry gives 0,
    // and a deleted clip still gives the ID it had.
    static std::vector<InstanceID> IDs(const AnimationClipList& clips)
    {
        std::vector<InstanceID> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
    // Whether the controller's clip-dependency list is linked into this clip's dependants.
    static bool DependsOn(const RuntimeAnimatorController& controller, const AnimationClip& clip)
    {
        const NotifyList& dependants = clip.GetDependants();
        // Each dependants entry names its counterpart on the other side of the link. Comparing
        // that with the address of this controller's own dependency list tells its link apart from
        // those of other controllers on the same clip.
        for (uint64_t i = 0; i < dependants.Size(); ++i)
            if (dependants[i].counterpart == &controller.GetClipDependencies())
                return true;
        return false;
    }

    std::vector<InstanceID> bases;
};

// A null replacement makes an override that is present but empty, which differs from having no
// pair at all: the clip still plays as the original, but its dependency entry becomes empty.
AnimationClipOverride Pair(const AnimationClip* original, const AnimationClip* replacement)
{
    AnimationClipOverride pair;
    pair.m_OriginalClip = original;
    pair.m_OverrideClip = replacement;
    return pair;
}
} // namespace

TEST_F(AnimatorOverrideControllerTest, StoredFormIsTheNameTheControllerAndThePairs)
{
    AnimatorOverrideController* controller = NewOverride(nullptr, {});
    controller->SetName("Hero");
    // The references are bare IDs that belong to no loaded object. Storing and reading must carry
    // them through unchanged, without needing the targets to resolve.
    controller->SetController(PPtr<RuntimeAnimatorController>(6));
    AnimationClipOverride first;
    first.m_OriginalClip = PPtr<AnimationClip>(8);
    first.m_OverrideClip = PPtr<AnimationClip>(10);
    AnimationClipOverride second;
    second.m_OriginalClip = PPtr<AnimationClip>(12);
    controller->GetClips() = {first, second};

    StoredBytes b;
    // The expected bytes are the name, the controller reference, the pair count 2 and then
    // original and override for each pair. The second pair never received an override, so its last
    // reference is stored as 0.
    b.Str("Hero").Ref(6).U32(2).Ref(8).Ref(10).Ref(12).Ref(0);
    EXPECT_EQ(WriteObjectBytes(*controller), b.bytes);

    AnimatorOverrideController* read = NewOverride(nullptr, {});
    // The return value is the number of bytes consumed. Matching the full size shows that the
    // reader took every field and stopped exactly at the end.
    EXPECT_EQ(ReadObjectBytes(b.bytes, *read, 16), b.bytes.size());
    EXPECT_STREQ(read->GetName(), "Hero");
    EXPECT_EQ(read->GetController().GetInstanceID(), 6);
    ASSERT_EQ(read->GetClips().size(), 2u);
    EXPECT_EQ(read->GetClips()[0].m_OriginalClip.GetInstanceID(), 8);
    EXPECT_EQ(read->GetClips()[0].m_OverrideClip.GetInstanceID(), 10);
    EXPECT_EQ(read->GetClips()[1].m_OriginalClip.GetInstanceID(), 12);
    EXPECT_EQ(read->GetClips()[1].m_OverrideClip.GetInstanceID(), 0);
}

TEST_F(AnimatorOverrideControllerTest, TypeTreeNamesTheControllerAndAnAlignedArrayOfOverridePairs)
{
    AnimatorOverrideController* controller = NewOverride(nullptr, {});
    TypeTree tree;
    GenerateTypeTree(*controller, tree, 0);
    EXPECT_STREQ(tree.m_Type.c_str(), "AnimatorOverrideController");
    ASSERT_EQ(tree.m_Children.size(), 3u);
    auto child = tree.m_Children.begin();
    EXPECT_STREQ(child->m_Name.c_str(), "m_Name");
    ++child;
    EXPECT_STREQ(child->m_Name.c_str(), "m_Controller");
    EXPECT_STREQ(child->m_Type.c_str(), "PPtr<RuntimeAnimatorController>");
    ++child;
    const TypeTree& clips = *child;
    EXPECT_STREQ(clips.m_Name.c_str(), "m_Clips");
    EXPECT_STREQ(clips.m_Type.c_str(), "vector");
    // Only the alignment bit is tested, so other flags on the node do not affect the result.
    EXPECT_EQ(clips.m_MetaFlag & kMetaAlignAfter, kMetaAlignAfter);
    ASSERT_EQ(clips.m_Children.size(), 1u);
    const TypeTree& array = clips.m_Children.front();
    EXPECT_STREQ(array.m_Name.c_str(), "Array");
    EXPECT_NE(array.m_IsArray, 0);
    // An array node has two children, the element count and then the element description, which is
    // why the element is taken from the back.
    ASSERT_EQ(array.m_Children.size(), 2u);
    const TypeTree& data = array.m_Children.back();
    EXPECT_STREQ(data.m_Name.c_str(), "data");
    EXPECT_STREQ(data.m_Type.c_str(), "AnimationClipOverride");
    ASSERT_EQ(data.m_Children.size(), 2u);
    EXPECT_STREQ(data.m_Children.front().m_Name.c_str(), "m_OriginalClip");
    EXPECT_STREQ(data.m_Children.front().m_Type.c_str(), "PPtr<AnimationClip>");
    EXPECT_STREQ(data.m_Children.back().m_Name.c_str(), "m_OverrideClip");
    EXPECT_STREQ(data.m_Children.back().m_Type.c_str(), "PPtr<AnimationClip>");
}

TEST_F(AnimatorOverrideControllerTest, EffectiveListKeepsTheBaseOrderAndTakesTheFirstResolvingOverride)
{
    AnimationClip* idle = NewClip("Idle");
    AnimationClip* walk = NewClip("Walk");
    AnimationClip* run = NewClip("Run");
    AnimationClip* sprint = NewClip("Sprint");
    AnimationClip* limp = NewClip("Limp");
    // Walk appears twice in the base list; both places take its override.
    HandBaseController* base = NewBase({walk, idle, run, walk});
    // Walk has two pairs and the first one decides, giving Limp. Run's pair is empty, so Run
    // itself plays. Sprint is not in the base list, so its pair adds nothing. Walk, Idle, Run,
    // Walk thus becomes Limp, Idle, Run, Limp.
    AnimatorOverrideController* controller = NewOverride(
        base, {Pair(walk, limp), Pair(walk, sprint), Pair(run, nullptr), Pair(sprint, idle)});

    EXPECT_EQ(IDs(controller->GetAnimationClips()),
              IDs({limp, idle, run, limp}));
    // The empty override of Run stays in the dependency list as an empty entry.
    EXPECT_EQ(IDs(controller->GetDependencyClips()), IDs({limp, idle, nullptr, limp}));
    // The addresses are compared, so the controller must hand out the base's constant itself and
    // not a copy of it.
    EXPECT_EQ(controller->GetControllerConstant(), &base->constant);
    EXPECT_STREQ(controller->StringFromID(77), "Speed");

    // An override clip that no longer resolves falls back to the original.
    const InstanceID limpID = limp->GetInstanceID();
    // The second Walk pair still names the loaded Sprint, yet Walk is expected below. The first
    // pair whose original matches settles the clip, even when its override is gone, and later
    // pairs are not tried.
    DeleteObjectNow(limp);
    EXPECT_EQ(IDs(controller->GetAnimationClips()), IDs({walk, idle, run, walk}));
    // The dependency list keeps the deleted clip's ID where the effective list has already fallen
    // back. The two lists therefore differ for unresolved overrides, and neither can stand in for
    // the other.
    EXPECT_EQ(IDs(controller->GetDependencyClips())[0], limpID);
}

TEST_F(AnimatorOverrideControllerTest, BuiltSetIndexesTheEffectiveClipsAndRegistersOnlyResolvingDependencies)
{
    AnimationClip* idle = NewClip("Idle");
    AnimationClip* walk = NewClip("Walk");
    AnimationClip* limp = NewClip("Limp");
    HandBaseController* base = NewBase({idle, walk});
    AnimatorOverrideController* controller = NewOverride(base, {Pair(idle, nullptr), Pair(walk, limp)});

    AnimationSetBindings* set = controller->GetAnimationSetBindings();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->animationSet, nullptr);
    // The set counts the effective clips, Idle and Limp. An empty override still contributes its
    // original here, although it contributes no dependency.
    EXPECT_EQ(set->animationSet->m_ClipCount, 2u);
    EXPECT_EQ(controller->GetAnimationSetBindings(), set);  // kept until a change
    // The empty override plays Idle but does not make Idle a dependency; Limp replaces Walk.
    EXPECT_FALSE(DependsOn(*controller, *idle));
    EXPECT_FALSE(DependsOn(*controller, *walk));
    EXPECT_TRUE(DependsOn(*controller, *limp));
    // The dependency list has two entries, one empty and one for Limp. Only the entry that
    // resolves gets a link, so the size is 1.
    EXPECT_EQ(controller->GetClipDependencies().Size(), 1u);
}

TEST_F(AnimatorOverrideControllerTest, ReloadedOrDestroyedOverrideClipDropsTheSetAndTheNextRequestUsesTheNewClip)
{
    AnimationClip* idle = NewClip("Idle");
    AnimationClip* limp = NewClip("Limp");
    HandBaseController* base = NewBase({idle});
    AnimatorOverrideController* controller = NewOverride(base, {Pair(idle, limp)});
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);

    // Calling the load step on a clip that is already loaded stands for a reload. The clip tells
    // its dependants, and the controller learns of it through the link made when the set was
    // built.
    limp->OnAfterLoad(0);  // reloaded
    EXPECT_FALSE(controller->HasAnimationSet());
    // Asking again builds a new set and links the clips again. Without the new link, the later
    // deletion of Limp would not reach the controller.
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(DependsOn(*controller, *limp));

    AnimationClip* hop = NewClip("Hop");
    // The pair is changed before Limp is deleted, while the current set is still the one built
    // from Limp. The deletion must then drop that set through the old link, and the next build
    // reads the changed pair.
    controller->GetClips()[0].m_OverrideClip = hop;
    DeleteObjectNow(limp);
    EXPECT_FALSE(controller->HasAnimationSet());
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(DependsOn(*controller, *hop));
    EXPECT_FALSE(DependsOn(*controller, *idle));
    EXPECT_EQ(IDs(controller->GetAnimationClips()), IDs({hop}));
}

TEST_F(AnimatorOverrideControllerTest, MissingBaseControllerAnswersNothingAndABuildEmptiesThePairs)
{
    AnimationClip* idle = NewClip("Idle");
    AnimationClip* limp = NewClip("Limp");
    HandBaseController* base = NewBase({idle});
    // The base still resolves here and only its constant is absent, which is enough to make a
    // build fail.
    base->hasConstant = false;
    AnimatorOverrideController* withoutConstant = NewOverride(base, {Pair(idle, limp)});
    EXPECT_EQ(withoutConstant->GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(withoutConstant->GetClips().empty());
    EXPECT_FALSE(DependsOn(*withoutConstant, *limp));

    AnimatorOverrideController* orphan = NewOverride(base, {Pair(idle, limp)});
    // Deleting the base leaves the orphan holding a reference that no longer resolves. Each query
    // below has to cope with that and answer null, an empty list or an empty string.
    DeleteObjectNow(base);
    EXPECT_EQ(orphan->GetControllerConstant(), nullptr);
    EXPECT_TRUE(orphan->GetAnimationClips().empty());
    EXPECT_TRUE(orphan->GetDependencyClips().empty());
    EXPECT_STREQ(orphan->StringFromID(77), "");
    ASSERT_EQ(orphan->GetClips().size(), 1u);  // only a build attempt empties them
    EXPECT_EQ(orphan->GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(orphan->GetClips().empty());
    // A capacity of 0 means the pairs' storage was released as well. Merely clearing the vector
    // would leave the size at 0 but keep the memory.
    EXPECT_EQ(orphan->GetClips().capacity(), 0u);
}

TEST_F(AnimatorOverrideControllerTest, AfterLoadingItJoinsTheBaseDependantsAndTellsItsOwn)
{
    // Overrides of overrides: the outer one is the inner one's dependant, as an animator would be.
    CreateMessageHandlerTable();
    // Handlers are registered between creating the table and building it. The recording handler
    // serves the hand-built class, and InitializeClass adds the override controller's own, on
    // which the dropped set at the end depends.
    RegisterMessageHandler(ClassIDs::AnimatorController, kOnDidModifyAnimatorControllerMessage,
                           &RecordControllerModified, 0);
    AnimatorOverrideController::InitializeClass();
    BuildMessageHandlerTable();

    AnimationClip* idle = NewClip("Idle");
    HandBaseController* base = NewBase({idle});
    AnimatorOverrideController* inner = NewOverride(base, {});
    AnimatorOverrideController* outer = NewOverride(inner, {});
    // A base controller standing in for an animator that uses the outer one.
    HandBaseController* user = NewBase({});
    user->SetName("User");
    // The node lives on the test's stack while it is linked into the outer controller's list. It
    // has to be unlinked before it goes out of scope, which the deletion of the outer controller
    // takes care of.
    NotifyNode userNode;
    userNode.owner = user;
    NotifyList::AddNode(outer->GetDependants(), userNode);

    outer->OnAfterLoad(0);
    EXPECT_TRUE(outer->IsLinkedToController());
    EXPECT_EQ(inner->GetDependants().Size(), 1u);
    // Exactly one notice is expected: loading the outer controller tells its dependants once. The
    // user is the only hand-built controller linked there, so its name is the only one recorded.
    EXPECT_EQ(gModifyNotices, std::vector<std::string>{"User"});

    // Loading again links once, not twice.
    outer->OnAfterLoad(0);
    EXPECT_EQ(inner->GetDependants().Size(), 1u);

    // The inner one's change reaches the outer one, which drops its set.
    ASSERT_NE(outer->GetAnimationSetBindings(), nullptr);
    // The message is sent to the inner controller's dependants and not to the outer one directly,
    // so the set can only drop if the link made by OnAfterLoad works.
    inner->NotifyDependants(kOnDidModifyAnimatorControllerMessage);
    EXPECT_FALSE(outer->HasAnimationSet());

    // Destroying the outer one unlinks it from the inner one's dependants.
    DeleteObjectNow(outer);
    EXPECT_EQ(inner->GetDependants().Size(), 0u);
    // Destroying the owner of a list must also reset the nodes still linked in it. A node left
    // pointing at the dead list would touch freed memory when it is later unlinked.
    EXPECT_EQ(userNode.list, nullptr);
}
