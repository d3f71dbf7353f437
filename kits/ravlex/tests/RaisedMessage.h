// RaisedMessage: what a call raised, as "<exception class>: <message>", or "nothing raised".
#pragma once

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <string>

namespace ravlex_test {

inline std::string RaisedMessage(void (*call)())
{
    try {
        call();
    } catch (const ravlex::ScriptException& thrown) {
        return thrown.Get()->GetClass()->FullName() + ": " + ravlex::StringToUtf8(thrown.Get()->m_message);
    }
    return "nothing raised";
}

} // namespace ravlex_test
