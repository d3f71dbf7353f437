// TextMeshCache: the process-wide list of cached text meshes, their generation into meshes, placement and drawing,
// and the hooks through which TextMesh components reach them.
#include "text_gui/text/TextMeshCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "core/AABB.h"
#include "core/DynamicVBO.h"
#include "core/MemoryManager.h"
#include "core/MurmurHash.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassIDs.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/Mesh.h"
#include "render/MeshRenderer.h"
#include "render/TextMesh.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "text_gui/text/TextLayout.h"

namespace
{
// One past the nine real anchors 0 to 8; a request with it matches any anchor, and Get stores 0 in
// its place.
constexpr int32_t kAnyAnchor = 9;
constexpr int32_t kAlignmentFromAnchor = 3;
constexpr int32_t kFramesKept = 5;
// The material-0 index list lives on the stack up to this many bytes.
constexpr size_t kStackIndexBytes = 1999;
constexpr const char* kDefaultFontName = "Arial.ttf";

// Holds the same entries twice: the vector keeps them in order, the map finds them. Adding or
// dropping an entry must change both, or one is left with a pointer to a deleted entry.
struct CacheState
{
    std::vector<CachedTextMesh*> entries;
    // The entries by lookup hash, each list in the order the entries were made. Anchor and alignment stay out of
    // the key, as a request of any anchor must find an entry of every anchor among those of its text.
    std::unordered_map<uint64_t, std::vector<CachedTextMesh*>> byHash;
    // Set only once a registry was there to ask: an earlier request is tried again later, while a
    // font that was not found is not searched for anew each time.
    bool defaultFontLookedUp = false;
    InstanceID defaultFont = 0;

    ~CacheState()
    {
        // At process exit only the list goes; the meshes went with the object table.
        for (CachedTextMesh* entry : entries)
        {
            // Keeps the entry's destructor from looking for the old mesh.
            entry->mesh = 0;
            delete entry;
        }
    }
};

CacheState& State()
{
    static CacheState state;
    return state;
}

Font* DefaultFont()
{
    CacheState& state = State();
    if (!state.defaultFontLookedUp)
    {
        if (BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry())
        {
            state.defaultFontLookedUp = true;
            if (Object* found = registry->Find(ClassIDs::Font, kDefaultFontName))
                state.defaultFont = found->GetInstanceID();
        }
    }
    return static_cast<Font*>(CheckReferencedClass(FindLoadedObject(state.defaultFont), ClassIDs::Font));
}

// A float's bits for hashing, with -0 taken as 0 as the comparison takes them.
uint32_t HashedFloatBits(float value)
{
    // Both zeros leave the bits at 0. Copied as it is, -0 would give 0x80000000 and so a different
    // hash for settings that compare equal.
    uint32_t bits = 0;
    if (value != 0.0f)
        std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The settings compared besides anchor and alignment, then the text.
uint64_t LookupHash(InstanceID font, float wrapWidth, float tabSize, float lineSpacing, int32_t fontSize,
                    int32_t fontStyle, bool richText, bool pixelCorrect, PackedColorRGBA color, const UTF16* text,
                    int32_t length)
{
    // Eight 32-bit words have no padding, so equal settings give equal bytes to hash. The flags
    // share a word: rich text alone gives 1, pixel correct alone 2, both 3.
    const uint32_t settings[8] = {static_cast<uint32_t>(font),
                                  HashedFloatBits(wrapWidth),
                                  HashedFloatBits(tabSize),
                                  HashedFloatBits(lineSpacing),
                                  static_cast<uint32_t>(fontSize),
                                  static_cast<uint32_t>(fontStyle),
                                  (richText ? 1u : 0u) | (pixelCorrect ? 2u : 0u),
                                  uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 |
                                      uint32_t(color.a) << 24};
    const uint64_t seed = MurmurHash64A(settings, static_cast<int32_t>(sizeof(settings)), 0);
    return MurmurHash64A(text, length * 2, seed);
}

// Takes the entry out of its hash list.
void Unindex(CacheState& state, CachedTextMesh* entry)
{
    // Relies on lookupHash still being the value the entry was filed under.
    const auto found = state.byHash.find(entry->lookupHash);
    if (found == state.byHash.end())
        return;
    std::vector<CachedTextMesh*>& list = found->second;
    // Get files the entry in this list, so the find succeeds; erasing at end() would be undefined.
    list.erase(std::find(list.begin(), list.end(), entry));
    if (list.empty())
        state.byHash.erase(found);
}

// Length 0 is settled before memcmp, which must not be given the null pointer an empty text may
// have.
bool SameText(const UTF16String& a, const UTF16* text, int32_t length)
{
    return a.length == length && (length == 0 || memcmp(a.text, text, static_cast<size_t>(length) * 2) == 0);
}

bool SameColor(PackedColorRGBA a, PackedColorRGBA b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

float SnapIf(bool snap, float v)
{
    return snap ? std::floor(v + 0.5f) : v;
}

// 16-byte aligned memory for the material-0 index list of a long text.
struct TemporaryIndexStorage
{
    explicit TemporaryIndexStorage(size_t bytes)
        : memory(static_cast<uint16_t*>(
              AllocWithLabel(bytes, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__)))
    {
    }
    ~TemporaryIndexStorage()
    {
        if (memory != nullptr)
            FreeWithLabel(memory, kMemTempAlloc);
    }
    uint16_t* memory;
};
} // namespace

// The mesh is owned but held by ID, so one already destroyed elsewhere is simply not found.
CachedTextMesh::~CachedTextMesh()
{
    if (Object* owned = FindLoadedObject(mesh))
        DeleteObjectNow(owned);
}

Mesh* CachedTextMesh::GetMesh() const
{
    return static_cast<Mesh*>(CheckReferencedClass(FindLoadedObject(mesh), ClassIDs::Mesh));
}

// Prepare tells how many characters there can be, the index storage is sized from that, and the
// layout's own Generate then fills it. With the font gone the entry keeps the mesh and rectangle
// it had.
void CachedTextMesh::Generate()
{
    auto* fontObject = static_cast<Font*>(CheckReferencedClass(FindLoadedObject(font), ClassIDs::Font));
    if (fontObject == nullptr)
        return;
    LabeledArray<UIVertex> vertices(kMemFont);
    TextLayout layout(text.text, text.length, *fontObject, color, fontSize, Vector2f(wrapWidth, FLT_MAX), richText,
                      fontStyle, 1.0f, lineSpacing, 1.0f, alignment, TruncateSaturated(tabSize), pixelCorrect,
                      false, vertices);
    layout.Prepare();
    if (layout.GetMaxCharacters() < 0)
        return;
    const size_t indexCount = static_cast<size_t>(layout.GetMaxCharacters()) * 6;
    const size_t indexBytes = indexCount * sizeof(uint16_t);
    alignas(16) uint8_t stackIndices[kStackIndexBytes];
    // Two triangles a character make six indices of two bytes. 165 characters need 1980 bytes,
    // 1995 with the 15 to spare, and stay on the stack; 166 need 1992, then 2007, and go to the
    // heap.
    if (indexBytes + 15 <= kStackIndexBytes)
    {
        layout.SetFirstIndexStorage(reinterpret_cast<uint16_t*>(stackIndices), indexCount);
        layout.Generate();
        // Must come before FillFromLayout, which builds the mesh bounds from textRect.
        textRect = layout.GetTextRect();
        FillFromLayout(layout);
        return;
    }
    TemporaryIndexStorage heapIndices(indexBytes);
    if (heapIndices.memory != nullptr)
        layout.SetFirstIndexStorage(heapIndices.memory, indexCount);
    layout.Generate();
    textRect = layout.GetTextRect();
    FillFromLayout(layout);
}

// The first fill creates the mesh and later ones clear and reuse it while it lives. If none can be
// made, the cursor positions are left as they were.
void CachedTextMesh::FillFromLayout(const TextLayout& layout)
{
    Mesh* target = GetMesh();
    if (target == nullptr)
    {
        target = CreateHiddenMesh();
        if (target == nullptr)
            return;
        target->MarkDynamic();
        mesh = target->GetInstanceID();
    }
    else
        target->Clear(true);

    const uint32_t vertexCount = layout.GetVertexCount();
    target->ResizeVertices(vertexCount, kTextMeshChannelMask, target->GetStreamLayout(), target->GetChannelFormats());
    const VertexData& data = target->GetVertexData();
    const StrideIterator positions = data.GetChannel(kShaderChannelVertex);
    const StrideIterator colors = data.GetChannel(kShaderChannelColor);
    const StrideIterator uvs = data.GetChannel(kShaderChannelTexCoord0);
    for (uint32_t v = 0; v < vertexCount && positions.pointer != nullptr; ++v)
    {
        const UIVertex& vertex = layout.GetVertex(v);
        // Position 12, colour 4 and uv0 8 bytes make the 24-byte vertex that Render copies whole;
        // normal, uv1 and tangent are dropped.
        memcpy(positions.pointer + static_cast<size_t>(v) * positions.stride, &vertex.position, 12);
        if (colors.pointer != nullptr)
            memcpy(colors.pointer + static_cast<size_t>(v) * colors.stride, &vertex.color, 4);
        if (uvs.pointer != nullptr)
            memcpy(uvs.pointer + static_cast<size_t>(v) * uvs.stride, &vertex.uv0, 8);
    }

    const int32_t materials = layout.GetMaterialCount();
    target->SetSubMeshCount(static_cast<uint32_t>(materials), false);
    for (int32_t m = 0; m < materials; ++m)
    {
        const LabeledArray<uint16_t>& list = layout.GetIndices(m);
        if (!list.Empty())
            target->SetIndices(list.Data(), static_cast<uint32_t>(list.Size()), static_cast<uint32_t>(m),
                               kMeshTopologyTriangles, kMeshIndices16Bit);
    }

    AABB bounds;
    bounds.Encapsulate(Vector3f(textRect.x, textRect.y, 0.0f));
    bounds.Encapsulate(Vector3f(textRect.x + textRect.width, textRect.y + textRect.height, 0.0f));
    target->SetBounds(bounds);
    target->SetChannelsDirty(target->GetChannelMask(), true);

    // One more than the characters, for the cursor behind the last. The positions are copied
    // because the layout is gone once Generate returns.
    const int32_t positionsCount = layout.GetMaxCharacters() + 1;
    cursorPositions.assign(layout.GetCursorPositions(), layout.GetCursorPositions() + positionsCount);
}

// The anchor splits into a column (anchor % 3) and a row (anchor / 3). Anchor 5 is column 2, row
// 1: in a rectangle at 10, 20 of size 100 by 50, a text 30 high gets x 110 and y (20 + 70 - 30) /
// 2 = 30. The text's width plays no part in x. An anchor outside 0 to 8 gives 0, 0 and not the
// rectangle's corner.
Vector2f CachedTextMesh::GetAlignmentOffset(const Rectf& rect) const
{
    if (anchor < 0 || anchor >= kAnyAnchor)
        return Vector2f(0.0f, 0.0f);
    const int32_t column = anchor % 3;
    const int32_t row = anchor / 3;
    float x = rect.x;
    if (column == 1)
        x = rect.x + rect.width / 2.0f;
    else if (column == 2)
        x = rect.x + rect.width;
    const float textHeight = textRect.height;
    float y = rect.y;
    if (row == 1)
        y = (rect.y + (rect.y + rect.height) - textHeight) / 2.0f;
    else if (row == 2)
        y = rect.y + rect.height - textHeight;
    return Vector2f(SnapIf(pixelCorrect, x), SnapIf(pixelCorrect, y));
}

Vector2f CachedTextMesh::GetCursorPosition(const Rectf& rect, int32_t index) const
{
    if (cursorPositions.empty())
        return GetAlignmentOffset(rect);
    if (index < 0)
        index = 0;
    else
    {
        index = std::min(index, text.length);
        // Four vertices a character must stay within 16-bit indices: index 16382 gives 65532 and
        // passes, 16383 gives 65536 and is replaced by the layout's limit. The 64-bit product
        // cannot overflow.
        if (static_cast<int64_t>(index) * 4 + 4 > 65535)
            index = TextLayout::kMaxCharactersForIndices;
    }
    // The number of positions comes from the layout, not from text.length, so the index is held to
    // the vector as well.
    index = std::min<int32_t>(index, static_cast<int32_t>(cursorPositions.size()) - 1);
    const Vector2f offset = GetAlignmentOffset(rect);
    const Vector2f& at = cursorPositions[static_cast<size_t>(index)];
    return Vector2f(at.x + offset.x, at.y + offset.y);
}

// Without a mesh, a device or a chunk nothing is drawn, but the entry still counts as used.
void CachedTextMesh::Render(const VertexChannelBindings& channels)
{
    const Mesh* source = GetMesh();
    if (source != nullptr && IsGfxDevicePresent())
        if (DynamicVBO* buffer = GetMainGfxDevice().GetDynamicVBO())
        {
            const uint32_t vertexCount = source->GetVertexCount();
            const uint32_t indexCount = source->GetIndexCount();
            void* vertexMemory = nullptr;
            void* indexMemory = nullptr;
            const VertexData& data = source->GetVertexData();
            if (data.GetDataPointer() != nullptr &&
                buffer->GetChunk(kTextMeshChannelMask, vertexCount, indexCount, kDynamicTriangles, &vertexMemory,
                                 &indexMemory))
            {
                // A raw copy, right only while the mesh keeps its vertices interleaved at 24 bytes
                // as the chunk's channel mask lays them out.
                memcpy(vertexMemory, data.GetDataPointer(), static_cast<size_t>(vertexCount) * kTextMeshVertexStride);
                if (indexCount != 0 && indexMemory != nullptr)
                    memcpy(indexMemory, source->GetIndexBuffer().data(), static_cast<size_t>(indexCount) * 2);
                buffer->ReleaseChunk(vertexCount, indexCount);
                buffer->DrawChunk(channels);
            }
        }
    lastUsedFrame = TextMeshCache::CurrentFrame();
}

namespace TextMeshCache
{
// With no counter installed the frame stays 0, so entries do not age and Cleanup drops none.
int32_t CurrentFrame()
{
    const FontPlatformHooks& hooks = GetFontPlatformHooks();
    return hooks.frameCounter != nullptr ? hooks.frameCounter() : 0;
}

// Normalises the request first, so that requests with the same result share a key, then searches,
// and generates on a miss. The pointer stays the cache's and is good until Cleanup or Clear drops
// the entry, so a caller should ask again rather than keep it.
CachedTextMesh* Get(const UTF16* text, int32_t length, Font* font, int32_t anchor, int32_t alignment, bool richText,
                    bool pixelCorrect, PackedColorRGBA color, int32_t fontSize, float wrapWidth, float tabSize,
                    float lineSpacing, int32_t fontStyle)
{
    if (font == nullptr)
        font = DefaultFont();
    if (font == nullptr)
        return nullptr;
    if (text == nullptr || length < 0)
        length = 0;
    const bool overrides = fontSize != 0 || fontStyle != 0;
    if (!font->IsDynamic())
    {
        // A non-dynamic font takes no overrides; with them zeroed here, requests that differ only
        // in them share one entry.
        fontSize = 0;
        fontStyle = 0;
    }
    // Anchor 5 gives alignment 2 and anchor 9 gives 0. Done before the search, since the resolved
    // value is what entries hold.
    if (alignment == kAlignmentFromAnchor)
        alignment = anchor >= 0 && anchor < kAnyAnchor ? anchor % 3 : 0;

    CacheState& state = State();
    const InstanceID fontID = font->GetInstanceID();
    const uint64_t hash = LookupHash(fontID, wrapWidth, tabSize, lineSpacing, fontSize, fontStyle, richText,
                                     pixelCorrect, color, text, length);
    if (const auto found = state.byHash.find(hash); found != state.byHash.end())
    {
        for (CachedTextMesh* entry : found->second)
        {
            // Requests that differ can share a hash, so the settings are compared in full; anchor
            // 9 skips the alignment too and takes the oldest entry that fits.
            if (entry->font == fontID &&
                (anchor == kAnyAnchor || (entry->anchor == anchor && entry->alignment == alignment)) &&
                entry->wrapWidth == wrapWidth && entry->tabSize == tabSize && entry->lineSpacing == lineSpacing &&
                SameText(entry->text, text, length) && entry->fontSize == fontSize &&
                entry->fontStyle == fontStyle && entry->richText == richText && entry->pixelCorrect == pixelCorrect &&
                SameColor(entry->color, color))
            {
                entry->lastUsedFrame = CurrentFrame();
                return entry;
            }
        }
    }

    // Reached on a miss, so text found in the cache does not log again.
    if (!font->IsDynamic() && overrides)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    auto* entry = new CachedTextMesh();
    entry->wrapWidth = wrapWidth;
    entry->anchor = anchor == kAnyAnchor ? 0 : anchor;
    entry->alignment = alignment;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->font = fontID;
    entry->fontSize = fontSize;
    entry->fontStyle = fontStyle;
    entry->color = color;
    entry->pixelCorrect = pixelCorrect;
    entry->text.CopyUnits(text, length);
    entry->lookupHash = hash;
    entry->Generate();
    // Filed even when no mesh came of it, so the same text is not laid out again on the next
    // request.
    state.entries.push_back(entry);
    state.byHash[hash].push_back(entry);
    return entry;
}

void Cleanup()
{
    CacheState& state = State();
    std::vector<CachedTextMesh*>& entries = state.entries;
    const int32_t now = CurrentFrame();
    // Backwards, so an erase shifts only entries already looked at.
    for (size_t i = entries.size(); i-- > 0;)
    {
        CachedTextMesh* entry = entries[i];
        // An entry last used in frame 10 stays through frame 15 and goes in frame 16.
        if (now - entry->lastUsedFrame > kFramesKept)
        {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            Unindex(state, entry);
            delete entry;
        }
    }
}

void Clear()
{
    CacheState& state = State();
    std::vector<CachedTextMesh*>& entries = state.entries;
    while (!entries.empty())
    {
        CachedTextMesh* entry = entries.back();
        entries.pop_back();
        // Before the delete, since Unindex reads the entry's hash.
        Unindex(state, entry);
        delete entry;
    }
}

// The live vector: a miss in Get, Cleanup or Clear changes it under a caller that is iterating.
const std::vector<CachedTextMesh*>& GetEntries()
{
    return State().entries;
}
} // namespace TextMeshCache

namespace
{
// intParameter goes in as the pixel-correct flag and floatParameter as the wrap width. A missing
// font fails here, without the fallback that Get has.
bool GenerateTextMesh(const TextMeshGeneratorRequest& request, TextMeshGeneration& out)
{
    auto* font = static_cast<Font*>(CheckReferencedClass(FindLoadedObject(request.font), ClassIDs::Font));
    if (font == nullptr)
        return false;
    const UTF16String text(request.text != nullptr ? request.text->c_str() : "");
    CachedTextMesh* entry = TextMeshCache::Get(
        text.text, text.length, font, request.anchor, request.alignment, request.richText, request.intParameter != 0,
        request.color, request.fontSize, request.floatParameter, request.tabSize, request.lineSpacing,
        request.fontStyle);
    if (entry == nullptr)
        return false;
    out.mesh = entry->GetMesh();
    out.width = entry->textRect.width;
    out.height = entry->textRect.height;
    // A plain pointer that TextMeshPlacement reads back, so it must be used before the cache drops
    // the entry.
    out.record = entry;
    return out.mesh != nullptr;
}

void TextMeshPlacement(const TextMeshGeneration& generation, const Rectf& rect, float& outX, float& outY)
{
    const auto* entry = static_cast<const CachedTextMesh*>(generation.record);
    const Vector2f offset = entry != nullptr ? entry->GetAlignmentOffset(rect) : Vector2f(0.0f, 0.0f);
    outX = offset.x;
    outY = offset.y;
}

float TextMeshFontPixelScale(InstanceID fontID)
{
    const auto* font = static_cast<const Font*>(CheckReferencedClass(FindLoadedObject(fontID), ClassIDs::Font));
    return font != nullptr ? font->GetPixelScale() : 1.0f;
}
} // namespace

void InstallTextMeshGenerator()
{
    TextMeshGeneratorHooks hooks;
    hooks.generate = &GenerateTextMesh;
    hooks.placementOffset = &TextMeshPlacement;
    hooks.fontPixelScale = &TextMeshFontPixelScale;
    SetTextMeshGeneratorHooks(hooks);
}
