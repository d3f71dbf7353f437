// BackgroundTasks: work the application asks to finish after it has left the foreground, as the platform's
// application object keeps it: each task begins with an expiration handler and is ended by its owner; a task still
// open kBackgroundTaskSeconds after it began expires, its handler running on the main run loop. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ioskit
{
// Zero is never handed out, so a zeroed id is no task.
using BackgroundTaskId = uint64_t;

inline constexpr double kBackgroundTaskSeconds = 180.0;

// The handler may end the task; if it does not, the task is ended once the handler returns.
BackgroundTaskId BeginBackgroundTask(std::function<void()> expiration);
// An unknown or already ended id is ignored.
void EndBackgroundTask(BackgroundTaskId task);
size_t OpenBackgroundTaskCount();
}
