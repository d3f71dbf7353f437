// Procedural textures on both OpenGL ES devices on Mesa across the reloads of the texture quality limit and of a
// device refresh: each resets the generated textures and generates them again, so the device shows the package's
// pixels even after the texture's device image was overwritten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TextureFormat.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "object/ClassRegistry.h"
#include "kits/substance/Package.h"
#include "kits/substance/SubstanceKit.h"
#include "scripting/TextAsset.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "textures/ProceduralMaterial.h"
#include "textures/ProceduralTexture.h"
#include "textures/SubstanceSystem.h"
#include "textures/tests/gl/TexturePixelsSupport.h"

namespace ts = tavix::substance;

namespace
{
// Generates a two-colour checker through the substance system, blackens its device image, triggers
// a reload and compares the drawn pixels with a picture computed on the CPU. The UIDs tie the
// pieces together: the package's output binds its colours to two inputs, the material supplies
// values under the same input UIDs, and the texture names the output. The system must exist before
// a material is queued, and it has to become idle before pixels are compared.
constexpr int kSide = 8;
constexpr uint32_t kFirstUID = 1;
constexpr uint32_t kSecondUID = 2;
constexpr uint32_t kCheckerUID = 40;
// The two colours as bytes round(v x 255).
constexpr float kFirst[4] = {0.2f, 0.8f, 0.4f, 1.0f};
// As bytes this is 255, 51, 153 against 51, 204, 102 for kFirst: the two differ in every colour
// channel, so swapped cells fail.
constexpr float kSecond[4] = {1.0f, 0.2f, 0.6f, 1.0f};

// An 8 x 8 checker of 2 x 2 cells: the first input where column + row is even.
std::vector<uint8_t> CheckerPackage()
{
    ts::Package package;
    for (uint32_t uid : {kFirstUID, kSecondUID})
    {
        ts::PackageInput input;
        input.uid = uid;
        input.type = ts::kInputFloat4;
        package.inputs.push_back(input);
    }
    ts::PackageOutput checker;
    checker.uid = kCheckerUID;
    checker.width = kSide;
    checker.height = kSide;
    checker.generator = ts::kGeneratorChecker;
    checker.mipCount = 0;
    // The colours are bound by UID rather than stored in the output, so they come from the
    // material's inputs.
    checker.parameters[0].binding = kFirstUID;
    checker.parameters[1].binding = kSecondUID;
    // Two cells per side make each cell 8 / 2 = 4 texels wide, which is the divisor
    // ExpectedChecker uses.
    checker.parameters[2].value[0] = 2.0f;
    package.outputs.push_back(checker);
    return ts::WritePackage(package);
}

// Works the picture out without the generator. Texel (5, 2) gives 5 / 4 + 2 / 4 = 1, which is odd,
// so it takes kSecond.
std::vector<uint8_t> ExpectedChecker()
{
    auto byte = [](float v) { return static_cast<uint8_t>(v * 255.0f + 0.5f); };
    std::vector<uint8_t> rgba(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const float* colour = ((x / 4 + y / 4) % 2 == 0) ? kFirst : kSecond;
            for (int c = 0; c < 4; ++c)
                rgba[size_t(y * kSide + x) * 4 + size_t(c)] = byte(colour[c]);
        }
    return rgba;
}

// The uid must be that of a package input, and the altered list names the checker as the output
// that depends on this value.
SubstanceInput ColourInput(const std::string& name, uint32_t uid, const float colour[4])
{
    SubstanceInput input;
    input.name = name;
    input.type = 4;
    input.internalType = ts::kInputFloat4;
    input.internalIdentifier = uid;
    for (int c = 0; c < 4; ++c)
        input.value.scalar[c] = colour[c];
    input.alteredTexturesUID = {kCheckerUID};
    return input;
}

class ProceduralReloadTest : public TexturePixelsFileTest
{
protected:
    ProceduralReloadTest() : TexturePixelsFileTest(kSide) {}
    void SetUp() override
    {
        // The extra classes get their callbacks before the base SetUp runs, and the system is
        // created after it.
        for (auto [classID, registration] :
             {std::pair{ClassIDs::TextAsset, &TextAsset::RegisterClass}, std::pair{ClassIDs::Shader, &Shader::RegisterClass},
              std::pair{ClassIDs::ScriptMapper, &ScriptMapper::RegisterClass},
              std::pair{ClassIDs::Material, &Material::RegisterClass}})
            SetCoreClassCallbacks(classID, {registration, nullptr, nullptr, nullptr});
        TexturePixelsFileTest::SetUp();
        SubstanceSystem::Create();
    }
    void TearDown() override
    {
        TexturePixelsFileTest::TearDown();  // the class clean-up destroys the system
        // The quality limit case leaves the static limit at 1, so it is put back for the tests
        // that follow.
        Texture::SetTextureQualityLimit(0, false);
    }

    // A generated material of the checker package; its texture is drawn with point sampling.
    ProceduralTexture* GenerateChecker()
    {
        package = CheckerPackage();
        auto* archive = static_cast<SubstanceArchive*>(
            Object::CreateFromClassID(ClassIDs::SubstanceArchive, 0, kMemBaseObject, kCreateObjectDefault));
        // The bytes are held in a fixture member, so this pointer stays valid after the method
        // returns.
        archive->SetPackageData(package.data(), static_cast<uint32_t>(package.size()));
        auto* texture = static_cast<ProceduralTexture*>(
            Object::CreateFromClassID(ClassIDs::ProceduralTexture, 0, kMemBaseObject, kCreateObjectDefault));
        // The output UID goes in the upper 32 bits, with the lower half zero: 40 becomes
        // 0x2800000000.
        texture->SetSubstanceTextureUID(uint64_t(kCheckerUID) << 32);
        texture->SetFormat(1);  // RGBA32
        texture->AlphaSourceIsGrayscale = false;
        texture->OnAfterLoadThreaded();
        texture->SetFilterMode(0);
        auto* material = static_cast<ProceduralMaterial*>(
            Object::CreateFromClassID(ClassIDs::ProceduralMaterial, 0, kMemBaseObject, kCreateObjectDefault));
        material->SetLoadingBehavior(2);
        material->SetSubstancePackage(PPtr<SubstanceArchive>(archive));
        material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
        material->GetInputs().push_back(ColourInput("first", kFirstUID, kFirst));
        material->GetInputs().push_back(ColourInput("second", kSecondUID, kSecond));
        // The package, texture list and inputs are all set by now; the references are resolved
        // before the material is queued.
        material->ResolveReferences(false);
        SubstanceSystem::Get()->QueueGeneration(*material);
        // Queueing does not wait for the result, so this blocks until the texture can be checked
        // by the caller.
        SubstanceSystem::Get()->WaitForIdle(nullptr);
        return texture;
    }
    // Overwrites the texture's device image with opaque black, as a lost or reset device would leave it.
    void Overwrite(const ProceduralTexture& texture)
    {
        // Black with alpha 255 matches neither checker colour, so a reload that generates nothing
        // cannot pass.
        std::vector<uint8_t> black(kSide * kSide * 4, 0);
        for (size_t i = 3; i < black.size(); i += 4)
            black[i] = 255;
        GfxTextureUpload image;
        image.data = black.data();
        image.dataSizeBytes = int32_t(black.size());
        image.width = kSide;
        image.height = kSide;
        image.format = kTexFormatRGBA32;
        image.mipCount = 1;
        image.uploadFlags = 1;
        target.Device().UploadTexture2D(texture.GetTextureID(), 2, image);
        std::vector<uint8_t> pixels;
        // Drawing here proves that the black image is really what the device shows; without it, a
        // later match could come from the old pixels.
        ASSERT_TRUE(target.DrawAndReadBack(texture.GetTextureID(), pixels));
        ExpectPixelsMatchImage(pixels, kTexFormatRGBA32, black.data(), "overwritten");
    }

    std::vector<uint8_t> package;
};

INSTANTIATE_TEST_SUITE_P(Devices, ProceduralReloadTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<TexturePixelsDeviceCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace

TEST_P(ProceduralReloadTest, QualityLimitAndDeviceRefreshGenerateThePixelsAgain)
{
    ProceduralTexture* texture = GenerateChecker();
    ASSERT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated);
    const std::vector<uint8_t> expected = ExpectedChecker();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(target.DrawAndReadBack(texture->GetTextureID(), pixels));
    ExpectPixelsMatchImage(pixels, kTexFormatRGBA32, expected.data(), "generated");

    const struct
    {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*reload)();
    } reloads[] = {
        {"device refresh", [] { Texture::RefreshAllOnDevice(true, true, false); }},
        // Level 1 of the chain (4 x 4 with cells of 2) is drawn point-sampled over the 8 x 8 target: the same picture.
        {"lower quality limit", [] { Texture::SetTextureQualityLimit(1, true); }},
    };
    for (const auto& reload : reloads)
    {
        // Done for each case, so the second cannot pass on pixels the first one generated.
        Overwrite(*texture);
        reload.reload();
        // Generation may still be pending when the reload returns, so the system is updated by
        // hand until it has no work left.
        while (!SubstanceSystem::Get()->IsIdle())
            SubstanceSystem::Get()->Update(false);
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadGenerated) << reload.what;
        ASSERT_TRUE(target.DrawAndReadBack(texture->GetTextureID(), pixels));
        // One expected picture serves both cases. At level 1, target pixel (5, 2) reads texel (2,
        // 1), and 2 / 2 + 1 / 2 = 1 is odd, so it is kSecond just as at full size.
        ExpectPixelsMatchImage(pixels, kTexFormatRGBA32, expected.data(), reload.what);
    }
}
