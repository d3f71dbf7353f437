// ScriptFieldTypeTree: the type-tree pass's commands: each describes one field's node, its children, sizes,
// meta flags, version and alignment; the managed values themselves are never read.
#include "scripting/ScriptFieldTypeTree.h"

#include "scripting/ScriptFieldArrays.h"
#include "scripting/ScriptFieldCommands.h"
#include "scripting/ScriptingRuntime.h"

#include "core/AnimationCurve.h"
#include "core/Gradient.h"
#include "serialize/AnimationCurveTransfer.h"
#include "serialize/TypeTreeBuilder.h"

#include <string>

namespace {

// Meta flags of both halves of an object reference, m_FileID and m_PathID. The reference node
// above them carries the field's own flags instead, or 0 for an array element.
constexpr uint32_t kTypeTreeReferenceHalfMeta = 0x1;
// Goes only on the m_Bits child. The BitField node around it takes the flags its caller passes.
constexpr uint32_t kTypeTreeLayerMaskBitsMeta = 0x400001;

TypeTreeBuilder& TypeTreeVisitor(CommandContext& context)
{
    // The context stores the visitor as an untyped pointer, so this cast holds only while these
    // commands are replayed with a TypeTreeBuilder. Replaying them with another pass's visitor
    // would be undefined behaviour.
    return *static_cast<TypeTreeBuilder*>(context.visitor);
}

// Gives the place of the field inside the instance being walked. The commands hand it to the
// builder as the node's address. Array elements and the wrapped engine types pass null instead,
// because they have no fixed place in the instance.
void* TypeTreeFieldAddress(const SerializationCommandParameters& parameters, const CommandContext& context)
{
    return ScriptFieldAddress(context.instance, parameters.description.offset);
}

// Describes a node without children. No value is transferred here that could supply a size, so the
// caller states it, and it has to match the type name, such as 4 for "int" or 8 for "double".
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
    // Stands in when there is no address, as for array elements and the parts of a GUIStyle. The
    // field offsets below then still start from a real object rather than from null.
    T fallback{};
    auto* value = static_cast<uint8_t*>(address != nullptr ? address : &fallback);
    builder.OpenNode(name, SerializedValueTraits<T>::kTypeName, address, metaFlags | nodeMetaFlags);
    // Version 1 is never set explicitly. Rectf and PackedColorRGBA are the types here that pass 2.
    if (version != 1)
        builder.SetNodeVersion(version);
    // The children come from the type's field table, in table order, each at its own offset from
    // the start of the value. Changing that table therefore changes the described layout too.
    for (const SerializedFieldDesc& field : SerializedValueTraits<T>::kFields)
        TransferDescribedField(field, value + field.offsetBytes, builder);
    builder.CloseNode();
}

// Describes a string through an empty local one, so the managed string behind the address is not
// touched.
void TypeTreeString(TypeTreeBuilder& builder, const char* name, const void* address, uint32_t metaFlags)
{
    std::string text;
    builder.OpenNode(name, "string", address, metaFlags);
    builder.TransferString(text);
    // Align acts on the node closed last. Here the string node is still open, so the alignment
    // lands on its last child and not on the string node itself.
    builder.Align();
    builder.CloseNode();
}

// Describes a reference as two 4-byte integers, 8 bytes in all, whatever the size of the managed
// pointer.
void TypeTreeReference(TypeTreeBuilder& builder, const char* name, const char* typeName, const void* address,
                       uint32_t metaFlags)
{
    builder.OpenNode(name, typeName, address, metaFlags);
    TypeTreeLeaf(builder, "m_FileID", "int", address, kTypeTreeReferenceHalfMeta, 4);
    // The second half has no address even when the reference has one, since the managed field is a
    // single pointer and holds no separate path value.
    TypeTreeLeaf(builder, "m_PathID", "int", nullptr, kTypeTreeReferenceHalfMeta, 4);
    builder.CloseNode();
}

// Four integers, 16 bytes, in the order left, right, top, bottom. The sides get no address because
// the managed object holding them is not opened.
void TypeTreeRectOffset(TypeTreeBuilder& builder, const char* name, const void* address, uint32_t metaFlags)
{
    builder.OpenNode(name, "RectOffset", address, metaFlags);
    for (const char* side : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
        TypeTreeLeaf(builder, side, "int", nullptr, 0, 4);
    builder.CloseNode();
}

// Generates one command per plain number type. With align set, Align runs after the leaf is closed
// and so marks the field's own node. The 1-byte types need this, because the next field would
// otherwise start right after that byte.
#define SCRIPT_TYPE_TREE_LEAF(Function, typeName, byteSize, align)                                      \
    void Function(const SerializationCommandParameters& parameters, CommandContext& context)             \
    {                                                                                                    \
        TypeTreeBuilder& builder = TypeTreeVisitor(context);                                             \
        TypeTreeLeaf(builder, parameters.description.name, typeName, TypeTreeFieldAddress(parameters, context), \
                     parameters.description.metaFlags, byteSize);                                        \
        if (align)                                                                                       \
            builder.Align();                                                                             \
    }

// Also serves bool fields and byte-sized enums, so a script bool is described as "UInt8". The
// "bool" nodes inside GUIStyle are a separate case.
SCRIPT_TYPE_TREE_LEAF(TypeTreeUInt8Command, "UInt8", 1, true)
SCRIPT_TYPE_TREE_LEAF(TypeTreeSInt8Command, "SInt8", 1, true)
SCRIPT_TYPE_TREE_LEAF(TypeTreeIntCommand, "int", 4, false)
SCRIPT_TYPE_TREE_LEAF(TypeTreeFloatCommand, "float", 4, false)
SCRIPT_TYPE_TREE_LEAF(TypeTreeDoubleCommand, "double", 8, false)
#undef SCRIPT_TYPE_TREE_LEAF

template <class T, uint32_t kNodeMetaFlags, int32_t kVersion>
void TypeTreeMathValueCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    // Node flags and version are template arguments because a command is a plain function pointer
    // with a fixed signature. Each combination becomes a function of its own that the table can
    // hold.
    TypeTreeMathValue<T>(TypeTreeVisitor(context), parameters.description.name, TypeTreeFieldAddress(parameters, context),
                         parameters.description.metaFlags, kNodeMetaFlags, kVersion);
}

void TypeTreeStringCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeString(TypeTreeVisitor(context), parameters.description.name, TypeTreeFieldAddress(parameters, context),
                   parameters.description.metaFlags);
}

// Describes the centre and the extent as two consecutive vectors. The field's flags stay on the
// outer node, and the vectors get only the math flag.
void TypeTreeBounds(TypeTreeBuilder& builder, const char* name, uint8_t* address, uint32_t metaFlags)
{
    builder.OpenNode(name, "AABB", address, metaFlags);
    TypeTreeMathValue<Vector3f>(builder, "m_Center", address, 0, kMathValueTypeMetaFlag, 1);
    TypeTreeMathValue<Vector3f>(builder, "m_Extent", address != nullptr ? address + sizeof(Vector3f) : nullptr, 0,
                                kMathValueTypeMetaFlag, 1);
    builder.CloseNode();
}

void TypeTreeBoundsCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeBounds(TypeTreeVisitor(context), parameters.description.name,
                   static_cast<uint8_t*>(TypeTreeFieldAddress(parameters, context)), parameters.description.metaFlags);
}

void TypeTreeLayerMask(TypeTreeBuilder& builder, const char* name, void* address, uint32_t metaFlags)
{
    builder.OpenNode(name, "BitField", address, metaFlags);
    // The version belongs to the outer BitField node. The m_Bits leaf has none set.
    builder.SetNodeVersion(2);
    TypeTreeLeaf(builder, "m_Bits", "unsigned int", address, kTypeTreeLayerMaskBitsMeta, 4);
    builder.CloseNode();
}

void TypeTreeLayerMaskCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeLayerMask(TypeTreeVisitor(context), parameters.description.name, TypeTreeFieldAddress(parameters, context),
                      parameters.description.metaFlags);
}

// The wrapped engine types describe a default native value; the managed wrapper is never read.
void TypeTreeGradient(TypeTreeBuilder& builder, const char* name, uint32_t metaFlags)
{
    Gradient gradient;
    builder.OpenNode(name, "GradientNEW", nullptr, metaFlags);
    // Offsets are counted from the local gradient, so the table walk works on native memory only.
    for (const SerializedFieldDesc& field : GradientStoredForm::kFields)
        TransferDescribedField(field, reinterpret_cast<uint8_t*>(&gradient) + field.offsetBytes, builder);
    // Runs before the gradient node is closed and therefore aligns its last child.
    builder.Align();
    builder.CloseNode();
}

void TypeTreeAnimationCurve(TypeTreeBuilder& builder, const char* name, uint32_t metaFlags)
{
    AnimationCurve curve;
    builder.OpenNode(name, SerializeTraits<AnimationCurve>::GetTypeString(), nullptr, metaFlags);
    // The curve's own transfer code adds the children, so the description follows the layout used
    // wherever else a curve is serialized through these traits.
    SerializeTraits<AnimationCurve>::Transfer(curve, builder);
    builder.CloseNode();
}

// One of the eight visual states of a GUIStyle: a texture reference followed by a text colour.
// Both are described without an address.
void TypeTreeGUIStyleState(TypeTreeBuilder& builder, const char* name)
{
    builder.OpenNode(name, "GUIStyleState", nullptr, 0);
    TypeTreeReference(builder, "m_Background", "PPtr<Texture2D>", nullptr, 0);
    TypeTreeMathValue<ColorRGBAf>(builder, "m_TextColor", nullptr, 0, kMathValueTypeMetaFlag, 1);
    builder.CloseNode();
}

// Spells out the whole style by hand. Nodes appear in call order, so moving, adding or removing a
// line changes the layout that the type tree declares.
void TypeTreeGUIStyle(TypeTreeBuilder& builder, const char* name, uint32_t metaFlags)
{
    builder.OpenNode(name, "GUIStyle", nullptr, metaFlags);
    TypeTreeString(builder, "m_Name", nullptr, 0);
    // TypeTreeString has already aligned the inside of the string. This second call comes after
    // m_Name is closed and so aligns the m_Name node itself.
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
    // Two 1-byte bools come before this point. Aligning the second one pads the 2 bytes so that
    // the following integer starts on an aligned position.
    builder.Align();
    TypeTreeLeaf(builder, "m_TextClipping", "int", nullptr, 0, 4);
    TypeTreeLeaf(builder, "m_ImagePosition", "int", nullptr, 0, 4);
    TypeTreeMathValue<Vector2f>(builder, "m_ContentOffset", nullptr, 0, kMathValueTypeMetaFlag, 1);
    TypeTreeLeaf(builder, "m_FixedWidth", "float", nullptr, 0, 4);
    TypeTreeLeaf(builder, "m_FixedHeight", "float", nullptr, 0, 4);
    TypeTreeLeaf(builder, "m_StretchWidth", "bool", nullptr, 0, 1);
    TypeTreeLeaf(builder, "m_StretchHeight", "bool", nullptr, 0, 1);
    // The same padding for the two stretch bools, which end the style. Whatever follows the style
    // then starts aligned.
    builder.Align();
    builder.CloseNode();
}

// The wrapped engine types as single fields.
template <void (*kDescribe)(TypeTreeBuilder&, const char*, uint32_t)>
void TypeTreeWrappedValueCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    // No address is passed on, so these commands never look into the instance. Name and flags are
    // all they take from the field.
    kDescribe(TypeTreeVisitor(context), parameters.description.name, parameters.description.metaFlags);
}

// Drops the address parameter so that RectOffset fits the signature the wrapped-type templates
// expect.
void TypeTreeRectOffsetNode(TypeTreeBuilder& builder, const char* name, uint32_t metaFlags)
{
    TypeTreeRectOffset(builder, name, nullptr, metaFlags);
}

void TypeTreeObjectReferenceCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    // Held in a local because the builder receives only a character pointer. The text has to stay
    // alive until the node and its children are described.
    const std::string typeName = ComposeManagedReferenceTypeName(parameters.description.valueClass);
    TypeTreeReference(TypeTreeVisitor(context), parameters.description.name, typeName.c_str(),
                      TypeTreeFieldAddress(parameters, context), parameters.description.metaFlags);
}

// Array and list fields: the field's node "vector", its "Array" with "size", and one element described as
// "data" with meta flags 0. Elements of 1 or 2 bytes align the field's node; "UInt8" elements also the "Array".
enum class TypeTreeArrayAlign
{
    // For elements of 4 or 8 bytes, and for the strings, math values, references and wrapped
    // types, which do any alignment they need inside their own nodes.
    None,
    // For int8, int16 and uint16 elements. An odd count would leave the data at an uneven end, for
    // example 3 elements of 2 bytes take 6 bytes.
    Field,
    // For bool, byte and byte-sized enum elements, which share the "UInt8" description.
    ArrayAndField,
};

using TypeTreeElementDescriber = void (*)(TypeTreeBuilder& builder, const SerializationCommandParameters& parameters);

// Makes one command out of an element describer and an alignment rule. The describer runs once
// whatever the length of the real array, because a type tree states the element's shape and not
// its number.
template <TypeTreeElementDescriber kDescribe, TypeTreeArrayAlign kAlign>
void TypeTreeArrayElementCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeBuilder& builder = TypeTreeVisitor(context);
    builder.OpenNode(parameters.description.name, "vector", TypeTreeFieldAddress(parameters, context),
                     parameters.description.metaFlags);
    // The size node needs a variable to refer to. A local zero serves, so an array that is null in
    // the instance is described just like a filled one.
    int32_t count = 0;
    builder.OpenArrayNode("Array", "Array", &count, 0);
    kDescribe(builder, parameters);
    // The byte size of an array depends on how many elements it holds, so this node is closed
    // without a fixed size.
    builder.CloseNodeUnsized();
    // The "Array" node has just been closed and "vector" is still open, so this alignment belongs
    // to "Array". Moving it below the next close would mark the field's node instead.
    if (kAlign == TypeTreeArrayAlign::ArrayAndField)
        builder.Align();
    builder.CloseNode();
    if (kAlign != TypeTreeArrayAlign::None)
        builder.Align();
}

template <class P>
void TypeTreeNumberElement(TypeTreeBuilder& builder, const SerializationCommandParameters&)
{
    // Name and size both come from the element type, so they cannot drift apart: uint16_t gives
    // its own type name and 2 bytes.
    TypeTreeLeaf(builder, "data", BasicTypeName<P>(), nullptr, 0, sizeof(P));
}

template <class T, uint32_t kNodeMetaFlags, int32_t kVersion>
void TypeTreeMathElement(TypeTreeBuilder& builder, const SerializationCommandParameters&)
{
    TypeTreeMathValue<T>(builder, "data", nullptr, 0, kNodeMetaFlags, kVersion);
}

template <void (*kDescribe)(TypeTreeBuilder&, const char*, uint32_t)>
void TypeTreeWrappedElement(TypeTreeBuilder& builder, const SerializationCommandParameters&)
{
    kDescribe(builder, "data", 0);
}

void TypeTreeStringElement(TypeTreeBuilder& builder, const SerializationCommandParameters&)
{
    TypeTreeString(builder, "data", nullptr, 0);
}

void TypeTreeBoundsElement(TypeTreeBuilder& builder, const SerializationCommandParameters&)
{
    // With a null start, both the centre and the extent are described without an address.
    TypeTreeBounds(builder, "data", nullptr, 0);
}

void TypeTreeLayerMaskElement(TypeTreeBuilder& builder, const SerializationCommandParameters&)
{
    TypeTreeLayerMask(builder, "data", nullptr, 0);
}

void TypeTreeReferenceElement(TypeTreeBuilder& builder, const SerializationCommandParameters& parameters)
{
    // For arrays and lists, valueClass is the element's class while klass is that of the field's
    // own type. An array of GameObject therefore yields PPtr<$GameObject> for its element.
    const std::string typeName = ComposeManagedReferenceTypeName(parameters.description.valueClass);
    TypeTreeReference(builder, "data", typeName.c_str(), nullptr, 0);
}

// Fills the table used for elements of arrays and lists. It covers 16-bit, unsigned 32-bit and
// 64-bit integers, which have no entry in the single-value table built by MakeTypeTreeCommands.
void SetTypeTreeElementCommands(ScriptFieldPassCommands& commands)
{
    // The numeric value of the kind is the index, so the table must have a slot for each kind set
    // below.
    auto set = [&commands](ScriptValueKind kind, SerializationCommandFunction function) {
        commands.elements[static_cast<int>(kind)] = function;
    };
    // Short names for the three alignment rules. Choosing the wrong one for a kind changes the
    // alignment recorded for that field.
    constexpr TypeTreeArrayAlign kNone = TypeTreeArrayAlign::None;
    constexpr TypeTreeArrayAlign kField = TypeTreeArrayAlign::Field;
    constexpr TypeTreeArrayAlign kBoth = TypeTreeArrayAlign::ArrayAndField;
    set(ScriptValueKind::Bool, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<uint8_t>, kBoth>);
    set(ScriptValueKind::UInt8, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<uint8_t>, kBoth>);
    set(ScriptValueKind::EnumUInt8, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<uint8_t>, kBoth>);
    set(ScriptValueKind::SInt8, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<int8_t>, kField>);
    set(ScriptValueKind::SInt16, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<int16_t>, kField>);
    set(ScriptValueKind::UInt16, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<uint16_t>, kField>);
    set(ScriptValueKind::Int, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<int32_t>, kNone>);
    set(ScriptValueKind::EnumInt, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<int32_t>, kNone>);
    set(ScriptValueKind::UInt32, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<uint32_t>, kNone>);
    set(ScriptValueKind::SInt64, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<int64_t>, kNone>);
    set(ScriptValueKind::UInt64, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<uint64_t>, kNone>);
    set(ScriptValueKind::Float, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<float>, kNone>);
    set(ScriptValueKind::Double, &TypeTreeArrayElementCommand<&TypeTreeNumberElement<double>, kNone>);
    set(ScriptValueKind::String, &TypeTreeArrayElementCommand<&TypeTreeStringElement, kNone>);
    set(ScriptValueKind::Vector2,
        &TypeTreeArrayElementCommand<&TypeTreeMathElement<Vector2f, kMathValueTypeMetaFlag, 1>, kNone>);
    set(ScriptValueKind::Vector3,
        &TypeTreeArrayElementCommand<&TypeTreeMathElement<Vector3f, kMathValueTypeMetaFlag, 1>, kNone>);
    set(ScriptValueKind::Vector4,
        &TypeTreeArrayElementCommand<&TypeTreeMathElement<Vector4f, kMathValueTypeMetaFlag, 1>, kNone>);
    set(ScriptValueKind::Rect, &TypeTreeArrayElementCommand<&TypeTreeMathElement<Rectf, 0, 2>, kNone>);
    set(ScriptValueKind::Quaternion,
        &TypeTreeArrayElementCommand<&TypeTreeMathElement<Quaternionf, kMathValueTypeMetaFlag, 1>, kNone>);
    set(ScriptValueKind::Matrix4x4, &TypeTreeArrayElementCommand<&TypeTreeMathElement<Matrix4x4f, 0, 1>, kNone>);
    set(ScriptValueKind::Bounds, &TypeTreeArrayElementCommand<&TypeTreeBoundsElement, kNone>);
    set(ScriptValueKind::Color,
        &TypeTreeArrayElementCommand<&TypeTreeMathElement<ColorRGBAf, kMathValueTypeMetaFlag, 1>, kNone>);
    set(ScriptValueKind::Color32, &TypeTreeArrayElementCommand<&TypeTreeMathElement<PackedColorRGBA, 0, 2>, kNone>);
    set(ScriptValueKind::LayerMask, &TypeTreeArrayElementCommand<&TypeTreeLayerMaskElement, kNone>);
    set(ScriptValueKind::AnimationCurve,
        &TypeTreeArrayElementCommand<&TypeTreeWrappedElement<&TypeTreeAnimationCurve>, kNone>);
    set(ScriptValueKind::Gradient, &TypeTreeArrayElementCommand<&TypeTreeWrappedElement<&TypeTreeGradient>, kNone>);
    set(ScriptValueKind::RectOffset,
        &TypeTreeArrayElementCommand<&TypeTreeWrappedElement<&TypeTreeRectOffsetNode>, kNone>);
    set(ScriptValueKind::GUIStyle, &TypeTreeArrayElementCommand<&TypeTreeWrappedElement<&TypeTreeGUIStyle>, kNone>);
    set(ScriptValueKind::ObjectReference, &TypeTreeArrayElementCommand<&TypeTreeReferenceElement, kNone>);
}

// A nested serializable class or struct: one node named after the field, typed by the class's name.
void TypeTreeNestedHeaderCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    TypeTreeBuilder& builder = TypeTreeVisitor(context);
    // The type name has no namespace, so two classes of the same name from different namespaces
    // give nodes of the same type name.
    builder.OpenNode(parameters.description.name, parameters.description.typeName,
                     TypeTreeFieldAddress(parameters, context), parameters.description.metaFlags);
    // Has to run between opening and closing the node, so that the nodes of the nested fields
    // become its children.
    RunNestedScriptFieldCommands(parameters, context);
    builder.CloseNode();
}

// Type trees describe the fields only; no callback runs.
void TypeTreeCallbackCommand(const SerializationCommandParameters&, CommandContext&) {}

// Builds the complete command table of this pass: single values by kind, then the nested header,
// the callback and the array commands. Several kinds share a command where their description is
// the same, such as Int and EnumInt.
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
    set(ScriptValueKind::AnimationCurve, &TypeTreeWrappedValueCommand<&TypeTreeAnimationCurve>);
    set(ScriptValueKind::Gradient, &TypeTreeWrappedValueCommand<&TypeTreeGradient>);
    set(ScriptValueKind::RectOffset, &TypeTreeWrappedValueCommand<&TypeTreeRectOffsetNode>);
    set(ScriptValueKind::GUIStyle, &TypeTreeWrappedValueCommand<&TypeTreeGUIStyle>);
    set(ScriptValueKind::ObjectReference, &TypeTreeObjectReferenceCommand);
    commands.nestedHeader = &TypeTreeNestedHeaderCommand;
    // A function that does nothing, rather than an empty slot, so a callback entry in the list
    // still has something to call.
    commands.callback = &TypeTreeCallbackCommand;
    SetTypeTreeElementCommands(commands);
    SetScriptArrayCommands(commands, kScriptFieldPassTypeTree);
    return commands;
}

} // namespace

// Builds the type name of a reference to a script-visible class: a class named Texture2D gives
// "PPtr<$Texture2D>". The references inside GUIStyle use fixed names without the dollar sign.
std::string ComposeManagedReferenceTypeName(ScriptingClassPtr klass)
{
    // A null class counts as an empty name and yields "PPtr<$>", so the caller gets a usable
    // string in that case too.
    const char* name = klass != nullptr ? ScriptingClassGetName(klass) : "";
    return std::string("PPtr<$") + name + ">";
}

const ScriptFieldPassCommands& GetScriptFieldTypeTreeCommands()
{
    // Built on the first call and shared afterwards. C++ runs this initialisation once even when
    // several threads arrive together, and the table is constant from then on, so the returned
    // reference can be kept.
    static const ScriptFieldPassCommands commands = MakeTypeTreeCommands();
    return commands;
}
