// The deferred-lighting loop on the recording device: the object stencil of the base stage, the light passes and
// their stencil tests, the light buffer without lights, the left-overs for the forward loop, the depth texture of
// each OpenGL ES device; and replacement-shader rendering with the camera's depth textures.
#include "render/PrePassRenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gfx/GraphicsCaps.h"
#include "core/Quaternion.h"
#include "persistence/QualitySettings.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/LightRegistry.h"
#include "render/ReplacementRendering.h"
#include "render/ShadowCulling.h"
#include "textures/RenderTexture.h"
#include "render/tests/EffectDrawFixture.h"
#include "render/tests/ShadowTestSupport.h"
#include "object/DestroyObject.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderTags.h"
#include "tests/support/LogCapture.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
// For either OpenGL ES device.
const char* const kProgram = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } "
                             "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\nvoid main() {}\n\" } }";

// Builds one shader pass carrying the given LightMode tag, so a test shader offers the loops
// exactly the passes it names and no others.
std::string Pass(const char* lightMode)
{
    return std::string("Pass { Tags { \"LightMode\" = \"") + lightMode + "\" } " + kProgram + " }";
}
// A pass without tags, for shaders that are reached by their name or by a subshader's RenderType
// instead of by light mode.
std::string PlainPass()
{
    return std::string("Pass { ") + kProgram + " }";
}

// Every stencil state set, with the number of device calls recorded before it.
class StencilLogDevice : public BatchingDevice
{
public:
    explicit StencilLogDevice(const RecordingGfxCapabilities& capabilities) : BatchingDevice(capabilities) {}
    // Keeps the log beside the device's own call list. Forwarding comes first, so whatever the
    // base class records for this state is already in Calls() when its size is taken, and the size
    // is then the index of the next device call.
    void SetStencilState(const DeviceStencilState* state, int32_t reference) override
    {
        BatchingDevice::SetStencilState(state, reference);
        // A null state is logged as a default description, so a reader of the log can look at
        // every entry without a null test.
        entries.push_back({state != nullptr ? state->desc : GfxStencilStateDesc(), reference, Calls().size()});
    }
    struct Entry
    {
        GfxStencilStateDesc desc;
        int32_t reference;
        // Index in Calls() of the first call recorded after the state was set. With 12 calls
        // recorded so far it is 12, and a draw at index 12 or later runs under this state until a
        // newer entry takes over.
        size_t call;
    };
    std::vector<Entry> entries;
};

// A visible light covering the full screen with identity matrices. The type, lightmapping mode and
// culling mask are held twice, on the visible light and on its source, and both copies are set
// alike so that it does not matter which one a function reads.
VisibleLight DirectionalLight(int32_t lightmapping, uint32_t cullingMask)
{
    VisibleLight light;
    light.type = kLightDirectional;
    light.source.type = kLightDirectional;
    light.source.lightToWorld.SetIdentity();
    light.source.worldToLight.SetIdentity();
    light.lightmappingMode = lightmapping;
    light.source.lightmappingMode = lightmapping;
    light.cullingMask = cullingMask;
    light.source.cullingMask = cullingMask;
    light.onScreen = true;
    light.screenRect = Rectf(0, 0, 1, 1);
    return light;
}
} // namespace

// The object stencil has room for four layers in its low bits. Layers are served in ascending
// order and get bits 3, 2, 1, 0; a fifth layer gets -1, yet it still counts in the table's count
// and stays in its mask.
TEST(PrePassStencilTest, LayerBitsGoToTheFirstFourLeftOutLayersFromBitThreeDown)
{
    struct Case
    {
        const char* name;
        uint32_t mask;
        std::vector<std::pair<int32_t, int32_t>> layerBits;   // layer, expected bit (-1 none)
        int32_t count;
    };
    const Case cases[] = {
        {"none", 0u, {{0, -1}, {31, -1}}, 0},
        {"one high layer", 1u << 20, {{20, 3}, {19, -1}, {21, -1}}, 1},
        // Layers 2, 5, 9, 17 get bits 3, 2, 1, 0; layer 30, the fifth, gets none.
        {"five layers", (1u << 2) | (1u << 5) | (1u << 9) | (1u << 17) | (1u << 30),
         {{2, 3}, {5, 2}, {9, 1}, {17, 0}, {30, -1}, {0, -1}},
         5},
    };
    for (const Case& c : cases)
    {
        // A fresh table for each case, so bits given out in an earlier case cannot satisfy a later
        // one.
        PrePassLayerBits table;
        BuildLayerStencilBits(table, c.mask);
        EXPECT_EQ(table.count, c.count) << c.name;
        EXPECT_EQ(table.mask, c.mask) << c.name;
        for (const auto& [layer, bit] : c.layerBits)
            EXPECT_EQ(table.bits[layer], bit) << c.name << " layer " << layer;
    }
}

// The reference is a sum of independent bits: 128 for every object, 64 when it is neither
// lightmapped nor probe-lit, 32 beyond the shadow distance, and the bit of its layer if it has
// one. An object on layer 4 without lightmap or probes gives 128 + 64 + 8 = 200.
TEST(PrePassStencilTest, ReferenceOfEachObjectKind)
{
    PrePassLayerBits table;
    BuildLayerStencilBits(table, (1u << 4) | (1u << 6));   // layer 4 bit 3, layer 6 bit 2
    struct Case
    {
        const char* name;
        bool lightmapped;
        bool probeLit;
        bool beyond;
        int32_t layer;
        uint32_t reference;
    };
    const Case cases[] = {
        {"lightmapped", true, false, false, 0, 128},
        {"probe-lit", false, true, false, 0, 128},
        {"neither", false, false, false, 0, 128 | 64},
        {"beyond the shadow distance", false, false, true, 0, 128 | 64 | 32},
        {"lightmapped and beyond", true, false, true, 0, 128 | 32},
        {"layer with bit 3", false, false, false, 4, 128 | 64 | 8},
        {"layer with bit 2, lightmapped", true, false, false, 6, 128 | 4},
        {"layer without a bit", false, false, false, 5, 128 | 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrePassStencilReference(c.lightmapped, c.probeLit, c.beyond, table, c.layer), c.reference)
            << c.name;
}

// A light pass accepts a pixel when the stencil value and the reference agree in the bits of the
// read mask. An excluded layer's bit goes into the read mask but not into the reference, so pixels
// carrying that bit fail. A layer with bit 2 stores 128 + 64 + 4 = 196; under read mask 132 that
// gives 132, which is not 128.
TEST(PrePassStencilTest, LightPassesByLightmappingAndExcludedLayers)
{
    PrePassLayerBits table;
    BuildLayerStencilBits(table, (1u << 3) | (1u << 8));   // layer 3 bit 3, layer 8 bit 2
    EXPECT_EQ(PrePassExcludedLayerStencilBits(table, ~0u), 0u);
    // The culling mask lacks layer 8, whose stencil bit is 2, and 1 << 2 is 4.
    EXPECT_EQ(PrePassExcludedLayerStencilBits(table, ~(1u << 8)), 4u);
    // Layers 3 and 8 give 8 + 4 = 12. Layer 12 is left out by the light as well, but it has no
    // stencil bit in this table and adds nothing.
    EXPECT_EQ(PrePassExcludedLayerStencilBits(table, ~((1u << 3) | (1u << 8) | (1u << 12))), 12u);

    struct Case
    {
        const char* name;
        int32_t lightmapping;
        bool dual;
        uint32_t excluded;
        // True when the light's volume was marked in the stencil first. The pass then also
        // requires bit 16 and may write only that bit, so the object bits stay as they are for the
        // lights that follow.
        bool marked;
        // per pass: read mask, reference, write mask
        std::vector<std::tuple<int, int, int>> passes;
    };
    const Case cases[] = {
        {"realtime", 0, false, 0, false, {{128, 128, 255}}},
        {"realtime, layer bit 2 excluded", 0, false, 4, false, {{132, 128, 255}}},
        {"realtime, volume marked", 0, false, 0, true, {{144, 144, 16}}},
        {"auto, single lightmaps", 1, false, 0, false, {{192, 192, 255}}},
        // The unlit-by-lightmap pixels, then the lightmapped ones within the shadow distance.
        {"auto, dual lightmaps", 1, true, 0, false, {{192, 192, 255}, {224, 128, 255}}},
        {"baked only", 2, false, 8, false, {{200, 192, 255}, {232, 128, 255}}},
    };
    // The plan says how many passes the light needs, and the stencil of each pass is then built
    // from its index. In the two-pass cases, read 192 with reference 192 takes pixels that have
    // bit 64, while read 224 with reference 128 takes those that have neither 64 nor 32. No pixel
    // meets both tests, so none is lit twice.
    for (const Case& c : cases)
    {
        const PrePassLightPlan plan = PlanPrePassLight(c.lightmapping, c.dual);
        // Fatal on a mismatch, because the loop below indexes the expected passes by the plan's
        // count.
        ASSERT_EQ(plan.passCount, static_cast<int32_t>(c.passes.size())) << c.name;
        for (int32_t i = 0; i < plan.passCount; ++i)
        {
            const PrePassLightStencil s = PrePassLightPassStencil(plan, i, c.lightmapping, c.excluded, c.marked);
            const auto [read, reference, write] = c.passes[static_cast<size_t>(i)];
            EXPECT_EQ(s.desc.readMask, read) << c.name << " pass " << i;
            EXPECT_EQ(s.reference, reference) << c.name << " pass " << i;
            EXPECT_EQ(s.desc.writeMask, write) << c.name << " pass " << i;
            EXPECT_EQ(s.desc.stencilFuncFront, 3) << c.name;
            // The pass operation differs only for a marked volume; an unmarked light leaves the
            // object stencil to the next light.
            EXPECT_EQ(s.desc.stencilPassOpFront, c.marked ? 1 : 0) << c.name;
        }
    }
}

// A point light's mesh is picked by the height of its screen rectangle: 0.3 takes the finer sphere
// and 0.2 the coarser one, even though the second light is three times as wide. A true second
// argument turns the point light into a quad, and a directional light is a quad without it.
TEST(PrePassLightGeometryTest, MeshByTypeAndScreenSizeAndVolumeMatrices)
{
    VisibleLight tall;
    tall.type = kLightPoint;
    tall.screenRect = Rectf(0.1f, 0.2f, 0.2f, 0.3f);
    VisibleLight small = tall;
    small.screenRect = Rectf(0.1f, 0.2f, 0.6f, 0.2f);   // wide but short
    VisibleLight spot;
    spot.type = kLightSpot;
    EXPECT_EQ(ChoosePrePassLightGeometry(tall, false), kPrePassLightIcosphere);
    EXPECT_EQ(ChoosePrePassLightGeometry(small, false), kPrePassLightIcosahedron);
    EXPECT_EQ(ChoosePrePassLightGeometry(tall, true), kPrePassLightQuad);
    EXPECT_EQ(ChoosePrePassLightGeometry(spot, false), kPrePassLightPyramid);
    EXPECT_EQ(ChoosePrePassLightGeometry(DirectionalLight(0, ~0u), false), kPrePassLightQuad);

    // A spot light at (1, 2, 3) turned 90 degrees about y, range 8, cotangent 2: the pyramid's x and y spread
    // range / cot = 4 and its z reaches the range along the light's forward axis (+x once turned).
    spot.source.range = 8.0f;
    spot.source.spotCotangent = 2.0f;
    // The quaternion (0, sin 45, 0, cos 45) is a 90 degree turn about y. It leaves the y axis in
    // place, which is why the side point below can be checked in y alone.
    spot.source.lightToWorld.SetTR(Vector3f(1, 2, 3), Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    // The matrix takes the unit pyramid, with its apex at the origin and its base at z = 1, to the
    // world volume of the light. It combines the light's placement with a scale of (4, 4, 8).
    const Matrix4x4f m = PrePassLightVolumeMatrix(spot);
    const Vector3f apex = m.MultiplyPoint3(Vector3f(0, 0, 0));
    const Vector3f tip = m.MultiplyPoint3(Vector3f(0, 0, 1));
    const Vector3f side = m.MultiplyPoint3(Vector3f(0, 1, 0));
    EXPECT_NEAR(apex.x, 1, 1e-5f);
    EXPECT_NEAR(apex.y, 2, 1e-5f);
    EXPECT_NEAR(apex.z, 3, 1e-5f);
    EXPECT_NEAR(tip.x, 1 + 8, 1e-4f);
    // The range now runs along x, so the tip keeps the light's own z of 3. An unturned volume
    // would put it at 3 + 8 = 11.
    EXPECT_NEAR(tip.z, 3, 1e-4f);
    EXPECT_NEAR(side.y, 2 + 4, 1e-4f);

    // A point light scales the unit sphere evenly by its range, so the sphere's point at x = 1
    // lands 5 units from the light's position, at x = 2.
    VisibleLight point = tall;
    point.source.range = 5.0f;
    point.source.lightToWorld.SetTranslate(Vector3f(-3, 1, 2));
    const Vector3f onSphere = PrePassLightVolumeMatrix(point).MultiplyPoint3(Vector3f(1, 0, 0));
    EXPECT_NEAR(onSphere.x, -3 + 5, 1e-5f);
    EXPECT_NEAR(onSphere.y, 1, 1e-5f);
}

// Rows 0 and 3 of the matrix are multiplied out by hand, because the projected coordinate needs
// the division by w to be done separately, with both parts in view.
TEST(PrePassLightGeometryTest, SpotTextureMatrixPutsTheConeAxisAtTheCentre)
{
    VisibleLight spot;
    spot.type = kLightSpot;
    spot.source.spotCotangent = 2.0f;
    spot.source.worldToLight.SetIdentity();
    Matrix4x4f m;
    ASSERT_TRUE(PrePassLightTextureMatrix(spot, 1.0f, m));
    // In front of the light at depth 4, on its axis: the cookie's centre, with w = -z.
    Vector3f p(0, 0, 4);
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    EXPECT_NEAR(w, -4.0f, 1e-5f);
    // On the axis x is -2 and w is -4, so the quotient is 0.5 although both are negative.
    EXPECT_NEAR(x / w, 0.5f, 1e-5f);
    // One to the right at depth 4: u = 0.5 + c x / (2 z) = 0.5 + 2 / 8; the -0.5 scale undoes w's sign.
    p = Vector3f(1, 0, 4);
    const float x2 = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    // The w of the first point serves again, since the depth is still 4 and w depends on depth
    // alone here. The numerator is now -3, and -3 / -4 = 0.75.
    EXPECT_NEAR(x2 / w, 0.5f + 0.25f, 1e-5f);
    // A type with no projected texture makes the function return false, so a caller has to test
    // the result before it uses the matrix.
    VisibleLight area;
    area.type = 3;
    EXPECT_FALSE(PrePassLightTextureMatrix(area, 1.0f, m));
}

// The layer sits in the low half of the packed key although it is compared first, so the key
// cannot be compared as one number. Layer -1 with order 5 packs to 0x0005FFFF, larger than the 2
// of layer 2 with order 0, and must still come first.
TEST(ReplacementItemTest, OrderIsLayerOrderSubShaderThenNearerFirst)
{
    // key: layer in the low 16 bits, order in the high 16 bits.
    const auto key = [](int16_t layer, int16_t order) {
        // Each half goes through uint16_t before it is widened. Without that, a layer of -1 would
        // be sign-extended and overwrite the order in the upper 16 bits.
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(order)) << 16 |
                                    static_cast<uint16_t>(layer));
    };
    struct Case
    {
        const char* name;
        ReplacementItem a;
        ReplacementItem b;
        bool aFirst;
    };
    ReplacementItem base;
    // Copies the base item and changes only the four values that take part in the order, so two
    // items of a case differ in nothing else.
    const auto with = [&](int32_t sortKey, int32_t subShader, float depth, uint16_t secondary) {
        ReplacementItem item = base;
        item.globalSortingKey = sortKey;
        item.subShader = subShader;
        item.depth = depth;
        item.secondaryKey = secondary;
        return item;
    };
    const Case cases[] = {
        {"lower layer first, though farther", with(key(-1, 5), 1, -9, 0), with(key(2, 0), 0, 0, 0), true},
        {"lower order first", with(key(0, 3), 0, 0, 0), with(key(0, -2), 0, 0, 0), false},
        {"lower subshader first", with(key(0, 0), 1, 5, 0), with(key(0, 0), 0, -5, 0), false},
        {"nearer (larger depth) first", with(key(0, 0), 0, -2, 0), with(key(0, 0), 0, -7, 0), true},
        {"equal depth: larger secondary key first", with(key(0, 0), 0, -2, 3), with(key(0, 0), 0, -2, 9), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompareReplacementItems(c.a, c.b), c.aFirst) << c.name;
        // Swapping the arguments must swap the answer, as a sort needs from its comparison. This
        // holds for the cases above because none of them pairs two items of equal rank.
        EXPECT_EQ(CompareReplacementItems(c.b, c.a), !c.aFirst) << c.name;
    }
}

// Outside the deferred path the requested mode passes through unchanged. On the deferred path the
// request has no influence: the answer is 1 when the camera must draw its own depth texture and 0
// when the pre-pass supplies it.
TEST(DepthTextureModeTest, ModeByPathAndDevice)
{
    struct Case
    {
        int32_t mode;
        int32_t path;
        // Tells whether the depth texture can carry the stencil as well; on the deferred path this
        // alone decides between 0 and 1.
        bool carriesStencil;
        int32_t expected;
    };
    const Case cases[] = {
        {3, kCameraRenderingPathForward, false, 3},
        {2, kCameraRenderingPathVertexLit, true, 2},
        {2, kCameraRenderingPathDeferredLighting, false, 1},   // no depth-normals; own depth texture
        {3, kCameraRenderingPathDeferredLighting, true, 0},    // the pre-pass makes the depth texture
        {0, kCameraRenderingPathDeferredLighting, false, 1},
        {1, kCameraRenderingPathDeferredLighting, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DepthTextureModeForPath(c.mode, c.path, c.carriesStencil), c.expected)
            << c.mode << " path " << c.path << " stencil " << c.carriesStencil;
}

// Adds QualitySettings to the classes of the effect drawing tests, because the soft particles test
// creates an object of that class by its ID.
void HandOverPrePassClasses()
{
    HandOverEffectDrawClasses();
    SetCoreClassCallbacks(ClassIDs::QualitySettings, {&QualitySettings::RegisterClass, nullptr, nullptr, nullptr});
}

// Drives the deferred-lighting loop without scene culling. AddNode puts renderers straight into
// the cull results, RunPrePass builds the lists and draws, and the tests then read the device's
// call list together with the stencil log. Both logs must be cleared at the same time, because the
// stencil entries are indices into the call list.
class PrePassLoopTest : public EffectDrawFixture
{
protected:
    // Set in the constructor because the base fixture's SetUp is the first step of this class's
    // own SetUp, and the class list has to be chosen by then.
    PrePassLoopTest() { extraClasses = &HandOverPrePassClasses; }
    void SetUp() override
    {
        EffectDrawFixture::SetUp();
        RecordingGfxCapabilities capabilities;
        capabilities.makesBuffers = true;
        capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
        // Read here and not in a constructor, so a derived fixture can choose another renderer in
        // its own constructor, which runs before SetUp.
        capabilities.renderer = renderer;
        // The main device pointer is cleared before the fixture's device is replaced. The
        // assignment to device below destroys the old one, and the global pointer would otherwise
        // go on naming it.
        SetMainGfxDevice(nullptr);
        auto logging = std::make_unique<StencilLogDevice>(capabilities);
        // A plain pointer kept for reading the stencil log. Ownership moves to device on the next
        // line; moving a unique_ptr leaves the object where it is, so this pointer stays valid as
        // long as that device lives.
        stencils = logging.get();
        device = std::move(logging);
        SetMainGfxDevice(device.get());
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.fullFeatureSet = true;
        caps.hasDepthTexture = true;
        caps.npotRenderTextureSupport = 2;
        // Every format starts out as supported, so a format is missing only where a test switches
        // it off itself, as the HDR test does.
        for (bool& supported : caps.renderTextureFormatSupported)
            supported = true;
        // The registry is global and may exist already. The flag makes TearDown destroy it only if
        // it was created here.
        if (GetLightRegistryPtr() == nullptr)
        {
            CreateLightRegistry();
            ownsLights = true;
        }
        GetCameraRegistry().SetCurrentCameraID(camera->GetInstanceID());
        quad = NewQuad();
        // Has both pre-pass passes, so an object with this material is drawn once in the base
        // stage and once in the final stage.
        prePassMaterial = Material::CreateWithShader(
            NewShader("Shader \"Tests/PrePassLit\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } " +
                      Pass("PrePassBase") + " " + Pass("PrePassFinal") + " } }"),
            0);
        // Its single subshader has no pre-pass pass, which is what turns an object with this
        // material into a left-over for the forward loop.
        forwardMaterial = Material::CreateWithShader(
            NewShader("Shader \"Tests/ForwardOnly\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } " +
                      Pass("ForwardBase") + " } }"),
            0);
        PublishShaderText("Hidden/Internal-PrePassLighting",
                    "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { " + PlainPass() + " " + PlainPass() +
                        " } }");
    }
    // The loop hands its textures back before the pool is destroyed, and both happen before the
    // base TearDown, because the camera that owns the loop is still needed here.
    void TearDown() override
    {
        if (ownsLights)
            DestroyLightRegistry();
        camera->GetRenderLoop().ReleaseTempTextures();
        DestroyTempRenderTexturePool();
        EffectDrawFixture::TearDown();
    }
    // Creates a renderer and adds it to the cull results as if it had been found visible. The
    // order of the calls is the order of visibleNodes, not the order of drawing. A lightmap index
    // of -1 means not lightmapped, while 0 is a real index.
    MeshRenderer* AddNode(Material* material, const Vector3f& position, int32_t layer = 0, int32_t lightmap = -1)
    {
        MeshRenderer* renderer = NewRenderer(quad, position);
        renderer->SetMaterialCount(1);
        renderer->StoreMaterialSlot(PPtr<Material>(material->GetInstanceID()), 0);
        renderer->GetGameObjectPtr()->SetLayer(static_cast<uint32_t>(layer));
        renderer->SetLightmapIndexInt(lightmap);
        VisibleNode node;
        node.worldMatrix = renderer->GetWorldMatrix();
        node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0));
        node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0));
        node.renderer = renderer;
        node.rendererID = renderer->GetInstanceID();
        cull.visibleNodes.PushBack(node);
        return renderer;
    }
    // Builds the lists and runs the pre-pass over the opaque one.
    void RunPrePass()
    {
        RenderLoop& loop = camera->GetRenderLoop();
        loop.Prepare(false);
        loop.BuildLists(cull);
        // Emptied first, since a test may run the pre-pass more than once; otherwise the objects
        // of the earlier run would be drawn again.
        opaque.ResizeDown(0);
        for (uint64_t i = 0; i < loop.GetOpaqueList().Size(); ++i)
            opaque.PushBack(loop.GetOpaqueList()[i]);
        // Cleared just before the draw, after the lists are built, so index 0 is the pre-pass's
        // first device call.
        stencils->entries.clear();
        device->ClearCalls();
        RenderPrePass(loop, opaque, leftOvers, cull.lights, false, outputs);
    }
    // Returns the positions of the draws in the call list, mesh draws and immediate-mode quads
    // together and in order. Comparing rfind at position 0 tests for a prefix, so the arguments
    // recorded behind the name do not matter.
    std::vector<size_t> DrawCalls() const
    {
        std::vector<size_t> draws;
        const auto& calls = device->Calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind("DrawVBO", 0) == 0 || calls[i].rfind("ImmediateEnd", 0) == 0)
                draws.push_back(i);
        return draws;
    }
    // The stencil state in force at the device call.
    const StencilLogDevice::Entry* StencilAt(size_t call) const
    {
        // Entries are logged in call order, so the last one that matches is the newest state set
        // before the call. The result is null if no state was set by then, and it points into the
        // log, so it is valid only until the log changes.
        const StencilLogDevice::Entry* found = nullptr;
        for (const auto& entry : stencils->entries)
            if (entry.call <= call)
                found = &entry;
        return found;
    }
    // Counts by prefix: a bare call name counts that call with whatever arguments, and a longer
    // text such as a clear with its colour narrows the count.
    int32_t CountCalls(const std::string& prefix) const
    {
        return static_cast<int32_t>(std::count_if(device->Calls().begin(), device->Calls().end(),
                                                  [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    // The renderer the recording device reports. The OpenGL ES 2 fixture overwrites it in its
    // constructor.
    int32_t renderer = kGfxRendererGLES30;
    // Not owned; it is the same object as device, seen through the type that has the log.
    StencilLogDevice* stencils = nullptr;
    Mesh* quad = nullptr;
    Material* prePassMaterial = nullptr;
    Material* forwardMaterial = nullptr;
    CullResults cull;
    RenderObjectList opaque;
    RenderObjectList leftOvers;
    PrePassOutputs outputs;
    bool ownsLights = false;
};

TEST_F(PrePassLoopTest, BaseStageWritesEachObjectKindsReferenceWithItsMasks)
{
    // A light leaves out layer 9: it gets bit 3.
    GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
    // This light only exists in the registry and is not added to the cull results, so the layer
    // bits come from the registered lights and not just from the visible ones.
    static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light))->SetCullingMask(~(1u << 9));
    cull.shadowCullData = std::make_unique<ShadowCullData>();
    // The camera stands 10 in front of the origin, so the objects near z = 0 lie inside 15 and
    // only the one at z = 40 lies beyond.
    cull.shadowCullData->shadowDistance = 15.0f;
    // Draw order: lightmap index first (the lightmapped one), then nearer first.
    AddNode(prePassMaterial, Vector3f(0, 0, 40));                    // 50 in front: beyond the shadow distance
    // The nodes are added in the reverse of the expected draw order, so the references below come
    // out in sequence only if the loop has sorted its list.
    AddNode(prePassMaterial, Vector3f(2, 0, 0), 9);                  // on the layer with a bit
    AddNode(prePassMaterial, Vector3f(0, 0, 0));                     // neither lightmapped nor probe-lit
    AddNode(prePassMaterial, Vector3f(-1, 0, 1), 0, 0);              // lightmapped
    // Through the loop's run, which hands the pre-pass the cull and its shadow distance.
    stencils->entries.clear();
    device->ClearCalls();
    camera->GetRenderLoop().Run(kRenderPathPrePass, cull);

    const std::vector<size_t> draws = DrawCalls();
    ASSERT_GE(draws.size(), 4u);
    // In numbers 128, 192, 200 and 224: the lightmapped object, the plain one, the one on layer 9
    // with its bit 3, and the one beyond the shadow distance. Only the first four draws are
    // compared; later stages draw the same objects again.
    const std::vector<int32_t> expected = {128, 128 | 64, 128 | 64 | 8, 128 | 64 | 32};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const StencilLogDevice::Entry* entry = StencilAt(draws[i]);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->reference, expected[i]) << "draw " << i;
        // 0xEF is every bit but 16. That bit is kept for marking light volumes, so drawing an
        // object must not change it.
        EXPECT_EQ(entry->desc.writeMask, 0xEF);
        EXPECT_EQ(entry->desc.readMask, 255);
        EXPECT_EQ(entry->desc.stencilFuncFront, 8);
        EXPECT_EQ(entry->desc.stencilPassOpFront, 2);
        EXPECT_EQ(entry->desc.stencilPassOpBack, 2);
        EXPECT_EQ(entry->desc.stencilFailOpFront, 0);
    }
    EXPECT_TRUE(leftOvers.Empty());
}

// With nothing to light the scene, a full-size light buffer would be wasted, yet the final passes
// still read one. The loop makes a small one and clears it to the value that means no light: 1 in
// the normal format and 0 in HDR.
TEST_F(PrePassLoopTest, NoOnScreenLightLeavesASixteenSquareBufferOfNoLight)
{
    AddNode(prePassMaterial, Vector3f(0, 0, 0));
    VisibleLight off = DirectionalLight(0, ~0u);
    cull.lights.lights.PushBack(off);   // not the main light, and off screen
    // The flags are changed on the stored element, because the helper returns a light that is on
    // screen and PushBack has put a copy in the list.
    cull.lights.lights[0].onScreen = false;
    cull.lights.lights[0].offScreen = true;
    for (const bool hdr : {false, true})
    {
        camera->SetHDR(hdr);
        // The default HDR format is supported only in the HDR round, so the camera's choice and
        // the device's ability agree in both rounds.
        GetGraphicsCaps().renderTextureFormatSupported[device->GetDefaultHDRRenderTextureFormat()] = hdr;
        // The camera settles whether it renders in HDR during its setup, so this has to follow
        // both changes above; the assertion after it makes sure the round tests what it claims to.
        camera->SetupRender(0);
        ASSERT_EQ(camera->IsUsingHDRNow(), hdr);
        const int32_t heldBefore = camera->GetRenderLoop().GetHeldTempTextureCount();
        RunPrePass();
        const std::string clear = hdr ? "Clear 1 (0 0 0 0)" : "Clear 1 (1 1 1 1)";
        EXPECT_EQ(CountCalls(clear), 1);
        // The last texture held is the light buffer.
        EXPECT_GT(camera->GetRenderLoop().GetHeldTempTextureCount(), heldBefore);
        std::vector<Object*> textures;
        FindObjectsOfClass(ClassIDs::RenderTexture, &textures, true);
        EXPECT_TRUE(std::any_of(textures.begin(), textures.end(), [](Object* o) {
            auto* t = static_cast<RenderTexture*>(o);
            return t->GetWidth() == 16 && t->GetHeight() == 16;
        }));
        // Given back in each round, so the next one starts with nothing held and the final count
        // shows that neither round kept a texture.
        camera->GetRenderLoop().ReleaseTempTextures();
    }
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
}

TEST_F(PrePassLoopTest, BakedOnlyLightDrawsTwoPassesAndAnExcludedLayerIsNotLit)
{
    // Registers a light that leaves out layer 9, which gives that layer stencil bit 3. The second
    // light in the cull results excludes the same layer and needs the bit to do so.
    GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
    static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light))->SetCullingMask(~(1u << 9));
    AddNode(prePassMaterial, Vector3f(0, 0, 0));
    // The first light becomes the main light through the flag on the next line, and the baked-only
    // mode makes it need two passes.
    cull.lights.lights.PushBack(DirectionalLight(kLightmappingBakedOnly, ~0u));   // main
    cull.lights.hasMainLight = true;
    cull.lights.lights.PushBack(DirectionalLight(0, ~(1u << 9)));
    RunPrePass();

    // Light passes test equal; the set's other lights come first, the main light last.
    std::vector<const StencilLogDevice::Entry*> lightPasses;
    // The base stage sets stencil states too, but with another comparison, so filtering on the
    // comparison leaves just the light passes. The pointers stay good because nothing more is
    // logged after this.
    for (const auto& entry : stencils->entries)
        if (entry.desc.stencilEnable && entry.desc.stencilFuncFront == 3)
            lightPasses.push_back(&entry);
    // One pass for the realtime light and two for the baked-only light.
    ASSERT_EQ(lightPasses.size(), 3u);
    // The layer-9 objects (bit 3) fail the second light's test: 8 is in its read mask, not in its reference.
    EXPECT_EQ(lightPasses[0]->desc.readMask, 128 | 8);
    EXPECT_EQ(lightPasses[0]->reference, 128);
    // The baked-only main light: unlightmapped pixels, then lightmapped pixels within the shadow distance.
    EXPECT_EQ(lightPasses[1]->desc.readMask, 192);
    EXPECT_EQ(lightPasses[1]->reference, 192);
    EXPECT_EQ(lightPasses[2]->desc.readMask, 224);
    EXPECT_EQ(lightPasses[2]->reference, 128);
    // Each pass draws the quad once.
    const std::vector<size_t> draws = DrawCalls();
    for (const auto* pass : lightPasses)
    {
        // A draw belongs to a pass when the state in force at that draw is this very entry.
        // Comparing addresses works because StencilAt returns pointers into the same log, and it
        // tells apart two passes that have equal values.
        const size_t quads = static_cast<size_t>(std::count_if(draws.begin(), draws.end(), [&](size_t d) {
            return d >= pass->call && StencilAt(d) == pass && device->Calls()[d].rfind("ImmediateEnd", 0) == 0;
        }));
        EXPECT_EQ(quads, 1u);
    }
}

TEST_F(PrePassLoopTest, ObjectsWithoutPrePassSubShaderAreLeftForTheForwardLoop)
{
    AddNode(prePassMaterial, Vector3f(0, 0, 0));
    MeshRenderer* forward = AddNode(forwardMaterial, Vector3f(1, 0, 0));
    RunPrePass();
    ASSERT_EQ(leftOvers.Size(), 1u);
    // The left-over entry keeps the node and the material, so the forward loop can draw it without
    // building the list again.
    EXPECT_EQ(leftOvers[0].node->renderer, forward);
    EXPECT_EQ(leftOvers[0].material, forwardMaterial);
    // The pre-pass also marks the renderer itself as needing forward lights. The object it did
    // draw, the first node added, must stay unmarked or it would be lit by both loops.
    EXPECT_TRUE(RendererNeedsForwardLights(*forward));
    EXPECT_FALSE(RendererNeedsForwardLights(*static_cast<MeshRenderer*>(cull.visibleNodes[0].renderer)));
}

TEST_F(PrePassLoopTest, OpenGLES3ResolvesTheCameraDepthIntoATexture)
{
    AddNode(prePassMaterial, Vector3f(0, 0, 0));
    RunPrePass();
    // One resolve is enough here: the depth the base stage has already drawn is turned into a
    // texture, and no object is drawn again for it.
    EXPECT_EQ(CountCalls("ResolveRenderTexture"), 1);
    ASSERT_NE(outputs.depthTexture, nullptr);
    EXPECT_TRUE(outputs.separateDepth);
    EXPECT_EQ(outputs.depthTexture->GetColorFormat(), kRTFormatDepth);
}

class PrePassLoopES2Test : public PrePassLoopTest
{
protected:
    // Runs after the base class has set the ES 3 default and before SetUp reads the value, so the
    // device is created as an ES 2 one.
    PrePassLoopES2Test() { renderer = kGfxRendererGLES20; }
};

TEST_F(PrePassLoopES2Test, OpenGLES2DrawsTheBasePassesIntoASeparateDepthTexture)
{
    AddNode(prePassMaterial, Vector3f(0, 0, 0));
    AddNode(prePassMaterial, Vector3f(1, 0, 0));
    RunPrePass();
    // No resolve takes place on this device, so the depth texture has to be paid for with an
    // additional draw of each object.
    EXPECT_EQ(CountCalls("ResolveRenderTexture"), 0);
    ASSERT_NE(outputs.depthTexture, nullptr);
    EXPECT_TRUE(outputs.separateDepth);
    EXPECT_EQ(outputs.depthTexture->GetColorFormat(), kRTFormatDepth);
    // Base stage, the depth texture, the final stage: two draws each.
    EXPECT_EQ(CountCalls("DrawVBO"), 6);
}

TEST_F(PrePassLoopTest, ReplacementTakesSubShadersByTagAndSkipsUntaggedSlots)
{
    // The Cutout subshader has two passes and the Opaque one has a single pass, so the draw count
    // at the end tells which subshader was used.
    Shader* replacement = NewShader(
        "Shader \"Tests/Depth\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } " + PlainPass() +
        " } SubShader { Tags { \"RenderType\" = \"Cutout\" } " + PlainPass() + " " + PlainPass() + " } }");
    // A null render type leaves the Tags block out altogether, which is a different case from a
    // tag that no subshader answers to.
    const auto tagged = [&](const char* name, const char* renderType) {
        const std::string tags =
            renderType != nullptr ? std::string("Tags { \"RenderType\" = \"") + renderType + "\" } " : "";
        return Material::CreateWithShader(
            NewShader(std::string("Shader \"") + name + "\" { SubShader { " + tags + PlainPass() + " } }"), 0);
    };
    Material* cutout = tagged("Tests/Cut", "Cutout");
    Material* untagged = tagged("Tests/Plain", nullptr);
    Material* transparent = tagged("Tests/Glass", "Transparent");
    VisibleNode node;
    std::vector<ReplacementItem> items;
    const int32_t tag = GetShaderTagID("RenderType");
    for (Material* material : {prePassMaterial, cutout, untagged, transparent})
        AddReplacementItem(items, material, *replacement, false, tag, &node, 0, 0, 0, 0);
    // Two materials drop out for different reasons: the untagged one has no RenderType to look up,
    // and Transparent matches neither replacement subshader. The kept items stay in the order in
    // which they were added.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].material, prePassMaterial);
    EXPECT_EQ(items[0].subShader, 0);
    EXPECT_EQ(items[1].material, cutout);
    EXPECT_EQ(items[1].subShader, 1);

    // No tag: every slot, subshader 0.
    items.clear();
    // With no tag to match, even the untagged and the transparent material get an item, so all
    // four are kept.
    for (Material* material : {prePassMaterial, cutout, untagged, transparent})
        AddReplacementItem(items, material, *replacement, true, -1, &node, 0, 0, 0, 0);
    ASSERT_EQ(items.size(), 4u);
    for (const ReplacementItem& item : items)
        EXPECT_EQ(item.subShader, 0);

    // Drawn: one pass for the opaque object's subshader, two for the cutout's.
    AddNode(prePassMaterial, Vector3f(0, 0, 0));
    AddNode(cutout, Vector3f(1, 0, 2));
    AddNode(untagged, Vector3f(-1, 0, 0));
    device->ClearCalls();
    // Takes the tag by name and does the matching itself. One pass for the opaque object, two for
    // the cutout and none for the untagged one make three draws.
    RenderNodesWithReplacement(cull.visibleNodes.Data(), cull.visibleNodes.Size(), *replacement, "RenderType");
    EXPECT_EQ(CountCalls("DrawVBO"), 3);
}

TEST_F(PrePassLoopTest, MissingDepthShadersSkipTheirPassesSilently)
{
    AddNode(prePassMaterial, Vector3f(0, 0, 0));
    RenderLoop& loop = camera->GetRenderLoop();
    loop.Prepare(false);
    loop.BuildLists(cull);
    // Mode 3 asks for both the depth and the depth-normals texture, so both missing shaders are
    // looked for in one call.
    camera->SetDepthTextureMode(3);
    TempRenderTextureDesc desc;
    desc.width = 8;
    desc.height = 8;
    RenderTexture* depth = GetTempRenderTexturePool().Get(desc);
    RenderTexture* normals = GetTempRenderTexturePool().Get(desc);
    device->ClearCalls();
    {
        // Capturing is limited to this block, so only messages of the one call below count.
        LogCapture capture;
        loop.RenderDepthTexturePasses(depth, normals, loop.GetOpaqueList(), false, false, 2);
        EXPECT_EQ(capture.All(), "");
    }
    EXPECT_EQ(CountCalls("DrawVBO"), 0);
    // The render target must not change either: a pass that set its target first and then found no
    // shader would leave later draws going to the wrong texture.
    EXPECT_EQ(CountCalls("SetRenderTarget"), 0);

    // With the depth shader present, the depth pass draws the opaque object; depth-normals still has none.
    PublishShaderText(kDepthTextureShaderName,
                      "Shader \"Hidden/Camera-DepthTexture\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } " +
                          PlainPass() + " } }");
    // The same loop finds the shader now, so a failed lookup must not be remembered for good;
    // otherwise this call would draw nothing.
    loop.RenderDepthTexturePasses(depth, normals, loop.GetOpaqueList(), false, false, 2);
    EXPECT_EQ(CountCalls("DrawVBO"), 1);
    // The first call after the left-overs draws no depth pass.
    device->ClearCalls();
    // The fifth argument is now true, which suppresses the depth pass although its shader exists,
    // and the depth-normals shader is still absent.
    loop.RenderDepthTexturePasses(depth, normals, loop.GetOpaqueList(), false, true, 2);
    EXPECT_EQ(CountCalls("DrawVBO"), 0);
    // These two were taken by the test and not by the loop, so the loop's own release does not
    // cover them.
    GetTempRenderTexturePool().Release(depth);
    GetTempRenderTexturePool().Release(normals);
}

TEST_F(PrePassLoopTest, CameraOnThePrePassPathGivesEveryTextureBackAndDrawsLeftOversAfter)
{
    camera->SetStoredRenderingPath(kCameraRenderingPathDeferredLighting);
    // The stored path is only a request, and the path in use also depends on what the device can
    // do. Without this check a fallback to forward would make the counts below meaningless.
    ASSERT_EQ(camera->GetRenderingPath(), kCameraRenderingPathDeferredLighting);
    MeshRenderer* lit = NewRenderer(quad, Vector3f(0, 0, 0));
    lit->StoreMaterialSlot(PPtr<Material>(prePassMaterial->GetInstanceID()), 0);
    MeshRenderer* forward = NewRenderer(quad, Vector3f(1, 0, 0));
    forward->StoreMaterialSlot(PPtr<Material>(forwardMaterial->GetInstanceID()), 0);
    // This test goes through real culling, so the new renderers must have entered the scene before
    // the camera renders, or they would not be found.
    Renderer::FlushPendingSceneRegistrations();
    device->ClearCalls();
    RenderCamera();
    // Base, final, and the forward object's base pass after them.
    EXPECT_EQ(CountCalls("DrawVBO"), 3) << ::testing::PrintToString(device->Calls());
    // The pre-pass leaves its mark on the renderer, and the mark is still readable once the camera
    // has finished.
    EXPECT_TRUE(forward->NeedsForwardOnly());
    EXPECT_FALSE(lit->NeedsForwardOnly());
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
    // Nothing is taken but something is free, which shows that textures were really used and then
    // returned for reuse.
    EXPECT_GT(GetTempRenderTexturePool().GetFreeCount(), 0);
    EXPECT_EQ(camera->GetRenderLoop().GetHeldTempTextureCount(), 0);
}

TEST_F(PrePassLoopTest, SoftParticlesKeywordFollowsThePathAndQuality)
{
    auto* quality = static_cast<QualitySettings*>(
        Object::CreateFromClassID(ClassIDs::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    // The quality settings are reached through the manager slot, so the object has to be installed
    // before the camera looks at them. The last line empties the slot again for the tests that
    // follow.
    GetManagerContext().SetManager(kQualitySettingsSlot, quality);
    const int32_t keyword = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    // Turns the keyword's index into its mask bit and tests that bit, leaving the other active
    // keywords aside.
    const auto keywordOn = [&] { return (GetActiveShaderKeywords() & AddShaderKeywordIndex(0, keyword)) != 0; };
    struct Case
    {
        const char* name;
        bool softParticles;
        int32_t path;
        int32_t mode;
        bool on;
    };
    const Case cases[] = {
        {"deferred with soft particles", true, kCameraRenderingPathDeferredLighting, 0, true},
        {"deferred without soft particles", false, kCameraRenderingPathDeferredLighting, 1, false},
        // Forward sets it only for a depth texture it makes.
        {"forward, no depth texture", true, kCameraRenderingPathForward, 0, false},
        {"forward, depth texture", true, kCameraRenderingPathForward, 1, true},
    };
    for (const Case& c : cases)
    {
        // Written to the current quality level, the one in force when the camera updates its depth
        // textures.
        quality->m_QualitySettings[static_cast<size_t>(quality->GetCurrentIndex())].softParticles = c.softParticles;
        camera->SetStoredRenderingPath(c.path);
        camera->SetDepthTextureMode(c.mode);
        // Starting from the opposite value shows that the update both sets and clears the keyword;
        // a case that expects it off would otherwise pass even if nothing were done.
        SetActiveShaderKeywords(c.on ? 0 : AddShaderKeywordIndex(0, keyword));   // the opposite before
        camera->UpdateDepthTextures(cull);
        EXPECT_EQ(keywordOn(), c.on) << c.name;
        // Some cases make a depth texture, so it is released in each round; the count after the
        // loop must be zero.
        camera->ReleaseTemporaryTextures();
    }
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
    GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
}

namespace
{
// Makes one shader variant for a keyword set. The argument is pasted in as it is, so names come
// with their quotes, and an empty text gives the variant without keywords.
std::string ShadowVariant(const char* keywords)
{
    return std::string("SubProgram \"gles \" { Keywords { ") + keywords + " } \"!!GLES\nvoid main() {}\n\" } ";
}

// A pre-pass camera over a receiving quad of a pre-pass shader and a forward-only receiving quad, under a sun with
// hard shadows and a caster between them and the sun; the lighting, collector and combine shaders are published.
// Each draw records the shadow keywords its shaders were set up with.
class PrePassShadowsTest : public ShadowSceneTest
{
protected:
    void SetUp() override
    {
        ShadowSceneTest::SetUp();
        UseShadowMapCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasDepthTexture = true;
        caps.fullFeatureSet = true;
        for (bool& supported : caps.renderTextureFormatSupported)
            supported = true;
        Level().shadows = 1;
        // The camera stands at z = -10 and the receiving quads at z = 10, so they are about 20
        // away and well within this distance.
        Level().shadowDistance = 50.0f;
        Level().shadowResolution = 1;
        Level().shadowProjection = 0;
        Level().shadowCascades = 1;
        camera = AddCamera(Vector3f(1, 2, -10));
        camera->SetStoredRenderingPath(kCameraRenderingPathDeferredLighting);
        EXPECT_EQ(camera->GetRenderingPath(), kCameraRenderingPathDeferredLighting);
        const std::string caster = "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Program \"vp\" { " +
                                   ShadowVariant("\"SHADOWS_DEPTH\"") + "} } ";
        const std::string prePass = "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Program \"vp\" { " +
                                    ShadowVariant("") + "} } Pass { Tags { \"LightMode\" = \"PrePassFinal\" } "
                                    "Program \"vp\" { " + ShadowVariant("") + "} } ";
        // Three variants for the ways the sun can reach a forward object: unshadowed, with a
        // shadow map of its own, or with shadows collected on screen. The keywords at the draw
        // show which way the loop chose.
        const std::string forward = "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Program \"vp\" { " +
                                    ShadowVariant("\"DIRECTIONAL\"") + ShadowVariant("\"DIRECTIONAL\" \"SHADOWS_DEPTH\"") +
                                    ShadowVariant("\"DIRECTIONAL\" \"SHADOWS_SCREEN\"") + "} } ";
        deferred = Material::CreateWithShader(
            NewShader("Shader \"Tests/Deferred\" { SubShader { " + prePass + "} }"), 0);
        forwardOnly = Material::CreateWithShader(
            NewShader("Shader \"Tests/ForwardReceiver\" { SubShader { " + forward + "} }"), 0);
        casting = Material::CreateWithShader(
            NewShader("Shader \"Tests/Caster\" { SubShader { " + prePass + caster + "} }"), 0);
        // Used twice in the published lighting shader, so both of its passes offer the shadowed
        // and the unshadowed variant.
        const std::string lightPass = "Pass { Program \"vp\" { " + ShadowVariant("\"DIRECTIONAL\"") +
                                      ShadowVariant("\"DIRECTIONAL\" \"SHADOWS_SCREEN\"") + "} } ";
        PublishShaderText(kPrePassLightingShaderName,
                          "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { " + lightPass + lightPass + "} }");
        PublishShaderText(kPrePassCollectShadowsShaderName,
                          "Shader \"Hidden/Internal-PrePassCollectShadows\" { SubShader { Pass { ZTest Always "
                          "Program \"vp\" { " + ShadowVariant("\"SHADOWS_DEPTH\"") + "} } } }");
        // Keywords are remembered when the shaders are set and stored with each draw that follows,
        // because the global keywords may have changed by the time of the draw. World x identifies
        // the object and the target tells the screen from a texture.
        device->SetCallObserver([this](const std::string& call) {
            if (call.rfind("SetShaders", 0) == 0)
                setUpKeywords = ShadowKeywordsOn();
            if (call.rfind("DrawVBO", 0) == 0 || call.rfind("ImmediateEnd", 0) == 0)
                draws.push_back({call.substr(0, call.find(' ')), GetMainGfxDevice().GetWorldMatrix().GetPosition().x,
                                 GetMainGfxDevice().GetActiveRenderTextureID(0), setUpKeywords});
        });
    }
    void TearDown() override
    {
        // The observer refers to this fixture and its members, so it is removed before anything
        // here is torn down.
        device->SetCallObserver(nullptr);
        DestroyTempRenderTexturePool();
        ShadowSceneTest::TearDown();
    }
    Light* NewSun(bool castingShadows)
    {
        GameObject* lamp = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
        auto* light = static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light));
        light->SetType(kLightDirectional);
        ShadowSettings shadows;
        // With kShadowNone the sun still lights the scene but asks for no shadow map, so a test
        // can have the lighting stage without the shadow work.
        shadows.m_Type = castingShadows ? kShadowHard : kShadowNone;
        light->SetShadows(shadows);
        light->SetEnabled(true);
        return light;
    }
    struct Draw
    {
        std::string kind;
        float x;
        InstanceID target;
        std::vector<std::string> keywords;
    };
    // Screen quads drawn into a render texture: the collector and the light passes.
    std::vector<std::vector<std::string>> QuadKeywords() const
    {
        std::vector<std::vector<std::string>> found;
        // Target 0 is the screen itself, so a quad drawn there is neither the collector nor a
        // light pass and is left out.
        for (const Draw& draw : draws)
            if (draw.kind == "ImmediateEnd" && draw.target != 0)
                found.push_back(draw.keywords);
        return found;
    }
    // The mesh draws of the object at x (the forward-only one draws into no map).
    std::vector<std::vector<std::string>> MeshDrawsAt(float x) const
    {
        std::vector<std::vector<std::string>> found;
        // Found by position with a small tolerance, so the objects of a scene need different x
        // values for their draws to be told apart.
        for (const Draw& draw : draws)
            if (draw.kind == "DrawVBO" && std::fabs(draw.x - x) < 1e-3f)
                found.push_back(draw.keywords);
        return found;
    }

    Camera* camera = nullptr;
    Material* deferred = nullptr;
    Material* forwardOnly = nullptr;
    Material* casting = nullptr;
    std::vector<Draw> draws;
    std::vector<std::string> setUpKeywords;
};
} // namespace

// The sun's map is collected on screen and its light passes read the collected shadows. On a device that
// collects on screen the forward left-over receives the pre-pass's collected shadows (the caster goes into one
// map only); otherwise it reads a map of its own. A sun whose map was not made, for want of a caster, lights
// unshadowed. Every texture is back in the pool after the camera.
TEST_F(PrePassShadowsTest, MainLightsCollectedShadowsReachTheLightPassesAndTheForwardLeftOvers)
{
    using Keywords = std::vector<std::string>;
    // What ShadowKeywordsOn reports when a draw has no shadows. It also serves as the check that
    // the render leaves no shadow keyword on behind it.
    const Keywords off{"SHADOWS_OFF"};
    struct Case
    {
        const char* name;
        bool collectsOnScreen;
        bool caster;
        int32_t casterMaps;      // caster parts drawn into maps
        Keywords lightPass;
        Keywords leftOverBase;
    };
    const Case cases[] = {
        {"device collecting on screen", true, true, 1, {"SHADOWS_SCREEN"}, {"SHADOWS_SCREEN"}},
        {"device reading maps", false, true, 2, {"SHADOWS_SCREEN"}, {"SHADOWS_DEPTH"}},
        {"no caster", true, false, 0, off, off},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The switch that decides whether the forward left-over can use the pre-pass's collected
        // shadows or needs a second map.
        GetGraphicsCaps().shadowPathSwitch = c.collectsOnScreen;
        Light* sun = NewSun(true);
        MeshRenderer* floor = Quad(deferred, Vector3f(-1, -1, 10), 3.0f);
        MeshRenderer* leftOver = Quad(forwardOnly, Vector3f(4, -1, 10), 2.0f);
        // Without a caster the quad keeps its place but takes the material that has no
        // ShadowCaster pass, so the scene looks the same and yet no map is made.
        MeshRenderer* blocker = Quad(c.caster ? casting : deferred, Vector3f(-2, 0.25f, 8), 1.0f);
        // The blocker only casts. If it received shadows too, it would add to the reasons for
        // making a map.
        blocker->SetReceiveShadows(false);
        draws.clear();
        device->GetFrameStats().shadowCasters = 0;

        RenderCamera(*camera);

        const std::vector<Keywords> quads = QuadKeywords();
        ASSERT_FALSE(quads.empty());
        // The collector's quad reads the map (depth keywords), the sun's light quad the collected texture.
        EXPECT_EQ(quads.back(), c.lightPass);
        if (c.caster)
        {
            ASSERT_GE(quads.size(), 2u);
            EXPECT_EQ(quads[quads.size() - 2], Keywords{"SHADOWS_DEPTH"});
        }
        const std::vector<Keywords> leftOverDraws = MeshDrawsAt(4.0f);
        ASSERT_EQ(leftOverDraws.size(), 1u);
        EXPECT_EQ(leftOverDraws[0], c.leftOverBase);
        // The caster is drawn once when both loops share the collected shadows and twice when the
        // forward loop makes its own map.
        EXPECT_EQ(device->GetFrameStats().shadowCasters, c.casterMaps);
        EXPECT_EQ(ShadowKeywordsOn(), off);
        EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
        EXPECT_EQ(camera->GetRenderLoop().GetHeldTempTextureCount(), 0);
        // Each case builds its own sun and quads; left alive, they would add a second sun and
        // second casters to the next case.
        for (Component* component : std::initializer_list<Component*>{sun, floor, leftOver, blocker})
            DestroyObjectWithChecks(component->GetGameObjectPtr(), false);
    }
}

// Asked for from code, the depth-normals texture is combined from the pre-pass's depth and normals, bound
// globally and given back with the camera's other textures; without the combine shader there is none.
TEST_F(PrePassShadowsTest, DepthNormalsAreCombinedWhenTheCameraAsksForThem)
{
    NewSun(false);
    Quad(deferred, Vector3f(-1, -1, 10), 3.0f);
    const FastPropertyName name("_CameraDepthNormalsTexture");
    // The unpublished round has to come first, because a published shader stays available for the
    // rest of the test.
    for (const bool published : {false, true})
    {
        SCOPED_TRACE(published);
        if (published)
            PublishShaderText(kCombineDepthNormalsShaderName, "Shader \"Hidden/Internal-CombineDepthNormals\" { "
                                                              "SubShader { Pass { ZTest Always Program \"vp\" { " +
                                                                  ShadowVariant("") + "} } } }");
        for (const int32_t mode : {0, 2})
        {
            SCOPED_TRACE(mode);
            camera->SetDepthTextureMode(mode);
            // Cleared before each render, so a texture bound in an earlier round cannot pass for
            // one made in this round.
            Shadekiln::GetGlobalProperties()->SetTexture(name, nullptr);
            device->ClearCalls();
            RenderCamera(*camera);
            const bool combined = published && mode == 2;
            // The combined texture is the one target cleared to this colour, so the count is 1
            // when the combining ran and 0 otherwise.
            EXPECT_EQ(CountCalls("Clear 1 (0.5 0.5 1 1)"), combined ? 1u : 0u);
            const Shadekiln::PropertySheet::TextureEntry* entry =
                Shadekiln::GetGlobalProperties()->FindTextureEntry(name);
            // The global binding outlives the render: the entry still names its texture although
            // the texture itself is back in the pool, as the next check shows.
            EXPECT_EQ(entry != nullptr && entry->slot != nullptr && entry->slot->GetTexture() != nullptr, combined);
            EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
        }
    }
}


// A caster behind the camera is first seen by the sun's shadow cull in the middle of the lighting stage; its
// callback destroys the camera, and the camera's loop with it. The render stops there, the device's wireframe
// comes back and every texture the loop held goes back to the pool.
TEST_F(PrePassShadowsTest, ACasterDestroyingTheCameraDuringTheLightingStageEndsTheRender)
{
    NewSun(true);
    Quad(deferred, Vector3f(-1, -1, 10), 3.0f);
    // At z = -15 it lies 5 behind the camera, so the camera's own culling does not see it, but its
    // shadow can still fall into the view.
    MeshRenderer* behind = Quad(casting, Vector3f(0.5f, 0.25f, -15), 1.0f);
    behind->SetReceiveShadows(false);
    shadow_test::DestroyOnBecameVisible onSeen;
    onSeen.target = camera->GetInstanceID();
    // The callback is handed the address of onSeen, so that object must live until the render is
    // over.
    behind->AddEventCallback(&shadow_test::DestroyOnBecameVisible::Run, &onSeen);
    // Kept as an ID because the pointer is no longer valid once the callback has run; an ID can
    // still be looked up and then yields null.
    const InstanceID cameraID = camera->GetInstanceID();
    // Set to a value other than the default, so that the check after the render can tell a
    // restored state from one that was merely reset.
    device->SetWireframe(true);

    RenderCamera(*camera);

    EXPECT_EQ(onSeen.calls, 1);
    EXPECT_EQ(FindLoadedObject(cameraID), nullptr);
    EXPECT_TRUE(device->GetWireframe());
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
    // The camera is gone, so the fixture's pointer is dropped before TearDown.
    camera = nullptr;
}
