// ScriptErrorText: the "Class: message" text of a script exception and of the one an action raises, and byte
// arrays from and to text, for assertions.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"

#include <algorithm>

#include <string>
#include <string_view>

namespace ravlex_test {

inline std::string ExceptionText(const ravlex::ScriptException& error)
{
    return error.Get()->GetClass()->name + ": " + ravlex::StringToUtf8(error.Get()->m_message);
}

template <class Action>
std::string RaisedBy(Action&& action)
{
    try {
        action();
    } catch (const ravlex::ScriptException& error) {
        return ExceptionText(error);
    }
    return "nothing";
}

inline ravlex::ArrayOf<uint8_t>* BytesOf(std::string_view bytes)
{
    ravlex::ArrayOf<uint8_t>* array = ravlex::NewArray<uint8_t>(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Elements());
    return array;
}

inline std::string TextOf(const ravlex::ArrayOf<uint8_t>* bytes)
{
    return std::string(bytes->Elements(), bytes->Elements() + bytes->Length());
}

} // namespace ravlex_test
