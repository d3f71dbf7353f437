// ComponentAttributes: registration of the attribute classes.
#include "scripting/script/ComponentAttributes.h"

#include "kits/ravlex/Boxing.h"

namespace {
constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr uint32_t kAttributeFlags = ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed;
constexpr uint16_t kPrivate = ravlex::FieldAttributes::Private;
} // namespace

using namespace TavixEngine;

void ResultTypeFrom::Construct(ResultTypeSource source)
{
    m_Rule = ravlex::EnumToString(ravlex::BoxValue(source));
}

RAVLEX_DEFINE_CLASS(SingleInstanceComponent, kEngineAssembly, "TavixEngine", "SingleInstanceComponent")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
}
RAVLEX_DEFINE_CLASS(EditorScript, kEngineAssembly, "TavixEngine", "EditorScript")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
}
RAVLEX_DEFINE_CLASS(ImageEffectOpaque, kEngineAssembly, "TavixEngine", "ImageEffectOpaque")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
}
RAVLEX_DEFINE_CLASS(ImageEffectTransformsToLDR, kEngineAssembly, "TavixEngine", "ImageEffectTransformsToLDR")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
}
RAVLEX_DEFINE_CLASS(RunInEditMode, kEngineAssembly, "TavixEngine", "RunInEditMode")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
}
RAVLEX_DEFINE_CLASS(SelectionRoot, kEngineAssembly, "TavixEngine", "SelectionRoot")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
}
RAVLEX_DEFINE_CLASS(KeepWhenStripping, kEngineAssembly, "TavixEngine", "KeepWhenStripping")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
}
RAVLEX_DEFINE_CLASS(HiddenFromDocs, kEngineAssembly, "TavixEngine", "HiddenFromDocs")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
}
RAVLEX_DEFINE_CLASS(RPC, kEngineAssembly, "TavixEngine", "RPC")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
}
RAVLEX_DEFINE_CLASS(RequiresComponent, kEngineAssembly, "TavixEngine", "RequiresComponent")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
    RAVLEX_FIELD(m_Type0, kPrivate);
    RAVLEX_FIELD(m_Type1, kPrivate);
    RAVLEX_FIELD(m_Type2, kPrivate);
    RAVLEX_METHOD(get_Type0);
}
RAVLEX_DEFINE_CLASS(TooltipText, kEngineAssembly, "TavixEngine", "TooltipText")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
    RAVLEX_FIELD(m_Tooltip, kPrivate);
    RAVLEX_METHOD(get_tooltip);
}
RAVLEX_DEFINE_CLASS(HeaderText, kEngineAssembly, "TavixEngine", "HeaderText")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
    RAVLEX_FIELD(m_Header, kPrivate);
    RAVLEX_METHOD(get_header);
}
RAVLEX_DEFINE_CLASS(ComponentMenuPath, kEngineAssembly, "TavixEngine", "ComponentMenuPath")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
    RAVLEX_FIELD(m_Path, kPrivate);
    RAVLEX_FIELD(m_Order, kPrivate);
    RAVLEX_METHOD(get_componentMenu);
}
RAVLEX_DEFINE_CLASS(SpaceBefore, kEngineAssembly, "TavixEngine", "SpaceBefore")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
    RAVLEX_FIELD(m_Height, kPrivate);
    RAVLEX_METHOD(get_height);
}
RAVLEX_DEFINE_CLASS(ValueRange, kEngineAssembly, "TavixEngine", "ValueRange")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
    RAVLEX_FIELD(m_Min, kPrivate);
    RAVLEX_FIELD(m_Max, kPrivate);
    RAVLEX_METHOD(get_min);
}
RAVLEX_DEFINE_CLASS(TextAreaLines, kEngineAssembly, "TavixEngine", "TextAreaLines")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
    RAVLEX_FIELD(m_MinLines, kPrivate);
    RAVLEX_FIELD(m_MaxLines, kPrivate);
    RAVLEX_METHOD(get_minLines);
}
RAVLEX_DEFINE_CLASS(ResultTypeSource, kEngineAssembly, "TavixEngine", "ResultTypeSource")
{
    b.Value("Declared", ResultTypeSource::Declared);
    b.Value("TypeArgument", ResultTypeSource::TypeArgument);
    b.Value("ArrayOfTypeArgument", ResultTypeSource::ArrayOfTypeArgument);
}
RAVLEX_DEFINE_CLASS(ResultTypeFrom, kEngineAssembly, "TavixEngine", "ResultTypeFrom")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
    RAVLEX_FIELD(m_Rule, kPrivate);
    RAVLEX_METHOD(get_rule);
}
RAVLEX_DEFINE_CLASS(NativeStructAlignment, kEngineAssembly, "TavixEngine", "NativeStructAlignment")
{
    b.Parent<ravlex::Attribute>().Flags(kAttributeFlags);
    RAVLEX_FIELD(m_Alignment, kPrivate);
    RAVLEX_METHOD(get_alignment);
}
