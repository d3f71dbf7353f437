// RenderPluginDelegate: how a native rendering plug-in follows the main display's surface, and the delegate
// that forwards every call to a list of delegates.
#pragma once

#include "shell/LifeCycleListener.h"

#include <cstdint>
#include <memory>
#include <vector>

struct RenderingSurfaceParams;
struct TavixDisplaySurfaceBase;

// The calls of the protocol, and the four extra ones the array delegate forwards.
enum class RenderDelegateCall
{
    MainDisplayInited, // required
    OnBeforeMainDisplaySurfaceRecreate,
    OnAfterMainDisplaySurfaceRecreate,
    OnOrientationChange,
    OnFrameResolved,
    OnDidBecomeActive,
    OnWillResignActive,
    OnDidReceiveMemoryWarning,
    OnWillTerminate,
};

// A delegate is also a lifecycle listener: once the main display is ready it observes the lifecycle calls it
// answers (none by default).
class RenderPluginDelegate : public LifeCycleListener, public std::enable_shared_from_this<RenderPluginDelegate>
{
public:

    // Whether the delegate answers the call; the shell makes an optional call only to a delegate that does.
    virtual bool RespondsTo(RenderDelegateCall call) const { return call == RenderDelegateCall::MainDisplayInited; }
    // Whether the delegate conforms to the protocol (what an array delegate accepts as an element).
    virtual bool ConformsToProtocol() const { return true; }

    // Keeps the surface and registers the delegate's lifecycle calls (once; only when it is shared-owned).
    virtual void mainDisplayInited(TavixDisplaySurfaceBase* surface);
    // The delegate may change the parameters before they are applied.
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* /*params*/) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onOrientationChange(int32_t /*interfaceOrientation*/) {}
    virtual void onFrameResolved() {}
    virtual void onDidBecomeActive() {}
    virtual void onWillResignActive() {}
    virtual void onDidReceiveMemoryWarning() {}
    virtual void onWillTerminate() {}

    TavixDisplaySurfaceBase* mainDisplaySurface = nullptr; // not owned

private:
    std::vector<ioskit::ObserverHandle> m_LifeCycleObservers;
};

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    bool RespondsTo(RenderDelegateCall) const override { return true; }

    void mainDisplayInited(TavixDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onOrientationChange(int32_t interfaceOrientation) override;
    void onFrameResolved() override;
    void onDidBecomeActive() override;
    void onWillResignActive() override;
    void onDidReceiveMemoryWarning() override;
    void onWillTerminate() override;

    std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray;

private:
    // For each element in order: asserts it conforms, then makes the call when the element answers it.
    template <typename Call>
    void callSelectorOnArray(RenderDelegateCall call, Call&& makeCall);
};

// The application's render delegate (null: none attached), and the shell's call points: each call goes only to
// a delegate that answers it.
RenderPluginDelegate* GetRenderDelegate();
void SetRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate);
void NotifyRenderDelegate(RenderDelegateCall call);
void NotifyRenderDelegateMainDisplayInited(TavixDisplaySurfaceBase* surface);
void NotifyRenderDelegateBeforeSurfaceRecreate(RenderingSurfaceParams* params);
void NotifyRenderDelegateOrientationChange(int32_t interfaceOrientation);
