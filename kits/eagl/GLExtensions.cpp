// GLExtensions: extension entry points and capability checks against the extension string.
#include "kits/eagl/GLExtensions.h"

#include "kits/eagl/GLCapabilityOverride.h"
#include "kits/eagl/GLES2Functions.h"

#include <EGL/egl.h>
#include <dlfcn.h>

namespace eagl
{

// Tests extension names word by word and finds entry points in a fixed order of sources. The
// search compares whole words between spaces, so "GL_EXT_blend" is not found in a list holding
// only "GL_EXT_blend_minmax"; an empty name is refused, as a doubled space would match it.
bool ExtensionStringHas(const char* list, std::string_view name)
{
    if (list == nullptr || name.empty())
        return false;
    std::string_view rest(list);
    while (!rest.empty())
    {
        const size_t end = rest.find(' ');
        if (rest.substr(0, end) == name)
            return true;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

bool HasGLExtension(std::string_view name)
{
    return ExtensionStringHas(reinterpret_cast<const char*>(gl2.GetString(GL_EXTENSIONS)), name);
}

void* GetGLProcAddress(const char* name)
{
    void* overridden = nullptr;
    // Returned even when null: going on to the next sources would bring back a hidden entry.
    if (GLCapabilityOverride::FindEntryPoint(name, &overridden))
        return overridden;
    if (void* own = dlsym(RTLD_DEFAULT, name))
        return own;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

} // namespace eagl
