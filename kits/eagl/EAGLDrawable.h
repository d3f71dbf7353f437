// EAGLDrawable: what a layer offers a context as renderbuffer storage, and where its frames end up.
#pragma once

#include "kits/eagl/HostFrameImage.h"

#include <cstdint>

namespace ioskit
{
class HostWindow;
}

namespace eagl
{

class EAGLContext;

enum class EAGLColorFormat
{
    RGBA8,  // kEAGLColorFormatRGBA8
    RGB565, // kEAGLColorFormatRGB565
};

struct EAGLDrawableProperties
{
    bool retainedBacking = false; // contents after a present are undefined either way here
    EAGLColorFormat colorFormat = EAGLColorFormat::RGBA8;
};

// The size is the layer's, in points; storage gets points x contentsScale pixels, rounded.
class EAGLDrawable
{
public:
    EAGLDrawable() = default;
    ~EAGLDrawable(); // detaches from the renderbuffer it backs
    EAGLDrawable(const EAGLDrawable&) = delete;
    EAGLDrawable& operator=(const EAGLDrawable&) = delete;

    float widthPoints = 0.0f;
    float heightPoints = 0.0f;
    float contentsScale = 1.0f;
    EAGLDrawableProperties drawableProperties;
    ioskit::HostWindow* window = nullptr; // borrowed; the host's window: when set, every present is also shown there

    int PixelWidth() const;
    int PixelHeight() const;

    // The last presented frame, and how many presents have reached this drawable.
    const HostFrameImage& PresentedFrame() const { return m_PresentedFrame; }
    uint64_t PresentedFrameCount() const { return m_PresentedFrameCount; }

private:
    friend class EAGLContext;

    EAGLContext* m_AttachedContext = nullptr; // the context whose renderbuffer this drawable backs
    unsigned m_AttachedRenderbuffer = 0;      // GL name in that context
    HostFrameImage m_PresentedFrame;
    uint64_t m_PresentedFrameCount = 0;
};

} // namespace eagl
