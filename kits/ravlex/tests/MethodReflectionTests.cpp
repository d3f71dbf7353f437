// Tests of the method lookup by exact parameter types, delegates bound to a target and method, generic instances
// for run-time type arguments and field attribute texts in the metadata file.
#include "kits/ravlex/CustomAttributes.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/MetadataFile.h"
#include "kits/ravlex/MetadataRecords.h"
#include "kits/ravlex/MethodReflection.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reflect_test {

struct Marker : ravlex::Attribute {};

// Every method in Base and Derived that counts adds its own amount to m_Calls, so the total tells
// which bodies ran: Own and then Shown(5) give 1000 + 5 = 1005.
struct Base : ravlex::Object {
    int32_t m_Calls = 0;
    void Secret() { ++m_Calls; }
    void Shown(int32_t value) { m_Calls += value; }
};

struct Derived : Base {
    int32_t m_Renamed = 0;
    // Hides Base::Shown(int32_t) in C++, but not in the lookup by parameter types, which has to
    // find both through Derived.
    void Shown(float) { m_Calls += 100; }
    void Own() { m_Calls += 1000; }
    static void Shared() {}
};

// A generic class whose reference arguments share the body over System.Object.
template <class T>
struct Box : ravlex::Object {
    // The braces zero the value, so a box of a reference starts out with null.
    T m_Value{};
    T Get() { return m_Value; }
    static void Describe(ravlex::ClassBuilder<Box>& b)
    {
        b.Field("m_Value", &Box::m_Value);
        b.Method("Get", &Box::Get);
        // Runs for every Box<T> that is described. The body registered by Box<Object*> is the one
        // that serves Box of String in the test below.
        ravlex::RegisterGenericInstanceBody(b.GetClass());
    }
};

} // namespace reflect_test

RAVLEX_DECLARE_CLASS(reflect_test::Marker)
RAVLEX_DECLARE_CLASS(reflect_test::Base)
RAVLEX_DECLARE_CLASS(reflect_test::Derived)

namespace ravlex {
// One partial specialization covers every Box<T>, each built from the same definition "Box" with
// one type parameter, which shows as Box`1 in the type name.
template <class T>
struct ClassDecl<reflect_test::Box<T>> {
    static Class* Get()
    {
        return BuildGenericInstance<reflect_test::Box<T>>(GenericDefinition("Assembly-CSharp.dll", "ReflectTests", "Box", 1),
                                                          {detail::StorageClassOf<T>()}, &reflect_test::Box<T>::Describe);
    }
};
} // namespace ravlex

RAVLEX_DEFINE_CLASS(reflect_test::Marker, "Assembly-CSharp.dll", "ReflectTests", "Marker")
{
    b.Parent<ravlex::Attribute>();
}

RAVLEX_DEFINE_CLASS(reflect_test::Base, "Assembly-CSharp.dll", "ReflectTests", "Base")
{
    RAVLEX_FIELD(m_Calls);
    // Private only in the registered attributes: the C++ method is public, so its address can be
    // taken here. The lookup test depends on this flag.
    b.Method("Secret", &reflect_test::Base::Secret, ravlex::MethodAttributes::Private);
    b.Method("Shown", &reflect_test::Base::Shown);
}

RAVLEX_DEFINE_CLASS(reflect_test::Derived, "Assembly-CSharp.dll", "ReflectTests", "Derived")
{
    b.Parent<reflect_test::Base>();
    // The first call adds the attribute with a text and the second adds another text to it. The
    // field ends up with one Marker and the texts "m_Old" and "m_Older", in that order.
    ravlex::AddFieldAttributeWithText(RAVLEX_FIELD(m_Renamed).Get(), ravlex::ClassOf<reflect_test::Marker>(), "m_Old");
    ravlex::SetFieldAttributeText(ravlex::ClassGetFieldByName(b.GetClass(), "m_Renamed"),
                                  ravlex::ClassOf<reflect_test::Marker>(), "m_Older");
    b.Method("Shown", static_cast<void (reflect_test::Derived::*)(float)>(&reflect_test::Derived::Shown));
    RAVLEX_METHODS(Own, Shared);
}

namespace {

using namespace ravlex;
using reflect_test::Base;
using reflect_test::Derived;

// Runs the call and returns "class|message" of the script exception, or "nothing" if none came. It
// takes a plain function pointer, so the lambdas passed in cannot capture and have to create their
// own objects. Other exception types pass through to the test framework.
std::string Raised(void (*call)())
{
    try {
        call();
    } catch (const ScriptException& raised) {
        return raised.Get()->GetClass()->FullName() + "|" + StringToUtf8(raised.Get()->m_message);
    }
    return "nothing";
}

TEST(MethodReflection, InstanceMethodsByExactParameterTypesAlongTheBinderRules)
{
    Class* derived = ClassOf<Derived>();
    struct Case {
        const char* name;
        Class* klass;
        const char* method;
        std::vector<Class*> parameters;
        Class* declaredBy; // null: not found
    };
    // Types must match exactly: int64_t fits neither the float nor the int32_t overload. Public
    // methods of a base are found through the derived class, private ones only when the lookup
    // starts at the class that declares them.
    const Case cases[] = {
        {"own method", derived, "Own", {}, derived},
        {"overload by float", derived, "Shown", {ClassOf<float>()}, derived},
        {"public base overload by int", derived, "Shown", {ClassOf<int32_t>()}, ClassOf<Base>()},
        {"no widening", derived, "Shown", {ClassOf<int64_t>()}, nullptr},
        {"wrong count", derived, "Own", {ClassOf<int32_t>()}, nullptr},
        {"static never", derived, "Shared", {}, nullptr},
        {"a base's private method is not the class's", derived, "Secret", {}, nullptr},
        {"the declaring class finds its private method", ClassOf<Base>(), "Secret", {}, ClassOf<Base>()},
        {"case-sensitive", derived, "own", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter must rise by one for each lookup, including those that find nothing.
        const int64_t before = InstanceMethodLookupCount();
        const Method* method = ClassGetInstanceMethod(c.klass, c.method, c.parameters);
        EXPECT_EQ(InstanceMethodLookupCount(), before + 1);
        // Comparing the declaring class is enough to tell the two Shown overloads apart, since one
        // belongs to Base and the other to Derived.
        EXPECT_EQ(method != nullptr ? method->declaringClass : nullptr, c.declaredBy);
    }
    EXPECT_TRUE(ClassIsPrimitive(ClassOf<float>()));
    EXPECT_FALSE(ClassIsPrimitive(ClassOf<String>()));
}

TEST(MethodReflection, DelegatesBindATargetAndAFittingMethod)
{
    auto* target = New<Derived>();
    const Method* own = ClassGetInstanceMethod(ClassOf<Derived>(), "Own", {});
    auto* action = DelegateCreateForMethod<Action>(target, own);
    action->Invoke();
    EXPECT_EQ(target->m_Calls, 1000);
    EXPECT_EQ(action->m_target, target);

    // The method comes from Base and the target is a Derived: an object of a derived class is a
    // fitting target.
    auto* withInt = DelegateCreateForMethod<ActionOf<int32_t>>(
        target, ClassGetInstanceMethod(ClassOf<Base>(), "Shown", {ClassOf<int32_t>()}));
    withInt->Invoke(5);
    EXPECT_EQ(target->m_Calls, 1005);

    // Own takes no parameter, but the delegate would pass an int.
    EXPECT_EQ(Raised([] {
                  DelegateCreateForMethod<ActionOf<int32_t>>(
                      New<Derived>(), ClassGetInstanceMethod(ClassOf<Derived>(), "Own", {}));
              }),
              "System.ArgumentException|Error binding to target method.");
    // The reverse of the fitting case: a Base object is no Derived, so a method of Derived cannot
    // be bound to it.
    EXPECT_EQ(Raised([] {
                  DelegateCreateForMethod<Action>(New<Base>(), ClassGetInstanceMethod(ClassOf<Derived>(), "Own", {}));
              }),
              "System.ArgumentException|Error binding to target method.");
    EXPECT_EQ(Raised([] { DelegateCreateForMethod<Action>(New<Base>(), nullptr); }),
              "System.ArgumentNullException|Value cannot be null.\nParameter name: method");
}

// A generic class exists at run time only for bodies that were compiled. Box<int32_t> is found as
// it is, double has no body and gives null, and String, a reference type, can use the body over
// Object.
TEST(MethodReflection, ReferenceTypeArgumentsShareTheBodyOverObject)
{
    Class* shared = ClassOf<reflect_test::Box<Object*>>();
    Class* ints = ClassOf<reflect_test::Box<int32_t>>();
    Class* definition = shared->genericClass;
    EXPECT_EQ(MakeGenericInstance(definition, {ClassOf<int32_t>()}), ints);
    EXPECT_EQ(MakeGenericInstance(definition, {ClassOf<double>()}), nullptr);

    Class* strings = MakeGenericInstance(definition, {ClassOf<String>()});
    ASSERT_NE(strings, nullptr);
    // Asking again with the same arguments must return the same class, so classes can be compared
    // by pointer.
    EXPECT_EQ(MakeGenericInstance(definition, {ClassOf<String>()}), strings);
    EXPECT_EQ(strings->genericArguments, std::vector<Class*>{ClassOf<String>()});
    // The code is shared but the metadata is not: field and return type name String, not Object.
    EXPECT_EQ(ClassGetFieldByName(strings, "m_Value")->type->klass, ClassOf<String>());
    const Method* get = ClassFindMethod(strings, "Get", 0, MethodFilter::DeclaredOnly);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->returnType->klass, ClassOf<String>());

    // Its objects run the shared code.
    auto* box = static_cast<reflect_test::Box<Object*>*>(ObjectNew(strings));
    ASSERT_NE(box, nullptr);
    box->m_Value = StringNew("kept");
    // Get has no parameters, so there is no argument array to pass.
    Object* result = get->invoker(*get, box, nullptr);
    EXPECT_EQ(StringToUtf8(static_cast<String*>(result)), "kept");
    EXPECT_EQ(*ClassGenericArgumentsOf(strings, definition), std::vector<Class*>{ClassOf<String>()});
    EXPECT_EQ(StringToUtf8(TypeGetAssemblyQualifiedName(ClassGetSystemType(strings))),
              "ReflectTests.Box`1[[System.String, mscorlib, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null]], "
              "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
}

TEST(MethodReflection, FieldAttributeTextsGoIntoTheMetadataFile)
{
    const Field* field = ClassGetFieldByName(ClassOf<Derived>(), "m_Renamed");
    ASSERT_NE(field, nullptr);
    // Texts are kept per attribute in the order they were added, while the attribute itself is
    // listed once.
    EXPECT_EQ(FieldAttributeTexts(field, ClassOf<reflect_test::Marker>()), (std::vector<std::string>{"m_Old", "m_Older"}));
    EXPECT_EQ(field->attributes, std::vector<Class*>{ClassOf<reflect_test::Marker>()});

    std::vector<AssemblyRecord> assemblies;
    std::string error;
    ASSERT_TRUE(ParseMetadataRecords(BuildMetadataFile(), assemblies, error)) << error;
    // Points into `assemblies`, which must stay unchanged until the last use below.
    const FieldRecord* record = nullptr;
    for (const AssemblyRecord& assembly : assemblies)
        for (const ClassRecord& klass : assembly.classes)
            if (klass.FullName() == "ReflectTests.Derived")
                for (const FieldRecord& candidate : klass.fields)
                    if (candidate.name == "m_Renamed")
                        record = &candidate;
    ASSERT_NE(record, nullptr);
    // The file holds a flat list of pairs, so the attribute's name is repeated for each of its
    // texts.
    const std::vector<std::pair<std::string, std::string>> expected = {{"ReflectTests.Marker", "m_Old"},
                                                                       {"ReflectTests.Marker", "m_Older"}};
    EXPECT_EQ(record->attributeTexts, expected);
}

} // namespace
