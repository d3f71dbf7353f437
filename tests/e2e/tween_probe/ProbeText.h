// ProbeText: the texts the tween probes log: numbers in round-trip form, points as "(x, y, z)", and one log line
// made of a prefix and parts.
#pragma once

#include "scripting/script/Debug.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {

inline ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

inline ravlex::String* Number(float value)
{
    return ravlex::SingleToString(value, Text("R"));
}

inline ravlex::String* Point(TavixEngine::Vector3 v)
{
    return ravlex::StringConcat({Text("("), Number(v.x), Text(", "), Number(v.y), Text(", "), Number(v.z), Text(")")});
}

inline void LogLine(const char* prefix, std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text(prefix), ravlex::StringConcat(parts)}));
}

} // namespace e2e_scripts
