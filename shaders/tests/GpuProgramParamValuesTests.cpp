// Tests of writing a program's parameter values from property sheets into its value buffer.
#include "shaders/GpuProgramParamValues.h"

#include "gfx/GpuProgramParamSet.h"
#include "shaders/TextureSlot.h"
#include "shaders/tests/ShaderTestSupport.h"

#include <cstring>
#include <vector>

namespace
{
class GpuProgramParamValuesTest : public ShaderRunTimeFixture
{
};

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
    ASSERT_EQ(params.GetValueBytes(), 16 * 3 + 68 + 88 + 8);

    SheetHolder sheet;
    sheet->SetVector(Name("_Color"), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    sheet->SetFloat(Name("_Cutoff"), 0.5f);
    float warp[16];
    for (int i = 0; i < 16; ++i)
        warp[i] = static_cast<float>(i) + 0.25f;
    sheet->SetArray(Name("_Warp"), 16, warp);
    TestTexture texture(77, kTexDim2D, 4, 2);
    sheet->SetTexture(Name("_MainTex"), &texture);

    std::vector<uint8_t> bytes(static_cast<size_t>(params.GetValueBytes()) + 16, 0xEE);
    uint8_t* end = Shadekiln::WriteParamValues(params, sheet.get(), bytes.data());
    EXPECT_EQ(end - bytes.data(), params.GetValueBytes());
    EXPECT_EQ(bytes[params.GetValueBytes()], 0xEE);   // nothing past the end
    EXPECT_EQ(params.GetState(), GpuProgramParamSet::kStateFinalized);

    // Value parameters come in the finalized (name) order.
    size_t offset = 0;
    for (const GpuProgramValueParam& param : params.GetValueParams())
    {
        const std::string name = FastPropertyName(param.nameIndex).GetName();
        SCOPED_TRACE(name);
        if (name == "_Warp")
        {
            ASSERT_EQ(ReadAt<int32_t>(bytes, offset), 16);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(ReadAt<float>(bytes, offset + 4 + 4 * i), warp[i]);
            offset += 68;
            continue;
        }
        const float x = ReadAt<float>(bytes, offset);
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
            EXPECT_EQ(name, "_Unset");
            EXPECT_EQ(x, 0.0f);
        }
        offset += 16;
    }
    ASSERT_EQ(offset, 16u * 3 + 68);
    const TextureBindRecord record = ReadAt<TextureBindRecord>(bytes, offset);
    EXPECT_EQ(record.textureID, 77u);
    EXPECT_EQ(record.nameIndex, Name("_MainTex").index);
    EXPECT_EQ(record.bits & kBindRecordDimensionMask, kTexDim2D);
    EXPECT_EQ(ReadAt<uint64_t>(bytes, offset + 88), 0u);
}

TEST_F(GpuProgramParamValuesTest, LongSheetArraysAreCutToTheMatrixEntry)
{
    GpuProgramParamSet params;
    params.AddMatrixParam(0, kParamTypeFloat, "_Bones", 4, 4, -1, nullptr);
    SheetHolder sheet;
    std::vector<float> many(64, 3.0f);
    sheet->SetArray(Name("_Bones"), 64, many.data());
    std::vector<uint8_t> bytes(static_cast<size_t>(params.GetValueBytes()) + 64, 0xEE);
    uint8_t* end = Shadekiln::WriteParamValues(params, sheet.get(), bytes.data());
    EXPECT_EQ(end - bytes.data(), 68);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0), 16);
    EXPECT_EQ(bytes[68], 0xEE);
}
