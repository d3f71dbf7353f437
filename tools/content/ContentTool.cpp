// ContentTool: the command line of tavix-content: the art, fonts and sound generators.
#include "tools/content/ArtDescription.h"
#include "tools/content/ArtRenderer.h"
#include "tools/content/ContentFiles.h"
#include "tools/content/ContentReader.h"
#include "tools/content/FaceLibrary.h"
#include "tools/content/FontSources.h"
#include "tools/content/SoundRecipe.h"
#include "tools/content/SoundSynth.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns one command line into a generator run: main picks the command, whose function reads the
// description, builds all output files in memory and hands them to Finish for writing. Faults in
// the description or in the generating step therefore come before the first write. Stop prints a
// fault to stderr, whether it comes from a ContentReader or a plain string. The exit code is 0 for
// success or help, 1 for a fault and 2 for a command line that fits no form.
const char kContentToolUsage[] =
    "usage: tavix-content art [--faces DIR] DESC.json OUTDIR\n"
    "       tavix-content fonts [--faces DIR] DESC.json OUTDIR [TEXTS.json...]\n"
    "       tavix-content sound DESC.json OUTDIR\n"
    "       tavix-content --help\n";

// TAVIX_DEJAVU_DIR is joined to the neighbouring literals, so it must be a macro holding a string
// literal. main takes the same macro as its default face folder, which keeps this text and the
// behaviour in step.
const char kContentToolHelp[] =
    "\n"
    "art    draws each image of DESC.json into OUTDIR/NAME.png and lists them, with the borders of sliced\n"
    "       images, in OUTDIR/DESC.art.json (DESC: the description's file name without .json)\n"
    "fonts  copies the faces of DESC.json's fonts into OUTDIR and writes OUTDIR/NAME.font.json for each: its\n"
    "       face, sizes and the characters of the registry's shown texts, the digits and the text members of\n"
    "       each TEXTS.json; a character a face lacks stops it, naming the character and its text\n"
    "sound  synthesises each recipe of DESC.json into OUTDIR/NAME.wav (16-bit PCM, 44100 Hz)\n"
    "\n"
    "The files depend on the description only (docs/content.md). A fault stops the generator before it writes\n"
    "anything, naming the file and the member; each file is written whole, through a temporary file.\n"
    "--faces names the folder of the DejaVu faces (" TAVIX_DEJAVU_DIR " when not given).\n";

// Returns the exit code so that a caller can print and leave in one statement; ReadDescription
// drops the value and answers false instead.
int Stop(const std::string& fault)
{
    std::fprintf(stderr, "tavix-content: %s\n", fault.c_str());
    return 1;
}

int Usage()
{
    std::fputs(kContentToolUsage, stderr);
    return 2;
}

// Reads the reader's file with one of the description readers; false with the fault printed.
template <class Description>
bool ReadDescription(content::ContentReader& reader,
                     bool (*read)(std::string_view, content::ContentReader&, Description&), Description& outDescription)
{
    std::string text;
    std::string fault;
    if (content::ReadDescriptionFile(reader.FileName(), text, fault) && read(text, reader, outDescription))
        return true;
    // fault is filled when the file itself could not be read; otherwise the reader holds what was
    // wrong with the content. The message is printed here, so callers return 1 without calling
    // Stop again.
    Stop(fault.empty() ? reader.Error() : fault);
    return false;
}

int Finish(const std::string& folder, const std::vector<content::OutputFile>& files)
{
    std::string fault;
    return content::WriteOutputFiles(folder, files, fault) ? 0 : Stop(fault);
}

int RunArt(const std::string& faceFolder, const std::string& descriptionPath, const std::string& folder)
{
    content::ContentReader reader(descriptionPath);
    content::ArtDescription description;
    if (!ReadDescription(reader, &content::ReadArtDescription, description))
        return 1;
    content::FaceLibrary faces(faceFolder);
    std::vector<content::OutputFile> files;
    // stem() drops the folder and only the last extension: "ui/icons.json" gives "icons.art.json",
    // and "menu.v2.json" gives "menu.v2.art.json".
    const std::string index = std::filesystem::path(descriptionPath).stem().string() + ".art.json";
    // The description's reader is passed on so that a fault found while drawing is still reported
    // against the description file.
    if (!content::RenderArtFiles(description, faces, index, reader, files))
        return Stop(reader.Error());
    return Finish(folder, files);
}

int RunFonts(const std::string& faceFolder, const std::string& descriptionPath, const std::string& folder,
             const std::vector<std::string>& textPaths)
{
    content::ContentReader reader(descriptionPath);
    content::FontsDescription description;
    if (!ReadDescription(reader, &content::ReadFontsDescription, description))
        return 1;
    content::CharacterSet characters;
    std::string fault;
    // The registry's texts come from a table and not from a description file, so their fault is
    // returned in a string instead of a reader.
    if (!content::AddRegistryTexts(game::names::kNameTables, characters, fault))
        return Stop(fault);
    for (const std::string& path : textPaths)
    {
        // Each text file gets a reader of its own, so a fault names that file. All of them add to
        // the one set of characters, which must be complete before MakeFontSources uses it.
        content::ContentReader textReader(path);
        if (!ReadDescription(textReader, &content::AddDescriptionTexts, characters))
            return 1;
    }
    content::FaceLibrary faces(faceFolder);
    std::vector<content::OutputFile> files;
    if (!content::MakeFontSources(description, characters, faces, reader, files))
        return Stop(reader.Error());
    return Finish(folder, files);
}

int RunSound(const std::string& descriptionPath, const std::string& folder)
{
    content::ContentReader reader(descriptionPath);
    content::SoundDescription description;
    if (!ReadDescription(reader, &content::ReadSoundDescription, description))
        return 1;
    std::vector<content::OutputFile> files;
    for (size_t i = 0; i < description.sounds.size(); ++i)
    {
        const content::SoundRecipe& sound = description.sounds[i];
        content::OutputFile file{sound.name + ".wav", content::EncodeWave(content::SynthesizeSound(sound),
                                                                          sound.channels)};
        // Two names that sound alike could never be told apart in play.
        for (size_t j = 0; j < files.size(); ++j)
            if (files[j].bytes == file.bytes)
                return Stop(reader.FileName() + ": " + content::ElementPath("sounds", i) + ": sounds the same as "
                            "sounds[" + std::to_string(j) + "] ('" + description.sounds[j].name + "')");
        // One file is added per recipe, in order, so files[j] belongs to description.sounds[j];
        // the message above relies on this. If the third recipe gives the same bytes as the first,
        // the fault is placed at sounds[2] and names sounds[0].
        files.push_back(std::move(file));
    }
    return Finish(folder, files);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string command = arguments.empty() ? "" : arguments[0];
    if (command == "--help" || command == "-h" || command == "help")
    {
        std::fputs(kContentToolUsage, stdout);
        std::fputs(kContentToolHelp, stdout);
        return 0;
    }
    std::string faceFolder = TAVIX_DEJAVU_DIR;
    // The option is recognised only right after the command, and the size test ensures its folder
    // argument exists. "art --faces D a.json out" becomes "art a.json out", so the counts below
    // hold with or without it. For sound nothing is removed, so the same five arguments end in
    // Usage.
    if (arguments.size() >= 3 && arguments[1] == "--faces" && command != "sound")
    {
        faceFolder = arguments[2];
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    if (command == "art" && arguments.size() == 3)
        return RunArt(faceFolder, arguments[1], arguments[2]);
    // Arguments after the output folder are text files; with exactly three arguments that list is
    // empty.
    if (command == "fonts" && arguments.size() >= 3)
        return RunFonts(faceFolder, arguments[1], arguments[2],
                        std::vector<std::string>(arguments.begin() + 3, arguments.end()));
    if (command == "sound" && arguments.size() == 3)
        return RunSound(arguments[1], arguments[2]);
    return Usage();
}
