// The UI mask on engine objects: its rectangle mesh and thin collider for the default settings and every anchor,
// the collider removed when not wanted, a mesh already on the object refilled, the mesh destroyed with the mask,
// and the pick ray stopped by the mask.
#include "tests/sprites/TouchUIFixture.h"

#include "game/sprites/sp2dUIMask.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Color.h"
#include "scripting/script/Matrix4x4.h"

#include "physics/BoxCollider.h"

#include "object/DelayedCallManager.h"

#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TavixEngine::Alive;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

// NewMask writes all four values over the component's own fields, so a test that passes {} gets
// exactly these. Anchor 4 is the middle column and the middle row.
struct MaskDesc {
    int32_t anchor = 4;
    Vector2 size{1, 1};
    float depth = 1;
    bool createCollider = true;
};

class TouchUIMaskTest : public TouchUITest
{
protected:
    // An object with a mesh filter at the position; the mask is set up asleep, then woken.
    game::sp2dUIMask* NewMask(const MaskDesc& d, Vector3 position = {0, 0, 0}, ::GameObject* object = nullptr)
    {
        // The new object is inactive, since a script added to an active one is woken at once,
        // before its fields are set. An object passed in is used as it is: the position is then
        // ignored, and the caller must have given it a mesh filter.
        if (object == nullptr)
        {
            object = MakeGameObject("mask", nullptr, false);
            AddComponent(object, ClassIDs::MeshFilter);
            static_cast<Transform*>(object->FindComponentDerivedFrom(ClassIDs::Transform))
                ->SetWorldPosition(Vector3f(position.x, position.y, position.z));
        }
        auto* mask =
            static_cast<game::sp2dUIMask*>(AddScript(object, ravlex::ClassOf<game::sp2dUIMask>())->GetInstance());
        mask->anchor = d.anchor;
        mask->size = d.size;
        mask->depth = d.depth;
        mask->createCollider = d.createCollider;
        // An inactive object gets no wake from the engine, so it is called by hand. It builds the
        // mesh from the fields and has to come after them.
        mask->Awake();
        return mask;
    }

    static void ExpectVector(Vector3f actual, Vector3 expected)
    {
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.z, expected.z);
    }

    // The rectangle from origin to origin + size at -depth, its uvs, triangles and flat bounds, and (wanted) the
    // collider of the same rectangle, 0.0002 thick.
    void ExpectRectangle(game::sp2dUIMask* mask, Vector2 origin, Vector2 size, float depth)
    {
        // The checks read the engine's mesh through the filter, not the mask's fields, so they see
        // what would be drawn.
        TavixEngine::Mesh* mesh = mask->CachedFilter()->get_sharedMesh();
        ASSERT_TRUE(Alive(mesh));
        const ::Mesh& native = NativeMesh(mesh);
        ASSERT_EQ(native.GetVertexCount(), 4);
        // Corners are fractions of the size, in vertex order, and double as the expected uvs. With
        // origin (-1, -1.5), size (2, 3) and depth 1, vertex 3 lies at (1, 1.5, -1).
        const Vector2 corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (uint32_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            ExpectVector(Element<Vector3f>(native, kShaderChannelVertex, i),
                         {origin.x + corners[i].x * size.x, origin.y + corners[i].y * size.y, -depth});
            const Vector2f uv = Element<Vector2f>(native, kShaderChannelTexCoord0, i);
            EXPECT_EQ(uv.x, corners[i].x);
            EXPECT_EQ(uv.y, corners[i].y);
        }
        // Both triangles share the edge between vertices 1 and 2 and turn the same way, clockwise
        // when seen from negative z, so the rectangle faces one side as a whole.
        EXPECT_EQ(Triangles(native), (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
        // The bounds are centred at z 0 although the vertices lie at -depth. Bounds recalculated
        // from the vertices would fail here.
        ExpectVector(native.GetBounds().m_Center, {origin.x + size.x / 2, origin.y + size.y / 2, 0});
        ExpectVector(native.GetBounds().m_Extent, {size.x / 2, size.y / 2, 0});
        if (!mask->createCollider)
            return;
        auto* box = static_cast<BoxCollider*>(NativeObjectOf(mask)->FindComponentDerivedFrom(ClassIDs::BoxCollider));
        ASSERT_NE(box, nullptr);
        // Unlike the bounds, the collider sits at the depth of the rectangle and reaches 0.0001 to
        // either side of it.
        ExpectVector(box->GetCenter(), {origin.x + size.x / 2, origin.y + size.y / 2, -depth});
        ExpectVector(box->GetSize(), {size.x, size.y, 0.0002f});
    }
};

TEST_F(TouchUIMaskTest, TheDefaultsGiveAUnitRectangleCentredOneUnitInFrontWithAThinCollider)
{
    game::sp2dUIMask* mask = NewMask({});
    // Anchor 4 gives column 4 % 3 = 1 and row 4 / 3 = 1, so the origin is minus half the size on
    // both axes.
    ExpectRectangle(mask, {-0.5f, -0.5f}, {1, 1}, 1);
}

TEST_F(TouchUIMaskTest, EachAnchorPlacesTheRectangleFromItsOrigin)
{
    const float w = 4, h = 2.5f;
    const float columns[3] = {0, -w / 2, -w};
    const float rows[3] = {0, -h / 2, -h};
    // The loop goes one past each end of the known anchors. Anchor 5 has column 2 and row 1, so
    // its origin is (-4, -1.25); -1 and 9 fall back to (0, 0), the same as anchor 0. The known
    // test also keeps -1 from indexing the arrays.
    for (int32_t anchor = -1; anchor <= 9; ++anchor)
    {
        SCOPED_TRACE(anchor);
        const bool known = anchor >= 0 && anchor <= 8;
        const Vector2 origin = known ? Vector2{columns[anchor % 3], rows[anchor / 3]} : Vector2{0, 0};
        game::sp2dUIMask* mask = NewMask({.anchor = anchor, .size = {w, h}, .depth = 3});
        ExpectRectangle(mask, origin, {w, h}, 3);
    }
}

TEST_F(TouchUIMaskTest, WithoutCreateColliderAColliderLeftFromEarlierIsRemoved)
{
    game::sp2dUIMask* mask = NewMask({});
    ::GameObject* object = NativeObjectOf(mask);
    // Without a collider to begin with, its absence at the end would prove nothing.
    ASSERT_NE(object->FindComponentDerivedFrom(ClassIDs::BoxCollider), nullptr);
    mask->createCollider = false;
    mask->size = {2, 3};
    mask->Build();
    // The delayed calls are run before the object is searched again, so that a removal put off by
    // the engine has taken place.
    delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(object->FindComponentDerivedFrom(ClassIDs::BoxCollider), nullptr);
    ExpectRectangle(mask, {-1, -1.5f}, {2, 3}, 1);
}

TEST_F(TouchUIMaskTest, AnObjectThatHasAMeshKeepsThatMeshRefilledAndTheMaskDestroysItsMesh)
{
    ::GameObject* object = MakeGameObject("mask", nullptr, false);
    AddComponent(object, ClassIDs::MeshFilter);
    auto* mesh = ravlex::New<TavixEngine::Mesh>();
    mesh->Construct();
    Wrap<TavixEngine::MeshFilter>(object->FindComponentDerivedFrom(ClassIDs::MeshFilter))->set_sharedMesh(mesh);
    game::sp2dUIMask* mask = NewMask({.anchor = 0, .size = {3, 1}, .depth = 0.5f}, {}, object);
    // The same mesh object must come back: the mask fills what the filter already holds instead of
    // putting a new mesh there.
    EXPECT_EQ(mask->CachedFilter()->get_sharedMesh(), mesh);
    ExpectRectangle(mask, {0, 0}, {3, 1}, 0.5f);

    // The mask destroys the filter's mesh even though it was handed in and not made by the mask. A
    // mesh that others still use should therefore not be given to a masked object.
    mask->OnDestroy();
    delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_FALSE(Alive(mesh));
}

TEST_F(TouchUIMaskTest, AMaskInFrontOfAnItemStopsThePickRay)
{
    uiManager = NewManager(NewPickCamera());
    // Screen (300, 500) is world (300 - 512, 500 - 384) = (-212, 116), the centre of both item and
    // mask.
    game::sp2dUIItem* hidden = NewItem("A", {-212, 116, 10}, {100, 100, 0});
    // One unit in front of its object at z 9.5: the collider's front face is at 8.4999.
    game::sp2dUIMask* mask = NewMask({.size = {40, 40}}, {-212, 116, 9.5f});
    NativeObjectOf(mask)->Activate();  // into the physics scene; the wake builds again on the same mesh
    ExpectRectangle(mask, {-20, -20}, {40, 40}, 1);
    game::PointerSample sample;
    sample.FromValues(0, {300, 500}, {}, 0);
    EXPECT_EQ(uiManager->PickItem(sample), nullptr);
    // The mask's plane is at 9.5 - 1 = 8.5 and its collider starts 0.0001 nearer. The distance
    // proves that the ray hit the mask and did not simply miss the item.
    EXPECT_NEAR(uiManager->lastHit.m_Distance, 8.5f - 0.0001f - uiManager->lastRay.m_Origin.z, 1e-5f);
    // Thirty units to the right is outside the mask's half width of 20 but inside the item's 50.
    sample.FromValues(0, {300 + 30, 500}, {}, 0);
    EXPECT_EQ(uiManager->PickItem(sample), hidden) << "beside the mask";
}

// What the gizmo natives were asked, in order: 'M' matrix, 'C' colour, 'S' solid cube, 'W' wire cube.
struct OutlineCall {
    char kind;
    Vector3 centre, size;
    TavixEngine::Color color;
};
// The natives are registered as plain functions that can't carry state, so the record is global
// and the test clears it before drawing.
std::vector<OutlineCall> gOutlineCalls;

// The natives get pointers to their arguments; the recorders copy the values out so that the
// record doesn't depend on the caller's storage.
void RecordSolid(Vector3* centre, Vector3* size) { gOutlineCalls.push_back({'S', *centre, *size, {}}); }
void RecordWire(Vector3* centre, Vector3* size) { gOutlineCalls.push_back({'W', *centre, *size, {}}); }
void RecordColor(TavixEngine::Color* color) { gOutlineCalls.push_back({'C', {}, {}, *color}); }
void RecordMatrix(TavixEngine::Matrix4x4*) { gOutlineCalls.push_back({'M', {}, {}, {}}); }

TEST_F(TouchUIMaskTest, TheOutlineIsASolidAndAWireBoxOverTheRectangleAndItsDepth)
{
    ravlex::RegisterInternalCall("TavixEngine.Gizmos::INTERNAL_CALL_DrawCube", &RecordSolid);
    ravlex::RegisterInternalCall("TavixEngine.Gizmos::INTERNAL_CALL_DrawWireCube", &RecordWire);
    ravlex::RegisterInternalCall("TavixEngine.Gizmos::INTERNAL_set_color", &RecordColor);
    ravlex::RegisterInternalCall("TavixEngine.Gizmos::INTERNAL_set_matrix", &RecordMatrix);
    gOutlineCalls.clear();
    game::sp2dUIMask* mask = NewMask({.anchor = 5, .size = {4, 2}, .depth = 3});
    mask->DrawOutline();
    // Anchor 5: origin (-4, -1); the box spans x -4..0, y -1..1, z -3..0.
    const char kinds[] = {'M', 'C', 'S', 'C', 'W'};
    // The count is asserted first because the loops below index the record directly.
    ASSERT_EQ(gOutlineCalls.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(gOutlineCalls[i].kind, kinds[i]) << i;
    // Entries 2 and 4 are the solid and the wire cube. Both are centred at half the depth, -3 / 2
    // = -1.5, and are as thick as the whole depth, unlike the collider.
    for (size_t i : {2u, 4u})
    {
        EXPECT_FLOAT_EQ(gOutlineCalls[i].centre.x, -2);
        EXPECT_FLOAT_EQ(gOutlineCalls[i].centre.y, 0);
        EXPECT_FLOAT_EQ(gOutlineCalls[i].centre.z, -1.5f);
        EXPECT_FLOAT_EQ(gOutlineCalls[i].size.x, 4);
        EXPECT_FLOAT_EQ(gOutlineCalls[i].size.y, 2);
        EXPECT_FLOAT_EQ(gOutlineCalls[i].size.z, 3);
    }
    // Entries 1 and 3 are the colours set just before each cube, so each applies to the cube that
    // follows it.
    const TavixEngine::Color solid = gOutlineCalls[1].color, wire = gOutlineCalls[3].color;
    EXPECT_FLOAT_EQ(solid.r, 56 / 255.0f);
    EXPECT_FLOAT_EQ(solid.g, 146 / 255.0f);
    EXPECT_FLOAT_EQ(solid.b, 227 / 255.0f);
    EXPECT_FLOAT_EQ(solid.a, 96 / 255.0f);
    EXPECT_FLOAT_EQ(wire.r, 22 / 255.0f);
    EXPECT_FLOAT_EQ(wire.g, 145 / 255.0f);
    EXPECT_FLOAT_EQ(wire.b, 1);
    EXPECT_FLOAT_EQ(wire.a, 1);
}

} // namespace
