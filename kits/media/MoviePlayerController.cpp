// MoviePlayerController: the controller over an asset, its item and the kit's player.
#include "kits/media/MoviePlayerController.h"

#include <algorithm>

#include "kits/ios/PixelBuffer.h"
#include "kits/ios/RunLoop.h"
#include "kits/media/Asset.h"
#include "kits/media/Player.h"

namespace mediakit
{
namespace
{
// The movie's own frames, answered as the view's content image.
class MovieFrameView : public ioskit::View
{
public:
    explicit MovieFrameView(MoviePlayerView* owner) : m_Owner(owner) {}
    std::shared_ptr<ioskit::CVPixelBuffer> ContentImage() const override;

private:
    MoviePlayerView* m_Owner;  // the superview that made this view; it outlives its subview's use here
};
}

// For a 1280x720 movie in 1024x768 bounds, aspect fit scales by min(0.8, 1.067) = 0.8, giving
// 1024x576 placed 96 down. Aspect fill scales by 1.067, giving about 1365x768 starting about 171
// left of the bounds. None keeps 1280x720, starting 128 left and 24 down.
ioskit::Rect MovieFrameInBounds(const ioskit::Rect& bounds, double naturalWidth, double naturalHeight, int64_t scalingMode)
{
    const double width = bounds.size.width, height = bounds.size.height;
    // Written as negated comparisons so that NaN also ends here, along with zero and negative
    // sizes, before any division.
    if (!(naturalWidth > 0.0) || !(naturalHeight > 0.0) || !(width > 0.0) || !(height > 0.0))
        return bounds;
    double scaleX = 1.0, scaleY = 1.0;
    switch (scalingMode)
    {
    case MPMovieScalingModeNone:
        break;
    case MPMovieScalingModeAspectFit:
        scaleX = scaleY = std::min(width / naturalWidth, height / naturalHeight);
        break;
    case MPMovieScalingModeAspectFill:
        scaleX = scaleY = std::max(width / naturalWidth, height / naturalHeight);
        break;
    // Fill lands here as well as unknown modes: the movie is stretched to the bounds without
    // keeping its aspect.
    default:
        return bounds;
    }
    const double frameWidth = naturalWidth * scaleX, frameHeight = naturalHeight * scaleY;
    return {{bounds.origin.x + (width - frameWidth) / 2.0, bounds.origin.y + (height - frameHeight) / 2.0},
            {frameWidth, frameHeight}};
}

// The view -----------------------------------------------------------------------------------------------------

MoviePlayerView::MoviePlayerView(MPMoviePlayerController* controller) : m_Controller(controller)
{
    m_Background = std::make_shared<ioskit::View>();
    m_FrameView = std::make_shared<MovieFrameView>(this);
    AddSubview(m_Background);
    AddSubview(m_FrameView);
}

void MoviePlayerView::LayoutSubviews()
{
    // Done before the controller check, so the background still follows the bounds after Detach,
    // while the frame view keeps its last frame.
    m_Background->SetFrame(Bounds());
    if (m_Controller == nullptr)
        return;
    m_FrameView->SetFrame(MovieFrameInBounds(Bounds(), m_Controller->NaturalWidth(), m_Controller->NaturalHeight(),
                                             m_Controller->ScalingMode()));
}

void MoviePlayerView::Detach()
{
    m_Controller = nullptr;
}

namespace
{
std::shared_ptr<ioskit::CVPixelBuffer> MovieFrameView::ContentImage() const
{
    // Nothing is cached here: each call asks the controller for the frame on show, and gives none
    // once the view is detached.
    return m_Owner->Controller() != nullptr ? m_Owner->Controller()->CopyDisplayedFrame() : nullptr;
}
}

// The controller -----------------------------------------------------------------------------------------------

std::unique_ptr<MPMoviePlayerController> MPMoviePlayerController::InitWithContentURL(const std::string& url, MediaError* outError)
{
    MediaError error;
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::URLAssetWithURL(url);
    if (asset == nullptr)
        error = {kMediaErrorFileNotFound, "Cannot Open", "The URL names nothing the kit can open."};
    else if (asset->IsLocal())
    {
        // A local movie is probed now, so a missing or broken file makes no player at all.
        asset->LoadValuesNow();
        // A failed load keeps the error handed back through the pointer; the general one is only
        // for a load that did not fail yet gave nothing playable.
        if (asset->StatusOfValueForKey("tracks", &error) != AVKeyValueStatusFailed && !asset->Playable())
            error = {kMediaErrorNotAMovie, "Cannot Open", "The file holds no movie the kit can play."};
    }
    if (error.code != 0 || asset == nullptr)
    {
        if (outError != nullptr)
            *outError = error;
        return nullptr;
    }
    std::unique_ptr<MPMoviePlayerController> controller(new MPMoviePlayerController());
    controller->m_URL = url;
    controller->m_Asset = std::move(asset);
    // The view gets a borrowed pointer, and callers may hold the view longer than the controller,
    // which is why the destructor detaches it.
    controller->m_View = std::make_shared<MoviePlayerView>(controller.get());
    controller->m_Self = std::make_shared<MPMoviePlayerController*>(controller.get());
    return controller;
}

// m_Self is emptied first, so a callback that still holds the shared pointer finds null and does
// nothing. The observers are then removed, and the view drops its pointer last.
MPMoviePlayerController::~MPMoviePlayerController()
{
    *m_Self = nullptr;
    if (m_Item != nullptr && m_ItemStatusToken != 0)
        m_Item->RemoveStatusObserver(m_ItemStatusToken);
    ioskit::NotificationCenter::Default().RemoveObserver(m_EndObserver);
    m_View->Detach();
}

void MPMoviePlayerController::SetScalingMode(int64_t mode)
{
    m_ScalingMode = mode;
    // The frame view's place depends on the mode, so it is laid out again.
    m_View->SetNeedsLayout();
}

void MPMoviePlayerController::PrepareToPlay()
{
    // A second run would replace the item and player already in use.
    if (m_Preparing || m_Prepared)
        return;
    m_Preparing = true;
    // The setting is copied, so changing it during preparation has no effect on this start, and
    // Pause or Stop can cancel the start without altering the setting.
    m_AutoplayPending = m_ShouldAutoplay;
    // The callbacks hold this weak pointer instead of the controller, which may be destroyed while
    // a network load is still running.
    std::weak_ptr<MPMoviePlayerController*> self = m_Self;
    auto makeItem = [self] {
        auto controller = self.lock();
        if (!controller || *controller == nullptr)
            return;
        MPMoviePlayerController& me = **controller;
        // Item and player are both stored before the observers are added, since ItemStatusChanged
        // reads m_Item and may call Play, which needs m_Player.
        me.m_Item = AVPlayerItem::PlayerItemWithAsset(me.m_Asset);
        me.m_Player = AVPlayer::PlayerWithPlayerItem(me.m_Item);
        AVPlayerItem* item = me.m_Item.get();
        me.m_EndObserver = ioskit::NotificationCenter::Default().AddObserver(
            AVPlayerItemDidPlayToEndTimeNotification, item, [self](const ioskit::Notification&) {
                if (auto alive = self.lock(); alive && *alive)
                    (*alive)->ItemReachedEnd();
            });
        me.m_ItemStatusToken = item->ObserveStatus([self] {
            if (auto alive = self.lock(); alive && *alive)
                (*alive)->ItemStatusChanged();
        });
    };
    if (m_Asset->IsLocal())
    {
        // InitWithContentURL has already loaded a local asset, so the item can be made within this
        // call.
        makeItem();
        return;
    }
    // A network movie is read whole first; the frames wait for it on virtual time.
    ioskit::RunLoop::Main().BeginBackgroundWork();
    m_Asset->LoadValuesAsynchronouslyForKeys({"tracks", "playable"}, [makeItem] {
        // The item is made on the main queue, as the controller is used only there. It is queued
        // before the background work ends, so there is no gap in which neither stands for the
        // pending load.
        ioskit::RunLoop::Main().DispatchAsync(makeItem);
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
}

void MPMoviePlayerController::ItemStatusChanged()
{
    const AVPlayerItemStatus status = m_Item->Status();
    if (status == AVPlayerItemStatusFailed)
    {
        m_Preparing = false;
        const MediaError error = m_Item->Error();
        PostFinished(MPMovieFinishReasonPlaybackError, error.localizedDescription);
        return;
    }
    // Checking m_Prepared makes a repeated ready report harmless: the prepared notification and
    // the automatic start happen once.
    if (status != AVPlayerItemStatusReadyToPlay || m_Prepared)
        return;
    m_Preparing = false;
    m_Prepared = true;
    const auto video = m_Asset->TracksWithMediaType(AVMediaTypeVideo);
    // Without a video track the natural size stays 0 by 0, and MovieFrameInBounds then gives the
    // whole bounds.
    if (!video.empty())
    {
        m_NaturalWidth = video[0].naturalSize.width;
        m_NaturalHeight = video[0].naturalSize.height;
    }
    // The natural size was unknown until now, so any earlier layout used the whole bounds for the
    // frame.
    m_View->SetNeedsLayout();
    ioskit::NotificationCenter::Default().Post(MPMediaPlaybackIsPreparedToPlayDidChangeNotification, this);
    // Read after the notification is posted, so a Pause or Stop made by then still prevents the
    // start.
    if (m_AutoplayPending || m_PlayWhenPrepared)
        Play();
}

void MPMoviePlayerController::ItemReachedEnd()
{
    // Set before posting, so whoever handles the notification already sees the stopped state.
    m_State = MPMoviePlaybackStateStopped;
    PostFinished(MPMovieFinishReasonPlaybackEnded, std::string());
}

void MPMoviePlayerController::PostFinished(MPMovieFinishReason reason, const std::string& errorDescription)
{
    ioskit::Value::DictionaryType entries;
    entries[MPMoviePlayerPlaybackDidFinishReasonUserInfoKey] = ioskit::Value::Integer(reason);
    if (reason == MPMovieFinishReasonPlaybackError)
        entries[MPMoviePlayerPlaybackDidFinishErrorUserInfoKey] = ioskit::Value(errorDescription);
    ioskit::Value info = ioskit::Value::Dictionary(std::move(entries));
    ioskit::NotificationCenter::Default().Post(MPMoviePlayerPlaybackDidFinishNotification, this, std::move(info));
}

void MPMoviePlayerController::Play()
{
    if (!m_Prepared)
    {
        // The wish is remembered and ItemStatusChanged calls Play again once the item is ready. If
        // preparation is already under way, PrepareToPlay returns at once and only the flag
        // matters. The playback state stays unchanged until then.
        m_PlayWhenPrepared = true;
        PrepareToPlay();
        return;
    }
    m_Player->Play();
    m_State = MPMoviePlaybackStatePlaying;
}

void MPMoviePlayerController::Pause()
{
    // Both pending starts are cleared, so a pause during preparation lets the preparation finish
    // without playback beginning.
    m_PlayWhenPrepared = false;
    m_AutoplayPending = false;
    if (m_Player != nullptr)
        m_Player->Pause();
    // Only a playing movie becomes paused; a stopped one stays stopped.
    if (m_State == MPMoviePlaybackStatePlaying)
        m_State = MPMoviePlaybackStatePaused;
}

void MPMoviePlayerController::Stop()
{
    m_PlayWhenPrepared = false;
    m_AutoplayPending = false;
    // There is no player until makeItem has run; stopping earlier only cancels the pending start.
    if (m_Player != nullptr)
    {
        m_Player->Pause();
        m_Player->SeekToTime(kCMTimeZero);
    }
    m_State = MPMoviePlaybackStateStopped;
}

double MPMoviePlayerController::CurrentPlaybackTime() const
{
    return m_Player != nullptr ? CMTimeGetSeconds(m_Player->CurrentTime()) : 0.0;
}

double MPMoviePlayerController::Duration() const
{
    // The prepared flag also guards m_Item, which is null until preparation has made it.
    return m_Prepared ? CMTimeGetSeconds(m_Item->Duration()) : 0.0;
}

std::shared_ptr<ioskit::CVPixelBuffer> MPMoviePlayerController::CopyDisplayedFrame() const
{
    return m_Player != nullptr ? m_Player->CopyDisplayedFrame() : nullptr;
}
}
