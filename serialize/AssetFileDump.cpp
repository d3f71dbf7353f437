// AssetFileDump: every object of an open asset file as JSON, walked by the type tree of its class.
#include "serialize/AssetFileDump.h"

#include <map>
#include <memory>

#include "core/FormatString.h"
#include "core/GUID.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "serialize/AssetFile.h"
#include "serialize/BlockStreamReader.h"
#include "serialize/StoredObjectJSON.h"
#include "serialize/TypeTreeBuilder.h"

namespace
{
// The tree of each class, from a fresh instance; false when the class cannot be created.
class AssetDumpTypeTrees
{
public:
    // The returned tree belongs to the map and stays valid as long as this object lives, since map
    // nodes do not move when later classes are added.
    const TypeTree* Find(int32_t classID)
    {
        auto found = m_Trees.find(classID);
        if (found != m_Trees.end())
            return found->second.get();
        // operator[] stores an empty pointer before the class is tried. A class that cannot be
        // created thus stays cached as null, and later objects of it do not try again.
        std::unique_ptr<TypeTree>& tree = m_Trees[classID];
        if (Object* object = Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault))
        {
            tree = std::make_unique<TypeTree>();
            GenerateTypeTree(*object, *tree, 0);
            // The instance serves only to describe its layout; unloading it here keeps the dump
            // from leaving one extra object per class behind.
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

// Failure is reported through outError alone, as the return value is always an object, possibly
// without "fields".
JSONValue AssetDumpObject(AssetFile& file, const AssetObjectEntry& entry, AssetDumpTypeTrees& trees,
                          AssetDumpObjectTrees* objectTrees, std::string& outError)
{
    const std::string& className = ClassRegistry::GetClassName(entry.classID);
    JSONValue object = JSONValue::MakeObject();
    object.Set("pathID", JSONValue::MakeInteger(entry.localID));
    object.Set("classID", JSONValue::MakeInteger(entry.classID));
    object.Set("class", JSONValue::MakeString(className));
    const TypeTree* tree = trees.Find(entry.classID);
    // A class without a tree does not stop the dump: the error is logged, outError stays empty,
    // and the entry keeps its identifying members.
    if (tree == nullptr)
    {
        ErrorString(FormatString("Could not produce class with ID %d", entry.classID).c_str());
        object.Set("fields", JSONValue());
        return object;
    }
    const TypeTree* objectTree = nullptr;
    // The class tree is passed in so that the finder can start from it. A finder that returns
    // false must also fill outError, because the caller looks only at that text.
    if (objectTrees != nullptr && !objectTrees->FindObjectTree(file, entry, *tree, objectTree, outError))
        return object;
    // A null objectTree after success means that the class tree stands.
    if (objectTree != nullptr)
        tree = objectTree;
    size_t bytesRead = 0;
    object.Set("fields", ReadAssetObjectFields(file, entry, *tree, bytesRead));
    // A mismatch is logged and the fields read so far are kept. With a tree covering 16 bytes of a
    // 20-byte entry, the message says 16 read and 20 expected.
    if (bytesRead != entry.byteSize)
        ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d "
                                 "bytes)",
                                 className.c_str(), static_cast<int>(bytesRead), static_cast<int>(entry.byteSize))
                        .c_str());
    return object;
}

// outError must be empty on entry, since any text in it counts as a failure after the first
// object. outDocument is assigned only on success.
bool AssetDumpDocument(AssetFile& file, AssetDumpObjectTrees* objectTrees, JSONValue& outDocument,
                       std::string& outError)
{
    AssetDumpTypeTrees trees;
    JSONValue objects = JSONValue::MakeArray();
    for (const AssetObjectEntry& entry : file.GetObjects())
    {
        // Destroyed entries are left out, so positions in "objects" can be lower than positions in
        // the file's own list.
        if (entry.destroyed != 0)
            continue;
        objects.Append(AssetDumpObject(file, entry, trees, objectTrees, outError));
        if (!outError.empty())
        {
            // The failing object has already been appended, so its index is the size less one: a
            // failure on the third dumped object reads objects[2].
            outError = FormatString("objects[%zu]: %s", objects.Size() - 1, outError.c_str());
            return false;
        }
    }
    JSONValue externals = JSONValue::MakeArray();
    for (const FileIdentifier& identifier : file.GetExternalReferences())
        externals.Append(AssetDumpExternalReference(identifier));
    outDocument = JSONValue::MakeObject();
    outDocument.Set("objects", std::move(objects));
    outDocument.Set("externals", std::move(externals));
    return true;
}
} // namespace

JSONValue DumpAssetFileToJSON(AssetFile& file)
{
    JSONValue document;
    std::string error;
    // Without an object tree finder nothing writes to this string, so the walk cannot fail and the
    // result can be ignored.
    AssetDumpDocument(file, nullptr, document, error);
    return document;
}

bool DumpAssetFileToJSON(AssetFile& file, AssetDumpObjectTrees& objectTrees, JSONValue& outDocument,
                         std::string& outError)
{
    return AssetDumpDocument(file, &objectTrees, outDocument, outError);
}

// outBytesRead is what the tree consumed, not the stored size; comparing it with entry.byteSize is
// left to the caller.
JSONValue ReadAssetObjectFields(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& tree,
                                size_t& outBytesRead)
{
    BlockStreamReader stream;
    // byteStart is relative to the file's start offset, so both are added: 4096 and 64 give 4160,
    // and a read that ends at 4180 counts as 20 bytes.
    const size_t start = static_cast<size_t>(file.GetStartOffset()) + entry.byteStart;
    stream.Init(file.GetCacher(), start, entry.byteSize);
    JSONValue fields = StoredObjectToJSON(tree, stream);
    outBytesRead = stream.End() - start;
    return fields;
}
