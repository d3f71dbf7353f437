// DataTool: the command line of tavix-data: build, dump, classes, fields, shader, image and --help.
#include "tools/DataTool.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/FormatString.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "player/PlayerStartup.h"
#include "serialize/JSONValue.h"
#include "tools/DataScripts.h"

namespace
{
// Turns a command line into one run command and its exit status, and gives the commands their
// shared helpers. main strips the optional metadata file first, then picks a branch by command
// name and argument count; a line that fits no branch gets the usage and status 2. Branches that
// need the class registry build a DataToolEngine on their own stack, so it outlives the run call
// and is torn down before main returns. The helpers below take the tool's own members off
// description objects, read files with a size limit and word errors.
const char kDataToolUsage[] =
    "usage: tavix-data build [--metadata FILE] DESC.json OUT\n"
    "       tavix-data dump [--metadata FILE] [--nested] FILE\n"
    "       tavix-data level LEVEL.json [GAMEDATA]\n"
    "       tavix-data classes [--metadata FILE] [DATA]\n"
    "       tavix-data classes --ids\n"
    "       tavix-data fields [--metadata FILE] CLASS [DATA]\n"
    "       tavix-data shader FILE [--renderer N]\n"
    "       tavix-data shader --tokens FILE\n"
    "       tavix-data image [--mip LEVEL] FORMAT WIDTH HEIGHT IN OUT.png\n"
    "       tavix-data pack [--raw] [--levels-needed N] OUT FILE...\n"
    "       tavix-data list [--crc HEX] [--cache URL VERSION LIBRARY] FILE\n"
    "       tavix-data --help\n";

// Printed directly after the usage text by --help, hence the blank first line. A mistyped command
// gets the usage alone, so a new command needs its syntax line there and its explanation here.
const char kDataToolHelp[] =
    "\n"
    "build    makes the asset file OUT from the JSON description DESC.json (docs/data-format.md):\n"
    "         {\"objects\": [{\"id\": \"hero\", \"class\": \"GameObject\", \"fields\": {\"m_Name\": \"Hero\",\n"
    "         \"m_Component\": [{\"component\": \"@heroT\"}]}}, {\"id\": \"heroT\", \"class\": \"Transform\",\n"
    "         \"fields\": {\"m_GameObject\": \"@hero\"}}]}; or, in the nested scene form (docs/content.md),\n"
    "         {\"gameObjects\": [{\"name\": \"Hero\", \"components\": [{\"class\": \"Transform\"}],\n"
    "         \"children\": [...]}]}, references also by path (\"@/Hero/Arm:Transform\")\n"
    "dump     prints any asset file as such a description; building the dump gives the same bytes; with\n"
    "         --nested, in the nested scene form (docs/content.md): each game object with its components and\n"
    "         children inside it\n"
    "level    makes a Data folder beside LEVEL.json that tavix-player plays (--bundle): the level built as its\n"
    "         mainData, with the script metadata and built-in resources of GAMEDATA (the game's Data folder of\n"
    "         this build when not given)\n"
    "classes  lists the engine classes and the script component classes a description can name;\n"
    "         with --ids, every class it registers as \"ID Name\" lines (the player's --list-classes)\n"
    "fields   lists the fields CLASS stores, with their types (an engine class, or a script class\n"
    "         such as Game.Spinner)\n"
    "shader   prints a shader text's error list and, when it parses, its parse tree as JSON (sub-programs kept\n"
    "         for renderer code N, 11 when not given; exit 1 when the list holds an error); with --tokens,\n"
    "         its tokens, one line each (kind, value, mode after, line)\n"
    "image    writes one image level as a PNG: IN holds its pixels or compressed blocks as a texture\n"
    "         stores them (row 0 at the bottom); FORMAT is a texture format name or number (Alpha8,\n"
    "         ARGB4444, RGB24, RGBA32, ARGB32, RGB565, BGR24, RGBA4444, BGRA32, PVRTC_RGB2,\n"
    "         PVRTC_RGBA2, PVRTC_RGB4, PVRTC_RGBA4, ETC2_RGB4, ETC2_RGBA1, ETC2_RGBA8); with --mip,\n"
    "         LEVEL of the mip chain the engine builds from it (compressed images from their decoded pixels)\n"
    "pack     writes the download file OUT (docs/data-format.md, \"Download files\"): LZMA-compressed, or stored\n"
    "         with --raw; one directory entry per FILE under its file name, one level closed by each file, N\n"
    "         levels needed (every level when not given); prints the CRC-32 that checks the download\n"
    "list     decodes a download file as a web request does and prints its header, levels and contained files\n"
    "         (offset, size, CRC-32 of each); with --crc, checks the download against that CRC-32; with --cache,\n"
    "         writes it into the download cache under LIBRARY/TavixCache as a cached request of URL and VERSION\n"
    "         does and prints the entry folder; exit 1 with the engine's text on a bad file\n"
    "\n"
    "Script components' fields are known from a metadata file: the one given with --metadata, else\n"
    "\"Managed/Metadata/global-metadata.dat\" in the Data folder (the folder of the file built or dumped, or DATA).\n"
    "Their classes are found in the assemblies the MonoManager of the game's mainData names (m_AssemblyNames):\n"
    "the MonoManager of the description itself, else the one of \"mainData\" beside the output.\n";

// The engine's messages go to stderr, so a dump on stdout stays clean JSON. Answering 0 tells the console the
// line was handled.
int DataToolConsoleToStderr(int32_t, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return 0;
}

// Every engine class registered, as at player start-up before any file is read.
class DataToolEngine
{
public:
    DataToolEngine()
    {
        // Comes first so that messages printed by the start-up steps below already go to stderr
        // and cannot land in a dump on stdout.
        SetConsolePrintHook(&DataToolConsoleToStderr);
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        // Binding a script component to its class builds the class's message table.
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        // The order from here is fixed: callbacks are registered before the classes are
        // initialized, and the message table created above is filled only once the classes exist.
        InitializeClasses();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
    }
    ~DataToolEngine()
    {
        // Classes are cleaned up while the message table they were bound to still exists, and the
        // registered cleanups run last, as their initializers ran before the class set-up.
        CleanupClasses();
        DestroyMessageHandlerTable();
        RunRegisteredCleanups();
    }
};
} // namespace

// Walks the objects array once, handing each holder of the member to take() and then stripping the
// member. It stops at the first refusal, and objects handled before that have already lost their
// member, so after false the document is partly changed and should be dropped.
bool TakeToolMembers(JSONValue& document, const char* key, const char* className, const TakeToolMember& take,
                     std::string& outError)
{
    const int64_t objectsAt = document.IsObject() ? document.FindIndex("objects") : -1;
    if (objectsAt < 0 || !document[size_t(objectsAt)].IsArray())
        return true;  // the description's own checks report it
    JSONValue& objects = document[size_t(objectsAt)];
    // Only elements are rewritten in place here. take() must not add to or remove from the array,
    // since object and member refer into it until the round ends.
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        JSONValue& object = objects[i];
        const JSONValue* member = object.IsObject() ? object.Find(key) : nullptr;
        if (member == nullptr)
            continue;
        const JSONValue* described = object.Find("class");
        // A missing class or one that is not a string is refused like a wrong one, so take() can
        // rely on the class.
        if (described == nullptr || !described->IsString() || described->GetText() != className)
        {
            outError = FormatString("objects[%zu]: \"%s\" belongs on a %s", i, key, className);
            return false;
        }
        if (!take(i, object, *member, outError))
            return false;
        // Must follow take(): this replaces the whole object, which ends the life of what member
        // points to. A callback that needs the data later has to copy it.
        RemoveJSONMember(object, key);
    }
    return true;
}

// Rebuilds the object without the key, copying the other members in their order. Pointers and
// references to its members are invalid afterwards; a key that is absent leaves the content as it
// was.
void RemoveJSONMember(JSONValue& object, const char* key)
{
    JSONValue rest = JSONValue::MakeObject();
    for (size_t m = 0; m < object.Size(); ++m)
        if (object.KeyAt(m) != key)
            rest.Set(object.KeyAt(m), object[m]);
    object = std::move(rest);
}

std::string ExplainMissingMetadata(const std::string& error, const std::string& assetPath,
                                   const DataToolOptions& options)
{
    const std::string metadata = options.metadataPath.empty() ? DataFolderMetadataPath(assetPath) : options.metadataPath;
    std::error_code ignored;
    // The cause is recognized by the wording of the error, so changing that phrase where it is
    // produced silently turns this hint off. When the metadata file does exist, the class is
    // really absent from it and the error is returned unaltered. The error_code overload keeps an
    // unreadable path from throwing; it then counts as no file.
    if (error.find("is not in the metadata") == std::string::npos || std::filesystem::exists(metadata, ignored))
        return error;
    return error + FormatString(": there is no metadata file; looked for '%s' (write it with tavix-player "
                                "--write-script-metadata, or name one with --metadata FILE)", metadata.c_str());
}

bool ReadToolDataFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& outBytes)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    // The size comes from seeking to the end, so the limit is checked before memory is taken for
    // the content.
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    // tellg gives -1 on failure, and the sign has to be tested before the cast, which would make
    // it a huge unsigned number.
    if (size < 0 || uint64_t(size) > maxBytes)
        return false;
    stream.seekg(0, std::ios::beg);
    outBytes.resize(size_t(size));
    // An empty file succeeds with an empty vector and no read. A short read returns false, though
    // outBytes already has its full size by then, so callers must not use it after false.
    return size == 0 || bool(stream.read(reinterpret_cast<char*>(outBytes.data()), size));
}

// The fixed result lets a command end with "return ReportDataToolError(...)" and so give the
// failure status in one statement.
int ReportDataToolError(const std::string& text)
{
    fprintf(stderr, "tavix-data: %s\n", text.c_str());
    return 1;
}

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    DataToolOptions options;
    // The option counts only directly after the command name. "build --metadata m.dat d.json out"
    // has five arguments; erasing two leaves "build d.json out", which is what the exact counts
    // below expect, so this must run before them.
    if (arguments.size() >= 3 && arguments[1] == "--metadata")
    {
        options.metadataPath = arguments[2];
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    // With no arguments the command is empty, matches no branch and falls through to the usage.
    const std::string command = arguments.empty() ? "" : arguments[0];
    if (command == "--help" || command == "-h" || command == "help")
    {
        fputs(kDataToolUsage, stdout);
        fputs(kDataToolHelp, stdout);
        return 0;
    }
    if (command == "dump" && arguments.size() == 2)
    {
        // The engine is a local of the branch: the return expression runs the command to its end
        // before the destructor cleans up. Each branch returns, so at most one engine is made per
        // process.
        DataToolEngine engine;
        return RunDumpCommand(arguments[1], false, options);
    }
    if (command == "dump" && arguments.size() == 3 && arguments[1] == "--nested")
    {
        DataToolEngine engine;
        return RunDumpCommand(arguments[2], true, options);
    }
    if (command == "build" && arguments.size() == 3)
    {
        DataToolEngine engine;
        return RunBuildCommand(arguments[1], arguments[2], options);
    }
    if (command == "level" && (arguments.size() == 2 || arguments.size() == 3))
    {
        DataToolEngine engine;
        return RunLevelCommand(arguments[1], arguments.size() == 3 ? arguments[2] : "", options);
    }
    // The commands that take the whole tail check their own options and counts, unlike those whose
    // count is tested here.
    if (command == "pack")
        return RunPackCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (command == "list")
    {
        DataToolEngine engine;
        return RunListCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
    if (command == "shader")
        return RunShaderCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (command == "image")
        return RunImageCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    // Has to stand before the plain "classes" branch, which accepts two arguments and would take
    // "--ids" as a data folder.
    if (command == "classes" && arguments.size() == 2 && arguments[1] == "--ids")
    {
        DataToolEngine engine;
        for (const std::string& line : ListRegisteredClasses())
            printf("%s\n", line.c_str());
        return 0;
    }
    if (command == "classes" && arguments.size() <= 2)
    {
        DataToolEngine engine;
        return RunClassesCommand(arguments.size() == 2 ? arguments[1] : "", options);
    }
    if (command == "fields" && (arguments.size() == 2 || arguments.size() == 3))
    {
        DataToolEngine engine;
        return RunFieldsCommand(arguments[1], arguments.size() == 3 ? arguments[2] : "", options);
    }
    // Also reached by a known command with the wrong number of arguments. Status 2 keeps such
    // misuse apart from the 1 of a command that ran and failed.
    fputs(kDataToolUsage, stderr);
    fputs("Run \"tavix-data --help\" for what each command does.\n", stderr);
    return 2;
}
