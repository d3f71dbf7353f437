// DocumentFixture: what the document readers' tests share: a text's root element and the exception a reading raised.
#pragma once

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <string>

namespace fight_tests {

inline ravlex::XmlNode* DocumentRoot(const std::string& xml)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(ravlex::StringNew(xml.c_str()));
    return document->FirstChild();
}

// The full name of the exception the call raised, "nothing" when it returned.
template <class Call>
std::string RaisedBy(Call call)
{
    try {
        call();
    } catch (const ravlex::ScriptException& error) {
        return error.Get()->GetClass()->FullName();
    }
    return "nothing";
}

} // namespace fight_tests
