// PelladromeAppController: the publisher's application delegate: the shell's own, which starts the publisher SDK's
// launch and remote-notification handling once the shell has done its part.
#pragma once

#include "shell/TavixAppController.h"

// What the host's class table answers for the class: how the application makes its delegate.
struct PelladromeAppControllerClass
{
    ioskit::DelegateFactory makeDelegate = nullptr;
};

class PelladromeAppController : public TavixAppController
{
public:
    static constexpr const char* kClassName = "PelladromeAppController";

    // NO when the shell's launch answers NO; the SDK then sees no launch.
    bool DidFinishLaunching(ioskit::Application& application, const ioskit::Value& launchOptions) override;
    void DidReceiveRemoteNotification(ioskit::Application& application, const ioskit::Value& userInfo) override;

protected:
    // The shell's own handling of the two messages.
    virtual bool ShellDidFinishLaunching(ioskit::Application& application, const ioskit::Value& launchOptions);
    virtual void ShellDidReceiveRemoteNotification(ioskit::Application& application, const ioskit::Value& userInfo);
};
