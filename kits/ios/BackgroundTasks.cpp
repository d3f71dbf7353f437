// BackgroundTasks: the open tasks and their expiry timers on the main run loop.
#include "kits/ios/BackgroundTasks.h"

#include "kits/ios/RunLoop.h"

#include <map>

namespace ioskit
{
namespace
{
struct OpenTask
{
    TimerHandle expiry;
    std::function<void()> expiration;
};

std::map<BackgroundTaskId, OpenTask>& OpenTasks()
{
    static std::map<BackgroundTaskId, OpenTask> tasks;
    return tasks;
}

BackgroundTaskId s_NextTask = 1;
}

BackgroundTaskId BeginBackgroundTask(std::function<void()> expiration)
{
    const BackgroundTaskId task = s_NextTask++;
    const TimerHandle expiry = RunLoop::Main().PerformAfterDelay(kBackgroundTaskSeconds, [task] {
        const auto found = OpenTasks().find(task);
        if (found == OpenTasks().end())
            return;
        // Taken out first: the handler may end the task or begin another.
        std::function<void()> handler = std::move(found->second.expiration);
        OpenTasks().erase(found);
        if (handler)
            handler();
    });
    OpenTasks()[task] = OpenTask{expiry, std::move(expiration)};
    return task;
}

void EndBackgroundTask(BackgroundTaskId task)
{
    const auto found = OpenTasks().find(task);
    if (found == OpenTasks().end())
        return;
    RunLoop::Main().InvalidateTimer(found->second.expiry);
    OpenTasks().erase(found);
}

size_t OpenBackgroundTaskCount()
{
    return OpenTasks().size();
}
}
