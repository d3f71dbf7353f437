// VideoOverlay: view images over frames, and the movie over the game.
#include "shell/VideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "kits/ios/PixelBuffer.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/View.h"
#include "shell/EngineCalls.h"
#include "shell/VideoPlayer.h"

namespace
{
void DrawImage(const ioskit::CVPixelBuffer& image, const ioskit::Rect& rect, double scaleX, double scaleY,
               uint32_t width, uint32_t height, uint8_t* rgba)
{
    const std::vector<uint8_t> bgra = image.CopyBytes();
    if (image.Width() == 0 || image.Height() == 0 || bgra.size() < static_cast<size_t>(image.Width()) * image.Height() * 4)
        return;
    const double left = rect.MinX() * scaleX, top = rect.MinY() * scaleY;
    const double right = rect.MaxX() * scaleX, bottom = rect.MaxY() * scaleY;
    if (right <= left || bottom <= top)
        return;
    const int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(left - 0.5)));
    const int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(top - 0.5)));
    const int64_t x1 = std::min<int64_t>(width, static_cast<int64_t>(std::ceil(right - 0.5)));
    const int64_t y1 = std::min<int64_t>(height, static_cast<int64_t>(std::ceil(bottom - 0.5)));
    for (int64_t y = y0; y < y1; ++y)
    {
        // The texel under the pixel's centre.
        const double v = (y + 0.5 - top) / (bottom - top);
        const uint32_t ty = std::min<uint32_t>(image.Height() - 1, static_cast<uint32_t>(v * image.Height()));
        for (int64_t x = x0; x < x1; ++x)
        {
            const double u = (x + 0.5 - left) / (right - left);
            const uint32_t tx = std::min<uint32_t>(image.Width() - 1, static_cast<uint32_t>(u * image.Width()));
            const uint8_t* src = &bgra[(static_cast<size_t>(ty) * image.Width() + tx) * 4];
            uint8_t* dst = &rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = 255;
        }
    }
}

void DrawTree(const ioskit::View& view, const ioskit::View& root, double scaleX, double scaleY, uint32_t width,
              uint32_t height, uint8_t* rgba)
{
    if (view.IsHidden())
        return;
    if (auto image = view.ContentImage())
        DrawImage(*image, view.ConvertRectToView(view.Bounds(), &root), scaleX, scaleY, width, height, rgba);
    for (const auto& subview : view.Subviews())
        DrawTree(*subview, root, scaleX, scaleY, width, height, rgba);
}

struct OverlayDelegate : VideoPlayerDelegate
{
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
};

struct OverlayState
{
    std::string path;
    bool started = false;
    std::unique_ptr<VideoPlayer> player;
    std::shared_ptr<VideoPlayerView> view;
    OverlayDelegate delegate;
};

OverlayState& State()
{
    static OverlayState* state = new OverlayState();
    return *state;
}

void OverlayDelegate::onPlayerReady()
{
    OverlayState& state = State();
    const AppControllerFacts& facts = GetAppControllerFacts();
    std::shared_ptr<ioskit::View> root = facts.rootView != nullptr ? facts.rootView() : nullptr;
    // Ready comes again for the item change itself; one view serves the whole movie.
    if (root == nullptr || state.view != nullptr)
        return;
    state.view = std::make_shared<VideoPlayerView>(root->Bounds());
    root->AddSubview(state.view);
    if (state.player->playToView(state.view))
        std::fprintf(stderr, "tavix-player: video started at host clock %.6f s\n", ioskit::RunLoop::Main().Now());
}

void OverlayDelegate::onPlayerDidFinishPlayingVideo()
{
    OverlayState& state = State();
    if (state.view)
        state.view->RemoveFromSuperview();
    state.view.reset();
    std::fprintf(stderr, "tavix-player: video ended at host clock %.6f s\n", ioskit::RunLoop::Main().Now());
}

void StartWhenEngineRuns()
{
    OverlayState& state = State();
    if (state.started)
        return;
    const AppControllerFacts& facts = GetAppControllerFacts();
    if (facts.isEngineReady == nullptr || !facts.isEngineReady() || facts.rootView == nullptr || facts.rootView() == nullptr)
        return;
    state.started = true;
    state.player = std::make_unique<VideoPlayer>();
    state.player->setDelegate(&state.delegate);
    if (!state.player->loadVideo(state.path))
        VideoPlayer::reportErrorWithString(("no movie can be made from \"" + state.path + "\"").c_str(), "loadVideo");
}
}

void DrawViewContentImages(const ioskit::View& root, uint32_t width, uint32_t height, uint8_t* rgba)
{
    const ioskit::Rect bounds = root.Bounds();
    if (rgba == nullptr || width == 0 || height == 0 || bounds.size.width <= 0.0 || bounds.size.height <= 0.0)
        return;
    const double scaleX = width / bounds.size.width, scaleY = height / bounds.size.height;
    DrawTree(root, root, scaleX, scaleY, width, height, rgba);
}

void StartVideoOverRootView(const std::string& path)
{
    State().path = path;
    ioskit::RunLoop::Main().AddTurnEndObserver([] { StartWhenEngineRuns(); });
}
