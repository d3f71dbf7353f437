// BuiltinResourceLookup: the script API's lookup of the engine's built-in assets by script type and name.
#pragma once

#include <string>

#include "scripting/ScriptingTypes.h"

// The wrapper of the built-in asset with that name whose engine class is the script type's, when its script
// class is the type or derives from it; null otherwise (also before the table is filled). An empty path raises
// ArgumentException "Invalid path".
ScriptingObjectPtr GetBuiltinResource(ScriptingObjectPtr systemType, const std::string& path);
