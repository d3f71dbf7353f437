// PelkWebView: the portal's web view and the app's end of the bridge. The page sends a message by navigating to a
// URL that carries the bridge marker (the navigation delegate refuses it and hands name and value here); the app
// answers by evaluating a call of the page's iosOmbrast function. The view chooses the panel route it loads,
// tracks whether the panel is loading or loaded, and attaches to the portal's view controller while it is open.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/WebView.h"

#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pelk
{
class PelkWebViewDelegate;

// The bridge marker a page's navigation carries.
inline constexpr const char* kBridgeMarker = ":##sendToApp##";

// The portal's view controller (PelkWebViewController) as the web view uses it.
class PelkWebViewHost
{
public:
    virtual ~PelkWebViewHost() = default;
    virtual void close() = 0;
    virtual void updateMenuButtonVisibility(bool visible) = 0;
    virtual void updateLoaderVisibility(bool visible) = 0;
    virtual void updateChatTextFieldVisibility(bool visible) = 0;
    virtual void handleNativeTextEntryMessage(const std::optional<PelkUtils::Json>& message) = 0;
    // The panel page the portal was opened on; none when it names none.
    virtual std::optional<std::string> target() const = 0;
    virtual void setTarget(const std::optional<std::string>& target) = 0;
};

// The SDK's window control as the bridge reads it: whether the portal's window is open. False until the portal
// sets its source.
namespace PelkWindowControl
{
bool isPelladromeWindowOpen();
void setWindowOpenSource(std::function<bool()> source);
}

class PelkWebView : public ioskit::WebView
{
public:
    explicit PelkWebView(const ioskit::Rect& frame);
    ~PelkWebView() override;

    bool persistent() const;
    void setPersistent(bool persistent);
    bool cacheWarmer() const;
    void setCacheWarmer(bool cacheWarmer);
    bool attached() const;
    bool menuButtonVisible() const;
    bool needsReload() const;
    void setNeedsReload(bool needsReload);
    bool panelLoading() const;
    void setPanelLoading(bool loading);
    bool panelLoaded() const;
    void setPanelLoaded(bool loaded);
    std::shared_ptr<PelkWebViewHost> viewController() const;

    void attach(std::shared_ptr<PelkWebViewHost> controller);
    void detach();
    // The URL a home load loads; none when there is none.
    std::optional<std::string> homeUrl();
    void loadWakeURL();
    // Under the view's lock: stops the running load, then starts this one.
    void loadRequest(const ioskit::URLRequest& request);

    void webviewMessage(const std::string& name, const std::string& value);
    std::string sendApiMessage(const std::string& name, const std::optional<PelkUtils::Json>& dictionary);
    std::string sendApiMessageWithJSON(const std::string& name, const std::optional<std::string>& json);
    void sendConfig();
    void broadcastCharacterToken();
    void broadcastAppState(const std::string& state);
    void broadcastAppState(const std::string& state, bool userChanged);
    void notifyInvalidSession();
    void startFBConnect();
    void handleStatisticNotification();

    // The navigation delegate that serves the view; none when it has none.
    PelkWebViewDelegate* pelkWebViewDelegate() const;

    // The "config" message's payload.
    PelkUtils::Json configPayload() const;
    // The payload of an application state.
    static PelkUtils::Json appStatePayload(const std::string& state, bool userChanged);
    // The text evaluated in the page for a message.
    static std::string bridgeScript(const std::string& name, const std::optional<std::string>& json);

    // The view's recursive lock (attach, detach, the wake load, loadRequest, panelLoading, the delegate's loads).
    std::recursive_mutex& lock() const { return m_Lock; }

private:
    mutable std::recursive_mutex m_Lock;
    bool m_Persistent = true;
    bool m_CacheWarmer = false;
    bool m_Attached = false;
    bool m_MenuButtonVisible = false;
    bool m_NeedsReload = false;
    // Read without the lock: a caller that waits on them may hold a lock the view takes while it posts.
    std::atomic<bool> m_PanelLoading{false};
    std::atomic<bool> m_PanelLoaded{false};
    std::shared_ptr<PelkWebViewHost> m_ViewController;
    ioskit::ObserverHandle m_StatsObserver;
    // Tasks of later turns and of other threads reach the view through this; a view gone by then is not reached.
    std::shared_ptr<PelkWebView*> m_Self;
};
}
