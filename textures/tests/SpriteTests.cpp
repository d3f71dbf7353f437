// Tests of sprites: the stored form byte by byte and its type tree, the UV rebuild, bounds and UV rectangles,
// geometry that would read past its vertices, and the users told before the sprite goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/TextureFormat.h"
#include "object/ObjectTypeTree.h"
#include "object/ObjectUserList.h"
#include "object/tests/SerializeTestSupport.h"
#include "serialize/TypeTree.h"
#include "tests/support/LogCapture.h"
#include "textures/Polygon2D.h"
#include "textures/Sprite.h"
#include "textures/tests/OutlineTestSupport.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Builds expected stored data by hand, without the serializer under test, so an error made alike
// in reading and writing cannot hide. The calls chain, and each one appends to the same buffer.
class StoredBytes
{
public:
    // Lowest byte first, whatever the byte order of the machine: 0x01020304 is stored as 04 03 02
    // 01.
    StoredBytes& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    // Stores the bit pattern of each value; memcpy gets at it without breaking the aliasing rules.
    // 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F.
    StoredBytes& Floats(std::initializer_list<float> values)
    {
        for (float value : values)
        {
            uint32_t bits;
            memcpy(&bits, &value, 4);
            Word(bits);
        }
        return *this;
    }
    // Two bytes, low one first, and no padding: a run of shorts is packed tightly, and the caller
    // aligns once after the last.
    StoredBytes& Short(uint16_t value)
    {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
        return *this;
    }
    // Pads with zeros to the next multiple of four counted from the start of the buffer. A length
    // of 10 grows to 12, and a length that is already a multiple stays as it is.
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Length word, characters without a terminator, then padding. "s" takes 4 + 1 + 3 = 8 bytes,
    // which is why the rectangle of a stored sprite starts at byte 8.
    StoredBytes& Text(const std::string& text)
    {
        Word(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return Align();
    }
    std::vector<uint8_t> bytes;
};

// Holds the parts of a stored sprite that tests vary; SpriteBytes writes the others as constants.
// The defaults describe one triangle on three vertices, with the UVs set to follow the transform.
struct StoredSprite
{
    InstanceID texture = 0;  // stored as the reference's first word when reading without file references
    std::vector<Vector3f> positions = {{-0.32f, -0.16f, 0.0f}, {0.32f, -0.16f, 0.0f}, {0.32f, 0.16f, 0.0f}};
    std::vector<uint16_t> indices = {0, 1, 2};
    uint32_t settingsRaw = kSpriteSettingsUVFromTransform;
    Vector4f uvTransform{100.0f, 64.0f, 100.0f, 32.0f};
};

// The stored sprite "s", one row of the layout per line.
std::vector<uint8_t> SpriteBytes(const StoredSprite& s)
{
    StoredBytes b;
    b.Text("s");                                            // m_Name
    b.Floats({1.0f, 2.0f, 64.0f, 32.0f});                   // m_Rect
    b.Floats({3.0f, 4.0f});                                 // m_Offset
    b.Floats({5.0f, 6.0f, 7.0f, 8.0f});                     // m_Border
    b.Floats({100.0f});                                     // m_PixelsToUnits
    b.Word(1);                                              // m_Extrude
    // The reference takes two words, the m_FileID and m_PathID of the type tree; the instance ID
    // goes into the first and the second stays zero.
    b.Word(uint32_t(s.texture)).Word(0);                    // m_RD.texture
    b.Word(uint32_t(s.positions.size()));                   // m_RD.vertices
    for (const Vector3f& p : s.positions)
        b.Floats({p.x, p.y, p.z});
    b.Word(uint32_t(s.indices.size()));                     // m_RD.indices
    for (uint16_t index : s.indices)
        b.Short(index);
    // Three indices take 6 bytes and get 2 of padding, while six take 12 and get none. Without
    // this step the fields after an odd number of indices would be read from the wrong place.
    b.Align();
    b.Floats({10.0f, 20.0f, 30.0f, 40.0f});                 // m_RD.textureRect
    b.Floats({2.0f, 3.0f});                                 // m_RD.textureRectOffset
    b.Word(s.settingsRaw);                                  // m_RD.settingsRaw
    b.Floats({s.uvTransform.x, s.uvTransform.y, s.uvTransform.z, s.uvTransform.w});  // m_RD.uvTransform
    return b.Align().bytes;
}

class SpriteTest : public TextureTest
{
protected:
    // Goes through the class factory by class ID; the cast relies on that ID producing a Sprite.
    static Sprite* NewSprite()
    {
        return static_cast<Sprite*>(Object::CreateFromClassID(ClassIDs::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Reads the stored form and stops there: OnAfterLoad is left to the test, so the UVs of the
    // returned sprite are not built yet. The check on the byte count is an EXPECT because the
    // ASSERT macros cannot be used in a function that returns a value.
    static Sprite* ReadSprite(const StoredSprite& stored)
    {
        Sprite* sprite = NewSprite();
        const std::vector<uint8_t> bytes = SpriteBytes(stored);
        EXPECT_EQ(ReadObjectFromBytes(bytes, *sprite, 64, 0), bytes.size());
        return sprite;
    }
    // Sets up the size and format only. The UV tests need no more than the dimensions, and a test
    // that looks at pixels has to write them itself.
    static Texture2D* TextureOfSize(int32_t width, int32_t height)
    {
        Texture2D* texture = NewTexture2D();
        EXPECT_TRUE(texture->Reinitialize(width, height, kTexFormatRGBA32, 0, 1, 0));
        return texture;
    }
};

// A user that notes what it can still see of the sprite when told of its deletion. The sprite is
// held by reference, so it may be read inside the callback but not once the deletion has finished.
class RecordingUser : public ObjectUser
{
public:
    explicit RecordingUser(const Sprite& watched) : sprite(watched), node(this) {}
    void OnAssetDeleted() override
    {
        ++deletedCalls;
        // Taken during the call, as the sprite can no longer be asked afterwards.
        verticesWhenTold = sprite.GetRenderData().vertices.size();
    }
    void OnAssetChanged() override {}

    const Sprite& sprite;
    ObjectUserNode node;
    int deletedCalls = 0;
    size_t verticesWhenTold = 0;
};
} // namespace

// Reads hand-made bytes, checks the fields, writes the sprite back and expects the same bytes. The
// distinct values in the layout make a swapped or shifted field visible, and the byte count shows
// that reading stopped exactly at the end.
TEST_F(SpriteTest, StoredFormIsByteExact)
{
    StoredSprite stored;
    // A fourth vertex with a z of its own; the default ones all have z 0, so they would not show a
    // lost third component.
    stored.positions.push_back({0.0f, 0.5f, 0.25f});
    stored.indices = {0, 1, 2, 0, 2, 3};
    const std::vector<uint8_t> sixIndices = SpriteBytes(stored);
    stored.indices = {0, 1, 2};  // 6 bytes of indices: the padding after them shows
    const std::vector<uint8_t> threeIndices = SpriteBytes(stored);
    for (const std::vector<uint8_t>* bytes : {&sixIndices, &threeIndices})
    {
        Sprite* sprite = NewSprite();
        ASSERT_EQ(ReadObjectFromBytes(*bytes, *sprite, 64, 0), bytes->size());
        EXPECT_STREQ(sprite->GetName(), "s");
        EXPECT_EQ(sprite->GetRect(), Rectf(1.0f, 2.0f, 64.0f, 32.0f));
        EXPECT_EQ(sprite->GetOffset().y, 4.0f);
        EXPECT_EQ(sprite->GetBorder().w, 8.0f);
        EXPECT_EQ(sprite->GetPixelsToUnits(), 100.0f);
        EXPECT_EQ(sprite->GetExtrude(), 1u);
        const SpriteRenderData& rd = sprite->GetRenderData();
        ASSERT_EQ(rd.vertices.size(), 4u);
        EXPECT_EQ(rd.vertices[3].pos.z, 0.25f);
        // Reading must reserve just the stored number of vertices, with no spare room left from
        // growing step by step.
        EXPECT_EQ(rd.vertices.capacity(), 4u);
        EXPECT_EQ(rd.textureRect, Rectf(10.0f, 20.0f, 30.0f, 40.0f));
        EXPECT_EQ(rd.textureRectOffset.x, 2.0f);
        EXPECT_EQ(rd.settingsRaw, kSpriteSettingsUVFromTransform);
        EXPECT_EQ(rd.uvTransform.w, 32.0f);
        EXPECT_EQ(WriteObjectToBytes(*sprite, 0), *bytes);
        DeleteObjectNow(sprite);
    }
}

TEST_F(SpriteTest, TypeTreeNamesEveryStoredField)
{
    Sprite* sprite = NewSprite();
    TypeTree tree;
    GenerateTypeTree(*sprite, tree, 0);
    // Names, types, sizes and versions (offsets and indices aside).
    std::vector<std::string> nodes;
    // A lambda cannot name itself, so it receives itself as the first argument. The return type is
    // written out because the body calls itself before one could be deduced.
    auto walk = [&](auto& self, const TypeTree& node, int depth) -> void {
        // Gives lines such as "  m_Extrude unsigned int 4": two spaces per level, then name, type
        // and byte size.
        std::string line = std::string(depth * 2, ' ') + node.m_Name.c_str() + " " + node.m_Type.c_str() + " " +
                           std::to_string(node.m_ByteSize);
        // Version 1 is left out to keep the list short, so a version shows only on types such as
        // Rectf that have moved past it.
        if (node.m_Version != 1)
            line += " v" + std::to_string(node.m_Version);
        // The flag passes down to the fields; shown where it is set.
        if ((node.m_MetaFlag & 0x200000) != 0 && !node.m_Children.empty())
            line += " math";
        // The parent goes in before its children, so the list follows the order in which the
        // fields are stored.
        nodes.push_back(line);
        for (const TypeTree& child : node.m_Children)
            self(self, child, depth + 1);
    };
    walk(walk, tree, 0);
    // A size of -1 marks a node whose length varies, and that carries up to each node holding one,
    // as far as the base. A stored vertex is 12 bytes and has only its position; the UVs are
    // absent, which is why they have to be rebuilt after loading.
    const std::vector<std::string> expected = {
        "Base Sprite -1",
        "  m_Name string -1",
        "    Array Array -1",
        "      size int 4",
        "      data char 1",
        "  m_Rect Rectf 16 v2",
        "    x float 4",
        "    y float 4",
        "    width float 4",
        "    height float 4",
        "  m_Offset Vector2f 8 math",
        "    x float 4",
        "    y float 4",
        "  m_Border Vector4f 16 math",
        "    x float 4",
        "    y float 4",
        "    z float 4",
        "    w float 4",
        "  m_PixelsToUnits float 4",
        "  m_Extrude unsigned int 4",
        "  m_RD SpriteRenderData -1",
        "    texture PPtr<Texture2D> 8",
        "      m_FileID int 4",
        "      m_PathID int 4",
        "    vertices vector -1",
        "      Array Array -1",
        "        size int 4",
        "        data SpriteVertex 12 v2",
        "          pos Vector3f 12 math",
        "            x float 4",
        "            y float 4",
        "            z float 4",
        "    indices vector -1",
        "      Array Array -1",
        "        size int 4",
        "        data UInt16 2",
        "    textureRect Rectf 16 v2",
        "      x float 4",
        "      y float 4",
        "      width float 4",
        "      height float 4",
        "    textureRectOffset Vector2f 8 math",
        "      x float 4",
        "      y float 4",
        "    settingsRaw unsigned int 4",
        "    uvTransform Vector4f 16 math",
        "      x float 4",
        "      y float 4",
        "      z float 4",
        "      w float 4",
    };
    EXPECT_EQ(nodes, expected);
    DeleteObjectNow(sprite);
}

// Covers both halves of the rebuild: which UVs come out, and whether the sprite still counts as
// waiting afterwards.
TEST_F(SpriteTest, UVRebuildFollowsTheTransformOrKeepsTheUVs)
{
    struct Case
    {
        const char* name;
        uint32_t settingsRaw;
        int32_t textureWidth;   // 0: no texture
        int32_t textureHeight;
        int32_t npotSupport;    // the device's non-power-of-two support
        Vector2f expectedUV;
        bool pendingAfter;
    };
    // The checked vertex (0.5, -0.5) maps to pixel 0.5 * 100 + 64 = 114 and -0.5 * 100 + 32 = -18.
    // Divided by 128x64 that is (0.890625, -0.28125), and by 100x50 it is (1.14, -0.36); results
    // outside 0..1 are not clamped.
    const Case cases[] = {
        {"bit 7 clear keeps the UVs", 0, 128, 64, 2, {0.0f, 0.0f}, false},
        {"other bits alone keep the UVs", 0x7F, 128, 64, 2, {0.0f, 0.0f}, false},
        {"bit 7 set: pixel size", kSpriteSettingsUVFromTransform, 128, 64, 2, {0.890625f, -0.28125f}, false},
        // 100x50 without non-power-of-two support is padded to 128x64 on the device: its UVs use that size.
        {"bit 7 set: padded device size", kSpriteSettingsUVFromTransform, 100, 50, 0, {0.890625f, -0.28125f}, false},
        {"bit 7 set: own size on the device", kSpriteSettingsUVFromTransform, 100, 50, 2, {1.14f, -0.36f}, false},
        {"no texture: still pending", kSpriteSettingsUVFromTransform, 0, 0, 2, {0.0f, 0.0f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the texture is made, so the texture and the rebuild work under the same
        // support level.
        GetGraphicsCaps().npotTextureSupport = c.npotSupport;
        Texture2D* texture = c.textureWidth > 0 ? TextureOfSize(c.textureWidth, c.textureHeight) : nullptr;
        StoredSprite stored;
        // Only the first vertex is checked below; the other two make the default indices 0, 1, 2
        // valid, as a sprite with an index out of range would lose its geometry.
        stored.positions = {{0.5f, -0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
        stored.settingsRaw = c.settingsRaw;
        stored.texture = texture != nullptr ? texture->GetInstanceID() : 0;
        Sprite* sprite = ReadSprite(stored);
        // Reading marks the rebuild as pending even when bit 7 is clear. OnAfterLoad then settles
        // it, and only a missing texture keeps the mark, so that a later call can try again.
        EXPECT_TRUE(sprite->IsUVRebuildPending());
        sprite->OnAfterLoad(0);
        const Vector2f uv = sprite->GetRenderData().vertices[0].uv;
        EXPECT_FLOAT_EQ(uv.x, c.expectedUV.x);
        EXPECT_FLOAT_EQ(uv.y, c.expectedUV.y);
        EXPECT_EQ(sprite->IsUVRebuildPending(), c.pendingAfter);
        DeleteObjectNow(sprite);
        if (texture != nullptr)
            DeleteObjectNow(texture);
    }
}

TEST_F(SpriteTest, TexturesRefreshedOnTheDeviceMarkSpritesForRebuild)
{
    Texture2D* texture = TextureOfSize(128, 64);
    StoredSprite stored;
    stored.texture = texture->GetInstanceID();
    stored.positions = {{0.5f, -0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    Sprite* sprite = ReadSprite(stored);
    sprite->OnAfterLoad(0);
    // The flag has to be down first, or finding it set after the refresh would prove nothing.
    ASSERT_FALSE(sprite->IsUVRebuildPending());
    // The refresh only marks the sprite; the UVs are worked out again at the next OnAfterLoad.
    Texture::RefreshAllOnDevice(true, true, false);
    EXPECT_TRUE(sprite->IsUVRebuildPending());
    // The texture is now 256x64: the next finishing step follows it.
    ASSERT_TRUE(texture->Reinitialize(256, 64, kTexFormatRGBA32, 0, 1, 0));
    sprite->OnAfterLoad(0);
    EXPECT_FLOAT_EQ(sprite->GetRenderData().vertices[0].uv.x, 114.0f / 256.0f);
    EXPECT_FALSE(sprite->IsUVRebuildPending());
}

TEST_F(SpriteTest, BoundsFollowRectOffsetAndPixelsPerUnit)
{
    struct Case
    {
        Rectf rect;
        Vector2f offset;
        float pixelsToUnits;
        Vector3f center;
        Vector3f extent;
    };
    // The centre is minus the offset, and the extent half the size, both divided by pixels per
    // unit. For width 64 at 100 the extent is 32 / 100 = 0.32; offset 16 moves the centre to
    // -0.16, and offset -8 at 32 moves it to 0.25. The depth is 0.1 regardless of scale.
    const Case cases[] = {
        {{0, 0, 64, 32}, {0, 0}, 100.0f, {0, 0, 0}, {0.32f, 0.16f, 0.1f}},
        {{0, 0, 64, 32}, {16, 0}, 100.0f, {-0.16f, 0, 0}, {0.32f, 0.16f, 0.1f}},
        {{0, 0, 64, 32}, {0, -8}, 32.0f, {0, 0.25f, 0}, {1.0f, 0.5f, 0.1f}},
        // A negative width still gives a valid box.
        {{0, 0, -64, 32}, {0, 0}, 100.0f, {0, 0, 0}, {0.32f, 0.16f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.width << "x" << c.rect.height << " offset " << c.offset.x << ","
                                        << c.offset.y << " at " << c.pixelsToUnits);
        // The rect and offset come through the stored form: build it, then patch the values in.
        StoredSprite stored;
        std::vector<uint8_t> bytes = SpriteBytes(stored);
        const float patch[] = {c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.offset.x, c.offset.y};
        // The name fills the first 8 bytes. The rectangle and the offset follow without a gap, 24
        // bytes in all, so one copy covers both.
        memcpy(bytes.data() + 8, patch, sizeof(patch));
        // Skips the 16 bytes of the border: 8 + 24 + 16 = 48 is where the pixels per unit lie. A
        // change to the layout in SpriteBytes has to be carried over to these sums.
        memcpy(bytes.data() + 8 + sizeof(patch) + 16, &c.pixelsToUnits, 4);
        Sprite* sprite = NewSprite();
        ASSERT_EQ(ReadObjectFromBytes(bytes, *sprite, 64, 0), bytes.size());
        const AABB bounds = sprite->GetBounds(0.0f, 0.0f);
        EXPECT_NEAR(bounds.m_Center.x, c.center.x, 1e-6f);
        EXPECT_NEAR(bounds.m_Center.y, c.center.y, 1e-6f);
        EXPECT_EQ(bounds.m_Center.z, 0.0f);
        EXPECT_NEAR(bounds.m_Extent.x, c.extent.x, 1e-6f);
        EXPECT_NEAR(bounds.m_Extent.y, c.extent.y, 1e-6f);
        EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);
        DeleteObjectNow(sprite);
    }
}

TEST_F(SpriteTest, PaddingAndUVRectangles)
{
    // rect 64x32, textureRect (10, 20, 30, 40) at offset (2, 3), border (5, 6, 7, 8): padding (2, 3, 32, -11).
    Texture2D* texture = TextureOfSize(128, 64);
    StoredSprite stored;
    stored.texture = texture->GetInstanceID();
    Sprite* sprite = ReadSprite(stored);
    // The far sides are what the rectangle has left after offset and texture rectangle: 64 - 2 -
    // 30 = 32 and 32 - 3 - 40 = -11. The negative value is passed on, not clamped to zero.
    const Vector4f padding = sprite->GetPadding();
    EXPECT_EQ(padding.x, 2.0f);
    EXPECT_EQ(padding.y, 3.0f);
    EXPECT_EQ(padding.z, 32.0f);
    EXPECT_EQ(padding.w, -11.0f);
    // Holds the low corner in x, y and the high corner in z, w, so z is (10 + 30) / 128 and not
    // the width alone.
    const Vector4f outer = sprite->GetOuterUV();
    EXPECT_FLOAT_EQ(outer.x, 10.0f / 128.0f);
    EXPECT_FLOAT_EQ(outer.y, 20.0f / 64.0f);
    EXPECT_FLOAT_EQ(outer.z, 40.0f / 128.0f);
    EXPECT_FLOAT_EQ(outer.w, 60.0f / 64.0f);
    // Moves each outer edge inwards by the border less the padding on that side. On the right that
    // is 7 - 32 = -25, so the edge goes outwards, from 40 to 65 pixels: with padding wider than
    // the border the inner rectangle reaches past the outer one.
    const Vector4f inner = sprite->GetInnerUV();
    EXPECT_FLOAT_EQ(inner.x, (10.0f + 5.0f - 2.0f) / 128.0f);
    EXPECT_FLOAT_EQ(inner.y, (20.0f + 6.0f - 3.0f) / 64.0f);
    EXPECT_FLOAT_EQ(inner.z, (40.0f - (7.0f - 32.0f)) / 128.0f);
    EXPECT_FLOAT_EQ(inner.w, (60.0f - (8.0f + 11.0f)) / 64.0f);

    // Without its texture both rectangles are the whole unit square.
    DeleteObjectNow(texture);
    for (const Vector4f& uv : {sprite->GetOuterUV(), sprite->GetInnerUV()})
    {
        EXPECT_EQ(uv.x, 0.0f);
        EXPECT_EQ(uv.y, 0.0f);
        EXPECT_EQ(uv.z, 1.0f);
        EXPECT_EQ(uv.w, 1.0f);
    }
    // The two results differ in 0x22, so those bits depend on the argument, while 0x0D is there
    // even when nothing is asked for. The remaining bits of 0xFF do not come back.
    EXPECT_EQ(Sprite::GetChannelMask(0xFFu), 0x2Fu);
    EXPECT_EQ(Sprite::GetChannelMask(0u), 0x0Du);
}

TEST_F(SpriteTest, GeometryThatWouldReadPastItsVerticesIsDropped)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        const char* message;  // null: kept
    };
    // With three vertices the highest valid index is 2, so 3 is the first one refused. The partial
    // triangle uses valid indices only, which leaves its count of 4 as the sole reason to drop it.
    const Case cases[] = {
        {"whole triangles", {0, 1, 2, 2, 1, 0}, nullptr},
        {"a partial triangle", {0, 1, 2, 0}, "Sprite 's' keeps no geometry: 4 indices do not make whole triangles"},
        {"an index at the vertex count", {0, 1, 3}, "Sprite 's' keeps no geometry: index 3 reaches past its 3 vertices"},
        {"an index far past", {0, 65535, 1}, "Sprite 's' keeps no geometry: index 65535 reaches past its 3 vertices"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredSprite stored;
        stored.indices = c.indices;
        // Has to exist before the sprite is read, since the geometry is checked, and the message
        // logged, during reading.
        LogCapture log;
        Sprite* sprite = ReadSprite(stored);
        if (c.message == nullptr)
        {
            // Looks for the words that both messages share, so a complaint of either kind would
            // fail this case.
            EXPECT_EQ(log.Count("keeps no geometry"), 0);
            EXPECT_EQ(sprite->GetRenderData().indices.size(), c.indices.size());
            EXPECT_EQ(sprite->GetRenderData().vertices.size(), 3u);
        }
        else
        {
            EXPECT_EQ(log.Count(c.message), 1) << log.All();
            EXPECT_TRUE(sprite->GetRenderData().indices.empty());
            // The vertices go together with the indices, even though the stored vertices
            // themselves were fine.
            EXPECT_TRUE(sprite->GetRenderData().vertices.empty());
        }
        // The rest of the sprite is read as stored.
        EXPECT_EQ(sprite->GetRenderData().uvTransform.y, 64.0f);
        DeleteObjectNow(sprite);
    }
}

TEST_F(SpriteTest, DestructionWaitsForTheDeviceAndTellsUsersWhileTheGeometryIsThere)
{
    Sprite* sprite = ReadSprite(StoredSprite{});
    RecordingUser user(*sprite);
    sprite->GetUsers().Add(user.node);
    // Gives the destruction a fence to wait for; the number comes back in the recorded device call
    // below.
    sprite->SetDrawFence(7);
    // Drops the calls made while setting up, so the list checked at the end comes from the
    // deletion alone.
    device->ClearCalls();
    DeleteObjectNow(sprite);
    EXPECT_EQ(user.deletedCalls, 1);
    // All three vertices were still there during the callback, so users are told before the
    // geometry is freed.
    EXPECT_EQ(user.verticesWhenTold, 3u);
    // Deletion also takes the user's node out of the list, so the user, which outlives the sprite
    // here, is not left linked to it.
    EXPECT_FALSE(user.node.IsLinked());
    EXPECT_EQ(CallsNamed("WaitOnCPUFence"), (std::vector<std::string>{"WaitOnCPUFence 7"}));
}

// A sprite's outline is that of its own rectangle, pivot, pixels per unit and extrusion (a negative extrude takes the
// stored one); the polygon made from the sprite is the same outline moved by the offset.
TEST_F(SpriteTest, OutlineComesFromTheSpritesOwnRectangleAndPivot)
{
    // A solid block inside the stored rectangle (1, 2, 64, 32) and another outside it that must not show.
    const std::vector<PackedColorRGBA> pixels = MaskWhere(80, 40, [](int32_t x, int32_t y) {
        // The rectangle covers columns 1..64 and rows 2..33 of the texture. The first block lies
        // within it, while the second starts at column 70 and row 36, past it on both axes.
        return (x >= 17 && x < 49 && y >= 10 && y < 26) || (x >= 70 && y >= 36);
    });
    Texture2D* texture = TextureOfSize(80, 40);
    memcpy(texture->GetRawImageData(), pixels.data(), pixels.size() * sizeof(PackedColorRGBA));
    StoredSprite stored;
    stored.texture = texture->GetInstanceID();
    Sprite* sprite = ReadSprite(stored);

    // Repeats the values that SpriteBytes stores, so a sprite passing on a wrong rectangle, pivot,
    // scale or extrusion gives a different outline.
    SpriteOutlineSource byHand;
    byHand.texture = PPtr<Texture2D>(texture);
    byHand.rect = Rectf(1.0f, 2.0f, 64.0f, 32.0f);
    byHand.pivotOffset = Vector2f(3.0f, 4.0f);
    byHand.pixelsToUnits = 100.0f;
    byHand.extrude = 1;
    Polygon2D expected, fromSprite, shifted;
    GenerateSpriteOutlinePaths(byHand, 10, 1, expected, 1, 0.5f);
    // The -1 asks for the stored extrusion, which is 1 and so equals the one passed by hand above.
    sprite->GenerateOutline(10, 1, fromSprite, -1, 0.5f);
    shifted.GenerateFromSprite(*sprite, Vector2f(2.0f, -1.0f), 10, 1, 0.5f);

    ASSERT_EQ(expected.GetPathCount(), 1);
    ASSERT_EQ(fromSprite.GetPathCount(), 1);
    ASSERT_EQ(shifted.GetPathCount(), 1);
    const Polygon2D::Path& want = expected.GetPath(0);
    ASSERT_EQ(fromSprite.GetPath(0).Size(), want.Size());
    ASSERT_EQ(shifted.GetPath(0).Size(), want.Size());
    // Starts with the extremes the wrong way round, so the first point replaces both.
    Vector2f low(1e9f, 1e9f), high(-1e9f, -1e9f);
    for (size_t i = 0; i < want.Size(); ++i)
    {
        // Exact equality is right here, as both outlines come from the same inputs; the tolerance
        // further down is for numbers worked out by hand.
        EXPECT_EQ(fromSprite.GetPath(0)[i], want[i]);
        EXPECT_EQ(shifted.GetPath(0)[i], want[i] + Vector2f(2.0f, -1.0f));
        low = Vector2f(std::min(low.x, want[i].x), std::min(low.y, want[i].y));
        high = Vector2f(std::max(high.x, want[i].x), std::max(high.y, want[i].y));
    }
    // The block spans pixels 16..48 x 8..24 of the rectangle; the pivot is its centre (32, 16) moved by (3, 4), and
    // the traced, extruded outline lies two pixels around the block.
    EXPECT_NEAR(low.x, -0.21f, 1e-4f);
    // In pixels the pivot is (35, 20). The left edge is 16 - 2 - 35 = -21 and the right 48 + 2 -
    // 35 = 15; the bottom is 8 - 2 - 20 = -14 and the top 24 + 2 - 20 = 6. Dividing by 100 pixels
    // per unit gives the four limits.
    EXPECT_NEAR(high.x, 0.15f, 1e-4f);
    EXPECT_NEAR(low.y, -0.14f, 1e-4f);
    EXPECT_NEAR(high.y, 0.06f, 1e-4f);
    DeleteObjectNow(sprite);
    DeleteObjectNow(texture);
}
