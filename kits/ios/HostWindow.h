// HostWindow: the SDL2 window that shows the main screen when the host has a display, and feeds its input back:
// the mouse as a finger on the key window, typed text and Return/Backspace to the on-screen keyboard, and
// minimising and restoring as going to the background and back, and closing the window as the end of the
// application (it resigns active, then the run loop quits).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kits/ios/RunLoop.h"

struct SDL_Window;

namespace ioskit
{
struct HostWindowDesc
{
    std::string title = "Tavix";
    int width = 320;   // pixels
    int height = 480;  // pixels
};

class HostWindow
{
public:
    // Whether a window can be opened: SDL_VIDEODRIVER, DISPLAY or WAYLAND_DISPLAY is set. Without one the
    // host runs headless.
    static bool DisplayAvailable();
    // Null when there is no display or SDL cannot make the window (the reason goes to the platform log).
    static std::unique_ptr<HostWindow> Open(const HostWindowDesc& desc = {});
    // The open window, null when none is.
    static HostWindow* Current();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Copies an RGBA8 image (top row first) into the window, scaled to fill it, and shows it.
    bool Blit(int width, int height, const uint8_t* rgba);
    SDL_Window* NativeWindow() const { return m_Window; }

    // Handles the pending host events; false once the window was closed.
    bool PumpEvents();
    // Pumps on every screen refresh of that loop until the window goes.
    void PumpOnRunLoop(RunLoop& loop);

private:
    explicit HostWindow(SDL_Window* window) : m_Window(window) {}

    SDL_Window* m_Window = nullptr;  // owned
    RunLoop* m_Loop = nullptr;
    TimerHandle m_PumpTimer;
    bool m_MouseDown = false;
    bool m_Closed = false;
};
}
