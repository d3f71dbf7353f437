// Tests of the Flare asset (32-byte elements) and the LensFlare component: stored forms against hand-written bytes
// and the component's entry in the flare manager as its object moves and turns.
#include "render/Flare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Quaternion.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "object/tests/SerializeTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "render/FlareManager.h"
#include "render/tests/RenderClassesTestSupport.h"

namespace
{
// No test here deletes the objects it creates; they are left to TearDown, which stops the render
// classes after each test.
class FlareTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartRenderClassesWithMaterials();
        GetManagerContext().InitializeClassIDs();
    }
    void TearDown() override { StopRenderClassesWithMaterials(); }
    template <class T>
    static T* Create(int32_t classID)
    {
        // The cast is unchecked, so T has to be the type registered under classID.
        return static_cast<T*>(Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    }
};

} // namespace

// Checks the element size through the bytes: a 4-byte index, six floats and four one-byte flags
// make 4 + 24 + 4 = 32, so elements follow each other without padding. The default object takes 20
// bytes up to the element count, 32 for its one element and 4 for the aligned fog flag, 56 in all.
TEST_F(FlareTest, FlareStoresItsElementsAsThirtyTwoBytesEach)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("Flare"), 121);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::Flare, ClassIDs::NamedObject));
    Flare* flare = Create<Flare>(ClassIDs::Flare);
    StoredBytes defaults;
    defaults.Int(0);                                  // empty m_Name
    defaults.Int(0).Int(0).Int(0);                  // m_FlareTexture, m_TextureLayout
    defaults.Int(1);                                  // one element
    defaults.Int(0).Float(0).Float(0.5f).Float(1).Float(1).Float(1).Float(0).Byte(1).Byte(0).Byte(1).Byte(1);
    defaults.Byte(1).Align();                          // m_UseFog
    EXPECT_EQ(WriteObjectToBytes(*flare, 0), defaults.bytes);

    StoredBytes stored;
    stored.Int(0).Int(0).Int(0).Int(3).Int(2);
    // The flags alternate, 0 1 0 1 here and 1 0 1 0 in the next element, so a flag read from its
    // neighbour's byte comes out inverted and fails a check below.
    stored.Int(2).Float(1.0f).Float(0.25f).Float(0.5f).Float(0.25f).Float(1).Float(0.75f).Byte(0).Byte(1).Byte(0).Byte(1);
    stored.Int(5).Float(-0.5f).Float(2.0f).Float(1).Float(0).Float(0).Float(1).Byte(1).Byte(0).Byte(1).Byte(0);
    stored.Byte(0).Align();
    Flare* copy = Create<Flare>(ClassIDs::Flare);
    // The result is compared with the full size, 20 + 2 x 32 + 4 = 88, so the padding after the
    // last flag has to be consumed too.
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *copy, 8, 0), stored.bytes.size());
    EXPECT_EQ(copy->m_TextureLayout, 3);
    ASSERT_EQ(copy->m_Elements.size(), 2u);
    EXPECT_EQ(copy->m_Elements[0].m_ImageIndex, 2u);
    EXPECT_EQ(copy->m_Elements[0].m_Position, 1.0f);
    EXPECT_EQ(copy->m_Elements[0].m_Color, ColorRGBAf(0.5f, 0.25f, 1, 0.75f));
    EXPECT_FALSE(copy->m_Elements[0].m_UseLightColor);
    EXPECT_TRUE(copy->m_Elements[0].m_Rotate);
    EXPECT_EQ(copy->m_Elements[1].m_ImageIndex, 5u);
    EXPECT_EQ(copy->m_Elements[1].m_Position, -0.5f);
    EXPECT_FALSE(copy->m_Elements[1].m_Fade);
    EXPECT_FALSE(copy->m_UseFog);
    // Writing the copy back also covers what is not compared by name, such as the float between
    // position and colour.
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), stored.bytes);
    copy->OnAfterLoad(0);
    // The stored texture reference is null. Half a texel of a real texture is positive, so -1
    // cannot be mistaken for a measured inset.
    EXPECT_EQ(copy->halfTexelU, -1.0f);
    EXPECT_EQ(copy->halfTexelV, -1.0f);
}

// The defaults take 52 bytes: both one-byte flags are padded to four, and a missing Align would
// shift everything after m_Enabled. The second set differs from the defaults in each field from
// m_Color on, so a field that is skipped while reading shows.
TEST_F(FlareTest, LensFlareStoredFormIsByteExact)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("LensFlare"), 123);
    EXPECT_EQ(ClassRegistry::FindClassIDByName("FlareLayer"), 124);
    LensFlare* lens = Create<LensFlare>(ClassIDs::LensFlare);
    StoredBytes defaults;
    defaults.Int(0).Int(0).Byte(1).Align();                       // m_GameObject, m_Enabled
    defaults.Int(0).Int(0);                                       // m_Flare
    defaults.Float(1).Float(1).Float(1).Float(0).Float(1).Float(3); // m_Color, m_Brightness, m_FadeSpeed
    // 6 sets bits 1 and 2, so layers 1 and 2 are ignored by default; 0x11 below sets bits 0 and 4.
    defaults.Int(6).Byte(0).Align();                               // m_IgnoreLayers, m_Directional
    EXPECT_EQ(WriteObjectToBytes(*lens, 0), defaults.bytes);

    StoredBytes stored;
    stored.Int(0).Int(0).Byte(1).Align().Int(0).Int(0);
    stored.Float(0.5f).Float(0.75f).Float(1).Float(1).Float(2.5f).Float(1.5f).Int(0x11).Byte(1).Align();
    LensFlare* copy = Create<LensFlare>(ClassIDs::LensFlare);
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *copy, 8, 0), stored.bytes.size());
    EXPECT_EQ(copy->m_Color, ColorRGBAf(0.5f, 0.75f, 1, 1));
    EXPECT_EQ(copy->m_Brightness, 2.5f);
    EXPECT_EQ(copy->m_FadeSpeed, 1.5f);
    EXPECT_EQ(copy->m_IgnoreLayers.m_Bits, 0x11u);
    EXPECT_TRUE(copy->m_Directional);
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), stored.bytes);
}

// The manager entry has one vector for both kinds of source: a directional flare keeps its
// object's forward axis there, a point flare its world position. Each kind must therefore ignore
// the change that does not concern it.
TEST_F(FlareTest, DirectionalSourceFollowsTurnsButNotMovesAndPointSourceTheOpposite)
{
    for (bool directional : {true, false})
    {
        SCOPED_TRACE(directional ? "directional" : "point");
        GameObject* owner = CreateGameObjectWithComponentsAndFlags("flare", false, 0, {"Transform", "LensFlare"});
        auto* lens = static_cast<LensFlare*>(owner->FindComponentOfExactClass(ClassIDs::LensFlare));
        // Assigning the field notifies nobody, so it is set, like the layer, before Activate and
        // the entry checked below has to carry both.
        lens->m_Directional = directional;
        owner->SetLayer(5);
        owner->Activate();
        const int32_t handle = lens->GetFlareHandle();
        // -1 means no entry; stopping here keeps it from being cast to a huge index below.
        ASSERT_GE(handle, 0);
        // Returns a copy read afresh from the manager at each call, so a value taken before a turn
        // is not changed by it.
        const auto entry = [&] { return GetFlareManager().GetEntries()[static_cast<size_t>(handle)]; };
        EXPECT_TRUE(entry().used);
        EXPECT_EQ(entry().layerMask, 1u << 5);
        EXPECT_EQ(entry().ignoreLayers, 6u);
        EXPECT_EQ(entry().directional, directional);
        Transform* transform = owner->FindTransform();

        transform->SetWorldPosition(Vector3f(4.0f, -1.0f, 2.0f));
        const Vector3f afterMove = entry().position;
        if (directional)
            EXPECT_EQ(afterMove, Vector3f(0.0f, 0.0f, 1.0f));
        else
            EXPECT_EQ(afterMove, Vector3f(4.0f, -1.0f, 2.0f));

        // A quarter turn about y takes +z to +x.
        transform->SetWorldRotation(EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f)));
        const Vector3f afterTurn = entry().position;
        if (directional)
        {
            EXPECT_NEAR(afterTurn.x, 1.0f, 1e-5f);
            EXPECT_NEAR(afterTurn.y, 0.0f, 1e-5f);
            EXPECT_NEAR(afterTurn.z, 0.0f, 1e-5f);
        }
        else
            EXPECT_EQ(afterTurn, Vector3f(4.0f, -1.0f, 2.0f));

        // Disabling frees the entry but does not shrink the list, so the old handle can still be
        // used as an index to see that the slot is unused.
        lens->SetEnabled(false);
        EXPECT_EQ(lens->GetFlareHandle(), -1);
        EXPECT_FALSE(GetFlareManager().GetEntries()[static_cast<size_t>(handle)].used);
    }
}
