// Tests of the binding frame as script code meets it: calls through the generated wrappers into the engine's
// implementations, the exceptions they raise, strings crossing in both directions and the temporaries released
// when a binding raises.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/script/Object.h"
#include "scripting/script/Transform.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "object/DestroyObject.h"

#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ScriptBindingsTest = ScriptSceneTest;

// Calls the getter by its binding name instead of through a member function. That lets a test pass
// a null instance, which a C++ member call on a null pointer could not do without undefined
// behaviour.
const ravlex::InternalCall<ravlex::String*(ravlex::Object*)> kGetName("TavixEngine.Object::get_name()");

// Runs the call and folds its outcome into one string: the exception class's full name, a colon
// and a space, then the message. With an empty message the text still ends in the colon and space.
// A call that returns normally gives "nothing raised", so a missing exception fails the
// comparison. A C++ exception of another type passes through uncaught.
template <class Call>
std::string RaisedText(Call call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& thrown)
    {
        return thrown.Get()->GetClass()->FullName() + ": " + ScriptingStringToUTF8(thrown.Get()->m_message);
    }
    return "nothing raised";
}

std::string Bytes(const std::string& text)
{
    std::string hex;
    // The unsigned type matters: a negative signed char for 0xC3 would widen to an int that %02X
    // prints as FFFFFFC3.
    for (unsigned char byte : text)
    {
        // Two digits, the space and the terminator fill the buffer exactly: 0xC3 becomes "C3 ".
        // The expected texts in the tests keep that trailing space.
        char digits[4];
        std::snprintf(digits, sizeof(digits), "%02X ", byte);
        hex += digits;
    }
    return hex;
}

// A binding that converts its string argument, then refuses it: the converted text is a heap block (longer than
// any small-string buffer) that only unwinding frees.
void RefusingBinding(ravlex::String* text)
{
    const std::string converted = ScriptStringToStdStringA(text);
    const std::string copy = ScriptStringToStdStringB(text);
    // Both strings are still in scope here, so the exception has to leave through their
    // destructors. The two sizes in the message show that both conversions had finished before the
    // raise.
    RaiseArgumentException("refused %zu+%zu bytes", converted.size(), copy.size());
}

TEST_F(ScriptBindingsTest, ComponentReachesItsTransformAndGameObjectByName)
{
    ::GameObject* holder = MakeGameObject("Holder");
    MonoBehaviour* script = AddScript(holder, ravlex::ClassOf<wrapper_test::Foo>());
    auto* component = static_cast<TavixEngine::Component*>(script->GetScriptWrapper());
    TavixEngine::Component* transform = component->GetTransform();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform, GetOrCreateScriptingObject(holder->FindTransform()));
    // A transform wraps as the script class of its own name.
    EXPECT_EQ(ScriptingObjectGetClass(transform), ravlex::ClassOf<TavixEngine::Transform>());
    TavixEngine::Object* gameObject = transform->GetGameObject();
    EXPECT_EQ(gameObject, GetOrCreateScriptingObject(holder));
    EXPECT_EQ(component->GetGameObject(), gameObject);  // one engine object, one script object
    EXPECT_EQ(ScriptingStringToUTF8(gameObject->get_name()), "Holder");
}

TEST_F(ScriptBindingsTest, ComponentWithoutGameObjectRaisesOnlyWhereItNeedsOne)
{
    auto* loose = Create<Object>(ClassIDs::Light);
    auto* component = static_cast<TavixEngine::Component*>(GetOrCreateScriptingObject(loose));
    // A missing game object is a valid answer for this getter, so it returns null, while the
    // transform lookup below cannot go on without one and raises.
    EXPECT_EQ(component->GetGameObject(), nullptr);
    EXPECT_EQ(RaisedText([&] { component->GetTransform(); }),
              "TavixEngine.TavixException: The component is not attached to any game object!");

    // A game object reference still held as an instance ID resolves on first use.
    ::GameObject* holder = MakeGameObject("Later");
    auto* attached = static_cast<Component*>(Create<Object>(ClassIDs::Light));
    // Stores just the ID, so the script-side getter below has to turn it into the object itself.
    attached->SetGameObjectInstanceIDInternal(holder->GetInstanceID());
    auto* attachedScript = static_cast<TavixEngine::Component*>(GetOrCreateScriptingObject(attached));
    EXPECT_EQ(attachedScript->GetGameObject(), GetOrCreateScriptingObject(holder));
    EXPECT_EQ(attached->GetGameObjectPtr(), holder);
}

TEST_F(ScriptBindingsTest, DestroyedInstanceRaisesBeforeAnyEffect)
{
    ::GameObject* holder = MakeGameObject("Holder");
    MonoBehaviour* script = AddScript(holder, ravlex::ClassOf<wrapper_test::Foo>());
    auto* behaviour = static_cast<TavixEngine::MonoBehaviour*>(script->GetScriptWrapper());
    // Both script objects are fetched while the holder is alive; they stay in hand after the
    // destruction and stand for dead engine objects in the calls below.
    auto* transform = static_cast<TavixEngine::Component*>(GetOrCreateScriptingObject(holder->FindTransform()));
    DestroyObjectWithChecks(holder, false);
    // Counted after the destruction, so that a difference at the end can come only from the calls
    // in the table.
    const size_t queuedBefore = delayedCalls->GetQueuedCallCount();
    struct DeadCall
    {
        const char* name;
        std::string raised;
    };
    // The calls run while this table is being built, in the order listed; the loop below merely
    // compares the texts they left.
    const DeadCall calls[] = {
        {"Invoke", RaisedText([&] { behaviour->Invoke(ScriptingStringNew("Tick"), 1.0f); })},
        {"InvokeRepeating", RaisedText([&] { behaviour->InvokeRepeating(ScriptingStringNew("Tick"), 1.0f, 1.0f); })},
        {"get_name", RaisedText([&] { behaviour->get_name(); })},
        {"GetTransform", RaisedText([&] { transform->GetTransform(); })},
        {"GetGameObject", RaisedText([&] { transform->GetGameObject(); })},
        // Wrappers pass a null instance on unchecked; the implementation's conversion refuses it.
        {"null instance", RaisedText([] { kGetName(nullptr); })},
    };
    for (const DeadCall& call : calls)
        EXPECT_EQ(call.raised, "System.NullReferenceException: ") << call.name;
    // An unchanged count shows that Invoke and InvokeRepeating raised before they queued anything.
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), queuedBefore);
}

TEST_F(ScriptBindingsTest, RequiredNullArgumentRaisesWithNullText)
{
    ::GameObject* holder = MakeGameObject("Holder");
    MonoBehaviour* script = AddScript(holder, ravlex::ClassOf<wrapper_test::Foo>());
    auto* behaviour = static_cast<TavixEngine::MonoBehaviour*>(script->GetScriptWrapper());
    // The text "(null)" tells a missing argument from a dead instance, whose exception has an
    // empty message.
    EXPECT_EQ(RaisedText([&] { behaviour->StartCoroutine(nullptr, nullptr); }), "System.NullReferenceException: (null)");
    EXPECT_EQ(RaisedText([&] { behaviour->StartCoroutine_Auto(nullptr); }), "System.NullReferenceException: (null)");
}

TEST_F(ScriptBindingsTest, ScriptStringsBecomeUtf8LenientlyAndNullIsEmpty)
{
    struct StringCase
    {
        const char* name;
        std::u16string units;
        std::string expectedBytes;
    };
    // A valid pair is joined before encoding: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, four bytes. A surrogate without its partner is encoded alone as three bytes, so
    // D800 becomes ED A0 80 and the letter after it survives. A low unit followed by a high one is
    // no pair and gives two such groups.
    const StringCase cases[] = {
        {"empty", u"", ""},
        {"ascii", u"Hero", "48 65 72 6F "},
        {"two-byte", u"\u00E9", "C3 A9 "},
        {"pair", std::u16string{0xD83D, 0xDE00}, "F0 9F 98 80 "},
        {"lone high", std::u16string{0xD800}, "ED A0 80 "},
        {"high then letter", std::u16string{0xD800, u'A'}, "ED A0 80 41 "},
        {"lone low", std::u16string{0xDC00}, "ED B0 80 "},
        {"low then high", std::u16string{0xDFFF, 0xDBFF}, "ED BF BF ED AF BF "},
    };
    for (const StringCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ravlex::String* string = ravlex::StringNewUtf16(c.units);
        EXPECT_EQ(Bytes(ScriptingStringToUTF8(string)), c.expectedBytes);
        EXPECT_EQ(Bytes(ScriptStringToStdStringA(string)), c.expectedBytes);
        EXPECT_EQ(Bytes(ScriptStringToStdStringB(string)), c.expectedBytes);
    }
    EXPECT_EQ(ScriptingStringToUTF8(nullptr), "");
    EXPECT_EQ(ScriptStringToStdStringA(nullptr), "");
    EXPECT_EQ(ScriptStringToStdStringB(nullptr), "");
    // And back: a new script string from UTF-8, whole or by byte count.
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNew("Caf\xC3\xA9")), "Caf\xC3\xA9");
    // The length counts bytes: 4 of the 12 are taken and the rest of the text is ignored.
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNewWithLength("Hero of time", 4)), "Hero");
}

TEST_F(ScriptBindingsTest, RaisingBindingReleasesItsConvertedStrings)
{
    ravlex::RegisterInternalCall<void(ravlex::String*)>("TavixEngine.Debug::Refuse", &RefusingBinding);
    // A function-local static is constructed when control first gets here, after the registration
    // above; the binding is named with its parameter list, which the registration leaves out.
    static const ravlex::InternalCall<void(ravlex::String*)> refuse("TavixEngine.Debug::Refuse(System.String)");
    const std::string longText(4000, 'w');
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(RaisedText([&] { refuse(ScriptingStringNew(longText.c_str())); }),
                  "System.ArgumentException: refused 4000+4000 bytes");
    // The leak check of the sanitizer run reports the two converted texts if unwinding skipped their release.
}

} // namespace
