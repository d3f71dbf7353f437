// DisplayConnection: one connected screen with its window, view and display surface.
#include "shell/DisplayConnection.h"

#include "core/Log.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/ios/Screen.h"
#include "kits/ios/Window.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/Device.h"
#include "kits/metal/MetalLayer.h"
#include "shell/EngineCalls.h"
#include "shell/GlesHelper.h"
#include "shell/MetalHelper.h"
#include "shell/RenderingAPISelection.h"
#include "shell/TavixRenderingView.h"
#include "shell/TavixView.h"

#include <cstdlib>

namespace
{
// Gives one screen its window and view and keeps the display surface that the engine renders into.
// createView() comes first, then recreateSurface(), which makes the surface if there is none and
// rebuilds the buffers that the new parameters affect, then present() for each frame. A resolution
// asked for in between waits in two fields until the end of the next present(). The surface is of
// one of two types, Metal or OpenGL ES, and its api field decides the casts, so field and type
// must agree.
void DisplayConnectionAbort(const char* condition)
{
    WriteLogEntry(condition, 0, __FILE__, __LINE__, kLogModeAssert, 0, 0);
    std::abort();
}

// The API's surface building blocks, so the rebuild reads the same for both kinds.
void DisplayCreateSystemSurface(TavixDisplaySurfaceBase* surface)
{
    if (surface->api == apiMetal)
        CreateSystemRenderingSurfaceMTL(static_cast<TavixDisplaySurfaceMTL*>(surface));
    else
        CreateSystemRenderingSurfaceGLES(static_cast<TavixDisplaySurfaceGLES*>(surface));
}

void DisplayCreateTargetSurface(TavixDisplaySurfaceBase* surface)
{
    if (surface->api == apiMetal)
        CreateTargetRenderingSurfaceMTL(static_cast<TavixDisplaySurfaceMTL*>(surface));
    else
        CreateTargetRenderingSurfaceGLES(static_cast<TavixDisplaySurfaceGLES*>(surface));
}

void DisplayCreateDepthbuffer(TavixDisplaySurfaceBase* surface)
{
    if (surface->api == apiMetal)
        CreateSharedDepthbufferMTL(static_cast<TavixDisplaySurfaceMTL*>(surface));
    else
        CreateSharedDepthbufferGLES(static_cast<TavixDisplaySurfaceGLES*>(surface));
}

void DisplayCreateRenderingSurface(TavixDisplaySurfaceBase* surface)
{
    if (surface->api == apiMetal)
        CreateRenderingSurfaceMTL(static_cast<TavixDisplaySurfaceMTL*>(surface));
    else
        CreateRenderingSurfaceGLES(static_cast<TavixDisplaySurfaceGLES*>(surface));
}
} // namespace

double DisplayScreenScale(const ioskit::Screen& screen)
{
    // Both the view's content scale and the pixel size come from here, so they agree; the native
    // scale is asked for only where the platform has it.
    return ioskit::Screen::AnswersNativeScale() ? screen.NativeScale() : screen.Scale();
}

DisplayConnection::DisplayConnection(ioskit::Screen* screen) : _screen(screen)
{
    // The mode is chosen before its size is read. That size serves until a view exists and
    // updateScreenSize() takes over.
    _screen->SetCurrentMode(_screen->PreferredMode());
    _screen->SetOverscanCompensation(ioskit::OverscanCompensation::None);
    _screenSize = _screen->CurrentMode().size;
}

DisplayConnection::~DisplayConnection()
{
    if (_surface != nullptr)
    {
        if (_surface->api == apiMetal)
        {
            auto* surface = static_cast<TavixDisplaySurfaceMTL*>(_surface.get());
            // The buffers go before the layer, device or context they were made with.
            DestroySystemRenderingSurfaceMTL(surface);
            DestroyTargetRenderingSurfaceMTL(surface);
            DestroySharedDepthbufferMTL(surface);
            DestroyRenderingSurfaceMTL(surface);
            surface->layer.reset();
            surface->device.reset();
        }
        else
        {
            auto* surface = static_cast<TavixDisplaySurfaceGLES*>(_surface.get());
            DestroySystemRenderingSurfaceGLES(surface);
            DestroyTargetRenderingSurfaceGLES(surface);
            DestroySharedDepthbufferGLES(surface);
            DestroyRenderingSurfaceGLES(surface);
            surface->layer = nullptr;
            // A context that is still current is unset first, so that it does not stay current
            // after the surface lets it go.
            if (eagl::EAGLContext::CurrentContext() == surface->context.get())
                eagl::EAGLContext::SetCurrentContext(nullptr);
            surface->context.reset();
        }
        _surface.reset();
    }
    if (_view != nullptr)
        _view->RemoveFromSuperview();
    _view.reset();
    _window.reset();
}

TavixDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    // A wrong cast would read one surface type as the other, so a mismatch logs and aborts. The
    // surface must exist; present() checks that before calling.
    if (_surface->api == apiMetal)
        DisplayConnectionAbort("_surface->api != apiMetal");
    return static_cast<TavixDisplaySurfaceGLES*>(_surface.get());
}

TavixDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (_surface->api != apiMetal)
        DisplayConnectionAbort("_surface->api == apiMetal");
    return static_cast<TavixDisplaySurfaceMTL*>(_surface.get());
}

void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    if (_view != nullptr)
        return;
    const ioskit::Rect bounds = _screen->Bounds();
    _window = std::make_shared<ioskit::Window>(bounds);
    _window->SetScreen(_screen);

    if (_screen->IsMain())
    {
        const AppControllerFacts& facts = GetAppControllerFacts();
        // The main screen's view may come from an application hook, and it must be a TavixView.
        _view = facts.initTavixView != nullptr ? facts.initTavixView() : TavixView::initFromMainScreen();
        if (dynamic_cast<TavixView*>(_view.get()) == nullptr)
            WriteLogEntry("You MUST use TavixView subclass as tavix view", 0, __FILE__, __LINE__, kLogModeAssert, 0, 0);
    }
    else if (useForRendering)
    {
        _view = std::make_shared<TavixRenderingView>(bounds);
    }
    else
    {
        // With this plain view, initRendering() finds no rendering view and leaves the surface
        // without a layer.
        _view = std::make_shared<ioskit::View>(bounds);
    }

    _view->SetContentScaleFactor(DisplayScreenScale(*_screen));
    updateScreenSize();
    if (showRightAway)
    {
        _window->AddSubview(_view);
        _window->MakeKeyAndVisible();
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (_window == nullptr)
        return;
    _window->SetHidden(!show);
    // A hidden window also gives up its screen, and gets it back when shown.
    _window->SetScreen(show ? _screen : nullptr);
}

void DisplayConnection::updateScreenSize()
{
    if (_view == nullptr)
        return;
    const double scale = DisplayScreenScale(*_screen);
    const ioskit::Size bounds = _view->Bounds().size;
    // Bounds are in points: 375 by 667 at scale 2 makes 750 by 1334 pixels.
    _screenSize = ioskit::Size{static_cast<double>(ioskit::PixelsForPoints(bounds.width, scale)),
                               static_cast<double>(ioskit::PixelsForPoints(bounds.height, scale))};
}

void DisplayConnection::initRendering()
{
    if (_surface != nullptr)
        return;
    auto* renderingView = dynamic_cast<TavixRenderingView*>(_view.get());
    const int32_t api = SelectedRenderingAPI();
    if (api == apiMetal)
    {
        auto surface = std::make_unique<TavixDisplaySurfaceMTL>();
        if (renderingView != nullptr)
            surface->layer = renderingView->SharedMetalLayer();
        surface->device = GetMetalDevice();
        if (surface->device != nullptr)
            surface->commandQueue = surface->device->newCommandQueue();
        _surface = std::move(surface);
    }
    else
    {
        auto surface = std::make_unique<TavixDisplaySurfaceGLES>();
        if (renderingView != nullptr)
            surface->layer = renderingView->EAGLLayer();
        surface->context = CreateSharedContext(GetMainGLESContext());
        _surface = std::move(surface);
    }
    // The surface type above was chosen from this same value, which the later casts rely on.
    _surface->api = api;
}

bool DisplayConnection::hasSystemBuffer() const
{
    if (_surface == nullptr)
        return false;
    if (_surface->api == apiMetal)
        return static_cast<const TavixDisplaySurfaceMTL*>(_surface.get())->drawableTexture != nullptr;
    return static_cast<const TavixDisplaySurfaceGLES*>(_surface.get())->layerFramebuffer != 0;
}

void DisplayConnection::recreateSurface(RenderingSurfaceParams params)
{
    initRendering();
    updateScreenSize();
    TavixDisplaySurfaceBase* surface = _surface.get();
    const bool multisampleSupported = GetRenderingCapabilities().multisampleSupported;

    const uint32_t screenWidth = static_cast<uint32_t>(_screenSize.width);
    const uint32_t screenHeight = static_cast<uint32_t>(_screenSize.height);
    // The comparisons here and below need the surface's old values, so they come before the fields
    // are overwritten.
    const bool systemSizeChanged = surface->systemWidth != screenWidth || surface->systemHeight != screenHeight;
    // Without multisampling the count is stored as 0, so a requested count must not look like a
    // change on each call.
    const bool samplesChanged = multisampleSupported && surface->msaaSamples != params.sampleCount;

    bool recreateTarget = false;
    bool recreateDepth = false;
    // A target size of 0 or less means follow the screen. A size change rebuilds target and depth
    // together: asking for 375 by 667 over a 750 by 1334 target does so, as does asking for 0 by 0
    // after it. A changed screen size always ends here, since the last two tests cover a positive
    // and a non-positive height.
    if ((params.targetWidth > 0 && static_cast<uint32_t>(params.targetWidth) != surface->targetWidth) ||
        (params.targetHeight > 0 && static_cast<uint32_t>(params.targetHeight) != surface->targetHeight) ||
        (params.targetWidth <= 0 && surface->targetWidth != surface->systemWidth) ||
        (params.targetHeight > 0 && systemSizeChanged) ||
        (params.targetHeight <= 0 && (surface->targetHeight != surface->systemHeight || systemSizeChanged)))
    {
        recreateTarget = recreateDepth = true;
    }
    else
    {
        // With sizes unchanged, texture cache backing concerns the target alone and the depth
        // format the depth buffer alone, while a new sample count touches both.
        recreateTarget = samplesChanged || (surface->useCVTextureCache != 0) != params.textureCacheBacked;
        recreateDepth = samplesChanged || (surface->use24bitDepth != 0) != params.depthIs24Bit;
    }

    // The builders below get nothing but the surface, so it must hold the new values before they
    // run.
    surface->use32bitColor = params.colorIs32Bit;
    surface->use24bitDepth = params.depthIs24Bit;
    surface->useCVTextureCache = params.textureCacheBacked;
    surface->systemWidth = screenWidth;
    surface->systemHeight = screenHeight;
    surface->targetWidth = params.targetWidth > 0 ? static_cast<uint32_t>(params.targetWidth) : surface->systemWidth;
    surface->targetHeight = params.targetHeight > 0 ? static_cast<uint32_t>(params.targetHeight) : surface->systemHeight;
    surface->msaaSamples = multisampleSupported ? params.sampleCount : 0;

    // A missing buffer forces the build even when the size is the same.
    const bool recreateSystem = systemSizeChanged || !hasSystemBuffer();
    if (recreateSystem)
    {
        // The OpenGL ES layer's storage takes the view's current size and scale; a Metal layer's drawables follow
        // its bounds unless the main view sizes them itself.
        if (auto* renderingView = dynamic_cast<TavixRenderingView*>(_view.get()))
        {
            renderingView->EAGLLayer();
            if (renderingView->MetalLayer() != nullptr && dynamic_cast<TavixView*>(renderingView) == nullptr)
                renderingView->MetalLayer()->setDrawableSize(mtlkit::CGSize{_screenSize.width, _screenSize.height});
        }
        DisplayCreateSystemSurface(surface);
    }
    if (recreateTarget)
        DisplayCreateTargetSurface(surface);
    if (recreateDepth)
        DisplayCreateDepthbuffer(surface);
    // Last, when the system, target and depth buffers are already the new ones.
    if (recreateTarget || recreateSystem)
        DisplayCreateRenderingSurface(surface);
}

void DisplayConnection::present()
{
    if (_surface == nullptr)
        return;
    if (_surface->api == apiMetal)
    {
        PreparePresentMTL(surfaceMTL());
        PresentMTL(surfaceMTL());
    }
    else
    {
        PreparePresentGLES(surfaceGLES());
        PresentGLES(surfaceGLES());
    }

    // The rebuild waits until the frame has been presented, since it can replace the buffers that
    // frame was drawn into.
    if (_needRecreateSurface)
    {
        // Just the size is new; the rest repeats the surface's present state, because
        // recreateSurface() takes a full set of parameters and stores them.
        RenderingSurfaceParams params;
        params.sampleCount = _surface->msaaSamples;
        params.targetWidth = static_cast<int32_t>(_requestedRenderingSize.width);
        params.targetHeight = static_cast<int32_t>(_requestedRenderingSize.height);
        params.colorIs32Bit = _surface->use32bitColor != 0;
        params.depthIs24Bit = _surface->use24bitDepth != 0;
        params.textureCacheBacked = _surface->cvTextureCache != nullptr;
        recreateSurface(params);
        _needRecreateSurface = false;
        // The real size replaces the request: 0 by 0 on a 750 by 1334 screen is stored as 750 by
        // 1334.
        _requestedRenderingSize = ioskit::Size{static_cast<double>(_surface->targetWidth),
                                               static_cast<double>(_surface->targetHeight)};
    }
}

void DisplayConnection::requestRenderingResolution(ioskit::Size size)
{
    // Takes effect at the end of the next present(); a later request before then replaces this
    // one.
    _requestedRenderingSize = size;
    _needRecreateSurface = true;
}
