// GfxDeviceSelection: the one main graphics device, the factory by renderer code, and start-up's selection.
#pragma once

#include <cstdint>

class GfxDevice;

// Null until a device is created; the engine does not own it through these accessors.
GfxDevice& GetMainGfxDevice();
GfxDevice* GetMainGfxDeviceNoCheck();
// The device that executes commands: the same as the main device here, as no worker thread owns one.
GfxDevice* GetRealGfxDevice();
bool IsGfxDevicePresent();
void SetMainGfxDevice(GfxDevice* device);

// A concrete device's constructor; null when it cannot be created.
using GfxDeviceCreator = GfxDevice* (*)();
// Each back end registers its creator for its renderer code (null unregisters).
void SetGfxDeviceCreator(int32_t renderer, GfxDeviceCreator creator);
// The factory: the registered creator for renderer 8, 11 or 16, else null. The flag is not used.
GfxDevice* CreateRealGfxDevice(int32_t renderer, int32_t flag);

// The shell's rendering API (2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal) as a renderer code; 4 otherwise.
int32_t RenderingAPIToRenderer(int32_t renderingAPI);
// Creates the device for the shell's rendering API and makes it the main device (also when null);
// true when a device was made.
bool SelectGfxDeviceAndCreate(int32_t renderingAPI);
