// DataLevel: "tavix-data level LEVEL.json [GAMEDATA]": a complete Data folder beside a level, which tavix-player
// plays with --bundle: the level built as its "mainData", the game's script metadata and built-in resources.
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "core/FormatString.h"
#include "tools/DataTool.h"

namespace
{
// The files of a Data folder the level does not make itself, relative to the game's Data folder. The metadata
// must be the player's own (the player refuses any other); the built-in resources hold the default shaders,
// materials and the sprite material a level reaches through its externals.
const char* const kLevelSharedFiles[] = {
    "Managed/Metadata/global-metadata.dat",
    "tavix default resources",
    "tavix default resources.resS",
};

// The game's Data folder of this build: "Data" beside the folder the tool's program lies in (build/tools/.. ).
std::filesystem::path DefaultGameDataFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return program.parent_path().parent_path() / "Data";
}
} // namespace

int RunLevelCommand(const std::string& levelPath, const std::string& gameDataFolder, const DataToolOptions& options)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_regular_file(levelPath, error))
        return ReportDataToolError(FormatString("cannot read '%s'", levelPath.c_str()));
    const fs::path source = gameDataFolder.empty() ? DefaultGameDataFolder() : fs::path(gameDataFolder);
    const fs::path target = fs::absolute(levelPath, error).parent_path() / "Data";
    if (fs::exists(target, error) && fs::equivalent(target, source, error))
        return ReportDataToolError(FormatString("'%s' is the game's own Data folder; put the level in a folder of "
                                                "its own", target.c_str()));
    for (const char* name : kLevelSharedFiles)
    {
        const fs::path from = source / name;
        if (!fs::is_regular_file(from, error))
            return ReportDataToolError(FormatString("the game's Data folder '%s' has no '%s' (build the game "
                                                    "first, or name its Data folder after the level)",
                                                    source.c_str(), name));
        const fs::path to = target / name;
        fs::create_directories(to.parent_path(), error);
        if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error))
            return ReportDataToolError(FormatString("could not write '%s': %s", to.c_str(), error.message().c_str()));
    }
    const int status = RunBuildCommand(levelPath, (target / "mainData").string(), options);
    if (status == 0)
        fprintf(stdout, "%s: play it with tavix-player --bundle %s\n", target.c_str(), target.parent_path().c_str());
    return status;
}
