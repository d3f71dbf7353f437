// Tests of binding a pass's programs through GraphicsHelper: fog variants on first use, value blocks from the
// sheet, and the plain path of devices that are not threadable.
#include "shaders/GraphicsHelper.h"

#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/tests/ShaderTestSupport.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Exists to be pointed at: the tests compare its address, and applying parameters does nothing.
class PlainProgram : public GpuProgram
{
public:
    void ApplyParameters(const GpuProgramParamSet&, const uint8_t*) override {}
};

// Keeps what the helper hands over; the fog variant of a program is the program with its own parameter set.
class ProgramBindingDevice : public RecordingGfxDevice
{
public:
    // The capabilities go to the base constructor, so they come from a static function that needs
    // no finished object.
    explicit ProgramBindingDevice(bool threadable) : RecordingGfxDevice(Capabilities(threadable)) {}

    void EnableFog(const GfxFogParams& fog) override { fogMode = fog.mode; }
    GpuProgram* PatchProgramForFog(GpuProgramVariantSet& set, int32_t mode) override
    {
        ++patches;
        // Filling the mode's slot marks the variant as built, so a later bind in the same mode
        // asks for no new patch. This holds for mode 0 too, whose slot is separate from the base
        // slot.
        set.programs[mode] = set.programs[GpuProgramVariantSet::kBaseSlot];
        if (mode != 0)
        {
            // Mode 0 gets no parameter set of its own; the helper then binds the base one, as the
            // last check of the variant test shows.
            set.params[mode] = std::make_unique<GpuProgramParamSet>();
            set.params[mode]->AddVectorParam(0, kParamTypeFloat, 4, "_FogTint", -1, nullptr);
        }
        return set.programs[mode];
    }
    void SetShadersThreadable(const void* const channels[kShaderStageCount],
                              GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParamSet* const params[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount]) override
    {
        ++binds;
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            boundPrograms[stage] = programs[stage];
            boundParams[stage] = params[stage];
            boundChannels[stage] = channels[stage];
            // Clearing first keeps a stage without a buffer from showing the block of an earlier
            // bind.
            blocks[stage].clear();
            if (buffers[stage] != nullptr)
                blocks[stage].assign(buffers[stage], buffers[stage] + params[stage]->GetValueBytes());
        }
    }

    int32_t patches = 0;
    int32_t binds = 0;
    GpuProgram* boundPrograms[kShaderStageCount] = {};
    const GpuProgramParamSet* boundParams[kShaderStageCount] = {};
    const void* boundChannels[kShaderStageCount] = {};
    std::vector<uint8_t> blocks[kShaderStageCount];

private:
    static RecordingGfxCapabilities Capabilities(bool threadable)
    {
        RecordingGfxCapabilities capabilities;
        capabilities.threadable = threadable;
        return capabilities;
    }
};

class GraphicsHelperTest : public ShaderRunTimeFixture
{
protected:
    void SetUp() override
    {
        // The base fixture starts the run time before the first parameter is named.
        ShaderRunTimeFixture::SetUp();
        set.programs[GpuProgramVariantSet::kBaseSlot] = &program;
        set.params[GpuProgramVariantSet::kBaseSlot] = std::make_unique<GpuProgramParamSet>();
        set.params[GpuProgramVariantSet::kBaseSlot]->AddVectorParam(0, kParamTypeFloat, 4, "_Color", -1, nullptr);
        set.channels = std::make_unique<VertexChannelBindings>();
    }

    // The set holds a bare pointer to this program, which is declared first and so destroyed after
    // the set.
    PlainProgram program;
    GpuProgramVariantSet set;
};

// The block must hold at least four bytes; the caller asserts its size beforehand.
float FirstFloat(const std::vector<uint8_t>& block)
{
    float value = 0.0f;
    memcpy(&value, block.data(), sizeof(value));
    return value;
}
} // namespace

TEST_F(GraphicsHelperTest, VariantIsBuiltOnceAndGetsTheSheetsValues)
{
    ProgramBindingDevice bindingDevice(true);
    SheetHolder sheet;
    sheet->SetVector(Name("_Color"), Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    sheet->SetVector(Name("_FogTint"), Vector4f(9.0f, 0.0f, 0.0f, 0.0f));
    GpuProgramVariantSet* sets[kShaderStageCount] = {};
    // Stage 1 alone has a variant set, so stage 2 must be bound with no program.
    sets[1] = &set;

    // The cases run in order on one device and one set, and patchesAfter is a running total: it
    // goes 1, 1, 2, 2, 2 because a repeated mode finds its variant ready.
    struct BindCase
    {
        const char* what;
        int32_t fogMode;
        int32_t patchesAfter;
        float firstValue;
    };
    const BindCase cases[] = {
        {"no fog builds variant 0", 0, 1, 0.25f},
        {"no fog again", 0, 1, 0.25f},
        {"exponential fog builds its variant", 2, 2, 9.0f},
        {"exponential fog again", 2, 2, 9.0f},
        // A negative mode counts as no fog.
        {"negative mode", -1, 2, 0.25f},
    };
    for (const BindCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GfxFogParams fog;
        fog.mode = c.fogMode;
        bindingDevice.EnableFog(fog);
        GraphicsHelper::SetShaders(bindingDevice, sets, sheet.get());
        EXPECT_EQ(bindingDevice.patches, c.patchesAfter);
        EXPECT_EQ(bindingDevice.boundPrograms[1], &program);
        EXPECT_EQ(bindingDevice.boundPrograms[2], nullptr);
        EXPECT_EQ(bindingDevice.boundChannels[1], set.channels.get());
        ASSERT_EQ(bindingDevice.blocks[1].size(), 16u);
        // The first float tells which parameter set was used: 0.25 is the x of "_Color" from the
        // base set, 9 the x of "_FogTint" from the fog variant's.
        EXPECT_EQ(FirstFloat(bindingDevice.blocks[1]), c.firstValue);
    }
    EXPECT_EQ(bindingDevice.boundParams[1], set.params[GpuProgramVariantSet::kBaseSlot].get());
}

TEST_F(GraphicsHelperTest, DeviceThatIsNotThreadableGetsTheBasePrograms)
{
    ProgramBindingDevice plainDevice(false);
    GpuProgramVariantSet* sets[kShaderStageCount] = {};
    sets[1] = &set;
    // The sheet may be null here because the plain path writes no value block: nothing is patched
    // or bound through SetShadersThreadable, and the stage simply becomes active.
    GraphicsHelper::SetShaders(plainDevice, sets, nullptr);
    EXPECT_EQ(plainDevice.patches, 0);
    EXPECT_EQ(plainDevice.binds, 0);
    EXPECT_TRUE(plainDevice.IsShaderActive(1));
    EXPECT_FALSE(plainDevice.IsShaderActive(2));
}
