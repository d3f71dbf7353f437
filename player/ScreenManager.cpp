// ScreenManager: the platform-neutral screen state and the request bookkeeping every platform shares.
#include "player/ScreenManager.h"

#include "kits/ios/ViewController.h"

#include <cmath>
#include <cstdint>

namespace
{
// Rounds a size in pixels to the nearest whole pixel. Negative and not-a-number sizes are 0 and sizes past
// the field's range stop at its largest value, so no size wraps around.
int32_t ScreenManagerRoundSize(float size)
{
    // Adding one half and truncating rounds to nearest: 639.5 becomes 640 and 639.4 becomes 639.
    // The sum is a double so that large float sizes keep their value.
    const double rounded = static_cast<double>(size) + 0.5;
    // Written as a negated comparison because every comparison with not-a-number is false; a plain
    // "less than 0" test would let it through to the cast.
    if (!(rounded >= 0.0))
        return 0;
    if (rounded >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(static_cast<uint32_t>(rounded));
}
}

ScreenManager* ScreenManager::s_Instance = nullptr;

ScreenManager* ScreenManager::Instance()
{
    return s_Instance;
}

void ScreenManager::SetRequestedResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate)
{
    // The values are stored as given, so -1 for both sizes leaves only the full-screen part
    // pending.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyRequestedResolution()
{
    bool applied = false;
    // Both sizes are needed. This branch also consumes the full-screen request, so the block below
    // runs only for a request that came without a complete size.
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullScreen == 1, m_RequestedRefreshRate);
        m_RequestedWidth = -1;
        m_RequestedHeight = -1;
        m_RequestedFullScreen = -1;
        m_RequestedRefreshRate = -1;
        // Reports that a request was consumed; the result of SetResolutionImmediate plays no part
        // in it.
        applied = true;
    }
    if (m_RequestedFullScreen != -1)
    {
        SetIsFullScreenImmediate(m_RequestedFullScreen != 0);
        m_RequestedFullScreen = -1;
        applied = true;
    }
    return applied;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return false;
}

std::vector<Resolution> ScreenManager::GetResolutions() const
{
    return {};
}

Resolution ScreenManager::GetCurrentResolution() const
{
    return Resolution{GetWidth(), GetHeight(), 0};
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Passes the current visibility through the virtual setter again, so a platform can adapt the
    // cursor to its new position.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetSize(float width, float height)
{
    m_Width = ScreenManagerRoundSize(width);
    m_Height = ScreenManagerRoundSize(height);
}

void ScreenManager::SetAllowedOrientation(int32_t orientationBit, bool enabled)
{
    if (enabled)
        m_AllowedOrientations |= orientationBit;
    else
        m_AllowedOrientations &= ~orientationBit;
    // Runs after the mask has changed, since rotation depends on the new set.
    // EnableOrientationsFromPlayerSettings gets here four times, once for each bit.
    RetryAutorotation();
}

void ScreenManager::SetCursorLockAllowed(bool allowed)
{
    m_CursorLockAllowed = allowed;
    // Withdrawing the permission also ends a lock in force; granting it does not lock the cursor.
    if (!allowed)
        SetLockCursor(false);
}

void ScreenManager::EnableOrientationsFromPlayerSettings(const AutorotationSettings& settings)
{
    SetAllowedOrientation(kAutorotateToPortrait, settings.allowedAutorotateToPortrait);
    SetAllowedOrientation(kAutorotateToPortraitUpsideDown, settings.allowedAutorotateToPortraitUpsideDown);
    SetAllowedOrientation(kAutorotateToLandscapeRight, settings.allowedAutorotateToLandscapeRight);
    SetAllowedOrientation(kAutorotateToLandscapeLeft, settings.allowedAutorotateToLandscapeLeft);
}

void ScreenManager::RequestOrientationFromPlayerSettings(int32_t defaultOrientation)
{
    // The setting numbers the landscapes the other way round from the screen orientations.
    static const int32_t kOrientationForSetting[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    // Setting 2 requests kLandscapeRight, which is 4, and setting 3 requests kLandscapeLeft, which
    // is 3. A value outside 0 to 3 requests nothing and leaves the earlier request standing.
    if (defaultOrientation >= 0 && defaultOrientation < 4)
        RequestOrientation(kOrientationForSetting[defaultOrientation]);
}

void ScreenManager::SetIsFullScreenImmediate(bool fullScreen)
{
    // Keeps the current size and changes only the mode; nothing is called when the mode already
    // matches.
    if (fullScreen != IsFullScreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, 0);
}

void RetryAutorotation()
{
    ioskit::ViewController::AttemptRotationToDeviceOrientation();
}
