// DisplayManager: the connections of every connected screen, the per-frame steps fanned out to those with a
// surface, and the plain functions through which the engine's displays reach them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "kits/ios/NotificationCenter.h"
#include "shell/DisplayConnection.h"

namespace eagl
{
class EAGLContext;
}

class DisplayManager
{
public:
    // Creates the singleton early; a second call asserts and keeps the first.
    static void Initialize();
    // The singleton, created on first use.
    static DisplayManager& Instance();
    // Drops the singleton and its connections (the host was reconfigured).
    static void Shutdown();

    DisplayManager();
    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    void registerScreen(ioskit::Screen* screen);
    size_t displayCount() const { return _displayConnection.size(); }
    DisplayConnection* display(const ioskit::Screen* screen) const;
    bool displayAvailable(const ioskit::Screen* screen) const { return display(screen) != nullptr; }
    // Each connection that has a surface, in registration order.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block) const;

    void prepareFrameRendering();
    void startFrameRendering();
    void teardownRendering();
    void present();

    void screenDidConnect(const ioskit::Notification& notification);
    void screenDidDisconnect(const ioskit::Notification& notification);
    void updateDisplayListInTavix();

private:
    std::vector<std::pair<const ioskit::Screen*, std::unique_ptr<DisplayConnection>>> _displayConnection;
    DisplayConnection* _mainDisplay = nullptr;
    ioskit::ObserverHandle m_ConnectObserver;
    ioskit::ObserverHandle m_DisconnectObserver;
};

// Called by the engine. A screen that has no connection (unknown or disconnected) is answered as absent and
// changes nothing.
int32_t GetDisplayCount();
bool IsDisplayAvailable(const ioskit::Screen* screen);
void ActivateDisplay(DisplayConnection& connection);
bool GetDisplaySystemSize(const ioskit::Screen* screen, uint32_t& outWidth, uint32_t& outHeight);
bool GetDisplayRenderingBuffers(const ioskit::Screen* screen, RenderSurfaceBase** outColor, RenderSurfaceBase** outDepth);
void SetDisplayRenderingResolution(const ioskit::Screen* screen, uint32_t width, uint32_t height);
std::shared_ptr<eagl::EAGLContext> GetMainDisplayGLContext();
void StartFrameRenderingOnAllDisplays();
