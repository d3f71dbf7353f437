// ScriptFieldElementCommands: the element commands of array and list fields in the read, write and remap passes.
// Elements are not serialized in place: the managed array becomes a temporary engine vector that is stored in
// the form of the engine's own vector fields (a u32 count, then the elements), and a read or remap turns the
// vector back into the field's array, reusing the array when the count is unchanged.
#include "scripting/ScriptFieldArrays.h"

#include "scripting/ScriptFieldCommands.h"
#include "scripting/ScriptFieldWrappedValues.h"
#include "scripting/ScriptingRuntime.h"

#include "core/MemoryManager.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/ReferenceRemapVisitor.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The temporary engine vector lives for one element command, under the temporary label.
template <class T>
struct ScriptElementAllocator
{
    using value_type = T;
    ScriptElementAllocator() = default;
    // The standard containers may rebind an allocator to another element type and construct it
    // from this one. There is no state to carry over.
    template <class U>
    ScriptElementAllocator(const ScriptElementAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        // The 16-byte alignment covers the matrices and the other engine values kept in these
        // vectors.
        return static_cast<T*>(AllocWithLabel(count * sizeof(T), 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    }
    // Memory must go back under the label it was taken from.
    void deallocate(T* pointer, size_t) { FreeWithLabel(pointer, kMemTempAlloc); }
    // Without state all allocators are equal, so a vector may take over another one's memory when
    // it is moved.
    bool operator==(const ScriptElementAllocator&) const = default;
};

// Elements are value-initialized when a size is given: instance IDs start at 0 and native values
// at their default. The collecting functions below rely on this for null elements.
template <class T>
using ScriptElementVector = std::vector<T, ScriptElementAllocator<T>>;

template <class Visitor>
Visitor& ElementVisitor(CommandContext& context)
{
    // The cast is unchecked. It holds because each command is entered only in the table of the
    // pass whose visitor type it names.
    return *static_cast<Visitor*>(context.visitor);
}

// The slot's array, replaced by a new one of the element class when its count is not the vector's size.
ScriptingArrayPtr ScriptArrayForCount(const SerializationCommandParameters& parameters, CommandContext& context,
                                      uint32_t count)
{
    ScriptArraySlot& slot = GetScriptArraySlot(context);
    // A missing array has count 0xFFFFFFFF, so it is replaced even for 0 elements. A reused list
    // array may be longer than the count, so callers must go by the count and not by the array's
    // length.
    if (slot.count != count)
        ReplaceScriptArray(slot, parameters.description.valueClass, count);
    return slot.array;
}

// Numbers and value types: kBytes each, bit for bit as in managed memory, which is the engine vector's layout.
// 1- and 2-byte elements are padded to 4 after the last one.
template <size_t kBytes>
void WriteBlockElements(const SerializationCommandParameters&, CommandContext& context)
{
    const ScriptArraySlot& slot = GetScriptArraySlot(context);
    ByteStreamWriter& writer = ElementVisitor<ByteStreamWriter>(context);
    // Widened before multiplying, so the byte size is not cut to 32 bits.
    ScriptElementVector<uint8_t> elements(static_cast<size_t>(slot.count) * kBytes);
    // An empty array has no element 0 to take the address of.
    if (!elements.empty())
        std::memcpy(elements.data(), ScriptingArrayElementAddress(slot.array, 0, kBytes), elements.size());
    writer.GetStream().Write(slot.count);
    writer.GetStream().WriteDirect(elements.data(), elements.size());
    // Three bools take 4 bytes of count, 3 bytes of values and 1 of padding, 8 in all. Wider
    // elements already end on a multiple of 4.
    if constexpr (kBytes < 4)
        writer.Align();
}

template <size_t kBytes>
void ReadBlockElements(const SerializationCommandParameters& parameters, CommandContext& context)
{
    ByteStreamReader& reader = ElementVisitor<ByteStreamReader>(context);
    // The vector is sized only after the count has been checked against the bytes left, so a
    // damaged count cannot ask for a huge allocation.
    const uint32_t count = ReadScriptElementCount(reader, kBytes);
    ScriptElementVector<uint8_t> elements(static_cast<size_t>(count) * kBytes);
    if (count > 0)
        reader.ReadRawBytes(elements.data(), elements.size());
    // Must mirror the writer's padding exactly, or every value after this field would be read from
    // the wrong position.
    if constexpr (kBytes < 4)
        reader.Align();
    // Called for 0 elements too: a field that held 5 elements and reads a count of 0 must receive
    // a new empty array.
    ScriptingArrayPtr array = ScriptArrayForCount(parameters, context, count);
    if (count > 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, kBytes), elements.data(), elements.size());
}

// Matrices are stored row by row while memory holds them column by column.
template <class Visitor>
void TransferMatrixElement(Matrix4x4f& matrix, Visitor& visitor)
{
    // The field table supplies the stored order and each entry's offset in memory. The second
    // stored value is row 0, column 1, which lies one column of four floats further on, at byte
    // offset 16.
    for (const SerializedFieldDesc& field : SerializedValueTraits<Matrix4x4f>::kFields)
        TransferDescribedField(field, reinterpret_cast<uint8_t*>(&matrix) + field.offsetBytes, visitor);
}

void WriteMatrixElements(const SerializationCommandParameters&, CommandContext& context)
{
    const ScriptArraySlot& slot = GetScriptArraySlot(context);
    ByteStreamWriter& writer = ElementVisitor<ByteStreamWriter>(context);
    // The matrices are copied out first, as the transfer takes a mutable reference and should not
    // work on managed memory.
    ScriptElementVector<Matrix4x4f> elements(slot.count);
    if (!elements.empty())
        std::memcpy(static_cast<void*>(elements.data()), ScriptingArrayElementAddress(slot.array, 0, sizeof(Matrix4x4f)),
                    elements.size() * sizeof(Matrix4x4f));
    // No padding is needed: one matrix takes 4 bytes of count and 16 floats of 4 bytes, 68 in all.
    writer.GetStream().Write(slot.count);
    for (Matrix4x4f& matrix : elements)
        TransferMatrixElement(matrix, writer);
}

void ReadMatrixElements(const SerializationCommandParameters& parameters, CommandContext& context)
{
    ByteStreamReader& reader = ElementVisitor<ByteStreamReader>(context);
    // A stored matrix has the same size as one in memory, only in another order, so sizeof serves
    // as the minimum.
    ScriptElementVector<Matrix4x4f> elements(ReadScriptElementCount(reader, sizeof(Matrix4x4f)));
    for (Matrix4x4f& matrix : elements)
        TransferMatrixElement(matrix, reader);
    // Taken from the vector, so a refused count arrives here as 0.
    const auto count = static_cast<uint32_t>(elements.size());
    ScriptingArrayPtr array = ScriptArrayForCount(parameters, context, count);
    if (count > 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, sizeof(Matrix4x4f)), static_cast<const void*>(elements.data()),
                    elements.size() * sizeof(Matrix4x4f));
}

// Strings: a null element is stored as empty text and reads back as an empty string.
void WriteStringElements(const SerializationCommandParameters&, CommandContext& context)
{
    const ScriptArraySlot& slot = GetScriptArraySlot(context);
    ByteStreamWriter& writer = ElementVisitor<ByteStreamWriter>(context);
    ScriptElementVector<std::string> elements(slot.count);
    // All texts are converted before the count is written. The vector then owns them, independent
    // of the managed strings.
    for (uint32_t i = 0; i < slot.count; ++i)
        elements[i] = ScriptStringStoredText(
            reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObjectElement(slot.array, static_cast<int32_t>(i))));
    writer.GetStream().Write(slot.count);
    for (const std::string& text : elements)
    {
        writer.WriteString(text);
        // Padding follows every string and not just the last, so each length starts on a multiple
        // of 4. "abc" takes 4 bytes of length, 3 of text and 1 of padding.
        writer.Align();
    }
}

void ReadStringElements(const SerializationCommandParameters& parameters, CommandContext& context)
{
    ByteStreamReader& reader = ElementVisitor<ByteStreamReader>(context);
    // Each element at least its 4-byte length.
    ScriptElementVector<std::string> elements(ReadScriptElementCount(reader, 4));
    for (std::string& text : elements)
    {
        // The same string and padding steps as in WriteStringElements, in the same order.
        reader.ReadString(text);
        reader.Align();
    }
    ScriptingArrayPtr array = ScriptArrayForCount(parameters, context, static_cast<uint32_t>(elements.size()));
    // Each element gets a new string object, even in a reused array. Passing a C string ends the
    // text at its first zero character, in line with what the write pass stores.
    for (size_t i = 0; i < elements.size(); ++i)
        ScriptingArraySetPointerElement(array, static_cast<int32_t>(i), ScriptingStringNew(elements[i].c_str()));
}

// Object references: the instance ID of each element, 0 for none.
ScriptElementVector<InstanceID> ScriptArrayInstanceIDs(const ScriptArraySlot& slot)
{
    ScriptElementVector<InstanceID> elements(slot.count);
    // Null elements are skipped and keep ID 0, so positions in the vector match those in the
    // array.
    for (uint32_t i = 0; i < slot.count; ++i)
        if (ScriptingObjectPtr object = ScriptingArrayGetObjectElement(slot.array, static_cast<int32_t>(i)))
            elements[i] = ScriptingObjectGetInstanceID(object);
    return elements;
}

// Each element becomes the managed object of its ID; an object of a class the element class does not admit
// is refused like a single field's.
void StoreScriptReferenceElements(const SerializationCommandParameters& parameters, CommandContext& context,
                                  const ScriptElementVector<InstanceID>& elements, uint32_t transferFlags)
{
    ScriptingArrayPtr array = ScriptArrayForCount(parameters, context, static_cast<uint32_t>(elements.size()));
    // Every element is overwritten, so no old reference survives in a reused array. An object of
    // the wrong class leaves none in its place, and the other elements keep their positions.
    for (size_t i = 0; i < elements.size(); ++i)
        ScriptingArraySetPointerElement(
            array, static_cast<int32_t>(i),
            CheckScriptObjectForField(parameters, ScriptingObjectForInstanceID(elements[i], transferFlags)));
}

void WriteReferenceElements(const SerializationCommandParameters&, CommandContext& context)
{
    const ScriptArraySlot& slot = GetScriptArraySlot(context);
    ByteStreamWriter& writer = ElementVisitor<ByteStreamWriter>(context);
    // Written from the collected IDs, so null elements take a place in the stream as ID 0 and the
    // count stays right.
    const ScriptElementVector<InstanceID> elements = ScriptArrayInstanceIDs(slot);
    writer.GetStream().Write(slot.count);
    for (InstanceID instanceID : elements)
        writer.WritePPtrInstanceID(instanceID);
}

void ReadReferenceElements(const SerializationCommandParameters& parameters, CommandContext& context)
{
    ByteStreamReader& reader = ElementVisitor<ByteStreamReader>(context);
    // m_FileID and m_PathID.
    ScriptElementVector<InstanceID> elements(ReadScriptElementCount(reader, 8));
    // All IDs are read before the first one is resolved, because looking up an object may load it.
    for (InstanceID& instanceID : elements)
        instanceID = reader.ReadPPtrInstanceID();
    // The reader's options go along, as they decide whether the loading thread's lookup is used.
    StoreScriptReferenceElements(parameters, context, elements, reader.GetOptions());
}

// Every ID, 0 included, goes to the functor; the same array then receives the objects of the (new) IDs.
void RemapReferenceElements(const SerializationCommandParameters& parameters, CommandContext& context)
{
    ReferenceRemapVisitor& visitor = ElementVisitor<ReferenceRemapVisitor>(context);
    ScriptElementVector<InstanceID> elements = ScriptArrayInstanceIDs(GetScriptArraySlot(context));
    // The field's flags accompany every single ID, since no flags are pushed around the loop here.
    for (InstanceID& instanceID : elements)
        instanceID = RemapScriptInstanceID(visitor, instanceID, parameters.description.metaFlags);
    // The vector has the slot's count, so ScriptArrayForCount keeps the array and the elements are
    // replaced in place.
    StoreScriptReferenceElements(parameters, context, elements, visitor.GetOptions());
}

// AnimationCurve, Gradient, RectOffset and GUIStyle: the native values behind the element wrappers; a null
// element is the type's default.
template <class Native>
ScriptElementVector<Native> ScriptArrayNativeValues(const ScriptArraySlot& slot)
{
    ScriptElementVector<Native> elements(slot.count);
    // The native value is copied, so later changes to the vector do not touch the wrappers. Where
    // there is no native value the default stays.
    for (uint32_t i = 0; i < slot.count; ++i)
        if (const auto* native = static_cast<const Native*>(
                ScriptWrapperNativeValue(ScriptingArrayGetObjectElement(slot.array, static_cast<int32_t>(i)))))
            elements[i] = *native;
    return elements;
}

// Copies each value into its element's wrapper, made with its parameterless constructor when missing.
template <class Native>
void StoreScriptNativeElements(const SerializationCommandParameters& parameters, CommandContext& context,
                               const ScriptElementVector<Native>& elements)
{
    ScriptingArrayPtr array = ScriptArrayForCount(parameters, context, static_cast<uint32_t>(elements.size()));
    // Element creates a missing wrapper and stores it into the array, which is needed for every
    // element of a new array.
    const ArrayElementIterator wrappers(array, parameters.description.valueClass);
    for (size_t i = 0; i < elements.size(); ++i)
    {
        // The wrapper types are classes, so the instance's data is the managed object itself and
        // not an address inside the array.
        auto* wrapper = static_cast<ScriptingObjectPtr>(wrappers.Element(static_cast<int32_t>(i)).data);
        if (auto* native = static_cast<Native*>(ScriptWrapperNativeValue(wrapper)))
            *native = elements[i];
        // Only after the new value is in place, because the style's managed side is told here that
        // its native data has changed. The other wrapper types have no such step.
        if constexpr (std::is_same_v<Native, GUIStyle>)
            InvokeGUIStyleAfterDeserialize(wrapper);
    }
}

template <class Native>
void WriteNativeElements(const SerializationCommandParameters&, CommandContext& context)
{
    const ScriptArraySlot& slot = GetScriptArraySlot(context);
    ByteStreamWriter& writer = ElementVisitor<ByteStreamWriter>(context);
    // Works on copies of the native values, so writing creates no wrappers for null elements; they
    // are stored as defaults.
    ScriptElementVector<Native> elements = ScriptArrayNativeValues<Native>(slot);
    writer.GetStream().Write(slot.count);
    for (Native& value : elements)
        WriteWrappedNativeValue(writer, value);
}

template <class Native, size_t kMinBytes>
void ReadNativeElements(const SerializationCommandParameters& parameters, CommandContext& context)
{
    ByteStreamReader& reader = ElementVisitor<ByteStreamReader>(context);
    // The minimum serves only to check the count. Elements of varying size, such as curves, may
    // each take more than kMinBytes.
    ScriptElementVector<Native> elements(ReadScriptElementCount(reader, kMinBytes));
    for (Native& value : elements)
        ReadWrappedNativeValue(reader, value);
    StoreScriptNativeElements(parameters, context, elements);
}

void RemapGUIStyleElements(const SerializationCommandParameters& parameters, CommandContext& context)
{
    ReferenceRemapVisitor& visitor = ElementVisitor<ReferenceRemapVisitor>(context);
    ScriptElementVector<GUIStyle> elements = ScriptArrayNativeValues<GUIStyle>(GetScriptArraySlot(context));
    // Changes the references inside the copies; the rest of each style passes through unchanged.
    for (GUIStyle& style : elements)
        RemapGUIStyleReferences(visitor, style, parameters.description.metaFlags);
    // Copies the styles back into their wrappers. A null element receives a new wrapper holding a
    // default style, and the after-deserialize step runs for each one.
    StoreScriptNativeElements(parameters, context, elements);
}

// The element kinds stored as their bytes, with each element's size.
template <bool kWriting>
void SetScriptBlockElementCommands(ScriptFieldPassCommands& commands)
{
    // Takes both functions and keeps the one kWriting asks for, so the two passes are filled from
    // a single list.
    auto set = [&commands](ScriptValueKind kind, SerializationCommandFunction write, SerializationCommandFunction read) {
        commands.elements[static_cast<int>(kind)] = kWriting ? write : read;
    };
// Names the size once for both directions, so a write and its read cannot disagree about it.
#define SCRIPT_BLOCK_ELEMENTS(kind, bytes) set(kind, &WriteBlockElements<bytes>, &ReadBlockElements<bytes>)
    // Each size must equal the element's size in the managed array, because it is also the
    // distance between elements and the whole array is copied as one block.
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Bool, 1);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::SInt8, 1);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::UInt8, 1);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::EnumUInt8, 1);
    // Padded like the 1-byte kinds: three elements take 4 + 6 + 2 = 12 bytes with the count.
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::UInt16, 2);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::SInt16, 2);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Int, 4);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::EnumInt, 4);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::UInt32, 4);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Float, 4);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Color32, 4);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::LayerMask, 4);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::SInt64, 8);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::UInt64, 8);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Double, 8);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Vector2, 8);
    // Two of these take 4 + 2 * 12 = 28 bytes with the count, already a multiple of 4.
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Vector3, 12);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Vector4, 16);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Rect, 16);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Quaternion, 16);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Color, 16);
    SCRIPT_BLOCK_ELEMENTS(ScriptValueKind::Bounds, 24);
#undef SCRIPT_BLOCK_ELEMENTS
}

} // namespace

void SetScriptFieldWriteElementCommands(ScriptFieldPassCommands& commands)
{
    // Fills the kinds stored as plain bytes. The entries below cover the kinds that need
    // conversion, and no kind appears in both groups.
    SetScriptBlockElementCommands<true>(commands);
    auto set = [&commands](ScriptValueKind kind, SerializationCommandFunction function) {
        commands.elements[static_cast<int>(kind)] = function;
    };
    set(ScriptValueKind::Matrix4x4, &WriteMatrixElements);
    set(ScriptValueKind::String, &WriteStringElements);
    set(ScriptValueKind::ObjectReference, &WriteReferenceElements);
    set(ScriptValueKind::AnimationCurve, &WriteNativeElements<AnimationCurve>);
    set(ScriptValueKind::Gradient, &WriteNativeElements<Gradient>);
    set(ScriptValueKind::RectOffset, &WriteNativeElements<RectOffset>);
    set(ScriptValueKind::GUIStyle, &WriteNativeElements<GUIStyle>);
}

void SetScriptFieldReadElementCommands(ScriptFieldPassCommands& commands)
{
    // Covers the same kinds as the write table. A kind added to only one of the two would be
    // written without being readable, or the reverse.
    SetScriptBlockElementCommands<false>(commands);
    auto set = [&commands](ScriptValueKind kind, SerializationCommandFunction function) {
        commands.elements[static_cast<int>(kind)] = function;
    };
    set(ScriptValueKind::Matrix4x4, &ReadMatrixElements);
    set(ScriptValueKind::String, &ReadStringElements);
    set(ScriptValueKind::ObjectReference, &ReadReferenceElements);
    set(ScriptValueKind::AnimationCurve, &ReadNativeElements<AnimationCurve, kStoredAnimationCurveMinBytes>);
    set(ScriptValueKind::Gradient, &ReadNativeElements<Gradient, kStoredGradientBytes>);
    set(ScriptValueKind::RectOffset, &ReadNativeElements<RectOffset, kStoredRectOffsetBytes>);
    set(ScriptValueKind::GUIStyle, &ReadNativeElements<GUIStyle, kStoredGUIStyleMinBytes>);
}

// Only elements that hold references reach the remap list.
void SetScriptFieldRemapElementCommands(ScriptFieldPassCommands& commands)
{
    // These are the two kinds for which ClassifyScriptValue sets outReferences. The other entries
    // are not touched here, and a null entry means the pass has no command for that kind.
    commands.elements[static_cast<int>(ScriptValueKind::ObjectReference)] = &RemapReferenceElements;
    commands.elements[static_cast<int>(ScriptValueKind::GUIStyle)] = &RemapGUIStyleElements;
}
