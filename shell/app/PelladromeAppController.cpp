// PelladromeAppController: its two messages, and its load: before main runs, the delegate class name becomes this
// class's and the class joins the host's class table and the application's delegate classes.
#include "shell/app/PelladromeAppController.h"

#include "publisher_sdk/PelladromeAPI.h"

#include "kits/ios/ClassLookup.h"
#include "kits/ios/PlatformLog.h"

namespace
{
std::unique_ptr<ioskit::ApplicationDelegate> MakePelladromeAppController()
{
    return std::make_unique<PelladromeAppController>();
}

// The class object the host's class table hands out: the application makes the one instance, which becomes the
// current controller, so the table makes none.
const PelladromeAppControllerClass s_ClassObject{&MakePelladromeAppController};

struct PelladromeAppControllerLoad
{
    PelladromeAppControllerLoad()
    {
        AppControllerClassName() = PelladromeAppController::kClassName;
        ioskit::RegisterDelegateClass(PelladromeAppController::kClassName, &MakePelladromeAppController);
        ioskit::RegisterClass({PelladromeAppController::kClassName, "TavixAppController", {"UIApplicationDelegate"},
                               [] { return const_cast<void*>(static_cast<const void*>(&s_ClassObject)); }});
    }
};
const PelladromeAppControllerLoad s_Load;
}

bool PelladromeAppController::DidFinishLaunching(ioskit::Application& application, const ioskit::Value& launchOptions)
{
    ioskit::PlatformLog("PelladromeAppController didFinishLaunchingWithOptions");
    if (!ShellDidFinishLaunching(application, launchOptions))
        return false;
    pelk::PelladromeAPI::didFinishLaunchingWithOptions(&launchOptions);
    return true;
}

void PelladromeAppController::DidReceiveRemoteNotification(ioskit::Application& application,
                                                           const ioskit::Value& userInfo)
{
    ioskit::PlatformLog("PelladromeAppController didReceiveRemoteNotification");
    ShellDidReceiveRemoteNotification(application, userInfo);
    pelk::PelladromeAPI::didReceiveRemoteNotification(&userInfo);
}

bool PelladromeAppController::ShellDidFinishLaunching(ioskit::Application& application,
                                                      const ioskit::Value& launchOptions)
{
    return TavixAppController::DidFinishLaunching(application, launchOptions);
}

void PelladromeAppController::ShellDidReceiveRemoteNotification(ioskit::Application& application,
                                                               const ioskit::Value& userInfo)
{
    TavixAppController::DidReceiveRemoteNotification(application, userInfo);
}
