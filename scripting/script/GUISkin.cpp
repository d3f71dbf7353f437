// GUISkin: the style table, its rebuilding, the lookups by name and the current skin.
#include "scripting/script/GUISkin.h"

#include "scripting/script/Debug.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/Font.h"
#include "scripting/script/ScriptAttributes.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/StringComparer.h"

#include <string>

namespace TavixEngine {

const char* const GUISkin::kSlotNames[kSlotCount] = {
    "box",
    "button",
    "toggle",
    "label",
    "textfield",
    "textarea",
    "window",
    "hslider",
    "hsliderthumb",
    "vslider",
    "vsliderthumb",
    "hscrollbar",
    "hscrollbarthumb",
    "hscrollbarleft",
    "hscrollbarright",
    "vscrollbar",
    "vscrollbarthumb",
    "vscrollbarup",
    "vscrollbardown",
    "scrollregion",
};

GUISkin* GUISkin::s_ActiveSkin = nullptr;

namespace {
GUIStyle* s_ErrorStyle = nullptr;

void Log(int32_t level, const std::string& text)
{
    Debug::Internal_Log(level, ravlex::StringNew(text.c_str()), nullptr);
}
} // namespace

GUIStyle* GUISkin::ErrorStyle()
{
    if (s_ErrorStyle == nullptr)
        s_ErrorStyle = ravlex::New<GUIStyle>();
    return s_ErrorStyle;
}

GUISkin::GUISkin()
    : m_CustomStyles(ravlex::NewArray<GUIStyle*>(1)), m_Settings(ravlex::New<GUISkinSettings>())
{
}

GUIStyle** GUISkin::SlotField(int32_t slot)
{
    GUIStyle** fields[kSlotCount] = {&m_Box,
                                     &m_Button,
                                     &m_Toggle,
                                     &m_Label,
                                     &m_TextField,
                                     &m_TextArea,
                                     &m_Window,
                                     &m_HSlider,
                                     &m_HSliderThumb,
                                     &m_VSlider,
                                     &m_VSliderThumb,
                                     &m_HScrollbar,
                                     &m_HScrollbarThumb,
                                     &m_HScrollbarLeft,
                                     &m_HScrollbarRight,
                                     &m_VScrollbar,
                                     &m_VScrollbarThumb,
                                     &m_VScrollbarUp,
                                     &m_VScrollbarDown,
                                     &m_ScrollRegion};
    return fields[slot - 1];
}

GUIStyle* GUISkin::GetSlot(int32_t slot)
{
    return *SlotField(slot);
}

void GUISkin::SetSlot(int32_t slot, GUIStyle* style)
{
    *SlotField(slot) = style;
    ApplySkin();
}

void GUISkin::set_font(Font* value)
{
    if (s_ActiveSkin == this)
        GUIStyle::SetDefaultFont(value);
    m_Font = value;
    ApplySkin();
}

void GUISkin::set_customStyles(ravlex::ArrayOf<GUIStyle*>* value)
{
    m_CustomStyles = value;
    ApplySkin();
}

void GUISkin::OnEnable()
{
    ApplySkin();
    ravlex::ArrayOf<GUIStyle*>* styles = EnumerateStyles();
    for (int32_t i = 0; i < styles->Length(); ++i)
    {
        GUIStyle* style = styles->Elements()[i];
        style->RefreshFont();
        for (int32_t state = 0; state < 8; ++state)
            style->StateAt(state)->RefreshBackground();
    }
}

void GUISkin::ApplySkin()
{
    if (m_CustomStyles == nullptr)
        Log(0, "The skin " + ravlex::StringToUtf8(get_name()) + " has no custom styles");
    RebuildStyleTable();
}

void GUISkin::RebuildStyleTable()
{
    for (int32_t slot = 1; slot <= kSlotCount; ++slot)
        if (*SlotField(slot) == nullptr)
            *SlotField(slot) = ravlex::New<GUIStyle>();
    m_Styles = ravlex::New<ravlex::Dictionary<ravlex::String*, GUIStyle*>>(ravlex::StringComparer::OrdinalIgnoreCase());
    // The window's slot is entered before the text field's.
    static const int32_t kEntryOrder[kSlotCount] = {1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    for (int32_t slot : kEntryOrder)
    {
        ravlex::String* name = ravlex::StringNew(kSlotNames[slot - 1]);
        GUIStyle* style = *SlotField(slot);
        m_Styles->set_Item(name, style);
        style->set_name(name);
    }
    if (m_CustomStyles != nullptr)
    {
        for (int32_t i = 0; i < m_CustomStyles->Length(); ++i)
            if (GUIStyle* style = m_CustomStyles->Elements()[i])
                m_Styles->set_Item(style->get_name(), style);
    }
    GUIStyle* error = ErrorStyle();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color{1, 0, 0, 1});
}

GUIStyle* GUISkin::FindStyleByName(ravlex::String* name)
{
    if (!Alive(this))
    {
        Log(2, "A style was asked of a destroyed skin");
        return nullptr;
    }
    if (m_Styles == nullptr)
        RebuildStyleTable();
    GUIStyle* style = nullptr;
    return m_Styles->TryGetValue(name, style) ? style : nullptr;
}

GUIStyle* GUISkin::GetStyleOrError(ravlex::String* name)
{
    if (GUIStyle* style = FindStyleByName(name))
        return style;
    Event* current = Event::get_current();
    const std::string event = current != nullptr ? ravlex::StringToUtf8(current->Describe()) : std::string("none");
    Log(1, "Unable to find style '" + ravlex::StringToUtf8(name) + "' in skin '" + ravlex::StringToUtf8(get_name()) +
               "' " + event);
    return ErrorStyle();
}

ravlex::ArrayOf<GUIStyle*>* GUISkin::EnumerateStyles()
{
    if (m_Styles == nullptr)
        RebuildStyleTable();
    ravlex::ArrayOf<GUIStyle*>* styles = ravlex::NewArray<GUIStyle*>(m_Styles->Count());
    int32_t i = 0;
    m_Styles->ForEach([&](ravlex::String*, GUIStyle* style) { styles->Elements()[i++] = style; });
    return styles;
}

void GUISkin::MakeSkinCurrent()
{
    s_ActiveSkin = this;
    GUIStyle::SetDefaultFont(m_Font);
}

GUIStyle* GUISkin::StyleFromName(ravlex::String* name)
{
    if (!Alive(s_ActiveSkin))
    {
        Log(2, "There is no GUI skin to find the style '" + ravlex::StringToUtf8(name) +
                   "' in: styles are only found by name inside OnGUI");
        return ErrorStyle();
    }
    return s_ActiveSkin->GetStyleOrError(name);
}

} // namespace TavixEngine

using namespace TavixEngine;

RAVLEX_DEFINE_CLASS(GUISkinSettings, "TavixEngine.dll", "TavixEngine", "GUISkinSettings")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable | ravlex::TypeAttributes::Sealed);
    RAVLEX_FIELD(m_WordSelectOnDoubleTap, ravlex::FieldAttributes::Private).Attribute<SerializeField>();
    RAVLEX_FIELD(m_LineSelectOnTripleTap, ravlex::FieldAttributes::Private).Attribute<SerializeField>();
    RAVLEX_FIELD(m_CaretColor, ravlex::FieldAttributes::Private).Attribute<SerializeField>();
    RAVLEX_FIELD(m_CaretBlinkRate, ravlex::FieldAttributes::Private).Attribute<SerializeField>();
    RAVLEX_FIELD(m_HighlightColor, ravlex::FieldAttributes::Private).Attribute<SerializeField>();
}

RAVLEX_DEFINE_CLASS(GUISkin, "TavixEngine.dll", "TavixEngine", "GUISkin")
{
    constexpr uint16_t kStored = ravlex::FieldAttributes::Private;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable | ravlex::TypeAttributes::Sealed);
    b.Parent<ScriptableObject>();
    RAVLEX_FIELD(m_Font, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_Box, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_Button, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_Toggle, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_Label, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_TextField, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_TextArea, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_Window, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_HSlider, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_HSliderThumb, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_VSlider, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_VSliderThumb, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_HScrollbar, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_HScrollbarThumb, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_HScrollbarLeft, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_HScrollbarRight, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_VScrollbar, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_VScrollbarThumb, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_VScrollbarUp, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_VScrollbarDown, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_ScrollRegion, kStored).Attribute<SerializeField>();
    Serialization::FormerlySerializedAs(RAVLEX_FIELD(m_CustomStyles, kStored).Attribute<SerializeField>(),
                                        "customStyles");
    RAVLEX_FIELD(m_Settings, kStored).Attribute<SerializeField>();
    RAVLEX_FIELD(m_Styles, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_METHOD(OnEnable);
}
