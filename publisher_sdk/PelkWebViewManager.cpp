// PelkWebViewManager: the one portal web view, the refresh timer on its own queue, the tick on the main queue.
#include "publisher_sdk/PelkWebViewManager.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkWebView.h"
#include "publisher_sdk/PelkWebViewDelegate.h"

#include "kits/ios/Clock.h"
#include "kits/ios/Dispatch.h"
#include "kits/ios/RunLoop.h"

#include <mutex>

namespace pelk
{
namespace
{
struct ManagerState
{
    std::recursive_mutex lock;
    bool started = false;
    std::shared_ptr<PelkWebView> sharedWebView;
    std::shared_ptr<PelkWebViewDelegate> sharedDelegate;
    bool persistenceDisabled = false;
    bool delayFirstRefresh = false;
    int32_t reloadAttempts = 0;
    std::optional<double> lastCacheRefresh;
    double reloadDelaySeconds = 7200.0;
    std::optional<std::string> currentFingerprint;
    std::optional<std::string> latestFingerprint;
    std::unique_ptr<ioskit::DispatchQueue> queue;
    std::unique_ptr<ioskit::DispatchTimer> refreshTimer;
    // Only on the manager queue.
    bool timerPaused = false;
};

ManagerState& State()
{
    // Lives for the whole process: the manager queue's tasks may reach it while statics are destroyed.
    static ManagerState* state = new ManagerState();
    return *state;
}

double Now()
{
    return ioskit::RunLoop::Main().Now();
}
}

void PelkWebViewManager::startup(bool persistent)
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (state.started)
        return;
    state.started = true;
    PELK_DEBUG("Starting WebViewManager");
    if (!persistent)
    {
        PELK_DEBUG("WebView persistence disabled");
        state.persistenceDisabled = true;
    }
    state.queue = std::make_unique<ioskit::DispatchQueue>("PelkWebViewManager Queue");
    state.refreshTimer = std::make_unique<ioskit::DispatchTimer>(state.queue.get());
    state.refreshTimer->SetEventHandler([] { ioskit::DispatchMainAsync([] { PelkWebViewManager::timerTick(); }); });
    state.refreshTimer->SetTimer(state.delayFirstRefresh ? kDelayedFirstRefreshSeconds : kFirstRefreshSeconds,
                                 kRefreshPeriodSeconds, kRefreshLeewaySeconds);
    state.refreshTimer->Resume();
}

void PelkWebViewManager::shutdown()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (state.refreshTimer)
        state.refreshTimer->Cancel();
    destroyWebView();
}

void PelkWebViewManager::delay()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    state.delayFirstRefresh = true;
}

std::shared_ptr<PelkWebViewDelegate> PelkWebViewManager::delegate(bool warm)
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (!state.sharedDelegate || (state.persistenceDisabled && !warm))
        createWebView(warm);
    return state.sharedDelegate;
}

void PelkWebViewManager::createWebView(bool warm)
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    destroyWebView();
    const bool warming = warm && state.persistenceDisabled;
    state.sharedDelegate =
        warming ? std::make_shared<PelkCacheWarmerDelegate>() : std::make_shared<PelkWebViewDelegate>();
    state.sharedWebView = std::make_shared<PelkWebView>(ioskit::Rect{{0, 0}, {warming ? 1.0f : 2.0f, 1.0f}});
    state.sharedWebView->SetHidden(true);
    state.sharedWebView->setPersistent(!state.persistenceDisabled);
    state.sharedWebView->setCacheWarmer(warming);
    state.sharedWebView->broadcastCharacterToken();
    state.sharedDelegate->setWebView(state.sharedWebView);
}

void PelkWebViewManager::destroyWebView()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (!state.sharedWebView)
        return;
    std::shared_ptr<PelkWebView> view = std::move(state.sharedWebView);
    std::shared_ptr<PelkWebViewDelegate> delegate = std::move(state.sharedDelegate);
    state.sharedWebView.reset();
    state.sharedDelegate.reset();
    view->detach();
    view->SetDelegate(nullptr);
    view->StopLoading();
    if (delegate)
        delegate->setWebView(nullptr);
    // The view or its delegate may be the caller (a warm-up's last load, a detach): both go in a later turn.
    ioskit::RunLoop::Main().PerformNextTurn([view = std::move(view), delegate = std::move(delegate)]() mutable {
        view.reset();
        delegate.reset();
    });
}

void PelkWebViewManager::refreshCache()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (!PelkUtils::connected())
    {
        PELK_DEBUG("Not warming cache due to not being connected");
        return;
    }
    if (state.persistenceDisabled && state.sharedWebView)
    {
        PELK_DEBUG("Not warming cache because WebView is already open");
        return;
    }
    std::shared_ptr<PelkWebViewDelegate> shared = delegate(true);
    std::shared_ptr<PelkWebView> view = shared ? shared->webView() : nullptr;
    if (view && !view->attached() && !view->IsLoading())
    {
        shared->reloadPanel(false);
        state.lastCacheRefresh = Now();
    }
}

void PelkWebViewManager::timerTick()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    const bool loaded = state.sharedWebView && state.sharedWebView->panelLoaded();
    if (loaded && state.reloadAttempts > 0)
    {
        PELK_DEBUG("Panel is loaded, resetting reload attempt count");
        state.reloadAttempts = 0;
    }
    if ((state.persistenceDisabled && state.sharedWebView) ||
        (state.sharedWebView && state.sharedWebView->attached()))
    {
        PELK_DEBUG("Not warming WebView cache since WebView is attached");
        return;
    }
    if (!loaded && !state.persistenceDisabled && state.reloadAttempts <= kMaxReloadAttempts)
    {
        ++state.reloadAttempts;
        PELK_DEBUG("Panel has not loaded, attempting a reload, reloadAttempt=%d", state.reloadAttempts);
        refreshCache();
        return;
    }
    const double age = state.lastCacheRefresh ? Now() - *state.lastCacheRefresh : 0.0;
    const bool needsReload = panelNeedsReload();
    if (age >= state.reloadDelaySeconds || !state.lastCacheRefresh || needsReload)
    {
        PELK_DEBUG("Reloading WebView, needsReload=%d", needsReload ? 1 : 0);
        refreshCache();
    }
    else
    {
        PELK_DEBUG("Ignoring cache sync request, too soon");
    }
}

// The callers are often on the work queue: the view is looked up on the main thread, so the last reference to a
// view never drops (and the view never goes) off it.
void PelkWebViewManager::broadcastCharacterToken()
{
    PelkUtils::runOnMainThread([] {
        if (std::shared_ptr<PelkWebView> view = sharedWebView())
            view->broadcastCharacterToken();
    });
}

void PelkWebViewManager::broadcastAppState(const std::string& appState, bool userChanged)
{
    PelkUtils::runOnMainThread([appState, userChanged] {
        if (std::shared_ptr<PelkWebView> view = sharedWebView())
            view->broadcastAppState(appState, userChanged);
    });
}

void PelkWebViewManager::setReloadDelayMinutes(int32_t minutes)
{
    PELK_DEBUG("Setting WebView reload delay to %d minutes", minutes);
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    state.reloadDelaySeconds = static_cast<double>(minutes) * 60.0;
}

void PelkWebViewManager::setLatestPanelFingerprint(const std::optional<std::string>& fingerprint)
{
    PELK_DEBUG("Latest fingerprint updated to %s", fingerprint.value_or(kNullText).c_str());
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    state.latestFingerprint = fingerprint;
}

void PelkWebViewManager::setFingerprints(const std::optional<std::string>& current,
                                         const std::optional<std::string>& latest)
{
    PELK_DEBUG("Fingerprint info received, current=%s, latest=%s", current.value_or(kNullText).c_str(),
               latest.value_or(kNullText).c_str());
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    state.currentFingerprint = current;
    state.latestFingerprint = latest;
}

bool PelkWebViewManager::panelNeedsReload()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    return state.currentFingerprint && state.latestFingerprint && *state.currentFingerprint != *state.latestFingerprint;
}

void PelkWebViewManager::pauseScheduledTasks()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (!state.queue)
        return;
    state.queue->Async([] {
        ManagerState& shared = State();
        ioskit::DispatchTimer* timer = shared.refreshTimer.get();
        if (timer == nullptr || shared.timerPaused || timer->IsCancelled())
            return;
        timer->Suspend();
        shared.timerPaused = true;
        PELK_DEBUG("Pause WebViewManager");
    });
}

void PelkWebViewManager::resumeScheduledTasks()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (!state.queue)
        return;
    state.queue->Async([] {
        ManagerState& shared = State();
        ioskit::DispatchTimer* timer = shared.refreshTimer.get();
        if (timer == nullptr || !shared.timerPaused || timer->IsCancelled())
            return;
        timer->Resume();
        shared.timerPaused = false;
        PELK_DEBUG("Resume WebViewManager");
    });
}

std::shared_ptr<PelkWebView> PelkWebViewManager::sharedWebView()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    return state.sharedWebView;
}

bool PelkWebViewManager::started()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    return state.started;
}

bool PelkWebViewManager::persistenceDisabled()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    return state.persistenceDisabled;
}

int32_t PelkWebViewManager::reloadAttempts()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    return state.reloadAttempts;
}

double PelkWebViewManager::reloadDelaySeconds()
{
    ManagerState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    return state.reloadDelaySeconds;
}

bool PelkWebViewManager::timerPaused()
{
    ManagerState& state = State();
    bool paused = false;
    if (state.queue)
        state.queue->Sync([&] { paused = state.timerPaused; });
    return paused;
}

void PelkWebViewManager::resetForTesting()
{
    shutdown();
    ManagerState& state = State();
    // The queue's pause and resume tasks read the timer: they finish before it goes.
    if (state.queue)
        state.queue->Sync([] {});
    std::unique_ptr<ioskit::DispatchQueue> queue;
    std::unique_ptr<ioskit::DispatchTimer> timer;
    {
        std::lock_guard<std::recursive_mutex> lock(state.lock);
        timer = std::move(state.refreshTimer);
        queue = std::move(state.queue);
        state.started = false;
        state.persistenceDisabled = false;
        state.delayFirstRefresh = false;
        state.reloadAttempts = 0;
        state.lastCacheRefresh.reset();
        state.reloadDelaySeconds = 7200.0;
        state.currentFingerprint.reset();
        state.latestFingerprint.reset();
        state.timerPaused = false;
    }
    if (queue)
        queue->Sync([] {});
    timer.reset();
    if (queue)
        queue->Sync([] {});
}
}
