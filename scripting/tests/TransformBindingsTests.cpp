// Tests of TavixEngine.Transform through its script-side methods and the engine's bindings file: the hierarchy by
// path and index, turning and moving in both spaces, and reparenting with its refusals.
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Transform.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "object/AddComponent.h"
#include "object/DestroyObject.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace transform_test {

// Runs the test's action while its game object is being deactivated, inside its fathers' activation steps.
struct ActivationHook : TavixEngine::MonoBehaviour {
    // A plain function pointer, static so that a test can set the action without holding the
    // component. Null means that OnDisable does nothing.
    static void (*s_OnDisable)();
    void OnDisable()
    {
        if (s_OnDisable != nullptr)
            s_OnDisable();
    }
};
void (*ActivationHook::s_OnDisable)() = nullptr;

} // namespace transform_test

RAVLEX_DECLARE_CLASS(transform_test::ActivationHook)
RAVLEX_DEFINE_CLASS(transform_test::ActivationHook, "Assembly-CSharp.dll", "TransformTest", "ActivationHook")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}

namespace {

using TavixEngine::Quaternion;
using TavixEngine::Transform;
using TavixEngine::Vector3;

// In this file's unnamed namespace plain Transform is the script class and ::Transform the
// engine's. Wrap goes from engine to script and ScriptingObjectToTransform goes back.
class TransformBindingsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
    }

    void TearDown() override
    {
        // Cleared before the base teardown, because an action left behind by a failed test would
        // still point at that test's transforms.
        transform_test::ActivationHook::s_OnDisable = nullptr;
        ScriptSceneTest::TearDown();
    }

    // The script transform of a new game object.
    Transform* MakeTransform(const char* name, Transform* parent = nullptr, bool active = true)
    {
        ::Transform* nativeParent = parent != nullptr ? ScriptingObjectToTransform(parent) : nullptr;
        // The engine object comes first and its transform is wrapped afterwards. The parent is
        // therefore turned back into an engine transform above, with null standing for a root
        // object.
        return Wrap(MakeGameObject(name, nativeParent, active)->FindTransform());
    }

    // Returns the existing script object if the engine transform has one. The tests rely on this
    // when they compare transforms by pointer, as in root->Find(...) against the result of
    // MakeTransform. The cast is unchecked, so the argument must be a transform.
    static Transform* Wrap(::Transform* transform)
    {
        return static_cast<Transform*>(GetOrCreateScriptingObject(transform));
    }
};

// Gives the raised class and message joined by a bar, or "nothing" if the call returns normally. A
// null reference without text reads "System.NullReferenceException|", so comparing the whole
// string also checks that the message is empty. Other C++ exceptions pass through.
std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return raised.Get()->GetClass()->FullName() + "|" + ScriptingStringToUTF8(raised.Get()->m_message);
    }
    return "nothing";
}

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

Vector3 V(float x, float y, float z)
{
    Vector3 v;
    v.Set(x, y, z);
    return v;
}

// The tolerance is absolute and applies to each component, which suits the small coordinates used
// here; much larger ones would exceed it through float rounding alone.
void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Two rotations that turn every vector alike (q and -q included).
void ExpectSameRotation(Quaternion actual, Quaternion expected, const char* what)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and q
    // against -q gives -1, hence the absolute value. A tolerance of 1e-5 lets through about half a
    // degree. Both arguments must have unit length.
    EXPECT_NEAR(std::abs(Quaternion::DotProduct(actual, expected)), 1.0f, 1e-5f) << what;
}

TEST_F(TransformBindingsTest, FindWalksNamePathsOverActiveAndInactiveChildren)
{
    Transform* root = MakeTransform("Root");
    Transform* a = MakeTransform("a", root);
    Transform* b = MakeTransform("b", root, false);
    Transform* deep = MakeTransform("deep", b);
    // Find("a") on the root must still give the direct child, since a path names one level per
    // part and does not search the whole subtree.
    MakeTransform("a", b); // a second "a", below b

    struct Case
    {
        const char* path;
        Transform* expected;
    };
    // "a/../b/deep" steps down to a, back up to the root, then to b and deep. ".." on the root has
    // nowhere to go and gives null, a leading slash starts at the top with the root's own name,
    // and "A" shows that case counts.
    const Case cases[] = {
        {"", root},          {"a", a},           {"b", b},           {"b/deep", deep}, {"a/../b", b},
        {"a/../b/deep", deep}, {"..", nullptr},  {"a/..", root},     {"nope", nullptr}, {"a/deep", nullptr},
        {"/Root/a", a},      {"A", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->Find(Text(c.path)), c.expected) << c.path;
    EXPECT_EQ(root->FindChildAlias(Text("b/deep")), deep);
    EXPECT_EQ(root->Find(nullptr), root); // a null text is the empty path
    EXPECT_EQ(deep->GetParent(), b);
    EXPECT_EQ(root->GetParent(), nullptr);
}

TEST_F(TransformBindingsTest, ChildrenByIndexAreBoundedAndTheEnumeratorRereadsTheCount)
{
    Transform* root = MakeTransform("Root");
    Transform* first = MakeTransform("first", root);
    Transform* second = MakeTransform("second", root);
    EXPECT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->get_childCount(), 2);
    EXPECT_EQ(root->GetChild(0), first);
    EXPECT_EQ(root->GetChild(1), second);
    // With two children, 2 is the first index past the end; -1 checks the lower bound.
    for (int32_t outside : {-1, 2, 1000})
        EXPECT_EQ(RaisedBy([&] { root->GetChild(outside); }), "TavixEngine.TavixException|Transform child out of bounds")
            << outside;

    // A child added during the walk is walked too; one removed shortens it.
    std::vector<ravlex::Object*> walked;
    TavixEngine::TransformChildEnumerator* children = root->EnumerateChildren();
    Transform* added = nullptr;
    // The null check adds the third child only once; adding one at each step would keep the walk
    // going for ever. A count taken at the start would stop after two.
    while (children->MoveNext())
    {
        walked.push_back(children->get_Current());
        if (added == nullptr)
            added = MakeTransform("added", root);
    }
    EXPECT_EQ(walked, (std::vector<ravlex::Object*>{first, second, added}));
    // After the last MoveNext the enumerator stands past the end, so reading it raises the same
    // error as GetChild and does not repeat the last child.
    EXPECT_EQ(RaisedBy([&] { children->get_Current(); }), "TavixEngine.TavixException|Transform child out of bounds");

    walked.clear();
    children = root->EnumerateChildren();
    while (children->MoveNext())
    {
        walked.push_back(children->get_Current());
        // The child taken away is the last of three, so the indexes of the other two do not shift
        // and the walk simply ends at the new count of 2.
        if (walked.size() == 1)
            added->SetParent(nullptr, true);
    }
    EXPECT_EQ(walked, (std::vector<ravlex::Object*>{first, second}));

    // The child is attached again before it is moved to index 0, in front of the two that stayed.
    added->SetParent(root, true);
    added->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), added);
}

TEST_F(TransformBindingsTest, LookAtTurnsTowardsThePointAndLeavesANullDirectionAlone)
{
    Transform* eye = MakeTransform("Eye");
    eye->SetPosition(V(1, 2, 3));
    // A start rotation other than identity, so that "left alone" can be told from "reset to
    // identity".
    const Quaternion start = Quaternion::EulerFromDegrees(10, 20, 30);
    eye->SetRotation(start);

    eye->LookAtPointUp(V(1, 2, 3)); // its own position: no direction
    ExpectSameRotation(eye->GetRotation(), start, "own position");

    // The target lies (0, 0, 10) from the eye; the forward axis must come out with length 1
    // whatever the distance.
    eye->LookAtPointUp(V(1, 2, 13));
    ExpectNear(eye->GetForwardAxis(), V(0, 0, 1), "ahead");

    // Straight up with up (0, 1, 0): no plane, so the shortest turn from the z axis.
    eye->LookAtPointUp(V(1, 12, 3));
    ExpectNear(eye->GetForwardAxis(), V(0, 1, 0), "straight up");

    // The direction (10, 0, 0) is at right angles to the given up vector, so the y axis can meet
    // up exactly, which the second check needs.
    eye->LookAtPoint(V(11, 2, 3), V(0, 0, 1));
    ExpectNear(eye->GetForwardAxis(), V(1, 0, 0), "to the side, up along z");
    ExpectNear(eye->TransformDirection(V(0, 1, 0)), V(0, 0, 1), "its y axis towards up");

    // A null or destroyed target changes nothing.
    const Quaternion before = eye->GetRotation();
    eye->LookAtTransform(nullptr, V(0, 1, 0));
    Transform* gone = MakeTransform("Gone");
    // Moved away from the eye's line of sight, so that a turn towards it would show.
    gone->SetPosition(V(-5, 0, 0));
    // Destroys the engine side only; the test goes on using the script object, which now has no
    // live transform behind it.
    DestroyObjectWithChecks(ScriptingObjectToTransform(gone)->GetGameObjectPtr(), false);
    eye->LookAtTransform(gone, V(0, 1, 0));
    ExpectSameRotation(eye->GetRotation(), before, "dead target");
}

TEST_F(TransformBindingsTest, MovingFollowsTheOwnAxesButWorldRotationTurnsAboutTheWorldAxes)
{
    Transform* mover = MakeTransform("Mover");
    mover->SetLocalScale(V(2, 2, 2)); // directions carry no scale
    // Own and world axes now differ: a step along own z is a step along world x.
    mover->SetRotation(Quaternion::EulerFromDegrees(0, 90, 0)); // its z axis along world x

    mover->MoveBy(0, V(0, 0, 1));
    ExpectNear(mover->GetPosition(), V(0, 0, 1), "world space");
    // The own z step adds (1, 0, 0) to (0, 0, 1), giving (1, 0, 1). If the scale of 2 counted, x
    // would be 2.
    mover->MoveBy(2, V(0, 0, 1));
    ExpectNear(mover->GetPosition(), V(1, 0, 1), "space 2: own axes");
    mover->MoveByLocal(V(0, 0, 1));
    ExpectNear(mover->GetPosition(), V(2, 0, 1), "self");
    mover->MoveBySpace(V(0, 1, 0), 0);
    ExpectNear(mover->GetPosition(), V(2, 1, 1), "by space");

    const Quaternion r = mover->GetRotation();
    const Quaternion turn = Quaternion::EulerFromDegrees(90, 0, 0);
    // The same space number 2 means the own axes for MoveBy but the world axes here. The expected
    // product has the turn on the left, so it is applied after r and about the world axes;
    // RotateByEulerLocal below expects it on the right.
    mover->RotateByEuler(2, V(90, 0, 0));
    ExpectSameRotation(mover->GetRotation(), Quaternion::Multiply(turn, r), "space 2: about the world axes");
    // Back to r, so that each form of the call starts from the same rotation.
    mover->SetRotation(r);
    mover->RotateByEulerSpace(V(90, 0, 0), 0);
    ExpectSameRotation(mover->GetRotation(), Quaternion::Multiply(turn, r), "world");
    mover->SetRotation(r);
    mover->RotateByEulerLocal(V(90, 0, 0));
    ExpectSameRotation(mover->GetRotation(), Quaternion::Multiply(r, turn), "self: about the own axes");

    // The local rotation comes back as stored (here as loaded, not normalised).
    ::Transform* native = ScriptingObjectToTransform(mover);
    // This quaternion has length 2; normalising it would give w = 1. Position and scale are handed
    // back as they are, so only the rotation changes.
    native->SetLocalValuesFromStorage(Quaternionf(0, 0, 0, 2), native->GetLocalPosition(), native->GetLocalScale());
    EXPECT_EQ(mover->GetLocalRotation().w, 2.0f);
}

TEST_F(TransformBindingsTest, ParentingKeepsLocalOrWorldValuesAndRefusesCycles)
{
    Transform* parent = MakeTransform("Parent");
    parent->SetPosition(V(5, 0, 0));
    Transform* child = MakeTransform("Child");
    child->SetPosition(V(1, 0, 0));

    // The local x of 1 stays and the parent's 5 is added, so the world x becomes 6.
    child->SetParent(parent, false); // keeps the local values
    ExpectNear(child->GetLocalPosition(), V(1, 0, 0), "local kept");
    ExpectNear(child->GetPosition(), V(6, 0, 0), "world moved");

    child->AssignParent(nullptr); // keeps the world values
    EXPECT_EQ(child->GetParent(), nullptr);
    ExpectNear(child->GetPosition(), V(6, 0, 0), "world kept");
    // The world x stays 6, so the local x becomes 6 - 5 = 1.
    child->AssignParent(parent);
    EXPECT_EQ(child->GetParent(), parent);
    ExpectNear(child->GetLocalPosition(), V(1, 0, 0), "local from world");
    child->SetParentKeepWorld(nullptr);
    ExpectNear(child->GetPosition(), V(6, 0, 0), "world kept again");
    // Attached again, because the cycle checks need the chain parent, child, grandchild.
    child->SetParent(parent, true);

    // A parent inside the transform's own subtree changes nothing, without a message.
    Transform* grandchild = MakeTransform("Grandchild", child);
    LogCapture capture;
    // Putting the parent under its own grandchild would close a loop; the next call tries the
    // shortest loop, a transform as its own parent.
    parent->SetParent(grandchild, true);
    parent->AssignParent(parent);
    EXPECT_EQ(parent->GetParent(), nullptr);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(capture.All(), "");

    // Matrices and point conversions agree with the pose.
    ExpectNear(child->TransformPoint(V(0, 1, 0)), V(6, 1, 0), "to world");
    ExpectNear(child->InverseTransformPoint(V(6, 1, 0)), V(0, 1, 0), "to local");
    // The child stands at world x 6 without rotation or scale, so the matrix moves by 6 along x
    // and its inverse by -6.
    EXPECT_FLOAT_EQ(child->GetLocalToWorldMatrix().e03, 6.0f);
    EXPECT_FLOAT_EQ(child->GetWorldToLocalMatrix().e03, -6.0f);
}

TEST_F(TransformBindingsTest, AssigningTheParentOfALayoutTransformWarnsFirst)
{
    Transform* parent = MakeTransform("Parent");
    Transform* plain = MakeTransform("Plain");
    LogCapture capture;
    // The control case: an ordinary transform takes the same assignment without a warning.
    plain->AssignParent(parent);
    EXPECT_EQ(capture.All(), "");
    EXPECT_EQ(plain->GetParent(), parent);

    // The warning comes from the script side before the engine call, which refuses a script object that wraps
    // no engine transform.
    auto* layout = ravlex::New<TavixEngine::RectTransform>();
    EXPECT_EQ(RaisedBy([&] { layout->AssignParent(parent); }), "System.NullReferenceException|");
    EXPECT_EQ(capture.Count("The parent of a RectTransform is being set through the parent property"), 1)
        << capture.All();
    // The count stays at 1 after this call: only the parent property warns, SetParent does not.
    EXPECT_EQ(RaisedBy([&] { layout->SetParent(parent, false); }), "System.NullReferenceException|");
    EXPECT_EQ(capture.Count("The parent of a RectTransform"), 1);
}

TEST_F(TransformBindingsTest, ReparentingWhileTheParentIsDeactivatedIsLoggedAndRefused)
{
    Transform* parent = MakeTransform("Parent");
    Transform* child = MakeTransform("Child", parent);
    Transform* elsewhere = MakeTransform("Elsewhere");
    std::string error;
    // An assertion, because without this component the action never runs and the checks below
    // would say nothing about reparenting.
    ASSERT_NE(::AddComponent(*ScriptingObjectToTransform(child)->GetGameObjectPtr(), ClassIDs::MonoBehaviour,
                             ravlex::ClassOf<transform_test::ActivationHook>(), &error),
              nullptr)
        << error;
    // The action is a plain function pointer, so its lambda cannot capture locals; static ones
    // need no capture. They are assigned separately because a static initialiser runs only once
    // per process, and a repeated run would keep stale transforms.
    static Transform* s_Child;
    static Transform* s_Elsewhere;
    s_Child = child;
    s_Elsewhere = elsewhere;
    transform_test::ActivationHook::s_OnDisable = [] { s_Child->SetParent(s_Elsewhere, true); };

    LogCapture capture;
    // The parent is switched off, not the child: the child's attempt to leave must fall inside its
    // parent's deactivation.
    ScriptingObjectToTransform(parent)->GetGameObjectPtr()->SetSelfActive(false);
    EXPECT_EQ(capture.Count("Cannot change GameObject hierarchy while activating or deactivating the parent."), 1)
        << capture.All();
    EXPECT_EQ(child->GetParent(), parent);

    // Once the deactivation is over, the same call goes through.
    transform_test::ActivationHook::s_OnDisable = nullptr;
    s_Child->SetParent(s_Elsewhere, true);
    EXPECT_EQ(child->GetParent(), elsewhere);
}

TEST_F(TransformBindingsTest, EveryCallOnADestroyedTransformRaisesNullReference)
{
    Transform* gone = MakeTransform("Gone");
    Transform* other = MakeTransform("Other");
    DestroyObjectWithChecks(ScriptingObjectToTransform(gone)->GetGameObjectPtr(), false);
    // GetChild gets the bad index -1 on purpose: the dead transform must be noticed before the
    // bounds check, or the out-of-bounds error would come instead. Likewise an empty path gives
    // the transform itself when it is alive, but must raise here.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"GetPosition", [&] { gone->GetPosition(); }},
        {"SetLocalScale", [&] { gone->SetLocalScale(V(1, 1, 1)); }},
        {"GetRotation", [&] { gone->GetRotation(); }},
        {"SetParent", [&] { gone->SetParent(other, false); }},
        {"GetParent", [&] { gone->GetParent(); }},
        {"LookAtPointUp", [&] { gone->LookAtPointUp(V(0, 1, 0)); }},
        {"TransformPoint", [&] { gone->TransformPoint(V(0, 1, 0)); }},
        {"GetChild", [&] { gone->GetChild(-1); }},
        {"Find", [&] { gone->Find(Text("")); }},
        {"GetChildCount", [&] { gone->GetChildCount(); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(RaisedBy(call), "System.NullReferenceException|") << name;
}

} // namespace
