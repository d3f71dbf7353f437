// Mixer: the mixer thread and one block of the mix: every active channel resampled by linear interpolation,
// scaled by its volume, panned and summed into its group; groups run their units and sum into their parents, in
// 32-bit float.
//
// Pan law: a mono source goes to left and right with gains sqrt((1 - pan) / 2) and sqrt((1 + pan) / 2) (constant
// power: centre is -3 dB on each side). A source of two or more channels is balanced: even channels go left with
// gain min(1, 1 - pan), odd ones right with gain min(1, 1 + pan). A mono output takes the mean of the source
// channels; outputs of more than two channels get the stereo mix in their first two and silence in the rest.
//
// A positional (3D) channel takes its gain factor, pan and pitch factor from its place once a block (Spatial.cpp).
//
// Effects: each channel group's block runs through the group's units before its volume scales it into its parent.
// A channel's reverb send (its room level in millibels) adds its block to the reverb bus; each active 3D reverb
// renders the bus scaled by its weight at the listener's distance (1 within the minimum distance, 0 from the
// maximum, linear between) and adds the result to the master group's block.
#include "kits/audio/CaptureOutput.h"
#include "kits/audio/Spatial.h"
#include "kits/audio/SystemState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace audiokit
{
namespace
{
const float kSilentFrame[kMaxSoundChannels] = {};

enum class Fetch
{
    Ready,
    Starved, // a stream's bytes have not arrived: the channel waits, silent, where it is
    End,
};

// Decodes into the window so that frame (and frame + 1, unless it is the last) can be read.
Fetch Refill(DecodeState& d, SoundState& sound, int64_t frame, bool forward)
{
    const int channels = d.channels;
    const int64_t windowEnd = d.windowFirst + int64_t(d.windowCount);
    if (forward && frame >= d.windowFirst && frame < windowEnd && d.decodePosition == uint64_t(windowEnd))
    {
        // Go on from where the decoder is, keeping the frames from this one.
        const uint32_t keep = uint32_t(windowEnd - frame);
        std::memmove(d.window.Data(), d.window.Data() + size_t(frame - d.windowFirst) * size_t(channels),
                     size_t(keep) * size_t(channels) * sizeof(float));
        d.windowFirst = frame;
        d.windowCount = keep;
    }
    else
    {
        const int64_t start = forward ? frame : std::max<int64_t>(0, frame + 2 - int64_t(d.windowFrames));
        if (d.decodePosition != uint64_t(start))
        {
            const Result sought = d.decoder->Seek(uint64_t(start));
            if (sought == kErrNotReady)
                return Fetch::Starved;
            if (sought != kOk)
                return Fetch::End;
            d.decodePosition = uint64_t(start);
        }
        d.windowFirst = start;
        d.windowCount = 0;
    }
    uint32_t got = 0;
    const Result read = d.decoder->Read(d.window.Data() + size_t(d.windowCount) * size_t(channels),
                                        d.windowFrames - d.windowCount, &got);
    d.windowCount += got;
    d.decodePosition += got;
    if (d.windowFirst == 0 && d.windowCount > 0 && !d.haveFirstFrame)
    {
        std::memcpy(d.firstFrame, d.window.Data(), size_t(channels) * sizeof(float));
        d.haveFirstFrame = true;
    }
    if (read == kErrFileEof && sound.format.frames == kUnknownFrames)
        sound.format.frames = d.decodePosition;
    if (read == kErrNotReady && got == 0)
        return Fetch::Starved;
    if (read != kOk && read != kErrFileEof && read != kErrNotReady)
        return Fetch::End;
    return Fetch::Ready;
}

// The frame at index and its right-hand neighbour for interpolation.
Fetch FramesAt(Voice& voice, int64_t index, bool loop, bool forward, const float** a, const float** b)
{
    SoundState& sound = *voice.sound;
    const int channels = sound.format.channels;
    uint64_t length = sound.format.frames;
    if (sound.kind == SoundState::Kind::Sample)
    {
        const float* data = sound.samples.Data();
        *a = data + size_t(index) * size_t(channels);
        *b = uint64_t(index) + 1 < length ? *a + channels : (loop ? data : kSilentFrame);
        return Fetch::Ready;
    }
    DecodeState& d = *voice.decode;
    auto held = [&](int64_t frame) { return frame >= d.windowFirst && frame < d.windowFirst + int64_t(d.windowCount); };
    auto last = [&](int64_t frame) { return length != kUnknownFrames && uint64_t(frame) + 1 >= length; };
    if (!held(index) || (!held(index + 1) && !last(index)))
    {
        const Fetch refilled = Refill(d, sound, index, forward);
        if (refilled != Fetch::Ready)
            return refilled;
        length = sound.format.frames;
        if (!held(index))
            return Fetch::End;
    }
    *a = d.window.Data() + size_t(index - d.windowFirst) * size_t(channels);
    if (held(index + 1))
        *b = *a + channels;
    else
        *b = loop && d.haveFirstFrame ? d.firstFrame : kSilentFrame;
    return Fetch::Ready;
}

// A channel's reverb send level in millibels as a gain; -10000 and below sends nothing.
float MillibelGain(float level)
{
    return level <= -10000.0f ? 0.0f : std::pow(10.0f, level / 2000.0f);
}

bool Sized(FloatBuffer& buffer, size_t count)
{
    return buffer.Size() == count || buffer.Allocate(count, kMemoryDspBuffer);
}

int Depth(const GroupState* group)
{
    int depth = 0;
    for (; group->parent; group = group->parent)
        ++depth;
    return depth;
}

// The group's units in chain order over its block.
void RunChain(SystemState& system, GroupState& group, float* block)
{
    for (DspUnit* unit = group.chain; unit; unit = unit->chainNext)
        RunUnit(*unit, block, system.unitScratch.Data(), system.bufferLength, system.outputChannels,
                system.sampleRate);
}

// The frames of this block the channel sounds in, from its scheduled start and end; false when none. A channel
// whose end falls in the block is marked ended.
bool PlaysInBlock(const SystemState& system, Voice& voice, uint32_t& begin, uint32_t& end)
{
    const uint32_t blockFrames = system.bufferLength;
    const uint64_t clock = system.dspClock;
    begin = 0;
    end = blockFrames;
    if (voice.hasStart && voice.startClock > clock)
    {
        if (voice.startClock - clock >= blockFrames)
            return false;
        begin = uint32_t(voice.startClock - clock);
    }
    if (voice.hasEnd && voice.endClock < clock + blockFrames)
    {
        voice.ended = true;
        if (voice.endClock <= clock + begin)
            return false;
        end = uint32_t(voice.endClock - clock);
    }
    return true;
}

// A channel that plays a unit: the unit fills a block from silence; the channel's volume (and its 3D gain) scale it
// on every output channel alike.
void MixUnitVoice(SystemState& system, Voice& voice, const Channel& handle, float* out)
{
    const uint32_t blockFrames = system.bufferLength;
    uint32_t begin = 0;
    uint32_t end = blockFrames;
    if (!PlaysInBlock(system, voice, begin, end))
        return;
    SpatialMix place;
    if ((voice.mode & kMode3D) != 0)
        place = Spatialize(system, voice, handle);
    const float gain = voice.mute ? 0.0f : voice.volume * place.gain;
    const int channels = system.outputChannels;
    float* block = system.voiceBuffer.Data();
    std::memset(block, 0, system.voiceBuffer.Size() * sizeof(float));
    RunUnit(*voice.dsp, block, system.unitScratch.Data(), blockFrames, channels, system.sampleRate);
    for (size_t i = size_t(begin) * size_t(channels); i < size_t(end) * size_t(channels); ++i)
        out[i] += block[i] * gain;
}

// Left and right gains of each source channel under the pan law above.
void PanGains(int channels, float pan, float gain, float* left, float* right)
{
    if (channels == 1)
    {
        left[0] = gain * std::sqrt((1.0f - pan) * 0.5f);
        right[0] = gain * std::sqrt((1.0f + pan) * 0.5f);
        return;
    }
    const float leftGain = gain * std::min(1.0f, 1.0f - pan);
    const float rightGain = gain * std::min(1.0f, 1.0f + pan);
    for (int c = 0; c < channels; ++c)
    {
        left[c] = (c & 1) ? 0.0f : leftGain;
        right[c] = (c & 1) ? rightGain : 0.0f;
    }
}

// Adds the frame interpolated between a and b at fraction to a stereo (or wider) output frame.
inline void AddFrame(const float* a, const float* b, float fraction, int channels, const float* left,
                     const float* right, float* frame)
{
    for (int c = 0; c < channels; ++c)
    {
        const float sample = a[c] + (b[c] - a[c]) * fraction;
        frame[0] += sample * left[c];
        frame[1] += sample * right[c];
    }
}

// Moves the position on by step, wrapping a loop at either end; false when a one-pass sound ran out. A stream
// whose length is not known yet only wraps or ends at its start.
inline bool Advance(double& position, double step, uint64_t length, bool loop)
{
    position += step;
    const bool known = length != kUnknownFrames;
    if (known && position >= double(length))
    {
        if (!loop)
            return false;
        position = std::fmod(position, double(length));
    }
    else if (position < 0.0)
    {
        if (!loop || !known)
            return false;
        position = std::fmod(position, double(length)) + double(length);
        if (position >= double(length))
            position = 0.0;
    }
    return true;
}

// The common case, a whole decoded sound into a stereo (or wider) output; the same arithmetic as the general loop
// below without its per-frame fetch. Answers the new position; sets ended when a one-pass sound ran out.
double MixSample(const SoundState& sound, bool loop, double step, double position, const float* left,
                 const float* right, float* out, int outChannels, uint32_t frames, bool& ended)
{
    const float* data = sound.samples.Data();
    const int channels = sound.format.channels;
    const uint64_t length = sound.format.frames;
    const float* wrap = loop ? data : kSilentFrame;
    for (uint32_t f = 0; f < frames; ++f)
    {
        const uint64_t index = uint64_t(position);
        const float* a = data + size_t(index) * size_t(channels);
        const float* b = index + 1 < length ? a + channels : wrap;
        const float fraction = float(position - double(index));
        float* frame = out + size_t(f) * size_t(outChannels);
        if (channels == 1)
        {
            const float sample = a[0] + (b[0] - a[0]) * fraction;
            frame[0] += sample * left[0];
            frame[1] += sample * right[0];
        }
        else
            AddFrame(a, b, fraction, channels, left, right, frame);
        if (!Advance(position, step, length, loop))
        {
            ended = true;
            break;
        }
    }
    return position;
}

void MixVoice(SystemState& system, Voice& voice, const Channel& handle, float* out)
{
    SoundState& sound = *voice.sound;
    const uint32_t blockFrames = system.bufferLength;
    uint32_t begin = 0;
    uint32_t end = blockFrames;
    if (!PlaysInBlock(system, voice, begin, end))
        return;
    if (sound.format.frames == 0)
    {
        voice.ended = true;
        return;
    }

    SpatialMix place;
    place.pan = voice.pan;
    if ((voice.mode & kMode3D) != 0)
        place = Spatialize(system, voice, handle);

    const int channels = sound.format.channels;
    const int outChannels = system.outputChannels;
    const float gain = voice.mute ? 0.0f : voice.volume * place.gain;
    float left[kMaxSoundChannels];
    float right[kMaxSoundChannels];
    PanGains(channels, place.pan, gain, left, right);
    const float monoGain = gain / float(channels);
    const double step = double(voice.frequency) * double(place.pitchScale) / double(system.sampleRate);
    const bool forward = step >= 0.0;
    const bool loop = (voice.mode & kModeLoopNormal) != 0;

    double position = voice.position;
    if (sound.kind == SoundState::Kind::Sample && outChannels >= 2)
    {
        voice.position = MixSample(sound, loop, step, position, left, right, out + size_t(begin) * size_t(outChannels),
                                   outChannels, end - begin, voice.ended);
        return;
    }
    for (uint32_t f = begin; f < end; ++f)
    {
        // Positions stay within [0, length) between frames, so truncation is the floor.
        int64_t index = int64_t(position);
        const float* a = nullptr;
        const float* b = nullptr;
        const Fetch fetched = FramesAt(voice, index, loop, forward, &a, &b);
        if (fetched == Fetch::Starved)
            break;
        if (fetched == Fetch::End)
        {
            // Only a stream learns its length here; wrap or end as at a known end below.
            const uint64_t length = sound.format.frames;
            if (loop && length != kUnknownFrames && length > 0 && uint64_t(index) >= length)
            {
                position = std::fmod(position, double(length));
                --f;
                continue;
            }
            voice.ended = true;
            break;
        }
        const float fraction = float(position - double(index));
        float* frame = out + size_t(f) * size_t(outChannels);
        if (outChannels == 1)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += a[c] + (b[c] - a[c]) * fraction;
            frame[0] += sum * monoGain;
        }
        else
            AddFrame(a, b, fraction, channels, left, right, frame);
        if (!Advance(position, step, sound.format.frames, loop))
        {
            voice.ended = true;
            break;
        }
    }
    voice.position = position;
}
}

void SystemState::StopVoice(Voice& voice)
{
    if (!voice.active)
        return;
    if (voice.sound && voice.sound->kind == SoundState::Kind::Stream &&
        voice.sound->streamChannel == Channel(this, uint32_t(&voice - voices), voice.generation))
        voice.sound->streamChannel = Channel();
    if (voice.ownsDecode)
        KitDelete(voice.decode, kMemoryStreamDecode);
    if (voice.dsp)
        voice.dsp->playedBy = -1;
    voice = Voice();
    voice.generation = NextGeneration();
}

// Channels mix into their groups' blocks; each group's chain runs on its block, which its volume scales into its
// parent's, deepest groups first; the master's block is the output.
void SystemState::MixBlock()
{
    float* out = mixBuffer.Data();
    const size_t count = mixBuffer.Size();
    std::memset(out, 0, count * sizeof(float));
    if (!Sized(voiceBuffer, count) || !Sized(unitScratch, count) || !Sized(master->buffer, count))
    {
        dspClock += bufferLength;
        return;
    }
    int deepest = 0;
    for (GroupState* g = master; g; g = g == master ? groups : g->next)
    {
        if (!Sized(g->buffer, count))
            g->buffer.Reset();
        else
            std::memset(g->buffer.Data(), 0, count * sizeof(float));
        deepest = std::max(deepest, Depth(g));
    }
    // The rolloff callback may ask its channel for its user data, and a custom unit's callback may call the kit:
    // those calls find the lock held by this thread.
    const bool reverb = AnyReverbActive() && Sized(reverbSend, count) && Sized(reverbBlock, count);
    if (reverb)
        std::memset(reverbSend.Data(), 0, count * sizeof(float));
    SetMixingOnThisThread(this);
    for (int i = 0; i < voiceCount; ++i)
    {
        Voice& voice = voices[i];
        if (!voice.active || voice.paused)
            continue;
        GroupState* group = voice.group && voice.group->buffer.Data() ? voice.group : master;
        const float send = reverb ? MillibelGain(float(voice.reverb.room)) : 0.0f;
        // A channel that sends to the reverbs mixes alone first, so its block can go to both.
        float* into = send > 0.0f ? reverbBlock.Data() : group->buffer.Data();
        if (send > 0.0f)
            std::memset(into, 0, count * sizeof(float));
        if (voice.dsp)
            MixUnitVoice(*this, voice, HandleOf(i), into);
        else
            MixVoice(*this, voice, HandleOf(i), into);
        if (send > 0.0f)
        {
            float* dry = group->buffer.Data();
            float* wet = reverbSend.Data();
            for (size_t n = 0; n < count; ++n)
            {
                dry[n] += into[n];
                wet[n] += into[n] * send;
            }
        }
    }
    for (int depth = deepest; depth >= 1; --depth)
        for (GroupState* g = groups; g; g = g->next)
        {
            if (!g->buffer.Data() || Depth(g) != depth)
                continue;
            float* block = g->buffer.Data();
            RunChain(*this, *g, block);
            GroupState* parent = g->parent->buffer.Data() ? g->parent : master;
            float* into = parent->buffer.Data();
            for (size_t i = 0; i < count; ++i)
                into[i] += block[i] * g->volume;
        }
    if (reverb)
        for (ReverbState* r = reverbs; r; r = r->next)
        {
            if (!r->active)
                continue;
            // The listener's distance sets the reverb's share of the sends; its tail rings on at weight 0.
            const float dx = listenerPosition.x - r->position.x;
            const float dy = listenerPosition.y - r->position.y;
            const float dz = listenerPosition.z - r->position.z;
            const float weight = ReverbWeight(std::sqrt(dx * dx + dy * dy + dz * dz), r->minDistance, r->maxDistance);
            float* block = reverbBlock.Data();
            const float* sent = reverbSend.Data();
            for (size_t n = 0; n < count; ++n)
                block[n] = sent[n] * weight;
            RunUnit(*r->unit, block, unitScratch.Data(), bufferLength, outputChannels, sampleRate);
            float* into = master->buffer.Data();
            for (size_t n = 0; n < count; ++n)
                into[n] += block[n];
        }
    RunChain(*this, *master, master->buffer.Data());
    const float* mixed = master->buffer.Data();
    for (size_t i = 0; i < count; ++i)
        out[i] = mixed[i] * master->volume;
    SetMixingOnThisThread(nullptr);
    for (int i = 0; i < voiceCount; ++i)
        if (voices[i].active && voices[i].ended)
            StopVoice(voices[i]);
    dspClock += bufferLength;
}

void* RunMixer(void* argument)
{
    SystemState& system = *static_cast<SystemState*>(argument);
    std::unique_lock<std::mutex> lock(system.mutex);
    while (!system.stopMixer)
    {
        if (system.dspClock + system.bufferLength <= system.output->MixLimit())
        {
            system.MixBlock();
            system.output->Write(system.mixBuffer.Data(), system.bufferLength);
            system.blockMixed.notify_all();
            continue;
        }
        const Output::Clock::time_point due = system.output->NextDue();
        if (due == Output::Clock::time_point::max())
            system.wakeMixer.wait(lock);
        else
            system.wakeMixer.wait_until(lock, due);
    }
    system.blockMixed.notify_all();
    return nullptr;
}
}
