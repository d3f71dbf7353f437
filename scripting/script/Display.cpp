// Display: the members forward to the engine through the bindings table; the list and the handler live in statics.
#include "scripting/script/Display.h"

#include "scripting/script/DisplayBindings.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

namespace TavixEngine {

namespace {
// Gives script code the size, buffers and activation of each screen, and keeps the shared display
// list. Instance members pass their m_NativeDisplay to the static Impl functions, which call the
// engine wrappers expanded here; no result is cached. The list, the main display and the event are
// class-wide statics, so the members that use them run the class constructor first.
// RecreateDisplayList only swaps the list; announcing it takes a separate call to
// FireDisplaysUpdated.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_DISPLAY_CALLS)

void RunDisplayClassConstructor()
{
    // Relies on StaticConstructor running just once: a second run would put the placeholder list
    // back and clear the event.
    ravlex::RunClassConstructor(ravlex::ClassOf<Display>());
}

// What one of the size calls answers, into zeroed locals.
struct DisplaySize {
    int32_t width = 0;
    int32_t height = 0;
};
// Taking the Impl function as a parameter lets the four size getters share this. Each getter
// fetches both numbers and drops one, so width and height read by a caller come from two separate
// engine calls.
DisplaySize SizeOf(void (*sizeCall)(void*, int32_t&, int32_t&), void* nativeDisplay)
{
    DisplaySize size;
    sizeCall(nativeDisplay, size.width, size.height);
    return size;
}

struct DisplayBuffers {
    RenderBuffer color;
    RenderBuffer depth;
};
// Both buffers are fetched even when a getter returns one, since the engine call fills them as a
// pair. The result is a copy, so changing it doesn't touch the display.
DisplayBuffers BuffersOf(void* nativeDisplay)
{
    DisplayBuffers buffers;
    Display::GetRenderingBuffersImpl(nativeDisplay, buffers.color, buffers.depth);
    return buffers;
}
} // namespace

// All three stay null until StaticConstructor has run.
ravlex::ArrayOf<Display*>* Display::displays = nullptr;
Display* Display::_mainDisplay = nullptr;
DisplaysUpdatedHandler* Display::onDisplaysUpdated = nullptr;

void Display::StaticConstructor()
{
    displays = ravlex::NewArray<Display*>(1);
    // Made without a native display, so the list has a usable element before the engine supplies
    // real ones.
    displays->Elements()[0] = ravlex::New<Display>();
    // Takes the object from the list rather than making another, so the main display and element 0
    // are the same object.
    _mainDisplay = displays->Elements()[0];
    onDisplaysUpdated = nullptr;
}

int32_t Display::GetRenderingWidth()
{
    return SizeOf(&Display::GetRenderingExtImpl, m_NativeDisplay).width;
}

int32_t Display::GetRenderingHeight()
{
    return SizeOf(&Display::GetRenderingExtImpl, m_NativeDisplay).height;
}

int32_t Display::GetSystemWidth()
{
    return SizeOf(&Display::GetSystemExtImpl, m_NativeDisplay).width;
}

int32_t Display::GetSystemHeight()
{
    return SizeOf(&Display::GetSystemExtImpl, m_NativeDisplay).height;
}

RenderBuffer Display::GetColorBuffer()
{
    return BuffersOf(m_NativeDisplay).color;
}

RenderBuffer Display::GetDepthBuffer()
{
    return BuffersOf(m_NativeDisplay).depth;
}

void Display::ActivateDisplay()
{
    ActivateDisplayImpl(m_NativeDisplay);
}

void Display::RequestRenderingResolution(int32_t width, int32_t height)
{
    SetRenderingResolutionImpl(m_NativeDisplay, width, height);
}

Display* Display::GetMainDisplay()
{
    // Without this, a first call from native code could return null.
    RunDisplayClassConstructor();
    return _mainDisplay;
}

void Display::RecreateDisplayList(ravlex::ArrayOf<void*>* nativeDisplays)
{
    // Must come before the list is stored: if the class constructor first ran later, it would
    // overwrite the new list with the placeholder.
    RunDisplayClassConstructor();
    // Checked before any static changes, so a null argument leaves the old list and main display
    // in place.
    ravlex::NullCheck(nativeDisplays);
    const int32_t count = nativeDisplays->Length();
    displays = ravlex::NewArray<Display*>(count);
    // Three native displays give three new objects, and the first becomes the main display.
    // Display objects that scripts kept from the old list are not updated; they still hold their
    // earlier native pointer.
    for (int32_t index = 0; index < count; ++index)
        displays->Elements()[index] = ravlex::New<Display>(nativeDisplays->Elements()[index]);
    // Element 0 of an empty list raises, with the empty list already stored.
    _mainDisplay = (*displays)[0];
}

void Display::FireDisplaysUpdated()
{
    RunDisplayClassConstructor();
    // The event is null while no handler is added. The local keeps this call on the delegate it
    // tested, even if a handler changes the event while running.
    if (DisplaysUpdatedHandler* handler = onDisplaysUpdated)
        handler->Invoke();
}

void Display::AddDisplaysUpdatedHandler(DisplaysUpdatedHandler* handler)
{
    // Run first because StaticConstructor sets the event to null, which would lose a handler added
    // before it.
    RunDisplayClassConstructor();
    // The combined delegate comes back as the result, so it has to be stored again; the cast
    // restores the event's own type.
    onDisplaysUpdated = static_cast<DisplaysUpdatedHandler*>(ravlex::DelegateCombine(onDisplaysUpdated, handler));
}

void Display::RemoveDisplaysUpdatedHandler(DisplaysUpdatedHandler* handler)
{
    RunDisplayClassConstructor();
    onDisplaysUpdated = static_cast<DisplaysUpdatedHandler*>(ravlex::DelegateRemove(onDisplaysUpdated, handler));
}

void Display::GetSystemExtImpl(void* nativeDisplay, int32_t& outWidth, int32_t& outHeight)
{
    // The references become pointers here because the bindings table declares the out parameters
    // as pointers.
    Display_GetSystemExtImpl(nativeDisplay, &outWidth, &outHeight);
}

void Display::GetRenderingExtImpl(void* nativeDisplay, int32_t& outWidth, int32_t& outHeight)
{
    Display_GetRenderingExtImpl(nativeDisplay, &outWidth, &outHeight);
}

void Display::GetRenderingBuffersImpl(void* nativeDisplay, RenderBuffer& outColor, RenderBuffer& outDepth)
{
    Display_GetRenderingBuffersImpl(nativeDisplay, &outColor, &outDepth);
}

void Display::SetRenderingResolutionImpl(void* nativeDisplay, int32_t width, int32_t height)
{
    Display_SetRenderingResolutionImpl(nativeDisplay, width, height);
}

void Display::ActivateDisplayImpl(void* nativeDisplay)
{
    Display_ActivateDisplayImpl(nativeDisplay);
}

} // namespace TavixEngine

namespace ravlex {
Class* ClassDecl<TavixEngine::DisplaysUpdatedHandler>::Get()
{
    // Built by hand because DisplaysUpdatedHandler is an alias of a delegate template; its
    // Describe function fills in the class.
    return BuildClass<TavixEngine::DisplaysUpdatedHandler>("TavixEngine.dll", "TavixEngine", "DisplaysUpdatedHandler",
                                                           &TavixEngine::DisplaysUpdatedHandler::Describe);
}
} // namespace ravlex

namespace {
// The delegate type registers with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kDisplaysUpdatedHandlerRegistration(
    &ravlex::ClassDecl<TavixEngine::DisplaysUpdatedHandler>::Get);
constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr const char* kEngineNamespace = "TavixEngine";
} // namespace

RAVLEX_DEFINE_CLASS(TavixEngine::RenderBuffer, kEngineAssembly, kEngineNamespace, "RenderBuffer")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_FIELD(m_RenderTextureInstanceID, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_BufferPtr, ravlex::FieldAttributes::Private);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Display, kEngineAssembly, kEngineNamespace, "Display")
{
    using TavixEngine::Display;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_NATIVE_POINTER_FIELD(m_NativeDisplay);
    b.StaticField("displays", &Display::displays);
    b.StaticField("_mainDisplay", &Display::_mainDisplay, ravlex::FieldAttributes::Private);
    b.StaticField("onDisplaysUpdated", &Display::onDisplaysUpdated, ravlex::FieldAttributes::Private);
    b.StaticConstructor(&Display::StaticConstructor);
    // Registers the form that takes a native pointer; StaticConstructor uses the default
    // constructor directly from C++.
    b.Constructor<void*>();
    RAVLEX_METHODS(GetRenderingWidth, GetRenderingHeight, GetSystemWidth, GetSystemHeight, GetColorBuffer,
                   GetDepthBuffer, ActivateDisplay, RequestRenderingResolution, GetMainDisplay, RecreateDisplayList,
                   FireDisplaysUpdated, AddDisplaysUpdatedHandler, RemoveDisplaysUpdatedHandler, GetSystemExtImpl,
                   GetRenderingExtImpl, GetRenderingBuffersImpl, SetRenderingResolutionImpl, ActivateDisplayImpl);
}

// Display's field follows the 16-byte object header. RenderBuffer is a plain value without a
// header: its 4-byte ID and 4 bytes of padding put m_BufferPtr at 8.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Display, m_NativeDisplay, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::RenderBuffer, m_BufferPtr, 8)
