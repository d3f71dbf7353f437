// GUIBindingRects: script rects to native rects and back, for the GUI bindings files.
#pragma once

#include "core/Rect.h"
#include "scripting/script/Rect.h"

inline TavixEngine::Rect MakeScriptRect(float x, float y, float width, float height)
{
    TavixEngine::Rect out;
    out.m_XMin = x;
    out.m_YMin = y;
    out.m_Width = width;
    out.m_Height = height;
    return out;
}

// A null rect is the empty one.
inline Rectf ToRect(const TavixEngine::Rect* rect)
{
    return rect != nullptr ? Rectf(rect->m_XMin, rect->m_YMin, rect->m_Width, rect->m_Height) : Rectf();
}
