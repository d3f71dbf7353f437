// IAudio: what the core and other modules may ask of the audio module; installed in the module registry.
#pragma once

#include <cstdint>

class AudioClip;
class AudioCustomFilter;
class MonoBehaviour;
class WWW;
namespace audiokit
{
class DSP;
}

class IAudio
{
public:
    // Every operation does nothing (or answers null, false) unless the module overrides it. The order of the
    // operations is the slot order the engine's callers rely on.
    virtual ~IAudio() = 0;

    // The player's pause state changed (true: paused).
    virtual void SetPause(bool paused) { (void)paused; }
    // Once per fixed step, and once per frame after the late updates.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    // Video and web-cam textures: all stopped at quit, updated every frame, paused before a level load.
    virtual void StopVideoTextures() {}
    virtual void UpdateVideoTextures() {}
    virtual void PauseVideoTextures() {}
    // Clips made from a web request: the request streamed or downloaded, or its downloaded bytes as Ogg Vorbis.
    virtual AudioClip* MakeClipFromWebRequest(WWW* request, bool is3D, bool stream, bool compressed, int32_t type)
    {
        (void)request, (void)is3D, (void)stream, (void)compressed, (void)type;
        return nullptr;
    }
    virtual AudioClip* MakeOggClipFromWebRequestData(WWW* request)
    {
        (void)request;
        return nullptr;
    }
    // Whether the URL's extension names a sound type a clip can be made from.
    virtual bool CanLoadAudioFromURL(const char* url)
    {
        (void)url;
        return false;
    }
    // Script audio filters: the filter's DSP (made on first request), a new filter for a behaviour, the DSP
    // without making it, and the DSP's bypass.
    virtual audiokit::DSP* ScriptFilterDSP(AudioCustomFilter* filter)
    {
        (void)filter;
        return nullptr;
    }
    virtual AudioCustomFilter* MakeScriptFilter(MonoBehaviour* behaviour)
    {
        (void)behaviour;
        return nullptr;
    }
    virtual audiokit::DSP* ExistingScriptFilterDSP(AudioCustomFilter* filter)
    {
        (void)filter;
        return nullptr;
    }
    virtual void SetDSPBypass(audiokit::DSP* dsp, bool bypass) { (void)dsp, (void)bypass; }
    // The audio manager's settings applied again (its after-load step with that mode).
    virtual void ReapplyAudioSettings(int32_t mode) { (void)mode; }
    // The audio manager's system: shut down, or restarted (shut down, initialised, clips, script filters and
    // sources reloaded) when the platform's audio session becomes active again.
    virtual void ShutdownAudioSystem() {}
    virtual void RestartAudioSystem() {}
    // A script behaviour's filter deleted (its unit released) as the behaviour goes.
    virtual void DestroyScriptFilter(AudioCustomFilter* filter) { (void)filter; }
};

inline IAudio::~IAudio() = default;
