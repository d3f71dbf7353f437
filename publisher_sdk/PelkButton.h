// PelkButton: the publisher's floating button. A tap opens the portal, and every opening and closing, wherever it is
// asked for, goes through it: it presents the portal's view controller over the game's root controller and
// dismisses it again. Main thread, but for isPanelOpen.
#pragma once

#include "kits/ios/Button.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ioskit
{
class ViewController;
}

namespace pelk
{
class PelkWebViewController;

class PelkButton : public ioskit::Button
{
public:
    // A plain button at the origin, as large as the image of the size's side ("pelk32" up to 32, "pelk48" up to 48,
    // "pelk64" above), shown as its normal state's background; a tap opens the portal without a target.
    static std::shared_ptr<PelkButton> createButton(int32_t size);
    // The side of the image for a size: 32, 48 or 64.
    static int32_t imageSideForSize(int32_t size);

    void openWebView();
    void openWebView(const std::optional<std::string>& target);
    void closeWebView();
    void sendOpenWebView();
    void sendOpenWebView(const std::string& target);
    void sendCloseWebView();
    // Any thread: the held controller's isOpen; false without one.
    bool isPanelOpen() const;
    void orientButtonToScreen();
    // The controller the portal is presented from: the key window's first subview's controller, else the window's
    // root controller; null (with a warning) when neither is one.
    static ioskit::ViewController* findRootViewController();

    // The controller of the open (or opening, or closing) portal; none while closed.
    std::shared_ptr<PelkWebViewController> webViewController() const;

    PelkButton() : ioskit::Button(ioskit::kButtonTypeCustom) {}

private:
    // The open was started but no controller could present the portal: it is closed again, so the engine paused
    // for the opening resumes.
    void rollBackOpening(const std::shared_ptr<PelkWebViewController>& controller);

    // Guards the pointer only: isPanelOpen reads it from other threads.
    mutable std::mutex m_Mutex;
    std::shared_ptr<PelkWebViewController> m_WebViewController;
    // The held controller's dismissal is under way: a second close would announce the closing twice.
    bool m_Closing = false;
};
}
