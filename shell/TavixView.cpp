// TavixView: the main view: owns the size and orientation of the rendering surface.
#include "shell/TavixView.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/Screen.h"
#include "kits/metal/MetalLayer.h"
#include "shell/DisplayManager.h"
#include "shell/EngineCalls.h"
#include "shell/GlesHelper.h"
#include "shell/RenderPluginDelegate.h"
#include "shell/RenderingAPISelection.h"

namespace
{
// The surface the player settings and the screen manager ask for now.
RenderingSurfaceParams TavixViewWantedSurface()
{
    const EngineCalls& calls = GetEngineCalls();
    RenderingSurfaceParams params;
    int32_t width = 0;
    int32_t height = 0;
    // The engine's calls are optional: without them the size stays 0 x 0, the sample count 0 and
    // both depth flags false.
    if (calls.getTargetResolution != nullptr)
        calls.getTargetResolution(width, height);
    params.targetWidth = width;
    params.targetHeight = height;
    params.sampleCount = calls.getAntiAliasingSamples != nullptr ? calls.getAntiAliasingSamples(0) : 0;
    params.colorIs32Bit = calls.getUse32BitDisplayBuffer != nullptr && calls.getUse32BitDisplayBuffer();
    params.depthIs24Bit = calls.getUse24BitDepthBuffer != nullptr && calls.getUse24BitDepthBuffer();
    params.textureCacheBacked = false;
    return params;
}

bool TavixViewPlayerPaused()
{
    const EngineCalls& calls = GetEngineCalls();
    return calls.isPlayerPaused != nullptr && calls.isPlayerPaused();
}

bool TavixViewEngineReady()
{
    const AppControllerFacts& facts = GetAppControllerFacts();
    return facts.isEngineReady != nullptr && facts.isEngineReady();
}

void TavixViewRunFrame()
{
    const AppControllerFacts& facts = GetAppControllerFacts();
    if (facts.runFrame != nullptr)
        facts.runFrame(false);
}
} // namespace

const char* const kTavixViewWillRotate = "kTavixViewWillRotate";
const char* const kTavixViewDidRotate = "kTavixViewDidRotate";

int32_t InterfaceToScreenOrientation(int32_t interfaceOrientation, int32_t* outMask)
{
    // Clamping first also keeps the shift below in range: 3 gives the mask 1 << 2 = 4, while 0 or
    // 7 becomes orientation 1 with mask 1.
    const int32_t orientation = interfaceOrientation >= 1 && interfaceOrientation <= 4 ? interfaceOrientation : 1;
    if (outMask != nullptr)
        *outMask = 1 << (orientation - 1);
    return orientation;
}

int32_t ScreenToInterfaceOrientation(int32_t screenOrientation)
{
    return screenOrientation >= 1 && screenOrientation <= 4 ? screenOrientation : 1;
}

TavixView::TavixView(const ioskit::Rect& frame, double scale) : TavixRenderingView(frame)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    // The scale must be set before onUpdateSurfaceSize below, which converts points to pixels with
    // ContentScaleFactor().
    SetContentScaleFactor(scale);
    SetIsAccessibilityElement(true);
    SetAccessibilityTraits(ioskit::kAccessibilityTraitAllowsDirectInteraction);
    // The base constructor has already made the layer, so this first report can size a Metal
    // drawable too. It carries orientation 1, the initial value of _curOrientation.
    onUpdateSurfaceSize(frame.size);
    // A Metal layer's textures are by default usable only as render targets; turning that off lets
    // them be read or copied from as well.
    if (MetalLayer() != nullptr)
        MetalLayer()->setFramebufferOnly(false);
}

std::shared_ptr<TavixView> TavixView::initFromMainScreen()
{
    const ioskit::Screen& screen = ioskit::Screen::Main();
    return std::make_shared<TavixView>(screen.Bounds(), DisplayScreenScale(screen));
}

void TavixView::onUpdateSurfaceSize(ioskit::Size size)
{
    // Kept in points, since LayoutSubviews compares it with the view's bounds; only the engine and
    // the Metal layer get pixels.
    _surfaceSize = size;
    const uint32_t width = static_cast<uint32_t>(ioskit::PixelsForPoints(size.width, ContentScaleFactor()));
    const uint32_t height = static_cast<uint32_t>(ioskit::PixelsForPoints(size.height, ContentScaleFactor()));
    const int32_t orientation = InterfaceToScreenOrientation(_curOrientation);
    const EngineCalls& calls = GetEngineCalls();
    if (calls.onUpdateSurfaceSize != nullptr)
        calls.onUpdateSurfaceSize(static_cast<int32_t>(width), static_cast<int32_t>(height), orientation);
    if (MetalLayer() != nullptr)
        MetalLayer()->setDrawableSize(mtlkit::CGSize{static_cast<double>(width), static_cast<double>(height)});
}

void TavixView::LayoutSubviews()
{
    const ioskit::Size bounds = Bounds().size;
    // The comparison has to come before onUpdateSurfaceSize, which overwrites _surfaceSize; after
    // it the two sizes would match and no rebuild would be marked. The rebuild itself waits for
    // didRotate or recreateGLESSurfaceIfNeeded.
    if (bounds.width != _surfaceSize.width || bounds.height != _surfaceSize.height)
        _recreateView = true;
    onUpdateSurfaceSize(bounds);
    TavixRenderingView::LayoutSubviews();
}

void TavixView::willRotateTo(int32_t interfaceOrientation)
{
    // Stored before the layout that follows the rotation, so that onUpdateSurfaceSize reports the
    // new orientation along with the new size.
    _curOrientation = interfaceOrientation;
    NotifyRenderDelegateOrientationChange(interfaceOrientation);
    ioskit::NotificationCenter::Default().Post(kTavixViewWillRotate, this);
}

void TavixView::didRotate()
{
    // The flag is raised by LayoutSubviews, so the layout for the new bounds must have run before
    // this call. Without a size change only the notification goes out.
    if (_recreateView)
    {
        recreateGLESSurface();
        // The frame run inside recreateGLESSurface has its presentation suppressed; this one runs
        // after the suppression is lifted, before observers hear that the rotation is over.
        if (TavixViewEngineReady() && !TavixViewPlayerPaused())
            TavixViewRunFrame();
    }
    ioskit::NotificationCenter::Default().Post(kTavixViewDidRotate, this);
}

void TavixView::recreateGLESSurfaceIfNeeded()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const TavixDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    // Without a surface there is nothing to compare, so the first one is built straight away.
    if (surface == nullptr)
    {
        recreateGLESSurface();
        return;
    }
    const RenderingSurfaceParams wanted = TavixViewWantedSurface();
    const EngineCalls& calls = GetEngineCalls();
    int32_t systemWidth = 0;
    int32_t systemHeight = 0;
    if (calls.getSystemResolution != nullptr)
        calls.getSystemResolution(systemWidth, systemHeight);

    // A difference in any of these asks for a rebuild. The sample count takes part only where
    // multisampling is supported; elsewhere a surface that cannot have the wanted count would
    // differ on every check and be rebuilt each time.
    const bool same = (surface->use32bitColor != 0) == wanted.colorIs32Bit &&
                      (surface->use24bitDepth != 0) == wanted.depthIs24Bit &&
                      static_cast<int64_t>(surface->targetWidth) == wanted.targetWidth &&
                      static_cast<int64_t>(surface->targetHeight) == wanted.targetHeight &&
                      static_cast<int64_t>(surface->systemWidth) == systemWidth &&
                      static_cast<int64_t>(surface->systemHeight) == systemHeight &&
                      (!GetRenderingCapabilities().multisampleSupported || surface->msaaSamples == wanted.sampleCount);
    // A changed view size is not part of the comparison above, so the flag forces the rebuild even
    // when all the settings match.
    if (same && !_recreateView)
        return;
    recreateGLESSurface();
}

void TavixView::recreateGLESSurface()
{
    // Until rendering is initialised the request is dropped, not queued. A later
    // recreateGLESSurfaceIfNeeded still builds the surface if the main display has none.
    if (!GetRenderingCapabilities().renderingInitialized)
    {
        _recreateView = false;
        return;
    }
    RenderingSurfaceParams params = TavixViewWantedSurface();
    // The delegate gets the address of the parameters, so it must be called before recreateSurface
    // for its changes to take effect.
    NotifyRenderDelegateBeforeSurfaceRecreate(&params);

    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main != nullptr)
    {
        main->recreateSurface(params);
        const EngineCalls& calls = GetEngineCalls();
        // The rebuild may have replaced the buffers, so the engine is given the current ones
        // before a frame is run.
        if (calls.setBackBufferSurfaces != nullptr)
            calls.setBackBufferSurfaces(main->surface()->renderColorBuffer, main->surface()->renderDepthBuffer);
    }
    NotifyRenderDelegate(RenderDelegateCall::OnAfterMainDisplaySurfaceRecreate);

    if (TavixViewEngineReady())
    {
        const AppControllerFacts& facts = GetAppControllerFacts();
        // Suppression brackets the frame: it runs against the rebuilt surface without being
        // presented. The flag must be reset afterwards even when a paused player skips the frame,
        // or later frames would stay suppressed too.
        if (facts.setSuppressPresent != nullptr)
            facts.setSuppressPresent(true);
        if (!TavixViewPlayerPaused())
            TavixViewRunFrame();
        if (facts.setSuppressPresent != nullptr)
            facts.setSuppressPresent(false);
    }
    _recreateView = false;
}

void TavixView::TouchesBegan(const ioskit::TouchSet& touches, const ioskit::Event& event)
{
    // As in the other three touch handlers, the set and event pass through unchanged, and the
    // touch is dropped while the engine has not supplied the call.
    if (GetEngineCalls().touchesBegan != nullptr)
        GetEngineCalls().touchesBegan(touches, event);
}

void TavixView::TouchesMoved(const ioskit::TouchSet& touches, const ioskit::Event& event)
{
    if (GetEngineCalls().touchesMoved != nullptr)
        GetEngineCalls().touchesMoved(touches, event);
}

void TavixView::TouchesEnded(const ioskit::TouchSet& touches, const ioskit::Event& event)
{
    if (GetEngineCalls().touchesEnded != nullptr)
        GetEngineCalls().touchesEnded(touches, event);
}

void TavixView::TouchesCancelled(const ioskit::TouchSet& touches, const ioskit::Event& event)
{
    if (GetEngineCalls().touchesCancelled != nullptr)
        GetEngineCalls().touchesCancelled(touches, event);
}
