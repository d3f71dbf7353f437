// WebViewController: an in-application web page with a Close button laid over the key window. The engine is
// paused while the page is shown; Close takes both views away and sets the engine running. Main thread only.
#pragma once

#include "kits/ios/Button.h"
#include "kits/ios/ViewController.h"
#include "kits/ios/WebView.h"

#include <memory>
#include <string>

class WebViewController : public ioskit::ViewController, public ioskit::WebViewDelegate
{
public:
    // The fixed layout, in points: the page over the button under it.
    static constexpr ioskit::Rect kWebViewFrame{{0.0, 16.0}, {320.0, 432.0}};
    static constexpr ioskit::Rect kCloseButtonFrame{{0.0, 448.0}, {320.0, 32.0}};
    // Filled with the failure's description, escaped for HTML.
    static constexpr const char* kErrorPageFormat =
        "<html><center><font size=+5 color='red'>An error occurred:<br>%@</font></center></html>";

    // Builds the web view (white, scaling pages to fit) and the Close button (rounded, clear).
    WebViewController();
    // Removes both views from their superview.
    ~WebViewController() override;

    // Adds the web view and then the button to the key window, shows the status bar, pauses the engine and loads
    // the URL through the host's URL loading.
    void load(const std::string& url);
    // The button's action: both views leave the window, the status bar is hidden, the engine runs.
    void action();

    void WebViewDidStartLoad(ioskit::WebView&) override {}
    void WebViewDidFinishLoad(ioskit::WebView&) override {}
    void WebViewDidFailLoadWithError(ioskit::WebView& webView, const ioskit::Error& error) override;

    // The page made for a failure's description.
    static std::string ErrorPage(const std::string& description);

    const std::shared_ptr<ioskit::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<ioskit::Button>& closeButton() const { return m_closeButton; }

private:
    std::shared_ptr<ioskit::WebView> m_webView;
    std::shared_ptr<ioskit::Button> m_closeButton;
};
