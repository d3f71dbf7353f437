// GUILayoutEntries: measuring and placing the recorded layout tree.
#include "scripting/script/GUILayoutEntries.h"

#include "scripting/script/GUIContent.h"
#include "scripting/script/GUILayoutUtility.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace TavixEngine {

// Sizes and positions a tree of layout entries, one axis at a time. Measuring runs from the
// children up and yields a minimum, a maximum and a stretch weight; placing runs from the group
// down and shares out the real size. The order is measure widths, place widths, measure heights,
// place heights, because wrapped text needs its final width before its height is known, and a
// scroll group learns while placing widths whether it needs a horizontal bar. Measure and Place
// hold the rules for both axes, and scroll groups wrap them to let content exceed the visible
// area.
int32_t AutoLayoutEntry::s_Indent = 0;

namespace {
using namespace AutoLayoutOptionKind;


float Lerp(float a, float b, float t)
{
    return a + (b - a) * ClampLowFirst(t, 0.0f, 1.0f);
}

// Halves away from zero.
float Round(float v)
{
    return std::round(v);
}

// Margins, paddings and stretch weights are script ints, summed as compiled script arithmetic sums them: wrapping, so
// a stored value near the int range gives a wrapped size rather than undefined behaviour.
int32_t WrappedSum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Compares identity, not contents: another style whose margins and padding are all zero still
// counts as a style.
bool IsEmptyStyle(GUIStyle* style)
{
    return style == GUIStyle::get_none();
}

// One axis of the layout: the same rules serve widths and heights with the sides and fields swapped.
struct Axis {
    // Member pointers let Measure and Place read either set of fields, so each instance must name
    // fields and accessors of one axis throughout.
    float AutoLayoutEntry::*minSize;
    float AutoLayoutEntry::*maxSize;
    int32_t AutoLayoutEntry::*stretch;
    float AutoLayoutGroup::*childMin;
    float AutoLayoutGroup::*childMax;
    int32_t AutoLayoutGroup::*stretchableCount;
    bool AutoLayoutGroup::*keepPadding;
    // Lead is left or top, trail is right or bottom.
    int32_t (RectOffset::*lead)();
    int32_t (RectOffset::*trail)();
    void (RectOffset::*setLead)(int32_t);
    void (RectOffset::*setTrail)(int32_t);
    bool (GUIStyle::*styleStretch)();
    float (GUIStyle::*fixedSize)();
    bool stacksWhenVertical;  // children stack along this axis in a vertical group
};

const Axis kWidthAxis{&AutoLayoutEntry::minWidth,         &AutoLayoutEntry::maxWidth,
                      &AutoLayoutEntry::stretchWidth,     &AutoLayoutGroup::childMinWidth,
                      &AutoLayoutGroup::childMaxWidth,    &AutoLayoutGroup::stretchableCountX,
                      &AutoLayoutGroup::keepPaddingInWidth, &RectOffset::get_left,
                      &RectOffset::get_right,             &RectOffset::set_left,
                      &RectOffset::set_right,             &GUIStyle::get_stretchWidth,
                      &GUIStyle::get_fixedWidth,          false};
const Axis kHeightAxis{&AutoLayoutEntry::minHeight,          &AutoLayoutEntry::maxHeight,
                       &AutoLayoutEntry::stretchHeight,      &AutoLayoutGroup::childMinHeight,
                       &AutoLayoutGroup::childMaxHeight,     &AutoLayoutGroup::stretchableCountY,
                       &AutoLayoutGroup::keepPaddingInHeight, &RectOffset::get_top,
                       &RectOffset::get_bottom,              &RectOffset::set_top,
                       &RectOffset::set_bottom,              &GUIStyle::get_stretchHeight,
                       &GUIStyle::get_fixedHeight,           true};

// Measures the children first, then derives the group's own range from theirs. The child totals
// and the stretch count stay in the group, because Place uses them later to share out space.
void Measure(AutoLayoutGroup& g, const Axis& axis)
{
    GUIStyle* style = ravlex::NullCheck(g.m_Style);
    RectOffset* padding = style->get_padding();
    const int32_t count = g.entries->Count();
    if (count == 0)
    {
        const float pad = static_cast<float>(WrappedSum((padding->*axis.lead)(), (padding->*axis.trail)()));
        // An empty group is exactly its padding, replacing any size set before: a padding of 4 and
        // 6 gives a minimum and maximum of 10.
        g.*axis.minSize = g.*axis.maxSize = pad;
        return;
    }
    float& childMin = g.*axis.childMin;
    float& childMax = g.*axis.childMax;
    childMin = childMax = 0;
    g.*axis.stretchableCount = 0;
    int32_t leadMargin = 0;
    int32_t trailMargin = 0;
    // True for heights in a vertical group and for widths in a horizontal one. The other two cases
    // lay the children side by side across this axis.
    const bool stacks = g.isVertical == axis.stacksWhenVertical;
    bool anyChild = false;
    for (int32_t i = 0; i < count; ++i)
    {
        AutoLayoutEntry* child = g.entries->get_Item(i);
        if (axis.stacksWhenVertical)
            child->MeasureHeight();
        else
            child->MeasureWidth();
        RectOffset* m = child->Margin();
        const int32_t lead = (m->*axis.lead)();
        const int32_t trail = (m->*axis.trail)();
        if (stacks)
        {
            if (!child->IsSpace())
            {
                // Neighbouring margins overlap, so the larger one counts. With spacing 5, minimums
                // 20 and 30 and margins of 4 and 6 on both sides, the total goes 25, then 25 + 30
                // + 5 + 6 = 66. The first control adds no gap, as its lead margin is handled with
                // the padding below.
                const int32_t gap = anyChild ? std::max(trailMargin, lead) : 0;
                childMin += child->*axis.minSize + g.spacing + static_cast<float>(gap);
                childMax += child->*axis.maxSize + g.spacing + static_cast<float>(gap);
                trailMargin = trail;
                anyChild = true;
            }
            else
            {
                // A space adds its size alone. The trailing margin of the control before it is
                // kept and still counts against the next control.
                childMin += child->*axis.minSize;
                childMax += child->*axis.maxSize;
            }
        }
        else
        {
            if (!child->IsSpace())
            {
                // The smallest margin on each side is the part all the controls share, and it can
                // be moved out to the group.
                leadMargin = anyChild ? std::min(leadMargin, lead) : lead;
                trailMargin = anyChild ? std::min(trailMargin, trail) : trail;
                anyChild = true;
            }
            // Across the stacking direction a row's height ignores its children's vertical margins.
            const float across = axis.stacksWhenVertical ? 0.0f : static_cast<float>(WrappedSum(lead, trail));
            // The widest child with its margins decides. Widths 50 with margins of 4 and 40 with
            // margins of 10 give max(58, 60) = 60; the shared 4 + 4 comes off below, leaving 52.
            childMin = std::max(child->*axis.minSize + across, childMin);
            childMax = std::max(child->*axis.maxSize + across, childMax);
        }
        g.*axis.stretchableCount = WrappedSum(g.*axis.stretchableCount, child->*axis.stretch);
    }
    if (stacks)
    {
        // Each control added one spacing, so one too many was counted: 66 becomes 61 in the
        // example above.
        childMin -= g.spacing;
        childMax -= g.spacing;
        leadMargin = (g.entries->get_Item(0)->Margin()->*axis.lead)();
        if (!anyChild)
            trailMargin = 0;
    }
    else if (!axis.stacksWhenVertical)
    {
        // Only widths had margins added across the stacking direction, so only they have them
        // taken off again.
        childMin -= static_cast<float>(WrappedSum(leadMargin, trailMargin));
        childMax -= static_cast<float>(WrappedSum(leadMargin, trailMargin));
    }

    int32_t leadPad = 0;
    int32_t trailPad = 0;
    // A styled group absorbs the outer margins into its padding, taking the larger of the two and
    // not their sum: padding 2 with margin 4 gives 4. An unstyled group passes them outward as its
    // own margin.
    if (!IsEmptyStyle(style) || g.*axis.keepPadding)
    {
        leadPad = std::max((padding->*axis.lead)(), leadMargin);
        trailPad = std::max((padding->*axis.trail)(), trailMargin);
    }
    else
    {
        (g.margin->*axis.setLead)(leadMargin);
        (g.margin->*axis.setTrail)(trailMargin);
    }
    const float pads = static_cast<float>(WrappedSum(leadPad, trailPad));
    // A minimum set earlier is a lower bound; the children can raise it but not reduce it.
    g.*axis.minSize = std::max(g.*axis.minSize, childMin + pads);
    // Zero means no maximum has been set. The children then decide it and their stretch weights
    // pass up to the group; a maximum already set stops the group from stretching.
    if (g.*axis.maxSize == 0)
    {
        g.*axis.stretch = WrappedSum(g.*axis.stretch,
                                     WrappedSum(g.*axis.stretchableCount, (style->*axis.styleStretch)() ? 1 : 0));
        g.*axis.maxSize = childMax + pads;
    }
    else
    {
        g.*axis.stretch = 0;
    }
    g.*axis.maxSize = std::max(g.*axis.maxSize, g.*axis.minSize);
    const float fixed = (style->*axis.fixedSize)();
    // The style's fixed size is applied last and so overrides options and children alike.
    if (fixed != 0)
    {
        g.*axis.minSize = g.*axis.maxSize = fixed;
        g.*axis.stretch = 0;
    }
}

void PlaceChild(AutoLayoutEntry* child, const Axis& axis, float position, float size)
{
    if (axis.stacksWhenVertical)
        child->PlaceVertical(position, size);
    else
        child->PlaceHorizontal(position, size);
}

// Gives each child its position and size on one axis. Across the stacking direction the children
// are independent of each other; along it they share the space through the totals Measure left, so
// Measure must have run for the same axis.
void Place(AutoLayoutGroup& g, const Axis& axis, float position, float size)
{
    const int32_t count = g.entries->Count();
    // With resetCoords the children are positioned from the group's own origin instead of from its
    // parent's coordinates.
    float base = g.resetCoords ? 0.0f : position;
    GUIStyle* style = ravlex::NullCheck(g.m_Style);
    RectOffset* padding = style->get_padding();
    const bool styled = !IsEmptyStyle(style);
    if (g.isVertical != axis.stacksWhenVertical)
    {
        // Every child spans the group across this axis.
        const float start = styled ? base : base - static_cast<float>((g.margin->*axis.lead)());
        // An unstyled group's margin lies outside its rect, so it is added back before each child
        // takes off its own. For a group of 100 at 0 with margins of 4, the start is -4 and 108 is
        // available: a child with margins of 4 gets 0 and 100, one with margins of 10 gets 6 and
        // 88.
        const float available =
            styled ? size : size + static_cast<float>(WrappedSum((g.margin->*axis.lead)(), (g.margin->*axis.trail)()));
        for (int32_t i = 0; i < count; ++i)
        {
            AutoLayoutEntry* child = g.entries->get_Item(i);
            RectOffset* m = child->Margin();
            int32_t lead = (m->*axis.lead)();
            int32_t trail = (m->*axis.trail)();
            if (styled)
            {
                lead = std::max(lead, (padding->*axis.lead)());
                trail = std::max(trail, (padding->*axis.trail)());
            }
            float childSize = available - static_cast<float>(WrappedSum(lead, trail));
            // A child that stretches takes the whole span, even past its maximum; the others stay
            // within their range.
            if (child->*axis.stretch == 0)
                childSize = ClampLowFirst(childSize, child->*axis.minSize, child->*axis.maxSize);
            PlaceChild(child, axis, start + static_cast<float>(lead), childSize);
        }
        return;
    }

    // Inside a style the end children's margins overlap the padding. Without one they were moved
    // out to the group's margin, so nothing is taken off here.
    if (styled)
    {
        int32_t padLead = (padding->*axis.lead)();
        int32_t padTrail = (padding->*axis.trail)();
        if (count > 0)
        {
            padLead = std::max(padLead, (g.entries->get_Item(0)->Margin()->*axis.lead)());
            padTrail = std::max(padTrail, (g.entries->get_Item(count - 1)->Margin()->*axis.trail)());
        }
        base += static_cast<float>(padLead);
        size -= static_cast<float>(WrappedSum(padLead, padTrail));
    }
    size -= g.spacing * static_cast<float>(count - 1);
    const float childMin = g.*axis.childMin;
    const float childMax = g.*axis.childMax;
    // How far the children grow from minimum to maximum. With totals of 100 and 200 and a size of
    // 150 this is 0.5, so a child of 20 to 60 gets 40. Equal totals are tested first to avoid
    // dividing by zero.
    const float t = childMin == childMax ? 0.0f : ClampLowFirst((size - childMin) / (childMax - childMin), 0.0f, 1.0f);
    const int32_t stretchable = g.*axis.stretchableCount;
    // Space beyond all the maximums is divided by weight: 260 against a maximum of 200 with a
    // total weight of 3 gives 20 per unit, so a child of weight 2 gains 40.
    const float perStretch =
        size > childMax && stretchable >= 1 ? (size - childMax) / static_cast<float>(stretchable) : 0.0f;
    float at = base;
    int32_t previousTrail = 0;
    bool anyChild = false;
    for (int32_t i = 0; i < count; ++i)
    {
        AutoLayoutEntry* child = g.entries->get_Item(i);
        float childSize = Lerp(child->*axis.minSize, child->*axis.maxSize, t);
        if (!child->IsSpace())
        {
            RectOffset* m = child->Margin();
            // Uses the same overlapping gap as Measure. The two must stay in step or the children
            // will not fill the space that was measured for them.
            at += static_cast<float>(std::max(previousTrail, anyChild ? (m->*axis.lead)() : 0));
            previousTrail = (m->*axis.trail)();
            anyChild = true;
        }
        childSize += perStretch * static_cast<float>(child->*axis.stretch);
        // Only the stored rect is rounded; the running position keeps its fraction so errors do
        // not build up. Three children of 33.4 start at 0, 33 and 67, not 0, 33 and 66.
        PlaceChild(child, axis, Round(at), Round(childSize));
        at += childSize + g.spacing;
    }
}

float OptionFloat(AutoLayoutOption* option)
{
    return ravlex::UnboxValue<float>(ravlex::NullCheck(option)->value);
}

// For options whose boxed value is an int: the stretch weights and the spacing.
int32_t OptionInt(AutoLayoutOption* option)
{
    return ravlex::UnboxValue<int32_t>(ravlex::NullCheck(option)->value);
}

// Writes a range such as 10-20, with a mark after it when the entry stretches.
std::string SizeText(float lo, float hi, bool stretches)
{
    std::string text = ravlex::StringToUtf8(ravlex::SingleToString(lo)) + "-" +
                       ravlex::StringToUtf8(ravlex::SingleToString(hi));
    return stretches ? text + " (stretch)" : text;
}
} // namespace

AutoLayoutEntry::AutoLayoutEntry(GUIStyle* style, float minWidth, float maxWidth, float minHeight, float maxHeight)
    : minWidth(minWidth), maxWidth(maxWidth), minHeight(minHeight), maxHeight(maxHeight)
{
    // A null style is accepted here and becomes the empty one; the constructor that takes options
    // passes its style on as it is.
    set_style(style != nullptr ? style : GUIStyle::get_none());
}

AutoLayoutEntry::AutoLayoutEntry(GUIStyle* style, AutoLayoutOptions* options, float minWidth, float maxWidth,
                                 float minHeight, float maxHeight)
    : minWidth(minWidth), maxWidth(maxWidth), minHeight(minHeight), maxHeight(maxHeight)
{
    // The style must come first, since it sets both stretch weights and would otherwise undo what
    // the options chose.
    set_style(style);
    ApplyLayoutOptions(options);
}

RectOffset* AutoLayoutEntry::Margin()
{
    return ravlex::NullCheck(m_Style)->get_margin();
}

void AutoLayoutEntry::PlaceHorizontal(float x, float width)
{
    rect.m_XMin = x;
    rect.m_Width = width;
}

void AutoLayoutEntry::PlaceVertical(float y, float height)
{
    rect.m_YMin = y;
    rect.m_Height = height;
}

void AutoLayoutEntry::ApplyStyle(GUIStyle* style)
{
    ravlex::NullCheck(style);
    // A fixed size in the style wins over its stretch flag.
    stretchWidth = style->get_fixedWidth() == 0 && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0 && style->get_stretchHeight() ? 1 : 0;
    m_Style = style;
}

void AutoLayoutEntry::set_style(GUIStyle* style)
{
    m_Style = style;
    ApplyStyle(style);
}

// Spaces are recognised by the one shared style object, so giving an entry a different style makes
// it an ordinary control with margins.
bool AutoLayoutEntry::IsSpace() const
{
    return m_Style == GUILayoutUtility::SpaceStyle();
}

// Applies the options in array order, so a later one can change what an earlier one set. A fixed
// width of 100, then a minimum of 150, gives 150 to 150; a maximum of 80 after that pulls both
// down to 80. A null array changes nothing, while a null element raises.
void AutoLayoutEntry::ApplyLayoutOptions(AutoLayoutOptions* options)
{
    if (options == nullptr)
        return;
    const int32_t count = options->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        AutoLayoutOption* option = ravlex::NullCheck(options->Elements()[i]);
        switch (option->kind)
        {
        case kFixedWidth:
            minWidth = maxWidth = OptionFloat(option);
            stretchWidth = 0;
            break;
        case kFixedHeight:
            minHeight = maxHeight = OptionFloat(option);
            stretchHeight = 0;
            break;
        case kMinWidth:
            minWidth = OptionFloat(option);
            maxWidth = std::max(maxWidth, minWidth);
            break;
        case kMaxWidth:
            maxWidth = OptionFloat(option);
            minWidth = std::min(minWidth, maxWidth);
            stretchWidth = 0;
            break;
        case kMinHeight:
            minHeight = OptionFloat(option);
            maxHeight = std::max(maxHeight, minHeight);
            break;
        case kMaxHeight:
            maxHeight = OptionFloat(option);
            minHeight = std::min(minHeight, maxHeight);
            stretchHeight = 0;
            break;
        case kStretchWidth:
            stretchWidth = OptionInt(option);
            break;
        case kStretchHeight:
            stretchHeight = OptionInt(option);
            break;
        default:
            break;
        }
    }
    // A maximum of 0 is left alone, because measuring reads it as not set.
    if (maxWidth != 0 && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0 && maxHeight < minHeight)
        maxHeight = minHeight;
}

// One line for debugging: indentation, style name, class, the start and end edges on both axes,
// then the measured ranges. The indentation is held at zero or more, since a negative count would
// become a huge string length.
ravlex::String* AutoLayoutEntry::Describe()
{
    GUIStyle* style = m_Style;
    const std::string name = style != nullptr ? ravlex::StringToUtf8(style->get_name()) : std::string("(no style)");
    const std::string text = std::string(static_cast<size_t>(std::max(s_Indent, 0)), ' ') + name + " " +
                             GetClass()->name + " x " +
                             SizeText(rect.m_XMin, rect.m_XMin + rect.m_Width, false) + " y " +
                             SizeText(rect.m_YMin, rect.m_YMin + rect.m_Height, false) + " width " +
                             SizeText(minWidth, maxWidth, stretchWidth != 0) + " height " +
                             SizeText(minHeight, maxHeight, stretchHeight != 0);
    return ravlex::StringNew(text.c_str());
}

AutoLayoutGroup::AutoLayoutGroup()
    : AutoLayoutEntry(GUIStyle::get_none(), 0, 0, 0, 0), entries(ravlex::New<ravlex::List<AutoLayoutEntry*>>()),
      margin(ravlex::New<RectOffset>())
{
}

void AutoLayoutGroup::ApplyStyle(GUIStyle* style)
{
    AutoLayoutEntry::ApplyStyle(style);
    if (margin == nullptr)
        return;  // the base constructor's call, before the record exists; an empty style has no margin
    // Copies the four numbers instead of sharing the style's record, because Measure writes to the
    // group's margin and would otherwise alter the style.
    RectOffset* source = style->get_margin();
    margin->set_left(source->get_left());
    margin->set_right(source->get_right());
    margin->set_top(source->get_top());
    margin->set_bottom(source->get_bottom());
}

void AutoLayoutGroup::ApplyLayoutOptions(AutoLayoutOptions* options)
{
    if (options == nullptr)
        return;
    AutoLayoutEntry::ApplyLayoutOptions(options);
    const int32_t count = options->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        // Needs no null check of its own: the base pass above has already raised for a null
        // element.
        AutoLayoutOption* option = options->Elements()[i];
        switch (option->kind)
        {
        // A width option marks the height pass and a height option the width pass.
        case kFixedWidth:
        case kMinWidth:
        case kMaxWidth:
            keepPaddingInHeight = true;
            break;
        case kFixedHeight:
        case kMinHeight:
        case kMaxHeight:
            keepPaddingInWidth = true;
            break;
        case kSpacing:
            spacing = static_cast<float>(OptionInt(option));
            break;
        default:
            break;
        }
    }
}

void AutoLayoutGroup::MeasureWidth()
{
    Measure(*this, kWidthAxis);
}

void AutoLayoutGroup::MeasureHeight()
{
    Measure(*this, kHeightAxis);
}

void AutoLayoutGroup::PlaceHorizontal(float x, float width)
{
    // Records the group's own rect, then places the children from the same position and size.
    AutoLayoutEntry::PlaceHorizontal(x, width);
    Place(*this, kWidthAxis, x, width);
}

void AutoLayoutGroup::PlaceVertical(float y, float height)
{
    AutoLayoutEntry::PlaceVertical(y, height);
    if (entries->Count() == 0)
        return;
    Place(*this, kHeightAxis, y, height);
}

// Hands out entries in the order they were recorded, moving the cursor each time, so a later pass
// must ask for controls in the same order as the layout pass. Asking for too many raises: with two
// entries on a draw event the text reads "Getting control 2's position in a group with only 2
// controls when doing 7".
AutoLayoutEntry* AutoLayoutGroup::GetNext()
{
    if (cursor < entries->Count())
        return entries->get_Item(cursor++);
    Event* current = Event::get_current();
    const std::string text = "Getting control " + std::to_string(cursor) + "'s position in a group with only " +
                             std::to_string(entries->Count()) + " controls when doing " +
                             (current != nullptr ? std::to_string(current->get_rawType()) : std::string("no event"));
    ravlex::Raise<ravlex::ArgumentException>(text.c_str());
}

ravlex::String* AutoLayoutGroup::Describe()
{
    ravlex::String* text = AutoLayoutEntry::Describe();
    // The indentation is shared by all entries, so nested groups step in by four more and each
    // puts it back for its siblings.
    s_Indent += 4;
    const int32_t count = entries->Count();
    for (int32_t i = 0; i < count; ++i)
        text = ravlex::StringConcat({text, ravlex::StringNew("\n"), entries->get_Item(i)->Describe()});
    s_Indent -= 4;
    return text;
}

// Finds the natural width of the content, then a separate range for the visible area. The sizes
// set earlier are cleared first, because they would otherwise limit the content measurement.
void AutoLayoutScrollGroup::MeasureWidth()
{
    const float presetMin = minWidth;
    const float presetMax = maxWidth;
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0;
    AutoLayoutGroup::MeasureWidth();
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (!allowHorizontalScroll)
        return;
    // Scrollable content need not fit, so the visible area may shrink to 32. Content 500 wide
    // keeps calcMinWidth at 500 while minWidth becomes 32, or 120 if a minimum of 120 was set.
    if (minWidth > 32)
        minWidth = 32;
    if (presetMin != 0)
        minWidth = presetMin;
    if (presetMax != 0)
    {
        maxWidth = presetMax;
        stretchWidth = 0;
    }
}

void AutoLayoutScrollGroup::MeasureHeight()
{
    const float presetMin = minHeight;
    const float presetMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0;
    AutoLayoutGroup::MeasureHeight();
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    // PlaceHorizontal has already decided this flag. The bar's room is added after the content
    // height is stored, so calcMinHeight stays free of it: a bar 15 high with a top margin of 1
    // adds 16.
    if (needsHorizontalScrollbar)
    {
        GUIStyle* bar = ravlex::NullCheck(horizontalScrollbarStyle);
        const float room = bar->get_fixedHeight() + static_cast<float>(bar->get_margin()->get_top());
        minHeight += room;
        maxHeight += room;
    }
    if (!allowVerticalScroll)
        return;
    if (minHeight > 32)
        minHeight = 32;
    if (presetMin != 0)
        minHeight = presetMin;
    if (presetMax != 0)
    {
        maxHeight = presetMax;
        stretchHeight = 0;
    }
}

void AutoLayoutScrollGroup::PlaceHorizontal(float x, float width)
{
    float available = width;
    if (needsVerticalScrollbar)
    {
        GUIStyle* bar = ravlex::NullCheck(verticalScrollbarStyle);
        available -= bar->get_fixedWidth() + static_cast<float>(bar->get_margin()->get_left());
    }
    // Content that cannot shrink to the room left is laid out at its full minimum. For a width of
    // 300, a vertical bar taking 16 leaves 284; content needing 500 is placed at 500 and the
    // horizontal bar is turned on.
    if (allowHorizontalScroll && available < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        AutoLayoutGroup::PlaceHorizontal(x, calcMinWidth);
        // The base call stored the content's width in the rect; the group itself occupies only the
        // width it was given.
        rect.m_Width = width;
        clientWidth = calcMinWidth;
        return;
    }
    // Decided afresh on each placement; MeasureHeight and PlaceVertical depend on the result.
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    AutoLayoutGroup::PlaceHorizontal(x, available);
    rect.m_Width = width;
    clientWidth = available;
}

void AutoLayoutScrollGroup::PlaceVertical(float y, float height)
{
    float available = height;
    if (needsHorizontalScrollbar)
    {
        GUIStyle* bar = ravlex::NullCheck(horizontalScrollbarStyle);
        available -= bar->get_fixedHeight() + static_cast<float>(bar->get_margin()->get_top());
    }
    if (allowVerticalScroll && available < calcMinHeight)
    {
        // The content is too tall and no room was set aside for a bar, so the widths are placed
        // again with the vertical bar's share removed.
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            GUIStyle* bar = ravlex::NullCheck(verticalScrollbarStyle);
            clientWidth = rect.m_Width - (bar->get_fixedWidth() + static_cast<float>(bar->get_margin()->get_left()));
            // Never narrower than the content's minimum, which also keeps this second placement
            // from turning on the horizontal bar.
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            const float outerWidth = rect.m_Width;
            PlaceHorizontal(rect.m_XMin, clientWidth);
            // Narrower text may wrap onto more lines, so the heights are measured again. This
            // refreshes calcMinHeight, which the lines below use.
            MeasureHeight();
            rect.m_Width = outerWidth;
        }
        const float savedMin = minHeight;
        const float savedMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        AutoLayoutGroup::PlaceVertical(y, calcMinHeight);
        // The content heights applied only while placing the children; the visible area's range is
        // put back afterwards.
        minHeight = savedMin;
        maxHeight = savedMax;
        rect.m_Height = height;
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    AutoLayoutGroup::PlaceVertical(y, available);
    rect.m_Height = height;
    clientHeight = available;
}

// Keeps its own copy of the content, since callers may pass a shared scratch content that the next
// call overwrites. The forced heights are read after the base constructor has applied the options,
// so 0 there means no option set one.
AutoLayoutWrappedEntry::AutoLayoutWrappedEntry(GUIStyle* style, GUIContent* content, AutoLayoutOptions* options)
    : AutoLayoutEntry(style, options, 0, 0, 0, 0), content(ravlex::New<GUIContent>(content)),
      forcedMinHeight(minHeight), forcedMaxHeight(maxHeight)
{
}

void AutoLayoutWrappedEntry::MeasureWidth()
{
    if (minWidth != 0 && maxWidth != 0)
        return;
    float lo = 0;
    float hi = 0;
    ravlex::NullCheck(m_Style)->CalcMinMaxWidth(content, &lo, &hi);
    // Fills in only the side that is still unset, so a width option keeps its value.
    if (minWidth == 0)
        minWidth = lo;
    if (maxWidth == 0)
        maxWidth = hi;
}

// Reads the width stored by PlaceHorizontal, so that must have run first. It tests the forced
// heights and not minHeight, which already holds the last result, so measuring again at a new
// width gives a new height.
void AutoLayoutWrappedEntry::MeasureHeight()
{
    if (forcedMinHeight != 0 && forcedMaxHeight != 0)
        return;
    const float h = ravlex::NullCheck(m_Style)->CalcHeight(content, rect.m_Width);
    minHeight = forcedMinHeight != 0 ? forcedMinHeight : h;
    maxHeight = forcedMaxHeight != 0 ? forcedMaxHeight : h;
}

} // namespace TavixEngine

using namespace TavixEngine;

RAVLEX_DEFINE_CLASS(AutoLayoutOption, "TavixEngine.dll", "TavixEngine", "AutoLayoutOption")
{
    RAVLEX_FIELDS(kind, value);
}
RAVLEX_DEFINE_CLASS(AutoLayoutEntry, "TavixEngine.dll", "TavixEngine", "AutoLayoutEntry")
{
    RAVLEX_FIELDS(minWidth, maxWidth, minHeight, maxHeight, rect, stretchWidth, stretchHeight, m_Style);
}
RAVLEX_DEFINE_CLASS(AutoLayoutGroup, "TavixEngine.dll", "TavixEngine", "AutoLayoutGroup")
{
    // The inherited fields are registered with the parent class, so the list below names only what
    // this class adds.
    b.Parent<AutoLayoutEntry>();
    RAVLEX_FIELDS(entries, isVertical, resetCoords, spacing, isWindow, windowID, cursor, stretchableCountX,
                  stretchableCountY, keepPaddingInWidth, keepPaddingInHeight, childMinWidth, childMaxWidth,
                  childMinHeight, childMaxHeight, margin);
}
RAVLEX_DEFINE_CLASS(AutoLayoutScrollGroup, "TavixEngine.dll", "TavixEngine", "AutoLayoutScrollGroup")
{
    b.Parent<AutoLayoutGroup>();
    RAVLEX_FIELDS(calcMinWidth, calcMaxWidth, calcMinHeight, calcMaxHeight, clientWidth, clientHeight,
                  allowHorizontalScroll, allowVerticalScroll, needsHorizontalScrollbar, needsVerticalScrollbar,
                  horizontalScrollbarStyle, verticalScrollbarStyle);
}
RAVLEX_DEFINE_CLASS(AutoLayoutWrappedEntry, "TavixEngine.dll", "TavixEngine", "AutoLayoutWrappedEntry")
{
    b.Parent<AutoLayoutEntry>();
    RAVLEX_FIELDS(content, forcedMinHeight, forcedMaxHeight);
}
