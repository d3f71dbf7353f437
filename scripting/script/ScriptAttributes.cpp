// ScriptAttributes: registration of the storage attributes.
#include "scripting/script/ScriptAttributes.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/CustomAttributes.h"
#include "kits/ravlex/String.h"

// Registers four attribute classes with the script runtime, each sealed and derived from
// ravlex::Attribute. Three carry no data, so their presence is the whole message; the fourth holds
// a former field name. FormerlySerializedAs attaches that one to a field while its class is being
// described.
RAVLEX_DEFINE_CLASS(TavixEngine::SerializeField, "TavixEngine.dll", "TavixEngine", "SerializeField")
{
    b.Parent<ravlex::Attribute>().Flags(ravlex::TypeAttributes::Sealed);
}

RAVLEX_DEFINE_CLASS(TavixEngine::SerializePrivateVariables, "TavixEngine.dll", "TavixEngine", "SerializePrivateVariables")
{
    b.Parent<ravlex::Attribute>().Flags(ravlex::TypeAttributes::Sealed);
}

RAVLEX_DEFINE_CLASS(TavixEngine::HideInInspector, "TavixEngine.dll", "TavixEngine", "HideInInspector")
{
    b.Parent<ravlex::Attribute>().Flags(ravlex::TypeAttributes::Sealed);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Serialization::FormerlySerializedAsAttribute, "TavixEngine.dll",
                    "TavixEngine.Serialization", "FormerlySerializedAsAttribute")
{
    using Attribute = TavixEngine::Serialization::FormerlySerializedAsAttribute;
    b.Parent<ravlex::Attribute>().Flags(ravlex::TypeAttributes::Sealed);
    b.Field("m_oldName", &Attribute::m_oldName, ravlex::FieldAttributes::Private);
    b.Method("get_oldName", &Attribute::get_oldName);
}

ravlex::MemberBuilder<ravlex::Field> TavixEngine::Serialization::FormerlySerializedAs(
    ravlex::MemberBuilder<ravlex::Field> field, const char* oldName)
{
    // The text is attached to the field behind the builder, and the same builder is returned, so
    // calls can nest, one for each former name.
    ravlex::AddFieldAttributeWithText(field.Get(), ravlex::ClassOf<FormerlySerializedAsAttribute>(), oldName);
    return field;
}
