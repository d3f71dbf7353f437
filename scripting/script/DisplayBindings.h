// DisplayBindings: the internal calls of TavixEngine.Display, shared by the script-side wrappers and the engine's
// registrar. The first argument is the native display (null for the placeholder display).
#pragma once

#include "scripting/script/Display.h"

#include "kits/ravlex/InternalCall.h"

#include <cstdint>

// Lists the display calls as an X-macro of C++ name, script signature and native function type;
// Display.cpp expands it into the wrappers its Impl functions call. These script methods are
// static, so signature and native type match argument for argument, with the display written out
// as System.IntPtr. A script by-reference parameter becomes a pointer: System.Int32& is int32_t*.
// RenderBuffer also crosses by pointer, so both sides must agree on its 16-byte layout, and
// Display.h is included for that type. Changing a parameter means changing both the string and the
// type.
#define TAVIX_DISPLAY_CALLS(X)                                                                                   \
    X(Display_GetSystemExtImpl,                                                                                  \
      "TavixEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)",                        \
      void(void*, int32_t*, int32_t*))                                                                           \
    X(Display_GetRenderingExtImpl,                                                                               \
      "TavixEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",                     \
      void(void*, int32_t*, int32_t*))                                                                           \
    X(Display_GetRenderingBuffersImpl,                                                                           \
      "TavixEngine.Display::GetRenderingBuffersImpl(System.IntPtr,TavixEngine.RenderBuffer&,TavixEngine.RenderBuffer&)", \
      void(void*, TavixEngine::RenderBuffer*, TavixEngine::RenderBuffer*))                                       \
    X(Display_SetRenderingResolutionImpl,                                                                        \
      "TavixEngine.Display::SetRenderingResolutionImpl(System.IntPtr,System.Int32,System.Int32)",                \
      void(void*, int32_t, int32_t))                                                                             \
    X(Display_ActivateDisplayImpl, "TavixEngine.Display::ActivateDisplayImpl(System.IntPtr)", void(void*))
