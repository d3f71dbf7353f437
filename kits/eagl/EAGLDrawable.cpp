// EAGLDrawable: what a layer offers a context as renderbuffer storage, and where its frames end up.
#include "kits/eagl/EAGLDrawable.h"

#include "kits/eagl/EAGLContext.h"
#include "kits/ios/Geometry.h"


namespace eagl
{

EAGLDrawable::~EAGLDrawable()
{
    if (m_AttachedContext != nullptr)
        m_AttachedContext->DetachDrawable(*this);
}

int EAGLDrawable::PixelWidth() const
{
    return ioskit::PixelsForPoints(widthPoints, contentsScale);
}

int EAGLDrawable::PixelHeight() const
{
    return ioskit::PixelsForPoints(heightPoints, contentsScale);
}

} // namespace eagl
