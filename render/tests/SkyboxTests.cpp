// Tests of Skybox and the sky drawing: which material a camera draws as its sky, the faces and passes a six-pass
// and a one-pass sky shader draw, and the device matrices the drawing leaves behind.
#include "render/Skybox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicVBO.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/tests/SerializeTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "object/Transform.h"
#include "render/Camera.h"
#include "render/RenderSettings.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/ShaderRunTime.h"
#include "textures/TextureClasses.h"

namespace
{
// Five packed floats, 20 bytes without padding. The six-pass test compares whole faces of these
// with kSkyboxVertices by memcmp, so the order and size of the fields must stay those of that
// table.
struct SkyVertex
{
    float x, y, z, u, v;
};

// Keeps each drawn chunk's vertices with the depth state the pass had set when it was drawn.
class SkyDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType,
                  void** outVertices, void** outIndices) override
    {
        // The counter also advances on a refused request, so refuseFace names the zero-based
        // request to refuse. With 2, the third request fails; with the default -1 no request
        // matches, since counting starts at 0.
        if (refuseFace == requests++)
            return false;
        // This override takes the place of the base class's own, so it has to fill in the
        // inherited chunk fields itself.
        chunkChannelMask = channelMask;
        chunkStride = sizeof(SkyVertex);
        chunkVertexCount = vertexCount;
        chunkIndexCount = indexCount;
        chunkPrimitiveType = primitiveType;
        chunkInUse = true;
        lastMask = channelMask;
        lastPrimitive = primitiveType;
        // Starts from zeroed vertices, so nothing of the previous face can pass for data written
        // to this one. The pointer handed out is good until the next request resizes or refills
        // the vector.
        pending.assign(vertexCount, SkyVertex{});
        *outVertices = pending.data();
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t, uint32_t) override { chunkInUse = false; }
    // Copies the pending vertices, because the next GetChunk overwrites them. currentColour is
    // dereferenced unchecked and must be set before the first draw, which the SkyDevice
    // constructor does.
    void DrawChunk(const VertexChannelBindings&) override
    {
        drawn.push_back(pending);
        colours.push_back(*currentColour);
        if (device != nullptr)
        {
            // The matrices have to be caught during the draw, as DrawSkybox puts the earlier ones
            // back before it returns. Each draw overwrites them, so a test sees those of the last
            // face.
            worldAtDraw = device->GetWorldMatrix();
            projectionAtDraw = device->GetProjectionMatrix();
        }
    }

    std::vector<SkyVertex> pending;
    std::vector<std::vector<SkyVertex>> drawn;
    std::vector<std::string> colours;
    // Points at the device's lastColour rather than holding a copy, so a draw reads the depth
    // state set most recently.
    const std::string* currentColour = nullptr;
    GfxDevice* device = nullptr;
    Matrix4x4f worldAtDraw;
    Matrix4x4f projectionAtDraw;
    uint32_t lastMask = 0;
    int32_t lastPrimitive = -1;
    int requests = 0;
    int refuseFace = -1;
};

// A recording device that hands out the vertex-keeping buffer above and remembers the text of the
// latest depth state call. The buffer and the observer both hold pointers into the object, so it
// must stay at one address; the fixture keeps it in a unique_ptr.
class SkyDevice : public RecordingGfxDevice
{
public:
    explicit SkyDevice(const RecordingGfxCapabilities& caps) : RecordingGfxDevice(caps)
    {
        dynamic.currentColour = &lastColour;
        dynamic.device = this;
        SetCallObserver([this](const std::string& call) {
            // rfind with position 0 is a prefix test: it matches a call that begins with the name,
            // whatever its arguments are.
            if (call.rfind("SetDepthState", 0) == 0)
                lastColour = call;
        });
    }
    DynamicVBO* GetDynamicVBO() override { return &dynamic; }
    SkyDynamicVBO dynamic;
    std::string lastColour;
};

class SkyboxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
        GetManagerContext().InitializeClassIDs();
        RecordingGfxCapabilities capabilities;
        capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
        device = std::make_unique<SkyDevice>(capabilities);
        // The device is made the main one before the shader run time starts, and TearDown goes the
        // other way: the run time is cleaned up while the device still exists.
        SetMainGfxDevice(device.get());
        Shadekiln::InitializeRunTime();
    }
    void TearDown() override
    {
        StopRenderClassesWithMaterials();
        Shadekiln::CleanupRunTime();
        // The global pointer is cleared before the device is destroyed, so it does not dangle
        // between tests.
        SetMainGfxDevice(nullptr);
        device.reset();
    }

    // A sky of `passes` passes; each pass has its own depth test, so the depth state it sets tells it apart.
    static Material* NewSkyMaterial(int passes)
    {
        // Six different tests, so up to six passes can be told apart; a seventh would wrap round
        // to Less.
        static const char* const kTests[] = {"Less", "Greater", "LEqual", "GEqual", "Equal", "NotEqual"};
        std::string text = "Shader \"Tests/Sky\" { SubShader { ";
        for (int i = 0; i < passes; ++i)
            text += std::string("Pass { ZTest ") + kTests[i % 6] +
                    " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } } } ";
        text += "} }";
        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(shader->SetScriptText(text, false)) << text;
        return Material::CreateWithShader(shader, 0);
    }

    // Builds the object by hand, the transform before the camera. The position is set once both
    // components are attached.
    static Camera* NewCamera(const Vector3f& position)
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        auto* transform = static_cast<Transform*>(
            Object::CreateFromClassID(ClassIDs::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        auto* camera = static_cast<Camera*>(
            Object::CreateFromClassID(ClassIDs::Camera, 0, kMemBaseObject, kCreateObjectDefault));
        camera->Reset();
        gameObject->AddComponentInternal(camera);
        transform->SetLocalPosition(position);
        return camera;
    }
    static Skybox* AddSkybox(Camera& camera, Material* material)
    {
        auto* skybox = static_cast<Skybox*>(
            Object::CreateFromClassID(ClassIDs::Skybox, 0, kMemBaseObject, kCreateObjectDefault));
        // A null material is stored as instance ID 0, the empty reference, which gives a Skybox
        // component without a material of its own.
        skybox->m_CustomSkybox = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
        camera.GetGameObjectPtr()->AddComponentInternal(skybox);
        return skybox;
    }
    static RenderSettings* NewRenderSettings(Material* sky)
    {
        auto* settings = static_cast<RenderSettings*>(
            Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->m_SkyboxMaterial = PPtr<Material>(sky != nullptr ? sky->GetInstanceID() : 0);
        // Takes over the manager slot, so a later call in the same test replaces the settings of
        // an earlier one.
        GetManagerContext().SetManager(kRenderSettingsSlot, settings);
        return settings;
    }

    // Applies the pass and returns the depth state text that the observer caught. It is a copy,
    // since the next pass overwrites lastColour.
    std::string ColourOfPass(Material& material, int pass)
    {
        material.SetPass(pass);
        return device->lastColour;
    }

    std::unique_ptr<SkyDevice> device;
};

// Sixteen different values, from base up to base + 5.55, so a swapped element or a matrix reset to
// identity shows in a comparison.
Matrix4x4f Distinct(float base)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = base + 0.37f * static_cast<float>(i);
    return m;
}
} // namespace

TEST_F(SkyboxTest, StoredFormIsTheEnabledFlagThenTheMaterial)
{
    auto* skybox = static_cast<Skybox*>(
        Object::CreateFromClassID(ClassIDs::Skybox, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(skybox->GetEnabled());
    skybox->m_CustomSkybox = PPtr<Material>(1001);
    StoredBytes expected;
    expected.Int(0).Int(0);                 // the game object reference
    expected.Byte(1).Align();               // enabled
    // The material reference takes two ints, the instance ID first, which agrees with the 8 bytes
    // the type tree line below gives for the field.
    expected.Int(1001).Int(0);
    EXPECT_EQ(WriteObjectToBytes(*skybox, 0), expected.bytes);
    EXPECT_NE(DumpStoredTypeTree(*skybox).find("  m_CustomSkybox PPtr<Material> 8 0x800\n"), std::string::npos)
        << DumpStoredTypeTree(*skybox);
}

TEST_F(SkyboxTest, EnabledSkyboxWithMaterialWinsOverTheRenderSettings)
{
    // Two separate materials, so comparing pointers tells which source the camera's sky came from.
    Material* own = NewSkyMaterial(1);
    Material* scene = NewSkyMaterial(1);
    NewRenderSettings(scene);

    Camera* bare = NewCamera(Vector3f(0, 0, 0));
    EXPECT_EQ(GetCameraSkyboxMaterial(*bare), scene);

    Camera* withSky = NewCamera(Vector3f(0, 0, 0));
    Skybox* skybox = AddSkybox(*withSky, own);
    EXPECT_EQ(GetCameraSkyboxMaterial(*withSky), own);
    skybox->SetEnabled(false);
    EXPECT_EQ(GetCameraSkyboxMaterial(*withSky), scene);

    // An enabled component with an empty reference falls back to the scene's sky, just as a
    // disabled one does.
    Camera* emptySky = NewCamera(Vector3f(0, 0, 0));
    AddSkybox(*emptySky, nullptr);
    EXPECT_EQ(GetCameraSkyboxMaterial(*emptySky), scene);

    // With no settings in the slot either, the answer is null.
    GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
    EXPECT_EQ(GetCameraSkyboxMaterial(*emptySky), nullptr);
}

TEST_F(SkyboxTest, SixPassSkyDrawsFaceIWithPassIAndLeavesTheMatricesAsTheyWere)
{
    Material* sky = NewSkyMaterial(6);
    std::vector<std::string> passColours;
    for (int i = 0; i < 6; ++i)
        passColours.push_back(ColourOfPass(*sky, i));
    // Guards the colour comparison below: if the passes set the same depth state, a face drawn
    // with the wrong pass could go unnoticed.
    for (int i = 1; i < 6; ++i)
        ASSERT_NE(passColours[i], passColours[0]) << "passes must be told apart";

    Camera* camera = NewCamera(Vector3f(1, 2, 3));
    // Values that do not come from the camera, so the check after the draw passes only if the
    // device's former matrices are put back, not if new ones are worked out from the camera.
    const Matrix4x4f world = Distinct(1.0f), view = Distinct(2.0f), projection = Distinct(3.0f);
    device->SetWorldMatrix(world);
    device->SetViewMatrix(view);
    device->SetProjectionMatrix(projection);

    DrawSkybox(sky, *camera);

    ASSERT_EQ(device->dynamic.drawn.size(), 6u);
    EXPECT_EQ(device->dynamic.lastPrimitive, kDynamicQuads);
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        EXPECT_EQ(device->dynamic.colours[face], passColours[face]);
        // Position and texture coordinates are compared bit for bit; the vertices must be copied
        // from the table without any arithmetic.
        EXPECT_EQ(std::memcmp(device->dynamic.drawn[face].data(), kSkyboxVertices[face], sizeof(kSkyboxVertices[face])),
                  0);
    }
    EXPECT_EQ(std::memcmp(device->GetWorldMatrix().m_Data, world.m_Data, sizeof(world.m_Data)), 0);
    EXPECT_EQ(std::memcmp(device->GetViewMatrix().m_Data, view.m_Data, sizeof(view.m_Data)), 0);
    EXPECT_EQ(std::memcmp(device->GetProjectionMatrix().m_Data, projection.m_Data, sizeof(projection.m_Data)), 0);

    // A refused chunk skips that face only.
    device->dynamic.drawn.clear();
    device->dynamic.colours.clear();
    // The first draw already counted six requests. Without the reset the count would be past 2 and
    // no face would be refused.
    device->dynamic.requests = 0;
    device->dynamic.refuseFace = 2;
    DrawSkybox(sky, *camera);
    ASSERT_EQ(device->dynamic.drawn.size(), 5u);
    // Faces 0, 1, 3, 4 and 5 remain, so entry 2 is now face 3 and must still carry the colour of
    // pass 3.
    EXPECT_EQ(device->dynamic.colours[2], passColours[3]);
}

TEST_F(SkyboxTest, OnePassSkyDrawsTheWholeCubeImmediately)
{
    Material* sky = NewSkyMaterial(1);
    Camera* camera = NewCamera(Vector3f(0, 0, 0));
    DrawSkybox(sky, *camera);
    EXPECT_TRUE(device->dynamic.drawn.empty());
    const std::vector<Vector3f>& vertices = device->ImmediateVertices();
    ASSERT_EQ(vertices.size(), 24u);
    for (int i = 0; i < 24; ++i)
    {
        // Four corners to a face, in table order: vertex 9 is corner 1 of face 2.
        const float* expected = kSkyboxVertices[i / 4][i % 4];
        EXPECT_EQ(vertices[i].x, expected[0]);
        EXPECT_EQ(vertices[i].y, expected[1]);
        EXPECT_EQ(vertices[i].z, expected[2]);
    }
}

// The cube around the camera is scaled to ten times the far plane; its projection has the depth pushed to just
// below the far end and a near plane of a hundredth of the camera's, computed here from the field of view.
TEST_F(SkyboxTest, SkyCubeIsScaledAroundTheCameraAndProjectedWithoutAFarPlane)
{
    Material* sky = NewSkyMaterial(6);
    Camera* camera = NewCamera(Vector3f(1, 2, 3));
    // These give the expected numbers: the scale is 10 x 200 = 2000, the near term 0.5 / 100 =
    // 0.005, and for perspective m11 = 1 / tan(45 degrees) = 1 and m00 = 1 / 2 = 0.5.
    camera->SetNear(0.5f);
    camera->SetFar(200.0f);
    camera->SetFov(90.0f);
    camera->SetAspect(2.0f);
    const struct
    {
        const char* name;
        bool orthographic;
        float m00, m11;
    } cases[] = {{"perspective", false, 0.5f, 1.0f}, {"orthographic", true, 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera->SetOrthographic(c.orthographic);
        DrawSkybox(sky, *camera);
        const Matrix4x4f& world = device->dynamic.worldAtDraw;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                const float translation[3] = {1, 2, 3};
                // The camera's position fills the last column, 2000 the first three places of the
                // diagonal, 1 the corner, and 0 the rest.
                const float expected = column == 3 ? (row < 3 ? translation[row] : 1.0f)
                                                   : (row == column ? 2000.0f : 0.0f);
                EXPECT_FLOAT_EQ(world.Get(row, column), expected) << row << "," << column;
            }
        const Matrix4x4f& projection = device->dynamic.projectionAtDraw;
        EXPECT_NEAR(projection.Get(0, 0), c.m00, 1e-6f);
        EXPECT_NEAR(projection.Get(1, 1), c.m11, 1e-6f);
        // With these terms a perspective depth stays below 1 however far the point is. At view z =
        // -2000, clip z is 1999.998 - 0.01 = 1999.988 and w is 2000, a ratio of about 0.999994, so
        // the huge cube is not cut off at the far end.
        EXPECT_EQ(projection.Get(2, 2), -0.999999f);
        EXPECT_EQ(projection.Get(3, 2), -1.0f);
        EXPECT_FLOAT_EQ(projection.Get(2, 3), -1.999999f * 0.005f);
        // The -1 in row 3 is expected for both cameras, so the orthographic sky is also divided by
        // distance, with 1 added: w = 1 - z.
        EXPECT_EQ(projection.Get(3, 3), c.orthographic ? 1.0f : 0.0f);
    }
}

TEST_F(SkyboxTest, OnePassSkyGivesEachCornerItsPositionAsTextureCoordinate)
{
    // Two passes rather than one: a sky without six passes sends the whole cube once for each of
    // its passes.
    Material* sky = NewSkyMaterial(2);
    Camera* camera = NewCamera(Vector3f(0, 0, 0));
    device->ClearCalls();
    DrawSkybox(sky, *camera);
    std::vector<std::string> immediate;
    // Keeps the immediate-mode calls only, as passes record state calls among them that would
    // shift the indices below.
    for (const std::string& call : device->Calls())
        if (call.rfind("Immediate", 0) == 0)
            immediate.push_back(call);
    // Per pass: begin, 24 pairs of texture coordinate and vertex, end.
    ASSERT_EQ(immediate.size(), 2u * (2 + 48));
    // Each pass takes 50 entries with its begin at offset 0. Corner 3 of pass 1 thus has its
    // texture coordinate at 50 + 1 + 6 = 57 and its vertex at 58.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 24; ++i)
        {
            const float* corner = kSkyboxVertices[i / 4][i % 4];
            const std::string texCoord = immediate[size_t(pass * 50 + 1 + 2 * i)];
            const std::string vertex = immediate[size_t(pass * 50 + 2 + 2 * i)];
            // Compares the text from the first space on, which is the arguments without the call's
            // name.
            EXPECT_EQ(texCoord.substr(texCoord.find(' ')), vertex.substr(vertex.find(' '))) << i;
            EXPECT_EQ(texCoord.rfind("ImmediateTexCoordAll", 0), 0u) << texCoord;
            // The conversion to int loses nothing only while the table's corners are whole
            // numbers.
            EXPECT_EQ(vertex, "ImmediateVertex " + std::to_string(int(corner[0])) + " " +
                                  std::to_string(int(corner[1])) + " " + std::to_string(int(corner[2])))
                << i;
        }
}

TEST_F(SkyboxTest, MissingMaterialOrAnotherClearDrawsNothing)
{
    Camera* camera = NewCamera(Vector3f(0, 0, 0));
    // Cleared after the camera is made, so the empty list checked below covers the two sky calls
    // alone.
    device->ClearCalls();
    DrawSkybox(nullptr, *camera);
    NewRenderSettings(nullptr);
    camera->SetClearFlags(1);
    RenderCameraSkybox(*camera);
    EXPECT_TRUE(device->Calls().empty());

    NewRenderSettings(NewSkyMaterial(1));
    // A material is present now, so only the clear flags can hold the sky back. Setting them to 1
    // afterwards draws the 24 corners, which shows the settings themselves were good.
    camera->SetClearFlags(2);
    RenderCameraSkybox(*camera);
    EXPECT_TRUE(device->ImmediateVertices().empty());
    camera->SetClearFlags(1);
    RenderCameraSkybox(*camera);
    EXPECT_EQ(device->ImmediateVertices().size(), 24u);
}
