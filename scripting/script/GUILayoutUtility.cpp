// GUILayoutUtility: selecting, starting and ending the recorded layout of a behaviour or a window.
#include "scripting/script/GUILayoutUtility.h"

#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <string>

namespace TavixEngine {

namespace {
using GUIEventKind::kLayoutPass;

struct LayoutStatics {
    ravlex::Dictionary<int32_t, AutoLayoutState*>* behaviourStates = nullptr;
    ravlex::Dictionary<int32_t, AutoLayoutState*>* windowStates = nullptr;
    AutoLayoutState* current = nullptr;
};
LayoutStatics s_Layout;  // static data, which the collector scans

LayoutStatics& Statics()
{
    if (s_Layout.current == nullptr)
    {
        s_Layout.behaviourStates = ravlex::New<ravlex::Dictionary<int32_t, AutoLayoutState*>>();
        s_Layout.windowStates = ravlex::New<ravlex::Dictionary<int32_t, AutoLayoutState*>>();
        s_Layout.current = ravlex::New<AutoLayoutState>(true);
    }
    return s_Layout;
}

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
    current->groupStack->Clear();
    current->groupStack->Push(root);
    stored->freeAreas = current->freeAreas = ravlex::New<AutoLayoutGroup>();
}
} // namespace

AutoLayoutGroup::AutoLayoutGroup() : entries(ravlex::New<ravlex::List<ravlex::Object*>>()) {}

ravlex::Object* AutoLayoutGroup::GetNext()
{
    if (cursor < entries->Count())
        return entries->get_Item(cursor++);
    Event* current = Event::get_current();
    const std::string text = "Getting control " + std::to_string(cursor) + "'s position in a group with only " +
                             std::to_string(entries->Count()) + " controls when doing " +
                             (current != nullptr ? std::to_string(current->get_rawType()) : std::string("no event"));
    ravlex::Raise<ravlex::ArgumentException>(text.c_str());
}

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

void GUILayoutUtility::BeginWindowLayout(int32_t windowID, GUIStyle* style, ravlex::Array*)
{
    AutoLayoutState* state = SelectLayoutState(windowID, true);
    if (CurrentType() != kLayoutPass)
        return;
    // The window's options are applied by the measuring rules that come with the layout engine.
    AutoLayoutGroup* root = ravlex::New<AutoLayoutGroup>();
    root->style = style;
    root->windowID = windowID;
    StartFreshTree(state, root);
}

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
    // Nothing is recorded into a root yet, so there is nothing to measure or place; the next replay starts at the
    // first entry.
    AutoLayoutState* current = Statics().current;
    if (current->topLevel != nullptr)
        current->topLevel->ResetCursor();
    if (current->freeAreas != nullptr)
        current->freeAreas->ResetCursor();
}

void GUILayoutUtility::LayoutScreenFullSize()
{
    LayoutScreen();
}

} // namespace TavixEngine

using namespace TavixEngine;

RAVLEX_DEFINE_CLASS(AutoLayoutGroup, "TavixEngine.dll", "TavixEngine", "AutoLayoutGroup")
{
    RAVLEX_FIELDS(entries, cursor, isVertical, resetCoords, isWindow, windowID, style, rect);
}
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
