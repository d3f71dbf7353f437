// Font: the stored form, the glyph table lookups and the after-load steps of the font asset.
#include "text_gui/fonts/Font.h"

#include <algorithm>
#include <cmath>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "render/TextMesh.h"
#include "text_gui/text/TextMeshCache.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "serialize/Transfer.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"
#include "textures/Texture.h"

namespace
{
// Keeps a font's glyphs for quick lookup and brings a loaded font into a usable state. The stored
// table m_CharacterRects is copied into two lookups: codeTable for low codes at the font's own
// size and plain style, and sortedCharacters for everything else. A query first normalises size
// and style, then converts the code, then picks one of the two. Because the lookups hold copies,
// they must be rebuilt after the stored table or the kerning pairs change. After a load, the old
// pixel scale is applied first, then the lookups are built, and only then are faces opened and
// texts or scripts told.
constexpr uint32_t kStoredArrayPosition = 0xFFFFFFFFu;

// Sort key of the list of glyphs outside the code table.
bool CharacterKeyLess(const CharacterInfo& a, uint32_t code, int32_t size, int32_t style)
{
    // Orders by code, then size, then style. Inserting and searching both rely on this one order,
    // so a change here affects both.
    if (a.index != code)
        return a.index < code;
    if (a.size != size)
        return a.size < size;
    return a.style < style;
}

int32_t FontFrameCounter()
{
    // Without a frame counter hook, each use is stamped with frame 0.
    const FontPlatformHooks& hooks = GetFontPlatformHooks();
    return hooks.frameCounter != nullptr ? hooks.frameCounter() : 0;
}

// The script event of a rebuilt font texture, when the script Font class has its handler method.
void RaiseTextureRebuiltEvent(Font& font)
{
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    if (scripting == nullptr || scripting->GetCommonClasses().font_InvokeTextureRebuilt_Internal.IsEmpty())
        return;
    ScriptingInvocation invocation(scripting->GetCommonClasses().font_InvokeTextureRebuilt_Internal);
    // Creates the script object if the font has none yet; callers that do not want that must test
    // for a wrapper first.
    invocation.AddObject(GetOrCreateScriptingObject(&font));
    invocation.Invoke();
}
} // namespace

// Size and style are not stored, so an entry that is read keeps the values it was constructed
// with.
template <class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(index);
    TRANSFER(uv);
    TRANSFER(vert);
    TRANSFER(width);
    TRANSFER(flipped);
    transfer.Align();
}

Font::Font(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

Font::~Font()
{
    // The font owns the open faces in its map, and they must be closed while the font data they
    // read still exists.
    CloseFontFaces(faces);
}

void Font::Reset()
{
    Super::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

void Font::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Font, sizeof(Font), &ProduceObject<Font>);
}

// The size is stored as a float and cut towards zero, so 13.7 is read as 13. The upper limit
// itself is refused, as 2147483648 is one more than the largest int32_t, while the lower limit
// fits exactly and is accepted.
void Font::SetFontSizeFromStored(float stored)
{
    // Beyond the int range (or not a number) the conversion is undefined; such a size is refused.
    if (!std::isfinite(stored) || stored >= 2147483648.0f || stored < -2147483648.0f)
    {
        ErrorStringObject(FormatString("Font '%s' stores an invalid font size (%g); it is read as 0", GetName(),
                                       static_cast<double>(stored))
                              .c_str(),
                          GetInstanceID());
        m_FontSize = 0;
        return;
    }
    m_FontSize = static_cast<int32_t>(stored);
}

// The order of the transfers is the stored layout, so moving, adding or removing one changes the
// format.
template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    TRANSFER(m_AsciiStartOffset);
    TRANSFER(m_Kerning);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_CharacterSpacing);
    TRANSFER(m_CharacterPadding);
    TRANSFER(m_ConvertCase);
    TRANSFER(m_DefaultMaterial);
    // While a type tree is built, the table is transferred as for any other font, whatever the
    // font's kind.
    if (IsDynamic() && !TransferFunction::kIsBuildingTypeTree)
    {
        // A dynamic font's glyphs are made at run time: written empty, and a stored table is read and dropped.
        CharacterInfos discarded;
        transfer.Transfer(discarded, "m_CharacterRects");
        if constexpr (TransferFunction::kIsReading)
            m_CharacterRects.clear();
    }
    else
        TRANSFER(m_CharacterRects);
    transfer.Transfer(m_Texture, "m_Texture", kMetaHideInEditor);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kMetaHideInEditor);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaHideInEditor);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        CloseFontFaces(faces);  // the faces read the old bytes
    transfer.Transfer(m_FontData, "m_FontData", kMetaHideInEditor);
    transfer.Align();
    // The size goes through a float local because that is its stored type; the member is set from
    // it only when reading, so writing a font leaves its size alone.
    float storedSize = static_cast<float>(m_FontSize);
    transfer.Transfer(storedSize, "m_FontSize", kMetaHideInEditor);
    if constexpr (TransferFunction::kIsReading)
        SetFontSizeFromStored(storedSize);
    transfer.Transfer(m_Ascent, "m_Ascent", kMetaHideInEditor);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kMetaHideInEditor);
    transfer.Transfer(m_FontNames, "m_FontNames", kMetaHideInEditor);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaHideInEditor);
    transfer.Align();
    TRANSFER(m_FontRenderingMode);
}

IMPLEMENT_OBJECT_SERIALIZE(Font)

void Font::SetFontData(const void* bytes, size_t sizeBytes)
{
    // The faces are not reopened here; until LoadFontDataFaces runs, the map stays empty.
    CloseFontFaces(faces);  // the faces read the old bytes
    const char* first = static_cast<const char*>(bytes);
    m_FontData.assign(first, first + sizeBytes);
}

// The case is changed first and the offset taken off afterwards. With lower-casing and an offset
// of 32, 'A' (65) becomes 97 and then 65. A code below the offset, such as 10, gives -22, which as
// unsigned is a huge value and so lies outside the code table.
int32_t Font::ConvertCharacterCode(int32_t code) const
{
    // Only ASCII letters change case; every other code is only offset.
    if (m_ConvertCase == kLowerCase && code >= 'A' && code <= 'Z')
        code += 'a' - 'A';
    else if (m_ConvertCase == kUpperCase && code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    // Wraps instead of overflowing; the sorted list compares codes as unsigned.
    return static_cast<int32_t>(static_cast<uint32_t>(code) - static_cast<uint32_t>(m_AsciiStartOffset));
}

// The font's own size is written as 0, so both ways of asking reach the same glyph: with a font
// size of 16, a request for 16 becomes 0 and one for 20 stays 20. A font that is not dynamic has
// glyphs of one size and style only, so any other request is reported and then answered with the
// plain glyph.
void Font::NormalizeSizeAndStyle(int32_t& size, int32_t& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.", GetInstanceID());
        size = 0;
        style = 0;
    }
}

// Expects a converted code and a normalised size and style. The pointer it returns leads into
// sortedCharacters and is no longer valid once an entry is inserted or the lookup is rebuilt.
CharacterInfo* Font::FindCharacter(int32_t convertedCode, int32_t size, int32_t style)
{
    const uint32_t code = static_cast<uint32_t>(convertedCode);
    auto at = std::lower_bound(sortedCharacters.begin(), sortedCharacters.end(), code,
                               [size, style](const CharacterInfo& entry, uint32_t key) {
                                   return CharacterKeyLess(entry, key, size, style);
                               });
    // The search gives the first entry not below the key, which may be a different glyph, so all
    // three parts are compared again.
    if (at == sortedCharacters.end() || at->index != code || at->size != size || at->style != style)
        return nullptr;
    return &*at;
}

// For a code inside the table this returns the slot even when no glyph fills it, so a result other
// than null does not prove that the glyph exists. HasCharacterInTexture is the call that tells the
// two apart.
CharacterInfo* Font::LookupCharacter(int32_t code, int32_t size, int32_t style)
{
    NormalizeSizeAndStyle(size, style);
    const int32_t converted = ConvertCharacterCode(code);
    // The cast turns a negative code into a large one, so this one comparison guards both ends of
    // the table.
    if (static_cast<uint32_t>(converted) < kCodeTableSize && size == 0 && style == 0)
        return &codeTable[converted];
    return FindCharacter(converted, size, style);
}

bool Font::GetCharacterRenderInfo(int32_t code, int32_t size, int32_t style, CharacterRenderInfo& outInfo)
{
    // Reset first, so a caller that ignores the false result reads default values and not those of
    // an earlier glyph.
    outInfo = CharacterRenderInfo();
    const CharacterInfo* entry = LookupCharacter(code, size, style);
    if (entry == nullptr)
        return false;
    outInfo.vert = entry->vert;
    outInfo.uv = entry->uv;
    outInfo.flipped = entry->flipped;
    return true;
}

bool Font::HasCharacterInTexture(int32_t code, int32_t size, int32_t style)
{
    NormalizeSizeAndStyle(size, style);
    const int32_t converted = ConvertCharacterCode(code);
    CharacterInfo* entry = nullptr;
    if (static_cast<uint32_t>(converted) < kCodeTableSize && size == 0 && style == 0)
    {
        CharacterInfo& slot = codeTable[converted];
        // A dynamic glyph that could not be rasterised keeps its zero-advance slot: it is not rendered again.
        if (slot.width != 0.0f || (IsDynamic() && slot.index == static_cast<uint32_t>(converted)))
            entry = &slot;
        else if (slot.index == kStoredArrayPosition)
            entry = FindCharacter(converted, size, style);
    }
    else
        entry = FindCharacter(converted, size, style);
    if (entry == nullptr)
        return false;
    // Marks the glyph as used in this frame. The stamp goes on the lookup's copy, not on the entry
    // in m_CharacterRects, and a rebuild of the lookup drops it.
    entry->lastUsedFrame = FontFrameCounter();
    return true;
}

bool Font::HasCharacter(int32_t code)
{
    // A dynamic font claims every code from 32 up without looking for a glyph; only control codes
    // are refused.
    if (IsDynamic())
        return code >= 32;
    return HasCharacterInTexture(code, 0, 0);
}

float Font::GetCharacterWidth(int32_t code, int32_t size, int32_t style)
{
    const CharacterInfo* entry = LookupCharacter(code, size, style);
    // m_Kerning is a factor on the advance, not an added distance: a width of 10 with a factor of
    // 1.2 gives 12. A glyph that is not found takes no room.
    return entry != nullptr ? entry->width * m_Kerning : 0.0f;
}

float Font::GetLineSpacing(int32_t size) const
{
    // The spacing is stored for the font's own size and scaled in proportion: with a font size of
    // 16 and a spacing of 18, size 32 gives 36. A font size of 0 has no proportion to scale by, so
    // the stored value is returned.
    if (size == 0 || m_FontSize == 0)
        return m_LineSpacing;
    return static_cast<float>(size) * m_LineSpacing / static_cast<float>(m_FontSize);
}

// The inverse of GetLineSpacing: with the same font, a spacing of 36 gives size 32.
float Font::GetSizeForLineSpacing(float value) const
{
    return static_cast<float>(m_FontSize) * value / m_LineSpacing;
}

void Font::RebuildCharacterLookup()
{
    std::fill(std::begin(codeTable), std::end(codeTable), CharacterInfo());
    sortedCharacters.clear();
    for (size_t position = 0; position < m_CharacterRects.size(); ++position)
    {
        CharacterInfo& entry = m_CharacterRects[position];
        // An entry marked this way takes its place in the table as its code, so the fourth entry
        // gets code 3. The code is written back into m_CharacterRects, so later rebuilds find it
        // already set.
        if (entry.index == kStoredArrayPosition)
            entry.index = static_cast<uint32_t>(position);
        InsertIntoLookup(entry);
    }
    sortedKerning.assign(m_KerningValues.entries.begin(), m_KerningValues.entries.end());
    // A stable sort keeps pairs with the same key in stored order, so FindKerning finds the first
    // of them.
    std::stable_sort(sortedKerning.begin(), sortedKerning.end(),
                     [](const FontKerningPair& a, const FontKerningPair& b) { return a.first < b.first; });
}

void Font::InsertIntoLookup(const CharacterInfo& entry)
{
    if (entry.index < kCodeTableSize && entry.size == 0 && entry.style == 0)
    {
        // Here a later entry replaces an earlier one with the same code, unlike in the sorted list
        // below.
        codeTable[entry.index] = entry;
        return;
    }
    auto at = std::lower_bound(sortedCharacters.begin(), sortedCharacters.end(), entry,
                               [](const CharacterInfo& a, const CharacterInfo& b) {
                                   return CharacterKeyLess(a, b.index, b.size, b.style);
                               });
    // The first of several entries with one key stays.
    if (at != sortedCharacters.end() && at->index == entry.index && at->size == entry.size && at->style == entry.style)
        return;
    sortedCharacters.insert(at, entry);
}

void Font::SetCharacterRects(const CharacterInfos& rects)
{
    m_CharacterRects = rects;
    RebuildCharacterLookup();
}

void Font::SetKerningValues(const FontKerningValues& values)
{
    m_KerningValues = values;
    RebuildCharacterLookup();
}

// The codes are compared as given, without the case change or offset that glyph lookups apply.
// When the pair is missing, outAmount is left untouched, so the caller must test the result.
bool Font::FindKerning(uint16_t first, uint16_t second, float& outAmount) const
{
    const std::pair<uint16_t, uint16_t> key(first, second);
    auto at = std::lower_bound(sortedKerning.begin(), sortedKerning.end(), key,
                               [](const FontKerningPair& entry, const std::pair<uint16_t, uint16_t>& wanted) {
                                   return entry.first < wanted;
                               });
    if (at == sortedKerning.end() || at->first != key)
        return false;
    outAmount = at->second;
    return true;
}

void Font::CacheFontForText(const uint16_t* text, int32_t length, int32_t size, int32_t style, const RichTextTag* tags,
                            uint64_t tagCount)
{
    // A failed request has reported itself; the layout draws what the table holds.
    RequestCharactersInTexture(text, length, size, style, tags, tagCount);
}

void Font::InvokeFontTextureRebuilt()
{
    // Without a script object nothing is raised, and none is created just for the event;
    // OnAfterLoad raises it directly and does create one.
    if (GetScriptWrapper() != nullptr)
        RaiseTextureRebuiltEvent(*this);
}

void Font::ApplyLegacyPixelScale()
{
    // A negative scale marks values still to be converted. The result stored below is positive, so
    // a second call changes nothing. With -512 and a texture 1024 wide the scale is 0.5: a glyph
    // width of 10 becomes 20, and a line spacing of 16 becomes 32.
    if (!(m_PixelScale < 0.0f))
        return;
    const Texture* texture = m_Texture.Resolve();
    if (texture == nullptr)
        if (Material* material = m_DefaultMaterial.Resolve())
            texture = material->GetTexture(FastPropertyName("_MainTex")).Resolve();
    // A texture of width 0 gives no scale to divide by.
    const int32_t textureWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    const float scale = textureWidth > 0 ? -m_PixelScale / static_cast<float>(textureWidth) : 1.0f;
    m_PixelScale = scale;
    for (CharacterInfo& entry : m_CharacterRects)
    {
        // Each glyph gets the same quad, one texture pixel's worth of scale in size, with a
        // negative height.
        entry.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
        entry.width /= scale;
    }
    m_LineSpacing /= scale;
}

void Font::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Must come before the lookup is built, since it changes the entries that the lookup copies.
    ApplyLegacyPixelScale();
    RebuildCharacterLookup();
    // The lowest bit of the mode tells a load from file. For a font that is not dynamic, such a
    // load triggers no rebuild of texts.
    const bool readFromFile = (mode & 1) != 0;
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back("Arial");
        }
        LoadFontDataFaces();
        ResetCachedTexture();
        // Last: a handler may destroy or unload the font, which the loader tells by looking its ID up again.
        if (readFromFile)
            RaiseTextureRebuiltEvent(*this);
        else
            RebuildAllTextMeshes();
    }
    else if (!readFromFile)
        RebuildAllTextMeshes();
}

void Font::LoadFontDataFaces()
{
    if (m_FontData.empty())
        return;
    FT_Face face = OpenFontFaceFromMemory(m_FontData.data(), m_FontData.size(), 0);
    if (face == nullptr)
    {
        ErrorStringObject("Failed to load font from memory", GetInstanceID());
        return;
    }
    std::string family = GetFontFaceFamilyName(face);
    if (family.empty())
        family = "Unreadeable font name.";
    // Only the first name is compared, so the family is put in front even if it also stands
    // further down the list.
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const int32_t style = GetFontFaceStyleBits(face);
    // Hands the face over to the map. A different face already stored under the key is closed
    // first, through a temporary map because CloseFontFaces works on maps; otherwise its handle
    // would be lost.
    const auto store = [this](const FontFaceKey& key, FT_Face opened) {
        FT_Face& slot = faces[key];
        if (slot != nullptr && slot != opened)
        {
            FontFaceMap old;
            old.emplace(key, slot);
            CloseFontFaces(old);
        }
        slot = opened;
    };
    // From here on the map owns the face, which still reads from m_FontData, so those bytes must
    // not change while it is open.
    store(FontFaceKey{family, style}, face);
    // A regular-style search finds the font's own file too.
    if (style != 0)
        if (FT_Face regular = OpenFontFaceFromMemory(m_FontData.data(), m_FontData.size(), 0))
            store(FontFaceKey{family, 0}, regular);
}

FT_Face Font::FindFace(int32_t style, uint32_t code)
{
    // The font's default style bits are added to the requested ones: style 2 on a font with
    // default style 1 searches for 3.
    return FindFontFace(faces, m_FontNames, m_FallbackFonts, style | static_cast<int32_t>(m_DefaultStyle), code);
}

void Font::RebuildAllTextMeshes()
{
    // Cached layouts of the old glyphs must not serve the new ones.
    TextMeshCache::Clear();
    // By instance ID: laying a text out may destroy objects.
    std::vector<InstanceID> textMeshes;
    FindInstanceIDsOfClass(ClassIDs::TextMesh, &textMeshes, true);
    // Each ID is looked up at its turn, so a text mesh destroyed by an earlier one's layout is
    // skipped.
    for (InstanceID id : textMeshes)
        if (auto* textMesh = static_cast<TextMesh*>(FindLoadedObject(id)))
            textMesh->ApplyToMesh();
}
