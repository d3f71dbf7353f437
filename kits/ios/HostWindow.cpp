// HostWindow: the SDL2 window that shows the main screen when the host has a display, and feeds its input back.
#include "kits/ios/HostWindow.h"

#include "kits/ios/Application.h"
#include "kits/ios/DisplayLink.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/HardwareKeys.h"
#include "kits/ios/SystemKeyboard.h"
#include "kits/ios/Touch.h"
#include "kits/ios/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace ioskit
{
namespace
{
HostWindow* s_CurrentHostWindow = nullptr;

bool HostWindowEnvironmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Text the window types while the on-screen keyboard is hidden goes to the hardware keys; spaces already went as
// their key.
void HostWindowTypeHardwareText(const char* utf8)
{
    std::string text(utf8);
    std::erase(text, ' ');
    TypeHardwareText(text);
}
}

bool HostWindow::DisplayAvailable()
{
    return HostWindowEnvironmentSet("SDL_VIDEODRIVER") || HostWindowEnvironmentSet("DISPLAY") ||
           HostWindowEnvironmentSet("WAYLAND_DISPLAY");
}

std::unique_ptr<HostWindow> HostWindow::Open(const HostWindowDesc& desc)
{
    if (!DisplayAvailable() || s_CurrentHostWindow != nullptr)
        return nullptr;
    // The window's surface stays in memory: an accelerated one would make a GL context of the video driver current
    // on this thread behind the back of the engine's own contexts, whose next calls would then fail.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        PlatformLog("No video for a host window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          desc.width, desc.height, SDL_WINDOW_SHOWN);
    if (window == nullptr)
    {
        PlatformLog("The host window could not be made: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Text comes all the time: into the on-screen keyboard while it is up, else as typed hardware keys.
    SDL_StartTextInput();
    std::unique_ptr<HostWindow> made(new HostWindow(window));
    s_CurrentHostWindow = made.get();
    return made;
}

HostWindow* HostWindow::Current()
{
    return s_CurrentHostWindow;
}

HostWindow::~HostWindow()
{
    if (m_Loop != nullptr)
        m_Loop->InvalidateTimer(m_PumpTimer);
    if (s_CurrentHostWindow == this)
        s_CurrentHostWindow = nullptr;
    SDL_StopTextInput();
    SDL_DestroyWindow(m_Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool HostWindow::Blit(int width, int height, const uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || rgba == nullptr)
        return false;
    SDL_Surface* target = SDL_GetWindowSurface(m_Window);
    if (target == nullptr)
        return false;
    // The bytes are RGBA in memory order, which SDL calls RGBA32 on any byte order.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                             SDL_PIXELFORMAT_RGBA32);
    if (source == nullptr)
        return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const bool blitted = SDL_BlitScaled(source, nullptr, target, nullptr) == 0;
    SDL_FreeSurface(source);
    return blitted && SDL_UpdateWindowSurface(m_Window) == 0;
}

bool HostWindow::PumpEvents()
{
    // Window pixels map onto the key window's points.
    auto toPoints = [this](int x, int y) {
        int width = 1;
        int height = 1;
        SDL_GetWindowSize(m_Window, &width, &height);
        const Window* key = Window::KeyWindow();
        const Size points = key != nullptr ? key->Bounds().size : Size{double(width), double(height)};
        return Point{x * points.width / std::max(1, width), y * points.height / std::max(1, height)};
    };
    const double now = RunLoop::Main().Now();
    SDL_Event event;
    while (!m_Closed && SDL_PollEvent(&event) != 0)
    {
        switch (event.type)
        {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !m_MouseDown)
            {
                m_MouseDown = true;
                TouchScreen::Main().Report(FingerReport{0, TouchPhase::Began, toPoints(event.button.x, event.button.y)}, now);
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_MouseDown)
                TouchScreen::Main().Report(FingerReport{0, TouchPhase::Moved, toPoints(event.motion.x, event.motion.y)}, now);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_MouseDown)
            {
                m_MouseDown = false;
                TouchScreen::Main().Report(FingerReport{0, TouchPhase::Ended, toPoints(event.button.x, event.button.y)}, now);
            }
            break;
        case SDL_TEXTINPUT:
            if (SystemKeyboard::Main().IsVisible())
                SystemKeyboard::Main().Type(event.text.text);
            else
                HostWindowTypeHardwareText(event.text.text);
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                SystemKeyboard::Main().PressReturn();
            else if (event.key.keysym.sym == SDLK_BACKSPACE && SystemKeyboard::Main().IsVisible())
                SystemKeyboard::Main().PressBackspace();
            else if (event.key.keysym.sym == SDLK_BACKSPACE)
                PressHardwareKey(kHardwareKeyBackspace, 0);
            // With the on-screen keyboard hidden, Tab, Shift+Tab and Space go to the game's GUI.
            else if (!SystemKeyboard::Main().IsVisible() && event.key.keysym.sym == SDLK_TAB)
            {
                if ((event.key.keysym.mod & KMOD_SHIFT) != 0)
                    PressHardwareKey(kHardwareKeyBackTab, kHardwareKeyModifierReverse);
                else
                    PressHardwareKey(kHardwareKeyTab, 0);
            }
            else if (!SystemKeyboard::Main().IsVisible() && event.key.keysym.sym == SDLK_SPACE)
                PressHardwareKey(kHardwareKeySpace, 0);
            break;
        case SDL_WINDOWEVENT:
            // Minimising is the device's home button; restoring brings the application back.
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
            {
                TouchScreen::Main().CancelAll(now);
                m_MouseDown = false;
                SendApplicationToBackground();
            }
            else if (event.window.event == SDL_WINDOWEVENT_RESTORED)
                ReturnApplicationToForeground();
            break;
        case SDL_QUIT:
            m_Closed = true;
            TouchScreen::Main().CancelAll(now);
            if (Application* application = Application::Shared())
            {
                application->ResignActive();
                application->Quit();
            }
            else
                RunLoop::Main().Quit();
            break;
        default:
            break;
        }
    }
    return !m_Closed;
}

void HostWindow::PumpOnRunLoop(RunLoop& loop)
{
    if (m_Loop != nullptr)
        return;
    m_Loop = &loop;
    m_PumpTimer = loop.AddTimer(DisplayLink::kRefreshSeconds, true, [this] { PumpEvents(); });
}
}
