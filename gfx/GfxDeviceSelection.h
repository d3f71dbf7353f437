// GfxDeviceSelection: the one main graphics device, the factory by renderer code, and start-up's selection.
#pragma once

#include <cstdint>

class GfxDevice;

// Null until a device is created; the engine does not own it through these accessors.
GfxDevice& GetMainGfxDevice();
GfxDevice* GetMainGfxDeviceNoCheck();
// The device that executes commands: the one a graphics worker owns when there is one, else the main device.
GfxDevice* GetRealGfxDevice();
GfxDevice* GetRealGfxDeviceAlt();
bool IsGfxDevicePresent();
void SetMainGfxDevice(GfxDevice* device);
// A worker-owned device; the calling thread is recorded as its owner.
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThread();
// True when the calling thread is the one recorded for the real device.
bool IsRealGfxDeviceThread();
// Destroys and forgets a worker-owned device; nothing when there is none.
void DestroyRealGfxDevice();

// 0 no front end, 1 threaded front end, 2 front end without a worker. Devices here are made directly: 0.
enum GfxThreadingMode : int32_t
{
    kGfxThreadingDirect = 0,
    kGfxThreadingThreaded = 1,
    kGfxThreadingNonThreadedClient = 2,
};
void SetGfxThreadingMode(int32_t mode);
int32_t GetGfxThreadingMode();

// The flags word that selects how the device is put behind a front end.
enum GfxCreateFlags : uint32_t
{
    kGfxCreateThreaded = 1,         // a worker thread could own the device
    kGfxCreateFactoryFlag = 2,      // passed on to the factory
    kGfxCreateDirect = 4,           // make the real device and no front end
    kGfxCreateExternalStream = 8,   // no worker and no real device: another party reads the main stream
    kGfxCreateClientOptionB = 16,
};
// Threaded with more than one CPU in an interactive session (neither "-batchmode" nor "-automated"); always
// direct.
uint32_t BuildGfxDeviceFlags(int32_t cpuCount, bool interactiveSession);
// Creates the device for the renderer as the flags ask. Direct: the real device, made on the calling thread, and
// the threading mode stays 0. Otherwise the client, whose worker makes the real device (on its own thread when
// threaded and option B is clear), threading mode 1 or 2; null, with mode 0, when the device cannot be made.
// bufferSize: the ring's bytes, 0 for the default. With kGfxCreateExternalStream the client streams as a threaded
// one does, without a worker: the party that reads its main stream (the ring, or the ring inside externalMemory, a
// block of bufferSize bytes the caller owns and keeps until the client is gone) answers its capability read-back
// before creation returns.
GfxDevice* CreateGfxDeviceClient(int32_t renderer, uint32_t flags, uint32_t bufferSize = 0,
                                 void* externalMemory = nullptr);

// A concrete device's constructor; null when it cannot be created.
using GfxDeviceCreator = GfxDevice* (*)();
// Each back end registers its creator for its renderer code (null unregisters).
void SetGfxDeviceCreator(int32_t renderer, GfxDeviceCreator creator);
// The factory: the registered creator for renderer 8, 11 or 16, else null. The flag is not used.
GfxDevice* CreateRealGfxDevice(int32_t renderer, int32_t flag);

// The shell's rendering API (2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal) as a renderer code; 4 otherwise.
int32_t RenderingAPIToRenderer(int32_t renderingAPI);
// The host's choice to run the device behind the threaded client (off by default).
// presentsOnMainThread: the client presents on the main thread, borrowing the context (a shell whose present
// reads main-thread state).
void RequestThreadedGfxDevice(bool threaded, bool presentsOnMainThread = false);
bool IsThreadedGfxDeviceRequested();
// Creates the device for the shell's rendering API and makes it the main device (also when null);
// true when a device was made.
bool SelectGfxDeviceAndCreate(int32_t renderingAPI);
