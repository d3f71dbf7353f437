// MetadataFile: writing and bounds-checked reading of "global-metadata.dat" and the start-up comparison.
#include "kits/ravlex/MetadataFile.h"
#include "kits/ravlex/MetadataRecords.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/CustomAttributes.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Object.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <unistd.h>

namespace ravlex {

namespace {

// Turns the registered classes into a flat binary description, reads such a description back, and
// compares one with the running program. Writing goes from the registry to records, from records
// to a payload, and then behind a header with size and hash; reading checks that header first and
// rebuilds the same records. The payload carries no tags, so the writing and reading functions
// must handle the same items in the same order. Default field values are captured by constructing
// real instances, kept as nested bytes, held in one locked map and later laid onto objects by
// field name.
constexpr uint32_t kMetadataFormatVersion = 4;
// Files of this version have the same layout but no defaults block at the end of each class, so
// the parser accepts both versions and skips that one read.
constexpr uint32_t kMetadataFormatWithoutDefaults = 3;
// Four magic bytes, then version, payload size and payload hash at four bytes each: 4 + 3 * 4 =
// 16.
constexpr size_t kMetadataHeaderBytes = 16;
// Smallest encodings, used to bound counts read from the file before they size anything.
constexpr size_t kMinClassBytes = 2 * 3 + 4 * 3 + 2 + 4 * 4;
// Two empty strings (2 bytes each), type code, flags, offset and two list counts: 4 + 1 + 2 + 4 +
// 4 + 4 = 19. A new item in the field record must be added here too, and a value above the true
// minimum would make the reader refuse intact files.
constexpr size_t kMinFieldBytes = 2 * 2 + 1 + 2 + 4 + 4 + 4;
// Name length, flags, return type length and parameter count: 10 bytes for a method with empty
// names and no parameters.
constexpr size_t kMinMethodBytes = 2 + 2 + 2 + 4;

// 32-bit FNV-1a: each byte is mixed in before the multiplication, and the unsigned product wraps.
// It detects accidental damage; an empty payload gives the starting value.
uint32_t MetadataHash(const uint8_t* bytes, size_t count)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// A class as its record names it: generic instances with their arguments ("Ns.Name`1<System.Single>").
std::string MetadataClassName(const Class* klass)
{
    return klass->genericClass != nullptr ? TypeGetName(&klass->byval) : klass->FullName();
}

// These numbers are stored in files as the first byte of each default value, so renumbering them
// would make existing files read wrongly. A new kind needs a branch in both MetadataWriteValue and
// MetadataApplyValue.
enum MetadataDefaultKind : uint8_t { kDefaultNone = 0, kDefaultRaw = 1, kDefaultText = 2, kDefaultArray = 3, kDefaultRecord = 4 };
// Nesting limit for arrays and records inside defaults. Objects that refer back to themselves
// would otherwise make the writer recurse without end.
constexpr int kMaxDefaultDepth = 8;

// Appends numbers in little-endian order whatever the host's byte order, matching
// MetadataReader::Take. The buffer is public because the file header and the finished payload are
// put into it directly, without a length prefix.
class MetadataWriter {
public:
    void U8(uint8_t value) { bytes.push_back(value); }
    void U16(uint16_t value)
    {
        // Low byte first: 0x1234 becomes 34 12.
        for (int i = 0; i < 2; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void Text(const std::string& text)
    {
        // The length prefix has 16 bits, so a longer string is cut to 65535 bytes. Prefix and
        // copied bytes both use the cut length, which keeps the items after it readable.
        const size_t length = std::min<size_t>(text.size(), 0xFFFF);
        U16(static_cast<uint16_t>(length));
        bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    }
    void Block(const void* data, size_t count)
    {
        // Unlike Text, the length takes 32 bits, so large defaults and long string values go
        // through here. An empty block still writes its four length bytes, which the reader
        // expects.
        U32(static_cast<uint32_t>(count));
        const auto* first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + count);
    }
    std::vector<uint8_t> bytes;
};

bool MetadataIsEngineOrCoreClass(const Class* klass)
{
    // These are prefix tests, so a nested namespace such as System.Collections counts as well.
    // MetadataStoredFields uses the answer to decide where a chain of bases stops.
    const std::string& space = klass->nameSpace;
    return space.rfind("TavixEngine", 0) == 0 || space.rfind("System", 0) == 0 ||
           (klass->image != nullptr && klass->image == GetCorlibImage());
}

bool MetadataDerivesFromEngineObject(const Class* klass)
{
    // The walk starts at the class itself, so the engine's root object class counts as derived
    // from itself, and a null class gives false.
    for (const Class* current = klass; current != nullptr; current = current->parent)
        if (current->nameSpace == "TavixEngine" && current->name == "Object")
            return true;
    return false;
}

// A reference class whose objects a script field stores by value: serializable, of the game's code, not an
// engine object (those are referenced, and left null).
bool MetadataIsRecordClass(const Class* klass)
{
    // Null gives false, which MetadataApplyValue relies on when it reads past a value that has no
    // matching field. Structs are excluded because they are stored as raw bytes, not as records.
    return klass != nullptr && !klass->valueType && klass->rank == 0 && klass->genericClass == nullptr &&
           (klass->flags & TypeAttributes::Serializable) != 0 && !MetadataIsEngineOrCoreClass(klass) &&
           !MetadataDerivesFromEngineObject(klass);
}

// The stored instance fields of the class and its bases of the game's code, bases first.
std::vector<const Field*> MetadataStoredFields(const Class* klass)
{
    // Each base is inserted at the front, so for Enemy : Unit : engine class the chain is Unit,
    // Enemy. The walk ends at the first engine or core class, and nothing above that is looked at.
    std::vector<const Class*> chain;
    for (const Class* current = klass; current != nullptr && !MetadataIsEngineOrCoreClass(current);
         current = current->parent)
        chain.insert(chain.begin(), current);
    std::vector<const Field*> fields;
    // The three flags alone decide what is stored; whether a field is public or private plays no
    // part.
    for (const Class* current : chain)
        for (const Field* field : current->fields)
            if ((field->flags & (FieldAttributes::Static | FieldAttributes::Literal | FieldAttributes::NotSerialized)) ==
                0)
                fields.push_back(field);
    return fields;
}

// Records hold values and values hold records, so the two functions call each other and one must
// be declared first.
void MetadataWriteRecord(const Class* klass, const uint8_t* object, MetadataWriter& writer, int depth);

// The value of the class at the address.
void MetadataWriteValue(const Class* klass, const uint8_t* at, MetadataWriter& writer, int depth)
{
    // Every path of this function writes exactly one kind byte, even for a value that cannot be
    // stored. The field count and names are already written by then, so leaving a value out would
    // shift everything after it.
    if (klass == nullptr || depth > kMaxDefaultDepth) {
        writer.U8(kDefaultNone);
    } else if (klass->valueType) {
        // A struct with references contains addresses that mean nothing in another process, so its
        // bytes cannot be copied as they are.
        if (klass->hasReferences) {
            writer.U8(kDefaultNone); // a struct holding references: kept as zero
        } else {
            writer.U8(kDefaultRaw);
            writer.Block(at, static_cast<size_t>(klass->valueSize));
        }
    } else {
        // For a reference type the address is that of the slot holding the pointer, not of the
        // object, hence one more dereference.
        const Object* referenced = *reinterpret_cast<Object* const*>(at);
        if (referenced == nullptr) {
            writer.U8(kDefaultNone);
        } else if (klass->byval.code == TypeCode::String) {
            const std::string text = StringToUtf8(static_cast<const String*>(referenced));
            writer.U8(kDefaultText);
            writer.Block(text.data(), text.size());
        } else if (klass->rank == 1 && klass->elementClass != nullptr) {
            // One-dimensional arrays only; an array of higher rank falls through to the last
            // branch. Elements are written with the declared element class, each one level deeper,
            // and an empty array is stored as count 0, distinct from null.
            auto* array = const_cast<Array*>(static_cast<const Array*>(referenced));
            writer.U8(kDefaultArray);
            writer.U32(static_cast<uint32_t>(array->Length()));
            for (int32_t i = 0; i < array->Length(); ++i)
                MetadataWriteValue(klass->elementClass,
                                   static_cast<const uint8_t*>(ArrayElementAddress(array, i, klass->elementSize)),
                                   writer, depth + 1);
        } else if (MetadataIsRecordClass(klass)) {
            writer.U8(kDefaultRecord);
            // The fields come from the object's own class, which may derive from the declared one.
            // The reader creates the declared class, and names that class lacks are read past
            // there.
            MetadataWriteRecord(referenced->GetClass(), reinterpret_cast<const uint8_t*>(referenced), writer, depth + 1);
        } else {
            // Other references, such as engine objects and generic instances, are not followed.
            writer.U8(kDefaultNone);
        }
    }
}

void MetadataWriteRecord(const Class* klass, const uint8_t* object, MetadataWriter& writer, int depth)
{
    // The field count comes first, then name and value pairs. Names rather than positions are
    // stored so that the values can still be matched when the reading program orders its fields
    // differently.
    const std::vector<const Field*> fields = MetadataStoredFields(klass);
    writer.U32(static_cast<uint32_t>(fields.size()));
    for (const Field* field : fields) {
        writer.Text(field->name);
        // Field offsets count from the start of the object, header included, so the object's own
        // address is the base here.
        MetadataWriteValue(field->type->klass, object + field->offset, writer, depth);
    }
}

// The defaults of a class whose instances hold stored fields: a script class or a serializable record class of
// the game's code, made and constructed as the runtime makes one. Empty for other classes, for a class whose
// construction raises, and for one that stores no fields of its own.
std::vector<uint8_t> MetadataDefaultsOf(Class* klass)
{
    // A class derived from the engine's object needs no Serializable flag to get defaults, while
    // any other class must pass as a record class.
    const bool scriptClass = MetadataDerivesFromEngineObject(klass);
    // An empty result means "no defaults", and KeepMetadataDefaults keeps no entry for such a
    // class.
    if (klass->valueType || klass->interfaceType || klass->genericDefinition || klass->rank != 0 ||
        (klass->flags & TypeAttributes::Abstract) != 0 || MetadataIsEngineOrCoreClass(klass) ||
        (!scriptClass && !MetadataIsRecordClass(klass)) || MetadataStoredFields(klass).empty())
        return {};
    Object* instance = nullptr;
    // This runs the game's own constructors, both when the file is written and when
    // CheckMetadataBytes builds the current records. A failure arrives in two ways: the
    // constructor's exception comes back through the out parameter, while one thrown as
    // ScriptException is caught below. Either way the class is recorded without defaults and the
    // others go on.
    try {
        instance = ObjectNew(klass);
        Exception* exception = nullptr;
        if (instance != nullptr)
            ObjectInvokeDefaultConstructor(instance, &exception);
        if (exception != nullptr)
            instance = nullptr;
    } catch (const ScriptException&) { // raised by a static constructor
        instance = nullptr;
    }
    if (instance == nullptr)
        return {};
    MetadataWriter writer;
    MetadataWriteRecord(klass, reinterpret_cast<const uint8_t*>(instance), writer, 0);
    // The buffer is a member, not a local variable, so without the explicit move it would be
    // copied.
    return std::move(writer.bytes);
}

ClassRecord MetadataRecordOf(Class* klass)
{
    ClassRecord record;
    record.nameSpace = klass->nameSpace;
    record.name = klass->name;
    if (klass->genericClass != nullptr) {
        // The record keeps namespace and name apart, so the namespace and its dot are cut from the
        // full name: with "Ns" and "Ns.Name`1<System.Single>", dropping 2 + 1 characters leaves
        // "Name`1<System.Single>".
        const std::string fullName = MetadataClassName(klass);
        record.name = klass->nameSpace.empty() ? fullName : fullName.substr(klass->nameSpace.size() + 1);
    }
    record.parentName = klass->parent ? MetadataClassName(klass->parent) : std::string();
    record.flags = klass->flags;
    record.instanceSize = klass->instanceSize;
    record.valueSize = klass->valueSize;
    record.typeCode = static_cast<uint8_t>(klass->byval.code);
    // The bits must agree with the kMetadataKind constants in MetadataClasses.cpp. They combine: a
    // class marked as both value type and enum gives 1 | 2 = 3, which is why that code tests for
    // enum before value type.
    record.kindBits = static_cast<uint8_t>((klass->valueType ? 1 : 0) | (klass->enumType ? 2 : 0) |
                                           (klass->interfaceType ? 4 : 0) | (klass->genericDefinition ? 8 : 0));
    for (const Class* implemented : klass->interfaces)
        record.interfaceNames.push_back(implemented->FullName());
    for (const Class* attribute : klass->attributes)
        record.attributeNames.push_back(attribute->FullName());
    for (const Field* field : klass->fields) {
        FieldRecord fieldRecord{field->name, TypeGetName(field->type), static_cast<uint8_t>(field->type->code),
                                field->flags, field->offset, {}, {}};
        for (const Class* attribute : field->attributes)
            fieldRecord.attributeNames.push_back(attribute->FullName());
        for (const auto& [attribute, text] : FieldAttributeTextsAll(field))
            fieldRecord.attributeTexts.emplace_back(attribute->FullName(), text);
        record.fields.push_back(std::move(fieldRecord));
    }
    for (const Method* method : klass->methods) {
        MethodRecord methodRecord{method->name, method->flags, TypeGetName(method->returnType), {}};
        for (const Type* parameter : method->parameters)
            methodRecord.parameterTypeNames.push_back(TypeGetName(parameter));
        record.methods.push_back(std::move(methodRecord));
    }
    record.defaults = MetadataDefaultsOf(klass);
    return record;
}

// The generic instances a class derives from (nearest last), each once in the file: a program that reads the
// file without code makes them as plain classes, so the fields they and their bases store are known.
void AppendGenericParentRecords(Class* klass, std::set<const Class*>& written, AssemblyRecord& assemblyRecord)
{
    // Stops at the first base that is not a generic instance. If the parent is already in the set,
    // its own generic bases were handled when it was entered, so stopping there loses nothing.
    Class* parent = klass->parent;
    if (parent == nullptr || parent->genericClass == nullptr || !written.insert(parent).second)
        return;
    // Recursing before appending puts the farthest base first: for Boss : Pool<A> : Store<A> the
    // records come as Store<A>, Pool<A>, and then Boss from the caller.
    AppendGenericParentRecords(parent, written, assemblyRecord);
    assemblyRecord.classes.push_back(MetadataRecordOf(parent));
}

std::vector<AssemblyRecord> MetadataRecordsFromRegistry()
{
    GetCorlibImage();
    std::vector<AssemblyRecord> assemblies;
    // Shared by all assemblies, so an instance used as a base in two of them is recorded once,
    // under the assembly whose class reaches it first.
    std::set<const Class*> writtenInstances;
    for (const Assembly* assembly : GetDomain()->assemblies) {
        AssemblyRecord assemblyRecord;
        assemblyRecord.fileName = assembly->fileName;
        for (Class* klass : assembly->image.classes) {
            AppendGenericParentRecords(klass, writtenInstances, assemblyRecord);
            assemblyRecord.classes.push_back(MetadataRecordOf(klass));
        }
        assemblies.push_back(std::move(assemblyRecord));
    }
    return assemblies;
}


// Reads with a sticky failure flag: after the first overrun every read answers zero or empty.
class MetadataReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    MetadataReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool Ok() const { return ok; }
    // Cannot wrap below zero, because reads advance the position only after checking that enough
    // bytes are left.
    size_t BytesLeft() const { return size - position; }
    const std::string& Failure() const { return failure; }
    void Fail(const char* what)
    {
        // The first failure is the one worth reporting, so later ones do not replace its text.
        // Moving the position to the end makes BytesLeft zero, so a caller testing for leftover
        // bytes must also test for failure.
        if (ok)
            failure = what;
        ok = false;
        position = size;
    }
    uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
    std::string Text()
    {
        const uint16_t length = U16();
        // If reading the length already failed, Fail keeps that earlier message and this branch
        // merely returns the empty string.
        if (!ok || length > BytesLeft()) {
            Fail("string runs past the end");
            return std::string();
        }
        std::string text(reinterpret_cast<const char*>(data + position), length);
        position += length;
        return text;
    }
    std::vector<uint8_t> Block()
    {
        const uint32_t length = U32();
        if (!ok || length > BytesLeft()) {
            Fail("data runs past the end");
            return {};
        }
        // A copy, so the result stays valid after the source bytes are gone.
        std::vector<uint8_t> block(data + position, data + position + length);
        position += length;
        return block;
    }
    uint32_t Count(size_t minEntryBytes, const char* what)
    {
        const uint32_t count = U32();
        // Bounds the count before a loop or an allocation uses it: with 100 bytes left and at
        // least 19 per field, 5 is the highest count accepted. Dividing avoids the overflow that
        // multiplying a huge count could cause. The minimum size must not be zero.
        if (ok && count > BytesLeft() / minEntryBytes)
            Fail(what);
        // Zero after a failure, so the caller's loop does not run at all.
        return ok ? count : 0;
    }

private:
    uint64_t Take(size_t count)
    {
        if (!ok || count > BytesLeft()) {
            Fail("data runs past the end");
            return 0;
        }
        uint64_t value = 0;
        // The mirror of the writer's loops: byte i goes to bits 8 * i, so 34 12 gives 0x1234.
        for (size_t i = 0; i < count; ++i)
            value |= static_cast<uint64_t>(data[position + i]) << (8 * i);
        position += count;
        return value;
    }

    const uint8_t* data;
    size_t size;
    size_t position = 0;
    bool ok = true;
    std::string failure;
};

// ParseMetadataRecords reads exactly this sequence. Adding, removing or moving an item here needs
// the same change there, a new format version, and a look at the minimum sizes above.
std::vector<uint8_t> MetadataPayload(const std::vector<AssemblyRecord>& assemblies)
{
    MetadataWriter writer;
    writer.U32(static_cast<uint32_t>(assemblies.size()));
    for (const AssemblyRecord& assembly : assemblies) {
        writer.Text(assembly.fileName);
        writer.U32(static_cast<uint32_t>(assembly.classes.size()));
        for (const ClassRecord& record : assembly.classes) {
            writer.Text(record.nameSpace);
            writer.Text(record.name);
            writer.Text(record.parentName);
            writer.U32(record.flags);
            // Signed numbers travel as their unsigned bit pattern and are cast back by the parser.
            writer.U32(static_cast<uint32_t>(record.instanceSize));
            writer.U32(static_cast<uint32_t>(record.valueSize));
            writer.U8(record.typeCode);
            writer.U8(record.kindBits);
            writer.U32(static_cast<uint32_t>(record.interfaceNames.size()));
            for (const std::string& name : record.interfaceNames)
                writer.Text(name);
            writer.U32(static_cast<uint32_t>(record.attributeNames.size()));
            for (const std::string& name : record.attributeNames)
                writer.Text(name);
            writer.U32(static_cast<uint32_t>(record.fields.size()));
            for (const FieldRecord& field : record.fields) {
                writer.Text(field.name);
                writer.Text(field.typeName);
                writer.U8(field.typeCode);
                writer.U16(field.flags);
                writer.U32(static_cast<uint32_t>(field.offset));
                writer.U32(static_cast<uint32_t>(field.attributeNames.size()));
                for (const std::string& name : field.attributeNames)
                    writer.Text(name);
                writer.U32(static_cast<uint32_t>(field.attributeTexts.size()));
                for (const auto& [name, text] : field.attributeTexts) {
                    writer.Text(name);
                    writer.Text(text);
                }
            }
            writer.U32(static_cast<uint32_t>(record.methods.size()));
            for (const MethodRecord& method : record.methods) {
                writer.Text(method.name);
                writer.U16(method.flags);
                writer.Text(method.returnTypeName);
                writer.U32(static_cast<uint32_t>(method.parameterTypeNames.size()));
                for (const std::string& name : method.parameterTypeNames)
                    writer.Text(name);
            }
            // Written even when empty, since a reader of the current version expects a block after
            // every class.
            writer.Block(record.defaults.data(), record.defaults.size());
        }
    }
    return std::move(writer.bytes);
}

} // namespace

bool ParseMetadataRecords(const std::vector<uint8_t>& bytes, std::vector<AssemblyRecord>& outAssemblies,
                          std::string& outError)
{
    if (bytes.size() < kMetadataHeaderBytes || bytes[0] != 'R' || bytes[1] != 'V' || bytes[2] != 'M' || bytes[3] != 'D') {
        outError = "it is no metadata file";
        return false;
    }
    // Starts after the four magic bytes. The size test above guarantees the twelve bytes read
    // here, so this reader needs no failure check.
    MetadataReader header(bytes.data() + 4, kMetadataHeaderBytes - 4);
    const uint32_t version = header.U32();
    const uint32_t payloadBytes = header.U32();
    const uint32_t hash = header.U32();
    if (version != kMetadataFormatVersion && version != kMetadataFormatWithoutDefaults) {
        outError = "format version " + std::to_string(version) + ", expected " + std::to_string(kMetadataFormatVersion);
        return false;
    }
    // Must come before the hash, which reads as many bytes as the header claims. A cut-off file
    // and one with extra bytes at the end both stop here; the subtraction cannot wrap because the
    // size was tested above.
    if (payloadBytes != bytes.size() - kMetadataHeaderBytes) {
        outError = "payload of " + std::to_string(payloadBytes) + " bytes in a file of " + std::to_string(bytes.size());
        return false;
    }
    const uint8_t* payload = bytes.data() + kMetadataHeaderBytes;
    if (MetadataHash(payload, payloadBytes) != hash) {
        outError = "checksum mismatch";
        return false;
    }
    MetadataReader reader(payload, payloadBytes);
    // The smallest assembly is an empty file name (2 bytes) and a class count (4 bytes).
    const uint32_t assemblyCount = reader.Count(2 + 4, "assembly count");
    // Each loop also tests Ok, so damage found deep inside a class ends all the levels instead of
    // filling lists with empty records.
    for (uint32_t a = 0; a < assemblyCount && reader.Ok(); ++a) {
        AssemblyRecord assembly;
        assembly.fileName = reader.Text();
        const uint32_t classCount = reader.Count(kMinClassBytes, "class count");
        for (uint32_t c = 0; c < classCount && reader.Ok(); ++c) {
            ClassRecord record;
            record.nameSpace = reader.Text();
            record.name = reader.Text();
            record.parentName = reader.Text();
            record.flags = reader.U32();
            record.instanceSize = static_cast<int32_t>(reader.U32());
            record.valueSize = static_cast<int32_t>(reader.U32());
            record.typeCode = reader.U8();
            record.kindBits = reader.U8();
            // An empty string still takes its 2 length bytes, the minimum for each list of names.
            const uint32_t interfaceCount = reader.Count(2, "interface count");
            for (uint32_t i = 0; i < interfaceCount && reader.Ok(); ++i)
                record.interfaceNames.push_back(reader.Text());
            const uint32_t classAttributeCount = reader.Count(2, "attribute count");
            for (uint32_t i = 0; i < classAttributeCount && reader.Ok(); ++i)
                record.attributeNames.push_back(reader.Text());
            const uint32_t fieldCount = reader.Count(kMinFieldBytes, "field count");
            for (uint32_t f = 0; f < fieldCount && reader.Ok(); ++f) {
                FieldRecord field;
                field.name = reader.Text();
                field.typeName = reader.Text();
                field.typeCode = reader.U8();
                field.flags = reader.U16();
                field.offset = static_cast<int32_t>(reader.U32());
                const uint32_t fieldAttributeCount = reader.Count(2, "attribute count");
                for (uint32_t i = 0; i < fieldAttributeCount && reader.Ok(); ++i)
                    field.attributeNames.push_back(reader.Text());
                const uint32_t fieldTextCount = reader.Count(4, "attribute text count");
                for (uint32_t i = 0; i < fieldTextCount && reader.Ok(); ++i) {
                    // Read into a variable first: the order in which function arguments are
                    // evaluated is not fixed, so two reads in one call could swap name and text.
                    std::string name = reader.Text();
                    field.attributeTexts.emplace_back(std::move(name), reader.Text());
                }
                record.fields.push_back(std::move(field));
            }
            const uint32_t methodCount = reader.Count(kMinMethodBytes, "method count");
            for (uint32_t m = 0; m < methodCount && reader.Ok(); ++m) {
                MethodRecord method;
                method.name = reader.Text();
                method.flags = reader.U16();
                method.returnTypeName = reader.Text();
                const uint32_t parameterCount = reader.Count(2, "parameter count");
                for (uint32_t p = 0; p < parameterCount && reader.Ok(); ++p)
                    method.parameterTypeNames.push_back(reader.Text());
                record.methods.push_back(std::move(method));
            }
            // In a file of the older version the next class starts right here, so reading a block
            // would consume its first bytes.
            if (version != kMetadataFormatWithoutDefaults)
                record.defaults = reader.Block();
            assembly.classes.push_back(std::move(record));
        }
        // Also reached after a failure, so the output may hold partly read assemblies when this
        // function returns false.
        outAssemblies.push_back(std::move(assembly));
    }
    // The counts must use up the payload exactly; bytes left over mean that writer and parser
    // disagree about the layout.
    if (reader.Ok() && reader.BytesLeft() != 0)
        reader.Fail("bytes after the last assembly");
    if (!reader.Ok()) {
        outError = reader.Failure();
        return false;
    }
    return true;
}

namespace {

// Gives a form such as "System.Void Move(System.Single,System.Int32)", so overloads of one name
// can be told apart in the messages.
std::string MetadataDescribeMethod(const MethodRecord& method)
{
    std::string text = method.returnTypeName + " " + method.name + "(";
    for (size_t i = 0; i < method.parameterTypeNames.size(); ++i)
        text += (i ? "," : "") + method.parameterTypeNames[i];
    return text + ")";
}

// The first difference between the file's class and the compiled-in one, or "".
std::string MetadataCompareClass(const ClassRecord& stored, const ClassRecord& current)
{
    const std::string prefix = "class '" + current.FullName() + "' ";
    if (stored.parentName != current.parentName)
        return prefix + "derives from '" + stored.parentName + "', compiled '" + current.parentName + "'";
    if (stored.flags != current.flags || stored.kindBits != current.kindBits || stored.typeCode != current.typeCode)
        return prefix + "has other attributes or kind";
    if (stored.instanceSize != current.instanceSize || stored.valueSize != current.valueSize)
        return prefix + "has size " + std::to_string(stored.instanceSize) + ", compiled " + std::to_string(current.instanceSize);
    if (stored.interfaceNames != current.interfaceNames)
        return prefix + "implements other interfaces";
    if (stored.attributeNames != current.attributeNames)
        return prefix + "has other custom attributes";
    // Fields are compared by position, so swapping two fields counts as a difference. The loop
    // runs to the longer list, and the two length tests must come before the indexing below them.
    for (size_t i = 0; i < std::max(stored.fields.size(), current.fields.size()); ++i) {
        if (i >= stored.fields.size())
            return prefix + "field '" + current.fields[i].name + "' is missing from the file";
        if (i >= current.fields.size())
            return prefix + "field '" + stored.fields[i].name + "' is not compiled in";
        const FieldRecord& a = stored.fields[i];
        const FieldRecord& b = current.fields[i];
        if (a.name != b.name)
            return prefix + "field " + std::to_string(i) + " is '" + a.name + "', compiled '" + b.name + "'";
        if (a.typeName != b.typeName || a.typeCode != b.typeCode)
            return prefix + "field '" + b.name + "' has type '" + a.typeName + "', compiled '" + b.typeName + "'";
        if (a.offset != b.offset)
            return prefix + "field '" + b.name + "' has offset " + std::to_string(a.offset) + ", compiled " + std::to_string(b.offset);
        if (a.flags != b.flags)
            return prefix + "field '" + b.name + "' has other attributes";
        if (a.attributeNames != b.attributeNames || a.attributeTexts != b.attributeTexts)
            return prefix + "field '" + b.name + "' has other custom attributes";
    }
    // Methods are compared by position as well, after every field has matched.
    for (size_t i = 0; i < std::max(stored.methods.size(), current.methods.size()); ++i) {
        if (i >= stored.methods.size())
            return prefix + "method '" + MetadataDescribeMethod(current.methods[i]) + "' is missing from the file";
        if (i >= current.methods.size())
            return prefix + "method '" + MetadataDescribeMethod(stored.methods[i]) + "' is not compiled in";
        const MethodRecord& a = stored.methods[i];
        const MethodRecord& b = current.methods[i];
        if (a.name != b.name || a.returnTypeName != b.returnTypeName || a.parameterTypeNames != b.parameterTypeNames)
            return prefix + "method '" + MetadataDescribeMethod(a) + "' is compiled as '" + MetadataDescribeMethod(b) + "'";
        if (a.flags != b.flags)
            return prefix + "method '" + b.name + "' has other attributes";
    }
    // The defaults take no part in the comparison: a program whose constructors set other values
    // still matches the file.
    return std::string();
}

// Assemblies and classes are matched by name: their order follows static initialisation, which may
// differ between the program that wrote the file and the one that reads it.
std::string MetadataCompare(const std::vector<AssemblyRecord>& stored, const std::vector<AssemblyRecord>& current)
{
    // The maps point into the two vectors, which must stay unchanged while they are used.
    // Iterating by sorted name also makes the reported difference independent of registration
    // order.
    std::map<std::string, const AssemblyRecord*> storedByName;
    for (const AssemblyRecord& assembly : stored)
        storedByName[assembly.fileName] = &assembly;
    std::map<std::string, const AssemblyRecord*> currentByName;
    for (const AssemblyRecord& assembly : current)
        currentByName[assembly.fileName] = &assembly;
    // This pass finds assemblies that only the file has; the next loop finds those that only the
    // program has. Both directions are needed, and the classes below are handled the same way.
    for (const auto& [name, assembly] : storedByName) {
        if (!currentByName.count(name))
            return "assembly '" + name + "' is not compiled in";
    }
    for (const auto& [name, assembly] : currentByName) {
        auto found = storedByName.find(name);
        if (found == storedByName.end())
            return "assembly '" + name + "' is missing from the file";
        std::map<std::string, const ClassRecord*> storedClasses;
        for (const ClassRecord& record : found->second->classes)
            storedClasses[record.FullName()] = &record;
        std::map<std::string, const ClassRecord*> currentClasses;
        for (const ClassRecord& record : assembly->classes)
            currentClasses[record.FullName()] = &record;
        for (const auto& [className, record] : storedClasses) {
            if (!currentClasses.count(className))
                return "class '" + className + "' of '" + name + "' is not compiled in";
        }
        for (const auto& [className, record] : currentClasses) {
            auto storedClass = storedClasses.find(className);
            if (storedClass == storedClasses.end())
                return "class '" + className + "' of '" + name + "' is missing from the file";
            // The file's record goes first, because the messages call the second one "compiled".
            std::string difference = MetadataCompareClass(*storedClass->second, *record);
            if (!difference.empty())
                return difference;
        }
    }
    return std::string();
}

} // namespace

std::string MetadataFilePath(const std::string& dataFolder)
{
    return dataFolder + "/Metadata/global-metadata.dat";
}

std::vector<uint8_t> BuildMetadataFile()
{
    // The payload is built first because the header before it holds its size and hash.
    const std::vector<uint8_t> payload = MetadataPayload(MetadataRecordsFromRegistry());
    MetadataWriter writer;
    writer.bytes = {'R', 'V', 'M', 'D'};
    writer.U32(kMetadataFormatVersion);
    writer.U32(static_cast<uint32_t>(payload.size()));
    writer.U32(MetadataHash(payload.data(), payload.size()));
    // Added without a length prefix: the parser takes everything after the 16 header bytes as
    // payload.
    writer.bytes.insert(writer.bytes.end(), payload.begin(), payload.end());
    return std::move(writer.bytes);
}

bool WriteMetadataFile(const std::string& path, std::string& outError)
{
    // Passing an error code keeps the filesystem calls from throwing. A folder that could not be
    // created shows up when the file inside it cannot be opened.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    const std::vector<uint8_t> bytes = BuildMetadataFile();
    // Written aside and renamed over the path, so that a reader running meanwhile (the data tool during a
    // parallel build) sees the old file or none, never a part of the new one.
    const std::string aside = path + ".writing-" + std::to_string(getpid());
    {
        std::ofstream file(aside, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, because buffered bytes may reach the disk only now and a full
        // disk would otherwise go unnoticed. A failed open ends up in the same branch.
        file.close();
        if (!file) {
            std::filesystem::remove(aside, error);
            outError = "Could not write metadata file '" + path + "'";
            return false;
        }
    }
    // The temporary file lies in the same folder as the target, so the rename stays within one
    // file system and replaces an existing file in one step.
    std::filesystem::rename(aside, path, error);
    if (error) {
        std::filesystem::remove(aside, error);
        outError = "Could not write metadata file '" + path + "'";
        return false;
    }
    return true;
}

bool CheckMetadataBytes(const std::vector<uint8_t>& bytes, std::string& outDifference)
{
    std::vector<AssemblyRecord> stored;
    // The output string first receives the parser's reason and is then wrapped into the full
    // message.
    if (!ParseMetadataRecords(bytes, stored, outDifference)) {
        outDifference = "the file is damaged (" + outDifference + ")";
        return false;
    }
    // Builds the records of the whole registry anew on each call, which includes constructing
    // instances for their defaults. An empty text means that everything compared is equal.
    outDifference = MetadataCompare(stored, MetadataRecordsFromRegistry());
    return outDifference.empty();
}

bool CheckMetadataFile(const std::string& path, std::string& outError)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return true; // a missing file is tolerated: the compiled-in classes serve
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string difference;
    if (CheckMetadataBytes(bytes, difference))
        return true;
    outError = "Metadata file '" + path + "' does not match the compiled-in classes: " + difference +
               ". Rebuild the data with the same program version.";
    return false;
}

namespace {

// Guards the map below, which KeepMetadataDefaults replaces and ApplyMetadataDefaults reads.
std::mutex gMetadataDefaultsLock;
std::map<std::string, std::vector<uint8_t>> gMetadataDefaults; // by class full name

bool MetadataApplyRecord(Class* klass, uint8_t* object, MetadataReader& reader, int depth);

// Sets the value at the address for the class; a kept value that does not fit the class (another size, another
// kind) is skipped, so a default never lands on a field of another layout.
bool MetadataApplyValue(Class* klass, uint8_t* at, MetadataReader& reader, int depth)
{
    // A null class means "read past": each branch still consumes its bytes, so the next field name
    // is found where it belongs. The address may be null in that case and must not be touched.
    const uint8_t kind = reader.U8();
    if (!reader.Ok() || depth > kMaxDefaultDepth)
        return false;
    switch (kind) {
    case kDefaultNone:
        // Nothing is written, so the field keeps the value it already has.
        return true;
    case kDefaultRaw: {
        const std::vector<uint8_t> raw = reader.Block();
        // The block is consumed before this test. If a 4-byte field has become an 8-byte one, 4 !=
        // 8 and the field stays as it is.
        if (klass != nullptr && klass->valueType && !klass->hasReferences &&
            raw.size() == static_cast<size_t>(klass->valueSize))
            std::memcpy(at, raw.data(), raw.size());
        return reader.Ok();
    }
    case kDefaultText: {
        const std::vector<uint8_t> text = reader.Block();
        if (reader.Ok() && klass != nullptr && klass->byval.code == TypeCode::String)
            *reinterpret_cast<Object**>(at) = StringNewWithLength(reinterpret_cast<const char*>(text.data()), text.size());
        return reader.Ok();
    }
    case kDefaultArray: {
        // Each element takes at least its kind byte, so the count cannot exceed the bytes left,
        // which also limits the array allocated next.
        const uint32_t count = reader.Count(1, "array count");
        const bool fits = klass != nullptr && klass->rank == 1 && klass->elementClass != nullptr;
        Array* array = fits ? ArrayNew(klass->elementClass, static_cast<int32_t>(count)) : nullptr;
        for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
            uint8_t* element = array != nullptr ? static_cast<uint8_t*>(ArrayElementAddress(array, static_cast<int32_t>(i),
                                                                                            klass->elementSize))
                                                : nullptr;
            // Without an array the elements are read with a null class, which consumes them and
            // stores nothing.
            if (!MetadataApplyValue(array != nullptr ? klass->elementClass : nullptr, element, reader, depth + 1))
                return false;
        }
        // The field is set only after every element was read, so a failure midway leaves its old
        // value in place.
        if (array != nullptr && reader.Ok())
            *reinterpret_cast<Object**>(at) = array;
        return reader.Ok();
    }
    case kDefaultRecord: {
        // The object is created without a constructor call here; its contents come from the
        // record. A class that is no record class gives null, and the stored fields are then read
        // past.
        Object* made = MetadataIsRecordClass(klass) ? ObjectNew(klass) : nullptr;
        if (!MetadataApplyRecord(made != nullptr ? klass : nullptr, reinterpret_cast<uint8_t*>(made), reader, depth + 1))
            return false;
        if (made != nullptr)
            *reinterpret_cast<Object**>(at) = made;
        return true;
    }
    default:
        // The length of an unknown kind is not known either, so it cannot be skipped and the whole
        // read has to fail.
        reader.Fail("unknown default kind");
        return false;
    }
}

// The fields of a record by name onto the object (null: read past).
bool MetadataApplyRecord(Class* klass, uint8_t* object, MetadataReader& reader, int depth)
{
    // With no class the list is empty, no name finds a target, and every value is consumed without
    // being stored.
    const std::vector<const Field*> fields = klass != nullptr ? MetadataStoredFields(klass) : std::vector<const Field*>();
    // The smallest entry is an empty name (2 bytes) and a kind byte.
    const uint32_t count = reader.Count(3, "default field count");
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        const std::string name = reader.Text();
        const Field* target = nullptr;
        for (const Field* field : fields)
            if (field->name == name)
                target = field;
        // A stored field that the class no longer has gets a null class and address; it is skipped
        // and the following fields still apply.
        if (!MetadataApplyValue(target != nullptr ? target->type->klass : nullptr,
                                target != nullptr ? object + target->offset : nullptr, reader, depth))
            return false;
    }
    return reader.Ok();
}

} // namespace

void KeepMetadataDefaults(const std::vector<AssemblyRecord>& assemblies)
{
    std::lock_guard<std::mutex> hold(gMetadataDefaultsLock);
    // Each call replaces the defaults of the file before it, so two files do not add up.
    gMetadataDefaults.clear();
    for (const AssemblyRecord& assembly : assemblies)
        for (const ClassRecord& record : assembly.classes)
            if (!record.defaults.empty())
                gMetadataDefaults[record.FullName()] = record.defaults;
}

bool ApplyMetadataDefaults(Object* object)
{
    if (object == nullptr)
        return true;
    // The object's own class decides, and its name must be spelled like the record's FullName,
    // generic arguments included, to find the entry.
    Class* klass = object->GetClass();
    std::vector<uint8_t> defaults;
    {
        std::lock_guard<std::mutex> hold(gMetadataDefaultsLock);
        auto found = gMetadataDefaults.find(MetadataClassName(klass));
        // Having no defaults is no failure: the object simply stays as it was made.
        if (found == gMetadataDefaults.end())
            return true;
        // Copied so that the lock is released before objects are created below, and so that a
        // concurrent KeepMetadataDefaults cannot free the bytes being read.
        defaults = found->second;
    }
    MetadataReader reader(defaults.data(), defaults.size());
    // False when the data is malformed or not fully used up. Fields set before the failing one
    // keep their new values, since nothing is rolled back.
    return MetadataApplyRecord(klass, reinterpret_cast<uint8_t*>(object), reader, 0) && reader.BytesLeft() == 0;
}

} // namespace ravlex
