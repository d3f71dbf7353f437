// Tests of TextMesh with a stand-in text mesh generator that answers one fixed glyph quad: the placement by
// alignment, character size and z offset, the hand-over to the renderer, activation, destruction and the stored form.
#include "render/TextMesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ThreadID.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/tests/StoredFormSupport.h"
#include "render/Mesh.h"
#include "render/MeshRenderer.h"
#include "render/RenderClasses.h"

namespace
{
// The stand-in generator's fixed answer: a glyph quad from (0, 0) to (10, 2), w 10, h 2, placed at (1, 0.5).
constexpr float kTextWidth = 10.0f;
constexpr float kTextHeight = 2.0f;
constexpr float kOffsetX = 1.0f;
constexpr float kOffsetY = 0.5f;
// At character size 2 the glyphs scale by 0.1 * 2 = 0.2, so the quad of 10 by 2 ends up 2 by 0.4.
constexpr float kPixelScale = 0.1f;
// Held as an instance ID and looked up on each call, so a destroyed glyph mesh is found as null
// rather than reached through a stale pointer.
InstanceID gGlyphMesh = 0;
// Counts layouts, so a test can tell an existing mesh being reused from one generated again. SetUp
// zeroes it, since globals outlive a single test.
int gGenerateCalls = 0;
TextMeshGeneratorRequest gLastRequest;
Rectf gLastRect;

// Each call answers with the same mesh. The four alignment cases therefore hold only if the
// placement is written to the text mesh's own mesh and leaves the glyph mesh as it was. The result
// is false when the glyph mesh is gone.
bool StandInGenerate(const TextMeshGeneratorRequest& request, TextMeshGeneration& out)
{
    ++gGenerateCalls;
    gLastRequest = request;
    out.mesh = static_cast<Mesh*>(FindLoadedObject(gGlyphMesh));
    out.width = kTextWidth;
    out.height = kTextHeight;
    return out.mesh != nullptr;
}

// The answer does not depend on the rect, so the rect is recorded here and checked on its own,
// apart from the final positions.
void StandInPlacement(const TextMeshGeneration&, const Rectf& rect, float& outX, float& outY)
{
    gLastRect = rect;
    outX = kOffsetX;
    outY = kOffsetY;
}

float StandInPixelScale(InstanceID)
{
    return kPixelScale;
}

class TextMeshTest : public testing::Test
{
protected:
    // The handler table is created before the class callbacks are registered and built after the
    // classes are initialized. The glyph mesh comes later still, because it is created by class
    // ID.
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        HandOverRenderClassCallbacks();
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
        Object* glyphs = Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault);
        glyphs->Reset();
        auto* mesh = static_cast<Mesh*>(glyphs);
        const Vector3f positions[] = {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {0, 2, 0}};
        const int32_t triangles[] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetTriangles(triangles, 6, 0);
        gGlyphMesh = mesh->GetInstanceID();
        gGenerateCalls = 0;
        // Set before a test creates its first TextMesh, since a text mesh on an active object
        // already lays out when it wakes and would otherwise miss these functions.
        TextMeshGeneratorHooks hooks;
        hooks.generate = &StandInGenerate;
        hooks.placementOffset = &StandInPlacement;
        hooks.fontPixelScale = &StandInPixelScale;
        SetTextMeshGeneratorHooks(hooks);
    }
    // Takes down what SetUp built: the hooks first, then the objects while their classes still
    // exist, then the classes, the handler table and the object system.
    void TearDown() override
    {
        SetTextMeshGeneratorHooks({});
        // By instance ID: a renderer or text mesh takes its hidden mesh with it.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        std::vector<InstanceID> ids;
        for (Object* object : live)
            ids.push_back(object->GetInstanceID());
        // An object that went along with an earlier one is found as null here, so the loop relies
        // on DeleteObjectNow accepting null.
        for (InstanceID id : ids)
            DeleteObjectNow(FindLoadedObject(id));
        CleanupClasses();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
    }
    // The lookup matches the exact class, which is what makes the static_cast valid.
    static TextMesh* TextOf(GameObject& gameObject)
    {
        return static_cast<TextMesh*>(gameObject.FindComponentOfExactClass(ClassIDs::TextMesh));
    }
    static MeshRenderer* RendererOf(GameObject& gameObject)
    {
        return static_cast<MeshRenderer*>(gameObject.FindComponentOfExactClass(ClassIDs::MeshRenderer));
    }
    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.CopyVertices(positions.data());
        return positions;
    }
};

TEST_F(TextMeshTest, AlignmentCharacterSizeAndZOffsetPlaceTheGlyphs)
{
    // Alignment 1 shifts by half the text width and 2 by the whole width. The value 7 is outside 0
    // to 2 and gets no shift; that case also carries the z offset.
    struct Case
    {
        int16_t alignment;
        float offsetZ;
        float shift;   // added to the placement's x before scaling
    } cases[] = {{0, 0, 0}, {1, 0, kTextWidth / 2}, {2, 0, kTextWidth}, {7, 3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        GameObject* gameObject = CreateGameObjectWithComponents("Label", {"Transform", "MeshRenderer", "TextMesh"});
        TextMesh* text = TextOf(*gameObject);
        text->SetText("Hi");
        text->SetCharacterSize(2);
        text->SetAlignment(c.alignment);
        text->SetOffsetZ(c.offsetZ);
        // The values were set after the component was created, so this call lays the text out with
        // them, and the recorded request and rect are the ones of this layout.
        text->ApplyToMesh();
        EXPECT_EQ(*gLastRequest.text, "Hi");
        EXPECT_EQ(gLastRequest.alignment, c.alignment);
        EXPECT_EQ(gLastRequest.intParameter, 0);
        EXPECT_EQ(gLastRequest.floatParameter, 0.0f);
        // The rect is -10 wide and 4 high in each case, so neither the alignment nor the z offset
        // reaches it.
        EXPECT_EQ(gLastRect.width, -kTextWidth);
        EXPECT_EQ(gLastRect.height, 2 * kTextHeight);
        Mesh* mesh = text->GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetHideFlags(), 13);
        const float s = kPixelScale * 2;
        // For alignment 1 this is (1 + 5) * 0.2 = 1.2, and y is 0.5 * 0.2 = 0.1. The shift is
        // added before scaling, so it grows with the character size.
        const float x = (kOffsetX + c.shift) * s;
        const float y = kOffsetY * s;
        const std::vector<Vector3f> positions = Positions(*mesh);
        ASSERT_EQ(positions.size(), 4u);
        EXPECT_NEAR(positions[0].x, x, 1e-5f);
        EXPECT_NEAR(positions[0].y, y, 1e-5f);
        // The z offset is taken as it is, not scaled: 3 stays 3 although x and y are multiplied by
        // 0.2.
        EXPECT_NEAR(positions[0].z, c.offsetZ, 1e-5f);
        EXPECT_NEAR(positions[2].x, x + 10 * s, 1e-5f);
        // Glyph y runs the other way in the result. The corner (10, 2) lands at 0.1 - 0.4 = -0.3
        // and not at 0.5.
        EXPECT_NEAR(positions[2].y, y - 2 * s, 1e-5f);
        // The bounds follow the placement.
        EXPECT_NEAR(mesh->GetBounds().m_Center.x, x + 5 * s, 1e-5f);
        // An extent is half a size: 2 * 0.2 / 2 = 0.2, which is s itself.
        EXPECT_NEAR(mesh->GetBounds().m_Extent.y, s, 1e-5f);
        EXPECT_EQ(RendererOf(*gameObject)->GetCachedMesh(), mesh);
    }
}

TEST_F(TextMeshTest, ALaterRendererDrawsTheExistingMeshWithoutASecondLayout)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Label", {"Transform"});
    auto* text = static_cast<TextMesh*>(Object::CreateFromClassID(ClassIDs::TextMesh, 0, kMemBaseObject,
                                                                  kCreateObjectDefault));
    // Attached without the requirement check, which would add the renderer first.
    gameObject->AddComponentInternal(text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(gGenerateCalls, 1) << "an active text mesh lays out when it wakes";
    const InstanceID meshID = text->GetMeshID();
    ASSERT_NE(meshID, 0);
    // The renderer arrives after the layout, so it has to pick up the mesh the text already owns.
    // The count staying at 1 shows that nothing was generated for it.
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, ClassIDs::MeshRenderer, nullptr, nullptr));
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetCachedMesh()->GetInstanceID(), meshID);
    EXPECT_EQ(gGenerateCalls, 1);
}

TEST_F(TextMeshTest, AnInactiveObjectBuildsNothingUntilActivatedAndDestructionTakesTheMesh)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Label", {"Transform", "MeshRenderer"});
    // Deactivated before the text is added, so that adding it does not wake it. Mesh ID 0 then
    // means that no mesh has been made.
    gameObject->Deactivate(0);
    auto* text = static_cast<TextMesh*>(AddComponent(*gameObject, ClassIDs::TextMesh, nullptr, nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetMeshID(), 0);
    EXPECT_EQ(gGenerateCalls, 0);
    gameObject->Activate();
    EXPECT_EQ(gGenerateCalls, 1);
    const InstanceID meshID = text->GetMeshID();
    ASSERT_NE(FindLoadedObject(meshID), nullptr);
    EXPECT_EQ(RendererOf(*gameObject)->GetCachedMesh(), FindLoadedObject(meshID));

    // Only the component is deleted. The game object and its renderer live on, so the renderer
    // must let go of the mesh that is destroyed with the text.
    DeleteObjectNow(text);
    EXPECT_EQ(FindLoadedObject(meshID), nullptr);
    EXPECT_EQ(RendererOf(*gameObject)->GetCachedMesh(), nullptr);
}

TEST_F(TextMeshTest, StoredFormVersion3)
{
    // The string is a length and its bytes, padded to 4: 4 + 3 bytes become 8. Anchor and
    // alignment are 16-bit values with the low byte first, so 4, 0 reads as 4.
    StoredBytes bytes;
    bytes.Int(0).Int(0);                              // m_GameObject
    bytes.Int(3).Byte('a').Byte('b').Byte('c').Align();   // m_Text
    bytes.Float(3).Float(2).Float(1.5f);              // m_OffsetZ, m_CharacterSize, m_LineSpacing
    bytes.Byte(4).Byte(0).Byte(1).Byte(0);            // m_Anchor 4, m_Alignment 1
    bytes.Float(8).Int(24).Int(2);                    // m_TabSize, m_FontSize, m_FontStyle
    bytes.Byte(0).Align();                            // m_RichText
    bytes.Int(0).Int(0);                              // m_Font
    bytes.Byte(10).Byte(20).Byte(30).Byte(40);        // m_Color
    auto* text = static_cast<TextMesh*>(
        Object::CreateFromClassID(ClassIDs::TextMesh, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_EQ(ReadStoredForm(*text, bytes.bytes), bytes.bytes.size());
    EXPECT_EQ(text->GetText(), "abc");
    EXPECT_EQ(text->GetCharacterSize(), 2.0f);
    // Writing back has to give the same bytes, padding included, so a field that is read but not
    // written, or written in another order, shows up here.
    EXPECT_EQ(WriteStoredForm(*text), bytes.bytes);
    const std::string tree = DumpStoredTypeTree(*text);
    // rfind from position 0 can match only at the start, so this checks the first line of the
    // tree.
    EXPECT_EQ(tree.rfind("Base TextMesh", 0), 0u) << tree;
    EXPECT_NE(tree.find(" v3\n"), std::string::npos) << tree;
    for (const char* line : {"  m_Text string -1 0x8000\n", "  m_Anchor SInt16 2 0x0\n", "  m_Font PPtr<Font> 8 0x0\n",
                             "  m_Color ColorRGBA 4 0x0 v2\n", "    rgba unsigned int 4 0x1\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << tree;
}
} // namespace
