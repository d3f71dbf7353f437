// DataToolkitFont: the toolkit-font form of a description: a TrueType face drawn through FreeType into a glyph
// sheet, its material, and the toolkit font data's fields filled by their names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class JSONValue;
struct DescribedImage;
struct ToolkitFontForm;

// Takes each "toolkitFont" member off its MonoBehaviour, reads its face and character set (inside the folder),
// draws and packs the glyphs, adds the sheet Texture2D, the Material and the gradient's Texture2D to the document's
// objects, and writes the font's fields into the object's "fields". The sheet's pixels go into outImages. False
// naming the object and the member or file at fault.
bool TakeDescribedToolkitFonts(JSONValue& document, const std::string& folder, std::vector<DescribedImage>& outImages,
                               std::string& outError);
// One form built into the object at objectIndex of objects, as above.
bool BuildDescribedToolkitFont(JSONValue& objects, size_t objectIndex, const ToolkitFontForm& form,
                               const std::string& folder, std::vector<DescribedImage>& outImages,
                               std::string& outError);
