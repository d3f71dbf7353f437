// GUISkin: a scriptable object that owns the twenty named styles of the GUI controls, a default font, further
// custom styles and settings, and looks styles up by name without regard to letter case.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/ScriptableObject.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Dictionary.h"

namespace TavixEngine {

struct Font;
struct GUIStyle;

// Read by no operation of this build; kept so stored skins load whole.
struct GUISkinSettings : ravlex::Object {
    bool m_WordSelectOnDoubleTap = true;
    bool m_LineSelectOnTripleTap = true;
    Color m_CaretColor{1, 1, 1, 1};
    float m_CaretBlinkRate = -1;
    Color m_HighlightColor{0.5f, 0.5f, 1, 1};

    GUISkinSettings() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GUISkinSettings, ravlex::Object)
};

struct GUISkin : ScriptableObject {
    static constexpr int32_t kSlotCount = 20;
    // Slot i's fixed style name, slot 1 first.
    static const char* const kSlotNames[kSlotCount];

    Font* m_Font = nullptr;
    GUIStyle* m_Box = nullptr;
    GUIStyle* m_Button = nullptr;
    GUIStyle* m_Toggle = nullptr;
    GUIStyle* m_Label = nullptr;
    GUIStyle* m_TextField = nullptr;
    GUIStyle* m_TextArea = nullptr;
    GUIStyle* m_Window = nullptr;
    GUIStyle* m_HSlider = nullptr;
    GUIStyle* m_HSliderThumb = nullptr;
    GUIStyle* m_VSlider = nullptr;
    GUIStyle* m_VSliderThumb = nullptr;
    GUIStyle* m_HScrollbar = nullptr;
    GUIStyle* m_HScrollbarThumb = nullptr;
    GUIStyle* m_HScrollbarLeft = nullptr;
    GUIStyle* m_HScrollbarRight = nullptr;
    GUIStyle* m_VScrollbar = nullptr;
    GUIStyle* m_VScrollbarThumb = nullptr;
    GUIStyle* m_VScrollbarUp = nullptr;
    GUIStyle* m_VScrollbarDown = nullptr;
    GUIStyle* m_ScrollRegion = nullptr;
    ravlex::ArrayOf<GUIStyle*>* m_CustomStyles = nullptr;
    GUISkinSettings* m_Settings = nullptr;
    ravlex::Dictionary<ravlex::String*, GUIStyle*>* m_Styles = nullptr;  // built by RebuildStyleTable

    // The skin made current last, and the style a failed lookup answers.
    static GUISkin* s_ActiveSkin;
    static GUIStyle* ErrorStyle();

    // Custom styles: an array of one null element; settings with their defaults.
    GUISkin();
    RAVLEX_STAMP_CONSTRUCTOR(GUISkin, ScriptableObject)

    // Slot 1 to 20, in the order of kSlotNames.
    GUIStyle* GetSlot(int32_t slot);
    void SetSlot(int32_t slot, GUIStyle* style);
    GUIStyle* get_box() { return m_Box; }
    GUIStyle* get_button() { return m_Button; }
    GUIStyle* get_label() { return m_Label; }
    GUIStyle* get_textField() { return m_TextField; }
    GUIStyle* get_window() { return m_Window; }
    GUIStyle* get_horizontalScrollbar() { return m_HScrollbar; }
    GUIStyle* get_verticalScrollbar() { return m_VScrollbar; }
    GUIStyle* get_scrollView() { return m_ScrollRegion; }
    Font* get_font() { return m_Font; }
    // On the active skin the font becomes the GUI's default font first.
    void set_font(Font* value);
    ravlex::ArrayOf<GUIStyle*>* get_customStyles() { return m_CustomStyles; }
    void set_customStyles(ravlex::ArrayOf<GUIStyle*>* value);
    GUISkinSettings* get_settings() { return m_Settings; }

    void OnEnable();
    void ApplySkin();
    void RebuildStyleTable();
    // The style of that name (any letter case), or null; a destroyed skin logs an error and answers null.
    GUIStyle* FindStyleByName(ravlex::String* name);
    // As FindStyleByName, but a missing style warns and answers ErrorStyle.
    GUIStyle* GetStyleOrError(ravlex::String* name);
    // The styles of the table, as a new array.
    ravlex::ArrayOf<GUIStyle*>* EnumerateStyles();
    void MakeSkinCurrent();

    // A text turned into a style: the active skin's style of that name, or ErrorStyle after an error without one.
    static GUIStyle* StyleFromName(ravlex::String* name);

private:
    GUIStyle** SlotField(int32_t slot);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::GUISkinSettings)
RAVLEX_DECLARE_CLASS(TavixEngine::GUISkin)
