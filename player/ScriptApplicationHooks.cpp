// ScriptApplicationHooks: level loads go through the preload queue, frame-rate changes through the shell bridge.
#include "player/ScriptApplicationHooks.h"

#include "player/LevelLoading.h"
#include "player/PlayerBridge.h"
#include "player/PlayerState.h"
#include "player/iPhoneUtilities.h"
#include "scripting/ApplicationScriptHooks.h"

#include "core/FileUtilities.h"
#include "kits/ios/URLOpener.h"
#include "kits/ravlex/FileStream.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kFatalStopFallbackStatus = 70;

AsyncOperation* ScriptHooksLoadLevel(const std::string& name, int32_t index, bool additive, bool completeNextFrame)
{
    return LoadLevelFromScript(name, index, additive, !completeNextFrame);
}

bool ScriptHooksOpenURL(const std::string& url)
{
    return ioskit::OpenURLWithSystem(url);
}

void ScriptHooksStop()
{
    StopOnUnhandledScriptException();
}
} // namespace

void InstallApplicationScriptHooks()
{
    ApplicationScriptHooks hooks;
    hooks.loadLevel = &ScriptHooksLoadLevel;
    hooks.keepObjectOnLevelLoad = &DontDestroyOnLoad;
    hooks.getLoadedLevelName = &GetLoadedLevelName;
    hooks.setTargetFrameRate = &PlayerSetTargetFrameRate;
    hooks.getRuntimePlatform = &GetRuntimePlatformID;
    hooks.openURL = &ScriptHooksOpenURL;
    hooks.stopOnUnhandledScriptException = &ScriptHooksStop;
    SetApplicationScriptHooks(hooks);
    // The persistent data folder scripts ask for is the application's documents folder.
    SetPlatformFolderSources(&LookupDocumentsFolder, &LookupCachesFolder);
    // Script code opens files only inside the application's own folders, as in the device's sandbox: the documents
    // folder, where a relative path starts, and the library folder, which holds the caches.
    ravlex::SetFileRoots({LookupDocumentsFolder(), LookupLibraryFolder()});
}

void StopOnUnhandledScriptException()
{
    // The log goes to standard output or standard error; what is still buffered would be lost at the stop.
    std::fflush(nullptr);
    ShellFatalStop();
    std::_Exit(kFatalStopFallbackStatus);
}
