// ContentData: the Data folder's asset files dumped by tavix-data and the queries the content check asks of them.
#include "tests/names/check/ContentData.h"

#include "tests/names/check/ContentSources.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

extern char** environ;

namespace content_check {

namespace {

// A text member of a JSON object, "" when absent.
std::string TextField(const nlohmann::json& object, const char* name)
{
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

const nlohmann::json* Fields(const nlohmann::json* object)
{
    if (object == nullptr)
        return nullptr;
    const auto found = object->find("fields");
    return found != object->end() && found->is_object() ? &*found : nullptr;
}

std::string ClassOf(const nlohmann::json* object)
{
    return object != nullptr ? TextField(*object, "class") : std::string();
}

// The last part of the tool's message, its own "tavix-data: " prefix dropped.
std::string ToolMessage(const ToolRun& run)
{
    std::string text = run.err.empty() ? run.out : run.err;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const size_t lastLine = text.rfind('\n');
    if (lastLine != std::string::npos)
        text = text.substr(lastLine + 1);
    const std::string prefix = "tavix-data: ";
    if (text.compare(0, prefix.size(), prefix) == 0)
        text = text.substr(prefix.size());
    if (text.empty())
        return run.exitCode < 0 ? "it did not run to its end" : "exit code " + std::to_string(run.exitCode);
    return text;
}

// "level" or "sharedassets" followed by digits only (and ".assets" for the latter).
bool IsNumbered(const std::string& name, const std::string& prefix, const std::string& suffix)
{
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool IsAssetFileName(const std::string& name)
{
    const std::string assets = ".assets";
    const bool assetsFile =
        name.size() > assets.size() && name.compare(name.size() - assets.size(), assets.size(), assets) == 0;
    return name == "mainData" || name == "tavix default resources" || name == "tavix_builtin_extra" ||
           IsNumbered(name, "level", "") || IsNumbered(name, "sharedassets", ".assets") || assetsFile;
}

ToolRun RunProgram(const std::vector<std::string>& arguments)
{
    ToolRun run;
    if (arguments.empty())
        return run;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    if (pipe2(err, O_CLOEXEC) != 0)
    {
        close(out[0]);
        close(out[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (failed != 0)
    {
        close(out[0]);
        close(err[0]);
        run.err = arguments[0] + ": cannot be started";
        return run;
    }
    // Both pipes are read together, so a child filling one never waits on the other.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0)
    {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int index = 0; index < 2; ++index)
        {
            if (fds[index].fd < 0 || (fds[index].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char buffer[65536];
            const ssize_t count = read(fds[index].fd, buffer, sizeof(buffer));
            if (count > 0)
                sinks[index]->append(buffer, static_cast<size_t>(count));
            else
            {
                close(fds[index].fd);
                fds[index].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

bool ContentData::Load(const std::string& dataFolder, const std::string& toolPath, std::vector<std::string>& outErrors)
{
    namespace fs = std::filesystem;
    m_Files.clear();
    std::error_code error;
    if (!fs::is_directory(dataFolder, error))
    {
        outErrors.push_back(dataFolder + ": not a folder");
        return false;
    }
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dataFolder, error))
        if (entry.is_regular_file(error))
            names.insert(entry.path().filename().string());
    const size_t errorsBefore = outErrors.size();
    for (const std::string& name : names)
    {
        if (!IsAssetFileName(name))
            continue;
        const std::string path = (fs::path(dataFolder) / name).string();
        const ToolRun run = RunProgram({toolPath, "dump", path});
        nlohmann::json document;
        if (run.exitCode == 0)
            document = nlohmann::json::parse(run.out, nullptr, false);
        if (run.exitCode != 0 || document.is_discarded() || !document.is_object())
        {
            outErrors.push_back(path + ": tavix-data refused it: " +
                                (run.exitCode == 0 ? std::string("its dump is no JSON object") : ToolMessage(run)));
            continue;
        }
        DumpedFile file;
        file.name = name;
        if (const auto externals = document.find("externals"); externals != document.end() && externals->is_array())
            for (const nlohmann::json& external : *externals)
                file.externals.push_back(fs::path(TextField(external, "path")).filename().string());
        if (const auto objects = document.find("objects"); objects != document.end() && objects->is_array())
            for (nlohmann::json& object : *objects)
                if (const auto pathID = object.find("pathID"); pathID != object.end() && pathID->is_number_integer())
                    file.objects.emplace(pathID->get<int64_t>(), std::move(object));
        m_Files.emplace(name, std::move(file));
    }
    return outErrors.size() == errorsBefore;
}

const DumpedFile* ContentData::File(const std::string& name) const
{
    const auto found = m_Files.find(name);
    return found != m_Files.end() ? &found->second : nullptr;
}

const nlohmann::json* ContentData::Object(const ObjectRef& ref) const
{
    const DumpedFile* file = File(ref.file);
    if (file == nullptr)
        return nullptr;
    const auto found = file->objects.find(ref.pathID);
    return found != file->objects.end() ? &found->second : nullptr;
}

std::optional<ObjectRef> ContentData::Resolve(const std::string& fileName, const nlohmann::json& reference) const
{
    const DumpedFile* file = File(fileName);
    if (file == nullptr || !reference.is_object())
        return std::nullopt;
    const auto fileIndex = reference.find("file");
    const auto pathID = reference.find("pathID");
    if (fileIndex == reference.end() || pathID == reference.end() || !fileIndex->is_number_integer() ||
        !pathID->is_number_integer() || pathID->get<int64_t>() == 0)
        return std::nullopt;
    const int64_t index = fileIndex->get<int64_t>();
    if (index == 0)
        return ObjectRef{fileName, pathID->get<int64_t>()};
    if (index < 0 || static_cast<size_t>(index) > file->externals.size() || File(file->externals[index - 1]) == nullptr)
        return std::nullopt;
    return ObjectRef{file->externals[index - 1], pathID->get<int64_t>()};
}

const nlohmann::json* ContentData::MainDataObject(const std::string& className) const
{
    if (const DumpedFile* main = File("mainData"))
        for (const auto& [pathID, object] : main->objects)
            if (ClassOf(&object) == className)
                return &object;
    return nullptr;
}

std::optional<std::vector<std::string>> ContentData::SceneNames() const
{
    const nlohmann::json* settings = MainDataObject("BuildSettings");
    if (settings == nullptr)
        return std::nullopt;
    std::vector<std::string> scenes;
    const nlohmann::json* fields = Fields(settings);
    if (fields != nullptr && fields->contains("levels") && (*fields)["levels"].is_array())
        for (const nlohmann::json& level : (*fields)["levels"])
            scenes.push_back(level.is_string() ? std::filesystem::path(level.get<std::string>()).stem().string()
                                               : std::string());
    return scenes;
}

std::string ContentData::LevelFileName(size_t index)
{
    return index == 0 ? std::string("mainData") : "level" + std::to_string(index - 1);
}

std::optional<std::vector<std::pair<std::string, ObjectRef>>> ContentData::ResourceMap() const
{
    const nlohmann::json* manager = MainDataObject("ResourceManager");
    if (manager == nullptr)
        return std::nullopt;
    std::vector<std::pair<std::string, ObjectRef>> entries;
    const nlohmann::json* fields = Fields(manager);
    if (fields == nullptr || !fields->contains("m_Container") || !(*fields)["m_Container"].is_array())
        return entries;
    for (const nlohmann::json& entry : (*fields)["m_Container"])
    {
        if (!entry.is_object())
            continue;
        const std::optional<ObjectRef> target =
            entry.contains("second") ? Resolve("mainData", entry["second"]) : std::nullopt;
        entries.emplace_back(TextField(entry, "first"), target.value_or(ObjectRef{}));
    }
    return entries;
}

std::string ContentData::NameOf(const ObjectRef& gameObject) const
{
    const nlohmann::json* fields = Fields(Object(gameObject));
    return fields != nullptr ? TextField(*fields, "m_Name") : std::string();
}

std::vector<ObjectRef> ContentData::GameObjectsOfFile(const std::string& fileName) const
{
    std::vector<ObjectRef> result;
    if (const DumpedFile* file = File(fileName))
        for (const auto& [pathID, object] : file->objects)
            if (ClassOf(&object) == "GameObject")
                result.push_back({fileName, pathID});
    return result;
}

std::vector<ObjectRef> ContentData::ComponentsOf(const ObjectRef& gameObject, const std::string& className) const
{
    std::vector<ObjectRef> result;
    const nlohmann::json* fields = Fields(Object(gameObject));
    if (fields == nullptr)
        return result;
    const auto components = fields->find("m_Component");
    if (components == fields->end() || !components->is_array())
        return result;
    for (const nlohmann::json& slot : *components)
    {
        if (!slot.is_object() || !slot.contains("component"))
            continue;
        const std::optional<ObjectRef> component = Resolve(gameObject.file, slot["component"]);
        if (component && ClassOf(Object(*component)) == className)
            result.push_back(*component);
    }
    return result;
}

std::vector<ObjectRef> ContentData::ChildrenOf(const ObjectRef& gameObject) const
{
    std::vector<ObjectRef> children;
    const std::vector<ObjectRef> transforms = ComponentsOf(gameObject, "Transform");
    if (transforms.empty())
        return children;
    const DumpedFile* file = File(gameObject.file);
    for (const auto& [pathID, object] : file->objects)
    {
        if (ClassOf(&object) != "Transform")
            continue;
        const nlohmann::json* fields = Fields(&object);
        if (fields == nullptr || !fields->contains("m_Father") || !fields->contains("m_GameObject"))
            continue;
        const std::optional<ObjectRef> father = Resolve(gameObject.file, (*fields)["m_Father"]);
        if (!father || !(*father == transforms.front()))
            continue;
        if (const std::optional<ObjectRef> child = Resolve(gameObject.file, (*fields)["m_GameObject"]))
            children.push_back(*child);
    }
    return children;
}

std::vector<ObjectRef> ContentData::GameObjectsBelow(const ObjectRef& root) const
{
    std::vector<ObjectRef> result;
    std::set<ObjectRef> seen;
    std::vector<ObjectRef> stack = {root};
    // A damaged file may link transforms in a ring: each object is visited once.
    while (!stack.empty())
    {
        const ObjectRef next = stack.back();
        stack.pop_back();
        if (!seen.insert(next).second)
            continue;
        result.push_back(next);
        for (const ObjectRef& child : ChildrenOf(next))
            stack.push_back(child);
    }
    return result;
}

} // namespace content_check
