// ToolkitFontForm: the toolkit-font member's members, each checked against its range before anything is built.
#include "tools/ToolkitFontForm.h"

#include "tools/content/Utf8.h"

#include <algorithm>

namespace
{
constexpr int32_t kLargestPadding = 64;
constexpr int32_t kLargestGradientCount = 64;
constexpr int32_t kLargestScale = 16;


// An optional whole number in [low, high]; false for one that is there and is not.
bool ReadOptionalWhole(const JSONValue& object, const char* key, int32_t low, int32_t high, int32_t& out)
{
    const JSONValue* value = object.Find(key);
    // An absent member leaves out alone, so the default already in the request stands: padding
    // stays 1 when none is given.
    if (value == nullptr)
        return true;
    int64_t number = 0;
    // The range is tested on the 64-bit number before the narrowing below; 4294967297 would
    // otherwise arrive as 1.
    if (!value->GetInteger(number) || number < low || number > high)
        return false;
    out = int32_t(number);
    return true;
}

bool ReadOptionalFlag(const JSONValue& object, const char* key, bool& out)
{
    const JSONValue* value = object.Find(key);
    if (value == nullptr)
        return true;
    // Only a JSON true or false passes; a 0, a 1 or a quoted "true" is refused instead of
    // converted.
    if (!value->IsBool())
        return false;
    out = value->GetBool();
    return true;
}

// Fills exactly one of the form's three character sources. An empty string passes here;
// ReadToolkitFontCharacters is what refuses a set with nothing to draw.
bool ReadCharacterSource(const JSONValue& characters, ToolkitFontForm& form)
{
    if (characters.IsString())
    {
        form.characterText = characters.GetText();
        return true;
    }
    // Exactly one member, so a description naming both a text file and a font source is refused
    // rather than one of them winning silently.
    if (!characters.IsObject() || characters.Size() != 1)
        return false;
    return ReadNonEmptyJSONText(characters, "textFile", form.characterFile) ||
           ReadNonEmptyJSONText(characters, "fontSource", form.fontSourceFile);
}

// May write the image and the id before a later member fails. ReadToolkitFontForm passes its local
// form, so a half-read gradient does not reach its caller.
bool ReadGradient(const JSONValue& gradient, ToolkitFontForm& form)
{
    int64_t count = 0;
    const JSONValue* countValue = gradient.IsObject() ? gradient.Find("count") : nullptr;
    if (!gradient.IsObject() || !ReadNonEmptyJSONText(gradient, "image", form.gradientImage) ||
        !ReadNonEmptyJSONText(gradient, "texture", form.gradientID) || countValue == nullptr ||
        !countValue->GetInteger(count) || count < 1 || count > kLargestGradientCount)
        return false;
    form.gradientCount = int32_t(count);
    return true;
}
} // namespace

bool ReadToolkitFontForm(const JSONValue& member, const std::string& where, ToolkitFontForm& outForm,
                         std::string& outError)
{
    // Everything is read into a local form and moved out at the end, so a false return leaves
    // outForm as it was.
    ToolkitFontForm form;
    form.where = where;
    const JSONValue* shader = member.IsObject() ? member.Find("shader") : nullptr;
    if (!member.IsObject() || !ReadNonEmptyJSONText(member, "name", form.name) ||
        !ReadNonEmptyJSONText(member, "sheet", form.sheetID) || !ReadNonEmptyJSONText(member, "material", form.materialID) ||
        shader == nullptr || !ReadNonEmptyJSONText(member, "face", form.facePath))
    {
        outError = where + " needs a \"name\", the \"sheet\" and \"material\" ids it adds, the material's \"shader\" "
                           "and the \"face\" file";
        return false;
    }
    form.shader = *shader;
    const JSONValue* size = member.Find("size");
    int64_t pixels = 0;
    if (size == nullptr || !size->GetInteger(pixels) || pixels < 1 || pixels > kToolkitLargestSheetSide)
    {
        outError = where + ".size must be 1 to " + std::to_string(kToolkitLargestSheetSide) + " pixels";
        return false;
    }
    form.request.sizePixels = int32_t(pixels);
    const JSONValue* characters = member.Find("characters");
    if (characters == nullptr || !ReadCharacterSource(*characters, form))
    {
        outError = where + ".characters must be the text, {\"textFile\": PATH} or {\"fontSource\": PATH}";
        return false;
    }
    if (!ReadOptionalWhole(member, "padding", 0, kLargestPadding, form.request.padding))
    {
        outError = where + ".padding must be 0 to " + std::to_string(kLargestPadding) + " pixels";
        return false;
    }
    // The bound need not be a power of two, but PackGlyphs tries 16, 32, 64 and so on, so 1000
    // gives a sheet of at most 512.
    if (!ReadOptionalWhole(member, "maxSheetSize", kToolkitSmallestSheetSide, kToolkitLargestSheetSide,
                           form.request.maxSheetSide))
    {
        outError = where + ".maxSheetSize must be " + std::to_string(kToolkitSmallestSheetSide) + " to " +
                   std::to_string(kToolkitLargestSheetSide) + " pixels";
        return false;
    }
    if (!ReadOptionalWhole(member, "scale", 1, kLargestScale, form.request.scale))
    {
        outError = where + ".scale must be a whole number from 1 to " + std::to_string(kLargestScale);
        return false;
    }
    // Two values in range can still be too large together: 600 pixels at scale 8 draws at 4800,
    // over 4096. The largest product, 4096 x 16, is 65536, so the int32_t cannot overflow here.
    if (form.request.sizePixels * form.request.scale > kToolkitLargestSheetSide)
    {
        outError = where + ".size times .scale must be at most " + std::to_string(kToolkitLargestSheetSide) +
                   " pixels";
        return false;
    }
    for (auto [key, flag] : {std::pair<const char*, bool*>{"kerning", &form.request.kerning},
                             {"packed", &form.request.packed}})
        if (!ReadOptionalFlag(member, key, *flag))
        {
            outError = where + "." + key + " must be true or false";
            return false;
        }
    if (const JSONValue* gradient = member.Find("gradient"); gradient != nullptr && !ReadGradient(*gradient, form))
    {
        outError = where + ".gradient must be {\"image\": PATH, \"texture\": ID, \"count\": 1 to " +
                   std::to_string(kLargestGradientCount) + "}";
        return false;
    }
    // ReadGradient refuses an empty image path, so a non-empty gradientImage means that a gradient
    // was given.
    if (form.request.packed && !form.gradientImage.empty())
    {
        outError = where + ": a packed font has no gradient";
        return false;
    }
    outForm = std::move(form);
    return true;
}

// Decodes, filters, sorts and removes repeats, then checks the count: "ba", a line feed and "a"
// give U+0061 and U+0062. The request is written only on success.
bool ReadToolkitFontCharacters(std::string_view text, ToolkitFontRequest& inOutRequest, std::string& outError)
{
    std::vector<char32_t> codes;
    if (!content::DecodeUtf8(text, codes))
    {
        outError = "the characters are not UTF-8";
        return false;
    }
    // A line feed goes too: BuildToolkitFontSheet adds its own entry for it and could otherwise
    // hold it twice.
    std::erase_if(codes, [](char32_t c) { return c < 0x20 || c == 0x7F; });
    // std::unique drops only neighbouring repeats, so it needs the sort; the ascending order also
    // carries through to the glyph and kerning lists.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    // Counted after the repeats are gone, so a long text with few distinct characters passes.
    if (codes.size() > kToolkitMaxCharacters)
    {
        outError = "the characters are more than " + std::to_string(kToolkitMaxCharacters);
        return false;
    }
    if (codes.empty())
    {
        outError = "the character set holds no character to draw";
        return false;
    }
    inOutRequest.characters = std::move(codes);
    return true;
}
