// RenderScriptValues: the engine's rectangles and vectors as the script value types the render bindings return.
#pragma once

#include "core/Rect.h"
#include "core/Vector3.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector3.h"

inline TavixEngine::Rect ToScript(const Rectf& value)
{
    TavixEngine::Rect rect;
    rect.m_XMin = value.x;
    rect.m_YMin = value.y;
    rect.m_Width = value.width;
    rect.m_Height = value.height;
    return rect;
}

inline TavixEngine::Vector3 ToScript(const Vector3f& value) { return TavixEngine::Vector3{value.x, value.y, value.z}; }
