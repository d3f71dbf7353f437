// ViewController: owns a view and answers for it: supported orientations, rotation, appearance and status bar.
#pragma once

#include "kits/ios/Orientation.h"

#include <cstdint>
#include <memory>

namespace ioskit
{
class View;
class Window;

class ViewController
{
public:
    ViewController() = default;
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, made by LoadView on first use.
    std::shared_ptr<View> GetView();
    bool IsViewLoaded() const { return m_View != nullptr; }
    // A null view unloads it; the next GetView loads a new one.
    void SetView(std::shared_ptr<View> view);
    // The default makes a plain view of the main screen's bounds.
    virtual std::shared_ptr<View> LoadView();

    // Orientation masks (bit n for interface orientation n).
    virtual uint32_t SupportedInterfaceOrientations() const;
    virtual bool ShouldAutorotate() const { return true; }
    // The answer of systems before 6.0: portrait only, unless a subclass says otherwise.
    virtual bool ShouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
    {
        return orientation == InterfaceOrientation::Portrait;
    }
    // The orientation of the window this controller is the root of; portrait when it is none.
    InterfaceOrientation GetInterfaceOrientation() const;

    virtual bool PrefersStatusBarHidden() const { return false; }
    virtual int32_t PreferredStatusBarStyle() const { return 0; }
    bool WantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }

    // Called by the window around a rotation and around showing or hiding the controller's view.
    virtual void WillRotateToInterfaceOrientation(InterfaceOrientation /*orientation*/, double /*durationSeconds*/) {}
    virtual void DidRotateFromInterfaceOrientation(InterfaceOrientation /*oldOrientation*/) {}
    virtual void ViewWillAppear(bool /*animated*/) {}
    virtual void ViewDidAppear(bool /*animated*/) {}
    virtual void ViewWillDisappear(bool /*animated*/) {}
    virtual void ViewDidDisappear(bool /*animated*/) {}

    // Turns the key window to the device's orientation when its root controller allows it.
    static void AttemptRotationToDeviceOrientation();

private:
    friend class Window;
    std::shared_ptr<View> m_View;
    Window* m_RootOfWindow = nullptr;  // borrowed; set while this is a window's root controller
    bool m_WantsFullScreenLayout = false;
};
}
