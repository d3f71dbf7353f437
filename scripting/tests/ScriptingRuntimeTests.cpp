// The runtime wrapper: method search, internal-call resolution, strings, arrays, lists, the managed
// Object's fixed fields, default constructors, GC handles and the liveness walk.
#include "scripting/ScriptingRuntime.h"
#include "scripting/tests/ScriptTestClasses.h"

#include "tests/support/LogCapture.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace scripting_test;

namespace {

// Finds a test class by name, the way the engine does from its data, and not through its C++ type.
// An unknown name gives null, so a misspelt one shows up as a null class in the test that uses it.
ScriptingClassPtr GameClass(const char* name)
{
    return ScriptingClassFromAssembly("Assembly-CSharp.dll", "Game", name);
}

// Serves as a recognisable address; the test compares the pointer and does not call it.
int InternalCallOne()
{
    return 1;
}

} // namespace

TEST(ScriptingRuntime, FindMethodFollowsCountAndFilterFlags)
{
    ScriptingClassPtr spawner = GameClass("Spawner");
    ScriptingClassPtr behaviour = GameClass("Behaviour");
    ASSERT_NE(spawner, nullptr);
    // One search and its expected result. A count of -1 accepts any number of parameters. In the
    // flags, 1 rejects static methods, 2 rejects instance methods, 4 accepts just parameterless
    // ones and 8 keeps the search off the base classes; they can be combined.
    struct SearchCase
    {
        const char* label;
        ScriptingClassPtr klass;
        const char* name;
        int count;
        int flags;
        ScriptingClassPtr declaringClass; // null: the empty entry
        int parameterCount;
    };
    // Take Spawn with flag 4: Spawner's own Spawn has one parameter, so it is passed over and the
    // search climbs to Behaviour, whose Spawn has none. Adding 8 forbids the climb, and the result
    // is empty. Wait exists twice on Behaviour, static without parameters and instance with one,
    // which is why flags 1 and 2 each empty one of the searches.
    const SearchCase cases[] = {
        {"declared with parameters", spawner, "Spawn", -1, 0, spawner, 1},
        {"flag 4 skips to the base's parameterless one", spawner, "Spawn", -1, 4, behaviour, 0},
        {"flags 4 and 8 stay on the class", spawner, "Spawn", -1, 4 | 8, nullptr, 0},
        {"count 1 among 0 and 1", behaviour, "Wait", 1, 0, behaviour, 1},
        {"count 0", behaviour, "Wait", 0, 0, behaviour, 0},
        {"flag 1 rejects static", behaviour, "Wait", 0, 1, nullptr, 0},
        {"flag 2 rejects instance", behaviour, "Wait", 1, 2, nullptr, 0},
        {"found on the base", spawner, "Update", 0, 0, behaviour, 0},
        {"names are case-sensitive", spawner, "update", -1, 0, nullptr, 0},
        {"null class", nullptr, "Update", -1, 0, nullptr, 0},
    };
    for (const SearchCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ScriptingMethod found = ScriptingClassFindMethod(c.klass, c.name, c.count, c.flags);
        EXPECT_EQ(found.flag, 0);
        if (c.declaringClass == nullptr)
        {
            EXPECT_TRUE(found.IsEmpty());
            // An empty entry has no method to ask about, so the checks below must be skipped.
            continue;
        }
        ASSERT_FALSE(found.IsEmpty());
        EXPECT_EQ(ScriptingMethodGetDeclaringClass(found.method), c.declaringClass);
        EXPECT_EQ(ScriptingMethodGetParameterCount(found.method), c.parameterCount);
    }
    EXPECT_TRUE(FindScriptMethodByName(nullptr, "Update", 0).IsEmpty());
    EXPECT_EQ(FindScriptMethodByName(spawner, "Update", 0).method, ScriptingClassFindMethod(behaviour, "Update", 0, 0).method);

    // Derived methods come before their bases'; flag 8 keeps to the class.
    std::vector<ScriptingMethod> methods;
    CollectClassMethods(spawner, methods, 1);
    // Each entry is written as class, dot, method. A constructor's name begins with a dot itself,
    // hence the two dots in "Spawner..ctor".
    std::vector<std::string> order;
    for (const ScriptingMethod& method : methods)
        order.push_back(std::string(ScriptingClassGetName(ScriptingMethodGetDeclaringClass(method.method))) + "." +
                        ScriptingMethodGetName(method.method));
    // Just the first four entries are compared, because more methods follow them. The size check
    // must abort the test, or begin() + 4 could run past the end.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"Spawner..ctor", "Spawner.Spawn", "Behaviour..ctor", "Behaviour.Update"}));
    EXPECT_EQ(std::count(order.begin(), order.end(), "Behaviour.Wait"), 1); // the static one is filtered out
    // Emptied so that the size below counts the second call alone.
    methods.clear();
    CollectClassMethods(spawner, methods, 1 | 8);
    // These two are Spawner's own constructor and Spawn; with flag 8 nothing from Behaviour joins
    // them.
    EXPECT_EQ(methods.size(), 2u);
}

TEST(ScriptingRuntime, RegisteredNameServesTheFullSignature)
{
    // Registration gives the bare name, while the runtime asks with the parameter list attached.
    // The resolver has to match on the part before the parenthesis, so one registration serves the
    // full signature.
    ScriptingRegisterInternalCall("TavixEngine.MonoBehaviour::Invoke", reinterpret_cast<const void*>(&InternalCallOne));
    EXPECT_EQ(ravlex::ScriptRuntimeResolveInternalCall("TavixEngine.MonoBehaviour::Invoke(System.String,System.Single)"),
              reinterpret_cast<const void*>(&InternalCallOne));
    EXPECT_EQ(ravlex::ScriptRuntimeResolveInternalCall("TavixEngine.MonoBehaviour::NeverRegistered(System.String)"), nullptr);
}

TEST(ScriptingRuntime, StringsToUTF8)
{
    // A surrogate pair must be joined before encoding: 0x3D shifted left by 10 is 0xF400, plus
    // 0x200 and 0x10000 gives U+1F600, which takes four UTF-8 bytes. Encoding each half alone
    // would give six.
    const char16_t grinning[] = {0xD83D, 0xDE00};
    EXPECT_EQ(ScriptingStringToUTF8(ravlex::StringNewUtf16(grinning, 2)), "\xF0\x9F\x98\x80");
    // A high surrogate with no partner is neither dropped nor replaced: 0xD83D is encoded by
    // itself as the three bytes ED A0 BD. Strict UTF-8 decoders reject such bytes, so code that
    // passes the result on must expect them.
    const char16_t loneHigh[] = {u'a', 0xD83D};
    EXPECT_EQ(ScriptingStringToUTF8(ravlex::StringNewUtf16(loneHigh, 2)), "a\xED\xA0\xBD");
    // Null and the empty string both convert to an empty result, so a caller that needs to tell
    // them apart must test for null first.
    EXPECT_EQ(ScriptingStringToUTF8(nullptr), "");
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNew("")), "");
    // The length counts bytes, not characters: the accented letter takes two, so 6 bytes make the
    // five characters up to the first "o".
    const ScriptingStringPtr text = ScriptingStringNewWithLength("h\xC3\xA9llo world", 6);
    EXPECT_EQ(ScriptStringToStdStringA(text), "h\xC3\xA9llo");
    EXPECT_EQ(ScriptStringToStdStringB(text), "h\xC3\xA9llo");
}

TEST(ScriptingRuntime, ArraysAndGenericLists)
{
    ScriptingClassPtr behaviour = GameClass("Behaviour");
    ScriptingArrayPtr array = ScriptingArrayNew(behaviour, 3);
    EXPECT_EQ(ScriptingArrayLength(array), 3u);
    // This form returns a signed length and accepts null, for which it gives 0.
    EXPECT_EQ(ScriptingArrayLengthOrZero(array), 3);
    EXPECT_EQ(ScriptingArrayLengthOrZero(nullptr), 0);
    EXPECT_EQ(ScriptingClassGetArrayElementSize(ScriptingObjectGetClass(array)), 8);
    ScriptingObjectPtr element = ScriptingObjectNew(behaviour);
    ScriptingArraySetPointerElement(array, 2, element);
    EXPECT_EQ(ScriptingArrayGetObjectElement(array, 2), element);
    // Elements begin after a 32-byte header, so index 2 with 8-byte references lies 2 * 8 = 16
    // bytes further on, at byte 48.
    EXPECT_EQ(ScriptingArrayElementAddress(array, 2, 8), reinterpret_cast<unsigned char*>(array) + 32 + 16);
    EXPECT_EQ(ScriptingArrayGetObjectElement(array, 0), nullptr);
    // An element class the data failed to bind gives an array of the base object class that holds references.
    ScriptingArrayPtr unbound = ScriptingArrayNew(nullptr, 2);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(ScriptingArrayLength(unbound), 2u);
    EXPECT_EQ(ScriptingClassGetArrayElementSize(ScriptingObjectGetClass(unbound)), 8);
    ScriptingArraySetPointerElement(unbound, 1, element);
    EXPECT_EQ(ScriptingArrayGetObjectElement(unbound, 1), element);

    ScriptingClassPtr corlibList = ravlex::ClassOf<ravlex::List<int32_t>>();
    ASSERT_TRUE(IsCorlibGenericList(corlibList));
    EXPECT_STREQ(ScriptingFieldGetName(GetGenericListItemsField(corlibList)), "_items");
    EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingFieldGetType(GetGenericListItemsField(corlibList))), 29);
    // The name List`1 is not enough: a class so named in the game assembly is not the core
    // library's list. Asking it for the items field gives null, as does any class that is not such
    // a list, so callers must check the result.
    EXPECT_FALSE(IsCorlibGenericList(GameClass("List`1")));
    EXPECT_EQ(GetGenericListItemsField(GameClass("List`1")), nullptr);
    EXPECT_EQ(GetGenericListItemsField(behaviour), nullptr);
}

TEST(ScriptingRuntime, ClassesTypesAndFields)
{
    ScriptingClassPtr engineObject = ScriptingClassFromName(
        ScriptingAssemblyGetImage(ScriptingOpenAssembly(ScriptingGetDomain(), "TavixEngine.dll")), "TavixEngine", "Object");
    ASSERT_NE(engineObject, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(engineObject), "Object");
    EXPECT_STREQ(ScriptingClassGetNamespace(engineObject), "TavixEngine");
    // The assembly is opened with its ".dll" ending, but the image reports its name without it.
    EXPECT_STREQ(ScriptingImageGetName(ScriptingClassGetImage(engineObject)), "TavixEngine");
    EXPECT_TRUE(ScriptingClassIsSubclassOf(GameClass("Spawner"), engineObject));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(engineObject, GameClass("Spawner")));
    // The core library answers first, whatever assembly is named.
    EXPECT_EQ(ScriptingClassFromAssembly("Assembly-CSharp.dll", "System", "Int32"), ravlex::ClassOf<int32_t>());
    EXPECT_EQ(ScriptingClassFromAssembly("Assembly-CSharp.dll", "Game", "Nothing"), nullptr);

    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(engineObject, fields);
    // This must abort on a wrong count, because the fields are indexed directly below. Their order
    // matters too: the one at offset 16 comes before the one at 24.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(ScriptingFieldGetOffset(fields[0]), 16);
    EXPECT_EQ(ScriptingFieldGetOffset(fields[1]), 24);
    EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingFieldGetType(fields[0])), 8);
    EXPECT_FALSE(IsPublicFieldAccess(ScriptingFieldGetFlags(fields[0])));
    EXPECT_TRUE(IsPublicFieldAccess(6));
    // Access is a number held in the low bits, not a set of independent flags. Here 0x17 has 7 in
    // its low three bits, which is not 6; a plain test of flags & 6 would wrongly call it public.
    EXPECT_FALSE(IsPublicFieldAccess(0x16 | 0x1));
    char* name = ScriptingTypeGetName(ScriptingClassGetType(ScriptingArrayClass(engineObject, 1)));
    EXPECT_STREQ(name, "TavixEngine.Object[]");
    // The name was allocated by the runtime and belongs to the caller, who gives it back through
    // the runtime's own free function once done reading it.
    ScriptingFreeRuntimeMemory(name);

    const ScriptingMethod say = ScriptingClassFindMethod(GameClass("Behaviour"), "Say", 2, 0);
    EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingMethodGetParameterType(say.method, 0)), 14);
    EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingMethodGetParameterType(say.method, 1)), 12);
    // Say has two parameters, so index 2 is one past the end and gives null.
    EXPECT_EQ(ScriptingMethodGetParameterType(say.method, 2), nullptr);
    EXPECT_TRUE(ScriptingMethodIsInstance(say.method));
    // Goes from class to type object and back, which must end at the same class.
    EXPECT_EQ(ScriptingClassFromSystemType(ScriptingClassGetTypeObject(engineObject)), engineObject);
    EXPECT_EQ(ScriptingClassGetTypeObject(nullptr), nullptr);
    EXPECT_EQ(ScriptingLowMemoryStub(), 0);
}

TEST(ScriptingRuntime, InstanceIDAndCachedPointerAtFixedPlaces)
{
    ScriptingObjectPtr object = ScriptingObjectNew(GameClass("Behaviour"));
    // Nothing reads this value; its address is merely a pointer that is easy to recognise.
    int marker = 0;
    // Values are written through the runtime functions and read back through the C++ fields. That
    // shows both agree on where the ID and the pointer live; reading back through the getters
    // alone would not.
    ScriptingObjectSetInstanceID(object, 1234);
    ScriptingObjectSetCachedPointer(object, &marker);
    Behaviour* behaviour = static_cast<Behaviour*>(object);
    EXPECT_EQ(behaviour->m_InstanceID, 1234);
    EXPECT_EQ(behaviour->m_CachedPtr, &marker);
    EXPECT_EQ(ScriptingObjectGetInstanceID(object), 1234);
    EXPECT_EQ(ScriptingObjectGetCachedPointer(object), &marker);
    EXPECT_EQ(ScriptingObjectGetInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingObjectGetCachedPointer(nullptr), nullptr);
    EXPECT_TRUE(IsScriptObjectNull(ScriptingObjectNull()));
    EXPECT_FALSE(IsScriptObjectNull(object));
}

TEST(ScriptingRuntime, DefaultConstructorExceptionIsLogged)
{
    ScriptingObjectPtr object = ScriptingObjectNew(GameClass("FailingBuild"));
    ASSERT_NE(object, nullptr);
    // The object is allocated before this switch is set, and its constructor is then run by
    // separate calls. The switch is static, so it is turned off again at the end to keep the
    // failure out of later constructions.
    FailingBuild::s_Fail = true;
    ScriptingExceptionPtr exception = nullptr;
    // This form hands the exception to the caller through the second argument, while the Run form
    // below takes no such argument and logs it.
    ScriptingObjectInvokeDefaultConstructor(object, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(exception->m_message), "bad build");
    {
        LogCapture capture;
        ScriptingObjectRunDefaultConstructor(object);
        // Null is ignored without a log entry: the captured list must hold exactly the one text
        // from the call before.
        ScriptingObjectRunDefaultConstructor(nullptr);
        // Logged once; without a loaded script manager the exception texts are empty.
        EXPECT_EQ(capture.Texts(),
                  (std::vector<std::string>{"\n \n(Filename: currently not available on ravlex Line: -1)\n\n"}));
    }
    FailingBuild::s_Fail = false;
}

TEST(ScriptingRuntime, HandleKeepsObjectAcrossCollections)
{
    // The test keeps no other reference to this string, so the handle is what has to carry it
    // through the collection.
    const ScriptingGCHandle handle = ScriptingGCHandleNew(ScriptingStringNew("kept"));
    ASSERT_NE(handle, 0u);
    ScriptingGCCollect();
    EXPECT_EQ(ScriptingStringToUTF8(static_cast<ScriptingStringPtr>(ScriptingGCHandleGetTarget(handle))), "kept");
    ScriptingGCHandleFree(handle);
    // A freed handle reads as null, not as the object it used to hold.
    EXPECT_EQ(ScriptingGCHandleGetTarget(handle), nullptr);
}

TEST(ScriptingRuntime, LivenessReportsReachableObjectsOfAClass)
{
    ravlex::List<ravlex::Object*>* list = ravlex::New<ravlex::List<ravlex::Object*>>();
    ScriptingObjectPtr first = ScriptingObjectNew(GameClass("Spawner"));
    list->Add(first);
    list->Add(ScriptingStringNew("not a behaviour"));
    list->Add(ScriptingObjectNew(GameClass("Behaviour")));
    int32_t reported = 0;
    // The state lasts from Begin to End and remembers what it has visited across roots. The
    // callback receives objects in batches, so it adds the batch's count instead of adding one.
    ScriptingLivenessState* state = ScriptingLivenessBegin(
        GameClass("Behaviour"), 8,
        [](ScriptingObjectPtr*, int32_t count, void* userData) { *static_cast<int32_t*>(userData) += count; }, &reported);
    ScriptingLivenessFromRoot(state, list);
    ScriptingLivenessFromRoot(state, first); // already reported
    ScriptingLivenessEnd(state);
    // The list holds a Spawner, a string and a Behaviour. Spawner counts as it derives from
    // Behaviour, and the string is filtered out, which leaves 2; the second walk from the Spawner
    // adds nothing.
    EXPECT_EQ(reported, 2);
}
