// DataClasses: "tavix-data classes" and "tavix-data fields CLASS": the classes a description can name and the
// fields each one stores, so a description can be written without reading the engine's code.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "object/ClassIDs.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "object/ObjectTypeTree.h"
#include "serialize/TypeTree.h"
#include "serialize/TypeTreeBuilder.h"
#include "tools/DataScripts.h"
#include "tools/DataTool.h"

namespace
{
// Answers the two class-listing commands by building the whole answer in one string and printing
// it only once nothing can fail any more. RunClassesCommand joins the registry's engine classes
// with the script classes found through metadata. RunFieldsCommand obtains a type tree, from a
// short-lived engine object or from the script metadata, and hands its children to
// DataClassesPrintFields. That printer recurses: one helper words a node's type, another decides
// whether the node has members to indent below it, and both see through containers by the same
// test, a single child flagged as an array.
bool DataClassesIsContainer(const TypeTree& node)
{
    return node.m_Children.size() == 1 && node.m_Children.front().m_IsArray != 0;
}

// "int", "string", "Vector3f", "PPtr<$Spinner>", "int[]" (a container of ints).
std::string DataClassesTypeText(const TypeTree& node)
{
    if (DataClassesIsContainer(node))
    {
        const TypeTree& array = node.m_Children.front();
        const std::string type = node.m_Type.c_str();
        // A string has the container shape too, so it is caught here; otherwise it would be
        // printed as an array of its element type.
        if (type == "string")
            return "string";
        // The element type is the array node's last child. The recursion adds one "[]" per level,
        // so a container of containers of int reads "int[][]". An array node without children
        // falls back to the container's own type name.
        return array.m_Children.empty() ? type : DataClassesTypeText(array.m_Children.back()) + "[]";
    }
    return node.m_Type.c_str();
}

// The fields a JSON value of this node spells out: a structure's members, a container's element's members.
const TypeTree* DataClassesMembersOf(const TypeTree& node)
{
    const std::string type = node.m_Type.c_str();
    // Strings and object references end the descent: a JSON value spells them as one unit, so
    // their inner nodes must not be listed as fields. The rfind at position 0 is a prefix test,
    // matching "PPtr<" whatever class follows.
    if (type == "string" || type.rfind("PPtr<", 0) == 0)
        return nullptr;
    if (DataClassesIsContainer(node))
    {
        const TypeTree& array = node.m_Children.front();
        // Containers are looked through to their element, however deeply nested. A container of
        // ints ends at the int node, which has no children, and gives null.
        return array.m_Children.empty() ? nullptr : DataClassesMembersOf(array.m_Children.back());
    }
    return node.m_Children.empty() ? nullptr : &node;
}

// Appends one line per field, indented two spaces per depth, and recurses one level deeper where
// DataClassesMembersOf finds members. Callers start at depth 1 and pass the root's children, so
// the root node itself is not printed.
void DataClassesPrintFields(TypeTree::Children::const_iterator first, TypeTree::Children::const_iterator end,
                            int depth, std::string& out)
{
    for (auto field = first; field != end; ++field)
    {
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        out += std::string(field->m_Name.c_str()) + ": " + DataClassesTypeText(*field) + "\n";
        if (const TypeTree* members = DataClassesMembersOf(*field))
            DataClassesPrintFields(members->m_Children.begin(), members->m_Children.end(), depth + 1, out);
    }
}

// The script classes of the Data folder's metadata file, or of the named one.
bool DataClassesLoadScripts(DataScripts& scripts, const std::string& dataFolder, const DataToolOptions& options,
                            std::string& outError)
{
    // A named metadata file wins over the Data folder. With neither, the function succeeds and
    // leaves scripts as it was, so engine classes can still be listed without a game build.
    if (!options.metadataPath.empty())
        return scripts.Load(options.metadataPath, true, outError) && scripts.StartWithMetadataAssemblies(outError);
    if (dataFolder.empty())
        return true;
    const std::string metadataPath = DataFolderMetadataPath((std::filesystem::path(dataFolder) / "mainData").string());
    return scripts.Load(metadataPath, true, outError) && scripts.StartWithMetadataAssemblies(outError);
}
} // namespace

int RunClassesCommand(const std::string& dataFolder, const DataToolOptions& options)
{
    DataScripts scripts;
    std::string error;
    if (!DataClassesLoadScripts(scripts, dataFolder, options, error))
        return ReportDataToolError(error);
    std::vector<int32_t> classIDs;
    ClassRegistry::CollectDerivedClassIDs(ClassIDs::Object, classIDs, true);
    std::string out = "Engine classes (\"class\" of an object; its class ID):\n";
    for (int32_t classID : classIDs)
        out += "  " + ClassRegistry::GetClassName(classID) + " (" + std::to_string(classID) + ")\n";
    // Mirrors the case in which DataClassesLoadScripts loaded nothing: the hint below replaces the
    // list only when neither source was named.
    const std::vector<std::string> scriptClasses = scripts.ListComponentClasses();
    if (options.metadataPath.empty() && dataFolder.empty())
        out += "Script classes: name a Data folder (or --metadata FILE) to list them.\n";
    else
    {
        out += "Script classes (a MonoBehaviour whose m_Script names one):\n";
        for (const std::string& name : scriptClasses)
            out += "  " + name + "\n";
    }
    fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int RunFieldsCommand(const std::string& className, const std::string& dataFolder, const DataToolOptions& options)
{
    const int32_t classID = ClassRegistry::FindClassIDByName(className.c_str());
    const ClassRegistryEntry* registered = ClassRegistry::FindClass(classID);
    TypeTree tree;
    std::string out;
    // Engine classes are tried first, so a script class of the same name is not reached. A
    // registered class without a factory cannot be instantiated and goes on to the script branch.
    if (registered != nullptr && registered->factory != nullptr)
    {
        Object* object = Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return ReportDataToolError("could not produce class \"" + className + "\"");
        // The tree is generated from a live object, so the object is reset first and unloaded only
        // after the tree has been filled.
        object->Reset();
        GenerateTypeTree(*object, tree, 0);
        UnloadObjectNow(object);
        out = className + " (engine class " + std::to_string(classID) + "):\n";
        DataClassesPrintFields(tree.m_Children.begin(), tree.m_Children.end(), 1, out);
    }
    else
    {
        DataScripts scripts;
        std::string error;
        if (!DataClassesLoadScripts(scripts, dataFolder, options, error))
            return ReportDataToolError(error);
        // If the name is a registered engine class after all, it got here for lack of a factory,
        // and "is abstract" tells the user more than the script lookup's error.
        if (!scripts.DescribeScriptClass(className, tree, error))
            return ReportDataToolError(registered != nullptr ? "class \"" + className + "\" is abstract" : error);
        out = className + " (script class; its fields follow the MonoBehaviour's own):\n";
        DataClassesPrintFields(tree.m_Children.begin(), tree.m_Children.end(), 1, out);
    }
    fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
