// RaisedText: "Class.Name: message" of the script exception a call raised, or "nothing raised".
#pragma once

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <string>

template <class Call>
std::string RaisedText(Call call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& thrown)
    {
        return thrown.Get()->GetClass()->FullName() + ": " + ravlex::StringToUtf8(thrown.Get()->m_message);
    }
    return "nothing raised";
}
