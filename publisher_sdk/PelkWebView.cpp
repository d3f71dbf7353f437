// PelkWebView: the bridge's messages both ways, the panel routes, attach and detach, the wake load.
#include "publisher_sdk/PelkWebView.h"

#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkAnalyticsManager.h"
#include "publisher_sdk/PelkFacebookSDKHelper.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkRequest.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUser.h"
#include "publisher_sdk/PelkWebViewDelegate.h"
#include "publisher_sdk/PelkWebViewManager.h"

#include "kits/ios/Application.h"
#include "kits/ios/Device.h"
#include "kits/ios/Dispatch.h"
#include "kits/ios/URLOpener.h"

#include <algorithm>

namespace pelk
{
using PelkUtils::Json;

namespace
{
// Runs the app's end of a message bridge with a web page and decides which panel address the view
// loads. Page messages enter through webviewMessage, which branches on the name and drives the
// active user, the view controller, the navigation delegate or analytics; answers leave through
// sendApiMessage, which evaluates a script in the page. attach and detach tie the view to a
// controller and choose between waking, sleeping, reloading and destroying it, from flags whose
// writes m_Lock guards. Work for later or for another thread carries a weak pointer to the m_Self
// cell and checks it before touching the view.
std::mutex s_WindowMutex;
std::function<bool()> s_WindowOpenSource;

// Runs the task on the main thread with the view, unless the view is gone by then.
void OnMainWithView(const std::shared_ptr<PelkWebView*>& self, std::function<void(PelkWebView&)> task)
{
    // The task holds the cell weakly, not the view. The destructor nulls the cell's pointer and
    // then lets the cell go, so a task that runs later fails one of the two tests and does
    // nothing.
    std::weak_ptr<PelkWebView*> weak = self;
    PelkUtils::runOnMainThread([weak, task = std::move(task)] {
        if (auto view = weak.lock(); view && *view)
            task(**view);
    });
}

std::optional<std::string> OptionalText(const Json& value)
{
    return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

int64_t IntegerOf(const Json& value, int64_t fallback)
{
    return PelkUtils::integerOf(value, fallback);
}

bool IsWebURL(const std::string& url)
{
    const std::string lower = [&] {
        std::string text = url.substr(0, 8);
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    }();
    return (lower.rfind("http://", 0) == 0 && url.size() > 7) || (lower.rfind("https://", 0) == 0 && url.size() > 8);
}
}

namespace PelkWindowControl
{
bool isPelladromeWindowOpen()
{
    // The source is copied under the lock and called after its release: s_WindowMutex is not
    // recursive, so a source that called setWindowOpenSource would otherwise deadlock.
    std::function<bool()> source;
    {
        std::lock_guard<std::mutex> lock(s_WindowMutex);
        source = s_WindowOpenSource;
    }
    return source ? source() : false;
}

void setWindowOpenSource(std::function<bool()> source)
{
    std::lock_guard<std::mutex> lock(s_WindowMutex);
    s_WindowOpenSource = std::move(source);
}
}

// m_Self is a shared cell that holds this view's address without owning the view. It has to exist
// before the observer below takes a weak pointer to it.
PelkWebView::PelkWebView(const ioskit::Rect& frame) : ioskit::WebView(frame), m_Self(std::make_shared<PelkWebView*>(this))
{
    SetScalesPageToFit(true);
    std::weak_ptr<PelkWebView*> weak = m_Self;
    m_StatsObserver = PelkUtils::listenForNotification(kStatsSyncEvent, [weak](const ioskit::Notification&) {
        if (auto view = weak.lock(); view && *view)
            (*view)->handleStatisticNotification();
    });
}

PelkWebView::~PelkWebView()
{
    *m_Self = nullptr;
    // Nothing of a going view's page may reach a delegate. The empty page stops the running load and ends the
    // page's own steps at once: the last owner may be a task the main loop drops under its own lock.
    SetDelegate(nullptr);
    LoadEmptyPage();
    ioskit::NotificationCenter::Default().RemoveObserver(m_StatsObserver);
}

bool PelkWebView::persistent() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Persistent;
}
void PelkWebView::setPersistent(bool persistent)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Persistent = persistent;
}
bool PelkWebView::cacheWarmer() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_CacheWarmer;
}
void PelkWebView::setCacheWarmer(bool cacheWarmer)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_CacheWarmer = cacheWarmer;
}
bool PelkWebView::attached() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Attached;
}
bool PelkWebView::menuButtonVisible() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_MenuButtonVisible;
}
bool PelkWebView::needsReload() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_NeedsReload;
}
void PelkWebView::setNeedsReload(bool needsReload)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_NeedsReload = needsReload;
}
bool PelkWebView::panelLoading() const
{
    return m_PanelLoading.load();
}
// The controller is copied under the lock and called once this method's own hold has ended; the
// copy keeps it alive if a detach comes in between. loadWakeURL calls this with the recursive lock
// already held, so there the lock stays held through the call.
void PelkWebView::setPanelLoading(bool loading)
{
    std::shared_ptr<PelkWebViewHost> controller;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_PanelLoading = loading;
        controller = m_ViewController;
    }
    if (controller)
        controller->updateLoaderVisibility(loading);
}
bool PelkWebView::panelLoaded() const
{
    return m_PanelLoaded.load();
}
// The flag steers later calls: with it set, an idle view wakes on attach and a persistent one
// sleeps on detach; without it, both ask the delegate for a reload.
void PelkWebView::setPanelLoaded(bool loaded)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_PanelLoaded = loaded;
}
std::shared_ptr<PelkWebViewHost> PelkWebView::viewController() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_ViewController;
}

PelkWebViewDelegate* PelkWebView::pelkWebViewDelegate() const
{
    return dynamic_cast<PelkWebViewDelegate*>(Delegate());
}

// Picks by state: a cache warmer gets the entry point, an attached or non-persistent view gets the
// controller's target or else the entry point, and a persistent view without a portal gets the
// sleep page.
std::optional<std::string> PelkWebView::homeUrl()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_CacheWarmer)
        return PelkUtils::pelkEntryPoint();
    if (m_Attached || !m_Persistent)
    {
        std::optional<std::string> target = m_ViewController ? m_ViewController->target() : std::nullopt;
        // One home load uses the target up. Opened on "news", the first call gives
        // pelkRedirect("news") and the next gives the entry point, so a later reload does not jump
        // back to that page.
        if (m_ViewController)
            m_ViewController->setTarget(std::nullopt);
        return target ? PelkUtils::pelkRedirect(*target) : PelkUtils::pelkEntryPoint();
    }
    return PelkUtils::pelkSleepEntryPoint();
}

// The controller and m_Attached are set before a load is chosen, because homeUrl and loadWakeURL
// read both and would otherwise settle on the sleep page or on nothing. A null controller means
// detach, which takes the same lock again; the lock must stay recursive for that.
void PelkWebView::attach(std::shared_ptr<PelkWebViewHost> controller)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!controller)
    {
        detach();
        return;
    }
    // The controller is named by its class: an address would differ between runs.
    PELK_DEBUG("Attaching WebView to %s, isLoading: %d, panelLoading: %d", "PelkWebViewController",
               IsLoading() ? 1 : 0, m_PanelLoading ? 1 : 0);
    m_ViewController = controller;
    SetHidden(false);
    m_Attached = true;
    // A running load is not interrupted; the flag records that this controller still needs its
    // page. loadWakeURL and detach clear it.
    if (IsLoading() || m_PanelLoading)
    {
        PELK_DEBUG("Panel still loading, setting needsReload flag");
        m_NeedsReload = true;
    }
    else if (m_PanelLoaded)
    {
        PELK_DEBUG("Panel already loaded, waking up");
        loadWakeURL();
    }
    else
    {
        PELK_DEBUG("Panel not loaded, refreshing");
        if (PelkWebViewDelegate* delegate = pelkWebViewDelegate())
            delegate->reloadPanel(true);
    }
    // A new controller has seen none of the earlier messages, so it is given the last menu-state
    // value and the current loading state.
    controller->updateMenuButtonVisibility(m_MenuButtonVisible);
    controller->updateLoaderVisibility(IsLoading() || m_PanelLoading);
    PelkAnalyticsManager::sharedManager().notifyPanelOpened();
    broadcastAppState("panel-opened");
}

// Does nothing when not attached, so a repeated call sends no second close event. A persistent
// view is kept for the next opening; another one is destroyed through the manager.
void PelkWebView::detach()
{
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    if (!m_Attached)
        return;
    PELK_DEBUG("Detaching WebView");
    if (m_ViewController)
    {
        m_ViewController->updateLoaderVisibility(false);
        m_ViewController->updateMenuButtonVisibility(false);
        m_ViewController->updateChatTextFieldVisibility(false);
    }
    // The view shares ownership of the controller while attached, so the controller's destructor
    // cannot run before this reset.
    m_ViewController.reset();
    SetHidden(true);
    m_Attached = false;
    m_NeedsReload = false;
    if (m_Persistent)
    {
        // A loaded page goes to the sleep address, without raising the loading flag as loadWakeURL
        // does. Otherwise the panel is reloaded; with m_Attached already false, homeUrl now gives
        // the sleep address, unless the view is a cache warmer.
        if (m_PanelLoaded)
        {
            PELK_DEBUG("Panel loaded, going to sleep");
            OnMainWithView(m_Self, [](PelkWebView& view) {
                view.loadRequest(PelkUtils::mutableHTTPRequest(PelkUtils::pelkSleepEntryPoint(), true));
            });
        }
        else
        {
            PELK_DEBUG("Panel not loaded, refreshing");
            if (PelkWebViewDelegate* delegate = pelkWebViewDelegate())
                delegate->reloadPanel(true);
        }
    }
    else
    {
        // The manager takes its own lock and then a view's (making one): never the other way round.
        lock.unlock();
        // The steps after this call still use the view, so the caller must own it for the whole of
        // detach, as cleanup does with its local shared pointer.
        PelkWebViewManager::destroyWebView();
    }
    PelkAnalyticsManager::sharedManager().sendPanelClosesEvent();
    broadcastAppState("panel-closed");
}

// Chooses the address inside the main-thread task, because the portal may close or a load may
// start after the call. A persistent view gets the sleep page if no longer attached, the wake page
// if attached and idle, and nothing if already loading. A non-persistent view gets its target or
// the entry point while attached, and nothing otherwise.
void PelkWebView::loadWakeURL()
{
    OnMainWithView(m_Self, [](PelkWebView& view) {
        std::lock_guard<std::recursive_mutex> lock(view.m_Lock);
        view.m_NeedsReload = false;
        // Read but not cleared, unlike in homeUrl, so the target is still there for a later home
        // load.
        const std::optional<std::string> target =
            view.m_ViewController ? view.m_ViewController->target() : std::nullopt;
        std::optional<std::string> url;
        if (view.m_Persistent)
        {
            if (!view.m_Attached)
            {
                PELK_DEBUG("No longer attached while attempting to wake, going to sleep");
                url = PelkUtils::pelkSleepEntryPoint();
            }
            else if (!view.IsLoading())
            {
                PELK_DEBUG("Loading Wake URL with target=%s", target.value_or(kNullText).c_str());
                url = PelkUtils::pelkWakeEntryPoint(target);
            }
        }
        else if (view.m_Attached)
        {
            PELK_DEBUG("WebView is not persistent, loading panel with target=%s", target.value_or(kNullText).c_str());
            url = target ? PelkUtils::pelkRedirect(*target) : PelkUtils::pelkEntryPoint();
        }
        if (!url)
            return;
        // Raised before the load starts, so that an attach coming next sees a load under way and
        // sets m_NeedsReload. Both calls take m_Lock again, which works because it is recursive.
        view.setPanelLoading(true);
        view.loadRequest(PelkUtils::mutableHTTPRequest(*url, true));
    });
}

void PelkWebView::loadRequest(const ioskit::URLRequest& request)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    StopLoading();
    LoadRequest(request);
}

// Dispatches one page message by its exact name. An empty value, or one that parseJSON gives
// nothing for, leaves object null, and the lookups below carry fallbacks for that. The controller
// is copied once, so it stays alive through the call even if close leads to a detach.
void PelkWebView::webviewMessage(const std::string& name, const std::string& value)
{
    const std::optional<Json> parsed = value.empty() ? std::nullopt : PelkUtils::parseJSON(value);
    const Json* object = parsed ? &*parsed : nullptr;
    std::shared_ptr<PelkWebViewHost> controller = viewController();
    if (name == "ios-log")
    {
        PELK_DEBUG("__js__>> %s", value.c_str());
    }
    else if (name == "close")
    {
        PELK_DEBUG("Closing window");
        if (controller)
            controller->close();
    }
    else if (name == "login")
    {
        // The message carries the account's token: the line names the user only.
        const Json data = PelkUtils::dictionaryValue(object, kLoginDataKey, Json());
        const Json username = PelkUtils::stringValue(&data, kUsernameAttribute, Json());
        const int64_t id = IntegerOf(PelkUtils::numberValue(&data, kIdAttribute, Json()), 0);
        PELK_DEBUG("User has logged in successfully: %s (%lld)",
                   username.is_string() ? username.get<std::string>().c_str() : kNullText,
                   static_cast<long long>(id));
        PelkActiveUser::sharedActive().loginActiveUser(parsed ? *parsed : Json());
    }
    else if (name == "logout")
    {
        PELK_DEBUG("Logging user out successfully: %s", value.c_str());
        std::weak_ptr<PelkWebView*> weak = m_Self;
        // The logout finishes on the core data thread before the reload is sent to the main
        // thread, so the page does not start loading again for the user who is leaving.
        PelkUtils::runOnCoreDataThreadHoldingClock([weak] {
            PelkActiveUser::sharedActive().logoutActiveUser();
            PELK_DEBUG("Loading home");
            PelkUtils::runOnMainThread([weak] {
                if (auto view = weak.lock(); view && *view)
                    if (PelkWebViewDelegate* delegate = (*view)->pelkWebViewDelegate())
                        delegate->reloadPanel(true);
            });
            PelkAnalyticsManager::sharedManager().playerInfoEvent(Json::object());
        });
    }
    else if (name == "initialized")
    {
        PELK_DEBUG("SPA initialized");
        // The config goes out before the flag is raised, so code that acts on panelLoaded, such as
        // the statistics handler, reaches a page that was already sent it.
        sendConfig();
        setPanelLoaded(true);
        std::weak_ptr<PelkWebView*> weak = m_Self;
        PelkUtils::runOnCoreDataThreadHoldingClock([weak] {
            if (PelkActiveUser::sharedActive().getExpiredActiveUserId() > 0)
                PelkUtils::runOnMainThread([weak] {
                    if (auto view = weak.lock(); view && *view)
                        (*view)->notifyInvalidSession();
                });
        });
    }
    else if (name == "load-info")
    {
        PELK_DEBUG("SPA loaded info");
        const Json data = PelkUtils::dictionaryValue(object, kLoginDataKey, Json());
        const int64_t userId = IntegerOf(PelkUtils::numberValue(&data, kIdAttribute, Json()), 0);
        const std::optional<std::string> token = OptionalText(PelkUtils::stringValue(object, kLoginTokenKey, Json()));
        PelkActiveUser& active = PelkActiveUser::sharedActive();
        // The page reports no user (a missing id reads as 0) while the app has one who is neither
        // a guest nor expired: that session is ended and the page told. Otherwise, for a guest or
        // an id such as 42, the page's token and data go to the active user.
        if (!active.isExpiredSession() && !active.isGuest() && userId == 0)
        {
            // notifyInvalidSession looks the user up by the expired id, so the invalidation has to
            // come first.
            active.invalidateActiveUser();
            notifyInvalidSession();
        }
        else
        {
            active.setGameAuthToken(token, userId);
            active.updateUserData(data.is_object() ? std::optional<Json>(data) : std::nullopt);
        }
    }
    else if (name == "link")
    {
        PELK_DEBUG("Opening external link: %s", value.c_str());
        const Json url = PelkUtils::stringValue(object, "url", Json());
        // Only web addresses leave the app: a page cannot start another scheme's handler.
        if (url.is_string() && IsWebURL(url.get<std::string>()) && ioskit::IsOpenableURL(url.get<std::string>()))
            ioskit::OpenURLWithSystem(url.get<std::string>());
    }
    else if (name == "capabilities")
    {
        PELK_DEBUG("Panel capabilities: %s", value.c_str());
    }
    else if (name == "menu-state")
    {
        // Kept in the view as well as passed on: with no controller attached, the value waits for
        // the next attach.
        const bool visible = PelkUtils::boolValue(object, "visible", false);
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_MenuButtonVisible = visible;
        }
        if (controller)
            controller->updateMenuButtonVisibility(visible);
    }
    else if (name == "fbconnect")
    {
        startFBConnect();
    }
    else if (name == "error")
    {
        PELK_DEBUG("Error message received, clearing loaded flag");
        // With the flag down, the next attach of an idle view asks for a reload instead of waking
        // a page that has failed.
        setPanelLoaded(false);
    }
    else if (name == "native-text-field")
    {
        if (controller)
            controller->handleNativeTextEntryMessage(parsed);
    }
    else if (name == "notification-info")
    {
        const Json data = PelkUtils::dictionaryValue(object, kLoginDataKey, Json());
        if (data.is_object())
        {
            const int64_t count = IntegerOf(PelkUtils::numberValue(&data, "count", Json()), 0);
            const Json type = PelkUtils::stringValue(&data, "type", Json());
            const Json params = PelkUtils::dictionaryValue(&data, "params", Json());
            const Json category = PelkUtils::stringValue(&params, "category", Json());
            // The 64-bit count is clamped before it is narrowed, so 3000000000 becomes 2147483647
            // and not a negative number. A missing count reads as 0, a missing type as an empty
            // text.
            PelkActiveUser::sharedActive().updateNotificationCount(
                static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX)),
                type.is_string() ? type.get<std::string>() : std::string(), OptionalText(category));
        }
    }
    else if (name == "panel-close-analytics-event")
    {
        if (parsed)
        {
            const Json data = PelkUtils::dictionaryValue(object, kLoginDataKey, Json());
            PelkAnalyticsManager::sharedManager().updatePanelClosesEvent(data.is_object() ? std::optional<Json>(data)
                                                                                          : std::nullopt);
        }
    }
    else if (name == "request-character-token")
    {
        PelkActiveUser::sharedActive().invalidateCharacterToken(
            OptionalText(PelkUtils::stringValue(object, "invalid_token", Json())));
    }
    else if (name == "reload")
    {
        PELK_DEBUG("Reloading WebView");
        if (PelkWebViewDelegate* delegate = pelkWebViewDelegate())
            delegate->reloadPanel(false);
    }
    else if (name == "panel-version")
    {
        PELK_DEBUG("Panel fingerprints received");
        PelkWebViewManager::setFingerprints(OptionalText(PelkUtils::stringValue(object, "current", Json())),
                                            OptionalText(PelkUtils::stringValue(object, "latest", Json())));
    }
    else
    {
        PELK_DEBUG("unhandled webviewMessage received %s: %s", name.c_str(), value.c_str());
    }
}

// For "config" without JSON the text is try{iosOmbrast('config', {});}catch(e){}. The JSON goes in
// as a script literal and the name as it stands between single quotes, so a name must hold no
// quote or backslash. The catch swallows the error raised while the page has not defined
// iosOmbrast.
std::string PelkWebView::bridgeScript(const std::string& name, const std::optional<std::string>& json)
{
    return "try{iosOmbrast('" + name + "', " + json.value_or("{}") + ");}catch(e){}";
}

// Evaluates on the calling thread with no hop of its own; code that may run elsewhere hops first,
// as broadcastAppState does. A missing dictionary is sent as an empty object.
std::string PelkWebView::sendApiMessage(const std::string& name, const std::optional<Json>& dictionary)
{
    return sendApiMessageWithJSON(name, PelkUtils::toJSONString(dictionary.value_or(Json::object())));
}

std::string PelkWebView::sendApiMessageWithJSON(const std::string& name, const std::optional<std::string>& json)
{
    // The social-login answer carries the account's token: its line names the message only.
    if (name == "fbconnect")
        PELK_DEBUG("sending to javascript: %s %s", name.c_str(), "<token withheld>");
    else
        PELK_DEBUG("sending to javascript: %s %s", name.c_str(), json.value_or(kNullText).c_str());
    return EvaluateJavaScript(bridgeScript(name, json));
}

// Tells the page what the app can do. A character token that is not there yet goes out as JSON
// null and can follow later through broadcastCharacterToken.
Json PelkWebView::configPayload() const
{
    const std::string token = PelkActiveUser::sharedActive().getCharacterToken();
    Json config = Json::object();
    config["native_menu_button"] = true;
    config["fb_connect"] = PelkFacebookSDKHelper::isSupported();
    config["inline_video"] = true;
    config["file_chooser"] = ioskit::SystemVersionAtLeast("8") ? Json::array({"multiple"})
                                                               : Json::array({"single", "multiple"});
    config["subtasks"] = true;
    config["native_text_entry"] = true;
    config["reload"] = true;
    config["character_token"] = token.empty() ? Json() : Json(token);
    config["persistent"] = persistent();
    return config;
}

void PelkWebView::sendConfig()
{
    sendApiMessage("config", configPayload());
}

void PelkWebView::broadcastCharacterToken()
{
    // The token is read inside the task, so the page gets the one that holds when the message goes
    // out, not the one at the call. An empty token becomes JSON null.
    OnMainWithView(m_Self, [](PelkWebView& view) {
        const std::string token = PelkActiveUser::sharedActive().getCharacterToken();
        Json payload = Json::object();
        payload["value"] = token.empty() ? Json() : Json(token);
        view.sendApiMessage("character-token", payload);
    });
}

// For "app-foreground" the flag is forced to true, because the system may not report the app as
// Active while it is still coming forward. For another state, such as "panel-opened", it follows
// the application's state, and is false without an application object.
Json PelkWebView::appStatePayload(const std::string& state, bool userChanged)
{
    const ioskit::Application* application = ioskit::Application::Shared();
    const bool active = application != nullptr && application->State() == ioskit::ApplicationState::Active;
    Json payload = Json::object();
    payload["foreground"] = state == "app-foreground" ? true : active;
    payload["panel-open"] = PelkWindowControl::isPelladromeWindowOpen();
    payload["user-changed"] = userChanged;
    return payload;
}

void PelkWebView::broadcastAppState(const std::string& state)
{
    broadcastAppState(state, false);
}

// The state's name is also the message's name. The payload is built in the main-thread task, so it
// describes the moment of sending.
void PelkWebView::broadcastAppState(const std::string& state, bool userChanged)
{
    OnMainWithView(m_Self, [state, userChanged](PelkWebView& view) {
        view.sendApiMessage(state, appStatePayload(state, userChanged));
    });
}

// Fetches the user on the core data thread and takes just a copy of the name to the main thread,
// so the record does not cross threads. Without a user for the expired id nothing is sent; a user
// without a name is sent with JSON null.
void PelkWebView::notifyInvalidSession()
{
    std::weak_ptr<PelkWebView*> weak = m_Self;
    PelkUtils::runOnCoreDataThreadHoldingClock([weak] {
        const std::optional<PelkUser> user = PelkUser::fetchUser(PelkActiveUser::sharedActive().getExpiredActiveUserId());
        if (!user)
            return;
        const std::optional<std::string> username = user->username();
        ioskit::DispatchMainAsync([weak, username] {
            if (auto view = weak.lock(); view && *view)
            {
                Json payload = Json::object();
                payload["username"] = username ? Json(*username) : Json();
                (*view)->sendApiMessage("invalidSession", payload);
            }
        });
    });
}

// The answer may come long after the call, so the callback drops it if the view has gone. A login
// that gave no token is answered too, with JSON null in the token's place.
void PelkWebView::startFBConnect()
{
    std::weak_ptr<PelkWebView*> weak = m_Self;
    PelkFacebookSDKHelper::getToken(
        settingText(kSocialAppIdSetting),
        [weak](const std::optional<std::string>& token, const std::string& result) {
            PELK_DEBUG("FB open complete: %s", result.c_str());
            auto view = weak.lock();
            if (!view || !*view)
                return;
            Json payload = Json::object();
            payload["token"] = token && !token->empty() ? Json(*token) : Json();
            payload["result"] = result.empty() ? Json() : Json(result);
            (*view)->sendApiMessage("fbconnect", payload);
        });
}

// Without a loaded panel the notification is dropped, not queued.
void PelkWebView::handleStatisticNotification()
{
    PELK_DEBUG("webview should refresh statistics");
    if (panelLoaded())
        sendApiMessage(kStatsSyncEvent, Json::object());
}
}
