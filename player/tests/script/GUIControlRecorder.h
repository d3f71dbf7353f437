// GUIControlRecorder: the native button and label replaced by ones that record every call (the rectangle in the
// current clip space, the text, the style record, the skin of the pass and the event) and then do what the native
// ones do, so a test finds the controls a script's layout placed.
#pragma once

#include "core/GUIStyle.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUISkin.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/GUIStyleDrawing.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gui_recorder {

struct Control
{
    TavixEngine::Rect rect;
    std::u16string text;
    const ::GUIStyle* style;
    TavixEngine::GUISkin* skin;
    int32_t eventType;
    bool hasImage;
};
inline std::vector<Control> gButtons;
inline std::vector<Control> gLabels;

inline Control Record(TavixEngine::Rect* rect, TavixEngine::GUIContent* content, void* style)
{
    GUIFrameState* state = GetGUIFrameState();
    return {*rect,
            content != nullptr && content->text != nullptr ? std::u16string(content->text->View()) : u"",
            static_cast<const ::GUIStyle*>(style), TavixEngine::GUI::Get().currentSkin,
            state != nullptr ? state->GetCurrentEvent().Type() : -1, content != nullptr && content->image != nullptr};
}

inline bool RecordingButton(TavixEngine::Rect* rect, TavixEngine::GUIContent* content, void* style)
{
    gButtons.push_back(Record(rect, content, style));
    GUIFrameState* state = GetGUIFrameState();
    return state != nullptr && GUIDoButton(*state, Rectf(rect->m_XMin, rect->m_YMin, rect->m_Width, rect->m_Height),
                                           GetNativeGUIContent(content), *static_cast<::GUIStyle*>(style));
}

inline void RecordingLabel(TavixEngine::Rect* rect, TavixEngine::GUIContent* content, void* style)
{
    gLabels.push_back(Record(rect, content, style));
    if (GUIFrameState* state = GetGUIFrameState())
        GUIDoLabel(*state, Rectf(rect->m_XMin, rect->m_YMin, rect->m_Width, rect->m_Height),
                   GetNativeGUIContent(content), *static_cast<::GUIStyle*>(style));
}

// Registered after the GUI's own bindings, in their place.
inline void InstallGUIControlRecorder()
{
    gButtons.clear();
    gLabels.clear();
    ravlex::ScriptRuntimeAddInternalCall(
        "TavixEngine.GUI::INTERNAL_CALL_DoButton(TavixEngine.Rect&,TavixEngine.GUIContent,System.IntPtr)",
        reinterpret_cast<const void*>(&RecordingButton),
        ravlex::InternalCallTypeTag<bool(TavixEngine::Rect*, TavixEngine::GUIContent*, void*)>());
    ravlex::ScriptRuntimeAddInternalCall(
        "TavixEngine.GUI::INTERNAL_CALL_DoLabel(TavixEngine.Rect&,TavixEngine.GUIContent,System.IntPtr)",
        reinterpret_cast<const void*>(&RecordingLabel),
        ravlex::InternalCallTypeTag<void(TavixEngine::Rect*, TavixEngine::GUIContent*, void*)>());
}

// The button of that text recorded in a drawing pass, or null.
inline const Control* DrawnButton(const char16_t* text)
{
    for (const Control& button : gButtons)
        if (button.text == text && button.eventType == kGUIEventDraw)
            return &button;
    return nullptr;
}

} // namespace gui_recorder
