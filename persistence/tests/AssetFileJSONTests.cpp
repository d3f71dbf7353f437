// Tests of the JSON forms: the field reader visitor, stored bytes walked into JSON, the dump and the description.
#include <gtest/gtest.h>

#include "object/ObjectTypeTree.h"
#include "object/PersistentObjectLoader.h"
#include "persistence/AssetFileDescription.h"
#include "persistence/AssetFileDump.h"
#include "persistence/AssetFileWriter.h"
#include "serialize/StoredObjectJSON.h"
#include "persistence/tests/AssetFileTestSupport.h"
#include "object/tests/SerializeTestSupport.h"

namespace
{
// {"file": F, "pathID": P} stands for instance ID F * 1000 + P; "@n" for n.
class TestReferenceResolver : public JSONReferenceResolver
{
public:
    // Checks that object fields survive the trip between stored bytes, JSON and live objects, and
    // that bad JSON is refused with a message naming the exact place. One group of tests works on
    // a sample object: a field reader fills it from JSON, a type tree walks its bytes into JSON,
    // and the same tree encodes JSON back into bytes. The other group works on whole files,
    // dumping one to JSON and building one from a JSON description. Most of the round trips end in
    // a byte-for-byte comparison, and the resolver here turns JSON references into instance IDs.
    bool ResolveReference(const JSONValue& value, InstanceID& outInstanceID, std::string& outError) override
    {
        // The size test sends a lone "@" on to the refusal below; without it, std::stoi would get
        // empty text and throw.
        if (value.IsString() && value.GetText().size() > 1 && value.GetText()[0] == '@')
        {
            outInstanceID = std::stoi(value.GetText().substr(1));
            return true;
        }
        int64_t file = 0;
        int64_t path = 0;
        // Both Find calls come before the GetInteger calls because they return null for a missing
        // member, and the && chain stops there.
        if (value.IsObject() && value.Find("file") && value.Find("pathID") && value.Find("file")->GetInteger(file) &&
            value.Find("pathID")->GetInteger(path))
        {
            outInstanceID = static_cast<InstanceID>(file * 1000 + path);
            return true;
        }
        outError = "not a test reference";
        return false;
    }
    bool CheckReferencedClass(InstanceID instanceID, int32_t referencedClassID, std::string& outError) override
    {
        return CheckLoadedReferenceClass(instanceID, referencedClassID, outError);
    }
};

// Every kind of field set; references are written in file form, where instance ID F * 1000 + P is object P of
// file F.
void FillSampleWithReferences(SerializeSample& sample)
{
    sample.m_Second = true;
    sample.m_Count = -3;
    sample.m_Text = "five!";
    sample.m_Position = {1, 2, 3};
    sample.m_Matrix.SetTranslate({4, 5, 6});
    sample.m_Target = PPtr<Object>(2005);
    sample.m_Dependencies = {PPtr<Object>(1001), PPtr<Object>(0)};
    sample.m_Bytes = {9, 8, 7};
    sample.m_Table = {{"k", 11}, {"j", -1}};
    // Starts from the loader already installed and replaces one callback, so the opposite mapping
    // that the fixture's SetUp installed stays in force.
    PersistentObjectLoader loader = GetPersistentObjectLoader();
    loader.instanceIDToFileReference = [](InstanceID instanceID, FileReference& outReference) {
        // The inverse of the resolver's arithmetic: instance ID 2005 becomes file 2, path 5, and 0
        // becomes file 0, path 0.
        outReference = {instanceID / 1000, instanceID % 1000};
    };
    SetPersistentObjectLoader(loader);
}

// The bytes walked into JSON by the tree, read through blocks of 64 bytes.
JSONValue WalkStoredBytes(const TypeTree& tree, const std::vector<uint8_t>& bytes, size_t& outBytesRead)
{
    // Small blocks make longer data cross block boundaries, so the walk is also tested where a
    // value does not lie in one piece.
    BlockedBytes blocked(bytes, 64);
    BlockStreamReader stream;
    stream.Init(&blocked.Cacher(), 0, bytes.size());
    JSONValue fields = StoredObjectToJSON(tree, stream);
    // The end position lets the caller check that the walk consumed the whole record and not just
    // a readable part of it.
    outBytesRead = stream.End();
    return fields;
}

// Uses EXPECT because a fatal ASSERT can only stand in a function returning void. A parse failure
// is recorded with the parser's message, and the test then goes on with whatever value is left.
JSONValue ParseOrFail(const std::string& text)
{
    JSONValue value;
    std::string error;
    EXPECT_TRUE(ParseJSON(text, value, error)) << error;
    return value;
}

// Reads the JSON text over an existing sample and returns the reader's error, which is empty on
// success. The sample is not reset first, so a caller can set fields beforehand and see which of
// them the JSON left alone.
std::string ReadSampleJSON(SerializeSample& sample, const std::string& text)
{
    const JSONValue fields = ParseOrFail(text);
    TestReferenceResolver resolver;
    JSONFieldReader reader(fields, &resolver);
    sample.SerializeReadJSON(reader);
    return reader.GetError();
}

// Owns the samples a test makes, so tests neither delete them nor clean up after an early ASSERT
// return.
class AssetFileJSONTest : public AssetFileTest
{
protected:
    void TearDown() override
    {
        // The samples go before the base TearDown, which shuts down the object system they were
        // created under.
        for (Object* object : m_Objects)
            DestroyObjectMemory(object);
        AssetFileTest::TearDown();
    }
    SerializeSample* MakeSample()
    {
        auto* sample = static_cast<SerializeSample*>(ProduceObject<SerializeSample>(40, kCreateObjectDefault));
        m_Objects.push_back(sample);
        return sample;
    }
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(AssetFileJSONTest, FieldReaderFillsEveryFieldKindAndKeepsOmittedOnes)
{
    SerializeSample* sample = MakeSample();
    // These presets make omission visible: m_Count is not in the JSON and must stay 99, while
    // m_Position gives only y, so x and z must keep 7 and 9.
    sample->m_Count = 99;
    sample->m_Position = {7, 8, 9};
    const std::string error = ReadSampleJSON(*sample, R"({
        "m_First": true, "m_Text": "h\u00e9", "m_Position": {"y": -1.5},
        "m_Color": {"r": 0.25, "g": "NaN", "b": 1, "a": 1e-3},
        "m_Target": {"file": 2, "pathID": 7}, "m_Dependencies": ["@4", {"file": 0, "pathID": 0}],
        "m_Bytes": [0, 255], "m_Table": [{"first": "b", "second": -2}, {"first": "a", "second": 3}]})");
    EXPECT_EQ(error, "");
    EXPECT_TRUE(sample->m_First);
    EXPECT_FALSE(sample->m_Second);
    EXPECT_EQ(sample->m_Count, 99);
    // The raw string passes the backslash escape to the JSON parser unchanged. The parser turns
    // U+00E9 into its two UTF-8 bytes, C3 A9.
    EXPECT_EQ(sample->m_Text, "h\xc3\xa9");
    EXPECT_EQ(sample->m_Position, Vector3f(7, -1.5f, 9));
    EXPECT_EQ(sample->m_Color.r, 0.25f);
    // JSON has no number for NaN, so it is given as a string. NaN compares unequal even to itself,
    // which rules out EXPECT_EQ here.
    EXPECT_TRUE(std::isnan(sample->m_Color.g));
    EXPECT_EQ(sample->m_Color.a, 0.001f);
    EXPECT_EQ(sample->m_Target.GetInstanceID(), 2007);
    ASSERT_EQ(sample->m_Dependencies.size(), 2u);
    // The "@4" form gives the ID directly, while the object form is computed: 0 * 1000 + 0 = 0 for
    // the next entry.
    EXPECT_EQ(sample->m_Dependencies[0].GetInstanceID(), 4);
    EXPECT_EQ(sample->m_Dependencies[1].GetInstanceID(), 0);
    EXPECT_EQ(sample->m_Bytes, (std::vector<uint8_t>{0, 255}));
    // The JSON gives "b" before "a"; the map orders by key, so the order of the pairs in the input
    // does not matter.
    EXPECT_EQ(sample->m_Table, (std::map<std::string, int32_t>{{"a", 3}, {"b", -2}}));
}

TEST_F(AssetFileJSONTest, FieldReaderRefusalsNameTheField)
{
    struct RefusalCase
    {
        const char* fields;
        const char* error;
    };
    // Each message starts with the path of the offending field, with dots for members and brackets
    // for array elements. A number that does not fit also gives its place in the text: in the
    // m_Count cases the brace, the quoted name, the colon and the space fill columns 1 to 12, so
    // the number starts at column 13. 3000000000 is refused because an int ends at 2147483647.
    const RefusalCase cases[] = {
        {R"({"m_Nmae": 1})", "m_Nmae: no such field"},
        {R"({"m_Position": {"x": 1, "w": 2}})", "m_Position.w: no such field"},
        {R"({"m_Count": "3"})", "m_Count: expected an integer of type int"},
        {R"({"m_Count": 3000000000})", "m_Count: 3000000000 (line 1, column 13) is not a value of type int"},
        {R"({"m_Count": 1.5})", "m_Count: 1.5 (line 1, column 13) is not a value of type int"},
        {R"({"m_Bytes": [1, 256]})", "m_Bytes[1]: 256 (line 1, column 17) is not a value of type UInt8"},
        {R"({"m_First": 1})", "m_First: expected true or false"},
        {R"({"m_Text": 5})", "m_Text: expected a string"},
        {R"({"m_Rect": {"x": "wide"}})", "m_Rect.x: expected a number"},
        {R"({"m_Dependencies": {}})", "m_Dependencies: expected an array"},
        {R"({"m_Target": 12})", "m_Target: not a test reference"},
        {R"({"m_Table": [{"first": "a", "second": 1, "third": 2}]})", "m_Table[0].third: no such field"},
        {R"([])", "expected an object of fields"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.fields);
        // A new sample for each case keeps fields filled before one refusal from affecting the
        // next.
        EXPECT_EQ(ReadSampleJSON(*MakeSample(), c.fields), c.error);
    }
    // Without a resolver, a reference cannot be given.
    const JSONValue fields = ParseOrFail(R"({"m_Target": null})");
    JSONFieldReader reader(fields, nullptr);
    MakeSample()->SerializeReadJSON(reader);
    EXPECT_EQ(reader.GetError(), "m_Target: references need a description to resolve them");
}

TEST_F(AssetFileJSONTest, StoredBytesWalkIntoJSONThatFillsAnEqualObject)
{
    SerializeSample* sample = MakeSample();
    FillSampleWithReferences(*sample);
    // With this option references are written as file and path pairs through the loader callback
    // that the fill step installed, which is the form the walk turns into "file" and "pathID".
    const std::vector<uint8_t> bytes = WriteObjectToBytes(*sample, kTransferFileReferences);

    TypeTree tree;
    GenerateTypeTree(*sample, tree, 0);
    size_t bytesRead = 0;
    const JSONValue fields = WalkStoredBytes(tree, bytes, bytesRead);
    // Equal counts show that the tree describes every stored byte; a field missing at the end of
    // the tree would leave some unread.
    EXPECT_EQ(bytesRead, bytes.size());
    const std::string text = WriteJSON(fields);
    // The vector directly follows a five-character string, so 1, 2, 3 come out right only if the
    // walk resumes at the correct byte after the text.
    EXPECT_NE(text.find("\"m_Text\": \"five!\",\n  \"m_Position\": {\n    \"x\": 1,\n    \"y\": 2,\n    \"z\": 3\n  },"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"m_Target\": {\n    \"file\": 2,\n    \"pathID\": 5\n  },"), std::string::npos) << text;
    EXPECT_NE(text.find("\"m_Bytes\": [\n    9,\n    8,\n    7\n  ],"), std::string::npos) << text;
    // "j" comes first although the sample was filled with "k" first, because the map is stored in
    // key order.
    EXPECT_NE(text.find("\"m_Table\": [\n    {\n      \"first\": \"j\",\n      \"second\": -1\n    },"), std::string::npos)
        << text;

    // The walked JSON is a description of the same object: read back and rewritten, the bytes are equal.
    SerializeSample* copy = MakeSample();
    TestReferenceResolver resolver;
    JSONFieldReader reader(fields, &resolver);
    copy->SerializeReadJSON(reader);
    EXPECT_EQ(reader.GetError(), "");
    // Comparing bytes covers all the stored fields at once, including those whose JSON text is not
    // checked above.
    EXPECT_EQ(WriteObjectToBytes(*copy, kTransferFileReferences), bytes);
}

TEST_F(AssetFileJSONTest, FieldsEncodedByTheTreeFromJSONAreTheWritersInMemoryBytes)
{
    SerializeSample* sample = MakeSample();
    FillSampleWithReferences(*sample);
    TypeTree tree;
    GenerateTypeTree(*sample, tree, 0);
    size_t bytesRead = 0;
    // The JSON comes from the file form, so each reference is a pair here. The encoder has to send
    // it through the resolver to get an instance ID again: {2, 5} becomes 2005.
    const JSONValue fields = WalkStoredBytes(tree, WriteObjectToBytes(*sample, kTransferFileReferences), bytesRead);

    // Every field given: the bytes of the in-memory writer, references as instance IDs.
    TestReferenceResolver resolver;
    std::vector<uint8_t> encoded;
    std::string error;
    // The range starts at the root's children because the root node stands for the object itself,
    // while the JSON object holds its fields directly.
    ASSERT_TRUE(StoredFieldsFromJSON(tree.m_Children.begin(), tree.m_Children.end(), fields, &resolver, encoded, error))
        << error;
    // Option 0 leaves out the file-reference form, so this writer stores instance IDs, unlike the
    // bytes the JSON was walked from.
    EXPECT_EQ(encoded, WriteObjectToBytes(*sample, 0));

    // Nothing given: every value zero, as in an object whose identity defaults are cleared too.
    std::vector<uint8_t> zeros;
    ASSERT_TRUE(StoredFieldsFromJSON(tree.m_Children.begin(), tree.m_Children.end(), JSONValue::MakeObject(), &resolver,
                                     zeros, error));
    SerializeSample* cleared = MakeSample();
    // The encoder has no object to take defaults from and writes zero for an omitted field, where
    // the field reader would have kept the object's value. The rotation and the matrix therefore
    // have to be zeroed by hand before the bytes can match.
    cleared->m_Rotation = Quaternionf(0, 0, 0, 0);
    cleared->m_Matrix = Matrix4x4f();
    std::fill(std::begin(cleared->m_Matrix.m_Data), std::end(cleared->m_Matrix.m_Data), 0.0f);
    EXPECT_EQ(zeros, WriteObjectToBytes(*cleared, 0));

    struct EncodeRefusal
    {
        const char* fields;
        const char* error;
    };
    const EncodeRefusal refusals[] = {
        {R"({"m_Count": 1.5})", "m_Count: 1.5 (line 1, column 13) is not a value of type int"},
        {R"({"m_Text": 3})", "m_Text: expected a string"},
        {R"({"m_Position": {"x": 1, "w": 2}})", "m_Position.w: no such field"},
        {R"({"m_Position": 1})", "m_Position: expected an object"},
        {R"({"m_Dependencies": {}})", "m_Dependencies: expected an array"},
        {R"({"m_Dependencies": ["@5", "x"]})", "m_Dependencies[1]: not a test reference"},
        {R"({"m_Table": [{"first": "a", "second": true}]})", "m_Table[0].second: expected an integer of type int"},
    };
    for (const EncodeRefusal& c : refusals)
    {
        SCOPED_TRACE(c.fields);
        std::vector<uint8_t> bytes;
        // The error string is shared by all the cases, so the exact comparison below also shows
        // that a refusal replaces the earlier text and does not add to it.
        EXPECT_FALSE(StoredFieldsFromJSON(tree.m_Children.begin(), tree.m_Children.end(), ParseOrFail(c.fields),
                                          &resolver, bytes, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(AssetFileJSONTest, HandWrittenFileDumpsToTheExpectedJSON)
{
    // Version 9: local ID 2, class 49, value 7, label "hi", reference to (1, 3); one external.
    FixtureBytes metadata;
    // Version text with its terminator takes 8 bytes and the four words 16. The object entry adds
    // 20, the external with its count 31 and the closing empty text 1, which gives the 76 checked
    // below.
    metadata.Text("1.0.0f1").Little32(9).Little32(0).Little32(0).Little32(1);
    metadata.Little32(2).Little32(0).Little32(20).Little32(49).Word16(49, false).Word16(0, false);
    // The word 0x0000ABCD appears in the dump as "dcba0000", since each GUID word is printed from
    // its lowest hex digit upwards.
    metadata.Little32(1).Text("").Little32(0x0000ABCD).Little32(0).Little32(0).Little32(0).Little32(3).Text("lib/x");
    metadata.Text("");
    FixtureBytes file;
    ASSERT_EQ(metadata.Size(), 76u);
    // The header is five words, 20 bytes: metadata size, file size, version, data offset and a
    // zero. The metadata ends at 20 + 76 = 96, where the data starts, and the 20-byte object
    // brings the file to 116. The header words are big-endian although the metadata is
    // little-endian, so changing any piece means updating these sizes too.
    file.Big32(76).Big32(116).Big32(9).Big32(96).Big32(0);
    file.Append(metadata.Bytes()).PadTo(96).Append(AssetTestObjectBytes(7, "hi", 1, 3));
    ASSERT_EQ(file.Size(), 116u);

    MemoryAssetSource source(file.Bytes());
    AssetFile asset;
    ASSERT_TRUE(source.Open(asset));
    EXPECT_EQ(WriteJSON(DumpAssetFileToJSON(asset)), R"({
  "objects": [
    {
      "pathID": 2,
      "classID": 49,
      "class": "TextAsset",
      "fields": {
        "m_Value": 7,
        "m_Label": "hi",
        "m_Other": {
          "file": 1,
          "pathID": 3
        }
      }
    }
  ],
  "externals": [
    {
      "path": "lib/x",
      "type": 3,
      "guid": "dcba0000000000000000000000000000"
    }
  ]
}
)");
}

TEST_F(AssetFileJSONTest, DescriptionBuildsAFileThatDumpsBackToTheSameValues)
{
    // Covers the ways to name a target: "@b" points forward to an object described later, {"file":
    // 1} picks the first external, and {"file": 0} means this file by path ID. Object "b" omits
    // two fields to show that they come out as zero and empty.
    const JSONValue document = ParseOrFail(R"({
        "objects": [
            {"id": "a", "class": "TextAsset", "fields": {"m_Value": 1, "m_Label": "first", "m_Other": "@b"}},
            {"id": "b", "class": "TextAsset", "pathID": 1, "fields": {"m_Other": {"file": 1, "pathID": 6}}},
            {"class": "MonoBehaviour", "fields": {"m_Other": {"file": 0, "pathID": 1}}}
        ],
        "externals": [{"path": "lib/x", "type": 3, "guid": "dcba0000000000000000000000000001"}]})");
    AssetFileDescription description;
    std::string error;
    ASSERT_TRUE(description.Load(document, error)) << error;
    EXPECT_EQ(description.GetPathID(0), 2);  // path ID 1 is given to "b"
    // Path IDs 1 and 2 are taken by then, so the third object, which asks for none, gets the next
    // free one.
    EXPECT_EQ(description.GetPathID(2), 3);
    AssetFileWriter writer;
    description.AddToWriter(writer);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));

    MemoryAssetSource source(bytes);
    AssetFile file;
    ASSERT_TRUE(source.Open(file));
    const JSONValue dump = DumpAssetFileToJSON(file);
    const JSONValue& objects = *dump.Find("objects");
    ASSERT_EQ(objects.Size(), 3u);
    // Table order is path-ID order.
    EXPECT_EQ(WriteJSON(*objects[0].Find("fields")), "{\n  \"m_Value\": 0,\n  \"m_Label\": \"\",\n  \"m_Other\": {\n    \"file\": 1,\n    \"pathID\": 6\n  }\n}\n");
    // The "@b" reference has become file 0, path 1; the textual id is used only while loading and
    // does not reach the file.
    EXPECT_EQ(WriteJSON(*objects[1].Find("fields")), "{\n  \"m_Value\": 1,\n  \"m_Label\": \"first\",\n  \"m_Other\": {\n    \"file\": 0,\n    \"pathID\": 1\n  }\n}\n");
    EXPECT_EQ(objects[2].Find("class")->GetText(), "MonoBehaviour");
    EXPECT_EQ(WriteJSON(*dump.Find("externals")), "[\n  {\n    \"path\": \"lib/x\",\n    \"type\": 3,\n    \"guid\": \"dcba0000000000000000000000000001\"\n  }\n]\n");

    // The dump is a description of the same file.
    AssetFileDescription again;
    // The dump gives a path ID for each object and writes references as pairs, so this load relies
    // on explicit numbers where the first relied on ids and assignment.
    ASSERT_TRUE(again.Load(dump, error)) << error;
    AssetFileWriter againWriter;
    again.AddToWriter(againWriter);
    std::vector<uint8_t> againBytes;
    ASSERT_TRUE(againWriter.WriteToBytes(againBytes));
    // Equal bytes show that the dump lost nothing the writer needs, including table order and
    // externals.
    EXPECT_EQ(againBytes, bytes);
}

TEST_F(AssetFileJSONTest, DescriptionRefusalsNameTheObject)
{
    struct RefusalCase
    {
        const char* document;
        const char* error;
    };
    // The prefix tells where in the description the fault lies, and a fault inside the fields adds
    // the field's own path. File numbers count externals from 1, since 0 is the described file
    // itself; file 2 is therefore out of range when there are no externals.
    const RefusalCase cases[] = {
        {R"({"objects": [{"class": "TextAsset", "fields": {"m_Other": "@nobody"}}]})",
         "objects[0].fields: m_Other: no object has the id \"nobody\""},
        {R"({"objects": [{"class": "TextAsset", "fields": {"m_Other": {"file": 0, "pathID": 9}}}]})",
         "objects[0].fields: m_Other: no object of this file has the path ID 9"},
        {R"({"objects": [{"class": "TextAsset", "fields": {"m_Other": {"file": 2, "pathID": 9}}}]})",
         "objects[0].fields: m_Other: file 2 is not one of the 0 externals"},
        {R"({"objects": [{"class": "TextAsset", "fields": {"m_Other": {"file": 0}}}]})",
         "objects[0].fields: m_Other: expected a reference: \"@id\", {\"file\": N, \"pathID\": P} or null"},
        {R"({"objects": [{"class": "TextAsset", "pathID": 0}]})",
         "objects[0]: \"pathID\" must be a positive 32-bit integer"},
        {R"({"objects": [{"id": "a", "class": "TextAsset"}, {"id": "a", "class": "TextAsset"}]})",
         "objects[1]: id \"a\" is used twice"},
        {R"({"objects": [], "externals": [{"path": "x", "guid": "ABCD"}]})",
         "externals[0]: \"guid\" must be 32 lower-case hex digits"},
        {R"({"objects": [{"fields": {}}]})", "objects[0]: \"class\" must be a class name"},
        {R"({"externals": []})", "description: \"objects\" must be an array"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.document);
        // A new description for each case keeps ids and path IDs from one document out of the
        // next, where they could cause a false duplicate.
        AssetFileDescription description;
        std::string error;
        EXPECT_FALSE(description.Load(ParseOrFail(c.document), error));
        EXPECT_EQ(error, c.error);
    }
}
