// Tests of drawing lens flares on a recording device: the element quads (place on the line to the screen centre,
// size, turn, colour, atlas cell), the chunk of one flare, the per-camera fade with occlusion and ignored layers,
// and the camera's render step that runs the flares only for an enabled flare layer.
#include "render/Flare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/IRaycast.h"
#include "core/Quaternion.h"
#include "object/tests/StoredFormSupport.h"
#include "render/FlareManager.h"
#include "render/RenderSettings.h"
#include "render/tests/EffectDrawFixture.h"

namespace
{
constexpr const char* kFlareShaderText =
    "Shader \"Hidden/Internal-Flare\" { SubShader { Pass { ZWrite Off Program \"vp\" { SubProgram \"gles \" { "
    "\"!!GLES\nvoid main() {}\n\" } } } } }";

// Answers every cast with a hit while `blocking`, and remembers the last cast.
class FakeRaycast : public IRaycast
{
public:
    int32_t IntersectSegments(const LabeledArray<Segment>&, SegmentHit*, uint32_t, bool) override { return 0; }
    bool Raycast(const Ray& ray, uint32_t layerMask, Hit&, float maxDistance) override
    {
        ++casts;
        lastRay = ray;
        lastMask = layerMask;
        lastDistance = maxDistance;
        return blocking;
    }
    bool blocking = false;
    int casts = 0;
    Ray lastRay;
    uint32_t lastMask = 0;
    float lastDistance = 0.0f;
};

FlareVertex VertexAt(const MemoryDynamicVBO& dynamic, uint32_t index)
{
    FlareVertex vertex;
    std::memcpy(&vertex, dynamic.vertices.data() + index * sizeof(FlareVertex), sizeof(FlareVertex));
    return vertex;
}

void ExpectCorners(const FlareVertex* quad, const float (&xy)[4][2], float z, const char* name)
{
    for (int corner = 0; corner < 4; ++corner)
    {
        SCOPED_TRACE(std::string(name) + ", corner " + std::to_string(corner));
        EXPECT_NEAR(quad[corner].position.x, xy[corner][0], 1e-5f);
        EXPECT_NEAR(quad[corner].position.y, xy[corner][1], 1e-5f);
        EXPECT_EQ(quad[corner].position.z, z);
    }
}

class FlareDrawTest : public EffectDrawFixture
{
protected:
    void SetUp() override
    {
        EffectDrawFixture::SetUp();
        flareMaterial = Material::CreateWithShader(NewShader(kFlareShaderText), 0);
    }

    // A flare of one element on the atlas.
    static Flare* NewFlare(const FlareElement& element, Texture2D* atlas)
    {
        auto* flare =
            static_cast<Flare*>(Object::CreateFromClassID(ClassIDs::Flare, 0, kMemBaseObject, kCreateObjectDefault));
        flare->m_Elements.assign(1, element);
        flare->m_FlareTexture = PPtr<Texture>(atlas != nullptr ? atlas->GetInstanceID() : 0);
        flare->m_UseFog = false;
        return flare;
    }
    static FlareElement PlainElement(float position, ColorRGBAf color)
    {
        FlareElement element;
        element.m_Position = position;
        element.m_Size = 1.0f;
        element.m_Color = color;
        element.m_UseLightColor = false;
        element.m_Zoom = false;
        return element;
    }

    Material* flareMaterial = nullptr;
};
} // namespace

TEST_F(FlareDrawTest, ElementsSitOnTheLineToTheScreenCentreAndTurnWithIt)
{
    Flare* flare = NewFlare(FlareElement(), nullptr);
    flare->halfTexelU = flare->halfTexelV = 0.0f;
    // The source right of and below the screen centre, 5 in front: (dx, dy) = (0.3, -0.2) / |(0.3, -0.2)|.
    const Vector3f p(0.3f, -0.2f, -5.0f);
    const float dx = 0.3f / std::sqrt(0.13f), dy = -0.2f / std::sqrt(0.13f);
    const struct
    {
        const char* name;
        float position;
        float size;
        bool rotate;
        bool zoom;
        float intensity;
        float corners[4][2];
    } cases[] = {
        // s = size * z * 0.01 = -0.025; corners (cx - s, cy - s), (cx + s, cy - s), (cx + s, cy + s), (cx - s, cy + s).
        {"at the source", 0.0f, 0.5f, false, false, 0.5f, {{0.325f, -0.175f}, {0.275f, -0.175f}, {0.275f, -0.225f},
                                                           {0.325f, -0.225f}}},
        // With zoom, s also takes the intensity: 0.5 * -5 * 0.5 * 0.01 = -0.0125.
        {"zoomed", 0.0f, 0.5f, false, true, 0.5f, {{0.3125f, -0.1875f}, {0.2875f, -0.1875f}, {0.2875f, -0.2125f},
                                                    {0.3125f, -0.2125f}}},
        {"at the centre", 1.0f, 0.5f, false, false, 0.5f, {{0.025f, 0.025f}, {-0.025f, 0.025f}, {-0.025f, -0.025f},
                                                           {0.025f, -0.025f}}},
        {"mirrored through the centre", 2.0f, 0.5f, false, false, 0.5f,
         {{-0.275f, 0.225f}, {-0.325f, 0.225f}, {-0.325f, 0.175f}, {-0.275f, 0.175f}}},
        // Turned: s = -0.05, a = 1.4 s dx = -0.0582435, b = 1.4 s dy = 0.0388290, round c = (0.15, -0.1) half way:
        // (c - a, c - b), (c + b, c - a), (c + a, c + b), (c - b, c + a).
        {"turned, half way", 0.5f, 1.0f, true, false, 0.5f,
         {{0.2082435f, -0.1388290f}, {0.1888290f, -0.0417565f}, {0.0917565f, -0.0611710f},
          {0.1111710f, -0.1582435f}}},
    };
    for (const auto& c : cases)
    {
        FlareElement element;
        element.m_Position = c.position;
        element.m_Size = c.size;
        element.m_Rotate = c.rotate;
        element.m_Zoom = c.zoom;
        FlareVertex quad[4];
        flare->WriteElementQuad(element, p, ColorRGBAf(1, 1, 1, 1), c.intensity, dx, dy, quad);
        ExpectCorners(quad, c.corners, -5.0f, c.name);
    }
}

TEST_F(FlareDrawTest, ColourTakesTheSourceAndTheIntensityAsTheFlagsSay)
{
    Flare* flare = NewFlare(FlareElement(), nullptr);
    flare->halfTexelU = flare->halfTexelV = 0.0f;
    const ColorRGBAf source(0.5f, 1.0f, 0.25f, 0.8f);
    const struct
    {
        const char* name;
        bool useLightColor;
        bool fade;
        float intensity;
        PackedColorRGBA expected;
    } cases[] = {
        // (0.9, 0.6, 0.2, 1) x source = (0.45, 0.6, 0.05, 0.8), x 0.4 = (0.18, 0.24, 0.02, 0.32); x 255 + 0.5.
        {"source colour, faded", true, true, 0.4f, PackedColorRGBA(46, 61, 5, 82)},
        {"source colour, not faded", true, false, 0.4f, PackedColorRGBA(115, 153, 13, 204)},
        // Without the source colour: (0.9, 0.6, 0.2, 1) x 0.4 = (0.36, 0.24, 0.08, 0.4), fade or not.
        {"own colour, faded", false, true, 0.4f, PackedColorRGBA(92, 61, 20, 102)},
        {"own colour, fade off still fades", false, false, 0.4f, PackedColorRGBA(92, 61, 20, 102)},
        // x 2 = (1.8, 1.2, 0.4, 2): clamped to 1 before packing.
        {"clamped", false, true, 2.0f, PackedColorRGBA(255, 255, 102, 255)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlareElement element;
        element.m_Color = ColorRGBAf(0.9f, 0.6f, 0.2f, 1.0f);
        element.m_UseLightColor = c.useLightColor;
        element.m_Fade = c.fade;
        FlareVertex quad[4];
        flare->WriteElementQuad(element, Vector3f(1, 1, -4), source, c.intensity, 1.0f, 0.0f, quad);
        for (const FlareVertex& vertex : quad)
            EXPECT_EQ(vertex.color.GetWord(), c.expected.GetWord());
    }
}

TEST_F(FlareDrawTest, OneChunkOfQuadsPerFlareWithHalfTexelInsetAtlasCellsAndFog)
{
    // A 64 x 32 atlas in 2 x 2 cells (layout 3); image 3 is the upper right cell: half texels (1/128, 1/64).
    Texture2D* atlas = NewTexture(64, 32);
    Flare* flare = NewFlare(PlainElement(0.0f, ColorRGBAf(1, 1, 1, 1)), atlas);
    flare->m_TextureLayout = 3;
    flare->m_Elements[0].m_ImageIndex = 3;
    flare->m_Elements.push_back(PlainElement(1.0f, ColorRGBAf(1, 1, 1, 1)));
    flare->OnAfterLoad(0);
    EXPECT_EQ(flare->halfTexelU, -1.0f);

    FlareEntry entry;
    const VertexChannelBindings channels = Channels();
    MemoryDynamicVBO& dynamic = device->dynamic;
    flare->Draw(Vector3f(0.4f, 0.1f, -5.0f), entry, channels, 1.0f);
    EXPECT_EQ(flare->halfTexelU, 0.5f / 64);
    EXPECT_EQ(flare->halfTexelV, 0.5f / 32);
    EXPECT_EQ(dynamic.chunks, 1);
    EXPECT_EQ(dynamic.draws, 1);
    EXPECT_EQ(dynamic.mode, kDynamicQuads);
    EXPECT_EQ(dynamic.stride, sizeof(FlareVertex));
    EXPECT_EQ(dynamic.releasedVertices, 8u);
    EXPECT_EQ(dynamic.releasedIndices, 0u);
    // u from 0.5 + hu to 1 - hu, v from 0.5 + hv to 1 - hv, v flipped: corner 0 (uMax, 1 - vMin), 1 (uMin, 1 - vMin),
    // 2 (uMin, 1 - vMax), 3 (uMax, 1 - vMax).
    const float uv[4][2] = {{1 - 1.0f / 128, 0.5f - 1.0f / 64},
                            {0.5f + 1.0f / 128, 0.5f - 1.0f / 64},
                            {0.5f + 1.0f / 128, 1.0f / 64},
                            {1 - 1.0f / 128, 1.0f / 64}};
    for (uint32_t corner = 0; corner < 4; ++corner)
    {
        const FlareVertex vertex = VertexAt(dynamic, corner);
        EXPECT_NEAR(vertex.u, uv[corner][0], 1e-6f) << corner;
        EXPECT_NEAR(vertex.v, uv[corner][1], 1e-6f) << corner;
        EXPECT_EQ(vertex.color.GetWord(), PackedColorRGBA(255, 255, 255, 255).GetWord());
    }
    // The second element, at the centre: its quad is round (0, 0).
    EXPECT_NEAR(VertexAt(dynamic, 4).position.x + VertexAt(dynamic, 6).position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(VertexAt(dynamic, 4).position.y + VertexAt(dynamic, 6).position.y, 0.0f, 1e-6f);

    // Fog of density 0.1 at z = -5 takes 1 - exp(-0.25) of the intensity: 255 exp(-0.25) + 0.5 = 199.1.
    auto* settings = static_cast<RenderSettings*>(
        Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->m_Fog = true;
    settings->m_FogDensity = 0.1f;
    GetManagerContext().SetManager(kRenderSettingsSlot, settings);
    flare->m_UseFog = true;
    flare->Draw(Vector3f(0.4f, 0.1f, -5.0f), entry, channels, 1.0f);
    EXPECT_EQ(VertexAt(dynamic, 0).color.GetWord(), PackedColorRGBA(199, 199, 199, 199).GetWord());
    flare->m_UseFog = false;
    flare->Draw(Vector3f(0.4f, 0.1f, -5.0f), entry, channels, 1.0f);
    EXPECT_EQ(VertexAt(dynamic, 0).color.GetWord(), PackedColorRGBA(255, 255, 255, 255).GetWord());

    // A refused chunk draws nothing.
    dynamic.refuse = true;
    flare->Draw(Vector3f(0.4f, 0.1f, -5.0f), entry, channels, 1.0f);
    EXPECT_EQ(dynamic.draws, 3);
}

TEST_F(FlareDrawTest, VisibilityFadesWithWhatTheCameraSeesOfTheSource)
{
    FlareManager manager;
    const int32_t handle = manager.AddFlare();
    manager.AddCamera(camera->GetInstanceID());
    // On screen, 10 in front of the camera, on layer 0 with layers 1 and 2 ignored.
    const Vector3f onScreen(2, 1, 0);
    const auto place = [&](const Vector3f& position, uint32_t layerMask) {
        manager.UpdateFlare(handle, 0, position, false, ColorRGBAf(1, 1, 1, 1), layerMask, 6, 1.0f, 3.0f);
    };
    const auto visibility = [&] { return (*manager.GetVisibilities(camera->GetInstanceID()))[0]; };
    place(onScreen, 1);
    // No raycast interface: nothing blocks the source.
    for (float expected : {0.3f, 0.6f, 0.9f, 1.0f})
    {
        manager.UpdateVisibilities(*camera, 0.1f);
        EXPECT_NEAR(visibility(), expected, 1e-5f);
    }
    // Off screen (left of the camera's view) it fades out at half the speed.
    place(Vector3f(-40, 1, 0), 1);
    for (float expected : {0.85f, 0.7f})
    {
        manager.UpdateVisibilities(*camera, 0.1f);
        EXPECT_NEAR(visibility(), expected, 1e-5f);
    }
    // On one of its ignore layers the entry is not updated at all.
    place(onScreen, 1u << 2);
    manager.UpdateVisibilities(*camera, 0.1f);
    EXPECT_NEAR(visibility(), 0.7f, 1e-5f);

    // A collider between the camera and the source hides it; the ray runs from the camera to the source over
    // the layers outside the ignore layers.
    FakeRaycast raycast;
    raycast.blocking = true;
    SetRaycastInterface(&raycast);
    place(onScreen, 1);
    manager.UpdateVisibilities(*camera, 0.1f);
    EXPECT_NEAR(visibility(), 0.55f, 1e-5f);
    ASSERT_EQ(raycast.casts, 1);
    EXPECT_EQ(raycast.lastMask, ~6u);
    EXPECT_NEAR(raycast.lastDistance, std::sqrt(4.0f + 1.0f + 100.0f), 1e-4f);
    EXPECT_NEAR(raycast.lastRay.origin.z, -10.0f, 1e-6f);
    EXPECT_NEAR(raycast.lastRay.direction.x, 2.0f / std::sqrt(105.0f), 1e-5f);
    raycast.blocking = false;
    manager.UpdateVisibilities(*camera, 0.1f);
    EXPECT_NEAR(visibility(), 0.85f, 1e-5f);
    // Behind the far clip: target 0 without a cast.
    place(Vector3f(0, 0, camera->GetFar() + 1.0f), 1);
    manager.UpdateVisibilities(*camera, 0.1f);
    EXPECT_EQ(raycast.casts, 2);
    EXPECT_NEAR(visibility(), 0.7f, 1e-5f);
}

TEST_F(FlareDrawTest, DirectionalSourceIsTestedAlongItsDirectionAndCastAgainstIt)
{
    FlareManager manager;
    const int32_t handle = manager.AddFlare();
    manager.AddCamera(camera->GetInstanceID());
    FakeRaycast raycast;
    SetRaycastInterface(&raycast);
    // Shining back at the camera (towards -z): the source is ahead of it, and the ray goes towards it, 10000 long.
    manager.UpdateFlare(handle, 0, Vector3f(0, 0, -1), true, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 3.0f);
    manager.UpdateVisibilities(*camera, 0.1f);
    EXPECT_NEAR((*manager.GetVisibilities(camera->GetInstanceID()))[0], 0.3f, 1e-5f);
    ASSERT_EQ(raycast.casts, 1);
    EXPECT_NEAR(raycast.lastRay.direction.z, 1.0f, 1e-6f);
    EXPECT_EQ(raycast.lastDistance, 10000.0f);
    // Shining steeply across the view: the source is far off to the side, off screen, and no ray is cast.
    const float norm = std::sqrt(10.0f);
    manager.UpdateFlare(handle, 0, Vector3f(3 / norm, 0, -1 / norm), true, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 3.0f);
    manager.UpdateVisibilities(*camera, 0.1f);
    EXPECT_NEAR((*manager.GetVisibilities(camera->GetInstanceID()))[0], 0.15f, 1e-5f);
    EXPECT_EQ(raycast.casts, 1);
}

TEST_F(FlareDrawTest, RenderDrawsVisibleFlaresInViewSpaceAndBindsEachAtlasOnce)
{
    FlareManager manager;
    Texture2D* atlas = NewTexture(16, 16);
    Flare* centred = NewFlare(PlainElement(1.0f, ColorRGBAf(0.8f, 0.8f, 0.8f, 1)), atlas);
    const int32_t point = manager.AddFlare();
    const int32_t hidden = manager.AddFlare();
    manager.UpdateFlare(point, centred->GetInstanceID(), Vector3f(2, 1, 0), false, ColorRGBAf(1, 1, 1, 1), 1, 6,
                        1.0f, 3.0f);
    manager.UpdateFlare(hidden, centred->GetInstanceID(), Vector3f(-40, 1, 0), false, ColorRGBAf(1, 1, 1, 1), 1, 6,
                        1.0f, 3.0f);
    MemoryDynamicVBO& dynamic = device->dynamic;

    // A camera without visibilities draws nothing and keeps the device's matrices.
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(0, 3) = 7.0f;
    device->SetViewMatrix(view);
    manager.RenderFlares(*camera, *flareMaterial, 0.1f);
    EXPECT_EQ(dynamic.draws, 0);
    EXPECT_EQ(device->GetViewMatrix().Get(0, 3), 7.0f);

    manager.AddCamera(camera->GetInstanceID());
    // Frame by frame the element's red goes 0.8 x (0.3, 0.6, 0.9, 1) x 255 + 0.5.
    size_t passCallsOfOne = 0;
    for (uint8_t red : {61, 122, 184, 204})
    {
        device->ClearCalls();
        manager.RenderFlares(*camera, *flareMaterial, 0.1f);
        passCallsOfOne = CountCalls("SetShaders");
        EXPECT_EQ(VertexAt(dynamic, 0).color.r, red);
    }
    EXPECT_EQ(dynamic.draws, 4) << "only the source on screen draws";
    EXPECT_GT(passCallsOfOne, 0u);
    // The element at position 1 sits at the screen centre, 10 in front.
    EXPECT_NEAR(VertexAt(dynamic, 0).position.x + VertexAt(dynamic, 2).position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(VertexAt(dynamic, 0).position.z, -10.0f, 1e-5f);
    EXPECT_EQ(device->GetViewMatrix().Get(0, 3), 7.0f) << "the view matrix comes back";

    // Two flares on one atlas: one pass set for both.
    manager.UpdateFlare(hidden, centred->GetInstanceID(), Vector3f(-1, 1, 0), false, ColorRGBAf(1, 1, 1, 1), 1, 6,
                        1.0f, 3.0f);
    for (int frame = 0; frame < 4; ++frame)
        manager.UpdateVisibilities(*camera, 0.1f);
    device->ClearCalls();
    const int drawsBefore = dynamic.draws;
    manager.RenderFlares(*camera, *flareMaterial, 0.1f);
    EXPECT_EQ(dynamic.draws, drawsBefore + 2);
    EXPECT_EQ(CountCalls("SetShaders"), passCallsOfOne);
}

TEST_F(FlareDrawTest, CameraRunsFlaresOnlyWithAnEnabledFlareLayerAndNoReplacementShader)
{
    ASSERT_NE(PublishShader("Hidden/Internal-Flare"), nullptr);
    Texture2D* atlas = NewTexture(16, 16);
    Flare* flare = NewFlare(PlainElement(0.0f, ColorRGBAf(1, 1, 1, 1)), atlas);
    GameObject* source = CreateGameObjectWithComponents("Source", {"Transform"});
    source->FindTransform()->SetLocalPosition(Vector3f(2, 1, 0));
    auto* lens = static_cast<LensFlare*>(AddComponentByName(*source, "LensFlare", nullptr));
    ASSERT_NE(lens, nullptr);
    lens->m_Flare = PPtr<Flare>(flare->GetInstanceID());
    lens->UpdateEntry();
    MemoryDynamicVBO& dynamic = device->dynamic;

    // No flare layer: nothing.
    RenderCamera();
    EXPECT_EQ(dynamic.draws, 0);

    auto* layer = static_cast<FlareLayer*>(AddComponentByName(*camera->GetGameObjectPtr(), "FlareLayer", nullptr));
    ASSERT_NE(layer, nullptr);
    RenderCamera();
    EXPECT_EQ(dynamic.draws, 1);
    EXPECT_EQ(dynamic.mode, kDynamicQuads);
    const InstanceID cameraID = camera->GetInstanceID();
    const size_t entry = static_cast<size_t>(lens->GetFlareHandle());
    EXPECT_NEAR((*GetFlareManager().GetVisibilities(cameraID))[entry], 0.3f, 1e-5f);

    // A replacement shader renders no flares and does not advance them.
    RenderCamera(flareMaterial->GetShader());
    EXPECT_EQ(dynamic.draws, 1);
    EXPECT_NEAR((*GetFlareManager().GetVisibilities(cameraID))[entry], 0.3f, 1e-5f);

    // A disabled flare layer: none, and the visibilities are gone.
    layer->SetEnabled(false);
    RenderCamera();
    EXPECT_EQ(dynamic.draws, 1);
    EXPECT_EQ(GetFlareManager().GetVisibilities(cameraID), nullptr);
}

TEST_F(FlareDrawTest, IgnoreLayersAreAVersionTwoBitField)
{
    auto* lens =
        static_cast<LensFlare*>(Object::CreateFromClassID(ClassIDs::LensFlare, 0, kMemBaseObject, kCreateObjectDefault));
    const std::string dump = DumpStoredTypeTree(*lens);
    EXPECT_NE(dump.find("  m_IgnoreLayers BitField 4 0x0 v2\n    m_Bits unsigned int 4 0x400001\n"), std::string::npos)
        << dump;
}

TEST_F(FlareDrawTest, DirectionalLensFlareKeepsItsScreenPlaceWhenMovedNotWhenTurned)
{
    Flare* flare = NewFlare(PlainElement(0.0f, ColorRGBAf(1, 1, 1, 1)), NewTexture(16, 16));
    GameObject* source = CreateGameObjectWithComponents("Sun", {"Transform"});
    auto* lens = static_cast<LensFlare*>(AddComponentByName(*source, "LensFlare", nullptr));
    ASSERT_NE(lens, nullptr);
    lens->m_Flare = PPtr<Flare>(flare->GetInstanceID());
    lens->m_Directional = true;
    Transform* transform = source->FindTransform();
    FlareManager& manager = GetFlareManager();
    manager.AddCamera(camera->GetInstanceID());
    MemoryDynamicVBO& dynamic = device->dynamic;
    // The element's quad centre, from corners 0 and 2.
    const auto drawnCentre = [&] {
        manager.RenderFlares(*camera, *flareMaterial, 0.1f);
        const FlareVertex a = VertexAt(dynamic, 0), c = VertexAt(dynamic, 2);
        return Vector3f((a.position.x + c.position.x) / 2, (a.position.y + c.position.y) / 2, a.position.z);
    };
    // Turned by yaw t, the source shines along (sin t, 0, cos t): back at the camera, a little to the right. In
    // view space (z negated) that is (sin t, 0, -cos t), and the flare sits at -2 near (0.3) times it.
    const float yaw = 3.14159265f - 0.3f;
    transform->SetWorldRotation(EulerToQuaternion(Vector3f(0.0f, yaw, 0.0f)));
    const Vector3f expected(-0.6f * std::sin(yaw), 0.0f, 0.6f * std::cos(yaw));
    const Vector3f first = drawnCentre();
    EXPECT_NEAR(first.x, expected.x, 1e-4f);
    EXPECT_NEAR(first.y, expected.y, 1e-4f);
    EXPECT_NEAR(first.z, expected.z, 1e-4f);

    transform->SetWorldPosition(Vector3f(5.0f, 3.0f, 2.0f));
    const Vector3f moved = drawnCentre();
    EXPECT_NEAR(moved.x, first.x, 1e-5f);
    EXPECT_NEAR(moved.y, first.y, 1e-5f);
    EXPECT_NEAR(moved.z, first.z, 1e-5f);

    // Turned the other way round the back direction: mirrored across the screen's vertical.
    transform->SetWorldRotation(EulerToQuaternion(Vector3f(0.0f, 3.14159265f + 0.3f, 0.0f)));
    const Vector3f turned = drawnCentre();
    EXPECT_NEAR(turned.x, -expected.x, 1e-4f);
    EXPECT_NEAR(turned.z, expected.z, 1e-4f);
    manager.RemoveCamera(camera->GetInstanceID());
}
