// Fuzz target: the generators' description readers (art, fonts, sound) and the text gathering over any bytes.
#include "tools/content/ArtDescription.h"
#include "tools/content/ContentReader.h"
#include "tools/content/FontSources.h"
#include "tools/content/SoundRecipe.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Each reader over the same bytes, with a reader of its own.
template <class Description>
void ReadWith(std::string_view text, bool (*read)(std::string_view, content::ContentReader&, Description&))
{
    content::ContentReader reader("fuzz.json");
    Description description;
    read(text, reader, description);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadWith<content::ArtDescription>(text, &content::ReadArtDescription);
    ReadWith<content::FontsDescription>(text, &content::ReadFontsDescription);
    ReadWith<content::SoundDescription>(text, &content::ReadSoundDescription);
    ReadWith<content::CharacterSet>(text, &content::AddDescriptionTexts);
    return 0;
}
