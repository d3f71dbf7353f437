// ComponentAttributes: the attributes script classes carry for the engine and the editor. Their fields are set by
// their constructors (the arguments written at the class) and never change.
#pragma once

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

// Markers without arguments.
// A game object holds at most one component of the marked class family.
struct SingleInstanceComponent : ravlex::Attribute {};
// The class is an editor script: never attached in the player.
struct EditorScript : ravlex::Attribute {};
// An image effect that runs before transparent geometry is drawn.
struct ImageEffectOpaque : ravlex::Attribute {};
// An image effect that turns high dynamic range into low before the effects after it.
struct ImageEffectTransformsToLDR : ravlex::Attribute {};
// The behaviour's update messages also run in the editor outside play mode; the player never reads it.
struct RunInEditMode : ravlex::Attribute {};
// Picking a child of the marked object in the editor's scene view selects the marked object.
struct SelectionRoot : ravlex::Attribute {};
// The class or member stays in a build from which unused script code is stripped.
struct KeepWhenStripping : ravlex::Attribute {};
// The member is left out of the generated script API reference.
struct HiddenFromDocs : ravlex::Attribute {};
// The method may be called from other peers of a network game (a remote procedure call).
struct RPC : ravlex::Attribute {};

// Components the class needs on its game object: adding the class adds those missing. The one-type
// constructor sets the first type; the other two stay null.
struct RequiresComponent : ravlex::Attribute {
    ravlex::SystemType* m_Type0 = nullptr;
    ravlex::SystemType* m_Type1 = nullptr;
    ravlex::SystemType* m_Type2 = nullptr;

    ravlex::SystemType* get_Type0() { return m_Type0; }
};

// A text shown with the field in the inspector when the pointer rests on it.
struct TooltipText : ravlex::Attribute {
    ravlex::String* m_Tooltip = nullptr;
    ravlex::String* get_tooltip() { return m_Tooltip; }
};
// A heading shown above the field in the inspector.
struct HeaderText : ravlex::Attribute {
    ravlex::String* m_Header = nullptr;
    ravlex::String* get_header() { return m_Header; }
};
// Where the class is listed in the add-component menu, and its place there (0 unless given).
struct ComponentMenuPath : ravlex::Attribute {
    ravlex::String* m_Path = nullptr;
    int32_t m_Order = 0;
    ravlex::String* get_componentMenu() { return m_Path; }
};
// Space in pixels above the field in the inspector.
struct SpaceBefore : ravlex::Attribute {
    float m_Height = 0;
    float get_height() { return m_Height; }
};
// The field's value is edited with a slider between the two bounds.
struct ValueRange : ravlex::Attribute {
    float m_Min = 0;
    float m_Max = 0;
    float get_min() { return m_Min; }
};
// A text field edited in an area of at least and at most that many lines.
struct TextAreaLines : ravlex::Attribute {
    int32_t m_MinLines = 0;
    int32_t m_MaxLines = 0;
    int32_t get_minLines() { return m_MinLines; }
};

// Where the result type of a lookup method comes from, for tools that type its calls.
enum class ResultTypeSource : int32_t { Declared = 0, TypeArgument = 1, ArrayOfTypeArgument = 2 };
// The rule for a lookup method's result type, kept as the rule's name so tools read it without the enum.
struct ResultTypeFrom : ravlex::Attribute {
    ravlex::String* m_Rule = nullptr;

    // What the constructor does with the value written at the member.
    void Construct(ResultTypeSource source);
    ravlex::String* get_rule() { return m_Rule; }
};
// A native structure mirrored by the class keeps fields at this byte alignment; pointer-sized because the
// widest alignment a native structure needs is the platform's pointer size.
struct NativeStructAlignment : ravlex::Attribute {
    void* m_Alignment = nullptr;
    void* get_alignment() { return m_Alignment; }
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::SingleInstanceComponent)
RAVLEX_DECLARE_CLASS(TavixEngine::EditorScript)
RAVLEX_DECLARE_CLASS(TavixEngine::RPC)
RAVLEX_DECLARE_CLASS(TavixEngine::ImageEffectOpaque)
RAVLEX_DECLARE_CLASS(TavixEngine::ImageEffectTransformsToLDR)
RAVLEX_DECLARE_CLASS(TavixEngine::RunInEditMode)
RAVLEX_DECLARE_CLASS(TavixEngine::SelectionRoot)
RAVLEX_DECLARE_CLASS(TavixEngine::KeepWhenStripping)
RAVLEX_DECLARE_CLASS(TavixEngine::HiddenFromDocs)
RAVLEX_DECLARE_CLASS(TavixEngine::RequiresComponent)
RAVLEX_DECLARE_CLASS(TavixEngine::TooltipText)
RAVLEX_DECLARE_CLASS(TavixEngine::HeaderText)
RAVLEX_DECLARE_CLASS(TavixEngine::ComponentMenuPath)
RAVLEX_DECLARE_CLASS(TavixEngine::SpaceBefore)
RAVLEX_DECLARE_CLASS(TavixEngine::ValueRange)
RAVLEX_DECLARE_CLASS(TavixEngine::TextAreaLines)
RAVLEX_DECLARE_CLASS(TavixEngine::ResultTypeSource)
RAVLEX_DECLARE_CLASS(TavixEngine::ResultTypeFrom)
RAVLEX_DECLARE_CLASS(TavixEngine::NativeStructAlignment)
