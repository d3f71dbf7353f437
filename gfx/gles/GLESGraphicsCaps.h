// GLESGraphicsCaps: the OpenGL ES capability fills of the graphics capabilities record, run on the current
// context before the device object is built.
#pragma once

struct GraphicsCaps;

void InitGLES20Caps(GraphicsCaps& caps);
void InitGLES30Caps(GraphicsCaps& caps);
