// GLExtensions: extension entry points and capability checks against the extension string.
#pragma once

#include <string_view>

namespace eagl
{

// Whether the space-separated list holds the name as a whole word. A null list holds nothing.
bool ExtensionStringHas(const char* list, std::string_view name);

// Whether the current context's GL_EXTENSIONS names the extension (asked through eagl::gl2, so a
// capability override answers when one is active). False with no current context.
bool HasGLExtension(std::string_view name);

// An extension's entry point: an override's answer first (which may hide the entry), then the program's own symbols, then
// eglGetProcAddress. The last answers for any name at all, so a non-null pointer proves nothing:
// callers check HasGLExtension before they use one.
void* GetGLProcAddress(const char* name);

} // namespace eagl
