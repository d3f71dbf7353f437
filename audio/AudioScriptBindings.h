// AudioScriptBindings: the engine's side of the clip and source script API, registered by name.
#pragma once

// Registers every internal call of the audio bindings file; the module hands it to the module table.
void RegisterAudioScriptBindings();
