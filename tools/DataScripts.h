// DataScripts: the script classes the data tool learns from a metadata file, and the script fields of script
// components it builds from JSON and dumps by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scripting/ScriptingTypes.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "persistence/AssetFileDump.h"
#include "serialize/TypeTree.h"

class MonoBehaviour;
class MonoManager;

// The metadata file of the Data folder an asset file lies in: "<folder>/Managed/Metadata/global-metadata.dat".
std::string DataFolderMetadataPath(const std::string& assetPath);

class DataScripts : public JSONScriptFieldFiller, public AssetDumpObjectTrees
{
public:
    DataScripts() = default;
    // Destroys the script manager it made.
    ~DataScripts() override;
    DataScripts(const DataScripts&) = delete;
    DataScripts& operator=(const DataScripts&) = delete;

    // Registers the file's classes (fields only, no code) with the script runtime and starts it. A missing file is
    // no fault unless it was named (required); then script components bind to no class. False with a message on a
    // file that cannot be read or is damaged. The script manager starts when a script class is first needed, with
    // the assemblies the MonoManager of the game's "mainData" names.
    bool Load(const std::string& metadataPath, bool required, std::string& outError);
    // The named file when one is named, else the one of the Data folder the asset file lies in (not required).
    bool LoadForAsset(const std::string& namedMetadataPath, const std::string& assetPath, std::string& outError);
    // Starts the script manager with the assemblies the metadata file lists, for the listing commands that have no
    // mainData to follow.
    bool StartWithMetadataAssemblies(std::string& outError);

    // The script classes a component can be bound to (those deriving from MonoBehaviour or ScriptableObject), by
    // full name, in registration order.
    std::vector<std::string> ListComponentClasses() const;
    // The stored fields of a script class given by full name ("Game.Spinner"): the tree after m_Name. False with
    // the reason.
    bool DescribeScriptClass(const std::string& fullName, TypeTree& outTree, std::string& outError);

    // The description whose external references name script assets in other files; borrowed.
    void SetDescription(const AssetFileDescription* description) { this->description = description; }

    // A script component whose m_Script is a MonoScript of the description, or one of another file of the Data
    // folder, is bound to its class.
    bool BindScript(Object& object, std::string& outError) override;
    // Its script fields are filled from the members its own transfer left: every one must name a script field,
    // and every value must be stored as given (a reference that cannot be held names its field).
    bool FillScriptFields(Object& object, const JSONValue& fields, const std::vector<size_t>& leftMembers,
                          JSONReferenceResolver& resolver, std::string& outError) override;

    // A script component whose m_Script is a MonoScript of the same file, or of another file of the Data folder,
    // gets the tree of its script class: the header, then the script fields.
    bool FindObjectTree(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& classTree,
                        const TypeTree*& outTree, std::string& outError) override;

    // The stored fields of the object at the path ID of another asset file of the Data folder (a script
    // component's script fields by its class), for a form whose members name such an object; false with the reason.
    bool ReadObjectOfOtherFile(const std::string& pathName, int64_t pathID, JSONValue& outFields, std::string& outError);
    // A script field holds a managed object, which exists only for an object in memory: a reference of the
    // description to an object of another asset file of the Data folder gets a stand-in under the reference's
    // instance ID, of the class (and script class) that file stores for it, so the field keeps it and the file
    // stores the reference. Stand-ins are never written; they live as long as this. False with the reason.
    bool MakeStandInForExternal(InstanceID instanceID, std::string& outError);

private:
    struct ScriptNames
    {
        std::string assemblyName, nameSpace, className;
    };
    struct ClassTree
    {
        ScriptingClassPtr scriptClass = nullptr;
        std::unique_ptr<TypeTree> tree;
    };

    // The script manager, started with the assembly list of the game's mainData: the MonoManager of the
    // description being built, else of the asset file dumped, else of "mainData" in the Data folder; false naming
    // the list that is missing.
    bool EnsureManager(AssetFile* dumpedFile, std::string& outError);
    bool StartManager(const std::vector<std::string>& assemblies, std::string& outError);
    // The m_AssemblyNames of the file's MonoManager; false when it holds none.
    bool ReadAssemblyNames(AssetFile& file, std::vector<std::string>& outNames, bool& outHasManager);
    // The class the script names, or null with the reason in outError.
    ScriptingClassPtr FindScriptClass(const std::string& assemblyName, const std::string& nameSpace, const std::string& className,
                          std::string& outError) const;
    // Another asset file of the Data folder, opened once; null when the path leaves the folder or no such file
    // can be read.
    AssetFile* OpenOtherFile(const std::string& pathName);
    // The script class of a stored script component by its m_Script (in its file or one of its externals); null
    // for another class, a component without a script or a script out of reach. False with the reason.
    bool StoredScriptClass(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& classTree,
                           ScriptingClassPtr& outClass, std::string& outError);
    // The live entry of the path ID in the file, or null.
    static const AssetObjectEntry* FindEntry(AssetFile& file, int64_t pathID);
    // The live entry of the path ID in another asset file of the Data folder (outFile, or null); null with the
    // reason when the file cannot be read or does not hold it.
    const AssetObjectEntry* FindOtherFileEntry(const std::string& pathName, int64_t pathID, AssetFile*& outFile,
                                               std::string& outError);
    // The class names of the MonoScript at the path ID of the file; false with the reason.
    bool ReadScriptNames(AssetFile& file, int64_t pathID, ScriptNames& outNames, std::string& outError);
    // The script fields the instance holds, as the in-memory stream writer lays them out.
    static std::vector<uint8_t> WriteScriptFields(MonoBehaviour& behaviour);
    // The script fields the instance holds after the read pass, written again, must be the bytes given; false
    // naming the first field that differs.
    bool CheckStoredAsGiven(MonoBehaviour& behaviour, TypeTree::Children::const_iterator first,
                            TypeTree::Children::const_iterator end, const std::vector<uint8_t>& given,
                            std::string& outError);
    // Binds the behaviour to the class; false with the reason when it makes no script instance.
    bool BindBehaviour(MonoBehaviour& behaviour, ScriptingClassPtr scriptClass, const std::string& fullName, std::string& outError);

    MonoManager* manager = nullptr;      // made by EnsureManager
    bool startedBeforeDescription = false; // made before SetDescription: made again once the description is set
    const AssetFileDescription* description = nullptr;
    std::string assetFolder;             // of the asset file built or dumped
    std::vector<std::pair<std::string, std::unique_ptr<AssetFile>>> otherFiles; // by path; null where unreadable
    bool loaded = false;
    std::vector<std::string> refusals;   // classes of the file that could not be made, with the reason
    std::vector<ClassTree> classTrees;   // the dump's trees, one per script class
    std::vector<std::string> metadataAssemblies; // as the metadata file lists them
    std::vector<std::pair<InstanceID, ScriptingClassPtr>> boundClasses; // script components bound by BindScript
    std::vector<InstanceID> standIns;    // made by MakeStandInForExternal, destroyed with this
};
