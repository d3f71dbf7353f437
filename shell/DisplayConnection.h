// DisplayConnection: one connected screen with its window, its view and the display surface frames are drawn
// into with the selected rendering API.
#pragma once

#include "kits/ios/Geometry.h"
#include "shell/TavixDisplaySurface.h"

#include <memory>

namespace ioskit
{
class Screen;
class View;
class Window;
}

class DisplayConnection
{
public:
    // init: keeps the screen, switches it to its preferred mode with no overscan compensation.
    explicit DisplayConnection(ioskit::Screen* screen);
    // dealloc: the surface's GL or Metal objects and engine surfaces go first, then view and window.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    ioskit::Screen* screen() const { return _screen; }
    ioskit::Window* window() const { return _window.get(); }
    ioskit::View* view() const { return _view.get(); }
    ioskit::Size screenSize() const { return _screenSize; }
    TavixDisplaySurfaceBase* surface() const { return _surface.get(); }
    // The surface typed for its API; asking for the other kind is a programming error (abort).
    TavixDisplaySurfaceGLES* surfaceGLES() const;
    TavixDisplaySurfaceMTL* surfaceMTL() const;

    // Nothing when a view exists. The main screen's view is the application's TavixView; another screen gets a
    // rendering view (or a plain one).
    void createView(bool useForRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // The view layer's bounds in pixels of the screen.
    void updateScreenSize();
    // Allocates the surface record for the selected API once.
    void initRendering();
    // Rebuilds what the parameters and the screen size changed.
    void recreateSurface(RenderingSurfaceParams params);
    // Prepare-present and present; then a requested resolution is applied.
    void present();
    // Applied after the next present of this display.
    void requestRenderingResolution(ioskit::Size size);
    // Whether the screen's own buffer exists (OpenGL ES: the layer framebuffer; Metal: a drawable is held).
    bool hasSystemBuffer() const;

private:
    bool _needRecreateSurface = false;
    ioskit::Size _requestedRenderingSize{-1.0, -1.0};
    ioskit::Screen* _screen = nullptr; // borrowed; the host keeps screens alive
    std::shared_ptr<ioskit::Window> _window;
    std::shared_ptr<ioskit::View> _view;
    ioskit::Size _screenSize; // pixels
    std::unique_ptr<TavixDisplaySurfaceBase> _surface;
};

// The screen's scale the shell renders at: its native scale where the system offers it.
double DisplayScreenScale(const ioskit::Screen& screen);
