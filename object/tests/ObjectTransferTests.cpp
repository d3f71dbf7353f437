// Tests of one object through every visitor: write, read back, remap, and the dependency collector.
#include <gtest/gtest.h>

#include <set>

#include "core/ThreadID.h"
#include "object/PersistentObjectLoader.h"
#include "object/IDCollectorFunctor.h"
#include "object/tests/SerializeTestSupport.h"

namespace
{
// A stand-in persistent manager: file references are (file, path) = (ID / 1000, ID % 1000) for IDs of files,
// run-time IDs (negative) have none, and file 7 is unknown.
void ObjectTransferToFileReference(InstanceID instanceID, FileReference& outReference)
{
    // For zero and negative IDs the output is left untouched, so the caller must pass in a null
    // reference. ID 2005 becomes file 2, path 5.
    if (instanceID > 0)
        outReference = {instanceID / 1000, instanceID % 1000};
}

void ObjectTransferFromFileReference(const FileReference& reference, InstanceID& outInstanceID)
{
    // The inverse of the function above, so file 2, path 5 gives 2005 again; the unknown file 7
    // gives the null ID 0.
    outInstanceID = reference.fileID == 7 ? 0 : reference.fileID * 1000 + reference.pathID;
}

// Adds 1000 to every ID it sees and records the meta flags.
class ShiftFunctor : public GenerateIDFunctor
{
public:
    // Records the ID as it was before the shift; the returned value is what a remap with
    // write-back stores in the field.
    InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t metaFlags) override
    {
        seen.emplace_back(instanceID, metaFlags);
        return instanceID + 1000;
    }
    std::vector<std::pair<InstanceID, uint32_t>> seen;
};

class ObjectTransferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        PersistentObjectLoader loader;
        loader.instanceIDToFileReference = ObjectTransferToFileReference;
        loader.fileReferenceToInstanceID = ObjectTransferFromFileReference;
        SetPersistentObjectLoader(loader);
    }
    void TearDown() override
    {
        // Objects are deleted while the loader and the object system are still in place, because
        // deleting one uses both the map and the loader's hooks.
        for (Object* object : m_Objects)
            DeleteObjectNow(object);
        SetPersistentObjectLoader({});
        CleanupObjectSystem();
    }

    // The sample gets a run-time ID and belongs to the fixture, which deletes it in TearDown, so
    // tests must not delete it themselves.
    SerializeSample* MakeSample()
    {
        auto* sample = static_cast<SerializeSample*>(ProduceObject<SerializeSample>(40, kCreateObjectDefault));
        sample->AssignNewInstanceID();
        m_Objects.push_back(sample);
        return sample;
    }

    // Gives the fields values that show mistakes: a text of five characters and three bytes both
    // need padding, and the dependencies mix a file object, a null and a run-time object.
    static void Fill(SerializeSample& sample)
    {
        sample.m_First = true;
        sample.m_Count = -3;
        sample.m_Text = "five!";
        sample.m_Position = {1, 2, 3};
        sample.m_Rotation = {0, 0, 0.5f, 1};
        sample.m_Matrix.SetTranslate({4, 5, 6});
        sample.m_Color = {0.25f, 0.5f, 0.75f, 1};
        sample.m_Rect = {1, 2, 3, 4};
        sample.m_Target = PPtr<Object>(2005);
        sample.m_Dependencies = {PPtr<Object>(1001), PPtr<Object>(0), PPtr<Object>(-12)};
        sample.m_Bytes = {9, 8, 7};
        sample.m_Table = {{"k", 11}};
    }

    // Leaves out m_Target and m_Dependencies, because the file form does not bring run-time
    // references back; callers compare those themselves. The math types compared with memcmp must
    // match bit for bit.
    static void ExpectSameFields(const SerializeSample& a, const SerializeSample& b)
    {
        EXPECT_EQ(a.m_First, b.m_First);
        EXPECT_EQ(a.m_Second, b.m_Second);
        EXPECT_EQ(a.m_Count, b.m_Count);
        EXPECT_EQ(a.m_Text, b.m_Text);
        EXPECT_EQ(a.m_Position, b.m_Position);
        EXPECT_EQ(memcmp(&a.m_Rotation, &b.m_Rotation, sizeof(Quaternionf)), 0);
        EXPECT_EQ(memcmp(&a.m_Matrix, &b.m_Matrix, sizeof(Matrix4x4f)), 0);
        EXPECT_EQ(memcmp(&a.m_Color, &b.m_Color, sizeof(ColorRGBAf)), 0);
        EXPECT_EQ(a.m_Rect, b.m_Rect);
        EXPECT_EQ(a.m_Bytes, b.m_Bytes);
        EXPECT_EQ(a.m_Table, b.m_Table);
    }

    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(ObjectTransferTest, WrittenObjectReadsBackInBothReferenceForms)
{
    SerializeSample* source = MakeSample();
    Fill(*source);
    // With options 0 a reference is stored as its instance ID; with the flag it is stored as file
    // and path. Both take 8 bytes, so the size below holds for either form.
    for (uint32_t options : {0u, uint32_t(kTransferFileReferences)})
    {
        SCOPED_TRACE(options);
        const std::vector<uint8_t> bytes = WriteObjectToBytes(*source, options);
        // bools + padding, int, 4 + "five!" + 3, 12 + 16 + 64 + 16 + 16 math, reference, 3 references + count,
        // 3 bytes + count + 1 padding, map of one ("k" padded, 11) + count.
        EXPECT_EQ(bytes.size(), 4u + 4 + 12 + 124 + 8 + 28 + 8 + 16);
        // The data is 204 bytes long. Blocks of 8 make larger fields such as the 64-byte matrix
        // span several blocks, while the two larger sizes hold everything in one.
        for (size_t blockSize : {8, 256, 102400})
        {
            SCOPED_TRACE(blockSize);
            SerializeSample* read = MakeSample();
            // The reader returns how much it consumed; a match with the full size shows that
            // reading and writing agree on all padding.
            EXPECT_EQ(ReadObjectFromBytes(bytes, *read, blockSize, options), bytes.size());
            ExpectSameFields(*source, *read);
            if (options == 0)
            {
                EXPECT_EQ(read->m_Target.GetInstanceID(), 2005);
                EXPECT_EQ(read->m_Dependencies, source->m_Dependencies);
            }
            else
            {
                // A run-time object has no file reference and comes back null.
                EXPECT_EQ(read->m_Target.GetInstanceID(), 2005);
                EXPECT_EQ(read->m_Dependencies, (std::vector<PPtr<Object>>{PPtr<Object>(1001), {}, {}}));
            }
        }
    }
}

TEST_F(ObjectTransferTest, ReferencesInBothForms)
{
    struct Case
    {
        uint32_t options;
        InstanceID written;
        std::vector<uint8_t> bytes;
        InstanceID read;
    };
    // A reference is two 32-bit words: the instance ID and 0 in memory form, file and path in file
    // form. -12 is 0xFFFFFFF4 in two's complement.
    const Case cases[] = {
        {0, 0, LittleEndianWords({0, 0}), 0},
        {kTransferFileReferences, 0, LittleEndianWords({0, 0}), 0},
        {0, -12, LittleEndianWords({0xFFFFFFF4, 0}), -12},
        {kTransferFileReferences, -12, LittleEndianWords({0, 0}), 0},  // run-time object: stored as null
        {kTransferFileReferences, 3042, LittleEndianWords({3, 42}), 3042},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        PPtr<Object> reference(c.written);
        EXPECT_EQ(WriteValueToBytes(reference, c.options), c.bytes);
        // Starts at 77, so a read that leaves the reference untouched fails even where null is
        // expected.
        PPtr<Object> read(77);
        ReadValueFromBytes(c.bytes, read, 256, c.options);
        EXPECT_EQ(read.GetInstanceID(), c.read);
    }
    // In memory form the second word is ignored; in file form an unknown file gives null.
    PPtr<Object> read;
    ReadValueFromBytes(LittleEndianWords({55, 99}), read, 256, 0);
    EXPECT_EQ(read.GetInstanceID(), 55);
    ReadValueFromBytes(LittleEndianWords({7, 5}), read, 256, kTransferFileReferences);
    EXPECT_EQ(read.GetInstanceID(), 0);
}

TEST_F(ObjectTransferTest, RemapVisitsEveryReferenceWithItsFieldFlags)
{
    SerializeSample* sample = MakeSample();
    Fill(*sample);
    // The pass without write-back comes first and must leave the sample unchanged, since the
    // second pass is expected to see the same four IDs.
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        ShiftFunctor functor;
        ReferenceRemapVisitor remapper(0, writeBack);
        remapper.SetGenerateIDFunctor(&functor);
        sample->SerializeRemap(remapper);
        // Null references are visited too. m_Target carries no flags, while each element of
        // m_Dependencies carries the 0x40 of its field.
        EXPECT_EQ(functor.seen, (std::vector<std::pair<InstanceID, uint32_t>>{
                                    {2005, 0}, {1001, 0x40}, {0, 0x40}, {-12, 0x40}}));
        // A field's flags are dropped once it is done, so they do not leak into whatever is
        // visited next.
        EXPECT_EQ(remapper.GetCurrentMetaFlags(), 0u);
    }
    // Each stored ID is its old value plus 1000: 2005 gives 3005, the null 0 gives 1000 and -12
    // gives 988.
    EXPECT_EQ(sample->m_Target.GetInstanceID(), 3005);
    EXPECT_EQ(sample->m_Dependencies, (std::vector<PPtr<Object>>{PPtr<Object>(2001), PPtr<Object>(1000),
                                                                  PPtr<Object>(988)}));
    EXPECT_EQ(sample->m_Text, "five!");
}

TEST_F(ObjectTransferTest, CollectorFollowsStrongReferencesOnce)
{
    // a -> b (strong), b -> a and b -> itself (strong), b -> c (weak), a -> 424242 (strong, never loadable).
    SerializeSample* a = MakeSample();
    SerializeSample* b = MakeSample();
    SerializeSample* c = MakeSample();
    // m_Dependencies holds the strong references and m_Target the weak one, so c can be reached
    // only through a reference the collector does not follow.
    a->m_Dependencies = {PPtr<Object>(b->GetInstanceID()), PPtr<Object>(424242)};
    b->m_Dependencies = {PPtr<Object>(a->GetInstanceID()), PPtr<Object>(b->GetInstanceID())};
    b->m_Target = PPtr<Object>(c->GetInstanceID());

    std::set<InstanceID> collected;
    // The starting object is part of the result. The cycle between a and b ends because an ID
    // already collected is not entered again, and 424242 is left out because no object can be
    // loaded for it.
    CollectObjectDependencies(*a, collected);
    EXPECT_EQ(collected, (std::set<InstanceID>{a->GetInstanceID(), b->GetInstanceID()}));

    collected.clear();
    // An object without references still collects itself.
    CollectObjectDependencies(*c, collected);
    EXPECT_EQ(collected, std::set<InstanceID>{c->GetInstanceID()});
}
