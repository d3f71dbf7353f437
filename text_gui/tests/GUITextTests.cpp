// Tests of GUIText: the stored form against hand-written bytes, the reset values, the placement of the text block
// (anchors, alignment, pixel-correct snapping and pixel offset, the scaled path), its screen rectangle, and the
// font and material drawing falls back to.
#include "text_gui/gui/GUIText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/InitCleanupRegistrar.h"
#include "core/Matrix4x4.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "object/tests/StoredFormSupport.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/CameraRegistry.h"
#include "shaders/Material.h"
#include "tests/support/LogCapture.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/tests/FontTestSupport.h"
#include "text_gui/tests/TextTestFont.h"
#include "text_gui/text/TextMeshCache.h"

namespace
{
void GUITextTestClasses()
{
    SetCoreClassCallbacks(ClassIDs::GUIElement, {&GUIElement::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::GUIText, {&GUIText::RegisterClass, nullptr, nullptr, &GUIText::CleanupClass});
}

class GUITextTest : public FontTest
{
protected:
    void SetUp() override
    {
        GUITextTestClasses();
        FontTest::SetUp();
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
        font = &MakeFont();
        TextTestFont::Fill(*font);
        material = &Make<Material>(ClassIDs::Material);
        font->SetMaterial(PPtr<Material>(material));
    }
    void TearDown() override
    {
        TextMeshCache::Clear();
        FontTest::TearDown();
        for (int32_t classID : {ClassIDs::GUIElement, ClassIDs::GUIText})
            SetCoreClassCallbacks(classID, {});
    }

    GUIText& NewLabel(const Vector3f& position, const std::string& text, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        auto& gameObject = Make<GameObject>(ClassIDs::GameObject);
        auto& transform = Make<Transform>(ClassIDs::Transform);
        gameObject.AddComponentInternal(&transform);
        transform.SetLocalPosition(position);
        transform.SetLocalScale(scale);
        auto& label = Make<GUIText>(ClassIDs::GUIText);
        gameObject.AddComponentInternal(&label);
        label.SetText(text);
        label.SetFont(font);
        return label;
    }

    // The laid-out block's size as the generator gives it for the label's settings.
    Vector2f BlockSize(GUIText& label)
    {
        const UTF16String text(label.GetText().c_str());
        CachedTextMesh* mesh = TextMeshCache::Get(text.text, text.length, font, label.GetAnchor(),
                                                  label.GetAlignment(), label.GetRichText(), label.GetPixelCorrect(),
                                                  label.GetColor(), label.GetFontSize(), 0.0f, label.GetTabSize(),
                                                  label.GetLineSpacing(), label.GetFontStyle());
        EXPECT_NE(mesh, nullptr);
        return mesh != nullptr ? Vector2f(mesh->textRect.width, mesh->textRect.height) : Vector2f(0, 0);
    }

    Font* font = nullptr;
    Material* material = nullptr;
};

TEST_F(GUITextTest, StoredFormMatchesTheHandWrittenBytes)
{
    GUIText& label = NewLabel(Vector3f(0, 0, 0), "Hi!");
    label.SetAnchor(7);
    label.SetAlignment(2);
    label.SetPixelOffset(Vector2f(10.0f, -5.0f));
    label.SetLineSpacing(1.5f);
    label.SetTabSize(2.0f);
    label.SetMaterial(material);
    label.SetFontSize(14);
    label.SetFontStyle(3);
    label.SetColor(PackedColorRGBA(0x11, 0x22, 0x33, 0x44));
    label.SetPixelCorrect(false);
    label.SetRichText(true);

    StoredBytes expected;
    expected.Int(label.GetGameObjectPtr()->GetInstanceID()).Int(0);   // m_GameObject
    expected.Byte(1).Align();                                         // m_Enabled
    expected.String("Hi!");                                           // m_Text, aligned
    expected.Byte(7).Byte(0).Byte(2).Byte(0);                         // m_Anchor, m_Alignment (int16 each)
    expected.Float(10.0f).Float(-5.0f).Float(1.5f).Float(2.0f);
    expected.Int(font->GetInstanceID()).Int(0).Int(material->GetInstanceID()).Int(0);
    expected.Int(14).Int(3);
    expected.Byte(0x11).Byte(0x22).Byte(0x33).Byte(0x44);
    expected.Byte(0).Byte(1);   // m_PixelCorrect, m_RichText: nothing after them
    EXPECT_EQ(WriteStoredForm(label), expected.bytes);

    GUIText& copy = NewLabel(Vector3f(0, 0, 0), "");
    EXPECT_EQ(ReadStoredForm(copy, expected.bytes), expected.bytes.size());
    EXPECT_EQ(copy.GetText(), "Hi!");
    EXPECT_EQ(copy.GetAnchor(), 7);
    EXPECT_EQ(copy.GetAlignment(), 2);
    EXPECT_EQ(copy.GetPixelOffset().y, -5.0f);
    EXPECT_EQ(copy.GetFontSize(), 14);
    EXPECT_EQ(copy.GetColor(), PackedColorRGBA(0x11, 0x22, 0x33, 0x44));
    EXPECT_FALSE(copy.GetPixelCorrect());
    EXPECT_EQ(WriteStoredForm(copy), expected.bytes);

    const std::string tree = DumpStoredTypeTree(label);
    EXPECT_NE(tree.find("Base GUIText -1 0x8000 v3"), std::string::npos) << tree;
    EXPECT_NE(tree.find("m_Text string -1 0xc800"), std::string::npos) << tree;
    EXPECT_NE(tree.find("m_Anchor SInt16 2 0x800"), std::string::npos) << tree;
}

TEST_F(GUITextTest, ConstructionAndResetValues)
{
    auto& label = Make<GUIText>(ClassIDs::GUIText);
    EXPECT_EQ(label.GetText(), "");
    EXPECT_TRUE(label.GetFont().IsNull());
    EXPECT_EQ(label.GetColor(), PackedColorRGBA(255, 255, 255, 255));
    EXPECT_TRUE(label.GetRichText());
    EXPECT_EQ(label.GetFontSize(), 0);
    EXPECT_EQ(label.GetFontStyle(), 0);
    label.SetPixelCorrect(false);
    label.SetAnchor(4);
    label.SetAlignment(1);
    label.SetLineSpacing(3.0f);
    label.SetTabSize(9.0f);
    label.SetPixelOffset(Vector2f(1, 2));
    label.Reset();
    EXPECT_TRUE(label.GetPixelCorrect());
    EXPECT_EQ(label.GetAnchor(), 0);
    EXPECT_EQ(label.GetAlignment(), 0);
    EXPECT_EQ(label.GetLineSpacing(), 1.0f);
    EXPECT_EQ(label.GetTabSize(), 4.0f);
    EXPECT_EQ(label.GetPixelOffset().x, 0.0f);
    EXPECT_EQ(label.GetPixelOffset().y, 0.0f);
}

// Anchor offsets (ox, oy) as the generator gives them for (0, 0, -w, 2h): columns 0, -w/2, -w; rows 0, h/2, h.
Vector2f AnchorOffset(int32_t anchor, float w, float h, bool snap)
{
    const float columns[3] = {0.0f, -w / 2.0f, -w};
    const float rows[3] = {0.0f, h / 2.0f, h};
    Vector2f o(columns[anchor % 3], rows[anchor / 3]);
    if (snap)
        o = Vector2f(std::floor(o.x + 0.5f), std::floor(o.y + 0.5f));
    return o;
}

TEST(GUITextPlacement, EachAnchorPutsItsPointOfTheBlockAtThePosition)
{
    // A 40 x 22 block at (0.3, 0.6) of a 1000 x 500 window: px = 300, py = 300. The anchor's point of the block
    // (its column across, its row down from the top) is at (300, 300).
    const float w = 40.0f;
    const float h = 22.0f;
    for (int32_t anchor = 0; anchor < 9; ++anchor)
    {
        GUITextPlacementInput in;
        in.position = Vector2f(0.3f, 0.6f);
        in.width = w;
        in.height = h;
        in.anchorOffset = AnchorOffset(anchor, w, h, true);
        const Rectf r = GUITextScreenRect(in, Vector2f(1000.0f, 500.0f));
        const float columnFraction[3] = {0.0f, 0.5f, 1.0f};
        const float rowFraction[3] = {0.0f, 0.5f, 1.0f};
        // The point of the block: x from its left, y from its top (screen y up).
        const float pointX = r.x + columnFraction[anchor % 3] * w;
        const float pointY = r.y + r.height - rowFraction[anchor / 3] * h;
        EXPECT_FLOAT_EQ(pointX, 300.0f) << "anchor " << anchor;
        EXPECT_FLOAT_EQ(pointY, 300.0f) << "anchor " << anchor;
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }
}

TEST(GUITextPlacement, PixelCorrectViewSnapsAndAddsThePixelOffsetAndAlignment)
{
    struct Case
    {
        int32_t anchor;
        int32_t alignment;
        Vector2f pixelOffset;
        float expectX;   // where the mesh's origin lands: px + ox + alignment correction
        float expectY;   // py + oy (the mesh grows downward from there)
    };
    // position (0.25, 0.75) in 801 x 601: 200.25 -> 200, 450.75 -> 451; w = 31, h = 13.
    const Case cases[] = {
        {0, 0, {0, 0}, 200.0f, 451.0f},
        {0, 0, {10, -5}, 210.0f, 446.0f},            // 10 right, 5 down
        {4, 0, {0, 0}, 200.0f - 15.0f, 451.0f + 7.0f},   // ox = floor(-15.5 + 0.5), oy = floor(6.5 + 0.5)
        {8, 0, {0, 0}, 200.0f - 31.0f, 451.0f + 13.0f},
        {0, 1, {0, 0}, 200.0f + 16.0f, 451.0f},      // centre: + floor(15.5 + 0.5)
        {0, 2, {0, 0}, 200.0f + 31.0f, 451.0f},      // right: + w
        {2, 2, {0.4f, 0.6f}, 201.0f, 451.0f},        // -w + w; 200.25 + 0.4 -> 201, 450.75 + 0.6 -> 451
    };
    for (const Case& c : cases)
    {
        GUITextPlacementInput in;
        in.position = Vector2f(0.25f, 0.75f);
        in.pixelOffset = c.pixelOffset;
        in.width = 31.0f;
        in.height = 13.0f;
        in.anchorOffset = AnchorOffset(c.anchor, 31.0f, 13.0f, true);
        Matrix4x4f view;
        GUITextViewMatrix(in, c.alignment, Vector2f(801.0f, 601.0f), view);
        const Vector3f origin = view.MultiplyPoint3(Vector3f(0, 0, 0));
        EXPECT_FLOAT_EQ(origin.x, c.expectX) << c.anchor << "/" << c.alignment;
        EXPECT_FLOAT_EQ(origin.y, c.expectY) << c.anchor << "/" << c.alignment;
        // Mesh y grows down the screen, one pixel a unit.
        const Vector3f below = view.MultiplyPoint3(Vector3f(2, 3, 0));
        EXPECT_FLOAT_EQ(below.x - origin.x, 2.0f);
        EXPECT_FLOAT_EQ(below.y - origin.y, -3.0f);
    }
}

TEST(GUITextPlacement, ScaledPathUsesTheFontPixelScaleAndTheTransformScale)
{
    // k = 0.2, s = (2, 3): sx = 2 * 0.2 * 0.05 = 0.02, sy = -(3 * 0.2 * 0.05) = -0.03. w = 20, h = 10, anchor 8
    // unsnapped: ox = -20, oy = 10. Right alignment adds w to ox in the drawing only.
    GUITextPlacementInput in;
    in.position = Vector2f(0.5f, 0.4f);
    in.scale = Vector2f(2.0f, 3.0f);
    in.fontPixelScale = 0.2f;
    in.pixelCorrect = false;
    in.pixelOffset = Vector2f(100.0f, 100.0f);   // not used by this path
    in.width = 20.0f;
    in.height = 10.0f;
    in.anchorOffset = AnchorOffset(8, 20.0f, 10.0f, false);
    const float sx = 0.02f;
    const float sy = -0.03f;

    Matrix4x4f view;
    GUITextViewMatrix(in, 0, Vector2f(640.0f, 480.0f), view);
    const Vector3f origin = view.MultiplyPoint3(Vector3f(0, 0, 0));
    EXPECT_NEAR(origin.x, 0.5f + -20.0f * sx, 1e-6f);
    EXPECT_NEAR(origin.y, 0.4f - 10.0f * sy, 1e-6f);
    const Vector3f corner = view.MultiplyPoint3(Vector3f(20, 10, 0));
    EXPECT_NEAR(corner.x - origin.x, 20.0f * sx, 1e-6f);
    EXPECT_NEAR(corner.y - origin.y, 10.0f * sy, 1e-6f);

    Matrix4x4f aligned;
    GUITextViewMatrix(in, 2, Vector2f(640.0f, 480.0f), aligned);
    EXPECT_NEAR(aligned.MultiplyPoint3(Vector3f(0, 0, 0)).x, 0.5f, 1e-6f);

    // Rectangle: (p.x + ox sx, p.y - oy sy, w sx, h sy) * (W, H, W, H), then the negative height flipped.
    const Rectf r = GUITextScreenRect(in, Vector2f(640.0f, 480.0f));
    EXPECT_NEAR(r.x, (0.5f - 20.0f * sx) * 640.0f, 1e-3f);
    EXPECT_NEAR(r.width, 20.0f * sx * 640.0f, 1e-3f);
    EXPECT_NEAR(r.height, 10.0f * 0.03f * 480.0f, 1e-3f);
    EXPECT_NEAR(r.y, (0.4f + 10.0f * 0.03f) * 480.0f - r.height, 1e-3f);
    EXPECT_NEAR(r.y, 0.4f * 480.0f, 1e-3f);   // the lower-right anchor's bottom edge is at the position
}

TEST_F(GUITextTest, LabelAtTheCentreOfTheWindowHangsFromItsTopLeftCorner)
{
    GUIText& label = NewLabel(Vector3f(0.5f, 0.5f, 0.0f), "AB\nC");
    const Vector2f size = BlockSize(label);
    ASSERT_GT(size.x, 0.0f);
    ASSERT_GT(size.y, 0.0f);
    // The camera's rectangle is not used: the window's 1024 x 768 is.
    const Rectf r = label.GetScreenRect(Rectf(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(r.x, 512.0f);
    EXPECT_FLOAT_EQ(r.y + r.height, 384.0f);
    EXPECT_FLOAT_EQ(r.width, size.x);
    EXPECT_FLOAT_EQ(r.height, size.y);

    label.SetAnchor(8);
    label.SetPixelOffset(Vector2f(10.0f, -5.0f));
    const Vector2f lowerRight = BlockSize(label);
    const Rectf moved = label.GetScreenRect(Rectf());
    EXPECT_FLOAT_EQ(moved.x + moved.width, 522.0f);
    EXPECT_FLOAT_EQ(moved.y, 379.0f);
    EXPECT_FLOAT_EQ(moved.height, lowerRight.y);
}

TEST_F(GUITextTest, EmptyTextHasNoRectangle)
{
    GUIText& label = NewLabel(Vector3f(0.5f, 0.5f, 0.0f), "");
    const Rectf r = label.GetScreenRect(Rectf());
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.width, 0.0f);
    EXPECT_EQ(r.height, 0.0f);
    EXPECT_FALSE(label.HitTest(Vector2f(0.0f, 0.0f), Rectf()));
}

TEST_F(GUITextTest, OwnMaterialThenTheFontsDefaultMaterial)
{
    GUIText& label = NewLabel(Vector3f(0, 0, 0), "x");
    Font* usedFont = nullptr;
    Material* usedMaterial = nullptr;
    ASSERT_TRUE(label.GetFontAndMaterial(usedFont, usedMaterial));
    EXPECT_EQ(usedFont, font);
    EXPECT_EQ(usedMaterial, material);
    auto& own = Make<Material>(ClassIDs::Material);
    label.SetMaterial(&own);
    EXPECT_EQ(label.GetMaterialForScript(), &own);
    label.SetMaterial(nullptr);
    EXPECT_EQ(label.GetMaterialForScript(), material);
}

// The built-in font and its material as instance IDs of their local IDs, made here instead of loaded.
InstanceID TwiceTheLocalID(const std::string&, int32_t localID)
{
    return 2 * localID;
}

// What the fallback chose, as an exit code: 0 when both labels drew with what they should, else the step that
// went wrong.
int BuiltInFontStandsIn(Font& makeFont(), Material& makeMaterial(), GUIText& label)
{
    // The start-up table makes the process-wide registry: this runs in a child process, so the other tests never
    // see a filled registry. The built-in shaders are not there to load; their errors are not the point here.
    LogCapture quiet;
    RunRegisteredInitializers();
    BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    if (registry == nullptr)
        return 2;
    registry->Initialize(&TwiceTheLocalID);
    InstanceID fontID = 0;
    for (const BuiltinAssetEntry& entry : registry->GetEntries())
        if (std::string(entry.name) == "Arial.ttf" && entry.classID == ClassIDs::Font)
            fontID = entry.instanceID;
    if (fontID == 0)
        return 3;
    auto* builtin = static_cast<Font*>(
        Object::CreateFromClassID(ClassIDs::Font, fontID, kMemBaseObject, kCreateObjectDefault));
    builtin->Reset();
    TextTestFont::Fill(*builtin);
    Material& builtinMaterial = makeMaterial();
    builtin->SetMaterial(PPtr<Material>(&builtinMaterial));

    label.SetFont(nullptr);
    Font* usedFont = nullptr;
    Material* usedMaterial = nullptr;
    if (!label.GetFontAndMaterial(usedFont, usedMaterial) || usedFont != builtin || usedMaterial != &builtinMaterial)
        return 4;
    // A font of its own without any material takes the built-in font's material.
    Font& bare = makeFont();
    TextTestFont::Fill(bare);
    bare.SetMaterial(PPtr<Material>());
    label.SetFont(&bare);
    if (!label.GetFontAndMaterial(usedFont, usedMaterial) || usedFont != &bare || usedMaterial != &builtinMaterial)
        return 5;
    // The rectangle is laid out in the built-in font.
    label.SetFont(nullptr);
    return label.GetScreenRect(Rectf()).width > 0.0f ? 0 : 6;
}

Font& MakeBareFont()
{
    auto* font = static_cast<Font*>(Object::CreateFromClassID(ClassIDs::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    return *font;
}

Material& MakeBareMaterial()
{
    auto* material =
        static_cast<Material*>(Object::CreateFromClassID(ClassIDs::Material, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    return *material;
}

TEST_F(GUITextTest, WithoutAFontTheBuiltInFontAndItsMaterialStandIn)
{
    GUIText& label = NewLabel(Vector3f(0.25f, 0.5f, 0.0f), "x");
    EXPECT_EXIT(std::_Exit(BuiltInFontStandsIn(MakeBareFont, MakeBareMaterial, label)), testing::ExitedWithCode(0),
                "");
}

TEST_F(GUITextTest, MissingBuiltInFontIsALogLineAndNothingIsDrawn)
{
    GUIText& label = NewLabel(Vector3f(0.5f, 0.5f, 0.0f), "x");
    label.SetFont(nullptr);
    LogCapture log;
    Font* usedFont = nullptr;
    Material* usedMaterial = nullptr;
    EXPECT_FALSE(label.GetFontAndMaterial(usedFont, usedMaterial));
    const Rectf r = label.GetScreenRect(Rectf());
    EXPECT_EQ(r.width, 0.0f);
    EXPECT_EQ(r.height, 0.0f);
    label.Render(Rectf(0, 0, 1024, 768));
    ASSERT_GE(log.Count("Couldn't load default font!"), 1);
    for (const CapturedLine& line : log.Lines())
        EXPECT_EQ(line.printType, kConsoleLog) << line.text;
}
} // namespace

namespace
{
TEST_F(GUITextTest, AMillionCharactersLayOutWithoutHarm)
{
    GUIText& label = NewLabel(Vector3f(0.0f, 0.5f, 0.0f), std::string(1000000, 'A'));
    const Rectf r = label.GetScreenRect(Rectf());
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.width) && std::isfinite(r.height));
    EXPECT_GE(r.width, 0.0f);
    EXPECT_GE(r.height, 0.0f);
    label.Render(Rectf(0, 0, 1024, 768));   // no device: nothing is drawn, nothing breaks
}
} // namespace
