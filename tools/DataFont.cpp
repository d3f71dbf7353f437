// DataFont: a dynamic font's file read into the font, checked with the engine's own font engine.
#include "tools/DataFont.h"

#include "core/FormatString.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/JSONValue.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "tools/DataTexture.h"
#include "tools/DataTool.h"

namespace
{
// The font's name and place, for messages.
std::string DescribedFontName(const AssetFileDescription& description, size_t index)
{
    // The description can hold a null object at an index; the message then shows an empty name but
    // keeps the index and path ID.
    const Object* object = description.GetObject(index);
    return FormatString("objects[%zu] (Font '%s', path ID %d)", index, object != nullptr ? object->GetName() : "",
                        description.GetPathID(index));
}

bool FillFontFromFile(const AssetFileDescription& description, const DescribedFontFile& file, Font& font,
                      const std::string& folder, std::string& outError)
{
    // Built once, since it opens the message of each failure in this function.
    const std::string where =
        DescribedFontName(description, file.objectIndex) + FormatString(": font file \"%s\"", file.path.c_str());
    std::vector<uint8_t> bytes;
    if (!ReadDescribedFileInsideFolder(folder, file.path, where, bytes, outError))
        return false;
    // The face is opened on the bytes in memory, so this buffer must stay alive and unchanged
    // until CloseFontFace.
    FT_Face face = OpenFontFaceFromMemory(bytes.data(), bytes.size(), 0);
    if (face == nullptr)
    {
        outError = where + ": FreeType cannot open it as a font";
        return false;
    }
    float ascent = 0.0f;
    float lineSpacing = 0.0f;
    const bool measured = GetFontFaceMetrics(face, font.GetFontSize(), ascent, lineSpacing);
    // Copied into a string so that the name outlives the face. Metrics and name are both taken
    // before any result is judged, which lets one close serve the success and the error paths.
    const std::string family = GetFontFaceFamilyName(face);
    CloseFontFace(face);
    if (!measured)
    {
        outError = where + ": the face gives no metrics (units per em 0)";
        return false;
    }
    if (font.GetFontSize() <= 0)
    {
        outError = where + ": m_FontSize must be above 0 for the face's metrics";
        return false;
    }
    // The font is changed only from here on, after the last check, so a file that is refused
    // leaves the font as described.
    font.SetFontData(bytes.data(), bytes.size());
    font.SetConvertCase(Font::kDynamicFont);
    // Names given in the description take precedence. The face's family fills in only when there
    // are none, and a face without a family name adds nothing.
    if (font.GetFontNames().empty() && !family.empty())
        font.SetFontNames(FontNameList{family});
    font.SetAscent(ascent);
    font.SetLineSpacing(lineSpacing);
    return true;
}

// The glyphs of a dynamic font are drawn into its texture at run time: it must be a Texture2D the description holds.
bool CheckDynamicFontTexture(const AssetFileDescription& description, size_t index, const Font& font,
                             std::string& outError)
{
    // The reference is resolved by comparing instance IDs with the description's own objects, so a
    // texture that lives elsewhere does not count, nor does an object of another class.
    const InstanceID texture = font.GetTexture().GetInstanceID();
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        const Object* object = description.GetObject(i);
        // An unset texture has ID 0 and is excluded explicitly, so it cannot match an object whose
        // ID is 0 too.
        if (object != nullptr && texture != 0 && object->GetInstanceID() == texture &&
            object->GetClassID() == ClassIDs::Texture2D)
            return true;
    }
    outError = DescribedFontName(description, index) + ": a dynamic font's m_Texture must be a Texture2D of the "
                                                       "description";
    return false;
}
} // namespace

bool TakeDescribedFontFiles(JSONValue& document, std::vector<DescribedFontFile>& outFiles, std::string& outError)
{
    // The lambda sees one "fontFile" member at a time and stores its path with the object's index.
    // FillDescribedFonts later uses that index to look up the object in the description, so
    // document and description must keep the same object order.
    return TakeToolMembers(
        document, "fontFile", "Font",
        [&outFiles](size_t i, const JSONValue&, const JSONValue& member, std::string& outError) {
            // An empty path is refused here, where the message can still name the member, and not
            // later as a file that cannot be read.
            if (!member.IsString() || member.GetText().empty())
            {
                outError = FormatString("objects[%zu]: \"fontFile\" must be a path", i);
                return false;
            }
            outFiles.push_back({i, member.GetText()});
            return true;
        },
        outError);
}

bool FillDescribedFonts(const AssetFileDescription& description, const std::vector<DescribedFontFile>& files,
                        const std::string& folder, std::string& outError)
{
    for (const DescribedFontFile& file : files)
    {
        // The index comes from the JSON document, not from this description, so its range and the
        // object's class are checked before the cast to Font.
        Object* object = file.objectIndex < description.GetObjectCount() ? description.GetObject(file.objectIndex)
                                                                          : nullptr;
        if (object == nullptr || object->GetClassID() != ClassIDs::Font)
        {
            outError = FormatString("objects[%zu]: \"fontFile\" belongs on a Font", file.objectIndex);
            return false;
        }
        if (!FillFontFromFile(description, file, *static_cast<Font*>(object), folder, outError))
            return false;
    }
    // Runs after the loop above because filling a font from a file sets its convert case to
    // kDynamicFont. It also covers dynamic fonts without a font file, which the first loop does
    // not visit.
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        const Object* object = description.GetObject(i);
        if (object == nullptr || object->GetClassID() != ClassIDs::Font)
            continue;
        const Font& font = *static_cast<const Font*>(object);
        if (font.IsDynamic() && !CheckDynamicFontTexture(description, i, font, outError))
            return false;
    }
    return true;
}
