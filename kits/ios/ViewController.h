// ViewController: owns a view and answers for it: supported orientations, rotation, appearance and status bar.
#pragma once

#include "kits/ios/Orientation.h"

#include <cstdint>
#include <functional>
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

    // Modal presentation over this controller, which must be in a window and present nothing yet: the presented
    // controller's view covers the window and takes its touches; this controller's view gets will- and
    // did-disappear around it (and the presented one will- and did-appear). Animations are off, so the
    // completion runs before the call returns. False when refused, with a log line.
    bool PresentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // On the presenter or on the presented controller: removes the presented view and gives the presenter will-
    // and did-appear back. The presenter lets the presented controller go. False when nothing is presented.
    bool DismissViewController(bool animated, std::function<void()> completion = {});
    ViewController* PresentedViewController() const { return m_Presented.get(); }
    std::shared_ptr<ViewController> SharedPresentedViewController() const { return m_Presented; }
    ViewController* PresentingViewController() const { return m_Presenting; }

    // Turns the key window to the device's orientation when its root controller allows it.
    static void AttemptRotationToDeviceOrientation();

private:
    friend class Window;
    std::shared_ptr<View> m_View;
    Window* m_RootOfWindow = nullptr;  // borrowed; set while this is a window's root controller
    std::shared_ptr<ViewController> m_Presented;  // owned while presented over this one
    ViewController* m_Presenting = nullptr;       // borrowed; the presenter clears it when it lets go
    bool m_WantsFullScreenLayout = false;
};
}
