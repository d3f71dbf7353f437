// PublisherHooks: what the launch asks of the crash-reporting package and the publisher SDK, which come later;
// they fill the hooks before the application starts, and an empty hook is skipped.
#pragma once

struct PublisherHooks
{
    // Starts the crash-reporting package with its crash-report kit.
    void (*startCrashReporting)() = nullptr;
    // One line into the crash reporter's log, taken as text (never as a format).
    void (*crashReporterLog)(const char* line) = nullptr;
    // Gives the SDK the function each of its log lines goes to.
    void (*setLogEcho)(void (*echo)(const char* line)) = nullptr;
};

void SetPublisherHooks(const PublisherHooks& hooks);
const PublisherHooks& GetPublisherHooks();
// Launch step: the crash reporter starts and the SDK's log lines are echoed into its log.
void StartPublisherServices();
