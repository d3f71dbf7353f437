// ScreenManager: what the engine asks about the screen (size, DPI, orientations, pending resolution and
// full-screen requests, sleep timeout, cursor), as a platform-neutral base of virtual operations.
#pragma once

#include <cstdint>
#include <vector>

struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;  // hertz; 0 when unknown
};

// Screen orientations: 1 and 2 are portrait-shaped (height at least width), 3 and 4 landscape-shaped;
// 5 asks for auto-rotation and is only ever requested.
enum ScreenOrientation : int32_t
{
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutorotation = 5,
};

// Bits of the orientations allowed for auto-rotation.
enum AutorotationBits : int32_t
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

// The player settings that decide which orientations auto-rotation may turn to.
struct AutorotationSettings
{
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
};

class ScreenManager
{
public:
    // The one manager, null before CreateScreenManager and after ReleaseScreenManager.
    static ScreenManager* Instance();

    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Records a request, applied by ApplyRequestedResolution; -1 in a field means "none".
    virtual void SetRequestedResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate);
    // Once a frame: applies and consumes the pending requests. True when one was applied.
    virtual bool ApplyRequestedResolution();
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate);
    virtual std::vector<Resolution> GetResolutions() const;
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool) {}
    virtual bool GetPlatformFlagA() const { return true; }
    virtual void SetPlatformFlagA(bool) {}
    // Seconds before the display sleeps; -1 never.
    virtual int32_t GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int32_t) {}
    virtual bool GetPlatformFlagB() const { return true; }
    virtual void SetPlatformFlagB(bool) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    virtual void SetCursorInsideWindow(bool inside);
    virtual int32_t GetWidth() const { return m_Width; }
    virtual int32_t GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_FullScreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual int32_t GetPlatformValue() const { return 0; }
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    // Sizes in pixels, rounded to the nearest whole pixel; negative sizes become 0.
    virtual void SetSize(float width, float height);
    // Sets or clears one AutorotationBits bit, then lets the platform try to rotate to the device's orientation.
    virtual void SetAllowedOrientation(int32_t orientationBit, bool enabled);

    void SetCursorLockAllowed(bool allowed);
    bool GetCursorLockAllowed() const { return m_CursorLockAllowed; }
    bool IsAutorotationAllowed(int32_t orientationBit) const { return (m_AllowedOrientations & orientationBit) != 0; }
    int32_t GetAllowedOrientations() const { return m_AllowedOrientations; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    void EnableOrientationsFromPlayerSettings(const AutorotationSettings& settings);
    // The player setting's default orientation 0-3 (portrait, upside down, landscape right, landscape left).
    void RequestOrientationFromPlayerSettings(int32_t defaultOrientation);

protected:
    void SetIsFullScreenImmediate(bool fullScreen);

    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullScreen = -1;  // -1 none, 0 windowed, 1 full screen
    int32_t m_RequestedRefreshRate = -1;
    bool m_CursorLockAllowed = true;
    bool m_CursorInsideWindow = false;
    bool m_FullScreen = false;
    int32_t m_Width = 0;   // pixels
    int32_t m_Height = 0;  // pixels
    int32_t m_AllowedOrientations = 0;  // AutorotationBits
    int32_t m_ScreenOrientation = kPortrait;
    int32_t m_RequestedOrientation = 0;

private:
    friend void CreateScreenManager();
    friend void ReleaseScreenManager();
    static ScreenManager* s_Instance;  // owned; made under the Manager label
};

// Makes the platform's manager (a ScreenManagerIPhone) the one instance; ReleaseScreenManager deletes it.
void CreateScreenManager();
void ReleaseScreenManager();

// Asks the platform to turn to the device's orientation when the allowed orientations now permit it.
void RetryAutorotation();
