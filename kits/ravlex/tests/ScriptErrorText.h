// ScriptErrorText: the "Class: message" text of the script exception an action raises, for assertions.
#pragma once

#include "kits/ravlex/Exception.h"

#include <string>

namespace ravlex_test {

template <class Action>
std::string RaisedBy(Action&& action)
{
    try {
        action();
    } catch (const ravlex::ScriptException& error) {
        return error.Get()->GetClass()->name + ": " + ravlex::StringToUtf8(error.Get()->m_message);
    }
    return "nothing";
}

} // namespace ravlex_test
