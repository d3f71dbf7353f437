// Object model and metadata: layouts as reflection reports them, method search, subclass tests, boxing.
#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/tests/TestClasses.h"

#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/RuntimeThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ravlex;
using namespace ravlex_test;

namespace {

// Looks a field up through the metadata and returns its offset from the start of the object,
// header included. An unknown name gives -1, which no field here has, so a missing field fails the
// comparison instead of dereferencing null.
int32_t FieldOffset(Class* klass, const char* name)
{
    const Field* field = ClassGetFieldByName(klass, name);
    return field ? field->offset : -1;
}

// Measures the offset on a live object by subtracting byte addresses. Enemy has virtual functions
// and so is not a standard-layout type, for which alone offsetof is guaranteed to work.
template <class T, class M>
int32_t CppOffset(T* object, M* member)
{
    return static_cast<int32_t>(reinterpret_cast<unsigned char*>(member) - reinterpret_cast<unsigned char*>(object));
}

// Walks the path an embedding engine would take: domain, assembly, image, then class by namespace
// and name.
Class* Find(const char* assembly, const char* nameSpace, const char* name)
{
    return ClassFromName(AssemblyGetImage(OpenAssembly(GetDomain(), assembly)), nameSpace, name);
}

} // namespace

TEST(ObjectModel, FieldOffsetsMatchTheCppLayout)
{
    Enemy* enemy = New<Enemy>();
    Class* klass = Find("Assembly-CSharp.dll", "Game", "Enemy");
    // The lookup by name and the C++ type must lead to the same Class object, not merely an equal
    // one; the class comparisons in these tests are pointer comparisons.
    ASSERT_EQ(klass, ClassOf<Enemy>());
    EXPECT_EQ(enemy->GetClass(), klass);
    // Fields start after a 16-byte header. The 4-byte id at 16 is followed by 4 bytes of padding
    // so that the pointer lies at 24, and the first field of Actor follows at 32.
    EXPECT_EQ(FieldOffset(ClassOf<EngineObject>(), "m_InstanceID"), 16);
    EXPECT_EQ(FieldOffset(ClassOf<EngineObject>(), "m_CachedPtr"), 24);
    EXPECT_EQ(FieldOffset(ClassOf<Actor>(), "m_Health"), 32);
    EXPECT_EQ(FieldOffset(ClassOf<Actor>(), "m_Position"), CppOffset(enemy, &enemy->m_Position));
    EXPECT_EQ(FieldOffset(klass, "m_Team"), CppOffset(enemy, &enemy->m_Team));
    EXPECT_EQ(FieldOffset(klass, "m_Next"), CppOffset(enemy, &enemy->m_Next));
    EXPECT_EQ(FieldOffset(klass, "m_Path"), CppOffset(enemy, &enemy->m_Path));
    // The instance size includes the header and any tail padding, just as sizeof does.
    EXPECT_EQ(klass->instanceSize, static_cast<int32_t>(sizeof(Enemy)));
    // Value-type fields count the header too, so a boxed Vector3 reads the same way.
    EXPECT_EQ(FieldOffset(ClassOf<Vector3>(), "x"), 16);
    // z is the third float, so 16 + 2 * 4 = 24.
    EXPECT_EQ(FieldOffset(ClassOf<Vector3>(), "z"), 24);
    // A bare Vector3 takes 3 * 4 = 12 bytes; boxed, it takes the header as well, 16 + 12 = 28.
    EXPECT_EQ(ClassOf<Vector3>()->valueSize, 12);
    EXPECT_EQ(ClassOf<Vector3>()->instanceSize, 28);

    // Writing through the reported offset lands in the C++ member.
    *reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(enemy) + FieldOffset(klass, "m_Team")) = 2;
    EXPECT_EQ(enemy->m_Team, Team::Blue);
}

TEST(ObjectModel, FieldTypesAndAttributes)
{
    struct FieldCase {
        Class* klass;
        const char* name;
        TypeCode code;
        const char* typeName;
    };
    // An enum field such as m_Team reports ValueType and not the code of its underlying integer,
    // and strings and one-dimensional arrays have codes of their own. The static s_Spawned is
    // found by the same lookup as the instance fields.
    const FieldCase cases[] = {
        {ClassOf<EngineObject>(), "m_InstanceID", TypeCode::I4, "System.Int32"},
        {ClassOf<EngineObject>(), "m_CachedPtr", TypeCode::I, "System.IntPtr"},
        {ClassOf<Actor>(), "m_Name", TypeCode::String, "System.String"},
        {ClassOf<Actor>(), "m_Position", TypeCode::ValueType, "TavixEngine.Vector3"},
        {ClassOf<Enemy>(), "m_Team", TypeCode::ValueType, "Game.Team"},
        {ClassOf<Enemy>(), "m_Next", TypeCode::Class, "Game.Enemy"},
        {ClassOf<Enemy>(), "m_Path", TypeCode::SzArray, "TavixEngine.Vector3[]"},
        {ClassOf<Enemy>(), "s_Spawned", TypeCode::I4, "System.Int32"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Field* field = ClassGetFieldByName(c.klass, c.name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type->code, c.code);
        EXPECT_EQ(TypeGetName(field->type), c.typeName);
        // The parent is the class that declares the field, so each row must name that class and
        // not a derived one.
        EXPECT_EQ(field->parent, c.klass);
    }
    const Field* name = ClassGetFieldByName(ClassOf<Actor>(), "m_Name");
    // m_Name is the case of a field that is not public and yet carries SerializeField; m_Health
    // below is the plain public one. Access and attribute are thus read independently.
    EXPECT_FALSE(IsPublicFieldAccess(name->flags));
    EXPECT_TRUE(FieldHasAttribute(name, ClassOf<SerializeField>()));
    EXPECT_TRUE(IsPublicFieldAccess(ClassGetFieldByName(ClassOf<Actor>(), "m_Health")->flags));
    EXPECT_EQ(ClassGetFieldByName(ClassOf<Enemy>(), "s_Spawned")->flags & FieldAttributes::Static, FieldAttributes::Static);
    const Field* literal = ClassGetFieldByName(ClassOf<Enemy>(), "kMaxHealth");
    // Comparing the masked value with 0x50 requires both bits; a test for non-zero would pass with
    // just one of them.
    EXPECT_EQ(literal->flags & 0x50, 0x50);
    EXPECT_EQ(literal->literalValue, 250);
    // For an array type this yields the class of its elements.
    EXPECT_EQ(TypeGetClassOrElementClass(ClassGetFieldByName(ClassOf<Enemy>(), "m_Path")->type), ClassOf<Vector3>());

    std::vector<std::string> order;
    for (const Field* field : ClassOf<Enemy>()->fields)
        order.push_back(field->name);
    // The list holds the fields Enemy declares itself, in this fixed order; inherited ones such as
    // m_Health are not in it. The extra parentheses keep the macro from splitting the braced list
    // at its commas.
    EXPECT_EQ(order, (std::vector<std::string>{"m_Team", "m_Next", "m_Path", "s_Spawned", "kMaxHealth"}));
}

TEST(ObjectModel, ArraysHaveHeaderThenInlineElements)
{
    ArrayOf<Vector3>* path = NewArray<Vector3>(3);
    path->Elements()[1] = {1, 2, 3};
    Class* klass = path->GetClass();
    // Asking for the array class again must return the same object, so array classes can be
    // compared by pointer too.
    EXPECT_EQ(klass, ArrayClass(ClassOf<Vector3>(), 1));
    EXPECT_EQ(klass->elementSize, 12);
    EXPECT_EQ(klass->byval.code, TypeCode::SzArray);
    EXPECT_EQ(path->Length(), 3);
    unsigned char* base = reinterpret_cast<unsigned char*>(path);
    // Elements begin at byte 32 and follow each other without gaps: element 1 of a 12-byte type is
    // at 32 + 12 = 44, and its z, 8 bytes further, is read back below as 3.
    EXPECT_EQ(static_cast<unsigned char*>(ArrayElementAddress(path, 0, klass->elementSize)), base + 32);
    EXPECT_EQ(static_cast<unsigned char*>(ArrayElementAddress(path, 1, klass->elementSize)), base + 44);
    EXPECT_EQ(*reinterpret_cast<float*>(base + 44 + 8), 3.0f);

    ArrayOf<Enemy*>* enemies = NewArray<Enemy*>(2);
    // An array of references stores pointers, so its element size is 8 whatever the size of Enemy.
    EXPECT_EQ(enemies->GetClass()->elementSize, 8);
    EXPECT_EQ(TypeGetName(&enemies->GetClass()->byval), "Game.Enemy[]");
    Enemy* enemy = New<Enemy>();
    (*enemies)[1] = enemy;
    EXPECT_EQ(*static_cast<Object**>(ArrayElementAddress(enemies, 1, 8)), enemy);
    // Index 2 is the first one past the end of a two-element array. FAIL records the missing
    // exception and leaves the test; otherwise the script exception is taken out of its C++
    // wrapper to check class and message.
    try {
        (*enemies)[2] = enemy;
        FAIL() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.Get()->GetClass(), ClassOf<IndexOutOfRangeException>());
        EXPECT_EQ(StringToUtf8(error.Get()->m_message), "Array index is out of range.");
    }
}

TEST(ObjectModel, ObjectNewSkipsTheConstructorWhichRunsByMetadata)
{
    Class* klass = ClassOf<Enemy>();
    Object* object = ObjectNew(klass);
    ASSERT_NE(object, nullptr);
    Enemy* enemy = static_cast<Enemy*>(object);
    // The memory comes zeroed: 0 here, against the 100 that the constructor sets further down.
    EXPECT_EQ(enemy->m_Health, 0);
    EXPECT_EQ(enemy->Describe(), 2); // the vtable is in place without a constructor
    // DeclaredOnly keeps the search from climbing to the constructor of Actor, which would set up
    // just part of the object.
    const Method* constructor = ClassFindMethod(klass, ".ctor", 0, MethodFilter::DeclaredOnly);
    ASSERT_NE(constructor, nullptr);
    // The constructor runs on the object that already exists; it has no parameters, so the
    // argument array may be null.
    constructor->invoker(*constructor, object, nullptr);
    EXPECT_EQ(enemy->m_Health, 100);
    EXPECT_EQ(enemy->GetClass(), klass);
    EXPECT_EQ(Enemy::s_Spawned, 5); // the static constructor ran before the first instance
    // Classes that cannot be instantiated, here an interface and the base of value types, give
    // null and no exception.
    EXPECT_EQ(ObjectNew(ClassOf<IHittable>()), nullptr);
    EXPECT_EQ(ObjectNew(ClassOf<ValueType>()), nullptr);
}

TEST(ObjectModel, MethodSearchFollowsNameCountAndFilters)
{
    Class* enemy = ClassOf<Enemy>();
    Class* actor = ClassOf<Actor>();
    // "Reset" has one parameter on Enemy, none on Actor.
    const Method* withOne = ClassFindMethod(enemy, "Reset", 1, 0);
    ASSERT_NE(withOne, nullptr);
    EXPECT_EQ(withOne->declaringClass, enemy);
    // A count of -1 accepts any number of parameters, so the nearest class wins and the result is
    // the one-parameter method of Enemy.
    EXPECT_EQ(ClassFindMethod(enemy, "Reset", -1, 0), withOne);
    EXPECT_EQ(ClassFindMethod(enemy, "Reset", 0, 0)->declaringClass, actor); // the open generic one is skipped
    // The filter passes over the method on Enemy and the search goes on to Actor; adding
    // DeclaredOnly on the next line stops it at Enemy and leaves nothing.
    EXPECT_EQ(ClassFindMethod(enemy, "Reset", -1, MethodFilter::RejectWithParameters)->declaringClass, actor);
    EXPECT_EQ(ClassFindMethod(enemy, "Reset", -1, MethodFilter::RejectWithParameters | MethodFilter::DeclaredOnly), nullptr);
    // Count is static and is found on Actor from Enemy unless statics are rejected. Describe is
    // the opposite case, and names are matched with case.
    EXPECT_EQ(ClassFindMethod(enemy, "Count", -1, MethodFilter::RejectStatic), nullptr);
    EXPECT_EQ(ClassFindMethod(enemy, "Count", -1, MethodFilter::RejectInstance)->declaringClass, actor);
    EXPECT_EQ(ClassFindMethod(enemy, "Describe", -1, MethodFilter::RejectInstance), nullptr);
    EXPECT_EQ(ClassFindMethod(enemy, "reset", -1, 0), nullptr);

    std::vector<const Method*> methods;
    ClassCollectMethods(enemy, methods, MethodFilter::RejectStatic | MethodFilter::RejectWithParameters);
    std::vector<std::string> names;
    for (const Method* method : methods)
        names.push_back(method->declaringClass->name + "::" + method->name);
    // The order runs from the class up through its bases. Overridden methods are not merged, so
    // Describe appears for Enemy and again for Actor. The two Object entries come from different
    // classes with the same short name, as the namespace is not part of it.
    EXPECT_EQ(names, (std::vector<std::string>{"Enemy::.ctor", "Enemy::Describe", "Enemy::Reset", "Actor::.ctor",
                                               "Actor::Describe", "Actor::Reset", "Object::.ctor", "Object::.ctor"}));
}

TEST(ObjectModel, InvokersCallTheCppFunctions)
{
    Enemy* enemy = New<Enemy>();
    int32_t damage = 30;
    // Arguments are passed as an array of pointers, and for a value type the pointer leads to the
    // raw value, not to a box.
    void* args[] = {&damage};
    const Method* hit = ClassFindMethod(ClassOf<IHittable>(), "Hit", 1, 0);
    // The method was found on the interface, yet the call must reach the code of Enemy: 100 health
    // less 30 damage comes back boxed as 70.
    Object* result = hit->invoker(*hit, enemy, args);
    EXPECT_EQ(UnboxValue<int32_t>(result), 70);
    EXPECT_EQ(ObjectGetVirtualMethod(enemy, ClassFindMethod(ClassOf<Actor>(), "Describe", 0, 0))->declaringClass, ClassOf<Enemy>());
    const Method* describe = ClassFindMethod(ClassOf<Actor>(), "Describe", 0, 0);
    // Invoking the method found on Actor still dispatches virtually, so the answer is the 2 of
    // Enemy.
    EXPECT_EQ(UnboxValue<int32_t>(describe->invoker(*describe, enemy, nullptr)), 2);
    const Method* count = ClassFindMethod(ClassOf<Actor>(), "Count", 0, 0);
    // A static method needs no target, so null is passed for both object and arguments.
    EXPECT_EQ(UnboxValue<int32_t>(count->invoker(*count, nullptr, nullptr)), 7);
    Vector3 v{1, 2, 2};
    const Method* sqr = ClassFindMethod(ClassOf<Vector3>(), "get_sqrMagnitude", 0, 0);
    // For a method of a value type the target is its box; 1 + 4 + 4 = 9.
    EXPECT_EQ(UnboxValue<float>(sqr->invoker(*sqr, BoxValue(v), nullptr)), 9.0f);
    EXPECT_EQ(TypeGetName(hit->parameters[0]), "System.Int32");
    EXPECT_EQ(TypeGetName(hit->returnType), "System.Int32");
    EXPECT_TRUE(ClassFindMethod(ClassOf<Actor>(), "Count", 0, 0)->IsStatic());
}

TEST(ObjectModel, SubclassTestsIncludeInterfacesAndTypeObjects)
{
    // A class counts as a subclass of itself, and an implemented interface counts like a base.
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<Enemy>(), ClassOf<Enemy>()));
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<Enemy>(), ClassOf<EngineObject>()));
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<Enemy>(), ClassOf<IHittable>()));
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<Enemy>(), ClassOf<Object>()));
    // The interface comes in with Enemy, so its base Actor does not have it.
    EXPECT_FALSE(ClassIsSubclassOf(ClassOf<Actor>(), ClassOf<IHittable>()));
    EXPECT_FALSE(ClassIsSubclassOf(ClassOf<Actor>(), ClassOf<Enemy>()));
    EXPECT_TRUE(ClassHasAttribute(ClassOf<Enemy>(), ClassOf<SerializeField>()));
    EXPECT_EQ(ClassOf<Actor>()->flags & TypeAttributes::Serializable, TypeAttributes::Serializable);
    EXPECT_EQ(ClassOf<IHittable>()->flags & 0xA0, 0xA0u);

    Object* type = ClassGetTypeObject(ClassOf<Enemy>());
    // There is one type object per class, so script code can compare types by reference.
    EXPECT_EQ(type, ClassGetTypeObject(ClassOf<Enemy>()));
    EXPECT_EQ(ClassFromSystemType(type), ClassOf<Enemy>());
    // An object that is not a type object gives null instead of being read as one.
    EXPECT_EQ(ClassFromSystemType(New<Enemy>()), nullptr);
    EXPECT_EQ(type->GetClass()->FullName(), "System.RuntimeType");
    EXPECT_TRUE(ClassIsSubclassOf(type->GetClass(), ClassFromName(GetCorlibImage(), "System", "Type")));
}

TEST(ObjectModel, EnumsReportTheirBaseType)
{
    EXPECT_TRUE(ClassOf<Team>()->enumType);
    // For an enum, elementClass holds the underlying integer type. Team uses four bytes and Layer
    // one, which is why the value size of Layer is 1 below.
    EXPECT_EQ(ClassOf<Team>()->elementClass->byval.code, TypeCode::I4);
    EXPECT_EQ(ClassOf<Layer>()->elementClass->byval.code, TypeCode::U1);
    EXPECT_EQ(ClassOf<Team>()->parent, ClassOf<Enum>());
    EXPECT_EQ(ClassOf<Layer>()->valueSize, 1);
    EXPECT_EQ(StringToUtf8(EnumToString(BoxValue(Team::Blue))), "Blue");
    // A value without a name is printed as its number.
    EXPECT_EQ(StringToUtf8(EnumToString(BoxValue(static_cast<Team>(9)))), "9");
    EXPECT_EQ(StringToUtf8(ObjectToString(BoxValue(Layer::Air))), "Air");
}

TEST(ObjectModel, BoxingRoundTripsAndChecksTypes)
{
    Vector3 v{1.5f, -2, 3};
    Object* boxed = BoxValue(v);
    EXPECT_EQ(boxed->GetClass(), ClassOf<Vector3>());
    // Compares the bytes inside the box, after the header, with the original; three floats leave
    // no padding that could differ.
    EXPECT_EQ(std::memcmp(UnboxUnchecked(boxed), &v, sizeof(v)), 0);
    const Vector3 back = UnboxValue<Vector3>(boxed);
    EXPECT_EQ(back.y, -2.0f);
    EXPECT_EQ(UnboxValue<int32_t>(BoxValue(int32_t{-5})), -5);
    EXPECT_EQ(UnboxValue<int32_t>(BoxValue(Team::Blue)), 2); // an enum unboxes to its underlying type
    // The reverse direction holds too: a boxed int32_t can be taken out as an enum with that
    // underlying type.
    EXPECT_EQ(UnboxValue<Team>(BoxValue(int32_t{1})), Team::Red);
    EXPECT_TRUE(ObjectEquals(BoxValue(int32_t{4}), BoxValue(int32_t{4})));
    // Equality needs the same class as well as the same value, so 4 as int32_t and 4 as uint32_t
    // differ.
    EXPECT_FALSE(ObjectEquals(BoxValue(int32_t{4}), BoxValue(uint32_t{4})));

    struct FailCase {
        const char* name;
        Object* object;
        Class* expectedException;
        const char* message;
    };
    // The enum row fails because Layer is one byte wide; the four-byte Team passed above. Null
    // gives a null reference error and not a cast error.
    const FailCase cases[] = {
        {"float as int", BoxValue(1.0f), ClassOf<InvalidCastException>(), "Specified cast is not valid."},
        {"byte enum as int", BoxValue(Layer::Air), ClassOf<InvalidCastException>(), "Specified cast is not valid."},
        {"object as int", New<Enemy>(), ClassOf<InvalidCastException>(), "Specified cast is not valid."},
        {"null", nullptr, ClassOf<NullReferenceException>(), "Object reference not set to an instance of an object"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            UnboxValue<int32_t>(c.object);
            // ADD_FAILURE notes the problem and lets the remaining rows run, where FAIL would
            // leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const ScriptException& error) {
            EXPECT_EQ(error.Get()->GetClass(), c.expectedException);
            EXPECT_EQ(StringToUtf8(error.Get()->m_message), c.message);
        }
    }
    // The two casts report failure differently: IsInstance returns null, CastClass raises.
    EXPECT_EQ(IsInstance(New<Actor>(), ClassOf<IHittable>()), nullptr);
    EXPECT_THROW(CastClass(New<Actor>(), ClassOf<Enemy>()), ScriptException);
}

TEST(ObjectModel, ImagesAssembliesAndLookups)
{
    Image* corlib = GetCorlibImage();
    EXPECT_STREQ(ImageGetName(corlib), "mscorlib");
    // The core library must be the first assembly in the domain's list.
    EXPECT_EQ(GetDomain()->assemblies.front(), corlib->assembly);
    EXPECT_EQ(ClassFromName(corlib, "System", "Int32"), ClassOf<int32_t>());
    EXPECT_EQ(ClassFromName(corlib, "System", "Nothing"), nullptr);
    EXPECT_EQ(OpenAssembly(GetDomain(), "Missing.dll"), nullptr);
    // The name works without its extension here and with it in Find.
    Image* game = AssemblyGetImage(OpenAssembly(GetDomain(), "Assembly-CSharp"));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(ClassOf<Enemy>()->image, game);
    // Vector3 exists, but not under this namespace, and the lookup does not search others.
    EXPECT_EQ(ClassFromName(game, "Game", "Vector3"), nullptr);

    Exception* exception = ExceptionFromName(corlib, "System", "ArgumentException", "bad value");
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), ClassOf<ArgumentException>());
    EXPECT_EQ(StringToUtf8(exception->m_message), "bad value");
    // The class exists but is no exception class, so null comes back.
    EXPECT_EQ(ExceptionFromName(corlib, "System", "Int32", "x"), nullptr);
    // The caller owns the returned text and must give it back through FreeRuntimeMemory. The byref
    // form of a type adds "&" to the name.
    char* name = TypeGetNameAllocated(&ClassOf<Enemy>()->byref);
    EXPECT_STREQ(name, "Game.Enemy&");
    FreeRuntimeMemory(name);
}

TEST(ObjectModel, ObjectsSurviveCollectionWhileReachable)
{
    Enemy* head = New<Enemy>();
    Enemy* tail = head;
    for (int i = 0; i < 1000; ++i) {
        // The new node is linked before its name is allocated, so it is already reachable from
        // head if that allocation starts a collection.
        tail->m_Next = New<Enemy>();
        tail->m_Next->m_Name = Int32ToString(i);
        tail = tail->m_Next;
    }
    for (int i = 0; i < 20000; ++i)
        New<Enemy>(); // garbage
    GCCollect();
    int count = 0;
    // The nodes were named 0 to 999 in order, so count serves as the expected name. The walk
    // starts after head, which was given no name.
    for (Enemy* current = head->m_Next; current; current = current->m_Next, ++count)
        ASSERT_EQ(StringToUtf8(current->m_Name), std::to_string(count));
    // Without this check a chain cut short would pass, as the loop would simply end early.
    EXPECT_EQ(count, 1000);
}

namespace ravlex_test {

// Hands out `this` from its constructor, as a script class that registers itself does.
struct Beacon : ravlex::Object {
    // One entry is added per constructor run, so its size tells how often constructors ran.
    static std::vector<Beacon*> s_Lit;
    int32_t m_Range = 0;
    Beacon()
    {
        m_Range = 10;
        s_Lit.push_back(this);
    }
    // Lets ObjectNew put the vtable in place without running Beacon(), which would add to s_Lit.
    RAVLEX_STAMP_CONSTRUCTOR(Beacon, ravlex::Object)
    virtual int32_t Range() const { return m_Range; }
};
std::vector<Beacon*> Beacon::s_Lit;

// The override adds 1, so even a zeroed object tells the classes apart: Range() is 1 for Lantern
// and 0 for Beacon. Its constructor runs that of Beacon first and so adds one entry to s_Lit, not
// two.
struct Lantern : Beacon {
    Lantern() { m_Range = 20; }
    RAVLEX_STAMP_CONSTRUCTOR(Lantern, Beacon)
    int32_t Range() const override { return m_Range + 1; }
};

// The same without a stamp constructor; it keeps `this` where the collector sees it, in a static.
struct Torch : ravlex::Object {
    static Torch* s_Last;
    int32_t m_Range = 0;
    Torch()
    {
        m_Range = 5;
        s_Last = this;
    }
    virtual int32_t Range() const { return m_Range; }
};
Torch* Torch::s_Last = nullptr;

// Its static constructor takes a while, so two threads meet in it.
struct SlowStart : ravlex::Object {
    static std::atomic<int32_t> s_Runs;
    static std::atomic<int32_t> s_Ready;
    static void StaticConstructor()
    {
        // Counted before the sleep, so a second thread entering meanwhile would show up as 2.
        s_Runs.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Stored last, so a thread let through too early would still read 0.
        s_Ready.store(7);
    }
};
std::atomic<int32_t> SlowStart::s_Runs{0};
std::atomic<int32_t> SlowStart::s_Ready{0};

} // namespace ravlex_test

RAVLEX_DECLARE_CLASS(ravlex_test::Beacon)
RAVLEX_DECLARE_CLASS(ravlex_test::Lantern)
RAVLEX_DECLARE_CLASS(ravlex_test::Torch)
RAVLEX_DECLARE_CLASS(ravlex_test::SlowStart)
RAVLEX_DEFINE_CLASS(ravlex_test::Beacon, "Assembly-CSharp.dll", "Game", "Beacon")
{
    b.Field("m_Range", &ravlex_test::Beacon::m_Range);
}
RAVLEX_DEFINE_CLASS(ravlex_test::Lantern, "Assembly-CSharp.dll", "Game", "Lantern")
{
    // The parent is named to the metadata separately from the C++ base; m_Range is registered with
    // Beacon and not repeated here.
    b.Parent<ravlex_test::Beacon>();
}
RAVLEX_DEFINE_CLASS(ravlex_test::Torch, "Assembly-CSharp.dll", "Game", "Torch")
{
    b.Field("m_Range", &ravlex_test::Torch::m_Range);
}
RAVLEX_DEFINE_CLASS(ravlex_test::SlowStart, "Assembly-CSharp.dll", "Game", "SlowStart")
{
    b.StaticConstructor(&ravlex_test::SlowStart::StaticConstructor);
}

TEST(ObjectModel, ObjectNewStampsTheVtableWithoutRunningTheClassConstructor)
{
    // Classes with a stamp constructor: no constructor code runs until the constructor is invoked.
    Beacon::s_Lit.clear();
    for (Class* klass : {ClassOf<Beacon>(), ClassOf<Lantern>()}) {
        SCOPED_TRACE(klass->name);
        Object* object = ObjectNew(klass);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(Beacon::s_Lit.empty());
        Beacon* beacon = static_cast<Beacon*>(object);
        EXPECT_EQ(beacon->m_Range, 0);
        EXPECT_EQ(beacon->Range(), klass == ClassOf<Lantern>() ? 1 : 0); // its own class's override
        Exception* exception = nullptr;
        // Now the real constructor runs on the same object; the entry in s_Lit must be this very
        // pointer.
        ObjectInvokeDefaultConstructor(object, &exception);
        ASSERT_EQ(exception, nullptr);
        ASSERT_EQ(Beacon::s_Lit.size(), 1u);
        EXPECT_EQ(Beacon::s_Lit[0], beacon);
        EXPECT_EQ(beacon->GetClass(), klass);
        // Emptied so that the check for an empty list holds again for the next class.
        Beacon::s_Lit.clear();
    }

    // Without one, the class's vtable comes from one real instance, which stays a live object of its class:
    // what its constructor handed out is no dangling pointer.
    Torch* torch = static_cast<Torch*>(ObjectNew(ClassOf<Torch>()));
    ASSERT_NE(torch, nullptr);
    // The object from ObjectNew is still zeroed, while the instance that supplied the vtable went
    // through its constructor and has 5.
    EXPECT_EQ(torch->Range(), 0);
    ASSERT_NE(Torch::s_Last, nullptr);
    EXPECT_NE(Torch::s_Last, torch);
    // After the collection that instance must still be alive, held through s_Last.
    GCCollect();
    EXPECT_EQ(Torch::s_Last->GetClass(), ClassOf<Torch>());
    EXPECT_EQ(Torch::s_Last->Range(), 5);
}

TEST(ObjectModel, StaticConstructorRunsOnceWhenTwoThreadsMeetItsClass)
{
    std::atomic<int32_t> seenReady{0};
    const auto makeOne = [&] {
        // Each thread attaches to the domain before it touches script objects and detaches when
        // done.
        Thread* attached = ThreadAttach(GetDomain());
        Object* object = ObjectNew(ClassOf<SlowStart>());
        // EXPECT and not ASSERT: a failing ASSERT would return from the lambda and skip
        // ThreadDetach.
        EXPECT_NE(object, nullptr);
        seenReady.fetch_add(SlowStart::s_Ready.load()); // the constructor finished before anyone got an instance
        ThreadDetach(attached);
    };
    std::thread first(makeOne);
    std::thread second(makeOne);
    // Both threads must have ended before the counters are read.
    first.join();
    second.join();
    EXPECT_EQ(SlowStart::s_Runs.load(), 1);
    // Each thread adds the 7 it saw, so 14 means both waited; 7 would mean one got its instance
    // before the static constructor had finished.
    EXPECT_EQ(seenReady.load(), 14);
}
