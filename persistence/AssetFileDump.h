// AssetFileDump: every object of an open asset file as JSON, walked by the type tree of its class.
#pragma once

#include <cstdint>
#include <string>

#include "serialize/JSONValue.h"

class AssetFile;
struct AssetObjectEntry;
class TypeTree;

// Gives the tree of an object whose layout its class alone does not fix (a script component's script fields).
class AssetDumpObjectTrees
{
public:
    virtual ~AssetDumpObjectTrees() = default;
    // Sets outTree to the object's tree, or leaves it null for its class's tree (classTree, with which the
    // object's leading fields can be read); false with a reason stops the dump.
    virtual bool FindObjectTree(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& classTree,
                                const TypeTree*& outTree, std::string& outError) = 0;
};

// {"objects": [{"pathID", "classID", "class", "fields"}, ...], "externals": [{"path", "type", "guid"}, ...]} in
// table order; destroyed entries are left out. The document is itself a description AssetFileDescription builds.
// An object whose class cannot be created has "fields": null; one whose bytes do not match its class's layout
// is reported as the reader reports it, with the fields read so far. An object whose reading left its data (the
// reader's corrupted-file report) stops the dump.
JSONValue DumpAssetFileToJSON(AssetFile& file);
// The same, asking objectTrees for each object's tree; false with the first refusal, prefixed with the object
// ("objects[2]: ...").
bool DumpAssetFileToJSON(AssetFile& file, AssetDumpObjectTrees& objectTrees, JSONValue& outDocument,
                         std::string& outError);

// The path ID of a reference to an object of the same file ({"file": 0, "pathID": P}), or 0.
int64_t LocalReferencePathID(const JSONValue* reference);

// The stored fields of one object read by the tree, as StoredObjectToJSON gives them; the bytes read past the
// object's start in outBytesRead. outCorrupted (when given) tells whether a read left the object's data, which the
// reader reported as a corrupted file.
JSONValue ReadAssetObjectFields(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& tree,
                                size_t& outBytesRead, bool* outCorrupted = nullptr);
