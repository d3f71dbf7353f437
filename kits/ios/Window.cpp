// Window: the top of a view tree on one screen, with its root view controller, key status and interface orientation.
#include "kits/ios/Window.h"

#include "kits/ios/Application.h"
#include "kits/ios/Device.h"
#include "kits/ios/Screen.h"
#include "kits/ios/SystemKeyboard.h"
#include "kits/ios/ViewController.h"

#include <algorithm>

namespace ioskit
{
namespace
{
// Never destroyed: windows held by other statics unregister during the exit handlers, in any order.
std::vector<Window*>& WindowRegistry()
{
    static std::vector<Window*>* windows = new std::vector<Window*>();
    return *windows;
}

// Borrowed, not owned: MakeKeyAndVisible sets it and the window's destructor clears it.
Window* s_KeyWindow = nullptr;
}

Window::Window(const Rect& frame) : View(frame), m_Screen(&Screen::Main())
{
    WindowRegistry().push_back(this);
}

// A controller is shared and may outlive its window, so its back pointer is cleared here. The key
// pointer and the registry entry go too, leaving neither pointing at a dead window.
Window::~Window()
{
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
    if (m_RootViewController != nullptr)
        m_RootViewController->m_RootOfWindow = nullptr;
    std::erase(WindowRegistry(), this);
}

// A copy in order of making, so windows made or destroyed while the caller walks it do not disturb
// the iteration.
std::vector<Window*> Window::AllWindows()
{
    return WindowRegistry();
}

Window* Window::KeyWindow()
{
    return s_KeyWindow;
}

// Takes the old controller out fully before the new one comes in. Appearance calls go out only
// when this window is key and not hidden; otherwise the new controller hears them from
// MakeKeyAndVisible. Setting the same controller again does nothing, and null leaves the window
// without one.
void Window::SetRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == m_RootViewController)
        return;
    const bool visible = !IsHidden() && IsKeyWindow();
    std::shared_ptr<ViewController> old = std::move(m_RootViewController);
    if (old != nullptr)
    {
        if (visible)
            old->ViewWillDisappear(false);
        // IsViewLoaded is asked first so that a view is not created merely to be removed. The
        // superview check spares a view that has since been moved elsewhere.
        if (old->IsViewLoaded() && old->m_View->Superview() == this)
            old->m_View->RemoveFromSuperview();
        old->m_RootOfWindow = nullptr;
        if (visible)
            old->ViewDidDisappear(false);
    }
    m_RootViewController = std::move(controller);
    if (m_RootViewController == nullptr)
        return;
    m_RootViewController->m_RootOfWindow = this;

    // A controller that does not allow the current orientation turns the window, without rotation calls.
    const uint32_t allowed = AllowedOrientations();
    // An empty mask leaves the orientation alone, since no turn could satisfy it.
    if (allowed != 0 && (allowed & InterfaceOrientationMask(m_InterfaceOrientation)) == 0)
    {
        const InterfaceOrientation deviceWish = InterfaceOrientationForDevice(Device::Current().Orientation());
        InterfaceOrientation chosen = deviceWish;
        if ((allowed & InterfaceOrientationMask(deviceWish)) == 0)
        {
            // The device's own orientation is preferred; otherwise the first allowed one in this
            // order is taken. With only the two landscapes allowed and the device upright, the
            // window turns to LandscapeRight.
            for (InterfaceOrientation candidate : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight,
                                                   InterfaceOrientation::LandscapeLeft, InterfaceOrientation::PortraitUpsideDown})
            {
                if (allowed & InterfaceOrientationMask(candidate))
                {
                    chosen = candidate;
                    break;
                }
            }
        }
        // Done before the view is placed, so that Bounds() below already has the turned size.
        ApplyOrientation(chosen);
    }

    if (visible)
        m_RootViewController->ViewWillAppear(false);
    const std::shared_ptr<View> view = m_RootViewController->GetView();
    view->SetFrame(Bounds());
    // Adds the two flexible sizes to whatever mask the view has, so it follows the window's later
    // size changes, such as a turn.
    view->SetAutoresizingMask(view->AutoresizingMask() | kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    AddSubview(view);
    if (visible)
        m_RootViewController->ViewDidAppear(false);
}

// The state is read before it is changed, so a second call on a window already key and shown sends
// no appearance calls. A window that was shown but not key does send them.
void Window::MakeKeyAndVisible()
{
    const bool wasVisible = !IsHidden() && IsKeyWindow();
    SetHidden(false);
    s_KeyWindow = this;
    if (!wasVisible && m_RootViewController != nullptr)
    {
        m_RootViewController->ViewWillAppear(false);
        m_RootViewController->ViewDidAppear(false);
    }
}

// The controller's mask, or all orientations without one, is narrowed by the application's. The
// two may share nothing and give 0: RotateToInterfaceOrientation then refuses every turn and
// SetRootViewController leaves the orientation as it is.
uint32_t Window::AllowedOrientations() const
{
    uint32_t allowed = m_RootViewController != nullptr ? m_RootViewController->SupportedInterfaceOrientations()
                                                       : kInterfaceOrientationMaskAll;
    if (Application* application = Application::Shared())
        allowed &= application->SupportedInterfaceOrientationsForWindow(const_cast<Window*>(this));
    return allowed;
}

// Returns true only when the window turned. The controller can refuse by its mask or by
// ShouldAutorotate, and then nothing has changed. The duration is only passed on to the
// controller: the frame changes at once.
bool Window::RotateToInterfaceOrientation(InterfaceOrientation orientation, double durationSeconds)
{
    if (orientation == m_InterfaceOrientation || (AllowedOrientations() & InterfaceOrientationMask(orientation)) == 0)
        return false;
    ViewController* controller = m_RootViewController.get();
    if (controller != nullptr && !controller->ShouldAutorotate())
        return false;
    const InterfaceOrientation old = m_InterfaceOrientation;
    // The controller may be replaced from inside its own callbacks.
    const std::shared_ptr<ViewController> keep = m_RootViewController;
    if (controller != nullptr)
        controller->WillRotateToInterfaceOrientation(orientation, durationSeconds);
    // The new frame is applied and laid out between the two controller calls, so
    // DidRotateFromInterfaceOrientation sees the final geometry and is given the orientation left
    // behind.
    ApplyOrientation(orientation);
    LayoutIfNeeded();
    if (IsKeyWindow())
        SystemKeyboard::Main().InterfaceDidRotate();
    if (controller != nullptr)
        controller->DidRotateFromInterfaceOrientation(old);
    return true;
}

// Only the key window follows the device. An orientation that maps to Unknown is ignored, so the
// window keeps the one it had.
void Window::RotateKeyWindowToDeviceOrientation()
{
    const InterfaceOrientation wish = InterfaceOrientationForDevice(Device::Current().Orientation());
    if (s_KeyWindow != nullptr && wish != InterfaceOrientation::Unknown)
        s_KeyWindow->RotateToInterfaceOrientation(wish);
}

void Window::ApplyOrientation(InterfaceOrientation orientation)
{
    m_InterfaceOrientation = orientation;
    // Starts from the screen's size, not the current frame, so repeated turns do not build on each
    // other. A 320 by 480 screen gives 480 by 320 in landscape, while a size already wider than
    // tall is left as it is.
    Size size = m_Screen != nullptr ? m_Screen->Bounds().size : Bounds().size;
    if (IsLandscape(orientation) && size.width < size.height)
        size = Size{size.height, size.width};
    SetFrame(Rect{Point{}, size});
    // The status bar follows the key window alone; another window turns without moving it.
    if (IsKeyWindow())
    {
        if (Application* application = Application::Shared())
            application->SetStatusBarOrientation(orientation);
    }
}
}
