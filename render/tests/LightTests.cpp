// Tests of Light and the light registry: the class and its stored form, the load-time checks, the derived values
// (light texture, keyword, final colour, light matrix, fixed-function record), registry membership and halos.
#include "render/Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/ColorSpace.h"
#include "core/TextureFormat.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "object/tests/SerializeTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/Flare.h"
#include "render/FlareManager.h"
#include "render/HaloManager.h"
#include "render/LightRegistry.h"
#include "render/RenderSettings.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "tests/support/LogCapture.h"
#include "textures/BuiltinTextures.h"
#include "textures/Cubemap.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
// Tests switch the colour space by writing this variable, which the light code reads through
// TestColorSpace. SetUp puts it back to gamma, so a test that ends in linear space doesn't affect
// the next one.
ColorSpace s_ColorSpace = kGammaColorSpace;
// The result says whether an answer was given and the space itself goes out through the parameter.
// Returning true keeps the caller on the value in s_ColorSpace.
bool TestColorSpace(ColorSpace& out)
{
    out = s_ColorSpace;
    return true;
}
bool TestSupportsSRGB()
{
    return true;
}

// Each test gets a fresh recording device and freshly started render classes. The device stands in
// for real graphics, so a test can read back the vectors that a light sent. Manager slots start
// empty: a test that needs render settings or halos has to create them itself, and some tests
// depend on their absence.
class LightTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
        GetManagerContext().InitializeClassIDs();
        // The fixture owns the device while the graphics layer gets the raw pointer, so the device
        // must live until TearDown has cleared that pointer.
        device = std::make_unique<RecordingGfxDevice>(RecordingGfxCapabilities{});
        SetMainGfxDevice(device.get());
        s_ColorSpace = kGammaColorSpace;
        SetColorSpaceSources({&TestColorSpace, &TestSupportsSRGB});
        Shadekiln::InitializeRunTime();
    }
    void TearDown() override
    {
        Shadekiln::CleanupRunTime();
        // The active keywords are state shared by the whole process. The keyword test leaves bits
        // set, which would otherwise carry over into later tests.
        SetActiveShaderKeywords(0);
        SetColorSpaceSources({});
        StopRenderClassesWithMaterials();
        CleanupBuiltinTextures();
        // The main device pointer is cleared before the device is destroyed, so that it never
        // points at a dead object. The steps above run while the device still exists.
        SetMainGfxDevice(nullptr);
        device.reset();
        // These are the two slots that the helpers below fill. Emptying them stops the next test
        // from finding a manager made by this one.
        for (int32_t slot : {kRenderSettingsSlot, kHaloManagerSlot})
            GetManagerContext().SetManager(slot, nullptr);
    }

    // Makes a light without a game object, so it has no transform, layer or name. That suits tests
    // of settings and derived values; anything that needs a place or the registry uses
    // CreateOnGameObject.
    static Light* CreateLoose()
    {
        return static_cast<Light*>(Object::CreateFromClassID(ClassIDs::Light, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // An enabled light on a new active game object: a registry member.
    static Light* CreateOnGameObject(const char* name, int32_t type = kLightPoint)
    {
        // The light is created with its default type and becomes a registry member before SetType
        // runs, so a type other than point also exercises a change on a live light.
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform", "Light"});
        auto* light = static_cast<Light*>(gameObject->FindComponentOfExactClass(ClassIDs::Light));
        light->SetType(type);
        return light;
    }
    // A cubemap comes back through a Texture2D pointer too, so one variable can hold either kind
    // of cookie. Width and height count for plain 2D textures alone, which is why the callers pass
    // 0, 0 for a cubemap.
    static Texture2D* NewTexture(int32_t classID, int32_t width, int32_t height)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        if (classID == ClassIDs::Texture2D)
        {
            // EXPECT is used because the ASSERT macros return without a value and so can't stand
            // in a function that returns a pointer.
            EXPECT_TRUE(texture->Resize(width, height, kTexFormatRGBA32, false));
        }
        return texture;
    }
    // Places the settings in their slot without running OnAfterLoad. A test that wants the effect
    // of a load must make that call itself, as the test of waiting lights does.
    static RenderSettings* CreateRenderSettingsInSlot()
    {
        auto* settings = static_cast<RenderSettings*>(
            Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().SetManager(kRenderSettingsSlot, settings);
        return settings;
    }
    // A second call replaces the manager in the slot but doesn't destroy the earlier object. The
    // test of a light that outlives its scene relies on this to imitate a change of scene.
    static HaloManager* CreateHaloManagerInSlot()
    {
        auto* halos = static_cast<HaloManager*>(
            Object::CreateFromClassID(ClassIDs::HaloManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().SetManager(kHaloManagerSlot, halos);
        return halos;
    }
    // Lists the lights by the names of their game objects, in registry order, so a failed
    // comparison prints readable names. Every registered light must have a game object, because
    // the pointer is used without a check.
    static std::vector<std::string> RegistryNames()
    {
        std::vector<Light*> lights;
        GetLightRegistry().CollectAll(lights);
        std::vector<std::string> names;
        for (Light* light : lights)
            names.push_back(light->GetGameObjectPtr()->GetName());
        return names;
    }
    const float* DeviceVector(int32_t index) const { return device->GetBuiltinParamValues().Vector(index); }

    std::unique_ptr<RecordingGfxDevice> device;
};

// The stored form of a light, written by hand from the field table.
struct StoredLight
{
    // The defaults here equal those of a new Light: the first comparison in the stored form test
    // fails if either side changes alone. Type 2 is a point light and type 0 a spot light.
    int32_t type = 2;
    float color[4] = {1, 1, 1, 1};
    float intensity = 1.0f, range = 10.0f, spotAngle = 30.0f, cookieSize = 10.0f;
    int32_t shadowType = 0, shadowResolution = -1;
    float strength = 1.0f, bias = 0.05f, softness = 4.0f, softnessFade = 1.0f;
    bool drawHalo = false, lightmapped = false;
    int32_t renderMode = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t lightmapping = 1;

    // The order of the calls is the format, so a new field must go in at its exact place.
    // m_Enabled is aligned on its own, while the two flags m_DrawHalo and m_ActuallyLightmapped
    // sit side by side and share one alignment.
    std::vector<uint8_t> Bytes() const
    {
        StoredBytes b;
        b.Int(0).Int(0);                       // m_GameObject: file ID, path ID
        b.Byte(1).Align();                     // m_Enabled
        b.Int(type);
        b.Float(color[0]).Float(color[1]).Float(color[2]).Float(color[3]);
        b.Float(intensity).Float(range).Float(spotAngle).Float(cookieSize);
        b.Int(shadowType).Int(shadowResolution);   // m_Shadows
        b.Float(strength).Float(bias).Float(softness).Float(softnessFade);
        b.Int(0).Int(0);                       // m_Cookie
        b.Byte(drawHalo ? 1 : 0).Byte(lightmapped ? 1 : 0).Align();
        b.Int(0).Int(0);                       // m_Flare
        // The cast keeps the bits of the mask: 0xFFFFFFFF is written as the int -1, which has the
        // same four bytes.
        b.Int(renderMode).Int(static_cast<int32_t>(cullingMask)).Int(lightmapping);
        return b.bytes;
    }
};

// The sRGB curve below 1, worked out on its own.
float SRGBToLinear(float c)
{
    // Takes the straight segment up to and including 0.04045 and the power curve above it. For
    // example 0.5 gives about 0.2140. It doesn't call the code under test, so an error there can't
    // hide in the expected value.
    return c <= 0.04045f ? c / 12.92f : static_cast<float>(std::pow((c + 0.055) / 1.055, 2.4));
}

// Returns x, y and z before any division by w and hands w out separately, worked out from the
// fourth row. The spot light check divides by it; the point light check expects it to be 1.
Vector3f Apply(const Matrix4x4f& m, const Vector3f& p, float& outW)
{
    outW = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    return m.MultiplyPoint3(p);
}
} // namespace

TEST_F(LightTest, ClassIsABehaviourWithTheStoredDefaults)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("Light"), 108);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::Light, ClassIDs::Behaviour));

    Light* light = CreateLoose();
    EXPECT_TRUE(light->GetEnabled());
    EXPECT_EQ(light->GetType(), kLightPoint);
    EXPECT_EQ(light->GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(light->GetRange(), 10.0f);
    EXPECT_EQ(light->GetSpotAngle(), 30.0f);
    EXPECT_EQ(light->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(light->GetLightmapping(), kLightmappingAuto);
    EXPECT_EQ(light->GetShadows().m_Resolution, -1);
    EXPECT_EQ(light->GetShadows().m_Bias, 0.05f);
    // The two handles mark "none" differently: 0 for a halo and -1 for a flare. A flare handle of
    // 0 is therefore a valid one.
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    EXPECT_TRUE(light->GetWorldToLightMatrix().IsIdentity(1e-6f));

    // Reset brings the settings back but keeps the cookie and the bake flag.
    Texture2D* cookie = NewTexture(ClassIDs::Texture2D, 4, 4);
    // The settings are moved off their defaults first, so a Reset that did nothing would fail the
    // checks. The 2D cookie survives although the light is a point light again, a pairing that
    // CheckConsistency would drop; Reset must not apply that rule.
    light->SetType(kLightSpot);
    light->SetRange(3.0f);
    light->SetCullingMask(6);
    light->SetCookie(cookie);
    light->SetActuallyLightmapped(true);
    light->Reset();
    EXPECT_EQ(light->GetType(), kLightPoint);
    EXPECT_EQ(light->GetRange(), 10.0f);
    EXPECT_EQ(light->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(light->GetCookie(), cookie);
    EXPECT_TRUE(light->GetActuallyLightmapped());
}

TEST_F(LightTest, StoredFormIsByteExactWithVersionThreeAndItsMetaFlags)
{
    Light* light = CreateLoose();
    // A light with default settings must write exactly the bytes built by hand, which fixes the
    // order, width and alignment of the fields.
    EXPECT_EQ(WriteObjectToBytes(*light, 0), StoredLight{}.Bytes());

    // The fields set here are moved off their defaults, so one that the reader skipped would keep
    // its default and show up in the checks below.
    StoredLight stored;
    stored.type = 0;
    stored.color[1] = 0.25f;
    stored.intensity = 2.5f;
    stored.spotAngle = 45.0f;
    stored.shadowType = 2;
    stored.shadowResolution = 3;
    stored.softness = 6.0f;
    stored.drawHalo = true;
    stored.lightmapped = true;
    stored.renderMode = 2;
    stored.cullingMask = 0x30;
    stored.lightmapping = 0;
    Light* copy = CreateLoose();
    const std::vector<uint8_t> bytes = stored.Bytes();
    // The read returns the number of bytes it used. Equality with the full size proves that
    // nothing was left over, and ASSERT stops the test because the later checks mean nothing after
    // a partial read.
    ASSERT_EQ(ReadObjectFromBytes(bytes, *copy, 8, 0), bytes.size());
    EXPECT_EQ(copy->GetType(), kLightSpot);
    EXPECT_EQ(copy->GetColor(), ColorRGBAf(1, 0.25f, 1, 1));
    EXPECT_EQ(copy->GetIntensity(), 2.5f);
    EXPECT_EQ(copy->GetSpotAngle(), 45.0f);
    EXPECT_EQ(copy->GetShadowType(), kShadowSoft);
    EXPECT_EQ(copy->GetShadowResolution(), 3);
    EXPECT_EQ(copy->GetShadows().m_Softness, 6.0f);
    EXPECT_TRUE(copy->GetDrawHalo());
    EXPECT_TRUE(copy->GetActuallyLightmapped());
    EXPECT_EQ(copy->GetRenderMode(), kLightRenderNeverPerPixel);
    EXPECT_EQ(copy->GetCullingMask(), 0x30u);
    EXPECT_EQ(copy->GetLightmapping(), kLightmappingRealtimeOnly);
    // Writing the copy back also covers fields that have no check above, such as the cookie size
    // and the shadow strength.
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), bytes);

    const std::string tree = DumpStoredTypeTree(*light);
    // Searching backwards from position 0 can match at the start alone, so this is a test that the
    // tree begins with this text.
    EXPECT_EQ(tree.rfind("Base Light ", 0), 0u) << tree;
    EXPECT_NE(tree.find(" v3\n"), std::string::npos) << tree;
    // Each line holds a field's name, type, byte size and flags, indented by two more spaces per
    // level. The list leaves some fields out, so it checks the chosen lines and their order, not
    // the whole tree. The size of 24 for ShadowSettings is its two ints and four floats.
    const char* expectedLines[] = {
        "  m_Enabled UInt8 1 0x4101\n",
        "  m_Type int 4 0x800\n",
        "  m_Color ColorRGBA 16 0x200800\n",
        "  m_Intensity float 4 0x0\n",
        "  m_Range float 4 0x800\n",
        "  m_SpotAngle float 4 0x800\n",
        "  m_CookieSize float 4 0x0\n",
        "  m_Shadows ShadowSettings 24 0x0\n",
        "    m_Type int 4 0x800\n",
        "    m_Resolution int 4 0x0\n",
        "    m_SoftnessFade float 4 0x0\n",
        "  m_Cookie PPtr<Texture> 8 0x0\n",
        "  m_DrawHalo bool 1 0x800\n",
        "  m_ActuallyLightmapped bool 1 0x804000\n",
        "  m_Flare PPtr<Flare> 8 0x0\n",
        "  m_RenderMode int 4 0x0\n",
        "  m_CullingMask BitField 4 0x0\n",
        "    m_Bits unsigned int 4 0x0\n",
        "  m_Lightmapping int 4 0x0\n",
    };
    size_t at = 0;
    for (const char* line : expectedLines)
    {
        // Each search starts at the previous match, so a field that moved ahead of its predecessor
        // isn't found. After a miss the position stays where it was, and the remaining lines are
        // still checked from there.
        const size_t found = tree.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << tree;
        if (found != std::string::npos)
            at = found;
    }
}

TEST_F(LightTest, ConsistencyDropsWrongCookiesAndClampsRanges)
{
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t cookieClass;   // 0: no cookie
        int32_t width, height;
        bool keepsCookie;
        bool logsSquareError;
    };
    // The rules behind the rows: a point light takes a cube cookie, a spot light a square 2D one,
    // and a directional light a 2D one of any shape. The same 64x32 texture is dropped from a spot
    // light and kept by a directional one. A wrong kind of texture is dropped silently; a
    // non-square spot cookie is also logged.
    const Case cases[] = {
        {"point, 2D cookie", kLightPoint, ClassIDs::Texture2D, 16, 16, false, false},
        {"point, cube cookie", kLightPoint, ClassIDs::Cubemap, 0, 0, true, false},
        {"spot, cube cookie", kLightSpot, ClassIDs::Cubemap, 0, 0, false, false},
        {"spot, 64x32 cookie", kLightSpot, ClassIDs::Texture2D, 64, 32, false, true},
        {"spot, 32x32 cookie", kLightSpot, ClassIDs::Texture2D, 32, 32, true, false},
        {"directional, cube cookie", kLightDirectional, ClassIDs::Cubemap, 0, 0, false, false},
        {"directional, 64x32 cookie", kLightDirectional, ClassIDs::Texture2D, 64, 32, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = CreateLoose();
        light->SetType(c.type);
        Texture2D* cookie = NewTexture(c.cookieClass, c.width, c.height);
        light->SetCookie(cookie);
        // The capture starts after the cookie is set, so the counts below belong to
        // CheckConsistency alone.
        LogCapture log;
        light->CheckConsistency();
        EXPECT_EQ(light->GetCookie(), c.keepsCookie ? cookie : nullptr);
        EXPECT_EQ(log.Count("Spotlight cookies must be square (width and height must be equal)"),
                  c.logsSquareError ? 1 : 0);
        // The total number of lines is checked as well, which catches any other message that the
        // count of this one text would miss.
        EXPECT_EQ(log.Lines().size(), c.logsSquareError ? 1u : 0u);
    }

    struct ClampCase
    {
        float range, spotAngle, cookieSize, bias, softness, softnessFade;
        float expectRange, expectAngle, expectCookieSize, expectBias, expectSoftness, expectFade;
    };
    // The rows lie below, above and inside the limits. They give 1 to 179 for the spot angle, 0 to
    // 10 for the bias, 1 to 8 for the softness and 0.1 to 5 for its fade, with a lower limit of 0
    // for range and cookie size. For example an angle of 200 becomes 179, and 90 stays as it is.
    const ClampCase clamps[] = {
        {-1.0f, 0.5f, -3.0f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.1f},
        {5.0f, 200.0f, 2.0f, 11.0f, 9.0f, 6.0f, 5.0f, 179.0f, 2.0f, 10.0f, 8.0f, 5.0f},
        {5.0f, 90.0f, 2.0f, 0.5f, 3.0f, 2.0f, 5.0f, 90.0f, 2.0f, 0.5f, 3.0f, 2.0f},
    };
    for (const ClampCase& c : clamps)
    {
        SCOPED_TRACE(c.spotAngle);
        // The values enter through the stored form, the way a saved scene would supply them, and
        // CheckConsistency then has to bring them into range.
        StoredLight stored;
        stored.range = c.range;
        stored.spotAngle = c.spotAngle;
        stored.cookieSize = c.cookieSize;
        stored.bias = c.bias;
        stored.softness = c.softness;
        stored.softnessFade = c.softnessFade;
        Light* light = CreateLoose();
        const std::vector<uint8_t> bytes = stored.Bytes();
        ASSERT_EQ(ReadObjectFromBytes(bytes, *light, 8, 0), bytes.size());
        light->CheckConsistency();
        EXPECT_EQ(light->GetRange(), c.expectRange);
        EXPECT_EQ(light->GetSpotAngle(), c.expectAngle);
        EXPECT_EQ(light->GetCookieSize(), c.expectCookieSize);
        EXPECT_EQ(light->GetShadows().m_Bias, c.expectBias);
        EXPECT_EQ(light->GetShadows().m_Softness, c.expectSoftness);
        EXPECT_FLOAT_EQ(light->GetShadows().m_SoftnessFade, c.expectFade);
    }
}

// Shows the order inside OnAfterLoad: the settings are checked first and the derived values
// follow. If the light texture were chosen first, it would still be the rejected cookie; if the
// cotangent were, it would belong to the stored angle.
TEST_F(LightTest, LoadingChecksTheSettingsAndANonSquareSpotCookieFallsBackToTheSceneCookie)
{
    RenderSettings* settings = CreateRenderSettingsInSlot();
    Texture2D* sceneCookie = NewTexture(ClassIDs::Texture2D, 16, 16);
    settings->m_SpotCookie = PPtr<Texture2D>(sceneCookie);
    StoredLight stored;
    stored.type = kLightSpot;
    stored.spotAngle = 0.5f;
    stored.softness = 0.0f;
    Light* light = CreateLoose();
    const std::vector<uint8_t> bytes = stored.Bytes();
    ASSERT_EQ(ReadObjectFromBytes(bytes, *light, 8, 0), bytes.size());
    // The stored record has an empty cookie reference, so the cookie is attached after the read,
    // which would otherwise replace it.
    light->SetCookie(NewTexture(ClassIDs::Texture2D, 64, 32));

    LogCapture log;
    light->OnAfterLoad(0);
    EXPECT_EQ(log.Count("Spotlight cookies must be square (width and height must be equal)"), 1);
    EXPECT_EQ(light->GetCookie(), nullptr);
    EXPECT_EQ(light->GetLightTexture(), sceneCookie);
    EXPECT_EQ(light->GetSpotAngle(), 1.0f);
    EXPECT_EQ(light->GetShadows().m_Softness, 1.0f);
    // The stored 0.5 degrees is raised to 1, so the half angle is 0.5 degrees and the cotangent
    // about 114.6. Without the clamp it would be about 229.2, far outside the tolerance.
    const double half = 0.5 / 180.0 * std::numbers::pi;
    EXPECT_NEAR(light->GetCotanHalfSpotAngle(), 1.0 / std::tan(half), 1e-2);
}

TEST_F(LightTest, PrecalcPicksTheLightTextureModeAndKeywordByTypeAndCookie)
{
    // The built-in textures must exist before any light is made here, because a point light
    // without a cookie uses the attenuation texture. TearDown releases them.
    InitBuiltinTextures();
    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    RenderSettings* settings = CreateRenderSettingsInSlot();
    Texture2D* spotCookie = NewTexture(ClassIDs::Texture2D, 8, 8);
    settings->m_SpotCookie = PPtr<Texture2D>(spotCookie);
    Texture2D* flat = NewTexture(ClassIDs::Texture2D, 8, 8);
    Texture2D* cube = NewTexture(ClassIDs::Cubemap, 0, 0);

    struct Case
    {
        int32_t type;
        Texture* cookie;
        Texture* expectTexture;
        int32_t expectMode;
        int32_t expectKeyword;
        const char* keywordName;
    };
    // A cookie of the light's own comes first. Without one, a spot light uses the cookie from the
    // render settings, a point light the attenuation texture, and a directional light no texture
    // at all. The spot keyword is the same either way, while the other two types have one keyword
    // with a cookie and one without, which makes five in total.
    const Case cases[] = {
        {kLightSpot, flat, flat, kLightTextureSpot, kLightKeywordSpot, "SPOT"},
        {kLightSpot, nullptr, spotCookie, kLightTextureSpot, kLightKeywordSpot, "SPOT"},
        {kLightDirectional, flat, flat, kLightTextureDirectionalCookie, kLightKeywordDirectionalCookie,
         "DIRECTIONAL_COOKIE"},
        {kLightDirectional, nullptr, nullptr, kLightTextureNone, kLightKeywordDirectional, "DIRECTIONAL"},
        {kLightPoint, cube, cube, kLightTexturePoint, kLightKeywordPointCookie, "POINT_COOKIE"},
        {kLightPoint, nullptr, attenuation, kLightTexturePoint, kLightKeywordPoint, "POINT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keywordName);
        Light* light = CreateLoose();
        light->SetType(c.type);
        light->SetCookie(c.cookie);
        // The getters are read straight after the setters, with no separate update call, so
        // SetType and SetCookie have to keep the derived values current.
        EXPECT_EQ(light->GetLightTexture(), c.expectTexture);
        EXPECT_EQ(light->GetLightTextureMode(), c.expectMode);
        EXPECT_EQ(light->GetLightKeyword(), c.expectKeyword);
        // The light's keyword number must equal the index registered for that name, because
        // SetLightKeyword uses the number as a bit position in the active set.
        EXPECT_EQ(GetShaderKeywordIndex(c.keywordName), c.expectKeyword);
    }

    // An area light keeps what it had.
    Light* area = CreateLoose();
    // The light is made directional first, so that the values kept by the area type differ from
    // those of a new point light and can be told apart.
    area->SetType(kLightDirectional);
    area->SetType(kLightArea);
    EXPECT_EQ(area->GetLightTextureMode(), kLightTextureNone);
    EXPECT_EQ(area->GetLightKeyword(), kLightKeywordDirectional);

    // The spot angle's half gives the cotangent and secant.
    Light* spot = CreateLoose();
    // The full angle is 60 degrees and the formulas use its half: the cotangent of 30 degrees is
    // about 1.7321 and the secant about 1.1547.
    spot->SetSpotAngle(60.0f);
    const double half = 30.0 / 180.0 * std::numbers::pi;
    EXPECT_NEAR(spot->GetCotanHalfSpotAngle(), 1.0 / std::tan(half), 1e-5);
    EXPECT_NEAR(spot->GetInvCosHalfSpotAngle(), 1.0 / std::cos(half), 1e-5);
}

TEST_F(LightTest, FinalColourIsIntensityTimesTheColourInTheActiveSpace)
{
    Light* light = CreateLoose();
    light->SetIntensity(2.0f);
    light->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    // In gamma space the stored channels are multiplied as they are: 0.5 times 2 is 1. Alpha is
    // scaled too, so 1 becomes 2.
    EXPECT_EQ(light->GetFinalColor(), ColorRGBAf(1.0f, 1.0f, 1.0f, 2.0f));

    s_ColorSpace = kLinearColorSpace;
    // The same colour is set again after the switch, so the final colour is worked out in linear
    // space. Writing s_ColorSpace alone tells the light nothing.
    light->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    const ColorRGBAf linear = light->GetFinalColor();
    // 0.5 becomes about 0.2140 and the intensity of 2 doubles it to 0.4281, so the curve is
    // applied before the intensity. The literal checks the local helper as well; it has four
    // digits, hence the wider tolerance. Alpha skips the curve and is only scaled.
    EXPECT_NEAR(linear.r, 0.4281f, 5e-5f);
    EXPECT_NEAR(linear.g, 2.0f * SRGBToLinear(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(linear.a, 2.0f);

    // Both ends of the curve, and a channel above 1 raised directly.
    light->SetIntensity(1.0f);
    // Red sits exactly on the end of the straight segment and green on the curve. Blue is above 1,
    // where the plain power 2 to the 2.4, about 5.278, replaces the curve with its offset. Alpha
    // stays at 0.5.
    light->SetColor(ColorRGBAf(0.04045f, 0.8f, 2.0f, 0.5f));
    const ColorRGBAf mixed = light->GetFinalColor();
    EXPECT_FLOAT_EQ(mixed.r, 0.04045f / 12.92f);
    EXPECT_NEAR(mixed.g, SRGBToLinear(0.8f), 1e-6f);
    EXPECT_NEAR(mixed.b, std::pow(2.0, 2.4), 1e-4);
    EXPECT_EQ(mixed.a, 0.5f);
}

TEST_F(LightTest, LightMatrixMapsTheLightsVolumeToTextureSpace)
{
    Light* light = CreateOnGameObject("Lamp", kLightSpot);
    Transform* transform = light->GetGameObjectPtr()->FindTransform();
    const Vector3f position(1.0f, 2.0f, 3.0f);
    transform->SetLocalPosition(position);
    transform->SetLocalEulerAngles(Vector3f(0.0f, 90.0f, 0.0f));
    transform->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));   // the light matrix ignores scale
    light->SetRange(4.0f);
    light->SetSpotAngle(60.0f);
    // Turned 90 degrees about y, the light's local (x, y, z) lies at world position + (z, y, -x).
    const auto world = [&](float x, float y, float z) { return Vector3f(position.x + z, position.y + y, position.z - x); };
    // The light shines along its local +z, which the turn carries to world +x.
    EXPECT_NEAR(light->GetWorldDirection().x, 1.0f, 1e-6f);

    // Spot: a point on the cone's edge projects to x / w = 0.5, whatever its depth.
    const float tanHalf = std::tan(30.0f / 180.0f * std::numbers::pi_v<float>);
    // The tangent of half the 60 degree angle is about 0.577, the radius of the cone at depth 1.
    Matrix4x4f spot;
    light->ComputeLightMatrix(spot);
    // Two depths show that the projection cancels the distance. At depth 1, x is about 0.144 and w
    // about 0.289; at depth 3 both are three times as large, so the ratio stays 0.5. z is depth
    // over range and gives 0.25 and 0.75.
    for (float depth : {1.0f, 3.0f})
    {
        float w = 0.0f;
        const Vector3f p = Apply(spot, world(tanHalf * depth, 0.0f, depth), w);
        EXPECT_NEAR(p.x / w, 0.5f, 1e-5f);
        EXPECT_NEAR(p.z, depth / 4.0f, 1e-5f);
        EXPECT_NEAR(w, 2.0f * tanHalf * depth / 4.0f, 1e-5f);
    }

    // Point: the range's sphere maps to the unit sphere.
    light->SetType(kLightPoint);
    Matrix4x4f point;
    light->ComputeLightMatrix(point);
    float w = 0.0f;
    // The point lies 4 units above the light, which is exactly its range, so y comes out as 1.
    // There is no projection here and w stays 1.
    const Vector3f onSphere = Apply(point, world(0.0f, 4.0f, 0.0f), w);
    EXPECT_NEAR(onSphere.y, 1.0f, 1e-5f);
    EXPECT_NEAR(onSphere.x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(w, 1.0f);

    // Directional with a cookie: one cookie tile per m_CookieSize, centred, depth flattened.
    light->SetType(kLightDirectional);
    light->SetCookie(NewTexture(ClassIDs::Texture2D, 8, 8));
    light->SetCookieSize(5.0f);
    Matrix4x4f cookie;
    light->ComputeLightMatrix(cookie);
    // With a tile size of 5, local x of 5 gives 5 / 5 + 0.5 = 1.5, one whole tile to the side of
    // the centre at 0.5. Local y of -2.5 gives 0, the edge of the centre tile. The depth of 7 is
    // flattened to 0.
    const Vector3f tile = Apply(cookie, world(5.0f, -2.5f, 7.0f), w);
    EXPECT_NEAR(tile.x, 1.5f, 1e-5f);
    EXPECT_NEAR(tile.y, 0.0f, 1e-5f);
    EXPECT_NEAR(tile.z, 0.0f, 1e-5f);

    // Without a cookie the output is left alone.
    light->SetCookie(nullptr);
    Matrix4x4f untouched;
    // A scale of 7 is a marker that no light matrix here would produce. Callers must fill in the
    // matrix themselves before the call if they read it for a directional light without a cookie.
    untouched.SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    light->ComputeLightMatrix(untouched);
    EXPECT_EQ(untouched.Get(0, 0), 7.0f);
}

TEST_F(LightTest, SetLightKeywordLeavesExactlyOneOfTheFiveLightBits)
{
    // Two bits outside the light mask, which SetLightKeyword has to leave alone.
    const ShaderKeywordSet otherBits = ShaderKeywordSet{1} << 20 | ShaderKeywordSet{1} << 7;
    for (int32_t type : {kLightSpot, kLightDirectional, kLightPoint})
        for (bool withCookie : {false, true})
        {
            // The trace number joins both loop values: a point light with a cookie, for instance,
            // appears as 21.
            SCOPED_TRACE(type * 10 + withCookie);
            Light* light = CreateLoose();
            light->SetType(type);
            light->SetCookie(withCookie ? NewTexture(type == kLightPoint ? ClassIDs::Cubemap : ClassIDs::Texture2D, 4, 4)
                                        : nullptr);
            // All five light bits are set beforehand, so the call must clear four of them as well
            // as keep the right one. Starting from an empty set wouldn't show a missing clear.
            SetActiveShaderKeywords(otherBits | kLightKeywordMask);
            light->SetLightKeyword();
            const ShaderKeywordSet active = GetActiveShaderKeywords();
            EXPECT_EQ(active & kLightKeywordMask, ShaderKeywordSet{1} << light->GetLightKeyword());
            EXPECT_EQ(active & ~kLightKeywordMask, otherBits);
        }
}

TEST_F(LightTest, ColourAndTextureReachTheDeviceAndTheGlobalProperties)
{
    Light* light = CreateLoose();
    light->SetType(kLightDirectional);
    Texture2D* cookie = NewTexture(ClassIDs::Texture2D, 4, 4);
    light->SetCookie(cookie);
    light->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    // The argument scales all four channels of the final colour, alpha included: (0.5, 0.25, 1, 1)
    // becomes (0.25, 0.125, 0.5, 0.5). The device is checked for the colour and the global
    // property sheet for the texture.
    light->SetColorAndTexture(0.5f);
    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_LightColor0", index));
    const float* color = DeviceVector(index);
    EXPECT_EQ(color[0], 0.25f);
    EXPECT_EQ(color[1], 0.125f);
    EXPECT_EQ(color[2], 0.5f);
    EXPECT_EQ(color[3], 0.5f);

    Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties();
    ASSERT_NE(globals, nullptr);
    const Shadekiln::TextureSlot* slot = globals->FindTextureSlot(FastPropertyName("_LightTexture0"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetTexture(), static_cast<SlotTexture*>(cookie));
}

TEST_F(LightTest, FixedFunctionRecordFollowsTheTypeAndTheCachedRecordReachesTheDevice)
{
    Light* light = CreateOnGameObject("Lamp", kLightSpot);
    Transform* transform = light->GetGameObjectPtr()->FindTransform();
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    transform->SetLocalEulerAngles(Vector3f(0.0f, 90.0f, 0.0f));
    light->SetRange(5.0f);
    light->SetSpotAngle(40.0f);

    FixedFunctionLight spot;
    light->BuildFixedFunctionLight(spot);
    // The fourth component is 1 for a light that has a place. The directional record below has 0
    // there, and its first three components hold a direction.
    EXPECT_EQ(std::vector<float>(spot.position, spot.position + 4), (std::vector<float>{1, 2, 3, 1}));
    EXPECT_NEAR(spot.spotDirection[0], 1.0f, 1e-6f);
    EXPECT_NEAR(spot.spotDirection[2], 0.0f, 1e-6f);
    EXPECT_EQ(spot.spotDirection[3], 0.0f);
    // The attenuation is 25 divided by the squared range, so a range of 5 gives exactly 1.
    EXPECT_FLOAT_EQ(spot.quadraticAttenuation, 25.0f / 25.0f);
    EXPECT_EQ(spot.spotAngle, 40.0f);
    EXPECT_EQ(spot.range, 5.0f);
    EXPECT_EQ(spot.type, kLightSpot);

    light->SetType(kLightDirectional);
    FixedFunctionLight directional;
    light->BuildFixedFunctionLight(directional);
    EXPECT_NEAR(directional.position[0], 1.0f, 1e-6f);
    EXPECT_EQ(directional.position[3], 0.0f);
    EXPECT_EQ(std::vector<float>(directional.spotDirection, directional.spotDirection + 4),
              (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(directional.quadraticAttenuation, 0.0f);
    // An angle of -1 means that the record has no cone. The light still stores 40 degrees, so the
    // value follows the type and not the setting.
    EXPECT_EQ(directional.spotAngle, -1.0f);

    light->SetType(kLightPoint);
    light->SetColor(ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));
    Matrix4x4f view;
    view.SetIdentity();
    device->SetViewMatrix(view);   // device light positions are in view space
    // Fills device light 2 with the colour scaled by 0.5. Alpha stays at 1.0 here, unlike in
    // SetColorAndTexture, which scales it too.
    light->SetupFixedFunctionLight(2, 0.5f);
    EXPECT_EQ(std::vector<float>(DeviceVector(kBuiltinVectorLightColor0 + 2), DeviceVector(kBuiltinVectorLightColor0 + 2) + 4),
              (std::vector<float>{0.25f, 0.5f, 0.125f, 1.0f}));
    EXPECT_EQ(DeviceVector(kBuiltinVectorLightPosition0 + 2)[0], 1.0f);

    // A move drops the cached record: the next set-up carries the new position.
    transform->SetLocalPosition(Vector3f(-4.0f, 2.0f, 3.0f));
    light->SetupFixedFunctionLight(2, 1.0f);
    EXPECT_EQ(DeviceVector(kBuiltinVectorLightPosition0 + 2)[0], -4.0f);
    // The same light now gives red 0.5 where the earlier call gave 0.25. The scale is applied at
    // each set-up and must not be stored in the cached record.
    EXPECT_EQ(DeviceVector(kBuiltinVectorLightColor0 + 2)[0], 0.5f);

    // An area light fills colour, range and type only.
    light->SetType(kLightArea);
    // A new record is needed: the area type leaves position and angle unwritten, so the -1 and 0
    // checked below are the record's own starting values. A reused record would show the previous
    // light's data.
    FixedFunctionLight area;
    light->BuildFixedFunctionLight(area);
    EXPECT_EQ(area.type, kLightArea);
    EXPECT_EQ(area.range, 5.0f);
    EXPECT_EQ(area.color[0], 0.5f);
    EXPECT_EQ(area.spotAngle, -1.0f);
    EXPECT_EQ(area.position[3], 0.0f);
}

TEST_F(LightTest, UnsupportedStoredTypeLogsWhenItsRecordIsBuiltAndNothingBreaks)
{
    StoredLight stored;
    stored.type = 7;
    Light* light = CreateLoose();
    const std::vector<uint8_t> bytes = stored.Bytes();
    ASSERT_EQ(ReadObjectFromBytes(bytes, *light, 8, 0), bytes.size());
    // Neither the check nor the load step replaces an unknown type, so later code meets the 7 and
    // has to cope with it.
    light->CheckConsistency();
    light->OnAfterLoad(0);
    EXPECT_EQ(light->GetType(), 7);

    LogCapture log;
    FixedFunctionLight record;
    light->BuildFixedFunctionLight(record);
    EXPECT_EQ(log.Count("Unsupported light type"), 1);
    EXPECT_EQ(record.type, 7);
    EXPECT_EQ(record.range, 10.0f);
    EXPECT_EQ(record.spotAngle, -1.0f);
    // Building a record directly doesn't fill the light's cache, so this set-up builds its own and
    // logs a second time.
    light->SetupFixedFunctionLight(0, 1.0f);
    EXPECT_EQ(log.Count("Unsupported light type"), 2);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // These calls have no branch to test for type 7; the point is that they return normally.
    // HasEffect answers true for it.
    light->ComputeLightMatrix(matrix);
    light->SetLightKeyword();
    EXPECT_TRUE(light->HasEffect());
}

TEST_F(LightTest, RegistryKeepsJoinOrderAndAnswersByTypeAndLayer)
{
    Light* a = CreateOnGameObject("A");
    Light* b = CreateOnGameObject("B", kLightDirectional);
    Light* c = CreateOnGameObject("C", kLightDirectional);
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(a->IsInRegistry());

    a->SetEnabled(false);
    EXPECT_FALSE(a->IsInRegistry());
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"B", "C"}));
    // A light that comes back joins at the end and doesn't regain its old place, so code that
    // walks the registry can't assume creation order.
    a->SetEnabled(true);
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"B", "C", "A"}));

    // An inactive game object takes its light out.
    b->GetGameObjectPtr()->Deactivate(kDeactivateNormal);
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"C", "A"}));
    b->GetGameObjectPtr()->Activate();
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"C", "A", "B"}));

    // The mask now holds layer 4 alone, so c drops out of the query for layer 0, while b still has
    // every layer. The results keep registry order, which is C, A, B at this point, hence c before
    // b.
    c->SetCullingMask(1u << 4);
    EXPECT_EQ(GetLightRegistry().GetLights(kLightDirectional, 0), (std::vector<Light*>{b}));
    EXPECT_EQ(GetLightRegistry().GetLights(kLightDirectional, 4), (std::vector<Light*>{c, b}));
    EXPECT_EQ(GetLightRegistry().GetLights(kLightPoint, 4), (std::vector<Light*>{a}));
    EXPECT_EQ(GetLightRegistry().GetLights(kLightSpot, 4), (std::vector<Light*>{}));

    // A destroyed light leaves the list.
    DestroyObjectWithChecks(c->GetGameObjectPtr(), false);
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(GetLightRegistry().Count(), 2);
}

TEST_F(LightTest, HaloEntryCarriesColourLayerMaskAndSizeAndLeavesWithTheLight)
{
    // The settings and the manager are in place before the light exists, because a halo needs
    // both: the strength from one and the entry list from the other.
    RenderSettings* settings = CreateRenderSettingsInSlot();
    settings->m_HaloStrength = 0.4f;
    HaloManager* halos = CreateHaloManagerInSlot();

    Light* light = CreateOnGameObject("Lamp");
    GameObject* owner = light->GetGameObjectPtr();
    owner->SetLayer(5);
    owner->FindTransform()->SetLocalPosition(Vector3f(3.0f, -1.0f, 2.0f));
    light->SetColor(ColorRGBAf(1.0f, 0.45f, 0.1f, 0.75f));
    light->SetIntensity(2.0f);
    light->SetRange(12.0f);
    EXPECT_TRUE(halos->GetEntries().empty());

    light->SetDrawHalo(true);
    ASSERT_EQ(halos->GetEntries().size(), 1u);
    // Strength 0.4 times intensity 2 times alpha 0.75 is 0.6, which scales every channel. Green is
    // 0.45 * 0.6 * 255 = 68.85, rounded to 69. Alpha enters twice, once in the scale and once as
    // its own channel: 0.75 * 0.6 * 255 = 114.75, rounded to 115.
    const float scale = 0.4f * 2.0f * 0.75f;
    const auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f)); };
    const HaloEntry& entry = halos->GetEntries()[0];
    EXPECT_EQ(entry.id, light->GetHaloHandle());
    EXPECT_EQ(entry.color, PackedColorRGBA(channel(scale), channel(0.45f * scale), channel(0.1f * scale),
                                           channel(0.75f * scale)));
    // The same colour as plain numbers, so an error shared by the formula above and the halo code
    // would still be noticed.
    EXPECT_EQ(entry.color, PackedColorRGBA(153, 69, 15, 115));
    EXPECT_EQ(entry.layerMask, 1u << 5);
    EXPECT_FLOAT_EQ(entry.size, 0.4f * 12.0f);
    EXPECT_EQ(entry.position, Vector3f(3.0f, -1.0f, 2.0f));

    // A bright light saturates a channel at 255.
    light->SetIntensity(20.0f);
    // The scale is now 0.4 * 20 * 0.75 = 6. Red, green and alpha pass 1 and stop at 255, while
    // blue is 0.1 * 6 = 0.6 and gives 153. The entry is read again from the manager, since the
    // setter may have changed the list.
    EXPECT_EQ(halos->GetEntries()[0].color, PackedColorRGBA(255, 255, 153, 255));

    light->SetEnabled(false);
    EXPECT_TRUE(halos->GetEntries().empty());
    EXPECT_EQ(light->GetHaloHandle(), 0);
    // The draw setting outlasts the disabled state, so enabling alone brings the halo back,
    // without another SetDrawHalo.
    light->SetEnabled(true);
    EXPECT_EQ(halos->GetEntries().size(), 1u);
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Lamp"}));
    light->SetDrawHalo(false);
    EXPECT_TRUE(halos->GetEntries().empty());
}

TEST_F(LightTest, ALightThatOutlivesItsSceneGetsAHaloFromTheNextHaloManager)
{
    CreateRenderSettingsInSlot();
    HaloManager* first = CreateHaloManagerInSlot();
    Light* light = CreateOnGameObject("Lamp");
    light->SetDrawHalo(true);
    ASSERT_EQ(first->GetEntries().size(), 1u);

    // The next scene's manager already holds an entry with the same ID as the light's old one.
    HaloManager* next = CreateHaloManagerInSlot();
    const int32_t otherID = next->AddHalo();
    // The premise of the test: IDs can repeat between managers. If they differed here, the checks
    // below would pass without proving anything.
    ASSERT_EQ(otherID, light->GetHaloHandle());
    // The light still holds a handle from the first manager. It must notice that the handle
    // doesn't belong to the current one and add an entry of its own, instead of writing into the
    // entry that happens to have the same number.
    UpdateAllLightHalos();
    ASSERT_EQ(next->GetEntries().size(), 2u);
    EXPECT_EQ(next->GetEntries()[0].color, PackedColorRGBA(0, 0, 0, 255));   // the other entry is untouched
    EXPECT_EQ(next->GetEntries()[1].id, light->GetHaloHandle());
    // The settings keep their default strength of 0.5, so a range of 10 gives a size of 5.
    EXPECT_FLOAT_EQ(next->GetEntries()[1].size, 0.5f * 10.0f);

    // The removal must use the new handle. With the old number it would delete the other entry and
    // leave the light's halo behind.
    light->SetEnabled(false);
    EXPECT_EQ(next->GetEntries().size(), 1u);
    EXPECT_EQ(next->GetEntries()[0].id, otherID);
}

TEST_F(LightTest, RenderSettingsLoadGivesWaitingLightsTheirHalos)
{
    HaloManager* halos = CreateHaloManagerInSlot();
    Light* light = CreateOnGameObject("Lamp");
    light->SetDrawHalo(true);
    EXPECT_TRUE(halos->GetEntries().empty());   // no halo strength yet

    RenderSettings* settings = CreateRenderSettingsInSlot();
    // Loading the settings is what makes the waiting lights try again. The call is made by hand
    // because the helper creates the object without loading it.
    settings->OnAfterLoad(0);
    ASSERT_EQ(halos->GetEntries().size(), 1u);
    EXPECT_FLOAT_EQ(halos->GetEntries()[0].size, settings->m_HaloStrength * light->GetRange());
}

TEST_F(LightTest, EffectAndShadowResolutionQueries)
{
    struct Case
    {
        int32_t type;
        float range, spotAngle;
        bool hasEffect;
    };
    // A spot light needs both range and angle to reach 0.001, and exactly 0.001 counts. A point
    // light needs any range above 0, so 1e-7 is enough, and a directional light ignores both. The
    // tiny angles also show that SetSpotAngle doesn't apply the lower limit of 1 degree that
    // CheckConsistency does.
    const Case cases[] = {
        {kLightSpot, 0.0005f, 30.0f, false}, {kLightSpot, 1.0f, 0.0005f, false}, {kLightSpot, 0.001f, 0.001f, true},
        {kLightPoint, 0.0f, 30.0f, false},   {kLightPoint, 1e-7f, 30.0f, true},   {kLightDirectional, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type * 100 + c.range);
        Light* light = CreateLoose();
        light->SetType(c.type);
        light->SetRange(c.range);
        light->SetSpotAngle(c.spotAngle);
        EXPECT_EQ(light->HasEffect(), c.hasEffect);
    }
    // Without quality settings an unset resolution answers 0.
    EXPECT_EQ(CreateLoose()->GetShadowResolution(), 0);
}

TEST_F(LightTest, FlareEntryFollowsTheAssetThePlaceAndTheRenderSettings)
{
    RenderSettings* settings = CreateRenderSettingsInSlot();
    settings->m_FlareStrength = 0.6f;
    settings->m_FlareFadeSpeed = 2.0f;
    auto* flare =
        static_cast<Flare*>(Object::CreateFromClassID(ClassIDs::Flare, 0, kMemBaseObject, kCreateObjectDefault));

    Light* light = CreateOnGameObject("Flared");
    GameObject* owner = light->GetGameObjectPtr();
    owner->SetLayer(4);
    owner->FindTransform()->SetLocalPosition(Vector3f(-2.0f, 5.0f, 1.0f));
    light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light->SetIntensity(2.0f);
    EXPECT_EQ(light->GetFlareHandle(), -1);

    light->SetFlare(flare);
    const int32_t handle = light->GetFlareHandle();
    ASSERT_GE(handle, 0);
    // The handle is used as an index into the manager's list. The lambda returns a copy of the
    // entry at the time of the call, so each check after a change reads the current state.
    const auto entry = [&] { return GetFlareManager().GetEntries()[static_cast<size_t>(handle)]; };
    EXPECT_TRUE(entry().used);
    EXPECT_EQ(entry().flare, flare->GetInstanceID());
    EXPECT_EQ(entry().position, Vector3f(-2.0f, 5.0f, 1.0f));
    EXPECT_FALSE(entry().directional);
    // Gamma space: the final colour is the colour times the intensity.
    EXPECT_EQ(entry().color, ColorRGBAf(2.0f, 1.0f, 0.5f, 2.0f));
    EXPECT_EQ(entry().layerMask, 1u << 4);
    // The value 6 has bits 1 and 2 set. It doesn't come from the light's layer, which appears as
    // bit 4 in the layer mask.
    EXPECT_EQ(entry().ignoreLayers, 6u);
    EXPECT_EQ(entry().brightness, 0.6f);
    EXPECT_EQ(entry().fadeSpeed, 2.0f);

    // A directional light's flare is its +z direction; with no rotation that is world +z.
    light->SetType(kLightDirectional);
    // The entry already in the list changes with the type: the handle stays the same, and the
    // position field now holds a direction instead of the place (-2, 5, 1).
    EXPECT_TRUE(entry().directional);
    EXPECT_EQ(entry().position, Vector3f(0.0f, 0.0f, 1.0f));

    light->SetEnabled(false);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    // The freed entry stays in the list and is only marked unused, so the handles of other lights
    // keep pointing at the right index. The saved handle is needed here because the light's own is
    // already -1.
    EXPECT_FALSE(GetFlareManager().GetEntries()[static_cast<size_t>(handle)].used);
    light->SetEnabled(true);
    // The check asks for a valid handle and not for the old one, since the light may be given a
    // different entry when it returns.
    EXPECT_GE(light->GetFlareHandle(), 0);
    light->SetFlare(nullptr);
    EXPECT_EQ(light->GetFlareHandle(), -1);
}
