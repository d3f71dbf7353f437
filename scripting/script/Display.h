// Display: one script object per screen of the device, the list of them the native side rebuilds, and the event
// that announces a new list.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>

namespace TavixEngine {

// A colour or depth buffer of a display. The display functions fill only the native buffer.
struct RenderBuffer {
    int32_t m_RenderTextureInstanceID = 0;
    void* m_BufferPtr = nullptr;   // the surface's native buffer
};

// Marks the delegate type Display.DisplaysUpdatedHandler among the delegates without arguments; a combined
// delegate calls its members in the order they were added. WrapNative gives the form over a native function.
struct DisplaysUpdatedHandlerKind {};
using DisplaysUpdatedHandler = ravlex::DelegateOf<void(), DisplaysUpdatedHandlerKind>;

struct Display : ravlex::Object {
    // The platform's screen object; null for the placeholder display the list holds before the first update.
    void* m_NativeDisplay = nullptr;

    // Static fields, so the collector sees them; set by the static constructor, which script code runs before it
    // reads them (every member below that reads them runs it first).
    static ravlex::ArrayOf<Display*>* displays;
    static Display* _mainDisplay;            // always element 0 of displays
    static DisplaysUpdatedHandler* onDisplaysUpdated;

    Display() = default;
    explicit Display(void* nativeDisplay) : m_NativeDisplay(nativeDisplay) {}

    static void StaticConstructor();

    int32_t GetRenderingWidth();
    int32_t GetRenderingHeight();
    int32_t GetSystemWidth();
    int32_t GetSystemHeight();
    RenderBuffer GetColorBuffer();
    RenderBuffer GetDepthBuffer();
    void ActivateDisplay();
    void RequestRenderingResolution(int32_t width, int32_t height);

    static Display* GetMainDisplay();
    // One new Display per native display; null raises NullReferenceException, an empty array
    // IndexOutOfRangeException once the new, empty list is stored.
    static void RecreateDisplayList(ravlex::ArrayOf<void*>* nativeDisplays);
    static void FireDisplaysUpdated();
    static void AddDisplaysUpdatedHandler(DisplaysUpdatedHandler* handler);
    static void RemoveDisplaysUpdatedHandler(DisplaysUpdatedHandler* handler);

    // The internal calls.
    static void GetSystemExtImpl(void* nativeDisplay, int32_t& outWidth, int32_t& outHeight);
    static void GetRenderingExtImpl(void* nativeDisplay, int32_t& outWidth, int32_t& outHeight);
    static void GetRenderingBuffersImpl(void* nativeDisplay, RenderBuffer& outColor, RenderBuffer& outDepth);
    static void SetRenderingResolutionImpl(void* nativeDisplay, int32_t width, int32_t height);
    static void ActivateDisplayImpl(void* nativeDisplay);
};

static_assert(sizeof(RenderBuffer) == 16);

} // namespace TavixEngine

namespace ravlex {
// Display.DisplaysUpdatedHandler is a delegate type of its own, not an Action.
template <>
struct ClassDecl<TavixEngine::DisplaysUpdatedHandler> {
    static Class* Get();
};
} // namespace ravlex

RAVLEX_DECLARE_CLASS(TavixEngine::RenderBuffer)
RAVLEX_DECLARE_CLASS(TavixEngine::Display)
