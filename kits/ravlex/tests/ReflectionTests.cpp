// Reflection: a record's fields in declaration order and a configuration class's static properties, as a
// record mapper and a configuration reader walk them; type lookup by name; Activator.
#include "kits/ravlex/Reflection.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ravlex_test {

// A backend record: text, long, boolean, a nested record and a list of records. The C++ members are in
// another order than the registration, which is the declaration order reflection answers.
struct ItemRecord : ravlex::Object {
    // A record built with no values set keeps these defaults, which WriteRecord prints as {id=null
    // level=0}.
    ravlex::String* id = nullptr;
    int64_t level = 0;
};

// Coins stands before name here but after it in the registration, so a field list taken from
// member offsets would come out in the wrong order and fail the order checks. Keep the two orders
// different when adding members.
struct ProfileRecord : ravlex::Object {
    int64_t coins = 0;
    ravlex::String* name = nullptr;
    bool premium = false;
    ItemRecord* favourite = nullptr;
    ravlex::List<ItemRecord*>* items = nullptr;
    // Registered as private, so default lookups skip it and WriteRecord leaves it out. Being 32
    // bits wide, it also serves as the target of the refused narrowing from a long.
    int32_t m_cachedHash = 0; // private

    // The list is made here and nowhere else in the class, so a non-null items after
    // Activator::CreateInstance shows that this constructor really ran.
    ProfileRecord() : items(ravlex::New<ravlex::List<ItemRecord*>>()) {}
};

// A record derived from another: its own fields first, then the base's.
struct ExtendedProfileRecord : ProfileRecord {
    ravlex::String* region = nullptr;
};

// The game's configuration class: static properties read by name.
struct SdkSettingsConfig : ravlex::Object {
    static int32_t s_getterCalls;
    // Static, so a value written through the Number property outlives the test that wrote it. The
    // start value 12 differs from the 31 written later, which makes the write visible.
    static int32_t s_number;

    // The get_ prefix is what turns a registered method into a property: this one is found as
    // GameId. With no set_GameId beside it, the property answers false to get_CanWrite.
    static int64_t get_GameId() { return 4102; }
    static ravlex::String* get_ApiKey() { return ravlex::StringNew("not-shown"); }
    static ravlex::Dictionary<ravlex::String*, ravlex::String*>* get_ExtraMap()
    {
        // Each call builds a new map, so two reads of the property give equal contents but
        // different objects.
        auto* map = ravlex::New<ravlex::Dictionary<ravlex::String*, ravlex::String*>>();
        map->Add(ravlex::StringNew("store"), ravlex::StringNew("main"));
        return map;
    }
    static int32_t get_Number()
    {
        ++s_getterCalls;
        return s_number;
    }
    // Pairs with get_Number by the shared name after the prefix, and the two show up as one
    // property, Number, that can be read and written.
    static void set_Number(int32_t value) { s_number = value; }
    // Raise leaves by an exception, so no return statement is needed. Through
    // PropertyInfo::GetValue the caller gets this exception as the inner one of a
    // TargetInvocationException.
    static ravlex::String* get_Broken() { ravlex::Raise<ravlex::InvalidOperationException>("no setting"); }
    // The one accessor here that is not static. It must stay out of lookups with static flags and
    // needs a target object when read.
    int32_t get_InstanceValue() { return 9; }
};
int32_t SdkSettingsConfig::s_getterCalls = 0;
int32_t SdkSettingsConfig::s_number = 12;

// A class whose constructor raises.
struct FailingConstruction : ravlex::Object {
    FailingConstruction() { ravlex::Raise<ravlex::FormatException>("cannot build"); }
    // Forwards the stamp to Object and does not raise, unlike the constructor without arguments.
    // It is noexcept, so an exception leaving it would end the program.
    explicit FailingConstruction(ravlex::VtableStamp stamp) noexcept : ravlex::Object(stamp) {}
};

// The pure virtual method stops C++ from constructing this class, but reflection learns of it
// through the Abstract flag set in the registration below.
struct AbstractShape : ravlex::Object {
    virtual int32_t Corners() = 0;
};

} // namespace ravlex_test

RAVLEX_DECLARE_CLASS(ravlex_test::ItemRecord)
RAVLEX_DECLARE_CLASS(ravlex_test::ProfileRecord)
RAVLEX_DECLARE_CLASS(ravlex_test::ExtendedProfileRecord)
RAVLEX_DECLARE_CLASS(ravlex_test::SdkSettingsConfig)
RAVLEX_DECLARE_CLASS(ravlex_test::FailingConstruction)
RAVLEX_DECLARE_CLASS(ravlex_test::AbstractShape)

RAVLEX_DEFINE_CLASS(ravlex_test::ItemRecord, "Assembly-CSharp.dll", "Backend", "ItemRecord")
{
    // This order is the one GetFields answers and WriteRecord prints, for example {id="sword"
    // level=3}.
    RAVLEX_FIELDS(id, level);
}
RAVLEX_DEFINE_CLASS(ravlex_test::ProfileRecord, "Assembly-CSharp.dll", "Backend", "ProfileRecord")
{
    // Index 0 is name, 1 coins, 2 premium, 3 favourite and 4 items. The tests read field types by
    // these indexes, so a change of order here must be carried over to them.
    RAVLEX_FIELDS(name, coins, premium, favourite, items);
    // Registered apart from the others because it needs its own attribute.
    RAVLEX_FIELD(m_cachedHash, ravlex::FieldAttributes::Private);
}
RAVLEX_DEFINE_CLASS(ravlex_test::ExtendedProfileRecord, "Assembly-CSharp.dll", "Backend", "ExtendedProfileRecord")
{
    // Gives the type its base. ProfileRecord makes no such call and reports Object as its base
    // type, so without this line the inherited fields and the IsAssignableFrom check against
    // ProfileRecord would be lost.
    b.Parent<ravlex_test::ProfileRecord>();
    RAVLEX_FIELDS(region);
}
RAVLEX_DEFINE_CLASS(ravlex_test::SdkSettingsConfig, "Assembly-CSharp.dll", "", "SdkSettingsConfig")
{
    // Properties come out in the order of their first accessor: GameId, ApiKey, ExtraMap, Number,
    // Broken. The set_Number entry adds no second Number, and get_InstanceValue is listed under
    // instance flags instead.
    RAVLEX_METHODS(get_GameId, get_ApiKey, get_ExtraMap, get_Number, set_Number, get_Broken, get_InstanceValue);
}
RAVLEX_DEFINE_CLASS(ravlex_test::FailingConstruction, "Assembly-CSharp.dll", "Game", "FailingConstruction")
{
}
RAVLEX_DEFINE_CLASS(ravlex_test::AbstractShape, "Assembly-CSharp.dll", "Game", "AbstractShape")
{
    // With this flag Activator refuses the type with a MissingMethodException that names the
    // class.
    b.Flags(ravlex::TypeAttributes::Abstract);
}

using namespace ravlex;
using namespace ravlex_test;

namespace {

class ReflectionTest : public testing::Test {
protected:
    // The test framework runs this before each test, so StartRuntime is called again for every
    // test run in the same process.
    void SetUp() override { StartRuntime("Reflection tests"); }
};

// The tests compare the returned pointers directly, so they rely on one class giving the same type
// object each time.
SystemType* TypeOfClass(Class* klass)
{
    return ClassGetSystemType(klass);
}

// Keeps the order of the array, so a comparison with an expected list checks the order as well as
// the names.
std::vector<std::string> FieldNames(ArrayOf<FieldInfo*>* fields)
{
    std::vector<std::string> names;
    for (FieldInfo* field : *fields)
        names.push_back(StringToUtf8(field->get_Name()));
    return names;
}

std::vector<std::string> PropertyNames(ArrayOf<PropertyInfo*>* properties)
{
    std::vector<std::string> names;
    for (PropertyInfo* property : *properties)
        names.push_back(StringToUtf8(property->get_Name()));
    return names;
}

// What a record mapper does with a record type: "name=value" members in field order, records nested in
// braces, lists in brackets, and back into a new record through its constructor without arguments.
std::string WriteRecord(Object* record);

// Chooses the form by the value's run-time class. A class without a branch of its own falls
// through to WriteRecord and is printed as a record, so a new kind of simple field, such as a
// 32-bit integer, needs a branch before that last return.
std::string WriteValue(Object* value)
{
    // Must come first, since the next step reads the class from the object.
    if (!value)
        return "null";
    Class* klass = value->GetClass();
    if (klass == ClassOf<String>())
        return "\"" + StringToUtf8(static_cast<String*>(value)) + "\"";
    if (klass == ClassOf<int64_t>())
        return std::to_string(UnboxValue<int64_t>(value));
    if (klass == ClassOf<bool>())
        return UnboxValue<bool>(value) ? "true" : "false";
    // Compares with this exact list type, so a list with another element type does not enter this
    // branch.
    if (klass == ClassOf<List<ItemRecord*>>()) {
        std::string text = "[";
        // The text already holds the opening bracket, so a size above 1 means an item was written
        // and a comma is due. Items go straight to WriteRecord, which reads their class at once,
        // so they must not be null.
        for (ItemRecord* item : EnumerateItems(static_cast<List<ItemRecord*>*>(value)))
            text += (text.size() > 1 ? "," : "") + WriteRecord(item);
        return text + "]";
    }
    return WriteRecord(value);
}

std::string WriteRecord(Object* record)
{
    // WriteRecord and WriteValue call each other for nested records. The record must not be null,
    // and one that reaches itself through its fields would never finish.
    std::string text = "{";
    // Takes the run-time class rather than a static type, so a derived record is written with its
    // own fields first.
    SystemType* type = TypeOfClass(record->GetClass());
    for (FieldInfo* field : *type->GetFields(BindingFlags::Instance | BindingFlags::Public))
        text += (text.size() > 1 ? " " : "") + StringToUtf8(field->get_Name()) + "=" + WriteValue(field->GetValue(record));
    return text + "}";
}

} // namespace

TEST_F(ReflectionTest, RecordFieldsComeInDeclarationOrderWithTheirTypes)
{
    SystemType* profile = TypeOfClass(ClassOf<ProfileRecord>());
    // Called without flags, GetFields gives the public instance fields, so m_cachedHash is missing
    // from the expected list.
    EXPECT_EQ(FieldNames(profile->GetFields()), (std::vector<std::string>{"name", "coins", "premium", "favourite", "items"}));
    // The derived record lists its own field before the inherited ones; the base's private field is not its own.
    SystemType* extended = TypeOfClass(ClassOf<ExtendedProfileRecord>());
    EXPECT_EQ(FieldNames(extended->GetFields(BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic)),
              (std::vector<std::string>{"region", "name", "coins", "premium", "favourite", "items"}));

    ArrayOf<FieldInfo*>* fields = profile->GetFields();
    EXPECT_EQ(fields->Elements()[0]->get_FieldType(), TypeOfClass(ClassOf<String>()));
    EXPECT_EQ(fields->Elements()[1]->get_FieldType(), TypeOfClass(ClassOf<int64_t>()));
    EXPECT_EQ(fields->Elements()[2]->get_FieldType(), TypeOfClass(ClassOf<bool>()));
    EXPECT_EQ(fields->Elements()[3]->get_FieldType(), TypeOfClass(ClassOf<ItemRecord>()));
    // A list field tells its element type, which a mapper needs to convert each element.
    SystemType* listType = fields->Elements()[4]->get_FieldType();
    EXPECT_TRUE(listType->get_IsGenericType());
    EXPECT_EQ(StringToUtf8(listType->GetGenericTypeDefinition()->get_FullName()), "System.Collections.Generic.List`1");
    // Stops the test if the count is wrong, because the next line reads element 0.
    ASSERT_EQ(listType->GetGenericArguments()->Length(), 1);
    EXPECT_EQ(listType->GetGenericArguments()->Elements()[0], TypeOfClass(ClassOf<ItemRecord>()));
    EXPECT_EQ(fields->Elements()[4]->get_DeclaringType(), profile);
    // The full name of a constructed type carries its argument in angle brackets, while the
    // definition above ends at the arity mark.
    EXPECT_EQ(StringToUtf8(listType->get_FullName()), "System.Collections.Generic.List`1<Backend.ItemRecord>");
}

TEST_F(ReflectionTest, BindingFlagsSelectFieldsAsTheClassLibraryDoes)
{
    SystemType* profile = TypeOfClass(ClassOf<ProfileRecord>());
    SystemType* extended = TypeOfClass(ClassOf<ExtendedProfileRecord>());
    struct FlagsCase {
        const char* name;
        SystemType* type;
        BindingFlags flags;
        std::vector<std::string> expected;
    };
    // The first case differs from a call without flags: Public alone, with neither Instance nor
    // Static, selects nothing.
    const FlagsCase cases[] = {
        {"neither instance nor static", profile, BindingFlags::Public, {}},
        {"non-public only", profile, BindingFlags::Instance | BindingFlags::NonPublic, {"m_cachedHash"}},
        {"declared only", extended, BindingFlags::Instance | BindingFlags::Public | BindingFlags::DeclaredOnly, {"region"}},
        {"inherited private never", extended, BindingFlags::Instance | BindingFlags::NonPublic, {}},
        {"statics of a record", profile, BindingFlags::Static | BindingFlags::Public, {}},
    };
    for (const FlagsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FieldNames(c.type->GetFields(c.flags)), c.expected);
    }
    // Names are matched with case by default. Flags passed explicitly replace the defaults, so the
    // next lookup has to repeat Instance and Public beside IgnoreCase.
    EXPECT_EQ(profile->GetField(StringNew("COINS")), nullptr);
    FieldInfo* coins = profile->GetField(StringNew("COINS"), BindingFlags::Instance | BindingFlags::Public |
                                                              BindingFlags::IgnoreCase);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(StringToUtf8(coins->get_Name()), "coins");
    EXPECT_EQ(profile->GetField(StringNew("m_cachedHash")), nullptr);
    // RaisedBy gives the class name without its namespace, so the expected texts begin with
    // ArgumentNullException and not with System.
    EXPECT_EQ(RaisedBy([&] { profile->GetField(nullptr); }), "ArgumentNullException: Value cannot be null.\nParameter name: name");
}

TEST_F(ReflectionTest, RecordWrittenByItsFieldTableReadsBackIntoAnEqualRecord)
{
    ProfileRecord* original = New<ProfileRecord>();
    original->name = StringNew("Ada");
    // Does not fit in 32 bits, so a mapper path that narrowed a long would change the written
    // text.
    original->coins = 5000000000LL;
    original->premium = true;
    ItemRecord* sword = New<ItemRecord>();
    sword->id = StringNew("sword");
    sword->level = 3;
    original->favourite = sword;
    original->items->Add(sword);
    // An item left at its defaults puts a null text and a zero into the round trip.
    original->items->Add(New<ItemRecord>());
    const std::string written = WriteRecord(original);
    EXPECT_EQ(written, "{name=\"Ada\" coins=5000000000 premium=true favourite={id=\"sword\" level=3} "
                       "items=[{id=\"sword\" level=3},{id=null level=0}]}");

    // Read back field by field: new instances through Activator, values through SetValue.
    SystemType* profileType = TypeOfClass(ClassOf<ProfileRecord>());
    // The type is known at run time only, so the result is a plain Object. Its class is checked
    // before the casts that follow.
    Object* copy = Activator::CreateInstance(profileType);
    ASSERT_EQ(copy->GetClass(), ClassOf<ProfileRecord>());
    ASSERT_NE(static_cast<ProfileRecord*>(copy)->items, nullptr); // its constructor ran
    for (FieldInfo* field : *profileType->GetFields()) {
        const std::string name = StringToUtf8(field->get_Name());
        if (name == "items") {
            // Replaces the list that the constructor already made. The field's own type says which
            // list class to build, and its generic argument says which elements to put in it.
            auto* items = static_cast<List<ItemRecord*>*>(Activator::CreateInstance(field->get_FieldType()));
            SystemType* elementType = field->get_FieldType()->GetGenericArguments()->Elements()[0];
            for (ItemRecord* item : EnumerateItems(original->items)) {
                Object* element = Activator::CreateInstance(elementType);
                // Each element is a new instance filled member by member, so the copied list does
                // not share its items with the original.
                for (FieldInfo* member : *elementType->GetFields())
                    member->SetValue(element, member->GetValue(item));
                items->Add(static_cast<ItemRecord*>(element));
            }
            field->SetValue(copy, items);
        } else {
            // Other fields are handed over as they are. The favourite is passed on as a reference,
            // without a new ItemRecord being built for it as is done for the list items.
            field->SetValue(copy, field->GetValue(original));
        }
    }
    EXPECT_EQ(WriteRecord(copy), written);
    GCCollect(); // nothing the copy holds was only reachable from native memory
    EXPECT_EQ(WriteRecord(copy), written);
}

TEST_F(ReflectionTest, FieldValuesAreCheckedAgainstTheFieldAndTheTarget)
{
    SystemType* profile = TypeOfClass(ClassOf<ProfileRecord>());
    ProfileRecord* record = New<ProfileRecord>();
    // Starts away from zero so that the effect of setting null can be seen.
    record->coins = 7;
    FieldInfo* coins = profile->GetField(StringNew("coins"));
    FieldInfo* name = profile->GetField(StringNew("name"));
    // A null sets a value field to zero and a reference field to null.
    coins->SetValue(record, nullptr);
    EXPECT_EQ(record->coins, 0);
    record->name = StringNew("x");
    name->SetValue(record, nullptr);
    EXPECT_EQ(record->name, nullptr);

    struct ErrorCase {
        const char* name;
        std::function<void()> action;
        const char* expected;
    };
    // Each action runs inside RaisedBy in the loop below. The value cases fail on the type of the
    // boxed value, the last two on the target object.
    const ErrorCase cases[] = {
        {"a real for a long", [&] { coins->SetValue(record, BoxValue(2.0)); },
         "ArgumentException: Object of type 'System.Double' cannot be converted to type 'System.Int64'."},
        {"a long for an int (narrowing)", [&] { profile->GetField(StringNew("m_cachedHash"), BindingFlags::Instance |
                                                       BindingFlags::NonPublic)->SetValue(record, BoxValue(int64_t{2})); },
         "ArgumentException: Object of type 'System.Int64' cannot be converted to type 'System.Int32'."},
        {"a real for a bool", [&] { profile->GetField(StringNew("premium"))->SetValue(record, BoxValue(1.0f)); },
         "ArgumentException: Object of type 'System.Single' cannot be converted to type 'System.Boolean'."},
        {"a number for a text", [&] { name->SetValue(record, BoxValue(int64_t{2})); },
         "ArgumentException: Object of type 'System.Int64' cannot be converted to type 'System.String'."},
        {"no target", [&] { coins->GetValue(nullptr); }, "ArgumentException: Non-static field requires a target."},
        {"a target of another class", [&] { coins->GetValue(New<ItemRecord>()); },
         "ArgumentException: Field 'coins' defined on type 'Backend.ProfileRecord' is not a field on the target "
         "object which is of type 'Backend.ItemRecord'."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedBy(c.action), c.expected);
    }
    // Zero comes from the null set earlier, not from the starting 7.
    EXPECT_EQ(record->coins, 0); // the refused values changed nothing
    EXPECT_EQ(record->m_cachedHash, 0);
    coins->SetValue(record, BoxValue(int64_t{2}));
    EXPECT_EQ(UnboxValue<int64_t>(coins->GetValue(record)), 2);
    // Primitive widening, as the class library's reflection allows it: int and unsigned byte into a long.
    coins->SetValue(record, BoxValue(int32_t{-5}));
    EXPECT_EQ(record->coins, -5);
    // The value is above 127, so treating the byte as signed would store 200 - 256 = -56 instead
    // of 200.
    coins->SetValue(record, BoxValue(uint8_t{200}));
    EXPECT_EQ(record->coins, 200);
    // The derived record's instance holds the base's fields where the base's FieldInfo finds them.
    ExtendedProfileRecord* extended = New<ExtendedProfileRecord>();
    coins->SetValue(extended, BoxValue(int64_t{11}));
    EXPECT_EQ(extended->coins, 11);
}

TEST_F(ReflectionTest, ConfigurationClassIsFoundByNameAndItsStaticPropertiesReadByName)
{
    // First in the game's assembly, then by the bare name; missing names and assemblies give null.
    SystemType* config = SystemType::GetType(StringNew("SdkSettingsConfig, Assembly-CSharp"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config, TypeOfClass(ClassOf<SdkSettingsConfig>()));
    EXPECT_EQ(SystemType::GetType(StringNew("SdkSettingsConfig")), config);
    // Spaces around the type name are ignored, and the version part does not prevent the match.
    EXPECT_EQ(SystemType::GetType(StringNew(" SdkSettingsConfig , Assembly-CSharp, Version=0.0.0.0")), config);
    // A named assembly limits the search: the class exists, but in another one, so the answer is
    // null.
    EXPECT_EQ(SystemType::GetType(StringNew("SdkSettingsConfig, Assembly-CSharp-firstpass")), nullptr);
    EXPECT_EQ(SystemType::GetType(StringNew("MissingConfig")), nullptr);
    EXPECT_EQ(SystemType::GetType(StringNew("")), nullptr);
    EXPECT_EQ(SystemType::GetType(StringNew("System.Int64")), TypeOfClass(ClassOf<int64_t>()));
    EXPECT_EQ(SystemType::GetType(StringNew("Backend.ProfileRecord")), TypeOfClass(ClassOf<ProfileRecord>()));

    const BindingFlags statics = BindingFlags::Static | BindingFlags::Public;
    EXPECT_EQ(PropertyNames(config->GetProperties(statics)),
              (std::vector<std::string>{"GameId", "ApiKey", "ExtraMap", "Number", "Broken"}));
    EXPECT_EQ(PropertyNames(config->GetProperties(BindingFlags::Instance | BindingFlags::Public)),
              (std::vector<std::string>{"InstanceValue"}));

    PropertyInfo* gameId = config->GetProperty(StringNew("GameId"), statics);
    ASSERT_NE(gameId, nullptr);
    EXPECT_EQ(gameId->get_PropertyType(), TypeOfClass(ClassOf<int64_t>()));
    EXPECT_TRUE(gameId->get_CanRead());
    EXPECT_FALSE(gameId->get_CanWrite());
    EXPECT_EQ(UnboxValue<int64_t>(gameId->GetValue(nullptr, nullptr)), 4102);
    // Without flags GetProperty finds static properties, and further down it finds the instance
    // one too.
    EXPECT_EQ(StringToUtf8(static_cast<String*>(config->GetProperty(StringNew("ApiKey"))->GetValue(nullptr, nullptr))),
              "not-shown");
    auto* map = static_cast<Dictionary<String*, String*>*>(
        config->GetProperty(StringNew("ExtraMap"), statics)->GetValue(nullptr, nullptr));
    ASSERT_EQ(map->GetClass(), (ClassOf<Dictionary<String*, String*>>()));
    EXPECT_EQ(StringToUtf8(map->get_Item(StringNew("store"))), "main");

    // A property with both accessors; a value of the wrong type is refused before the setter runs.
    PropertyInfo* number = config->GetProperty(StringNew("Number"), statics);
    EXPECT_TRUE(number->get_CanWrite());
    // No target is passed because the accessor is static.
    number->SetValue(nullptr, BoxValue(int32_t{31}), nullptr);
    EXPECT_EQ(UnboxValue<int32_t>(number->GetValue(nullptr, nullptr)), 31);
    EXPECT_EQ(RaisedBy([&] { number->SetValue(nullptr, BoxValue(int64_t{1}), nullptr); }),
              "ArgumentException: Object of type 'System.Int64' cannot be converted to type 'System.Int32'.");
    // Still 31, which shows that the refused long never reached set_Number.
    EXPECT_EQ(SdkSettingsConfig::s_number, 31);
    EXPECT_EQ(RaisedBy([&] { gameId->SetValue(nullptr, BoxValue(int64_t{1}), nullptr); }),
              "ArgumentException: Set Method not found for 'GameId'");

    // A property the class lacks is null (the reader's error); a raising getter comes back wrapped.
    EXPECT_EQ(config->GetProperty(StringNew("TextH"), statics), nullptr);
    EXPECT_EQ(config->GetProperty(StringNew("InstanceValue"), statics), nullptr);
    // Caught by hand because the test needs the inner exception, which the text from RaisedBy does
    // not show.
    try {
        config->GetProperty(StringNew("Broken"))->GetValue(nullptr, nullptr);
        // Reached only if GetValue returns normally, which would otherwise let the test pass
        // without checking anything.
        ADD_FAILURE() << "the getter's exception was lost";
    } catch (const ScriptException& raised) {
        EXPECT_EQ(raised.Get()->GetClass(), ClassOf<TargetInvocationException>());
        ASSERT_NE(raised.Get()->m_innerException, nullptr);
        EXPECT_EQ(StringToUtf8(raised.Get()->m_innerException->m_message), "no setting");
    }
    // An instance property needs its object.
    PropertyInfo* instanceValue = config->GetProperty(StringNew("InstanceValue"));
    EXPECT_EQ(RaisedBy([&] { instanceValue->GetValue(nullptr, nullptr); }),
              "ArgumentException: Non-static method requires a target.");
    EXPECT_EQ(UnboxValue<int32_t>(instanceValue->GetValue(New<SdkSettingsConfig>(), nullptr)), 9);
}

TEST_F(ReflectionTest, ActivatorBuildsThroughTheConstructorOrSaysWhyNot)
{
    // A value type needs no registered constructor here: the result is a boxed zero.
    Object* zero = Activator::CreateInstance(TypeOfClass(ClassOf<int64_t>()));
    EXPECT_EQ(UnboxValue<int64_t>(zero), 0);
    struct ErrorCase {
        const char* name;
        SystemType* type;
        const char* expected;
    };
    // In the last case the message is that of the wrapper, so the constructor's own text, "cannot
    // build", does not appear.
    const ErrorCase cases[] = {
        {"null", nullptr, "ArgumentNullException: Value cannot be null.\nParameter name: type"},
        {"a text has no constructor without arguments", TypeOfClass(ClassOf<String>()),
         "MissingMethodException: Default constructor not found for type System.String"},
        {"abstract", TypeOfClass(ClassOf<AbstractShape>()),
         "MissingMethodException: Cannot create an abstract class 'Game.AbstractShape'."},
        {"constructor raises", TypeOfClass(ClassOf<FailingConstruction>()),
         "TargetInvocationException: Exception has been thrown by the target of an invocation."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedBy([&] { Activator::CreateInstance(c.type); }), c.expected);
    }
}

TEST_F(ReflectionTest, TypeMembersAreReachableByMetadata)
{
    // Script code compiled for the runtime calls System.Type's members by metadata, as the engine does.
    SystemType* profile = TypeOfClass(ClassOf<ProfileRecord>());
    // The name, the argument count and the filter together pick the instance form that takes
    // flags.
    const Method* getFields = ClassFindMethod(ClassOf<SystemType>(), "GetFields", 1, MethodFilter::RejectStatic);
    ASSERT_NE(getFields, nullptr);
    BindingFlags flags = BindingFlags::Instance | BindingFlags::Public;
    // A value argument is passed by its address. A reference argument, like the string in nameArgs
    // below, is passed as the object pointer itself.
    void* args[] = {&flags};
    Exception* exception = nullptr;
    Object* result = RuntimeInvoke(getFields, profile, args, &exception);
    // The invoked method's exception is reported through this pointer, so it is checked before the
    // result is used.
    ASSERT_EQ(exception, nullptr);
    ASSERT_EQ(result->GetClass(), ClassOf<ArrayOf<FieldInfo*>>());
    EXPECT_EQ(FieldNames(static_cast<ArrayOf<FieldInfo*>*>(result)).front(), "name");

    // A static method is wanted, so the call below passes null as its target.
    const Method* getType = ClassFindMethod(ClassOf<SystemType>(), "GetType", 1, MethodFilter::RejectInstance);
    ASSERT_NE(getType, nullptr);
    void* nameArgs[] = {StringNew("Backend.ItemRecord, Assembly-CSharp")};
    EXPECT_EQ(RuntimeInvoke(getType, nullptr, nameArgs, &exception), TypeOfClass(ClassOf<ItemRecord>()));

    // The type object's own questions.
    SystemType* longType = TypeOfClass(ClassOf<int64_t>());
    EXPECT_TRUE(longType->get_IsValueType());
    EXPECT_TRUE(longType->get_IsPrimitive());
    EXPECT_FALSE(profile->get_IsValueType());
    EXPECT_FALSE(profile->get_IsPrimitive());
    EXPECT_EQ(StringToUtf8(profile->get_Name()), "ProfileRecord");
    EXPECT_EQ(StringToUtf8(profile->get_Namespace()), "Backend");
    EXPECT_EQ(profile->get_BaseType(), TypeOfClass(ClassOf<Object>()));
    // The question runs from base to derived: a ProfileRecord variable can hold the extended
    // record, but not the other way round.
    EXPECT_TRUE(profile->IsAssignableFrom(TypeOfClass(ClassOf<ExtendedProfileRecord>())));
    EXPECT_FALSE(TypeOfClass(ClassOf<ExtendedProfileRecord>())->IsAssignableFrom(profile));
    EXPECT_TRUE(profile->IsInstanceOfType(New<ExtendedProfileRecord>()));
    // Null is an instance of no type, and asking about it gives false without raising.
    EXPECT_FALSE(profile->IsInstanceOfType(nullptr));
    EXPECT_FALSE(profile->get_IsGenericType());
    // Raises for a type that is not generic, so callers should ask get_IsGenericType first.
    EXPECT_EQ(RaisedBy([&] { profile->GetGenericTypeDefinition(); }),
              "InvalidOperationException: Operation is not valid due to the current state of the object.");
    EXPECT_EQ(TypeOfClass(ClassOf<ArrayOf<int32_t>>())->GetElementType(), TypeOfClass(ClassOf<int32_t>()));
    EXPECT_TRUE(TypeOfClass(ClassOf<ArrayOf<int32_t>>())->get_IsArray());
}
