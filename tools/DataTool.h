// DataTool: the commands of tavix-data and the engine set-up they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the script classes come from: the named metadata file, or (empty) the one of the Data folder the asset
// file lies in.
struct DataToolOptions
{
    std::string metadataPath;
};

// Each returns the process exit status: 0 on success, 1 after a message on stderr.
// nested: the game objects with their components and children inside them (the nested scene form).
int RunDumpCommand(const std::string& assetPath, bool nested, const DataToolOptions& options);
int RunBuildCommand(const std::string& descriptionPath, const std::string& outputPath, const DataToolOptions& options);
// "level LEVEL.json [GAMEDATA]": a Data folder beside the level (its mainData, the metadata and built-in resources
// copied from GAMEDATA, by default the game's Data folder of this build).
int RunLevelCommand(const std::string& levelPath, const std::string& gameDataFolder, const DataToolOptions& options);
// "shader FILE [--renderer N]" and "shader --tokens FILE"; 2 after a usage message.
int RunShaderCommand(const std::vector<std::string>& arguments);
// "image [--mip LEVEL] FORMAT WIDTH HEIGHT IN OUT.png"; 2 after a usage message.
int RunImageCommand(std::vector<std::string> arguments);
// "pack [--raw] [--levels-needed N] OUT FILE...": a download file of the files; prints its CRC-32.
int RunPackCommand(const std::vector<std::string>& arguments);
// "list [--crc HEX] FILE": decodes a download file as a download would and prints header, levels and directory.
int RunListCommand(const std::vector<std::string>& arguments);
// The classes a description can name; script classes from the Data folder's metadata (dataFolder may be empty).
int RunClassesCommand(const std::string& dataFolder, const DataToolOptions& options);
// The stored fields of one engine or script class, with their types.
int RunFieldsCommand(const std::string& className, const std::string& dataFolder, const DataToolOptions& options);

class JSONValue;
// Every object of the description that holds the tool's own member `key` (such as "image" on a Texture2D): it
// must be of class `className` ("objects[3]: \"image\" belongs on a Texture2D" otherwise); take() reads the
// member, then the member is removed. False with the first refusal.
using TakeToolMember =
    std::function<bool(size_t objectIndex, const JSONValue& object, const JSONValue& member, std::string& outError)>;
bool TakeToolMembers(JSONValue& document, const char* key, const char* className, const TakeToolMember& take,
                     std::string& outError);
// Removes the member from a JSON object: the tool's own object members ("image", "faces", "geometry", ...) are
// taken off before the description loader, which knows only stored fields, reads the object.
void RemoveJSONMember(JSONValue& object, const char* key);

// A script class "is not in the metadata" also when no metadata file was read at all: the error then says so and
// where the file was looked for (the named one, else the one of the asset file's Data folder).
std::string ExplainMissingMetadata(const std::string& error, const std::string& assetPath,
                                   const DataToolOptions& options);

// The whole file; false when it cannot be read or holds more than maxBytes.
bool ReadToolDataFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& outBytes);

// Prints "tavix-data: " and the text on stderr; returns 1.
int ReportDataToolError(const std::string& text);
