// ScreenManagerIPhone: the screen follows the main view; requests are recorded in the orientation they are for.
#include "player/ScreenManagerIPhone.h"

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "player/iPhoneUtilities.h"

#include <utility>

namespace
{
// Shared with the bridge functions below; the manager object itself holds none of it.
struct ScreenManagerIPhoneState
{
    int32_t surfaceWidth = 0;   // pixels, as the view last reported
    int32_t surfaceHeight = 0;
    int32_t currentWidth = 0;   // pixels, the size the engine sees
    int32_t currentHeight = 0;
    int32_t iosRequestedWidth = 0;  // the recorded request, oriented; 0 or less = none
    int32_t iosRequestedHeight = 0;
    int32_t currentOrientation = 0;  // corrected to the surface's shape; 0 before the first surface
    int32_t iosRequestedOrientation = 0;  // 0 before the first request
};

// Lives apart from the manager object, so releasing or recreating the manager leaves sizes and
// requests in place until ResetScreenManagerIPhoneState.
ScreenManagerIPhoneState s_ScreenState;
ScreenManagerIPhoneServices s_ScreenServices;

bool IsPortraitOrientation(int32_t orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

bool IsLandscapeOrientation(int32_t orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

// Swaps a recorded request whose shape does not fit the orientation; auto-rotation fits every shape.
void OrientRecordedRequest(int32_t orientation)
{
    int32_t& width = s_ScreenState.iosRequestedWidth;
    int32_t& height = s_ScreenState.iosRequestedHeight;
    // An incomplete request has no shape to compare, so it is left as it is.
    if (width <= 0 || height <= 0)
        return;
    // A recorded 960x640 becomes 640x960 for a portrait orientation. Square sizes, and
    // orientations 0 and 5, change nothing.
    if ((IsPortraitOrientation(orientation) && height < width) || (IsLandscapeOrientation(orientation) && width < height))
        std::swap(width, height);
}
}

void SetScreenManagerIPhoneServices(ScreenManagerIPhoneServices services)
{
    s_ScreenServices = std::move(services);
}

ScreenManagerIPhone::ScreenManagerIPhone() = default;

void ScreenManagerIPhone::SetRequestedResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate)
{
    // The base keeps the request exactly as given for ApplyRequestedResolution; the copy recorded
    // below is the one that may be swapped.
    ScreenManager::SetRequestedResolution(width, height, fullScreen, refreshRate);
    if (width > 0 && height > 0)
    {
        // Auto-rotation names no shape, so the orientation now shown decides instead. With a
        // reference of 0, before any orientation is known, neither test below holds and the size
        // is recorded unswapped.
        const int32_t reference = s_ScreenState.iosRequestedOrientation == kAutorotation ? s_ScreenState.currentOrientation
                                                                                        : s_ScreenState.iosRequestedOrientation;
        if ((width < height && IsLandscapeOrientation(reference)) || (height < width && IsPortraitOrientation(reference)))
            std::swap(width, height);
    }
    // Zero or negative sizes are recorded too and thereby cancel an earlier request, because
    // readers of these fields accept only positive values.
    s_ScreenState.iosRequestedWidth = width;
    s_ScreenState.iosRequestedHeight = height;
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    // The recorded request carries the size to the shell; nothing changes here.
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{s_ScreenState.currentWidth, s_ScreenState.currentHeight, 60};
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    // The system timer can only be on or off here, so 15 stands for "on" whatever was set:
    // SetSleepTimeout(30) reads back as 15.
    return IsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t seconds)
{
    // Every value except -1 turns the idle timer on, 0 included.
    SetIdleTimerEnabled(seconds != -1);
}

int32_t ScreenManagerIPhone::GetWidth() const
{
    return s_ScreenState.currentWidth;
}

int32_t ScreenManagerIPhone::GetHeight() const
{
    return s_ScreenState.currentHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    return s_ScreenServices.getDeviceDPI ? s_ScreenServices.getDeviceDPI() : 0.0f;
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    // Stored twice: the base field serves the manager's own getter, the module state serves the
    // bridge function of the same name.
    ScreenManager::RequestOrientation(orientation);
    s_ScreenState.iosRequestedOrientation = orientation;
    // Turns a size recorded earlier to the new orientation, so the size and the orientation may be
    // requested in either order.
    OrientRecordedRequest(orientation);
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const
{
    return s_ScreenState.currentOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    ConsolePrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void CreateScreenManager()
{
    // A second call replaces the manager instead of leaking the first one.
    ReleaseScreenManager();
    ScreenManager::s_Instance = TAVIX_NEW(ScreenManagerIPhone, kMemManager)();
}

void ReleaseScreenManager()
{
    // The label has to be the one CreateScreenManager allocated under.
    TAVIX_DELETE(ScreenManager::s_Instance, kMemManager);
    ScreenManager::s_Instance = nullptr;
}

void UpdateSystemSurfaceSize(int32_t width, int32_t height, int32_t orientation)
{
    s_ScreenState.surfaceWidth = width;
    s_ScreenState.surfaceHeight = height;
    // The surface's shape wins over the reported orientation. A 640x960 surface reported as
    // kLandscapeLeft becomes kPortraitUpsideDown, and 960x640 reported as kPortrait becomes
    // kLandscapeLeft. Square surfaces and matching shapes keep the reported value.
    if (width < height && orientation == kLandscapeLeft)
        orientation = kPortraitUpsideDown;
    else if (width < height && orientation == kLandscapeRight)
        orientation = kPortrait;
    else if (height < width && orientation == kPortrait)
        orientation = kLandscapeLeft;
    else if (height < width && orientation == kPortraitUpsideDown)
        orientation = kLandscapeRight;
    s_ScreenState.currentOrientation = orientation;
    // Has to follow the correction and precede the size choice below. With 480x320 recorded and a
    // 640x960 portrait surface, the request turns to 320x480 and that becomes the current size.
    OrientRecordedRequest(orientation);
    s_ScreenState.currentWidth = s_ScreenState.iosRequestedWidth > 0 ? s_ScreenState.iosRequestedWidth : width;
    s_ScreenState.currentHeight = s_ScreenState.iosRequestedHeight > 0 ? s_ScreenState.iosRequestedHeight : height;
}

void SetCurrentSize(int32_t width, int32_t height)
{
    // Overwrites only the size the engine sees; the surface size and the recorded request stay, so
    // GetTargetResolution still answers with a positive request.
    s_ScreenState.currentWidth = width;
    s_ScreenState.currentHeight = height;
    // The camera rectangle starts at the origin and spans the rebuilt surface; without the service
    // only the sizes change.
    if (s_ScreenServices.setCameraWindowRect)
        s_ScreenServices.setCameraWindowRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}

void GetTargetResolution(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = s_ScreenState.iosRequestedWidth > 0 ? s_ScreenState.iosRequestedWidth : s_ScreenState.currentWidth;
    *outHeight = s_ScreenState.iosRequestedHeight > 0 ? s_ScreenState.iosRequestedHeight : s_ScreenState.currentHeight;
}

void GetSystemResolution(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = s_ScreenState.surfaceWidth;
    *outHeight = s_ScreenState.surfaceHeight;
}

int32_t GetRequestedOrientation()
{
    return s_ScreenState.iosRequestedOrientation;
}

void RequestResolution(uint32_t width, uint32_t height)
{
    ConsolePrintf("Requesting Resolution: %ux%u\n", width, height);
    // Goes through the virtual call so the size is oriented before it is recorded. Without a
    // manager the request is logged and dropped.
    if (ScreenManager* manager = ScreenManager::Instance())
        manager->SetRequestedResolution(static_cast<int32_t>(width), static_cast<int32_t>(height), true, -1);
}

void ResetScreenManagerIPhoneState()
{
    // The installed services are kept; only the screen state returns to its defaults.
    s_ScreenState = ScreenManagerIPhoneState{};
}
