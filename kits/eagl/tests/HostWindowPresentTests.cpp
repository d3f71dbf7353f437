// Tests of presenting into the host's window: with SDL's dummy display, presents reach the window.
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/tests/EAGLTestSupport.h"
#include "kits/ios/HostWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace eagl
{
namespace
{

void ClearDisplayEnvironment()
{
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

// SDL's dummy video driver keeps a window surface in memory, so the blit can be read back.
TEST(HostWindowPresent, PresentBlitsTheFrameIntoTheWindow)
{
    ClearDisplayEnvironment();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(ioskit::HostWindow::DisplayAvailable());
    std::unique_ptr<ioskit::HostWindow> window = ioskit::HostWindow::Open({"EAGL test", 4, 2});
    ASSERT_NE(window, nullptr);

    std::shared_ptr<EAGLContext> context = test::MakeCurrentContext(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    EAGLDrawable drawable;
    drawable.widthPoints = 4.0f;
    drawable.heightPoints = 2.0f;
    drawable.window = window.get();
    test::MakeShellFramebuffer(*context, drawable);
    gl2.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl2.Clear(GL_COLOR_BUFFER_BIT);
    gl2.Enable(GL_SCISSOR_TEST);
    gl2.Scissor(0, 1, 4, 1); // top row
    gl2.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl2.Clear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
    EAGLContext::SetCurrentContext(nullptr);

    SDL_Surface* surface = SDL_GetWindowSurface(window->NativeWindow());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 4);
    ASSERT_EQ(surface->h, 2);
    auto windowPixel = [surface](int x, int y)
    {
        Uint32 value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return std::array<uint8_t, 3>{r, g, b};
    };
    EXPECT_EQ(windowPixel(3, 0), (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(windowPixel(0, 1), (std::array<uint8_t, 3>{0, 0, 255}));
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace eagl
