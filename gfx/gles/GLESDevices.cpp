// GLESDevices: the one place both OpenGL ES devices are registered with the device layer.
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/GfxDeviceGLES30.h"
#include "gfx/GpuProgram.h"
#include "gfx/gles/GlslGpuProgramGLES.h"

void RegisterGLESDevices()
{
    SetGfxDeviceCreator(kGfxRendererGLES20, &CreateGfxDeviceGLES20);
    SetGfxDeviceCreator(kGfxRendererGLES30, &CreateGfxDeviceGLES30);
    SetDisplaySurfaceFunctions(kGfxRendererGLES20, GetGLESDisplaySurfaceFunctions());
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, GetGLESDisplaySurfaceFunctions());
    SetGLSLProgramMaker(&MakeGlslGpuProgramGLES);
}
