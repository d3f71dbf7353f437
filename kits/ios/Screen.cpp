// Screen: the device's own screen and external screens, with their scale, modes and connect/disconnect notifications.
#include "kits/ios/Screen.h"

#include "kits/ios/Device.h"
#include "kits/ios/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ioskit
{
const char* const kScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const kScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

struct ScreenRegistry
{
    std::mutex mutex;
    std::unique_ptr<Screen> main;
    std::vector<std::unique_ptr<Screen>> external;  // connected, in connection order
    std::vector<std::unique_ptr<Screen>> retired;   // disconnected, kept alive until the next reset

    static ScreenRegistry& Get()
    {
        static ScreenRegistry registry;
        return registry;
    }

    static ScreenDesc MainDesc()
    {
        const Device& device = Device::Current();
        ScreenDesc desc;
        desc.name = "Main";
        desc.boundsPoints = Size{static_cast<double>(device.ScreenWidthPoints()), static_cast<double>(device.ScreenHeightPoints())};
        desc.scale = device.ScreenScale();
        desc.nativeScale = device.ScreenNativeScale();
        return desc;
    }

    static Screen* Make(ScreenDesc desc) { return new Screen(std::move(desc)); }
};

Screen::Screen(ScreenDesc desc) : m_Desc(std::move(desc))
{
    if (m_Desc.modes.empty())
    {
        // A panel has whole pixels, counted by the same rule as the views' surfaces.
        const double native = NativeScale();
        m_Desc.modes.push_back(ScreenMode{Size{static_cast<double>(PixelsForPoints(m_Desc.boundsPoints.width, native)),
                                               static_cast<double>(PixelsForPoints(m_Desc.boundsPoints.height, native))}});
    }
    if (m_Desc.preferredModeIndex >= m_Desc.modes.size())
        m_Desc.preferredModeIndex = 0;
    m_CurrentModeIndex = m_Desc.preferredModeIndex;
}

Screen& Screen::Main()
{
    ScreenRegistry& registry = ScreenRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.main == nullptr)
        registry.main.reset(ScreenRegistry::Make(ScreenRegistry::MainDesc()));
    return *registry.main;
}

std::vector<Screen*> Screen::Screens()
{
    std::vector<Screen*> screens{&Main()};
    ScreenRegistry& registry = ScreenRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const auto& screen : registry.external)
        screens.push_back(screen.get());
    return screens;
}

bool Screen::IsConnected(const Screen* screen)
{
    if (screen == nullptr)
        return false;
    if (screen == &Main())
        return true;
    ScreenRegistry& registry = ScreenRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return std::any_of(registry.external.begin(), registry.external.end(),
                       [screen](const auto& connected) { return connected.get() == screen; });
}

Screen* Screen::Connect(const ScreenDesc& desc)
{
    Screen* screen = ScreenRegistry::Make(desc);
    {
        ScreenRegistry& registry = ScreenRegistry::Get();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.external.emplace_back(screen);
    }
    NotificationCenter::Default().Post(kScreenDidConnectNotification, screen);
    return screen;
}

bool Screen::Disconnect(Screen* screen)
{
    {
        ScreenRegistry& registry = ScreenRegistry::Get();
        std::lock_guard<std::mutex> lock(registry.mutex);
        const auto found = std::find_if(registry.external.begin(), registry.external.end(),
                                        [screen](const auto& connected) { return connected.get() == screen; });
        if (found == registry.external.end())
            return false;
        registry.retired.push_back(std::move(*found));
        registry.external.erase(found);
    }
    NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen);
    return true;
}

void Screen::ResetScreens()
{
    ScreenRegistry& registry = ScreenRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.main != nullptr)
    {
        // Rebuilt in place: references to the main screen stay valid.
        Screen fresh(ScreenRegistry::MainDesc());
        registry.main->m_Desc = fresh.m_Desc;
        registry.main->m_CurrentModeIndex = fresh.m_CurrentModeIndex;
        registry.main->m_Overscan = fresh.m_Overscan;
    }
    registry.external.clear();
    registry.retired.clear();
}

bool Screen::AnswersNativeScale()
{
    return SystemVersionAtLeast("8.0");
}

bool Screen::SetCurrentMode(const ScreenMode& mode)
{
    const auto found = std::find(m_Desc.modes.begin(), m_Desc.modes.end(), mode);
    if (found == m_Desc.modes.end())
        return false;
    m_CurrentModeIndex = static_cast<size_t>(found - m_Desc.modes.begin());
    return true;
}
}
