// ScriptFieldTypeTree: the type-tree pass's commands: each describes one field's node, its children, sizes,
// meta flags, version and alignment; the managed values themselves are never read.
#include "scripting/ScriptFieldTypeTree.h"

#include "scripting/ScriptFieldCommands.h"
#include "scripting/ScriptingRuntime.h"

#include "core/Gradient.h"
#include "serialize/TypeTreeBuilder.h"

#include <string>

namespace {

constexpr uint32_t kTypeTreeReferenceHalfMeta = 0x1;
constexpr uint32_t kTypeTreeLayerMaskBitsMeta = 0x400001;

TypeTreeBuilder& TypeTreeVisitor(CommandContext& context)
{
    return *static_cast<TypeTreeBuilder*>(context.visitor);
}

void* TypeTreeFieldAddress(const SerializationCommandParameters& parameters, const CommandContext& context)
{
    return ScriptFieldAddress(context.instance, parameters.description.offset);
}

void TypeTreeLeaf(TypeTreeBuilder& builder, const char* name, const char* typeName, const void* address,
                  uint32_t metaFlags, int32_t byteSize)
{
    builder.OpenNode(name, typeName, address, metaFlags);
    builder.SetNodeByteSize(byteSize);
    builder.CloseNode();
}

// A math value by the engine type's stored fields, with the node flags and version the script field form uses.
template <class T>
void TypeTreeMathValue(TypeTreeBuilder& builder, const char* name, void* address, uint32_t metaFlags,
                       uint32_t nodeMetaFlags, int32_t version)
{
    T fallback{};
    auto* value = static_cast<uint8_t*>(address != nullptr ? address : &fallback);
    builder.OpenNode(name, SerializedValueTraits<T>::kTypeName, address, metaFlags | nodeMetaFlags);
    if (version != 1)
        builder.SetNodeVersion(version);
    for (const SerializedFieldDesc& field : SerializedValueTraits<T>::kFields)
        TransferDescribedField(field, value + field.offsetBytes, builder);
    builder.CloseNode();
}

void TypeTreeString(TypeTreeBuilder& builder, const char* name, const void* address, uint32_t metaFlags)
{
    std::string text;
    builder.OpenNode(name, "string", address, metaFlags);
    builder.TransferString(text);
    builder.Align();
    builder.CloseNode();
}

void TypeTreeReference(TypeTreeBuilder& builder, const char* name, const char* typeName, const void* address,
                       uint32_t metaFlags)
{
    builder.OpenNode(name, typeName, address, metaFlags);
    TypeTreeLeaf(builder, "m_FileID", "int", address, kTypeTreeReferenceHalfMeta, 4);
    TypeTreeLeaf(builder, "m_PathID", "int", nullptr, kTypeTreeReferenceHalfMeta, 4);
    builder.CloseNode();
}

void TypeTreeRectOffset(TypeTreeBuilder& builder, const char* name, const void* address, uint32_t metaFlags)
{
    builder.OpenNode(name, "RectOffset", address, metaFlags);
    for (const char* side : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
        TypeTreeLeaf(builder, side, "int", nullptr, 0, 4);
    builder.CloseNode();
}

#define SCRIPT_TYPE_TREE_LEAF(Function, typeName, byteSize, align)                                      \
    void Function(const SerializationCommandParameters& parameters, CommandContext& context)             \
    {                                                                                                    \
        TypeTreeBuilder& builder = TypeTreeVisitor(context);                                             \
        TypeTreeLeaf(builder, parameters.description.name, typeName, TypeTreeFieldAddress(parameters, context), \
                     parameters.description.metaFlags, byteSize);                                        \
        if (align)                                                                                       \
            builder.Align();                                                                             \
    }

SCRIPT_TYPE_TREE_LEAF(TypeTreeUInt8Command, "UInt8", 1, true)
SCRIPT_TYPE_TREE_LEAF(TypeTreeSInt8Command, "SInt8", 1, true)
SCRIPT_TYPE_TREE_LEAF(TypeTreeIntCommand, "int", 4, false)
SCRIPT_TYPE_TREE_LEAF(TypeTreeFloatCommand, "float", 4, false)
SCRIPT_TYPE_TREE_LEAF(TypeTreeDoubleCommand, "double", 8, false)
#undef SCRIPT_TYPE_TREE_LEAF

template <class T, uint32_t kNodeMetaFlags, int32_t kVersion>
void TypeTreeMathValueCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeMathValue<T>(TypeTreeVisitor(context), parameters.description.name, TypeTreeFieldAddress(parameters, context),
                         parameters.description.metaFlags, kNodeMetaFlags, kVersion);
}

void TypeTreeStringCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeString(TypeTreeVisitor(context), parameters.description.name, TypeTreeFieldAddress(parameters, context),
                   parameters.description.metaFlags);
}

void TypeTreeBoundsCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeBuilder& builder = TypeTreeVisitor(context);
    auto* address = static_cast<uint8_t*>(TypeTreeFieldAddress(parameters, context));
    builder.OpenNode(parameters.description.name, "AABB", address, parameters.description.metaFlags);
    TypeTreeMathValue<Vector3f>(builder, "m_Center", address, 0, kMathValueTypeMetaFlag, 1);
    TypeTreeMathValue<Vector3f>(builder, "m_Extent", address != nullptr ? address + sizeof(Vector3f) : nullptr, 0,
                                kMathValueTypeMetaFlag, 1);
    builder.CloseNode();
}

void TypeTreeLayerMaskCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeBuilder& builder = TypeTreeVisitor(context);
    void* address = TypeTreeFieldAddress(parameters, context);
    builder.OpenNode(parameters.description.name, "BitField", address, parameters.description.metaFlags);
    builder.SetNodeVersion(2);
    TypeTreeLeaf(builder, "m_Bits", "unsigned int", address, kTypeTreeLayerMaskBitsMeta, 4);
    builder.CloseNode();
}

void TypeTreeRectOffsetCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeRectOffset(TypeTreeVisitor(context), parameters.description.name, nullptr, parameters.description.metaFlags);
}

void TypeTreeGradientCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeBuilder& builder = TypeTreeVisitor(context);
    Gradient gradient;
    builder.OpenNode(parameters.description.name, "GradientNEW", nullptr, parameters.description.metaFlags);
    for (const SerializedFieldDesc& field : GradientStoredForm::kFields)
        TransferDescribedField(field, reinterpret_cast<uint8_t*>(&gradient) + field.offsetBytes, builder);
    builder.Align();
    builder.CloseNode();
}

void TypeTreeGUIStyleState(TypeTreeBuilder& builder, const char* name)
{
    builder.OpenNode(name, "GUIStyleState", nullptr, 0);
    TypeTreeReference(builder, "m_Background", "PPtr<Texture2D>", nullptr, 0);
    TypeTreeMathValue<ColorRGBAf>(builder, "m_TextColor", nullptr, 0, kMathValueTypeMetaFlag, 1);
    builder.CloseNode();
}

void TypeTreeGUIStyleCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeBuilder& builder = TypeTreeVisitor(context);
    builder.OpenNode(parameters.description.name, "GUIStyle", nullptr, parameters.description.metaFlags);
    TypeTreeString(builder, "m_Name", nullptr, 0);
    builder.Align();
    for (const char* state : {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive",
                              "m_OnFocused"})
        TypeTreeGUIStyleState(builder, state);
    for (const char* offset : {"m_Border", "m_Margin", "m_Padding", "m_Overflow"})
        TypeTreeRectOffset(builder, offset, nullptr, 0);
    TypeTreeReference(builder, "m_Font", "PPtr<Font>", nullptr, 0);
    for (const char* number : {"m_FontSize", "m_FontStyle", "m_Alignment"})
        TypeTreeLeaf(builder, number, "int", nullptr, 0, 4);
    TypeTreeLeaf(builder, "m_WordWrap", "bool", nullptr, 0, 1);
    TypeTreeLeaf(builder, "m_RichText", "bool", nullptr, 0, 1);
    builder.Align();
    TypeTreeLeaf(builder, "m_TextClipping", "int", nullptr, 0, 4);
    TypeTreeLeaf(builder, "m_ImagePosition", "int", nullptr, 0, 4);
    TypeTreeMathValue<Vector2f>(builder, "m_ContentOffset", nullptr, 0, kMathValueTypeMetaFlag, 1);
    TypeTreeLeaf(builder, "m_FixedWidth", "float", nullptr, 0, 4);
    TypeTreeLeaf(builder, "m_FixedHeight", "float", nullptr, 0, 4);
    TypeTreeLeaf(builder, "m_StretchWidth", "bool", nullptr, 0, 1);
    TypeTreeLeaf(builder, "m_StretchHeight", "bool", nullptr, 0, 1);
    builder.Align();
    builder.CloseNode();
}

void TypeTreeObjectReferenceCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    const std::string typeName = ComposeManagedReferenceTypeName(parameters.description.valueClass);
    TypeTreeReference(TypeTreeVisitor(context), parameters.description.name, typeName.c_str(),
                      TypeTreeFieldAddress(parameters, context), parameters.description.metaFlags);
}

// A nested serializable class or struct: one node named after the field, typed by the class's name.
void TypeTreeNestedHeaderCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeBuilder& builder = TypeTreeVisitor(context);
    builder.OpenNode(parameters.description.name, parameters.description.typeName,
                     TypeTreeFieldAddress(parameters, context), parameters.description.metaFlags);
    RunNestedScriptFieldCommands(parameters, context);
    builder.CloseNode();
}

// Type trees describe the fields only; no callback runs.
void TypeTreeCallbackCommand(const SerializationCommandParameters&, CommandContext&) {}

ScriptFieldPassCommands MakeTypeTreeCommands()
{
    ScriptFieldPassCommands commands;
    auto set = [&commands](ScriptValueKind kind, SerializationCommandFunction function) {
        commands.values[static_cast<int>(kind)] = function;
    };
    set(ScriptValueKind::Bool, &TypeTreeUInt8Command);
    set(ScriptValueKind::SInt8, &TypeTreeSInt8Command);
    set(ScriptValueKind::UInt8, &TypeTreeUInt8Command);
    set(ScriptValueKind::Int, &TypeTreeIntCommand);
    set(ScriptValueKind::Float, &TypeTreeFloatCommand);
    set(ScriptValueKind::Double, &TypeTreeDoubleCommand);
    set(ScriptValueKind::String, &TypeTreeStringCommand);
    set(ScriptValueKind::Vector3, &TypeTreeMathValueCommand<Vector3f, kMathValueTypeMetaFlag, 1>);
    set(ScriptValueKind::Vector2, &TypeTreeMathValueCommand<Vector2f, kMathValueTypeMetaFlag, 1>);
    set(ScriptValueKind::Vector4, &TypeTreeMathValueCommand<Vector4f, kMathValueTypeMetaFlag, 1>);
    set(ScriptValueKind::Rect, &TypeTreeMathValueCommand<Rectf, 0, 2>);
    set(ScriptValueKind::Quaternion, &TypeTreeMathValueCommand<Quaternionf, kMathValueTypeMetaFlag, 1>);
    set(ScriptValueKind::Matrix4x4, &TypeTreeMathValueCommand<Matrix4x4f, 0, 1>);
    set(ScriptValueKind::Bounds, &TypeTreeBoundsCommand);
    set(ScriptValueKind::Color, &TypeTreeMathValueCommand<ColorRGBAf, kMathValueTypeMetaFlag, 1>);
    set(ScriptValueKind::Color32, &TypeTreeMathValueCommand<PackedColorRGBA, 0, 2>);
    set(ScriptValueKind::LayerMask, &TypeTreeLayerMaskCommand);
    set(ScriptValueKind::EnumInt, &TypeTreeIntCommand);
    set(ScriptValueKind::EnumUInt8, &TypeTreeUInt8Command);
    set(ScriptValueKind::Gradient, &TypeTreeGradientCommand);
    set(ScriptValueKind::RectOffset, &TypeTreeRectOffsetCommand);
    set(ScriptValueKind::GUIStyle, &TypeTreeGUIStyleCommand);
    set(ScriptValueKind::ObjectReference, &TypeTreeObjectReferenceCommand);
    commands.nestedHeader = &TypeTreeNestedHeaderCommand;
    commands.callback = &TypeTreeCallbackCommand;
    return commands;
}

} // namespace

std::string ComposeManagedReferenceTypeName(ScriptingClassPtr klass)
{
    const char* name = klass != nullptr ? ScriptingClassGetName(klass) : "";
    return std::string("PPtr<$") + name + ">";
}

const ScriptFieldPassCommands& GetScriptFieldTypeTreeCommands()
{
    static const ScriptFieldPassCommands commands = MakeTypeTreeCommands();
    return commands;
}
