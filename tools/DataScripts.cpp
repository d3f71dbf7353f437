// DataScripts: the script classes the data tool learns from a metadata file, and the script fields of script
// components it builds from JSON and dumps by name.
#include "tools/DataScripts.h"
#include "tools/DataScriptLists.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/FormatString.h"
#include "core/Log.h"
#include "kits/ravlex/CustomAttributes.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/MetadataClasses.h"
#include "kits/ravlex/MetadataFile.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"
#include "object/ManagerContext.h"
#include "object/ObjectTypeTree.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoManager.h"
#include "scripting/MonoScript.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptFieldSerialization.h"
#include "scripting/WrappedValueBindings.h"
#include "scripting/ScriptingRuntime.h"
#include "persistence/AssetFile.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/BlockStreamReader.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/FileCacherRead.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/StoredObjectJSON.h"
#include "serialize/TypeTree.h"
#include "serialize/TypeTreeBuilder.h"

namespace
{
constexpr size_t kDataScriptsMaxMetadataBytes = size_t(64) << 20;

// The script manager's start reports every engine class and method it looks for and a file without code lacks;
// the tool needs none of them.
int DataScriptsDiscardConsole(int32_t, const char*, va_list)
{
    return 0;
}

// What the engine reports while it reads the built fields into an instance; every report refuses the build.
std::string gDataScriptsReadReport;

// Only the first report is kept, cut at its first line break; without one, find gives npos and
// substr keeps the whole text. vsnprintf cuts a report longer than 1023 characters. The caller
// must clear the kept text before a new read, or an old report would hide the new one.
int DataScriptsKeepReport(int32_t, const char* format, va_list args)
{
    if (!gDataScriptsReadReport.empty())
        return 0;
    char text[1024];
    vsnprintf(text, sizeof(text), format, args);
    gDataScriptsReadReport = text;
    gDataScriptsReadReport = gDataScriptsReadReport.substr(0, gDataScriptsReadReport.find('\n'));
    return 0;
}

// The root's children after m_Name: the script fields.
TypeTree::Children::const_iterator DataScriptsFirstScriptField(const TypeTree& tree)
{
    // A tree without m_Name gives end(), so a caller's loop runs over nothing. The result points
    // into the tree's children: the tree must outlive it and get no new children meanwhile.
    auto child = tree.m_Children.begin();
    while (child != tree.m_Children.end() && child->m_Name != "m_Name")
        ++child;
    return child == tree.m_Children.end() ? child : std::next(child);
}

// An empty namespace adds no dot: "Game" and "Door" give "Game.Door", while "" and "Door" give
// "Door". FindScriptClass relies on this form when it searches the refusals.
std::string DataScriptsFullName(const std::string& nameSpace, const std::string& className)
{
    return nameSpace.empty() ? className : nameSpace + "." + className;
}

// The stored field of the class (or of a base) with that name; null when there is none.
const ravlex::Field* DataScriptsFieldNamed(const ravlex::Class* klass, const std::string& name)
{
    // Walks from the class up through its parents, so a field of a derived class is found before
    // one of the same name in a base.
    for (const ravlex::Class* current = klass; current != nullptr; current = current->parent)
        for (const ravlex::Field* field : current->fields)
            if (field->name == name && (field->flags & ravlex::FieldAttributes::Static) == 0)
                return field;
    return nullptr;
}

// The field that was stored under that name before (FormerlySerializedAs); null when none was.
const ravlex::Field* DataScriptsFieldFormerlyNamed(const ravlex::Class* klass, const std::string& name)
{
    // A field can carry several attribute texts, so each is tried. The text alone is not enough:
    // the attribute's name and namespace must match too, since other attributes may hold the same
    // text.
    for (const ravlex::Class* current = klass; current != nullptr; current = current->parent)
        for (const ravlex::Field* field : current->fields)
            for (const auto& [attribute, text] : ravlex::FieldAttributeTextsAll(field))
                if (text == name && attribute->name == "FormerlySerializedAsAttribute" &&
                    attribute->nameSpace == "TavixEngine.Serialization")
                    return field;
    return nullptr;
}

// Declared ahead because the two functions call each other: an object holds values, and a value
// can be an object or an array of them.
JSONValue DataScriptsCurrentNames(const JSONValue& fields, const ravlex::Class* klass, int depth);

// A field's value with the members of nested classes, and of their arrays and lists, under their current names.
JSONValue DataScriptsValueCurrentNames(const JSONValue& value, const ravlex::Class* klass, int depth)
{
    // The class is null for elements whose type could not be told, and such values are returned as
    // given. Each array or object level adds one to the depth; past 16 the value comes back
    // unchanged, former names included.
    if (klass == nullptr || depth > 16)
        return value;
    if (value.IsArray())
    {
        // An array class names its element class itself; a generic class with one argument, such
        // as a list of Door, gives that argument. A generic of two arguments gives null, so its
        // elements keep the names they have.
        const ravlex::Class* element = klass->rank > 0 ? klass->elementClass
                                       : klass->genericClass != nullptr && klass->genericArguments.size() == 1
                                           ? klass->genericArguments[0]
                                           : nullptr;
        JSONValue elements = JSONValue::MakeArray();
        for (size_t i = 0; i < value.Size(); ++i)
            elements.Append(DataScriptsValueCurrentNames(value[i], element, depth + 1));
        return elements;
    }
    return value.IsObject() ? DataScriptsCurrentNames(value, klass, depth + 1) : value;
}

// Data written under a field's former name fill the field: each member that names no field of the class but was
// a field's name before takes that field's name (unless the field is given under its own name too, which stays an
// error). Members keep their order, so indices into the description stay valid.
JSONValue DataScriptsCurrentNames(const JSONValue& fields, const ravlex::Class* klass, int depth)
{
    if (!fields.IsObject())
        return fields;
    JSONValue renamed = JSONValue::MakeObject();
    for (size_t i = 0; i < fields.Size(); ++i)
    {
        std::string key = fields.KeyAt(i);
        const ravlex::Field* field = DataScriptsFieldNamed(klass, key);
        // For a field `speed` once stored as `velocity`, {"velocity": 3} becomes {"speed": 3}.
        // With {"velocity": 3, "speed": 4} nothing is renamed, and `velocity` stays behind as an
        // unknown member.
        if (field == nullptr)
        {
            field = DataScriptsFieldFormerlyNamed(klass, key);
            // `fields` is searched for the current name given outright, and `renamed` for one
            // already taken by another former name of the same field. Without the second test two
            // members would claim one key.
            if (field != nullptr && fields.Find(field->name) == nullptr && renamed.Find(field->name) == nullptr)
                key = field->name;
            else
                field = nullptr;
        }
        // Only a member matched to a field is descended into, since the field's declared type
        // tells which class the nested names belong to. Unknown members are copied as they are,
        // for later steps to refuse.
        renamed.Set(key, field != nullptr ? DataScriptsValueCurrentNames(fields[i], field->type->klass, depth)
                                          : fields[i]);
    }
    return renamed;
}

// A script field holds a managed object, which exists only for objects in memory: a reference to an object of
// another file would read as null, so it is refused rather than lost.
class DataScriptsLocalReferences : public JSONReferenceResolver
{
public:
    // Both objects are held by reference and must outlive this resolver; FillScriptFields makes it
    // as a local for one conversion.
    DataScriptsLocalReferences(JSONReferenceResolver& description, DataScripts& scripts)
        : description(description), scripts(scripts)
    {
    }

    bool ResolveReference(const JSONValue& value, InstanceID& outInstanceID, std::string& outError) override
    {
        if (!description.ResolveReference(value, outInstanceID, outError))
            return false;
        if (outInstanceID == 0 || FindLoadedObject(outInstanceID) != nullptr)
            return true;
        std::string reason;
        if (scripts.MakeStandInForExternal(outInstanceID, reason))
            return true;
        outError = "a script field can only reference an object of this description or of a file beside the output: " +
                   reason;
        return false;
    }
    bool CheckReferencedClass(InstanceID instanceID, int32_t referencedClassID, std::string& outError) override
    {
        return description.CheckReferencedClass(instanceID, referencedClassID, outError);
    }

private:
    JSONReferenceResolver& description;
    DataScripts& scripts;
};

// The script fields [first, end) read back from bytes in the in-memory layout, by name.
JSONValue DataScriptsFieldsFromBytes(TypeTree::Children::const_iterator first, TypeTree::Children::const_iterator end,
                                     const std::vector<uint8_t>& bytes)
{
    // The fields are copied under a fresh root because the bytes begin at the first script field;
    // the header fields before it would shift every read.
    TypeTree root;
    for (auto field = first; field != end; ++field)
        root.AddChild() = *field;
    std::vector<uint8_t> block(bytes.begin(), bytes.end());
    // The stream still ends at bytes.size(): 20 bytes of data make a block of 36, of which 20 are
    // readable as data. With no script fields the block has 16 bytes, so data() is still a real
    // address.
    block.resize(bytes.size() + 16, 0);
    uint8_t* blocks[] = {block.data()};
    MemoryCacherReadBlocks cacher(blocks, bytes.size(), block.size());
    BlockStreamReader stream;
    stream.Init(&cacher, 0, bytes.size());
    return StoredObjectToJSON(root, stream);
}

// A record of fields (not a text, not a container, not a reference): its members are filled one by one.
bool DataScriptsIsRecordNode(const TypeTree& node)
{
    // A container shows itself by a first child marked as an array, and a plain number by having
    // no children. rfind with position 0 is a starts-with test. A vector of x, y and z passes; a
    // "PPtr<...>" node does not, although it has members.
    return !node.m_Children.empty() && node.m_Type != "string" && node.m_Children.front().m_IsArray == 0 &&
           std::string(node.m_Type.c_str()).rfind("PPtr<", 0) != 0;
}

// Object references are never taken from the defaults: a reference left out stays null.
bool DataScriptsHoldsReference(const TypeTree& node)
{
    // Searches the whole subtree, so a container of references or a record with one deep inside
    // counts as well.
    if (std::string(node.m_Type.c_str()).rfind("PPtr<", 0) == 0)
        return true;
    for (const TypeTree& child : node.m_Children)
        if (DataScriptsHoldsReference(child))
            return true;
    return false;
}

// The given fields with every field they leave out taken from the defaults, member by member inside records
// (vectors, rects, nested serializable classes); a given container or text replaces its default whole.
JSONValue DataScriptsWithDefaults(TypeTree::Children::const_iterator first, TypeTree::Children::const_iterator end,
                                  const JSONValue& given, const JSONValue& defaults)
{
    // Starting from a copy keeps members that the tree does not know, so the later conversion
    // still gets to see them.
    JSONValue merged = given;
    for (auto child = first; child != end; ++child)
    {
        const std::string name = child->m_Name.c_str();
        const JSONValue* value = given.Find(name);
        const JSONValue* fallback = defaults.Find(name);
        if (fallback == nullptr)
            continue;
        // With a default position of (1, 2, 3), a given {"x": 5} ends as (5, 2, 3). A missing
        // field free of references takes its default whole. A missing record that holds a
        // reference is merged from an empty object, so its plain members get defaults and its
        // references stay out. A missing container of references matches no case and stays out
        // altogether.
        if (value == nullptr && !DataScriptsHoldsReference(*child))
            merged.Set(name, *fallback);
        else if (value == nullptr && DataScriptsIsRecordNode(*child))
            merged.Set(name, DataScriptsWithDefaults(child->m_Children.begin(), child->m_Children.end(),
                                                     JSONValue::MakeObject(), *fallback));
        else if (value != nullptr && value->IsObject() && DataScriptsIsRecordNode(*child))
            merged.Set(name, DataScriptsWithDefaults(child->m_Children.begin(), child->m_Children.end(), *value,
                                                     *fallback));
    }
    return merged;
}

// A member that is missing or is not text reads as empty, so the caller gets a usable string in
// each case.
std::string DataScriptsText(const JSONValue& fields, const char* name)
{
    const JSONValue* value = fields.Find(name);
    return value != nullptr && value->IsString() ? value->GetText() : std::string();
}
} // namespace

std::string DataFolderMetadataPath(const std::string& assetPath)
{
    // For "Game_Data/level0" this gives "Game_Data/Managed/Metadata/global-metadata.dat". A bare
    // file name has an empty parent, which makes the result relative to the current folder.
    const std::filesystem::path folder = std::filesystem::path(assetPath).parent_path();
    return (folder / "Managed" / "Metadata" / "global-metadata.dat").string();
}

DataScripts::~DataScripts()
{
    for (InstanceID standIn : standIns)
        if (Object* object = FindLoadedObject(standIn))
            DeleteObjectNow(object);
    if (manager == nullptr)
        return;
    // The slot is emptied before the delete, so the manager context does not keep a pointer to a
    // deleted manager.
    GetManagerContext().SetManager(kMonoManagerSlot, nullptr);
    DeleteObjectNow(manager);
}

bool DataScripts::Load(const std::string& metadataPath, bool required, std::string& outError)
{
    // A file that cannot be opened is an error only when `required`. Otherwise the result is true
    // with `loaded` not set, so success here does not mean that classes are there: the other
    // methods test `loaded`.
    std::ifstream file(metadataPath, std::ios::binary);
    if (!file)
    {
        if (!required)
            return true;
        outError = FormatString("cannot read the metadata file '%s'", metadataPath.c_str());
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // tellg gives -1 when it fails, which the first test catches before the cast would turn it
    // into a huge number. The limit is 64 << 20 = 67,108,864 bytes, and a file of exactly that
    // size is accepted. Checking before the read keeps an oversized file out of memory.
    if (size < 0 || static_cast<uint64_t>(size) > kDataScriptsMaxMetadataBytes)
    {
        outError = FormatString("the metadata file '%s' is larger than %zu bytes", metadataPath.c_str(),
                                kDataScriptsMaxMetadataBytes);
        return false;
    }
    file.seekg(0, std::ios::beg);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Comes before the registration: the metadata can only name these lists, so they have to exist
    // when the classes using them are made.
    DataScriptsMakeRuntimeLists();
    ravlex::MetadataClassesResult result;
    std::string error;
    if (!ravlex::RegisterMetadataClasses(bytes, result, error))
    {
        outError = FormatString("metadata file '%s': %s", metadataPath.c_str(), error.c_str());
        return false;
    }
    // The refusals are kept for FindScriptClass, which quotes them when a class is missing; the
    // assembly names are kept for StartWithMetadataAssemblies.
    refusals = std::move(result.refusals);
    metadataAssemblies = std::move(result.assemblyFiles);

    // No data folder: the classes just made are the ones to check against, so there is nothing to compare.
    const char* const arguments[] = {"tavix-data"};
    if (!InitializeScriptRuntime("", "", 1, arguments))
    {
        outError = "the script runtime did not start";
        return false;
    }
    // Set last, so a failed registration or runtime start leaves the class lookups switched off.
    loaded = true;
    return true;
}

bool DataScripts::StartManager(const std::vector<std::string>& assemblies, std::string& outError)
{
    manager = static_cast<MonoManager*>(
        Object::CreateFromClassID(ClassIDs::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    if (manager == nullptr)
    {
        outError = "could not produce the script manager";
        return false;
    }
    // The assembly list and the manager's slot are filled before FinishLoading, which does the
    // actual start and should find both in place.
    manager->GetAssemblyNames() = assemblies;
    GetManagerContext().SetManager(kMonoManagerSlot, manager);
    // The hook is saved and put back right after the start, so only reports made during
    // FinishLoading are dropped and later ones reach the tool again.
    const ConsolePrintHook toolHook = GetConsolePrintHook();
    SetConsolePrintHook(&DataScriptsDiscardConsole);
    manager->FinishLoading();
    SetConsolePrintHook(toolHook);
    // The wrappers of engine values need their native values to keep what is built into their fields.
    InstallWrappedValueMethodsOnDataClasses();
    // No script code runs in the tool, so log entries carry no script stack.
    SetLogPreprocessCallback(nullptr);
    return true;
}

bool DataScripts::StartWithMetadataAssemblies(std::string& outError)
{
    // A running manager is kept with the list it has. Without loaded metadata there is nothing to
    // start, which counts as success too.
    if (manager != nullptr || !loaded)
        return true;
    // The engine's assembly first: the engine's classes are looked up in the first image.
    std::vector<std::string> assemblies = {"TavixEngine.dll"};
    // The engine's assembly is already in front and must not come twice. {"mscorlib.dll",
    // "Game.dll", "TavixEngine.dll"} gives {"TavixEngine.dll", "Game.dll"}.
    for (const std::string& name : metadataAssemblies)
        if (name != "TavixEngine.dll" && name != "mscorlib.dll")
            assemblies.push_back(name);
    return StartManager(assemblies, outError);
}

bool DataScripts::ReadAssemblyNames(AssetFile& file, std::vector<std::string>& outNames, bool& outHasManager)
{
    // The result is false both for a file without a manager and for one whose list is empty; this
    // flag tells the two apart, and EnsureManager words its error by it. The first manager not
    // marked as destroyed decides, and later ones are not read.
    outHasManager = false;
    for (const AssetObjectEntry& entry : file.GetObjects())
    {
        if (entry.classID != ClassIDs::MonoManager || entry.destroyed != 0)
            continue;
        outHasManager = true;
        // The scratch manager serves only to generate the tree of its class. It is unloaded before
        // the read, which needs nothing but the tree.
        Object* scratch = Object::CreateFromClassID(ClassIDs::MonoManager, 0, kMemBaseObject, kCreateObjectDefault);
        TypeTree tree;
        GenerateTypeTree(*scratch, tree, 0);
        UnloadObjectNow(scratch);
        size_t bytesRead = 0;
        const JSONValue fields = ReadAssetObjectFields(file, entry, tree, bytesRead);
        const JSONValue* names = fields.Find("m_AssemblyNames");
        for (size_t i = 0; names != nullptr && names->IsArray() && i < names->Size(); ++i)
            if ((*names)[i].IsString())
                outNames.push_back((*names)[i].GetText());
        return !outNames.empty();
    }
    return false;
}

bool DataScripts::EnsureManager(AssetFile* dumpedFile, std::string& outError)
{
    // A running manager is kept unless it was started without a description and one has been set
    // since. When a new start is due, the assembly list comes from the description, else from the
    // dumped file, else from mainData in the asset's folder.
    if (manager != nullptr && !(startedBeforeDescription && description != nullptr))
        return true;
    if (manager != nullptr)
    {
        // Started for a form that read another file before the description's objects were made; the
        // description's own MonoManager took the slot when it was made, and its list is the one to follow.
        if (GetManagerContext().PeekManager(kMonoManagerSlot) == manager)
            GetManagerContext().SetManager(kMonoManagerSlot, nullptr);
        // The slot now holds either another manager or none, so this delete leaves no stale
        // pointer there.
        DeleteObjectNow(manager);
        manager = nullptr;
    }
    // Lets a later call see that this manager was started without a description. Once started with
    // one, the flag is false and the manager stays.
    startedBeforeDescription = description == nullptr;
    std::vector<std::string> assemblies;
    std::string where;
    bool hasManager = false;
    for (size_t i = 0; description != nullptr && i < description->GetObjectCount(); ++i)
    {
        Object* object = description->GetObject(i);
        if (object == nullptr || object->GetClassID() != ClassIDs::MonoManager)
            continue;
        // Finding a manager shuts out the later sources even when its list is empty. The empty
        // list is then reported below, with `where` naming the manager at fault, and is not
        // covered up by another file's list.
        hasManager = true;
        where = "the MonoManager of this description";
        assemblies = static_cast<MonoManager*>(object)->GetAssemblyNames();
    }
    if (!hasManager && dumpedFile != nullptr)
    {
        ReadAssemblyNames(*dumpedFile, assemblies, hasManager);
        where = "the MonoManager of the dumped file";
    }
    if (!hasManager)
    {
        // An empty folder stands for the current one, so the message shows "./mainData" and not a
        // bare name.
        const std::string mainDataPath =
            (std::filesystem::path(assetFolder.empty() ? "." : assetFolder) / "mainData").string();
        where = "the MonoManager of '" + mainDataPath + "'";
        if (AssetFile* mainData = OpenOtherFile("mainData"))
            ReadAssemblyNames(*mainData, assemblies, hasManager);
        if (!hasManager)
        {
            outError = "script components need the assembly list (m_AssemblyNames) of the game's MonoManager, and '" +
                       mainDataPath + "' holds no MonoManager: build mainData first, or put the MonoManager in "
                                      "this description";
            return false;
        }
    }
    // Reached only with a manager found. Starting it with no assemblies would make each later
    // class lookup fail with a less helpful message.
    if (assemblies.empty())
    {
        outError = where + " names no assemblies (m_AssemblyNames is empty), so no script class can be found";
        return false;
    }
    return StartManager(assemblies, outError);
}

bool DataScripts::LoadForAsset(const std::string& namedMetadataPath, const std::string& assetPath,
                               std::string& outError)
{
    // Set before Load, because mainData and the files of external references are looked up in this
    // folder later. A metadata file that was named must be readable, while the one at the usual
    // place may be absent.
    assetFolder = std::filesystem::path(assetPath).parent_path().string();
    if (!namedMetadataPath.empty())
        return Load(namedMetadataPath, true, outError);
    return Load(DataFolderMetadataPath(assetPath), false, outError);
}

ScriptingClassPtr DataScripts::FindScriptClass(const std::string& assemblyName, const std::string& nameSpace,
                                               const std::string& className, std::string& outError) const
{
    // Without loaded metadata the runtime is not asked at all, and the class is reported as
    // missing from the metadata.
    ScriptingClassPtr klass =
        loaded ? ScriptingClassFromAssembly(assemblyName.c_str(), nameSpace.c_str(), className.c_str()) : nullptr;
    if (klass != nullptr)
        return klass;
    const std::string fullName = DataScriptsFullName(nameSpace, className);
    outError = "script class \"" + fullName + "\" is not in the metadata";
    // The closing quote and the space are part of the prefix, so "Game.Door" does not pick up a
    // refusal of "Game.DoorFrame". Each refusal that matches is appended in parentheses.
    const std::string refusedPrefix = "class '" + fullName + "' ";
    for (const std::string& refusal : refusals)
        if (refusal.rfind(refusedPrefix, 0) == 0)
            outError += " (" + refusal + ")";
    return nullptr;
}

bool DataScripts::BindBehaviour(MonoBehaviour& behaviour, ScriptingClassPtr scriptClass, const std::string& fullName,
                                std::string& outError)
{
    // Checked first, so the engine's own refusal is not reported as well.
    if (!ScriptingClassIsSubclassOf(scriptClass, ScriptingClassFromEngineNamespace("MonoBehaviour", true)) &&
        !ScriptingClassIsSubclassOf(scriptClass, ScriptingClassFromEngineNamespace("ScriptableObject", true)))
    {
        outError = "script class \"" + fullName + "\" derives from neither MonoBehaviour nor ScriptableObject";
        return false;
    }
    // Binding is what gives the behaviour its instance. A null instance skips the defaults and
    // ends in the last error of this method, while an instance whose defaults cannot be applied is
    // refused at once.
    behaviour.RebindScript(scriptClass, nullptr);
    // The classes have no code here: the instance takes the defaults the metadata file keeps for its class.
    if (behaviour.GetInstance() != nullptr && !ravlex::ApplyMetadataDefaults(behaviour.GetInstance()))
    {
        outError = "the metadata file's defaults of script class \"" + fullName + "\" are damaged";
        return false;
    }
    if (behaviour.GetInstance() != nullptr)
        return true;
    outError = "script class \"" + fullName + "\" could not be instantiated";
    return false;
}

bool DataScripts::BindScript(Object& object, std::string& outError)
{
    MonoBehaviour* behaviour =
        object.GetClassID() == ClassIDs::MonoBehaviour ? static_cast<MonoBehaviour*>(&object) : nullptr;
    // Objects of other classes and behaviours without a script succeed unbound. FillScriptFields
    // later finds no class for them and refuses members that are left over.
    const InstanceID scriptID = behaviour != nullptr ? behaviour->GetScriptInstanceID() : 0;
    if (scriptID == 0)
        return true;
    ScriptNames names;
    if (MonoScript* script = MonoScript::AsMonoScript(FindLoadedObject(scriptID)))
    {
        names = {script->GetAssemblyName(), script->GetNameSpace(), script->GetClassName()};
    }
    else
    {
        // A script of another file: its class is read from that file, so the fields are not left unwritten.
        const FileIdentifier* external = nullptr;
        int32_t pathID = 0;
        AssetFile* otherFile = nullptr;
        // `otherFile` stays null without a description, for an ID that is not external and for a
        // file that cannot be opened. The three share one message.
        if (description != nullptr && description->FindExternalObject(scriptID, external, pathID))
            otherFile = OpenOtherFile(external->pathName);
        if (otherFile == nullptr)
        {
            outError = "m_Script: the script must be a MonoScript of this description or of a file beside the output";
            return false;
        }
        if (!ReadScriptNames(*otherFile, pathID, names, outError))
        {
            outError = "m_Script: " + outError;
            return false;
        }
    }
    // The manager is started only now, when a script is known to need it. Without metadata it is
    // not started, and FindScriptClass gives the error.
    if (loaded && !EnsureManager(nullptr, outError))
        return false;
    // Runs after EnsureManager, so the script looks for its class with the assembly list in place.
    if (MonoScript* script = MonoScript::AsMonoScript(FindLoadedObject(scriptID)))
        script->LookupClass();
    const std::string fullName = DataScriptsFullName(names.nameSpace, names.className);
    ScriptingClassPtr scriptClass = FindScriptClass(names.assemblyName, names.nameSpace, names.className, outError);
    if (scriptClass == nullptr || !BindBehaviour(*behaviour, scriptClass, fullName, outError))
        return false;
    // FillScriptFields finds the class through this list by instance ID, so binding must come
    // before filling.
    boundClasses.emplace_back(object.GetInstanceID(), scriptClass);
    return true;
}

bool DataScripts::FillScriptFields(Object& object, const JSONValue& givenFields, const std::vector<size_t>& leftMembers,
                                   JSONReferenceResolver& resolver, std::string& outError)
{
    // The search goes on to the end, so the latest binding counts if an object was bound twice.
    ScriptingClassPtr scriptClass = nullptr;
    for (const auto& [instanceID, boundClass] : boundClasses)
        if (instanceID == object.GetInstanceID())
            scriptClass = boundClass;
    // An object without a bound class has no script fields. Left-over members are then errors, of
    // which the first is named; with none left there is nothing to do.
    if (scriptClass == nullptr)
    {
        if (!leftMembers.empty())
            outError = givenFields.KeyAt(leftMembers.front()) + ": no such field";
        return leftMembers.empty();
    }
    auto* behaviour = static_cast<MonoBehaviour*>(&object);
    // Renaming comes before the check for unknown fields, or a field given under its former name
    // would be refused. The positions in `leftMembers` were counted in `givenFields` but fit this
    // copy as well.
    const JSONValue fields = DataScriptsCurrentNames(givenFields, scriptClass, 0);

    TypeTree tree;
    // Generated from the bound behaviour, so the script's own fields follow the header. `first`
    // points into this tree, which therefore must not change until the method ends.
    GenerateTypeTree(*behaviour, tree, 0);
    const auto first = DataScriptsFirstScriptField(tree);
    for (size_t index : leftMembers)
    {
        bool known = false;
        for (auto child = first; child != tree.m_Children.end() && !known; ++child)
            known = fields.KeyAt(index) == child->m_Name.c_str();
        if (!known)
        {
            outError = fields.KeyAt(index) + ": no such field";
            return false;
        }
    }
    // Fields left out keep the class's defaults, which the bound instance holds.
    const JSONValue defaults = DataScriptsFieldsFromBytes(first, tree.m_Children.end(), WriteScriptFields(*behaviour));
    // The defaults were taken from the instance before anything is written to it. After the read
    // pass below they would be overwritten.
    const JSONValue filled = DataScriptsWithDefaults(first, tree.m_Children.end(), fields, defaults);
    std::vector<uint8_t> bytes;
    DataScriptsLocalReferences localReferences(resolver, *this);
    if (!StoredFieldsFromJSON(first, tree.m_Children.end(), filled, &localReferences, bytes, outError))
        return false;

    // The engine's own read pass fills the instance, as loading the component would.
    std::vector<uint8_t> block(bytes.begin(), bytes.end());
    // Padded as in DataScriptsFieldsFromBytes; the reader is still told that the data end at
    // bytes.size().
    block.resize(bytes.size() + 16, 0);
    uint8_t* blocks[] = {block.data()};
    MemoryCacherReadBlocks cacher(blocks, bytes.size(), block.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, bytes.size());
    MonoScriptCache* cache = behaviour->GetMethodCache();
    // A value the read pass cannot store (an object of the wrong class for its field) would be lost.
    const ConsolePrintHook toolHook = GetConsolePrintHook();
    // The hook keeps only the first report it gets, so the text of an earlier object has to go
    // first.
    gDataScriptsReadReport.clear();
    SetConsolePrintHook(&DataScriptsKeepReport);
    ScriptFieldsSerializeRead(reader, behaviour->GetInstance(), scriptClass,
                              cache != nullptr ? &cache->serializationCommands : nullptr);
    SetConsolePrintHook(toolHook);
    // A report is the only sign of trouble taken from the read pass. Values it drops without a
    // report are caught by the check that follows.
    outError = gDataScriptsReadReport;
    if (!outError.empty())
        return false;
    return CheckStoredAsGiven(*behaviour, first, tree.m_Children.end(), bytes, outError);
}

std::vector<uint8_t> DataScripts::WriteScriptFields(MonoBehaviour& behaviour)
{
    // Runs the engine's write pass on the instance into memory. FillScriptFields uses the result
    // twice: before filling, as the class's defaults, and afterwards, through CheckStoredAsGiven,
    // as proof of what was kept.
    BlockMemoryCacheWriter cacher(kMemSerialization);
    ByteStreamWriter writer(0, kAssetFileTargetPlatform);
    writer.GetStream().Init(&cacher);
    MonoScriptCache* cache = behaviour.GetMethodCache();
    ScriptFieldsSerializeWrite(writer, behaviour.GetInstance(), behaviour.GetScriptClass(),
                               cache != nullptr ? &cache->serializationCommands : nullptr);
    // The stream is completed before the length is asked for, so that the length covers the last
    // bytes written.
    writer.GetStream().Complete();
    std::vector<uint8_t> stored(cacher.GetFileLength());
    // The written data lie in separate cache blocks; reading them through a block cacher joins
    // them into one vector.
    MemoryCacherReadBlocks reader(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
    reader.DirectRead(stored.data(), 0, stored.size());
    return stored;
}

bool DataScripts::CheckStoredAsGiven(MonoBehaviour& behaviour, TypeTree::Children::const_iterator first,
                                     TypeTree::Children::const_iterator end, const std::vector<uint8_t>& given,
                                     std::string& outError)
{
    // Equal bytes prove that everything survived, so the usual case ends here. Only when they
    // differ are both sides turned into JSON to find the field to blame.
    const std::vector<uint8_t> stored = WriteScriptFields(behaviour);
    if (stored == given)
        return true;
    // Name the first field whose value did not survive; a reference to an object that holds no script instance
    // of the field's type is read as null.
    const JSONValue wanted = DataScriptsFieldsFromBytes(first, end, given);
    const JSONValue kept = DataScriptsFieldsFromBytes(first, end, stored);
    for (size_t i = 0; i < wanted.Size(); ++i)
    {
        // Fields are matched by name and compared as JSON text, which covers nested records and
        // arrays whole.
        const JSONValue* keptValue = kept.Find(wanted.KeyAt(i));
        if (keptValue == nullptr || WriteJSON(*keptValue) != WriteJSON(wanted[i]))
        {
            outError = wanted.KeyAt(i) +
                       ": the value could not be stored: a reference must name an object of this description "
                       "that the field's type can hold";
            return false;
        }
    }
    // Reached when the bytes differ although each field reads the same as JSON.
    outError = "the script fields could not be stored as given";
    return false;
}

AssetFile* DataScripts::OpenOtherFile(const std::string& pathName)
{
    // The list is searched by the name as given. A failed open is listed too, with a null file, so
    // a missing file is looked for only once.
    for (const auto& [path, file] : otherFiles)
        if (path == pathName)
            return file.get();
    std::unique_ptr<AssetFile> opened;
    std::error_code error;
    std::filesystem::path folder =
        std::filesystem::absolute(assetFolder.empty() ? "." : assetFolder, error).lexically_normal();
    // "." under /work becomes "/work/." and normalises to "/work/", whose last part is empty. Left
    // in, that empty part would differ from "mainData" in "/work/mainData", and the comparison
    // below would turn the file down.
    if (folder.filename().empty())
        folder = folder.parent_path();
    const std::filesystem::path path = (folder / pathName).lexically_normal();
    // The path must start with all parts of the folder: "sub/level1" passes, "../other" does not,
    // nor does an absolute name from elsewhere, which replaces the folder when joined. Comparing
    // parts and not characters keeps /game/data2 from counting as inside /game/data.
    const auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    if (folderEnd == folder.end() && std::filesystem::is_regular_file(path, error))
    {
        opened = std::make_unique<AssetFile>();
        ResourceImage* const noImages[kResourceImageKindCount] = {};
        // The file is opened without resource images, as only the fields of its objects are read.
        // If the open fails, the pointer goes back to null and is listed that way.
        if (!opened->InitializeRead(path.string(), noImages, FileCacherRead::kAssetFileBlockSize,
                                    FileCacherRead::kAssetFileMaxCachedBlocks, 0, 0))
            opened.reset();
    }
    otherFiles.emplace_back(pathName, std::move(opened));
    // The DataScripts object keeps ownership. The file sits behind its own pointer, so the address
    // handed out stays good when the list grows.
    return otherFiles.back().second.get();
}

bool DataScripts::ReadScriptNames(AssetFile& file, int64_t pathID, ScriptNames& outNames, std::string& outError)
{
    const AssetObjectEntry* scriptEntry = FindEntry(file, pathID);
    if (scriptEntry == nullptr || scriptEntry->classID != ClassIDs::MonoScript)
    {
        outError = FormatString("path ID %lld is no MonoScript of its file", static_cast<long long>(pathID));
        return false;
    }
    Object* scriptObject = Object::CreateFromClassID(ClassIDs::MonoScript, 0, kMemBaseObject, kCreateObjectDefault);
    TypeTree scriptTree;
    GenerateTypeTree(*scriptObject, scriptTree, 0);
    UnloadObjectNow(scriptObject);
    size_t bytesRead = 0;
    const JSONValue fields = ReadAssetObjectFields(file, *scriptEntry, scriptTree, bytesRead);
    // A member that is absent gives an empty name. This method still succeeds then, and the
    // failure shows up in the class lookup.
    outNames = {DataScriptsText(fields, "m_AssemblyName"), DataScriptsText(fields, "m_Namespace"),
                DataScriptsText(fields, "m_ClassName")};
    return true;
}

bool DataScripts::StoredScriptClass(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& classTree,
                                    ScriptingClassPtr& outClass, std::string& outError)
{
    // True with a null class means that there are no script fields to read, and the caller makes
    // do with the header. False is for a script whose file was reached but whose class could not
    // be found.
    outClass = nullptr;
    if (entry.classID != ClassIDs::MonoBehaviour)
        return true;
    size_t bytesRead = 0;
    const JSONValue header = ReadAssetObjectFields(file, entry, classTree, bytesRead);
    const JSONValue* scriptReference = header.Find("m_Script");
    const JSONValue* fileID = scriptReference != nullptr ? scriptReference->Find("file") : nullptr;
    const JSONValue* pathID = scriptReference != nullptr ? scriptReference->Find("pathID") : nullptr;
    int64_t scriptFile = 0;
    int64_t scriptPath = 0;
    if (fileID == nullptr || pathID == nullptr || !fileID->GetInteger(scriptFile) || !pathID->GetInteger(scriptPath) ||
        scriptPath == 0)
        return true;  // no script: the header is all there is
    AssetFile* fileOfScript = &file;
    if (scriptFile != 0)
    {
        // File numbers count from 1, since 0 is the file itself. With two external files, 1 and 2
        // pick entries 0 and 1, while 3 or -1 gives null. The lower bound is tested first because
        // the cast would turn a negative number into a large one.
        const auto& externals = file.GetExternalReferences();
        fileOfScript = scriptFile > 0 && static_cast<size_t>(scriptFile) <= externals.size()
                           ? OpenOtherFile(externals[static_cast<size_t>(scriptFile) - 1].pathName)
                           : nullptr;
        if (fileOfScript == nullptr)
            return true;  // a script out of reach: the header is all that can be read
    }
    ScriptNames names;
    if (!ReadScriptNames(*fileOfScript, scriptPath, names, outError))
    {
        outError = "m_Script: " + outError;
        return false;
    }
    // The file being read is offered as the source of the assembly list, not the file that holds
    // the script.
    if (loaded && !EnsureManager(&file, outError))
        return false;
    outClass = FindScriptClass(names.assemblyName, names.nameSpace, names.className, outError);
    return outClass != nullptr;
}

bool DataScripts::FindObjectTree(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& classTree,
                                 const TypeTree*& outTree, std::string& outError)
{
    // A null tree with a true result tells the caller to read the object by its plain class tree.
    outTree = nullptr;
    ScriptingClassPtr scriptClass = nullptr;
    if (!StoredScriptClass(file, entry, classTree, scriptClass, outError))
        return false;
    if (scriptClass == nullptr)
        return true;
    // One tree serves all components of a class, so 500 components of one class need one scratch
    // behaviour.
    for (const ClassTree& known : classTrees)
    {
        if (known.scriptClass == scriptClass)
        {
            outTree = known.tree.get();
            return true;
        }
    }
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateFromClassID(ClassIDs::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    ClassTree made;
    made.scriptClass = scriptClass;
    made.tree = std::make_unique<TypeTree>();
    const bool bound = BindBehaviour(*behaviour, scriptClass, scriptClass->FullName(), outError);
    if (bound)
        GenerateTypeTree(*behaviour, *made.tree, 0);
    // Unloaded whether or not the binding worked. The tree is complete by then and no longer needs
    // the behaviour.
    UnloadObjectNow(behaviour);
    if (!bound)
        return false;
    // Taken before the move, which empties `made`. The tree itself stays where it is, so the
    // pointer given out remains valid as the list grows.
    outTree = made.tree.get();
    classTrees.push_back(std::move(made));
    return true;
}

const AssetObjectEntry* DataScripts::FindEntry(AssetFile& file, int64_t pathID)
{
    // An entry marked as destroyed does not count, even if its path ID matches. The result points
    // into the file's own entries and is good only as long as they are.
    for (const AssetObjectEntry& candidate : file.GetObjects())
        if (candidate.localID == pathID && candidate.destroyed == 0)
            return &candidate;
    return nullptr;
}

const AssetObjectEntry* DataScripts::FindOtherFileEntry(const std::string& pathName, int64_t pathID,
                                                        AssetFile*& outFile, std::string& outError)
{
    outFile = OpenOtherFile(pathName);
    const AssetObjectEntry* entry = outFile != nullptr ? FindEntry(*outFile, pathID) : nullptr;
    // `outFile` tells the two failures apart: null when the file could not be opened, set when it
    // is open but lacks the object.
    if (entry == nullptr)
        outError = outFile == nullptr
                       ? FormatString("\"%s\" is no readable asset file beside the output", pathName.c_str())
                       : FormatString("\"%s\" holds no object of path ID %lld", pathName.c_str(),
                                      static_cast<long long>(pathID));
    return entry;
}

bool DataScripts::ReadObjectOfOtherFile(const std::string& pathName, int64_t pathID, JSONValue& outFields,
                                        std::string& outError)
{
    AssetFile* file = nullptr;
    const AssetObjectEntry* entry = FindOtherFileEntry(pathName, pathID, file, outError);
    Object* made = entry != nullptr ? Object::CreateFromClassID(entry->classID, 0, kMemBaseObject, kCreateObjectDefault)
                                    : nullptr;
    // `made` is null for a missing entry, whose error is already set, and for a class that cannot
    // be made. The inner test keeps the first message from being overwritten.
    if (made == nullptr)
    {
        if (entry != nullptr)
            outError = FormatString("\"%s\" path ID %lld is of class %d, which cannot be made", pathName.c_str(),
                                    static_cast<long long>(pathID), entry->classID);
        return false;
    }
    TypeTree classTree;
    GenerateTypeTree(*made, classTree, 0);
    UnloadObjectNow(made);
    const TypeTree* tree = nullptr;
    if (!FindObjectTree(*file, *entry, classTree, tree, outError))
        return false;
    size_t bytesRead = 0;
    bool corrupted = false;
    // A script component is read by the tree of its script class, anything else by its class tree.
    // `outFields` is filled even when the data turn out corrupted, so callers must go by the
    // result.
    outFields = ReadAssetObjectFields(*file, *entry, tree != nullptr ? *tree : classTree, bytesRead, &corrupted);
    if (!corrupted)
        return true;
    outError = FormatString("the data of path ID %lld of \"%s\" is corrupted", static_cast<long long>(pathID),
                            pathName.c_str());
    return false;
}

bool DataScripts::MakeStandInForExternal(InstanceID instanceID, std::string& outError)
{
    const FileIdentifier* external = nullptr;
    int32_t pathID = 0;
    if (description == nullptr || !description->FindExternalObject(instanceID, external, pathID))
    {
        outError = "the reference names no external file";
        return false;
    }
    AssetFile* file = nullptr;
    const AssetObjectEntry* entry = FindOtherFileEntry(external->pathName, pathID, file, outError);
    if (entry == nullptr)
        return false;
    Object* standIn = Object::CreateFromClassID(entry->classID, instanceID, kMemBaseObject, kCreateObjectDefault);
    if (standIn == nullptr)
    {
        outError = FormatString("\"%s\" path ID %d is of class %d, which cannot be made", external->pathName.c_str(),
                                pathID, entry->classID);
        return false;
    }
    standIns.push_back(instanceID);
    TypeTree classTree;
    GenerateTypeTree(*standIn, classTree, 0);
    ScriptingClassPtr scriptClass = nullptr;
    if (!StoredScriptClass(*file, *entry, classTree, scriptClass, outError))
        return false;
    return scriptClass == nullptr ||
           BindBehaviour(*static_cast<MonoBehaviour*>(standIn), scriptClass, scriptClass->FullName(), outError);
}

std::vector<std::string> DataScripts::ListComponentClasses() const
{
    std::vector<std::string> names;
    // Without a started manager the list is empty and no error is given, so
    // StartWithMetadataAssemblies or EnsureManager has to run first.
    if (!loaded || manager == nullptr)
        return names;
    ScriptingClassPtr behaviourClass = ScriptingClassFromEngineNamespace("MonoBehaviour", true);
    ScriptingClassPtr scriptableClass = ScriptingClassFromEngineNamespace("ScriptableObject", true);
    // The two base classes are themselves left out; only classes derived from one of them are
    // listed, in the order of the assemblies.
    for (const ravlex::Assembly* assembly : ravlex::GetDomain()->assemblies)
        for (ravlex::Class* klass : assembly->image.classes)
            if (klass != behaviourClass && klass != scriptableClass &&
                (ScriptingClassIsSubclassOf(klass, behaviourClass) || ScriptingClassIsSubclassOf(klass, scriptableClass)))
                names.push_back(klass->FullName());
    return names;
}

bool DataScripts::DescribeScriptClass(const std::string& fullName, TypeTree& outTree, std::string& outError)
{
    ScriptingClassPtr scriptClass = nullptr;
    // Either the full or the bare name will do. The null test keeps the first match, so a bare
    // name used in two namespaces gives the class that comes first in assembly order.
    for (const ravlex::Assembly* assembly : ravlex::GetDomain()->assemblies)
        for (ravlex::Class* klass : assembly->image.classes)
            if (scriptClass == nullptr && (klass->FullName() == fullName || klass->name == fullName))
                scriptClass = klass;
    if (!loaded || scriptClass == nullptr)
    {
        outError = "no engine class and no script class of the metadata is named \"" + fullName + "\"";
        return false;
    }
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateFromClassID(ClassIDs::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    const bool bound = BindBehaviour(*behaviour, scriptClass, scriptClass->FullName(), outError);
    TypeTree tree;
    if (bound)
        GenerateTypeTree(*behaviour, tree, 0);
    UnloadObjectNow(behaviour);
    if (!bound)
        return false;
    // Only the fields after m_Name are copied, so the behaviour's header stays out. They are added
    // to whatever `outTree` already holds, and as copies they outlast the local tree.
    for (auto field = DataScriptsFirstScriptField(tree); field != tree.m_Children.end(); ++field)
        outTree.AddChild() = *field;
    return true;
}
