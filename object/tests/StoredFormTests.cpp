// Tests of the stored forms of game objects, components, behaviours, transforms, named objects and the tag manager:
// exact bytes, reading back, remapping and type trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/FormatString.h"
#include "object/NamedObject.h"
#include "object/ObjectTypeTree.h"
#include "object/PersistentObjectLoader.h"
#include "object/TagManager.h"
#include "object/tests/GameObjectFixture.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"
#include "tests/support/LogCapture.h"

namespace
{
using StoredGameObject = GameObjectTest;
using StoredTransform = GameObjectTest;
using StoredBehaviour = GameObjectTest;
using StoredNamedObject = GameObjectTest;
using StoredTagManager = GameObjectTest;

// A named asset class (stand-in TextAsset) with nothing but the NamedObject part.
class StoredFormAsset : public NamedObject
{
public:
    // Pins down the stored bytes of several object classes and checks that reading, remapping and
    // type trees agree with them. StoredFormWrite flattens an object's own serialization,
    // StoredFormRead feeds bytes back in, and StoredFormWords builds the expected bytes by hand,
    // so a change of format fails even where a round trip would still succeed. The option flags
    // choose between the plain, file-reference and cloning forms. The fixture aliases share one
    // setup and give each topic its own suite name.
    StoredFormAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::TextAsset; }
};

// Writes into block memory first and then copies the blocks into one flat vector, so a test can
// compare the whole result at once. With options 0 a reference is stored as its instance ID
// followed by a zero word.
std::vector<uint8_t> StoredFormWrite(Object& object, uint32_t options = 0)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(options, 0);
    writer.GetStream().Init(&cacher);
    object.SerializeWrite(writer);
    // The length and the blocks are taken from the cacher only after the stream has been
    // completed.
    writer.GetStream().Complete();
    std::vector<uint8_t> bytes(cacher.GetFileLength());
    MemoryCacherReadBlocks reader(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
    reader.DirectRead(bytes.data(), 0, bytes.size());
    return bytes;
}

// The bytes consumed.
size_t StoredFormRead(const std::vector<uint8_t>& bytes, Object& object, uint32_t options = 0)
{
    // The block is at least four bytes long and pre-filled with 0xEE, so three bytes of input get
    // one byte of non-zero filler behind them. The cacher is told the true length separately, so
    // the filler does not count as data.
    std::vector<uint8_t> block(std::max<size_t>(bytes.size(), 4), 0xEE);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    uint8_t* const blocks[] = {block.data()};
    MemoryCacherReadBlocks cacher(blocks, bytes.size(), block.size());
    ByteStreamReader reader(options);
    reader.GetStream().Init(&cacher, 0, bytes.size());
    object.SerializeRead(reader);
    return reader.GetStream().End();
}

// Little-endian bytes of 32-bit words, then of the extra bytes.
std::vector<uint8_t> StoredFormWords(std::initializer_list<uint32_t> words, std::initializer_list<uint8_t> tail = {})
{
    std::vector<uint8_t> bytes;
    // Shifts of 0, 8, 16 and 24 put the low byte first whatever the host's byte order: 0x10000000
    // becomes 00 00 00 10. Negative IDs are passed in as their unsigned bit pattern.
    for (uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    // The tail holds what does not fill a word, such as a 16-bit tag followed by a one-byte flag.
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// Gives the bit pattern and not the converted value: 1.0f becomes 0x3F800000. Copying with memcpy
// avoids the undefined behaviour of reading a float through an integer pointer.
uint32_t StoredFormFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Packs four characters into the word whose little-endian bytes spell them, so "Hero" becomes
// 0x6F726548. The array bound of 5 makes the compiler refuse a literal of any other length, and
// the casts through uint8_t keep a negative char from spreading its sign into the higher bytes.
uint32_t StoredFormText(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// Appends a node before its children, depth first, with two spaces for each level, so the text
// shows both the nesting and the order of the stored fields.
void StoredFormDumpNode(const TypeTree& node, int depth, std::string& out)
{
    out += std::string(depth * 2, ' ');
    out += FormatString("%s %s %d 0x%x", node.m_Name.c_str(), node.m_Type.c_str(), node.m_ByteSize, node.m_MetaFlag);
    if (node.m_IsArray)
        out += " array";
    // Version 1 is left out to keep the expected texts short; in these tests only the game
    // object's root line carries a suffix, v4.
    if (node.m_Version != 1)
        out += FormatString(" v%d", node.m_Version);
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        StoredFormDumpNode(child, depth + 1, out);
}

// One line per node: name, type, byte size, meta flags, array mark, version when not 1.
std::string StoredFormTypeTree(Object& object, uint32_t options = 0)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, options);
    std::string out;
    StoredFormDumpNode(tree, 0, out);
    return out;
}

// Reduces each captured text to its first line. Where there is no newline, find returns npos and
// substr keeps the whole text.
std::vector<std::string> StoredFormMessages(const LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const std::string& text : capture.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

// Adds 1000 to every ID and records it with the meta flags in force.
class StoredFormShiftFunctor : public GenerateIDFunctor
{
public:
    // The list keeps the original IDs in visiting order. The shifted ID goes back to the visitor,
    // and the object changes only if that visitor was built to write back.
    InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t metaFlags) override
    {
        seen.emplace_back(instanceID, metaFlags);
        return instanceID + 1000;
    }
    std::vector<std::pair<InstanceID, uint32_t>> seen;
};

// Stand-in persistent manager: an ID of a file object is fileID * 1000 + pathID; run-time IDs have no file form.
void StoredFormToFileReference(InstanceID instanceID, FileReference& outReference)
{
    // Integer division splits 3042 into file 3 and path 42, while zero and negative IDs become the
    // empty reference. The way back is exact as long as path IDs stay below 1000.
    outReference = instanceID > 0 ? FileReference{instanceID / 1000, instanceID % 1000} : FileReference{};
}

void StoredFormFromFileReference(const FileReference& reference, InstanceID& outInstanceID)
{
    // File 3 and path 42 give 3042 again; the empty reference gives 0, which reads back as a null
    // reference.
    outInstanceID = reference.fileID * 1000 + reference.pathID;
}
} // namespace

TEST_F(StoredGameObject, WritesTheComponentTableLayerNameTagAndFlag)
{
    GameObject* hero = MakeGameObject("Hero");
    ProbeComponent* probe = AddProbe(hero, "p");
    hero->SetLayer(5);
    hero->SetTag(20000);
    Transform* transform = hero->FindTransform();
    const uint32_t transformID = static_cast<uint32_t>(transform->GetInstanceID());
    const uint32_t probeID = static_cast<uint32_t>(probe->GetInstanceID());

    // The form is ten words and three bytes, 43 in all. Class 4 goes with the transform and class
    // 33 with the probe, and tag 20000 is 0x4E20, stored as 0x20 0x4E before the active byte.
    const std::vector<uint8_t> bytes = StoredFormWrite(*hero);
    // count, (class, reference) per entry, layer, name, tag, active flag; no padding after the flag.
    EXPECT_EQ(bytes, StoredFormWords({2, 4, transformID, 0, 33, probeID, 0, 5, 4, StoredFormText("Hero")},
                                     {0x20, 0x4E, 1}));

    GameObject* read = Create<GameObject>(ClassIDs::GameObject);
    EXPECT_EQ(StoredFormRead(bytes, *read), bytes.size());
    EXPECT_STREQ(read->GetName(), "Hero");
    EXPECT_EQ(read->GetLayer(), 5u);
    EXPECT_EQ(read->GetTag(), 20000);
    EXPECT_TRUE(read->IsSelfActive());
    ASSERT_EQ(read->GetComponentCount(), 2);
    EXPECT_EQ(read->GetComponentClassIDAtIndex(0), ClassIDs::Transform);
    EXPECT_EQ(read->GetComponentClassIDAtIndex(1), ClassIDs::MeshFilter);
    // Entries stay unresolved until they are read, then resolve to the live components.
    EXPECT_EQ(read->GetComponentAtIndex(1), probe);
    EXPECT_EQ(read->FindTransform(), transform);
    // By now the entries have been resolved to live components, and they still have to be written
    // as the same IDs.
    EXPECT_EQ(StoredFormWrite(*read), bytes);
}

TEST_F(StoredGameObject, FileReferencesAndCloning)
{
    PersistentObjectLoader loader;
    loader.instanceIDToFileReference = StoredFormToFileReference;
    loader.fileReferenceToInstanceID = StoredFormFromFileReference;
    SetPersistentObjectLoader(loader);

    GameObject* hero = Create<GameObject>(ClassIDs::GameObject);
    hero->SetName("Hi");
    std::vector<ComponentEntry> entries(2);
    entries[0].classID = ClassIDs::Transform;
    entries[0].component.SetInstanceID(3042);
    entries[1].classID = ClassIDs::MeshFilter;
    entries[1].component.SetInstanceID(-20);   // a run-time object has no file form
    // No component is created for these entries: the table can hold bare IDs, and writing it needs
    // nothing more.
    hero->SetComponentListFromStorage(entries.data(), 2);

    // 3042 is split into 3 and 42, and -20 into two zeros. "Hi" fills one word with two zero bytes
    // of padding, and the three tail bytes are the tag and the active flag, all zero on an object
    // created bare.
    const std::vector<uint8_t> fileForm = StoredFormWords({2, 4, 3, 42, 33, 0, 0, 0, 2, 'H' | 'i' << 8}, {0, 0, 0});
    EXPECT_EQ(StoredFormWrite(*hero, kTransferFileReferences), fileForm);
    GameObject* read = Create<GameObject>(ClassIDs::GameObject);
    EXPECT_EQ(StoredFormRead(fileForm, *read, kTransferFileReferences), fileForm.size());
    // The entry whose component has no file form came back null.
    EXPECT_EQ(StoredFormWrite(*read, kTransferFileReferences), fileForm);
    // In the plain form the first entry shows 3042, put together again by the loader callback, and
    // the lost one shows 0.
    EXPECT_EQ(StoredFormWrite(*read), StoredFormWords({2, 4, 3042, 0, 33, 0, 0, 0, 2, 'H' | 'i' << 8}, {0, 0, 0}));

    // A clone's component list is built by the cloning: no table at all.
    EXPECT_EQ(StoredFormWrite(*hero, kTransferCloning), StoredFormWords({0, 2, 'H' | 'i' << 8}, {0, 0, 0}));
    // The loader is global, so it is emptied here to keep later tests from going through these
    // callbacks.
    SetPersistentObjectLoader({});
}

TEST_F(StoredGameObject, RefusesStoredClassIDsAndLayersThatWouldIndexOutOfRange)
{
    GameObject* read = Create<GameObject>(ClassIDs::GameObject);
    // Entries of a class beyond the table, of a non-component class (Texture2D) and a negative class; layer 40.
    const std::vector<uint8_t> bytes = StoredFormWords(
        {4, 4, 10, 0, 9999, 12, 0, 28, 14, 0, 0xFFFFFFFF, 16, 0, 40, 1, 'X'}, {0, 0, 1});
    LogCapture capture;
    // All bytes are consumed although three of the four entries are refused: a dropped entry must
    // still be read past, or the layer, name and flag behind it would come from the wrong place.
    EXPECT_EQ(StoredFormRead(bytes, *read), bytes.size());
    // The messages show an empty name because the table and the layer stand before the name in the
    // stored bytes, so "X" has not been read yet. The word 0xFFFFFFFF is taken as a signed class
    // and reported as -1.
    EXPECT_EQ(StoredFormMessages(capture),
              (std::vector<std::string>{
                  "GameObject '' lists a component of unknown class 9999; the entry is dropped.",
                  "GameObject '' lists a component of unknown class 28; the entry is dropped.",
                  "GameObject '' lists a component of unknown class -1; the entry is dropped.",
                  "GameObject '' has layer 40; the layer needs to be in the range [0...31] and is set to 0."}));
    ASSERT_EQ(read->GetComponentCount(), 1);
    EXPECT_EQ(read->GetComponentClassIDAtIndex(0), ClassIDs::Transform);
    EXPECT_EQ(read->GetLayer(), 0u);
    EXPECT_STREQ(read->GetName(), "X");
    EXPECT_TRUE(read->IsSelfActive());

    // A count larger than the bytes left fails the stream instead of sizing the list.
    GameObject* truncated = Create<GameObject>(ClassIDs::GameObject);
    // At 12 bytes an entry this count would ask for 3 GiB, while only 8 bytes follow it.
    const std::vector<uint8_t> huge = StoredFormWords({0x10000000, 4, 10});
    StoredFormRead(huge, *truncated);
    EXPECT_EQ(truncated->GetComponentCount(), 0);
}

TEST_F(StoredGameObject, RemapVisitsEveryComponentReferenceWithTheListFlags)
{
    GameObject* hero = MakeGameObject("Hero");
    ProbeComponent* probe = AddProbe(hero, "p");
    const InstanceID transformID = hero->FindTransform()->GetInstanceID();
    // The pass without write-back has to come first. After the other one the table holds shifted
    // IDs, and the expected list of original IDs would no longer match.
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        StoredFormShiftFunctor functor;
        ReferenceRemapVisitor remapper(0, writeBack);
        remapper.SetGenerateIDFunctor(&functor);
        hero->SerializeRemap(remapper);
        // 0x10041 is what the type tree shows for m_Component and the references inside it, so the
        // visitor reports the flags of the field that holds the list.
        EXPECT_EQ(functor.seen, (std::vector<std::pair<InstanceID, uint32_t>>{
                                    {transformID, 0x10041}, {probe->GetInstanceID(), 0x10041}}));
    }
    // Written back in unresolved form: the words now name the shifted IDs.
    EXPECT_EQ(StoredFormWrite(*hero),
              StoredFormWords({2, 4, uint32_t(transformID + 1000), 0, 33, uint32_t(probe->GetInstanceID() + 1000), 0, 0,
                               4, StoredFormText("Hero")},
                              {0, 0, 1}));

    // While cloning the table is not visited.
    StoredFormShiftFunctor functor;
    // Write-back is on, so a visit to the table would both show in the list and change the object.
    ReferenceRemapVisitor remapper(kTransferCloning, true);
    remapper.SetGenerateIDFunctor(&functor);
    hero->SerializeRemap(remapper);
    EXPECT_TRUE(functor.seen.empty());
}

TEST_F(StoredGameObject, TypeTree)
{
    GameObject* hero = MakeGameObject("Hero");
    // A size of -1 stands where the length depends on the content. The pair has a fixed 12 bytes:
    // 4 for the class and 8 for a reference made of two ints.
    EXPECT_EQ(StoredFormTypeTree(*hero), "Base GameObject -1 0x8000 v4\n"
                                         "  m_Component vector -1 0x10041\n"
                                         "    Array Array -1 0x10041 array\n"
                                         "      size int 4 0x10041\n"
                                         "      data pair 12 0x10041\n"
                                         "        first int 4 0x10041\n"
                                         "        second PPtr<Component> 8 0x10041\n"
                                         "          m_FileID int 4 0x10041\n"
                                         "          m_PathID int 4 0x10041\n"
                                         "  m_Layer unsigned int 4 0x0\n"
                                         "  m_Name string -1 0x8000\n"
                                         "    Array Array -1 0x4001 array\n"
                                         "      size int 4 0x1\n"
                                         "      data char 1 0x1\n"
                                         "  m_Tag UInt16 2 0x0\n"
                                         "  m_IsActive bool 1 0x0\n");
    // Cloning leaves the table out of the tree too.
    EXPECT_EQ(StoredFormTypeTree(*hero, kTransferCloning).find("m_Component"), std::string::npos);
}

TEST_F(StoredTransform, WritesTenFloatsThenChildrenAndFather)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* middle = MakeGameObject("Middle", root->FindTransform());
    GameObject* leaf = MakeGameObject("Leaf", middle->FindTransform());
    Transform* transform = middle->FindTransform();
    // The middle transform has both a father and a child, so each part of the form is filled.
    // Position values that differ from one another would expose a swapped order, and the equal
    // scale values should read back as the uniform kind.
    transform->SetLocalTRS({1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2});
    const uint32_t fatherID = static_cast<uint32_t>(root->FindTransform()->GetInstanceID());
    const uint32_t childID = static_cast<uint32_t>(leaf->FindTransform()->GetInstanceID());
    const uint32_t ownerID = static_cast<uint32_t>(middle->GetInstanceID());

    // The form is 17 words, 68 bytes: owner 8, rotation 16, position 12, scale 12, child count 4,
    // one child 8 and father 8.
    const std::vector<uint8_t> bytes = StoredFormWrite(*transform);
    const uint32_t one = StoredFormFloatBits(1), two = StoredFormFloatBits(2), three = StoredFormFloatBits(3);
    // Owner; rotation x y z w; position; scale; children count and references; father.
    EXPECT_EQ(bytes, StoredFormWords({ownerID, 0, 0, 0, 0, one, one, two, three, two, two, two, 1, childID, 0,
                                      fatherID, 0}));

    Transform* read = Create<Transform>(ClassIDs::Transform);
    EXPECT_EQ(StoredFormRead(bytes, *read), bytes.size());
    EXPECT_EQ(read->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(read->GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(read->GetScaleKind(), kScaleKindUniform);
    EXPECT_EQ(read->GetFatherInstanceID(), root->FindTransform()->GetInstanceID());
    ASSERT_EQ(read->GetChildCount(), 1);
    EXPECT_EQ(read->GetChildAt(0), leaf->FindTransform());
    EXPECT_EQ(read->GetGameObjectPtr(), middle);
    EXPECT_EQ(StoredFormWrite(*read), bytes);

    // The cloning form is the 40 bytes of local values alone.
    const std::vector<uint8_t> cloned = StoredFormWrite(*transform, kTransferCloning);
    // Bytes 8 to 47 of the full form are its ten floats. The owner before them and the children
    // and father behind them are left out.
    EXPECT_EQ(cloned, std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 48));
    // A negative scale product reads as the mirrored kind.
    std::vector<uint8_t> mirrored = cloned;
    const uint32_t minusOne = StoredFormFloatBits(-1);
    // Offset 28 is the x of the scale, after 16 bytes of rotation and 12 of position. The scale
    // becomes (-1, 2, 2), whose product is -4.
    std::memcpy(&mirrored[28], &minusOne, 4);
    Transform* mirroredRead = Create<Transform>(ClassIDs::Transform);
    EXPECT_EQ(StoredFormRead(mirrored, *mirroredRead, kTransferCloning), 40u);
    EXPECT_EQ(mirroredRead->GetScaleKind(), kScaleKindNegative);
    EXPECT_EQ(mirroredRead->GetChildCount(), 0);
}

TEST_F(StoredTransform, RemapVisitsChildrenThenFatherWithTheirFlags)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* middle = MakeGameObject("Middle", root->FindTransform());
    GameObject* leaf = MakeGameObject("Leaf", middle->FindTransform());
    Transform* transform = middle->FindTransform();
    StoredFormShiftFunctor functor;
    ReferenceRemapVisitor remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    transform->SerializeRemap(remapper);
    // The order is that of the stored bytes: owner, children, father. The father's flags lack the
    // 0x40 that the other two carry.
    EXPECT_EQ(functor.seen, (std::vector<std::pair<InstanceID, uint32_t>>{
                                {middle->GetInstanceID(), 0x10041},
                                {leaf->FindTransform()->GetInstanceID(), 0x10041},
                                {root->FindTransform()->GetInstanceID(), 0x10001}}));
    // These are compared as IDs because the shifted values need not belong to any object that
    // could be resolved.
    EXPECT_EQ(transform->GetChildInstanceID(0), leaf->FindTransform()->GetInstanceID() + 1000);
    EXPECT_EQ(transform->GetFatherInstanceID(), root->FindTransform()->GetInstanceID() + 1000);
    EXPECT_EQ(transform->GetGameObjectInstanceID(), middle->GetInstanceID() + 1000);
}

TEST_F(StoredTransform, LoadedCycleIsCutBeforeAnythingWalksIt)
{
    // Two transforms that name each other as father and as child.
    Transform* a = Create<Transform>(ClassIDs::Transform);
    Transform* b = Create<Transform>(ClassIDs::Transform);
    const uint32_t aID = static_cast<uint32_t>(a->GetInstanceID());
    const uint32_t bID = static_cast<uint32_t>(b->GetInstanceID());
    const uint32_t one = StoredFormFloatBits(1);
    // One form serves both transforms: no owner, identity rotation, zero position, unit scale, and
    // the other transform as the single child and as the father.
    auto storedWith = [&](uint32_t other) {
        return StoredFormWords({0, 0, 0, 0, 0, one, 0, 0, 0, one, one, one, 1, other, 0, other, 0});
    };
    // Both are read before either is checked, so the loop is already closed in memory when the
    // first OnAfterLoad runs.
    StoredFormRead(storedWith(bID), *a);
    StoredFormRead(storedWith(aID), *b);

    LogCapture capture;
    a->OnAfterLoad(1);
    b->OnAfterLoad(1);
    // One message for two transforms: a is checked first and loses its father, after which the
    // chain from b ends at a and b has nothing to report.
    EXPECT_EQ(StoredFormMessages(capture),
              (std::vector<std::string>{"Transform hierarchy of 'Transform' loops or is deeper than 2000 levels; it is "
                                        "detached from its parent."}));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
    ASSERT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(a->GetChildAt(0), b);
    // The child entry from b to a has to go as well, since a no longer names b as its father and
    // the link would hold from one side only.
    EXPECT_EQ(b->GetChildCount(), 0);
    EXPECT_EQ(b->CountParents(), 1u);
}

TEST_F(StoredTransform, TypeTree)
{
    GameObject* root = MakeGameObject("Root");
    // Rotation, position and scale share these three lines; the rotation adds a fourth for w,
    // which makes it 16 bytes against 12.
    const std::string vector3 = "    x float 4 0x200800\n"
                                "    y float 4 0x200800\n"
                                "    z float 4 0x200800\n";
    EXPECT_EQ(StoredFormTypeTree(*root->FindTransform()),
              "Base Transform -1 0x0\n"
              "  m_GameObject PPtr<GameObject> 8 0x10041\n"
              "    m_FileID int 4 0x10041\n"
              "    m_PathID int 4 0x10041\n"
              "  m_LocalRotation Quaternionf 16 0x200800\n" +
                  vector3 +
                  "    w float 4 0x200800\n"
                  "  m_LocalPosition Vector3f 12 0x200800\n" +
                  vector3 + "  m_LocalScale Vector3f 12 0x200800\n" + vector3 +
                  "  m_Children vector -1 0x10041\n"
                  "    Array Array -1 0x10041 array\n"
                  "      size int 4 0x10041\n"
                  "      data PPtr<Transform> 8 0x10041\n"
                  "        m_FileID int 4 0x10041\n"
                  "        m_PathID int 4 0x10041\n"
                  "  m_Father PPtr<Transform> 8 0x10001\n"
                  "    m_FileID int 4 0x10001\n"
                  "    m_PathID int 4 0x10001\n");
}

TEST_F(StoredBehaviour, EnabledByteIsAlignedAndNormalised)
{
    GameObject* hero = MakeGameObject("Hero");
    ProbeBehaviour* behaviour = AddBehaviour(hero, "b", 0);
    const uint32_t ownerID = static_cast<uint32_t>(hero->GetInstanceID());
    // The flag takes one byte and three zeros of padding, 12 bytes with the owner. The cloning
    // form drops the owner and keeps the padding, which leaves 4.
    EXPECT_EQ(StoredFormWrite(*behaviour), StoredFormWords({ownerID, 0}, {1, 0, 0, 0}));
    EXPECT_EQ(StoredFormWrite(*behaviour, kTransferCloning), StoredFormWords({}, {1, 0, 0, 0}));

    // A stored 2 reads as enabled; reading alone joins no list.
    ProbeBehaviour* read = Create<ProbeBehaviour>(ClassIDs::Camera);
    read->tag = "r";
    // Clears what setting up the first behaviour recorded, so that the empty list expected after
    // reading speaks for the reading alone.
    gProbeEvents.clear();
    EXPECT_EQ(StoredFormRead(StoredFormWords({ownerID, 0}, {2, 0, 0, 0}), *read), 12u);
    EXPECT_TRUE(read->GetEnabled());
    EXPECT_TRUE(gProbeEvents.empty());
    // The later state checks see one consistent flag: joining happens once.
    read->OnAfterLoad(1);
    // The load step and this call both ask for the behaviour to be in its list; together they may
    // leave just one "r add".
    read->UpdateManagerState(true);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"r add"}));
    read->SetEnabled(false);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"r add", "r remove"}));

    // The root's size of 9 is the 8-byte reference plus the flag byte; the three padding bytes
    // that follow in the stored form are not counted.
    EXPECT_EQ(StoredFormTypeTree(*behaviour), "Base Camera 9 0x8000\n"
                                              "  m_GameObject PPtr<GameObject> 8 0x10041\n"
                                              "    m_FileID int 4 0x10041\n"
                                              "    m_PathID int 4 0x10041\n"
                                              "  m_Enabled UInt8 1 0x4101\n");
}

TEST_F(StoredNamedObject, NameIsLengthBytesAndPadding)
{
    // The object is produced without an instance ID, so one is assigned right away, and it is put
    // on the fixture's list by hand because Create is not used here.
    auto* asset = static_cast<StoredFormAsset*>(ProduceObject<StoredFormAsset>(40, kCreateObjectDefault));
    asset->AssignNewInstanceID();
    created.push_back(asset);
    asset->SetName("Lamp!");
    const std::vector<uint8_t> bytes = StoredFormWrite(*asset);
    // Length word and five characters make 9 bytes, so three zeros bring the form to 12, the
    // amount the read below has to consume.
    EXPECT_EQ(bytes, StoredFormWords({5, StoredFormText("Lamp")}, {'!', 0, 0, 0}));

    auto* read = static_cast<StoredFormAsset*>(ProduceObject<StoredFormAsset>(40, kCreateObjectDefault));
    read->AssignNewInstanceID();
    created.push_back(read);
    EXPECT_EQ(StoredFormRead(bytes, *read), 4u + 5 + 3);
    EXPECT_STREQ(read->GetName(), "Lamp!");
    // A constant name stays shared with the constant table.
    const std::vector<uint8_t> textMesh = StoredFormWords({8, StoredFormText("Text"), StoredFormText("Mesh")});
    // Eight characters end on a word boundary, so this name has no padding behind it.
    StoredFormRead(textMesh, *read);
    EXPECT_STREQ(read->GetName(), "TextMesh");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(read->GetName()) & 1u, 0u);
    EXPECT_EQ(StoredFormTypeTree(*read), "Base TextAsset -1 0x8000\n"
                                         "  m_Name string -1 0x8000\n"
                                         "    Array Array -1 0x4001 array\n"
                                         "      size int 4 0x1\n"
                                         "      data char 1 0x1\n");
}

TEST_F(StoredTagManager, TagsLayersAndSortingLayersRoundTrip)
{
    auto* manager = Create<TagManager>(ClassIDs::TagManager);
    // Tags A, B and the closing empty name; user layer 8 "Ground"; sorting layers "Back" (user 3, unique 7) and
    // "Default". The file may name layer 3, which reading ignores.
    auto storedForm = [](const char* layer3Name) {
        // Three tags follow the count: length 1 and 'A', length 1 and 'B', then length 0. Writing
        // each letter as a whole word supplies its three bytes of padding.
        std::vector<uint8_t> bytes = StoredFormWords({3, 1, 'A', 1, 'B', 0});
        // Pads by the total size, which works because everything appended before also ends on a
        // four-byte boundary. An empty text adds just its zero length.
        auto appendString = [&bytes](const std::string& text) {
            const std::vector<uint8_t> length = StoredFormWords({static_cast<uint32_t>(text.size())});
            bytes.insert(bytes.end(), length.begin(), length.end());
            bytes.insert(bytes.end(), text.begin(), text.end());
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        };
        const char* builtinNames[8] = {"Default", "TransparentFX", "Ignore Raycast", layer3Name, "Water", "UI", "", ""};
        // All 32 names are stored, so an unnamed layer still takes a zero length word. Of the
        // layers from 8 on, only the first has a name here.
        for (int i = 0; i < 32; ++i)
            appendString(i < 8 ? builtinNames[i] : (i == 8 ? "Ground" : ""));
        const std::vector<uint8_t> count = StoredFormWords({2});
        bytes.insert(bytes.end(), count.begin(), count.end());
        appendString("Back");
        const std::vector<uint8_t> back = StoredFormWords({3, 7});
        bytes.insert(bytes.end(), back.begin(), back.end());
        appendString("Default");
        const std::vector<uint8_t> defaults = StoredFormWords({0, 0});
        bytes.insert(bytes.end(), defaults.begin(), defaults.end());
        return bytes;
    };
    const std::vector<uint8_t> bytes = storedForm("Three");
    // Reading drops the name of layer 3, so the expected output is the same form with that name
    // empty and not the input itself.
    const std::vector<uint8_t> written = storedForm("");

    EXPECT_EQ(StoredFormRead(bytes, *manager), bytes.size());
    // Stored tags are numbered from 20000 in their order. The closing empty name would be 20002,
    // and looking that number up gives empty text.
    EXPECT_EQ(StringToTag("A"), 20000);
    EXPECT_EQ(StringToTag("B"), 20001);
    EXPECT_EQ(TagToString(20002), "");
    EXPECT_EQ(NameToLayer("Ground"), 8);
    EXPECT_EQ(LayerToName(3), "");
    // "Back" stands before "Default" in the list, which puts the default layer at index 1.
    EXPECT_EQ(manager->GetDefaultSortingLayer(), 1);
    // Values count from the default layer: unique ID 7 is "Back" at index 0, and 0 - 1 is -1.
    EXPECT_EQ(manager->GetSortingLayerValue(7), -1);
    EXPECT_EQ(StoredFormWrite(*manager), written);

    // Remapping visits nothing and changes nothing.
    StoredFormShiftFunctor functor;
    ReferenceRemapVisitor remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    manager->SerializeRemap(remapper);
    EXPECT_TRUE(functor.seen.empty());
    EXPECT_EQ(StoredFormWrite(*manager), written);
}

TEST_F(StoredTagManager, TypeTree)
{
    auto* manager = Create<TagManager>(ClassIDs::TagManager);
    // The 0x800 on tags is found on each node below it too: a string's inner array, 0x4001
    // elsewhere, is 0x4801 here.
    std::string expected = "Base TagManager -1 0x8000\n"
                           "  tags vector -1 0x8800\n"
                           "    Array Array -1 0x8800 array\n"
                           "      size int 4 0x800\n"
                           "      data string -1 0x8800\n"
                           "        Array Array -1 0x4801 array\n"
                           "          size int 4 0x801\n"
                           "          data char 1 0x801\n";
    for (int i = 0; i < 32; ++i)
    {
        // The first eight layers carry 0x10 on all four of their lines, so layer 0 starts with
        // 0x8010 and layer 8 with 0x8000.
        const uint32_t flags = i < 8 ? 0x10 : 0;
        expected += FormatString("  %s %d string -1 0x%x\n", i < 8 ? "Builtin Layer" : "User Layer", i, 0x8000 | flags);
        expected += FormatString("    Array Array -1 0x%x array\n", 0x4001 | flags);
        expected += FormatString("      size int 4 0x%x\n", 0x1 | flags);
        expected += FormatString("      data char 1 0x%x\n", 0x1 | flags);
    }
    // An entry's size is -1 because its name varies in length, although each of its two numbers
    // takes a fixed 4 bytes.
    expected += "  m_SortingLayers vector -1 0x8000\n"
                "    Array Array -1 0x8000 array\n"
                "      size int 4 0x0\n"
                "      data SortingLayerEntry -1 0x8000\n"
                "        name string -1 0x8000\n"
                "          Array Array -1 0x4001 array\n"
                "            size int 4 0x1\n"
                "            data char 1 0x1\n"
                "        userID unsigned int 4 0x0\n"
                "        uniqueID unsigned int 4 0x4000\n";
    EXPECT_EQ(StoredFormTypeTree(*manager), expected);
}
