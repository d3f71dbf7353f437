// ApplicationScriptHooks: what the Application and Notifications bindings need of the layers above scripting:
// level loading, the frame rate, the platform number, the host's URL opener and the fatal stop. The executable's
// one registration place plugs them in once; an unset hook is reported when a script first needs it.
#pragma once

#include <cstdint>
#include <string>

class AsyncOperation;
class Object;

struct ApplicationScriptHooks
{
    // Resolves and queues the level; null after the engine's error for a level it cannot load. The caller owns
    // one reference. With completeNextFrame the level is in place before the next frame's scripts run.
    AsyncOperation* (*loadLevel)(const std::string& name, int32_t index, bool additive, bool completeNextFrame) =
        nullptr;
    std::string (*getLoadedLevelName)() = nullptr;
    void (*setTargetFrameRate)(int32_t framesPerSecond) = nullptr;
    int32_t (*getRuntimePlatform)() = nullptr;
    // Hands a URL to the host; false when the text is no URL or nothing could open it.
    bool (*openURL)(const std::string& url) = nullptr;
    // Ends the process after an uncaught script exception on the main thread; does not return.
    void (*stopOnUnhandledScriptException)() = nullptr;
    // Records the live object so that the next level load keeps it.
    void (*keepObjectOnLevelLoad)(Object* object) = nullptr;
};

// Replaces every hook at once (tests stage their own; an empty record unplugs them).
void SetApplicationScriptHooks(const ApplicationScriptHooks& hooks);
const ApplicationScriptHooks& GetApplicationScriptHooks();

// The engine release's version text that scripts read; also what web requests send as their version header.
extern const char* const kTavixVersionText;
