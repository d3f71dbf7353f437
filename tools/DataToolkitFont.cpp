// DataToolkitFont: toolkit fonts from TrueType faces: the files read, the sheet drawn, the fields written.
#include "tools/DataToolkitFont.h"

#include "core/FormatString.h"
#include "serialize/JSONValue.h"
#include "tools/DataSpriteCollection.h"
#include "tools/DataTexture.h"
#include "tools/DataTool.h"
#include "tools/ToolkitFontForm.h"

#include <algorithm>

namespace
{
// Replaces each "toolkitFont" member of a description with a finished font: glyph, kerning and
// material fields on its MonoBehaviour, plus new texture and material objects at the end of the
// array. TakeDescribedToolkitFonts first collects the forms, then has BuildDescribedToolkitFont
// read the face and characters, draw the sheet and write the results. Pixels do not go into the
// JSON; they travel in outImages, tied to their texture object by index. Objects are only
// appended, so the indices collected at the start stay valid throughout.
constexpr const char kMember[] = "toolkitFont";

JSONValue FontNumber(float value)
{
    return JSONValue::MakeFloat(value);
}

// z is fixed at 0 because glyph quads and their texture corners are flat.
JSONValue FontVector3(float x, float y)
{
    JSONValue v = JSONValue::MakeObject();
    v.Set("x", FontNumber(x));
    v.Set("y", FontNumber(y));
    v.Set("z", FontNumber(0));
    return v;
}

JSONValue FontVector2(float x, float y)
{
    JSONValue v = JSONValue::MakeObject();
    v.Set("x", FontNumber(x));
    v.Set("y", FontNumber(y));
    return v;
}

// Makes the description's reference form, so the id "sheet" becomes "@sheet". The id must be that
// of an object in the same description, here one appended by BuildDescribedToolkitFont.
JSONValue FontReference(const std::string& id)
{
    return JSONValue::MakeString("@" + id);
}

// The character set's text from wherever the form names it.
bool ReadCharacterText(const ToolkitFontForm& form, const std::string& folder, std::string& outText,
                       std::string& outError)
{
    // Inline text is used only when neither file is named. If both files are named, the plain
    // character file wins over the font source.
    if (form.characterFile.empty() && form.fontSourceFile.empty())
    {
        outText = form.characterText;
        return true;
    }
    const bool plain = !form.characterFile.empty();
    const std::string& path = plain ? form.characterFile : form.fontSourceFile;
    const std::string where = form.where + FormatString(".characters file \"%s\"", path.c_str());
    std::vector<uint8_t> bytes;
    if (!ReadDescribedFileInsideFolder(folder, path, where, bytes, outError))
        return false;
    const std::string text(bytes.begin(), bytes.end());
    if (plain)
    {
        outText = text;
        return true;
    }
    JSONValue source;
    std::string parseError;
    const JSONValue* characters = nullptr;
    // The order of the tests matters: the lookup runs only on JSON that parsed, and the type is
    // tested only on a member that was found. All three failures share one message, and parseError
    // is not passed on.
    if (!ParseJSON(text, source, parseError) || (characters = source.Find("characters")) == nullptr ||
        !characters->IsString())
    {
        outError = where + ": a font source needs its \"characters\" text";
        return false;
    }
    outText = characters->GetText();
    return true;
}

// A glyph's record. The quad's corners go top-left then bottom-right, its texture corners with them (v up); a
// gradient font's second coordinates run down the line in the first gradient's middle column.
JSONValue GlyphRecord(const ToolkitGlyph& g, const ToolkitFontSheet& sheet, const ToolkitFontForm& form)
{
    const float W = float(sheet.sheetWidth), H = float(sheet.sheetHeight);
    // A glyph without ink, such as a space, has no place on the sheet. It still gets a quad and
    // its advance, but its texture corners are all zero.
    const bool inked = g.width > 0 && g.height > 0;
    JSONValue record = JSONValue::MakeObject();
    record.Set("quadCorner0", FontVector3(g.left, g.top));
    record.Set("quadCorner1", FontVector3(g.right, g.bottom));
    // Sheet rows count down from the top while v counts up, hence the subtraction from 1. On a 256
    // by 128 sheet, a 16 by 32 glyph at (64, 32) gets corner 0 at (0.25, 0.75) and corner 1 at
    // (0.3125, 0.5).
    record.Set("uvCorner0", inked ? FontVector3(float(g.sheetX) / W, 1.0f - float(g.sheetY) / H) : FontVector3(0, 0));
    record.Set("uvCorner1", inked ? FontVector3(float(g.sheetX + g.width) / W, 1.0f - float(g.sheetY + g.height) / H)
                                  : FontVector3(0, 0));
    record.Set("uvRotated", JSONValue::MakeBool(false));
    JSONValue gradient = JSONValue::MakeArray();
    if (!form.gradientImage.empty())
    {
        // Half a column in from the left: with 4 gradients u is 0.125, the middle of the first
        // quarter. The count must not be 0 when a gradient image is named.
        const float u = 0.5f / float(form.gradientCount);
        // Position within the line as a share of its height, held to 0..1 so that glyphs reaching
        // beyond the line do not sample outside the gradient. With a line height of 20, y = 5
        // gives 0.25 and y = -2 gives 0.
        const auto down = [&](float y) { return std::min(1.0f, std::max(0.0f, y / sheet.lineHeight)); };
        for (const float y : {g.top, g.top, g.bottom, g.bottom})
            gradient.Append(FontVector2(u, down(y)));
    }
    // Written even without a gradient, as an empty array, so every record has the same members.
    record.Set("gradientUvs", gradient);
    record.Set("advance", FontNumber(g.advance));
    record.Set("channel", JSONValue::MakeInteger(form.request.packed ? g.channel : 0));
    return record;
}

// Stores the sheet's measurements in the object's fields. It works on a copy of the existing
// fields, so stored values not set below survive, while those of the same name are overwritten;
// the copy is put back at the end.
void WriteFontFields(JSONValue& object, const ToolkitFontForm& form, const ToolkitFontSheet& sheet)
{
    const int64_t fieldsAt = object.FindIndex("fields");
    JSONValue fields = fieldsAt >= 0 && object[size_t(fieldsAt)].IsObject() ? object[size_t(fieldsAt)]
                                                                            : JSONValue::MakeObject();
    int32_t largest = 0;
    for (const ToolkitGlyph& g : sheet.glyphs)
        largest = std::max(largest, g.code);
    // The largest code decides the storage for the whole font. Below the bound, glyphs is a table
    // indexed by code, so a largest code of 126 makes 127 entries; from the bound on, keys and
    // values run in parallel and the table stays empty. Exactly one form is filled, and
    // useDictionary has to agree with it.
    const bool dictionary = largest >= kToolkitGlyphArrayBound;
    JSONValue glyphs = JSONValue::MakeArray();
    JSONValue keys = JSONValue::MakeArray();
    JSONValue values = JSONValue::MakeArray();
    if (dictionary)
        for (const ToolkitGlyph& g : sheet.glyphs)
        {
            keys.Append(JSONValue::MakeInteger(g.code));
            values.Append(GlyphRecord(g, sheet, form));
        }
    else
    {
        // Every code the set leaves out draws as entry 0, as a dictionary font's would.
        const JSONValue missing = GlyphRecord(sheet.glyphs[0], sheet, form);
        std::vector<JSONValue> table(size_t(largest) + 1, missing);
        for (const ToolkitGlyph& g : sheet.glyphs)
            table[size_t(g.code)] = GlyphRecord(g, sheet, form);
        for (JSONValue& entry : table)
            glyphs.Append(std::move(entry));
    }
    JSONValue kerning = JSONValue::MakeArray();
    for (const ToolkitKerning& pair : sheet.kerning)
    {
        JSONValue entry = JSONValue::MakeObject();
        entry.Set("first", JSONValue::MakeInteger(pair.first));
        entry.Set("second", JSONValue::MakeInteger(pair.second));
        entry.Set("amount", FontNumber(pair.amount));
        kerning.Append(entry);
    }
    // The size of one sheet pixel in font units: at scale 2 it is 0.5.
    const float texel = 1.0f / float(form.request.scale);
    fields.Set("version", JSONValue::MakeInteger(2));
    fields.Set("lineHeight", FontNumber(sheet.lineHeight));
    fields.Set("glyphs", glyphs);
    fields.Set("glyphKeys", keys);
    fields.Set("glyphValues", values);
    fields.Set("useDictionary", JSONValue::MakeBool(dictionary));
    fields.Set("kerningPairs", kerning);
    fields.Set("isPacked", JSONValue::MakeBool(form.request.packed));
    fields.Set("premultipliedAlpha", JSONValue::MakeBool(false));
    fields.Set("material", FontReference(form.materialID));
    fields.Set("gradientTextures", JSONValue::MakeBool(!form.gradientImage.empty()));
    fields.Set("gradientCount", JSONValue::MakeInteger(form.gradientCount));
    if (!form.gradientImage.empty())
        fields.Set("gradientTexture", FontReference(form.gradientID));
    fields.Set("snapUnit", FontVector2(texel, texel));
    fields.Set("buildOrthoFactor", FontNumber(1));
    fields.Set("buildHeightFactor", FontNumber(1));
    object.Set("fields", fields);
}
} // namespace

// Everything that can fail comes before the first change to objects or outImages, so a false
// return leaves both as this call found them. Keep new checks above WriteFontFields.
bool BuildDescribedToolkitFont(JSONValue& objects, size_t objectIndex, const ToolkitFontForm& form,
                               const std::string& folder, std::vector<DescribedImage>& outImages,
                               std::string& outError)
{
    const std::string faceWhere = form.where + FormatString(".face \"%s\"", form.facePath.c_str());
    std::vector<uint8_t> face;
    if (!ReadDescribedFileInsideFolder(folder, form.facePath, faceWhere, face, outError))
        return false;
    std::string text;
    if (!ReadCharacterText(form, folder, text, outError))
        return false;
    // A copy, because the form is const and the character reader completes the request with the
    // codes to draw.
    ToolkitFontRequest request = form.request;
    std::string fault;
    if (!ReadToolkitFontCharacters(text, request, fault))
    {
        outError = form.where + ".characters: " + fault;
        return false;
    }
    ToolkitFontSheet sheet;
    if (!BuildToolkitFontSheet(face, request, sheet, fault))
    {
        // A fault that starts with this FreeType text concerns the face file, so the message names
        // the file; others name the form. The test depends on the exact wording used by the sheet
        // builder.
        outError = (fault.find("FreeType cannot open") == 0 ? faceWhere : form.where) + ": " + fault;
        return false;
    }
    // Done before the appends below, which may move the array's elements; for the same reason the
    // reference to the object is not kept.
    WriteFontFields(objects[objectIndex], form, sheet);
    DescribedImage image;
    // Size() before the Append is the index the texture is about to get, so each image record must
    // be filled before its object is appended. With 5 objects, the sheet becomes 5, the gradient 6
    // and the material 7, or 6 without a gradient.
    image.objectIndex = objects.Size();
    image.generated = "glyph sheet of " + form.name;
    image.width = sheet.sheetWidth;
    image.height = sheet.sheetHeight;
    image.pixels = std::move(sheet.pixels);
    outImages.push_back(std::move(image));
    objects.Append(PointSampledTextureObject(form.sheetID, form.name + " Sheet"));
    std::vector<std::pair<std::string, std::string>> slots{{"_MainTex", form.sheetID}};
    if (!form.gradientImage.empty())
    {
        slots.emplace_back("_GradientTex", form.gradientID);
        DescribedImage gradient;
        gradient.objectIndex = objects.Size();
        // Only the path is recorded here, whereas the glyph sheet carries its pixels with it.
        gradient.path = form.gradientImage;
        outImages.push_back(std::move(gradient));
        objects.Append(PointSampledTextureObject(form.gradientID, form.name + " Gradients"));
    }
    objects.Append(TextureMaterialObject(form.materialID, form.name, form.shader, slots));
    return true;
}

bool TakeDescribedToolkitFonts(JSONValue& document, const std::string& folder, std::vector<DescribedImage>& outImages,
                               std::string& outError)
{
    std::vector<std::pair<size_t, ToolkitFontForm>> forms;
    // Forms are only read and copied during this walk. Building here would append to the array
    // being walked, and the member's removal would then write through a reference the append may
    // have invalidated.
    const bool taken = TakeToolMembers(
        document, kMember, "MonoBehaviour",
        [&](size_t i, const JSONValue&, const JSONValue& member, std::string& error) {
            ToolkitFontForm form;
            if (!ReadToolkitFontForm(member, FormatString("objects[%zu]: \"%s\"", i, kMember), form, error))
                return false;
            forms.emplace_back(i, std::move(form));
            return true;
        },
        outError);
    if (!taken)
        return false;
    for (const auto& [index, form] : forms)
    {
        // Looked up afresh for each font. The index cannot be negative, since a collected form
        // proves that the objects array exists.
        JSONValue& objects = document[size_t(document.FindIndex("objects"))];
        if (!BuildDescribedToolkitFont(objects, index, form, folder, outImages, outError))
            return false;
    }
    return true;
}
