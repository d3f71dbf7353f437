// TavixView: the main view: owns the size and orientation of the rendering surface and rebuilds the main
// display's surface when either changes.
#pragma once

#include "shell/TavixRenderingView.h"

#include <cstdint>
#include <memory>

// Posted by the main view around a rotation, with the view as object.
extern const char* const kTavixViewWillRotate;
extern const char* const kTavixViewDidRotate;

// Interface orientations 1-4 equal the engine's screen orientations; anything else is portrait. The mask gets the
// orientation's bit (1, 2, 4, 8).
int32_t InterfaceToScreenOrientation(int32_t interfaceOrientation, int32_t* outMask = nullptr);
int32_t ScreenToInterfaceOrientation(int32_t screenOrientation);

class TavixView : public TavixRenderingView
{
public:
    // initWithFrame:scaleFactor:
    TavixView(const ioskit::Rect& frame, double scale);
    // Framed to the main screen's bounds at its native scale where offered.
    static std::shared_ptr<TavixView> initFromMainScreen();

    // Reports the pixel size of a view of this size in points to the screen manager (and sizes a Metal drawable).
    void onUpdateSurfaceSize(ioskit::Size size);
    // A bounds size other than the surface's marks the surface for a rebuild.
    void LayoutSubviews() override;
    void willRotateTo(int32_t interfaceOrientation);
    void didRotate();
    int32_t contentOrientation() const { return _curOrientation; }

    // Before each frame: rebuilds when the wanted surface differs from the main display's or the size changed.
    void recreateGLESSurfaceIfNeeded();
    // Rebuilds the main display's surface (OpenGL ES or Metal) and runs one frame when the game UI is up.
    void recreateGLESSurface();

    // Touches go to the engine only; the superclass is not called.
    void TouchesBegan(const ioskit::TouchSet& touches, const ioskit::Event& event) override;
    void TouchesMoved(const ioskit::TouchSet& touches, const ioskit::Event& event) override;
    void TouchesEnded(const ioskit::TouchSet& touches, const ioskit::Event& event) override;
    void TouchesCancelled(const ioskit::TouchSet& touches, const ioskit::Event& event) override;

    bool needsRecreate() const { return _recreateView; }
    ioskit::Size surfaceSize() const { return _surfaceSize; }

private:
    ioskit::Size _surfaceSize; // points
    int32_t _curOrientation = 1;
    bool _recreateView = false;
};
