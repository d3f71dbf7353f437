// Script array and list fields: their type trees, the bytes of every element kind, and how a read or a remap
// keeps or replaces the field's array.
#include "scripting/ScriptFieldArrays.h"
#include "scripting/ScriptFieldTypeTree.h"
#include "scripting/tests/ScriptFieldValueFixture.h"

#include "scripting/script/MathValueTypes.h"

#include "core/FormatString.h"
#include "kits/ravlex/List.h"
#include "serialize/TypeTreeBuilder.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace scriptarray_test {

using scriptvalue_test::AnimationCurveWrapper;
using scriptvalue_test::GradientWrapper;
using scriptvalue_test::GUIStyleWrapper;
using scriptvalue_test::RectOffsetWrapper;

template <class T>
using Array = ravlex::ArrayOf<T>;
template <class T>
using List = ravlex::List<T>;

// The value 9 differs from the enumerator's position 1, so the stored byte shows that the value is
// written and not an index.
enum class Shade : uint8_t { Light, Dark = 9 };
// Its 16-bit base is what gets it refused as an element, in contrast to the 8-bit enum above.
enum class Wide : int16_t { Narrow };

struct Prop : TavixEngine::Object {};
// A sibling of Prop with no relation but the common base, used as a reference that a Prop field
// must not accept.
struct OtherProp : TavixEngine::Object {};

// A value type: its elements lie directly in the array, 8 bytes each, and have no null state.
struct Spot {
    int32_t m_X = 0;
    float m_Y = 0;
};

// A class whose elements are references and may be null. The default weight of 7 is the tests'
// marker: where it appears, a new object was built with its defaults and not just filled with
// zeros.
struct Crate : ravlex::Object {
    int32_t m_Weight = 7;
    ravlex::String* m_Label = nullptr;
    Prop* m_Prop = nullptr;
};

// One field of every element kind, in the order the golden-bytes table lists them.
struct Arrays : TavixEngine::MonoBehaviour {
    // The order of these members fixes the position constants further down. A field added or moved
    // here needs the same change in the class definition, the field count and the positions.
    Array<uint8_t>* m_Bytes = nullptr;
    Array<int8_t>* m_SBytes = nullptr;
    Array<bool>* m_Flags = nullptr;
    Array<Shade>* m_Shades = nullptr;
    List<int16_t>* m_Shorts = nullptr;
    List<uint16_t>* m_UShorts = nullptr;
    List<char16_t>* m_Chars = nullptr;
    Array<int32_t>* m_Ints = nullptr;
    List<uint32_t>* m_UInts = nullptr;
    List<int64_t>* m_Longs = nullptr;
    List<uint64_t>* m_ULongs = nullptr;
    Array<float>* m_Floats = nullptr;
    List<double>* m_Doubles = nullptr;
    Array<ravlex::String*>* m_Texts = nullptr;
    Array<TavixEngine::Vector2>* m_Vector2s = nullptr;
    List<TavixEngine::Vector3>* m_Vector3s = nullptr;
    Array<TavixEngine::Vector4>* m_Vector4s = nullptr;
    Array<TavixEngine::Rect>* m_Rects = nullptr;
    Array<TavixEngine::Quaternion>* m_Rotations = nullptr;
    Array<TavixEngine::Matrix4x4>* m_Matrices = nullptr;
    Array<TavixEngine::Bounds>* m_Bounds = nullptr;
    Array<TavixEngine::Color>* m_Colors = nullptr;
    List<TavixEngine::Color32>* m_Color32s = nullptr;
    Array<TavixEngine::LayerMask>* m_Masks = nullptr;
    Array<AnimationCurveWrapper*>* m_Curves = nullptr;
    List<GradientWrapper*>* m_Gradients = nullptr;
    Array<RectOffsetWrapper*>* m_Offsets = nullptr;
    Array<GUIStyleWrapper*>* m_Styles = nullptr;
    Array<Prop*>* m_Props = nullptr;
    Array<Spot>* m_Spots = nullptr;
    List<Crate*>* m_Crates = nullptr;
};

// Element kinds that no field takes: their arrays get no command in any pass.
struct Unstored : TavixEngine::MonoBehaviour {
    // The two plain integers surround the refused fields, so the tests can see that leaving those
    // out does not disturb what comes before or after.
    int32_t m_Before = 0;
    Array<ravlex::Object*>* m_Anything = nullptr;
    Array<int16_t>* m_Shorts = nullptr;
    List<Wide>* m_Wides = nullptr;
    int32_t m_After = 0;
};

} // namespace scriptarray_test

// The classes are declared to the runtime ahead of their definitions below and of the code that
// asks for their script classes.
RAVLEX_DECLARE_CLASS(scriptarray_test::Shade)
RAVLEX_DECLARE_CLASS(scriptarray_test::Wide)
RAVLEX_DECLARE_CLASS(scriptarray_test::Prop)
RAVLEX_DECLARE_CLASS(scriptarray_test::OtherProp)
RAVLEX_DECLARE_CLASS(scriptarray_test::Spot)
RAVLEX_DECLARE_CLASS(scriptarray_test::Crate)
RAVLEX_DECLARE_CLASS(scriptarray_test::Arrays)
RAVLEX_DECLARE_CLASS(scriptarray_test::Unstored)

namespace {
constexpr const char* kArrayGameAssembly = "Assembly-CSharp.dll";
// Given to Spot and Crate alone: they are stored by walking their own fields, unlike enums, which
// are stored as values, and engine objects, which are stored as references.
constexpr uint32_t kArraySerializable = ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable;
} // namespace

using namespace scriptarray_test;
using namespace scriptvalue_test;

RAVLEX_DEFINE_CLASS(Shade, kArrayGameAssembly, "", "Shade")
{
    // The enumerators are registered with their C++ values, so Dark is 9 on the script side as
    // well.
    b.Value("Light", Shade::Light);
    b.Value("Dark", Shade::Dark);
}
RAVLEX_DEFINE_CLASS(Wide, kArrayGameAssembly, "", "Wide")
{
    b.Value("Narrow", Wide::Narrow);
}
RAVLEX_DEFINE_CLASS(Prop, kArrayGameAssembly, "Game", "Prop")
{
    b.Parent<TavixEngine::Object>();
}
RAVLEX_DEFINE_CLASS(OtherProp, kArrayGameAssembly, "Game", "OtherProp")
{
    b.Parent<TavixEngine::Object>();
}
RAVLEX_DEFINE_CLASS(Spot, kArrayGameAssembly, "", "Spot")
{
    b.Flags(kArraySerializable);
    b.Field("m_X", &Spot::m_X);
    b.Field("m_Y", &Spot::m_Y);
}
RAVLEX_DEFINE_CLASS(Crate, kArrayGameAssembly, "", "Crate")
{
    b.Flags(kArraySerializable);
    b.Field("m_Weight", &Crate::m_Weight);
    b.Field("m_Label", &Crate::m_Label);
    b.Field("m_Prop", &Crate::m_Prop);
}
RAVLEX_DEFINE_CLASS(Arrays, kArrayGameAssembly, "", "Arrays")
{
    // The fields are registered in the order in which the struct declares them, and the expected
    // streams list them in that same order.
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Bytes", &Arrays::m_Bytes);
    b.Field("m_SBytes", &Arrays::m_SBytes);
    b.Field("m_Flags", &Arrays::m_Flags);
    b.Field("m_Shades", &Arrays::m_Shades);
    b.Field("m_Shorts", &Arrays::m_Shorts);
    b.Field("m_UShorts", &Arrays::m_UShorts);
    b.Field("m_Chars", &Arrays::m_Chars);
    b.Field("m_Ints", &Arrays::m_Ints);
    b.Field("m_UInts", &Arrays::m_UInts);
    b.Field("m_Longs", &Arrays::m_Longs);
    b.Field("m_ULongs", &Arrays::m_ULongs);
    b.Field("m_Floats", &Arrays::m_Floats);
    b.Field("m_Doubles", &Arrays::m_Doubles);
    b.Field("m_Texts", &Arrays::m_Texts);
    b.Field("m_Vector2s", &Arrays::m_Vector2s);
    b.Field("m_Vector3s", &Arrays::m_Vector3s);
    b.Field("m_Vector4s", &Arrays::m_Vector4s);
    b.Field("m_Rects", &Arrays::m_Rects);
    b.Field("m_Rotations", &Arrays::m_Rotations);
    b.Field("m_Matrices", &Arrays::m_Matrices);
    b.Field("m_Bounds", &Arrays::m_Bounds);
    b.Field("m_Colors", &Arrays::m_Colors);
    b.Field("m_Color32s", &Arrays::m_Color32s);
    b.Field("m_Masks", &Arrays::m_Masks);
    b.Field("m_Curves", &Arrays::m_Curves);
    b.Field("m_Gradients", &Arrays::m_Gradients);
    b.Field("m_Offsets", &Arrays::m_Offsets);
    b.Field("m_Styles", &Arrays::m_Styles);
    b.Field("m_Props", &Arrays::m_Props);
    b.Field("m_Spots", &Arrays::m_Spots);
    b.Field("m_Crates", &Arrays::m_Crates);
}
RAVLEX_DEFINE_CLASS(Unstored, kArrayGameAssembly, "", "Unstored")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Before", &Unstored::m_Before);
    b.Field("m_Anything", &Unstored::m_Anything);
    b.Field("m_Shorts", &Unstored::m_Shorts);
    b.Field("m_Wides", &Unstored::m_Wides);
    b.Field("m_After", &Unstored::m_After);
}

namespace {

// The number of fields in Arrays. The stream helper, the expected sizes and the check that the
// element cases are complete all depend on it.
constexpr int kArrayFieldCount = 31;
// Positions of the fields the tests fill.
constexpr int kShortsField = 4;
// Zero-based positions in the order of the struct; where the other fields are empty, position
// times 4 is also the field's byte offset, 28 for this one.
constexpr int kIntsField = 7;
constexpr int kTextsField = 13;
constexpr int kStylesField = 27;
constexpr int kPropsField = 28;
constexpr int kSpotsField = 29;
constexpr int kCratesField = 30;

// The stream of an Arrays component: the given fields' bytes, every other field an empty array.
std::vector<uint8_t> ArraysStream(std::initializer_list<std::pair<int, std::vector<uint8_t>>> fields)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kArrayFieldCount; ++i)
    {
        // An empty array is a count of zero, 4 bytes. Given bytes replace this whole entry, so
        // they must bring their own count and padding. With {2, 4, 5} for the ints the stream has
        // 30 * 4 + 12 = 132 bytes. If an index is given twice, the later entry wins.
        std::vector<uint8_t> field = Words({0});
        for (const auto& [index, given] : fields)
            if (index == i)
                field = given;
        bytes = Join({bytes, field});
    }
    return bytes;
}

// Turns a braced list into a vector, so literal bytes can stand beside the word and float helpers
// in a Join.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes)
{
    return bytes;
}

template <class T>
std::vector<uint8_t> RawBytes(const T& value)
{
    // Copies the value's memory as it lies, so it suits plain values without padding and yields
    // the machine's own byte order.
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    // Each float goes in as its 32-bit pattern, so the comparison with the written stream is exact
    // and not within a tolerance.
    for (float value : values)
        bytes = Join({bytes, Words({FloatBits(value)})});
    return bytes;
}

template <class T>
Array<T>* MakeArray(std::initializer_list<T> values)
{
    // An empty list gives an array of length zero and not a null pointer, a difference that the
    // tests of null fields depend on.
    Array<T>* array = ravlex::NewArray<T>(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const T& value : values)
        array->Elements()[i++] = value;
    return array;
}

template <class T>
List<T>* MakeList(std::initializer_list<T> values, int32_t capacity = 0)
{
    auto* list = static_cast<List<T>*>(ScriptingObjectNew(ravlex::ClassOf<List<T>>()));
    // Creating the object and running its constructor are separate steps; the constructor has to
    // run before the list takes a capacity or items.
    ScriptingObjectRunDefaultConstructor(list);
    // A capacity above the number of values leaves unused slots behind the count. Zero leaves the
    // growth of the item array to Add.
    if (capacity > 0)
        list->SetCapacity(capacity);
    for (const T& value : values)
        list->Add(value);
    return list;
}

// The tree of the type-tree pass, one line per node as the field tests print it.
void ArrayTreeLines(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // The width argument with an empty string makes the indentation, two spaces per depth. Both
    // alignment bits are removed from the printed flags: the node's own one appears as the word
    // "align" instead, while the one about children is not shown. A count node at depth 2 thus
    // reads "    size int 4 0x800 v1".
    out.push_back(FormatString("%*s%s %s %d 0x%x v%d%s%s", depth * 2, "", node.m_Name.c_str(), node.m_Type.c_str(),
                               node.m_ByteSize, node.m_MetaFlag & ~uint32_t(kMetaAlignAfter | kMetaAnyChildAlignsAfter),
                               node.m_Version, node.m_IsArray ? " array" : "",
                               (node.m_MetaFlag & kMetaAlignAfter) != 0 ? " align" : ""));
    for (const TypeTree& child : node.m_Children)
        ArrayTreeLines(child, depth + 1, out);
}

class ScriptFieldArrayTest : public ScriptFieldValueTest
{
protected:
    static std::vector<std::string> FieldTree(ScriptingObjectPtr instance)
    {
        TypeTree root;
        TypeTreeBuilder builder(root, 0, nullptr, 0);
        // The fields need a parent node to hang from. It is not printed itself: the loop below
        // starts with its children at depth 0, so field names stand at the start of their lines.
        builder.OpenNode("Base", "MonoBehaviour", nullptr, 0);
        ScriptFieldsSerializeTypeTree(builder, instance, ScriptingObjectGetClass(instance), nullptr);
        builder.CloseNode();
        std::vector<std::string> lines;
        for (const TypeTree& child : root.m_Children)
            ArrayTreeLines(child, 0, lines);
        return lines;
    }

    // The lines of one field's node and everything under it.
    static std::vector<std::string> FieldNode(const std::vector<std::string>& tree, const std::string& name)
    {
        std::vector<std::string> node;
        for (const std::string& line : tree)
        {
            // An unindented line starts a field. Once the wanted node has been collected, the next
            // such line ends the search, and indented lines seen before the match belong to other
            // fields. An unknown name gives an empty result.
            if (line[0] != ' ')
            {
                if (!node.empty())
                    break;
                // The space after the name is compared too, so a name that is merely the beginning
                // of a longer one does not match.
                if (line.compare(0, name.size() + 1, name + " ") != 0)
                    continue;
            }
            else if (node.empty())
                continue;
            node.push_back(line);
        }
        return node;
    }

    // A script object of an engine object class, with the instance ID of its native object.
    ScriptingObjectPtr ObjectWithID(ScriptingClassPtr klass, InstanceID* outID)
    {
        // The call below returns the native object, whose ID it stores, and fills in the script
        // object, so a test gets both sides of the same pair.
        ScriptingObjectPtr object = nullptr;
        *outID = MakeBehaviour(klass, &object)->GetInstanceID();
        return object;
    }
};

TEST_F(ScriptFieldArrayTest, ArrayFieldsAreVectorsWithOneDataElement)
{
    // The fields of this new object are all null, so the nodes and element types can come only
    // from the declared field types.
    const std::vector<std::string> tree = FieldTree(New<Arrays>());
    struct Case
    {
        const char* field;
        std::vector<std::string> lines;
    };
    // Lines run from the field to its "Array" node, the count and one element. A size of -1 marks
    // a node without a fixed size. A Spot is 4 + 4 = 8 bytes, but a Crate holds a string and so
    // gets -1, although its other members have fixed sizes.
    const Case cases[] = {
        // Byte elements align the "Array" node and the field's node.
        {"m_Bytes",
         {"m_Bytes vector -1 0x800 v1 align", "  Array Array -1 0x800 v1 array align", "    size int 4 0x800 v1",
          "    data UInt8 1 0x800 v1"}},
        // Signed bytes and 2-byte elements align only the field's node.
        {"m_SBytes",
         {"m_SBytes vector -1 0x800 v1 align", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data SInt8 1 0x800 v1"}},
        {"m_Flags",
         {"m_Flags vector -1 0x900 v1 align", "  Array Array -1 0x900 v1 array align", "    size int 4 0x900 v1",
          "    data UInt8 1 0x900 v1"}},
        {"m_Shades",
         {"m_Shades vector -1 0x800 v1 align", "  Array Array -1 0x800 v1 array align", "    size int 4 0x800 v1",
          "    data UInt8 1 0x800 v1"}},
        {"m_Shorts",
         {"m_Shorts vector -1 0x800 v1 align", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data SInt16 2 0x800 v1"}},
        {"m_Chars",
         {"m_Chars vector -1 0x800 v1 align", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data UInt16 2 0x800 v1"}},
        {"m_UInts",
         {"m_UInts vector -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data unsigned int 4 0x800 v1"}},
        {"m_ULongs",
         {"m_ULongs vector -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data UInt64 8 0x800 v1"}},
        {"m_Texts",
         {"m_Texts vector -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data string -1 0x800 v1", "      Array Array -1 0x801 v1 array align", "        size int 4 0x801 v1",
          "        data char 1 0x801 v1"}},
        {"m_Vector3s",
         {"m_Vector3s vector -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data Vector3f 12 0x200800 v1", "      x float 4 0x200800 v1", "      y float 4 0x200800 v1",
          "      z float 4 0x200800 v1"}},
        {"m_Color32s",
         {"m_Color32s vector -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data ColorRGBA 4 0x800 v2", "      rgba unsigned int 4 0x801 v1"}},
        {"m_Masks",
         {"m_Masks vector -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data BitField 4 0x800 v2", "      m_Bits unsigned int 4 0x400801 v1"}},
        {"m_Curves",
         {"m_Curves vector -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data AnimationCurve -1 0x800 v2", "      m_Curve vector -1 0x801 v1",
          "        Array Array -1 0x801 v1 array", "          size int 4 0x801 v1",
          "          data Keyframe 16 0x801 v1", "            time float 4 0x801 v1",
          "            value float 4 0x801 v1", "            inSlope float 4 0x801 v1",
          "            outSlope float 4 0x801 v1", "      m_PreInfinity int 4 0x801 v1",
          "      m_PostInfinity int 4 0x801 v1"}},
        {"m_Offsets",
         {"m_Offsets vector -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data RectOffset 16 0x800 v1", "      m_Left int 4 0x800 v1", "      m_Right int 4 0x800 v1",
          "      m_Top int 4 0x800 v1", "      m_Bottom int 4 0x800 v1"}},
        {"m_Props",
         {"m_Props vector -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data PPtr<$Prop> 8 0x800 v1", "      m_FileID int 4 0x801 v1", "      m_PathID int 4 0x801 v1"}},
        // Nested classes: the field's node takes the element class's name, the element is "Generic Mono".
        {"m_Spots",
         {"m_Spots Spot -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data Generic Mono 8 0x800 v1", "      m_X int 4 0x800 v1", "      m_Y float 4 0x800 v1"}},
        {"m_Crates",
         {"m_Crates Crate -1 0x800 v1", "  Array Array -1 0x800 v1 array", "    size int 4 0x800 v1",
          "    data Generic Mono -1 0x800 v1", "      m_Weight int 4 0x800 v1", "      m_Label string -1 0x800 v1",
          "        Array Array -1 0x801 v1 array align", "          size int 4 0x801 v1",
          "          data char 1 0x801 v1", "      m_Prop PPtr<$Prop> 8 0x800 v1",
          "        m_FileID int 4 0x801 v1", "        m_PathID int 4 0x801 v1"}},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.field);
        EXPECT_EQ(FieldNode(tree, item.field), item.lines);
    }
    // The element nodes of the remaining kinds.
    const std::pair<const char*, const char*> dataLines[] = {
        {"m_UShorts", "    data UInt16 2 0x800 v1"},         {"m_Ints", "    data int 4 0x800 v1"},
        {"m_Longs", "    data SInt64 8 0x800 v1"},            {"m_Floats", "    data float 4 0x800 v1"},
        {"m_Doubles", "    data double 8 0x800 v1"},          {"m_Vector2s", "    data Vector2f 8 0x200800 v1"},
        {"m_Vector4s", "    data Vector4f 16 0x200800 v1"},   {"m_Rects", "    data Rectf 16 0x800 v2"},
        {"m_Rotations", "    data Quaternionf 16 0x200800 v1"}, {"m_Matrices", "    data Matrix4x4f 64 0x800 v1"},
        {"m_Bounds", "    data AABB 24 0x800 v1"},            {"m_Colors", "    data ColorRGBA 16 0x200800 v1"},
        {"m_Gradients", "    data GradientNEW 66 0x800 v1"},  {"m_Styles", "    data GUIStyle -1 0x800 v1"},
    };
    for (const auto& [field, line] : dataLines)
    {
        const std::vector<std::string> node = FieldNode(tree, field);
        // Guards the index below: the element is the fourth line, after the field, the "Array"
        // node and the count.
        ASSERT_GE(node.size(), 4u) << field;
        // Compared as a prefix, so the ushorts pass here even though their line continues with the
        // alignment word, as the other 2-byte elements show.
        const std::string fieldLine = std::string(field) + " vector -1 0x800 v1";
        EXPECT_EQ(node[0].substr(0, fieldLine.size()), fieldLine);
        EXPECT_EQ(node[3], line) << field;
    }
}

TEST_F(ScriptFieldArrayTest, ElementClassesWithoutACommandLeaveTheFieldOut)
{
    // System.Object elements are neither values nor a serializable class; arrays of shorts are refused outright;
    // an enum over a 16-bit type is refused by the element selection with its error, once for each list built.
    LogCapture capture;
    // The refused fields leave no node at all, not even an empty vector.
    EXPECT_EQ(FieldTree(New<Unstored>()),
              (std::vector<std::string>{"m_Before int 4 0x800 v1", "m_After int 4 0x800 v1"}));
    auto* behaviour = New<Unstored>();
    behaviour->m_Before = 1;
    behaviour->m_Shorts = MakeArray<int16_t>({5});
    behaviour->m_Wides = MakeList<Wide>({Wide::Narrow});
    behaviour->m_After = 2;
    // Just 8 bytes: the filled shorts and enum list add neither a count nor any elements. A
    // placeholder count would shift m_After.
    EXPECT_EQ(WriteFields(behaviour), Words({1, 2}));
    // One message from the type tree pass above and one from the write. The object field and the
    // array of shorts are left out without a message.
    ASSERT_EQ(capture.Texts().size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the remainder of the message open.
    for (const std::string& text : capture.Texts())
        EXPECT_EQ(text.rfind("Unsupported enum type 'System.Int16' used for field 'm_Wides' in class 'Unstored'\n", 0), 0u)
            << text;
}

// One element kind: how its field is filled, what it stores, and what the read gave back.
struct ElementCase
{
    const char* field;
    std::function<void(Arrays&)> fill;
    std::vector<uint8_t> bytes;
    // Looks at one telling element after the read. That the rest arrived is shown by writing the
    // copy again and comparing the bytes.
    std::function<void(Arrays&)> check;
};

TEST_F(ScriptFieldArrayTest, EveryElementKindIsStoredAsACountAndItsElements)
{
    // The ID is needed for the expected bytes and the object for the filled field; reading the ID
    // back must give this same script object.
    InstanceID propID = 0;
    auto* prop = static_cast<Prop*>(ObjectWithID(ravlex::ClassOf<Prop>(), &propID));

    TavixEngine::Matrix4x4 matrix;
    // The memory is filled with 0 to 15 in order, so each stored float names the slot it came
    // from. The stream goes by rows while memory goes by columns: row r, column c is slot r + 4 *
    // c, so the first row is 0, 4, 8, 12.
    auto* matrixMemory = reinterpret_cast<float*>(&matrix);
    for (int i = 0; i < 16; ++i)
        matrixMemory[i] = static_cast<float>(i);
    TavixEngine::Color32 color32;
    // Four different bytes, so a swapped channel would show; the last one, 0x44, is the alpha that
    // the check reads.
    std::memcpy(&color32, "\x11\x22\x33\x44", 4);
    TavixEngine::LayerMask mask;
    // The top bit is set to show that the mask passes through as 32 plain bits.
    const uint32_t maskBits = 0x80000003u;
    std::memcpy(static_cast<void*>(&mask), &maskBits, 4);

    // Each stream begins with a 4-byte count, and elements smaller than 4 bytes are followed by
    // padding to the next multiple of 4. Three bytes take 4 + 3 + 1 = 8, five flags 4 + 5 + 3 =
    // 12. Wider integers are stored low word first: the long -2 is 0xFFFFFFFE, then 0xFFFFFFFF.
    const ElementCase cases[] = {
        {"m_Bytes", [](Arrays& a) { a.m_Bytes = MakeArray<uint8_t>({1, 2, 0xFF}); }, Bytes({3, 0, 0, 0, 1, 2, 0xFF, 0}),
         [](Arrays& a) { EXPECT_EQ(a.m_Bytes->Elements()[2], 0xFF); }},
        {"m_SBytes", [](Arrays& a) { a.m_SBytes = MakeArray<int8_t>({-1}); }, Bytes({1, 0, 0, 0, 0xFF, 0, 0, 0}),
         [](Arrays& a) { EXPECT_EQ(a.m_SBytes->Elements()[0], -1); }},
        {"m_Flags", [](Arrays& a) { a.m_Flags = MakeArray<bool>({true, false, true, true, false}); },
         Bytes({5, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0}), [](Arrays& a) { EXPECT_TRUE(a.m_Flags->Elements()[3]); }},
        {"m_Shades", [](Arrays& a) { a.m_Shades = MakeArray<Shade>({Shade::Dark}); }, Bytes({1, 0, 0, 0, 9, 0, 0, 0}),
         [](Arrays& a) { EXPECT_EQ(a.m_Shades->Elements()[0], Shade::Dark); }},
        // Five shorts: the count, 10 bytes and 2 bytes of padding.
        {"m_Shorts", [](Arrays& a) { a.m_Shorts = MakeList<int16_t>({1, -2, 3, -4, 5}); },
         Bytes({5, 0, 0, 0, 1, 0, 0xFE, 0xFF, 3, 0, 0xFC, 0xFF, 5, 0, 0, 0}),
         [](Arrays& a) { EXPECT_EQ(a.m_Shorts->get_Item(3), -4); }},
        {"m_UShorts", [](Arrays& a) { a.m_UShorts = MakeList<uint16_t>({0xABCD, 2}); },
         Bytes({2, 0, 0, 0, 0xCD, 0xAB, 2, 0}), [](Arrays& a) { EXPECT_EQ(a.m_UShorts->get_Item(0), 0xABCD); }},
        {"m_Chars", [](Arrays& a) { a.m_Chars = MakeList<char16_t>({u'\u00e9'}); }, Bytes({1, 0, 0, 0, 0xE9, 0, 0, 0}),
         [](Arrays& a) { EXPECT_EQ(a.m_Chars->get_Item(0), u'\u00e9'); }},
        {"m_Ints", [](Arrays& a) { a.m_Ints = MakeArray<int32_t>({}); }, Words({0}),
         [](Arrays& a) {
             // The count of zero must give an array of no elements, not a null field.
             ASSERT_NE(a.m_Ints, nullptr);
             EXPECT_EQ(a.m_Ints->Length(), 0);
         }},
        {"m_UInts", [](Arrays& a) { a.m_UInts = MakeList<uint32_t>({0xFFFFFFFEu}); }, Words({1, 0xFFFFFFFEu}),
         [](Arrays& a) { EXPECT_EQ(a.m_UInts->get_Item(0), 0xFFFFFFFEu); }},
        {"m_Longs", [](Arrays& a) { a.m_Longs = MakeList<int64_t>({-2}); }, Words({1, 0xFFFFFFFEu, 0xFFFFFFFFu}),
         [](Arrays& a) { EXPECT_EQ(a.m_Longs->get_Item(0), -2); }},
        {"m_ULongs", [](Arrays& a) { a.m_ULongs = MakeList<uint64_t>({0x0102030405060708ull}); },
         Words({1, 0x05060708, 0x01020304}), [](Arrays& a) { EXPECT_EQ(a.m_ULongs->get_Item(0), 0x0102030405060708ull); }},
        {"m_Floats", [](Arrays& a) { a.m_Floats = MakeArray<float>({1.5f, -2.0f}); },
         Join({Words({2}), Floats({1.5f, -2.0f})}), [](Arrays& a) { EXPECT_EQ(a.m_Floats->Elements()[1], -2.0f); }},
        {"m_Doubles", [](Arrays& a) { a.m_Doubles = MakeList<double>({0.25}); }, Join({Words({1}), RawBytes(0.25)}),
         [](Arrays& a) { EXPECT_EQ(a.m_Doubles->get_Item(0), 0.25); }},
        // A null string is stored as empty text and comes back as an empty string.
        {"m_Texts",
         [](Arrays& a) { a.m_Texts = MakeArray<ravlex::String*>({ScriptingStringNew("ab"), nullptr, ScriptingStringNew("xyz")}); },
         Join({Words({3, 2}), Bytes({'a', 'b', 0, 0}), Words({0, 3}), Bytes({'x', 'y', 'z', 0})}),
         [](Arrays& a) {
             // Three strings take 24 bytes: the count 3, then 2 with "ab" and two bytes of
             // padding, a bare 0 for the null one, and 3 with "xyz" and one byte of padding. The
             // null itself cannot be told from empty text in the stream.
             ASSERT_NE(a.m_Texts->Elements()[1], nullptr);
             EXPECT_EQ(ScriptingStringToUTF8(a.m_Texts->Elements()[1]), "");
             EXPECT_EQ(ScriptingStringToUTF8(a.m_Texts->Elements()[2]), "xyz");
         }},
        {"m_Vector2s", [](Arrays& a) { a.m_Vector2s = MakeArray<TavixEngine::Vector2>({{1, 2}}); },
         Join({Words({1}), Floats({1, 2})}), [](Arrays& a) { EXPECT_EQ(a.m_Vector2s->Elements()[0].y, 2.0f); }},
        {"m_Vector3s", [](Arrays& a) { a.m_Vector3s = MakeList<TavixEngine::Vector3>({{1, 2, 3}, {4, 5, 6}}); },
         Join({Words({2}), Floats({1, 2, 3, 4, 5, 6})}), [](Arrays& a) { EXPECT_EQ(a.m_Vector3s->get_Item(1).z, 6.0f); }},
        {"m_Vector4s", [](Arrays& a) { a.m_Vector4s = MakeArray<TavixEngine::Vector4>({{1, 2, 3, 4}}); },
         Join({Words({1}), Floats({1, 2, 3, 4})}), [](Arrays& a) { EXPECT_EQ(a.m_Vector4s->Elements()[0].w, 4.0f); }},
        {"m_Rects", [](Arrays& a) { a.m_Rects = MakeArray<TavixEngine::Rect>({{1, 2, 30, 40}}); },
         Join({Words({1}), Floats({1, 2, 30, 40})}), [](Arrays& a) { EXPECT_EQ(a.m_Rects->Elements()[0].m_Height, 40.0f); }},
        {"m_Rotations", [](Arrays& a) { a.m_Rotations = MakeArray<TavixEngine::Quaternion>({{0, 0, 0.5f, 1}}); },
         Join({Words({1}), Floats({0, 0, 0.5f, 1})}), [](Arrays& a) { EXPECT_EQ(a.m_Rotations->Elements()[0].z, 0.5f); }},
        // Row by row: the float at index 4 is "e01".
        {"m_Matrices", [&](Arrays& a) { a.m_Matrices = MakeArray<TavixEngine::Matrix4x4>({matrix}); },
         Join({Words({1}), Floats({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15})}),
         [&](Arrays& a) { EXPECT_EQ(std::memcmp(&a.m_Matrices->Elements()[0], &matrix, sizeof(matrix)), 0); }},
        {"m_Bounds", [](Arrays& a) { a.m_Bounds = MakeArray<TavixEngine::Bounds>({{{1, 2, 3}, {4, 5, 6}}}); },
         Join({Words({1}), Floats({1, 2, 3, 4, 5, 6})}), [](Arrays& a) { EXPECT_EQ(a.m_Bounds->Elements()[0].m_Extents.x, 4.0f); }},
        {"m_Colors", [](Arrays& a) { a.m_Colors = MakeArray<TavixEngine::Color>({{0.25f, 0.5f, 0.75f, 1}}); },
         Join({Words({1}), Floats({0.25f, 0.5f, 0.75f, 1})}), [](Arrays& a) { EXPECT_EQ(a.m_Colors->Elements()[0].b, 0.75f); }},
        {"m_Color32s", [&](Arrays& a) { a.m_Color32s = MakeList<TavixEngine::Color32>({color32}); },
         Bytes({1, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}), [](Arrays& a) { EXPECT_EQ(a.m_Color32s->get_Item(0).a, 0x44); }},
        {"m_Masks", [&](Arrays& a) { a.m_Masks = MakeArray<TavixEngine::LayerMask>({mask}); }, Words({1, 0x80000003u}),
         [&](Arrays& a) { EXPECT_EQ(std::memcmp(&a.m_Masks->Elements()[0], &maskBits, 4), 0); }},
        // A null wrapper element is the type's default and reads back as a new wrapper.
        {"m_Curves",
         [this](Arrays& a) {
             auto* curve = New<AnimationCurveWrapper>();
             // The stream shows this key as 1, 2 and two zero slopes, after the key count and
             // before the two infinity modes. The null curve adds 0, 2, 2, so the field takes 11
             // words, or 44 bytes.
             NativeOf(curve)->AddKey(Keyframe(1.0f, 2.0f));
             a.m_Curves = MakeArray<AnimationCurveWrapper*>({curve, nullptr});
         },
         Join({Words({2}), Words({1}), Floats({1, 2, 0, 0}), Words({2, 2}), Words({0, 2, 2})}),
         [](Arrays& a) {
             ASSERT_NE(a.m_Curves->Elements()[1], nullptr);
             EXPECT_EQ(NativeOf(a.m_Curves->Elements()[0])->GetKey(0).value, 2.0f);
             EXPECT_EQ(NativeOf(a.m_Curves->Elements()[1])->GetKeyCount(), 0);
         }},
        {"m_Gradients", [this](Arrays& a) { a.m_Gradients = MakeList<GradientWrapper*>({New<GradientWrapper>()}); },
         Join({Words({1}), Words({0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0}), Words({0xFFFF0000, 0, 0, 0}),
               Words({0xFFFF0000, 0, 0, 0}), Bytes({2, 2, 0, 0})}),
         [](Arrays& a) { EXPECT_EQ(NativeOf(a.m_Gradients->get_Item(0))->m_NumAlphaKeys, 2); }},
        {"m_Offsets",
         [this](Arrays& a) {
             auto* offset = New<RectOffsetWrapper>();
             *NativeOf(offset) = {1, -2, 3, -4};
             // The null comes first here and is stored as four zeros, which shows that an empty
             // slot does not shift the element behind it. Four different values with mixed signs
             // would expose a swapped side.
             a.m_Offsets = MakeArray<RectOffsetWrapper*>({nullptr, offset});
         },
         Words({2, 0, 0, 0, 0, 1, 0xFFFFFFFEu, 3, 0xFFFFFFFCu}),
         [](Arrays& a) { EXPECT_EQ(NativeOf(a.m_Offsets->Elements()[1])->m_Bottom, -4); }},
        {"m_Props", [prop](Arrays& a) { a.m_Props = MakeArray<Prop*>({prop, nullptr}); },
         Words({2, static_cast<uint32_t>(propID), 0, 0, 0}),
         [prop](Arrays& a) {
             // The ID leads back to the very same script object. A reference is two words, and the
             // null element is two zeros, so the field takes 4 + 2 * 8 = 20 bytes.
             EXPECT_EQ(a.m_Props->Elements()[0], prop);
             EXPECT_EQ(a.m_Props->Elements()[1], nullptr);
         }},
        // Structs are walked in place inside the array.
        {"m_Spots", [](Arrays& a) { a.m_Spots = MakeArray<Spot>({{1, 0.5f}, {-3, 2}}); },
         Join({Words({2, 1}), Floats({0.5f}), Words({0xFFFFFFFDu}), Floats({2})}),
         [](Arrays& a) { EXPECT_EQ(a.m_Spots->Elements()[1].m_X, -3); }},
        {"m_Crates",
         [this, prop](Arrays& a) {
             // The weight is left at its default, which is the 7 in the expected bytes: count 1,
             // weight 7, label length 3, "lid" with one byte of padding, then the two words of the
             // reference.
             auto* crate = New<Crate>();
             crate->m_Label = ScriptingStringNew("lid");
             crate->m_Prop = prop;
             a.m_Crates = MakeList<Crate*>({crate});
         },
         Join({Words({1, 7, 3}), Bytes({'l', 'i', 'd', 0}), Words({static_cast<uint32_t>(propID), 0})}),
         [prop](Arrays& a) {
             EXPECT_EQ(ScriptingStringToUTF8(a.m_Crates->get_Item(0)->m_Label), "lid");
             EXPECT_EQ(a.m_Crates->get_Item(0)->m_Prop, prop);
         }},
    };
    // Catches a field added to the struct without a case here; the comparison by position below
    // would otherwise go wrong.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(kArrayFieldCount - 1)) << "every field but the styles";
    int index = 0;
    for (const ElementCase& item : cases)
    {
        SCOPED_TRACE(item.field);
        // The cases skip the styles' field.
        const int position = index < kStylesField ? index : index + 1;
        // The case number and the field position part ways at the styles: case 27 is the props,
        // which are field 28.
        ++index;
        auto* source = New<Arrays>();
        item.fill(*source);
        const std::vector<uint8_t> expected = ArraysStream({{position, item.bytes}});
        // The other 30 fields are null and contribute a zero count each, so the comparison also
        // shows that they stay out of the way.
        EXPECT_EQ(WriteFields(source), expected);

        auto* copy = New<Arrays>();
        // The returned size shows that the read ended exactly at the end of the stream; an element
        // read too short or too long would shift it.
        EXPECT_EQ(ReadFields(expected, copy), expected.size());
        item.check(*copy);
        // Covers the elements and members that the single check did not look at.
        EXPECT_EQ(WriteFields(copy), expected);
    }
}

TEST_F(ScriptFieldArrayTest, AStyleArrayRunsTheStyleCallbackOncePerElement)
{
    auto* source = New<Arrays>();
    auto* named = New<GUIStyleWrapper>();
    NativeOf(named)->m_Name = "box";
    // The ID that the remap at the end of this test looks for and replaces.
    NativeOf(named)->m_Font = 12;
    source->m_Styles = MakeArray<GUIStyleWrapper*>({named, nullptr});
    const std::vector<uint8_t> bytes = WriteFields(source);
    // Name "box" takes 4 more bytes than an empty one: two styles of 312 and 316 bytes.
    ASSERT_EQ(bytes.size(), 4u * (kArrayFieldCount - 1) + 4 + 316 + 312);
    // Writing leaves the callback alone; it belongs to the passes that put values into the style.
    EXPECT_EQ(AfterDeserializeCalls(named), 0);

    auto* copy = New<Arrays>();
    EXPECT_EQ(ReadFields(bytes, copy), bytes.size());
    ASSERT_EQ(copy->m_Styles->Length(), 2);
    // The second style was null in the source. It too arrives as an object, and its callback has
    // run once like that of the first.
    for (GUIStyleWrapper* style : *copy->m_Styles)
    {
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(AfterDeserializeCalls(style), 1);
    }
    EXPECT_EQ(NativeOf(copy->m_Styles->Elements()[0])->m_Name, "box");
    EXPECT_EQ(WriteFields(copy), bytes);

    // The remap passes each style's nine references and the callback runs again on each element.
    RecordingFunctor functor;
    // Maps the font's ID to a new one; IDs without an entry are expected to stay as they are.
    functor.table = {{12, 13}};
    RemapFields(copy, functor, true);
    // Two styles with nine references each. Index 8 is therefore the last one of the first style,
    // its font, which still shows the old ID 12 as it is passed in.
    EXPECT_EQ(functor.seen.size(), 18u);
    EXPECT_EQ(functor.seen[8], (std::pair<InstanceID, uint32_t>{12, kScriptFieldMetaFlags}));
    EXPECT_EQ(NativeOf(copy->m_Styles->Elements()[0])->m_Font, 13);
    for (GUIStyleWrapper* style : *copy->m_Styles)
        EXPECT_EQ(AfterDeserializeCalls(style), 2);
}

TEST_F(ScriptFieldArrayTest, ANullFieldIsWrittenEmptyAndReadAsANewArrayOrList)
{
    auto* behaviour = New<Arrays>();
    // One zero count for each of the 31 fields, 124 bytes. The write works on null fields without
    // creating arrays for them, as the next two checks confirm.
    EXPECT_EQ(WriteFields(behaviour), std::vector<uint8_t>(4 * kArrayFieldCount, 0));
    EXPECT_EQ(behaviour->m_Ints, nullptr);
    EXPECT_EQ(behaviour->m_Shorts, nullptr);

    // The same bytes read into the same object do create them, so a null field does not survive a
    // write followed by a read.
    EXPECT_EQ(ReadFields(std::vector<uint8_t>(4 * kArrayFieldCount, 0), behaviour), 4u * kArrayFieldCount);
    ASSERT_NE(behaviour->m_Ints, nullptr);
    EXPECT_EQ(behaviour->m_Ints->Length(), 0);
    ASSERT_NE(behaviour->m_Shorts, nullptr);
    EXPECT_EQ(behaviour->m_Shorts->Count(), 0);
    ASSERT_NE(behaviour->m_Spots, nullptr);
    ASSERT_NE(behaviour->m_Crates, nullptr);

    // A null element of a serializable class is written as a new default object, which the list keeps.
    behaviour->m_Crates = MakeList<Crate*>({nullptr});
    // The count 1, the default weight 7, an empty label and the two zero words of an empty
    // reference: 20 bytes. Unlike a null field, a null element is changed by writing, because the
    // new object is put into the list.
    EXPECT_EQ(WriteFields(behaviour), ArraysStream({{kCratesField, Words({1, 7, 0, 0, 0})}}));
    ASSERT_NE(behaviour->m_Crates->get_Item(0), nullptr);
    EXPECT_EQ(behaviour->m_Crates->get_Item(0)->m_Weight, 7);
}

TEST_F(ScriptFieldArrayTest, AReadKeepsTheArrayOfTheSameCountAndReplacesAnyOther)
{
    auto* behaviour = New<Arrays>();
    // The pointers are kept aside, since the question is whether the field still holds the same
    // array, not just equal values.
    Array<int32_t>* ints = MakeArray<int32_t>({1, 2, 3});
    Array<Spot>* spots = MakeArray<Spot>({{1, 1}});
    behaviour->m_Ints = ints;
    behaviour->m_Spots = spots;
    // Both counts equal the present lengths, 3 and 1, so the elements are overwritten in place,
    // and other holders of these arrays see the new values.
    ReadFields(ArraysStream({{kIntsField, Words({3, 7, 8, 9})}, {kSpotsField, Words({1, 5, FloatBits(0.5f)})}}),
               behaviour);
    EXPECT_EQ(behaviour->m_Ints, ints);
    EXPECT_EQ(ints->Elements()[2], 9);
    EXPECT_EQ(behaviour->m_Spots, spots);
    EXPECT_EQ(spots->Elements()[0].m_X, 5);

    // Two elements: new arrays of exactly that length.
    ReadFields(ArraysStream({{kIntsField, Words({2, 4, 5})}, {kSpotsField, Words({2, 6, 0, 7, 0})}}), behaviour);
    ASSERT_NE(behaviour->m_Ints, ints);
    // The count alone decides: the longer ints array is not shortened but replaced by one of
    // length 2. The old array is no longer the field's.
    EXPECT_EQ(behaviour->m_Ints->Length(), 2);
    EXPECT_EQ(behaviour->m_Ints->Elements()[1], 5);
    ASSERT_NE(behaviour->m_Spots, spots);
    EXPECT_EQ(behaviour->m_Spots->Length(), 2);
    // The stream gives each struct two words, so {6, 0} is the first element and {7, 0} the
    // second.
    EXPECT_EQ(behaviour->m_Spots->Elements()[1].m_X, 7);
}

TEST_F(ScriptFieldArrayTest, AListIsWrittenByItsCountAndKeepsItsItemsWhenTheCountMatches)
{
    auto* behaviour = New<Arrays>();
    // Three items in an item array with room for eight, so that count and capacity differ and a
    // mix-up of the two would show.
    List<int16_t>* list = MakeList<int16_t>({1, 2, 3}, 8);
    // Written directly into the item array, past what the list regards as its content; the value
    // must neither be stored nor be overwritten.
    list->_items->Elements()[5] = 66; // beyond the count
    ravlex::ArrayOf<int16_t>* items = list->_items;
    behaviour->m_Shorts = list;
    // The count is 3, not 8: 4 bytes, three shorts in 6 bytes and 2 bytes of padding, 12 in all.
    EXPECT_EQ(WriteFields(behaviour), ArraysStream({{kShortsField, Bytes({3, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0})}}));

    ReadFields(ArraysStream({{kShortsField, Bytes({3, 0, 0, 0, 7, 0, 8, 0, 9, 0, 0, 0})}}), behaviour);
    EXPECT_EQ(behaviour->m_Shorts, list);
    // The read compares the stored count with the list's count, not with its capacity: 3 equals 3,
    // so the item array stays and the slot at index 5 keeps its 66.
    EXPECT_EQ(list->_items, items);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->get_Item(2), 9);
    EXPECT_EQ(items->Elements()[5], 66);

    // Five elements: a new item array of exactly five, in the same list.
    ReadFields(ArraysStream({{kShortsField, Bytes({5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0, 0})}}), behaviour);
    EXPECT_EQ(behaviour->m_Shorts, list);
    EXPECT_NE(list->_items, items);
    // The old item array had room for eight, yet it is replaced by one of exactly five. The list
    // object stays the same, so other references to the list see the new content, while a saved
    // pointer to its items does not.
    EXPECT_EQ(list->Capacity(), 5);
    EXPECT_EQ(list->Count(), 5);
    EXPECT_EQ(list->get_Item(4), 5);
}

TEST_F(ScriptFieldArrayTest, ElementCountsBeyondTheBytesLeftReadAsEmpty)
{
    struct Case
    {
        int field;
        // The comparison text is the end position the elements would need against the size of the
        // stream. The ints' count ends at byte 32 of 36, and 0x40000000 elements of 4 bytes give
        // 4294967296 + 32 = 4294967328. In 32 bits that sum would wrap to 32 and pass.
        uint32_t count; // stored with only 4 more bytes of the stream after it
        const char* comparison;
        std::function<void(Arrays&)> fill;
        std::function<int32_t(Arrays&)> length;
    };
    const Case cases[] = {
        {kIntsField, 0x40000000u, "4294967328 > 36", [](Arrays& a) { a.m_Ints = MakeArray<int32_t>({1}); },
         [](Arrays& a) { return a.m_Ints->Length(); }},
        // Strings take at least their length, references 8 bytes, elements of a class with values 4.
        {kTextsField, 2, "64 > 60", [](Arrays& a) { a.m_Texts = MakeArray<ravlex::String*>({nullptr}); },
         [](Arrays& a) { return a.m_Texts->Length(); }},
        {kPropsField, 1, "124 > 120", [](Arrays& a) { a.m_Props = MakeArray<Prop*>({nullptr}); },
         [](Arrays& a) { return a.m_Props->Length(); }},
        {kCratesField, 2, "132 > 128", [this](Arrays& a) { a.m_Crates = MakeList<Crate*>({New<Crate>()}); },
         [](Arrays& a) { return a.m_Crates->Count(); }},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.field);
        auto* behaviour = New<Arrays>();
        // The field starts out with one element, so the empty result below must come from the read
        // and not from an untouched field.
        item.fill(*behaviour);
        // A zero count for each field before the tested one, then the count and 4 bytes of filler.
        // For the texts that is 52 + 8 = 60 bytes; two strings of at least 4 bytes after byte 56
        // would reach 64.
        const std::vector<uint8_t> bytes = Join({std::vector<uint8_t>(4 * item.field, 0), Words({item.count, 0x01010101u})});
        LogCapture capture;
        ReadFields(bytes, behaviour);
        ExpectOnlyOutOfBounds(capture, item.comparison);
        // The refused field and every one after it hold empty arrays.
        EXPECT_EQ(item.length(*behaviour), 0);
        // The crates are the last field, so their empty list shows that the read went on to the
        // end after the refusal.
        ASSERT_NE(behaviour->m_Crates, nullptr);
        EXPECT_EQ(behaviour->m_Crates->Count(), 0);
    }
}

TEST_F(ScriptFieldArrayTest, AReferenceElementOfAnotherClassReadsAsNone)
{
    InstanceID otherID = 0;
    // Only the ID is of interest; the object has to exist so that the reference resolves to
    // something of the wrong class.
    ObjectWithID(ravlex::ClassOf<OtherProp>(), &otherID);
    auto* behaviour = New<Arrays>();
    LogCapture capture;
    ReadFields(ArraysStream({{kPropsField, Words({1, static_cast<uint32_t>(otherID), 0})}}), behaviour);
    ASSERT_NE(behaviour->m_Props, nullptr);
    // The slot is kept and merely emptied, so the positions of other elements would not shift.
    ASSERT_EQ(behaviour->m_Props->Length(), 1);
    EXPECT_EQ(behaviour->m_Props->Elements()[0], nullptr);
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_NE(capture.Texts()[0].find("The referenced object of type 'OtherProp' cannot be stored in field 'm_Props' of "
                                      "type 'Prop'; the field is set to null."),
              std::string::npos)
        << capture.Texts()[0];
}

TEST_F(ScriptFieldArrayTest, RemapPassesEveryElementAndStoresOnlyWhenItRewrites)
{
    InstanceID firstID = 0;
    InstanceID secondID = 0;
    auto* first = static_cast<Prop*>(ObjectWithID(ravlex::ClassOf<Prop>(), &firstID));
    auto* second = static_cast<Prop*>(ObjectWithID(ravlex::ClassOf<Prop>(), &secondID));
    auto* behaviour = New<Arrays>();
    // Each container holds one reference and one null, so both kinds of element pass through the
    // remap for an array of references and for a list of nested objects.
    Array<Prop*>* props = MakeArray<Prop*>({first, nullptr});
    behaviour->m_Props = props;
    auto* crate = New<Crate>();
    crate->m_Prop = first;
    behaviour->m_Crates = MakeList<Crate*>({crate, nullptr});

    // Collecting: the IDs in order, 0 for the null elements, the arrays and the null fields left as they were.
    RecordingFunctor collect;
    // With no table and no rewriting, the functor just records what it is shown.
    RemapFields(behaviour, collect, false);
    EXPECT_EQ(collect.seen, (std::vector<std::pair<InstanceID, uint32_t>>{
                                {firstID, kScriptFieldMetaFlags}, {0, kScriptFieldMetaFlags},
                                {firstID, kScriptFieldMetaFlags}, {0, kScriptFieldMetaFlags}}));
    EXPECT_EQ(behaviour->m_Props, props);
    EXPECT_EQ(behaviour->m_Styles, nullptr);
    // A null element of a serializable class gets a new default object all the same.
    ASSERT_NE(behaviour->m_Crates->get_Item(1), nullptr);
    // The last 0 in the recorded list comes from this object's empty reference. Even a pass that
    // only collects can therefore change a list that holds null elements of such a class.
    EXPECT_EQ(behaviour->m_Crates->get_Item(1)->m_Weight, 7);

    // Rewriting: the same arrays with the new objects; null fields get empty arrays.
    RecordingFunctor rewrite;
    // The functor swaps the first ID for the second. The stored reference then has to be the
    // script object of the second ID, not just a changed number.
    rewrite.table = {{firstID, secondID}};
    RemapFields(behaviour, rewrite, true, 0x4000);
    // The extra flags of the call are combined with the usual ones and arrive at the functor with
    // each reference; the ID is the one from before the swap.
    EXPECT_EQ(rewrite.seen.front(), (std::pair<InstanceID, uint32_t>{firstID, kScriptFieldMetaFlags | 0x4000}));
    EXPECT_EQ(behaviour->m_Props, props);
    EXPECT_EQ(props->Elements()[0], second);
    // The crate itself is still the same object, and its member is rewritten inside it, so the
    // pointer taken before the remap shows the change.
    EXPECT_EQ(crate->m_Prop, second);
    // The same field was still null after the collecting pass; storing is what gives it an array,
    // here of length zero.
    ASSERT_NE(behaviour->m_Styles, nullptr);
    EXPECT_EQ(behaviour->m_Styles->Length(), 0);
    // Fields without references are not in the remap list at all.
    EXPECT_EQ(behaviour->m_Ints, nullptr);
}

} // namespace
