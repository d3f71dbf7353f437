// Window: the top of a view tree on one screen, with its root view controller, key status and interface orientation.
//
// The window fills its screen. Its interface orientation decides the orientation of its bounds: in a
// landscape orientation width and height are those of the screen swapped (the view tree is laid out upright
// in the turned window). A rotation asks the root controller, calls its will-rotate, turns the window and
// the status bar, resizes the root view, lays it out and calls its did-rotate.
#pragma once

#include "kits/ios/Orientation.h"
#include "kits/ios/View.h"

#include <memory>
#include <vector>

namespace ioskit
{
class Screen;
class ViewController;

class Window : public View
{
public:
    // A window on the main screen, framed to the given rectangle (usually the screen's bounds).
    explicit Window(const Rect& frame);
    ~Window() override;

    bool IsWindow() const override { return true; }
    // Every live window, by creation order.
    static std::vector<Window*> AllWindows();
    static Window* KeyWindow();

    Screen* GetScreen() const { return m_Screen; }
    // Null takes the window off every screen.
    void SetScreen(Screen* screen) { m_Screen = screen; }

    ViewController* RootViewController() const { return m_RootViewController.get(); }
    std::shared_ptr<ViewController> SharedRootViewController() const { return m_RootViewController; }
    // The controller's view replaces the old root view, framed to the window and resized with it. When the
    // window is visible, the old controller disappears and the new one appears (will, then did). A controller
    // that does not allow the window's orientation turns the window to one it allows.
    void SetRootViewController(std::shared_ptr<ViewController> controller);

    void MakeKeyAndVisible();
    bool IsKeyWindow() const { return KeyWindow() == this; }

    InterfaceOrientation GetInterfaceOrientation() const { return m_InterfaceOrientation; }
    // The orientations the root controller and the application both allow (bit n for orientation n).
    uint32_t AllowedOrientations() const;
    // Rotates when allowed and different; false otherwise.
    bool RotateToInterfaceOrientation(InterfaceOrientation orientation, double durationSeconds = 0.3);
    // The device was turned: the key window follows when its root controller allows the new orientation.
    static void RotateKeyWindowToDeviceOrientation();

private:
    void ApplyOrientation(InterfaceOrientation orientation);

    Screen* m_Screen = nullptr;  // borrowed; screens outlive windows until the host is reconfigured
    std::shared_ptr<ViewController> m_RootViewController;
    InterfaceOrientation m_InterfaceOrientation = InterfaceOrientation::Portrait;
};
}
