// Script field serialization: which fields of a script class are stored and the type tree their commands build.
#include "scripting/ScriptFieldCommands.h"
#include "scripting/ScriptFieldSerialization.h"
#include "scripting/ScriptFieldTypeTree.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "scripting/script/ISerializationCallbackReceiver.h"
#include "scripting/script/MathValueTypes.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/ScriptAttributes.h"

#include "core/FormatString.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/List.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "serialize/TypeTreeBuilder.h"

#include <string>
#include <thread>
#include <vector>

namespace scriptfield_test {

// Mood sits on a 32-bit integer and is written as a plain int node; the enum's own name does not
// reach the tree.
enum class Mood : int32_t { Calm, Angry };
// A one-byte enum becomes a UInt8 node with an align after it, like the byte fields in Kinds.
enum class Tiny : uint8_t { Small, Smaller };
// A 16-bit enum is refused. The m_Wide field of this type logs an error each time a command list
// is built and gets no node.
enum class Wide : int16_t { Narrow };

// An engine object class of the game's own, referenced by fields.
struct Texture2D : TavixEngine::Object {};

// A value struct that is stored inline. Its node size is the sum of its fields: 4 for the int plus
// 4 for the float gives 8.
struct Inner {
    int32_t m_Count = 0;
    float m_Scale = 0;
};

// Nests one struct in another, so the tree gets a second level: 4 for m_Before plus 8 for Inner
// gives 12. The offset tests also use it to step from struct to struct.
struct Outer {
    float m_Before = 0;
    Inner m_Inner;
};

// A serializable class that is not an engine object. A field of this type is therefore written
// inline, member by member, and not as a reference. Its node is 16 bytes: 4 for m_Value and 12 for
// m_Where, with nothing for m_Next.
struct Payload : ravlex::Object {
    int32_t m_Value = 0;
    TavixEngine::Vector3 m_Where;
    Payload* m_Next = nullptr; // its own type, and no engine object: skipped
};

// Not marked serializable: a field of it gets no command.
struct Loose : ravlex::Object {
    int32_t m_Value = 0;
};

// Every value kind one field can hold, in the order the tree lists them.
struct Kinds : TavixEngine::MonoBehaviour {
    // A bool is written as UInt8 with flags 0x900, where the other number fields here show 0x800.
    bool m_Flag = false;
    int8_t m_Signed = 0;
    uint8_t m_Byte = 0;
    int32_t m_Int = 0;
    float m_Float = 0;
    double m_Double = 0;
    ravlex::String* m_Text = nullptr;
    TavixEngine::Vector3 m_Vector3;
    TavixEngine::Vector2 m_Vector2;
    TavixEngine::Vector4 m_Vector4;
    TavixEngine::Rect m_Rect;
    TavixEngine::Quaternion m_Rotation;
    TavixEngine::Matrix4x4 m_Matrix;
    TavixEngine::Bounds m_Bounds;
    TavixEngine::Color m_Color;
    TavixEngine::Color32 m_Color32;
    TavixEngine::LayerMask m_Mask;
    Mood m_Mood = Mood::Calm;
    Tiny m_Tiny = Tiny::Small;
    // Texture2D derives from the engine's Object, so the field is written as an 8-byte PPtr node
    // of two ints: file ID and path ID.
    Texture2D* m_Icon = nullptr;
    // The field has the type of its own class, which is no cycle here, because an engine object is
    // written as a reference and its fields are not walked.
    Kinds* m_Partner = nullptr;
    // Unlike the two pointers above, this one expands into the fields of Payload, because Payload
    // is marked serializable and is no engine object.
    Payload* m_Payload = nullptr;
    Outer m_Outer;
};

// Fields that are never stored, and the private ones that are.
struct Selection : TavixEngine::MonoBehaviour {
    int32_t m_Public = 0;
    int32_t m_Private = 0;
    int32_t m_Marked = 0;
    int32_t m_NotSerialized = 0;
    int32_t m_ReadOnly = 0;
    uint16_t m_Char = 0;
    int16_t m_Short = 0;
    uint16_t m_UShort = 0;
    uint32_t m_UInt = 0;
    int64_t m_Long = 0;
    uint64_t m_ULong = 0;
    ravlex::ArrayOf<int16_t>* m_Shorts = nullptr;
    // Registered under the name "m_Dotted.Value". The dot in that name is what excludes it; the
    // C++ type alone would be stored.
    int32_t m_Dotted = 0;
    // Kept, while Payload::m_Next is dropped, although both point to their own class. The
    // difference is that Selection is an engine object.
    Selection* m_Self = nullptr;
    Payload* m_Own = nullptr;
    ravlex::DelegateOf<void()>* m_OnHit = nullptr;
    ravlex::Object* m_Anything = nullptr;
    // Has the same shape as m_Own, a pointer to a class with an int field, but Loose lacks the
    // serializable flag, so no command is made for it.
    Loose* m_Loose = nullptr;
    Wide m_Wide = Wide::Narrow;
    static int32_t s_Count;
};
int32_t Selection::s_Count = 0;

// Its one field is private and has no marker of its own. It is stored because of the attribute
// registered on the class.
struct Hidden : TavixEngine::MonoBehaviour {
    int32_t m_Secret = 0;
};

// Base and Derived check that inherited fields are stored as well, and that those of the parent
// come first.
struct Base : TavixEngine::MonoBehaviour {
    int32_t m_BaseValue = 0;
};
struct Derived : Base {
    int32_t m_DerivedValue = 0;
};

// A composition cycle through class-typed fields.
struct LinkB;
// LinkA and LinkB contain each other, so walking their fields would not end by itself. The walk
// from Chain stops at eight class levels.
struct LinkA : ravlex::Object {
    LinkB* m_Next = nullptr;
};
struct LinkB : ravlex::Object {
    LinkA* m_Next = nullptr;
    // This struct follows the class-typed field. It shows that reaching the depth limit drops
    // m_Next and still goes on to the fields after it.
    Inner m_Inner;
};
struct Chain : TavixEngine::MonoBehaviour {
    LinkA* m_Head = nullptr;
};

// Counts its own callbacks, so a test can tell which pass ran which one. The two counters are
// registered as private, which keeps them out of the stream: otherwise reading back would
// overwrite the very counts being checked.
struct Listening : TavixEngine::MonoBehaviour, TavixEngine::ISerializationCallbackReceiver {
    int32_t m_Value = 0;
    int32_t m_Before = 0;
    int32_t m_After = 0;
    void OnBeforeSerialize() override { ++m_Before; }
    void OnAfterDeserialize() override { ++m_After; }
};

// Serves the field access tests, with one field for each way to hold data: an inline struct, a
// class pointer, an array and a list. It has no engine parent, since those tests work on a plain
// object and a field handle.
struct Holder : ravlex::Object {
    Outer m_Outer;
    Payload* m_Payload = nullptr;
    ravlex::ArrayOf<int32_t>* m_Numbers = nullptr;
    ravlex::List<int32_t>* m_Scores = nullptr;
};

} // namespace scriptfield_test

// The declarations stand ahead of the definitions because the definitions take in one another's
// types, LinkA and LinkB even in both directions.
RAVLEX_DECLARE_CLASS(scriptfield_test::Mood)
RAVLEX_DECLARE_CLASS(scriptfield_test::Tiny)
RAVLEX_DECLARE_CLASS(scriptfield_test::Wide)
RAVLEX_DECLARE_CLASS(scriptfield_test::Texture2D)
RAVLEX_DECLARE_CLASS(scriptfield_test::Inner)
RAVLEX_DECLARE_CLASS(scriptfield_test::Outer)
RAVLEX_DECLARE_CLASS(scriptfield_test::Payload)
RAVLEX_DECLARE_CLASS(scriptfield_test::Loose)
RAVLEX_DECLARE_CLASS(scriptfield_test::Kinds)
RAVLEX_DECLARE_CLASS(scriptfield_test::Selection)
RAVLEX_DECLARE_CLASS(scriptfield_test::Hidden)
RAVLEX_DECLARE_CLASS(scriptfield_test::Base)
RAVLEX_DECLARE_CLASS(scriptfield_test::Derived)
RAVLEX_DECLARE_CLASS(scriptfield_test::LinkA)
RAVLEX_DECLARE_CLASS(scriptfield_test::LinkB)
RAVLEX_DECLARE_CLASS(scriptfield_test::Chain)
RAVLEX_DECLARE_CLASS(scriptfield_test::Listening)
RAVLEX_DECLARE_CLASS(scriptfield_test::Holder)

namespace {
constexpr const char* kGameAssembly = "Assembly-CSharp.dll";
// Given to Inner, Outer, Payload, LinkA and LinkB. Loose and Holder do without it.
constexpr uint32_t kSerializableClass = ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable;
// The C++ members are public in their structs, so a field counts as private to the serializer
// through this registered attribute and not through C++ access.
constexpr uint16_t kPrivate = ravlex::FieldAttributes::Private;
} // namespace

using namespace scriptfield_test;

// The names given here as strings are the ones the script side sees. They turn up in the type tree
// and in log messages, so changing one changes the expected texts below.
RAVLEX_DEFINE_CLASS(Mood, kGameAssembly, "", "Mood")
{
    b.Value("Calm", Mood::Calm);
    b.Value("Angry", Mood::Angry);
}
RAVLEX_DEFINE_CLASS(Tiny, kGameAssembly, "", "Tiny")
{
    b.Value("Small", Tiny::Small);
}
RAVLEX_DEFINE_CLASS(Wide, kGameAssembly, "", "Wide")
{
    b.Value("Narrow", Wide::Narrow);
}
// Registered in the namespace Game on purpose: the expected reference type is PPtr<$Texture2D>,
// which shows that the namespace is left out.
RAVLEX_DEFINE_CLASS(Texture2D, kGameAssembly, "Game", "Texture2D")
{
    // This parent makes the class an engine object. Without it, fields of this type would no
    // longer qualify as references.
    b.Parent<TavixEngine::Object>();
}
RAVLEX_DEFINE_CLASS(Inner, kGameAssembly, "", "Inner")
{
    b.Flags(kSerializableClass);
    b.Field("m_Count", &Inner::m_Count);
    b.Field("m_Scale", &Inner::m_Scale);
}
RAVLEX_DEFINE_CLASS(Outer, kGameAssembly, "", "Outer")
{
    b.Flags(kSerializableClass);
    b.Field("m_Before", &Outer::m_Before);
    b.Field("m_Inner", &Outer::m_Inner);
}
RAVLEX_DEFINE_CLASS(Payload, kGameAssembly, "", "Payload")
{
    b.Flags(kSerializableClass);
    b.Field("m_Value", &Payload::m_Value);
    b.Field("m_Where", &Payload::m_Where);
    // The field is registered although it is not stored, so its absence from the tree comes from
    // the selection rule and not from a missing registration.
    b.Field("m_Next", &Payload::m_Next);
}
// No flags are set here, and the tests depend on that: adding kSerializableClass would make
// m_Loose appear among the fields of Selection.
RAVLEX_DEFINE_CLASS(Loose, kGameAssembly, "", "Loose")
{
    b.Field("m_Value", &Loose::m_Value);
}
// The tree lists fields in registration order, so this sequence must match the expected lines in
// EveryValueKindBuildsItsTypeTreeNode. A new field needs its lines inserted at the same place
// there.
RAVLEX_DEFINE_CLASS(Kinds, kGameAssembly, "", "Kinds")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Flag", &Kinds::m_Flag);
    b.Field("m_Signed", &Kinds::m_Signed);
    b.Field("m_Byte", &Kinds::m_Byte);
    b.Field("m_Int", &Kinds::m_Int);
    b.Field("m_Float", &Kinds::m_Float);
    b.Field("m_Double", &Kinds::m_Double);
    b.Field("m_Text", &Kinds::m_Text);
    b.Field("m_Vector3", &Kinds::m_Vector3);
    b.Field("m_Vector2", &Kinds::m_Vector2);
    b.Field("m_Vector4", &Kinds::m_Vector4);
    b.Field("m_Rect", &Kinds::m_Rect);
    b.Field("m_Rotation", &Kinds::m_Rotation);
    b.Field("m_Matrix", &Kinds::m_Matrix);
    b.Field("m_Bounds", &Kinds::m_Bounds);
    b.Field("m_Color", &Kinds::m_Color);
    b.Field("m_Color32", &Kinds::m_Color32);
    b.Field("m_Mask", &Kinds::m_Mask);
    b.Field("m_Mood", &Kinds::m_Mood);
    b.Field("m_Tiny", &Kinds::m_Tiny);
    b.Field("m_Icon", &Kinds::m_Icon);
    b.Field("m_Partner", &Kinds::m_Partner);
    b.Field("m_Payload", &Kinds::m_Payload);
    b.Field("m_Outer", &Kinds::m_Outer);
}
// Each entry tries one selection rule. Four of them survive: m_Public, m_Marked, m_Self and m_Own.
RAVLEX_DEFINE_CLASS(Selection, kGameAssembly, "Game", "Selection")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Public", &Selection::m_Public);
    // Paired with m_Marked on the next line: both are private ints, and the SerializeField
    // attribute alone decides that the second one is stored.
    b.Field("m_Private", &Selection::m_Private, kPrivate);
    b.Field("m_Marked", &Selection::m_Marked, kPrivate).Attribute<TavixEngine::SerializeField>();
    b.Field("m_NotSerialized", &Selection::m_NotSerialized,
            ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    b.Field("m_ReadOnly", &Selection::m_ReadOnly, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::InitOnly);
    b.StaticField("s_Count", &Selection::s_Count);
    // A constant has no storage in the object, so there is no C++ member behind it. Like the
    // static above, it must not show up in the tree.
    b.Literal("kLimit", int32_t(4));
    b.Field("m_Char", &Selection::m_Char);
    b.Field("m_Short", &Selection::m_Short);
    b.Field("m_UShort", &Selection::m_UShort);
    b.Field("m_UInt", &Selection::m_UInt);
    b.Field("m_Long", &Selection::m_Long);
    b.Field("m_ULong", &Selection::m_ULong);
    b.Field("m_Shorts", &Selection::m_Shorts);
    b.Field("m_Dotted.Value", &Selection::m_Dotted);
    b.Field("m_Self", &Selection::m_Self);
    b.Field("m_Own", &Selection::m_Own);
    b.Field("m_OnHit", &Selection::m_OnHit);
    b.Field("m_Anything", &Selection::m_Anything);
    b.Field("m_Loose", &Selection::m_Loose);
    b.Field("m_Wide", &Selection::m_Wide);
}
RAVLEX_DEFINE_CLASS(Hidden, kGameAssembly, "", "Hidden")
{
    // The class attribute replaces a marker on each field: m_Secret is private and unmarked, yet
    // it is stored.
    b.Parent<TavixEngine::MonoBehaviour>().ClassAttribute<TavixEngine::SerializePrivateVariables>();
    b.Field("m_Secret", &Hidden::m_Secret, kPrivate);
}
RAVLEX_DEFINE_CLASS(Base, kGameAssembly, "", "Base")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_BaseValue", &Base::m_BaseValue);
}
RAVLEX_DEFINE_CLASS(Derived, kGameAssembly, "", "Derived")
{
    // Names its script parent and registers its own field alone. m_BaseValue is found by way of
    // the parent class, so repeating it here is not needed.
    b.Parent<Base>();
    b.Field("m_DerivedValue", &Derived::m_DerivedValue);
}
RAVLEX_DEFINE_CLASS(LinkA, kGameAssembly, "", "LinkA")
{
    b.Flags(kSerializableClass);
    b.Field("m_Next", &LinkA::m_Next);
}
// The namespace matters to the depth test: the limit is reported at 'Game::LinkB', so that
// message, unlike a PPtr type name, does carry the namespace.
RAVLEX_DEFINE_CLASS(LinkB, kGameAssembly, "Game", "LinkB")
{
    b.Flags(kSerializableClass);
    b.Field("m_Next", &LinkB::m_Next);
    b.Field("m_Inner", &LinkB::m_Inner);
}
RAVLEX_DEFINE_CLASS(Chain, kGameAssembly, "", "Chain")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Head", &Chain::m_Head);
}
RAVLEX_DEFINE_CLASS(Listening, kGameAssembly, "", "Listening")
{
    // The interface entry and the two virtual methods below belong together: the callback commands
    // carry a method named OnBeforeSerialize or OnAfterDeserialize whose declaring class is
    // Listening.
    b.Parent<TavixEngine::MonoBehaviour>().Interface<TavixEngine::ISerializationCallbackReceiver>();
    b.Field("m_Value", &Listening::m_Value);
    b.Field("m_Before", &Listening::m_Before, kPrivate);
    b.Field("m_After", &Listening::m_After, kPrivate);
    b.VirtualMethod("OnBeforeSerialize", &Listening::OnBeforeSerialize);
    b.VirtualMethod("OnAfterDeserialize", &Listening::OnAfterDeserialize);
}
RAVLEX_DEFINE_CLASS(Holder, kGameAssembly, "", "Holder")
{
    b.Field("m_Outer", &Holder::m_Outer);
    b.Field("m_Payload", &Holder::m_Payload);
    b.Field("m_Numbers", &Holder::m_Numbers);
    b.Field("m_Scores", &Holder::m_Scores);
}

namespace {

// One line per node: depth, name, type, byte size, meta flags, version and whether the stream aligns after it.
void ScriptTreeLines(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // The width argument of %*s indents by two spaces per level, so depth 3 starts after six
    // spaces. The align-after flag is taken out of the hexadecimal value and shown as a word
    // instead. The flag telling that some child aligns is dropped altogether, so a parent's line
    // does not change when a child gains an align.
    out.push_back(FormatString("%*s%s %s %d 0x%x v%d%s", depth * 2, "", node.m_Name.c_str(), node.m_Type.c_str(),
                               node.m_ByteSize, node.m_MetaFlag & ~uint32_t(kMetaAlignAfter | kMetaAnyChildAlignsAfter),
                               node.m_Version, (node.m_MetaFlag & kMetaAlignAfter) != 0 ? " align" : ""));
    // A parent is written before its children, and siblings keep their order. Tests that index
    // into the lines rely on this.
    for (const TypeTree& child : node.m_Children)
        ScriptTreeLines(child, depth + 1, out);
}

// Gives the tests a running script runtime and command caches. The fixture owns each cache slot it
// hands out, so a test may keep pointers to a cache and its lists until it ends but must not free
// them.
class ScriptFieldSerializationTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since LoadMonoManager builds on what it sets up.
        ScriptManagerTest::SetUp();
        LoadMonoManager();
    }

    void TearDown() override
    {
        // Caches go before the base fixture is torn down, since their commands refer to script
        // classes, fields and methods. Releasing the slot frees the cache it points to; the slot
        // itself was allocated with new and is deleted separately.
        for (SerializationCommandCacheSlot* slot : slots)
        {
            ReleaseSerializationCommandCache(*slot);
            delete slot;
        }
        ScriptManagerTest::TearDown();
    }

    SerializationCommandCacheSlot* NewCacheSlot()
    {
        // The slot starts out empty. The first request for a command list builds the cache and
        // publishes it in the slot. Slots are allocated one by one, so their addresses stay valid
        // when the vector grows.
        slots.push_back(new SerializationCommandCacheSlot(nullptr));
        return slots.back();
    }

    // The script fields' nodes under a "Base" root, built through a fresh cache.
    static std::vector<std::string> FieldTree(ScriptingClassPtr klass, ScriptingObjectPtr instance,
                                              SerializationCommandCacheSlot* cache)
    {
        TypeTree root;
        TypeTreeBuilder builder(root, 0, nullptr, 0);
        // The first node opened fills root itself, so the script fields become the children of
        // root.
        builder.OpenNode("Base", "MonoBehaviour", nullptr, 0);
        ScriptFieldsSerializeTypeTree(builder, instance, klass, cache);
        builder.CloseNode();
        std::vector<std::string> lines;
        // Starting at the children leaves the "Base" node out and puts the script fields at depth
        // 0, without indentation.
        for (const TypeTree& child : root.m_Children)
            ScriptTreeLines(child, 0, lines);
        return lines;
    }

    std::vector<std::string> FieldTree(ScriptingClassPtr klass)
    {
        // A fresh slot means that the commands are built again on each call, and messages from
        // that build are logged again. Tests that count messages rely on this; pass a slot to the
        // other overload to reuse a built cache.
        return FieldTree(klass, ScriptingObjectNew(klass), NewCacheSlot());
    }

    // The names of the fields the type tree lists, top level only.
    std::vector<std::string> FieldNames(ScriptingClassPtr klass)
    {
        std::vector<std::string> names;
        // Nested nodes are indented, so a line that does not start with a space is a field of the
        // class itself. The name ends at the first space: "m_Public int 4 0x800 v1" gives
        // "m_Public".
        for (const std::string& line : FieldTree(klass))
            if (line[0] != ' ')
                names.push_back(line.substr(0, line.find(' ')));
        return names;
    }

    // Owned pointers, freed in TearDown.
    std::vector<SerializationCommandCacheSlot*> slots;
};

TEST_F(ScriptFieldSerializationTest, EveryValueKindBuildsItsTypeTreeNode)
{
    // Sizes add up from the leaves: the matrix is 16 floats of 4 bytes, 64 in all, and the bounds
    // are two vectors of 12, so 24. A string has no fixed size and shows -1. Values narrower than
    // four bytes are followed by an align; for the string the align stands on its Array node,
    // after the characters.
    const std::vector<std::string> expected = {
        "m_Flag UInt8 1 0x900 v1 align",
        "m_Signed SInt8 1 0x800 v1 align",
        "m_Byte UInt8 1 0x800 v1 align",
        "m_Int int 4 0x800 v1",
        "m_Float float 4 0x800 v1",
        "m_Double double 8 0x800 v1",
        "m_Text string -1 0x800 v1",
        "  Array Array -1 0x801 v1 align",
        "    size int 4 0x801 v1",
        "    data char 1 0x801 v1",
        "m_Vector3 Vector3f 12 0x200800 v1",
        "  x float 4 0x200800 v1",
        "  y float 4 0x200800 v1",
        "  z float 4 0x200800 v1",
        "m_Vector2 Vector2f 8 0x200800 v1",
        "  x float 4 0x200800 v1",
        "  y float 4 0x200800 v1",
        "m_Vector4 Vector4f 16 0x200800 v1",
        "  x float 4 0x200800 v1",
        "  y float 4 0x200800 v1",
        "  z float 4 0x200800 v1",
        "  w float 4 0x200800 v1",
        "m_Rect Rectf 16 0x800 v2",
        "  x float 4 0x800 v1",
        "  y float 4 0x800 v1",
        "  width float 4 0x800 v1",
        "  height float 4 0x800 v1",
        "m_Rotation Quaternionf 16 0x200800 v1",
        "  x float 4 0x200800 v1",
        "  y float 4 0x200800 v1",
        "  z float 4 0x200800 v1",
        "  w float 4 0x200800 v1",
        "m_Matrix Matrix4x4f 64 0x800 v1",
        "  e00 float 4 0x800 v1",
        "  e01 float 4 0x800 v1",
        "  e02 float 4 0x800 v1",
        "  e03 float 4 0x800 v1",
        "  e10 float 4 0x800 v1",
        "  e11 float 4 0x800 v1",
        "  e12 float 4 0x800 v1",
        "  e13 float 4 0x800 v1",
        "  e20 float 4 0x800 v1",
        "  e21 float 4 0x800 v1",
        "  e22 float 4 0x800 v1",
        "  e23 float 4 0x800 v1",
        "  e30 float 4 0x800 v1",
        "  e31 float 4 0x800 v1",
        "  e32 float 4 0x800 v1",
        "  e33 float 4 0x800 v1",
        "m_Bounds AABB 24 0x800 v1",
        "  m_Center Vector3f 12 0x200800 v1",
        "    x float 4 0x200800 v1",
        "    y float 4 0x200800 v1",
        "    z float 4 0x200800 v1",
        "  m_Extent Vector3f 12 0x200800 v1",
        "    x float 4 0x200800 v1",
        "    y float 4 0x200800 v1",
        "    z float 4 0x200800 v1",
        "m_Color ColorRGBA 16 0x200800 v1",
        "  r float 4 0x200801 v1",
        "  g float 4 0x200801 v1",
        "  b float 4 0x200801 v1",
        "  a float 4 0x200801 v1",
        "m_Color32 ColorRGBA 4 0x800 v2",
        "  rgba unsigned int 4 0x801 v1",
        "m_Mask BitField 4 0x800 v2",
        "  m_Bits unsigned int 4 0x400801 v1",
        "m_Mood int 4 0x800 v1",
        "m_Tiny UInt8 1 0x800 v1 align",
        "m_Icon PPtr<$Texture2D> 8 0x800 v1",
        "  m_FileID int 4 0x801 v1",
        "  m_PathID int 4 0x801 v1",
        "m_Partner PPtr<$Kinds> 8 0x800 v1",
        "  m_FileID int 4 0x801 v1",
        "  m_PathID int 4 0x801 v1",
        "m_Payload Payload 16 0x800 v1",
        "  m_Value int 4 0x800 v1",
        "  m_Where Vector3f 12 0x200800 v1",
        "    x float 4 0x200800 v1",
        "    y float 4 0x200800 v1",
        "    z float 4 0x200800 v1",
        "m_Outer Outer 12 0x800 v1",
        "  m_Before float 4 0x800 v1",
        "  m_Inner Inner 8 0x800 v1",
        "    m_Count int 4 0x800 v1",
        "    m_Scale float 4 0x800 v1",
    };
    const std::vector<std::string> lines = FieldTree(ravlex::ClassOf<Kinds>());
    // Stops the test on a wrong count, which keeps lines[i] within range in the loop below.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

TEST_F(ScriptFieldSerializationTest, OnlyPublicMarkedAndSerializableFieldsAreStored)
{
    // Building the commands of Selection logs the m_Wide error, so the capture is set up before
    // the first tree is built.
    LogCapture capture;
    // Private, not serialized, read-only, static, constant, 16/64-bit and unsigned 32-bit numbers and their
    // arrays, dotted names, delegates: all skipped. A field of its own class is kept here because the class is an
    // engine object (a reference). System.Object and an unmarked class pass the selection but get no command.
    EXPECT_EQ(FieldNames(ravlex::ClassOf<Selection>()),
              (std::vector<std::string>{"m_Public", "m_Marked", "m_Self", "m_Own"}));
    EXPECT_EQ(FieldNames(ravlex::ClassOf<Hidden>()), std::vector<std::string>{"m_Secret"});
    // The parent's field comes first, though Derived is the class asked for.
    EXPECT_EQ(FieldNames(ravlex::ClassOf<Derived>()), (std::vector<std::string>{"m_BaseValue", "m_DerivedValue"}));
}

TEST_F(ScriptFieldSerializationTest, AnEnumOverAnotherTypeIsSkippedWithItsErrorOncePerPass)
{
    LogCapture capture;
    // One call is enough for several passes: a fresh cache builds its four lists together,
    // whichever one is asked for.
    FieldTree(ravlex::ClassOf<Selection>());
    const std::vector<std::string> texts = capture.Texts();
    // One message for each of the four lists. A field refused in this way is reported again by
    // each pass, unlike the depth limit, which is reported once.
    ASSERT_EQ(texts.size(), 4u);
    // Entries made while the runtime is attached carry the script stack after the message.
    for (const std::string& text : texts)
    {
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test, and the script stack that follows may vary. The message names the type beneath the
        // enum, System.Int16, and not Wide.
        EXPECT_EQ(text.rfind("Unsupported enum type 'System.Int16' used for field 'm_Wide' in class 'Selection'\n", 0),
                  0u)
            << text;
        EXPECT_NE(text.find("(Filename:  Line: 190)"), std::string::npos) << text;
    }
}

TEST_F(ScriptFieldSerializationTest, TheDepthLimitIsReportedOncePerClassAndKeepsTheOtherFields)
{
    LogCapture capture;
    const std::vector<std::string> lines = FieldTree(ravlex::ClassOf<Chain>());
    const std::vector<std::string> texts = capture.Texts();
    // Four lists are built here too, but the limit is reported a single time for them.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Serialization depth limit exceeded at 'Game::LinkB'. There may be an object composition "
                             "cycle in one or more of your serialized classes.\n",
                             0),
              0u)
        << texts[0];
    EXPECT_NE(texts[0].find("(Filename:  Line: 67)"), std::string::npos) << texts[0];
    // Eight class levels, the last without its class-typed field; structs at depth 8 still count.
    int classLevels = 0;
    // The spaces around the names tie the match to the type column. Levels alternate from m_Head:
    // LinkA is at 1, 3, 5 and 7, LinkB at 2, 4, 6 and 8, which is why the report names LinkB.
    for (const std::string& line : lines)
        if (line.find(" LinkA ") != std::string::npos || line.find(" LinkB ") != std::string::npos)
            ++classLevels;
    EXPECT_EQ(classLevels, 8);
    // The deepest walk (depth 8) loses its class-typed field and keeps its struct.
    ASSERT_GE(lines.size(), 11u);
    // Each level adds one line on the way down, so index 7 is the eighth level, indented by 7
    // times 2 spaces. Its size is 8 because Inner is all that is left in it.
    EXPECT_EQ(lines[7], "              m_Next LinkB 8 0x800 v1");
    // The struct of the deepest level follows its parent directly. The structs of the outer LinkB
    // levels come later, as the walk returns from the inner ones.
    EXPECT_EQ(lines[8], "                m_Inner Inner 8 0x800 v1");
    EXPECT_EQ(lines[10], "                  m_Scale float 4 0x800 v1");

    // The next build of another cache reports again; a built cache does not.
    capture.Clear();
    // Both calls below share this slot. The first builds the cache and reports, the second finds
    // it built and stays silent, hence one message. Each passes a new instance, so the cached
    // commands are not tied to one object.
    SerializationCommandCacheSlot* slot = NewCacheSlot();
    FieldTree(ravlex::ClassOf<Chain>(), ScriptingObjectNew(ravlex::ClassOf<Chain>()), slot);
    FieldTree(ravlex::ClassOf<Chain>(), ScriptingObjectNew(ravlex::ClassOf<Chain>()), slot);
    EXPECT_EQ(capture.Texts().size(), 1u);
}

// Asking for one list builds the whole cache. Code that looks lists up depends on the layout
// checked here: four slots with fixed keys.
TEST_F(ScriptFieldSerializationTest, TheCacheHoldsFourListsUnderTheirKeys)
{
    SerializationCommandCacheSlot* slot = NewCacheSlot();
    ScriptingClassPtr klass = ravlex::ClassOf<Listening>();
    const SerializationCommandList* typeTree = GetSerializationCommandList(slot, klass, kScriptFieldPassTypeTree);
    SerializationCommandCache* cache = slot->load();
    ASSERT_NE(cache, nullptr);
    // The cache block must start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cache) % 16, 0u);
    ASSERT_EQ(cache->count, 4);
    EXPECT_EQ(cache->slots[0].key, 1);
    EXPECT_EQ(cache->slots[1].key, 3);
    EXPECT_EQ(cache->slots[2].key, 6);
    EXPECT_EQ(cache->slots[3].key, 0x0107);
    // The returned list is the one inside the cache, not a copy, so it lives as long as the cache
    // does.
    EXPECT_EQ(typeTree, &cache->slots[2].list);
    // A key must match as a whole. 6 and 0x0107 both exist, but 0x0106 matches neither and yields
    // null instead of a near fit.
    EXPECT_EQ(GetSerializationCommandList(slot, klass, 0x0106), nullptr);
    // Without a slot there is nowhere to keep a cache, and the call answers null.
    EXPECT_EQ(GetSerializationCommandList(nullptr, klass, kScriptFieldPassRead), nullptr);

    // Before-callback, the public field (the private ones are not stored), after-callback.
    ASSERT_EQ(typeTree->Count(), 3);
    // The callbacks are commands of their own, placed around the field commands, so running the
    // list from front to back gives the right order. Each one sets just one of the two flags.
    const SerializationCommandParameters& before = typeTree->commands[0].parameters;
    const SerializationCommandParameters& after = typeTree->commands[2].parameters;
    EXPECT_EQ(before.callBeforeSerialize, 1);
    EXPECT_EQ(before.callAfterDeserialize, 0);
    EXPECT_EQ(after.callBeforeSerialize, 0);
    EXPECT_EQ(after.callAfterDeserialize, 1);
    // A callback command stands for no field, so code that walks the commands must expect a null
    // field here.
    EXPECT_EQ(before.description.field, nullptr);
    EXPECT_STREQ(ScriptingMethodGetName(before.callbackMethod), "OnBeforeSerialize");
    // The method is the implementation in Listening, not the declaration in the interface.
    EXPECT_EQ(ScriptingMethodGetDeclaringClass(after.callbackMethod), klass);
    const ScriptFieldDescription& value = typeTree->commands[1].parameters.description;
    EXPECT_STREQ(value.name, "m_Value");
    // This is the script type's name. The node in the tree is called "int" instead.
    EXPECT_STREQ(value.typeName, "Int32");
    auto* probe = static_cast<Listening*>(ScriptingObjectNew(klass));
    // The offset counts from the start of the object, so what precedes the fields is included. It
    // is measured on a real object instead of being written as a number, so the check follows the
    // layout of the platform.
    EXPECT_EQ(value.offset, reinterpret_cast<uint8_t*>(&probe->m_Value) - reinterpret_cast<uint8_t*>(probe));
    EXPECT_EQ(value.metaFlags, 0x800u);
    EXPECT_EQ(value.typeCode, 0x08);
}

// The counters are compared after each pass: a tree runs neither callback, writing runs the
// before-callback, reading the after-callback, a collecting remap the before-callback and a
// rewriting remap both. The before count thus goes 0, 1, 1, 2, 3 and the after count 0, 0, 1, 1,
// 2.
TEST_F(ScriptFieldSerializationTest, CallbacksRunByPass)
{
    ScriptingClassPtr klass = ravlex::ClassOf<Listening>();
    auto* instance = static_cast<Listening*>(ScriptingObjectNew(klass));
    SerializationCommandCacheSlot* slot = NewCacheSlot();
    // The type tree list does contain both callback commands, as the previous test shows, but
    // describing the fields must not call into the script.
    FieldTree(klass, instance, slot);
    EXPECT_EQ(instance->m_Before, 0);
    EXPECT_EQ(instance->m_After, 0);

    const ScriptInstanceRef reference{true, instance, klass};
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&cacher);
    RunSerializationCommands(*GetSerializationCommandList(slot, klass, kScriptFieldPassWrite), &writer, reference);
    // Completing the stream comes before the length and the blocks are used below.
    writer.GetStream().Complete();
    EXPECT_EQ(instance->m_Before, 1);
    EXPECT_EQ(instance->m_After, 0);
    // Four bytes are the single int m_Value. The callbacks write nothing and the private counters
    // are not stored.
    ASSERT_EQ(cacher.GetFileLength(), 4u);
    // Reads straight from the writer's blocks, so cacher has to stay alive while this reader is in
    // use.
    MemoryCacherReadBlocks written(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&written, 0, 4);
    RunSerializationCommands(*GetSerializationCommandList(slot, klass, kScriptFieldPassRead), &reader, reference);
    EXPECT_EQ(instance->m_Before, 1);
    EXPECT_EQ(instance->m_After, 1);

    // The second argument selects the mode: false gathers references and true writes changed ones
    // back. Just the second mode alters the object, so it alone is followed by the after-callback.
    ReferenceRemapVisitor collecting(0, false);
    RunSerializationCommands(*GetSerializationCommandList(slot, klass, kScriptFieldPassRemap), &collecting, reference);
    EXPECT_EQ(instance->m_Before, 2);
    EXPECT_EQ(instance->m_After, 1);
    ReferenceRemapVisitor rewriting(0, true);
    RunSerializationCommands(*GetSerializationCommandList(slot, klass, kScriptFieldPassRemap), &rewriting, reference);
    EXPECT_EQ(instance->m_Before, 3);
    EXPECT_EQ(instance->m_After, 2);
}

// Derived holds two ints and no callbacks. The type tree list has a command for each int, while
// the remap list from the same cache is empty: an empty list, not a null one.
TEST_F(ScriptFieldSerializationTest, TheRemapListKeepsOnlyFieldsThatHoldReferences)
{
    SerializationCommandCacheSlot* slot = NewCacheSlot();
    ScriptingClassPtr klass = ravlex::ClassOf<Derived>();
    EXPECT_EQ(GetSerializationCommandList(slot, klass, kScriptFieldPassRemap)->Count(), 0);
    EXPECT_EQ(GetSerializationCommandList(slot, klass, kScriptFieldPassTypeTree)->Count(), 2);
}

TEST_F(ScriptFieldSerializationTest, ManagedReferenceTypeNamesUseTheClassNameWithoutNamespace)
{
    EXPECT_EQ(ComposeManagedReferenceTypeName(ravlex::ClassOf<Texture2D>()), "PPtr<$Texture2D>");
    const std::string longName(150, 'L');
    // A bare class with nothing but a name is enough, so composing the name needs no registered
    // class. The 150 characters make a result of 157, which must not be cut short.
    ravlex::Class named;
    named.name = longName;
    EXPECT_EQ(ComposeManagedReferenceTypeName(&named), "PPtr<$" + longName + ">");
}

TEST_F(ScriptFieldSerializationTest, AppendingGrowsTheListByDoubling)
{
    SerializationCommandList list;
    std::vector<uint64_t> capacities;
    // Room grows when the list is full: the third append finds 2 places taken and goes to 4, the
    // fourth fits, the fifth goes to 8. Growth can move the commands, so do not hold on to a
    // returned pointer across another append.
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(AppendSerializationCommand(list), nullptr);
        capacities.push_back(list.commands.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint64_t>{1, 2, 4, 4, 8}));
    // Read after the list has grown several times, so the memory label has to survive the growth.
    EXPECT_EQ(list.commands.GetLabel(), 58);
}

// Field access helpers.

TEST_F(ScriptFieldSerializationTest, NestedStructsAreReachedInPlaceWithTheUnboxedOffsetRule)
{
    ScriptingClassPtr holderClass = ravlex::ClassOf<Holder>();
    auto* holder = static_cast<Holder*>(ScriptingObjectNew(holderClass));
    holder->m_Outer.m_Inner.m_Count = 7;
    const ScriptInstanceRef top{true, holder, holderClass};
    // A struct field lies within its holder. The result is therefore an unboxed reference that
    // points at the struct's bytes in the holder, and writes through it change the holder itself.
    const ScriptInstanceRef outer =
        GetNestedScriptInstance(ScriptingClassGetFieldByName(holderClass, "m_Outer"), top);
    EXPECT_FALSE(outer.boxed);
    EXPECT_EQ(outer.data, &holder->m_Outer);
    const ScriptInstanceRef inner =
        GetNestedScriptInstance(ScriptingClassGetFieldByName(ravlex::ClassOf<Outer>(), "m_Inner"), outer);
    EXPECT_FALSE(inner.boxed);
    EXPECT_EQ(inner.data, &holder->m_Outer.m_Inner);
    ScriptingFieldPtr count = ScriptingClassGetFieldByName(ravlex::ClassOf<Inner>(), "m_Count");
    // m_Count is the first member of Inner, so its address equals inner.data. An unboxed reference
    // has no object header in front of the fields, and the address calculation has to allow for
    // that when it applies the field's offset.
    EXPECT_EQ(ScriptFieldAddress(inner, ScriptingFieldGetOffset(count)), &holder->m_Outer.m_Inner.m_Count);

    // With no instance there are no bytes to point at, but the class is still filled in, so the
    // type of the struct remains known.
    const ScriptInstanceRef none = GetNestedScriptInstance(ScriptingClassGetFieldByName(holderClass, "m_Outer"), {});
    EXPECT_TRUE(none.boxed);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.klass, ravlex::ClassOf<Outer>());
}

TEST_F(ScriptFieldSerializationTest, AnEmptyClassFieldGetsANewObjectOnlyWithAnInstance)
{
    ScriptingClassPtr holderClass = ravlex::ClassOf<Holder>();
    ScriptingFieldPtr field = ScriptingClassGetFieldByName(holderClass, "m_Payload");
    // Unlike a struct, a class field yields an object even without an instance: a new Payload that
    // belongs to no field.
    const ScriptInstanceRef detached = GetNestedScriptInstance(field, {});
    EXPECT_TRUE(detached.boxed);
    ASSERT_NE(detached.data, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(static_cast<ScriptingObjectPtr>(detached.data)), ravlex::ClassOf<Payload>());

    auto* holder = static_cast<Holder*>(ScriptingObjectNew(holderClass));
    // The last argument decides whether a new object is stored in the field. With false the caller
    // gets one to work with, and the holder keeps its null.
    const ScriptInstanceRef kept = GetOrCreateFieldObject(field, {true, holder, holderClass}, false);
    EXPECT_NE(kept.data, nullptr);
    EXPECT_EQ(holder->m_Payload, nullptr);
    // The nested lookup does store the new object. The second lookup below returns that same
    // object, so repeated passes do not replace it.
    const ScriptInstanceRef nested = GetNestedScriptInstance(field, {true, holder, holderClass});
    ASSERT_NE(holder->m_Payload, nullptr);
    EXPECT_EQ(nested.data, holder->m_Payload);
    EXPECT_EQ(GetNestedScriptInstance(field, {true, holder, holderClass}).data, holder->m_Payload);
}

TEST_F(ScriptFieldSerializationTest, ArrayAndListFieldsReadTheirArrayAndCount)
{
    ScriptingClassPtr holderClass = ravlex::ClassOf<Holder>();
    auto* holder = static_cast<Holder*>(ScriptingObjectNew(holderClass));
    const ScriptInstanceRef reference{true, holder, holderClass};

    ArrayOrListField numbers;
    // Ties the helper to one field of one instance. SetArray writes through to that instance.
    numbers.Init(ScriptingClassGetFieldByName(holderClass, "m_Numbers"), reference);
    EXPECT_TRUE(numbers.IsArray());
    EXPECT_EQ(numbers.GetElementClass(), ravlex::ClassOf<int32_t>());
    uint32_t count = 0;
    EXPECT_EQ(numbers.GetArray(count), nullptr);
    // A null array reports the largest 32-bit count, which sets it apart from an empty array with
    // count 0. Check for it before using the count as a length.
    EXPECT_EQ(count, 0xFFFFFFFFu);
    ravlex::ArrayOf<int32_t>* five = ravlex::NewArray<int32_t>(5);
    numbers.SetArray(five, 5);
    EXPECT_EQ(holder->m_Numbers, five);
    EXPECT_EQ(numbers.GetArray(count), five);
    EXPECT_EQ(count, 5u);

    // An empty list field: the fresh list's own array, count 0, and the field stays empty until SetArray.
    ScriptingFieldPtr scoresField = ScriptingClassGetFieldByName(holderClass, "m_Scores");
    ArrayOrListField scores;
    scores.Init(scoresField, reference);
    EXPECT_FALSE(scores.IsArray());
    EXPECT_EQ(scores.GetElementClass(), ravlex::ClassOf<int32_t>());
    // An empty list field differs from an empty array field: there is an array to read and the
    // count is 0, not the null marker.
    EXPECT_NE(scores.GetArray(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(holder->m_Scores, nullptr);
    ravlex::ArrayOf<int32_t>* three = ravlex::NewArray<int32_t>(3);
    scores.SetArray(three, 3);
    // SetArray creates the list as well when the field had none, and the list takes the given
    // count.
    ASSERT_NE(holder->m_Scores, nullptr);
    EXPECT_EQ(holder->m_Scores->Count(), 3);

    // A list with room for 8 holding 3 reports 3.
    auto* list = static_cast<ravlex::List<int32_t>*>(ScriptingObjectNew(ravlex::ClassOf<ravlex::List<int32_t>>()));
    // The constructor is run by hand after the object is created, and before the list is used.
    ScriptingObjectRunDefaultConstructor(list);
    list->SetCapacity(8);
    for (int32_t i = 0; i < 3; ++i)
        list->Add(i);
    holder->m_Scores = list;
    // Bound again, since the field now refers to another list than the one SetArray stored.
    scores.Init(scoresField, reference);
    // This is the list's backing array, which may be longer than the count. Loop up to count and
    // not to the array's length.
    EXPECT_EQ(scores.GetArray(count), list->_items);
    EXPECT_EQ(count, 3u);
}

} // namespace

namespace {

// The wrapped engine types, described by their commands alone: they never read the managed value.
std::vector<std::string> WrappedTypeTree(ScriptValueKind kind)
{
    TypeTree root;
    TypeTreeBuilder builder(root, 0, nullptr, 0);
    builder.OpenNode("Base", "MonoBehaviour", nullptr, 0);
    // Stands in for what the cache builder fills in for a real field: a name, an offset and meta
    // flags. No script class is involved.
    SerializationCommandParameters parameters;
    parameters.description.name = "m_Value";
    parameters.description.offset = 16;
    parameters.description.metaFlags = kScriptFieldMetaFlags;
    CommandCursor cursor;
    CommandContext context;
    // The context points to locals, so the cursor and the builder must outlive the command call.
    // The cursor is left without an instance.
    context.cursor = &cursor;
    context.visitor = &builder;
    // Commands are looked up by the numeric value of the kind, so the table's order has to follow
    // the enum.
    GetScriptFieldTypeTreeCommands().values[static_cast<int>(kind)](parameters, context);
    builder.CloseNode();
    std::vector<std::string> lines;
    // One command was run, so the root has a single child, m_Value.
    ScriptTreeLines(root.m_Children.front(), 0, lines);
    return lines;
}

TEST(ScriptFieldTypeTree, RectOffsetAndGradientNodes)
{
    EXPECT_EQ(WrappedTypeTree(ScriptValueKind::RectOffset),
              (std::vector<std::string>{"m_Value RectOffset 16 0x800 v1", "  m_Left int 4 0x800 v1",
                                        "  m_Right int 4 0x800 v1", "  m_Top int 4 0x800 v1",
                                        "  m_Bottom int 4 0x800 v1"}));
    const std::vector<std::string> gradient = WrappedTypeTree(ScriptValueKind::Gradient);
    // The root, 8 colour keys of two lines each, 16 times and 2 counts: 1 + 16 + 16 + 2 = 35
    // lines. The times therefore start at index 17 and the counts at 33.
    ASSERT_EQ(gradient.size(), 1u + 8u * 2u + 16u + 2u);
    // 66 bytes are 8 colours of 4, 16 times of 2 and 2 counts of 1. That is no multiple of four,
    // and the last count carries the align.
    EXPECT_EQ(gradient[0], "m_Value GradientNEW 66 0x800 v1");
    EXPECT_EQ(gradient[1], "  key0 ColorRGBA 4 0x801 v2");
    EXPECT_EQ(gradient[2], "    rgba unsigned int 4 0x801 v1");
    EXPECT_EQ(gradient[17], "  ctime0 UInt16 2 0x801 v1");
    EXPECT_EQ(gradient[33], "  m_NumColorKeys UInt8 1 0x801 v1");
    EXPECT_EQ(gradient[34], "  m_NumAlphaKeys UInt8 1 0x801 v1 align");
}

// The number of keys varies, so the curve, its vector and its array show -1. One key has a fixed
// 16 bytes, made of four floats.
TEST(ScriptFieldTypeTree, AnimationCurveNodeIsTheCurvesStoredForm)
{
    EXPECT_EQ(WrappedTypeTree(ScriptValueKind::AnimationCurve),
              (std::vector<std::string>{"m_Value AnimationCurve -1 0x800 v2", "  m_Curve vector -1 0x801 v1",
                                        "    Array Array -1 0x801 v1", "      size int 4 0x801 v1",
                                        "      data Keyframe 16 0x801 v1", "        time float 4 0x801 v1",
                                        "        value float 4 0x801 v1", "        inSlope float 4 0x801 v1",
                                        "        outSlope float 4 0x801 v1", "  m_PreInfinity int 4 0x801 v1",
                                        "  m_PostInfinity int 4 0x801 v1"}));
}

TEST(ScriptFieldTypeTree, GUIStyleNodeListsItsStatesOffsetsAndFont)
{
    const std::vector<std::string> lines = WrappedTypeTree(ScriptValueKind::GUIStyle);
    std::vector<std::string> top;
    // Keeps lines indented by exactly two spaces, the direct members of the style. The root has no
    // indentation and deeper nodes have at least four spaces.
    for (const std::string& line : lines)
        if (line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            top.push_back(line.substr(2));
    EXPECT_EQ(lines[0], "m_Value GUIStyle -1 0x800 v1");
    // The bools come in pairs, and just the second of each pair aligns, so the two bytes lie next
    // to each other. Moving the align to the first would change the stored layout.
    EXPECT_EQ(top, (std::vector<std::string>{
                       "m_Name string -1 0x800 v1 align",
                       "m_Normal GUIStyleState 24 0x800 v1",
                       "m_Hover GUIStyleState 24 0x800 v1",
                       "m_Active GUIStyleState 24 0x800 v1",
                       "m_Focused GUIStyleState 24 0x800 v1",
                       "m_OnNormal GUIStyleState 24 0x800 v1",
                       "m_OnHover GUIStyleState 24 0x800 v1",
                       "m_OnActive GUIStyleState 24 0x800 v1",
                       "m_OnFocused GUIStyleState 24 0x800 v1",
                       "m_Border RectOffset 16 0x800 v1",
                       "m_Margin RectOffset 16 0x800 v1",
                       "m_Padding RectOffset 16 0x800 v1",
                       "m_Overflow RectOffset 16 0x800 v1",
                       "m_Font PPtr<Font> 8 0x800 v1",
                       "m_FontSize int 4 0x800 v1",
                       "m_FontStyle int 4 0x800 v1",
                       "m_Alignment int 4 0x800 v1",
                       "m_WordWrap bool 1 0x800 v1",
                       "m_RichText bool 1 0x800 v1 align",
                       "m_TextClipping int 4 0x800 v1",
                       "m_ImagePosition int 4 0x800 v1",
                       "m_ContentOffset Vector2f 8 0x200800 v1",
                       "m_FixedWidth float 4 0x800 v1",
                       "m_FixedHeight float 4 0x800 v1",
                       "m_StretchWidth bool 1 0x800 v1",
                       "m_StretchHeight bool 1 0x800 v1 align",
                   }));
    // Index 6 follows from the root, the four lines of m_Name and the line of m_Normal. A state is
    // 24 bytes: 8 for this reference and 16 for the text colour. The type has no dollar sign,
    // unlike the references to script classes such as PPtr<$Texture2D>.
    EXPECT_EQ(lines[6], "    m_Background PPtr<Texture2D> 8 0x800 v1");
    EXPECT_EQ(lines[9], "    m_TextColor ColorRGBA 16 0x200800 v1");
}

// The four threads may find the slot empty at the same time. Whatever each of them builds, one
// cache is published, and each call must return a list from that one.
TEST_F(ScriptFieldSerializationTest, ThreadsBuildingOneCacheAtOnceShareThePublishedOne)
{
    SerializationCommandCacheSlot* slot = NewCacheSlot();
    ScriptingClassPtr klass = ravlex::ClassOf<Kinds>();
    constexpr int kThreadCount = 4;
    // Each thread writes its own element, so no lock is needed, and the values are read after the
    // joins. Starting from null makes a missing result fail the comparison below.
    const SerializationCommandList* lists[kThreadCount] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreadCount; ++i)
        threads.emplace_back([&, i] {
            // A new thread has to be attached to the script domain before it touches script
            // classes, and it is detached again before it ends.
            ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingGetDomain());
            lists[i] = GetSerializationCommandList(slot, klass, kScriptFieldPassTypeTree);
            ScriptingThreadDetach(thread);
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(slot->load(), nullptr);
    // The comparison is by address: equal contents are not enough, since a thread holding a list
    // of its own would keep memory that the slot does not manage.
    for (const SerializationCommandList* list : lists)
        EXPECT_EQ(list, &slot->load()->slots[2].list);
    // The shared cache must describe Kinds just as a cache built by one thread does.
    EXPECT_EQ(FieldTree(klass, ScriptingObjectNew(klass), slot), FieldTree(klass));
}

} // namespace
