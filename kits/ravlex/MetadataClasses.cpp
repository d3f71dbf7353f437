// MetadataClasses: classes with fields and no code, made from a metadata file for programs that only move data.
#include "kits/ravlex/MetadataClasses.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/CustomAttributes.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/MetadataFile.h"
#include "kits/ravlex/MetadataRecords.h"
#include "kits/ravlex/MethodReflection.h"
#include "kits/ravlex/Runtime.h"

#include <algorithm>
#include <map>
#include <set>

namespace ravlex {

namespace {

constexpr uint8_t kMetadataKindValueType = 1;
constexpr uint8_t kMetadataKindEnum = 2;
constexpr uint8_t kMetadataKindInterface = 4;
constexpr uint8_t kMetadataKindGenericDefinition = 8;
constexpr int32_t kMetadataMaxInstanceBytes = 1 << 24;

// Lists of a file's classes share the body of the list of objects, made at start so a file's classes can be
// taken back after it.
const ClassAutoRegister kSharedListBody(&ClassDecl<List<Object*>>::Get);

struct PlannedClass {
    const ClassRecord* record = nullptr;
    std::string assemblyFile;
    Class* klass = nullptr; // made in the second phase
    std::string refusal;    // why it is left out; empty while it is kept
};

// Full names of the classes the program has, and of those the file adds.
class MetadataClassPlan {
public:
    explicit MetadataClassPlan(const std::vector<AssemblyRecord>& assemblies)
    {
        std::vector<Class*> existing;
        CollectClasses(existing);
        for (Class* klass : existing)
            existingByName.emplace(TypeGetName(&klass->byval), klass);
        for (const AssemblyRecord& assembly : assemblies) {
            for (const ClassRecord& record : assembly.classes) {
                if (record.kindBits & kMetadataKindGenericDefinition) {
                    // Only compiled-in code can make instances of a generic definition.
                    genericDefinitions.emplace(record.FullName(), &record);
                    continue;
                }
                const std::string fullName = record.FullName();
                if (existingByName.count(fullName) != 0 || planned.count(fullName) != 0)
                    continue;
                planned[fullName] = PlannedClass{&record, assembly.fileName, nullptr, std::string()};
                order.push_back(fullName);
            }
        }
    }

    // Leaves out every planned class whose parent or field types cannot be had, until nothing changes.
    void Settle()
    {
        bool changed = true;
        while (changed) {
            changed = false;
            for (const std::string& name : order) {
                PlannedClass& plan = planned[name];
                if (plan.refusal.empty()) {
                    plan.refusal = CheckClass(*plan.record);
                    changed = changed || !plan.refusal.empty();
                }
            }
        }
    }

    // Class shells first, so classes of the file may refer to each other; then parents, fields and finishing.
    void Make(std::vector<std::string>& outRefusals)
    {
        for (const std::string& name : order) {
            PlannedClass& plan = planned[name];
            if (!plan.refusal.empty()) {
                outRefusals.push_back(plan.refusal);
                continue;
            }
            const ClassRecord& record = *plan.record;
            ClassShellDesc desc;
            // A generic instance the file writes beside a class deriving from it belongs with its compiled-in
            // definition (a core library dictionary stays one, which the engine never stores as a nested class).
            const std::string definitionAssembly = DefinitionAssemblyOf(name);
            desc.assemblyFile = definitionAssembly.empty() ? plan.assemblyFile.c_str() : definitionAssembly.c_str();
            desc.nameSpace = record.nameSpace.c_str();
            desc.name = record.name.c_str();
            desc.madeFromData = true;
            if (record.kindBits & kMetadataKindInterface) {
                desc.kind = ClassKind::Interface;
            } else if (record.kindBits & kMetadataKindEnum) {
                desc.kind = ClassKind::Enum;
                desc.sizeBytes = record.valueSize;
            } else if (record.kindBits & kMetadataKindValueType) {
                desc.kind = ClassKind::ValueType;
                desc.sizeBytes = record.valueSize;
            } else {
                desc.kind = ClassKind::Reference;
                desc.sizeBytes = record.instanceSize;
                desc.isAbstract = (record.flags & TypeAttributes::Abstract) != 0;
            }
            plan.klass = CreateClassShell(desc);
            // Interfaces and methods are left out: with no code behind them, nothing may call them.
            plan.klass->flags = record.flags & ~TypeAttributes::Interface;
            if (desc.kind == ClassKind::Interface)
                plan.klass->flags |= TypeAttributes::Interface;
        }
        for (const std::string& name : order) {
            PlannedClass& plan = planned[name];
            if (plan.klass == nullptr)
                continue;
            const ClassRecord& record = *plan.record;
            Class* klass = plan.klass;
            if (!record.parentName.empty() && !klass->valueType && !klass->interfaceType)
                klass->parent = Find(record.parentName);
            klass->attributes = FindAttributes(record.attributeNames);
            for (const FieldRecord& field : record.fields) {
                if (field.flags & FieldAttributes::Static)
                    continue; // no static storage without code
                Class* type = Find(field.typeName);
                // A list of a struct whose class is not made here (a compiled-in one the file also names) is held
                // as an object, as before lists of the file's own structs were stored.
                if (type == nullptr && (IsUnstoredGenericInstance(field.typeName) || IsFileValueList(field.typeName)))
                    type = ClassOf<Object>();
                if (klass->enumType && klass->elementClass == nullptr)
                    klass->elementClass = type;
                Field* added = AddField(klass, field.name.c_str(), &type->byval, field.flags, field.offset, nullptr);
                added->attributes = FindAttributes(field.attributeNames);
                for (const auto& [attributeName, text] : field.attributeTexts)
                    if (Class* attribute = Find(attributeName))
                        SetFieldAttributeText(added, attribute, text);
            }
        }
        // Every parent is set by now, whatever the order of the file.
        for (const std::string& name : order) {
            Class* klass = planned[name].klass;
            for (Class* base = klass ? klass->parent : nullptr; base && !klass->stampVtable; base = base->parent)
                klass->stampVtable = base->stampVtable;
        }
        for (const std::string& name : order) {
            if (Class* klass = planned[name].klass)
                FinishClass(klass);
        }
    }

    std::vector<std::string> AssemblyFiles(const std::vector<AssemblyRecord>& assemblies) const
    {
        std::vector<std::string> files;
        for (const AssemblyRecord& assembly : assemblies)
            files.push_back(assembly.fileName);
        return files;
    }

private:
    // The class of a type name: compiled in, kept from the file, or an array of either; null otherwise.
    Class* Find(const std::string& typeName)
    {
        if (typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0) {
            Class* element = Find(typeName.substr(0, typeName.size() - 2));
            return element != nullptr ? ArrayClass(element, 1) : nullptr;
        }
        auto existing = existingByName.find(typeName);
        if (existing != existingByName.end())
            return existing->second;
        auto found = planned.find(typeName);
        if (found == planned.end() || !found->second.refusal.empty())
            return SharedInstance(typeName);
        return found->second.klass;
    }

    // "Ns.Name`N<A,B>": the definition's full name and the arguments' names; false for any other name.
    static bool SplitGenericName(const std::string& typeName, std::string& outDefinition,
                                 std::vector<std::string>& outArguments)
    {
        const size_t open = typeName.find('<');
        if (open == std::string::npos || typeName.back() != '>')
            return false;
        outDefinition = typeName.substr(0, open);
        outArguments.clear();
        int depth = 0;
        size_t start = open + 1;
        for (size_t i = start; i + 1 < typeName.size(); ++i) {
            const char c = typeName[i];
            depth += c == '<' ? 1 : c == '>' ? -1 : 0;
            if (c == ',' && depth == 0) {
                outArguments.push_back(typeName.substr(start, i - start));
                start = i + 1;
            }
        }
        outArguments.push_back(typeName.substr(start, typeName.size() - 1 - start));
        return true;
    }

    // The compiled-in instance over System.Object whose body a generic instance of the file's reference classes
    // shares (List<Enemy> runs List<object>'s code); null when the name is no such instance.
    Class* SharedBodyFor(const std::string& typeName) const
    {
        std::string definition;
        std::vector<std::string> arguments;
        if (!SplitGenericName(typeName, definition, arguments))
            return nullptr;
        std::string sharedName = definition + "<";
        for (size_t i = 0; i < arguments.size(); ++i) {
            if (!Known(arguments[i]) || IsValueType(arguments[i]))
                return nullptr;
            sharedName += (i > 0 ? "," : "") + std::string("System.Object");
        }
        auto body = existingByName.find(sharedName + ">");
        return body != existingByName.end() ? body->second : nullptr;
    }

    // "System.Collections.Generic.List`1<S>" of a struct or enum S of the file: the engine stores such a list as it
    // stores an array, so the field must keep its list class (with no code) rather than be held as an object.
    bool IsFileValueList(const std::string& typeName) const
    {
        std::string definition;
        std::vector<std::string> arguments;
        if (!SplitGenericName(typeName, definition, arguments) || definition != "System.Collections.Generic.List`1" ||
            arguments.size() != 1 || PlannedRecord(arguments[0]) == nullptr)
            return false;
        return IsValueType(arguments[0]) && Known(arguments[0]);
    }

    Class* SharedInstance(const std::string& typeName)
    {
        auto made = sharedInstances.find(typeName);
        if (made != sharedInstances.end())
            return made->second;
        if (IsFileValueList(typeName)) {
            std::string definition;
            std::vector<std::string> argumentNames;
            SplitGenericName(typeName, definition, argumentNames);
            Class* klass = MakeDataListInstance(Find(argumentNames[0]));
            if (klass != nullptr)
                sharedInstances[typeName] = klass;
            return klass;
        }
        Class* body = SharedBodyFor(typeName);
        if (body == nullptr)
            return nullptr;
        std::string definition;
        std::vector<std::string> argumentNames;
        SplitGenericName(typeName, definition, argumentNames);
        std::vector<Class*> arguments;
        for (const std::string& name : argumentNames)
            arguments.push_back(Find(name));
        RegisterGenericInstanceBody(body);
        Class* klass = MakeGenericInstance(body->genericClass, arguments);
        sharedInstances[typeName] = klass;
        return klass;
    }

    // "Ns.Name`N<...>" of a reference-type generic definition of the file that is not serializable, with no
    // compiled-in body to share: the engine never stores a field of it, so the field is held as an object
    // reference of the same size and the class keeps its layout.
    bool IsUnstoredGenericInstance(const std::string& typeName) const
    {
        std::string definition;
        std::vector<std::string> arguments;
        if (!SplitGenericName(typeName, definition, arguments) || SharedBodyFor(typeName) != nullptr ||
            IsFileValueList(typeName))
            return false;
        auto found = genericDefinitions.find(definition);
        if (found == genericDefinitions.end())
            return false;
        const ClassRecord& record = *found->second;
        return (record.kindBits & (kMetadataKindValueType | kMetadataKindEnum | kMetadataKindInterface)) == 0 &&
               (record.flags & TypeAttributes::Serializable) == 0;
    }

    // The assembly file of the compiled-in generic definition of an instance's name; "" for any other name.
    std::string DefinitionAssemblyOf(const std::string& typeName) const
    {
        std::string definition;
        std::vector<std::string> arguments;
        if (!SplitGenericName(typeName, definition, arguments))
            return std::string();
        auto found = existingByName.find(definition);
        if (found == existingByName.end() || !found->second->genericDefinition || found->second->image == nullptr ||
            found->second->image->assembly == nullptr)
            return std::string();
        return found->second->image->assembly->fileName;
    }

    // Attribute classes by name; one that cannot be had carries no meaning for stored fields and is left off.
    std::vector<Class*> FindAttributes(const std::vector<std::string>& names)
    {
        std::vector<Class*> attributes;
        for (const std::string& name : names)
            if (Class* attribute = Find(name))
                attributes.push_back(attribute);
        return attributes;
    }

    bool Known(const std::string& typeName) const
    {
        if (typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0)
            return Known(typeName.substr(0, typeName.size() - 2));
        if (existingByName.count(typeName) != 0)
            return true;
        auto found = planned.find(typeName);
        if (found != planned.end())
            return found->second.refusal.empty();
        return SharedBodyFor(typeName) != nullptr || IsFileValueList(typeName);
    }

    const ClassRecord* PlannedRecord(const std::string& typeName) const
    {
        auto found = planned.find(typeName);
        return found != planned.end() ? found->second.record : nullptr;
    }

    // Bytes a field of the type takes inside its object; 0 when unknown.
    int32_t StorageBytes(const std::string& typeName) const
    {
        if (typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0)
            return 8;
        auto existing = existingByName.find(typeName);
        if (existing != existingByName.end())
            return existing->second->valueType ? existing->second->valueSize : 8;
        if (const ClassRecord* record = PlannedRecord(typeName))
            return (record->kindBits & (kMetadataKindValueType | kMetadataKindEnum)) ? record->valueSize : 8;
        return SharedBodyFor(typeName) != nullptr || IsFileValueList(typeName) ? 8 : 0;
    }

    bool IsValueType(const std::string& typeName) const
    {
        if (typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0)
            return false;
        auto existing = existingByName.find(typeName);
        if (existing != existingByName.end())
            return existing->second->valueType;
        const ClassRecord* record = PlannedRecord(typeName);
        return record != nullptr && (record->kindBits & (kMetadataKindValueType | kMetadataKindEnum)) != 0;
    }

    int32_t ParentInstanceBytes(const std::string& parentName) const
    {
        auto existing = existingByName.find(parentName);
        if (existing != existingByName.end())
            return existing->second->instanceSize;
        const ClassRecord* record = PlannedRecord(parentName);
        return record != nullptr ? record->instanceSize : 0;
    }

    // Why the class cannot be made safely, or "": its parent and field types must be had, and every field must
    // lie inside the object, after the parent's part, without overlapping another field.
    std::string CheckClass(const ClassRecord& record) const
    {
        const std::string prefix = "class '" + record.FullName() + "' ";
        const bool valueType = (record.kindBits & (kMetadataKindValueType | kMetadataKindEnum)) != 0;
        const bool interfaceType = (record.kindBits & kMetadataKindInterface) != 0;
        int32_t firstFieldOffset = static_cast<int32_t>(sizeof(Object));
        int32_t endOffset = record.instanceSize;
        if (valueType) {
            if (record.valueSize <= 0 || record.valueSize > kMetadataMaxInstanceBytes)
                return prefix + "has value size " + std::to_string(record.valueSize);
            endOffset = static_cast<int32_t>(sizeof(Object)) + record.valueSize;
        } else if (!interfaceType) {
            if (record.instanceSize < static_cast<int32_t>(sizeof(Object)) ||
                record.instanceSize > kMetadataMaxInstanceBytes)
                return prefix + "has instance size " + std::to_string(record.instanceSize);
            if (!record.parentName.empty()) {
                if (!Known(record.parentName) || IsValueType(record.parentName))
                    return prefix + "derives from '" + record.parentName + "', which cannot be made";
                firstFieldOffset = ParentInstanceBytes(record.parentName);
                if (firstFieldOffset > record.instanceSize)
                    return prefix + "is smaller than its parent '" + record.parentName + "'";
            }
        }
        std::vector<std::pair<int32_t, int32_t>> ranges;
        const FieldRecord* lastInstanceField = nullptr;
        for (const FieldRecord& field : record.fields) {
            if (field.flags & FieldAttributes::Static)
                continue;
            lastInstanceField = &field;
            if (interfaceType)
                return prefix + "is an interface with field '" + field.name + "'";
            const bool unstored = !Known(field.typeName) && IsUnstoredGenericInstance(field.typeName);
            if (!Known(field.typeName) && !unstored)
                return prefix + "field '" + field.name + "' has type '" + field.typeName + "', which cannot be made";
            const int32_t bytes = unstored ? static_cast<int32_t>(sizeof(Object*)) : StorageBytes(field.typeName);
            if (bytes <= 0 || field.offset < firstFieldOffset || field.offset > endOffset - bytes)
                return prefix + "field '" + field.name + "' lies outside its object";
            ranges.emplace_back(field.offset, field.offset + bytes);
        }
        std::sort(ranges.begin(), ranges.end());
        for (size_t i = 1; i < ranges.size(); ++i) {
            if (ranges[i].first < ranges[i - 1].second)
                return prefix + "has overlapping fields";
        }
        if ((record.kindBits & kMetadataKindEnum) && (ranges.size() != 1 || !IsValueType(lastInstanceField->typeName)))
            return prefix + "is an enum without one integer field";
        return std::string();
    }

public:
    std::map<std::string, Class*> existingByName;
    std::map<std::string, Class*> sharedInstances; // generic instances over the file's classes, made once
    std::map<std::string, PlannedClass> planned;
    std::map<std::string, const ClassRecord*> genericDefinitions; // the file's, by full name ("Ns.Name`1")
    std::vector<std::string> order; // file order
};

} // namespace

bool RegisterMetadataClasses(const std::vector<uint8_t>& bytes, MetadataClassesResult& outResult, std::string& outError)
{
    std::vector<AssemblyRecord> assemblies;
    if (!ParseMetadataRecords(bytes, assemblies, outError)) {
        outError = "the file is damaged (" + outError + ")";
        return false;
    }
    GetCorlibImage();
    MetadataClassPlan plan(assemblies);
    plan.Settle();
    plan.Make(outResult.refusals);
    outResult.assemblyFiles = plan.AssemblyFiles(assemblies);
    KeepMetadataDefaults(assemblies);
    return true;
}

} // namespace ravlex
