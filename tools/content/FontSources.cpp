// FontSources: reads the fonts description, gathers the character set and writes each font's sources.
#include "tools/content/FontSources.h"

#include "core/FileUtilities.h"
#include "serialize/JSONValue.h"
#include "tools/content/ContentReader.h"
#include "tools/content/FaceFiles.h"
#include "tools/content/FaceLibrary.h"
#include "tools/content/Utf8.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace content {
namespace {

// Turns a fonts description and the game's texts into source files held in memory.
// ReadFontsDescription gives the fonts; AddText, directly or through AddRegistryTexts and
// AddDescriptionTexts, fills one CharacterSet; MakeFontSources then checks that set against the
// face of each font and builds the files. The set has to be complete before that last step, since
// characters added later are neither checked nor written. Faults in a description are kept in the
// ContentReader with the path of the member, and a false return ends the work.
constexpr size_t kMaxFonts = 256;
constexpr size_t kMaxVariants = 8;
constexpr int64_t kMaxFontSize = 512;
constexpr uint64_t kMaxFaceBytes = 64u << 20;

bool ReadVariants(const JSONValue& font, const std::string& path, ContentReader& reader, FontSource& out)
{
    // The member is optional: a null array while the reader is still Ok means no variants, and the
    // loop below does not run.
    const JSONValue* variants = reader.Array(font, path, "variants", kMaxVariants, false);
    if (!reader.Ok())
        return false;
    const std::string variantsPath = MemberPath(path, "variants");
    for (size_t i = 0; variants != nullptr && i < variants->Size(); ++i)
    {
        const JSONValue& element = (*variants)[i];
        const std::string at = ElementPath(variantsPath, i);
        FontVariant variant;
        int64_t size = 0;
        if (!reader.ObjectWithMembers(element, at, {"suffix", "size"}) ||
            !reader.OutputName(element, at, "suffix", variant.suffix) ||
            !reader.Integer(element, at, "size", 1, kMaxFontSize, size, true))
            return false;
        variant.size = int32_t(size);
        // Suffixes must differ within a font, because a variant's name is the font's name plus its
        // suffix: two "Large" entries under "Menu" would both be "MenuLarge".
        for (const FontVariant& other : out.variants)
            if (other.suffix == variant.suffix)
                return reader.Fail(MemberPath(at, "suffix"), "'" + variant.suffix + "' is given twice");
        out.variants.push_back(variant);
    }
    return true;
}

bool ReadFont(const JSONValue& font, const std::string& path, ContentReader& reader, FontSource& out)
{
    int64_t size = 0;
    if (!reader.ObjectWithMembers(font, path, {"name", "face", "size", "variants"}) ||
        !reader.OutputName(font, path, "name", out.name) || !reader.Text(font, path, "face", out.face, true) ||
        !reader.Integer(font, path, "size", 1, kMaxFontSize, size, true) || !ReadVariants(font, path, reader, out))
        return false;
    out.size = int32_t(size);
    if (FindFaceFile(out.face) == nullptr)
        return reader.Fail(MemberPath(path, "face"), "no face '" + out.face + "' (known: " + FaceNameList() + ")");
    return true;
}

bool EndsInText(const std::string& key)
{
    // The length test comes first, as size() - 4 would wrap around for a shorter key. Case counts:
    // "text" and "m_Text" match, "TEXT" does not.
    return key.size() >= 4 && (key.compare(key.size() - 4, 4, "text") == 0 ||
                               key.compare(key.size() - 4, 4, "Text") == 0);
}

// A text member's string: given in place, or as a {"textFile": PATH} the data tool fills the string from.
bool AddTextMember(const JSONValue& item, const std::string& at, ContentReader& reader, CharacterSet& inOutSet)
{
    std::string fault;
    if (item.IsString())
        return AddText(item.GetText(), reader.FileName() + ": " + at, inOutSet, fault) ||
               reader.Fail(at, "is not UTF-8");
    // Only an object with this single member is a file reference. Anything else, such as a number
    // or a larger object, is no fault: it adds nothing here, and AddTextMembers still goes into
    // objects and arrays.
    const JSONValue* file = item.IsObject() && item.Size() == 1 ? item.Find("textFile") : nullptr;
    if (file == nullptr || !file->IsString())
        return true;
    // Read as the data tool reads it: relative to the description's folder and inside it once links are followed.
    const std::string filePath =
        ResolveFileInsideFolder(std::filesystem::path(reader.FileName()).parent_path().string(), file->GetText());
    std::string text;
    // A path that did not resolve and a file that could not be read give the same message; the
    // detail left in fault is not passed on.
    if (filePath.empty() || !ReadDescriptionFile(filePath, text, fault))
        return reader.Fail(MemberPath(at, "textFile"), "\"" + file->GetText() + "\" is not a file inside the "
                                                        "description's folder");
    return AddText(text, file->GetText() + " (" + reader.FileName() + ": " + at + ")", inOutSet, fault) ||
           reader.Fail(MemberPath(at, "textFile"), "\"" + file->GetText() + "\" is not UTF-8");
}

bool AddTextMembers(const JSONValue& value, const std::string& path, ContentReader& reader, CharacterSet& inOutSet)
{
    // Walks objects and arrays alike, depth first. Only object members have a key to test, so
    // strings directly inside an array are passed over, even when the array itself is called
    // "text".
    for (size_t i = 0; i < value.Size() && reader.Ok(); ++i)
    {
        const JSONValue& item = value[i];
        const std::string at = value.IsObject() ? MemberPath(path, value.KeyAt(i)) : ElementPath(path, i);
        if (value.IsObject() && EndsInText(value.KeyAt(i)) && !AddTextMember(item, at, reader, inOutSet))
            return false;
        // This also enters a {"textFile": PATH} object, but its key ends in "File", so the path is
        // not taken for a text.
        if ((item.IsObject() || item.IsArray()) && !AddTextMembers(item, at, reader, inOutSet))
            return false;
    }
    return reader.Ok();
}

bool ReadFaceBytes(const std::string& path, std::vector<uint8_t>& outBytes)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    outBytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    // An empty file counts as a failure, and so does one above 64 MiB (64 << 20 = 67108864 bytes).
    return !stream.bad() && !outBytes.empty() && outBytes.size() <= kMaxFaceBytes;
}

JSONValue FontSourceDocument(const FontSource& font, const std::string& faceFile, const CharacterSet& characters)
{
    // The map runs in code point order, so the same characters give the same string whatever order
    // the texts were added in.
    std::string text;
    for (const auto& entry : characters.characters)
        AppendUtf8(entry.first, text);
    JSONValue variants = JSONValue::MakeArray();
    for (const FontVariant& variant : font.variants)
    {
        JSONValue entry = JSONValue::MakeObject();
        entry.Set("name", JSONValue::MakeString(font.name + variant.suffix));
        entry.Set("size", JSONValue::MakeInteger(variant.size));
        variants.Append(std::move(entry));
    }
    JSONValue document = JSONValue::MakeObject();
    document.Set("name", JSONValue::MakeString(font.name));
    document.Set("face", JSONValue::MakeString(faceFile));
    document.Set("size", JSONValue::MakeInteger(font.size));
    document.Set("variants", std::move(variants));
    document.Set("characters", JSONValue::MakeString(text));
    // Counts code points, not bytes: "é" adds one here but two bytes to the string.
    document.Set("characterCount", JSONValue::MakeInteger(int64_t(characters.characters.size())));
    return document;
}

} // namespace

bool ReadFontsDescription(std::string_view text, ContentReader& reader, FontsDescription& outDescription)
{
    auto readFont = [&reader](const JSONValue& value, const std::string& path, FontSource& outFont) {
        return ReadFont(value, path, reader, outFont);
    };
    return ReadNamedEntries(text, reader, "fonts", kMaxFonts, readFont, outDescription.fonts);
}

bool AddText(std::string_view text, const std::string& from, CharacterSet& inOutSet, std::string& outError)
{
    std::vector<char32_t> codePoints;
    // Decoding comes before any insertion, so a text that is not UTF-8 leaves the set as it was.
    if (!DecodeUtf8(text, codePoints))
    {
        outError = "the text of " + from + " is not UTF-8";
        return false;
    }
    // Drops 0x00-0x1F, 0x7F and 0x80-0x9F; the space (0x20) and the no-break space (0xA0) stay in.
    // emplace does nothing for a character already present, which is what keeps the origin of the
    // first text that had it.
    for (char32_t codePoint : codePoints)
        if (codePoint >= 0x20 && codePoint != 0x7F && !(codePoint >= 0x80 && codePoint < 0xA0))
            inOutSet.characters.emplace(codePoint, TextOrigin{std::string(text), from});
    return true;
}

bool AddRegistryTexts(std::span<const game::names::NameTable> tables, CharacterSet& inOutSet, std::string& outError)
{
    if (!AddText("0123456789", "the digits", inOutSet, outError))
        return false;
    for (const game::names::NameTable& table : tables)
        for (const game::names::NameEntry& entry : table.entries)
            if (entry.kind == game::names::NameKind::Dialog &&
                !AddText(entry.text, std::string(table.header) + " " + entry.constant, inOutSet, outError))
                return false;
    return true;
}

bool AddDescriptionTexts(std::string_view description, ContentReader& reader, CharacterSet& inOutSet)
{
    JSONValue document;
    return reader.Parse(description, document) && AddTextMembers(document, "", reader, inOutSet);
}

bool MakeFontSources(const FontsDescription& description, const CharacterSet& characters, FaceLibrary& faces,
                     ContentReader& reader, std::vector<OutputFile>& outFiles)
{
    // Built apart and moved out at the end, so outFiles is untouched when any font fails.
    std::vector<OutputFile> files;
    std::set<std::string> copied;
    for (size_t i = 0; i < description.fonts.size(); ++i)
    {
        const FontSource& font = description.fonts[i];
        const std::string facePath = MemberPath(ElementPath("fonts", i), "face");
        std::string fault;
        FT_FaceRec_* face = faces.Open(font.face, fault);
        if (face == nullptr)
            return reader.Fail(facePath, fault);
        // Stops at the lowest code point the face lacks; the stored origin tells which text asked
        // for it.
        for (const auto& [codePoint, origin] : characters.characters)
            if (!FaceLibrary::HasGlyph(face, codePoint))
                return reader.Fail(facePath, "'" + font.face + "' lacks " + CodePointForMessage(codePoint) +
                                                 " of the text \"" + origin.text + "\" (" + origin.from + ")");
        // The lookup cannot give null here: Open has just succeeded, and it refuses names that are
        // not in kFaceFiles.
        const std::string faceFile = FindFaceFile(font.face)->file;
        // Fonts with the same face share one copy: two fonts of "DejaVu Sans" give one
        // DejaVuSans.ttf and two .font.json files.
        if (copied.insert(faceFile).second)
        {
            OutputFile copy{faceFile, {}};
            if (!ReadFaceBytes(faces.FilePath(font.face), copy.bytes))
                return reader.Fail(facePath, faces.FilePath(font.face) + " cannot be read");
            files.push_back(std::move(copy));
        }
        files.push_back(OutputFile{font.name + ".font.json",
                                   BytesOfText(WriteJSON(FontSourceDocument(font, faceFile, characters)))});
    }
    outFiles = std::move(files);
    return true;
}

} // namespace content
