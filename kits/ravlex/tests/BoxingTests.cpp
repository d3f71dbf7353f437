// Boxing: exact run-time types of boxed values, the equality and hash rules, type tests and the
// engine-object null check.
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ravlex_test {

// Vector2, Color and Rect have no Equals or GetHashCode of their own, so the tests see the
// runtime's default rule for value types through them. By that rule 0 equals -0 and NaN equals
// NaN, unlike C++ operator== on NaN.
struct Vector2 {
    float x = 0, y = 0;
};
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};
struct Rect {
    float m_XMin = 0, m_YMin = 0, m_Width = 0, m_Height = 0;
};
// A value type with its own equality: the tag does not take part.
struct GridCell {
    int32_t column = 0, row = 0;
    int32_t tag = 0;

    bool Equals(ravlex::Object* other)
    {
        // The exact test has to come before the unboxing: it turns away null and boxes of any
        // other type, so the read below always finds a GridCell.
        if (!ravlex::IsExactInstance(other, ravlex::ClassOf<GridCell>()))
            return false;
        const GridCell cell = ravlex::UnboxValue<GridCell>(other);
        return cell.column == column && cell.row == row;
    }
    // Hashes just the two members that Equals compares. If tag took part, {3, 4, 1} and {3, 4, 9}
    // would be equal yet hash apart, and a dictionary lookup could miss its entry.
    int32_t GetHashCode() { return column * 31 + row; }
};
// An engine object class that compares by instance ID, as the engine's wrapper does.
struct Prop : EngineObject {
    bool Equals(ravlex::Object* other)
    {
        // IsInstance gives null for a null argument as well as for an object of another class, so
        // the single test of prop below covers both. Objects of classes derived from Prop pass
        // too.
        Prop* prop = static_cast<Prop*>(ravlex::IsInstance(other, ravlex::ClassOf<Prop>()));
        return prop && prop->m_InstanceID == m_InstanceID;
    }
    // Must stay in step with Equals: two wrappers with the same instance ID are equal, so they
    // have to share a hash.
    int32_t GetHashCode() { return m_InstanceID; }
};

} // namespace ravlex_test

RAVLEX_DECLARE_CLASS(ravlex_test::Vector2)
RAVLEX_DECLARE_CLASS(ravlex_test::Color)
RAVLEX_DECLARE_CLASS(ravlex_test::Rect)
RAVLEX_DECLARE_CLASS(ravlex_test::GridCell)
RAVLEX_DECLARE_CLASS(ravlex_test::Prop)

RAVLEX_DEFINE_CLASS(ravlex_test::Vector2, "TavixEngine.dll", "TavixEngine", "Vector2")
{
    b.Field("x", &ravlex_test::Vector2::x);
    b.Field("y", &ravlex_test::Vector2::y);
}
RAVLEX_DEFINE_CLASS(ravlex_test::Color, "TavixEngine.dll", "TavixEngine", "Color")
{
    b.Field("r", &ravlex_test::Color::r);
    b.Field("g", &ravlex_test::Color::g);
    b.Field("b", &ravlex_test::Color::b);
    b.Field("a", &ravlex_test::Color::a);
}
RAVLEX_DEFINE_CLASS(ravlex_test::Rect, "TavixEngine.dll", "TavixEngine", "Rect")
{
    b.Field("m_XMin", &ravlex_test::Rect::m_XMin);
    b.Field("m_YMin", &ravlex_test::Rect::m_YMin);
    b.Field("m_Width", &ravlex_test::Rect::m_Width);
    b.Field("m_Height", &ravlex_test::Rect::m_Height);
}
RAVLEX_DEFINE_CLASS(ravlex_test::GridCell, "Assembly-CSharp.dll", "Game", "GridCell")
{
    b.Field("column", &ravlex_test::GridCell::column);
    b.Field("row", &ravlex_test::GridCell::row);
    b.Field("tag", &ravlex_test::GridCell::tag);
    // Neither function is virtual in C++, so it is this registration that lets the runtime's
    // equality and hash calls reach them from a plain Object pointer.
    b.VirtualMethod("Equals", &ravlex_test::GridCell::Equals);
    b.VirtualMethod("GetHashCode", &ravlex_test::GridCell::GetHashCode);
}
RAVLEX_DEFINE_CLASS(ravlex_test::Prop, "Assembly-CSharp.dll", "Game", "Prop")
{
    // The parent link makes a Prop count as an EngineObject at run time, which the null check
    // installed for EngineObject depends on.
    b.Parent<ravlex_test::EngineObject>();
    b.VirtualMethod("Equals", &ravlex_test::Prop::Equals);
    b.VirtualMethod("GetHashCode", &ravlex_test::Prop::GetHashCode);
}

using namespace ravlex;
using namespace ravlex_test;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Makes a new wrapper at each call, so two calls with the same ID give distinct objects that are
// equal by Prop::Equals. With alive false, m_CachedPtr stays null, which the null check below
// reads as destroyed.
Prop* NewProp(int32_t instanceID, bool alive = true)
{
    Prop* prop = New<Prop>();
    prop->m_InstanceID = instanceID;
    // Only compared with null in these tests and never followed, so the object's own address will
    // do as a non-null value.
    prop->m_CachedPtr = alive ? prop : nullptr;
    return prop;
}

} // namespace

TEST(Boxing, ValuesKeepTheirExactTypeAndCompareByTheirRules)
{
    // Actor and the array are compared by reference, so their rows use the same pointer for boxed
    // and equal. A second new Actor, or another Enemy array of the same length, is already
    // unequal.
    Actor* actor = New<Actor>();
    ArrayOf<Enemy*>* enemies = NewArray<Enemy*>(2);
    struct BoxCase {
        const char* name;
        Object* boxed;
        const char* typeName;
        Object* equal;   // a different object equal to boxed
        Object* unequal; // an object that looks alike but is not equal
    };
    // Many of the unequal partners hold the same number under another type: int32 5 against int64
    // 5, or Team::Blue against int32 2. They show that the exact type is part of equality. Others
    // change one member or swap two, as Rect does with 4 and 2.
    const BoxCase cases[] = {
        {"int32", BoxValue(int32_t{5}), "System.Int32", BoxValue(int32_t{5}), BoxValue(int64_t{5})},
        {"int64", BoxValue(int64_t{5}), "System.Int64", BoxValue(int64_t{5}), BoxValue(int32_t{5})},
        {"float zero", BoxValue(0.0f), "System.Single", BoxValue(-0.0f), BoxValue(0.0)},
        {"float NaN", BoxValue(kNaN), "System.Single", BoxValue(-kNaN), BoxValue(0.0f)},
        {"double", BoxValue(1.5), "System.Double", BoxValue(1.5), BoxValue(1.5f)},
        {"bool", BoxValue(true), "System.Boolean", BoxValue(true), BoxValue(int32_t{1})},
        {"int enum", BoxValue(Team::Blue), "Game.Team", BoxValue(Team::Blue), BoxValue(int32_t{2})},
        {"byte enum", BoxValue(Layer::Air), "Game.Layer", BoxValue(Layer::Air), BoxValue(uint8_t{7})},
        {"Vector2", BoxValue(Vector2{1, -0.0f}), "TavixEngine.Vector2", BoxValue(Vector2{1, 0}), BoxValue(Vector3{1, 0, 0})},
        {"Vector3 NaN", BoxValue(Vector3{kNaN, 2, 3}), "TavixEngine.Vector3", BoxValue(Vector3{kNaN, 2, 3}), BoxValue(Vector3{0, 2, 3})},
        {"Color", BoxValue(Color{1, 0.5f, 0, 1}), "TavixEngine.Color", BoxValue(Color{1, 0.5f, 0, 1}), BoxValue(Color{1, 0.5f, 0, 0})},
        {"Rect", BoxValue(Rect{0, 0, 4, 2}), "TavixEngine.Rect", BoxValue(Rect{0, 0, 4, 2}), BoxValue(Rect{0, 0, 2, 4})},
        {"own equality", BoxValue(GridCell{3, 4, 1}), "Game.GridCell", BoxValue(GridCell{3, 4, 9}), BoxValue(GridCell{4, 3, 1})},
        {"string", StringNew("abc"), "System.String", StringNew("abc"), StringNew("ABC")},
        {"engine reference", actor, "Game.Actor", actor, New<Actor>()},
        {"engine own equality", NewProp(12), "Game.Prop", NewProp(12), NewProp(13)},
        {"typed array", enemies, "Game.Enemy[]", enemies, NewArray<Enemy*>(2)},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.boxed->GetClass()->FullName(), c.typeName);
        // Equality is asked in both directions, since each call may be answered by the class of
        // its first argument.
        EXPECT_TRUE(ObjectEquals(c.boxed, c.equal));
        EXPECT_TRUE(ObjectEquals(c.equal, c.boxed));
        // Equal objects must hash alike even where their bits differ, as with 0 and -0. Nothing is
        // asked of the unequal partner's hash, because unequal objects may collide.
        EXPECT_EQ(ObjectGetHashCode(c.boxed), ObjectGetHashCode(c.equal));
        EXPECT_FALSE(ObjectEquals(c.boxed, c.unequal));
        EXPECT_FALSE(ObjectEquals(c.boxed, nullptr));
        // ElementObjectEquals takes null on either side, while the ObjectEquals calls above pass
        // null only as the second argument.
        EXPECT_TRUE(ElementObjectEquals(nullptr, nullptr));
        EXPECT_FALSE(ElementObjectEquals(nullptr, c.boxed));
    }
    // Unboxed values follow the same rules.
    const Vector2 a{0.0f, kNaN}, b{-0.0f, kNaN};
    // x differs only in its sign bit and y is NaN on both sides, so neither a bytewise comparison
    // nor plain float == would find these two equal.
    EXPECT_TRUE(ValueEquals(ClassOf<Vector2>(), &a, &b));
    EXPECT_EQ(ValueGetHashCode(ClassOf<Vector2>(), &a), ValueGetHashCode(ClassOf<Vector2>(), &b));
    // m_Height is the last member, so a copy that stopped short would show here.
    EXPECT_EQ(UnboxValue<Rect>(BoxValue(Rect{1, 2, 3, 4})).m_Height, 4.0f);
    // Four floats of 4 bytes each: the value size leaves out the object header of a box.
    EXPECT_EQ(ClassOf<Color>()->valueSize, 16);
}

TEST(Boxing, TypeTestsExactOrByDerivation)
{
    Enemy* enemy = New<Enemy>();
    Object* enemies = NewArray<Enemy*>(1);
    struct TypeCase {
        const char* name;
        Object* object;
        Class* klass;
        // derived is the answer expected of IsInstance, exact the one expected of IsExactInstance.
        // A row with exact set must have derived set too.
        bool derived;
        bool exact;
    };
    // Arrays of references follow their element classes: Enemy[] passes as Actor[] and Object[],
    // but an Actor[] is no Enemy[]. An int32 array holds values rather than references, so it is
    // no Object[]. An enum likewise passes as Enum but not as its underlying int32.
    const TypeCase cases[] = {
        {"own class", enemy, ClassOf<Enemy>(), true, true},
        {"base class", enemy, ClassOf<Actor>(), true, false},
        {"interface", enemy, ClassOf<IHittable>(), true, false},
        {"unrelated", New<Actor>(), ClassOf<Enemy>(), false, false},
        {"enum as Enum", BoxValue(Team::Red), ClassOf<Enum>(), true, false},
        {"enum as its base type", BoxValue(Team::Red), ClassOf<int32_t>(), false, false},
        {"int as ValueType", BoxValue(int32_t{1}), ClassOf<ValueType>(), true, false},
        {"array as itself", enemies, ArrayClass(ClassOf<Enemy>()), true, true},
        {"array as base-class array", enemies, ArrayClass(ClassOf<Actor>()), true, false},
        {"array as object array", enemies, ArrayClass(ClassOf<Object>()), true, false},
        {"array as Array", enemies, ClassOf<Array>(), true, false},
        {"array as derived-class array", NewArray<Actor*>(1), ArrayClass(ClassOf<Enemy>()), false, false},
        {"value array as object array", NewArray<int32_t>(1), ArrayClass(ClassOf<Object>()), false, false},
        {"null", nullptr, ClassOf<Object>(), false, false},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsInstance(c.object, c.klass) != nullptr, c.derived);
        EXPECT_EQ(IsExactInstance(c.object, c.klass), c.exact);
        // Null is the one object that fails the type test and still casts: CastClass hands it back
        // unchanged, so its row belongs in the else branch.
        if (c.object && !c.derived) {
            try {
                CastClass(c.object, c.klass);
                // Reached only if the cast returned instead of raising; without it a cast that
                // wrongly succeeded would pass unnoticed.
                ADD_FAILURE() << "no exception";
            } catch (const ScriptException& error) {
                EXPECT_EQ(error.Get()->GetClass(), ClassOf<InvalidCastException>());
                EXPECT_EQ(StringToUtf8(error.Get()->m_message), "Specified cast is not valid.");
            }
        } else {
            EXPECT_EQ(CastClass(c.object, c.klass), c.object);
        }
    }
}

TEST(Boxing, DestroyedEngineObjectIsNullOnceTheEngineInstallsItsTest)
{
    Prop* live = NewProp(1);
    Prop* destroyed = NewProp(2, false);
    EXPECT_TRUE(ScriptIsNull(nullptr));
    EXPECT_FALSE(ScriptIsNull(destroyed)); // no test installed: only null is null

    // The callback answers true for a live object, the opposite sense of ScriptIsNull. Its
    // static_cast holds only for EngineObject and classes derived from it, which is why the class
    // is passed along; the string row checks that other objects are left alone.
    SetEngineObjectNullCheck(ClassOf<EngineObject>(), [](Object* object) {
        return static_cast<EngineObject*>(object)->m_CachedPtr != nullptr;
    });
    struct NullCase {
        const char* name;
        Object* reference;
        bool isNull;
    };
    const NullCase cases[] = {
        {"null", nullptr, true},
        {"live engine object", live, false},
        {"destroyed engine object", destroyed, true},
        {"destroyed object of a derived class", New<Enemy>(), true}, // never bound to a native object
        {"script object that is no engine object", StringNew("x"), false},
    };
    for (const NullCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScriptIsNull(c.reference), c.isNull);
    }
    // Reference tests stay reference tests: a destroyed object is still an instance of its class.
    EXPECT_EQ(IsInstance(destroyed, ClassOf<Prop>()), destroyed);
    // The check is shared by the whole program, so it is taken out again before other tests run.
    // The loop uses EXPECT rather than ASSERT, so a failed row does not skip this line.
    SetEngineObjectNullCheck(nullptr, nullptr);
    EXPECT_FALSE(ScriptIsNull(destroyed));
}

TEST(Boxing, DictionaryKeysWithTheirOwnEquality)
{
    // Engine objects compare by instance ID: another wrapper of the same object finds the entry.
    auto* props = New<Dictionary<Prop*, int32_t>>();
    props->Add(NewProp(7), 1);
    // The key is a new wrapper, so a lookup by reference would miss; the shared instance ID 7
    // finds the entry.
    EXPECT_EQ(props->get_Item(NewProp(7)), 1);
    EXPECT_FALSE(props->ContainsKey(NewProp(8)));
    try {
        // A duplicate key makes Add raise instead of replacing the value, and an equal wrapper
        // counts as a duplicate.
        props->Add(NewProp(7), 2);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.Get()->GetClass(), ClassOf<ArgumentException>());
    }
    // A value type's own Equals and GetHashCode decide for value keys.
    auto* cells = New<Dictionary<GridCell, int32_t>>();
    cells->Add(GridCell{1, 2, 100}, 12);
    // Tag 0 against the stored 100 makes no difference to the lookup, while swapping column and
    // row below does: {2, 1} hashes to 63, not 33.
    EXPECT_EQ(cells->get_Item(GridCell{1, 2, 0}), 12);
    EXPECT_FALSE(cells->ContainsKey(GridCell{2, 1, 100}));
    // Hashes the stored key in place, without boxing it by hand: 1 * 31 + 2 = 33. The first key
    // added sits at index 0.
    EXPECT_EQ(ValueGetHashCode(ClassOf<GridCell>(), &cells->_keys->Elements()[0]), 33);
}

TEST(Boxing, IdentityHashIgnoresTheClassOwnHashAndStaysWithTheObject)
{
    // Two wrappers of one engine object are equal and hash alike by their class's rule, but each keeps a hash of its
    // own identity, the same at every call.
    Prop* first = NewProp(7);
    Prop* second = NewProp(7);
    ASSERT_TRUE(ObjectEquals(first, second));
    EXPECT_EQ(ObjectGetHashCode(first), ObjectGetHashCode(second));
    // Had the identity hash gone through Prop::GetHashCode, both sides would be 7.
    EXPECT_NE(ObjectIdentityHashCode(first), ObjectIdentityHashCode(second));
    EXPECT_EQ(ObjectIdentityHashCode(first), ObjectIdentityHashCode(first));
    EXPECT_EQ(ObjectIdentityHashCode(nullptr), 0);
    // A plain object without a hash of its own hashes by identity under both.
    Object* plain = ObjectNew(ClassOf<Object>());
    EXPECT_EQ(ObjectGetHashCode(plain), ObjectIdentityHashCode(plain));
}
