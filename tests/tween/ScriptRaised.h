// ScriptRaised: which script exception a call raised, by its class's full name ("nothing" when it returned).
#pragma once

#include "kits/ravlex/Exception.h"

#include <functional>
#include <string>

inline std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return raised.Get()->GetClass()->FullName();
    }
    return "nothing";
}
