// LightCulling: the camera's visible lights from hand-made sources, the per-node lists and the scissor rectangle.
#include "render/Light.h"
#include "render/LightCulling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/BaseRenderer.h"
#include "render/Culling.h"
#include "render/ShadowCulling.h"
#include "tests/support/LogCapture.h"

namespace
{
// A camera at (0, 0, -10) looking along +z: 90 degree field of view, square, near 1, far 100.
ShadowCullData LookingAlongZ()
{
    // The eye is 10 units in front of the origin, so a light at the origin lies well between near
    // 1 and far 100, and one at z = -20 lies behind the camera. The expected groups and rectangles
    // are worked from this placing, so moving the eye changes them.
    ShadowCullData data;
    data.eyePosition = Vector3f(0, 0, -10);
    data.viewDirection = Vector3f(0, 0, 1);
    data.cameraNearClip = 1.0f;
    data.cameraFarClip = 100.0f;
    data.shadowDistance = 50.0f;
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    // World to camera: camera space looks down -z, so flip z and move the eye to the origin.
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(0, 0, 10));
    Matrix4x4f worldToCamera;
    // The translation has to act first: it takes the eye to the origin and the world origin to z =
    // 10, and the flip then gives z = -10, in front of a camera that looks down -z. With the
    // factors the other way round the eye would land at z = 20.
    MultiplyMatrix4x4(view, translate, worldToCamera);
    MultiplyMatrix4x4(projection, worldToCamera, data.cameraWorldToClip);
    return data;
}

// Builds a light that is moved but not turned or scaled, so the inverse matrix can be written as
// the opposite translation. Fields not set here keep the defaults of LightCullSource.
LightCullSource MakeLight(InstanceID id, int32_t type, const Vector3f& position, float range = 1.0f)
{
    LightCullSource light;
    light.instanceID = id;
    light.type = type;
    light.lightToWorld.SetTranslate(position);
    light.worldToLight.SetTranslate(Vector3f(0, 0, 0) - position);
    light.range = range;
    // Derived for a light of whatever type from the default spot angle, halved and turned from
    // degrees to radians. An angle of 60, for instance, gives 1 / cos 30, about 1.155. A test that
    // changes spotAngle afterwards has to derive it again.
    light.spotSecant = 1.0f / std::cos(light.spotAngle * 0.5f * 0.017453292f);
    return light;
}

// Keeps the order of the set, so comparing the result checks grouping and sorting as well as
// membership.
std::vector<InstanceID> IDsOf(const VisibleLightSet& set)
{
    std::vector<InstanceID> ids;
    for (uint64_t i = 0; i < set.lights.Size(); ++i)
        ids.push_back(set.lights[i].source.instanceID);
    return ids;
}

struct CullCase
{
    const char* name;
    std::vector<LightCullSource> lights;
    std::vector<Plane> planes;
    std::vector<InstanceID> expected;        // in set order
    bool hasMainLight;
    uint64_t counts[5];                      // directional, on-screen spot, point, off-screen spot, point
    // Checked, like lastOnScreen, when the set has a light; rows that expect an empty set fill in
    // 0 and false.
    float lastFade;                          // fade of the last light in the set
    bool lastOnScreen;
};

// Takes the light by value, so the sample a row starts from is unchanged for the next row. The
// change is a plain function pointer, which means a lambda passed here must not capture anything.
LightCullSource With(LightCullSource light, void (*change)(LightCullSource&))
{
    change(light);
    return light;
}
} // namespace

TEST(LightCulling, CasesTable)
{
    const Vector3f origin(0, 0, 0);
    const LightCullSource point = MakeLight(1, kLightPoint, origin);
    const LightCullSource directional = MakeLight(10, kLightDirectional, origin);
    const LightCullSource second = MakeLight(11, kLightDirectional, origin);
    // The plane rows follow one light of radius 1 at the origin: 0.5 outside keeps it on screen
    // with fade 1, 1.5 outside moves it to the off-screen points with fade 0.5, and 2 outside
    // drops it. A row without planes can still give an off-screen light, because the camera's own
    // view decides that: the light at z = -20 is kept with full fade.
    const std::vector<CullCase> cases = {
        {"a kept point light", {point}, {}, {1}, false, {0, 0, 1, 0, 0}, 1.0f, true},
        {"area light skipped", {With(point, [](LightCullSource& l) { l.type = kLightArea; })}, {}, {}, false,
         {0, 0, 0, 0, 0}, 0, false},
        {"baked only skipped",
         {With(point, [](LightCullSource& l) { l.lightmappingMode = kLightmappingBakedOnly; })}, {}, {}, false,
         {0, 0, 0, 0, 0}, 0, false},
        {"culling mask apart skipped", {With(point, [](LightCullSource& l) { l.cullingMask = 0; })}, {}, {}, false,
         {0, 0, 0, 0, 0}, 0, false},
        {"dim light skipped", {With(point, [](LightCullSource& l) { l.intensity = 0.0099f; })}, {}, {}, false,
         {0, 0, 0, 0, 0}, 0, false},
        {"light without effect skipped", {With(point, [](LightCullSource& l) { l.hasEffect = false; })}, {}, {},
         false, {0, 0, 0, 0, 0}, 0, false},
        // Outside x >= 0.5 by 0.5 and y >= 30 by 30: the nearer plane decides, 0.5 < radius 1.
        {"outside two planes by 0.5 and 30", {point}, {Plane({1, 0, 0}, -0.5f), Plane({0, 1, 0}, -30.0f)}, {1},
         false, {0, 0, 1, 0, 0}, 1.0f, true},
        {"1.5 radii outside", {point}, {Plane({1, 0, 0}, -1.5f)}, {1}, false, {0, 0, 0, 0, 1}, 0.5f, false},
        {"2 radii outside", {point}, {Plane({1, 0, 0}, -2.0f)}, {}, false, {0, 0, 0, 0, 0}, 0, false},
        {"equal directional lights: the first is main", {directional, second}, {}, {10, 11}, true,
         {2, 0, 0, 0, 0}, 1.0f, true},
        {"a brighter later directional light is main",
         {directional, With(second, [](LightCullSource& l) { l.intensity = 2.0f; })}, {}, {11, 10}, true,
         {2, 0, 0, 0, 0}, 1.0f, true},
        {"render mode 2 is never main but stays",
         {With(directional, [](LightCullSource& l) { l.renderMode = kLightRenderNeverPerPixel; })}, {}, {10}, false,
         {1, 0, 0, 0, 0}, 1.0f, true},
        {"behind the near plane", {MakeLight(2, kLightPoint, Vector3f(0, 0, -20))}, {}, {2}, false,
         {0, 0, 0, 0, 1}, 1.0f, false},
        {"groups in order", {MakeLight(3, kLightPoint, Vector3f(0, 0, -20)), point, directional}, {}, {10, 1, 3},
         true, {1, 0, 1, 0, 1}, 1.0f, false},
    };
    for (const CullCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CullingParameters parameters;
        // An empty plane list gives a count of 0, so no plane can drop or fade a light in that
        // row.
        parameters.planeCount = static_cast<int32_t>(c.planes.size());
        for (size_t i = 0; i < c.planes.size(); ++i)
            parameters.planes[i] = c.planes[i];
        const ShadowCullData data = LookingAlongZ();
        VisibleLightSet set;
        CullLights(parameters, data, c.lights, set);
        EXPECT_EQ(IDsOf(set), c.expected);
        EXPECT_EQ(set.hasMainLight, c.hasMainLight);
        // Same order as the counts in CullCase, so the group number in a failure message means the
        // same group on both sides.
        const uint64_t counts[5] = {set.directionalCount, set.onScreenSpotCount, set.onScreenPointCount,
                                    set.offScreenSpotCount, set.offScreenPointCount};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(counts[i], c.counts[i]) << "group " << i;
        // An empty set has no last light, and Size() - 1 below would index outside it. The ID and
        // count checks above have already run for such a row.
        if (set.lights.Size() == 0)
            continue;
        const VisibleLight& last = set.lights[set.lights.Size() - 1];
        EXPECT_FLOAT_EQ(last.fade, c.lastFade);
        EXPECT_EQ(last.onScreen, c.lastOnScreen);
        // The two flags are stored apart, so the test also checks that they are opposites.
        EXPECT_EQ(last.offScreen, !c.lastOnScreen);
    }
}

TEST(LightCulling, UnsupportedTypeIsReportedAndCullingGoesOn)
{
    LogCapture log;
    const LightCullSource odd = MakeLight(7, 7, Vector3f(0, 0, 0));
    const LightCullSource point = MakeLight(1, kLightPoint, Vector3f(0, 0, 0));
    CullingParameters parameters;
    VisibleLightSet set;
    // The unsupported light comes before the good one, so a cull that gave up at the first bad
    // source would lose light 1 and fail the next check.
    CullLights(parameters, LookingAlongZ(), std::vector<LightCullSource>{odd, point}, set);
    EXPECT_EQ(IDsOf(set), std::vector<InstanceID>{1});
    // One report for the one bad light; the supported light beside it must add none.
    ASSERT_EQ(log.Count("Unsupported light type"), 1) << log.All();
}

TEST(LightCulling, ScreenRectOfAPointLightIsItsProjectedCube)
{
    // The cube (-1..1)^3 seen from 10 units: its near face at z = -1 is 9 units away, half width 1, so it spans
    // 1/9 of the half view each way (90 degrees: tan 45 = 1).
    Rectf rect;
    // ASSERT, because the numbers in the rectangle mean nothing if the call returns false.
    ASSERT_TRUE(ComputeLightScreenRect(LookingAlongZ(), MakeLight(1, kLightPoint, Vector3f(0, 0, 0)), rect));
    // Worked in a view that runs from -1 to 1, where the cube covers -1/9 to 1/9. Mapped to 0 to 1
    // that starts at (1 - 1/9) / 2 = 0.444 and is 1/9 = 0.111 wide, so the half width in one scale
    // is the full width in the other.
    const float half = 1.0f / 9.0f;
    EXPECT_NEAR(rect.x, (1.0f - half) * 0.5f, 1e-5f);
    EXPECT_NEAR(rect.y, (1.0f - half) * 0.5f, 1e-5f);
    EXPECT_NEAR(rect.width, half, 1e-5f);
    EXPECT_NEAR(rect.height, half, 1e-5f);
}

TEST(LightCulling, NodeListsByKindAndMask)
{
    LightCullSource point = MakeLight(1, kLightPoint, Vector3f(0, 0, 0), 1.0f);
    LightCullSource directional = MakeLight(10, kLightDirectional, Vector3f(0, 0, 0));
    LightCullSource autoPoint = MakeLight(2, kLightPoint, Vector3f(0, 0, 0), 1.0f);
    // Shares place and range with the first point light, so no position test can tell the two
    // apart; in the lightmapped cases the mode decides.
    autoPoint.lightmappingMode = kLightmappingAuto;
    autoPoint.shadowType = 1;
    CullingParameters parameters;
    ShadowCullData data = LookingAlongZ();
    data.shadowDistance = 100.0f;
    VisibleLightSet set;
    CullLights(parameters, data, std::vector<LightCullSource>{point, directional, autoPoint}, set);
    // The expected lists below hold indices into this set, not IDs: 0 is the directional light, 1
    // the plain point light and 2 the auto one. In another order they would name other lights,
    // hence the ASSERT.
    ASSERT_EQ(IDsOf(set), (std::vector<InstanceID>{10, 1, 2}));

    // A small box in the corner of the light's box: the boxes overlap, the sphere does not reach it.
    const AABB local(Vector3f(0, 0, 0), Vector3f(0.05f, 0.05f, 0.05f));
    // The box runs from 0.9 to 1 on each axis, inside the light's box of -1 to 1, but its nearest
    // corner (0.9, 0.9, 0.9) is 1.56 units from the light, past the radius of 1. The matrix and
    // the world box have to describe the same placing.
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.95f, 0.95f, 0.95f));
    const AABB worldBox(Vector3f(0.95f, 0.95f, 0.95f), local.m_Extent);
    struct NodeCase
    {
        const char* name;
        int32_t kind;
        // Tested against the culling masks of the lights. 0 shares no bit with any mask, so even
        // the directional light is left out.
        uint32_t layerBit;
        bool excludeAuto;
        bool dual;
        std::vector<int32_t> expected;
    };
    const NodeCase cases[] = {
        {"a sprite in the box overlap always gets the light", kRendererSprite, 1, false, false, {0, 1, 2}},
        {"a mesh there needs the sphere test", kRendererMesh, 1, false, false, {0}},
        {"a layer outside the masks gets nothing", kRendererSprite, 0, false, false, {}},
        {"a lightmapped sprite loses auto lights", kRendererSprite, 1, true, false, {0, 1}},
        {"unless the lightmaps are dual", kRendererSprite, 1, true, true, {0, 1, 2}},
    };
    for (const NodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodeLightQuery query;
        // The query holds pointers, so the boxes and the matrix have to outlive the call to
        // CollectNodeLights.
        query.worldAABB = &worldBox;
        query.localAABB = &local;
        query.worldMatrix = &world;
        query.rendererKind = c.kind;
        query.layerBit = c.layerBit;
        query.excludeAutoLights = c.excludeAuto;
        query.dualLightmaps = c.dual;
        LabeledArray<int32_t> indices;
        CollectNodeLights(set, query, indices);
        EXPECT_EQ(std::vector<int32_t>(indices.Data(), indices.Data() + indices.Size()), c.expected);
    }
}

// Every loop asks the one predicate: in shadow range, of a shadow type and not destroyed since the cull. A sun in
// range whose shadow type is none casts nothing, whatever the quality level.
TEST(LightCulling, CastsShadowsNeedsRangeTypeAndALiveLight)
{
    struct Case
    {
        const char* name;
        bool inRange;
        int32_t shadowType;
        bool destroyed;
        bool hasLight;
        bool expected;
    };
    const Case cases[] = {
        {"hard in range", true, kShadowHard, false, true, true},
        {"soft in range", true, kShadowSoft, false, true, true},
        {"type none in range", true, kShadowNone, false, true, false},
        {"hard out of range", false, kShadowHard, false, true, false},
        {"destroyed after the cull", true, kShadowHard, true, true, false},
        {"no light object", true, kShadowSoft, false, false, false},
    };
    // Each of the six rows runs for three light types, 18 runs in all, which shows that the answer
    // does not depend on the type.
    for (int32_t type : {kLightDirectional, kLightPoint, kLightSpot})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
            LightCullSource source = MakeLight(7, type, Vector3f(1, 2, 3), 5.0f);
            source.shadowType = c.shadowType;
            Light* object = c.hasLight ? reinterpret_cast<Light*>(&source) : nullptr;   // only compared with null
            source.light = object;
            VisibleLight visible;
            visible.light = object;
            visible.type = type;
            visible.source = source;
            // Here the flag carries the range result alone. When it is true the predicate must
            // still answer false for a light of shadow type none, a destroyed one or one without a
            // light object.
            visible.castsShadows = c.inRange;
            visible.destroyed = c.destroyed;
            EXPECT_EQ(VisibleLightCastsShadows(visible), c.expected);
        }
}
