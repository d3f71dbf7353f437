// ProbeLines: how the menu widgets' probes write their lines: numbers with four decimals, flags as the runtime
// prints them, and one prefixed line a step with the frame's game time.
#pragma once

#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/String.h"

#include <cstdio>
#include <string>

namespace e2e_scripts::probe_lines {

inline std::string Number(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return buffer;
}

inline const char* Flag(bool value)
{
    return value ? "True" : "False";
}

inline void Log(const char* prefix, const std::string& line)
{
    TavixEngine::Debug::Log(
        ravlex::StringNew((prefix + line + " t=" + Number(TavixEngine::Time::get_time())).c_str()));
}

} // namespace e2e_scripts::probe_lines
