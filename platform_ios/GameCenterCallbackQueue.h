// GameCenterCallbackQueue: the completions of the game services that let script code continue, kept in arrival
// order and delivered one per frame on the main thread; and the calls into the platform's script entry points.
#pragma once

#include "scripting/ScriptingTypes.h"

#include <cstdint>
#include <functional>

class ScriptingInvocation;

// The argument of an entry that calls its method without one.
constexpr int32_t kGameCenterNoArgument = -1000;

// Appends (method, argument); any thread.
void GameCenterQueueCallback(const char* methodName, int32_t argument = kGameCenterNoArgument);
// Calls the oldest entry's static method of the script platform, then removes it. The queue's recursive lock is
// held meanwhile, so an entry the method itself queues waits for a later frame. The player calls it once per
// frame.
void GameCenterDeliverOneCallback();
// Entries still waiting (tests and the end of the process).
size_t GameCenterQueuedCallbackCount();
void GameCenterClearQueuedCallbacks();

// Calls the named static method of the script platform at once from any thread: a thread other than the main one
// holds a script attachment slot for the call. addArguments adds the method's arguments; what the method raises
// is reported by the invocation. False when the method or an attachment slot is missing.
bool GameCenterCallScript(const char* methodName, const std::function<void(ScriptingInvocation&)>& addArguments);
bool GameCenterCallScriptWithInt(const char* methodName, int32_t argument);
// The same for an instance method of the object a weak handle holds, found after the attachment; false, with
// nothing called, when the object is gone.
bool GameCenterCallObject(uint32_t weakHandle, const char* methodName,
                          const std::function<void(ScriptingInvocation&)>& addArguments);
