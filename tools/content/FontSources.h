// FontSources: the font generator: for each toolkit font of a description, the face file and the character set
// the game's texts need, checked against the face.
#pragma once

#include "game/names/NameRegistry.h"
#include "tools/content/ContentFiles.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace content {

class ContentReader;
class FaceLibrary;

// A platform's variant of a font: the same face at another pixel size, under the font's name plus the suffix.
struct FontVariant {
    std::string suffix;
    int32_t size = 0;
};

struct FontSource {
    std::string name;                  // the source file is name + ".font.json"
    std::string face;                  // a name of kFaceFiles
    int32_t size = 0;                  // pixels
    std::vector<FontVariant> variants;
};

struct FontsDescription {
    std::vector<FontSource> fonts;
};

bool ReadFontsDescription(std::string_view text, ContentReader& reader, FontsDescription& outDescription);

// The first text each character was met in, and where that text is, for the fault a missing glyph gives.
struct TextOrigin {
    std::string text;
    std::string from;  // "MenuNames.h kApplyLabel", or "scene.json: objects[2].fields.m_Text"
};

// Every character the fonts must draw, in code point order. Control characters are not drawn and stay out.
struct CharacterSet {
    std::map<char32_t, TextOrigin> characters;
};

// Adds a text's characters; false (with the fault naming the text and its origin) for text that is not UTF-8.
bool AddText(std::string_view text, const std::string& from, CharacterSet& inOutSet, std::string& outError);
// The registry's shown texts (its Dialog kind: labels, dialog and popup texts, paddings, separators) and the digits.
bool AddRegistryTexts(std::span<const game::names::NameTable> tables, CharacterSet& inOutSet, std::string& outError);
// The text members of a content description: every string whose member name ends in "text" or "Text" (a label's
// "text", a component's "m_Text"), anywhere in the document, and the file of such a member given as the data tool's
// {"textFile": PATH} (relative to the description, inside its folder).
bool AddDescriptionTexts(std::string_view description, ContentReader& reader, CharacterSet& inOutSet);

// A copy of each face file the fonts use, and name.font.json for each font; false with the fault in the reader
// when a face is not there or lacks a character (named with its text).
bool MakeFontSources(const FontsDescription& description, const CharacterSet& characters, FaceLibrary& faces,
                     ContentReader& reader, std::vector<OutputFile>& outFiles);

} // namespace content
