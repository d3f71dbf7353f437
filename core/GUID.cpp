// GUID: new platform UUIDs and the engine's hex text of a GUID's four words.
#include "core/GUID.h"

#include <uuid/uuid.h>

void NewGUID(uint8_t outBytes[16])
{
    uuid_t uuid;
    uuid_generate(uuid);
    for (int i = 0; i < 16; ++i)
        outBytes[i] = uuid[i];
}

void GUIDToHex(const uint32_t words[4], char outCharacters[32])
{
    static const char kDigits[] = "0123456789abcdef";
    for (int word = 0; word < 4; ++word)
        for (int nibble = 0; nibble < 8; ++nibble)
            outCharacters[word * 8 + nibble] = kDigits[(words[word] >> (4 * nibble)) & 0xF];
}

std::string GUIDToString(const uint32_t words[4])
{
    std::string text(32, '\0');
    GUIDToHex(words, text.data());
    return text;
}
