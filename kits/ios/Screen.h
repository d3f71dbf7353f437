// Screen: the device's own screen and external screens, with their scale, modes and connect/disconnect notifications.
//
// The main screen is built from the host's device facts. External screens are connected and disconnected by
// the host (or a test); a disconnected screen object stays valid until the host is reconfigured, so a pointer
// kept elsewhere never dangles, but it is no longer in the registry: IsConnected tells the two apart.
#pragma once

#include "kits/ios/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ioskit
{
extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;

struct ScreenMode
{
    Size size;  // pixels
    bool operator==(const ScreenMode&) const = default;
};

struct ScreenDesc
{
    std::string name = "External";
    Size boundsPoints{1280.0, 720.0};
    double scale = 1.0;
    double nativeScale = 0.0;       // 0: the same as scale
    std::vector<ScreenMode> modes;  // empty: one mode of the bounds in native pixels
    size_t preferredModeIndex = 0;  // into modes
};

enum class OverscanCompensation : int32_t
{
    Scale = 0,
    InsetBounds = 1,
    None = 2,
};

class Screen
{
public:
    static Screen& Main();
    // The connected screens, the main screen first, then by connection order.
    static std::vector<Screen*> Screens();
    // Looks the pointer up by address only, so any value (stale or foreign) is safe to ask about.
    static bool IsConnected(const Screen* screen);
    // Posts "UIScreenDidConnectNotification" with the new screen as object.
    static Screen* Connect(const ScreenDesc& desc);
    // Posts "UIScreenDidDisconnectNotification"; false for the main screen or a screen that is not connected.
    static bool Disconnect(Screen* screen);
    // Rebuilds the main screen from the device facts and forgets external screens (the host was reconfigured).
    static void ResetScreens();

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    const std::string& Name() const { return m_Desc.name; }
    bool IsMain() const { return this == &Main(); }
    // Bounds in points, origin (0, 0), in the screen's upright orientation.
    Rect Bounds() const { return Rect{Point{}, m_Desc.boundsPoints}; }
    double Scale() const { return m_Desc.scale; }
    double NativeScale() const { return m_Desc.nativeScale > 0.0 ? m_Desc.nativeScale : m_Desc.scale; }
    // The native scale is offered from system version 8.0 on.
    static bool AnswersNativeScale();

    const std::vector<ScreenMode>& AvailableModes() const { return m_Desc.modes; }
    ScreenMode PreferredMode() const { return m_Desc.modes[m_Desc.preferredModeIndex]; }
    ScreenMode CurrentMode() const { return m_Desc.modes[m_CurrentModeIndex]; }
    // Only a mode of AvailableModes is taken.
    bool SetCurrentMode(const ScreenMode& mode);

    OverscanCompensation GetOverscanCompensation() const { return m_Overscan; }
    void SetOverscanCompensation(OverscanCompensation compensation) { m_Overscan = compensation; }

private:
    friend struct ScreenRegistry;
    explicit Screen(ScreenDesc desc);

    ScreenDesc m_Desc;
    size_t m_CurrentModeIndex = 0;
    OverscanCompensation m_Overscan = OverscanCompensation::Scale;
};
}
