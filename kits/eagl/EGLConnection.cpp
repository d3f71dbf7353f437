// EGLConnection: the process's one EGL display, opened headless, and the config every context uses.
#include "kits/eagl/EGLConnection.h"

#include "kits/eagl/GLExtensions.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <mutex>

namespace eagl
{
namespace
{

// Tries the surfaceless platform, then a device, then the default display, and returns the first
// that initialises. A display returned here is therefore ready for use; when all three fail,
// outPlatformName is left as the caller set it.
EGLDisplay EGLConnectionOpenPlatform(const char*& outPlatformName)
{
    // Asked without a display, EGL lists its client extensions, which tell what platforms can be
    // requested before any display exists.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Both checks are needed: eglGetProcAddress may return a non-null pointer even for a function
    // that is not supported.
    if (getPlatformDisplay != nullptr && ExtensionStringHas(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // A display that exists but fails to initialise is passed over, and the next platform gets
        // its turn.
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        {
            outPlatformName = "surfaceless";
            return display;
        }
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (getPlatformDisplay != nullptr && queryDevices != nullptr &&
        ExtensionStringHas(clientExtensions, "EGL_EXT_platform_device"))
    {
        EGLDeviceEXT device = nullptr;
        EGLint deviceCount = 0;
        // Room for one device is given, so the first one EGL reports is used, however many there
        // are.
        if (queryDevices(1, &device, &deviceCount) && deviceCount > 0)
        {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            {
                outPlatformName = "device";
                return display;
            }
        }
    }
    // The last resort lets EGL choose the platform itself, which may depend on a window system
    // being there.
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
    {
        outPlatformName = "default";
        return display;
    }
    return EGL_NO_DISPLAY;
}

// The fields are filled in only after every step has succeeded, so a failed attempt returns the
// connection with its initial display, which is what GetEGLConnection tests.
EGLConnection OpenEGLConnection()
{
    EGLConnection connection;
    const char* platformName = "";
    EGLDisplay display = EGLConnectionOpenPlatform(platformName);
    if (display == EGL_NO_DISPLAY)
    {
        std::fprintf(stderr, "EAGL: no EGL display could be opened (EGL error 0x%04X)\n", eglGetError());
        return connection;
    }
    // The bound API is per-thread state that starts out as OpenGL ES, so this call serves mainly
    // to find out whether ES is supported.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        std::fprintf(stderr, "EAGL: the EGL display has no OpenGL ES\n");
        return connection;
    }
    const bool surfaceless = ExtensionStringHas(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // Without surfaceless contexts, EAGLContext::Create makes a 1x1 pbuffer for each context, so
    // the config must allow pbuffers. The 0 has to be passed explicitly: left out, the attribute
    // defaults to requiring window support.
    const EGLint surfaceType = surfaceless ? 0 : EGL_PBUFFER_BIT;
    // Prefer a config that serves both APIs, so API 2 and API 3 contexts can share.
    const EGLint bothApis[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                               surfaceType, EGL_NONE};
    const EGLint es2Only[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, surfaceType, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count is checked as well. The
    // fallback config promises ES 2 only.
    if (!eglChooseConfig(display, bothApis, &config, 1, &configCount) || configCount < 1)
    {
        if (!eglChooseConfig(display, es2Only, &config, 1, &configCount) || configCount < 1)
        {
            std::fprintf(stderr, "EAGL: the EGL display (%s) has no OpenGL ES 2 config\n", platformName);
            return connection;
        }
    }
    connection.display = display;
    connection.config = config;
    connection.platformName = platformName;
    connection.surfacelessContexts = surfaceless;
    return connection;
}

} // namespace

const EGLConnection* GetEGLConnection()
{
    // Threads arriving during the first call wait for it to finish and then share its result. A
    // failure is kept too: later calls return null without trying again.
    static std::once_flag opened;
    static EGLConnection connection;
    std::call_once(opened, [] { connection = OpenEGLConnection(); });
    return connection.display != EGL_NO_DISPLAY ? &connection : nullptr;
}

} // namespace eagl
