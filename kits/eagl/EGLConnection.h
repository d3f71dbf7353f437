// EGLConnection: the process's one EGL display, opened headless, and the config every context uses.
#pragma once

#include <EGL/egl.h>

namespace eagl
{

struct EGLConnection
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    const char* platformName = "";    // "surfaceless", "device" or "default": the display that opened
    bool surfacelessContexts = false; // contexts go current without a surface; else each gets a 1x1 pbuffer
};

// Opens the display on first use, trying the surfaceless platform, then the first EGL device, then the
// default display. Null when none gives an OpenGL ES 2 capable config; the reason goes to stderr once.
const EGLConnection* GetEGLConnection();

} // namespace eagl
