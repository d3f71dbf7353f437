// IAudio: what the core and other modules may ask of the audio module; installed in the module registry.
#pragma once

class IAudio
{
public:
    // Every operation does nothing unless the module overrides it.
    virtual ~IAudio() = 0;

    // The player's pause state changed (true: paused).
    virtual void SetPause(bool paused) { (void)paused; }
    // Once per fixed step, and once per frame after the late updates.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    // Video and web-cam textures: all shut down at quit, updated every frame, stopped at a single level load.
    virtual void ShutdownVideoTextures() {}
    virtual void UpdateVideoTextures() {}
    virtual void StopVideoTextures() {}
    // The audio manager's system: shut down, or restarted (shut down, initialised, clips, script filters and
    // sources reloaded) when the platform's audio session becomes active again.
    virtual void ShutdownAudioSystem() {}
    virtual void RestartAudioSystem() {}
};

inline IAudio::~IAudio() = default;
