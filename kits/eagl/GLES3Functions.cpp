// GLES3Functions: the table of entry points OpenGL ES 3.0 adds to those of GLES2Functions.
#include "kits/eagl/GLES3Functions.h"

namespace eagl
{

GLES3Functions gl3;

} // namespace eagl
