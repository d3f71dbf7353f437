// ProceduralFuzzSupport: what the procedural fuzz targets share: a silent console, the texture classes and a
// device that reads every byte an upload names, so an upload larger than its buffer is read past the end.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/ClassRegistry.h"
#include "textures/TextureClasses.h"

class ProceduralFuzzReadingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(GpuTextureId, int32_t, const GfxTextureUpload& image) override
    {
        for (int32_t i = 0; i < image.dataSizeBytes; ++i)
            sum += image.data[i];
    }
    uint32_t sum = 0;
};

inline int ProceduralFuzzSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// Once per process: the classes initialised and the reading device installed.
inline void ProceduralFuzzSetUp()
{
    SetConsolePrintHook(&ProceduralFuzzSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    InitGraphicsCapsDefaults(GetGraphicsCaps());
    HandOverTextureClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    SetMainGfxDevice(new ProceduralFuzzReadingDevice);
}
