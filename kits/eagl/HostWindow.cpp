// HostWindow: an SDL2 window that shows presented frames when the host has a display.
#include "kits/eagl/HostWindow.h"

#include "kits/eagl/HostFrameImage.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace eagl
{
namespace
{

// Opens a window through SDL's video subsystem and draws frames into it through the window's
// surface. Open goes from the environment check to the subsystem and then the window, and gives
// the subsystem back if the window fails. A live HostWindow holds one reference on the subsystem,
// which its destructor releases after the window.
bool HostWindowEnvironmentSet(const char* name)
{
    // A variable set to an empty string counts as unset.
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

bool HostWindow::DisplayAvailable()
{
    return HostWindowEnvironmentSet("SDL_VIDEODRIVER") || HostWindowEnvironmentSet("DISPLAY") ||
           HostWindowEnvironmentSet("WAYLAND_DISPLAY");
}

std::unique_ptr<HostWindow> HostWindow::Open(const HostWindowDesc& desc)
{
    if (!DisplayAvailable())
        return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "EAGL: no video for a window: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          desc.width, desc.height, SDL_WINDOW_SHOWN);
    if (window == nullptr)
    {
        std::fprintf(stderr, "EAGL: the window could not be made: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<HostWindow>(new HostWindow(window));
}

HostWindow::~HostWindow()
{
    SDL_DestroyWindow(m_Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool HostWindow::Blit(const HostFrameImage& frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return false;
    // Asked for on each blit, as a resize makes an earlier surface invalid.
    SDL_Surface* target = SDL_GetWindowSurface(m_Window);
    if (target == nullptr)
        return false;
    // The frame's bytes are RGBA in memory order, which SDL calls RGBA32 on any byte order.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.rgba.data()), frame.width,
                                                             frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (source == nullptr)
        return false;
    // A surface with alpha blends by default, which would mix translucent pixels with the window's
    // last contents; this copies them as they are.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const bool blitted = SDL_BlitScaled(source, nullptr, target, nullptr) == 0;
    // Frees only the surface; the pixels still belong to the frame.
    SDL_FreeSurface(source);
    return blitted && SDL_UpdateWindowSurface(m_Window) == 0;
}

} // namespace eagl
