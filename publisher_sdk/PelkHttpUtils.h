// PelkHttpUtils: the standard completion of a service request, which reads the service's JSON answer: a success
// handler for a status-200 answer whose JSON does not say it failed, a failure handler for everything else, and the
// ended session ("success": false, "error": "session") that invalidates the active user and calls neither.
#pragma once

#include "publisher_sdk/PelkHttpQueueManager.h"
#include "publisher_sdk/PelkJson.h"

#include <functional>

namespace pelk::PelkHttpUtils
{
// The answer's dictionary.
using SuccessHandler = std::function<void(const PelkHttpResultRef& result, const PelkUtils::Json& json)>;
// The failed request's result (never null from these completions).
using FailureHandler = std::function<void(const PelkHttpResultRef& result)>;

// A status-200 answer that is no JSON dictionary counts as failed: a garbled or cut answer is not taken as the
// service's word. An empty failure handler: the failure is dropped.
PelkHttpCompletion errorHandlerBlock(SuccessHandler success, FailureHandler failure);
PelkHttpCompletion errorHandlerBlock(SuccessHandler success);

// The active user's invalidation an ended session calls (PelkActiveUser sets it once; null clears it). Unset, an
// ended session says so in the log.
using SessionEndedHandler = void (*)();
void setSessionEndedHandler(SessionEndedHandler handler);
}
