// The layout engine's measuring and placing over small trees of entries and groups built directly, with styles
// whose native records carry the margins, paddings, fixed sizes and stretch flags of each case. Every expected
// rectangle is worked out in the comments from the measuring and placing rules.
#include "player/tests/script/GUIFrameScriptFixture.h"

#include "core/GUIStyle.h"
#include "gfx/GraphicsCaps.h"
#include "text_gui/fonts/Font.h"
#include "textures/Texture2D.h"
#include "scripting/script/GUIAutoLayout.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUILayoutEntries.h"
#include "scripting/script/GUILayoutUtility.h"
#include "scripting/script/WrappedValues.h"
#include "scripting/tests/RaisedText.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <initializer_list>
#include <vector>

namespace {
using namespace TavixEngine;
using ScriptStyle = TavixEngine::GUIStyle;

struct Sides
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

struct StyleSizes
{
    Sides margin;
    Sides padding;
    float fixedWidth = 0;
    float fixedHeight = 0;
    bool stretchWidth = false;
    bool stretchHeight = false;
};

StyleSizes Margin(int32_t left, int32_t right, int32_t top = 0, int32_t bottom = 0)
{
    StyleSizes sizes;
    sizes.margin = Sides{left, right, top, bottom};
    return sizes;
}

class GUILayoutEngineTest : public GUIFrameScriptTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = GUIFrameScriptTest::HandOverExtraClasses();
        classes.push_back(ClassIDs::Font);
        return classes;
    }

    static ScriptStyle* Style(const StyleSizes& sizes)
    {
        auto* style = ravlex::New<ScriptStyle>();
        ::GUIStyle& native = *static_cast<::GUIStyle*>(style->m_Ptr);
        native.m_Margin = ::RectOffset{sizes.margin.left, sizes.margin.right, sizes.margin.top, sizes.margin.bottom};
        native.m_Padding =
            ::RectOffset{sizes.padding.left, sizes.padding.right, sizes.padding.top, sizes.padding.bottom};
        native.m_FixedWidth = sizes.fixedWidth;
        native.m_FixedHeight = sizes.fixedHeight;
        native.m_StretchWidth = sizes.stretchWidth;
        native.m_StretchHeight = sizes.stretchHeight;
        return style;
    }
    static AutoLayoutEntry* Entry(float minWidth, float maxWidth, float height = 10, const StyleSizes& sizes = {})
    {
        return ravlex::New<AutoLayoutEntry>(Style(sizes), minWidth, maxWidth, height, height);
    }
    static AutoLayoutEntry* Entry(float width, AutoLayoutOptions* options, const StyleSizes& sizes = {})
    {
        return ravlex::New<AutoLayoutEntry>(Style(sizes), options, width, width, 10, 10);
    }
    static AutoLayoutEntry* Space(float width, AutoLayoutOptions* options = nullptr)
    {
        return ravlex::New<AutoLayoutEntry>(GUILayoutUtility::SpaceStyle(), options, width, width, 0, 0);
    }
    static AutoLayoutGroup* Group(bool vertical, std::initializer_list<AutoLayoutEntry*> children,
                                  ScriptStyle* style = nullptr)
    {
        auto* group = ravlex::New<AutoLayoutGroup>();
        group->isVertical = vertical;
        if (style != nullptr)
            group->set_style(style);
        for (AutoLayoutEntry* child : children)
            group->AddEntry(child);
        return group;
    }
    static AutoLayoutOptions* Options(std::initializer_list<AutoLayoutOption*> list)
    {
        auto* options = ravlex::NewArray<AutoLayoutOption*>(static_cast<int32_t>(list.size()));
        int32_t i = 0;
        for (AutoLayoutOption* option : list)
            options->Elements()[i++] = option;
        return options;
    }
    static AutoLayoutOption* Option(int32_t kind, ravlex::Object* value)
    {
        return ravlex::New<AutoLayoutOption>(kind, value);
    }
};

struct Placed
{
    float x, width;
};

TEST_F(GUILayoutEngineTest, RowsPlaceTheirChildrenByTheMeasuredMinimumMaximumAndStretch)
{
    using namespace AutoLayoutOptionKind;
    auto stretch = [](int32_t weight) {
        return Options({ravlex::New<AutoLayoutOption>(kStretchWidth, ravlex::BoxValue(weight))});
    };
    struct Case
    {
        const char* name;
        std::function<AutoLayoutGroup*()> tree;
        float width;  // given to the row
        std::vector<Placed> expected;
    };
    const Case cases[] = {
        // Children 20..40 and 10..30: childMin 30, childMax 70. Given 25 < 30: t = 0, every child at its minimum,
        // the row overflows.
        {"less than the minimum", [] { return Group(false, {Entry(20, 40), Entry(10, 30)}); }, 25,
         {{0, 20}, {20, 10}}},
        // Given exactly 70: t = 1 and nothing stretchable, each at its maximum.
        {"exactly the maximum", [] { return Group(false, {Entry(20, 40), Entry(10, 30)}); }, 70,
         {{0, 40}, {40, 30}}},
        // Halfway: t = (50 - 30) / 40 = 0.5: 30 and 20.
        {"between", [] { return Group(false, {Entry(20, 40), Entry(10, 30)}); }, 50, {{0, 30}, {30, 20}}},
        // Fixed 20 (weight 1) and 10 (weight 3) given 110: the surplus 80 is 20 per weight: 40 and 70.
        {"surplus by weight", [&] { return Group(false, {Entry(20, stretch(1)), Entry(10, stretch(3))}); }, 110,
         {{0, 40}, {40, 70}}},
        // A stretch space of weight 10000 between fixed entries takes 100 of a surplus of 100.
        {"stretch space",
         [&] {
             return Group(false, {Entry(20, stretch(0)),
                                  Space(0, Options({ravlex::New<AutoLayoutOption>(kStretchWidth,
                                                                                  ravlex::BoxValue(int32_t{10000}))})),
                                  Entry(10, stretch(0))});
         },
         130, {{0, 20}, {20, 100}, {120, 10}}},
        // Right margin 4 then left margin 6 collapse to a gap of 6, not 10.
        {"collapsed margins",
         [] { return Group(false, {Entry(20, 20, 10, Margin(0, 4)), Entry(10, 10, 10, Margin(6, 0))}); }, 36,
         {{0, 20}, {26, 10}}},
        // A space between them does not stop the collapse: 20 + 5 + max(4, 6).
        {"collapse across a space",
         [] { return Group(false, {Entry(20, 20, 10, Margin(0, 4)), Space(5), Entry(10, 10, 10, Margin(6, 0))}); }, 41,
         {{0, 20}, {20, 5}, {31, 10}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AutoLayoutGroup* row = c.tree();
        row->MeasureWidth();
        row->PlaceHorizontal(0, c.width);
        ASSERT_EQ(row->entries->Count(), static_cast<int32_t>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Rect& r = row->entries->get_Item(static_cast<int32_t>(i))->rect;
            EXPECT_EQ(r.m_XMin, c.expected[i].x);
            EXPECT_EQ(r.m_Width, c.expected[i].width);
        }
    }
}

TEST_F(GUILayoutEngineTest, ASpaceTakesNoSpacingWhenMeasuredButIsFollowedByItWhenPlaced)
{
    AutoLayoutGroup* row = Group(false, {Entry(20, 20), Space(5), Entry(10, 10)});
    row->ApplyLayoutOptions(
        Options({ravlex::New<AutoLayoutOption>(AutoLayoutOptionKind::kSpacing, ravlex::BoxValue(int32_t{3}))}));
    row->MeasureWidth();
    // (20 + 3) + 5 + (10 + 3) - 3: the space adds its width only.
    EXPECT_EQ(row->childMinWidth, 38.0f);
    EXPECT_EQ(row->minWidth, 38.0f);
    row->PlaceHorizontal(0, 38);
    // Placing takes 3 after every entry, the space included: 0, 23, 23 + 5 + 3 = 31.
    EXPECT_EQ(row->entries->get_Item(1)->rect.m_XMin, 23.0f);
    EXPECT_EQ(row->entries->get_Item(2)->rect.m_XMin, 31.0f);
}

TEST_F(GUILayoutEngineTest, EmptyGroupsMeasureAsTheirPaddingEvenWithAFixedSize)
{
    StyleSizes sizes;
    sizes.padding = {3, 5, 2, 4};
    sizes.fixedWidth = 50;
    sizes.fixedHeight = 60;
    AutoLayoutGroup* group = Group(true, {}, Style(sizes));
    group->MeasureWidth();
    group->MeasureHeight();
    EXPECT_EQ(group->minWidth, 8.0f);
    EXPECT_EQ(group->maxWidth, 8.0f);
    EXPECT_EQ(group->minHeight, 6.0f);
    EXPECT_EQ(group->maxHeight, 6.0f);
}

TEST_F(GUILayoutEngineTest, MarginsWidenColumnsButNotRowsAndUnstyledGroupsPassThemOutward)
{
    // Column: 20 + 10 + 6 = 36 and 30 + 2 + 2 = 34, the larger 36, less the common margins 2 + 2: 32.
    AutoLayoutGroup* column = Group(true, {Entry(20, 20, 10, Margin(10, 6)), Entry(30, 30, 10, Margin(2, 2))});
    column->MeasureWidth();
    EXPECT_EQ(column->minWidth, 32.0f);
    EXPECT_EQ(column->margin->get_left(), 2);
    EXPECT_EQ(column->margin->get_right(), 2);
    // Placed at 14 with 32: the children get their own margins back from x0 = 14 - 2 over 32 + 4.
    column->PlaceHorizontal(14, 32);
    EXPECT_EQ(column->entries->get_Item(0)->rect.m_XMin, 22.0f);  // 12 + 10, width clamped to 20
    EXPECT_EQ(column->entries->get_Item(0)->rect.m_Width, 20.0f);
    EXPECT_EQ(column->entries->get_Item(1)->rect.m_XMin, 14.0f);  // 12 + 2, width 36 - 4 = 32 clamped to 30
    EXPECT_EQ(column->entries->get_Item(1)->rect.m_Width, 30.0f);

    // A row is not made taller by a child's vertical margins.
    AutoLayoutGroup* row = Group(false, {Entry(20, 20, 10, Margin(0, 0, 8, 8))});
    row->MeasureHeight();
    EXPECT_EQ(row->minHeight, 10.0f);
    EXPECT_EQ(row->margin->get_top(), 8);
}

TEST_F(GUILayoutEngineTest, StyledGroupsUseTheLargerOfPaddingAndMargin)
{
    StyleSizes sizes;
    sizes.padding = {5, 1, 0, 0};
    AutoLayoutGroup* column = Group(true, {Entry(20, 20, 10, Margin(3, 4))}, Style(sizes));
    column->MeasureWidth();
    // 20 + max(5, 3) + max(1, 4) = 29; the group keeps its style's (zero) margin.
    EXPECT_EQ(column->minWidth, 29.0f);
    EXPECT_EQ(column->margin->get_left(), 0);
    column->PlaceHorizontal(10, 29);
    EXPECT_EQ(column->entries->get_Item(0)->rect.m_XMin, 15.0f);
    EXPECT_EQ(column->entries->get_Item(0)->rect.m_Width, 20.0f);
}

TEST_F(GUILayoutEngineTest, AHeightOptionMakesAnUnstyledRowKeepItsPaddingInTheWidthPass)
{
    AutoLayoutGroup* row = Group(false, {Entry(20, 20, 10, Margin(4, 6))});
    row->ApplyLayoutOptions(Options({GUIAutoLayout::FixedHeightOption(30)}));
    EXPECT_TRUE(row->keepPaddingInWidth);
    EXPECT_FALSE(row->keepPaddingInHeight);
    row->MeasureWidth();
    // Treated as styled in width: the margins stay inside (20 + 4 + 6) and none are passed outward.
    EXPECT_EQ(row->minWidth, 30.0f);
    EXPECT_EQ(row->margin->get_left(), 0);
    EXPECT_EQ(row->margin->get_right(), 0);
}

TEST_F(GUILayoutEngineTest, OptionsOfEveryKindAndTheirErrors)
{
    using namespace AutoLayoutOptionKind;
    struct Case
    {
        int32_t kind;
        ravlex::Object* value;
        float minWidth, maxWidth, minHeight, maxHeight;
        int32_t stretchWidth, stretchHeight;
    };
    // The entry starts at width 20..40, height 10..30, both stretching (weight 1 from the style).
    const Case cases[] = {
        {kFixedWidth, ravlex::BoxValue(25.0f), 25, 25, 10, 30, 0, 1},
        {kFixedHeight, ravlex::BoxValue(15.0f), 20, 40, 15, 15, 1, 0},
        {kMinWidth, ravlex::BoxValue(50.0f), 50, 50, 10, 30, 1, 1},
        {kMaxWidth, ravlex::BoxValue(15.0f), 15, 15, 10, 30, 0, 1},
        {kMinHeight, ravlex::BoxValue(12.0f), 20, 40, 12, 30, 1, 1},
        {kMaxHeight, ravlex::BoxValue(5.0f), 20, 40, 5, 5, 1, 0},
        {kStretchWidth, ravlex::BoxValue(int32_t{7}), 20, 40, 10, 30, 7, 1},
        {kStretchHeight, ravlex::BoxValue(int32_t{0}), 20, 40, 10, 30, 1, 0},
        {kSpacing, ravlex::BoxValue(int32_t{9}), 20, 40, 10, 30, 1, 1},  // groups only
    };
    StyleSizes stretching;
    stretching.stretchWidth = stretching.stretchHeight = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        auto* entry = ravlex::New<AutoLayoutEntry>(Style(stretching), 20, 40, 10, 30);
        entry->ApplyLayoutOptions(Options({Option(c.kind, c.value)}));
        EXPECT_EQ(entry->minWidth, c.minWidth);
        EXPECT_EQ(entry->maxWidth, c.maxWidth);
        EXPECT_EQ(entry->minHeight, c.minHeight);
        EXPECT_EQ(entry->maxHeight, c.maxHeight);
        EXPECT_EQ(entry->stretchWidth, c.stretchWidth);
        EXPECT_EQ(entry->stretchHeight, c.stretchHeight);
    }

    // A group: width options mark the height pass, height options the width pass; spacing is kept.
    AutoLayoutGroup* group = Group(true, {});
    group->ApplyLayoutOptions(Options({Option(kMaxWidth, ravlex::BoxValue(5.0f)),
                                       Option(kSpacing, ravlex::BoxValue(int32_t{9}))}));
    EXPECT_TRUE(group->keepPaddingInHeight);
    EXPECT_FALSE(group->keepPaddingInWidth);
    EXPECT_EQ(group->spacing, 9.0f);

    // A wrongly boxed value raises the invalid cast and keeps the options before it.
    auto* entry = ravlex::New<AutoLayoutEntry>(Style(StyleSizes{}), 20, 40, 10, 30);
    EXPECT_EQ(RaisedText([&] {
                  entry->ApplyLayoutOptions(Options({Option(kFixedWidth, ravlex::BoxValue(30.0f)),
                                                     Option(kFixedHeight, ravlex::BoxValue(int32_t{5}))}));
              }).rfind("System.InvalidCastException", 0),
              0u);
    EXPECT_EQ(entry->minWidth, 30.0f);
    EXPECT_EQ(entry->minHeight, 10.0f);
    EXPECT_EQ(RaisedText([&] { entry->ApplyLayoutOptions(Options({nullptr})); }).rfind("System.NullReferenceException", 0),
              0u);
    EXPECT_EQ(RaisedText([&] { entry->ApplyLayoutOptions(Options({Option(kMinWidth, nullptr)})); })
                  .rfind("System.NullReferenceException", 0),
              0u);
}

TEST_F(GUILayoutEngineTest, NaNAndHugeOptionValuesMeasureAndPlaceWithoutFailing)
{
    const float huge = 3.0e38f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AutoLayoutGroup* row = Group(false, {Entry(0, Options({GUIAutoLayout::FixedWidthOption(huge)})),
                                         Entry(0, Options({GUIAutoLayout::FixedWidthOption(nan)})),
                                         Entry(0, Options({GUIAutoLayout::FixedHeightOption(-huge)}))});
    row->MeasureWidth();
    row->PlaceHorizontal(0, 100);
    row->MeasureHeight();
    row->PlaceVertical(0, 100);
    EXPECT_EQ(row->rect.m_Width, 100.0f);
    EXPECT_EQ(row->rect.m_Height, 100.0f);
    // A huge fixed width alone: the row overflows by it.
    AutoLayoutGroup* alone = Group(false, {Entry(0, Options({GUIAutoLayout::FixedWidthOption(huge)}))});
    alone->MeasureWidth();
    alone->PlaceHorizontal(0, 100);
    EXPECT_EQ(alone->minWidth, huge);
    EXPECT_EQ(alone->entries->get_Item(0)->rect.m_Width, huge);
}

// Margins and paddings a damaged skin stores near the int range are summed as script ints wrap: -2e9 + -2e9 is
// -4e9 + 2^32 = 294967296 and 2e9 + 2e9 is 4e9 - 2^32 = -294967296, where the sums as written would overflow.
TEST_F(GUILayoutEngineTest, MarginsAndPaddingsNearTheIntRangeSumAsScriptIntsWrap)
{
    const int32_t big = 2000000000;
    StyleSizes negative;
    negative.padding = {-big, -big, 0, 0};
    StyleSizes positive;
    positive.padding = {big, big, 0, 0};

    // An empty styled group measures as its padding.
    AutoLayoutGroup* empty = Group(true, {}, Style(negative));
    empty->MeasureWidth();
    EXPECT_EQ(empty->minWidth, 294967296.0f);
    EXPECT_EQ(empty->maxWidth, 294967296.0f);

    // A styled row adds the larger of its padding and its child's margin a side to the child's 20..40.
    AutoLayoutGroup* padded = Group(false, {Entry(20, 40, 10, Margin(-big, -big))}, Style(negative));
    padded->MeasureWidth();
    EXPECT_EQ(padded->minWidth, 20.0f + 294967296.0f);
    EXPECT_EQ(padded->maxWidth, 40.0f + 294967296.0f);

    // The wrapped padding of 2e9 a side is below zero: the row measures 0, and placed in 100 its child starts after
    // the lead padding with room to spare, at its maximum.
    AutoLayoutGroup* wide = Group(false, {Entry(20, 40)}, Style(positive));
    wide->MeasureWidth();
    EXPECT_EQ(wide->minWidth, 0.0f);
    EXPECT_EQ(wide->maxWidth, 0.0f);
    wide->PlaceHorizontal(0, 100);
    EXPECT_EQ(wide->entries->get_Item(0)->rect.m_XMin, 2000000000.0f);
    EXPECT_EQ(wide->entries->get_Item(0)->rect.m_Width, 40.0f);

    // An unstyled column: the child's margins widen it by their wrapped sum less the same common margins, 0 -
    // (-294967296); placed at 0 with 50 the child gets its margins back and is clamped to its 20.
    AutoLayoutGroup* column = Group(true, {Entry(20, 20, 10, Margin(big, big))});
    column->MeasureWidth();
    EXPECT_EQ(column->minWidth, 294967296.0f);
    EXPECT_EQ(column->margin->get_left(), big);
    column->PlaceHorizontal(0, 50);
    EXPECT_EQ(column->entries->get_Item(0)->rect.m_XMin, 0.0f);
    EXPECT_EQ(column->entries->get_Item(0)->rect.m_Width, 20.0f);
}

TEST_F(GUILayoutEngineTest, AScrollGroupNarrowerThanItsContentScrollsItAndMakesRoomForTheBar)
{
    StyleSizes bar;
    bar.fixedHeight = 15;
    bar.margin = {0, 0, 1, 0};
    auto* scroll = ravlex::New<AutoLayoutScrollGroup>();
    scroll->horizontalScrollbarStyle = Style(bar);
    scroll->verticalScrollbarStyle = Style(StyleSizes{});
    scroll->AddEntry(Entry(500, 500, 40));
    scroll->MeasureWidth();
    // The area may shrink to 32 while the content keeps its 500.
    EXPECT_EQ(scroll->minWidth, 32.0f);
    EXPECT_EQ(scroll->calcMinWidth, 500.0f);
    scroll->PlaceHorizontal(0, 300);
    EXPECT_TRUE(scroll->needsHorizontalScrollbar);
    EXPECT_EQ(scroll->clientWidth, 500.0f);
    EXPECT_EQ(scroll->rect.m_Width, 300.0f);
    EXPECT_EQ(scroll->entries->get_Item(0)->rect.m_Width, 500.0f);
    scroll->MeasureHeight();
    // The bar's height and top margin come on top of the content's 40; the area may shrink to 32 again.
    EXPECT_EQ(scroll->calcMinHeight, 40.0f);
    EXPECT_EQ(scroll->maxHeight, 56.0f);
    scroll->PlaceVertical(0, 100);
    EXPECT_EQ(scroll->clientHeight, 100.0f - 16.0f);
}

TEST_F(GUILayoutEngineTest, AWrappedEntryTakesItsHeightFromItsPlacedWidth)
{
    // A word-wrapping style in a dynamic font of the system's.
    GetGraphicsCaps().maxTextureSize = 4096;
    std::ifstream stream(TAVIX_DEJAVU_DIR "/DejaVuSans.ttf", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    auto* font = Create<::Font>(ClassIDs::Font);
    font->SetConvertCase(::Font::kDynamicFont);
    font->SetFontData(bytes.data(), bytes.size());
    font->SetFontSize(16);
    font->SetTexture(PPtr<::Texture>(Create<::Texture2D>(ClassIDs::Texture2D)));
    font->OnAfterLoad(0);
    auto* style = ravlex::New<ScriptStyle>();
    ::GUIStyle& native = *static_cast<::GUIStyle*>(style->m_Ptr);
    native.m_WordWrap = true;
    native.m_Font = font->GetInstanceID();
    native.m_Padding = ::RectOffset{0, 0, 3, 5};

    auto* content = ravlex::New<TavixEngine::GUIContent>(ravlex::StringNew("one two three four five six seven"));
    auto* entry = ravlex::New<AutoLayoutWrappedEntry>(style, content, nullptr);
    AutoLayoutGroup* column = Group(true, {entry});
    column->MeasureWidth();
    float narrowest = 0;
    float widest = 0;
    style->CalcMinMaxWidth(content, &narrowest, &widest);
    EXPECT_EQ(entry->minWidth, narrowest);
    EXPECT_EQ(entry->maxWidth, widest);
    ASSERT_LT(narrowest, widest);

    column->PlaceHorizontal(0, widest);
    column->MeasureHeight();
    const float oneLine = entry->minHeight;
    EXPECT_EQ(oneLine, style->CalcHeight(content, widest));
    EXPECT_GE(oneLine, 8.0f);  // at least the padding
    column->PlaceHorizontal(0, narrowest);
    column->MeasureHeight();
    // Placed at its narrowest, the entry takes the style's height of its text at that width.
    EXPECT_EQ(entry->minHeight, style->CalcHeight(content, narrowest));
    EXPECT_EQ(entry->maxHeight, entry->minHeight);

    // A forced height wins over the measure.
    auto* forced = ravlex::New<AutoLayoutWrappedEntry>(style, content, Options({GUIAutoLayout::FixedHeightOption(7)}));
    forced->PlaceHorizontal(0, narrowest);
    forced->MeasureHeight();
    EXPECT_EQ(forced->minHeight, 7.0f);
    EXPECT_EQ(forced->maxHeight, 7.0f);
}

} // namespace
