// RenderPluginDelegate: how a native rendering plug-in follows the main display's surface.
#include "shell/RenderPluginDelegate.h"

#include "core/Log.h"

namespace
{
// Owns the application's single render delegate and passes it the shell's calls about the main
// display. The Notify functions look the delegate up on each call and skip it when there is none
// or, for the optional calls, when RespondsTo denies the call. An array delegate answers yes to
// everything and repeats the check for each element, so this one slot can serve several plug-ins.
std::shared_ptr<RenderPluginDelegate> s_RenderDelegate;
}

void RenderPluginDelegate::mainDisplayInited(TavixDisplaySurfaceBase* surface)
{
    // The surface is refreshed on each call, but registration is skipped once observers exist, so
    // a second init moves the delegate to the new surface without doubling its lifecycle calls.
    mainDisplaySurface = surface;
    if (!m_LifeCycleObservers.empty())
        return;
    // The observers hold the delegate weakly (a delegate that is not shared-owned is not registered) and do
    // nothing once it is gone.
    if (std::shared_ptr<RenderPluginDelegate> self = weak_from_this().lock())
        m_LifeCycleObservers = AddLifeCycleListener(self);
}

template <typename Call>
void RenderPluginArrayDelegate::callSelectorOnArray(RenderDelegateCall call, Call&& makeCall)
{
    // Elements run in array order and null entries are allowed. A call must not add or remove
    // elements of delegateArray, because that would invalidate the loop's iterators.
    for (const std::shared_ptr<RenderPluginDelegate>& element : delegateArray)
    {
        if (element == nullptr)
            continue;
        // The assertion handler returns here, so a non-conforming element that answers still gets the call.
        if (!element->ConformsToProtocol())
            WriteLogEntry("only render delegates can be added to RenderPluginArrayDelegate", 0, __FILE__, __LINE__,
                          kLogModeAssert, 0, 0);
        if (element->RespondsTo(call))
            makeCall(*element);
    }
}

void RenderPluginArrayDelegate::mainDisplayInited(TavixDisplaySurfaceBase* surface)
{
    // The qualified call runs the base version, which stores the surface and registers the array
    // delegate itself. The elements then get their own call; those that keep the default
    // RespondsTo are included, since it admits this one.
    RenderPluginDelegate::mainDisplayInited(surface);
    callSelectorOnArray(RenderDelegateCall::MainDisplayInited, [surface](RenderPluginDelegate& d) { d.mainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // The elements get the same params pointer, so a later one sees, and can override, what an
    // earlier one changed.
    callSelectorOnArray(RenderDelegateCall::OnBeforeMainDisplaySurfaceRecreate,
                        [params](RenderPluginDelegate& d) { d.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    callSelectorOnArray(RenderDelegateCall::OnAfterMainDisplaySurfaceRecreate,
                        [](RenderPluginDelegate& d) { d.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onOrientationChange(int32_t interfaceOrientation)
{
    callSelectorOnArray(RenderDelegateCall::OnOrientationChange,
                        [interfaceOrientation](RenderPluginDelegate& d) { d.onOrientationChange(interfaceOrientation); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    callSelectorOnArray(RenderDelegateCall::OnFrameResolved, [](RenderPluginDelegate& d) { d.onFrameResolved(); });
}

void RenderPluginArrayDelegate::onDidBecomeActive()
{
    callSelectorOnArray(RenderDelegateCall::OnDidBecomeActive, [](RenderPluginDelegate& d) { d.onDidBecomeActive(); });
}

void RenderPluginArrayDelegate::onWillResignActive()
{
    callSelectorOnArray(RenderDelegateCall::OnWillResignActive, [](RenderPluginDelegate& d) { d.onWillResignActive(); });
}

void RenderPluginArrayDelegate::onDidReceiveMemoryWarning()
{
    callSelectorOnArray(RenderDelegateCall::OnDidReceiveMemoryWarning,
                        [](RenderPluginDelegate& d) { d.onDidReceiveMemoryWarning(); });
}

void RenderPluginArrayDelegate::onWillTerminate()
{
    callSelectorOnArray(RenderDelegateCall::OnWillTerminate, [](RenderPluginDelegate& d) { d.onWillTerminate(); });
}

// The pointer is borrowed: it stays valid only while s_RenderDelegate or another owner holds the
// delegate, so it should not be kept across SetRenderDelegate.
RenderPluginDelegate* GetRenderDelegate()
{
    return s_RenderDelegate.get();
}

void SetRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate)
{
    // Drops the share in the previous delegate, which destroys it when nothing else holds one.
    s_RenderDelegate = std::move(delegate);
}

void NotifyRenderDelegate(RenderDelegateCall call)
{
    RenderPluginDelegate* delegate = GetRenderDelegate();
    if (delegate == nullptr || !delegate->RespondsTo(call))
        return;
    // OnOrientationChange, for example, reaches the default and does nothing here, even on an
    // array delegate that answers it.
    switch (call)
    {
    case RenderDelegateCall::OnAfterMainDisplaySurfaceRecreate: delegate->onAfterMainDisplaySurfaceRecreate(); break;
    case RenderDelegateCall::OnFrameResolved: delegate->onFrameResolved(); break;
    case RenderDelegateCall::OnDidBecomeActive: delegate->onDidBecomeActive(); break;
    case RenderDelegateCall::OnWillResignActive: delegate->onWillResignActive(); break;
    case RenderDelegateCall::OnDidReceiveMemoryWarning: delegate->onDidReceiveMemoryWarning(); break;
    case RenderDelegateCall::OnWillTerminate: delegate->onWillTerminate(); break;
    default: break; // the calls with an argument have their own functions
    }
}

void NotifyRenderDelegateMainDisplayInited(TavixDisplaySurfaceBase* surface)
{
    // The required call: made on any delegate.
    if (RenderPluginDelegate* delegate = GetRenderDelegate())
        delegate->mainDisplayInited(surface);
}

void NotifyRenderDelegateBeforeSurfaceRecreate(RenderingSurfaceParams* params)
{
    RenderPluginDelegate* delegate = GetRenderDelegate();
    if (delegate != nullptr && delegate->RespondsTo(RenderDelegateCall::OnBeforeMainDisplaySurfaceRecreate))
        delegate->onBeforeMainDisplaySurfaceRecreate(params);
}

void NotifyRenderDelegateOrientationChange(int32_t interfaceOrientation)
{
    RenderPluginDelegate* delegate = GetRenderDelegate();
    if (delegate != nullptr && delegate->RespondsTo(RenderDelegateCall::OnOrientationChange))
        delegate->onOrientationChange(interfaceOrientation);
}
