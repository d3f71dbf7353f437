// Tests of the text mesh cache: matching, clean-up by frame, the generated mesh and its layout, placement and
// cursor positions, the override warning, and TextMesh components generating through it.
#include "text_gui/text/TextMeshCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/tests/MemoryDynamicVBO.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "render/Mesh.h"
#include "render/TextMesh.h"
#include "tests/support/LogCapture.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "text_gui/tests/FontTestSupport.h"
#include "text_gui/tests/TextTestFont.h"

namespace
{
using namespace TextTestFont;

int32_t gFrame = 0;

class TextMeshCacheTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        FontPlatformHooks hooks;
        hooks.frameCounter = [] { return gFrame; };
        SetFontPlatformHooks(hooks);
        gFrame = 0;
        font = &MakeFont();
        TextTestFont::Fill(*font);
    }
    void TearDown() override
    {
        TextMeshCache::Clear();
        SetTextMeshGeneratorHooks({});
        FontTest::TearDown();
    }

    CachedTextMesh* Get(const std::u16string& text, int32_t anchor = 0, int32_t alignment = 0,
                        PackedColorRGBA color = PackedColorRGBA(255, 255, 255, 255), bool pixelCorrect = false,
                        int32_t fontSize = 0, int32_t fontStyle = 0)
    {
        return TextMeshCache::Get(reinterpret_cast<const UTF16*>(text.data()), static_cast<int32_t>(text.size()), font,
                                  anchor, alignment, false, pixelCorrect, color, fontSize, 0.0f, 4.0f, 1.0f,
                                  fontStyle);
    }

    Font* font = nullptr;
};

TEST_F(TextMeshCacheTest, RequestsMatchOnEverySettingAndAnchorNineMatchesAny)
{
    CachedTextMesh* opaque = Get(u"AB", 4, 1, PackedColorRGBA(9, 9, 9, 255));
    CachedTextMesh* faint = Get(u"AB", 4, 1, PackedColorRGBA(9, 9, 9, 254));
    EXPECT_NE(opaque, faint);
    EXPECT_EQ(TextMeshCache::GetEntries().size(), 2u);
    EXPECT_EQ(Get(u"AB", 4, 1, PackedColorRGBA(9, 9, 9, 255)), opaque);
    EXPECT_NE(Get(u"AB", 4, 2, PackedColorRGBA(9, 9, 9, 255)), opaque);
    EXPECT_NE(Get(u"AC", 4, 1, PackedColorRGBA(9, 9, 9, 255)), opaque);

    // Anchor 9 finds the first entry of any anchor and alignment; one it makes stores anchor 0.
    EXPECT_EQ(Get(u"AB", 9, 1, PackedColorRGBA(9, 9, 9, 255)), opaque);
    CachedTextMesh* fresh = Get(u"new", 9, 2);
    EXPECT_EQ(fresh->anchor, 0);
    EXPECT_EQ(fresh->alignment, 2);

    // Alignment 3 takes the anchor's column.
    EXPECT_EQ(Get(u"x", 5, 3)->alignment, 2);
    EXPECT_EQ(Get(u"x", 7, 3)->alignment, 1);
    EXPECT_EQ(Get(u"x", 6, 3)->alignment, 0);
    EXPECT_EQ(Get(u"x", 7, 1), Get(u"x", 7, 3));
}

TEST_F(TextMeshCacheTest, AmongManyEntriesEachRequestFindsItsOwnAndAnchorNineTheFirstMade)
{
    // Entries of one text under two anchors, among many of other texts: a request finds the entry of its
    // anchor, anchor 9 the first made of that text, also once the first made is gone. "twin" is made under anchor
    // 6, then under anchor 2.
    const auto label = [](int32_t i) {
        std::u16string text = u"label ";
        for (const char digit : std::to_string(i))
            text.push_back(static_cast<char16_t>(digit));
        return text;
    };
    std::vector<CachedTextMesh*> made;
    for (int32_t i = 0; i < 300; ++i)
        made.push_back(Get(label(i), i % 9, i % 3));
    CachedTextMesh* first = Get(u"twin", 6, 0);
    gFrame = 3;
    CachedTextMesh* second = Get(u"twin", 2, 1);
    ASSERT_NE(first, second);
    ASSERT_EQ(TextMeshCache::GetEntries().size(), 302u);
    for (int32_t i : {0, 1, 137, 299})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Get(label(i), i % 9, i % 3), made[static_cast<size_t>(i)]);
        EXPECT_EQ(Get(label(i), 9, 0), made[static_cast<size_t>(i)]);
        EXPECT_NE(Get(label(i), (i + 1) % 9, i % 3), made[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(Get(u"twin", 2, 1), second);
    EXPECT_EQ(Get(u"twin", 6, 0), first);
    EXPECT_EQ(Get(u"twin", 9, 2), first);
    // Each of the four labels above got one entry more, under the next anchor.
    EXPECT_EQ(TextMeshCache::GetEntries().size(), 306u);

    // Everything above was last used in frame 3 at the latest. The "twin" of anchor 2, used again in frame 8, is
    // all that frame 9 keeps, and now what anchor 9 finds; asking for the dropped one makes it anew.
    gFrame = 8;
    EXPECT_EQ(Get(u"twin", 2, 1), second);
    gFrame = 9;
    TextMeshCache::Cleanup();
    ASSERT_EQ(TextMeshCache::GetEntries().size(), 1u);
    EXPECT_EQ(Get(u"twin", 9, 0), second);
    CachedTextMesh* remade = Get(u"twin", 6, 0);
    EXPECT_NE(remade, second);
    EXPECT_EQ(TextMeshCache::GetEntries().size(), 2u);
    EXPECT_EQ(Get(u"twin", 6, 0), remade);
}

TEST_F(TextMeshCacheTest, WrapWidthsOfMinusAndPlusZeroAreOneSetting)
{
    const std::u16string text = u"zero";
    const auto get = [&](float wrapWidth) {
        return TextMeshCache::Get(reinterpret_cast<const UTF16*>(text.data()), static_cast<int32_t>(text.size()), font,
                                  0, 0, false, false, PackedColorRGBA(255, 255, 255, 255), 0, wrapWidth, 4.0f, 1.0f, 0);
    };
    CachedTextMesh* plus = get(0.0f);
    EXPECT_EQ(get(-0.0f), plus);
    EXPECT_NE(get(1.0f), plus);
    EXPECT_EQ(TextMeshCache::GetEntries().size(), 2u);
}

TEST_F(TextMeshCacheTest, CleanupDropsEntriesUnusedForMoreThanFiveFrames)
{
    gFrame = 10;
    CachedTextMesh* kept = Get(u"kept");
    Get(u"kept");   // returned in frame 10
    CachedTextMesh* drawnLater = Get(u"drawn");
    Get(u"once");   // made in frame 10 and never asked for again: its last used frame stays 0
    const InstanceID onceMesh = TextMeshCache::GetEntries().back()->mesh;
    ASSERT_NE(FindLoadedObject(onceMesh), nullptr);
    EXPECT_EQ(kept->lastUsedFrame, 10);
    EXPECT_EQ(drawnLater->lastUsedFrame, 0);

    TextMeshCache::Cleanup();
    // The entry made and not used again is gone with its mesh; "drawn" too (also never used after its creation).
    ASSERT_EQ(TextMeshCache::GetEntries().size(), 1u);
    EXPECT_EQ(TextMeshCache::GetEntries()[0], kept);
    EXPECT_EQ(FindLoadedObject(onceMesh), nullptr);

    gFrame = 15;
    TextMeshCache::Cleanup();
    EXPECT_EQ(TextMeshCache::GetEntries().size(), 1u);
    gFrame = 16;
    TextMeshCache::Cleanup();
    EXPECT_TRUE(TextMeshCache::GetEntries().empty());

    Get(u"a");
    Get(u"b");
    TextMeshCache::Clear();
    EXPECT_TRUE(TextMeshCache::GetEntries().empty());
}

TEST_F(TextMeshCacheTest, EmptyTextGivesFourVerticesNoTrianglesAndOneCursor)
{
    CachedTextMesh* entry = Get(u"");
    Mesh* mesh = entry->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
    EXPECT_EQ(entry->textRect, Rectf(0, 0, 0, kLineSpacing));
    ASSERT_EQ(entry->cursorPositions.size(), 1u);
    EXPECT_FLOAT_EQ(entry->cursorPositions[0].x, 0);
    EXPECT_FLOAT_EQ(entry->cursorPositions[0].y, 0);
}

TEST_F(TextMeshCacheTest, MeshIsInterleavedPositionColourUvOfTheLayout)
{
    CachedTextMesh* entry = Get(u"AB", 0, 0, PackedColorRGBA(10, 20, 30, 40));
    Mesh* mesh = entry->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), 13);
    EXPECT_EQ(mesh->GetChannelMask(), kTextMeshChannelMask);
    EXPECT_EQ(mesh->GetVertexCount(), 12u);
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetDataSize(), 12u * 24u);
    const StrideIterator positions = data.GetChannel(kShaderChannelVertex);
    const StrideIterator colors = data.GetChannel(kShaderChannelColor);
    const StrideIterator uvs = data.GetChannel(kShaderChannelTexCoord0);
    EXPECT_EQ(positions.stride, 24u);
    EXPECT_EQ(colors.pointer - positions.pointer, 12);
    EXPECT_EQ(uvs.pointer - positions.pointer, 16);
    // Vertex 6 is Q2 of 'B' (pen 7): (7 + 1 + 5, 0 + 10); its colour the request's.
    float xy[2];
    memcpy(xy, positions.pointer + 6 * 24, sizeof(xy));
    EXPECT_FLOAT_EQ(xy[0], kLetterAdvance + kGlyphLeft + kGlyphWidth);
    EXPECT_FLOAT_EQ(xy[1], kGlyphHeight);
    EXPECT_EQ(colors.pointer[6 * 24 + 3], 40);
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles, 0);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    // The bounds span the text rect (0, 0, 14, 12).
    const AABB& bounds = mesh->GetBounds();
    EXPECT_FLOAT_EQ(bounds.GetMin().x, 0);
    EXPECT_FLOAT_EQ(bounds.GetMax().x, 2 * kLetterAdvance);
    EXPECT_FLOAT_EQ(bounds.GetMax().y, kLineSpacing);
}

TEST_F(TextMeshCacheTest, PlacementAndCursorPositions)
{
    // Text height 12 in the rect (0, 0, 101, 51), middle centre, snapped: x = floor(50.5 + 0.5) = 51,
    // y = floor((0 + 51 - 12) / 2 + 0.5) = 20.
    CachedTextMesh* centred = Get(u"AB", 4, 1, PackedColorRGBA(255, 255, 255, 255), true);
    const Vector2f offset = centred->GetAlignmentOffset(Rectf(0, 0, 101, 51));
    EXPECT_FLOAT_EQ(offset.x, 51);
    EXPECT_FLOAT_EQ(offset.y, 20);
    // Lower right, unsnapped: (10 + 30, 5 + 40 - 12).
    CachedTextMesh* lower = Get(u"AB", 8, 2);
    const Vector2f corner = lower->GetAlignmentOffset(Rectf(10, 5, 30, 40));
    EXPECT_FLOAT_EQ(corner.x, 40);
    EXPECT_FLOAT_EQ(corner.y, 33);

    // Right-aligned "AB" (width 14): cursors at -14, -7 and 0 from the origin.
    const Rectf rect(10, 5, 30, 40);
    EXPECT_FLOAT_EQ(lower->GetCursorPosition(rect, -1).x, 40 - 14);
    EXPECT_FLOAT_EQ(lower->GetCursorPosition(rect, 1).x, 40 - 7);
    EXPECT_FLOAT_EQ(lower->GetCursorPosition(rect, 99).x, 40);
    EXPECT_FLOAT_EQ(lower->GetCursorPosition(rect, 99).y, 33);
}

// A TextMesh or GUIText stores its tab size as a float: one that is NaN or past the int range reaches the layout
// held to the int range (NaN as 0), so a tab stops where the width of that many spaces (3.5 each) says.
TEST_F(TextMeshCacheTest, ATabSizeOutsideTheIntRangeIsHeldToIt)
{
    struct Case
    {
        const char* what;
        float tabSize;
        float stopX;
    } cases[] = {
        {"three spaces, truncated", 3.0f, 10.0f},             // trunc(3.5 * 3)
        {"NaN", std::nanf(""), 0.0f},                          // no tab width: the pen stays
        {"past the int range", 1e20f, 2147483648.0f},          // trunc(3.5 * INT32_MAX) held to INT32_MAX
        {"below the int range", -1e20f, 0.0f},                 // a negative width: the pen stays
    };
    const std::u16string text = u"\tA";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CachedTextMesh* mesh =
            TextMeshCache::Get(reinterpret_cast<const UTF16*>(text.data()), static_cast<int32_t>(text.size()), font, 0,
                               0, false, false, PackedColorRGBA(255, 255, 255, 255), 0, 0.0f, c.tabSize, 1.0f, 0);
        ASSERT_NE(mesh, nullptr);
        EXPECT_FLOAT_EQ(mesh->GetCursorPosition(Rectf(0, 0, 100, 50), 1).x, c.stopX);
    }
}

// A recording device whose dynamic buffer is plain memory.
class DynamicBufferDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* GetDynamicVBO() override { return &buffer; }
    MemoryDynamicVBO buffer;
};

TEST_F(TextMeshCacheTest, RenderCopiesTheMeshIntoADynamicChunkAndMarksTheEntryUsed)
{
    DynamicBufferDevice device;
    SetMainGfxDevice(&device);
    gFrame = 7;
    CachedTextMesh* entry = Get(u"AB");
    const VertexChannelBindings channels;
    entry->Render(channels);
    EXPECT_EQ(entry->lastUsedFrame, 7);
    EXPECT_EQ(device.buffer.chunks, 1);
    EXPECT_EQ(device.buffer.draws, 1);
    EXPECT_EQ(device.buffer.mode, kDynamicTriangles);
    EXPECT_EQ(device.buffer.stride, 24u);
    EXPECT_EQ(device.buffer.releasedVertices, 12u);
    EXPECT_EQ(device.buffer.releasedIndices, 12u);
    const VertexData& data = entry->GetMesh()->GetVertexData();
    EXPECT_EQ(memcmp(device.buffer.vertices.data(), data.GetDataPointer(), 12 * 24), 0);
    EXPECT_EQ(device.buffer.indices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));

    // A refused chunk draws nothing; the entry still counts as used.
    device.buffer.refuse = true;
    gFrame = 8;
    entry->Render(channels);
    EXPECT_EQ(device.buffer.draws, 1);
    EXPECT_EQ(entry->lastUsedFrame, 8);
    SetMainGfxDevice(nullptr);
}

TEST_F(TextMeshCacheTest, StaticFontAskedForASizeWarnsOncePerNewEntry)
{
    LogCapture log;
    CachedTextMesh* sized = Get(u"A", 0, 0, PackedColorRGBA(255, 255, 255, 255), false, 20);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
    EXPECT_EQ(sized->fontSize, 0);
    EXPECT_EQ(Get(u"A", 0, 0, PackedColorRGBA(255, 255, 255, 255), false, 20), sized);
    EXPECT_EQ(Get(u"A"), sized);
    Get(u"B", 0, 0, PackedColorRGBA(255, 255, 255, 255), false, 0, 1);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 2);
    // The entry's glyphs come at the font's own size: 'A' spans 1 to 6.
    float x = 0;
    memcpy(&x, sized->GetMesh()->GetVertexData().GetChannel(kShaderChannelVertex).pointer + 24, sizeof(x));
    EXPECT_FLOAT_EQ(x, kGlyphLeft + kGlyphWidth);
}

TEST_F(TextMeshCacheTest, TextMeshLaysOutThroughTheCacheAndAFontChangeRebuildsIt)
{
    InstallTextMeshGenerator();
    GameObject* label = CreateGameObjectWithComponents("Label", {"Transform", "MeshRenderer", "TextMesh"});
    auto* textMesh = static_cast<TextMesh*>(label->FindComponentOfExactClass(ClassIDs::TextMesh));
    textMesh->SetFont(PPtr<Font>(font->GetInstanceID()));
    textMesh->SetText("AB");
    textMesh->SetCharacterSize(2.0f);
    font->SetPixelScale(0.5f);
    textMesh->ApplyToMesh();
    const auto firstCorner = [textMesh] {
        Mesh* mesh = textMesh->GetMesh();
        std::vector<Vector3f> positions(mesh->GetVertexCount());
        mesh->CopyVertices(positions.data());
        return positions;
    };
    // Upper left: scale 0.5 x 2 = 1 with y turned up; 'B' starts at 7 + 1.
    std::vector<Vector3f> positions = firstCorner();
    ASSERT_EQ(positions.size(), 12u);
    EXPECT_FLOAT_EQ(positions[4].x, kLetterAdvance + kGlyphLeft);
    EXPECT_FLOAT_EQ(positions[6].y, -kGlyphHeight);
    EXPECT_EQ(TextMeshCache::GetEntries().size(), 1u);

    // The font's letters now advance 9: made again at run time, it lays every text mesh out anew.
    Font::CharacterInfos glyphs = font->GetCharacterRects();
    for (CharacterInfo& glyph : glyphs)
        if (glyph.index == 'A')
            glyph.width = 9.0f;
    font->SetCharacterRects(glyphs);
    font->OnAfterLoad(0);
    positions = firstCorner();
    EXPECT_FLOAT_EQ(positions[4].x, 9.0f + kGlyphLeft);
}
} // namespace
