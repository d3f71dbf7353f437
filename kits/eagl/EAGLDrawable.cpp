// EAGLDrawable: what a layer offers a context as renderbuffer storage, and where its frames end up.
#include "kits/eagl/EAGLDrawable.h"

#include "kits/eagl/EAGLContext.h"

#include <cmath>

namespace eagl
{

EAGLDrawable::~EAGLDrawable()
{
    if (m_AttachedContext != nullptr)
        m_AttachedContext->DetachDrawable(*this);
}

int EAGLDrawable::PixelWidth() const
{
    return static_cast<int>(std::lround(widthPoints * contentsScale));
}

int EAGLDrawable::PixelHeight() const
{
    return static_cast<int>(std::lround(heightPoints * contentsScale));
}

} // namespace eagl
