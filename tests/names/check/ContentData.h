// ContentData: a built Data folder as the content check reads it: every asset file dumped by tavix-data (run as a
// child process), its objects by path ID, its game objects' hierarchy, the build settings' scenes and the resource map.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace content_check {

// The outcome of a program run: its exit code (-1 when it did not start or was stopped by a signal) and its output.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with the arguments as given (no shell), collecting both outputs.
ToolRun RunProgram(const std::vector<std::string>& arguments);

// Whether a file of the Data folder is one of the asset files the player opens: "mainData", "level<N>",
// "sharedassets<N>.assets", any other ".assets" file, and the two built-in resource files. Side files of streamed
// data (".resS"), the metadata and other files (licence texts) are not.
bool IsAssetFileName(const std::string& name);

// An object of an asset file: the file's name in the Data folder and its path ID.
struct ObjectRef {
    std::string file;
    int64_t pathID = 0;
    bool operator<(const ObjectRef& other) const
    {
        return file != other.file ? file < other.file : pathID < other.pathID;
    }
    bool operator==(const ObjectRef& other) const { return file == other.file && pathID == other.pathID; }
};

struct DumpedFile {
    std::string name;                              // the file's name in the Data folder ("mainData", "level0")
    std::vector<std::string> externals;            // the file names its references' file numbers 1, 2... name
    std::map<int64_t, nlohmann::json> objects;     // by path ID: {"class", "fields"}
};

class ContentData {
public:
    // Dumps every asset file of the folder (IsAssetFileName); a file the tool refuses is one line of outErrors,
    // naming it and the tool's message.
    bool Load(const std::string& dataFolder, const std::string& toolPath, std::vector<std::string>& outErrors);

    const DumpedFile* File(const std::string& name) const;
    const nlohmann::json* Object(const ObjectRef& ref) const;
    // The object a reference field of an object of the file points at; nullopt for a null or outside reference.
    std::optional<ObjectRef> Resolve(const std::string& file, const nlohmann::json& reference) const;

    // The object of the class in mainData (a global manager); null when there is none.
    const nlohmann::json* MainDataObject(const std::string& className) const;
    // The build settings' scene names (the file stem of each level path), level 0 first; nullopt without them.
    std::optional<std::vector<std::string>> SceneNames() const;
    // The file holding level index: "mainData" for level 0, "level<index-1>" after it.
    static std::string LevelFileName(size_t index);
    // The resource map's entries (path as stored, object); nullopt without a ResourceManager in mainData.
    std::optional<std::vector<std::pair<std::string, ObjectRef>>> ResourceMap() const;

    // Game objects and their hierarchy.
    std::string NameOf(const ObjectRef& gameObject) const;
    std::vector<ObjectRef> GameObjectsOfFile(const std::string& file) const;
    // The game object and every game object below it through the transforms.
    std::vector<ObjectRef> GameObjectsBelow(const ObjectRef& root) const;
    std::vector<ObjectRef> ChildrenOf(const ObjectRef& gameObject) const;
    // The components of the game object of the given class.
    std::vector<ObjectRef> ComponentsOf(const ObjectRef& gameObject, const std::string& className) const;

private:
    std::map<std::string, DumpedFile> m_Files;
};

} // namespace content_check
