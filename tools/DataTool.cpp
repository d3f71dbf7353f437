// DataTool: the command line of tavix-data: "dump [--metadata FILE] FILE" and "build [--metadata FILE] DESC.json OUT".
#include "tools/DataTool.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "player/PlayerStartup.h"

namespace
{
const char kDataToolUsage[] =
    "usage: tavix-data dump [--metadata FILE] FILE\n"
    "       tavix-data build [--metadata FILE] DESC.json OUT\n"
    "       tavix-data shader --tokens FILE\n"
    "       tavix-data classes   (the engine classes it knows, as \"ID Name\" lines)\n"
    "Script components' fields are known from a metadata file: the one given with --metadata, else\n"
    "\"Managed/Metadata/global-metadata.dat\" in the folder of the asset file dumped or built, when it exists.\n";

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
        SetConsolePrintHook(&DataToolConsoleToStderr);
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        // Binding a script component to its class builds the class's message table.
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
    }
    ~DataToolEngine()
    {
        CleanupClasses();
        DestroyMessageHandlerTable();
        RunRegisteredCleanups();
    }
};
} // namespace

int ReportDataToolError(const std::string& text)
{
    fprintf(stderr, "tavix-data: %s\n", text.c_str());
    return 1;
}

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    DataToolOptions options;
    if (arguments.size() >= 3 && arguments[1] == "--metadata")
    {
        options.metadataPath = arguments[2];
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    const std::string command = arguments.empty() ? "" : arguments[0];
    if (command == "dump" && arguments.size() == 2)
    {
        DataToolEngine engine;
        return RunDumpCommand(arguments[1], options);
    }
    if (command == "build" && arguments.size() == 3)
    {
        DataToolEngine engine;
        return RunBuildCommand(arguments[1], arguments[2], options);
    }
    if (command == "shader")
        return RunShaderCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (command == "classes" && arguments.size() == 1)
    {
        DataToolEngine engine;
        for (const std::string& line : ListRegisteredClasses())
            printf("%s\n", line.c_str());
        return 0;
    }
    fputs(kDataToolUsage, stderr);
    return 2;
}
