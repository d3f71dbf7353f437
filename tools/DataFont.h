// DataFont: dynamic fonts of a description filled from a TrueType, TrueType collection or OpenType file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class AssetFileDescription;
class JSONValue;

// A Font object of the description whose m_FontData comes from a font file beside the description.
struct DescribedFontFile
{
    size_t objectIndex = 0;
    std::string path;  // as written, relative to the description's folder
};
// Takes each object's "fontFile" member out of the document; false for one that is not a path or sits on an
// object that is not a Font.
bool TakeDescribedFontFiles(JSONValue& document, std::vector<DescribedFontFile>& outFiles, std::string& outError);
// Each font file (inside the folder) into its font: its bytes in m_FontData, m_ConvertCase -2, the face's family in
// m_FontNames when none is given, m_Ascent and m_LineSpacing from the face's metrics at m_FontSize. Then every
// dynamic font of the description must draw into a Texture2D of the description. False naming the object.
bool FillDescribedFonts(const AssetFileDescription& description, const std::vector<DescribedFontFile>& files,
                        const std::string& folder, std::string& outError);
