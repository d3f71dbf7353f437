// AudioModule: the audio module's registrar and its IAudio, through which the engine reaches audio.
#pragma once

// Hands the module's class registration (AudioManager first, then AudioClip) to the core, then installs the
// module's IAudio in the module registry. The executable passes it to SetModuleRegistrar(kAudioModule, ...).
void RegisterAudioModule();
