// AssetFileDump: every object of an open asset file as JSON, walked by the type tree of its class.
#include "persistence/AssetFileDump.h"

#include <map>
#include <memory>

#include "core/FormatString.h"
#include "core/GUID.h"
#include "core/Log.h"
#include "object/ClassIDs.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "object/ObjectTypeTree.h"
#include "persistence/AssetFile.h"
#include "serialize/BlockStreamReader.h"
#include "serialize/StoredObjectJSON.h"
#include "serialize/TypeTreeBuilder.h"

namespace
{
// The tree of each class, from a fresh instance; false when the class cannot be created.
class AssetDumpTypeTrees
{
public:
    // Builds a class's tree on the first request and hands out the same pointer afterwards. The
    // map owns the trees, so a returned pointer is valid as long as this object lives, which in
    // AssetDumpDocument is the whole dump.
    const TypeTree* Find(int32_t classID)
    {
        auto found = m_Trees.find(classID);
        if (found != m_Trees.end())
            return found->second.get();
        // Indexing the map inserts a null entry before the class is tried. When creation fails the
        // null stays, so later objects of that class get their answer from the lookup above
        // without a second attempt.
        std::unique_ptr<TypeTree>& tree = m_Trees[classID];
        if (Object* object = Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault))
        {
            tree = std::make_unique<TypeTree>();
            GenerateTypeTree(*object, *tree, 0);
            UnloadObjectNow(object);
        }
        return tree.get();
    }

private:
    std::map<int32_t, std::unique_ptr<TypeTree>> m_Trees;
};

JSONValue AssetDumpExternalReference(const FileIdentifier& identifier)
{
    JSONValue external = JSONValue::MakeObject();
    external.Set("path", JSONValue::MakeString(identifier.pathName));
    external.Set("type", JSONValue::MakeInteger(identifier.type));
    external.Set("guid", JSONValue::MakeString(GUIDToString(identifier.guid)));
    return external;
}

// Failure is told through outError alone: the caller tests whether it holds text, so it must be
// empty on entry and a refusing objectTrees must fill it. A class that cannot be created is no
// failure here; it is logged and the dump goes on. The path ID and class ID are set before the
// first return, and AssetDumpShortForms relies on finding both in every object.
JSONValue AssetDumpObject(AssetFile& file, const AssetObjectEntry& entry, AssetDumpTypeTrees& trees,
                          AssetDumpObjectTrees* objectTrees, std::string& outError)
{
    const std::string& className = ClassRegistry::GetClassName(entry.classID);
    JSONValue object = JSONValue::MakeObject();
    object.Set("pathID", JSONValue::MakeInteger(entry.localID));
    object.Set("classID", JSONValue::MakeInteger(entry.classID));
    object.Set("class", JSONValue::MakeString(className));
    const TypeTree* tree = trees.Find(entry.classID);
    if (tree == nullptr)
    {
        ErrorString(FormatString("Could not produce class with ID %d", entry.classID).c_str());
        object.Set("fields", JSONValue());
        return object;
    }
    const TypeTree* objectTree = nullptr;
    if (objectTrees != nullptr && !objectTrees->FindObjectTree(file, entry, *tree, objectTree, outError))
        return object;
    // A null objectTree means the class's own tree describes the whole object.
    if (objectTree != nullptr)
        tree = objectTree;
    size_t bytesRead = 0;
    bool corrupted = false;
    object.Set("fields", ReadAssetObjectFields(file, entry, *tree, bytesRead, &corrupted));
    if (corrupted)
    {
        outError = FormatString("the data of path ID %d (%s) is corrupted", entry.localID, className.c_str());
        return object;
    }
    // A difference in length is logged but does not stop the dump. If the tree takes 36 bytes of a
    // 40-byte entry, the fields read from those 36 are kept.
    if (bytesRead != entry.byteSize)
        ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d "
                                 "bytes)",
                                 className.c_str(), static_cast<int>(bytesRead), static_cast<int>(entry.byteSize))
                        .c_str());
    return object;
}

// Walks from the class up through its super classes, so a class counts as its own base. The walk
// ends at the first ID that is not positive.
bool AssetDumpIsA(int32_t classID, int32_t baseClassID)
{
    for (int32_t current = classID; current > 0; current = ClassRegistry::GetSuperClassID(current))
        if (current == baseClassID)
            return true;
    return false;
}

// The dump in the description's short forms wherever they build the same bytes again: components by reference
// alone when the stored class ID is the referenced object's, and a father's m_Children left out when it lists
// exactly the transforms whose m_Father names it, in file order.
void AssetDumpShortForms(JSONValue& objects)
{
    // The class IDs are collected in a pass of their own, because a game object may stand in the
    // table before the components it refers to.
    std::map<int64_t, int64_t> classByPathID;
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        int64_t pathID = 0;
        int64_t classID = 0;
        if (objects[i].Find("pathID")->GetInteger(pathID) && objects[i].Find("classID")->GetInteger(classID))
            classByPathID[pathID] = classID;
    }
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        JSONValue& object = objects[i];
        int64_t classID = 0;
        int64_t pathID = 0;
        object.Find("classID")->GetInteger(classID);
        object.Find("pathID")->GetInteger(pathID);
        const int64_t fieldsAt = object.FindIndex("fields");
        // Objects whose class could not be created have null fields and nothing to shorten.
        if (fieldsAt < 0 || !object[static_cast<size_t>(fieldsAt)].IsObject())
            continue;
        JSONValue& fields = object[static_cast<size_t>(fieldsAt)];
        if (classID == ClassIDs::GameObject)
        {
            const int64_t componentsAt = fields.FindIndex("m_Component");
            JSONValue* components = componentsAt >= 0 ? &fields[static_cast<size_t>(componentsAt)] : nullptr;
            for (size_t c = 0; components != nullptr && components->IsArray() && c < components->Size(); ++c)
            {
                JSONValue& element = (*components)[c];
                const JSONValue* first = element.Find("first");
                const JSONValue* second = element.Find("second");
                int64_t storedClassID = 0;
                // A missing reference, or one into another file, gives 0, the null path ID. The
                // class of such a component cannot be looked up here, so its entry keeps the
                // stored form.
                const int64_t componentPathID = LocalReferencePathID(second);
                auto found = classByPathID.find(componentPathID);
                // The stored class ID may be dropped only if it can be found again from the
                // object. With "first" 4 and "second" naming path ID 7, the entry is shortened
                // when object 7 has class ID 4; if object 7 has class ID 20, the 4 would be lost,
                // so the entry stays as it is.
                if (first == nullptr || !first->GetInteger(storedClassID) || found == classByPathID.end() ||
                    found->second != storedClassID)
                    continue;
                // The short form is built aside because second points into element, which the
                // assignment replaces.
                JSONValue shortForm = JSONValue::MakeObject();
                shortForm.Set("component", *second);
                element = std::move(shortForm);
            }
        }
        if (!AssetDumpIsA(static_cast<int32_t>(classID), ClassIDs::Transform))
            continue;
        const JSONValue* children = fields.Find("m_Children");
        if (children == nullptr)
            continue;
        // Rebuilds the list of children that a description without m_Children would produce, by
        // looking through all objects for transforms whose father is this one. Dropping m_Children
        // from one object does not disturb later turns, since they read just the IDs and m_Father
        // of the others.
        JSONValue derived = JSONValue::MakeArray();
        for (size_t j = 0; j < objects.Size(); ++j)
        {
            int64_t otherClassID = 0;
            const JSONValue* otherFields = objects[j].Find("fields");
            // A transform without a father in this file yields 0 from LocalReferencePathID, so the
            // test for pathID 0 keeps such transforms from being taken for children of an object
            // with that ID.
            if (j == i || otherFields == nullptr || !otherFields->IsObject() ||
                !objects[j].Find("classID")->GetInteger(otherClassID) ||
                !AssetDumpIsA(static_cast<int32_t>(otherClassID), ClassIDs::Transform) ||
                LocalReferencePathID(otherFields->Find("m_Father")) != pathID || pathID == 0)
                continue;
            JSONValue reference = JSONValue::MakeObject();
            reference.Set("file", JSONValue::MakeInteger(0));
            reference.Set("pathID", *objects[j].Find("pathID"));
            derived.Append(std::move(reference));
        }
        // Comparing the written text makes count, order and form of the references matter. Stored
        // children 5, 9 with object 9 earlier in the table derive as 9, 5, so m_Children stays. An
        // empty stored list equals an empty derived one and is left out.
        if (WriteJSON(derived) != WriteJSON(*children))
            continue;
        // Copies every other member in its old order. After the assignment below, children no
        // longer points to a valid value.
        JSONValue without = JSONValue::MakeObject();
        for (size_t f = 0; f < fields.Size(); ++f)
            if (fields.KeyAt(f) != "m_Children")
                without.Set(fields.KeyAt(f), fields[f]);
        fields = std::move(without);
    }
}

// outDocument is assigned after every object was read, so a dump that stops leaves it as the
// caller passed it.
bool AssetDumpDocument(AssetFile& file, AssetDumpObjectTrees* objectTrees, JSONValue& outDocument,
                       std::string& outError)
{
    AssetDumpTypeTrees trees;
    JSONValue objects = JSONValue::MakeArray();
    for (const AssetObjectEntry& entry : file.GetObjects())
    {
        if (entry.destroyed != 0)
            continue;
        objects.Append(AssetDumpObject(file, entry, trees, objectTrees, outError));
        if (!outError.empty())
        {
            // The failing object was already appended, so its index is the last one. Destroyed
            // entries are not counted: with table entry 1 destroyed, a fault in entry 2 is
            // reported as objects[1].
            outError = FormatString("objects[%zu]: %s", objects.Size() - 1, outError.c_str());
            return false;
        }
    }
    // Needs the complete list, as components and children may refer to objects anywhere in the
    // table.
    AssetDumpShortForms(objects);
    JSONValue externals = JSONValue::MakeArray();
    // Table order must be kept and no entry left out, because a reference's file number N names
    // externals[N - 1].
    for (const FileIdentifier& identifier : file.GetExternalReferences())
        externals.Append(AssetDumpExternalReference(identifier));
    outDocument = JSONValue::MakeObject();
    outDocument.Set("objects", std::move(objects));
    outDocument.Set("externals", std::move(externals));
    return true;
}
} // namespace

// {"file": 0, "pathID": 12} gives 12, while {"file": 2, "pathID": 12} gives 0, as does a null
// pointer, a missing member or one that is not an integer.
int64_t LocalReferencePathID(const JSONValue* reference)
{
    const JSONValue* file = reference != nullptr ? reference->Find("file") : nullptr;
    const JSONValue* path = reference != nullptr ? reference->Find("pathID") : nullptr;
    int64_t fileID = -1;
    int64_t pathID = 0;
    if (file == nullptr || path == nullptr || !file->GetInteger(fileID) || fileID != 0 || !path->GetInteger(pathID))
        return 0;
    return pathID;
}

// The error text is not passed on here. When the dump stops, the caller gets a default JSONValue
// instead of a partial document.
JSONValue DumpAssetFileToJSON(AssetFile& file)
{
    JSONValue document;
    std::string error;
    AssetDumpDocument(file, nullptr, document, error);
    return document;
}

bool DumpAssetFileToJSON(AssetFile& file, AssetDumpObjectTrees& objectTrees, JSONValue& outDocument,
                         std::string& outError)
{
    return AssetDumpDocument(file, &objectTrees, outDocument, outError);
}

JSONValue ReadAssetObjectFields(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& tree,
                                size_t& outBytesRead, bool* outCorrupted)
{
    BlockStreamReader stream;
    // byteStart counts from the file's data offset, while the stream works with positions in the
    // whole file.
    const size_t start = static_cast<size_t>(file.GetStartOffset()) + entry.byteStart;
    stream.Init(file.GetCacher(), start, entry.byteSize);
    JSONValue fields = StoredObjectToJSON(tree, stream);
    if (outCorrupted != nullptr)
        *outCorrupted = stream.HasError();
    // The end position is absolute too, so the start is taken off: a start of 4128 and an end of
    // 4168 make 40 bytes, which the caller compares with the entry's byteSize.
    outBytesRead = stream.End() - start;
    return fields;
}
