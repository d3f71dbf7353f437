// GLES2Functions: the table of OpenGL ES 2.0 entry points every GL call of the engine goes through.
#include "kits/eagl/GLES2Functions.h"

namespace eagl
{

GLES2Functions gl2;

} // namespace eagl
