// ScriptAttributes: the attributes with which script classes mark how their fields are stored and shown.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

// A private field that is stored all the same.
struct SerializeField : ravlex::Attribute {};
// Every private field of the class is stored.
struct SerializePrivateVariables : ravlex::Attribute {};
// A stored field that the inspector does not show.
struct HideInInspector : ravlex::Attribute {};

namespace Serialization {

// The field was stored under the old name before; data under that name load into it.
struct FormerlySerializedAsAttribute : ravlex::Attribute {
    ravlex::String* m_oldName = nullptr;

    ravlex::String* get_oldName() { return m_oldName; }
};

// In a class description: the field just registered was stored under oldName before.
//     FormerlySerializedAs(RAVLEX_FIELD(m_Calls, Private).Attribute<SerializeField>(), "m_Listeners");
// Returns the field's builder, so a field with several former names names each in turn.
ravlex::MemberBuilder<ravlex::Field> FormerlySerializedAs(ravlex::MemberBuilder<ravlex::Field> field, const char* oldName);

} // namespace Serialization

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::SerializeField)
RAVLEX_DECLARE_CLASS(TavixEngine::SerializePrivateVariables)
RAVLEX_DECLARE_CLASS(TavixEngine::HideInInspector)
RAVLEX_DECLARE_CLASS(TavixEngine::Serialization::FormerlySerializedAsAttribute)
