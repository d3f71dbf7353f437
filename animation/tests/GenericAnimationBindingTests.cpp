// Tests of the generic curve bindings: field tables walked from type trees, the bind rules for native fields,
// script fields, active states and custom bindings, and the value accessors with their change reports.
#include "animation/bindings/GenericAnimationBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "animation/bindings/AnimatedFieldTable.h"
#include "animation/legacy/Animation.h"
#include "animation/tests/AnimationEventTestClasses.h"
#include "animation/tests/AnimationSceneFixture.h"
#include "core/Crc32.h"
#include "object/AnimationBinding.h"
#include "object/GameObject.h"
#include "object/GlobalCallbacks.h"
#include "object/Transform.h"
#include "render/BlendshapePropertyBinding.h"
#include "render/Mesh.h"
#include "render/RendererAnimationBinding.h"
#include "render/SkinnedMeshRenderer.h"
#include "render/SpriteRenderer.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/TextAsset.h"
#include "serialize/TypeTree.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

namespace
{
using animation_event_test::BindingFields;
using animation_event_test::DerivedBindingFields;

// Tests compare these with the return value of a bind, while the kBoundProperty constants are
// compared with the kind stored in the BoundProperty. Keep the two apart when adding a case: a
// script material returns its class ID but stores kBoundPropertyObjectReference.
constexpr int32_t kFloatValue = kAnimationFloatValue;
constexpr int32_t kBoolValue = kAnimationBoolValue;

// Builds the curve record a test binds. The defaults describe a float curve on a native field: no
// custom type, no object reference and no script. A script field needs its MonoScript passed as
// the last argument, and a reference curve needs isPPtrCurve set to 1 as well as a call to
// BindReference.
GenericBinding Binding(uint32_t path, int32_t classID, uint32_t attribute, uint8_t customType = 0,
                       uint8_t isPPtrCurve = 0, Object* script = nullptr)
{
    GenericBinding binding;
    binding.path = path;
    // The class ID is narrowed to 16 bits, so an ID of 300 still arrives as 300 and can test the
    // range check of the bind. An ID above 65535 would wrap round to a different class.
    binding.classID = static_cast<uint16_t>(classID);
    binding.attribute = attribute;
    binding.customType = customType;
    binding.isPPtrCurve = isPPtrCurve;
    binding.script = PPtr<Object>(script);
    return binding;
}

// Paths and attributes use the same hash over the whole text. A nested field is therefore one hash
// of "m_LocalPosition.y", not a combination of the hashes of its parts, and "Arm/Hand" is likewise
// hashed as one string.
uint32_t Hash(const char* text)
{
    return ComputeCrc32(text);
}

// A record no bind writes: every field differs from what a bind would leave.
BoundProperty Untouched()
{
    BoundProperty bound;
    bound.value = 0x5A5A;
    bound.kind = 77;
    // This address is only ever compared, never followed. It is non-null so that a bind that
    // clears the target can be told from one that leaves it alone.
    bound.target = reinterpret_cast<Object*>(uintptr_t{0x40});
    return bound;
}

// The values must match those set by Untouched, so change both together. customBinding is expected
// to be null because Untouched leaves it at its default.
void ExpectUntouched(const BoundProperty& bound)
{
    EXPECT_EQ(bound.value, uintptr_t{0x5A5A});
    EXPECT_EQ(bound.kind, 77);
    EXPECT_EQ(bound.customBinding, nullptr);
    EXPECT_EQ(bound.target, reinterpret_cast<Object*>(uintptr_t{0x40}));
}

// Gives each test a three-level chain, Hero with child Arm with child Hand, and the renderer and
// blend shape bindings next to those the base fixture provides. The objects start without the
// components under test, so each test adds what its curves need.
class GenericBindingTest : public AnimationSceneTest
{
protected:
    void SetUp() override
    {
        AnimationSceneTest::SetUp();
        // A failed assertion returns from SetUp here, before the bindings are created against a
        // cache that was never initialized.
        ASSERT_TRUE(IsAnimationBindingCacheInitialized());
        CreateRendererAnimationBindings();
        CreateBlendshapePropertyBinding();
        hero = MakeGameObject("Hero");
        arm = MakeGameObject("Arm", hero->FindTransform());
        hand = MakeGameObject("Hand", arm->FindTransform());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the bindings go while the base fixture is still up, and
        // the base tears down last.
        DestroyBlendshapePropertyBinding();
        DestroyRendererAnimationBindings();
        AnimationSceneTest::TearDown();
    }
    std::vector<int32_t> HandOverExtraClasses() override
    {
        // Starts from the base fixture's list and appends to it. Returning a fresh list would drop
        // the classes the base tests rely on.
        std::vector<int32_t> classes = AnimationSceneTest::HandOverExtraClasses();
        HandOverAssetClasses(classes);
        // The sprite renderer class registers its own curve binding.
        SetCoreClassCallbacks(ClassIDs::SpriteRenderer, {&SpriteRenderer::RegisterClass,
                                                         &SpriteRenderer::InitializeClass, nullptr,
                                                         &SpriteRenderer::CleanupClass});
        classes.push_back(ClassIDs::SpriteRenderer);
        return classes;
    }
    // Goes through void pointers, so nothing checks that the behaviour's script class really is T;
    // the caller must pair them correctly. A behaviour without an instance gives null.
    template <class T>
    static T* InstanceOf(MonoBehaviour* behaviour)
    {
        return static_cast<T*>(static_cast<void*>(behaviour->GetInstance()));
    }
    // The object is chosen by the argument at, not by looking up binding.path. That is why many
    // tests pass path 0 and still bind on the arm. The path still matters for the active state,
    // which refuses path 0. A refused or missed bind returns -1.
    int32_t BindFloat(const GenericBinding& binding, ::GameObject* at, BoundProperty& bound)
    {
        return BindFloatCurve(GetAnimationBindingCache(), binding, *at->FindTransform(), bound);
    }
    // The counterpart for reference curves. On success the result is the class ID of the
    // referenced type, such as ClassIDs::Material, instead of one of the float or bool value
    // types.
    int32_t BindReference(const GenericBinding& binding, ::GameObject* at, BoundProperty& bound)
    {
        return BindObjectReferenceCurve(GetAnimationBindingCache(), binding, *at->FindTransform(), bound);
    }

    ::GameObject* hero = nullptr;
    ::GameObject* arm = nullptr;
    ::GameObject* hand = nullptr;
};

// [Field classification]

struct ClassifyCase
{
    const char* type;
    uint32_t metaFlags;
    // The expected kind, where 0 means the field cannot be animated and so gets no table entry.
    int32_t kind;
};

// Sets nothing but type and flags, so the result cannot depend on a field's name or offset. The
// cases show that a plain UInt8 is a number until flag 0x100 makes it a bool, that the same flag
// does nothing for an int, and that 0x800000 overrides the rest: a UInt8 with both flags still
// gives 0.
TEST(AnimatedFieldTableTest, FieldKindsFollowTypeAndFlags)
{
    const ClassifyCase cases[] = {
        {"float", 0, kBoundPropertyFloat},
        {"bool", 0, kBoundPropertyBool},
        {"UInt8", 0, 0},
        {"UInt8", 0x100, kBoundPropertyBool},
        {"float", 0x800000, 0},              // marked not animatable
        {"UInt8", 0x100 | 0x800000, 0},
        {"bool", 0x800000 | 0x4000, 0},
        {"int", 0x100, 0},
        {"double", 0, 0},
    };
    for (const ClassifyCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.metaFlags));
        TypeTree node;
        node.m_Type = c.type;
        node.m_MetaFlag = c.metaFlags;
        EXPECT_EQ(ClassifyFieldType(node), c.kind);
    }
}

// [Tables]

TEST(AnimatedFieldTableTest, HandBuiltTreeGivesDottedPathHashesAtTheirOffsetsWithoutUnmarkedOrHiddenFields)
{
    // The root stays unnamed and adds no segment to the paths, which start at its children:
    // "m_Speed" and "m_Data.x".
    TypeTree root;
    // Returns a reference to the new child so that a caller can nest under it. Each nested node is
    // filled before its parent gets another child, so the test does not rely on references staying
    // valid while the parent's child list grows.
    auto add = [](TypeTree& parent, const char* name, const char* type, int32_t offset, uint32_t flags = 0) -> TypeTree& {
        TypeTree& node = parent.AddChild();
        node.m_Name = name;
        node.m_Type = type;
        node.m_ByteOffset = offset;
        node.m_MetaFlag = flags;
        return node;
    };
    // Offsets count from the start of the object, not from the parent. So x sits at 8 just like
    // m_Data itself, and y at 20 like inner, and the table must take them as they are without
    // adding up the levels.
    TypeTree& data = add(root, "m_Data", "Data", 8);
    add(data, "x", "float", 8);
    add(data, "flag", "UInt8", 12, 0x100);
    add(data, "plain", "UInt8", 13);
    add(data, "hidden", "float", 16, 0x800000);
    TypeTree& inner = add(data, "inner", "Inner", 20);
    add(inner, "y", "float", 20);
    add(root, "m_Speed", "float", 24);
    add(root, "m_Loose", "float", -1);   // not in the object
    add(root, "m_Off", "bool", 28, 0x800000);

    // The class ID 77 is simply handed through, and the table must report it back unchanged.
    AnimatedFieldTable* table = BuildNativeFieldTable(root, 77);
    ASSERT_NE(table, nullptr);
    struct Expected
    {
        const char* path;
        int32_t offset;
        int32_t kind;
    };
    std::vector<Expected> expected = {
        {"m_Data.x", 8, kBoundPropertyFloat},
        {"m_Data.flag", 12, kBoundPropertyBool},
        {"m_Data.inner.y", 20, kBoundPropertyFloat},
        {"m_Speed", 24, kBoundPropertyFloat},
    };
    // The list above is in reading order, while the table is sorted by hash. Sorting the
    // expectation the same way lets the loop compare entry by entry.
    std::sort(expected.begin(), expected.end(),
              [](const Expected& a, const Expected& b) { return Hash(a.path) < Hash(b.path); });
    // Has to be an assertion and not an expectation, since the loop below reads four entries
    // without checking the count again.
    ASSERT_EQ(table->count, 4);
    EXPECT_EQ(table->classID, 77);
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(expected[static_cast<size_t>(i)].path);
        EXPECT_EQ(table->entries[i].attribute, Hash(expected[static_cast<size_t>(i)].path));
        EXPECT_EQ(table->entries[i].offset, expected[static_cast<size_t>(i)].offset);
        EXPECT_EQ(table->entries[i].kind, expected[static_cast<size_t>(i)].kind);
    }
    // Besides the unmarked, hidden and negative-offset fields, this looks up incomplete paths:
    // "inner.y" lacks the outer name, "m_Data.y" skips the middle one and "y" is the bare leaf.
    // None may match, because only the full path is hashed.
    for (const char* absent : {"m_Data.hidden", "m_Data.plain", "m_Loose", "m_Off", "inner.y", "m_Data.y", "y"})
        EXPECT_EQ(FindAnimatedField(*table, Hash(absent)), nullptr) << absent;
    // A table built directly belongs to the caller and must be freed here, unlike those the binds
    // build, which are kept for reuse.
    FreeFieldTable(table);
}

// Compares the complete set of ten floats, so a field added to the Transform's type tree that can
// be animated also has to be added to the list of names.
TEST_F(GenericBindingTest, NativeTableHoldsTheDottedPathHashesOfItsFloatsSortedAsUnsignedNumbers)
{
    Transform& transform = *arm->FindTransform();
    // With neither instance nor script class the fields come from the native object, and the table
    // is known by its class ID, leaving the key null.
    AnimatedFieldTable* table = BuildFieldTable(transform, ClassIDs::Transform, nullptr, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->key, nullptr);
    EXPECT_EQ(table->classID, ClassIDs::Transform);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % 16, 0u);

    const char* names[] = {"m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w",
                           "m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z", "m_LocalScale.x",
                           "m_LocalScale.y",    "m_LocalScale.z"};
    std::vector<uint32_t> expected;
    for (const char* name : names)
        expected.push_back(Hash(name));
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(table->count, static_cast<int32_t>(expected.size()));
    bool anyTopBit = false;
    for (int32_t i = 0; i < table->count; ++i)
    {
        EXPECT_EQ(table->entries[i].attribute, expected[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(table->entries[i].kind, kBoundPropertyFloat);
        // Float entries carry no referenced class, which is marked by -1. A reference entry holds
        // the class ID of its field type instead.
        EXPECT_EQ(table->entries[i].classID, -1);
        anyTopBit = anyTopBit || (expected[static_cast<size_t>(i)] & 0x80000000u) != 0;
    }
    // A signed sort would put these first: the case only shows the order when some hash has the top bit set.
    EXPECT_TRUE(anyTopBit);

    // Offsets are those of the fields in the object.
    const auto* base = reinterpret_cast<const uint8_t*>(&transform);
    // The address comparison works because GetLocalPosition returns a reference to the member
    // itself. If it returned a copy, the address would be that of a temporary and say nothing
    // about the offset.
    const AnimatedField* positionY = FindAnimatedField(*table, Hash("m_LocalPosition.y"));
    ASSERT_NE(positionY, nullptr);
    EXPECT_EQ(base + positionY->offset, reinterpret_cast<const uint8_t*>(&transform.GetLocalPosition().y));
    EXPECT_EQ(FindAnimatedField(*table, Hash("m_LocalPosition")), nullptr);
    EXPECT_EQ(FindAnimatedField(*table, Hash("y")), nullptr);
    FreeFieldTable(table);
}

// Covers both ends of the script walk: m_Speed, m_Armed and m_Look enter the table, while
// m_Friend, a reference to another script, is left out. Exactly three entries must result.
TEST_F(GenericBindingTest, ScriptTableHoldsFloatsBoolsAndNativeReferencesButNotScriptReferences)
{
    MonoScript* script = MakeScript("BindingFields");
    MonoBehaviour* behaviour = AddScriptComponent(hero, script);
    auto* instance = InstanceOf<BindingFields>(behaviour);
    ASSERT_NE(instance, nullptr);
    // Passing the instance and its script class switches the walk to the script's fields. The
    // class becomes the key of the table, so the table serves any instance of that class.
    AnimatedFieldTable* table =
        BuildFieldTable(*behaviour, ClassIDs::MonoBehaviour, behaviour->GetInstance(), script->GetClass());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->key, script->GetClass());
    ASSERT_EQ(table->count, 3);
    // The strict comparison checks two things at once: ascending order, and that no hash occurs
    // twice.
    for (int32_t i = 1; i < table->count; ++i)
        EXPECT_LT(table->entries[i - 1].attribute, table->entries[i].attribute);

    const auto* base = reinterpret_cast<const uint8_t*>(instance);
    struct Expected
    {
        const char* name;
        const void* address;
        int32_t kind;
        int32_t classID;
    };
    const Expected expected[] = {
        {"m_Speed", &instance->m_Speed, kBoundPropertyFloat, -1},
        {"m_Armed", &instance->m_Armed, kBoundPropertyBool, -1},
        {"m_Look", &instance->m_Look, kBoundPropertyObjectReference, ClassIDs::Material},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        const AnimatedField* field = FindAnimatedField(*table, Hash(e.name));
        ASSERT_NE(field, nullptr);
        // Offsets of a script table count from the managed instance, not from the native
        // MonoBehaviour. Adding one to the wrong base would give an address outside the field.
        EXPECT_EQ(base + field->offset, e.address);
        EXPECT_EQ(field->kind, e.kind);
        EXPECT_EQ(field->classID, e.classID);
    }
    EXPECT_EQ(FindAnimatedField(*table, Hash("m_Friend")), nullptr);
    // The behaviour's own enabled flag is in the native object, not the instance: the custom binding drives it.
    EXPECT_EQ(FindAnimatedField(*table, Hash("m_Enabled")), nullptr);
    FreeFieldTable(table);
}

// Binds one script curve on two objects and counts the walks, then empties the tables through the
// callback list and shows that the next bind has to walk the class again.
TEST_F(GenericBindingTest, OneScriptClassIsWalkedOnceAndItsTableIsFreedThroughTheCallbackList)
{
    // Drops the tables that earlier tests may have left, so that the counts below start from zero.
    GetGlobalCallbackLists()[kAnimationModuleCallbacks].Invoke();
    ASSERT_EQ(GetScriptFieldTableCount(), 0);
    MonoScript* script = MakeScript("BindingFields");
    MonoBehaviour* first = AddScriptComponent(hero, script);
    MonoBehaviour* second = AddScriptComponent(arm, script);
    const GenericBinding speed = Binding(0, ClassIDs::MonoBehaviour, Hash("m_Speed"), 0, 0, script);

    // The walk counter is not reset when the tables are freed, so the test works with differences:
    // one more after the first two binds, two more after the tables were dropped and a third bind
    // ran.
    const int32_t walksBefore = GetFieldTableBuildCount();
    BoundProperty onHero, onArm;
    EXPECT_EQ(BindFloat(speed, hero, onHero), kFloatValue);
    EXPECT_EQ(BindFloat(speed, arm, onArm), kFloatValue);
    EXPECT_EQ(GetFieldTableBuildCount(), walksBefore + 1);
    EXPECT_EQ(GetScriptFieldTableCount(), 1);
    // One table, two instances: each bound address lies in its own instance.
    EXPECT_EQ(onHero.value, reinterpret_cast<uintptr_t>(&InstanceOf<BindingFields>(first)->m_Speed));
    EXPECT_EQ(onArm.value, reinterpret_cast<uintptr_t>(&InstanceOf<BindingFields>(second)->m_Speed));
    EXPECT_EQ(onArm.target, second);

    GetGlobalCallbackLists()[kAnimationModuleCallbacks].Invoke();
    EXPECT_EQ(GetScriptFieldTableCount(), 0);
    BoundProperty again;
    EXPECT_EQ(BindFloat(speed, hero, again), kFloatValue);
    EXPECT_EQ(GetFieldTableBuildCount(), walksBefore + 2);
}

TEST_F(GenericBindingTest, NativeClassIsWalkedOnceForEveryObjectOfIt)
{
    const GenericBinding y = Binding(1, ClassIDs::Transform, Hash("m_LocalPosition.y"));
    BoundProperty first, second;
    ASSERT_EQ(BindFloat(y, arm, first), kFloatValue);
    // Read after the first bind, because the Transform table may or may not exist already from an
    // earlier test. From here on no further walk is allowed, whichever it was.
    const int32_t walks = GetFieldTableBuildCount();
    ASSERT_EQ(BindFloat(y, hand, second), kFloatValue);
    // Overwrites the record bound on the hand, so the address check at the end refers to the
    // hero's transform.
    ASSERT_EQ(BindFloat(y, hero, second), kFloatValue);
    EXPECT_EQ(GetFieldTableBuildCount(), walks);
    EXPECT_EQ(second.value, reinterpret_cast<uintptr_t>(&hero->FindTransform()->GetLocalPosition().y));
}

// The binding names the base class Renderer, but the field is looked up in the table of the
// component's own class. The same curve can therefore bind on a skinned renderer and miss on a
// mesh renderer.
TEST_F(GenericBindingTest, BaseClassCurvesFindOnlyTheFieldsOfEachComponentsOwnClass)
{
    auto* skinned = static_cast<SkinnedMeshRenderer*>(AddComponent(arm, ClassIDs::SkinnedMeshRenderer));
    auto* plain = static_cast<Renderer*>(AddComponent(hand, ClassIDs::MeshRenderer));
    // Starts from false so that writing 1 below is a real change. A write of the value already
    // stored would return false.
    skinned->SetUpdateWhenOffscreen(false);
    // The skinned renderer's own field under the base class: found on it, and never on a mesh renderer, whose
    // object ends before that offset.
    const GenericBinding offscreen = Binding(0, ClassIDs::Renderer, Hash("m_UpdateWhenOffscreen"));
    BoundProperty onSkinned;
    ASSERT_EQ(BindFloat(offscreen, arm, onSkinned), kBoolValue);
    EXPECT_EQ(onSkinned.target, skinned);
    EXPECT_TRUE(SetBoundFloatValue(onSkinned, 1.0f));
    EXPECT_TRUE(skinned->GetUpdateWhenOffscreen());
    BoundProperty onPlain;
    EXPECT_EQ(BindFloat(offscreen, hand, onPlain), -1);
    EXPECT_EQ(onPlain.kind, kBoundPropertyUnbound);
    // A base field binds on both, each at its own object.
    const GenericBinding enabled = Binding(0, ClassIDs::Renderer, Hash("m_Enabled"));
    BoundProperty first, second;
    ASSERT_EQ(BindFloat(enabled, arm, first), kBoolValue);
    ASSERT_EQ(BindFloat(enabled, hand, second), kBoolValue);
    EXPECT_EQ(second.target, plain);
    // The two addresses differ, but each one minus its own object gives the same offset, since
    // m_Enabled lies in the part both classes share.
    EXPECT_EQ(second.value - reinterpret_cast<uintptr_t>(plain), first.value - reinterpret_cast<uintptr_t>(skinned));
}

// [Bind rules]

TEST_F(GenericBindingTest, FieldsBindByKindAndCurveType)
{
    MonoScript* script = MakeScript("BindingFields");
    MonoBehaviour* behaviour = AddScriptComponent(arm, script);
    auto* instance = InstanceOf<BindingFields>(behaviour);
    auto* animation = static_cast<Animation*>(AddComponent(arm, ClassIDs::Animation));
    AddComponent(arm, ClassIDs::MeshRenderer);
    // The hash of the arm's path as seen from the hero, which is the animated root and has path 0
    // itself.
    const uint32_t armPath = Hash("Arm");

    struct BindCase
    {
        const char* name;
        GenericBinding binding;
        bool reference;
        int32_t valueType;
        int32_t kind;
        // Null means that the address is not compared, as for the Animation's m_Enabled; there the
        // kind and target still have to match.
        const void* address;
        const Object* target;
    };
    const BindCase cases[] = {
        {"script float", Binding(armPath, 114, Hash("m_Speed"), 0, 0, script), false, kFloatValue,
         kBoundPropertyFloat, &instance->m_Speed, behaviour},
        {"script bool", Binding(armPath, 114, Hash("m_Armed"), 0, 0, script), false, kBoolValue, kBoundPropertyBool,
         &instance->m_Armed, behaviour},
        {"script material", Binding(armPath, 114, Hash("m_Look"), 0, 1, script), true, ClassIDs::Material,
         kBoundPropertyObjectReference, &instance->m_Look, behaviour},
        {"native float", Binding(armPath, 4, Hash("m_LocalScale.z"), 0, 0), false, kFloatValue, kBoundPropertyFloat,
         &arm->FindTransform()->GetLocalScale().z, arm->FindTransform()},
        {"UInt8 with the bool flag", Binding(armPath, ClassIDs::Animation, Hash("m_Enabled")), false, kBoolValue,
         kBoundPropertyBool, nullptr, animation},
    };
    for (const BindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoundProperty bound;
        // The curve type selects the entry point, so a reference case run through BindFloat would
        // be refused even with a correct binding.
        const int32_t type = c.reference ? BindReference(c.binding, arm, bound) : BindFloat(c.binding, arm, bound);
        EXPECT_EQ(type, c.valueType);
        EXPECT_EQ(bound.kind, c.kind);
        EXPECT_EQ(bound.target, c.target);
        EXPECT_EQ(bound.customBinding, nullptr);
        if (c.address != nullptr)
        {
            EXPECT_EQ(bound.value, reinterpret_cast<uintptr_t>(c.address));
        }
    }

    // Refused combinations: the right field under the wrong curve type, or a field of no animatable kind.
    const struct
    {
        const char* name;
        GenericBinding binding;
        bool reference;
    } refused[] = {
        {"material under a float curve", Binding(armPath, 114, Hash("m_Look"), 0, 0, script), false},
        {"float under a reference curve", Binding(armPath, 114, Hash("m_Speed"), 0, 1, script), true},
        {"reference to another script", Binding(armPath, 114, Hash("m_Friend"), 0, 1, script), true},
        {"UInt8 without the bool flag", Binding(armPath, ClassIDs::MeshRenderer, Hash("m_LightmapIndex")), false},
        {"a path, not a leaf", Binding(armPath, 4, Hash("m_LocalScale")), false},
        {"no such field", Binding(armPath, 114, Hash("m_Nothing"), 0, 0, script), false},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        // Starts from a filled record, so finding kBoundPropertyUnbound afterwards proves that the
        // bind wrote it. A default record could already look unbound.
        BoundProperty bound = Untouched();
        const int32_t type = c.reference ? BindReference(c.binding, arm, bound) : BindFloat(c.binding, arm, bound);
        EXPECT_EQ(type, -1);
        EXPECT_EQ(bound.kind, kBoundPropertyUnbound);
    }
}

// Separates two ways to return -1. A field that exists but has the wrong kind for the curve, here
// m_Look under a float curve, resets value and target. A name that is not in the table marks the
// record unbound but keeps its old target. Callers must therefore go by the kind and not by the
// target.
TEST_F(GenericBindingTest, RefusedKindClearsTheTargetAndAMissKeepsIt)
{
    MonoScript* script = MakeScript("BindingFields");
    AddScriptComponent(arm, script);
    BoundProperty refused = Untouched();
    EXPECT_EQ(BindFloat(Binding(0, 114, Hash("m_Look"), 0, 0, script), arm, refused), -1);
    EXPECT_EQ(refused.target, nullptr);
    EXPECT_EQ(refused.value, 0u);
    BoundProperty missed = Untouched();
    EXPECT_EQ(BindFloat(Binding(0, 114, Hash("m_Nothing"), 0, 0, script), arm, missed), -1);
    EXPECT_EQ(missed.kind, kBoundPropertyUnbound);
    EXPECT_EQ(missed.target, reinterpret_cast<Object*>(uintptr_t{0x40}));
}

TEST_F(GenericBindingTest, ScriptFieldsBindOnTheScriptsClassOrADerivedOneAndNeedAnInstance)
{
    MonoScript* base = MakeScript("BindingFields");
    MonoScript* derived = MakeScript("DerivedBindingFields");
    MonoScript* missing = MakeScript("NoSuchClass");
    // The component can be added although its script names no class, but it then has no instance
    // and so no fields to bind.
    MonoBehaviour* orphan = AddScriptComponent(hand, missing);
    ASSERT_EQ(orphan->GetInstance(), nullptr);
    MonoBehaviour* running = AddScriptComponent(arm, derived);
    auto* instance = InstanceOf<DerivedBindingFields>(running);

    BoundProperty bound;
    // The binding names the base script while the arm runs the derived one. That is accepted
    // because a derived instance contains the base fields; the opposite direction is refused
    // below.
    EXPECT_EQ(BindFloat(Binding(0, 114, Hash("m_Speed"), 0, 0, base), arm, bound), kFloatValue);
    EXPECT_EQ(bound.value, reinterpret_cast<uintptr_t>(&instance->m_Speed));
    EXPECT_EQ(BindFloat(Binding(0, 114, Hash("m_Extra"), 0, 0, derived), arm, bound), kFloatValue);
    EXPECT_EQ(bound.value, reinterpret_cast<uintptr_t>(&instance->m_Extra));

    struct Case
    {
        const char* name;
        ::GameObject* at;
        Object* script;
    };
    // On the hero and the arm a search by name alone would find m_Speed, so those rows fail
    // because of the script reference and not the field. The row for the hand fails for want of an
    // instance.
    const Case unbound[] = {
        {"derived script on a base instance", hero, derived},
        {"component without instance", hand, missing},
        {"no script", arm, nullptr},
        {"script reference to a non-script", arm, hero},
    };
    // The hero gets its component just before the loop runs. The rows above hold only pointers to
    // the objects, so building them earlier does no harm.
    AddScriptComponent(hero, base);
    for (const Case& c : unbound)
    {
        SCOPED_TRACE(c.name);
        BoundProperty none = Untouched();
        EXPECT_EQ(BindFloat(Binding(0, 114, Hash("m_Speed"), 0, 0, c.script), c.at, none), -1);
        EXPECT_EQ(none.kind, kBoundPropertyUnbound);
    }
}

// The active state is neither a table field nor a custom binding: it has a kind of its own, and
// reads and writes go to the GameObject. The root, path 0, is refused, as is any other attribute
// of the class tried here, and both refusals leave the record as it was.
TEST_F(GenericBindingTest, ActiveStateBindsOnlyBelowTheRootAndWritesTheOwnFlag)
{
    const uint32_t isActive = Hash("m_IsActive");
    BoundProperty root = Untouched();
    EXPECT_EQ(BindFloat(Binding(0, ClassIDs::GameObject, isActive), hero, root), -1);
    ExpectUntouched(root);
    BoundProperty other = Untouched();
    EXPECT_EQ(BindFloat(Binding(Hash("Arm"), ClassIDs::GameObject, Hash("m_Layer")), arm, other), -1);
    ExpectUntouched(other);

    BoundProperty bound;
    ASSERT_EQ(BindFloat(Binding(Hash("Arm"), ClassIDs::GameObject, isActive), arm, bound), kBoolValue);
    EXPECT_EQ(bound.kind, kBoundPropertyGameObjectActive);
    EXPECT_EQ(bound.target, arm);
    // There is no field address to keep, so the value stays 0 and the target alone identifies what
    // is written.
    EXPECT_EQ(bound.value, 0u);
    EXPECT_EQ(GetBoundFloatValue(bound), 1.0f);

    // Returns false although the flag does change. For this kind the result is no change report,
    // so a caller must not read false as "nothing happened".
    EXPECT_FALSE(SetBoundFloatValue(bound, 0.0f));
    EXPECT_FALSE(arm->IsSelfActive());
    EXPECT_TRUE(hero->IsSelfActive());
    EXPECT_TRUE(hand->IsSelfActive());
    EXPECT_EQ(GetBoundFloatValue(bound), 0.0f);
    // The own flag, not the hierarchy: the hand reads 1 though its parent is off.
    BoundProperty handBound;
    ASSERT_EQ(BindFloat(Binding(Hash("Arm/Hand"), ClassIDs::GameObject, isActive), hand, handBound), kBoolValue);
    EXPECT_EQ(GetBoundFloatValue(handBound), 1.0f);
    // Magnitude decides here too: -0.5 is far enough from zero to switch the arm on again.
    EXPECT_FALSE(SetBoundFloatValue(bound, -0.5f));
    EXPECT_TRUE(arm->IsSelfActive());
}

// The value type comes back as float, yet nothing is written to the record, and this test adds no
// Animator to the hero. A caller that gets kFloatValue can therefore not assume that the record is
// usable.
TEST_F(GenericBindingTest, AnimatorCurvesAnswerFloatWithoutBinding)
{
    BoundProperty bound = Untouched();
    EXPECT_EQ(BindFloat(Binding(0, ClassIDs::Animator, Hash("Speed")), hero, bound), kFloatValue);
    ExpectUntouched(bound);
}

TEST_F(GenericBindingTest, NativeObjectReferencesBindOnlyThroughACustomBinding)
{
    auto* sprite = static_cast<SpriteRenderer*>(AddComponent(arm, ClassIDs::SpriteRenderer));
    BoundProperty plain = Untouched();
    // Without a custom type the reference bind refuses a native class outright and leaves even the
    // kind alone, unlike a script field of the wrong kind, which ends up unbound.
    EXPECT_EQ(BindReference(Binding(0, ClassIDs::SpriteRenderer, Hash("m_Sprite"), 0, 1), arm, plain), -1);
    ExpectUntouched(plain);
    BoundProperty custom;
    EXPECT_EQ(BindReference(Binding(0, ClassIDs::SpriteRenderer, 0, 23, 1), arm, custom), ClassIDs::Sprite);
    // For a custom bind the kind holds the custom type number itself, and customBinding points to
    // the object that does the reading and writing.
    EXPECT_EQ(custom.kind, 23);
    EXPECT_EQ(custom.target, sprite);
    EXPECT_EQ(custom.customBinding, GetAnimationBindingCache().GetBinding(23));
}

// Creates a mesh with nothing but named blend shape channels, which is enough for binding by name.
// The order of the names sets the indices: with "brow", "smile" and "blink", a curve on "blink"
// binds to index 2.
Mesh* NewShapeMesh(std::initializer_list<const char*> names)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    for (const char* name : names)
    {
        MeshBlendShapeChannel channel;
        channel.name = name;
        // Must be the same hash that Hash gives for a curve's attribute, or the blend shape
        // binding would not find the channel.
        channel.nameHash = ComputeCrc32(name);
        mesh->m_Shapes.channels.push_back(channel);
    }
    return mesh;
}

TEST_F(GenericBindingTest, EachRegisteredCustomBindingBindsItsCurves)
{
    auto* skinned = static_cast<SkinnedMeshRenderer*>(AddComponent(arm, ClassIDs::SkinnedMeshRenderer));
    skinned->SetMesh(PPtr<Mesh>(NewShapeMesh({"brow", "smile", "blink"})));
    auto* sprite = static_cast<SpriteRenderer*>(AddComponent(hand, ClassIDs::SpriteRenderer));
    auto* renderer = static_cast<Renderer*>(AddComponent(hero, ClassIDs::MeshRenderer));
    // Three slots make index 2, used by the material slot case below, the last valid one.
    renderer->SetMaterialCount(3);
    MonoScript* script = MakeScript("BindingFields");
    MonoBehaviour* behaviour = AddScriptComponent(hand, script);

    const AnimationBindingCache& cache = GetAnimationBindingCache();
    // The attribute starts at 0 and is filled in by GenerateBinding from the property path, so the
    // record is only ready for the table of cases after that call.
    GenericBinding glossiness = Binding(0, ClassIDs::Renderer, 0, 22);
    ASSERT_TRUE(cache.GetBinding(22)->GenerateBinding("material._Glossiness", false, glossiness));

    struct CustomCase
    {
        const char* name;
        GenericBinding binding;
        ::GameObject* at;
        bool reference;
        int32_t valueType;
        const Object* target;
        // What the value means depends on the binding: the channel index for a blend shape, the
        // slot index for a material, and 0 for the sprite and the script's enabled flag. All bits
        // set marks a case whose value is not compared, as for the material property.
        uintptr_t value;
    };
    const CustomCase cases[] = {
        {"blend shape", Binding(0, ClassIDs::SkinnedMeshRenderer, Hash("blink"), 20), arm, false, kFloatValue,
         skinned, 2},
        {"material slot", Binding(0, ClassIDs::Renderer, 2, 21, 1), hero, true, ClassIDs::Material, renderer, 2},
        {"material property", glossiness, hero, false, kFloatValue, renderer, ~uintptr_t{0}},
        {"sprite", Binding(0, ClassIDs::SpriteRenderer, 0, 23, 1), hand, true, ClassIDs::Sprite, sprite, 0},
        {"script enabled", Binding(0, ClassIDs::MonoBehaviour, 0, 24, 0, script), hand, false, kBoolValue, behaviour,
         0},
    };
    for (const CustomCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoundProperty bound;
        const int32_t type = c.reference ? BindReference(c.binding, c.at, bound) : BindFloat(c.binding, c.at, bound);
        EXPECT_EQ(type, c.valueType);
        EXPECT_EQ(bound.kind, c.binding.customType);
        EXPECT_EQ(bound.customBinding, cache.GetBinding(c.binding.customType));
        EXPECT_EQ(bound.target, c.target);
        if (c.value != ~uintptr_t{0})
        {
            EXPECT_EQ(bound.value, c.value);
        }
    }

    // A custom write goes through the binding and reports no change.
    BoundProperty enabled;
    ASSERT_EQ(BindFloat(Binding(0, ClassIDs::MonoBehaviour, 0, 24, 0, script), hand, enabled), kBoolValue);
    // The magnitude 0.0005 is not above 0.001, so the behaviour is switched off, while -2 below
    // switches it on. Both calls return false even though the flag changes.
    EXPECT_FALSE(SetBoundFloatValue(enabled, 0.0005f));
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(GetBoundFloatValue(enabled), 0.0f);
    EXPECT_FALSE(SetBoundFloatValue(enabled, -2.0f));
    EXPECT_TRUE(behaviour->GetEnabled());
    BoundProperty shape;
    ASSERT_EQ(BindFloat(Binding(0, ClassIDs::SkinnedMeshRenderer, Hash("smile"), 20), arm, shape), kFloatValue);
    EXPECT_FALSE(SetBoundFloatValue(shape, 35.0f));
    // "smile" is the second channel, so the weight must arrive at index 1.
    EXPECT_EQ(skinned->GetBlendShapeWeight(1), 35.0f);
    EXPECT_EQ(GetBoundFloatValue(shape), 35.0f);
}

// A custom bind that fails must not write anything, whichever step gave up: the lookup of the
// binding, the search for the component or the binding itself. This differs from a script field
// miss, which at least sets the kind to unbound.
TEST_F(GenericBindingTest, CustomBindsThatFindNothingLeaveTheBoundPropertyUntouched)
{
    auto* skinned = static_cast<SkinnedMeshRenderer*>(AddComponent(arm, ClassIDs::SkinnedMeshRenderer));
    skinned->SetMesh(PPtr<Mesh>(NewShapeMesh({"brow"})));
    struct Case
    {
        const char* name;
        GenericBinding binding;
    };
    // Three rows use the hash of "brow", which would bind under type 20, so it is the custom type
    // alone that makes them fail. In the last row the type is right, but the mesh has no channel
    // named "frown".
    const Case cases[] = {
        {"custom type without binding", Binding(0, ClassIDs::SkinnedMeshRenderer, Hash("brow"), 7)},
        {"custom type past the table", Binding(0, ClassIDs::SkinnedMeshRenderer, Hash("brow"), 25)},
        {"custom type far past the table", Binding(0, ClassIDs::SkinnedMeshRenderer, Hash("brow"), 255)},
        {"class past the tables", Binding(0, 300, Hash("brow"), 20)},
        {"no component of the class", Binding(0, ClassIDs::SpriteRenderer, 0, 23)},
        {"binding refuses", Binding(0, ClassIDs::SkinnedMeshRenderer, Hash("frown"), 20)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both curve types are tried with a fresh record each, so a write by the first bind cannot
        // hide in the check of the second.
        BoundProperty asFloat = Untouched();
        EXPECT_EQ(BindFloat(c.binding, arm, asFloat), -1);
        ExpectUntouched(asFloat);
        BoundProperty asReference = Untouched();
        EXPECT_EQ(BindReference(c.binding, arm, asReference), -1);
        ExpectUntouched(asReference);
    }
    // A native class past the tables is unbound, not an index out of them.
    BoundProperty native;
    EXPECT_EQ(BindFloat(Binding(0, 300, Hash("m_LocalPosition.x")), arm, native), -1);
    EXPECT_EQ(BindFloat(Binding(0, 235, Hash("m_LocalPosition.x")), arm, native), -1);
}

// [Value accessors]

TEST_F(GenericBindingTest, FloatAndBoolWritesReportWhetherTheStoredValueChanged)
{
    MonoScript* script = MakeScript("BindingFields");
    MonoBehaviour* behaviour = AddScriptComponent(arm, script);
    auto* instance = InstanceOf<BindingFields>(behaviour);
    BoundProperty armed, speed, y;
    ASSERT_EQ(BindFloat(Binding(0, 114, Hash("m_Armed"), 0, 0, script), arm, armed), kBoolValue);
    ASSERT_EQ(BindFloat(Binding(0, 114, Hash("m_Speed"), 0, 0, script), arm, speed), kFloatValue);
    ASSERT_EQ(BindFloat(Binding(0, 4, Hash("m_LocalPosition.y")), arm, y), kFloatValue);

    struct Write
    {
        const BoundProperty* bound;
        float value;
        bool changed;
        float readBack;
    };
    // The rows depend on their order, since changed compares with the value the row before left.
    // The flag starts false, -0.5 turns it on, 3 leaves it on, 0.0005 turns it off, -0.001 leaves
    // it off and 0.0011 turns it on. Inserting or moving a row shifts the expected reports after
    // it.
    const Write writes[] = {
        {&armed, -0.5f, true, 1.0f},     // magnitude counts, not sign
        {&armed, 3.0f, false, 1.0f},     // still 1
        {&armed, 0.0005f, true, 0.0f},   // at or below 0.001 is false
        {&armed, -0.001f, false, 0.0f},
        {&armed, 0.0011f, true, 1.0f},
        {&speed, 2.5f, true, 2.5f},
        {&speed, 2.5f, false, 2.5f},
        {&speed, -7.25f, true, -7.25f},
        {&y, 4.0f, true, 4.0f},
        {&y, 4.0f, false, 4.0f},
    };
    for (size_t i = 0; i < sizeof(writes) / sizeof(writes[0]); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(SetBoundFloatValue(*writes[i].bound, writes[i].value), writes[i].changed);
        EXPECT_EQ(GetBoundFloatValue(*writes[i].bound), writes[i].readBack);
    }
    EXPECT_TRUE(instance->m_Armed);
    EXPECT_EQ(instance->m_Speed, -7.25f);
    EXPECT_EQ(arm->FindTransform()->GetLocalPosition().y, 4.0f);
    // The neighbouring component must still be 0, which shows that the write covered one float and
    // no more.
    EXPECT_EQ(arm->FindTransform()->GetLocalPosition().x, 0.0f);
    // The byte holds exactly 1 or 0.
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(&instance->m_Armed), 1);
}

// References are written and read as instance IDs, with 0 for none, while the script field itself
// holds a pointer to the script-side object. The test checks both views after the writes.
TEST_F(GenericBindingTest, ObjectReferenceWritesStoreTheScriptObjectAndReportChanges)
{
    MonoScript* script = MakeScript("BindingFields");
    MonoBehaviour* behaviour = AddScriptComponent(arm, script);
    auto* instance = InstanceOf<BindingFields>(behaviour);
    Material* first = Material::NewMaterial(0, kMemBaseObject);
    Material* second = Material::NewMaterial(0, kMemBaseObject);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    BoundProperty look;
    ASSERT_EQ(BindReference(Binding(0, 114, Hash("m_Look"), 0, 1, script), arm, look), ClassIDs::Material);
    EXPECT_EQ(GetBoundObjectReferenceValue(look), 0);

    EXPECT_TRUE(SetBoundObjectReferenceValue(look, first->GetInstanceID()));
    ASSERT_NE(instance->m_Look, nullptr);
    // The field points to the script object that stands for the material, so the link to the
    // native one is checked through its stored instance ID.
    EXPECT_EQ(instance->m_Look->m_InstanceID, first->GetInstanceID());
    EXPECT_EQ(GetBoundObjectReferenceValue(look), first->GetInstanceID());
    EXPECT_FALSE(SetBoundObjectReferenceValue(look, first->GetInstanceID()));
    EXPECT_TRUE(SetBoundObjectReferenceValue(look, second->GetInstanceID()));
    EXPECT_EQ(GetBoundObjectReferenceValue(look), second->GetInstanceID());
    EXPECT_TRUE(SetBoundObjectReferenceValue(look, 0));
    EXPECT_EQ(instance->m_Look, nullptr);
    EXPECT_EQ(GetBoundObjectReferenceValue(look), 0);

    // A field typed Material never holds another class's object: a mesh reads as none.
    auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(SetBoundObjectReferenceValue(look, first->GetInstanceID()));
    // The mesh is refused by type and stored as none. This first write still reports a change
    // because the field held a material; the second finds it empty already and reports none.
    EXPECT_TRUE(SetBoundObjectReferenceValue(look, mesh->GetInstanceID()));
    EXPECT_EQ(instance->m_Look, nullptr);
    EXPECT_FALSE(SetBoundObjectReferenceValue(look, mesh->GetInstanceID()));
    // An address that is no reference field of the current instance takes no write.
    ASSERT_TRUE(SetBoundObjectReferenceValue(look, first->GetInstanceID()));
    BoundProperty stale = look;
    // One byte past the field no longer matches the start of a reference field. The write has to
    // return false, and the material stored before must still be there.
    stale.value += 1;
    EXPECT_FALSE(SetBoundObjectReferenceValue(stale, second->GetInstanceID()));
    EXPECT_EQ(GetBoundObjectReferenceValue(look), first->GetInstanceID());
    // Returns true because the refused write left the first material in place, so clearing the
    // field is a change.
    EXPECT_TRUE(SetBoundObjectReferenceValue(look, 0));

    // Through a custom binding: the slot changes, the write reports nothing.
    auto* renderer = static_cast<Renderer*>(AddComponent(hero, ClassIDs::MeshRenderer));
    // Two slots allow the write to slot 1 to be told apart from slot 0, which must keep the ID 0.
    renderer->SetMaterialCount(2);
    BoundProperty slot;
    ASSERT_EQ(BindReference(Binding(0, ClassIDs::Renderer, 1, 21, 1), hero, slot), ClassIDs::Material);
    EXPECT_FALSE(SetBoundObjectReferenceValue(slot, second->GetInstanceID()));
    EXPECT_EQ(renderer->GetMaterial(1).GetInstanceID(), second->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), 0);
    EXPECT_EQ(GetBoundObjectReferenceValue(slot), second->GetInstanceID());
}

// Works on a cache of its own, so the registrations made here do not reach the shared one the
// other tests bind through.
TEST(AnimationBindingRegistryTest, RegistrationsKeepTheirOrderAndALaterOneReplacesTheSlot)
{
    // Implements the interface with fixed answers, as the cache only stores and returns the
    // pointers. The two probes differ by address alone, which is what the checks compare.
    struct Probe : IAnimationBinding
    {
        float GetFloatValue(const BoundProperty&) const override { return 0.0f; }
        void SetFloatValue(const BoundProperty&, float) const override {}
        void SetObjectReferenceValue(const BoundProperty&, InstanceID) const override {}
        InstanceID GetObjectReferenceValue(const BoundProperty&) const override { return 0; }
        bool GenerateBinding(const std::string&, bool, GenericBinding&) const override { return false; }
        int32_t BindValue(Object&, const GenericBinding&, BoundProperty&) const override { return -1; }
    };
    Probe a, b;
    AnimationBindingCache cache;
    cache.RegisterBinding(137, 20, &a);
    cache.RegisterBinding(25, 22, &b);
    // Takes over slot 20: the binding and its class ID change from 137 to 212. The list of
    // registrations still keeps the earlier entry, so the two calls for type 20 count separately.
    cache.RegisterBinding(212, 20, &b);
    cache.RegisterBinding(1, 25, &a);   // past the table: ignored
    cache.RegisterBinding(1, -1, &a);
    EXPECT_EQ(cache.GetBinding(20), &b);
    EXPECT_EQ(cache.GetBindingClassID(20), 212);
    EXPECT_EQ(cache.GetBinding(22), &b);
    EXPECT_EQ(cache.GetBinding(25), nullptr);
    EXPECT_EQ(cache.GetBinding(0), nullptr);
    // Three of the five calls count. The ones for types 25 and -1 lie outside the table and leave
    // no trace in the list either.
    ASSERT_EQ(cache.GetRegistrationCount(), 3);
    const int32_t expected[][2] = {{137, 20}, {25, 22}, {212, 20}};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(cache.GetRegistration(i).classID, expected[i][0]) << i;
        EXPECT_EQ(cache.GetRegistration(i).customType, expected[i][1]) << i;
    }
    // Registering null empties the slot, after which the class ID reads 0 as well.
    cache.RegisterBinding(0, 20, nullptr);
    EXPECT_EQ(cache.GetBinding(20), nullptr);
    EXPECT_EQ(cache.GetBindingClassID(20), 0);
}
} // namespace
