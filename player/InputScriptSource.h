// InputScriptSource: the player's input manager and touch table as the script input bindings read them.
#pragma once

struct ScriptInputSource;

// Reads the input manager of the current manager context at each call; with none, answers 0, false or empty.
ScriptInputSource MakePlayerScriptInputSource();
