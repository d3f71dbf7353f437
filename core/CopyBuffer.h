// CopyBuffer: the engine's own copy buffer for text editing; not the platform pasteboard.
#pragma once

#include <string>

std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
