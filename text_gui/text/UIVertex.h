// UIVertex: one vertex of laid-out text as the engine and scripts share it (60 bytes on both sides).
#pragma once

#include "core/ColorRGBA.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"

struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    PackedColorRGBA color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "UIVertex is shared with script code");
