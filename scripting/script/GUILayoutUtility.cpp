// GUILayoutUtility: selecting, starting and ending the recorded layout of a behaviour or a window.
#include "scripting/script/GUILayoutUtility.h"

#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/GUIWindowBindings.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <string>

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_WINDOW_CALLS)

using GUIEventKind::kConsumed;
using GUIEventKind::kLayoutPass;

// The collector reaches the layout objects through these pointers. Behaviour and window states
// live in separate dictionaries, so a behaviour and a window with the same ID, say 5, do not share
// a layout.
struct LayoutStatics {
    ravlex::Dictionary<int32_t, AutoLayoutState*>* behaviourStates = nullptr;
    ravlex::Dictionary<int32_t, AutoLayoutState*>* windowStates = nullptr;
    // One object that is created once and then only refilled: selecting a state changes its
    // fields, not this pointer.
    AutoLayoutState* current = nullptr;
    GUIStyle* spaceStyle = nullptr;
};
LayoutStatics s_Layout;  // static data, which the collector scans

// Builds the dictionaries and the current state on first use. current is the test for "already
// built" and is assigned last, so an exception during the earlier allocations leaves it null and
// the next call starts over.
LayoutStatics& Statics()
{
    if (s_Layout.current == nullptr)
    {
        s_Layout.behaviourStates = ravlex::New<ravlex::Dictionary<int32_t, AutoLayoutState*>>();
        s_Layout.windowStates = ravlex::New<ravlex::Dictionary<int32_t, AutoLayoutState*>>();
        // Has no root, stack or free areas yet. SelectLayoutState has to fill them before a group
        // is opened or a rectangle is requested.
        s_Layout.current = ravlex::New<AutoLayoutState>(true);
    }
    return s_Layout;
}

// The type of the event being handled, or -1 when there is none, so callers can compare without a
// null check of their own.
int32_t CurrentType()
{
    Event* current = Event::get_current();
    return current != nullptr ? current->get_type() : -1;
}

// On a layout pass the stored state and the current one get a fresh root, which is pushed, and fresh free areas.
void StartFreshTree(AutoLayoutState* stored, AutoLayoutGroup* root)
{
    AutoLayoutState* current = Statics().current;
    stored->topLevel = current->topLevel = root;
    // SelectLayoutState has already made the current state share the stored state's stack object,
    // so clearing and pushing here resets both. Called without that selection, it would empty the
    // stack of whichever state was selected before.
    current->groupStack->Clear();
    current->groupStack->Push(root);
    stored->freeAreas = current->freeAreas = ravlex::New<AutoLayoutGroup>();
}


// Keeps topLevel equal to the top of the stack, which EndGroup relies on when it restores the
// enclosing group. Only the current state moves; the stored state's topLevel stays at the root, so
// the next selection starts from the root again.
void OpenGroup(AutoLayoutGroup* group)
{
    AutoLayoutState* current = Statics().current;
    current->groupStack->Push(group);
    current->topLevel = group;
}

// Deep nesting from a script stops here, before measuring and placing can exhaust the native stack.
void RequireNestingRoom()
{
    // The root counts too and the test runs before the push: with a bound of 1000, a stack of 1000
    // still accepts one more group, and a stack of 1001 raises.
    if (Statics().current->groupStack->Count() > GUILayoutUtility::kMaxGroupDepth)
    {
        const std::string text = "GUI layout groups nest deeper than " +
                                 std::to_string(GUILayoutUtility::kMaxGroupDepth) + " levels";
        ravlex::Raise<ravlex::ArgumentException>(text.c_str());
    }
}

AutoLayoutGroup* RecordedGroup(AutoLayoutEntry* entry);

// The group a rectangle request records into on the layout pass (answering the dummy rect), or null with the
// answer set: the dummy rect on consumed events, the next recorded entry's rect on the others.
AutoLayoutGroup* GroupToRecordInto(Rect& answer)
{
    answer = GUILayoutUtility::DummyRect();
    const int32_t type = CurrentType();
    if (type == kConsumed)
        return nullptr;
    AutoLayoutGroup* group = Statics().current->topLevel;
    if (type == kLayoutPass)
        return group;
    // GetNext moves the group's cursor on, so rectangles come back by position alone. The script
    // has to make the same requests in the same order as on the layout pass, or it receives
    // another control's rectangle.
    answer = group->GetNext()->rect;
    return nullptr;
}

// Records a new group into parent on the layout pass and on consumed events, takes the recorded one back on the
// others, and opens it.
AutoLayoutGroup* OpenGroupIn(AutoLayoutGroup* parent, GUIStyle* style, AutoLayoutOptions* options,
                             ravlex::Class* kind)
{
    AutoLayoutGroup* group = nullptr;
    const int32_t type = CurrentType();
    // Consumed events also get a real group, though no rectangle is read back from it, so that the
    // matching EndGroup has something to pop and the stack stays balanced.
    if (type == kLayoutPass || type == kConsumed)
    {
        RequireNestingRoom();
        group = GUILayoutUtility::CreateGroupOfKind(kind);
        group->set_style(style);
        if (options != nullptr)
            group->ApplyLayoutOptions(options);
        parent->AddEntry(group);
    }
    else
    {
        group = RecordedGroup(parent->GetNext());
        // The group may have been read through by an earlier event; its children are handed out
        // from the first one again.
        group->ResetCursor();
    }
    OpenGroup(group);
    return group;
}

// Checks that the entry taken back is a group. A plain control's entry in that place means the
// script made different calls than on the layout pass, and this raises instead of reading the
// control as a group.
AutoLayoutGroup* RecordedGroup(AutoLayoutEntry* entry)
{
    AutoLayoutGroup* group = dynamic_cast<AutoLayoutGroup*>(entry);
    if (group == nullptr)
    {
        Event* event = Event::get_current();
        const std::string text = "GUI layout mismatch: a group was expected when doing " +
                                 (event != nullptr ? std::to_string(event->get_type()) : std::string("no event"));
        ravlex::Raise<ravlex::ArgumentException>(text.c_str());
    }
    return group;
}
} // namespace

AutoLayoutState::AutoLayoutState()
    : topLevel(ravlex::New<AutoLayoutGroup>()), groupStack(ravlex::New<ravlex::Stack<AutoLayoutGroup*>>()),
      freeAreas(ravlex::New<AutoLayoutGroup>())
{
    groupStack->Push(topLevel);
}

AutoLayoutState::AutoLayoutState(bool) : groupStack(ravlex::New<ravlex::Stack<AutoLayoutGroup*>>()) {}

AutoLayoutState* GUILayoutUtility::Current()
{
    return Statics().current;
}

// A missing ID leaves state at null, which is the answer; nothing is created here, unlike in
// SelectLayoutState.
AutoLayoutState* GUILayoutUtility::StoredState(int32_t id, bool isWindow)
{
    LayoutStatics& statics = Statics();
    AutoLayoutState* state = nullptr;
    (isWindow ? statics.windowStates : statics.behaviourStates)->TryGetValue(id, state);
    return state;
}

AutoLayoutState* GUILayoutUtility::SelectLayoutState(int32_t id, bool isWindow)
{
    LayoutStatics& statics = Statics();
    AutoLayoutState* state = StoredState(id, isWindow);
    if (state == nullptr)
    {
        state = ravlex::New<AutoLayoutState>();
        (isWindow ? statics.windowStates : statics.behaviourStates)->set_Item(id, state);
    }
    // Only the references are copied. The stack is therefore shared, and pushes and pops made
    // through the current state show in the stored one, while later assignments to the current
    // topLevel do not.
    statics.current->topLevel = state->topLevel;
    statics.current->groupStack = state->groupStack;
    statics.current->freeAreas = state->freeAreas;
    return state;
}

void GUILayoutUtility::BeginLayoutFrame(int32_t id)
{
    AutoLayoutState* state = SelectLayoutState(id, false);
    if (CurrentType() == kLayoutPass)
        StartFreshTree(state, ravlex::New<AutoLayoutGroup>());
}

void GUILayoutUtility::BeginWindowLayout(int32_t windowID, GUIStyle* style, AutoLayoutOptions* options)
{
    AutoLayoutState* state = SelectLayoutState(windowID, true);
    // On other events the tree recorded by the last layout pass stays selected, and style and
    // options are not read.
    if (CurrentType() != kLayoutPass)
        return;
    AutoLayoutGroup* root = ravlex::New<AutoLayoutGroup>();
    root->set_style(style);
    root->windowID = windowID;
    root->ApplyLayoutOptions(options);
    StartFreshTree(state, root);
}

AutoLayoutGroup* GUILayoutUtility::CreateGroupOfKind(ravlex::Class* kind)
{
    // The kinds are compared exactly, so a class derived from either group is refused as well, and
    // so is null.
    if (kind == ravlex::ClassOf<AutoLayoutGroup>())
        return ravlex::New<AutoLayoutGroup>();
    if (kind == ravlex::ClassOf<AutoLayoutScrollGroup>())
        return ravlex::New<AutoLayoutScrollGroup>();
    const std::string text = "A GUI layout group cannot be made of the kind " +
                             (kind != nullptr ? kind->name : std::string("null"));
    ravlex::Raise<ravlex::ArgumentException>(text.c_str());
}

AutoLayoutGroup* GUILayoutUtility::BeginGroupOfKind(GUIStyle* style, AutoLayoutOptions* options, ravlex::Class* kind)
{
    return OpenGroupIn(Statics().current->topLevel, style, options, kind);
}

AutoLayoutGroup* GUILayoutUtility::BeginAreaOfKind(GUIStyle* style, ravlex::Class* kind)
{
    return OpenGroupIn(Statics().current->freeAreas, style, nullptr, kind);
}

Rect GUILayoutUtility::GetLayoutRect(GUIContent* content, GUIStyle* style, AutoLayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    Rect answer;
    AutoLayoutGroup* group = GroupToRecordInto(answer);
    if (group == nullptr)
        return answer;
    // The style is checked only when recording; on the other events the rectangle has already been
    // returned.
    ravlex::NullCheck(style);
    // Wrapped text without a fixed height cannot state its height before its width is placed, so
    // it gets an entry that measures later. Everything else is measured now, with minimum and
    // maximum equal: a size of 80 by 20 records widths 80 to 80 and heights 20 to 20 before the
    // options apply.
    if (style->get_fixedHeight() == 0 && style->get_wordWrap() && style->get_imagePosition() != 2)
    {
        group->AddEntry(ravlex::New<AutoLayoutWrappedEntry>(style, content, options));
    }
    else
    {
        const Vector2 size = style->CalcSize(content);
        group->AddEntry(ravlex::New<AutoLayoutEntry>(style, options, size.x, size.x, size.y, size.y));
    }
    return answer;
}

Rect GUILayoutUtility::GetLayoutRectSized(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                          GUIStyle* style, AutoLayoutOptions* options)
{
    Rect answer;
    if (AutoLayoutGroup* group = GroupToRecordInto(answer))
        group->AddEntry(ravlex::New<AutoLayoutEntry>(style, options, minWidth, maxWidth, minHeight, maxHeight));
    return answer;
}

GUIStyle* GUILayoutUtility::SpaceStyle()
{
    LayoutStatics& statics = Statics();
    if (statics.spaceStyle == nullptr)
    {
        statics.spaceStyle = ravlex::New<GUIStyle>();
        statics.spaceStyle->set_stretchWidth(false);
    }
    return statics.spaceStyle;
}

// Closes the innermost group and makes the enclosing one current again. Each call must pair with
// one opened group: the root has to remain on the stack for Peek to find.
AutoLayoutGroup* GUILayoutUtility::EndGroup()
{
    ravlex::NullCheck(Event::get_current());
    AutoLayoutState* current = Statics().current;
    current->groupStack->Pop();
    current->topLevel = current->groupStack->Peek();
    return current->topLevel;
}

void GUILayoutUtility::LayoutScreen()
{
    AutoLayoutState* current = Statics().current;
    AutoLayoutGroup* top = current->topLevel;
    // -1 is the default windowID, so this is a root from BeginLayoutFrame; a root from
    // BeginWindowLayout carries its window's ID.
    if (top->windowID == -1)
    {
        const float screenWidth = static_cast<float>(Screen::get_width());
        const float screenHeight = static_cast<float>(Screen::get_height());
        // Widths are placed before heights are measured because the height of wrapped text depends
        // on its placed width. The group takes its maximum size, cut to the screen: with a maximum
        // of 300 on a screen 800 wide it gets 300, with 1200 it gets 800.
        top->MeasureWidth();
        top->PlaceHorizontal(0, std::min(screenWidth, top->maxWidth));
        top->MeasureHeight();
        top->PlaceVertical(0, std::min(screenHeight, top->maxHeight));
    }
    else
    {
        LayoutSingleGroup(top);
    }
    LayoutFreeGroups(current->freeAreas);
}

// Unlike LayoutScreen, gives the root the whole screen whatever its measured maximum, and does not
// look at windowID.
void GUILayoutUtility::LayoutScreenFullSize()
{
    AutoLayoutState* current = Statics().current;
    AutoLayoutGroup* top = current->topLevel;
    top->MeasureWidth();
    top->PlaceHorizontal(0, static_cast<float>(Screen::get_width()));
    top->MeasureHeight();
    top->PlaceVertical(0, static_cast<float>(Screen::get_height()));
    LayoutFreeGroups(current->freeAreas);
}

void GUILayoutUtility::LayoutFreeGroups(AutoLayoutGroup* group)
{
    const int32_t count = group->entries->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        AutoLayoutEntry* entry = group->entries->get_Item(i);
        AutoLayoutGroup* area = dynamic_cast<AutoLayoutGroup*>(entry);
        if (area == nullptr)
            ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
        LayoutSingleGroup(area);
    }
    // Lets BeginAreaOfKind take the areas back from the first one on the following events.
    group->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroup(AutoLayoutGroup* g)
{
    // The choice rests on isWindow, not on windowID; BeginWindowLayout fills in only the latter.
    if (g->isWindow)
    {
        g->MeasureWidth();
        const Rect window = GUILayoutUtility_Internal_GetWindowRect(g->windowID);
        // The window keeps its present size where the measured range allows: a window 100 wide
        // with a range of 150 to 400 is placed at 150.
        g->PlaceHorizontal(window.m_XMin, ClampLowFirst(window.m_Width, g->minWidth, g->maxWidth));
        g->MeasureHeight();
        g->PlaceVertical(window.m_YMin, ClampLowFirst(window.m_Height, g->minHeight, g->maxHeight));
        Rect placed = g->rect;
        GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(g->windowID, &placed);
        return;
    }
    // Read before measuring, so the limits are those the group held beforehand and not the ones
    // measured from its children. With kept limits of 0 to 200, a measured maximum of 350 is
    // placed at 200 and one of 120 at 120. The position comes from the group's own rect, which
    // must be set before this call.
    const float keptMinWidth = g->minWidth;
    const float keptMaxWidth = g->maxWidth;
    g->MeasureWidth();
    g->PlaceHorizontal(g->rect.m_XMin, ClampLowFirst(g->maxWidth, keptMinWidth, keptMaxWidth));
    const float keptMinHeight = g->minHeight;
    const float keptMaxHeight = g->maxHeight;
    g->MeasureHeight();
    g->PlaceVertical(g->rect.m_YMin, ClampLowFirst(g->maxHeight, keptMinHeight, keptMaxHeight));
}

} // namespace TavixEngine

using namespace TavixEngine;

RAVLEX_DEFINE_CLASS(AutoLayoutState, "TavixEngine.dll", "TavixEngine", "AutoLayoutState")
{
    RAVLEX_FIELDS(topLevel, groupStack, freeAreas);
}
RAVLEX_DEFINE_CLASS(GUILayoutUtility, "TavixEngine.dll", "TavixEngine", "GUILayoutUtility")
{
    RAVLEX_METHOD(SelectLayoutState);
    RAVLEX_METHOD(BeginLayoutFrame);
    RAVLEX_METHOD(EndGroup);
    RAVLEX_METHOD(LayoutScreen);
    RAVLEX_METHOD(LayoutScreenFullSize);
}
