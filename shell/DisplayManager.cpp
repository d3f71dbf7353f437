// DisplayManager: the connections of every connected screen and the per-frame steps over them.
#include "shell/DisplayManager.h"

#include "core/Log.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/ios/Screen.h"
#include "shell/EngineCalls.h"
#include "shell/GlesHelper.h"
#include "shell/MetalHelper.h"
#include "shell/RenderingAPISelection.h"

namespace
{
// Keeps one DisplayConnection per registered screen in a lazily built singleton and runs the frame
// steps over those that have a surface. Screen notifications add and remove connections, then tell
// the engine that its display list changed. The plain functions at the end look a connection up by
// screen pointer and answer absent when there is none; those that touch buffers or sizes activate
// the display first. Steps on one connection choose GLES or Metal by the surface's api tag, while
// shared steps use the selected API.
std::unique_ptr<DisplayManager> s_DisplayManager;

bool DisplayUsesMetal()
{
    return SelectedRenderingAPI() == apiMetal;
}
} // namespace

void DisplayManager::Initialize()
{
    if (s_DisplayManager != nullptr)
    {
        WriteLogEntry("[DisplayManager Initialize] called after creating handler", 0, __FILE__, __LINE__, kLogModeAssert, 0, 0);
        return;
    }
    s_DisplayManager = std::make_unique<DisplayManager>();
}

// s_DisplayManager stays null until the constructor has returned, so nothing the constructor runs
// may call Instance(): it would start building a second manager.
DisplayManager& DisplayManager::Instance()
{
    if (s_DisplayManager == nullptr)
        s_DisplayManager = std::make_unique<DisplayManager>();
    return *s_DisplayManager;
}

// Pointers obtained from display() or mainDisplay() dangle after this. The next Instance() builds
// a new manager that scans the screens again.
void DisplayManager::Shutdown()
{
    s_DisplayManager.reset();
}

DisplayManager::DisplayManager()
{
    ioskit::NotificationCenter& center = ioskit::NotificationCenter::Default();
    m_ConnectObserver = center.AddObserver(ioskit::kScreenDidConnectNotification, nullptr,
                                           [this](const ioskit::Notification& n) { screenDidConnect(n); });
    m_DisconnectObserver = center.AddObserver(ioskit::kScreenDidDisconnectNotification, nullptr,
                                              [this](const ioskit::Notification& n) { screenDidDisconnect(n); });
    // The observers are already in place here, and registerScreen ignores a screen it knows, so a
    // screen that is both listed and announced still gets one connection.
    for (ioskit::Screen* screen : ioskit::Screen::Screens())
        registerScreen(screen);
    if (_displayConnection.empty())
        registerScreen(&ioskit::Screen::Main());
    _mainDisplay = display(&ioskit::Screen::Main());
}

DisplayManager::~DisplayManager()
{
    // The callbacks capture this, so they are removed before any connection goes. The connections
    // are then popped by hand because a vector's own destructor does not promise an order.
    ioskit::NotificationCenter& center = ioskit::NotificationCenter::Default();
    center.RemoveObserver(m_ConnectObserver);
    center.RemoveObserver(m_DisconnectObserver);
    // External displays go before the main one, whose context the others share.
    while (!_displayConnection.empty())
        _displayConnection.pop_back();
}

// Null and already known screens are ignored, which keeps the keys unique. Connections sit behind
// unique_ptr, so _mainDisplay and pointers handed out by display() stay valid when the vector
// grows.
void DisplayManager::registerScreen(ioskit::Screen* screen)
{
    if (screen == nullptr || displayAvailable(screen))
        return;
    _displayConnection.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::display(const ioskit::Screen* screen) const
{
    for (const auto& [key, connection] : _displayConnection)
        if (key == screen)
            return connection.get();
    return nullptr;
}

// The block may use surface() without a null check. It must not register or remove screens, as
// that would invalidate the iterators of this loop.
void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block) const
{
    for (const auto& entry : _displayConnection)
        if (entry.second->surface() != nullptr)
            block(*entry.second);
}

// Runs once per frame for the main display alone, and does nothing after that display was
// disconnected, since _mainDisplay is null then.
void DisplayManager::prepareFrameRendering()
{
    if (_mainDisplay == nullptr || _mainDisplay->surface() == nullptr)
        return;
    if (DisplayUsesMetal())
        PrepareFrameRenderingMTL();
    else
        PrepareFrameRenderingGLES(_mainDisplay->surfaceGLES());
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) {
        // The tag is tested before the typed accessor is called because asking for the other kind
        // aborts.
        if (connection.surface()->api == apiMetal)
            StartFrameRenderingMTL(connection.surfaceMTL());
        else
            StartFrameRenderingGLES(connection.surfaceGLES());
    });
}

// The frame of each display is ended first; the API-wide teardown follows once, even when no
// connection has a surface.
void DisplayManager::teardownRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) {
        if (connection.surface()->api == apiMetal)
            EndFrameRenderingMTL(connection.surfaceMTL());
        else
            EndFrameRenderingGLES(connection.surfaceGLES());
    });
    if (DisplayUsesMetal())
        TeardownRenderingMTL();
    else
        TeardownRenderingGLES();
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection& connection) { connection.present(); });
}

void DisplayManager::screenDidConnect(const ioskit::Notification& notification)
{
    registerScreen(static_cast<ioskit::Screen*>(const_cast<void*>(notification.object)));
    updateDisplayListInTavix();
}

void DisplayManager::screenDidDisconnect(const ioskit::Notification& notification)
{
    const auto* screen = static_cast<const ioskit::Screen*>(notification.object);
    for (auto it = _displayConnection.begin(); it != _displayConnection.end(); ++it)
    {
        if (it->first != screen)
            continue;
        // The engine lets go of the render buffers while the surface that holds their pointers
        // still exists; erasing the connection destroys that surface.
        const TavixDisplaySurfaceBase* surface = it->second->surface();
        const EngineCalls& calls = GetEngineCalls();
        if (surface != nullptr && calls.releaseDisplayBuffers != nullptr)
            calls.releaseDisplayBuffers(surface->renderColorBuffer, surface->renderDepthBuffer);
        // Cleared before the erase so that mainDisplay() never returns a destroyed connection; the
        // frame functions test it for null.
        if (_mainDisplay == it->second.get())
            _mainDisplay = nullptr;
        // The erase invalidates the iterator, so the loop has to stop here. Keys are unique, so no
        // second match is lost.
        _displayConnection.erase(it);
        break;
    }
    // Sent after the erase so that an engine asking back sees the new state: with two screens and
    // one unplugged, GetDisplayCount() already answers 1.
    updateDisplayListInTavix();
}

void DisplayManager::updateDisplayListInTavix()
{
    const EngineCalls& calls = GetEngineCalls();
    if (calls.updateDisplayList != nullptr)
        calls.updateDisplayList();
}

// Counts connections without a surface too, so it can exceed the number of displays a frame step
// visits.
int32_t GetDisplayCount()
{
    return static_cast<int32_t>(DisplayManager::Instance().displayCount());
}

bool IsDisplayAvailable(const ioskit::Screen* screen)
{
    return DisplayManager::Instance().displayAvailable(screen);
}

// Gives the connection a view and, if needed, its buffers, then starts frame rendering on the main
// display again, whichever display was activated. Repeated calls skip the rebuild while the system
// buffer exists.
void ActivateDisplay(DisplayConnection& connection)
{
    if (connection.view() == nullptr)
        connection.createView(true);
    // The system buffer is missing before the first rebuild: no layer framebuffer, or on Metal no layer.
    const TavixDisplaySurfaceBase* surface = connection.surface();
    // The null test comes first, and surfaceMTL() is reached only for a Metal surface. Metal is
    // judged by its layer because hasSystemBuffer() there tells only whether a drawable is held.
    const bool systemBufferMissing =
        surface == nullptr || (surface->api == apiMetal ? connection.surfaceMTL()->layer == nullptr : !connection.hasSystemBuffer());
    if (systemBufferMissing)
    {
        const EngineCalls& calls = GetEngineCalls();
        RenderingSurfaceParams params;
        params.sampleCount = 0;
        params.targetWidth = -1;
        params.targetHeight = -1;
        // A getter that is not installed counts as false, here and for the depth format.
        params.colorIs32Bit = calls.getUse32BitDisplayBuffer != nullptr && calls.getUse32BitDisplayBuffer();
        params.depthIs24Bit = calls.getUse24BitDepthBuffer != nullptr && calls.getUse24BitDepthBuffer();
        params.textureCacheBacked = false;
        connection.recreateSurface(params);
    }
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main == nullptr || main->surface() == nullptr)
        return;
    if (main->surface()->api == apiMetal)
    {
        StartFrameRenderingMTL(main->surfaceMTL());
    }
    else
    {
        // GL calls act on the thread's current context, and activating another display may have
        // left a different one current, so the main context is set before its frame starts.
        SetCurrentEAGLContext(main->surfaceGLES()->context);
        StartFrameRenderingGLES(main->surfaceGLES());
    }
}

// The sizes are read after activation because a display not yet activated may have no surface. On
// false the outputs are left untouched.
bool GetDisplaySystemSize(const ioskit::Screen* screen, uint32_t& outWidth, uint32_t& outHeight)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr)
        return false;
    ActivateDisplay(*connection);
    outWidth = connection->surface()->systemWidth;
    outHeight = connection->surface()->systemHeight;
    return true;
}

// Either output pointer may be null when the caller wants one buffer only. The results are the
// surface's own pointers, not new objects.
bool GetDisplayRenderingBuffers(const ioskit::Screen* screen, RenderSurfaceBase** outColor, RenderSurfaceBase** outDepth)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr)
        return false;
    ActivateDisplay(*connection);
    if (outColor != nullptr)
        *outColor = connection->surface()->renderColorBuffer;
    if (outDepth != nullptr)
        *outDepth = connection->surface()->renderDepthBuffer;
    return true;
}

void SetDisplayRenderingResolution(const ioskit::Screen* screen, uint32_t width, uint32_t height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr)
        return;
    ActivateDisplay(*connection);
    // A successful lookup proves screen is not null, since null is never registered. The main
    // screen's size goes through the engine's resolution request; another screen keeps the request
    // itself, so 1280 by 720 is stored as {1280.0, 720.0} until its next present.
    if (screen->IsMain())
    {
        const EngineCalls& calls = GetEngineCalls();
        if (calls.requestResolution != nullptr)
            calls.requestResolution(width, height);
        return;
    }
    connection->requestRenderingResolution(ioskit::Size{static_cast<double>(width), static_cast<double>(height)});
}

// Null on Metal, without a main display or before its surface exists, so callers must test the
// result.
std::shared_ptr<eagl::EAGLContext> GetMainDisplayGLContext()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main == nullptr || main->surface() == nullptr || main->surface()->api == apiMetal)
        return nullptr;
    return main->surfaceGLES()->context;
}

void StartFrameRenderingOnAllDisplays()
{
    DisplayManager::Instance().startFrameRendering();
}
