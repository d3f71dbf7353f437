// ShaderTags: tag names and values of subshaders and passes ("Queue", "Transparent") as small integer IDs.
//
// Names and values share one registry and one ID space; texts that differ only in ASCII letter case share an ID.
// IDs count from 0 in the order texts are first seen; the run-time's clean-up empties the registry.
#pragma once

#include <cstdint>
#include <string>

int32_t GetShaderTagID(const std::string& text);
// The text as first registered; "<unknown tag>" for an ID no text has.
std::string GetShaderTagName(int32_t id);
void ClearShaderTags();
