/*
 * Checks how a property sheet stores floats, vectors, arrays and textures, and which source
 * answers when a name is looked up. The setters fill a local sheet, the global sheet or the
 * device's built-in values; the static lookups then return a pointer together with the source that
 * supplied it. Setting a texture also writes two companion vectors, "_ST" and "_TexelSize", which
 * later slot and texture changes must keep up to date. Many checks compare addresses rather than
 * values, because entries, slots and companions point into storage that the sheet or the device
 * holds. The global sheet and the device values are shared state, so a case must set them before
 * its lookup runs.
 */
#include "shaders/PropertySheet.h"

#include "shaders/TextureSlot.h"
#include "shaders/tests/ShaderTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using Shadekiln::GetGlobalProperties;
using Shadekiln::PropertySheet;
using Shadekiln::TextureSlot;
using Shadekiln::TextureSlotDeclaration;

// Also the expected answer for a missing array. Shorter requests are compared with its leading
// floats, so a request for 4 expects 1, 0, 0, 0.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int32_t kWhiteTexelSizeVector = 85;   // "white_TexelSize" in the device's vector list
// Index behind the name "_ProjectionParams": values written here must come back from a lookup by
// that name.
constexpr int32_t kProjectionParamsVector = 36;

class PropertySheetTest : public ShaderRunTimeFixture
{
protected:
    // Copies the four floats out, so the result is a snapshot that later device writes do not
    // change.
    Vector4f DeviceVector(int32_t index) const
    {
        const float* v = device.GetBuiltinParamValues().Vector(index);
        return Vector4f(v[0], v[1], v[2], v[3]);
    }
};

// Counts texture notifications sent to a sheet's owner. The counter is never reset, so an
// expectation on it is a total since construction.
class CountingOwner : public Shadekiln::PropertySheetOwner
{
public:
    void OnSheetTextureChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(PropertySheetTest, FloatVectorAndBufferLookupsReportTheirSource)
{
    SheetHolder sheet;
    PropertySheet& global = *GetGlobalProperties();
    // "_Own" holds a float and a vector at once, so the two kinds must not displace each other.
    // The global sheet gets a different float under the same name, which shows whether the local
    // sheet really wins: 2 is expected, not 9.
    sheet->SetFloat(Name("_Own"), 2.0f);
    sheet->SetVector(Name("_Own"), Vector4f(1, 2, 3, 4));
    global.SetFloat(Name("_Own"), 9.0f);
    global.SetFloat(Name("_Shared"), 3.0f);
    global.SetVector(Name("_Shared"), Vector4f(5, 6, 7, 8));
    device.GetBuiltinParamValues().SetVector(kProjectionParamsVector, -1.0f, 0.3f, 1000.0f, 0.001f);
    // A sheet's own value under a built-in name is never what a lookup answers.
    sheet->SetFloat(Name("_ProjectionParams"), 5.0f);
    // Stores nines under the name -1. The lookup must reject that name before searching the sheet,
    // because the matching case expects a zero vector.
    sheet->SetVector(FastPropertyName(), Vector4f(9, 9, 9, 9));

    struct LookupCase
    {
        const char* text;   // null: the name -1
        int32_t source;
        float value;
        Vector4f vector;
    };
    // Each row is looked up both as a float and as a vector, and both must report the same source.
    // A float lookup of a built-in vector gives its first component, so "_ProjectionParams" yields
    // -1 from (-1, 0.3, 1000, 0.001).
    const LookupCase cases[] = {
        {"_Own", kPropertySourceSheet, 2.0f, Vector4f(1, 2, 3, 4)},
        {"_Shared", kPropertySourceGlobal, 3.0f, Vector4f(5, 6, 7, 8)},
        {"_ProjectionParams", kPropertySourceBuiltin, -1.0f, Vector4f(-1.0f, 0.3f, 1000.0f, 0.001f)},
        {nullptr, kPropertySourceInvalidName, 0.0f, Vector4f()},
        {"_NowhereAtAll", kPropertySourceDefault, 0.0f, Vector4f()},
    };
    for (const LookupCase& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "-1");
        const FastPropertyName name = c.text != nullptr ? Name(c.text) : FastPropertyName();
        // Both sources start from a placeholder, so the check depends on the lookup writing its
        // output on every path, including the failing ones.
        int32_t floatSource = -7;
        int32_t vectorSource = -7;
        EXPECT_EQ(*PropertySheet::LookupFloatValue(sheet.get(), name, floatSource), c.value);
        EXPECT_EQ(floatSource, c.source);
        EXPECT_EQ(*PropertySheet::LookupVectorValue(sheet.get(), name, vectorSource), c.vector);
        EXPECT_EQ(vectorSource, c.source);
    }
    // The built-in answer is the device's storage itself.
    int32_t source = 0;
    // Compares addresses: a copy with equal contents would fail. The cast relies on a Vector4f
    // being laid out as four consecutive floats.
    EXPECT_EQ(PropertySheet::LookupVectorValue(sheet.get(), Name("_ProjectionParams"), source),
              reinterpret_cast<const Vector4f*>(device.GetBuiltinParamValues().Vector(kProjectionParamsVector)));
    // Without a sheet the global sheet answers first.
    EXPECT_EQ(*PropertySheet::LookupFloatValue(nullptr, Name("_Own"), source), 9.0f);
    EXPECT_EQ(source, kPropertySourceGlobal);

    // Buffers: nothing stores one, so only -1 and the default answer.
    EXPECT_EQ(*PropertySheet::LookupBufferValue(sheet.get(), FastPropertyName(), source), 0u);
    EXPECT_EQ(source, kPropertySourceInvalidName);
    EXPECT_EQ(*PropertySheet::LookupBufferValue(sheet.get(), Name("_Own"), source), 0u);
    EXPECT_EQ(source, kPropertySourceDefault);
}

TEST_F(PropertySheetTest, ArraysReuseTheirRegionUntilTheyGrow)
{
    SheetHolder sheet;
    const FastPropertyName matrix = Name("_Matrix");
    float sixteen[16];
    float four[4] = {40, 41, 42, 43};
    float other[16];
    for (int i = 0; i < 16; ++i)
    {
        sixteen[i] = static_cast<float>(i);
        other[i] = static_cast<float>(100 + i);
    }

    // The second, shorter array overwrites the start of the first one's region. The count drops
    // from 16 to 4, but the storage keeps its 16 floats.
    sheet->SetArray(matrix, 16, sixteen);
    sheet->SetArray(matrix, 4, four);
    int32_t count = 0;
    const float* stored = sheet->FindArray(matrix, count);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(stored, four, sizeof(four)), 0);
    EXPECT_EQ(stored[4], 4.0f);   // the rest of the region keeps the first array's floats
    EXPECT_EQ(sheet->GetFloatStorageSize(), 16u);

    // The entry now has a length of 4, so 16 floats count as growth even though its region once
    // held that many. A new region is added and the storage goes from 16 to 32 floats; the pointer
    // has to be fetched again because the array has moved.
    sheet->SetArray(matrix, 16, other);
    stored = sheet->FindArray(matrix, count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(std::memcmp(stored, other, sizeof(other)), 0);
    EXPECT_EQ(sheet->GetFloatStorageSize(), 32u);
    EXPECT_EQ(sheet->FindArray(Name("_NoSuchArray"), count), nullptr);
}

TEST_F(PropertySheetTest, ArrayLookupsAcceptOnlyLongEnoughArrays)
{
    SheetHolder sheet;
    const float four[4] = {40, 41, 42, 43};
    float globalMatrix[16];
    for (int i = 0; i < 16; ++i)
        globalMatrix[i] = static_cast<float>(200 + i);
    sheet->SetArray(Name("_Four"), 4, four);
    GetGlobalProperties()->SetArray(Name("_GlobalMatrix"), 16, globalMatrix);
    // The pointer leads to the device's own matrix, so the write below changes what a lookup sees.
    // Element 12 of the identity is 0, so the 7 tells the built-in answer from the default one.
    float* viewMatrix = device.GetBuiltinParamValues().Matrix(0);   // "tavix_MatrixV"
    viewMatrix[12] = 7.0f;

    struct ArrayCase
    {
        const char* text;
        int32_t wanted;
        const float* values;
        int32_t count;
        int32_t source;
    };
    // For requests up to 16, a shorter array is passed over: "_Four" asked for 16 gives the
    // identity. A longer array is cut to the request, so asking for 2 reports 2. Requests above 16
    // accept the stored length instead: 20 from "_Four" reports 4, and 40 from the matrix reports
    // 16. A caller must therefore use the returned count, not the one it asked for.
    const ArrayCase cases[] = {
        {"_Four", 16, kIdentity, 16, kPropertySourceDefault},
        {"_Four", 4, four, 4, kPropertySourceSheet},
        {"_Four", 2, four, 2, kPropertySourceSheet},
        {"_Four", 20, four, 4, kPropertySourceSheet},
        {"_GlobalMatrix", 16, globalMatrix, 16, kPropertySourceGlobal},
        {"tavix_MatrixV", 16, viewMatrix, 16, kPropertySourceBuiltin},
        {"tavix_MatrixV", 40, viewMatrix, 16, kPropertySourceBuiltin},
        {nullptr, 4, kIdentity, 4, kPropertySourceInvalidName},
        {"_Absent", 9, kIdentity, 9, kPropertySourceDefault},
    };
    for (const ArrayCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text != nullptr ? c.text : "-1") + " " + std::to_string(c.wanted));
        int32_t count = -1;
        int32_t source = -1;
        const FastPropertyName name = c.text != nullptr ? Name(c.text) : FastPropertyName();
        const float* values = PropertySheet::LookupArrayValue(sheet.get(), name, c.wanted, count, source);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(source, c.source);
        // Only the expected number of floats is compared, and by content, so this does not require
        // the lookup to return the same address.
        EXPECT_EQ(std::memcmp(values, c.values, sizeof(float) * static_cast<size_t>(c.count)), 0);
    }
}

TEST_F(PropertySheetTest, VectorComponentOfAnAbsentVectorStartsFromZero)
{
    SheetHolder sheet;
    // Components are numbered from 0, so index 2 is z. The first call creates the vector with
    // zeros elsewhere; the second changes x and must keep the 7 in z.
    sheet->SetVectorComponent(Name("_Tint"), 2, 7.0f);
    EXPECT_EQ(*sheet->FindVector(Name("_Tint")), Vector4f(0, 0, 7, 0));
    sheet->SetVectorComponent(Name("_Tint"), 0, 1.0f);
    EXPECT_EQ(*sheet->FindVector(Name("_Tint")), Vector4f(1, 0, 7, 0));
    EXPECT_TRUE(sheet->HasProperty(Name("_Tint")));
    EXPECT_FALSE(sheet->HasProperty(Name("_Untouched")));
    // Finding an absent vector or float gives a pointer to a zero value rather than null, so only
    // HasProperty can tell an absent property from a stored zero.
    EXPECT_EQ(*sheet->FindVector(Name("_Untouched")), Vector4f());
    EXPECT_EQ(*sheet->FindFloat(Name("_Untouched")), 0.0f);
}

TEST_F(PropertySheetTest, TextureCompanionsLiveInTheSheetOrInTheDevice)
{
    SheetHolder sheet;
    TestTexture texture(5, kTexDim2D, 64, 32);
    sheet->SetTexture(Name("_MainTex"), &texture);

    const PropertySheet::TextureEntry* entry = sheet->FindTextureEntry(Name("_MainTex"));
    ASSERT_NE(entry, nullptr);
    // The entry points at the very vectors that a lookup by name finds, so a write through either
    // is seen by both. Texel size is (1/width, 1/height, width, height): a 64 by 32 texture gives
    // (1/64, 1/32, 64, 32).
    EXPECT_EQ(entry->scaleOffset, sheet->FindVector(Name("_MainTex_ST")));
    EXPECT_EQ(entry->texelSize, sheet->FindVector(Name("_MainTex_TexelSize")));
    EXPECT_EQ(*sheet->FindVector(Name("_MainTex_ST")), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(*sheet->FindVector(Name("_MainTex_TexelSize")), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
    EXPECT_EQ(entry->slot->GetTextureID().value, 5u);
    EXPECT_EQ(entry->slot->GetTexture(), &texture);

    // "white_TexelSize" is a built-in vector: the texel size goes to the device; "white_ST" is the sheet's own.
    TestTexture white(6, kTexDim2D, 4, 8);
    sheet->SetTexture(Name("white"), &white);
    const PropertySheet::TextureEntry* whiteEntry = sheet->FindTextureEntry(Name("white"));
    ASSERT_NE(whiteEntry, nullptr);
    EXPECT_EQ(whiteEntry->texelSize,
              reinterpret_cast<Vector4f*>(device.GetBuiltinParamValues().Vector(kWhiteTexelSizeVector)));
    EXPECT_EQ(DeviceVector(kWhiteTexelSizeVector), Vector4f(0.25f, 0.125f, 4, 8));
    // The sheet must not keep a vector of its own here, since lookups let the built-in value
    // answer for that name.
    EXPECT_FALSE(sheet->HasProperty(Name("white_TexelSize")));
    EXPECT_EQ(whiteEntry->scaleOffset, sheet->FindVector(Name("white_ST")));

    // Unbinding resets the texel size.
    sheet->SetTexture(Name("_MainTex"), nullptr);
    EXPECT_EQ(*sheet->FindVector(Name("_MainTex_TexelSize")), Vector4f(1, 1, 1, 1));
    // The entry was fetched before "white" was added, so this also relies on entries staying in
    // place when the sheet gains another texture.
    EXPECT_EQ(entry->slot->GetTextureID().value, 0u);
    EXPECT_EQ(entry->slot->GetBoundDimension(), kTexDimNone);
}

TEST_F(PropertySheetTest, ScaleOffsetSettersKeepTheCompanionInStep)
{
    SheetHolder sheet;
    CountingOwner owner;
    sheet->SetOwner(&owner);
    TestTexture texture(9, kTexDim2D, 16, 16);
    texture.SetUVScale(0.5f, 0.25f);

    const FastPropertyName name = Name("_Detail");
    // "_ST" holds the requested scale times the texture's UV scale, followed by the offset as
    // given: 2 * 0.5 = 1 and 3 * 0.25 = 0.75. The pointer taken next is kept to the end, so later
    // setters must update the vector in place.
    sheet->SetTextureWithScaleOffset(name, &texture, 2.0f, 3.0f, 0.25f, 0.5f);
    const Vector4f* st = sheet->FindVector(Name("_Detail_ST"));
    EXPECT_EQ(*st, Vector4f(1.0f, 0.75f, 0.25f, 0.5f));
    EXPECT_EQ(*sheet->FindVector(Name("_Detail_TexelSize")), Vector4f(1.0f / 16, 1.0f / 16, 16, 16));

    // Offsets below the snapping threshold reach "_ST" unchanged while the slot snaps them to 0.
    sheet->SetTextureOffset(name, 0.0000005f, 0.0f);
    EXPECT_EQ(st->z, 0.0000005f);
    EXPECT_EQ(sheet->FindTextureSlot(name)->GetOffsetX(), 0.0f);
    // Changing the scale leaves the offset in "_ST" alone, including the tiny x offset that the
    // slot has already snapped to 0. The scales become 4 * 0.5 = 2 and 2 * 0.25 = 0.5.
    sheet->SetTextureScale(name, 4.0f, 2.0f);
    EXPECT_EQ(*st, Vector4f(2.0f, 0.5f, 0.0000005f, 0.0f));
    // Components follow the order scale x, scale y, offset x, offset y. Index 1 is multiplied by
    // the UV scale, 8 * 0.25 = 2, while index 3 is an offset and is stored as 0.75.
    sheet->SetTextureScaleOffsetComponent(name, 1, 8.0f);
    EXPECT_EQ(st->y, 2.0f);
    sheet->SetTextureScaleOffsetComponent(name, 3, 0.75f);
    EXPECT_EQ(st->w, 0.75f);
    // Setters called on the sheet itself do not notify the owner; only changes pushed by the
    // texture do.
    EXPECT_EQ(owner.changes, 0);

    // The texture pushes its UV scale and mip bias into the slot, which rewrites "_ST" and tells the owner.
    texture.SetUVScale(1.0f, 1.0f);
    // The vector is rebuilt from the slot's values, so the x offset is now the snapped 0 and not
    // 0.0000005. With a UV scale of 1 the slot's own scales, 4 and 8, appear unchanged.
    EXPECT_EQ(*st, Vector4f(4.0f, 8.0f, 0.0f, 0.75f));
    texture.SetMipBias(-0.5f);
    EXPECT_EQ(sheet->FindTextureSlot(name)->GetMipBias(), -0.5f);
    EXPECT_EQ(owner.changes, 2);
}

TEST_F(PropertySheetTest, TextureFromIDBindsA2DTextureWithoutObject)
{
    SheetHolder sheet;
    const FastPropertyName name = Name("_GrabTexture");
    // The texel size is stored as passed in, not worked out from width and height, so the negative
    // y survives. The last two arguments are the UV scale and land in "_ST" over a scale of 1.
    sheet->SetTextureFromID(name, GpuTextureId{77}, 256, 128, 1.0f / 256, -1.0f / 128, 0.5f, 1.0f);
    const TextureSlot* slot = sheet->FindTextureSlot(name);
    EXPECT_EQ(slot->GetTextureID().value, 77u);
    EXPECT_EQ(slot->GetBoundDimension(), kTexDim2D);
    EXPECT_EQ(slot->GetTexture(), nullptr);
    EXPECT_EQ(*sheet->FindVector(Name("_GrabTexture_ST")), Vector4f(0.5f, 1.0f, 0, 0));
    EXPECT_EQ(*sheet->FindVector(Name("_GrabTexture_TexelSize")), Vector4f(1.0f / 256, -1.0f / 128, 256, 128));

    // A zero ID means unbinding: the size, texel and UV scale arguments are ignored and both
    // companions return to their defaults.
    sheet->SetTextureFromID(name, GpuTextureId{}, 256, 128, 1.0f / 256, 1.0f / 128, 0.5f, 1.0f);
    EXPECT_EQ(slot->GetTextureID().value, 0u);
    EXPECT_EQ(*sheet->FindVector(Name("_GrabTexture_TexelSize")), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(*sheet->FindVector(Name("_GrabTexture_ST")), Vector4f(1, 1, 0, 0));
}

TEST_F(PropertySheetTest, ACopyOwnsItsCompanionsAndSlots)
{
    SheetHolder source;
    TestTexture texture(11, kTexDim2D, 32, 32);
    source->SetTextureWithScaleOffset(Name("_MainTex"), &texture, 2, 2, 0.5f, 0);
    source->SetTexture(Name("white"), &texture);
    source->SetFloat(Name("_Gloss"), 0.25f);
    const float three[3] = {1, 2, 3};
    source->SetArray(Name("_Weights"), 3, three);
    source->AddColorName(Name("_Color"));

    SheetHolder copy(*source);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetOwner(), nullptr);
    const PropertySheet::TextureEntry* copied = copy->FindTextureEntry(Name("_MainTex"));
    const PropertySheet::TextureEntry* original = source->FindTextureEntry(Name("_MainTex"));
    ASSERT_NE(copied, nullptr);
    // The copy needs its own slots, with each entry pointing at the copy's companion vectors. If
    // an entry kept the source's pointers, editing one sheet would change the other.
    EXPECT_NE(copied->slot, original->slot);
    EXPECT_EQ(copied->slot->GetOwningSheet(), copy.get());
    EXPECT_EQ(copied->scaleOffset, copy->FindVector(Name("_MainTex_ST")));
    EXPECT_EQ(copied->texelSize, copy->FindVector(Name("_MainTex_TexelSize")));
    EXPECT_NE(copied->scaleOffset, original->scaleOffset);
    EXPECT_EQ(*copied->scaleOffset, Vector4f(2, 2, 0.5f, 0));
    EXPECT_EQ(copied->slot->GetScaleX(), 2.0f);
    // The built-in texel size stays the device's in both.
    EXPECT_EQ(copy->FindTextureEntry(Name("white"))->texelSize, source->FindTextureEntry(Name("white"))->texelSize);
    // Both copies of each slot are registered with the texture.
    EXPECT_EQ(texture.GetTextureSlotUserCount(), 4u);

    int32_t count = 0;
    EXPECT_EQ(copy->FindArray(Name("_Weights"), count)[2], 3.0f);
    EXPECT_EQ(*copy->FindFloat(Name("_Gloss")), 0.25f);
    EXPECT_TRUE(copy->IsColorProperty(Name("_Color")));

    // Changing the copy leaves the source alone.
    copy->SetTextureOffset(Name("_MainTex"), 0.25f, 0.25f);
    EXPECT_EQ(*original->scaleOffset, Vector4f(2, 2, 0.5f, 0));
}

TEST_F(PropertySheetTest, TextureLookupsFallBackThroughDefaultNamesAndTheGlobalSheet)
{
    SheetHolder sheet;
    PropertySheet& global = *GetGlobalProperties();
    TestTexture white(21, kTexDim2D, 4, 4);
    TestTexture plain(22, kTexDim2D, 8, 8);
    TestTexture cube(23, kTexDimCube, 8, 8);
    TestTexture globalOnly(24, kTexDim2D, 8, 8);
    TestTexture fallback(25, kTexDim2D, 8, 8);
    TextureSlot* whiteSlot = Shadekiln::GetBuiltinTextureSlot(0);
    // Slot 0 answers for the name "white" in the cases below. Its texel size is tied to the same
    // device vector that "white_TexelSize" names.
    whiteSlot->BindBuiltinTexture(&white, nullptr, kWhiteTexelSizeVector);

    TextureSlotDeclaration whiteDefault;
    whiteDefault.defaultTextureName = "white";
    sheet->AddDeclaredTexture(Name("_MainTex"), whiteDefault);
    TextureSlotDeclaration globalDefault;
    globalDefault.defaultTextureName = "_GlobalFallback";
    sheet->AddDeclaredTexture(Name("_Detail"), globalDefault);
    // The returned slots are kept because the lookups are checked by slot identity, not by the
    // texture bound to them.
    TextureSlot* fallbackSlot = global.SetTexture(Name("_GlobalFallback"), &fallback);
    TextureSlot* plainSlot = sheet->SetTexture(Name("_Plain"), &plain);
    TextureSlot* cubeSlot = sheet->SetTexture(Name("_Cube"), &cube);
    TextureSlot* globalSlot = global.SetTexture(Name("_OnlyGlobal"), &globalOnly);

    struct SlotCase
    {
        const char* text;
        int32_t dimension;
        TextureSlot* slot;
        int32_t source;
    };
    // A declared but unbound texture is resolved through its default name, which may lead to a
    // built-in slot or to the global sheet. A slot of the wrong dimension is passed over: "_Plain"
    // asked for as a cube gives the default cube slot. Unlike the float and array lookups, the
    // name -1 reports the default source here.
    const SlotCase cases[] = {
        {"_MainTex", kTexDim2D, whiteSlot, kPropertySourceBuiltin},
        {"_Detail", kTexDim2D, fallbackSlot, kPropertySourceGlobal},
        {"_Plain", kTexDim2D, plainSlot, kPropertySourceSheet},
        {"_Plain", kTexDimAny, plainSlot, kPropertySourceSheet},
        {"_Plain", kTexDimCube, Shadekiln::GetDefaultTextureSlot(kTexDimCube), kPropertySourceDefault},
        {"_Cube", kTexDimCube, cubeSlot, kPropertySourceSheet},
        {"_OnlyGlobal", kTexDim2D, globalSlot, kPropertySourceGlobal},
        {"white", kTexDim2D, whiteSlot, kPropertySourceBuiltin},
        {"black", kTexDim2D, Shadekiln::GetDefaultTextureSlot(kTexDim2D), kPropertySourceDefault},
        {nullptr, kTexDim3D, Shadekiln::GetDefaultTextureSlot(kTexDim3D), kPropertySourceDefault},
        {"_Nothing", kTexDimAny, Shadekiln::GetDefaultTextureSlot(kTexDimAny), kPropertySourceDefault},
    };
    for (const SlotCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text != nullptr ? c.text : "-1") + " " + std::to_string(c.dimension));
        int32_t source = -1;
        const FastPropertyName name = c.text != nullptr ? Name(c.text) : FastPropertyName();
        EXPECT_EQ(PropertySheet::LookupTextureSlot(sheet.get(), name, c.dimension, source), c.slot);
        EXPECT_EQ(source, c.source);
    }
    EXPECT_EQ(Shadekiln::GetTextureSlotAnyDimension(sheet.get(), Name("_Cube")), cubeSlot);

    int32_t dimension = 0;
    int32_t texGen = 0;
    PropertySheet::LookupTextureDimensionAndTexGen(sheet.get(), Name("_Cube"), dimension, texGen);
    EXPECT_EQ(dimension, kTexDimCube);
    EXPECT_EQ(texGen, 0);
    PropertySheet::LookupTextureDimensionAndTexGen(sheet.get(), Name("white"), dimension, texGen);
    EXPECT_EQ(dimension, kTexDim2D);
    PropertySheet::LookupTextureDimensionAndTexGen(sheet.get(), Name("_Nothing"), dimension, texGen);
    // Nothing answers for this name, so both outputs become -1. That differs from a found slot
    // without texture generation, whose texGen is 0.
    EXPECT_EQ(dimension, -1);
    EXPECT_EQ(texGen, -1);
}

TEST_F(PropertySheetTest, ACubeMapOnA2DPropertyLogsBothErrorsAndStaysBound)
{
    SheetHolder sheet;
    TestTexture cube(31, kTexDimCube, 16, 16);
    TextureSlotDeclaration declaration;
    declaration.dimension = kTexDim2D;
    sheet->AddDeclaredTexture(Name("_MainTex"), declaration);

    LogCapture log;
    TextureSlot* slot = sheet->SetTexture(Name("_MainTex"), &cube);
    // The two messages differ right after "property", so neither count includes the other: the
    // slot's text has no name, the sheet's text quotes it.
    EXPECT_EQ(log.Count("Error assigning cubemap texture to 2D texture property: Dimensions must match"), 1);
    EXPECT_EQ(log.Count("Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match"),
              1);
    const std::vector<std::string> lines = log.Texts();
    // Must stop the test on failure, because the next line indexes the captured list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("property: Dimensions"), std::string::npos);   // the slot's own message comes first
    EXPECT_EQ(slot->GetTextureID().value, 31u);
    EXPECT_EQ(slot->GetBoundDimension(), kTexDimCube);
    EXPECT_EQ(slot->GetTexture(), &cube);

    // The same through the scale-offset setter; a property of any dimension takes a cube map silently.
    log.Clear();
    sheet->SetTextureWithScaleOffset(Name("_MainTex"), &cube, 1, 1, 0, 0);
    EXPECT_EQ(log.Count("Dimensions must match"), 2);
    log.Clear();
    // "_AnyTex" was never declared, so it has no fixed dimension to conflict with the cube map.
    sheet->SetTexture(Name("_AnyTex"), &cube);
    EXPECT_EQ(log.Count("Dimensions must match"), 0);
}

TEST_F(PropertySheetTest, MemoryEstimateCountsEntriesAndStoredFloats)
{
    SheetHolder sheet;
    // An empty sheet already counts 344 bytes; everything stored is added on top of that.
    EXPECT_EQ(sheet->GetMemoryEstimate(), 344);
    const float four[4] = {};
    sheet->SetFloat(Name("_A"), 1);
    sheet->AddColorName(Name("_Color"));
    sheet->SetVector(Name("_Color"), Vector4f());
    sheet->SetArray(Name("_Arr"), 4, four);
    // "_Color" counts both as a color name and as a vector, and zero values cost as much as
    // others. The total is 396.
    EXPECT_EQ(sheet->GetMemoryEstimate(), 344 + 8 * 2 + 20 + 12 + 4);
    // A texture brings its two companion vectors along.
    sheet->SetTexture(Name("_Tex"), nullptr);
    // Even a null texture creates an entry: 28 bytes for it and 20 for each companion, taking 396
    // to 464.
    EXPECT_EQ(sheet->GetMemoryEstimate(), 344 + 8 * 2 + 20 * 3 + 12 + 28 + 4);
}
} // namespace
