// Player: items and a player on the main run loop's clock.
#include "kits/media/Player.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/PixelBuffer.h"
#include "kits/media/AssetReader.h"

namespace mediakit
{
ObservationToken NextObservationToken()
{
    static std::atomic<ObservationToken> next{1};
    return next++;
}

namespace
{
// Observers run on a copy so one may remove itself (or others) while called.
void Notify(const std::vector<std::pair<ObservationToken, std::function<void()>>>& observers)
{
    const auto copy = observers;
    for (const auto& [token, observer] : copy)
        observer();
}

// Observation with the option "initial": the observer hears the current value at once.
ObservationToken AddWithInitialCall(std::vector<std::pair<ObservationToken, std::function<void()>>>& observers,
                                    std::function<void()> observer)
{
    const ObservationToken token = NextObservationToken();
    observers.emplace_back(token, observer);
    observer();
    return token;
}

void RemoveToken(std::vector<std::pair<ObservationToken, std::function<void()>>>& observers, ObservationToken token)
{
    observers.erase(std::remove_if(observers.begin(), observers.end(), [&](const auto& o) { return o.first == token; }),
                    observers.end());
}
}

std::shared_ptr<AVPlayerItem> AVPlayerItem::PlayerItemWithAsset(const std::shared_ptr<AVURLAsset>& asset)
{
    if (asset == nullptr)
        return nullptr;
    auto item = std::shared_ptr<AVPlayerItem>(new AVPlayerItem());
    item->m_Asset = asset;
    // The call holds no reference: an item released before the next turn cancels it in its destructor.
    AVPlayerItem* raw = item.get();
    item->m_ReadyCall = ioskit::RunLoop::Main().PerformNextTurn([raw] {
        raw->m_ReadyCall = {};
        MediaError error;
        if (raw->m_Asset->StatusOfValueForKey("tracks", &error) == AVKeyValueStatusFailed)
        {
            raw->m_Error = error;
            raw->SetStatus(AVPlayerItemStatusFailed);
        }
        else if (!raw->m_Asset->Playable())
        {
            raw->m_Error = {kMediaErrorNotAMovie, "Cannot Open", "The file holds no movie the kit can play."};
            raw->SetStatus(AVPlayerItemStatusFailed);
        }
        else
            raw->SetStatus(AVPlayerItemStatusReadyToPlay);
    });
    return item;
}

AVPlayerItem::~AVPlayerItem()
{
    if (m_ReadyCall.id != 0)
        ioskit::RunLoop::Main().InvalidateTimer(m_ReadyCall);
}

float AVPlayerItem::VolumeOfTrack(int32_t trackID) const
{
    for (const AVAudioMixInputParameters& p : m_AudioMix.inputParameters)
        if (p.trackID == trackID)
            return p.volume;
    return 1.0f;
}

ObservationToken AVPlayerItem::ObserveStatus(std::function<void()> observer)
{
    return AddWithInitialCall(m_StatusObservers, std::move(observer));
}

void AVPlayerItem::RemoveStatusObserver(ObservationToken token)
{
    RemoveToken(m_StatusObservers, token);
}

void AVPlayerItem::SetStatus(AVPlayerItemStatus status)
{
    m_Status = status;
    Notify(m_StatusObservers);
}

std::unique_ptr<AVPlayer> AVPlayer::PlayerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item)
{
    auto player = std::unique_ptr<AVPlayer>(new AVPlayer());
    player->m_BaseClock = ioskit::RunLoop::Main().Now();
    player->ReplaceCurrentItemWithPlayerItem(item);
    return player;
}

AVPlayer::~AVPlayer()
{
    if (m_EndTimer.id != 0)
        ioskit::RunLoop::Main().InvalidateTimer(m_EndTimer);
    if (m_Item && m_ItemStatusToken != 0)
        m_Item->RemoveStatusObserver(m_ItemStatusToken);
}

void AVPlayer::ReplaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item)
{
    if (m_Item && m_ItemStatusToken != 0)
        m_Item->RemoveStatusObserver(m_ItemStatusToken);
    m_ItemStatusToken = 0;
    m_Item = item;
    m_BaseSeconds = 0.0;
    m_BaseClock = ioskit::RunLoop::Main().Now();
    m_AtEnd = false;
    if (m_Item)
    {
        // The end is known once the item is ready; a playing player then schedules it.
        m_ItemStatusToken = NextObservationToken();
        m_Item->m_StatusObservers.emplace_back(m_ItemStatusToken, [this] { ScheduleEnd(); });
    }
    ScheduleEnd();
    NotifyCurrentItem();
}

ObservationToken AVPlayer::ObserveCurrentItem(std::function<void()> observer)
{
    return AddWithInitialCall(m_ItemObservers, std::move(observer));
}

void AVPlayer::RemoveCurrentItemObserver(ObservationToken token)
{
    RemoveToken(m_ItemObservers, token);
}

void AVPlayer::NotifyCurrentItem()
{
    Notify(m_ItemObservers);
}

double AVPlayer::TimeSeconds() const
{
    double seconds = m_BaseSeconds + (ioskit::RunLoop::Main().Now() - m_BaseClock) * m_Rate;
    if (m_Item && m_Item->Status() == AVPlayerItemStatusReadyToPlay)
        seconds = std::min(seconds, CMTimeGetSeconds(m_Item->Duration()));
    return std::max(0.0, seconds);
}

CMTime AVPlayer::CurrentTime() const
{
    if (!m_Item)
        return kCMTimeZero;
    // Microseconds: fine enough for any frame rate and exact for the virtual clock's steps.
    return CMTimeMakeWithSeconds(TimeSeconds(), 1000000);
}

void AVPlayer::Rebase()
{
    m_BaseSeconds = TimeSeconds();
    m_BaseClock = ioskit::RunLoop::Main().Now();
}

void AVPlayer::SetRate(float rate)
{
    if (!std::isfinite(rate) || rate < 0.0f)
        rate = 0.0f;
    Rebase();
    m_Rate = rate;
    // Playing again from the end starts over only after a seek; at the end the time stays where it is.
    ScheduleEnd();
}

void AVPlayer::SeekToTime(CMTime time)
{
    double seconds = std::max(0.0, CMTimeGetSeconds(time));
    if (m_Item && m_Item->Status() == AVPlayerItemStatusReadyToPlay)
        seconds = std::min(seconds, CMTimeGetSeconds(m_Item->Duration()));
    m_BaseSeconds = seconds;
    m_BaseClock = ioskit::RunLoop::Main().Now();
    m_AtEnd = false;
    ScheduleEnd();
}

void AVPlayer::ScheduleEnd()
{
    ioskit::RunLoop& loop = ioskit::RunLoop::Main();
    if (m_EndTimer.id != 0)
        loop.InvalidateTimer(m_EndTimer);
    m_EndTimer = {};
    if (!m_Item || m_Item->Status() != AVPlayerItemStatusReadyToPlay || m_Rate <= 0.0f || m_AtEnd)
        return;
    const double remaining = (CMTimeGetSeconds(m_Item->Duration()) - TimeSeconds()) / m_Rate;
    m_EndTimer = loop.PerformAfterDelay(std::max(0.0, remaining), [this] {
        m_EndTimer = {};
        ReachEnd();
    });
}

void AVPlayer::ReachEnd()
{
    // The player stops at the end; it does not loop.
    Rebase();
    m_Rate = 0.0f;
    m_AtEnd = true;
    std::shared_ptr<AVPlayerItem> item = m_Item;
    ioskit::NotificationCenter::Default().Post(AVPlayerItemDidPlayToEndTimeNotification, item.get());
}

std::shared_ptr<ioskit::CVPixelBuffer> AVPlayer::CopyDisplayedFrame()
{
    if (!m_Item || m_Item->Status() != AVPlayerItemStatusReadyToPlay || !m_Item->Asset()->IsFileURL())
        return nullptr;
    const CMTime now = CurrentTime();
    const bool restart = m_FrameItem != m_Item.get() || m_FrameReader == nullptr ||
                         (m_ShownSample && CMTimeCompare(now, m_ShownSample->presentationTimeStamp) < 0);
    if (restart)
    {
        m_FrameReader.reset();
        m_FrameOutput.reset();
        m_ShownSample.reset();
        m_NextSample.reset();
        m_FrameItem = m_Item.get();
        const auto video = m_Item->Asset()->TracksWithMediaType(AVMediaTypeVideo);
        if (video.empty())
            return nullptr;
        m_FrameReader = AVAssetReader::AssetReaderWithAsset(m_Item->Asset(), nullptr);
        if (m_FrameReader == nullptr)
            return nullptr;
        m_FrameOutput = AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(video[0], {ioskit::kCVPixelFormatType_32BGRA});
        if (!m_FrameReader->CanAddOutput(*m_FrameOutput))
            return nullptr;
        m_FrameReader->AddOutput(m_FrameOutput);
        m_FrameReader->StartReading();
        m_NextSample = m_FrameOutput->CopyNextSampleBuffer();
    }
    // Samples whose time has come replace the one on show.
    while (m_NextSample && CMTimeCompare(m_NextSample->presentationTimeStamp, now) <= 0)
    {
        m_ShownSample = std::move(m_NextSample);
        m_NextSample = m_FrameOutput->CopyNextSampleBuffer();
    }
    return m_ShownSample ? m_ShownSample->imageBuffer : nullptr;
}
}
