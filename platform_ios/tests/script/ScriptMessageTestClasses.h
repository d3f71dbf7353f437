// ScriptMessageTestClasses: a script component whose methods record what the message queue delivers to them.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace message_test {

// Each call appends "<method> <object> <value>" to the record; "<value>" describes the argument as it arrived.
struct Receiver : TavixEngine::MonoBehaviour {
    static std::vector<std::string>& Record();
    static void ClearRecord();
    // What Ping runs after noting its call; null for nothing.
    static void SetOnPing(void (*onPing)());

    void Take(ravlex::String* text);
    void TakeInt(int32_t value);
    void TakeSingle(float value);
    void TakeObject(ravlex::Object* value);
    void Ping();
    void Fail(ravlex::String* text);
    // Destroys its own game object.
    void Vanish(ravlex::String* text);
    // Sends "echo:<text>" to Take on its own object from inside the delivery.
    void Echo(ravlex::String* text);
};

// "Int32 5", "Single 2.5", "String 'x'", "Object[] [Int32 1, null]", "null".
std::string DescribeScriptValue(ravlex::Object* value);

} // namespace message_test

RAVLEX_DECLARE_CLASS(message_test::Receiver)
