// Tests of GUITexture: the screen rectangle from position, scale and inset, the nine-slice quad's vertices and
// indices with their borders, rounding and a texture without pixels, the _MainTex scale of a padded texture, and
// DrawGUITexture's errors and its chunks of the device's dynamic buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/TextureFormat.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/tests/MemoryDynamicVBO.h"
#include "object/tests/StoredFormSupport.h"
#include "render/tests/CameraTestSupport.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "tests/support/LogCapture.h"
#include "text_gui/gui/GUIElement.h"
#include "text_gui/gui/GUILayer.h"
#include "text_gui/gui/GUITexture.h"
#include "textures/Texture2D.h"

namespace
{
class GUITextureTest : public CameraTest
{
protected:
    void SetUp() override
    {
        SetCoreClassCallbacks(ClassIDs::GUIElement, {&GUIElement::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::GUITexture,
                              {&GUITexture::RegisterClass, nullptr, nullptr, &GUITexture::CleanupClass});
        CameraTest::SetUp();
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        for (int32_t classID : {ClassIDs::GUIElement, ClassIDs::GUITexture})
            SetCoreClassCallbacks(classID, {});
    }

    static GUITexture* NewGUITexture(const Vector3f& position, const Vector3f& scale, const Rectf& inset)
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        auto* transform = static_cast<Transform*>(
            Object::CreateFromClassID(ClassIDs::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        transform->SetLocalPosition(position);
        transform->SetLocalScale(scale);
        auto* element = static_cast<GUITexture*>(
            Object::CreateFromClassID(ClassIDs::GUITexture, 0, kMemBaseObject, kCreateObjectDefault));
        element->Reset();
        element->SetPixelInset(inset);
        gameObject->AddComponentInternal(element);
        return element;
    }

    static Texture2D* NewTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->Reinitialize(width, height, kTexFormatRGBA32, 0, 1, 0));
        return texture;
    }
};
} // namespace

TEST_F(GUITextureTest, ResetValues)
{
    GUITexture* element = NewGUITexture(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Rectf(1, 2, 3, 4));
    element->SetBorders(1, 2, 3, 4);
    element->Reset();
    EXPECT_EQ(element->GetColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(element->GetPixelInset(), Rectf(0, 0, 0, 0));
    EXPECT_EQ(element->GetLeftBorder() + element->GetRightBorder() + element->GetTopBorder() +
                  element->GetBottomBorder(),
              0);
    EXPECT_EQ(element->GetTexture().GetInstanceID(), 0);
}

TEST_F(GUITextureTest, ScreenRectanglesFromPositionScaleAndInset)
{
    // x = I.x + W (p.x - s.x / 2), width = W (p.x + s.x / 2) + I.x + I.width - x; the same for y with H.
    const struct
    {
        Vector3f position, scale;
        Rectf inset, camera, expected;
    } cases[] = {
        // A 64 x 64 rectangle centred on a 640 x 480 camera.
        {{0.5f, 0.5f, 0}, {0, 0, 1}, {-32, -32, 64, 64}, {0, 0, 640, 480}, {288, 208, 64, 64}},
        // Scale 1 and no inset: the camera's whole size (its origin does not count).
        {{0.5f, 0.5f, 0}, {1, 1, 1}, {0, 0, 0, 0}, {100, 50, 640, 480}, {0, 0, 640, 480}},
        // Off-centre and unequal: x = 10 + 800 (0.25 - 0.1) = 130, width = 800 x 0.35 + 10 + 30 - 130 = 190;
        // y = 5 + 600 (0.75 - 0.025) = 440, height = 600 x 0.775 + 5 - 20 - 440 = 10.
        {{0.25f, 0.75f, 3}, {0.2f, 0.05f, 1}, {10, 5, 30, -20}, {0, 0, 800, 600}, {130, 440, 190, 10}},
    };
    for (const auto& c : cases)
    {
        GUITexture* element = NewGUITexture(c.position, c.scale, c.inset);
        const Rectf r = element->GetScreenRect(c.camera);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
    }
}

TEST_F(GUITextureTest, SlicedQuadKeepsItsBordersAndRoundsTheRectangle)
{
    GUITexture* element = NewGUITexture(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Rectf());
    GUIQuadVertex vertices[kSlicedQuadVertexCount];
    EXPECT_FALSE(element->BuildSlicedQuad(Rectf(0, 0, 10, 10), vertices)) << "no texture, no quad";

    // Borders 8 (left), 4 (right), 6 (top), 2 (bottom) on a 32 x 16 texture over (10.5, 20.4, 100, 50): columns
    // from round(10.5) = 11 to round(110.5) = 111, rows from round(20.4) = 20 to round(70.4) = 70.
    element->SetTexture(NewTexture(32, 16));
    element->SetBorders(8, 4, 6, 2);
    element->SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 2.0f));
    ASSERT_TRUE(element->BuildSlicedQuad(Rectf(10.5f, 20.4f, 100, 50), vertices));
    const float xs[4] = {11, 19, 107, 111};
    const float us[4] = {0, 8 / 32.0f, 1 - 4 / 32.0f, 1};
    const float ys[4] = {20, 22, 64, 70};
    const float vs[4] = {0, 2 / 16.0f, 1 - 6 / 16.0f, 1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const GUIQuadVertex& v = vertices[row * 4 + column];
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
            EXPECT_FLOAT_EQ(v.x, xs[column]);
            EXPECT_FLOAT_EQ(v.y, ys[row]);
            EXPECT_FLOAT_EQ(v.z, 0.0f);
            EXPECT_FLOAT_EQ(v.u, us[column]);
            EXPECT_FLOAT_EQ(v.v, vs[row]);
            // Channels clamped to 0..1, times 255, plus 0.5.
            EXPECT_EQ(v.color.GetWord(), PackedColorRGBA(255, 128, 0, 255).GetWord());
        }

    // Borders 8 all round on a 32 x 32 texture at 100 x 50: 8-pixel corners, the middle u from 0.25 to 0.75.
    element->SetTexture(NewTexture(32, 32));
    element->SetBorders(8, 8, 8, 8);
    ASSERT_TRUE(element->BuildSlicedQuad(Rectf(0, 0, 100, 50), vertices));
    EXPECT_FLOAT_EQ(vertices[1].x - vertices[0].x, 8.0f);
    EXPECT_FLOAT_EQ(vertices[3].x - vertices[2].x, 8.0f);
    EXPECT_FLOAT_EQ(vertices[4].y - vertices[0].y, 8.0f);
    EXPECT_FLOAT_EQ(vertices[1].u, 0.25f);
    EXPECT_FLOAT_EQ(vertices[2].u, 0.75f);

    // A texture without pixels gives border u and v of 0 rather than a division by zero.
    element->SetTexture(NewTexture(0, 0));
    ASSERT_TRUE(element->BuildSlicedQuad(Rectf(0, 0, 100, 50), vertices));
    for (const GUIQuadVertex& v : vertices)
    {
        EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
    }
    EXPECT_FLOAT_EQ(vertices[1].u, 0.0f);
    EXPECT_FLOAT_EQ(vertices[2].u, 1.0f);
    EXPECT_FLOAT_EQ(vertices[4].v, 0.0f);
}

TEST_F(GUITextureTest, NineSliceIndicesAreTwoTrianglesPerCellInRowMajorOrder)
{
    uint16_t indices[kSlicedQuadIndexCount];
    FillSlicedQuadIndices(indices);
    // Cell (row, column) starts at a = row x 4 + column: (a, a + 4, a + 1), (a + 1, a + 4, a + 5).
    const uint16_t firstCells[12] = {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6};
    const uint16_t lastCell[6] = {10, 14, 11, 11, 14, 15};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], firstCells[i]) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[48 + i], lastCell[i]) << i;
    // The fourth cell is the second row's first: a = 4.
    EXPECT_EQ(indices[18], 4);
    EXPECT_EQ(indices[19], 8);
}

TEST_F(GUITextureTest, PaddedNonPowerOfTwoTextureGetsAMainTexScaleBelowOne)
{
    const int32_t savedSupport = GetGraphicsCaps().npotTextureSupport;
    GetGraphicsCaps().npotTextureSupport = 0;
    Texture2D* padded = NewTexture(100, 60);
    // Kept as 128 x 64 on a device without non-power-of-two textures.
    ASSERT_EQ(padded->GetGLWidth(), 128);
    ASSERT_EQ(padded->GetGLHeight(), 64);
    const Vector2f scale = GUITextureScaleFor(*padded);
    EXPECT_FLOAT_EQ(scale.x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(scale.y, 60.0f / 64.0f);
    const Vector2f square = GUITextureScaleFor(*NewTexture(64, 32));
    EXPECT_FLOAT_EQ(square.x, 1.0f);
    EXPECT_FLOAT_EQ(square.y, 1.0f);
    GetGraphicsCaps().npotTextureSupport = 2;
    const Vector2f ownSize = GUITextureScaleFor(*NewTexture(100, 60));
    EXPECT_FLOAT_EQ(ownSize.x, 1.0f);
    GetGraphicsCaps().npotTextureSupport = savedSupport;
}

TEST_F(GUITextureTest, DrawGUITextureWithoutATextureLogsItsErrorAndDrawsNothing)
{
    LogCapture log;
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, Rectf(0, 0, 1, 1), 1, 1, 1, 1, PackedColorRGBA(255, 255, 255, 255),
                   nullptr);
    DrawGUITextureSimple(Rectf(0, 0, 10, 10), nullptr, PackedColorRGBA(255, 255, 255, 255), nullptr);
    EXPECT_EQ(log.Count("DrawGUITexture: texture is null"), 2);
}

TEST_F(GUITextureTest, StoredFormMatchesTheHandWrittenBytes)
{
    GUITexture* element = NewGUITexture(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Rectf(-8.0f, -4.0f, 16.0f, 8.5f));
    Texture2D* texture = NewTexture(4, 2);
    element->SetTexture(texture);
    element->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    element->SetBorders(1, 2, 3, 4);

    StoredBytes expected;
    expected.Int(element->GetGameObjectPtr()->GetInstanceID()).Int(0);   // m_GameObject
    expected.Byte(1).Align();                                           // m_Enabled
    expected.Int(texture->GetInstanceID()).Int(0);                      // m_Texture
    expected.Float(0.25f).Float(0.5f).Float(0.75f).Float(1.0f);         // m_Color
    expected.Float(-8.0f).Float(-4.0f).Float(16.0f).Float(8.5f);        // m_PixelInset
    expected.Int(1).Int(2).Int(3).Int(4);                               // left, right, top, bottom
    EXPECT_EQ(WriteStoredForm(*element), expected.bytes);

    GUITexture* copy = NewGUITexture(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Rectf());
    EXPECT_EQ(ReadStoredForm(*copy, expected.bytes), expected.bytes.size());
    EXPECT_EQ(copy->GetTexture().GetInstanceID(), texture->GetInstanceID());
    EXPECT_EQ(copy->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(copy->GetPixelInset(), Rectf(-8.0f, -4.0f, 16.0f, 8.5f));
    EXPECT_EQ(copy->GetTopBorder(), 3);
    EXPECT_EQ(copy->GetBottomBorder(), 4);
}

TEST_F(GUITextureTest, NonFiniteAndHugeInsetsAndScalesStayContained)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 3.0e38f;
    const struct
    {
        Vector3f scale;
        Rectf inset;
        bool hitsCentre;
    } cases[] = {
        // A NaN edge compares false: nothing is hit.
        {{1, 1, 1}, {nan, nan, nan, nan}, false},
        {{nan, huge, 1}, {0, 0, 0, 0}, false},
        // x = -1e30, width = 640 - 1e30 + 2e30 + 1e30 = 2e30: the whole camera and more.
        {{1, 1, 1}, {-1e30f, -1e30f, 2e30f, 2e30f}, true},
        // The width overflows to infinity; x = 3e38 lies far right of the point.
        {{1, 1, 1}, {huge, huge, huge, huge}, false},
    };
    Texture2D* texture = NewTexture(8, 8);
    for (const auto& c : cases)
    {
        GUITexture* element = NewGUITexture(Vector3f(0.5f, 0.5f, 0), c.scale, c.inset);
        element->SetTexture(texture);
        element->SetBorders(2, 2, 2, 2);
        GUIQuadVertex vertices[kSlicedQuadVertexCount];
        ASSERT_TRUE(element->BuildSlicedQuad(element->GetScreenRect(Rectf(0, 0, 640, 480)), vertices));
        // The texture coordinates do not depend on the rectangle.
        EXPECT_FLOAT_EQ(vertices[1].u, 2.0f / 8.0f);
        EXPECT_FLOAT_EQ(vertices[4].v, 2.0f / 8.0f);
        EXPECT_EQ(element->HitTest(Vector2f(320, 240), Rectf(0, 0, 640, 480)), c.hitsCentre);
    }
}

namespace
{
class DynamicBufferDevice : public RecordingGfxDevice
{
public:
    MemoryDynamicVBO dynamic;
    DynamicVBO* GetDynamicVBO() override { return &dynamic; }
};

void HandOverGUITextureClasses()
{
    HandOverTextureClassCallbacks();
    SetCoreClassCallbacks(ClassIDs::GUIElement, {&GUIElement::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::GUITexture, {&GUITexture::RegisterClass, nullptr, nullptr, &GUITexture::CleanupClass});
}

// Drawing through the device's dynamic buffer, with a one-pass material of our own.
class GUITextureDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartRenderClassesWithMaterials(&HandOverGUITextureClasses);
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        device = std::make_unique<DynamicBufferDevice>();
        SetMainGfxDevice(device.get());
        Shadekiln::InitializeRunTime();
        device->Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
    }
    void TearDown() override
    {
        StopRenderClassesWithMaterials();
        for (int32_t classID : {ClassIDs::GUIElement, ClassIDs::GUITexture})
            SetCoreClassCallbacks(classID, {});
        Shadekiln::CleanupRunTime();
        SetMainGfxDevice(nullptr);
        device.reset();
        InitGraphicsCapsDefaults(GetGraphicsCaps());
    }
    static Material* OnePassMaterial()
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        const std::string text = "Shader \"Tests/OnePass\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } "
                                 "SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() "
                                 "{}\n\" } } } } }";
        EXPECT_TRUE(shader->SetScriptText(text, false));
        return Material::CreateWithShader(shader, 0);
    }
    static Texture2D* NewTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->Reinitialize(width, height, kTexFormatRGBA32, 0, 1, 0));
        return texture;
    }
    std::unique_ptr<DynamicBufferDevice> device;
};
} // namespace

TEST_F(GUITextureDrawTest, ABorderedQuadFillsOneChunkAndARefusedChunkDrawsNothing)
{
    Material* material = OnePassMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->GetPassCount(), 1);
    Texture2D* texture = NewTexture(32, 16);
    const PackedColorRGBA color(10, 20, 30, 255);
    MemoryDynamicVBO& dynamic = device->dynamic;

    // Borders make the nine-slice quad: 16 vertices and 54 indices in one chunk, drawn once for the one pass.
    DrawGUITextureBordered(Rectf(10, 20, 100, 50), texture, 8, 4, 6, 2, color, material);
    EXPECT_EQ(dynamic.chunks, 1);
    EXPECT_EQ(dynamic.draws, 1);
    EXPECT_EQ(dynamic.releasedVertices, static_cast<uint32_t>(kSlicedQuadVertexCount));
    EXPECT_EQ(dynamic.releasedIndices, static_cast<uint32_t>(kSlicedQuadIndexCount));
    for (int32_t vertex = 0; vertex < kSlicedQuadVertexCount; ++vertex)
        EXPECT_EQ(dynamic.ColorOfVertex(static_cast<uint32_t>(vertex)), color.GetWord()) << vertex;
    // The indices are the sliced quad's own.
    uint16_t expected[kSlicedQuadIndexCount];
    FillSlicedQuadIndices(expected);
    EXPECT_EQ(std::vector<uint16_t>(dynamic.indices.begin(), dynamic.indices.end()),
              std::vector<uint16_t>(expected, expected + kSlicedQuadIndexCount));

    // A full buffer refuses the chunk: nothing is released as written and nothing is drawn.
    dynamic.refuse = true;
    DrawGUITextureBordered(Rectf(10, 20, 100, 50), texture, 8, 4, 6, 2, color, material);
    DrawGUITextureSimple(Rectf(0, 0, 10, 10), texture, color, material);
    EXPECT_EQ(dynamic.chunks, 1);
    EXPECT_EQ(dynamic.draws, 1);
    EXPECT_EQ(dynamic.releasedVertices, 0u);
    EXPECT_EQ(dynamic.releasedIndices, 0u);
}
