// PelkWebViewController: the portal's frame, its orientation answers, the keyboard layout and the text entry.
#include "publisher_sdk/PelkWebViewController.h"

#include "publisher_sdk/PelkButton.h"
#include "publisher_sdk/PelkDevice.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkWebViewDelegate.h"
#include "publisher_sdk/PelkWebViewManager.h"
#include "publisher_sdk/PelladromeAPI.h"

#include "kits/ios/ActivityIndicatorView.h"
#include "kits/ios/Button.h"
#include "kits/ios/Image.h"
#include "kits/ios/PixelBuffer.h"
#include "kits/ios/Screen.h"
#include "kits/ios/SystemKeyboard.h"
#include "kits/ios/View.h"

#include <atomic>
#include <cmath>

namespace pelk
{
using PelkUtils::Json;

namespace
{
// Builds the portal's frame around a shared web view and keeps the page's area in step with the
// keyboard and with rotation. initWithResponder creates the controller and buildView lays out the
// toolbar, content, spinner and native text field; attachWebView then ties the web view to the
// controller, and cleanup unties it and drops the parts. While attached, the web view calls back
// to switch the menu button, spinner and text field, and taps, keyboard changes and edits go the
// other way as reloads or bridge messages. Stored callbacks hold the controller weakly, and
// methods test their members for null because cleanup empties them.
std::atomic<float> s_ToolbarHeight{0.0f};

// The bits match UIKit's interface orientation masks, so a mask made of them can be returned to
// the system as it is.
constexpr uint64_t kPortraitMask = 1u << 1;
constexpr uint64_t kPortraitUpsideDownMask = 1u << 2;
constexpr uint64_t kLandscapeRightMask = 1u << 3;
constexpr uint64_t kLandscapeLeftMask = 1u << 4;

// A missing image counts as zero-sized, so a button made from it gets an empty frame and a missing
// toolbar background gives a toolbar height of 0.
ioskit::Size SizeOf(const std::shared_ptr<ioskit::Image>& image)
{
    return image != nullptr ? image->GetSize() : ioskit::Size{};
}

std::shared_ptr<ioskit::Button> ImageButton(const std::shared_ptr<ioskit::Image>& image)
{
    auto button = ioskit::Button::ButtonWithType(ioskit::kButtonTypeCustom);
    button->SetBackgroundImage(image, ioskit::kControlStateNormal);
    button->SetFrame(ioskit::Rect{ioskit::Point{}, SizeOf(image)});
    return button;
}

std::shared_ptr<ioskit::View> Border(const ioskit::Rect& frame, uint32_t mask)
{
    auto border = std::make_shared<ioskit::View>(frame);
    border->SetBackgroundColor(PelkWebViewController::kBorderColor);
    border->SetClipsToBounds(true);
    border->SetAutoresizingMask(mask);
    return border;
}

// Whether two rectangles share some area.
bool Overlap(const ioskit::Rect& a, const ioskit::Rect& b)
{
    // The comparisons are strict, so rectangles that just touch do not overlap: a keyboard pushed
    // below a screen 480 high starts at 480, and 480 < 480 fails.
    return a.MinX() < b.MaxX() && b.MinX() < a.MaxX() && a.MinY() < b.MaxY() && b.MinY() < a.MaxY();
}
}

// The view is built after the shared pointer exists, not in the constructor: there weak_from_this
// would be empty, and the button and keyboard callbacks would find no controller.
std::shared_ptr<PelkWebViewController> PelkWebViewController::initWithResponder(
    const std::shared_ptr<PelkButton>& responder)
{
    std::shared_ptr<PelkWebViewController> controller(new PelkWebViewController());
    controller->buildView(responder);
    return controller;
}

// Repeats two steps of cleanup for a controller let go without it. The text field has the
// controller's plain address as its delegate, so that must be cleared in case the field outlives
// the controller.
PelkWebViewController::~PelkWebViewController()
{
    stopObserving();
    if (m_NativeTextField)
        m_NativeTextField->SetDelegate(nullptr);
    PELK_DEBUG("PelkWebViewController dealloc");
}

float PelkWebViewController::toolbarHeight()
{
    return s_ToolbarHeight.load();
}

// Lets the app replace a toolbar image: for "toolbar-logo" its main bundle is asked for
// "pelladrome-custom-toolbar-logo" first, and the SDK's own image is the fallback.
std::shared_ptr<ioskit::Image> PelkWebViewController::getToolbarImage(const std::string& name)
{
    if (std::shared_ptr<ioskit::Image> custom = PelkUtils::getImageFromMainBundle("pelladrome-custom-" + name))
        return custom;
    return PelkUtils::getImage(name);
}

// 0 means no override, for a missing setting and for an unknown or differently cased word alike.
// The Sensor words allow both directions: "landscapeSensor" gives 16 | 8 = 24, "landscape" just
// 16.
uint64_t PelkWebViewController::orientationMaskOfSetting(const std::optional<std::string>& setting)
{
    if (!setting)
        return 0;
    if (*setting == "landscape")
        return kLandscapeLeftMask;
    if (*setting == "landscapeSensor")
        return kLandscapeLeftMask | kLandscapeRightMask;
    if (*setting == "portrait")
        return kPortraitMask;
    if (*setting == "portraitSensor")
        return kPortraitMask | kPortraitUpsideDownMask;
    return 0;
}

void PelkWebViewController::buildView(const std::shared_ptr<PelkButton>& responder)
{
    using namespace ioskit;
    std::weak_ptr<PelkWebViewController> weak = weak_from_this();
    m_Responder = responder;
    std::shared_ptr<View> view = GetView();
    const double width = view->Bounds().size.width;
    const double height = view->Bounds().size.height;

    // 1.
    const std::shared_ptr<Image> background = getToolbarImage("toolbar-background");
    // The height has to be stored before resetContentView runs below, which places the content
    // under the toolbar by reading it back.
    s_ToolbarHeight.store(static_cast<float>(SizeOf(background).height));
    const double toolbar = toolbarHeight();
    // 2.
    m_ContentView = std::make_shared<View>(view->Bounds());
    m_ContentView->SetAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    resetContentView();
    // 3.
    view->SetAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    const Color grey{kBackgroundGrey, kBackgroundGrey, kBackgroundGrey, 1.0f};
    view->SetBackgroundColor(grey);
    // 4.
    if (std::shared_ptr<PelkWebView> web = pelkWebView(m_ContentView->Bounds()))
    {
        web->SetOpaque(false);
        web->SetBackgroundColor(grey);
        web->SetAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        // Added before the bottom border, the text field and the send button, so that these lie
        // above the page.
        m_ContentView->AddSubview(web);
    }
    view->AddSubview(m_ContentView);
    // 5. The pattern's rows repeat across the toolbar's width: the composition scales the image into the frame,
    // which for a toolbar as high as the image is the same.
    auto backgroundView = std::make_shared<View>(MakeRect(0.0, 0.0, width, toolbar));
    if (background)
        backgroundView->SetContentImage(background->ToPixelBuffer());
    backgroundView->SetAutoresizingMask(kAutoresizingFlexibleWidth);
    backgroundView->SetOpaque(false);
    // 6.
    std::shared_ptr<Button> logo = ImageButton(getToolbarImage("toolbar-logo"));
    logo->SetCenter(Point{width / 2.0, toolbar / 2.0});
    logo->SetAutoresizingMask(kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleRightMargin);
    logo->AddAction(kControlEventTouchUpInside, [weak](Button&) {
        if (auto self = weak.lock())
            self->refreshCache();
    });
    // 7.
    const std::shared_ptr<Image> closeImage = PelkUtils::getImage("toolbar-close");
    std::shared_ptr<Button> close = ImageButton(closeImage);
    close->SetFrame(MakeRect(width - SizeOf(closeImage).width, 0.0, SizeOf(closeImage).width, SizeOf(closeImage).height));
    close->SetAutoresizingMask(kAutoresizingFlexibleLeftMargin);
    // Goes through the button that opened the portal. Once close has reset m_Responder, or the
    // button is gone, a tap does nothing.
    close->AddAction(kControlEventTouchUpInside, [weak](Button&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (std::shared_ptr<PelkButton> button = self->m_Responder.lock())
            button->closeWebView();
    });
    // 8.
    m_MenuButton = ImageButton(PelkUtils::getImage("toolbar-menu"));
    m_MenuButton->SetBackgroundImage(PelkUtils::getImage("toolbar-menu-disabled"), kControlStateDisabled);
    m_MenuButton->AddAction(kControlEventTouchUpInside, [weak](Button&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (std::shared_ptr<PelkWebViewDelegate> delegate = self->delegate())
            delegate->toggleMenu();
    });
    // 9.
    auto toolbarView = std::make_shared<View>(MakeRect(0.0, 0.0, width, toolbar));
    toolbarView->SetClipsToBounds(true);
    toolbarView->SetAutoresizingMask(kAutoresizingFlexibleWidth);
    toolbarView->SetAutoresizesSubviews(true);
    toolbarView->AddSubview(backgroundView);
    toolbarView->AddSubview(logo);
    toolbarView->AddSubview(close);
    toolbarView->AddSubview(m_MenuButton);
    view->AddSubview(toolbarView);
    // 10.
    view->AddSubview(Border(MakeRect(0.0, toolbar, kBorderWidth, height - toolbar), kAutoresizingFlexibleHeight));
    view->AddSubview(Border(MakeRect(width - kBorderWidth, toolbar, kBorderWidth, height - toolbar),
                            kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleHeight));
    const Rect content = m_ContentView->Frame();
    // The bottom border belongs to the content view, unlike the side borders, so it moves up with
    // the content's lower edge when the keyboard shrinks it.
    m_ContentView->AddSubview(Border(MakeRect(0.0, content.size.height - kBorderWidth, content.size.width, kBorderWidth),
                                     kAutoresizingFlexibleWidth | kAutoresizingFlexibleTopMargin));
    // 11.
    m_LoadingSpinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    // The middle of the area below the toolbar: with a height of 480 and a toolbar of 44 the
    // centre is at 262, halfway between 44 and 480.
    m_LoadingSpinner->SetCenter(Point{width / 2.0, (height + toolbar) / 2.0});
    m_LoadingSpinner->SetAutoresizingMask(kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleRightMargin |
                                          kAutoresizingFlexibleTopMargin | kAutoresizingFlexibleBottomMargin);
    m_LoadingSpinner->SetHidesWhenStopped(true);
    view->AddSubview(m_LoadingSpinner);
    // 12.
    m_NativeTextField = std::make_shared<PelkWebTextField>();
    m_NativeTextField->SetHidden(!m_NativeTextFieldVisible);
    m_NativeTextField->SetDelegate(this);
    m_ContentView->AddSubview(m_NativeTextField);
    // Stays hidden; nativeSendButtonClicked needs it to take the first-responder role for a
    // moment.
    m_DummyTextField = std::make_shared<TextView>();
    m_DummyTextField->SetHidden(true);
    view->AddSubview(m_DummyTextField);
    m_NativeSendButton = Button::ButtonWithType(kButtonTypeCustom);
    m_NativeSendButton->SetTitle("Send", kControlStateNormal);
    m_NativeSendButton->SetHidden(!(m_NativeTextFieldVisible && m_NativeTextField->supportNativeSendButton()));
    m_NativeSendButton->AddAction(kControlEventTouchUpInside, [weak](Button&) {
        if (auto self = weak.lock())
            self->nativeSendButtonClicked();
    });
    m_ContentView->AddSubview(m_NativeSendButton);
    // 13.
    const auto observe = [this, weak](const char* name, std::function<void(PelkWebViewController&, const Notification&)> react) {
        // The stored callback captures the weak pointer and the reaction; this is used just to
        // keep the handle, which stopObserving needs to remove the observer.
        m_Observers.push_back(PelkUtils::listenForNotification(name, [weak, react](const Notification& notification) {
            if (auto self = weak.lock())
                react(*self, notification);
        }));
    };
    observe(kKeyboardWillChangeFrameNotification, [](PelkWebViewController& self, const Notification& notification) {
        PELK_DEBUG("KeyboardFrameWillChange");
        self.keyboardFrameChange(notification, false);
    });
    observe(kKeyboardDidChangeFrameNotification, [](PelkWebViewController& self, const Notification& notification) {
        PELK_DEBUG("KeyboardFrameDidChange");
        self.keyboardFrameChange(notification, true);
        // During a rotation the field stays transparent, and DidRotateFromInterfaceOrientation
        // brings it back.
        if (!self.m_Rotating && self.m_NativeTextField)
            self.m_NativeTextField->SetAlpha(1.0);
    });
    observe(kKeyboardWillHideNotification, [](PelkWebViewController& self, const Notification&) {
        PELK_DEBUG("KeyboardWillHide");
        self.m_KeyboardShowing = false;
    });
    observe(kKeyboardWillShowNotification, [](PelkWebViewController& self, const Notification&) {
        PELK_DEBUG("KeyboardWillShow");
        self.m_KeyboardShowing = true;
    });
    observe(kTextFieldTextDidChangeNotification, [](PelkWebViewController& self, const Notification& notification) {
        if (self.m_NativeTextField && notification.object == self.m_NativeTextField.get())
            self.textFieldModified(*self.m_NativeTextField);
    });
}

// Fetches the delegate and its view from the manager and keeps the delegate. The frame starts at
// 0,0 whatever the origin of rect, because the view becomes a child of the content view. Null when
// there is no delegate or no view.
std::shared_ptr<PelkWebView> PelkWebViewController::pelkWebView(const ioskit::Rect& rect)
{
    PELK_DEBUG("Open Pelk WebView");
    m_OrientationOverrideMask = orientationMaskOfSetting(PelladromeAPI::panelOrientationOverride());
    std::shared_ptr<PelkWebViewDelegate> delegate = PelkWebViewManager::delegate(false);
    {
        std::lock_guard<std::mutex> lock(m_DelegateMutex);
        m_Delegate = delegate;
    }
    std::shared_ptr<PelkWebView> view = delegate ? delegate->webView() : nullptr;
    if (view)
        view->SetFrame(ioskit::MakeRect(0.0, 0.0, rect.size.width, rect.size.height));
    return view;
}

// Returns a shared copy taken under the mutex, so the delegate stays alive for the caller even if
// cleanup drops it meanwhile.
std::shared_ptr<PelkWebViewDelegate> PelkWebViewController::delegate() const
{
    std::lock_guard<std::mutex> lock(m_DelegateMutex);
    return m_Delegate;
}

std::shared_ptr<PelkWebView> PelkWebViewController::webView() const
{
    std::shared_ptr<PelkWebViewDelegate> held = delegate();
    return held ? held->webView() : nullptr;
}

// The target is stored before attach, whose loads ask the controller for it. The content view is
// reset first, since an earlier keyboard may have left it shortened. shared_from_this relies on
// the controller being owned by a shared pointer, which initWithResponder sees to.
void PelkWebViewController::attachWebView(const std::optional<std::string>& target)
{
    m_Target = target;
    if (std::shared_ptr<PelkWebView> view = webView())
    {
        resetContentView();
        view->attach(shared_from_this());
    }
}

bool PelkWebViewController::isOpen() const
{
    std::shared_ptr<PelkWebView> view = webView();
    return view && view->attached();
}

// Reached from the page's "close" message. Resetting the responder makes a second close, or a
// later tap on the toolbar's close button, do nothing.
void PelkWebViewController::close()
{
    if (std::shared_ptr<PelkButton> button = m_Responder.lock())
        button->sendCloseWebView();
    m_Responder.reset();
}

// The order matters. The web view is detached while the spinner, menu button and text field still
// exist, because detach switches them off through this controller, and before the delegate is
// dropped, because webView finds the view through it. The view is taken out of the content view
// just if it is still there, as another controller may already have it. A second call finds no
// delegate and skips the detach.
void PelkWebViewController::cleanup()
{
    if (std::shared_ptr<PelkWebView> view = webView())
    {
        if (m_NativeTextField)
            m_NativeTextField->ResignFirstResponder();
        view->detach();
        // The shared view outlives this controller's content view.
        if (m_ContentView && view->Superview() == m_ContentView.get())
            view->RemoveFromSuperview();
    }
    m_LoadingSpinner.reset();
    {
        std::lock_guard<std::mutex> lock(m_DelegateMutex);
        m_Delegate.reset();
    }
    m_MenuButton.reset();
    if (m_NativeTextField)
        m_NativeTextField->SetDelegate(nullptr);
    m_NativeTextField.reset();
    stopObserving();
}

// Clearing the list makes a second call harmless; cleanup and the destructor both come here.
void PelkWebViewController::stopObserving()
{
    for (const ioskit::ObserverHandle& observer : m_Observers)
        ioskit::NotificationCenter::Default().RemoveObserver(observer);
    m_Observers.clear();
}

void PelkWebViewController::refreshCache()
{
    if (m_NativeTextField)
        m_NativeTextField->ResignFirstResponder();
    if (std::shared_ptr<PelkWebViewDelegate> held = delegate())
        held->reloadPanel(false);
}

// Despite the name the button stays on screen: it is enabled or disabled, and the disabled image
// shows the difference.
void PelkWebViewController::updateMenuButtonVisibility(bool visible)
{
    if (!m_MenuButton)
    {
        PELK_DEBUG("Not updating menu button visibility, button does not exist");
        return;
    }
    m_MenuButton->SetEnabled(visible);
}

void PelkWebViewController::updateLoaderVisibility(bool visible)
{
    if (!m_LoadingSpinner)
        return;
    // Stopping also hides the spinner, through SetHidesWhenStopped in buildView.
    if (visible)
        m_LoadingSpinner->StartAnimating();
    else
        m_LoadingSpinner->StopAnimating();
}

// The position is given relative to the content view's resting place, so an unmoved content view
// sends x 0 and y 0. The size is that of the web view, not of the content view.
void PelkWebViewController::sendResizeMessage(bool rotated)
{
    std::shared_ptr<PelkWebView> view = webView();
    if (!view || !m_ContentView)
        return;
    const ioskit::Rect content = m_ContentView->Frame();
    Json payload = Json::object();
    payload["x"] = content.origin.x - kBorderWidth;
    payload["y"] = content.origin.y - static_cast<double>(toolbarHeight());
    payload["width"] = view->Bounds().size.width;
    payload["height"] = view->Bounds().size.height;
    payload["rotated"] = rotated;
    view->sendApiMessage("resize", payload);
}

// Puts the content view back to its full area: below the toolbar and inside the two side borders.
// With a view 480 high and a toolbar of 44 it starts at 44 and is 436 high. The keyboard counts as
// away until the next will-show notification.
void PelkWebViewController::resetContentView()
{
    if (m_ContentView)
    {
        const ioskit::Rect bounds = GetView()->Bounds();
        const double toolbar = toolbarHeight();
        m_ContentView->SetFrame(ioskit::MakeRect(kBorderWidth, toolbar, bounds.size.width - 2.0 * kBorderWidth,
                                                 bounds.size.height - toolbar));
    }
    if (m_NativeTextField)
        m_NativeTextField->SetAlpha(1.0);
    m_KeyboardShowing = false;
}

void PelkWebViewController::keyboardFrameChange(const ioskit::Notification& notification, bool didChange)
{
    // Without a visible native field the page's area is not fitted to the keyboard; the full area
    // is restored.
    if (!m_NativeTextField || m_NativeTextField->IsHidden() || !m_ContentView)
    {
        resetContentView();
        return;
    }
    std::shared_ptr<ioskit::View> view = GetView();
    const int viewHeight = static_cast<int>(view->Bounds().size.height);
    ioskit::Rect endFrame;
    const ioskit::Value* info = notification.userInfo.IsDictionary()
                                    ? notification.userInfo.Find(ioskit::kKeyboardFrameEndUserInfoKey)
                                    : nullptr;
    ioskit::RectFromValue(info, endFrame);
    // A null source view stands for the window, whose coordinates the keyboard frame is turned
    // from into this view's own.
    const ioskit::Rect converted = view->ConvertRectFromView(endFrame, nullptr);
    const float bottom = static_cast<float>(converted.origin.y + converted.size.height);
    // The keyboard takes space from the content just when it sits on the view's bottom edge, has
    // been announced as showing and reaches the screen. A floating one ends higher up and a
    // leaving one ends lower, so both count as height 0.
    const bool docked = bottom == static_cast<float>(viewHeight) && m_KeyboardShowing &&
                        Overlap(endFrame, ioskit::Screen::Main().Bounds());
    const double keyboardWidth = docked ? converted.size.width : 0.0;
    const double keyboardHeight = docked ? converted.size.height : 0.0;
    const double toolbar = toolbarHeight();
    // With a view of 480, a toolbar of 44 and a docked keyboard of 216 this is 480 - 44 - 216 =
    // 220; with no docked keyboard it is 436.
    const double newHeight = viewHeight - toolbar - keyboardHeight;
    const ioskit::Rect content = m_ContentView->Frame();
    const double currentHeight = content.size.height;
    // The content grows on the will-change notification and shrinks on the did-change one. From
    // 436 to 220 it waits until the keyboard has arrived, from 220 to 436 it starts as the
    // keyboard leaves, so no bare strip shows between page and keyboard. The other combinations,
    // and an equal height, change nothing.
    const bool grow = newHeight > currentHeight && !didChange;
    const bool shrink = newHeight < currentHeight && didChange;
    if (!grow && !shrink)
        return;
    PELK_DEBUG("didChange: %d, docked: %d, rotating: %d, showing: %d, bottom: %d, height: %d, viewHeight: %d, "
               "contentViewHeight: %d",
               didChange ? 1 : 0, docked ? 1 : 0, m_Rotating ? 1 : 0, m_KeyboardShowing ? 1 : 0,
               static_cast<int>(bottom), static_cast<int>(keyboardHeight), viewHeight, static_cast<int>(newHeight));
    m_ContentView->SetFrame(ioskit::MakeRect(content.origin.x, toolbar, content.size.width, newHeight));
    sendResizeMessage(false);
    // Past the return above, didChange means the content shrank; after growing, the page gets the
    // resize message alone.
    if (didChange)
        if (std::shared_ptr<PelkWebView> web = webView())
        {
            Json size = Json::object();
            size["width"] = static_cast<float>(keyboardWidth);
            size["height"] = static_cast<float>(keyboardHeight);
            web->sendApiMessage("keyboard-size", size);
        }
}

// The send button follows the field, but shows just if the field supports it. detach passes false
// here to hide both.
void PelkWebViewController::updateChatTextFieldVisibility(bool visible)
{
    m_NativeTextFieldVisible = visible;
    if (m_NativeTextField)
        m_NativeTextField->SetHidden(!visible);
    if (m_NativeSendButton)
        m_NativeSendButton->SetHidden(!(visible && m_NativeTextField && m_NativeTextField->supportNativeSendButton()));
}

// A submit is sent before the update is applied, so it carries the text as it was when the message
// came. The update may show or hide the field, and its new state is then passed on to the flag and
// the send button. A missing or non-object message counts as an empty update.
void PelkWebViewController::handleNativeTextEntryMessage(const std::optional<Json>& message)
{
    if (!m_NativeTextField)
        return;
    const Json update = message && message->is_object() ? *message : Json::object();
    if (update.contains("submit"))
        m_NativeTextField->sendSubmitMessage(webView().get());
    m_NativeTextField->handleUpdateMessage(update);
    updateChatTextFieldVisibility(!m_NativeTextField->IsHidden());
    if (m_NativeSendButton && m_ContentView && m_NativeTextField->supportNativeSendButton())
    {
        const ioskit::Rect field = m_NativeTextField->Frame();
        // The button fills the space right of the field: a field at 10 with width 230 in a content
        // view 318 wide gives a button at 240, 78 wide. Truncation keeps it on whole points.
        const double x = std::trunc(field.origin.x + field.size.width);
        m_NativeSendButton->SetFrame(ioskit::MakeRect(x, std::trunc(field.origin.y),
                                                      std::trunc(m_ContentView->Frame().size.width - x),
                                                      std::trunc(field.size.height)));
    }
}

void PelkWebViewController::nativeSendButtonClicked()
{
    if (!m_NativeTextField || !m_DummyTextField)
        return;
    // Handing the first-responder role away and back ends the keyboard's pending composition.
    m_DummyTextField->BecomeFirstResponder();
    m_NativeTextField->BecomeFirstResponder();
    // Sent last, so that the text includes what the keyboard was still composing.
    m_NativeTextField->sendSubmitMessage(webView().get());
}

// Three paths lead here: the text-changed notification, the start of editing and a changed
// selection. Input from another field, or while the native field is hidden, is not reported to the
// page.
void PelkWebViewController::textFieldModified(ioskit::TextInput& field)
{
    if (!m_NativeTextField || &field != m_NativeTextField.get() || m_NativeTextField->IsHidden())
        return;
    if (std::shared_ptr<PelkWebView> view = webView())
        view->sendApiMessage("native-text-field", m_NativeTextField->infoPayload());
}

uint32_t PelkWebViewController::SupportedInterfaceOrientations() const
{
    return m_OrientationOverrideMask != 0 ? static_cast<uint32_t>(m_OrientationOverrideMask)
                                          : ioskit::ViewController::SupportedInterfaceOrientations();
}

// Just a mask of plain portrait (2) gives false, as 2 & (4 | 16 | 8) is 0. "landscape" (16) gives
// true although it allows one orientation, so that a device held upright can still turn to it.
bool PelkWebViewController::ShouldAutorotate() const
{
    return m_OrientationOverrideMask == 0 ||
           (m_OrientationOverrideMask & (kPortraitUpsideDownMask | kLandscapeLeftMask | kLandscapeRightMask)) != 0;
}

bool PelkWebViewController::ShouldAutorotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation) const
{
    if (m_OrientationOverrideMask == 0)
        return true;
    switch (orientation)
    {
    case ioskit::InterfaceOrientation::Portrait: return (m_OrientationOverrideMask & kPortraitMask) != 0;
    case ioskit::InterfaceOrientation::PortraitUpsideDown: return (m_OrientationOverrideMask & kPortraitUpsideDownMask) != 0;
    case ioskit::InterfaceOrientation::LandscapeLeft: return (m_OrientationOverrideMask & kLandscapeLeftMask) != 0;
    case ioskit::InterfaceOrientation::LandscapeRight: return (m_OrientationOverrideMask & kLandscapeRightMask) != 0;
    // An orientation outside the four named ones is allowed even under an override.
    default: return true;
    }
}

// Hides the field by transparency and not with SetHidden, because keyboardFrameChange treats a
// hidden field as no field and would reset the content.
void PelkWebViewController::WillRotateToInterfaceOrientation(ioskit::InterfaceOrientation, double)
{
    if (m_NativeTextField)
        m_NativeTextField->SetAlpha(0.0);
    m_Rotating = true;
}

void PelkWebViewController::DidRotateFromInterfaceOrientation(ioskit::InterfaceOrientation)
{
    // Sent once the rotation is over, so the page gets the final size.
    sendResizeMessage(true);
    m_Rotating = false;
    if (m_NativeTextField)
        m_NativeTextField->SetAlpha(1.0);
}

// The native field decides for itself and needs a web view to send to; without one, or for another
// field, the answer is false.
bool PelkWebViewController::TextFieldShouldReturn(ioskit::TextField& field)
{
    if (m_NativeTextField && &field == m_NativeTextField.get())
        if (std::shared_ptr<PelkWebView> view = webView())
            return m_NativeTextField->textFieldShouldReturn(view.get());
    return false;
}

// Edits in an input other than the native field are let through unchanged.
bool PelkWebViewController::ShouldChangeText(ioskit::TextInput& input, ioskit::TextRange range,
                                             const std::string& replacement)
{
    if (m_NativeTextField && &input == m_NativeTextField.get())
        return m_NativeTextField->shouldChangeCharactersInRange(range, replacement);
    return true;
}

void PelkWebViewController::TextInputDidBeginEditing(ioskit::TextInput& input)
{
    textFieldModified(input);
}

void PelkWebViewController::textFieldDidChangeSelection(PelkWebTextField& field)
{
    textFieldModified(field);
}
}
