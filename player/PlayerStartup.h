// PlayerStartup: bringing the engine up in two stages, loading the first level, and the ordered teardown.
#pragma once

#include <cstdint>
#include <string>

// HandOverPlayerClassCallbacks, the one class list of every executable.
#include "player/EngineRegistration.h"

// First call only: records the calling thread as the main thread, runs the registered initialisers and
// has ShutdownEngineCore run at process exit. True when this call did the work.
bool InitEngineMainThread();
// Only when initialised: the registered cleanups in reverse order, and the data folder forgotten.
void ShutdownEngineCore();
bool IsEngineMainThreadInitialized();

// The data folder start-up was given ("" before).
const std::string& GetPlayerDataFolder();

// Needs "mainData" in the data folder; fills the five settings managers' slots from it.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath);
// The class registry, message table, manager slots and screen manager. Always true.
bool InitializeEngine();
// With a graphics device: its GPU check, then every global manager from "mainData".
bool PlayerInitEngineGraphics();
// Its body runs once; always true.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
// Loads "mainData" as level 0 and waits for it.
void PlayerLoadFirstLevel();
// Quits (false when the scripts cancelled an unforced quit), then stops the engine's services; with
// tearDown the world and the engine's tables go too.
bool PlayerCleanup(bool force, bool tearDown);
