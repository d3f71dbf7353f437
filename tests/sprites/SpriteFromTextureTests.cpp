// The sprite from a texture on the engine's objects: where its anchor puts the texture, the one collection and
// material it keeps, the plain sprite it adds, and what it destroys when it goes.
#include "tests/sprites/BuiltCollectionFixture.h"

#include "game/sprites/sp2dCollectionSizing.h"
#include "game/sprites/sp2dSpriteFromTexture.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Renderer.h"

#include "object/GameObject.h"
#include "scripting/MonoBehaviour.h"

#include <gtest/gtest.h>

namespace {

using game::sp2dCollectionSizing;
using game::sp2dSpriteFromTexture;
using TavixEngine::Vector3;

// Runs sp2dSpriteFromTexture on engine game objects and checks both ends of a build: the script
// fields it fills, and the native mesh, materials and component list that result. A build goes
// from sizing, texture and anchor to a generated collection, and from there to the sprite on the
// same object, whose mesh the corner checks read. Reading a corner therefore needs a successful
// build first. Tests that need a sprite already present, or stored fields set before waking, add
// the script by hand instead of using the helper.
class SpriteFromTextureTest : public BuiltCollectionTest
{
protected:
    // A component on an object of its own, its Awake run without a texture (it builds nothing then).
    sp2dSpriteFromTexture* NewComponent(::GameObject** outObject = nullptr)
    {
        ::GameObject* object = MakeGameObject("shown");
        if (outObject != nullptr)
            *outObject = object;
        return static_cast<sp2dSpriteFromTexture*>(
            AddScript(object, ravlex::ClassOf<sp2dSpriteFromTexture>())->GetInstance());
    }
    // Reads the position from the vertex data of the mesh the sprite renders, not from the record,
    // so the checks cover the whole way from anchor to mesh. Vertex 0 is the bottom-left corner
    // and vertex 3 the top-right. The cast is unchecked and relies on the component having a plain
    // sprite.
    static Vector3 Corner(sp2dSpriteFromTexture* component, uint32_t vertex)
    {
        auto* sprite = static_cast<game::sp2dSprite*>(component->SpriteComponent());
        return Element<Vector3>(NativeMesh(sprite->renderMesh), kShaderChannelVertex, vertex);
    }
    static int32_t CollectionsOn(::GameObject* object)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < object->GetComponentCount(); ++i)
        {
            // Components that are not script behaviours give null here, and a behaviour may have
            // no script instance, so both are tested before the class is compared.
            auto* behaviour = dynamic_cast<::MonoBehaviour*>(object->GetComponentAtIndex(i));
            // The condition adds 1 or 0. Classes are compared for identity, so a collection of a
            // derived class would not count.
            count += behaviour != nullptr && behaviour->GetInstance() != nullptr &&
                     behaviour->GetInstance()->GetClass() == ravlex::ClassOf<game::sp2dSpriteCollectionData>();
        }
        return count;
    }
};

TEST_F(SpriteFromTextureTest, TheAnchorPlacesTheWholeTextureAroundTheObject)
{
    // Anchors number a 3 x 3 grid from the bottom-left, column first. Anchor 5 is column 2, row 1:
    // x = 101 and y = 25.5 cut to 25. Anchor 9 lies past the grid and falls back to the top-left
    // corner, (0, 0).
    struct AnchorCase {
        int32_t anchor;
        float pointX, pointY; // from the texture's top-left corner, y down
    };
    // A 101 x 51 texture: odd sides, so the middle truncates.
    const AnchorCase cases[] = {{4, 50, 25}, {0, 0, 51}, {8, 101, 0}, {5, 101, 25}, {9, 0, 0}};
    TavixEngine::Texture2D* texture = NewTexture(101, 51, "portrait");
    for (const AnchorCase& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        // A new component for each case, so no build starts from the anchor or collection of the
        // case before.
        sp2dSpriteFromTexture* component = NewComponent();
        component->CreateSprite(sp2dCollectionSizing::PixelUnits(), texture, c.anchor);
        // An assertion that stops the test, because the lines below dereference the generated
        // collection.
        ASSERT_TRUE(component->HasCollection());
        EXPECT_EQ(component->anchor, c.anchor);
        EXPECT_EQ(component->sourceTexture, texture);
        game::sp2dSpriteRecord* record = (*component->generatedCollection->spriteRecords)[0];
        EXPECT_EQ(ravlex::StringToUtf8(record->name), game::names::TextureSpriteName);
        // One unit per pixel: the quad runs from minus the anchor point to the far sides.
        const Vector3 bottomLeft = Corner(component, 0);
        const Vector3 topRight = Corner(component, 3);
        EXPECT_FLOAT_EQ(bottomLeft.x, -c.pointX);
        // The anchor point is measured downwards while mesh y runs upwards. For anchor 4 the
        // bottom edge is at 25 - 51 = -26 and the top edge at 25, which together span the 51
        // pixels.
        EXPECT_FLOAT_EQ(bottomLeft.y, c.pointY - 51);
        EXPECT_FLOAT_EQ(topRight.x, 101 - c.pointX);
        EXPECT_FLOAT_EQ(topRight.y, c.pointY);
    }
}

TEST_F(SpriteFromTextureTest, ABuildKeepsACopyOfTheSizingAndNamesAndHidesWhatItMade)
{
    sp2dSpriteFromTexture* component = NewComponent();
    // A half height of 4 units over 100 pixels gives 2 * 4 / 100 = 0.08 units per pixel, the
    // factor the corner checks below use.
    sp2dCollectionSizing* asked = sp2dCollectionSizing::ForHeight(4, 100);
    TavixEngine::Texture2D* texture = NewTexture(20, 10, "crate");
    component->CreateSprite(asked, texture, 4);
    // The component holds a sizing object of its own with equal values, so changing the caller's
    // object later does not alter what a rebuild uses.
    EXPECT_NE(component->sizing, asked);
    EXPECT_FLOAT_EQ(component->sizing->orthographicSize, 4);
    EXPECT_FLOAT_EQ(component->sizing->referenceHeight, 100);
    game::sp2dSpriteCollectionData* collection = component->generatedCollection;
    // Collection and material share this one name, the prefix followed by the texture's name.
    const std::string name = std::string(game::names::TextureCollectionPrefix) + "crate";
    EXPECT_EQ(ravlex::StringToUtf8(collection->collectionName), name);
    EXPECT_EQ(static_cast<::Object*>(collection->m_CachedPtr)->GetHideFlags(), 2);
    TavixEngine::Material* material = (*collection->spriteRecords)[0]->material;
    EXPECT_EQ(ravlex::StringToUtf8(material->get_name()), name);
    EXPECT_EQ(static_cast<::Object*>(material->m_CachedPtr)->GetHideFlags(), 6);
    // 0.08 units per pixel: the 20 x 10 texture around its middle.
    EXPECT_FLOAT_EQ(Corner(component, 3).x, 10 * 0.08f);
    // Half of 20 x 10 is 10 x 5 pixels, so the top-right corner is at (0.8, 0.4). Both sides are
    // even, so truncating the middle changes nothing here.
    EXPECT_FLOAT_EQ(Corner(component, 3).y, 5 * 0.08f);
    // The collection lives on the component's own object.
    EXPECT_EQ(NativeObjectOf(collection), NativeObjectOf(component));
}

TEST_F(SpriteFromTextureTest, EachBuildDestroysThePreviousCollectionAndMaterialFirst)
{
    ::GameObject* object = nullptr;
    sp2dSpriteFromTexture* component = NewComponent(&object);
    // Counted before the first build, so the checks below measure just what the builds add and
    // remove.
    const int32_t materialsBefore = LiveCount(ClassIDs::Material);
    component->CreateSprite(sp2dCollectionSizing::PixelUnits(), NewTexture(8, 8, "one"), 4);
    game::sp2dSpriteCollectionData* first = component->generatedCollection;
    // Kept from the first build so that its end can be checked after the component has moved on to
    // another material.
    TavixEngine::Material* firstMaterial = first->primaryMaterial;
    EXPECT_EQ(LiveCount(ClassIDs::Material), materialsBefore + 1);

    component->CreateSprite(sp2dCollectionSizing::PixelUnits(), NewTexture(16, 4, "two"), 0);
    EXPECT_FALSE(TavixEngine::Alive(first));
    EXPECT_FALSE(TavixEngine::Alive(firstMaterial));
    // Still one above the start, not two: the second build made a material and the first one's is
    // gone.
    EXPECT_EQ(LiveCount(ClassIDs::Material), materialsBefore + 1);
    // No frame runs between the build and this count, so the old collection must leave the object
    // at once and not at the end of a frame.
    EXPECT_EQ(CollectionsOn(object), 1);
    // The sprite shows the second texture: 16 x 4 from the bottom-left anchor.
    EXPECT_FLOAT_EQ(Corner(component, 3).x, 16);
    // Anchor 0 puts the bottom-left corner on the object's origin, so the top-right corner equals
    // the texture's size.
    EXPECT_FLOAT_EQ(Corner(component, 3).y, 4);

    // Takes no arguments: it builds again from the stored texture, sizing and anchor, which is why
    // the name still ends in "two". It replaces the collection just as a new build does.
    component->RebuildSprite();
    EXPECT_EQ(CollectionsOn(object), 1);
    EXPECT_EQ(LiveCount(ClassIDs::Material), materialsBefore + 1);
    EXPECT_EQ(ravlex::StringToUtf8(component->generatedCollection->collectionName),
              std::string(game::names::TextureCollectionPrefix) + "two");

    // No texture after a build: the old collection goes and none comes.
    component->CreateSprite(sp2dCollectionSizing::PixelUnits(), nullptr, 4);
    // A null texture is accepted: the count of materials returns to where it started, and no empty
    // collection is left behind.
    EXPECT_FALSE(component->HasCollection());
    EXPECT_EQ(CollectionsOn(object), 0);
    EXPECT_EQ(LiveCount(ClassIDs::Material), materialsBefore);
}

TEST_F(SpriteFromTextureTest, AnObjectWithoutASpriteGetsAPlainOneAndOneInfoLine)
{
    sp2dSpriteFromTexture* component = NewComponent();
    {
        // The inner block closes this capture before the second one further down is opened.
        LogCapture log;
        component->CreateSprite(sp2dCollectionSizing::PixelUnits(), NewTexture(4, 4), 4);
        EXPECT_EQ(log.Count(game::names::PlainSpriteAddedInfo), 1) << log.All();
        component->CreateSprite(sp2dCollectionSizing::PixelUnits(), NewTexture(6, 6), 4);
        // The second build finds the sprite the first one added, so the count stays at one.
        EXPECT_EQ(log.Count(game::names::PlainSpriteAddedInfo), 1) << log.All();
    }
    game::sp2dBaseSprite* sprite = component->SpriteComponent();
    ASSERT_TRUE(TavixEngine::Alive(sprite));
    EXPECT_EQ(sprite->GetClass(), ravlex::ClassOf<game::sp2dSprite>());
    // After two builds the sprite must refer to the newer collection, not the one the second build
    // destroyed.
    EXPECT_EQ(sprite->GetCollection(), component->generatedCollection);

    // An object that carries a sprite already keeps it and logs nothing.
    game::sp2dSprite* own = AddSleepingSprite(nullptr, 0, "own sprite");
    ::GameObject* ownObject = NativeObjectOf(own);
    // The sprite is awake, with no collection, before the second component is added, so the build
    // has a sprite to find.
    own->Awake();
    auto* second = static_cast<sp2dSpriteFromTexture*>(
        AddScript(ownObject, ravlex::ClassOf<sp2dSpriteFromTexture>())->GetInstance());
    LogCapture quiet;
    second->CreateSprite(sp2dCollectionSizing::PixelUnits(), NewTexture(4, 2), 4);
    EXPECT_EQ(second->SpriteComponent(), own);
    EXPECT_EQ(quiet.Count(game::names::PlainSpriteAddedInfo), 0);
}

TEST_F(SpriteFromTextureTest, WakingBuildsFromTheStoredFieldsAndDestroyingClearsTheMaterial)
{
    ::GameObject* object = MakeGameObject("stored");
    // Filter, renderer and sprite are in place before the component wakes, so it uses this sprite
    // and the test can inspect its renderer.
    AddComponent(object, ClassIDs::MeshFilter);
    AddComponent(object, ClassIDs::MeshRenderer);
    game::sp2dSprite* plain =
        static_cast<game::sp2dSprite*>(AddScript(object, ravlex::ClassOf<game::sp2dSprite>())->GetInstance());
    plain->Awake();
    auto* component = static_cast<sp2dSpriteFromTexture*>(
        AddScript(object, ravlex::ClassOf<sp2dSpriteFromTexture>())->GetInstance());
    // The defaults a component has before its stored fields are set.
    EXPECT_EQ(component->anchor, 4);
    EXPECT_EQ(component->sizing->sizingMode, 0);
    EXPECT_FLOAT_EQ(component->sizing->referenceWidth, 960);
    component->sourceTexture = NewTexture(30, 10, "stored");
    component->anchor = 2;
    component->sizing->sizingMode = 1;
    // No CreateSprite call here: waking alone must build from the fields set above.
    component->Awake();
    ASSERT_TRUE(component->HasCollection());
    // Anchor 2 is the bottom-right corner, the point (30, 10) from the top-left. The quad's
    // bottom-left corner is then at x = -30 and y = 10 - 10 = 0, at one unit per pixel.
    EXPECT_FLOAT_EQ(Corner(component, 0).x, -30);
    EXPECT_FLOAT_EQ(Corner(component, 0).y, 0);

    TavixEngine::Material* material = component->generatedCollection->primaryMaterial;
    auto* renderer = static_cast<TavixEngine::Renderer*>(plain->get_renderer());
    EXPECT_EQ(renderer->get_sharedMaterial(), material);
    // Called directly, so the sprite and its renderer stay alive and can be examined afterwards.
    component->OnDestroy();
    EXPECT_FALSE(TavixEngine::Alive(material));
    // The renderer outlives the material, so its reference has to be cleared or it would go on
    // naming a destroyed object.
    EXPECT_EQ(renderer->get_sharedMaterial(), nullptr);
}

} // namespace
