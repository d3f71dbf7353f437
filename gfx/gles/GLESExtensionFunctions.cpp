// GLESExtensionFunctions: the active table, the symbol lookup and the entries both devices share.
#include "gfx/gles/GLESExtensionFunctions.h"

#include "kits/eagl/GLExtensions.h"

namespace
{
// Holds the pointer through which callers reach the current device's entry points, and fills the
// entries looked up the same way on ES 2.0 and 3.0. The pointer starts at an empty table, so an
// entry can be tested for null before any device exists.
GLESExtensionFunctions s_NoDeviceExtensions;
GLESExtensionFunctions* s_ActiveExtensions = &s_NoDeviceExtensions;

template <typename Function>
void Lookup(Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(LookupGLFunction(name));
}
} // namespace

GLESExtensionFunctions& ActiveGLESExtensions()
{
    return *s_ActiveExtensions;
}

void SetActiveGLESExtensions(GLESExtensionFunctions* table)
{
    // Only the address is kept, so the table must live as long as it is active.
    s_ActiveExtensions = table != nullptr ? table : &s_NoDeviceExtensions;
}

void* LookupGLFunction(const char* name)
{
    return eagl::GetGLProcAddress(name);
}

void LoadGLESCommonEntryPoints(GLESExtensionFunctions& table)
{
    Lookup(table.PushGroupMarker, "glPushGroupMarkerEXT");
    Lookup(table.PopGroupMarker, "glPopGroupMarkerEXT");
    Lookup(table.AlphaFuncQCOM, "glAlphaFuncQCOM");
    Lookup(table.QueryCounter, "glQueryCounterEXT");
    if (table.QueryCounter == nullptr)
        Lookup(table.QueryCounter, "glQueryCounterNV");
    Lookup(table.GetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    if (table.GetQueryObjectui64v == nullptr)
        Lookup(table.GetQueryObjectui64v, "glGetQueryObjectui64vNV");
    Lookup(table.DebugMessageControl, "glDebugMessageControlKHR");
    Lookup(table.DebugMessageCallback, "glDebugMessageCallbackKHR");
    // The unsuffixed names are tried only when both KHR names are missing, so the pair never mixes
    // the two spellings.
    if (table.DebugMessageControl == nullptr && table.DebugMessageCallback == nullptr)
    {
        Lookup(table.DebugMessageControl, "glDebugMessageControl");
        Lookup(table.DebugMessageCallback, "glDebugMessageCallback");
    }
}
