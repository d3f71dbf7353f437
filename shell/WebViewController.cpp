// WebViewController: the page over the key window, its error page and its Close button.
#include "shell/WebViewController.h"

#include "core/Log.h"
#include "kits/ios/Application.h"
#include "kits/ios/Window.h"
#include "shell/EngineCalls.h"

namespace
{
void SetEnginePaused(bool paused)
{
    SetEnginePausedForService(paused, "WebViewController");
}

// Does nothing while there is no shared application object, so load and action can call it without
// a check of their own.
void SetStatusBarHidden(bool hidden)
{
    if (ioskit::Application* application = ioskit::Application::Shared())
        application->SetStatusBarHidden(hidden);
}
}

WebViewController::WebViewController()
{
    m_webView = std::make_shared<ioskit::WebView>(kWebViewFrame);
    m_webView->SetBackgroundColor({1.0f, 1.0f, 1.0f, 1.0f});
    m_webView->SetScalesPageToFit(true);
    // The web view gets a plain pointer to this controller, which is why the destructor has to
    // take it back.
    m_webView->SetDelegate(this);

    m_closeButton = ioskit::Button::ButtonWithType(ioskit::kButtonTypeRoundedRect);
    m_closeButton->SetFrame(kCloseButtonFrame);
    m_closeButton->SetTitle("Close", ioskit::kControlStateNormal);
    m_closeButton->SetBackgroundColor({0.0f, 0.0f, 0.0f, 0.0f});
    // The action finds the controller through the button's owner; a controller gone first leaves no action.
    m_closeButton->AddAction(ioskit::kControlEventTouchUpInside, [this](ioskit::Button&) { action(); });
}

WebViewController::~WebViewController()
{
    // The delegate goes first: webView() hands out shared ownership, so the view can outlive the
    // controller, and stopping the load must not report to an object being destroyed.
    m_webView->SetDelegate(nullptr);
    m_webView->StopLoading();
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
}

void WebViewController::load(const std::string& url)
{
    if (ioskit::Window* window = ioskit::Window::KeyWindow())
    {
        window->AddSubview(m_webView);
        window->AddSubview(m_closeButton);
    }
    else
        ConsolePrintf("WebViewController: there is no key window to show \"%s\" in\n", url.c_str());
    SetStatusBarHidden(false);
    SetEnginePaused(true);
    ioskit::URLRequest request;
    request.url = url;
    m_webView->LoadRequest(request);
}

void WebViewController::action()
{
    // Undoes what load did to the window, the status bar and the engine. Both views stay owned by
    // the members, so a later load adds the same two again.
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    SetStatusBarHidden(true);
    SetEnginePaused(false);
}

void WebViewController::WebViewDidFailLoadWithError(ioskit::WebView& webView, const ioskit::Error& error)
{
    // A failure without a description still gets the page, with nothing after its line break.
    webView.LoadHTMLString(ErrorPage(error.localizedDescription.value_or(std::string())), std::string());
}

std::string WebViewController::ErrorPage(const std::string& description)
{
    std::string page = kErrorPageFormat;
    // The result is used unchecked, so kErrorPageFormat must keep its "%@": replace throws
    // std::out_of_range for npos. The 2 is the marker's length.
    const size_t at = page.find("%@");
    page.replace(at, 2, ioskit::EscapeHTML(description));
    return page;
}
