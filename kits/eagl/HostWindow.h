// HostWindow: an SDL2 window that shows presented frames when the host has a display.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace eagl
{

struct HostFrameImage;

struct HostWindowDesc
{
    std::string title = "Tavix";
    int width = 320;  // pixels
    int height = 480; // pixels
};

class HostWindow
{
public:
    // Whether a window can be opened: SDL_VIDEODRIVER, DISPLAY or WAYLAND_DISPLAY is set. Without one
    // the host runs headless and frames only reach their drawables.
    static bool DisplayAvailable();
    // Null when there is no display or SDL cannot make the window (the reason goes to stderr).
    static std::unique_ptr<HostWindow> Open(const HostWindowDesc& desc = {});
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Copies the frame into the window, scaled to fill it, and shows it. False when SDL fails.
    bool Blit(const HostFrameImage& frame);
    SDL_Window* NativeWindow() const { return m_Window; }

private:
    explicit HostWindow(SDL_Window* window) : m_Window(window) {}
    SDL_Window* m_Window = nullptr; // owned
};

} // namespace eagl
