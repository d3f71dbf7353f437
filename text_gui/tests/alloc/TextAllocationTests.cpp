// Allocation counts of text layout (none per character) and of cached text meshes (the material-0 index list on
// the stack for short texts, one temporary block for long ones).
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "core/MemoryLabels.h"
#include "render/Mesh.h"
#include "shaders/tests/alloc/HeapAllocationCounter.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/tests/FontTestSupport.h"
#include "text_gui/tests/TextTestFont.h"
#include "text_gui/text/TextLayout.h"
#include "text_gui/text/TextMeshCache.h"

namespace
{
class TextAllocationTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        font = &MakeFont();
        TextTestFont::Fill(*font);
    }
    void TearDown() override
    {
        TextMeshCache::Clear();
        FontTest::TearDown();
    }

    // Words of five letters and a space, wrapped at 100, some coloured.
    static std::u16string Words(size_t count)
    {
        std::u16string text;
        for (size_t i = 0; i < count; ++i)
            text += i % 50 == 0 ? u"<color=red>ABCDE</color> " : u"ABCDE ";
        return text;
    }

    int64_t LayoutAllocations(const std::u16string& text)
    {
        LabeledArray<UIVertex> vertices;
        const int64_t before = HeapAllocationCount();
        {
            TextLayout layout(reinterpret_cast<const UTF16*>(text.data()), static_cast<int32_t>(text.size()), *font,
                              PackedColorRGBA(), 0, Vector2f(100, FLT_MAX), true, 0, 1, 1, 1, 1, 4, true, false,
                              vertices);
            layout.Prepare();
            layout.Generate();
        }
        return HeapAllocationCount() - before;
    }

    Font* font = nullptr;
};

TEST_F(TextAllocationTest, LayoutAllocatesNothingPerCharacter)
{
    // 2,400 and 15,000 characters: lists that double grow three more times for the longer one (index lists, lines,
    // tags), every other array is sized once; one allocation per character would add thousands.
    const std::u16string shortText = Words(400);
    const std::u16string longText = Words(2500);
    ASSERT_LT(longText.size(), 16382u);
    const int64_t shortCount = LayoutAllocations(shortText);
    const int64_t longCount = LayoutAllocations(longText);
#if defined(TAVIX_SANITIZER_BUILD)
    // Sanitizer builds keep the sanitizer's own new and delete, so the standard containers' blocks and their
    // doublings count here too.
    constexpr int64_t kMostGrowth = 24;
    constexpr int64_t kMostAllocations = 128;
#else
    constexpr int64_t kMostGrowth = 12;
    constexpr int64_t kMostAllocations = 64;
#endif
    EXPECT_LE(longCount - shortCount, kMostGrowth) << shortCount << " then " << longCount;
    EXPECT_LT(longCount, kMostAllocations);
}

TEST_F(TextAllocationTest, FirstIndexListOnTheStackUpTo165Characters)
{
    // 165 characters need 12 x 165 + 15 = 1995 bytes: on the stack; 166 need 2007: one temporary block.
    const std::u16string fits(165, u'A');
    const std::u16string over(166, u'A');
    int64_t before = LabelledAllocationCount(kMemTempAlloc);
    ASSERT_NE(TextMeshCache::Get(reinterpret_cast<const UTF16*>(fits.data()), 165, font, 0, 0, false, false,
                                 PackedColorRGBA(), 0, 0, 4, 1, 0),
              nullptr);
    EXPECT_EQ(LabelledAllocationCount(kMemTempAlloc) - before, 0);
    before = LabelledAllocationCount(kMemTempAlloc);
    CachedTextMesh* entry = TextMeshCache::Get(reinterpret_cast<const UTF16*>(over.data()), 166, font, 0, 0, false,
                                               false, PackedColorRGBA(), 0, 0, 4, 1, 0);
    EXPECT_EQ(LabelledAllocationCount(kMemTempAlloc) - before, 1);
    ASSERT_NE(entry, nullptr);
    std::vector<uint32_t> triangles;
    entry->GetMesh()->GetTriangles(triangles, 0);
    EXPECT_EQ(triangles.size(), 166u * 6u);
}
} // namespace
