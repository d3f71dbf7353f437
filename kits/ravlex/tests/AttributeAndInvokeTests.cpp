// Attributes and invoke-by-name: attributes written with constructor arguments read back as objects (own or with the
// bases'), and invoke-by-name through the default binder's choice of overload and conversions.
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/CustomAttributes.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/TypeInvoke.h"

#include <gtest/gtest.h>

#include <string>

namespace reflection_test {

// Has no fields, so it stands for an attribute written without arguments; Describe gives just its
// class name.
struct Marker : ravlex::Attribute {};
struct Named : ravlex::Attribute {
    ravlex::String* m_Name = nullptr;
    int32_t m_Order = 0;
};
// An attribute whose stored fields come from its base.
struct NamedTwice : Named {};

// Base and Derived both carry attributes, which lets the tests tell a class's own attributes from
// those it gets through its parent.
struct Base : ravlex::Object {};
struct Derived : Base {};

struct Scorer : ravlex::Object {
    // Each instance method except Fail and Hidden writes here which overload ran and, where it
    // matters, the converted value. InvokeByName empties it first, so an empty text afterwards
    // means that no recording method ran.
    static std::string s_Last;
    void SetScore(int64_t score) { s_Last = "long " + std::to_string(score); }
    // std::to_string prints a double with six decimals, which is why 0.5 is expected as
    // "0.500000".
    void SetRatio(double ratio) { s_Last = "double " + std::to_string(ratio); }
    void SetByte(uint8_t value) { s_Last = "byte " + std::to_string(value); }
    void Take(ravlex::Object* any) { s_Last = any != nullptr ? "object" : "null object"; }
    void Overload(int32_t value) { s_Last = "int " + std::to_string(value); }
    void Overload(int64_t value) { s_Last = "long " + std::to_string(value); }
    void Pick(float) { s_Last = "float"; }
    void Pick(double) { s_Last = "double"; }
    // A mirrored pair: for two integers each overload is the better one in one position and the
    // worse one in the other, so neither can win.
    void Cross(float, double) { s_Last = "float, double"; }
    void Cross(double, float) { s_Last = "double, float"; }
    void Fail() { ravlex::Raise<ravlex::InvalidOperationException>("failed inside"); }
    static int32_t Twice(int32_t value) { return value * 2; }
    // An ordinary public member in C++; only the flag given at its registration below makes it
    // private to invoke-by-name.
    int32_t Hidden() { return 7; }
};
std::string Scorer::s_Last;

} // namespace reflection_test

RAVLEX_DECLARE_CLASS(reflection_test::Marker)
RAVLEX_DECLARE_CLASS(reflection_test::Named)
RAVLEX_DECLARE_CLASS(reflection_test::NamedTwice)
RAVLEX_DECLARE_CLASS(reflection_test::Base)
RAVLEX_DECLARE_CLASS(reflection_test::Derived)
RAVLEX_DECLARE_CLASS(reflection_test::Scorer)

using namespace reflection_test;

RAVLEX_DEFINE_CLASS(Marker, "ReflectionTests.dll", "Reflection", "Marker")
{
    b.Parent<ravlex::Attribute>();
}
RAVLEX_DEFINE_CLASS(Named, "ReflectionTests.dll", "Reflection", "Named")
{
    b.Parent<ravlex::Attribute>();
    RAVLEX_FIELDS(m_Name, m_Order);
}
RAVLEX_DEFINE_CLASS(NamedTwice, "ReflectionTests.dll", "Reflection", "NamedTwice")
{
    // Registers no fields of its own. The parent link is what makes it match when attributes of
    // type Named are asked for.
    b.Parent<Named>();
}
RAVLEX_DEFINE_CLASS(Base, "ReflectionTests.dll", "Reflection", "Base")
{
    b.ClassAttribute<Marker>();
    // The lambda fills in the attribute object in place of constructor arguments. m_Order is not
    // set and keeps its default, so this one reads back as "Named base 0".
    ravlex::ClassAttributeWith<Named>(b, [](Named& a) { a.m_Name = ravlex::StringNew("base"); });
}
RAVLEX_DEFINE_CLASS(Derived, "ReflectionTests.dll", "Reflection", "Derived")
{
    b.Parent<Base>();
    // The order of these three calls is what the tests expect back. The NamedTwice between two
    // Named shows that the list follows the written order and is not grouped by class.
    ravlex::ClassAttributeWith<Named>(b, [](Named& a) {
        a.m_Name = ravlex::StringNew("first");
        a.m_Order = 1;
    });
    ravlex::ClassAttributeWith<NamedTwice>(b, [](NamedTwice& a) {
        a.m_Name = ravlex::StringNew("inherited field");
        a.m_Order = 2;
    });
    ravlex::ClassAttributeWith<Named>(b, [](Named& a) {
        a.m_Name = ravlex::StringNew("second");
        a.m_Order = 3;
    });
}
RAVLEX_DEFINE_CLASS(Scorer, "ReflectionTests.dll", "Reflection", "Scorer")
{
    RAVLEX_METHODS(SetScore, SetRatio, SetByte, Take, Fail, Twice);
    // An overloaded name has no single address, so the cast picks the member function. Both are
    // registered under the same text, which leaves the choice to the binder at the call.
    b.Method("Overload", static_cast<void (Scorer::*)(int32_t)>(&Scorer::Overload));
    b.Method("Overload", static_cast<void (Scorer::*)(int64_t)>(&Scorer::Overload));
    b.Method("Pick", static_cast<void (Scorer::*)(float)>(&Scorer::Pick));
    b.Method("Pick", static_cast<void (Scorer::*)(double)>(&Scorer::Pick));
    b.Method("Cross", static_cast<void (Scorer::*)(float, double)>(&Scorer::Cross));
    b.Method("Cross", static_cast<void (Scorer::*)(double, float)>(&Scorer::Cross));
    RAVLEX_METHOD(Hidden, ravlex::MethodAttributes::Private);
}

namespace {

std::string Describe(ravlex::Object* attribute)
{
    // The cast also succeeds for NamedTwice, so the printed name is taken from the object's class
    // rather than from the C++ type: "NamedTwice inherited field 2".
    if (auto* named = dynamic_cast<Named*>(attribute))
        return attribute->GetClass()->name + " " + ravlex::StringToUtf8(named->m_Name) + " " +
               std::to_string(named->m_Order);
    return attribute->GetClass()->name;
}

std::vector<std::string> AttributesOf(ravlex::Class* klass, ravlex::Class* type, bool inherit)
{
    // A null type asks for attributes of every class; with inherit set, those of the base classes
    // follow the class's own.
    ravlex::Array* attributes = ravlex::ClassGetCustomAttributes(klass, type, inherit);
    std::vector<std::string> described;
    for (int32_t i = 0; i < attributes->Length(); ++i)
        described.push_back(Describe(reinterpret_cast<ravlex::Object**>(attributes->Data())[i]));
    return described;
}

} // namespace

TEST(CustomAttributes, ConstructorArgumentsComeBackInWrittenOrderOwnOrWithTheBases)
{
    using V = std::vector<std::string>;
    ravlex::Class* derived = ravlex::ClassOf<Derived>();
    ravlex::Class* named = ravlex::ClassOf<Named>();
    EXPECT_EQ(AttributesOf(derived, nullptr, false), (V{"Named first 1", "NamedTwice inherited field 2", "Named second 3"}));
    // A derived attribute class counts as one of its base's; the class's own come before its base's.
    EXPECT_EQ(AttributesOf(derived, named, true),
              (V{"Named first 1", "NamedTwice inherited field 2", "Named second 3", "Named base 0"}));
    // Marker is written on Base only, so Derived has it only when the bases are included.
    EXPECT_EQ(AttributesOf(derived, ravlex::ClassOf<Marker>(), false), V{});
    EXPECT_EQ(AttributesOf(derived, ravlex::ClassOf<Marker>(), true), V{"Marker"});
    EXPECT_EQ(AttributesOf(ravlex::ClassOf<Base>(), nullptr, false), (V{"Marker", "Named base 0"}));
    // The attribute list the engine's checks read holds the classes with arguments too.
    EXPECT_TRUE(ravlex::ClassHasAttribute(derived, ravlex::ClassOf<NamedTwice>()));
}

TEST(CustomAttributes, EveryCallMakesNewObjectsInAnArrayOfTheAskedType)
{
    ravlex::Class* derived = ravlex::ClassOf<Derived>();
    ravlex::Array* first = ravlex::ClassGetCustomAttributes(derived, ravlex::ClassOf<Named>(), false);
    ravlex::Array* second = ravlex::ClassGetCustomAttributes(derived, ravlex::ClassOf<Named>(), false);
    // An ASSERT, because the lines below read element 0 of the array.
    ASSERT_EQ(first->Length(), 3);
    auto* a = reinterpret_cast<Named**>(first->Data())[0];
    auto* b = reinterpret_cast<Named**>(second->Data())[0];
    EXPECT_NE(a, b);
    // Changing one object and finding the other still at its written 1 shows that the two calls
    // share no stored copy.
    a->m_Order = 99;
    EXPECT_EQ(b->m_Order, 1);
    // The element class is the one asked for, even though one of the three elements is a
    // NamedTwice.
    EXPECT_EQ(first->GetClass()->elementClass, ravlex::ClassOf<Named>());
}

namespace {

// Invokes by name on a new Scorer; the raised exception's class and message, or "" with the result in outResult.
std::string InvokeByName(const char* name, ravlex::Object* argument, int32_t flags, bool withArray,
                         ravlex::Object** outResult = nullptr, ravlex::Object* target = nullptr)
{
    Scorer::s_Last.clear();
    // A null target is replaced by a new Scorer, so static calls made through this helper are
    // handed a target as well.
    if (target == nullptr)
        target = ravlex::New<Scorer>();
    ravlex::Array* args = nullptr;
    // One null argument and no arguments are different requests: the first is an array holding a
    // null, the second a null array. With "Take" the first runs the method and the second finds
    // none.
    if (withArray) {
        args = ravlex::ArrayNew(ravlex::ClassOf<ravlex::Object>(), 1);
        reinterpret_cast<ravlex::Object**>(args->Data())[0] = argument;
    }
    try {
        ravlex::Object* result =
            ravlex::TypeInvokeMember(ravlex::ClassOf<Scorer>(), ravlex::StringNew(name), flags, target, args);
        // Written only when the call succeeds; after a raise the caller's variable keeps what it
        // held before.
        if (outResult)
            *outResult = result;
        return "";
    } catch (const ravlex::ScriptException& raised) {
        // The class name comes without its namespace, which is the form the expected texts use.
        return raised.Get()->GetClass()->name + ": " + ravlex::StringToUtf8(raised.Get()->m_message);
    }
}

// 0x100 + 0x20 + 0x10 + 0x4. kStatic has 0x8 in place of 0x4, and the 0x114 used further down is
// this value without the non-public 0x20.
constexpr int32_t kInstance = 0x134; // invoke method, public, non-public, instance
constexpr int32_t kStatic = 0x138;   // invoke method, public, non-public, static

} // namespace

TEST(TypeInvokeMember, TheDefaultBinderConvertsOrRefusesEachArgument)
{
    // In each row just one of received and raised is filled: either a method ran and recorded its
    // call, or the binder refused and nothing ran.
    struct BindCase {
        const char* method;
        ravlex::Object* argument;
        std::string received;
        std::string raised;
    };
    // The rows pair widening with its refusals. A uint32 of 4000000000 is too large for int32 but
    // fits the long parameter unchanged, while an int32 of 1 is refused for a byte although the
    // value would fit: the types decide, not the value. Fail takes no parameter, so an array with
    // one null in it does not match.
    const BindCase cases[] = {
        {"SetScore", ravlex::BoxValue<int32_t>(5), "long 5", ""},
        {"SetScore", ravlex::BoxValue<int64_t>(-9000000000LL), "long -9000000000", ""},
        {"SetScore", ravlex::BoxValue<uint32_t>(4000000000u), "long 4000000000", ""},
        {"SetRatio", ravlex::BoxValue<float>(0.5f), "double 0.500000", ""},
        {"SetRatio", ravlex::BoxValue<int16_t>(-3), "double -3.000000", ""},
        {"SetByte", ravlex::BoxValue<uint8_t>(200), "byte 200", ""},
        {"Take", ravlex::BoxValue<int32_t>(1), "object", ""},
        {"Take", nullptr, "null object", ""},
        // Narrowing and unrelated kinds are no conversion of the binder.
        {"SetScore", ravlex::BoxValue<double>(5.0), "", "MissingMethodException: Method 'Reflection.Scorer.SetScore' not found."},
        {"SetByte", ravlex::BoxValue<int32_t>(1), "", "MissingMethodException: Method 'Reflection.Scorer.SetByte' not found."},
        {"SetScore", ravlex::StringNew("5"), "", "MissingMethodException: Method 'Reflection.Scorer.SetScore' not found."},
        {"SetRatio", ravlex::BoxValue<bool>(true), "", "MissingMethodException: Method 'Reflection.Scorer.SetRatio' not found."},
        // The exact overload wins over a widening one.
        {"Overload", ravlex::BoxValue<int32_t>(3), "int 3", ""},
        {"Overload", ravlex::BoxValue<int64_t>(3), "long 3", ""},
        // Of two widenings the more specific parameter wins (float converts to double, not back).
        {"Pick", ravlex::BoxValue<int32_t>(1), "float", ""},
        {"Fail", nullptr, "", "MissingMethodException: Method 'Reflection.Scorer.Fail' not found."},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " -> " + c.received + c.raised);
        EXPECT_EQ(InvokeByName(c.method, c.argument, kInstance, true), c.raised);
        // Also checked for refused calls, where the empty text shows that no method ran before the
        // exception.
        EXPECT_EQ(Scorer::s_Last, c.received);
    }
}

TEST(TypeInvokeMember, FlagsChooseStaticOrInstanceAndNoArrayIsNoArgument)
{
    ravlex::Object* result = nullptr;
    // Non-public methods are found with the non-public flag, and the result comes back boxed.
    EXPECT_EQ(InvokeByName("Hidden", nullptr, kInstance, false, &result), "");
    ASSERT_NE(result, nullptr);
    // Hidden returns a plain int32, so the result has to be unboxed before it can be compared.
    EXPECT_EQ(ravlex::UnboxValue<int32_t>(result), 7);
    EXPECT_EQ(InvokeByName("Hidden", nullptr, 0x114, false), // public only
              "MissingMethodException: Method 'Reflection.Scorer.Hidden' not found.");
    // A static method only with the static flags, and without a target.
    EXPECT_EQ(InvokeByName("Twice", ravlex::BoxValue<int16_t>(21), kStatic, true, &result), "");
    // The int16 21 was widened to the int32 parameter before the call, and doubling gives 42.
    EXPECT_EQ(ravlex::UnboxValue<int32_t>(result), 42);
    EXPECT_EQ(InvokeByName("Twice", ravlex::BoxValue<int32_t>(21), kInstance, true),
              "MissingMethodException: Method 'Reflection.Scorer.Twice' not found.");
    // No argument array matches only a parameterless method.
    EXPECT_EQ(InvokeByName("Take", nullptr, kInstance, false),
              "MissingMethodException: Method 'Reflection.Scorer.Take' not found.");
    // What the method raises comes back wrapped, the original inside.
    Scorer::s_Last.clear();
    // Calls TypeInvokeMember directly because InvokeByName returns only the outer class and
    // message and would lose the inner exception checked here.
    try {
        ravlex::TypeInvokeMember(ravlex::ClassOf<Scorer>(), ravlex::StringNew("Fail"), kInstance, ravlex::New<Scorer>(),
                                 nullptr);
        ADD_FAILURE() << "nothing raised";
    } catch (const ravlex::ScriptException& raised) {
        EXPECT_EQ(raised.Get()->GetClass(), ravlex::ClassOf<ravlex::TargetInvocationException>());
        // An ASSERT, since the next line reads the message through this pointer.
        ASSERT_NE(raised.Get()->m_innerException, nullptr);
        EXPECT_EQ(ravlex::StringToUtf8(raised.Get()->m_innerException->m_message), "failed inside");
    }
}

TEST(TypeInvokeMember, TwoOverloadsNeitherMoreSpecificAreAmbiguous)
{
    // Built by hand because InvokeByName passes one argument at most.
    ravlex::Array* args = ravlex::ArrayNew(ravlex::ClassOf<ravlex::Object>(), 2);
    reinterpret_cast<ravlex::Object**>(args->Data())[0] = ravlex::BoxValue<int32_t>(1);
    reinterpret_cast<ravlex::Object**>(args->Data())[1] = ravlex::BoxValue<int32_t>(2);
    Scorer::s_Last.clear();
    try {
        // An int32 converts to float and to double, and float is the more specific. The first
        // argument therefore favours Cross(float, double) and the second Cross(double, float), so
        // there is no winner.
        ravlex::TypeInvokeMember(ravlex::ClassOf<Scorer>(), ravlex::StringNew("Cross"), kInstance, ravlex::New<Scorer>(),
                                 args);
        ADD_FAILURE() << "nothing raised";
    } catch (const ravlex::ScriptException& raised) {
        EXPECT_EQ(raised.Get()->GetClass(), ravlex::ClassOf<ravlex::AmbiguousMatchException>());
    }
    // The ambiguity is found before any call is made, so neither overload has recorded anything.
    EXPECT_EQ(Scorer::s_Last, "");
    // A float and a double pick the overload that takes each exactly.
    reinterpret_cast<ravlex::Object**>(args->Data())[0] = ravlex::BoxValue<double>(1);
    // The same array is used again with new elements. A double does not narrow to float, so
    // Cross(float, double) drops out on the first argument and only the other overload fits.
    reinterpret_cast<ravlex::Object**>(args->Data())[1] = ravlex::BoxValue<float>(2);
    ravlex::TypeInvokeMember(ravlex::ClassOf<Scorer>(), ravlex::StringNew("Cross"), kInstance, ravlex::New<Scorer>(), args);
    EXPECT_EQ(Scorer::s_Last, "double, float");
}
