// Tests of writing a program's parameter values from property sheets into its value buffer.
#include "shaders/GpuProgramParamValues.h"

#include "gfx/threaded/DisplayListPatch.h"
#include "gfx/GpuProgramParamSet.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "shaders/tests/ShaderTestSupport.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
class GpuProgramParamValuesTest : public ShaderRunTimeFixture
{
};

// Copies with memcpy because an offset in a value buffer need not be aligned for T, and a pointer
// cast would break aliasing rules. There is no bounds check: offset plus sizeof(T) must stay
// inside the vector, and T must be trivially copyable.
template <typename T>
T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
} // namespace

TEST_F(GpuProgramParamValuesTest, ValuesTexturesAndBuffersFollowTheSetsOrder)
{
    GpuProgramParamSet params;
    params.AddVectorParam(0, kParamTypeFloat, 4, "_Color", -1, nullptr);
    params.AddVectorParam(1, kParamTypeFloat, 1, "_Cutoff", -1, nullptr);
    params.AddMatrixParam(2, kParamTypeFloat, "_Warp", 4, 4, -1, nullptr);
    params.AddVectorParam(3, kParamTypeFloat, 4, "_Unset", -1, nullptr);
    params.AddTextureParam(0, -1, "_MainTex", kTexDim2D, nullptr);
    params.AddBufferParam(0, "_Bones", nullptr);
    // A vector takes 16 bytes even with one component, a 4x4 matrix 4 for its count plus 64, a
    // texture 88 and a buffer 8: 48 + 68 + 88 + 8 = 212.
    ASSERT_EQ(params.GetValueBytes(), 16 * 3 + 68 + 88 + 8);

    // "_Unset" and "_Bones" are left out of the sheet, so their entries show what is written for
    // an absent value.
    SheetHolder sheet;
    sheet->SetVector(Name("_Color"), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    sheet->SetFloat(Name("_Cutoff"), 0.5f);
    float warp[16];
    // Sixteen different values, each exact in a float, so a swapped or transposed element would be
    // noticed.
    for (int i = 0; i < 16; ++i)
        warp[i] = static_cast<float>(i) + 0.25f;
    sheet->SetArray(Name("_Warp"), 16, warp);
    TestTexture texture(77, kTexDim2D, 4, 2);
    sheet->SetTexture(Name("_MainTex"), &texture);

    // The 0xEE fill does two jobs: the 16 spare bytes reveal a write past the end, and a zero
    // found inside the block must have been written rather than left over.
    std::vector<uint8_t> bytes(static_cast<size_t>(params.GetValueBytes()) + 16, 0xEE);
    uint8_t* end = Shadekiln::WriteParamValues(params, sheet.get(), bytes.data());
    EXPECT_EQ(end - bytes.data(), params.GetValueBytes());
    EXPECT_EQ(bytes[params.GetValueBytes()], 0xEE);   // nothing past the end
    // Writing the values finalizes the set, which settles the order of its parameters. The walk
    // below is therefore made after the write and takes its order from the set.
    EXPECT_EQ(params.GetState(), GpuProgramParamSet::kStateFinalized);

    // Value parameters come in the finalized (name) order.
    size_t offset = 0;
    for (const GpuProgramValueParam& param : params.GetValueParams())
    {
        const std::string name = FastPropertyName(param.nameIndex).GetName();
        SCOPED_TRACE(name);
        if (name == "_Warp")
        {
            // A matrix entry begins with its element count, and the floats follow from byte 4.
            ASSERT_EQ(ReadAt<int32_t>(bytes, offset), 16);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(ReadAt<float>(bytes, offset + 4 + 4 * i), warp[i]);
            offset += 68;
            continue;
        }
        const float x = ReadAt<float>(bytes, offset);
        // The fourth float of the entry, 3 * 4 = 12 bytes after x.
        const float w = ReadAt<float>(bytes, offset + 12);
        if (name == "_Color")
        {
            EXPECT_EQ(x, 1.0f);
            EXPECT_EQ(w, 4.0f);
        }
        else if (name == "_Cutoff")
        {
            // A float fills x; the rest of its 16 bytes are zero.
            EXPECT_EQ(x, 0.5f);
            EXPECT_EQ(ReadAt<float>(bytes, offset + 4), 0.0f);
            EXPECT_EQ(w, 0.0f);
        }
        else
        {
            // Any name other than the four added fails here. The absent vector reads as zero.
            EXPECT_EQ(name, "_Unset");
            EXPECT_EQ(x, 0.0f);
        }
        offset += 16;
    }
    ASSERT_EQ(offset, 16u * 3 + 68);
    // Textures come after all the value parameters, so this record starts at 48 + 68 = 116.
    const TextureBindRecord record = ReadAt<TextureBindRecord>(bytes, offset);
    EXPECT_EQ(record.textureID, 77u);
    EXPECT_EQ(record.nameIndex, Name("_MainTex").index);
    // The dimension shares its word with other bits, hence the mask.
    EXPECT_EQ(record.bits & kBindRecordDimensionMask, kTexDim2D);
    // The buffer entry follows the 88-byte texture record, at 116 + 88 = 204, and is zero because
    // the sheet has no "_Bones".
    EXPECT_EQ(ReadAt<uint64_t>(bytes, offset + 88), 0u);
}

TEST_F(GpuProgramParamValuesTest, LongSheetArraysAreCutToTheMatrixEntry)
{
    GpuProgramParamSet params;
    params.AddMatrixParam(0, kParamTypeFloat, "_Bones", 4, 4, -1, nullptr);
    SheetHolder sheet;
    // Four matrices' worth of floats for an entry that holds one.
    std::vector<float> many(64, 3.0f);
    sheet->SetArray(Name("_Bones"), 64, many.data());
    // The spare 64 bytes keep a short overrun inside the vector, where the 0xEE check can see it.
    std::vector<uint8_t> bytes(static_cast<size_t>(params.GetValueBytes()) + 64, 0xEE);
    uint8_t* end = Shadekiln::WriteParamValues(params, sheet.get(), bytes.data());
    EXPECT_EQ(end - bytes.data(), 68);
    // The stored count is the cut one, 16 and not 64, and so the entry is 4 + 16 * 4 = 68 bytes.
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0), 16);
    EXPECT_EQ(bytes[68], 0xEE);
}

// Into a display list: every value from the global sheet, a built-in or a default gets its patch entry at its place
// in the buffer, the material's own values none; an absent texture fails the recording.
TEST_F(GpuProgramParamValuesTest, RecordedValuesCarryPatchEntriesForSharedAndAbsentValues)
{
    // The parameters cover the three sources: "_Color" comes from the material, "_Cutoff" and
    // "_MainTex" from the global sheet, and "_Warp" and "_Unset" from neither.
    GpuProgramParamSet params;
    params.AddVectorParam(0, kParamTypeFloat, 4, "_Color", -1, nullptr);
    params.AddVectorParam(1, kParamTypeFloat, 1, "_Cutoff", -1, nullptr);
    params.AddMatrixParam(2, kParamTypeFloat, "_Warp", 4, 4, -1, nullptr);
    params.AddVectorParam(3, kParamTypeFloat, 4, "_Unset", -1, nullptr);
    params.AddTextureParam(0, -1, "_MainTex", kTexDim2D, nullptr);
    SheetHolder sheet;
    sheet->SetVector(Name("_Color"), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    Shadekiln::PropertySheet& global = *Shadekiln::GetGlobalProperties();
    global.SetFloat(Name("_Cutoff"), 0.5f);
    TestTexture texture(77, kTexDim2D, 4, 2);
    global.SetTexture(Name("_MainTex"), &texture);

    std::vector<uint8_t> bytes(static_cast<size_t>(params.GetValueBytes()), 0);
    DisplayListPatchTables patches;
    // The flag is shared by both writes of this test, so it is checked after the first one, before
    // the second raises it.
    bool failed = false;
    Shadekiln::WriteParamValues(params, sheet.get(), bytes.data(), &patches, &failed);
    EXPECT_FALSE(failed);

    // Where each value parameter landed, in the finalized order.
    std::map<std::string, uint64_t> offsets;
    uint64_t offset = 0;
    // Offsets are gathered after the write, once the order is final, in steps of 68 for the matrix
    // and 16 for a vector.
    for (const GpuProgramValueParam& param : params.GetValueParams())
    {
        const std::string name = FastPropertyName(param.nameIndex).GetName();
        offsets[name] = offset;
        offset += name == "_Warp" ? 68 : 16;
    }
    ASSERT_EQ(patches.floats.Size(), 1u);
    EXPECT_EQ(patches.floats[0].nameIndex, Name("_Cutoff").index);
    // The entry holds the place of the value in the global sheet, not a copy of the number.
    EXPECT_EQ(patches.floats[0].value, global.FindFloat(Name("_Cutoff")));
    EXPECT_EQ(patches.floats[0].offset, offsets["_Cutoff"]);
    ASSERT_EQ(patches.vectors.Size(), 1u);   // "_Color" is the material's own
    EXPECT_EQ(patches.vectors[0].nameIndex, Name("_Unset").index);
    // A null value marks a parameter that no sheet supplies.
    EXPECT_EQ(patches.vectors[0].value, nullptr);
    EXPECT_EQ(patches.vectors[0].offset, offsets["_Unset"]);
    ASSERT_EQ(patches.matrices.Size(), 1u);
    EXPECT_EQ(patches.matrices[0].value, nullptr);
    EXPECT_EQ(patches.matrices[0].offset, offsets["_Warp"] + 4);   // after the element count
    ASSERT_EQ(patches.bindings.Size(), 1u);
    EXPECT_EQ(patches.bindings[0].textureName, Name("_MainTex").index);
    // The record's place is the size of all the value entries before it, 48 + 68 = 116.
    EXPECT_EQ(patches.bindings[0].offset, 16u * 3 + 68);
    EXPECT_EQ(patches.bindings[0].flags, static_cast<uint32_t>(kDisplayListRefreshBinding));
    EXPECT_NE(patches.bindings[0].slot, nullptr);
    EXPECT_TRUE(patches.textures.Empty());

    // The same set without any texture for "_MainTex": the default would stay in the recording for good.
    GpuProgramParamSet absent;
    // "_Missing" is in neither sheet, so the write raises the flag and adds no binding entry.
    absent.AddTextureParam(0, -1, "_Missing", kTexDim2D, nullptr);
    std::vector<uint8_t> absentBytes(static_cast<size_t>(absent.GetValueBytes()), 0);
    DisplayListPatchTables absentPatches;
    Shadekiln::WriteParamValues(absent, sheet.get(), absentBytes.data(), &absentPatches, &failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(absentPatches.bindings.Empty());
}

// A texture of the material's own sheet whose texel-size companion is shared (a built-in texture name's companion
// is a device built-in value) has its binding refreshed at each call; one whose companion is the sheet's own is
// frozen with the recording.
TEST_F(GpuProgramParamValuesTest, ATextureWhoseTexelSizeIsSharedIsRefreshed)
{
    struct Case
    {
        const char* name;
        bool refreshed;
    };
    const Case cases[] = {{"white", true}, {"_Detail", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GpuProgramParamSet params;
        params.AddTextureParam(0, -1, c.name, kTexDim2D, nullptr);
        SheetHolder sheet;
        TestTexture texture(78, kTexDim2D, 8, 4);
        sheet->SetTexture(Name(c.name), &texture);
        int32_t texelSource = -1;
        // Confirms the premise first: the companion "white_TexelSize" is a built-in value, while
        // "_Detail_TexelSize" was put into the sheet by SetTexture, as nothing else here sets it.
        Shadekiln::PropertySheet::LookupVectorValue(sheet.get(), Name((std::string(c.name) + "_TexelSize").c_str()),
                                                    texelSource);
        EXPECT_EQ(texelSource, c.refreshed ? kPropertySourceBuiltin : kPropertySourceSheet);

        std::vector<uint8_t> bytes(static_cast<size_t>(params.GetValueBytes()), 0);
        DisplayListPatchTables patches;
        bool failed = false;
        Shadekiln::WriteParamValues(params, sheet.get(), bytes.data(), &patches, &failed);
        EXPECT_FALSE(failed);
        if (c.refreshed)
        {
            ASSERT_EQ(patches.bindings.Size(), 1u);
            EXPECT_EQ(patches.bindings[0].textureName, Name(c.name).index);
            EXPECT_EQ(patches.bindings[0].flags, static_cast<uint32_t>(kDisplayListRefreshBinding));
            // The texture is the set's one parameter, so its record is at the start of the buffer.
            EXPECT_EQ(patches.bindings[0].offset, 0u);
        }
        else
            EXPECT_TRUE(patches.bindings.Empty());
    }
}
