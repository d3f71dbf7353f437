// Player: items and a player on the main run loop's clock.
#include "kits/media/Player.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/PixelBuffer.h"
#include "kits/media/AssetReader.h"
#include "kits/media/AudioOutput.h"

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
    // The turn's end runs a copy of its observers: one that destroyed this player earlier in the turn must not
    // reach it.
    // The output's device and its route watch are up while any player is, with or without sound to play.
    AudioOutput::Shared();
    player->m_Alive = std::make_shared<AVPlayer*>(player.get());
    std::weak_ptr<AVPlayer*> alive = player->m_Alive;
    player->m_AudioObserver = ioskit::RunLoop::Main().AddTurnEndObserver([alive] {
        if (auto self = alive.lock(); self && *self)
            (*self)->RenderAudio();
    });
    player->ReplaceCurrentItemWithPlayerItem(item);
    return player;
}

struct AVPlayer::AudioFeed
{
    int32_t trackID = 0;
    std::unique_ptr<AVAssetReader> reader;
    std::shared_ptr<AVAssetReaderTrackOutput> output;
    std::vector<int16_t> pending;  // interleaved stereo frames from pendingStart on
    int64_t pendingStart = 0;      // output frame index of pending's first frame
    bool started = false;          // the first sample placed the feed on the timeline
    bool ended = false;

    int64_t PendingEnd() const { return pendingStart + static_cast<int64_t>(pending.size() / AudioOutput::kChannels); }

    // Reads until the pending frames reach `until` or the track ends.
    void FillTo(int64_t until)
    {
        while (!ended && (!started || PendingEnd() < until))
        {
            CMSampleBufferRef sample = output->CopyNextSampleBuffer();
            if (sample == nullptr)
            {
                ended = true;
                break;
            }
            if (!started)
            {
                // Samples follow each other from the first one's time: a resampled track's stamps are not exact.
                started = true;
                const double seconds = CMTimeIsValid(sample->presentationTimeStamp)
                                           ? CMTimeGetSeconds(sample->presentationTimeStamp)
                                           : 0.0;
                pendingStart = std::llround(seconds * AudioOutput::kSampleRate);
                pending.clear();
            }
            pending.insert(pending.end(), sample->audioSamples.begin(), sample->audioSamples.end());
        }
    }

    // Drops the frames before `frame`.
    void DropBefore(int64_t frame)
    {
        if (frame <= pendingStart)
            return;
        const int64_t drop = std::min<int64_t>(frame - pendingStart, PendingEnd() - pendingStart);
        pending.erase(pending.begin(), pending.begin() + drop * AudioOutput::kChannels);
        pendingStart += drop;
        if (pending.empty())
            pendingStart = frame;
    }
};

void AVPlayer::RestartAudio(int64_t frame)
{
    m_AudioFeeds.clear();
    m_AudioFrame = frame;
    m_AudioItem = m_Item.get();
    if (!m_Item || !m_Item->Asset()->IsLocal())
        return;
    const CMTime start = CMTimeMake(frame, AudioOutput::kSampleRate);
    for (const AVAssetTrack& track : m_Item->Asset()->TracksWithMediaType(AVMediaTypeAudio))
    {
        auto feed = std::make_unique<AudioFeed>();
        feed->trackID = track.trackID;
        feed->reader = AVAssetReader::AssetReaderWithAsset(m_Item->Asset(), nullptr);
        if (feed->reader == nullptr)
            continue;
        AVVideoOutputSettings settings;
        settings.audioFormatID = kAudioFormatLinearPCM;
        settings.audioSampleRate = AudioOutput::kSampleRate;
        settings.audioChannels = AudioOutput::kChannels;
        feed->output = AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(track, settings);
        if (!feed->reader->CanAddOutput(*feed->output))
            continue;
        feed->reader->SetTimeRange(CMTimeRange{start, kCMTimeInvalid});
        feed->reader->AddOutput(feed->output);
        if (!feed->reader->StartReading())
            continue;
        feed->pendingStart = frame;
        m_AudioFeeds.push_back(std::move(feed));
    }
}

void AVPlayer::RenderAudio()
{
    if (!m_Item || m_Item->Status() != AVPlayerItemStatusReadyToPlay)
        return;
    if (m_AudioItem != m_Item.get() && m_AudioRestartFrame < 0)
        m_AudioRestartFrame = 0;
    if (m_AudioRestartFrame >= 0)
    {
        RestartAudio(m_AudioRestartFrame);
        m_AudioRestartFrame = -1;
    }
    if (m_AudioFeeds.empty())
        return;
    const int64_t target = std::llround(TimeSeconds() * AudioOutput::kSampleRate);
    if (target <= m_AudioFrame)
        return;
    const int64_t frames = target - m_AudioFrame;
    std::vector<float> mix(static_cast<size_t>(frames) * AudioOutput::kChannels, 0.0f);
    for (const auto& feed : m_AudioFeeds)
    {
        feed->FillTo(target);
        // A mix's volume lies between silence and the track as decoded.
        float volume = m_Item->VolumeOfTrack(feed->trackID);
        volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
        // A track that starts later than the render position is silent until it does.
        const int64_t from = std::max(m_AudioFrame, feed->pendingStart);
        const int64_t to = std::min(target, feed->PendingEnd());
        for (int64_t f = from; f < to; ++f)
            for (int c = 0; c < AudioOutput::kChannels; ++c)
                mix[static_cast<size_t>(f - m_AudioFrame) * AudioOutput::kChannels + c] +=
                    feed->pending[static_cast<size_t>(f - feed->pendingStart) * AudioOutput::kChannels + c] * volume;
        feed->DropBefore(target);
    }
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp<long>(std::lround(mix[i]), -32768, 32767));
    AudioOutput::Shared().Write(out.data(), static_cast<size_t>(frames));
    m_AudioFrame = target;
}

AVPlayer::~AVPlayer()
{
    if (m_Alive)
        *m_Alive = nullptr;
    if (m_AudioObserver.id != 0)
        ioskit::RunLoop::Main().RemoveTurnEndObserver(m_AudioObserver);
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
    m_AudioRestartFrame = 0;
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
    // What played up to the seek is heard first.
    RenderAudio();
    m_BaseSeconds = seconds;
    m_BaseClock = ioskit::RunLoop::Main().Now();
    m_AtEnd = false;
    m_AudioRestartFrame = std::llround(seconds * AudioOutput::kSampleRate);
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
    RenderAudio();
    m_Rate = 0.0f;
    m_AtEnd = true;
    std::shared_ptr<AVPlayerItem> item = m_Item;
    ioskit::NotificationCenter::Default().Post(AVPlayerItemDidPlayToEndTimeNotification, item.get());
}

std::shared_ptr<ioskit::CVPixelBuffer> AVPlayer::CopyDisplayedFrame()
{
    if (!m_Item || m_Item->Status() != AVPlayerItemStatusReadyToPlay || !m_Item->Asset()->IsLocal())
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
