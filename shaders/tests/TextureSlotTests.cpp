/*
 * Checks how a texture slot turns its bindings, scale and offset, declaration and a property sheet
 * into the bind record for the device, and how it keeps in step with the textures it points at.
 * The record tests let a slot fill a poisoned record and compare it with bytes built by hand,
 * which pins layout, flags and padding. The other tests drive slots through binds and setters and
 * read the results back, including the count of slots a texture keeps. They share a fixture that
 * starts the run-time, which supplies the built-in slots and the global property sheet.
 */
#include "shaders/TextureSlot.h"

#include "shaders/PropertySheet.h"
#include "shaders/tests/ShaderTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Shadekiln::PropertySheet;
using Shadekiln::TextureSlot;
using Shadekiln::TextureSlotDeclaration;

class TextureSlotTest : public ShaderRunTimeFixture
{
};

// The 88 bytes of a bind record, written field by field from the layout table.
class RecordBytes
{
public:
    // Each writer appends the value's bytes in the machine's own order and returns the builder, so
    // a chain of calls reads like the record: 8 + 4 + 4 + 2 + 2 + 64 + 4 = 88 bytes.
    RecordBytes& U64(uint64_t value) { return Raw(&value, 8); }
    RecordBytes& I32(int32_t value) { return Raw(&value, 4); }
    RecordBytes& F32(float value) { return Raw(&value, 4); }
    RecordBytes& U16(uint16_t value) { return Raw(&value, 2); }
    RecordBytes& Zero(size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    // Taking the array by reference fixes its length at 16; an array of another length does not
    // compile.
    RecordBytes& Matrix(const float (&matrix)[16])
    {
        for (float value : matrix)
            F32(value);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes; }

private:
    RecordBytes& Raw(const void* value, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(value);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// Returns the raw bytes of a prepared record, so a comparison also covers bytes that no field
// names. The slot is not const because preparing an empty one stores the default texture in it.
std::vector<uint8_t> RecordOf(TextureSlot& slot, FastPropertyName name, FastPropertyName overrideName,
                              const PropertySheet* sheet)
{
    // Poison the record first: every byte must be written, padding included.
    TextureBindRecord record;
    std::memset(static_cast<void*>(&record), 0xAB, sizeof(record));
    TextureSlot::PrepareBindData(slot, name, overrideName, sheet, record);
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof(record));
}

TEST_F(TextureSlotTest, BindRecordsAreByteExact)
{
    SheetHolder sheet;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // What SetScale(2, 3) and SetOffset(0.5, 0.25) must build: the scale on the diagonal in
    // elements 0 and 5, the offset in elements 12 and 13.
    const float scaled[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 1};
    float fromSheet[16];
    float overriding[16];
    for (int i = 0; i < 16; ++i)
    {
        // The two sheet matrices agree only in element 0 (one runs up to 7.5, the other down to
        // -15), so the record shows which of them was used.
        fromSheet[i] = static_cast<float>(i) * 0.5f;
        overriding[i] = static_cast<float>(-i);
    }
    sheet->SetArray(FastPropertyName("_TexMatrix"), 16, fromSheet);
    sheet->SetArray(FastPropertyName("_Override"), 16, overriding);

    TestTexture texture(0x1234, kTexDim2D, 8, 8);
    texture.SetMipBias(-1.5f);
    TestTexture volume(0x55, kTexDim3D, 8, 8);

    TextureSlot bound;
    bound.BindTexture(texture.GetTextureID(), kTexDim2D, &texture, nullptr);
    bound.SetTexGen(3);

    TextureSlot transformed;
    transformed.BindTexture(volume.GetTextureID(), kTexDim3D, &volume, nullptr);
    transformed.SetScale(2, 3);
    transformed.SetOffset(0.5f, 0.25f);

    TextureSlotDeclaration withMatrix;
    withMatrix.textureMatrixName = "_TexMatrix";
    withMatrix.texGenMode = 0x1F;   // only the low 4 bits reach the record
    TextureSlot matrixProperty(withMatrix);
    // The largest 32-bit ID shows that widening to 64 bits adds no sign: the upper half of the
    // record's ID must stay zero.
    matrixProperty.BindTexture(GpuTextureId{0xFFFFFFFFu}, kTexDim2D, nullptr, nullptr);

    TextureSlot empty;   // declared "any", nothing bound

    TextureSlotDeclaration cubeDeclaration;
    cubeDeclaration.dimension = kTexDimCube;
    // Declared cube, so the provider answers 900 + 4 = 904 and the record keeps dimension 4.
    TextureSlot emptyCube(cubeDeclaration);

    const FastPropertyName mainTex("_MainTex");
    const FastPropertyName none;
    struct RecordCase
    {
        const char* what;
        TextureSlot* slot;
        FastPropertyName overrideName;
        std::vector<uint8_t> expected;
    };
    // The 16-bit word holds the dimension at the bottom, the generation mode from bit 4 up and the
    // identity flag at 0x0100. Dimension 2 with mode 3 and an identity matrix gives 0x0132. Mode
    // 0x1F is cut to 0xF and gives 0x00F2, without the flag because that matrix comes from a
    // property.
    const RecordCase cases[] = {
        {"bound 2D with mip bias and generation mode", &bound, none,
         RecordBytes().U64(0x1234).I32(mainTex.index).F32(-1.5f).U16(0x0132).Zero(2).Matrix(identity).Zero(4)
             .Bytes()},
        {"3D with scale and offset", &transformed, none,
         RecordBytes().U64(0x55).I32(mainTex.index).F32(0).U16(0x0003).Zero(2).Matrix(scaled).Zero(4).Bytes()},
        {"matrix from a matrix property", &matrixProperty, none,
         RecordBytes().U64(0xFFFFFFFFu).I32(mainTex.index).F32(0).U16(0x00F2).Zero(2).Matrix(fromSheet).Zero(4)
             .Bytes()},
        {"matrix from the override", &bound, FastPropertyName("_Override"),
         RecordBytes().U64(0x1234).I32(mainTex.index).F32(-1.5f).U16(0x0032).Zero(2).Matrix(overriding).Zero(4)
             .Bytes()},
        {"empty slot declared any", &empty, none,
         RecordBytes().U64(905).I32(mainTex.index).F32(0).U16(0x0102).Zero(2).Matrix(identity).Zero(4).Bytes()},
        {"empty slot declared cube", &emptyCube, none,
         RecordBytes().U64(904).I32(mainTex.index).F32(0).U16(0x0104).Zero(2).Matrix(identity).Zero(4).Bytes()},
    };
    for (const RecordCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A row of the wrong length is a mistake in the table itself, so the test stops before it
        // compares bytes.
        ASSERT_EQ(c.expected.size(), sizeof(TextureBindRecord));
        // The first and fourth rows use the same slot. The override replaces the slot's own
        // identity matrix for that one record, so the flag drops out and 0x0132 becomes 0x0032.
        EXPECT_EQ(RecordOf(*c.slot, mainTex, c.overrideName, sheet.get()), c.expected);
    }
    // The default texture is taken once and kept, with dimension 2 for a slot of any dimension.
    EXPECT_EQ(empty.GetEffectiveTextureID().value, 905u);
    EXPECT_EQ(empty.GetBoundDimension(), kTexDim2D);
    // The default goes into the effective ID alone; the bound ID stays 0 and still tells that
    // nothing was bound.
    EXPECT_EQ(empty.GetTextureID().value, 0u);
}

TEST_F(TextureSlotTest, UVScaleAppliesAfterTheTextureMatrix)
{
    TestTexture texture(3, kTexDim2D, 8, 8);
    texture.SetUVScale(0.5f, 0.25f);
    TextureSlot slot;
    slot.BindTexture(texture.GetTextureID(), kTexDim2D, &texture, nullptr);
    // The UV scale belongs to the texture, so the slot's own matrix is still the identity. The
    // record below must nevertheless lose its identity flag, or the scale would be skipped by a
    // reader that trusts the flag.
    ASSERT_TRUE(slot.IsIdentity());

    TextureBindRecord record;
    TextureSlot::PrepareBindData(slot, FastPropertyName("_MainTex"), FastPropertyName(), nullptr, record);
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(record.matrix, expected, sizeof(expected)), 0);
    EXPECT_EQ(record.bits & kBindRecordIdentityBit, 0);

    // With an offset the offset row scales too.
    slot.SetOffset(1.0f, 2.0f);
    TextureSlot::PrepareBindData(slot, FastPropertyName("_MainTex"), FastPropertyName(), nullptr, record);
    // The offset (1, 2) is multiplied by the scale (0.5, 0.25), so both elements become 0.5. These
    // values are exact in binary, which is why no tolerance is needed.
    EXPECT_EQ(record.matrix[12], 0.5f);
    EXPECT_EQ(record.matrix[13], 0.5f);
}

TEST_F(TextureSlotTest, ScaleAndOffsetSnapNearIdentity)
{
    struct SnapCase
    {
        const char* what;
        bool offset;   // else scale
        float x, y;
        float storedX, storedY;
        bool identity;
    };
    // Values within 1e-6 of the identity are stored as exactly 1 or 0, so the stored values are
    // compared without a tolerance. 0.9999995 is 5e-7 below 1 and snaps; an offset of 0.01 is far
    // outside and stays.
    const SnapCase cases[] = {
        {"scale within 1e-6 of 1", false, 1.0000001f, 1.0f, 1.0f, 1.0f, true},
        {"scale 1.1", false, 1.1f, 1.0f, 1.1f, 1.0f, false},
        {"scale 1 and just below", false, 1.0f, 0.9999995f, 1.0f, 1.0f, true},
        {"offset within 1e-6 of 0", true, 0.0000005f, 0.0f, 0.0f, 0.0f, true},
        {"offset 0.01", true, 0.0f, 0.01f, 0.0f, 0.01f, false},
        {"negative offset", true, -0.5f, 0.0f, -0.5f, 0.0f, false},
    };
    for (const SnapCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextureSlot slot;
        if (c.offset)
            slot.SetOffset(c.x, c.y);
        else
            slot.SetScale(c.x, c.y);
        const float storedX = c.offset ? slot.GetOffsetX() : slot.GetScaleX();
        const float storedY = c.offset ? slot.GetOffsetY() : slot.GetScaleY();
        EXPECT_EQ(storedX, c.storedX);
        EXPECT_EQ(storedY, c.storedY);
        // The matrix must follow the stored pair: scale is read from elements 0 and 5, offset from
        // 12 and 13.
        EXPECT_EQ(slot.GetMatrix()[c.offset ? 12 : 0], c.storedX);
        EXPECT_EQ(slot.GetMatrix()[c.offset ? 13 : 5], c.storedY);
        EXPECT_EQ(slot.IsIdentity(), c.identity);
    }

    // Components never snap; a whole matrix replaces the matrix property.
    TextureSlot slot;
    // 1.0000001f is the float just above 1, and SetScale snapped the same value in the first case.
    // Here it must come back unchanged, and that smallest step is enough to end the identity.
    slot.SetScaleOffsetComponent(0, 1.0000001f);
    EXPECT_EQ(slot.GetScaleX(), 1.0000001f);
    EXPECT_FALSE(slot.IsIdentity());
    TextureSlotDeclaration declaration;
    declaration.textureMatrixName = "_SomeMatrix";
    TextureSlot declared(declaration);
    // A declared matrix property counts as not the identity even while no sheet supplies it, since
    // its value comes from the sheet given at bind time.
    EXPECT_FALSE(declared.IsIdentity());
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    declared.SetMatrix(matrix);
    EXPECT_FALSE(declared.GetMatrixProperty().IsValid());
    EXPECT_EQ(declared.GetMatrix()[5], 2.0f);
}

// A mismatch logs one error but does not refuse the bind: the slot then holds the cube and reports
// the cube's dimension instead of the declared 2D.
TEST_F(TextureSlotTest, DimensionMismatchIsReportedAndTheTextureStays)
{
    TestTexture cube(8, kTexDimCube, 4, 4);
    TextureSlotDeclaration declaration;
    declaration.dimension = kTexDim2D;
    TextureSlot slot(declaration);
    LogCapture log;
    slot.BindTexture(cube.GetTextureID(), kTexDimCube, &cube, nullptr);
    EXPECT_EQ(log.Count("Error assigning cubemap texture to 2D texture property: Dimensions must match"), 1);
    EXPECT_EQ(slot.GetTexture(), &cube);
    EXPECT_EQ(slot.GetBoundDimension(), kTexDimCube);

    log.Clear();
    // A slot made without a declaration takes any dimension. Each texture dies at the end of its
    // round while still bound, which detaches the slot before the next bind.
    TextureSlot any;
    for (int32_t dimension : {kTexDim2D, kTexDim3D, kTexDimCube})
    {
        TestTexture texture(10 + static_cast<uint32_t>(dimension), dimension, 4, 4);
        any.BindTexture(texture.GetTextureID(), dimension, &texture, nullptr);
    }
    EXPECT_EQ(log.Count("Dimensions must match"), 0);

    const char* const names[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    // The loop runs up to kTexDimCount, so the array needs one name for each code, in code order;
    // a new dimension needs a new entry here.
    for (int32_t code = 0; code < kTexDimCount; ++code)
        EXPECT_STREQ(GetTextureDimensionName(code), names[code]);
}

TEST_F(TextureSlotTest, TheUserListFollowsBindingsAndDestruction)
{
    // This texture and slot c live on the heap so that the test can choose when each dies. The
    // second texture is declared before a and b and therefore outlives them.
    auto first = std::make_unique<TestTexture>(1, kTexDim2D, 4, 4);
    TestTexture second(2, kTexDim2D, 4, 4);
    TextureSlot a;
    TextureSlot b;
    auto c = std::make_unique<TextureSlot>();
    a.BindTexture(first->GetTextureID(), kTexDim2D, first.get(), nullptr);
    b.BindTexture(first->GetTextureID(), kTexDim2D, first.get(), nullptr);
    c->BindTexture(first->GetTextureID(), kTexDim2D, first.get(), nullptr);
    EXPECT_EQ(first->GetTextureSlotUserCount(), 3u);
    // Indices follow the order of binding: a has 0, b has 1 and c has 2.
    EXPECT_EQ(c->GetUserIndex(), 2);

    // Moving a to another texture moves the last user into its place.
    a.BindTexture(second.GetTextureID(), kTexDim2D, &second, nullptr);
    EXPECT_EQ(first->GetTextureSlotUserCount(), 2u);
    // c was last at 2 and now fills the place 0 that a left. Its stored index must change with the
    // move, or its own later removal would take out the wrong entry.
    EXPECT_EQ(c->GetUserIndex(), 0);
    EXPECT_EQ(second.GetTextureSlotUserCount(), 1u);

    // Binding by ID alone keeps the registration; an external texture ends it.
    b.BindTexture(GpuTextureId{99}, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(b.GetTexture(), first.get());
    // The bias is changed after the bind by ID, so reading 2 from b shows that it still follows
    // this texture although its ID is now 99.
    first->SetMipBias(2.0f);
    EXPECT_EQ(b.GetMipBias(), 2.0f);
    b.SetExternalTexture(GpuTextureId{123}, 0.5f, 0.5f);
    EXPECT_EQ(b.GetTexture(), nullptr);
    EXPECT_EQ(b.GetEffectiveTextureID().value, 123u);
    // The external ID becomes the effective one alone, so the bound ID is still 99. The bias falls
    // back to 0 because no texture is left to supply it.
    EXPECT_EQ(b.GetTextureID().value, 99u);
    EXPECT_EQ(b.GetMipBias(), 0.0f);
    // a moved to the second texture and b was detached, which leaves c as the one user.
    EXPECT_EQ(first->GetTextureSlotUserCount(), 1u);

    // A copy registers with the same texture.
    TextureSlot copy(*c);
    EXPECT_EQ(copy.GetTexture(), first.get());
    EXPECT_EQ(first->GetTextureSlotUserCount(), 2u);

    // The texture goes first: its slots are detached and go later without touching it.
    first.reset();
    EXPECT_EQ(c->GetTexture(), nullptr);
    EXPECT_EQ(copy.GetTexture(), nullptr);
    c.reset();
    EXPECT_EQ(a.GetTexture(), &second);
}

TEST_F(TextureSlotTest, AnEmptySlotTakesTheIDItsDefaultNameLeadsTo)
{
    TestTexture white(41, kTexDim2D, 2, 2);
    Vector4f texel;
    // The bind reports the texel size twice, to the caller's vector and to the device's built-in
    // vector 85, as (1/width, 1/height, width, height): a 2 by 2 texture gives (0.5, 0.5, 2, 2).
    Shadekiln::GetBuiltinTextureSlot(0)->BindBuiltinTexture(&white, &texel, 85);
    EXPECT_EQ(texel, Vector4f(0.5f, 0.5f, 2, 2));
    const float* deviceTexel = device.GetBuiltinParamValues().Vector(85);
    EXPECT_EQ(deviceTexel[0], 0.5f);
    EXPECT_EQ(deviceTexel[3], 2.0f);

    TestTexture global(42, kTexDim2D, 2, 2);
    Shadekiln::GetGlobalProperties()->SetTexture(FastPropertyName("_GlobalDefault"), &global);

    struct DefaultCase
    {
        const char* defaultName;
        uint32_t effective;
    };
    // The built-in name "white" leads to the texture bound above, and "_GlobalDefault" is found in
    // the global sheet. A name with no texture behind it ends at ID 0 and not at the provider's
    // 900 range.
    const DefaultCase cases[] = {{"white", 41}, {"_GlobalDefault", 42}, {"_NotInGlobal", 0}, {"black", 0}};
    for (const DefaultCase& c : cases)
    {
        SCOPED_TRACE(c.defaultName);
        TextureSlotDeclaration declaration;
        declaration.defaultTextureName = c.defaultName;
        TextureSlot slot(declaration);
        // An ID of 0 without a texture is an empty bind. It comes after the built-in slot and the
        // global sheet are filled, so the lookup by name can find them.
        slot.BindTexture(GpuTextureId{}, kTexDimNone, nullptr, nullptr);
        EXPECT_EQ(slot.GetEffectiveTextureID().value, c.effective);
    }

    // Binding no built-in texture empties the built-in slot.
    Shadekiln::GetBuiltinTextureSlot(0)->BindBuiltinTexture(nullptr, nullptr, -1);
    EXPECT_EQ(Shadekiln::GetBuiltinTextureSlot(0)->GetTextureID().value, 0u);
    // The built-in slot outlives this function, so it is the texture's destructor that detaches it
    // when white goes out of scope.
    EXPECT_EQ(white.GetTextureSlotUserCount(), 1u);   // an ID-less bind keeps the registration
}
} // namespace
