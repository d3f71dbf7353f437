// EngineRegistration: the one list of engine classes, module calls and settings hooks the executables install.
#pragma once

#include <string>
#include <vector>

// Hands every engine-core class defined above the object system to the class registry (the object system's own
// need no hand-over): settings managers, player, scripting and render classes. Start-up runs it before the class
// registration; every executable that reads asset files uses this one list, so they all know the same classes.
void HandOverPlayerClassCallbacks();

// The player executable's module calls and settings hooks that the engine's own layers provide: level loading,
// the built-in resource table, the quality settings' preference, the player settings' graphics query. Once,
// before start-up.
void InstallPlayerModuleCalls();

// "ID Name" of every class in the class registry, by ascending class ID.
std::vector<std::string> ListRegisteredClasses();
