// ViewController: owns a view and answers for it: supported orientations, rotation, appearance and status bar.
#include "kits/ios/ViewController.h"

#include "kits/ios/Device.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/Screen.h"
#include "kits/ios/View.h"
#include "kits/ios/Window.h"

namespace ioskit
{
// Creates a controller's view on first use, keeps view and controller pointing at each other, and
// shows one controller modally over another by adding its view to the window. Ownership runs one
// way: a presenter holds the presented controller, while the pointers back to the presenter and
// from the view to its controller are borrowed, so they are cleared when a link ends, on
// destruction too. Presenting and dismissing finish within the call, with the completion last.
ViewController::~ViewController()
{
    if (m_Presented != nullptr)
    {
        // Others may share the presented controller, so it can outlive this one and must not keep
        // a pointer to it.
        m_Presented->m_Presenting = nullptr;
        if (m_Presented->IsViewLoaded())
            m_Presented->m_View->RemoveFromSuperview();
    }
    if (m_View != nullptr && m_View->m_ViewController == this)
        m_View->m_ViewController = nullptr;
}

std::shared_ptr<View> ViewController::GetView()
{
    if (m_View == nullptr)
        SetView(LoadView());
    return m_View;
}

void ViewController::SetView(std::shared_ptr<View> view)
{
    // The view may have been given to another controller since; only a link that still points here
    // is cut.
    if (m_View != nullptr && m_View->m_ViewController == this)
        m_View->m_ViewController = nullptr;
    m_View = std::move(view);
    if (m_View != nullptr)
        m_View->m_ViewController = this;
}

std::shared_ptr<View> ViewController::LoadView()
{
    return std::make_shared<View>(Screen::Main().Bounds());
}

uint32_t ViewController::SupportedInterfaceOrientations() const
{
    return Device::Current().UserInterfaceIdiom() == DeviceIdiom::Pad ? kInterfaceOrientationMaskAll
                                                                      : kInterfaceOrientationMaskAllButUpsideDown;
}

InterfaceOrientation ViewController::GetInterfaceOrientation() const
{
    return m_RootOfWindow != nullptr ? m_RootOfWindow->GetInterfaceOrientation() : InterfaceOrientation::Portrait;
}

bool ViewController::PresentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion)
{
    // A controller that is not a window's root, such as one presented itself, finds the window
    // through its loaded view.
    Window* window = m_RootOfWindow;
    if (window == nullptr && IsViewLoaded())
        window = m_View->GetWindow();
    if (controller == nullptr || controller.get() == this || window == nullptr || m_Presented != nullptr ||
        controller->m_Presenting != nullptr || controller->m_RootOfWindow != nullptr)
    {
        PlatformLog("Warning: attempt to present a view controller that cannot be presented here\n");
        return false;
    }
    // Both links are set before GetView, so an overridden LoadView can already ask for its
    // presenter.
    m_Presented = std::move(controller);
    m_Presented->m_Presenting = this;
    ViewController& presented = *m_Presented;
    std::shared_ptr<View> view = presented.GetView();
    ViewWillDisappear(animated);
    presented.ViewWillAppear(animated);
    view->SetFrame(window->Bounds());
    view->SetAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    window->AddSubview(view);
    ViewDidDisappear(animated);
    presented.ViewDidAppear(animated);
    if (completion)
        completion();
    return true;
}

bool ViewController::DismissViewController(bool animated, std::function<void()> completion)
{
    // If A presents B and B presents C, a call on B removes C; once C is gone, a call on B removes
    // B through A.
    ViewController* presenter = m_Presented != nullptr ? this : m_Presenting;
    if (presenter == nullptr || presenter->m_Presented == nullptr)
        return false;
    // Held here: the presenter lets go below, and the caller may be the presented controller itself.
    std::shared_ptr<ViewController> presented = presenter->m_Presented;
    presented->ViewWillDisappear(animated);
    presenter->ViewWillAppear(animated);
    if (presented->IsViewLoaded())
        presented->m_View->RemoveFromSuperview();
    // With both links cleared first, the did-callbacks and the completion can present again.
    presented->m_Presenting = nullptr;
    presenter->m_Presented = nullptr;
    presented->ViewDidDisappear(animated);
    presenter->ViewDidAppear(animated);
    if (completion)
        completion();
    return true;
}

void ViewController::AttemptRotationToDeviceOrientation()
{
    Window::RotateKeyWindowToDeviceOrientation();
}
}
