// PublisherHooks: the launch's calls into the crash reporter and the publisher SDK.
#include "shell/PublisherHooks.h"

namespace
{
// Keeps the hooks in one static struct and, at launch, starts the crash reporter before routing
// the SDK's log lines into it.
PublisherHooks s_PublisherHooks;

void PublisherLogEcho(const char* line)
{
    // The hook is read for each line, so a later SetPublisherHooks takes effect at once.
    if (s_PublisherHooks.crashReporterLog != nullptr && line != nullptr)
        s_PublisherHooks.crashReporterLog(line);
}
}

void SetPublisherHooks(const PublisherHooks& hooks)
{
    s_PublisherHooks = hooks;
}

const PublisherHooks& GetPublisherHooks()
{
    return s_PublisherHooks;
}

void StartPublisherServices()
{
    if (s_PublisherHooks.startCrashReporting != nullptr)
        s_PublisherHooks.startCrashReporting();
    if (s_PublisherHooks.setLogEcho != nullptr)
        s_PublisherHooks.setLogEcho(&PublisherLogEcho);
}
