// ShellPageAndMovie: one movie context and one page controller for the process, started from the run loop.
#include "shell/ShellPageAndMovie.h"

#include "kits/ios/RunLoop.h"
#include "kits/media/MoviePlayerController.h"
#include "shell/EngineCalls.h"
#include "shell/MoviePlayerContext.h"
#include "shell/WebViewController.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
// Opens a movie or a web page on behalf of the command line, at a moment when the host can show
// it. The two parsers split an option's text, and the two start functions put the work on the main
// run loop instead of doing it at once. WhenEngineRuns polls this function at the end of each turn
// until the engine is ready and a root view exists. The objects created then live in Movie and
// Page for the rest of the process.
bool EngineRuns()
{
    const AppControllerFacts& facts = GetAppControllerFacts();
    return facts.isEngineReady != nullptr && facts.isEngineReady() && GetShellRootView() != nullptr;
}

// Runs the call at the end of the first run-loop turn on which the engine runs, then no more.
void WhenEngineRuns(std::function<void()> call)
{
    // The callback needs its own handle to remove itself, but that handle exists only once
    // AddTurnEndObserver has returned. The shared pointer lets it be filled in afterwards.
    auto observer = std::make_shared<ioskit::TimerHandle>();
    *observer = ioskit::RunLoop::Main().AddTurnEndObserver([observer, call = std::move(call)] {
        // An id of 0 means the handle is not filled in yet or the call has already been made.
        if (observer->id == 0 || !EngineRuns())
            return;
        // Removal and the cleared id come before the call, so it cannot run twice even if it turns
        // the run loop itself.
        ioskit::RunLoop::Main().RemoveTurnEndObserver(*observer);
        observer->id = 0;
        call();
    });
}

// Kept for the process: the context's creator owns it.
std::unique_ptr<MoviePlayerContext>& Movie()
{
    // Allocated once and never deleted, so no destructor runs at process exit. Page does the same.
    static auto* movie = new std::unique_ptr<MoviePlayerContext>();
    return *movie;
}
std::unique_ptr<WebViewController>& Page()
{
    static auto* page = new std::unique_ptr<WebViewController>();
    return *page;
}
}

MovieRequest ParseMovieRequest(const std::string& text)
{
    static const std::string kCancel = ",cancel";
    // The text must be longer than the suffix, so ",cancel" alone stays a location.
    // "intro.mp4,cancel" gives "intro.mp4" with true.
    if (text.size() > kCancel.size() && text.compare(text.size() - kCancel.size(), kCancel.size(), kCancel) == 0)
        return {text.substr(0, text.size() - kCancel.size()), true};
    return {text, false};
}

bool ParseWebPageRequest(const std::string& text, WebPageRequest& outRequest)
{
    // The whole text with -1 is the answer unless a valid number of seconds follows the last
    // comma.
    outRequest = {text, -1.0};
    const size_t comma = text.rfind(',');
    if (comma == std::string::npos || comma + 1 >= text.size())
        return true;
    const std::string tail = text.substr(comma + 1);
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(tail.c_str(), &end);
    // The number must fill the whole tail. "page,2.5" splits into "page" and 2.5, while "page,2x"
    // stays one URL.
    const bool isNumber = end != tail.c_str() && *end == '\0' && errno == 0;
    if (!isNumber)
        return true;
    // std::strtod also accepts "inf" and "nan", which are refused here along with negative
    // numbers.
    if (!std::isfinite(seconds) || seconds < 0.0)
        return false;
    outRequest = {text.substr(0, comma), seconds};
    return true;
}

void StartMovieWhenEngineRuns(const MovieRequest& request)
{
    // When the player is prepared its automatic start plays it: the moment and the length a run is measured by.
    ioskit::NotificationCenter::Default().AddObserver(
        mediakit::MPMediaPlaybackIsPreparedToPlayDidChangeNotification, nullptr, [](const ioskit::Notification& note) {
            const auto* player = static_cast<const mediakit::MPMoviePlayerController*>(note.object);
            std::fprintf(stderr, "tavix-player: movie playing from host clock %.6f s, duration %.6f s\n",
                         ioskit::RunLoop::Main().Now(), player->Duration());
        });
    // The request is captured by value because this function returns long before the call runs.
    WhenEngineRuns([request] {
        Movie() = std::make_unique<MoviePlayerContext>();
        Movie()->initAndPlay(request.location, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), mediakit::MPMovieControlStyleNone,
                             mediakit::MPMovieScalingModeAspectFit, request.cancelOnTouch);
    });
}

void OpenWebPageWhenAsked(const WebPageRequest& request)
{
    auto open = [url = request.url] {
        // The controller is created on the first opening and reused for later ones.
        if (Page() == nullptr)
            Page() = std::make_unique<WebViewController>();
        Page()->load(url);
    };
    if (request.hostSeconds < 0.0)
    {
        WhenEngineRuns(open);
        return;
    }
    // The requested time is a point on the run loop's clock, so the delay is the difference: asked
    // for 5.0 at 3.0, the page opens after 2 seconds. A time already past is clamped to 0. This
    // path does not wait for the engine.
    ioskit::RunLoop::Main().PerformAfterDelay(std::max(0.0, request.hostSeconds - ioskit::RunLoop::Main().Now()), open);
}
