// Tests of RenderSettings: its class and stored form, the fog, ambient and spot-cookie values it publishes, and the
// fog mode the pass code reads from it.
#include "render/RenderSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/ColorSpace.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/tests/SerializeTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "serialize/FieldRenames.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"
#include "shaders/PassApply.h"
#include "tests/support/LogCapture.h"
#include "textures/TextureClasses.h"
#include "textures/Texture2D.h"

namespace
{
// Colour space that TestColorSpace hands out. A test switches it by assignment before it calls
// ApplyFog or ApplyAmbient, and SetUp puts it back to gamma so that a linear test leaves nothing
// behind for the next one.
ColorSpace s_ColorSpace = kGammaColorSpace;
bool TestColorSpace(ColorSpace& out)
{
    out = s_ColorSpace;
    return true;
}
bool TestSupportsSRGB()
{
    return true;
}

// Read by SoftOnlyInstanceID whenever it is asked, with 0 standing for no such asset. It outlives
// a test, so the spot-cookie test sets it back to 0 at its end.
InstanceID s_SoftID = 0;
// Resolver for the builtin asset registry. It ignores the string and answers for local ID 10001
// alone; other IDs give 0.
InstanceID SoftOnlyInstanceID(const std::string&, int32_t localID)
{
    return localID == 10001 ? s_SoftID : 0;
}

class RenderSettingsTest : public testing::Test
{
protected:
    // The fixture's device and colour space sources are globals that TearDown has to take back,
    // sources first, then the device, then the classes.
    void SetUp() override
    {
        StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
        GetManagerContext().InitializeClassIDs();
        device = std::make_unique<RecordingGfxDevice>(RecordingGfxCapabilities{});
        SetMainGfxDevice(device.get());
        s_ColorSpace = kGammaColorSpace;
        SetColorSpaceSources({&TestColorSpace, &TestSupportsSRGB});
    }
    void TearDown() override
    {
        SetColorSpaceSources({});
        // The global pointer is cleared before the device is destroyed, so it never points at a
        // dead device.
        SetMainGfxDevice(nullptr);
        device.reset();
        StopRenderClassesWithMaterials();
    }

    static RenderSettings* Create()
    {
        return static_cast<RenderSettings*>(
            Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // For tests that go through Shadekiln::GetRenderSettingsFogMode, which finds the settings by
    // their manager slot. Settings from Create alone are not seen there.
    RenderSettings* CreateInSlot()
    {
        RenderSettings* settings = Create();
        GetManagerContext().SetManager(kRenderSettingsSlot, settings);
        return settings;
    }
    // Turns the parameter name into its index and reads the four floats the device holds under it,
    // so a test sees what was published and not the settings' own fields.
    const float* DeviceVector(const char* name) const
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        return device->GetBuiltinParamValues().Vector(index);
    }

    std::unique_ptr<RecordingGfxDevice> device;
};

// The stored form of the defaults with fog on, written by hand.
StoredBytes DefaultBytes(bool fog, float density)
{
    StoredBytes b;
    // The flag takes one byte, so padding has to follow before the floats of the colour.
    b.Byte(fog ? 1 : 0).Align();
    b.Float(0.5f).Float(0.5f).Float(0.5f).Float(1.0f);   // fog colour
    // Fog mode 3, the density, then the linear start 0 and end 300.
    b.Int(3).Float(density).Float(0.0f).Float(300.0f);
    b.Float(0.2f).Float(0.2f).Float(0.2f).Float(1.0f);   // ambient
    // A reference is stored in 8 bytes, here as two zero ints for a null one.
    b.Int(0).Int(0);                                     // skybox material
    b.Float(0.5f).Float(1.0f).Float(3.0f);
    b.Int(0).Int(0).Int(0).Int(0);                       // halo texture, spot cookie
    return b;
}
} // namespace

TEST_F(RenderSettingsTest, ClassIsTheLevelManagerOfSlotEighteenWithItsDefaults)
{
    // The class ID is compared as a plain number, so renumbering the constant would fail here.
    EXPECT_EQ(ClassRegistry::FindClassIDByName("RenderSettings"), 104);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::RenderSettings, ClassIDs::LevelGameManager));
    EXPECT_EQ(GetManagerContext().GetManagerClassID(kRenderSettingsSlot), 104);

    RenderSettings* settings = Create();
    EXPECT_STREQ(settings->GetName(), "RenderSettings");
    EXPECT_FALSE(settings->m_Fog);
    EXPECT_EQ(settings->m_FogMode, 3);
    EXPECT_EQ(settings->m_FogColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(settings->m_AmbientLight, ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_FLOAT_EQ(settings->m_LinearFogEnd, 300.0f);
    EXPECT_FLOAT_EQ(settings->m_HaloStrength, 0.5f);

    // Reset brings every value back but leaves the references.
    settings->m_Fog = true;
    settings->m_FlareFadeSpeed = 9.0f;
    // No object has this ID. Only the ID is compared below, so nothing needs to be loaded.
    settings->m_SpotCookie = PPtr<Texture2D>(4242);
    settings->Reset();
    EXPECT_FALSE(settings->m_Fog);
    EXPECT_FLOAT_EQ(settings->m_FlareFadeSpeed, 3.0f);
    EXPECT_EQ(settings->m_SpotCookie.GetInstanceID(), 4242);
}

TEST_F(RenderSettingsTest, StoredFormIsByteExactAndReadsBack)
{
    RenderSettings* settings = Create();
    settings->m_Fog = true;
    // The whole buffer is compared, so a field that moves, changes width or loses its padding
    // fails. 0.01 is the default density.
    EXPECT_EQ(WriteObjectToBytes(*settings, 0), DefaultBytes(true, 0.01f).bytes);

    // Out-of-range density and halo strength are clamped by the consistency check after the read.
    StoredBytes stored = DefaultBytes(false, 3.0f);
    RenderSettings* copy = Create();
    // The returned size must equal the stored size, which shows that the read used up every byte.
    // The checks after it would mean nothing on a partly read object, hence the assert.
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *copy, 8, 0), stored.bytes.size());
    // The stored halo strength is a valid 0.5, so the bad value is set by hand. The check then
    // takes density 3 down to 1 and halo strength -2 up to 0.
    copy->m_HaloStrength = -2.0f;
    copy->CheckConsistency();
    EXPECT_FLOAT_EQ(copy->m_FogDensity, 1.0f);
    EXPECT_FLOAT_EQ(copy->m_HaloStrength, 0.0f);
    EXPECT_FALSE(copy->m_Fog);

    const std::string tree = DumpStoredTypeTree(*settings);
    const char* expectedLines[] = {
        "  m_Fog bool 1 0x4800\n",       "  m_FogColor ColorRGBA 16 0x200800\n", "  m_FogMode int 4 0x800\n",
        "  m_LinearFogEnd float 4 0x800\n", "  m_AmbientLight ColorRGBA 16 0x200800\n",
        "  m_SkyboxMaterial PPtr<Material> 8 0x800\n", "  m_HaloStrength float 4 0x0\n",
        "  m_SpotCookie PPtr<Texture2D> 8 0x0\n",
    };
    // Each line is searched for on its own, so this pins name, type, size and flags of these
    // fields but not their order; the byte comparison above covers that.
    for (const char* line : expectedLines)
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

TEST_F(RenderSettingsTest, OldAmbientFieldReadsAsAmbientLight)
{
    // The table is keyed by class and current field name and yields the set of older names.
    const auto* names = GetFieldRenames("RenderSettings", "m_AmbientLight");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count("m_Ambient"), 1u);

    RenderSettings* settings = Create();
    JSONValue fields;
    std::string error;
    ASSERT_TRUE(ParseJSON(R"({"m_Ambient": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1}})", fields, error)) << error;
    JSONFieldReader reader(fields, nullptr);
    // Renames are kept per class, so the reader must know the class before the read or m_Ambient
    // would not be matched to m_AmbientLight.
    reader.SetRenamedFieldsClass("RenderSettings");
    settings->SerializeReadJSON(reader);
    // The JSON holds one field only; the fields it lacks are no error.
    EXPECT_TRUE(reader.Ok()) << reader.GetError();
    EXPECT_EQ(settings->m_AmbientLight, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST_F(RenderSettingsTest, FogOffPublishesFarDistancesNoDensityAndModeZero)
{
    RenderSettings* settings = CreateInSlot();
    // These values stay in the settings for both cases. With fog off the published numbers must
    // therefore come from the publishing step, not from changed fields.
    settings->m_FogMode = 2;
    settings->m_LinearFogStart = 5.0f;
    settings->m_LinearFogEnd = 50.0f;
    settings->m_FogDensity = 0.3f;
    const struct
    {
        bool fog;
        float start, end, density;
        int32_t mode;
    } cases[] = {{false, 10000.0f, 20000.0f, 0.0f, 0}, {true, 5.0f, 50.0f, 0.3f, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fog);
        settings->m_Fog = c.fog;
        settings->OnAfterLoad(0);
        // Each scalar is spread over all four components of its vector.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(DeviceVector("tavix_FogStart")[i], c.start);
            EXPECT_FLOAT_EQ(DeviceVector("tavix_FogEnd")[i], c.end);
            EXPECT_FLOAT_EQ(DeviceVector("tavix_FogDensity")[i], c.density);
        }
        EXPECT_EQ(Shadekiln::GetRenderSettingsFogMode(), c.mode);
    }
    const std::vector<std::string>& calls = device->Calls();
    // Loading the settings also switches the device's lights off, from index 0 on.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DisableLights 0"), calls.end());

    // Without render settings the passes see no fog.
    GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
    EXPECT_EQ(Shadekiln::GetRenderSettingsFogMode(), 0);
}

TEST_F(RenderSettingsTest, FogColourAndAmbientFollowTheColourSpace)
{
    RenderSettings* settings = CreateInSlot();
    // One component for each part of the conversion: 0.04045 is the upper end of the straight
    // segment, 2.0 lies above one, 0.5 lies on the offset curve, and alpha 0.25 must pass
    // unchanged.
    settings->m_FogColor = ColorRGBAf(0.04045f, 2.0f, 0.5f, 0.25f);

    settings->ApplyFog();
    const float* gamma = DeviceVector("tavix_FogColor");
    EXPECT_FLOAT_EQ(gamma[0], 0.04045f);
    EXPECT_FLOAT_EQ(gamma[1], 2.0f);

    s_ColorSpace = kLinearColorSpace;
    settings->ApplyFog();
    const float* linear = DeviceVector("tavix_FogColor");
    EXPECT_FLOAT_EQ(linear[0], 0.04045f / 12.92f);
    // Above one the curve is a plain power without the 0.055 offset, about 5.28 for 2.0, and
    // nothing is clamped.
    EXPECT_FLOAT_EQ(linear[1], std::pow(2.0f, 2.4f));
    EXPECT_FLOAT_EQ(linear[2], std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_FLOAT_EQ(linear[3], 0.25f);

    // Ambient: converted in linear space, then every component halved, alpha included.
    const struct
    {
        ColorSpace space;
        float rgb;
    } cases[] = {{kGammaColorSpace, 0.1f}, {kLinearColorSpace, std::pow((0.2f + 0.055f) / 1.055f, 2.4f) * 0.5f}};
    // From the default 0.2, gamma space gives 0.2 / 2 = 0.1. Linear space first converts 0.2 to
    // about 0.033 and then halves it to about 0.017.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.space);
        s_ColorSpace = c.space;
        settings->ApplyAmbient();
        const float* ambient = device->LastAmbient();
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(ambient[i], c.rgb);
        // Alpha 1 is halved in both spaces but never converted.
        EXPECT_FLOAT_EQ(ambient[3], 0.5f);
    }
}

TEST_F(RenderSettingsTest, FogAmountIsExponentialSquaredInEveryMode)
{
    RenderSettings* settings = Create();
    settings->m_FogDensity = 0.1f;
    EXPECT_EQ(settings->GetFogAmount(50.0f), 0.0f);   // fog off
    settings->m_Fog = true;
    // The amount is 1 - exp(-(density * distance)^2). At density 0.1 and distance 10 the product
    // is 1, giving about 0.632; at distance 100 the exponent is -100 and the fog is practically
    // full. The same numbers must come out for each mode.
    for (int32_t mode : {1, 2, 3})
    {
        SCOPED_TRACE(mode);
        settings->m_FogMode = mode;
        EXPECT_FLOAT_EQ(settings->GetFogAmount(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(settings->GetFogAmount(10.0f), 1.0f - std::exp(-1.0f));
        EXPECT_GT(settings->GetFogAmount(100.0f), 0.9999f);
    }
}

TEST_F(RenderSettingsTest, SpotCookieFallsBackToTheBuiltinSoftTexture)
{
    BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    ASSERT_NE(registry, nullptr);
    s_SoftID = 20002;
    // The registry now knows an ID for the soft texture, but no object with that ID exists yet.
    registry->Initialize(&SoftOnlyInstanceID);
    RenderSettings* settings = Create();

    {
        // Not there yet: no cookie, and the next call looks again.
        LogCapture log;
        EXPECT_EQ(settings->GetSpotCookie(), nullptr);
        EXPECT_TRUE(log.Contains("Soft.psd"));
    }
    // Created under the very ID the resolver gives, so the next lookup finds it. Had the earlier
    // miss been remembered, the call below would still return null.
    Object* soft = Object::CreateFromClassID(ClassIDs::Texture2D, s_SoftID, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(settings->GetSpotCookie(), soft);

    Object* own = Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault);
    // A cookie set on the settings wins over the builtin one, even though that is loaded by now.
    settings->m_SpotCookie = PPtr<Texture2D>(own->GetInstanceID());
    EXPECT_EQ(settings->GetSpotCookie(), own);
    s_SoftID = 0;
    // The registry is shared beyond this test, so it is initialized again while the resolver
    // answers 0 for everything.
    registry->Initialize(&SoftOnlyInstanceID);
}
