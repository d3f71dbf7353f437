// Tests of Projector: its stored form against hand-written bytes, the older orthographic names, the consistency
// rules, its queue among the camera registry's custom renderers, and its texture-space matrices.
#include "render/Projector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Matrix4x4.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "object/tests/SerializeTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "render/CameraRegistry.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"
#include "shaders/Material.h"

namespace
{
class ProjectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartRenderClassesWithMaterials();
        GetManagerContext().InitializeClassIDs();
    }
    void TearDown() override { StopRenderClassesWithMaterials(); }

    static Projector* CreateLoose()
    {
        return static_cast<Projector*>(
            Object::CreateFromClassID(ClassIDs::Projector, 0, kMemBaseObject, kCreateObjectDefault));
    }
    static std::vector<int32_t> QueuesOf(const Projector* projector)
    {
        std::vector<int32_t> queues;
        for (const auto& [queue, renderer] : GetCameraRegistry().GetCustomRenderers())
            if (renderer == projector)
                queues.push_back(queue);
        return queues;
    }
};
} // namespace

TEST_F(ProjectorTest, StoredFormIsByteExactWithItsDefaultsAndReadsBack)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("Projector"), 119);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::Projector, ClassIDs::Behaviour));
    Projector* projector = CreateLoose();
    EXPECT_TRUE(projector->GetEnabled());
    StoredBytes defaults;
    defaults.Int(0).Int(0).Byte(1).Align();   // m_GameObject, m_Enabled
    defaults.Float(0.1f).Float(100.0f).Float(60.0f).Float(1.0f).Byte(0).Align().Float(10.0f);
    defaults.Int(0).Int(0).Int(0);            // m_Material, m_IgnoreLayers
    EXPECT_EQ(WriteObjectToBytes(*projector, 0), defaults.bytes);

    StoredBytes stored;
    stored.Int(0).Int(0).Byte(0).Align();
    stored.Float(0.5f).Float(20.0f).Float(35.0f).Float(1.5f).Byte(1).Align().Float(4.0f);
    stored.Int(0).Int(0).Int(0x24u);
    Projector* copy = CreateLoose();
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *copy, 8, 0), stored.bytes.size());
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_EQ(copy->m_NearClipPlane, 0.5f);
    EXPECT_EQ(copy->m_FarClipPlane, 20.0f);
    EXPECT_EQ(copy->m_FieldOfView, 35.0f);
    EXPECT_EQ(copy->m_AspectRatio, 1.5f);
    EXPECT_TRUE(copy->m_Orthographic);
    EXPECT_EQ(copy->m_OrthographicSize, 4.0f);
    EXPECT_EQ(copy->m_IgnoreLayers.m_Bits, 0x24u);
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), stored.bytes);

    const std::string tree = DumpStoredTypeTree(*projector);
    EXPECT_EQ(tree.rfind("Base Projector ", 0), 0u) << tree;
    EXPECT_NE(tree.find(" v2\n"), std::string::npos) << tree;
    for (const char* line : {"  m_NearClipPlane float 4 0x800\n", "  m_FarClipPlane float 4 0x800\n",
                             "  m_FieldOfView float 4 0x800\n", "  m_AspectRatio float 4 0x0\n",
                             "  m_Orthographic bool 1 0x4000\n", "  m_OrthographicSize float 4 0x0\n",
                             "  m_Material PPtr<Material> 8 0x800\n", "  m_IgnoreLayers BitField 4 0x0\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << tree;
}

TEST_F(ProjectorTest, OlderOrthographicNamesLoadIntoTheCurrentFields)
{
    const struct
    {
        const char* name;
        const char* fields;
        bool orthographic;
        float size;
    } cases[] = {
        {"old names", R"({"m_IsOrthoGraphic": true, "m_OrthoGraphicSize": 3})", true, 3.0f},
        {"current names", R"({"m_Orthographic": true, "m_OrthographicSize": 7})", true, 7.0f},
        {"neither", R"({"m_AspectRatio": 2})", false, 10.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        JSONValue fields;
        std::string error;
        ASSERT_TRUE(ParseJSON(c.fields, fields, error)) << error;
        Projector* projector = CreateLoose();
        JSONFieldReader reader(fields, nullptr);
        reader.SetRenamedFieldsClass("Projector");
        projector->SerializeReadJSON(reader);
        EXPECT_TRUE(reader.Ok()) << reader.GetError();
        EXPECT_EQ(projector->m_Orthographic, c.orthographic);
        EXPECT_EQ(projector->m_OrthographicSize, c.size);
    }
}

TEST_F(ProjectorTest, ConsistencyKeepsTheVolumeOpenAndTheAnglesAwayFromZero)
{
    const struct
    {
        const char* name;
        bool orthographic;
        float near, far, fov, aspect, size;
        float wantNear, wantFar, wantFov, wantAspect, wantSize;
    } cases[] = {
        {"orthographic near 1 far 1.005", true, 1.0f, 1.005f, 60, 1, 10, 1.0f, 1.01f, 60, 1, 10},
        {"orthographic far just below near", true, 1.0f, 0.995f, 60, 1, 10, 1.0f, 0.99f, 60, 1, 10},
        {"orthographic near 0 kept", true, 0.0f, 5.0f, 60, 1, 10, 0.0f, 5.0f, 60, 1, 10},
        {"perspective near 0", false, 0.0f, 0.0f, 60, 1, 10, 0.01f, 0.02f, 60, 1, 10},
        {"perspective far behind near", false, 2.0f, 1.0f, 60, 1, 10, 2.0f, 2.01f, 60, 1, 10},
        {"field of view 0", false, 0.1f, 100.0f, 0.0f, 1, 10, 0.1f, 100.0f, 1e-8f, 1, 10},
        {"tiny negative values", false, 0.1f, 100.0f, -0.5e-8f, -0.5e-8f, -1e-9f, 0.1f, 100.0f, -1e-8f, -1e-8f,
         -1e-8f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Projector* projector = CreateLoose();
        projector->m_Orthographic = c.orthographic;
        projector->m_NearClipPlane = c.near;
        projector->m_FarClipPlane = c.far;
        projector->m_FieldOfView = c.fov;
        projector->m_AspectRatio = c.aspect;
        projector->m_OrthographicSize = c.size;
        projector->CheckConsistency();
        EXPECT_FLOAT_EQ(projector->m_NearClipPlane, c.wantNear);
        EXPECT_FLOAT_EQ(projector->m_FarClipPlane, c.wantFar);
        EXPECT_FLOAT_EQ(projector->m_FieldOfView, c.wantFov);
        EXPECT_FLOAT_EQ(projector->m_AspectRatio, c.wantAspect);
        EXPECT_FLOAT_EQ(projector->m_OrthographicSize, c.wantSize);
    }
}

TEST_F(ProjectorTest, JoinsTheCustomRenderersOnceUnderItsMaterialsQueue)
{
    const struct
    {
        const char* name;
        int32_t materialQueue;   // -2: no material
        int32_t expected;
    } cases[] = {
        {"no material", -2, 2501},
        {"opaque geometry", 2000, 2501},
        {"just after geometry", 2001, 2001},
        {"transparent", 3000, 3000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* owner = CreateGameObjectWithComponentsAndFlags("projector", false, 0, {"Transform", "Projector"});
        auto* projector = static_cast<Projector*>(owner->FindComponentOfExactClass(ClassIDs::Projector));
        ASSERT_NE(projector, nullptr);
        if (c.materialQueue != -2)
        {
            auto* material = static_cast<Material*>(
                Object::CreateFromClassID(ClassIDs::Material, 0, kMemBaseObject, kCreateObjectDefault));
            material->SetCustomRenderQueue(c.materialQueue);
            ASSERT_EQ(material->GetActualRenderQueue(), c.materialQueue);
            projector->m_Material = material;
        }
        EXPECT_TRUE(QueuesOf(projector).empty());
        owner->Activate();
        EXPECT_EQ(QueuesOf(projector), std::vector<int32_t>{c.expected});
        // Joining again replaces the entry rather than adding a second.
        projector->AddToManager();
        EXPECT_EQ(QueuesOf(projector), std::vector<int32_t>{c.expected});
        projector->SetEnabled(false);
        EXPECT_TRUE(QueuesOf(projector).empty());
        projector->SetEnabled(true);
        EXPECT_EQ(QueuesOf(projector).size(), 1u);
        // Destroyed while registered: the registry must not keep the address.
        DestroyGameObjectHierarchy(*owner);
        EXPECT_TRUE(QueuesOf(projector).empty());
    }
}

TEST_F(ProjectorTest, TextureSpaceMatricesMapTheFrustumOntoTheUnitSquareAndDepthRange)
{
    // A perspective projector at (1, 2, 3) looking along +z, 90 degrees, aspect 2, near 1, far 11.
    GameObject* owner = CreateGameObjectWithComponents("projector", {"Transform", "Projector"});
    auto* projector = static_cast<Projector*>(owner->FindComponentOfExactClass(ClassIDs::Projector));
    owner->FindTransform()->SetWorldPosition(Vector3f(1.0f, 2.0f, 3.0f));
    projector->m_FieldOfView = 90.0f;
    projector->m_AspectRatio = 2.0f;
    projector->m_NearClipPlane = 1.0f;
    projector->m_FarClipPlane = 11.0f;
    auto* material = static_cast<Material*>(
        Object::CreateFromClassID(ClassIDs::Material, 0, kMemBaseObject, kCreateObjectDefault));
    ProjectorMatrices m;
    ASSERT_TRUE(projector->SetupProjectorMatrices(*material, m));
    EXPECT_EQ(m.material, material);

    // A world point at local (lx, ly, lz): x and y are halved first, then projected with half-height tan(45) = 1
    // and half-width 2 per unit of depth, and shifted by half: u = 0.5 + (0.5 lx) / (2 lz), v = 0.5 + (0.5 ly) / lz.
    struct Case { float lx, ly, lz; };
    for (const Case& c : {Case{0.0f, 0.0f, 5.0f}, Case{2.0f, -1.0f, 4.0f}, Case{-3.0f, 0.5f, 10.0f}})
    {
        const Vector3f world(1.0f + c.lx, 2.0f + c.ly, 3.0f + c.lz);
        Vector3f uvw;
        ASSERT_TRUE(m.projector.PerspectiveMultiplyPoint3(world, uvw));
        EXPECT_NEAR(uvw.x, 0.5f + (0.5f * c.lx) / (2.0f * c.lz), 1e-5f) << c.lx << " " << c.lz;
        EXPECT_NEAR(uvw.y, 0.5f + (0.5f * c.ly) / c.lz, 1e-5f) << c.ly << " " << c.lz;
        EXPECT_NEAR(m.distance.MultiplyPoint3(world).x, c.lz / 11.0f, 1e-5f);
        EXPECT_NEAR(m.clip.MultiplyPoint3(world).x, (c.lz - 1.0f) / 10.0f, 1e-5f);
    }
    // Orthographic: size 2, aspect 1.5, near 0, far 4; the distance row ignores the lateral offsets.
    projector->m_Orthographic = true;
    projector->m_OrthographicSize = 2.0f;
    projector->m_AspectRatio = 1.5f;
    projector->m_NearClipPlane = 0.0f;
    projector->m_FarClipPlane = 4.0f;
    ASSERT_TRUE(projector->SetupProjectorMatrices(*material, m));
    const Vector3f world(1.0f + 3.0f, 2.0f - 1.0f, 3.0f + 1.0f);   // local (3, -1, 1)
    const Vector3f uv = m.projector.MultiplyPoint3(world);
    EXPECT_NEAR(uv.x, 0.5f + (0.5f * 3.0f) / 3.0f, 1e-5f);    // half-width 3
    EXPECT_NEAR(uv.y, 0.5f + (0.5f * -1.0f) / 2.0f, 1e-5f);   // half-height 2
    EXPECT_NEAR(m.clip.MultiplyPoint3(world).x, 0.25f, 1e-5f);
}
