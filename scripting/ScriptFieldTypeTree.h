// ScriptFieldTypeTree: the type-tree pass's commands for script field values.
#pragma once

#include "scripting/ScriptingTypes.h"

#include <string>

// "PPtr<$" + the class's name without namespace + ">".
std::string ComposeManagedReferenceTypeName(ScriptingClassPtr klass);
