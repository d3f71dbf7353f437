// ScreenManagerIPhone: the screen manager of this platform. The screen's size follows the main view's
// surface; the engine's resolution requests are only recorded, oriented to the requested orientation, for
// the shell's surface rebuild check to pick up.
#pragma once

#include "player/ScreenManager.h"

#include <functional>

// What the manager needs of the device information and the camera registry, installed at start-up.
struct ScreenManagerIPhoneServices
{
    // The device's DPI; unset answers 0.
    std::function<float()> getDeviceDPI;
    // CameraRegistry::SetWindowRect; unset while there is no camera registry.
    std::function<void(float x, float y, float width, float height)> setCameraWindowRect;
};

void SetScreenManagerIPhoneServices(ScreenManagerIPhoneServices services);

class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone();

    void SetRequestedResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override;
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override;
    Resolution GetCurrentResolution() const override;
    int32_t GetSleepTimeout() const override;
    void SetSleepTimeout(int32_t seconds) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    void SetScreenOrientation(int32_t orientation) override;
};

// Shell -> engine: the main view computed a surface of width x height pixels for an interface orientation.
// The orientation is corrected to the surface's shape.
void UpdateSystemSurfaceSize(int32_t width, int32_t height, int32_t orientation);
// Shell -> engine: the render colour surface was rebuilt at this size.
void SetCurrentSize(int32_t width, int32_t height);

// Bridge reads of the module state.
// The recorded request when positive, else the current size.
void GetTargetResolution(int32_t* outWidth, int32_t* outHeight);
// The surface size last given to UpdateSystemSurfaceSize.
void GetSystemResolution(int32_t* outWidth, int32_t* outHeight);
// The last requested orientation, 1 to 5.
int32_t GetRequestedOrientation();
// Logs the request and hands it to the screen manager, full screen, refresh rate unchanged.
void RequestResolution(uint32_t width, uint32_t height);

// Forgets the surface, the current size and the recorded requests (engine clean-up and tests).
void ResetScreenManagerIPhoneState();
