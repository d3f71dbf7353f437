// ScriptMessageTestClasses: the receiver's record, and the delivery's append from inside a script call.
#include "platform_ios/tests/script/ScriptMessageTestClasses.h"

#include "platform_ios/ScriptMessageQueue.h"

#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingRuntime.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <cstdio>

namespace message_test {

namespace {

std::string ObjectNameOf(Receiver* receiver)
{
    ::MonoBehaviour* native = ScriptingObjectToMonoBehaviour(receiver);
    GameObject* gameObject = native != nullptr ? native->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetName() : std::string("?");
}

std::string FormatFloat(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

void (*s_OnPing)() = nullptr;

void Note(Receiver* receiver, const char* method, const std::string& value)
{
    Receiver::Record().push_back(std::string(method) + " " + ObjectNameOf(receiver) + " " + value);
}

} // namespace

std::vector<std::string>& Receiver::Record()
{
    static std::vector<std::string> s_Record;
    return s_Record;
}

void Receiver::ClearRecord()
{
    Record().clear();
}

void Receiver::SetOnPing(void (*onPing)())
{
    s_OnPing = onPing;
}

std::string DescribeScriptValue(ravlex::Object* value)
{
    if (value == nullptr)
        return "null";
    ScriptingClassPtr klass = ScriptingObjectGetClass(value);
    const std::string name = ScriptingClassGetName(klass);
    if (name == "Int32")
        return "Int32 " + std::to_string(*static_cast<const int32_t*>(ravlex::UnboxUnchecked(value)));
    if (name == "Single")
        return "Single " + FormatFloat(*static_cast<const float*>(ravlex::UnboxUnchecked(value)));
    if (name == "String")
        return "String '" + ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(value)) + "'";
    if (name == "Object[]")
    {
        auto* array = reinterpret_cast<ScriptingArrayPtr>(value);
        std::string text = "Object[] [";
        for (uint32_t index = 0; index < ScriptingArrayLength(array); ++index)
            text += (index != 0 ? ", " : "") +
                    DescribeScriptValue(ScriptingArrayGetObjectElement(array, static_cast<int32_t>(index)));
        return text + "]";
    }
    return name;
}

void Receiver::Take(ravlex::String* text)
{
    Note(this, "Take", DescribeScriptValue(text));
}

void Receiver::TakeInt(int32_t value)
{
    Note(this, "TakeInt", std::to_string(value));
}

void Receiver::TakeSingle(float value)
{
    Note(this, "TakeSingle", FormatFloat(value));
}

void Receiver::TakeObject(ravlex::Object* value)
{
    Note(this, "TakeObject", DescribeScriptValue(value));
}

void Receiver::Ping()
{
    Note(this, "Ping", "-");
    if (s_OnPing != nullptr)
        s_OnPing();
}

void Receiver::Fail(ravlex::String* text)
{
    Note(this, "Fail", DescribeScriptValue(text));
    ravlex::Raise<ravlex::InvalidOperationException>("the receiver refuses");
}

void Receiver::Vanish(ravlex::String* text)
{
    Note(this, "Vanish", DescribeScriptValue(text));
    ::MonoBehaviour* native = ScriptingObjectToMonoBehaviour(this);
    if (native != nullptr && native->GetGameObjectPtr() != nullptr)
        DestroyObjectWithChecks(native->GetGameObjectPtr(), false);
}

void Receiver::Echo(ravlex::String* text)
{
    const std::string utf8 = ScriptingStringToUTF8(text);
    Note(this, "Echo", "String '" + utf8 + "'");
    const std::string echoed = "echo:" + utf8;
    SendScriptMessageFromNative(ObjectNameOf(this).c_str(), "Take", echoed.c_str());
}

} // namespace message_test

RAVLEX_DEFINE_CLASS(message_test::Receiver, "Assembly-CSharp.dll", "MessageTest", "Receiver")
{
    using message_test::Receiver;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Take", &Receiver::Take);
    b.Method("TakeInt", &Receiver::TakeInt);
    b.Method("TakeSingle", &Receiver::TakeSingle);
    b.Method("TakeObject", &Receiver::TakeObject);
    b.Method("Ping", &Receiver::Ping);
    b.Method("Fail", &Receiver::Fail);
    b.Method("Vanish", &Receiver::Vanish);
    b.Method("Echo", &Receiver::Echo);
}
