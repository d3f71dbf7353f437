// Shadow maps and their receivers through real OpenGL ES on Mesa, on both devices: a cube over a floor under a
// directional, a spot and a point light in turn. Each map read back through a test shader: the 2D maps hold, at
// the texel the returned world-to-shadow matrix maps the cube's top centre to, that point's depth, and the cleared
// value where no caster is; the point light's +X face holds the cube's distance over the range, packed into
// colour. Then the camera draws the lit floor under a sun (hard, soft, fading and off), a point and a spot light:
// inside the cube's shadow, worked out from the geometry, the light's term is scaled by 1 - strength (plus the
// fade towards the shadow distance); outside it the floor is fully lit.
#include "render/ShadowMapRender.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Quaternion.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/AddComponent.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "persistence/QualitySettings.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/CullingScene.h"
#include "render/ImageFilters.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/LightRegistry.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "render/RenderSettings.h"
#include "render/CameraHooks.h"
#include "render/ShadowCulling.h"
#include "render/ShadowKeywords.h"
#include "render/tests/GLTestAssets.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/SlotTexture.h"
#include "shaders/TextureSlot.h"
#include "tests/support/LogCapture.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"
#include "textures/TextureClasses.h"

namespace
{
constexpr int kTargetSize = 32;
// The cube: centre, half size. Off the floor's centre in x and z so a mirrored or swapped map misses it.
const Vector3f kCubeCenter(1.5f, 2.0f, 2.0f);
constexpr float kCubeHalf = 1.0f;
constexpr float kAmbient = 0.1f;

// The tower: a higher cube away from every point the map tests read, so the sun's depth range starts at its top
// and the first cube's top does not sit on the near plane at depth 0.
const Vector3f kTowerCenter(-2.5f, 2.5f, 3.5f);

// Whether the segment from p along direction (length: maxT times it) passes through the cube of that centre and
// half size kCubeHalf (slab test).
bool SegmentHitsBox(const Vector3f& p, const Vector3f& direction, float maxT, const Vector3f& center)
{
    float t0 = 0.0f;
    float t1 = maxT;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float lo = center[axis] - kCubeHalf;
        const float hi = center[axis] + kCubeHalf;
        if (std::fabs(direction[axis]) < 1e-9f)
        {
            if (p[axis] < lo || p[axis] > hi)
                return false;
            continue;
        }
        float a = (lo - p[axis]) / direction[axis];
        float b = (hi - p[axis]) / direction[axis];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    return t0 <= t1;
}

// The floor point pixel (x, y) of the camera's image shows: the camera's right is world x, its up world z (a
// quarter turn about x from looking along z), and size 5 shows 10 units across.
Vector3f FloorAtPixel(float x, float y)
{
    return Vector3f((x + 0.5f) / kTargetSize * 10.0f - 5.0f, 0.0f, (y + 0.5f) / kTargetSize * 10.0f - 5.0f);
}

bool SegmentHitsCube(const Vector3f& p, const Vector3f& direction, float maxT)
{
    return SegmentHitsBox(p, direction, maxT, kCubeCenter) || SegmentHitsBox(p, direction, maxT, kTowerCenter);
}

// Seen from straight above, the cubes' tops hide the floor under them.
bool UnderCube(const Vector3f& p, float margin)
{
    for (const Vector3f& center : {kCubeCenter, kTowerCenter})
        if (std::fabs(p.x - center.x) <= kCubeHalf + margin && std::fabs(p.z - center.z) <= kCubeHalf + margin)
            return true;
    return false;
}

// Samples the map at "_Sample".xy whatever the pixel. A 2D depth map on OpenGL ES 3.0 is a native shadow map:
// red and green are its comparisons with the references "_Sample".z and .w (1 where the reference is not
// beyond the stored depth). On OpenGL ES 2.0 the depth itself comes out in red and green, high and low bytes.
// A cube map is sampled along "_Direction" and its colour bytes come out as they are.
std::string ReadBackShader(bool cube)
{
    const std::string vertex3 = "#ifdef VERTEX\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n";
    const std::string vertex2 = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n";
    std::string fragment3;
    std::string fragment2;
    if (cube)
    {
        fragment3 = "#ifdef FRAGMENT\nprecision highp float;\nuniform samplerCube _MainTex;\nuniform vec4 _Direction;\n"
                    "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, _Direction.xyz); }\n#endif\n";
        fragment2 = "#ifdef FRAGMENT\nprecision highp float;\nuniform samplerCube _MainTex;\nuniform vec4 _Direction;\n"
                    "void main() { gl_FragColor = textureCube(_MainTex, _Direction.xyz); }\n#endif\n";
    }
    else
    {
        fragment3 = "#ifdef FRAGMENT\nprecision highp float;\nprecision highp sampler2DShadow;\n"
                    "uniform sampler2DShadow _MainTex;\nuniform vec4 _Sample;\nout vec4 fragColor;\n"
                    "void main() { fragColor = vec4(texture(_MainTex, vec3(_Sample.xy, _Sample.z)), "
                    "texture(_MainTex, vec3(_Sample.xy, _Sample.w)), 0.0, 1.0); }\n#endif\n";
        fragment2 = "#ifdef FRAGMENT\nprecision highp float;\nuniform sampler2D _MainTex;\nuniform vec4 _Sample;\n"
                    "void main() { float d = texture2D(_MainTex, _Sample.xy).r * 255.0;\n"
                    "gl_FragColor = vec4(floor(d) / 255.0, fract(d), 0.0, 1.0); }\n#endif\n";
    }
    return std::string("Shader \"Tests/ShadowReadBack\" { Properties { _MainTex (\"Map\", ") + (cube ? "Cube" : "2D") +
           ") = \"white\" {} } SubShader { Pass { ZTest Always ZWrite Off Cull Off Program \"vp\" {\n"
           "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" +
           vertex3 + fragment3 + "\" }\nSubProgram \"gles \" { \"!!GLES\n" + vertex2 + fragment2 + "\" }\n} } } }";
}

// A receiver without a caster pass.
const char* kFloorShader =
    "Shader \"Tests/Floor\" { SubShader { Pass { Program \"vp\" {\n"
    "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n#endif\n\" }\n"
    "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" }\n} } } }";

void ExtraClasses()
{
    HandOverTextureClassCallbacks();
    SetCoreClassCallbacks(ClassIDs::QualitySettings, {&QualitySettings::RegisterClass, nullptr, nullptr, nullptr});
}

// Looking straight down the world's -y axis.
Quaternionf LookingDown()
{
    return EulerToQuaternion(Vector3f(3.14159265f / 2.0f, 0, 0));
}

class ShadowMapPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        // The video memory budget of the maps follows the machine's memory.
        SetPhysicalMemoryQuery([] { return 2048; });
        ASSERT_TRUE(target.Create(GetParam(), kTargetSize));
        device = target.DevicePointer();
        StartRenderClassesWithMaterials(&ExtraClasses);
        GetManagerContext().InitializeClassIDs();
        Shadekiln::InitializeRunTime();
        SetSlotTextureLookup(&FindSlotTextureObject);
        InitShadowKeywords();
        InitBuiltinTextures();
        BindBuiltinTextureSlots();
        if (GetLightRegistryPtr() == nullptr)
        {
            CreateLightRegistry();
            ownsLights = true;
        }
        if (GetCullingScenePtr() == nullptr)
        {
            CreateCullingScene();
            ownsScene = true;
        }
        quality = static_cast<QualitySettings*>(
            Object::CreateFromClassID(ClassIDs::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        GetManagerContext().SetManager(kQualitySettingsSlot, quality);
        QualitySetting& level = quality->m_QualitySettings[static_cast<size_t>(quality->m_CurrentQuality)];
        level.shadows = 1;
        level.shadowResolution = 3;
        level.shadowProjection = 0;
        level.shadowCascades = 1;
        level.shadowDistance = 40.0f;

        GetCameraRegistry().SetWindowRect(Rectf(0, 0, kTargetSize, kTargetSize));
        // Ten units above the floor's centre, looking down.
        GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
        eye->FindTransform()->SetLocalPosition(Vector3f(0, 10, 0));
        eye->FindTransform()->SetLocalRotation(LookingDown());
        camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetEnabled(true);

        floorMesh = NewMesh();
        const Vector3f floorPositions[] = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
        const Vector3f floorNormals[] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        const int32_t floorTriangles[] = {0, 1, 2, 0, 2, 3};
        floorMesh->SetVertices(floorPositions, 4);
        floorMesh->SetNormals(floorNormals, 4);
        floorMesh->SetTriangles(floorTriangles, 6, 0);
        floor = Place(floorMesh, NewMaterial(kFloorShader), Vector3f(0, 0, 0));
        floor->SetCastShadows(false);
        floorBounds = MinMaxAABB(Vector3f(-5, -0.01f, -5), Vector3f(5, 0.01f, 5));

        cubeMesh = NewMesh();
        std::vector<Vector3f> positions;
        std::vector<int32_t> triangles;
        // Each face's triangles wound with their normal outwards.
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f})
            {
                Vector3f normal(0, 0, 0);
                Vector3f s(0, 0, 0);
                Vector3f t(0, 0, 0);
                normal[axis] = sign;
                s[(axis + 1) % 3] = 1;
                t[(axis + 2) % 3] = 1;
                const int32_t base = static_cast<int32_t>(positions.size());
                for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
                    positions.push_back((normal + s * static_cast<float>(a) + t * static_cast<float>(b)) * kCubeHalf);
                const bool outwards = Dot(Cross(s, t), normal) > 0;
                const std::array<int32_t, 6> quad = outwards ? std::array<int32_t, 6>{0, 1, 2, 0, 2, 3}
                                                             : std::array<int32_t, 6>{0, 2, 1, 0, 3, 2};
                for (int32_t i : quad)
                    triangles.push_back(base + i);
            }
        cubeMesh->SetVertices(positions.data(), positions.size());
        cubeMesh->SetTriangles(triangles.data(), static_cast<uint32_t>(triangles.size()), 0);
        lit = NewMaterial(ReadBuiltinShaderText("Lit.shader"));
        lit->SetTexture(FastPropertyName("_MainTex"), PPtr<Texture>(GetBuiltinWhiteTexture()->GetInstanceID()));
        MeshRenderer* cube = Place(cubeMesh, lit, kCubeCenter);
        cube->SetReceiveShadows(false);
        MeshRenderer* tower = Place(cubeMesh, lit, kTowerCenter);
        tower->SetReceiveShadows(false);
        Renderer::FlushPendingSceneRegistrations();

        renderSettings = static_cast<RenderSettings*>(
            Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        renderSettings->m_AmbientLight = ColorRGBAf(kAmbient, kAmbient, kAmbient, 1.0f);
        GetManagerContext().SetManager(kRenderSettingsSlot, renderSettings);
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
        SetNoShadowKeywords();
        DeleteTempRenderTexturePool();
        GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
        for (Mesh* mesh : {floorMesh, cubeMesh})
            if (mesh != nullptr)
                mesh->FreeMainThreadResources();
        SetSlotTextureLookup(nullptr);
        CleanupBuiltinTextures();
        if (ownsLights)
            DestroyLightRegistry();
        StopRenderClassesWithMaterials();
        if (ownsScene)
            DestroyCullingScene();
        SetCoreClassCallbacks(ClassIDs::QualitySettings, {});
        Shadekiln::CleanupRunTime();
        target.Destroy();
        SetPhysicalMemoryQuery(nullptr);
    }

    static Mesh* NewMesh()
    {
        return static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    }
    Material* NewMaterial(const std::string& text)
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        LogCapture capture;
        EXPECT_TRUE(shader->SetScriptText(text, false)) << capture.All();
        return Material::CreateWithShader(shader, 0);
    }
    static MeshRenderer* Place(Mesh* mesh, Material* material, const Vector3f& position)
    {
        GameObject* object = CreateGameObjectWithComponents("Drawn", {"Transform", "MeshFilter", "MeshRenderer"});
        object->FindTransform()->SetLocalPosition(position);
        static_cast<MeshFilter*>(object->FindComponentOfExactClass(ClassIDs::MeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        auto* renderer = static_cast<MeshRenderer*>(object->FindComponentOfExactClass(ClassIDs::MeshRenderer));
        renderer->StoreMaterialSlot(PPtr<Material>(material->GetInstanceID()), 0);
        return renderer;
    }
    // A light looking straight down, per pixel, casting shadows of the type and strength without bias.
    Light* AddLight(int32_t type, const Vector3f& position, float range, float spotAngle = 60.0f,
                    int32_t shadowType = kShadowHard, float strength = 1.0f)
    {
        GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
        lamp->FindTransform()->SetLocalPosition(position);
        lamp->FindTransform()->SetLocalRotation(LookingDown());
        auto* light = static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light));
        light->SetType(type);
        light->SetRange(range);
        light->SetSpotAngle(spotAngle);
        light->SetRenderMode(kLightRenderAlwaysPerPixel);
        ShadowSettings settings;
        settings.m_Type = shadowType;
        settings.m_Strength = strength;
        settings.m_Bias = 0.0f;
        light->SetShadows(settings);
        light->SetEnabled(true);
        return light;
    }

    // The camera's cull and the light's map as the forward loop asks for it; the map stays taken.
    RenderTexture* RenderMap(Light& light, Matrix4x4f worldToShadow[4])
    {
        CullResults results;
        CullCameraForRender(*camera, results);
        EXPECT_TRUE(results.culled);
        EXPECT_NE(results.shadowCullData, nullptr);
        if (results.shadowCullData == nullptr)
            return nullptr;
        const VisibleLight* visible = nullptr;
        for (const VisibleLight& candidate : results.lights.lights)
            if (candidate.light == &light)
                visible = &candidate;
        EXPECT_NE(visible, nullptr);
        if (visible == nullptr)
            return nullptr;
        SetShadowKeywords(visible->type, kShadowHard, false, false);
        ShadowCullData copy = *results.shadowCullData;
        RenderTexture* map = RenderShadowMap(copy, *visible, floorBounds, results.excludeLightmapped, worldToShadow);
        SetNoShadowKeywords();
        FinishCameraRender(*camera);
        return map;
    }

    // One pixel of the read-back shader drawn over the screen.
    std::array<int, 4> ReadBack(RenderTexture* map, Material* material)
    {
        Blit(map, nullptr, material, 0, kBlitSetDestination);
        std::array<uint8_t, kTargetSize * kTargetSize * 4> pixels{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kTargetSize, kTargetSize}, pixels.data()));
        const uint8_t* centre = &pixels[(kTargetSize / 2 * kTargetSize + kTargetSize / 2) * 4];
        return {centre[0], centre[1], centre[2], centre[3]};
    }

    // The map's depth at the point the world-to-shadow matrix maps the world point to, checked against that
    // point's own depth: within 1/256 on the depth format, the comparisons either side of it on native maps.
    void ExpectDepthAt(RenderTexture* map, const Matrix4x4f& worldToShadow, const Vector3f& world, float expected)
    {
        Vector3f texel;
        ASSERT_TRUE(worldToShadow.PerspectiveMultiplyPoint3(world, texel));
        ASSERT_GT(texel.x, 0.0f);
        ASSERT_LT(texel.x, 1.0f);
        ASSERT_GT(texel.y, 0.0f);
        ASSERT_LT(texel.y, 1.0f);
        Material* readBack = NewMaterial(ReadBackShader(false));
        const float tolerance = 1.0f / 256.0f;
        // A colour property carries the vector: gamma space leaves it as it is.
        readBack->SetColor(FastPropertyName("_Sample"),
                           ColorRGBAf(texel.x, texel.y, expected - tolerance, expected + tolerance));
        const std::array<int, 4> got = ReadBack(map, readBack);
        if (GetParam().renderer == kGfxRendererGLES30)
        {
            // Not beyond the stored depth below it, beyond it above (a cleared 1 passes any reference up to 1).
            EXPECT_EQ(got[0], 255) << "stored depth below " << expected - tolerance;
            if (expected + tolerance <= 1.0f)
            {
                EXPECT_EQ(got[1], 0) << "stored depth above " << expected + tolerance;
            }
        }
        else
        {
            const float depth = (static_cast<float>(got[0]) + static_cast<float>(got[1]) / 255.0f) / 255.0f;
            EXPECT_NEAR(depth, expected, tolerance);
        }
    }

    QualitySetting& Level() { return quality->m_QualitySettings[static_cast<size_t>(quality->m_CurrentQuality)]; }

    // The camera's whole render into the back buffer, as the player draws it: orthographic, size 5, straight
    // down, so pixel (x, y) shows the floor point FloorAtPixel gives.
    std::vector<uint8_t> RenderCameraImage()
    {
        floor->StoreMaterialSlot(PPtr<Material>(lit->GetInstanceID()), 0);
        floor->SetReceiveShadows(true);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        Renderer::FlushPendingSceneRegistrations();
        LogCapture capture;
        CameraSetupAndClearSteps steps;
        CullResults results;
        steps.Cull(*camera, results);
        EXPECT_TRUE(results.culled);
        steps.Render(*camera, results, kCameraRenderSetupViewport);
        FinishCameraRender(*camera);
        EXPECT_EQ(capture.Count("error"), 0) << capture.All();
        std::vector<uint8_t> pixels(kTargetSize * kTargetSize * 4);
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kTargetSize, kTargetSize}, pixels.data()));
        return pixels;
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
    RenderSettings* renderSettings = nullptr;
    MeshRenderer* floor = nullptr;
    Material* lit = nullptr;
    QualitySettings* quality = nullptr;
    Camera* camera = nullptr;
    Mesh* floorMesh = nullptr;
    Mesh* cubeMesh = nullptr;
    MinMaxAABB floorBounds;
    bool ownsLights = false;
    bool ownsScene = false;
};
} // namespace

// A sun and a spot light shining straight down: the cube's top face is level, so every texel it covers holds the
// depth of its centre; the bare floor's texel holds the cleared 1.
TEST_P(ShadowMapPixelsTest, TwoDimensionalMapsHoldTheCubesTopAndTheClearedValueElsewhere)
{
    struct MapCase
    {
        const char* name;
        int32_t type;
        Vector3f position;
        Vector3f bareFloor;   // in the light's view, on the floor, where nothing casts
    };
    // The spot stands off the cube's axis, so its map is not symmetric about the cube either.
    const MapCase cases[] = {
        {"directional", kLightDirectional, Vector3f(0, 20, 0), Vector3f(-3.0f, 0.0f, -2.5f)},
        {"spot", kLightSpot, Vector3f(0.9f, 6.0f, 1.6f), Vector3f(-0.9f, 0.0f, -0.2f)},
    };
    const Vector3f top = kCubeCenter + Vector3f(0, kCubeHalf, 0);
    for (const MapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = AddLight(c.type, c.position, 20.0f);
        Matrix4x4f worldToShadow[4];
        RenderTexture* map = RenderMap(*light, worldToShadow);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetDimension(), kTexDim2D);
        Vector3f topTexel;
        ASSERT_TRUE(worldToShadow[0].PerspectiveMultiplyPoint3(top, topTexel));
        ExpectDepthAt(map, worldToShadow[0], top, topTexel.z);
        ExpectDepthAt(map, worldToShadow[0], c.bareFloor, 1.0f);
        GetTempRenderTexturePool().Release(map);
        DestroyObjectWithChecks(light->GetGameObjectPtr(), false);
    }
}

// A point light to the cube's -x side at its height. The cube faces' views are plain rotations, without the
// z flip of the camera-like views of the 2D maps, so the caster pass's back-face culling keeps the sides turned
// away from the light: the +X face's centre holds the cube's far side, kCubeCenter.x + kCubeHalf - light x away
// (for a closed caster that still shadows everything behind it, and never its own lit side).
TEST_P(ShadowMapPixelsTest, ThePointLightsPlusXFaceHoldsTheCubesDistanceOverTheRange)
{
    const float range = 10.0f;
    const Vector3f position(-1.0f, kCubeCenter.y, kCubeCenter.z);
    Light* light = AddLight(kLightPoint, position, range);
    Matrix4x4f worldToShadow[4];
    RenderTexture* map = RenderMap(*light, worldToShadow);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetDimension(), kTexDimCube);
    Material* readBack = NewMaterial(ReadBackShader(true));
    const float tolerance = 1.0f / 128.0f;

    struct DirectionCase
    {
        const char* name;
        Vector4f direction;
        float expected;
    };
    const float farSide = kCubeCenter.x + kCubeHalf - position.x;
    const DirectionCase directions[] = {
        // Slightly off the axis, still through the far side: the distance grows by the offset's share.
        {"+x", Vector4f(1.0f, 0.1f, 0.05f, 0), farSide * std::sqrt(1.0f + 0.01f + 0.0025f) / range},
        // Nothing in -x: the face keeps its clear of white, the largest packed value.
        {"-x", Vector4f(-1.0f, 0.1f, 0.05f, 0), 1.0f + 1.0f / 255.0f + 1.0f / 65025.0f + 1.0f / 16581375.0f},
    };
    for (const DirectionCase& d : directions)
    {
        SCOPED_TRACE(d.name);
        readBack->SetColor(FastPropertyName("_Direction"),
                           ColorRGBAf(d.direction.x, d.direction.y, d.direction.z, 0));
        const std::array<int, 4> got = ReadBack(map, readBack);
        const float decoded = static_cast<float>(got[0]) / 255.0f + static_cast<float>(got[1]) / 65025.0f +
                              static_cast<float>(got[2]) / 16581375.0f +
                              static_cast<float>(got[3]) / 4228250625.0f;
        EXPECT_NEAR(decoded, d.expected, tolerance) << got[0] << " " << got[1] << " " << got[2] << " " << got[3];
    }
    GetTempRenderTexturePool().Release(map);
}


namespace
{
// What a receiver pixel must show: the light's term, worked out for the floor point, scaled by the shadow term.
struct FloorLight
{
    // Towards the light from p (unit) and the light's term there before shadowing; the ray's length to the light
    // (infinite for the sun).
    std::function<float(const Vector3f& p, Vector3f& toLight, float& reach)> term;
};

int Level255(float value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Every floor pixel the camera sees, classed by whether the ray to the light meets the cube: pixels whose whole
// neighbourhood (1.5 pixels each way) falls in one class must read the ambient plus the light's term, scaled
// by shadowed in shadow and by 1 in light; others (the penumbra) may lie between. Returns the shadowed count.
int ExpectFloor(const std::vector<uint8_t>& pixels, const FloorLight& light, float shadowed, bool shadowsDrawn)
{
    int inShadow = 0;
    int wrong = 0;
    for (int y = 0; y < kTargetSize; ++y)
        for (int x = 0; x < kTargetSize; ++x)
        {
            const Vector3f p = FloorAtPixel(static_cast<float>(x), static_cast<float>(y));
            if (UnderCube(p, 10.0f * 2.0f / kTargetSize))
                continue;
            int shadowCount = 0;
            int samples = 0;
            for (float dy : {-1.5f, 0.0f, 1.5f})
                for (float dx : {-1.5f, 0.0f, 1.5f})
                {
                    const Vector3f q = FloorAtPixel(static_cast<float>(x) + dx, static_cast<float>(y) + dy);
                    Vector3f toLight;
                    float reach = 0.0f;
                    light.term(q, toLight, reach);
                    shadowCount += SegmentHitsCube(q, toLight, reach) ? 1 : 0;
                    ++samples;
                }
            Vector3f toLight;
            float reach = 0.0f;
            const float term = light.term(p, toLight, reach);
            const int lit = Level255(kAmbient + term);
            const int dark = Level255(kAmbient + term * (shadowsDrawn ? shadowed : 1.0f));
            const int got = pixels[(y * kTargetSize + x) * 4];
            if (shadowCount != 0 && shadowCount != samples)
            {
                // The penumbra: between the two, never outside them.
                if ((got < std::min(lit, dark) - 3 || got > std::max(lit, dark) + 3) && wrong++ < 6)
                    ADD_FAILURE() << "penumbra pixel " << x << ", " << y << ": " << got << " outside " << dark << ".."
                                  << lit;
                continue;
            }
            const bool shadow = shadowCount == samples;
            inShadow += shadow ? 1 : 0;
            const int expected = shadow ? dark : lit;
            if (std::abs(got - expected) > 3 && wrong++ < 6)
                ADD_FAILURE() << (shadow ? "shadowed" : "lit") << " pixel " << x << ", " << y << ": " << got
                              << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
    return inShadow;
}

// A white sun at intensity 0.5 travelling along (sin 30 cos 45, -sin 45, cos 30 cos 45): turned 45 degrees down
// about x, then 30 about y.
constexpr float kSunPitch = 3.14159265f / 4.0f;
constexpr float kSunYaw = 3.14159265f / 6.0f;
const Vector3f kSunTravel(std::sin(kSunYaw) * std::cos(kSunPitch), -std::sin(kSunPitch),
                          std::cos(kSunYaw) * std::cos(kSunPitch));
FloorLight SunOnFloor(float intensity)
{
    return {[intensity](const Vector3f&, Vector3f& toLight, float& reach) {
        toLight = Vector3f(0, 0, 0) - kSunTravel;
        reach = 1e6f;
        return 2.0f * intensity * std::max(0.0f, toLight.y);
    }};
}
} // namespace

TEST_P(ShadowMapPixelsTest, TheSunsShadowDarkensTheFloorWhereTheCubeHidesIt)
{
    const bool es3 = GetParam().renderer == kGfxRendererGLES30;
    struct SunCase
    {
        const char* name;
        int32_t shadowType;
        int32_t qualityShadows;
        float shadowDistance;
        bool drawn;
    };
    const SunCase cases[] = {
        {"hard", kShadowHard, 1, 40.0f, true},
        // Quality shadows 2 allows soft shadows.
        {"soft", kShadowSoft, 2, 40.0f, true},
        // Beyond a distance of 5 the floor receives nothing.
        // The floor lies 10 in front of the camera; close fit fades the shadow from 0.8 to 1 of the distance.
        {"fading", kShadowHard, 1, 11.0f, true},
        {"faded out", kShadowHard, 1, 10.2f, true},
        {"floor beyond the shadow distance", kShadowHard, 1, 5.0f, false},
        {"shadow distance 0", kShadowHard, 1, 0.0f, false},
        {"quality shadows off", kShadowHard, 0, 40.0f, false},
        {"shadow type none", kShadowNone, 1, 40.0f, false},
    };
    const float strength = 0.75f;
    for (const SunCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Level().shadows = c.qualityShadows;
        // Soft shadows only where the device allows them: never on OpenGL ES 2.0.
        if (c.qualityShadows == 2)
            EXPECT_EQ(SoftShadowsEnabled(), es3);
        Level().shadowDistance = c.shadowDistance;
        Light* sun = AddLight(kLightDirectional, Vector3f(0, 20, 0), 10.0f, 60.0f, c.shadowType, strength);
        GameObject* sunObject = sun->GetGameObjectPtr();
        sunObject->FindTransform()->SetLocalRotation(EulerToQuaternion(Vector3f(kSunPitch, kSunYaw, 0)));
        sun->SetIntensity(0.5f);
        DeleteTempRenderTexturePool();

        const std::vector<uint8_t> pixels = RenderCameraImage();
        const float fade = std::clamp((10.0f - 0.8f * c.shadowDistance) / (0.2f * c.shadowDistance), 0.0f, 1.0f);
        const float shadowed = std::min(1.0f, 1.0f - strength + fade);
        const int inShadow = ExpectFloor(pixels, SunOnFloor(0.5f), shadowed, c.drawn);
        if (c.drawn)
            EXPECT_GE(inShadow, 6);
        TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists();
        // A drawn map is back in the pool; no map was taken otherwise.
        EXPECT_EQ(pool != nullptr ? pool->GetFreeCount() : 0, c.drawn ? 1 : 0);
        EXPECT_EQ(pool != nullptr ? pool->GetTakenCount() : 0, 0);
        DestroyObjectWithChecks(sunObject, false);
    }
}

// Additive local lights above and to the -x side of the cube: the point light's receiver variant reads the cube
// map, the spot light's (pointing straight down, 100 degrees wide) its perspective map.
TEST_P(ShadowMapPixelsTest, LocalLightsShadowsFallAwayFromThem)
{
    struct LocalCase
    {
        const char* name;
        int32_t type;
        Vector3f position;
    };
    const LocalCase cases[] = {
        {"point", kLightPoint, Vector3f(-0.5f, 4.0f, 1.0f)},
        {"spot", kLightSpot, Vector3f(-0.5f, 6.0f, 0.5f)},
    };
    const float range = 30.0f;
    const float spotAngle = 100.0f;
    const float strength = 0.75f;
    for (const LocalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* lamp = AddLight(c.type, c.position, range, spotAngle, kShadowHard, strength)->GetGameObjectPtr();
        DeleteTempRenderTexturePool();

        const std::vector<uint8_t> pixels = RenderCameraImage();
        // The additive pass: 2 x (n . l) x F(q), q = (distance / range)^2; a spot light adds nothing outside its
        // cone, where the horizontal offset exceeds the depth below it times tan(angle / 2).
        const Vector3f position = c.position;
        const bool spot = c.type == kLightSpot;
        const FloorLight localOnFloor{[&](const Vector3f& p, Vector3f& toLight, float& reach) {
            const Vector3f toward = position - p;
            const float distance = Magnitude(toward);
            toLight = toward;
            reach = 1.0f;
            const float q = distance * distance / (range * range);
            float atten = q > 1.0f ? 0.0f : 1.0f / (1.0f + 25.0f * q);
            if (q >= 0.64f && q <= 1.0f)
                atten *= 1.0f - (q - 0.64f) / 0.36f;
            const float offset = std::sqrt(toward.x * toward.x + toward.z * toward.z);
            if (spot && !(toward.y > 0.0f && offset <= toward.y * std::tan(spotAngle * 3.14159265f / 360.0f)))
                atten = 0.0f;
            return 2.0f * std::max(0.0f, toward.y / distance) * atten;
        }};
        EXPECT_GE(ExpectFloor(pixels, localOnFloor, 1.0f - strength, true), 6);
        TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists();
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->GetTakenCount(), 0);
        EXPECT_EQ(pool->GetFreeCount(), 1);
        DestroyObjectWithChecks(lamp, false);
    }
}

INSTANTIATE_TEST_SUITE_P(BothDevices, ShadowMapPixelsTest, ::testing::ValuesIn(kGLESDeviceCases));
