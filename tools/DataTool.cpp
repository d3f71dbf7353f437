// DataTool: the command line of tavix-data: "dump FILE" and "build DESC.json OUT".
#include "tools/DataTool.h"

#include <cstdarg>
#include <cstdio>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "player/PlayerStartup.h"
#include "render/RenderClasses.h"

namespace
{
const char kDataToolUsage[] = "usage: tavix-data dump FILE\n"
                              "       tavix-data build DESC.json OUT\n";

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
        HandOverRenderClassCallbacks();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
    }
    ~DataToolEngine()
    {
        CleanupClasses();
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
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "dump" && argc == 3)
    {
        DataToolEngine engine;
        return RunDumpCommand(argv[2]);
    }
    if (command == "build" && argc == 4)
    {
        DataToolEngine engine;
        return RunBuildCommand(argv[2], argv[3]);
    }
    fputs(kDataToolUsage, stderr);
    return 2;
}
