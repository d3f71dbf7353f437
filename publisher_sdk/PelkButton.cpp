// PelkButton: opening and closing the portal over the game, and the button's image and turn.
#include "publisher_sdk/PelkButton.h"

#include "publisher_sdk/PelkDevice.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkWebViewController.h"
#include "publisher_sdk/PelladromeAPI.h"

#include "kits/ios/Application.h"
#include "kits/ios/Image.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/ViewController.h"
#include "kits/ios/Window.h"

namespace pelk
{
namespace
{
// Without a PelladromeAPI instance the event is dropped silently, so opening and closing still
// work when nobody listens.
void Broadcast(const std::string& event)
{
    if (PelladromeAPI* api = PelladromeAPI::instance())
        api->broadcastApiEvent(event);
}
}

// The side is rounded up to the next image and capped at the largest: 33 gives 48, 49 and 200 both
// give 64, and zero or a negative size gives 32.
int32_t PelkButton::imageSideForSize(int32_t size)
{
    if (size <= 32)
        return 32;
    return size <= 48 ? 48 : 64;
}

std::shared_ptr<PelkButton> PelkButton::createButton(int32_t size)
{
    const std::string name = "pelk" + std::to_string(imageSideForSize(size));
    PELK_DEBUG("loading image %s", name.c_str());
    std::shared_ptr<ioskit::Image> image = PelkUtils::getImage(name);
    auto button = std::make_shared<PelkButton>();
    const ioskit::Rect frame = button->Frame();
    // Only the size is replaced, the origin stays. A missing image leaves a button of zero size
    // rather than a failure.
    button->SetFrame(ioskit::Rect{frame.origin, image != nullptr ? image->GetSize() : ioskit::Size{}});
    button->SetBackgroundImage(image, ioskit::kControlStateNormal);
    // The button holds this action, so a strong capture would make the button own itself and it
    // would never be freed.
    std::weak_ptr<PelkButton> weak = button;
    button->AddAction(ioskit::kControlEventTouchUpInside, [weak](ioskit::Button&) {
        if (std::shared_ptr<PelkButton> self = weak.lock())
            self->openWebView();
    });
    return button;
}

void PelkButton::openWebView()
{
    openWebView(std::nullopt);
}

void PelkButton::openWebView(const std::optional<std::string>& target)
{
    PelladromeAPI::initializeWebViewManager();
    // The held pointer is the gate against a second portal. It stays set until a dismissal's
    // deferred block has run, so an opening during the closing animation is refused here too.
    if (webViewController())
    {
        PELK_WARN("PelkButton - not displaying PelkWebViewController since it is already open");
        return;
    }
    PELK_DEBUG("PelkButton - openWebView: %s", target.value_or(kNullText).c_str());
    // Once this event is out, an opening that fails must announce the closing as well;
    // rollBackOpening does that for the two failures below.
    Broadcast(PELK_API_EVENT_OPENING_PELLADROME);
    SetHidden(true);
    std::shared_ptr<PelkButton> self = std::static_pointer_cast<PelkButton>(shared_from_this());
    std::shared_ptr<PelkWebViewController> controller = PelkWebViewController::initWithResponder(self);
    {
        // The lock covers the assignment alone. The mutex is not recursive and webViewController()
        // takes it, so it must be free before any call that may come back to this button.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_WebViewController = controller;
    }
    ioskit::ViewController* root = findRootViewController();
    if (controller->PresentingViewController() != nullptr)
        PELK_WARN("PelkButton - WebView panel is opening");
    else if (controller->IsViewLoaded() && controller->GetView()->GetWindow() != nullptr)
        PELK_WARN("PelkButton - WebView panel is already open");
    else if (root != nullptr)
    {
        // The target is attached only once there is a controller to present from, and before the
        // presentation starts.
        controller->attachWebView(target);
        if (!root->PresentViewController(controller, true, [] {}))
            rollBackOpening(controller);
    }
    else
    {
        PELK_WARN("PelkButton - next responder not a UIController.");
        rollBackOpening(controller);
    }
}

// Undoes the steps of openWebView: the controller is cleaned up, the held pointer dropped so that
// the next tap passes the gate, the button shown again and the closing announced.
void PelkButton::rollBackOpening(const std::shared_ptr<PelkWebViewController>& controller)
{
    PELK_WARN("PelkButton - PelkWebViewController could not be presented, closing it");
    controller->cleanup();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Cleared only if it is still the controller that failed, so a different one held by now
        // would not be lost.
        if (m_WebViewController == controller)
            m_WebViewController.reset();
    }
    SetHidden(false);
    Broadcast(PELK_API_EVENT_CLOSED_PELLADROME);
}

void PelkButton::closeWebView()
{
    PELK_DEBUG("PelkButton - closeWebView");
    std::shared_ptr<PelkWebViewController> controller = webViewController();
    if (!controller)
    {
        PELK_WARN("PelkButton - webview controller never opened");
        return;
    }
    // Read and written without relying on the mutex for its meaning: closing starts on the main
    // thread, and the flag is lowered in a block on the main run loop.
    if (m_Closing)
    {
        PELK_WARN("PelkButton - webview controller is already closing");
        return;
    }
    m_Closing = true;
    // The dismissal's completion comes after its animation, never inside this call: until then the controller is
    // held and a new opening is refused.
    std::weak_ptr<PelkButton> weak = std::static_pointer_cast<PelkButton>(shared_from_this());
    // Weak, so that a pending completion does not itself keep the controller alive;
    // m_WebViewController holds it until the block below has run.
    std::weak_ptr<PelkWebViewController> dismissed = controller;
    const auto completion = [weak, dismissed] {
        // Deferred to the main run loop even when the completion is called directly below, so the
        // cleanup and the release of the controller do not happen inside closeWebView or the
        // dismissal's own callback.
        ioskit::RunLoop::Main().DispatchAsync([weak, dismissed] {
            std::shared_ptr<PelkWebViewController> held = dismissed.lock();
            if (held)
                held->cleanup();
            if (std::shared_ptr<PelkButton> self = weak.lock())
            {
                // Cleanup has run before this lock is taken. Pointer and flag change under one
                // lock, and from here on a new opening is accepted.
                std::lock_guard<std::mutex> lock(self->m_Mutex);
                if (self->m_WebViewController == held)
                    self->m_WebViewController.reset();
                self->m_Closing = false;
            }
        });
    };
    // A refused dismissal would never call back. Without this call the controller would stay held
    // and m_Closing stay true, and both openings and closings would be refused from then on.
    if (!controller->DismissViewController(true, completion))
        completion();
    // The button returns and the closing is announced as soon as the dismissal has been asked for,
    // not when its animation ends.
    SetHidden(false);
    Broadcast(PELK_API_EVENT_CLOSED_PELLADROME);
}

void PelkButton::sendOpenWebView()
{
    PELK_DEBUG("PelkButton - Received openWebView from external event");
    openWebView();
}

void PelkButton::sendOpenWebView(const std::string& target)
{
    PELK_DEBUG("PelkButton - Received openWebView with target: %s", target.c_str());
    openWebView(target);
}

void PelkButton::sendCloseWebView()
{
    PELK_DEBUG("PelkButton - Received closeWebView from external event");
    closeWebView();
}

// Hands out a shared pointer, so the caller's controller outlives the lock even if the button
// drops its own reference meanwhile.
std::shared_ptr<PelkWebViewController> PelkButton::webViewController() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_WebViewController;
}

bool PelkButton::isPanelOpen() const
{
    std::shared_ptr<PelkWebViewController> controller = webViewController();
    // Asked on the local copy after the mutex is released, so isOpen never runs under the button's
    // lock.
    return controller && controller->isOpen();
}

void PelkButton::orientButtonToScreen()
{
    // From iOS 8 on the system turns the window's coordinates with the interface, so a further
    // turn here would rotate the button twice.
    if (PelkUtils::hasAtLeastiOS8())
        return;
    PELK_DEBUG("orient!");
    const ioskit::Application* application = ioskit::Application::Shared();
    const int orientation = application != nullptr ? static_cast<int>(application->StatusBarOrientation()) : 1;
    const PelkUtils::AffineTransform turn = PelkUtils::transformForOrientation(orientation);
    SetTransform(ioskit::AffineTransform{turn.a, turn.b, turn.c, turn.d, turn.tx, turn.ty});
}

// The result is a plain pointer without ownership; it is meant for immediate use, as openWebView
// does.
ioskit::ViewController* PelkButton::findRootViewController()
{
    ioskit::Window* window = ioskit::Window::KeyWindow();
    ioskit::View* first = window != nullptr && !window->Subviews().empty() ? window->Subviews().front().get() : nullptr;
    // The view's next responder: its controller, else its superview.
    if (first != nullptr && first->GetViewController() != nullptr)
        return first->GetViewController();
    // The fallback holds only for a subview that sits directly in the key window. An empty window
    // therefore finds nothing, even if it has a root controller.
    if (first != nullptr && first->Superview() == window && window->RootViewController() != nullptr)
        return window->RootViewController();
    PELK_DEBUG("Warning: unable to find root view controller");
    return nullptr;
}
}
