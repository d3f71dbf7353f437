// Script field values: the bytes the write pass produces, the read pass taking them back, and the remap pass
// handing each reference to its functor.
#include "scripting/tests/ScriptFieldValueFixture.h"

#include "scripting/script/MathValueTypes.h"

#include <cstring>
#include <string>
#include <vector>

namespace scriptvalue_test {

enum class Level : int32_t { Low, High = 70000 };
enum class Step : uint8_t { First, Last = 250 };

struct Thing : TavixEngine::Object {};
struct OtherThing : TavixEngine::Object {};

struct Point {
    int32_t m_X = 0;
    float m_Y = 0;
};
struct Crate : ravlex::Object {
    ravlex::String* m_Label = nullptr;
    Point m_Corner;
};

struct FlagThenInt : TavixEngine::MonoBehaviour {
    bool m_Flag = false;
    int32_t m_Count = 0;
};
struct Text : TavixEngine::MonoBehaviour {
    ravlex::String* m_Text = nullptr;
};
struct MatrixHolder : TavixEngine::MonoBehaviour {
    TavixEngine::Matrix4x4 m_Matrix;
};
struct Reference : TavixEngine::MonoBehaviour {
    Thing* m_Thing = nullptr;
};
struct Styled : TavixEngine::MonoBehaviour {
    GUIStyleWrapper* m_Style = nullptr;
};
struct Curved : TavixEngine::MonoBehaviour {
    AnimationCurveWrapper* m_Curve = nullptr;
};

// Every kind one field can hold.
struct Everything : TavixEngine::MonoBehaviour {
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
    Level m_Level = Level::Low;
    Step m_Step = Step::First;
    Thing* m_Thing = nullptr;
    RectOffsetWrapper* m_Offset = nullptr;
    GradientWrapper* m_Gradient = nullptr;
    AnimationCurveWrapper* m_Curve = nullptr;
    GUIStyleWrapper* m_Style = nullptr;
    Point m_Point;
    Crate* m_Box = nullptr;
};

} // namespace scriptvalue_test

RAVLEX_DECLARE_CLASS(scriptvalue_test::Level)
RAVLEX_DECLARE_CLASS(scriptvalue_test::Step)
RAVLEX_DECLARE_CLASS(scriptvalue_test::Thing)
RAVLEX_DECLARE_CLASS(scriptvalue_test::OtherThing)
RAVLEX_DECLARE_CLASS(scriptvalue_test::Point)
RAVLEX_DECLARE_CLASS(scriptvalue_test::Crate)
RAVLEX_DECLARE_CLASS(scriptvalue_test::FlagThenInt)
RAVLEX_DECLARE_CLASS(scriptvalue_test::Text)
RAVLEX_DECLARE_CLASS(scriptvalue_test::MatrixHolder)
RAVLEX_DECLARE_CLASS(scriptvalue_test::Reference)
RAVLEX_DECLARE_CLASS(scriptvalue_test::Styled)
RAVLEX_DECLARE_CLASS(scriptvalue_test::Curved)
RAVLEX_DECLARE_CLASS(scriptvalue_test::Everything)

namespace {
constexpr const char* kValueGameAssembly = "Assembly-CSharp.dll";
constexpr uint32_t kValueSerializable = ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable;
} // namespace

using namespace scriptvalue_test;

RAVLEX_DEFINE_CLASS(Level, kValueGameAssembly, "", "Level")
{
    b.Value("Low", Level::Low);
    b.Value("High", Level::High);
}
RAVLEX_DEFINE_CLASS(Step, kValueGameAssembly, "", "Step")
{
    b.Value("First", Step::First);
    b.Value("Last", Step::Last);
}
RAVLEX_DEFINE_CLASS(Thing, kValueGameAssembly, "Game", "Thing")
{
    b.Parent<TavixEngine::Object>();
}
RAVLEX_DEFINE_CLASS(OtherThing, kValueGameAssembly, "Game", "OtherThing")
{
    b.Parent<TavixEngine::Object>();
}
RAVLEX_DEFINE_CLASS(Point, kValueGameAssembly, "", "Point")
{
    b.Flags(kValueSerializable);
    b.Field("m_X", &Point::m_X);
    b.Field("m_Y", &Point::m_Y);
}
RAVLEX_DEFINE_CLASS(Crate, kValueGameAssembly, "", "Crate")
{
    b.Flags(kValueSerializable);
    b.Field("m_Label", &Crate::m_Label);
    b.Field("m_Corner", &Crate::m_Corner);
}
RAVLEX_DEFINE_CLASS(FlagThenInt, kValueGameAssembly, "", "FlagThenInt")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Flag", &FlagThenInt::m_Flag);
    b.Field("m_Count", &FlagThenInt::m_Count);
}
RAVLEX_DEFINE_CLASS(Text, kValueGameAssembly, "", "Text")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Text", &Text::m_Text);
}
RAVLEX_DEFINE_CLASS(MatrixHolder, kValueGameAssembly, "", "MatrixHolder")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Matrix", &MatrixHolder::m_Matrix);
}
RAVLEX_DEFINE_CLASS(Reference, kValueGameAssembly, "", "Reference")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Thing", &Reference::m_Thing);
}
RAVLEX_DEFINE_CLASS(Styled, kValueGameAssembly, "", "Styled")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Style", &Styled::m_Style);
}
RAVLEX_DEFINE_CLASS(Curved, kValueGameAssembly, "", "Curved")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Curve", &Curved::m_Curve);
}
RAVLEX_DEFINE_CLASS(Everything, kValueGameAssembly, "", "Everything")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Flag", &Everything::m_Flag);
    b.Field("m_Signed", &Everything::m_Signed);
    b.Field("m_Byte", &Everything::m_Byte);
    b.Field("m_Int", &Everything::m_Int);
    b.Field("m_Float", &Everything::m_Float);
    b.Field("m_Double", &Everything::m_Double);
    b.Field("m_Text", &Everything::m_Text);
    b.Field("m_Vector3", &Everything::m_Vector3);
    b.Field("m_Vector2", &Everything::m_Vector2);
    b.Field("m_Vector4", &Everything::m_Vector4);
    b.Field("m_Rect", &Everything::m_Rect);
    b.Field("m_Rotation", &Everything::m_Rotation);
    b.Field("m_Matrix", &Everything::m_Matrix);
    b.Field("m_Bounds", &Everything::m_Bounds);
    b.Field("m_Color", &Everything::m_Color);
    b.Field("m_Color32", &Everything::m_Color32);
    b.Field("m_Mask", &Everything::m_Mask);
    b.Field("m_Level", &Everything::m_Level);
    b.Field("m_Step", &Everything::m_Step);
    b.Field("m_Thing", &Everything::m_Thing);
    b.Field("m_Offset", &Everything::m_Offset);
    b.Field("m_Gradient", &Everything::m_Gradient);
    b.Field("m_Curve", &Everything::m_Curve);
    b.Field("m_Style", &Everything::m_Style);
    b.Field("m_Point", &Everything::m_Point);
    b.Field("m_Box", &Everything::m_Box);
}

namespace {

TEST_F(ScriptFieldValueTest, OneByteValuesArePaddedToFour)
{
    auto* behaviour = New<FlagThenInt>();
    behaviour->m_Flag = true;
    behaviour->m_Count = 0x01020304;
    const std::vector<uint8_t> bytes = WriteFields(behaviour);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 4, 3, 2, 1}));

    auto* copy = New<FlagThenInt>();
    EXPECT_EQ(ReadFields(bytes, copy), 8u);
    EXPECT_TRUE(copy->m_Flag);
    EXPECT_EQ(copy->m_Count, 0x01020304);
}

TEST_F(ScriptFieldValueTest, StringsAreUtf8BytesCountedAndPadded)
{
    struct Case
    {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"abc", {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"abcd", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
        {"", {0, 0, 0, 0}},
        {"\xC3\xA9", {2, 0, 0, 0, 0xC3, 0xA9, 0, 0}},
    };
    for (const Case& item : cases)
    {
        auto* behaviour = New<Text>();
        behaviour->m_Text = ScriptingStringNew(item.text);
        const std::vector<uint8_t> bytes = WriteFields(behaviour);
        EXPECT_EQ(bytes, item.bytes) << item.text;
        auto* copy = New<Text>();
        EXPECT_EQ(ReadFields(bytes, copy), item.bytes.size());
        ASSERT_NE(copy->m_Text, nullptr) << item.text;
        EXPECT_EQ(ScriptingStringToUTF8(copy->m_Text), item.text);
    }

    // No string at all is written as an empty one; one with a zero character up to it.
    auto* empty = New<Text>();
    EXPECT_EQ(WriteFields(empty), (std::vector<uint8_t>{0, 0, 0, 0}));
    auto* embedded = New<Text>();
    embedded->m_Text = ScriptingStringNewWithLength("ab\0cd", 5);
    EXPECT_EQ(WriteFields(embedded), (std::vector<uint8_t>{2, 0, 0, 0, 'a', 'b', 0, 0}));
}

TEST_F(ScriptFieldValueTest, AStringCountBeyondTheBytesLeftReadsAsEmpty)
{
    auto* behaviour = New<Text>();
    behaviour->m_Text = ScriptingStringNew("old");
    const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 0};
    LogCapture capture;
    ReadFields(bytes, behaviour);
    ASSERT_NE(behaviour->m_Text, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(behaviour->m_Text), "");
    // Refused as the read of 0x7FFFFFFF bytes after the count that it asks for.
    ExpectOnlyOutOfBounds(capture, "2147483651 > 8");
}

TEST_F(ScriptFieldValueTest, MatrixIsStoredRowByRow)
{
    auto* behaviour = New<MatrixHolder>();
    auto* memory = reinterpret_cast<float*>(&behaviour->m_Matrix);
    for (int i = 0; i < 16; ++i)
        memory[i] = static_cast<float>(i);
    const std::vector<uint8_t> bytes = WriteFields(behaviour);
    std::vector<uint8_t> expected;
    for (float value : {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15})
        expected = Join({expected, Words({FloatBits(value)})});
    EXPECT_EQ(bytes, expected);

    auto* copy = New<MatrixHolder>();
    ReadFields(bytes, copy);
    EXPECT_EQ(std::memcmp(&copy->m_Matrix, &behaviour->m_Matrix, sizeof(behaviour->m_Matrix)), 0);
}

TEST_F(ScriptFieldValueTest, ReferencesAreInstanceIDsAndFollowTheirObjects)
{
    ScriptingObjectPtr thing = nullptr;
    Object* native = MakeBehaviour(ravlex::ClassOf<Thing>(), &thing);
    auto* behaviour = New<Reference>();
    behaviour->m_Thing = static_cast<Thing*>(thing);
    const std::vector<uint8_t> bytes = WriteFields(behaviour);
    EXPECT_EQ(bytes, Join({Words({static_cast<uint32_t>(native->GetInstanceID()), 0})}));

    auto* copy = New<Reference>();
    ReadFields(bytes, copy);
    EXPECT_EQ(copy->m_Thing, thing);
    EXPECT_EQ(WriteFields(New<Reference>()), Words({0, 0}));

    // An ID that resolves to nothing reads as none.
    ReadFields(Words({0x7FFFFFF0, 0}), copy);
    EXPECT_EQ(copy->m_Thing, nullptr);
}

TEST_F(ScriptFieldValueTest, AReferenceToAnObjectOfAnotherClassStoresNone)
{
    ScriptingObjectPtr other = nullptr;
    Object* native = MakeBehaviour(ravlex::ClassOf<OtherThing>(), &other);
    auto* behaviour = New<Reference>();
    LogCapture capture;
    ReadFields(Words({static_cast<uint32_t>(native->GetInstanceID()), 0}), behaviour);
    EXPECT_EQ(behaviour->m_Thing, nullptr);
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_NE(capture.Texts()[0].find("The referenced object of type 'OtherThing' cannot be stored in field 'm_Thing' "
                                      "of type 'Thing'; the field is set to null."),
              std::string::npos)
        << capture.Texts()[0];

    // The remap pass keeps the same rule.
    ScriptingObjectPtr thing = nullptr;
    Object* thingNative = MakeBehaviour(ravlex::ClassOf<Thing>(), &thing);
    behaviour->m_Thing = static_cast<Thing*>(thing);
    RecordingFunctor functor;
    functor.table = {{thingNative->GetInstanceID(), native->GetInstanceID()}};
    RemapFields(behaviour, functor, true);
    EXPECT_EQ(behaviour->m_Thing, nullptr);
}

TEST_F(ScriptFieldValueTest, AnEmptyStyleIsWrittenAsDefaultsAndReadIntoANewWrapper)
{
    auto* behaviour = New<Styled>();
    const std::vector<uint8_t> bytes = WriteFields(behaviour);
    EXPECT_EQ(behaviour->m_Style, nullptr);
    // Empty name, eight states (no texture, black opaque text), four zero offsets, no font, three ints, word
    // wrap off and rich text on, clipping, image position, content offset, fixed sizes, stretch width only.
    std::vector<uint8_t> expected = Words({0});
    for (int state = 0; state < 8; ++state)
        expected = Join({expected, Words({0, 0, 0, 0, 0, FloatBits(1.0f)})});
    expected = Join({expected, std::vector<uint8_t>(16 * 4, 0), Words({0, 0, 0, 0, 0}), {0, 1, 0, 0},
                     Words({0, 0, 0, 0, 0, 0}), {1, 0, 0, 0}});
    EXPECT_EQ(bytes, expected);

    EXPECT_EQ(ReadFields(bytes, behaviour), bytes.size());
    ASSERT_NE(behaviour->m_Style, nullptr);
    EXPECT_EQ(AfterDeserializeCalls(behaviour->m_Style), 1);
    EXPECT_TRUE(NativeOf(behaviour->m_Style)->m_StretchWidth);
}

TEST_F(ScriptFieldValueTest, ACurveIsStoredAsItsKeysThenItsWrapModes)
{
    // A null field is written as the default curve and stays null.
    auto* behaviour = New<Curved>();
    EXPECT_EQ(WriteFields(behaviour), Words({0, kCurveWrapClamp, kCurveWrapClamp}));
    EXPECT_EQ(behaviour->m_Curve, nullptr);

    const std::vector<uint8_t> bytes =
        Join({Words({2}),                                                                            // key count
              Words({FloatBits(0.0f), FloatBits(1.0f), FloatBits(0.0f), FloatBits(0.5f)}),            // time, value, slopes
              Words({FloatBits(2.0f), FloatBits(-1.0f), FloatBits(0.25f), FloatBits(0.0f)}),
              Words({kCurveWrapRepeat, kCurveWrapPingPong})});                                    // pre, post
    EXPECT_EQ(ReadFields(bytes, behaviour), bytes.size());
    ASSERT_NE(behaviour->m_Curve, nullptr);
    AnimationCurve& curve = *NativeOf(behaviour->m_Curve);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, -1.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 0.5f);
    EXPECT_EQ(curve.m_PreInfinity, kCurveWrapRepeat);
    EXPECT_EQ(curve.m_PostInfinity, kCurveWrapPingPong);
    EXPECT_EQ(WriteFields(behaviour), bytes);

    // A read replaces the keys the wrapper's curve had, and its cached segment with them.
    EXPECT_EQ(curve.Evaluate(2.0f), -1.0f);
    ReadFields(Join({Words({1, FloatBits(0.0f), FloatBits(7.0f), 0, 0}), Words({kCurveWrapClamp, kCurveWrapClamp})}),
               behaviour);
    EXPECT_EQ(NativeOf(behaviour->m_Curve), &curve);
    EXPECT_EQ(curve.Evaluate(2.0f), 7.0f);
}

TEST_F(ScriptFieldValueTest, RemappingAnEmptyStylePassesNineZeroReferences)
{
    auto* behaviour = New<Styled>();
    RecordingFunctor functor;
    RemapFields(behaviour, functor, false);
    EXPECT_EQ(functor.seen, (std::vector<std::pair<InstanceID, uint32_t>>(9, {0, kScriptFieldMetaFlags})));
    ASSERT_NE(behaviour->m_Style, nullptr);
    EXPECT_EQ(AfterDeserializeCalls(behaviour->m_Style), 1);

    // The field's flags join the ones the visitor already holds; the style's references come back in order.
    NativeOf(behaviour->m_Style)->m_States[0].m_Background = 5;
    NativeOf(behaviour->m_Style)->m_States[7].m_Background = 6;
    NativeOf(behaviour->m_Style)->m_Font = 7;
    RecordingFunctor outer;
    outer.table = {{5, 50}, {7, 70}};
    RemapFields(behaviour, outer, true, 0x4000);
    std::vector<std::pair<InstanceID, uint32_t>> expected(9, {0, kScriptFieldMetaFlags | 0x4000});
    expected[0].first = 5;
    expected[7].first = 6;
    expected[8].first = 7;
    EXPECT_EQ(outer.seen, expected);
    EXPECT_EQ(NativeOf(behaviour->m_Style)->m_States[0].m_Background, 50);
    EXPECT_EQ(NativeOf(behaviour->m_Style)->m_States[7].m_Background, 6);
    EXPECT_EQ(NativeOf(behaviour->m_Style)->m_Font, 70);
    EXPECT_EQ(AfterDeserializeCalls(behaviour->m_Style), 2);
}

TEST_F(ScriptFieldValueTest, RemapRewritesReferencesOnlyWhenItWritesBack)
{
    ScriptingObjectPtr first = nullptr;
    ScriptingObjectPtr second = nullptr;
    Object* firstNative = MakeBehaviour(ravlex::ClassOf<Thing>(), &first);
    Object* secondNative = MakeBehaviour(ravlex::ClassOf<Thing>(), &second);
    auto* behaviour = New<Reference>();
    behaviour->m_Thing = static_cast<Thing*>(first);
    RecordingFunctor functor;
    functor.table = {{firstNative->GetInstanceID(), secondNative->GetInstanceID()}};

    RemapFields(behaviour, functor, false);
    EXPECT_EQ(behaviour->m_Thing, first);
    RemapFields(behaviour, functor, true);
    EXPECT_EQ(behaviour->m_Thing, second);
    EXPECT_EQ(functor.seen, (std::vector<std::pair<InstanceID, uint32_t>>{
                                {firstNative->GetInstanceID(), kScriptFieldMetaFlags},
                                {firstNative->GetInstanceID(), kScriptFieldMetaFlags}}));

    // A null field passes 0 and stays none; a field whose object is gone becomes none even when collecting.
    auto* empty = New<Reference>();
    RecordingFunctor zero;
    RemapFields(empty, zero, false);
    EXPECT_EQ(zero.seen, (std::vector<std::pair<InstanceID, uint32_t>>{{0, kScriptFieldMetaFlags}}));
    EXPECT_EQ(empty->m_Thing, nullptr);
    DeleteObjectNow(secondNative);
    RecordingFunctor collect;
    RemapFields(behaviour, collect, false);
    EXPECT_EQ(behaviour->m_Thing, nullptr);
}

TEST_F(ScriptFieldValueTest, ReadThenWriteGivesTheSameBytesForEveryKind)
{
    ScriptingObjectPtr thing = nullptr;
    MakeBehaviour(ravlex::ClassOf<Thing>(), &thing);
    auto* source = New<Everything>();
    source->m_Flag = true;
    source->m_Signed = -5;
    source->m_Byte = 200;
    source->m_Int = -123456;
    source->m_Float = 1.5f;
    source->m_Double = -2.25;
    source->m_Text = ScriptingStringNew("hello");
    auto* floats = reinterpret_cast<float*>(&source->m_Vector3);
    // The math values lie one after another from Vector3 to Color: fill them all with distinct numbers.
    const size_t floatCount = (reinterpret_cast<uint8_t*>(&source->m_Color32) - reinterpret_cast<uint8_t*>(floats)) / 4;
    for (size_t i = 0; i < floatCount; ++i)
        floats[i] = 0.5f + static_cast<float>(i);
    std::memcpy(&source->m_Color32, "\x11\x22\x33\x44", 4);
    uint32_t mask = 0x80000001u;
    std::memcpy(static_cast<void*>(&source->m_Mask), &mask, 4);
    source->m_Level = Level::High;
    source->m_Step = Step::Last;
    source->m_Thing = static_cast<Thing*>(thing);
    source->m_Offset = New<RectOffsetWrapper>();
    *NativeOf(source->m_Offset) = {1, -2, 3, -4};
    source->m_Gradient = New<GradientWrapper>();
    NativeOf(source->m_Gradient)->m_Keys[1] = PackedColorRGBA{1, 2, 3, 4};
    NativeOf(source->m_Gradient)->m_NumColorKeys = 3;
    source->m_Curve = New<AnimationCurveWrapper>();
    NativeOf(source->m_Curve)->AddKey(Keyframe(0.5f, 2.0f, -1.0f, 3.0f));
    NativeOf(source->m_Curve)->m_PostInfinity = kCurveWrapPingPong;
    source->m_Style = New<GUIStyleWrapper>();
    GUIStyle& style = *NativeOf(source->m_Style);
    style.m_Name = "button";
    style.m_States[3].m_Background = 77;
    style.m_States[7].m_TextColor = {0.25f, 0.5f, 0.75f, 1.0f};
    style.m_Padding = {4, 5, 6, 7};
    style.m_Font = 99;
    style.m_FontSize = 14;
    style.m_WordWrap = true;
    style.m_ContentOffset = {2.0f, -3.0f};
    style.m_StretchHeight = true;
    source->m_Point = {42, 0.125f};
    source->m_Box = New<Crate>();
    source->m_Box->m_Label = ScriptingStringNew("lid");
    source->m_Box->m_Corner = {-1, 8.5f};

    const std::vector<uint8_t> bytes = WriteFields(source);
    auto* copy = New<Everything>();
    EXPECT_EQ(ReadFields(bytes, copy), bytes.size());
    EXPECT_EQ(WriteFields(copy), bytes);

    EXPECT_EQ(copy->m_Thing, thing);
    ASSERT_NE(copy->m_Style, nullptr);
    EXPECT_NE(copy->m_Style, source->m_Style);
    EXPECT_EQ(NativeOf(copy->m_Style)->m_Name, "button");
    EXPECT_EQ(NativeOf(copy->m_Style)->m_States[3].m_Background, 77);
    EXPECT_EQ(NativeOf(copy->m_Style)->m_Font, 99);
    EXPECT_EQ(AfterDeserializeCalls(copy->m_Style), 1);
    ASSERT_NE(copy->m_Offset, nullptr);
    EXPECT_EQ(NativeOf(copy->m_Offset)->m_Right, -2);
    ASSERT_NE(copy->m_Curve, nullptr);
    ASSERT_EQ(NativeOf(copy->m_Curve)->GetKeyCount(), 1);
    EXPECT_EQ(NativeOf(copy->m_Curve)->GetKey(0).outSlope, 3.0f);
    ASSERT_NE(copy->m_Box, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(copy->m_Box->m_Label), "lid");
    EXPECT_EQ(copy->m_Box->m_Corner.m_X, -1);
    EXPECT_EQ(copy->m_Point.m_Y, 0.125f);
    EXPECT_EQ(std::memcmp(&copy->m_Vector3, &source->m_Vector3, floatCount * 4), 0);
    EXPECT_EQ(copy->m_Double, -2.25);
    EXPECT_EQ(copy->m_Signed, -5);
    EXPECT_EQ(copy->m_Level, Level::High);
    EXPECT_EQ(copy->m_Step, Step::Last);
}

TEST_F(ScriptFieldValueTest, AStreamThatEndsEarlyLeavesTheRestZero)
{
    auto* behaviour = New<FlagThenInt>();
    behaviour->m_Count = 5;
    LogCapture capture;
    ReadFields({1, 0, 0, 0}, behaviour);
    EXPECT_TRUE(behaviour->m_Flag);
    EXPECT_EQ(behaviour->m_Count, 0);
    ExpectOnlyOutOfBounds(capture, "8 > 4");
}

} // namespace
