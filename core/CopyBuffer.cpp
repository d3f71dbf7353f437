// CopyBuffer: the engine's own copy buffer for text editing; not the platform pasteboard.
#include "core/CopyBuffer.h"

namespace
{
// Main thread only, like the immediate-mode GUI that uses it.
std::string s_CopyBuffer;
}

std::string GetCopyBuffer()
{
    return s_CopyBuffer;
}

void SetCopyBuffer(const std::string& text)
{
    s_CopyBuffer = text;
}
