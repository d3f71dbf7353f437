// Renderers, frustum planes and the screen from script code: instanced and shared materials as a script that tints
// one object relies on, world bounds of active and inactive renderers, and the six planes of a view.
#include "player/tests/script/RenderComponentScriptFixture.h"

#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Plane.h"
#include "scripting/script/Renderer.h"
#include "shaders/Material.h"

#include "object/DestroyObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using TavixEngine::Vector3;

// Sets up native renderers, materials and cameras, reaches them through their script wrappers and
// checks both sides against each other. A test adds the native component, fills its material slots
// through the helpers, calls Wrap to get the script object, then acts on one side and reads the
// result on the other. Slot contents are compared by instance ID, so a copy, the original and an
// empty slot can be told apart. The frustum tests need no renderer: they compare planes worked out
// from a matrix or a camera with numbers derived by hand.
class RendererScriptApiTest : public RenderComponentScriptTest
{
protected:
    ::MeshRenderer* AddRenderer(::GameObject* gameObject)
    {
        // The downcast is unchecked and holds because the class ID asked for is the one of
        // MeshRenderer.
        auto* renderer = static_cast<::MeshRenderer*>(AddComponent(gameObject, ClassIDs::MeshRenderer));
        return renderer;
    }

    ::Material* NewNamedMaterial(const char* name)
    {
        ::Material* material = ::Material::NewMaterial(4, kMemBaseObject);
        material->SetName(name);
        return material;
    }

    // Slots holding the materials, in order.
    void StoreSlots(Renderer& renderer, const std::vector<::Material*>& materials)
    {
        // The count comes first because the loop stores by index into slots that must already
        // exist. It also drops surplus slots, so afterwards the renderer holds exactly the given
        // list.
        renderer.SetMaterialCount(static_cast<int32_t>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.StoreMaterialSlot(PPtr<::Material>(materials[i]), static_cast<int32_t>(i));
    }

    // Reads the IDs straight from the stored references without resolving them to objects. An
    // empty slot therefore shows up as 0 in the list instead of being skipped, which keeps
    // positions and slot numbers aligned.
    static std::vector<InstanceID> SlotIDs(const Renderer& renderer)
    {
        std::vector<InstanceID> ids;
        for (const PPtr<::Material>& slot : renderer.GetMaterials())
            ids.push_back(slot.GetInstanceID());
        return ids;
    }

    static std::string NameOf(TavixEngine::Object* object) { return ravlex::StringToUtf8(object->get_name()); }

    // Null entries are copied as they are, so a test can pass a list with gaps. An empty vector
    // gives an array of length 0, which is a different input from a null array.
    static ravlex::Array* MaterialArray(const std::vector<TavixEngine::Material*>& materials)
    {
        auto* array = ravlex::NewArray<TavixEngine::Material*>(static_cast<int32_t>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            array->Elements()[i] = materials[i];
        return array;
    }

    // The array must really hold materials and the index must be below its length, since neither
    // is checked here.
    static TavixEngine::Material* ElementAt(ravlex::Array* array, int32_t index)
    {
        return static_cast<ravlex::ArrayOf<TavixEngine::Material*>*>(array)->Elements()[index];
    }

    // A script-made quad mesh: corners (0, 0), (1, 0), (0, 1), (1, 1), so bounds centre (0.5, 0.5, 0).
    TavixEngine::Mesh* NewQuadMesh()
    {
        auto* mesh = ravlex::New<TavixEngine::Mesh>();
        mesh->Construct();
        auto* positions = ravlex::NewArray<Vector3>(4);
        // The low bit of i gives x and the next one y: i = 1 gives (1, 0), i = 2 gives (0, 1) and
        // i = 3 gives (1, 1).
        for (int32_t i = 0; i < 4; ++i)
            positions->Elements()[i] = Vector3{static_cast<float>(i % 2), static_cast<float>(i / 2), 0.0f};
        mesh->set_vertices(positions);
        auto* indices = ravlex::NewArray<int32_t>(6);
        const int32_t quad[] = {0, 1, 2, 0, 2, 3};
        for (int32_t i = 0; i < 6; ++i)
            indices->Elements()[i] = quad[i];
        mesh->set_triangles(indices);
        return mesh;
    }

    // Normals are unit length, so a tight tolerance suits them. Distances go up to 1000, where
    // neighbouring floats are about 0.00006 apart, so theirs is wide enough to accept a result one
    // step off.
    static void ExpectPlane(const TavixEngine::Plane& plane, float a, float b, float c, float d)
    {
        EXPECT_NEAR(plane.m_Normal.x, a, 1e-6);
        EXPECT_NEAR(plane.m_Normal.y, b, 1e-6);
        EXPECT_NEAR(plane.m_Normal.z, c, 1e-6);
        EXPECT_NEAR(plane.m_Distance, d, 1e-4);
    }
};

TEST_F(RendererScriptApiTest, MaterialIsTheRenderersOwnCopyMadeOnce)
{
    ::MeshRenderer* native = AddRenderer(MakeGameObject("Tinted"));
    ::Material* red = NewNamedMaterial("Red");
    StoreSlots(*native, {red});
    auto* renderer = Wrap<TavixEngine::Renderer>(native);

    // This getter changes the renderer: it copies the material in slot 0 and puts the copy there.
    // The checks below depend on this call having run first.
    TavixEngine::Material* first = renderer->get_material();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->m_InstanceID, red->GetInstanceID());
    EXPECT_EQ(NameOf(first), "Red (Instance)");
    // The slot now holds the renderer's own copy, so a second read returns the same wrapper and
    // makes no copy of the copy. A name such as "Red (Instance) (Instance)" must not arise.
    EXPECT_EQ(renderer->get_material(), first);
    // The shared getter reads the slot as it stands, so after the copy it gives the copy and no
    // longer the red source.
    EXPECT_EQ(renderer->get_sharedMaterial(), first);
    EXPECT_EQ(SlotIDs(*native), std::vector<InstanceID>{first->m_InstanceID});
    // The source stays as it was for every other renderer that shares it.
    EXPECT_EQ(std::string(red->GetName()), "Red");

    // No slot: a copy of the default material, in a slot of its own.
    ::MeshRenderer* bare = AddRenderer(MakeGameObject("Bare"));
    // Forces the case without slots, whatever number a new renderer starts with.
    bare->SetMaterialCount(0);
    auto* bareRenderer = Wrap<TavixEngine::Renderer>(bare);
    // Has to be read before get_material, which fills the slot. It also shows that the shared
    // getter neither falls back to the default material nor creates a slot.
    EXPECT_EQ(bareRenderer->get_sharedMaterial(), nullptr);
    TavixEngine::Material* fallback = bareRenderer->get_material();
    ASSERT_NE(fallback, nullptr);
    ::Material* defaultMaterial = ::Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(defaultMaterial, nullptr);
    EXPECT_NE(fallback->m_InstanceID, defaultMaterial->GetInstanceID());
    EXPECT_EQ(NameOf(fallback), std::string(defaultMaterial->GetName()) + " (Instance)");
    // The slot count has grown from 0 to 1, and the slot holds the copy, not the default material
    // that other renderers may use.
    EXPECT_EQ(SlotIDs(*bare), std::vector<InstanceID>{fallback->m_InstanceID});
}

TEST_F(RendererScriptApiTest, MaterialsCopiesEverySlot)
{
    ::MeshRenderer* native = AddRenderer(MakeGameObject("Three"));
    StoreSlots(*native, {NewNamedMaterial("A"), NewNamedMaterial("B"), NewNamedMaterial("C")});
    auto* renderer = Wrap<TavixEngine::Renderer>(native);
    ravlex::Array* materials = renderer->get_materials();
    ASSERT_EQ(materials->Length(), 3);
    // The array's class is compared exactly, so an array of a base class such as Object would fail
    // even with the right elements in it.
    EXPECT_EQ(materials->GetClass(), ravlex::ArrayClass(ravlex::ClassOf<TavixEngine::Material>()));
    const char* names[] = {"A (Instance)", "B (Instance)", "C (Instance)"};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(NameOf(ElementAt(materials, i)), names[i]);
        // The copies must be stored in the native slots in the same order, not just handed to the
        // script.
        EXPECT_EQ(native->GetMaterials()[static_cast<size_t>(i)].GetInstanceID(), ElementAt(materials, i)->m_InstanceID);
    }
    // Read again: the same copies.
    ravlex::Array* again = renderer->get_materials();
    // Compares wrapper pointers element by element. Whether the array itself is a new one is left
    // open.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(ElementAt(again, i), ElementAt(materials, i));
}

TEST_F(RendererScriptApiTest, AssigningMaterials)
{
    ::Material* a = NewNamedMaterial("A");
    ::Material* b = NewNamedMaterial("B");
    ::Material* c = NewNamedMaterial("C");
    auto* scriptA = Wrap<TavixEngine::Material>(a);
    auto* scriptB = Wrap<TavixEngine::Material>(b);

    // set_material null: one empty slot on a bare renderer, slot 0 emptied on a full one.
    ::MeshRenderer* bare = AddRenderer(MakeGameObject("Bare"));
    bare->SetMaterialCount(0);
    Wrap<TavixEngine::Renderer>(bare)->set_material(nullptr);
    // Assigning null still creates a slot: the count goes from 0 to 1 and the ID in it is 0.
    EXPECT_EQ(SlotIDs(*bare), std::vector<InstanceID>{0});
    ::MeshRenderer* full = AddRenderer(MakeGameObject("Full"));
    StoreSlots(*full, {a, b, c});
    auto* renderer = Wrap<TavixEngine::Renderer>(full);
    renderer->set_material(nullptr);
    // Only slot 0 is touched. The count stays at 3, and b and c keep their places.
    EXPECT_EQ(SlotIDs(*full), (std::vector<InstanceID>{0, b->GetInstanceID(), c->GetInstanceID()}));
    renderer->set_material(scriptB);
    EXPECT_EQ(renderer->get_sharedMaterial(), scriptB);

    // Lists: a null or destroyed element leaves its slot empty.
    ::Material* doomed = NewNamedMaterial("Doomed");
    auto* scriptDoomed = Wrap<TavixEngine::Material>(doomed);
    // Destroying the native material leaves scriptDoomed as a non-null pointer whose object is
    // gone. The list below thus holds two different kinds of missing element, and both must end as
    // ID 0.
    DestroyObjectWithChecks(doomed, true);
    renderer->set_sharedMaterials(MaterialArray({scriptA, nullptr, scriptDoomed, scriptB}));
    // The list's length sets the slot count, here from 3 to 4. Missing elements keep their
    // positions, so b lands in slot 3 instead of moving up to slot 1.
    EXPECT_EQ(SlotIDs(*full), (std::vector<InstanceID>{a->GetInstanceID(), 0, 0, b->GetInstanceID()}));
    renderer->set_materials(MaterialArray({scriptB}));
    // The count shrinks from 4 to 1, and the slot holds b itself: assigning through materials
    // makes no copy, unlike reading through it.
    EXPECT_EQ(SlotIDs(*full), std::vector<InstanceID>{b->GetInstanceID()});

    // A null list: an error for materials, nothing changed; no slots for sharedMaterials.
    EXPECT_EQ(RaisedMessage([&] { renderer->set_materials(nullptr); }), "material array is null");
    // The null list must be refused before the slots are resized, so b is still there.
    EXPECT_EQ(SlotIDs(*full), std::vector<InstanceID>{b->GetInstanceID()});
    renderer->set_sharedMaterials(nullptr);
    EXPECT_TRUE(full->GetMaterials().empty());
    EXPECT_EQ(renderer->get_sharedMaterial(), nullptr);
}

TEST_F(RendererScriptApiTest, EnabledVisibilityAndSorting)
{
    ::MeshRenderer* native = AddRenderer(MakeGameObject("Sorted"));
    auto* renderer = Wrap<TavixEngine::Renderer>(native);
    EXPECT_TRUE(renderer->get_enabled());
    renderer->set_enabled(false);
    // The script setter must reach the native component, so the flag is read on both sides.
    EXPECT_FALSE(native->GetEnabled());
    EXPECT_FALSE(renderer->get_enabled());
    EXPECT_FALSE(renderer->get_isVisible());
    // Set natively and read from script, the opposite direction to the enabled flag. A negative
    // value also shows that the sign survives.
    native->SetSortingOrder(-5);
    EXPECT_EQ(renderer->get_sortingOrder(), -5);
    EXPECT_EQ(renderer->get_sortingLayerID(), 0);
}

// Scaled by 2 and moved to (10, 0, 0), the quad's box (centre (0.5, 0.5, 0), extents (0.5, 0.5, 0)) becomes centre
// (11, 1, 0), extents (1, 1, 0), whether the renderer draws or its game object is inactive.
TEST_F(RendererScriptApiTest, BoundsOfActiveAndInactiveRenderers)
{
    TavixEngine::Mesh* mesh = NewQuadMesh();
    struct Case
    {
        const char* name;
        bool active;
        bool withMesh;
        float centreX, centreY, extent;
    };
    // The last case expects a box at the world origin with no size. The object's position (10, 0,
    // 0) must not appear as the centre when there is no mesh to measure.
    const Case cases[] = {
        {"active", true, true, 11, 1, 1},
        {"inactive, from the mesh", false, true, 11, 1, 1},
        {"inactive, nothing to measure", false, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::GameObject* gameObject = MakeGameObject(c.name, nullptr, c.active);
        Transform* transform = gameObject->FindTransform();
        transform->SetLocalPosition(Vector3f(10, 0, 0));
        transform->SetLocalScale(Vector3f(2, 2, 2));
        ::MeshRenderer* native = AddRenderer(gameObject);
        // The filter is added in each case, so the last one has a filter without a mesh, not a
        // missing filter.
        auto* filter = Wrap<TavixEngine::MeshFilter>(AddComponent(gameObject, ClassIDs::MeshFilter));
        if (c.withMesh)
            filter->set_sharedMesh(mesh);
        const TavixEngine::Bounds bounds = Wrap<TavixEngine::Renderer>(native)->GetBounds();
        EXPECT_NEAR(bounds.m_Center.x, c.centreX, 1e-5);
        EXPECT_NEAR(bounds.m_Center.y, c.centreY, 1e-5);
        EXPECT_NEAR(bounds.m_Center.z, 0.0f, 1e-5);
        EXPECT_NEAR(bounds.m_Extents.x, c.extent, 1e-5);
        EXPECT_NEAR(bounds.m_Extents.y, c.extent, 1e-5);
        // The quad is flat, so scaling z by 2 leaves its depth at 0.
        EXPECT_NEAR(bounds.m_Extents.z, 0.0f, 1e-5);
    }
}

TEST_F(RendererScriptApiTest, DestroyedRendererRaisesNullReference)
{
    ::MeshRenderer* native = AddRenderer(MakeGameObject("Gone"));
    // The wrapper must be taken while the renderer still exists. It outlives the native object,
    // and the calls below go through it.
    auto* renderer = Wrap<TavixEngine::Renderer>(native);
    DestroyObjectWithChecks(native, true);
    EXPECT_EQ(RaisedMessage([&] { renderer->get_material(); }), "");
    // Two things are wrong in this call. The destroyed renderer has to be noticed first, otherwise
    // the message would be "material array is null" as for a live one.
    EXPECT_EQ(RaisedMessage([&] { renderer->set_materials(nullptr); }), "");
    EXPECT_EQ(RaisedMessage([&] { renderer->GetBounds(); }), "");
}

TEST_F(RendererScriptApiTest, FrustumPlanesOfMatricesAndCameras)
{
    TavixEngine::Matrix4x4 identity;
    // Only the diagonal is assigned, so the test counts on the other elements starting at zero.
    identity.e00 = identity.e11 = identity.e22 = identity.e33 = 1;
    ravlex::Array* planes = TavixEngine::GeometryUtility::CalculateFrustumPlanesOfMatrix(identity);
    ASSERT_EQ(planes->Length(), 6);
    auto* p = static_cast<ravlex::ArrayOf<TavixEngine::Plane>*>(planes)->Elements();
    // The order is low x, high x, low y, high y, low z, high z, with normals pointing inwards. A
    // point is inside when normal · point + distance is at least 0: the first plane gives x + 1 >=
    // 0, so x >= -1, and the second gives -x + 1 >= 0, so x <= 1.
    ExpectPlane(p[0], 1, 0, 0, 1);
    ExpectPlane(p[1], -1, 0, 0, 1);
    ExpectPlane(p[2], 0, 1, 0, 1);
    ExpectPlane(p[3], 0, -1, 0, 1);
    ExpectPlane(p[4], 0, 0, 1, 1);
    ExpectPlane(p[5], 0, 0, -1, 1);

    // Doubling x, y and z doubles the normals' rows: (2, 0, 0, 1) becomes the unit normal with distance 1/2.
    TavixEngine::Matrix4x4 doubled = identity;
    doubled.e00 = doubled.e11 = doubled.e22 = 2;
    p = static_cast<ravlex::ArrayOf<TavixEngine::Plane>*>(
            TavixEngine::GeometryUtility::CalculateFrustumPlanesOfMatrix(doubled))
            ->Elements();
    ExpectPlane(p[0], 1, 0, 0, 0.5f);
    ExpectPlane(p[5], 0, 0, -1, 0.5f);

    // An orthographic camera at the origin looking down +z, size 5 on 1024 x 768: its box spans x in +-5 * 4/3,
    // y in +-5 and z from the near plane 0.3 to the far plane 1000.
    ::GameObject* gameObject = MakeGameObject("Eye");
    auto* camera = static_cast<::Camera*>(AddComponent(gameObject, ClassIDs::Camera));
    // Size and near and far distances are not set by the test, so the expected numbers rest on the
    // values the camera has after Reset. The orthographic switch follows it so that Reset cannot
    // undo the choice.
    camera->Reset();
    camera->SetOrthographic(true);
    // A new camera starts enabled, but this stand-in add skips the awake step that joins it to the lists: switching
    // it off and on joins it, as the awake step would.
    camera->SetEnabled(false);
    camera->SetEnabled(true);
    p = static_cast<ravlex::ArrayOf<TavixEngine::Plane>*>(
            TavixEngine::GeometryUtility::CalculateFrustumPlanes(Wrap<TavixEngine::Camera>(camera)))
            ->Elements();
    // 5 * 1024 / 768 is about 6.667, the half width, so the plane reads x + 6.667 >= 0.
    ExpectPlane(p[0], 1, 0, 0, 5.0f * 1024.0f / 768.0f);
    ExpectPlane(p[1], -1, 0, 0, 5.0f * 1024.0f / 768.0f);
    ExpectPlane(p[2], 0, 1, 0, 5);
    ExpectPlane(p[3], 0, -1, 0, 5);
    // The near plane lies in front of the camera, so its distance is negative: z - 0.3 >= 0 means
    // z >= 0.3. The far plane reads -z + 1000 >= 0.
    ExpectPlane(p[4], 0, 0, 1, -0.3f);
    ExpectPlane(p[5], 0, 0, -1, 1000);

    // A null camera has to raise this exact text, whereas the destroyed renderer in the test above
    // gives an empty message.
    EXPECT_EQ(RaisedMessage([] { TavixEngine::GeometryUtility::CalculateFrustumPlanes(nullptr); }),
              "Object reference not set to an instance of an object");
}

// The planes call is public: an array of fewer than six planes is refused rather than written past its end.
TEST_F(RendererScriptApiTest, ExtractPlanesRefusesShortArrays)
{
    TavixEngine::Matrix4x4 identity;
    identity.e00 = identity.e11 = identity.e22 = identity.e33 = 1;
    auto* five = ravlex::NewArray<TavixEngine::Plane>(5);
    // Stays empty if nothing is raised, so the class check after the try block fails then. The
    // message check inside the catch would simply be skipped.
    std::string raisedClass;
    try
    {
        TavixEngine::GeometryUtility::Internal_ExtractPlanes(five, identity);
    }
    catch (const ravlex::ScriptException& raised)
    {
        raisedClass = raised.Get()->GetClass()->name;
        EXPECT_EQ(ravlex::StringToUtf8(raised.Get()->m_message), "The planes array must hold at least 6 planes.");
    }
    EXPECT_EQ(raisedClass, "ArgumentException");
    // The refusal must come before the first write. Each plane of the identity matrix has distance
    // 1, so even one plane written early would show up here.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(five->Elements()[i].m_Distance, 0.0f);
    // A null array is told apart from a short one: it does not get the message about 6 planes.
    EXPECT_EQ(RaisedMessage([&] { TavixEngine::GeometryUtility::Internal_ExtractPlanes(nullptr, identity); }),
              "(null)");
    // A longer array is accepted. Planes 0 to 5 are filled, and element 6 keeps its initial
    // distance of 0.
    auto* seven = ravlex::NewArray<TavixEngine::Plane>(7);
    TavixEngine::GeometryUtility::Internal_ExtractPlanes(seven, identity);
    ExpectPlane(seven->Elements()[5], 0, 0, -1, 1);
    EXPECT_EQ(seven->Elements()[6].m_Distance, 0.0f);
}

} // namespace
