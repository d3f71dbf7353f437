// UnloadScriptRoots: the script runtime's liveness walk as the unused-asset collector's script roots, and the
// script cleanup calls of script components it unloads.
#pragma once

// Installs the hooks into the object system's collector; scripting start-up calls it.
void InstallUnloadScriptRoots();
