// AssetFileDescription: an asset file described in JSON, its objects created and filled by their own transfer.
//
// {"objects": [{"id": "hero", "class": "GameObject", "pathID": 1, "fields": {...}}, ...],
//  "externals": [{"path": "...", "type": 0, "guid": "32 hex digits"}, ...]}
// "id", "pathID" (given, or assigned in order skipping the given ones), "classID" (checked against the class)
// and "fields" are optional; omitted fields keep the class's defaults (after Reset). A reference is "@id",
// {"file": N, "pathID": P} (file 0 is this file; N >= 1 names externals[N - 1]; path ID 0 is null) or null.
// Short forms: a game object's m_IsActive defaults to true; a component entry {"component": REFERENCE} takes the
// class ID of the object it names; a transform's m_Children, when left out, lists the transforms whose m_Father
// names it, in description order; an asset bundle's "assets" and "mainAsset" stand for its preload table, container
// and main asset. docs/data-format.md describes the whole format.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "persistence/AssetFile.h"
#include "serialize/JSONFieldReader.h"

class AssetFileWriter;
class Object;

// Only the listed members may appear in the object: false with "WHERE: expected an object" or "WHERE: unknown
// member \"x\"".
bool CheckDescriptionMembers(const JSONValue& value, std::initializer_list<const char*> allowed,
                             const std::string& where, std::string& outError);

// Fills the stored fields that an object's own transfer leaves to others: a script component's script fields.
class JSONScriptFieldFiller
{
public:
    virtual ~JSONScriptFieldFiller() = default;
    // Called for every script-backed object once every object was filled by its own transfer, before any script
    // field is filled, so a script field can reference a script component described after it; false with the
    // fault and where it is.
    virtual bool BindScript(Object& object, std::string& outError) = 0;
    // Called once every script-backed object was bound, for each of them, with its "fields"
    // (an empty object when it has none) and the indices of the members no field of its own took; false with the
    // fault and where it is ("m_Speed: expected a number").
    virtual bool FillScriptFields(Object& object, const JSONValue& fields, const std::vector<size_t>& leftMembers,
                                  JSONReferenceResolver& resolver, std::string& outError) = 0;
};

class AssetFileDescription : public JSONReferenceResolver
{
public:
    AssetFileDescription() = default;
    // Destroys the objects it created.
    ~AssetFileDescription() override;
    AssetFileDescription(const AssetFileDescription&) = delete;
    AssetFileDescription& operator=(const AssetFileDescription&) = delete;

    // Main thread. Checks the document, creates every object and fills its fields; false with the first fault
    // and where it is ("objects[2].fields: m_Name: expected a string"). The document must outlive the call.
    bool Load(const JSONValue& document, std::string& outError);
    // The folder that relative data file paths of byte arrays ({"file": PATH}) start from.
    void SetDataFileFolder(const std::string& folder) { m_DataFileFolder = folder; }
    // The objects, externals and external references into the writer.
    void AddToWriter(AssetFileWriter& writer) const;

    size_t GetObjectCount() const { return m_Objects.size(); }
    Object* GetObject(size_t index) const { return m_Objects[index].object; }
    int32_t GetPathID(size_t index) const { return m_Objects[index].pathID; }

    bool ResolveReference(const JSONValue& value, InstanceID& outInstanceID, std::string& outError) override;
    // The description's own objects are loaded and checked; objects of other files are not there to check.
    bool CheckReferencedClass(InstanceID instanceID, int32_t referencedClassID, std::string& outError) override;
    // The external file and path ID that a reference's instance ID stands for; false for an object of this
    // description or an unknown ID.
    bool FindExternalObject(InstanceID instanceID, const FileIdentifier*& outFile, int32_t& outPathID) const;
    // Borrowed; without one, every member of a script-backed object's fields must be its own.
    void SetScriptFieldFiller(JSONScriptFieldFiller* filler) { m_ScriptFieldFiller = filler; }

private:
    struct Entry
    {
        std::string id;
        int32_t classID = 0;
        int32_t pathID = 0;                 // 0 until assigned
        const JSONValue* fields = nullptr;  // in the document
        Object* object = nullptr;           // owned
        std::vector<size_t> leftMembers;    // of a script-backed object: members its own transfer did not take
    };

    bool LoadExternals(const JSONValue& externals, std::string& outError);
    bool LoadObject(const JSONValue& description, const std::string& where, std::string& outError);
    void AssignPathIDs();
    // The short forms of the description made stored forms: game objects active unless told otherwise,
    // components by reference alone, fathers' children from their children's m_Father.
    bool ExpandShortForms(std::string& outError);
    // An asset bundle's "assets" ({"Name": REFERENCE, ...}) and "mainAsset": its container under the lower-cased
    // names, each asset's preload slice (the asset and what it reaches in this file) and its main asset.
    bool ExpandAssetBundleAssets(size_t index, std::string& outError);
    // The entry's object and every object of this description it reaches through references, depth first in
    // field order, each once.
    std::vector<size_t> CollectReachedEntries(size_t index) const;
    void CollectDirectReferences(const JSONValue& value, std::vector<size_t>& outEntries) const;
    // The entry an in-file reference ("@id", {"file": 0, "pathID": P}) names, or -1.
    int64_t FindReferencedEntry(const JSONValue& value) const;
    bool CreateAndFill(std::string& outError);

    std::vector<Entry> m_Objects;
    std::vector<std::unique_ptr<JSONValue>> m_ExpandedFields;  // fields rewritten from their short forms
    std::vector<FileIdentifier> m_Externals;
    std::map<std::string, size_t> m_ByID;
    std::map<int32_t, size_t> m_ByPathID;
    std::string m_DataFileFolder;
    std::map<std::pair<int32_t, int32_t>, InstanceID> m_ExternalIDs;  // (file ID, path ID) to stand-in ID
    JSONScriptFieldFiller* m_ScriptFieldFiller = nullptr;
};
