// The run-time collection builder on the engine's objects: sizing, the records it computes from pixel rectangles,
// the collection, its material and stamp, atlas descriptions, and the creation helpers of the plain sprite.
#include "tests/sprites/BuiltCollectionFixture.h"

#include "game/sprites/sp2dAtlasDescription.h"
#include "game/sprites/sp2dCollectionBuilder.h"
#include "game/sprites/sp2dCollectionSizing.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Random.h"
#include "scripting/script/Renderer.h"

#include "object/GameObject.h"
#include "render/MeshFilter.h"
#include "shaders/Material.h"
#include "textures/Texture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using game::sp2dCollectionBuilder;
using game::sp2dCollectionSizing;
using game::sp2dSpriteCollectionData;
using game::sp2dSpriteRecord;
using TavixEngine::Rect;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

constexpr float e = 0.001f;

// The non-fatal checks let one failing component leave the others reported, and the trace names
// the vector in the message. The comparison allows a few units in the last place, so an expected 0
// leaves practically no room for rounding.
void ExpectVector(Vector3 actual, Vector3 expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// The type of the first argument picks between the two overloads, so callers can write the
// expected value as a bare brace list.
void ExpectVector(Vector2 actual, Vector2 expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

// Every test starts with a fresh mapper holding the fixture's shader under the name the builder
// looks up, so the material checks can compare against that very shader object.
class CollectionBuilderTest : public BuiltCollectionTest
{
protected:
    // Builds the script string array the builder takes for sprite names; the order given here is
    // the order of the sprite indices.
    static ravlex::ArrayOf<ravlex::String*>* Names(std::initializer_list<const char*> names)
    {
        std::vector<ravlex::String*> texts;
        for (const char* name : names)
            texts.push_back(Text(name));
        return ArrayOfValues<ravlex::String*>(texts);
    }
    // Counts the live game objects whose name matches exactly. The failure tests use it to show
    // that a build that raised left no collection object behind.
    static int32_t ObjectsNamed(const char* name)
    {
        std::vector<Object*> objects;
        FindObjectsOfClass(ClassIDs::GameObject, &objects, false);
        int32_t count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (Object* object : objects)
            count += std::string(object->GetName()) == name;
        return count;
    }
    // Reads the position from the mesh the sprite renders, not from the collection's record, so it
    // covers the sprite's own build step too. Vertex 0 is the bottom-left corner and vertex 3 the
    // top-right.
    static Vector3 MeshPosition(game::sp2dSprite* sprite, uint32_t vertex)
    {
        return Element<Vector3>(NativeMesh(sprite->renderMesh), kShaderChannelVertex, vertex);
    }
};

// Sizing: world units per pixel, and the two reference values the collection stores.
TEST_F(CollectionBuilderTest, SizingGivesUnitsPerPixelAndTheCollectionsReferenceValues)
{
    // The expected values follow from an orthographic size and a reference height: units per pixel
    // is twice the size over the height, the inverse is 1 over the size, and the last reference
    // value is half the height. A size of 8 and a height of 400 give 16 / 400 = 0.04, 0.125 and
    // 200.
    struct SizingCase {
        const char* name;
        sp2dCollectionSizing* sizing;
        float unitsPerPixel, inverseOrthographicSize, halfReferenceHeight, referenceWidth;
    };
    // Pixel units keep the default reference width of 960, though their height counts as 1. A
    // sizing made for a height alone takes that height as its width as well, hence 200 in the
    // third row.
    const SizingCase cases[] = {
        {"pixel units", sp2dCollectionSizing::PixelUnits(), 1.0f, 2.0f, 0.5f, 960.0f},
        {"defaults", ravlex::New<sp2dCollectionSizing>(), 20.0f / 640.0f, 0.1f, 320.0f, 960.0f},
        {"for a height", sp2dCollectionSizing::ForHeight(5, 200), 10.0f / 200.0f, 0.2f, 100.0f, 200.0f},
        {"for a resolution", sp2dCollectionSizing::ForResolution(8, 300, 400), 16.0f / 400.0f, 0.125f, 200.0f,
         300.0f},
    };
    // Larger than the 8 x 4 region used below, so the vertex check depends on the region's width
    // and not on the texture's.
    TavixEngine::Texture2D* texture = NewTexture(32, 16);
    for (const SizingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.sizing->WorldUnitsPerPixel(), c.unitsPerPixel);
        EXPECT_FLOAT_EQ(c.sizing->referenceWidth, c.referenceWidth);
        // An anchor of (0, 0) puts the left edge at x = 0, so the x of vertex 1, the bottom-right
        // corner, is the full width in world units: with the default sizing 8 * 20 / 640 = 0.25.
        sp2dSpriteCollectionData* built =
            sp2dCollectionBuilder::BuildSingleSprite(texture, c.sizing, Region(0, 0, 8, 4), {0, 0});
        EXPECT_FLOAT_EQ(built->inverseOrthographicSize, c.inverseOrthographicSize);
        EXPECT_FLOAT_EQ(built->halfReferenceHeight, c.halfReferenceHeight);
        ExpectVector((*built->spriteRecords)[0]->pixelWorldSize, {c.unitsPerPixel, c.unitsPerPixel}, "pixel size");
        // 8 pixels wide from the anchor at the left edge.
        EXPECT_FLOAT_EQ((*(*built->spriteRecords)[0]->vertexPositions)[1].x, 8 * c.unitsPerPixel);
    }
    // The three source values all differ, so a copy that swapped two fields or left a default in
    // place would show.
    auto* copy = ravlex::New<sp2dCollectionSizing>();
    copy->CopySizeFrom(sp2dCollectionSizing::ForResolution(3, 4, 5));
    EXPECT_EQ(copy->sizingMode, 0);
    EXPECT_FLOAT_EQ(copy->orthographicSize, 3);
    EXPECT_FLOAT_EQ(copy->referenceWidth, 4);
    EXPECT_FLOAT_EQ(copy->referenceHeight, 5);
    // In pixel units the effective values are 0.5 and 1, which is what makes one pixel one unit: 2
    // * 0.5 / 1. The copy in mode 0 reports its stored size and height unchanged.
    EXPECT_FLOAT_EQ(sp2dCollectionSizing::PixelUnits()->EffectiveOrthoSize(), 0.5f);
    EXPECT_FLOAT_EQ(sp2dCollectionSizing::PixelUnits()->EffectiveHeight(), 1.0f);
    EXPECT_FLOAT_EQ(copy->EffectiveOrthoSize(), 3);
    EXPECT_FLOAT_EQ(copy->EffectiveHeight(), 5);
}

// Every value worked out by hand from the region, frame and anchor; vertices bottom-left, bottom-right, top-left,
// top-right.
TEST_F(CollectionBuilderTest, RecordsPlaceUprightTrimmedAndRotatedRegionsAroundTheirAnchors)
{
    // The region is the pixel rectangle in the atlas, with y counted down from the top. The frame
    // holds the region's offset inside the untrimmed sprite and that sprite's size. The anchor is
    // in pixels from the frame's top-left corner, also counted downward, while the resulting
    // positions have y upward.
    struct RecordCase {
        const char* name;
        bool rotated;
        int32_t w, h;
        float u;
        Rect region, frame;
        Vector2 anchor;
        std::array<Vector3, 4> positions;
        std::array<Vector2, 4> uvs;
        Vector3 boxCentre, boxSize;
    };
    // The left and right edges of the first case, 0 and 64 pixels, moved inward and divided by the
    // atlas width of 256.
    const float u0 = 0.001f / 256, u1 = 63.999f / 256;
    // Left is (frame x - anchor x) * scale and top is (anchor y - frame y) * scale; the region's
    // shown size gives the other two edges. For the trimmed case that is (4 - 8) * 0.5 = -2 and
    // (10 - 6) * 0.5 = 2, then -2 + 15 = 13 and 2 - 6 = -4. A rotated region swaps its width and
    // height for this, and its uvs turn with it: going from bottom-left to bottom-right keeps u
    // and changes v.
    const RecordCase cases[] = {
        {"upright 64 x 32 at the origin",
         false, 256, 256, 1, Region(0, 0, 64, 32), Region(0, 0, 64, 32), {32, 16},
         {{{-32, -16, 0}, {32, -16, 0}, {-32, 16, 0}, {32, 16, 0}}},
         {{{u0, 1 - 32.001f / 256}, {u1, 1 - 32.001f / 256}, {u0, 1 + 0.001f / 256}, {u1, 1 + 0.001f / 256}}},
         {0, 0, 0}, {64, 32, 0}},
        // The region sits at (4, 6) of an untrimmed 40 x 30 sprite; half a unit per pixel.
        {"trimmed upright",
         false, 128, 64, 0.5f, Region(10, 20, 30, 12), Region(4, 6, 40, 30), {8, 10},
         {{{-2, -4, 0}, {13, -4, 0}, {-2, 2, 0}, {13, 2, 0}}},
         {{{10.001f / 128, 1 - 32.001f / 64}, {39.999f / 128, 1 - 32.001f / 64}, {10.001f / 128, 1 - 19.999f / 64},
           {39.999f / 128, 1 - 19.999f / 64}}},
         {6, -2.5f, 0}, {20, 15, 0}},
        // Stored 10 wide and 20 high, shown 20 wide and 10 high.
        {"rotated without a frame of its own",
         true, 256, 128, 1, Region(100, 40, 10, 20), Region(0, 0, 20, 10), {6, 3},
         {{{-6, -7, 0}, {14, -7, 0}, {-6, 3, 0}, {14, 3, 0}}},
         {{{100.001f / 256, 1 - 39.999f / 128}, {100.001f / 256, 1 - 60.001f / 128},
           {109.999f / 256, 1 - 39.999f / 128}, {109.999f / 256, 1 - 60.001f / 128}}},
         {4, -2, 0}, {20, 10, 0}},
        {"rotated and trimmed, two units per pixel",
         true, 64, 64, 2, Region(0, 0, 8, 12), Region(2, 1, 16, 10), {5, 4},
         {{{-6, -10, 0}, {18, -10, 0}, {-6, 6, 0}, {18, 6, 0}}},
         {{{e / 64, 1 + e / 64}, {e / 64, 1 - 12.001f / 64}, {7.999f / 64, 1 + e / 64}, {7.999f / 64, 1 - 12.001f / 64}}},
         {6, -2, 0}, {32, 20, 0}},
    };
    for (const RecordCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        sp2dSpriteRecord* record =
            sp2dCollectionBuilder::BuildRecord(Text(c.name), c.rotated, c.w, c.h, c.u, c.region, c.frame, c.anchor);
        EXPECT_EQ(ravlex::StringToUtf8(record->name), c.name);
        // The rotated flag is stored as the value 2 and an upright sprite as 0.
        EXPECT_EQ(record->atlasRotation, c.rotated ? 2 : 0);
        EXPECT_EQ(record->colliderKind, 0);
        EXPECT_FALSE(record->complexGeometry);
        // A wrong length has to end the test here, because the loop below reads four elements of
        // both arrays.
        ASSERT_EQ(record->vertexPositions->Length(), 4);
        ASSERT_EQ(record->vertexUVs->Length(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            // Adds the vertex number to the case name in a failure message.
            SCOPED_TRACE(i);
            ExpectVector((*record->vertexPositions)[i], c.positions[i], "position");
            ExpectVector((*record->vertexUVs)[i], c.uvs[i], "uv");
        }
        // Element 0 is the centre and element 1 the size. Both boxes describe the untrimmed frame,
        // even for a trimmed region: the 40 x 30 frame at half scale gives a size of 20 x 15,
        // centred at ((20 - 8) * 0.5, (10 - 15) * 0.5) = (6, -2.5).
        ExpectVector((*record->trimmedBox)[0], c.boxCentre, "trimmed centre");
        ExpectVector((*record->trimmedBox)[1], c.boxSize, "trimmed size");
        ExpectVector((*record->fullBox)[0], c.boxCentre, "full centre");
        ExpectVector((*record->fullBox)[1], c.boxSize, "full size");
        ExpectVector(record->pixelWorldSize, {c.u, c.u}, "pixel size");
        // Normals and tangents are present as arrays of length 0, not as null, so code that asks
        // for their length works on a built record.
        EXPECT_EQ(record->vertexNormals->Length(), 0);
        EXPECT_EQ(record->vertexTangents->Length(), 0);
        ASSERT_EQ(record->triangleIndices->Length(), 6);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ((*record->triangleIndices)[i], game::names::kNewRecordTriangles[i]);
    }
}

// Follows one collection from its build to its destruction: the stamp is checked first, then the
// material and the sprites that share it, and last what the destruction takes along.
TEST_F(CollectionBuilderTest, ACollectionOwnsOneMaterialOfTheRegistryShaderAndAStampFromTheSeededGenerator)
{
    TavixEngine::Texture2D* texture = NewTexture(64, 32);
    // Taken before the build and compared twice: one more after it, and the same number again once
    // the collection is destroyed.
    const int32_t materialsBefore = LiveCount(ClassIDs::Material);
    TavixEngine::Random::set_seed(4242);
    // The anchors are chosen for easy positions: (0, 32) is the bottom-left corner of the 16 x 32
    // region and (12, 8) the middle of the 24 x 16 one.
    sp2dSpriteCollectionData* built = sp2dCollectionBuilder::BuildFromRegions(
        texture, sp2dCollectionSizing::PixelUnits(), Names({"left", "right"}),
        ArrayOfValues<Rect>({Region(0, 0, 16, 32), Region(40, 8, 24, 16)}), ArrayOfValues<Vector2>({{0, 32}, {12, 8}}));
    // Seeding again with the same number replays the sequence, so this draw equals the stamp
    // provided the builder's stamp was its first draw after the seeding. An extra draw placed
    // before the stamp in the builder would break the match.
    TavixEngine::Random::set_seed(4242);
    const int32_t nextDraw = TavixEngine::Random::RandomRangeInt(0, 2147483647);

    ASSERT_TRUE(TavixEngine::Alive(built));
    EXPECT_TRUE(built->get_ownsResources());
    EXPECT_EQ(built->version, 3);
    EXPECT_FALSE(built->premultipliedAlpha);
    EXPECT_EQ(built->buildStamp, nextDraw);
    EXPECT_GE(built->buildStamp, 0);
    // The upper bound of the integer range is exclusive, so the stamp stays below 2147483647.
    EXPECT_LT(built->buildStamp, 2147483647);
    EXPECT_EQ(std::string(NativeObjectOf(built)->GetName()), game::names::BuiltCollectionObjectName);
    EXPECT_EQ(LiveCount(ClassIDs::Material), materialsBefore + 1);
    // Two sprites still share a single material; the loop below checks that both records point to
    // it.
    ASSERT_EQ(built->materials->Length(), 1);
    TavixEngine::Material* material = (*built->materials)[0];
    EXPECT_EQ(material, built->primaryMaterial);
    // Compares the native shader pointer, which shows that the material uses the object registered
    // by the fixture and not another shader of the same name.
    EXPECT_EQ(static_cast<::Material*>(material->m_CachedPtr)->GetShader(), shader);
    EXPECT_EQ(material->GetMainTexture(), texture);
    ASSERT_EQ(built->textures->Length(), 1);
    EXPECT_EQ((*built->textures)[0], texture);
    ASSERT_EQ(built->get_SpriteCount(), 2);
    // The fallback of -1 differs from every valid index, so a result of 1 means that the name was
    // found.
    EXPECT_EQ(built->FindSpriteIndex(Text("right"), -1), 1);
    for (sp2dSpriteRecord* record : *built->spriteRecords)
        EXPECT_EQ(record->material, material);
    // The texture's own size: the right sprite's uvs run from 40 to 64 pixels of 64 across.
    EXPECT_FLOAT_EQ((*(*built->spriteRecords)[1]->vertexUVs)[1].x, 63.999f / 64);
    // Without frames a region is its own frame: 24 x 16 around the anchor (12, 8).
    ExpectVector((*(*built->spriteRecords)[1]->vertexPositions)[0], {-12, -8, 0}, "right bottom-left");

    // Destroying the collection takes its material with it and leaves the texture.
    ::Object* nativeMaterial = static_cast<::Object*>(material->m_CachedPtr);
    // Makes sure that the material has a native object before the destruction; otherwise the check
    // that it is dead afterwards would pass without showing anything.
    ASSERT_NE(nativeMaterial, nullptr);
    // The material must be gone as soon as this call returns, since no delayed destruction is run
    // before the checks.
    TavixEngine::Object::DestroyImmediate(built, false);
    EXPECT_FALSE(TavixEngine::Alive(material));
    EXPECT_EQ(LiveCount(ClassIDs::Material), materialsBefore);
    EXPECT_TRUE(TavixEngine::Alive(texture));
}

// The two regions set how many sprites are wanted. In the first four cases one of the other arrays
// is an element short, and in the last the texture is null.
TEST_F(CollectionBuilderTest, ShortArraysOrANullTextureRaiseBeforeAnythingIsMade)
{
    TavixEngine::Texture2D* texture = NewTexture(64, 64);
    auto* regions = ArrayOfValues<Rect>({Region(0, 0, 8, 8), Region(8, 0, 8, 8)});
    auto* anchors = ArrayOfValues<Vector2>({{4, 4}, {4, 4}});
    auto* names = Names({"a", "b"});
    auto* flags = ArrayOfValues<bool>({false, true});
    auto* frames = ArrayOfValues<Rect>({Region(0, 0, 8, 8), Region(0, 0, 8, 8)});
    // One set of arguments for the full build and the exception text it must raise; the regions
    // are the same for all cases.
    struct ShortCase {
        const char* name;
        ravlex::ArrayOf<ravlex::String*>* names;
        ravlex::ArrayOf<Rect>* frames;
        ravlex::ArrayOf<Vector2>* anchors;
        ravlex::ArrayOf<bool>* flags;
        TavixEngine::Texture* texture;
        std::string raised;
    };
    // Written in the form that Raised returns: the exception's class, a colon and its message.
    const std::string indexError = "IndexOutOfRangeException: Array index is out of range.";
    const std::string nullError = "NullReferenceException: Object reference not set to an instance of an object";
    // The null texture raises although the atlas size is passed separately as 64 x 64, so giving
    // the size does not make the texture optional.
    const ShortCase cases[] = {
        {"one name short", Names({"a"}), frames, anchors, flags, texture, indexError},
        {"one anchor short", names, frames, ArrayOfValues<Vector2>({{1, 1}}), flags, texture, indexError},
        {"one frame short", names, ArrayOfValues<Rect>({Region(0, 0, 1, 1)}), anchors, flags, texture, indexError},
        {"one flag short", names, frames, anchors, ArrayOfValues<bool>({true}), texture, indexError},
        {"no texture", names, frames, anchors, flags, nullptr, nullError},
    };
    for (const ShortCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t materials = LiveCount(ClassIDs::Material);
        // Stays null when the build raises, because the assignment inside the call is then never
        // reached.
        sp2dSpriteCollectionData* built = nullptr;
        EXPECT_EQ(Raised([&] {
                      built = sp2dCollectionBuilder::BuildFromRegionsFull(c.texture, sp2dCollectionSizing::PixelUnits(),
                                                                          c.names, regions, c.frames, c.anchors,
                                                                          c.flags, 64, 64);
                  }),
                  c.raised);
        EXPECT_EQ(built, nullptr);
        EXPECT_EQ(LiveCount(ClassIDs::Material), materials);
        // Expecting none at all, not just an unchanged number, works because the two successful
        // builds of this test come after the loop. Moving them up would break this check.
        EXPECT_EQ(ObjectsNamed(game::names::BuiltCollectionObjectName), 0);
    }
    // The same texture and arrays of the right length build both sprites.
    sp2dSpriteCollectionData* whole = sp2dCollectionBuilder::BuildFromRegionsFull(
        texture, sp2dCollectionSizing::PixelUnits(), names, regions, frames, anchors, flags, 64, 64);
    EXPECT_EQ(whole->get_SpriteCount(), 2);
    // The second flag is true, so the second record is the rotated one.
    EXPECT_EQ((*whole->spriteRecords)[1]->atlasRotation, 2);
    // The collection's own entry for named regions: no frames, no rotation, the texture's size.
    sp2dSpriteCollectionData* plain = sp2dSpriteCollectionData::BuildFromTextureRegions(
        texture, sp2dCollectionSizing::PixelUnits(), names, regions, anchors);
    ASSERT_EQ(plain->get_SpriteCount(), 2);
    // The same regions without flags give an upright record.
    EXPECT_EQ((*plain->spriteRecords)[1]->atlasRotation, 0);
    // The second region spans 8 to 16 across and starts at the top of the 64 x 64 texture: its
    // right edge is 16 - 0.001, and its top lies just above 1.
    ExpectVector((*(*plain->spriteRecords)[1]->vertexUVs)[3], {15.999f / 64, 1 + e / 64}, "second top-right uv");
}

// The text has a header with the atlas size, a line with a tilde that ends it, and then a block
// for the sprite closed by another tilde. No anchor is given, so the middle of the frame is used.
TEST_F(CollectionBuilderTest, TheSixLineDescriptionBuildsOneSpriteInTheDescribedAtlas)
{
    TavixEngine::Texture2D* texture = NewTexture(16, 16); // the description's size counts, not the texture's
    sp2dSpriteCollectionData* built = sp2dSpriteCollectionData::BuildFromAtlasDescription(
        sp2dCollectionSizing::PixelUnits(), Text("w 256\nh 128\n~\nn a\ns 0 0 10 20\n~\n"), texture);
    ASSERT_TRUE(TavixEngine::Alive(built));
    ASSERT_EQ(built->get_SpriteCount(), 1);
    sp2dSpriteRecord* record = (*built->spriteRecords)[0];
    EXPECT_EQ(ravlex::StringToUtf8(record->name), "a");
    EXPECT_EQ(record->atlasRotation, 0);
    // Anchor (5, 10) in the 10 x 20 frame.
    ExpectVector((*record->vertexPositions)[0], {-5, -10, 0}, "bottom-left");
    ExpectVector((*record->vertexPositions)[3], {5, 10, 0}, "top-right");
    // The divisors are the 256 and 128 of the description. With the texture's own 16 x 16 the same
    // pixels would give quite different uvs.
    ExpectVector((*record->vertexUVs)[0], {e / 256, 1 - 20.001f / 128}, "uv bottom-left");
    ExpectVector((*record->vertexUVs)[3], {9.999f / 256, 1 + e / 128}, "uv top-right");
    EXPECT_EQ((*built->textures)[0], texture);
}

// Errors in the text surface as the exceptions of the number parsing and the array access
// themselves. They must come before the material and the collection object are made.
TEST_F(CollectionBuilderTest, ABadDescriptionRaisesTheRuntimesErrorAndBuildsNothing)
{
    // A description, and the exception text that building from it must raise.
    struct BadCase {
        const char* name;
        const char* text;
        std::string raised;
    };
    // The last case has an empty header, without width or height, and still gets as far as the
    // faulty field of the sprite block.
    const BadCase cases[] = {
        {"a width that is no integer", "w 25x\n~\n", "FormatException: Input string was not in a correct format."},
        {"a region of three numbers", "w 8\nh 8\n~\nn a\ns 1 2 3\n~\n",
         "IndexOutOfRangeException: Array index is out of range."},
        {"a frame field that is no integer", "~\nn a\no 0 0 4 y\n~\n",
         "FormatException: Input string was not in a correct format."},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t materials = LiveCount(ClassIDs::Material);
        // The result is dropped, so the two counts below are what shows that no material and no
        // collection object remain.
        EXPECT_EQ(Raised([&] {
                      sp2dCollectionBuilder::BuildFromAtlasDescription(sp2dCollectionSizing::PixelUnits(),
                                                                       Text(c.text), NewTexture(8, 8));
                  }),
                  c.raised);
        EXPECT_EQ(LiveCount(ClassIDs::Material), materials);
        EXPECT_EQ(ObjectsNamed(game::names::BuiltCollectionObjectName), 0);
    }
    const std::string nullError = "NullReferenceException: Object reference not set to an instance of an object";
    // A null text and a null texture raise the same error. The second call uses a well-formed
    // description, so the texture is the only thing wrong with it.
    EXPECT_EQ(Raised([&] {
                  sp2dCollectionBuilder::BuildFromAtlasDescription(sp2dCollectionSizing::PixelUnits(), nullptr,
                                                                   NewTexture(8, 8));
              }),
              nullError);
    EXPECT_EQ(Raised([&] {
                  sp2dCollectionBuilder::BuildFromAtlasDescription(sp2dCollectionSizing::PixelUnits(),
                                                                   Text("~\nn a\ns 0 0 1 1\n~\n"), nullptr);
              }),
              nullError);
    EXPECT_EQ(ObjectsNamed(game::names::BuiltCollectionObjectName), 0);
}

// Sizes of 0 and below go through the same arithmetic: a negative region mirrors its quad, a zero-wide atlas
// divides by zero into infinite uvs; neither stops the build.
TEST_F(CollectionBuilderTest, ZeroAndNegativeSizesBuildWhatTheArithmeticGives)
{
    // A header and two sprite blocks in one text; the sprites come out in the order of their
    // blocks.
    sp2dSpriteCollectionData* built = sp2dCollectionBuilder::BuildFromAtlasDescription(
        sp2dCollectionSizing::PixelUnits(), Text("w 0\nh -4\n~\nn neg\ns 2 1 -6 3\n~\nn zero\ns 0 0 0 0\n~\n"),
        NewTexture(8, 8));
    ASSERT_EQ(built->get_SpriteCount(), 2);
    sp2dSpriteRecord* negative = (*built->spriteRecords)[0];
    // Frame (0, 0, -6, 3), anchor (truncate(-3), truncate(1.5)) = (-3, 1).
    ExpectVector((*negative->vertexPositions)[0], {3, -2, 0}, "negative bottom-left");
    // The left edge is 0 - (-3) = 3 and the right edge 3 + (-6) = -3, so left and right change
    // places while bottom and top, -2 and 1, keep their order.
    ExpectVector((*negative->vertexPositions)[3], {-3, 1, 0}, "negative top-right");
    // The numerator is 2.001 and not 0, so the division by the zero width gives infinity and not a
    // NaN.
    EXPECT_TRUE(std::isinf((*negative->vertexUVs)[0].x));
    // v divides by the height -4: 1 - (1 + 3 + 0.001) / -4.
    EXPECT_FLOAT_EQ((*negative->vertexUVs)[0].y, 1 + 4.001f / 4);
    sp2dSpriteRecord* zero = (*built->spriteRecords)[1];
    // With a size and an anchor of 0 the corners fall together at the origin, yet the record is
    // still made and counted.
    ExpectVector((*zero->vertexPositions)[0], {0, 0, 0}, "zero bottom-left");
    ExpectVector((*zero->vertexPositions)[3], {0, 0, 0}, "zero top-right");
    ExpectVector((*zero->fullBox)[1], {0, 0, 0}, "zero size");
}

// Guards against limits on the number of sprites and on the length of a name when a large
// description is read.
TEST_F(CollectionBuilderTest, AHundredThousandSpritesAndAMegabyteNameBuild)
{
    std::string text = "w 1000\nh 1000\n~\n";
    // Lays the one-pixel sprites out in rows of 1000, which fills the first 100 rows of the atlas.
    for (int32_t i = 0; i < 100000; ++i)
        text += "n s" + std::to_string(i) + "\ns " + std::to_string(i % 1000) + " " + std::to_string(i / 1000) +
                " 1 1\n~\n";
    const std::string longName(1 << 20, 'q');
    // Comes after the numbered sprites, so its index is 100000 and the total is 100001.
    text += "n " + longName + "\ns 3 4 2 2\n~\n";
    sp2dSpriteCollectionData* built = sp2dCollectionBuilder::BuildFromAtlasDescription(
        sp2dCollectionSizing::PixelUnits(), ravlex::StringNew(text.c_str()), NewTexture(8, 8));
    ASSERT_EQ(built->get_SpriteCount(), 100001);
    // Sprite names carry their position in the text, so finding s99999 at index 99999 shows that
    // the order is kept over the whole description.
    EXPECT_EQ(built->FindSpriteIndex(Text("s99999"), -1), 99999);
    EXPECT_EQ((*built->spriteRecords)[100000]->name->Length(), 1 << 20);
    // Sprite 12345 sits at (345, 12): its left uv is 345.001 / 1000.
    EXPECT_FLOAT_EQ((*(*built->spriteRecords)[12345]->vertexUVs)[0].x, 345.001f / 1000);
}

// Index 0 is a real choice and must not be taken for "nothing to change": a shortcut that skipped
// it would leave the sprite without its collection or its four vertices.
TEST_F(CollectionBuilderTest, AddingBySpriteIndexZeroStillSelectsAndBuilds)
{
    // Both anchors lie on the bottom edge, at the left corner for the 30 x 10 sprite and in the
    // middle for the 6 x 40 one, so both quads stand on y = 0.
    sp2dSpriteCollectionData* built = sp2dCollectionBuilder::BuildFromRegions(
        NewTexture(64, 64), sp2dCollectionSizing::PixelUnits(), Names({"wide", "tall"}),
        ArrayOfValues<Rect>({Region(0, 0, 30, 10), Region(32, 0, 6, 40)}), ArrayOfValues<Vector2>({{0, 10}, {3, 40}}));
    auto* object = TavixEngine::GameObject::New(Text("holder"));
    game::sp2dSprite* sprite = game::sp2dSprite::AddSpriteComponent(object, built, 0);
    ASSERT_TRUE(TavixEngine::Alive(sprite));
    EXPECT_EQ(sprite->GetCollection(), built);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), 0);
    // Ends the test if the mesh was not built, before its vertices are read below.
    ASSERT_EQ(NativeMesh(sprite->renderMesh).GetVertexCount(), 4u);
    // Sprite 0 is 30 x 10 above its anchor at the bottom-left corner.
    ExpectVector(MeshPosition(sprite, 0), {0, 0, 0}, "bottom-left");
    ExpectVector(MeshPosition(sprite, 3), {30, 10, 0}, "top-right");
    auto* renderer = static_cast<TavixEngine::Renderer*>(sprite->get_renderer());
    // The renderer shares the collection's own material, not a copy made for this sprite.
    EXPECT_EQ(renderer->get_sharedMaterial(), built->primaryMaterial);

    // By name: the second sprite; a name the collection lacks logs once and adds nothing.
    auto* other = TavixEngine::GameObject::New(Text("other"));
    game::sp2dSprite* tall = game::sp2dSprite::AddSpriteComponentByName(other, built, Text("tall"));
    ASSERT_TRUE(TavixEngine::Alive(tall));
    EXPECT_EQ(tall->CurrentSpriteIndex(), 1);
    // The anchor (3, 40) in the 6 x 40 region puts the edges at -3 and 3 and the top at 40.
    ExpectVector(MeshPosition(tall, 0), {-3, 0, 0}, "tall bottom-left");
    ExpectVector(MeshPosition(tall, 3), {3, 40, 0}, "tall top-right");

    // Set before the failing call because the expected log message quotes the collection's name.
    built->collectionName = Text("Heroes");
    auto* third = TavixEngine::GameObject::New(Text("third"));
    auto* nativeThird = static_cast<::GameObject*>(third->m_CachedPtr);
    // Compared after the failing call, so a sprite component that was added and then left behind
    // would be noticed.
    const int32_t components = nativeThird->GetComponentCount();
    // Starts here so that it holds the messages of the failing call alone; the line count below
    // can then demand exactly one.
    LogCapture log;
    EXPECT_EQ(game::sp2dSprite::AddSpriteComponentByName(third, built, Text("short")), nullptr);
    EXPECT_EQ(log.Count("sp2dBaseSprite: the collection Heroes has no sprite named short; no sprite is added."), 1)
        << log.All();
    EXPECT_EQ(log.Lines().size(), 1u) << log.All();
    EXPECT_EQ(nativeThird->GetComponentCount(), components);
}

// Creating from a texture makes a collection of one sprite and an object that shows it. A null
// texture must leave neither of them behind.
TEST_F(CollectionBuilderTest, CreateFromTextureMakesOneUnnamedObjectOrNothing)
{
    TavixEngine::Texture2D* texture = NewTexture(40, 20);
    // Counted after the texture is made and before the creation, so the difference of 2 belongs to
    // that one call.
    const int32_t objectsBefore = LiveCount(ClassIDs::GameObject);
    TavixEngine::GameObject* made = game::sp2dSprite::CreateFromTexture(texture, sp2dCollectionSizing::PixelUnits(),
                                                                        Region(8, 4, 12, 6), {2, 5});
    ASSERT_TRUE(TavixEngine::Alive(made));
    // The new object and the builder's collection object.
    EXPECT_EQ(LiveCount(ClassIDs::GameObject), objectsBefore + 2);
    EXPECT_EQ(std::string(static_cast<::GameObject*>(made->m_CachedPtr)->GetName()), "New Game Object");
    auto* sprite = static_cast<game::sp2dSprite*>(made->GetComponent(
        ravlex::ClassGetTypeObject(ravlex::ClassOf<game::sp2dSprite>())));
    ASSERT_TRUE(TavixEngine::Alive(sprite));
    EXPECT_EQ(sprite->CurrentSpriteIndex(), 0);
    // The caller gives no sprite name here, so the single record carries the builder's fixed one.
    EXPECT_EQ(ravlex::StringToUtf8((*sprite->GetCollection()->spriteRecords)[0]->name), game::names::SingleSpriteName);
    // 12 x 6 with the anchor 2 in from the left and 5 down from the top.
    ExpectVector(MeshPosition(sprite, 0), {-2, -1, 0}, "bottom-left");
    ExpectVector(MeshPosition(sprite, 3), {10, 5, 0}, "top-right");

    // Counted again after the successful creation, so the comparison below covers the failing call
    // alone.
    const int32_t objectsNow = LiveCount(ClassIDs::GameObject);
    const int32_t materialsNow = LiveCount(ClassIDs::Material);
    EXPECT_EQ(Raised([&] {
                  game::sp2dSprite::CreateFromTexture(nullptr, sp2dCollectionSizing::PixelUnits(), Region(0, 0, 1, 1),
                                                      {0, 0});
              }),
              "NullReferenceException: Object reference not set to an instance of an object");
    // An unchanged count means that not even an empty object for the sprite remains after the
    // exception.
    EXPECT_EQ(LiveCount(ClassIDs::GameObject), objectsNow);
    EXPECT_EQ(LiveCount(ClassIDs::Material), materialsNow);
}

} // namespace
