// GUID: new platform UUIDs and the engine's hex text of a GUID's four words.
#pragma once

#include <cstdint>
#include <string>

void NewGUID(uint8_t outBytes[16]);
// Each word as 8 lower-case hex digits, lowest nibble first; exactly 32 characters, no terminator.
void GUIDToHex(const uint32_t words[4], char outCharacters[32]);
std::string GUIDToString(const uint32_t words[4]);
