// ShadowCasterCulling: caster volumes against hand-worked planes, the caster filter and light-type tests over
// renderers placed by hand, and the caster parts of materials with and without a replacement shader.
#include "render/ShadowCasterCulling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "render/BaseRenderer.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/RenderHelpers.h"
#include "render/ShadowCulling.h"
#include "render/tests/ShadowTestSupport.h"
#include "shaders/ShaderTags.h"

namespace
{
using namespace shadow_test;
constexpr float kSqrtHalf = 0.70710678f;

bool Finite(const Plane& plane)
{
    return std::isfinite(plane.normal.x) && std::isfinite(plane.normal.y) && std::isfinite(plane.normal.z) &&
           std::isfinite(plane.distance);
}

// The plane goes through every point.
bool Through(const Plane& plane, std::initializer_list<Vector3f> points)
{
    for (const Vector3f& p : points)
        if (std::fabs(plane.GetDistanceToPoint(p)) > 1e-3f)
            return false;
    return true;
}

bool SamePlane(const Plane& a, const Plane& b)
{
    return SqrMagnitude(a.normal - b.normal) < 1e-8f && std::fabs(a.distance - b.distance) < 1e-4f;
}
} // namespace

TEST(ShadowCasterVolume, PlanesFacingTheLightAndSilhouettesThroughIt)
{
    const ShadowCullData camera = CameraAlongZ();
    const bool noMask[6] = {};
    // The frustum's left-bottom edge: from the eye through the far corner (-100, -100, 90), pulled in to z = 40.
    const Vector3f leftBottomFar(-50, -50, 40);
    const Vector3f leftBottomNear(-1, -1, -9);

    struct VolumeCase
    {
        const char* name;
        Vector3f light;
        int32_t count;
        bool leftBottomSilhouette; // a plane through the light and the left-bottom edge
    };
    // Below the bottom plane, the light sees the bottom's far side: silhouettes from the bottom to the right
    // plane, the near and the far planes, and to the left plane unless the light lies on that.
    const VolumeCase cases[] = {
        {"on the left plane", Vector3f(-15, -20, 5), 8, false},
        {"just outside the left plane", Vector3f(-15.01f, -20, 5), 8, false},
        {"inside the left plane", Vector3f(-14.9f, -20, 5), 9, true},
    };
    for (const VolumeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Plane planes[kMaxCullingPlanes];
        const int32_t count = CalculateShadowCasterCullPlanes(camera.shadowPlanes, camera.inverseCullingMatrix,
                                                              camera.eyePosition, kLightPoint, c.light, noMask, 1.0f,
                                                              camera.rangeRatio, planes);
        ASSERT_EQ(count, c.count);
        // Facing first, in plane order: left, right, top, near, far; the light on or inside every one of them.
        const int32_t facing[5] = {0, 1, 3, 4, 5};
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(planes[i].normal.x, camera.shadowPlanes[facing[i]].normal.x) << i;
            EXPECT_GE(planes[i].GetDistanceToPoint(c.light), -1e-5f) << i;
        }
        // A light just outside moves the plane through itself; elsewhere the plane stays as it was.
        const float leftOffset = camera.shadowPlanes[0].GetDistanceToPoint(c.light);
        if (leftOffset < 0.0f)
            EXPECT_NEAR(planes[0].GetDistanceToPoint(c.light), 0.0f, 1e-5f);
        else
            EXPECT_TRUE(SamePlane(planes[0], camera.shadowPlanes[0]));
        bool leftBottomSilhouette = false;
        for (int32_t i = 5; i < count; ++i)
        {
            EXPECT_TRUE(Finite(planes[i])) << i;
            EXPECT_NEAR(planes[i].GetDistanceToPoint(c.light), 0.0f, 1e-3f) << i;
            leftBottomSilhouette |= Through(planes[i], {leftBottomFar, leftBottomNear});
        }
        EXPECT_EQ(leftBottomSilhouette, c.leftBottomSilhouette);
    }
}

TEST(ShadowCasterVolume, DirectionalLightAlongTheViewExtrudesTheFarFace)
{
    const ShadowCullData camera = CameraAlongZ();
    const bool noMask[6] = {};
    Plane planes[kMaxCullingPlanes];
    const int32_t count = CalculateShadowCasterCullPlanes(camera.shadowPlanes, camera.inverseCullingMatrix,
                                                          camera.eyePosition, kLightDirectional, Vector3f(0, 0, 1),
                                                          noMask, 1.0f, camera.rangeRatio, planes);
    ASSERT_EQ(count, 5);
    EXPECT_TRUE(SamePlane(planes[0], camera.shadowPlanes[5]));
    // The far face at the shadow range spans x and y from -50 to 50; its four edges, left, bottom, right, top,
    // give planes along the light.
    const Plane expected[4] = {Plane(Vector3f(1, 0, 0), 50), Plane(Vector3f(0, 1, 0), 50),
                               Plane(Vector3f(-1, 0, 0), 50), Plane(Vector3f(0, -1, 0), 50)};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(planes[1 + i].normal.x, expected[i].normal.x, 1e-4f) << i;
        EXPECT_NEAR(planes[1 + i].normal.y, expected[i].normal.y, 1e-4f) << i;
        EXPECT_NEAR(planes[1 + i].normal.z, 0.0f, 1e-4f) << i;
        EXPECT_NEAR(planes[1 + i].distance, 50.0f, 1e-2f) << i;
    }
}

TEST(ShadowCasterVolume, NeverMoreThanTenPlanesAndNoPlaneWithoutANormal)
{
    const ShadowCullData camera = CameraAlongZ();
    // Planes made so that facing alternates round the frustum for a light along +z: three facing planes, four
    // side edges, two near and two far edges would be eleven.
    const Vector3f towards(0, 0, -1);
    const Vector3f away(0, 0, 1);
    const Plane alternating[6] = {Plane(towards, 0), Plane(towards, 0), Plane(away, 0),
                                  Plane(away, 0),    Plane(towards, 0), Plane(away, 0)};
    const bool noMask[6] = {};
    Plane planes[kMaxCullingPlanes];
    EXPECT_EQ(CalculateShadowCasterCullPlanes(alternating, camera.inverseCullingMatrix, camera.eyePosition,
                                              kLightDirectional, Vector3f(0, 0, 1), noMask, 1.0f, 1.0f, planes),
              10);
    for (const Plane& plane : planes)
        EXPECT_TRUE(Finite(plane));

    // A point light at the eye lies on the line of every edge between two side planes: those planes have no
    // normal and are left out. Side planes that see the light on alternate sides, near and far masked.
    const Plane sides[6] = {Plane(away, 11), Plane(away, 11), Plane(away, 9),
                            Plane(away, 9),  Plane(away, 11), Plane(away, 11)};
    const bool capsMasked[6] = {false, false, false, false, true, true};
    const int32_t count = CalculateShadowCasterCullPlanes(sides, camera.inverseCullingMatrix, camera.eyePosition,
                                                          kLightPoint, camera.eyePosition, capsMasked, 1.0f, 1.0f,
                                                          planes);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(SamePlane(planes[0], sides[0]));
    EXPECT_TRUE(SamePlane(planes[1], sides[1]));
}

TEST(ShadowCasters, FilterAndLightTypeTests)
{
    using Kept = std::vector<int32_t>;
    const AABB unit(Vector3f(0, 0, 20), Vector3f(0.5f, 0.5f, 0.5f));
    struct CasterCase
    {
        const char* name;
        bool castShadows;
        uint8_t lightmapIndex;
        bool excludeLightmapped;
        int32_t layer;
        float layerDistance;
        bool spherical;
        AABB bounds;
        bool kept;
    };
    const CasterCase cases[] = {
        {"a caster", true, kNoLightmapIndex, true, 0, 0.0f, false, unit, true},
        {"casting off", false, kNoLightmapIndex, false, 0, 0.0f, false, unit, false},
        {"casting off on another layer", false, kNoLightmapIndex, false, 7, 0.0f, false, unit, false},
        {"lightmapped, lightmapped excluded", true, 3, true, 0, 0.0f, false, unit, false},
        {"lightmapped, lightmapped kept", true, 3, false, 0, 0.0f, false, unit, true},
        {"layer distance 0 has no limit", true, kNoLightmapIndex, false, 5, 0.0f, false,
         AABB(Vector3f(0, 0, 38), Vector3f(0.5f, 0.5f, 0.5f)), true},
        // Centre 22 from the eye, the box reaching 17 from it: the sphere measures the centre, the plane the box.
        {"spherical distance to the centre", true, kNoLightmapIndex, false, 6, 20.0f, true,
         AABB(Vector3f(0, 0, 12), Vector3f(5, 5, 5)), false},
        {"planar distance to the box", true, kNoLightmapIndex, false, 6, 20.0f, false,
         AABB(Vector3f(0, 0, 12), Vector3f(5, 5, 5)), true},
        {"planar distance beyond the box", true, kNoLightmapIndex, false, 6, 20.0f, false,
         AABB(Vector3f(0, 0, 18), Vector3f(1, 1, 1)), false},
    };
    LightCullSource sun;
    sun.type = kLightDirectional;
    // Straight down the view: every caster in the far face's extrusion survives the volume.
    for (const CasterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShadowCullData data = CameraAlongZ();
        data.layerCullSpherical = c.spherical;
        data.layerCullDistances[c.layer] = c.layerDistance;
        PlacedScene scene;
        PlacedRenderer& renderer = scene.Add(c.bounds, c.layer);
        renderer.SetCastShadows(c.castShadows);
        renderer.SetLightmapIndex(c.lightmapIndex);
        scene.Attach(data);
        EXPECT_EQ(IsShadowCasterCandidate(data, ~0u, c.excludeLightmapped, scene.nodes[0], scene.bounds[0]), c.kept);
        CullShadowCasters(sun, data, c.excludeLightmapped, scene.lists);
        EXPECT_EQ(scene.Kept(), c.kept ? Kept{0} : Kept{});
    }

    // Masks: the light's and the camera's culling masks both hold the layer.
    ShadowCullData data = CameraAlongZ();
    PlacedScene scene;
    scene.Add(unit, 4);
    scene.Attach(data);
    EXPECT_FALSE(IsShadowCasterCandidate(data, ~(1u << 4), false, scene.nodes[0], scene.bounds[0]));
    data.cameraCullingMask = ~(1u << 4);
    EXPECT_FALSE(IsShadowCasterCandidate(data, ~0u, false, scene.nodes[0], scene.bounds[0]));
}

TEST(ShadowCasters, PointLightsKeepWhatTheirSphereReachesSpotLightsWhatTheirFrustumHolds)
{
    using Kept = std::vector<int32_t>;
    ShadowCullData data = CameraAlongZ();
    {
        PlacedScene scene;
        scene.Add(AABB(Vector3f(0, 0, 14), Vector3f(0.5f, 0.5f, 0.5f)));  // 3.5 from the light: reached
        scene.Add(AABB(Vector3f(0, 0, 20), Vector3f(0.5f, 0.5f, 0.5f)));  // 9.5 away
        scene.Add(AABB(Vector3f(3, 3, 13), Vector3f(1, 1, 1)));           // corner 2.8 away
        scene.Attach(data);
        CullShadowCasters(PointLight(Vector3f(0, 0, 10), 5.0f), data, false, scene.lists);
        EXPECT_EQ(scene.Kept(), (Kept{0, 2}));
    }

    // A spot light at the origin looking along +z, a 60 degree cone (half-width 0.577 x z), range 30.
    LightCullSource spot = PointLight(Vector3f(0, 0, 0), 30.0f);
    spot.type = kLightSpot;
    spot.spotAngle = 60.0f;
    spot.spotCotangent = 1.0f / std::tan(30.0f * 0.017453292f);
    PlacedScene scene;
    scene.Add(AABB(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f)));    // on the axis
    scene.Add(AABB(Vector3f(20, 0, 10), Vector3f(0.5f, 0.5f, 0.5f)));   // beside the cone
    // A thin rod along (1, 0, 1): at 45 degrees it is outside the cone everywhere, but its world box, out to
    // (6, 0, 14), reaches into it.
    PlacedRenderer& rod = scene.Add(AABB(Vector3f(10, 0, 10), Vector3f(4.05f, 0.1f, 4.05f)));
    Matrix4x4f rodWorld;
    rodWorld.SetTRS(Vector3f(10, 0, 10), EulerToQuaternion(Vector3f(0, -0.25f * 3.14159265f, 0)), Vector3f(1, 1, 1));
    rod.Place(rodWorld, AABB(Vector3f(0, 0, 0), Vector3f(5.66f, 0.05f, 0.05f)));
    // A box the same world bounds as the rod's, truly filling them: kept.
    scene.Add(AABB(Vector3f(10, 0, 10), Vector3f(4.05f, 0.1f, 4.05f)));
    scene.Attach(data);
    const Vector3f rodEnd = rodWorld.MultiplyPoint3(Vector3f(1, 0, 0));
    ASSERT_NEAR(rodEnd.x, 10.0f + kSqrtHalf, 1e-4f);
    ASSERT_NEAR(rodEnd.z, 10.0f + kSqrtHalf, 1e-4f);
    CullShadowCasters(spot, data, false, scene.lists);
    EXPECT_EQ(scene.Kept(), (Kept{0, 3}));
}

namespace
{
class ShadowCasterPartsTest : public RenderSceneFixture
{
protected:
    // A material of a one-subshader shader with the RenderType tag (none when empty) and, when asked, a
    // shadow-caster pass.
    Material* MaterialOf(const std::string& renderType, bool casterPass)
    {
        return Material::CreateWithShader(NewShader("Shader \"Tests/" + renderType + (casterPass ? "Caster" : "") +
                                                    "\" { " + SubShaderText(renderType, casterPass) + " }"),
                                          0);
    }
    static std::string SubShaderText(const std::string& renderType, bool casterPass)
    {
        const std::string program = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } }";
        std::string text = "SubShader { ";
        if (!renderType.empty())
            text += "Tags { \"RenderType\" = \"" + renderType + "\" } ";
        text += "Pass { " + program + " } ";
        if (casterPass)
            text += "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } " + program + " } ";
        return text + "}";
    }

    struct PartView
    {
        int32_t subset;
        int32_t subShader;
        Shader* shader;
        bool operator==(const PartView&) const = default;
    };
    std::vector<PartView> Parts(const ShadowCasterPartList& parts)
    {
        std::vector<PartView> out;
        for (const ShadowCasterPart& part : parts)
            out.push_back({part.subsetIndex, part.subShaderIndex, part.shader});
        return out;
    }
};
} // namespace

TEST_F(ShadowCasterPartsTest, SlotsWithACasterPassUnderTheReplacementShaderAndItsTag)
{
    Material* opaque = MaterialOf("Opaque", true);
    Material* other = MaterialOf("Other", true);
    Material* untagged = MaterialOf("", true);
    Material* transparent = MaterialOf("Transparent", true);
    Material* noCaster = MaterialOf("Opaque", false);
    Shader* replacement = NewShader("Shader \"Tests/Replacement\" { " + SubShaderText("Other", true) + " " +
                                    SubShaderText("Opaque", true) + " }");
    ShadowCullData data = CameraAlongZ();
    PlacedScene scene;
    PlacedRenderer& renderer = scene.Add(AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)));
    renderer.materials = {opaque, other, untagged, transparent, noCaster, PPtr<Material>()};
    scene.Add(AABB(Vector3f(0, 0, 25), Vector3f(1, 1, 1))).materials = {noCaster};
    scene.Attach(data);
    scene.lists[kCullListDynamic].indices[0] = 0;
    scene.lists[kCullListDynamic].indices[1] = 1;
    scene.lists[kCullListDynamic].count = 2;

    struct PartsCase
    {
        const char* name;
        Shader* replacement;
        bool tagSet;
        std::vector<PartView> parts;
    };
    const int32_t renderType = GetShaderTagID("RenderType");
    const PartsCase cases[] = {
        {"own shaders", nullptr, false,
         {{10, 0, opaque->GetShader()}, {11, 0, other->GetShader()}, {12, 0, untagged->GetShader()},
          {13, 0, transparent->GetShader()}}},
        {"replacement without a tag", replacement, false,
         {{10, 0, replacement}, {11, 0, replacement}, {12, 0, replacement}, {13, 0, replacement}, {14, 0, replacement},
          {10, 0, replacement}}},
        // Untagged lacks the tag, no replacement subshader carries Transparent.
        {"replacement by RenderType", replacement, true,
         {{10, 1, replacement}, {11, 0, replacement}, {14, 1, replacement}, {10, 1, replacement}}},
    };
    for (const PartsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        data.replacementShader = c.replacement;
        data.replacementTagSet = c.tagSet;
        data.replacementTagID = renderType;
        MinMaxAABB castersBounds;
        ShadowCasterList casters(kMemTempAlloc);
        ShadowCasterPartList parts(kMemTempAlloc);
        LightCullSource spot = PointLight(Vector3f(0, 0, 0), 30.0f);
        spot.type = kLightSpot;
        GenerateShadowCasterParts(spot, data, scene.lists, castersBounds, casters, parts);
        EXPECT_EQ(Parts(parts), c.parts);
        // The second renderer's one material has no caster pass of its own: a caster only under a replacement.
        ASSERT_EQ(casters.Size(), c.replacement != nullptr ? 2u : 1u);
        EXPECT_EQ(casters[0].node, &scene.nodes[0]);
        EXPECT_EQ(casters[0].firstPart, 0u);
        EXPECT_EQ(casters[0].endPart, c.parts.size() - (casters.Size() - 1));
        EXPECT_EQ(casters[0].splitMask, 1);
        if (casters.Size() == 2)
        {
            EXPECT_EQ(casters[1].endPart, c.parts.size());
        }
        // Only directional casters grow the casters' bounds.
        EXPECT_TRUE(castersBounds.IsEmpty());
    }
}

TEST_F(ShadowCasterPartsTest, DirectionalCastersOutsideTheCameraPlanesDoNotGrowTheCastersBounds)
{
    Material* caster = MaterialOf("Opaque", true);
    ShadowCullData data = CameraAlongZ();
    PlacedScene scene;
    scene.Add(AABB(Vector3f(0, 0, 20), Vector3f(1, 2, 3))).materials = {caster};
    scene.Add(AABB(Vector3f(0, 0, -50), Vector3f(1, 1, 1))).materials = {caster};   // behind the camera
    scene.Attach(data);
    scene.lists[kCullListDynamic].indices[0] = 0;
    scene.lists[kCullListDynamic].indices[1] = 1;
    scene.lists[kCullListDynamic].count = 2;
    LightCullSource sun;
    sun.type = kLightDirectional;
    MinMaxAABB castersBounds;
    ShadowCasterList casters(kMemTempAlloc);
    ShadowCasterPartList parts(kMemTempAlloc);
    GenerateShadowCasterParts(sun, data, scene.lists, castersBounds, casters, parts);
    ASSERT_EQ(casters.Size(), 2u);
    EXPECT_EQ(castersBounds.m_Min, Vector3f(-1, -2, 17));
    EXPECT_EQ(castersBounds.m_Max, Vector3f(1, 2, 23));
}
