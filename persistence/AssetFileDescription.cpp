// AssetFileDescription: an asset file described in JSON, its objects created and filled by their own transfer.
#include "persistence/AssetFileDescription.h"

#include "core/FormatString.h"
#include "core/StringUtilities.h"
#include "object/ClassIDs.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "object/PPtr.h"
#include "persistence/AssetFileWriter.h"

namespace
{
bool AssetDescriptionReadInt32(const JSONValue& value, int64_t min, int32_t& outValue)
{
    int64_t read = 0;
    if (!value.GetInteger(read) || read < min || read > INT32_MAX)
        return false;
    outValue = static_cast<int32_t>(read);
    return true;
}

bool AssetDescriptionParseGUID(const std::string& text, uint32_t outWords[4])
{
    if (text.size() != 32)
        return false;
    for (int word = 0; word < 4; ++word)
    {
        outWords[word] = 0;
        for (int nibble = 0; nibble < 8; ++nibble)
        {
            const char c = text[word * 8 + nibble];
            uint32_t digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else
                return false;
            outWords[word] |= digit << (4 * nibble);
        }
    }
    return true;
}

bool AssetDescriptionIsA(int32_t classID, int32_t baseClassID)
{
    for (int32_t current = classID; current > 0; current = ClassRegistry::GetSuperClassID(current))
        if (current == baseClassID)
            return true;
    return false;
}

// A reference as a message names it, on one line.
std::string AssetDescriptionReferenceText(const JSONValue& value)
{
    if (value.IsString())
        return "\"" + value.GetText() + "\"";
    const JSONValue* file = value.IsObject() ? value.Find("file") : nullptr;
    const JSONValue* path = value.IsObject() ? value.Find("pathID") : nullptr;
    if (file != nullptr && path != nullptr && file->IsNumber() && path->IsNumber())
        return FormatString("{\"file\": %s, \"pathID\": %s}", file->GetText().c_str(),
                            path->GetText().c_str());
    return "a value that is no reference";
}

JSONValue AssetDescriptionLocalReference(int32_t pathID)
{
    JSONValue reference = JSONValue::MakeObject();
    reference.Set("file", JSONValue::MakeInteger(0));
    reference.Set("pathID", JSONValue::MakeInteger(pathID));
    return reference;
}

// A transform whose fathers (entry indices, -1 for none) come back to it would send every walk up its hierarchy
// round for ever: refused, naming the round.
bool AssetDescriptionCheckFathersEndAtRoots(const std::vector<int64_t>& fatherOf, std::string& outError)
{
    // 0: not walked yet, 1: on the walk now, 2: its fathers end at a root.
    std::vector<char> state(fatherOf.size(), 0);
    std::vector<size_t> walk;
    for (size_t start = 0; start < fatherOf.size(); ++start)
    {
        walk.clear();
        int64_t current = static_cast<int64_t>(start);
        while (current >= 0 && state[static_cast<size_t>(current)] == 0)
        {
            state[static_cast<size_t>(current)] = 1;
            walk.push_back(static_cast<size_t>(current));
            current = fatherOf[static_cast<size_t>(current)];
        }
        if (current >= 0 && state[static_cast<size_t>(current)] == 1)
        {
            size_t first = 0;
            while (walk[first] != static_cast<size_t>(current))
                ++first;
            std::string round;
            for (size_t k = first; k < walk.size(); ++k)
                round += FormatString("objects[%zu] -> ", walk[k]);
            outError = FormatString("objects[%zu].fields: m_Father: the transform is its own ancestor (fathers: ",
                                    walk[first]) +
                       round + FormatString("objects[%zu])", walk[first]);
            return false;
        }
        for (size_t walked : walk)
            state[walked] = 2;
    }
    return true;
}
} // namespace

bool CheckDescriptionMembers(const JSONValue& value, std::initializer_list<const char*> allowed,
                             const std::string& where, std::string& outError)
{
    if (!value.IsObject())
    {
        outError = where + ": expected an object";
        return false;
    }
    for (size_t i = 0; i < value.Size(); ++i)
    {
        bool known = false;
        for (const char* name : allowed)
            known = known || value.KeyAt(i) == name;
        if (!known)
        {
            outError = where + ": unknown member \"" + value.KeyAt(i) + "\"";
            return false;
        }
    }
    return true;
}

AssetFileDescription::~AssetFileDescription()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        UnloadObjectNow(it->object);
}

bool AssetFileDescription::Load(const JSONValue& document, std::string& outError)
{
    if (!CheckDescriptionMembers(document, {"objects", "externals"}, "description", outError))
        return false;
    const JSONValue* objects = document.Find("objects");
    if (objects == nullptr || !objects->IsArray())
    {
        outError = "description: \"objects\" must be an array";
        return false;
    }
    if (const JSONValue* externals = document.Find("externals"))
        if (!LoadExternals(*externals, outError))
            return false;
    for (size_t i = 0; i < objects->Size(); ++i)
        if (!LoadObject((*objects)[i], FormatString("objects[%zu]", i), outError))
            return false;
    AssignPathIDs();
    return ExpandShortForms(outError) && CreateAndFill(outError);
}

int64_t AssetFileDescription::FindReferencedEntry(const JSONValue& value) const
{
    if (value.IsString() && value.GetText().rfind('@', 0) == 0)
    {
        auto found = m_ByID.find(value.GetText().substr(1));
        return found != m_ByID.end() ? static_cast<int64_t>(found->second) : -1;
    }
    const JSONValue* file = value.IsObject() ? value.Find("file") : nullptr;
    const JSONValue* path = value.IsObject() ? value.Find("pathID") : nullptr;
    int32_t fileID = -1;
    int32_t pathID = 0;
    if (file == nullptr || path == nullptr || value.Size() != 2 || !AssetDescriptionReadInt32(*file, 0, fileID) ||
        fileID != 0 || !AssetDescriptionReadInt32(*path, INT32_MIN, pathID))
        return -1;
    auto found = m_ByPathID.find(pathID);
    return found != m_ByPathID.end() ? static_cast<int64_t>(found->second) : -1;
}

bool AssetFileDescription::ExpandShortForms(std::string& outError)
{
    // Each transform's children in description order, found in one pass over the children's m_Father.
    std::vector<std::vector<size_t>> childrenOf(m_Objects.size());
    std::vector<int64_t> fatherOf(m_Objects.size(), -1);
    for (size_t j = 0; j < m_Objects.size(); ++j)
    {
        const Entry& other = m_Objects[j];
        if (other.fields == nullptr || !other.fields->IsObject() ||
            !AssetDescriptionIsA(other.classID, ClassIDs::Transform))
            continue;
        const JSONValue* father = other.fields->Find("m_Father");
        const int64_t fatherIndex = father != nullptr ? FindReferencedEntry(*father) : -1;
        fatherOf[j] = fatherIndex;
        if (fatherIndex >= 0 && static_cast<size_t>(fatherIndex) != j)
            childrenOf[static_cast<size_t>(fatherIndex)].push_back(j);
    }
    if (!AssetDescriptionCheckFathersEndAtRoots(fatherOf, outError))
        return false;
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        Entry& entry = m_Objects[i];
        const bool isGameObject = entry.classID == ClassIDs::GameObject;
        const bool isTransform = AssetDescriptionIsA(entry.classID, ClassIDs::Transform);
        if (!isGameObject && !isTransform)
            continue;
        if (entry.fields != nullptr && !entry.fields->IsObject())
            continue;  // the object's own transfer reports it
        JSONValue fields = entry.fields != nullptr ? *entry.fields : JSONValue::MakeObject();
        const std::string where = FormatString("objects[%zu].fields", i);
        if (isGameObject)
        {
            // A game object is active unless the description says otherwise.
            if (fields.Find("m_IsActive") == nullptr)
                fields.Set("m_IsActive", JSONValue::MakeBool(true));
            // {"component": REFERENCE} stands for the stored {"first": CLASS ID, "second": REFERENCE}.
            const int64_t componentsAt = fields.FindIndex("m_Component");
            JSONValue* components = componentsAt >= 0 ? &fields[static_cast<size_t>(componentsAt)] : nullptr;
            for (size_t c = 0; components != nullptr && components->IsArray() && c < components->Size(); ++c)
            {
                JSONValue& element = (*components)[c];
                const JSONValue* reference = element.IsObject() ? element.Find("component") : nullptr;
                if (reference == nullptr)
                    continue;
                const int64_t component = FindReferencedEntry(*reference);
                if (element.Size() != 1 || component < 0)
                {
                    outError = FormatString("%s: m_Component[%zu]: \"component\" must name an object of this "
                                            "description (\"@id\" or {\"file\": 0, \"pathID\": P}); a component "
                                            "of another file is written {\"first\": CLASS ID, \"second\": "
                                            "REFERENCE}",
                                            where.c_str(), c);
                    return false;
                }
                JSONValue stored = JSONValue::MakeObject();
                stored.Set("first", JSONValue::MakeInteger(m_Objects[static_cast<size_t>(component)].classID));
                stored.Set("second", *reference);
                element = std::move(stored);
            }
        }
        // A parent/child link is written once, on the child (m_Father); the father's m_Children lists its
        // children in description order unless it is given.
        if (isTransform && fields.Find("m_Children") == nullptr)
        {
            JSONValue children = JSONValue::MakeArray();
            for (size_t j : childrenOf[i])
                children.Append(AssetDescriptionLocalReference(m_Objects[j].pathID));
            if (children.Size() > 0)
                fields.Set("m_Children", std::move(children));
        }
        m_ExpandedFields.push_back(std::make_unique<JSONValue>(std::move(fields)));
        entry.fields = m_ExpandedFields.back().get();
    }
    // After the game objects and transforms: a bundle's slices follow their expanded references.
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (m_Objects[i].classID == ClassIDs::AssetBundle && m_Objects[i].fields != nullptr &&
            m_Objects[i].fields->IsObject() && m_Objects[i].fields->Find("assets") != nullptr &&
            !ExpandAssetBundleAssets(i, outError))
            return false;
    return true;
}

void AssetFileDescription::CollectDirectReferences(const JSONValue& value, std::vector<size_t>& outEntries) const
{
    const int64_t referenced = value.IsString() || value.IsObject() ? FindReferencedEntry(value) : -1;
    if (referenced >= 0)
    {
        outEntries.push_back(static_cast<size_t>(referenced));
        return;
    }
    if (value.IsObject() || value.IsArray())
        for (size_t i = 0; i < value.Size(); ++i)
            CollectDirectReferences(value[i], outEntries);
}

std::vector<size_t> AssetFileDescription::CollectReachedEntries(size_t index) const
{
    // Marked when taken off the stack, children pushed in reverse: the order of a recursive walk without its
    // depth.
    std::vector<size_t> reached;
    std::vector<char> seen(m_Objects.size(), 0);
    std::vector<size_t> stack{index};
    std::vector<size_t> direct;
    while (!stack.empty())
    {
        const size_t current = stack.back();
        stack.pop_back();
        if (seen[current] != 0)
            continue;
        seen[current] = 1;
        reached.push_back(current);
        direct.clear();
        if (m_Objects[current].fields != nullptr)
            CollectDirectReferences(*m_Objects[current].fields, direct);
        for (auto it = direct.rbegin(); it != direct.rend(); ++it)
            if (seen[*it] == 0)
                stack.push_back(*it);
    }
    return reached;
}

bool AssetFileDescription::ExpandAssetBundleAssets(size_t index, std::string& outError)
{
    const JSONValue& given = *m_Objects[index].fields;
    const std::string where = FormatString("objects[%zu].fields", index);
    for (const char* stored : {"m_PreloadTable", "m_Container", "m_MainAsset"})
        if (given.Find(stored) != nullptr)
        {
            outError = FormatString("%s: \"assets\" stands for m_PreloadTable, m_Container and m_MainAsset; give "
                                    "either it or them (%s is given)",
                                    where.c_str(), stored);
            return false;
        }
    const JSONValue& assets = *given.Find("assets");
    if (!assets.IsObject())
    {
        outError = where + ": \"assets\" must be an object of names and references";
        return false;
    }

    JSONValue preloadTable = JSONValue::MakeArray();
    JSONValue container = JSONValue::MakeArray();
    // Per asset entry: its slice (first row, row count), so the main asset can share its asset's slice.
    std::map<size_t, std::pair<int32_t, int32_t>> slices;
    const auto sliceOf = [&](size_t asset) {
        auto found = slices.find(asset);
        if (found != slices.end())
            return found->second;
        const int32_t first = static_cast<int32_t>(preloadTable.Size());
        for (size_t reached : CollectReachedEntries(asset))
            preloadTable.Append(AssetDescriptionLocalReference(m_Objects[reached].pathID));
        const std::pair<int32_t, int32_t> slice{first, static_cast<int32_t>(preloadTable.Size()) - first};
        slices.emplace(asset, slice);
        return slice;
    };
    const auto assetInfo = [&](size_t asset) {
        const std::pair<int32_t, int32_t> slice = sliceOf(asset);
        JSONValue info = JSONValue::MakeObject();
        info.Set("preloadIndex", JSONValue::MakeInteger(slice.first));
        info.Set("preloadSize", JSONValue::MakeInteger(slice.second));
        info.Set("asset", AssetDescriptionLocalReference(m_Objects[asset].pathID));
        return info;
    };
    const auto findAsset = [&](const JSONValue& reference, const std::string& name, int64_t& outAsset) {
        outAsset = FindReferencedEntry(reference);
        if (outAsset >= 0)
            return true;
        outError = FormatString("%s: %s names %s, which is not an object of this file; a bundle holds only "
                                "objects of its own file",
                                where.c_str(), name.c_str(), AssetDescriptionReferenceText(reference).c_str());
        return false;
    };

    for (size_t i = 0; i < assets.Size(); ++i)
    {
        int64_t asset = -1;
        if (!findAsset(assets[i], FormatString("assets \"%s\"", assets.KeyAt(i).c_str()), asset))
            return false;
        JSONValue element = JSONValue::MakeObject();
        element.Set("first", JSONValue::MakeString(ToLowerASCII(assets.KeyAt(i))));
        element.Set("second", assetInfo(static_cast<size_t>(asset)));
        container.Append(std::move(element));
    }

    JSONValue fields = JSONValue::MakeObject();
    for (size_t i = 0; i < given.Size(); ++i)
        if (given.KeyAt(i) != "assets" && given.KeyAt(i) != "mainAsset")
            fields.Set(given.KeyAt(i), given[i]);
    if (const JSONValue* mainAsset = given.Find("mainAsset"))
    {
        int64_t asset = -1;
        if (!findAsset(*mainAsset, "mainAsset", asset))
            return false;
        fields.Set("m_MainAsset", assetInfo(static_cast<size_t>(asset)));
    }
    fields.Set("m_PreloadTable", std::move(preloadTable));
    fields.Set("m_Container", std::move(container));
    m_ExpandedFields.push_back(std::make_unique<JSONValue>(std::move(fields)));
    m_Objects[index].fields = m_ExpandedFields.back().get();
    return true;
}

bool AssetFileDescription::CreateAndFill(std::string& outError)
{
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        Entry& entry = m_Objects[i];
        entry.object = Object::CreateFromClassID(entry.classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (entry.object == nullptr)
        {
            outError = FormatString("objects[%zu]: could not produce class with ID %d", i, entry.classID);
            return false;
        }
        entry.object->Reset();
    }
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        Entry& entry = m_Objects[i];
        // An object without fields is still read, so what its class makes of a loaded object (built-in names
        // filled in, say) is stored as it would be for its dump built again.
        const JSONValue noFields = JSONValue::MakeObject();
        JSONFieldReader reader(entry.fields != nullptr ? *entry.fields : noFields, this);
        reader.SetDataFileFolder(m_DataFileFolder);
        reader.SetRenamedFieldsClass(ClassRegistry::GetClassName(entry.classID).c_str());
        const bool leaveToFiller = m_ScriptFieldFiller != nullptr && entry.object->IsScriptBacked();
        if (leaveToFiller)
            reader.LeaveUnusedRootMembers();
        entry.object->SerializeReadJSON(reader);
        reader.CheckRootMembersUsed();
        if (!reader.Ok())
        {
            outError = FormatString("objects[%zu].fields: %s", i, reader.GetError().c_str());
            return false;
        }
        if (leaveToFiller)
            entry.leftMembers = reader.GetUnusedRootMembers();
    }
    // Script fields last: their script assets and the objects they reference are filled by now, and every script
    // component is bound to its class before any field refers to it.
    for (size_t i = 0; i < m_Objects.size() && m_ScriptFieldFiller != nullptr; ++i)
    {
        Entry& entry = m_Objects[i];
        std::string error;
        if (entry.object->IsScriptBacked() && !m_ScriptFieldFiller->BindScript(*entry.object, error))
        {
            outError = FormatString("objects[%zu].fields: %s", i, error.c_str());
            return false;
        }
    }
    const JSONValue noFields = JSONValue::MakeObject();
    for (size_t i = 0; i < m_Objects.size() && m_ScriptFieldFiller != nullptr; ++i)
    {
        Entry& entry = m_Objects[i];
        if (!entry.object->IsScriptBacked())
            continue;
        std::string error;
        if (!m_ScriptFieldFiller->FillScriptFields(*entry.object, entry.fields != nullptr ? *entry.fields : noFields,
                                                   entry.leftMembers, *this, error))
        {
            outError = FormatString("objects[%zu].fields: %s", i, error.c_str());
            return false;
        }
    }
    return true;
}

void AssetFileDescription::AddToWriter(AssetFileWriter& writer) const
{
    for (const FileIdentifier& identifier : m_Externals)
        writer.AddExternalReference(identifier);
    for (const Entry& entry : m_Objects)
        writer.AddObject(*entry.object, entry.pathID);
    for (const auto& [reference, instanceID] : m_ExternalIDs)
        writer.MapExternalObject(instanceID, reference.first, reference.second);
}

bool AssetFileDescription::CheckReferencedClass(InstanceID instanceID, int32_t referencedClassID, std::string& outError)
{
    return CheckLoadedReferenceClass(instanceID, referencedClassID, outError);
}

bool AssetFileDescription::ResolveReference(const JSONValue& value, InstanceID& outInstanceID, std::string& outError)
{
    outInstanceID = 0;
    if (value.IsNull())
        return true;
    if (value.IsString() && value.GetText().rfind('@', 0) == 0)
    {
        auto found = m_ByID.find(value.GetText().substr(1));
        if (found == m_ByID.end())
        {
            outError = "no object has the id \"" + value.GetText().substr(1) + "\"";
            return false;
        }
        outInstanceID = m_Objects[found->second].object->GetInstanceID();
        return true;
    }
    int32_t fileID = 0;
    int32_t pathID = 0;
    const JSONValue* file = value.IsObject() ? value.Find("file") : nullptr;
    const JSONValue* path = value.IsObject() ? value.Find("pathID") : nullptr;
    if (file == nullptr || path == nullptr || value.Size() != 2 || !AssetDescriptionReadInt32(*file, 0, fileID) ||
        !AssetDescriptionReadInt32(*path, INT32_MIN, pathID))
    {
        outError = "expected a reference: \"@id\", {\"file\": N, \"pathID\": P} or null";
        return false;
    }
    if (pathID == 0)
        return true;
    if (fileID == 0)
    {
        auto found = m_ByPathID.find(pathID);
        if (found == m_ByPathID.end())
        {
            outError = FormatString("no object of this file has the path ID %d", pathID);
            return false;
        }
        outInstanceID = m_Objects[found->second].object->GetInstanceID();
        return true;
    }
    if (static_cast<size_t>(fileID) > m_Externals.size())
    {
        outError = FormatString("file %d is not one of the %zu externals", fileID, m_Externals.size());
        return false;
    }
    // Objects of other files stand in as unregistered positive IDs the writer maps back.
    auto [found, inserted] = m_ExternalIDs.emplace(std::make_pair(fileID, pathID), 0);
    if (inserted)
        found->second = static_cast<InstanceID>(2 * m_ExternalIDs.size());
    outInstanceID = found->second;
    return true;
}

bool AssetFileDescription::FindExternalObject(InstanceID instanceID, const FileIdentifier*& outFile,
                                              int32_t& outPathID) const
{
    for (const auto& [reference, standIn] : m_ExternalIDs)
    {
        if (standIn != instanceID || reference.first < 1 || static_cast<size_t>(reference.first) > m_Externals.size())
            continue;
        outFile = &m_Externals[static_cast<size_t>(reference.first) - 1];
        outPathID = reference.second;
        return true;
    }
    return false;
}

bool AssetFileDescription::LoadExternals(const JSONValue& externals, std::string& outError)
{
    if (!externals.IsArray())
    {
        outError = "description: \"externals\" must be an array";
        return false;
    }
    for (size_t i = 0; i < externals.Size(); ++i)
    {
        const JSONValue& external = externals[i];
        const std::string where = FormatString("externals[%zu]", i);
        if (!CheckDescriptionMembers(external, {"path", "type", "guid"}, where, outError))
            return false;
        FileIdentifier identifier;
        const JSONValue* path = external.Find("path");
        const JSONValue* type = external.Find("type");
        const JSONValue* guid = external.Find("guid");
        if (path == nullptr || !path->IsString())
        {
            outError = where + ": \"path\" must be a string";
            return false;
        }
        identifier.pathName = path->GetText();
        if (type != nullptr && !AssetDescriptionReadInt32(*type, INT32_MIN, identifier.type))
        {
            outError = where + ": \"type\" must be a 32-bit integer";
            return false;
        }
        if (guid != nullptr && (!guid->IsString() || !AssetDescriptionParseGUID(guid->GetText(), identifier.guid)))
        {
            outError = where + ": \"guid\" must be 32 lower-case hex digits";
            return false;
        }
        m_Externals.push_back(identifier);
    }
    return true;
}

bool AssetFileDescription::LoadObject(const JSONValue& description, const std::string& where, std::string& outError)
{
    if (!CheckDescriptionMembers(description, {"id", "class", "classID", "pathID", "fields"}, where, outError))
        return false;
    Entry entry;
    const JSONValue* className = description.Find("class");
    if (className == nullptr || !className->IsString())
    {
        outError = where + ": \"class\" must be a class name";
        return false;
    }
    entry.classID = ClassRegistry::FindClassIDByName(className->GetText().c_str());
    const ClassRegistryEntry* registered = ClassRegistry::FindClass(entry.classID);
    if (registered == nullptr)
    {
        outError = where + ": unknown class \"" + className->GetText() + "\"";
        return false;
    }
    if (registered->factory == nullptr)
    {
        outError = where + ": class \"" + className->GetText() + "\" is abstract";
        return false;
    }
    if (const JSONValue* classID = description.Find("classID"))
    {
        int32_t given = 0;
        if (!AssetDescriptionReadInt32(*classID, INT32_MIN, given) || given != entry.classID)
        {
            outError = FormatString("%s: \"classID\" does not match class %s (%d)", where.c_str(),
                                    className->GetText().c_str(), entry.classID);
            return false;
        }
    }
    if (const JSONValue* pathID = description.Find("pathID"))
    {
        if (!AssetDescriptionReadInt32(*pathID, 1, entry.pathID))
        {
            outError = where + ": \"pathID\" must be a positive 32-bit integer";
            return false;
        }
        if (!m_ByPathID.emplace(entry.pathID, m_Objects.size()).second)
        {
            outError = FormatString("%s: path ID %d is used twice", where.c_str(), entry.pathID);
            return false;
        }
    }
    if (const JSONValue* id = description.Find("id"))
    {
        if (!id->IsString() || id->GetText().empty())
        {
            outError = where + ": \"id\" must be a non-empty string";
            return false;
        }
        entry.id = id->GetText();
        if (!m_ByID.emplace(entry.id, m_Objects.size()).second)
        {
            outError = where + ": id \"" + entry.id + "\" is used twice";
            return false;
        }
    }
    entry.fields = description.Find("fields");
    m_Objects.push_back(entry);
    return true;
}

void AssetFileDescription::AssignPathIDs()
{
    int32_t next = 1;
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if (m_Objects[i].pathID != 0)
            continue;
        while (m_ByPathID.count(next) != 0)
            ++next;
        m_Objects[i].pathID = next;
        m_ByPathID.emplace(next, i);
    }
}
