// Classes made from a metadata file: fields without code, instances that can be made, unsafe layouts left out.
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/MetadataClasses.h"
#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

using namespace ravlex;

namespace {

// Writes a metadata file by its format: little-endian, u16-counted texts, FNV-1a over the payload.
class MetadataFileBytes {
public:
    void U8(uint8_t value) { payload.push_back(value); }
    void U16(uint16_t value) { Little(value, 2); }
    void U32(uint32_t value) { Little(value, 4); }
    // The length is a count of bytes, not characters, and has to fit 16 bits. "Data" becomes 4, 0
    // and then its four letters.
    void Text(const std::string& text)
    {
        U16(static_cast<uint16_t>(text.size()));
        payload.insert(payload.end(), text.begin(), text.end());
    }
    // The typeName is what the reader resolves to a class, while typeCode says what kind of type
    // it is, so the two have to agree in each row.
    struct FieldDesc {
        std::string name, typeName;
        uint8_t typeCode;
        uint16_t flags;
        // Counted from the start of the object with its 16-byte header, for value types as well,
        // so the first instance field sits at 16. Static and literal fields have no place in the
        // object and use 0.
        int32_t offset;
        std::vector<std::string> attributes = {};
    };
    // One class record: sizes, kind bits, no interfaces or custom attributes, the fields, no methods.
    void Class(const std::string& nameSpace, const std::string& name, const std::string& parent, uint32_t flags,
               int32_t instanceSize, int32_t valueSize, uint8_t typeCode, uint8_t kindBits,
               const std::vector<FieldDesc>& fields)
    {
        // The order of the writes from here on is the file format itself. Nothing in a record
        // names its parts, so a write moved or left out shifts everything after it.
        Text(nameSpace);
        Text(name);
        Text(parent);
        U32(flags);
        U32(static_cast<uint32_t>(instanceSize));
        // For a value type this is the instance size less the 16-byte header, such as 24 - 16 = 8
        // for Stats. Reference classes give 8, the size of a reference.
        U32(static_cast<uint32_t>(valueSize));
        U8(typeCode);
        // The rows in these tests use 1 for a value type, 3 for an enum, and add 8 for a generic
        // definition.
        U8(kindBits);
        U32(0); // interfaces
        U32(0); // custom attributes
        // Each list is preceded by its count, so the reader knows where the fields end and the
        // next part begins.
        U32(static_cast<uint32_t>(fields.size()));
        for (const FieldDesc& field : fields) {
            Text(field.name);
            Text(field.typeName);
            U8(field.typeCode);
            U16(field.flags);
            U32(static_cast<uint32_t>(field.offset));
            U32(static_cast<uint32_t>(field.attributes.size()));
            for (const std::string& attribute : field.attributes)
                Text(attribute);
            U32(0); // attributes with a text
        }
        U32(0);
    }
    // Puts a 16-byte header before the payload: 8 fixed bytes, the payload length and its hash. It
    // changes nothing in the object, so the same bytes can be made into a file repeatedly.
    std::vector<uint8_t> File() const
    {
        std::vector<uint8_t> file = {'R', 'V', 'M', 'D', 3, 0, 0, 0};
        // The starting value and the multiplier below are those of 32-bit FNV-1a. The product is
        // meant to wrap at 32 bits, which unsigned arithmetic guarantees.
        uint32_t hash = 2166136261u;
        for (uint8_t byte : payload)
            hash = (hash ^ byte) * 16777619u;
        // The length is written first and the hash second, both low byte first. The hash covers
        // the payload only, so it can be computed before the header is complete.
        for (uint32_t word : {static_cast<uint32_t>(payload.size()), hash})
            for (int i = 0; i < 4; ++i)
                file.push_back(static_cast<uint8_t>(word >> (8 * i)));
        file.insert(file.end(), payload.begin(), payload.end());
        return file;
    }

    std::vector<uint8_t> payload;

private:
    // Writes the low byte first. For 513 with a count of 2, the shift by 0 gives 1 and the shift
    // by 8 gives 2. Bits above the count are dropped.
    void Little(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            payload.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
};

constexpr uint16_t kPublic = FieldAttributes::Public;
constexpr uint8_t kClassCode = static_cast<uint8_t>(TypeCode::Class);
constexpr uint8_t kValueCode = static_cast<uint8_t>(TypeCode::ValueType);
constexpr uint8_t kI4 = static_cast<uint8_t>(TypeCode::I4);

// Builds one file with classes that can be made beside classes that cannot, each of the latter for
// its own reason. The assembly name is a parameter because registered assemblies outlive a test,
// so a test that expects none to appear needs a name of its own.
std::vector<uint8_t> DataAssemblyFile(const std::string& assemblyFile = "Assembly-Data.dll")
{
    MetadataFileBytes bytes;
    // The number of assemblies that follow, each written as its name, its class count and its
    // classes.
    bytes.U32(2);
    bytes.Text("mscorlib.dll"); // a compiled-in class of the same name is kept
    bytes.U32(1);
    bytes.Class("System", "Object", "", TypeAttributes::Public, 16, 8, static_cast<uint8_t>(TypeCode::Object), 0, {});
    bytes.Text(assemblyFile);
    // Must equal the number of Class calls below for this assembly; when a class is added, this
    // count has to rise with it.
    bytes.U32(9);
    // The only stored field is value__, 4 bytes at 16, which gives the instance size of 20. Angry
    // is a literal and takes no room.
    bytes.Class("Data", "Mood", "System.Enum", TypeAttributes::Public | TypeAttributes::Sealed, 20, 4, kValueCode, 3,
                {{"value__", "System.Int32", kI4, kPublic | FieldAttributes::SpecialName, 16},
                 {"Angry", "Data.Mood", kValueCode, kPublic | FieldAttributes::Static | FieldAttributes::Literal, 0}});
    // Two 4-byte fields at 16 and 20 fill the object exactly up to its size of 24, with no gap or
    // overlap.
    bytes.Class("Data", "Stats", "System.ValueType", TypeAttributes::Public | TypeAttributes::Serializable, 24, 8,
                kValueCode, 1,
                {{"hp", "System.Int32", kI4, kPublic, 16}, {"speed", "System.Single", 0x0C, kPublic, 20}});
    // Hero refers to Stats and to itself before either is made.
    bytes.Class("Data", "Hero", "System.Object", TypeAttributes::Public | TypeAttributes::Serializable, 56, 8, kClassCode,
                0,
                {{"name", "System.String", 0x0E, kPublic, 16, {"System.NonSerializedAttribute", "Data.Unknown"}},
                 {"stats", "Data.Stats", kValueCode, kPublic, 24},
                 {"mood", "Data.Mood", kValueCode, kPublic, 32},
                 {"party", "Data.Hero[]", 0x1D, kPublic, 40},
                 {"count", "System.Int32", kI4, kPublic | FieldAttributes::Static, 0},
                 {"leader", "Data.Hero", kClassCode, kPublic, 48}});
    // A list of the file's reference class shares the list of objects; another generic of its value type has no
    // code.
    bytes.Class("Data", "Roster", "System.Object", TypeAttributes::Public, 24, 8, kClassCode, 0,
                {{"heroes", "System.Collections.Generic.List`1<Data.Hero>", 0x15, kPublic, 16}});
    // Unlike the list in Roster, this generic over the value type Stats has nothing to stand on,
    // so the field and with it the whole class is refused.
    bytes.Class("Data", "Broken", "System.Object", TypeAttributes::Public, 24, 8, kClassCode, 0,
                {{"items", "System.Collections.Generic.Queue`1<Data.Stats>", 0x15, kPublic, 16}});
    // Has no fields of its own that could be wrong, so it can be refused only because of its
    // parent.
    bytes.Class("Data", "Heir", "Data.Broken", TypeAttributes::Public, 24, 8, kClassCode, 0, {});
    // Field a covers bytes 16 to 19 and b begins at 18, so two bytes would belong to both.
    bytes.Class("Data", "Overlap", "System.Object", TypeAttributes::Public, 24, 8, kClassCode, 0,
                {{"a", "System.Int32", kI4, kPublic, 16}, {"b", "System.Int32", kI4, kPublic, 18}});
    // The object ends at 20 and the field would take bytes 20 to 23, so it lies wholly past the
    // end.
    bytes.Class("Data", "Outside", "System.Object", TypeAttributes::Public, 20, 8, kClassCode, 0,
                {{"far", "System.Int32", kI4, kPublic, 20}});
    // Offset 8 is within the 16-byte object header; storing to such a field would overwrite the
    // header.
    bytes.Class("Data", "InHeader", "System.Object", TypeAttributes::Public, 24, 8, kClassCode, 0,
                {{"early", "System.Int32", kI4, kPublic, 8}});
    return bytes.File();
}

} // namespace

TEST(MetadataClasses, MakesFieldOnlyClassesAndLeavesOutUnsafeOnes)
{
    MetadataClassesResult result;
    std::string error;
    // Refused classes do not make the registration fail: it returns true and lists them in the
    // result. False is for a file that cannot be used as a whole.
    ASSERT_TRUE(RegisterMetadataClasses(DataAssemblyFile(), result, error)) << error;
    EXPECT_EQ(result.assemblyFiles, (std::vector<std::string>{"mscorlib.dll", "Assembly-Data.dll"}));
    // Compares the full texts in order, one for each refused class, as the classes stand in the
    // file. A change of wording or order in the reader has to be made here too.
    EXPECT_EQ(result.refusals,
              (std::vector<std::string>{
                  "class 'Data.Broken' field 'items' has type 'System.Collections.Generic.Queue`1<Data.Stats>', which "
                  "cannot be made",
                  "class 'Data.Heir' derives from 'Data.Broken', which cannot be made",
                  "class 'Data.Overlap' has overlapping fields",
                  "class 'Data.Outside' field 'far' lies outside its object",
                  "class 'Data.InHeader' field 'early' lies outside its object",
              }));

    Image* image = AssemblyGetImage(OpenAssembly(GetDomain(), "Assembly-Data.dll"));
    ASSERT_NE(image, nullptr);
    // A refused class must not be found by name either, or a caller could still make instances of
    // it.
    EXPECT_EQ(ClassFromName(image, "Data", "Broken"), nullptr);
    EXPECT_EQ(ClassFromName(image, "Data", "Overlap"), nullptr);

    Class* roster = ClassFromName(image, "Data", "Roster");
    ASSERT_NE(roster, nullptr);
    const Class* heroes = ClassGetFieldByName(roster, "heroes")->type->klass;
    // The made list shares its generic definition with the compiled-in list of objects, but keeps
    // Hero as its argument, so the element type is not lost.
    EXPECT_EQ(heroes->genericClass, ClassOf<List<Object*>>()->genericClass);
    ASSERT_EQ(heroes->genericArguments.size(), 1u);
    EXPECT_EQ(heroes->genericArguments[0], ClassFromName(image, "Data", "Hero"));
    // The items array is typed by the element as well, so it is an array of Hero and not of
    // Object.
    EXPECT_EQ(ClassGetFieldByName(heroes, "_items")->type->klass->elementClass, heroes->genericArguments[0]);
    EXPECT_TRUE(heroes->madeFromData);

    Class* mood = ClassFromName(image, "Data", "Mood");
    ASSERT_NE(mood, nullptr);
    EXPECT_TRUE(mood->enumType);
    // For an enum, elementClass is the class of its underlying number, taken from the value__
    // field.
    EXPECT_EQ(mood->elementClass, ClassOf<int32_t>());
    EXPECT_EQ(mood->fields.size(), 1u); // the literal member has no storage

    Class* stats = ClassFromName(image, "Data", "Stats");
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->valueType);
    // Both fields are plain numbers. Hero holds Stats inline, so this flag also tells whether that
    // part of a Hero contains references.
    EXPECT_FALSE(stats->hasReferences);
    EXPECT_EQ(stats->valueSize, 8);

    Class* hero = ClassFromName(image, "Data", "Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->parent, ClassOf<Object>());
    EXPECT_TRUE(hero->methods.empty());
    // Six rows were written, and the static count is left out. The rest fill the object: the
    // 4-byte mood at 32 is followed by 4 unused bytes, and leader at 48 ends at the size of 56.
    ASSERT_EQ(hero->fields.size(), 5u);
    EXPECT_EQ(ClassGetFieldByName(hero, "stats")->type->klass, stats);
    EXPECT_EQ(ClassGetFieldByName(hero, "party")->type->klass, ArrayClass(hero, 1));
    // The type must resolve to the very class being made, not to a second copy, although the field
    // was read before Hero was finished.
    EXPECT_EQ(ClassGetFieldByName(hero, "leader")->type->klass, hero);
    EXPECT_EQ(ClassGetFieldByName(hero, "leader")->offset, 48);
    // A static field from the file is not registered at all, so looking it up gives null.
    EXPECT_EQ(ClassGetFieldByName(hero, "count"), nullptr);
    EXPECT_EQ(ClassGetFieldByName(hero, "name")->type->code, TypeCode::String);
    // Attribute classes that cannot be had are left off.
    EXPECT_EQ(ClassGetFieldByName(hero, "name")->attributes, std::vector<Class*>{ClassOf<NonSerializedAttribute>()});

    // An instance is made with the base's vtable and holds what is stored into it.
    Object* instance = ObjectNew(hero);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetClass(), hero);
    String* name = StringNew("Ada");
    // No C++ type exists for Hero, so the test reaches the name field by its offset of 16 from the
    // object's start.
    std::memcpy(reinterpret_cast<char*>(instance) + 16, &name, sizeof(name));
    GCCollect();
    String* kept = nullptr;
    std::memcpy(&kept, reinterpret_cast<char*>(instance) + 16, sizeof(kept));
    EXPECT_EQ(StringToUtf8(kept), "Ada");
}

TEST(MetadataClasses, HoldsAFieldOfAnUnstoredGenericInstanceAsAnObjectReference)
{
    // Three generic definitions of the file, none compiled in: a machine over its owner (a plain class, which the
    // engine never stores), a serializable record (stored inline) and a value type.
    constexpr uint8_t kGenericDefinition = 8;
    // The type code of a field whose type is an instance of a generic. It does not tell a class
    // from a value type, so the definition named in the type has to be looked up.
    constexpr uint8_t kGenericInst = static_cast<uint8_t>(TypeCode::GenericInst);
    MetadataFileBytes bytes;
    bytes.U32(1);
    bytes.Text("Assembly-Machines.dll");
    bytes.U32(6);
    // Has neither the Serializable flag nor the value type bit, and that is what lets a field of
    // it be held as an object reference.
    bytes.Class("Machines", "Machine`1", "System.Object", TypeAttributes::Public, 32, 8, kClassCode, kGenericDefinition,
                {});
    // Differs from Machine`1 in the Serializable flag, which is enough to have the field in Keeper
    // refused.
    bytes.Class("Machines", "Record`1", "System.Object", TypeAttributes::Public | TypeAttributes::Serializable, 24, 8,
                kClassCode, kGenericDefinition, {});
    bytes.Class("Machines", "Pair`1", "System.ValueType", TypeAttributes::Public | TypeAttributes::Sealed, 24, 8,
                kValueCode, 1 | kGenericDefinition, {});
    // The reference at 16 ends at 24, energy takes 24 to 27, and the next reference begins at the
    // aligned 32 and ends at the size of 40.
    bytes.Class("Machines", "Boss", "System.Object", TypeAttributes::Public, 40, 8, kClassCode, 0,
                {{"machine", "Machines.Machine`1<Machines.Boss>", kGenericInst, kPublic, 16},
                 {"energy", "System.Single", 0x0C, kPublic, 24},
                 {"before", "Machines.Machine`1<Machines.Boss>", kGenericInst, kPublic, 32}});
    bytes.Class("Machines", "Keeper", "System.Object", TypeAttributes::Public, 24, 8, kClassCode, 0,
                {{"record", "Machines.Record`1<Machines.Boss>", kGenericInst, kPublic, 16}});
    // A value type lies inline in its holder, so an object reference could not stand in for it and
    // the class has to be refused.
    bytes.Class("Machines", "Holder", "System.Object", TypeAttributes::Public, 24, 8, kClassCode, 0,
                {{"pair", "Machines.Pair`1<Machines.Boss>", kGenericInst, kPublic, 16}});
    MetadataClassesResult result;
    std::string error;
    ASSERT_TRUE(RegisterMetadataClasses(bytes.File(), result, error)) << error;
    EXPECT_EQ(result.refusals,
              (std::vector<std::string>{
                  "class 'Machines.Keeper' field 'record' has type 'Machines.Record`1<Machines.Boss>', which cannot "
                  "be made",
                  "class 'Machines.Holder' field 'pair' has type 'Machines.Pair`1<Machines.Boss>', which cannot be "
                  "made",
              }));

    Image* image = AssemblyGetImage(OpenAssembly(GetDomain(), "Assembly-Machines.dll"));
    ASSERT_NE(image, nullptr);
    Class* boss = ClassFromName(image, "Machines", "Boss");
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->fields.size(), 3u);
    const Field* machine = ClassGetFieldByName(boss, "machine");
    const Field* before = ClassGetFieldByName(boss, "before");
    // The field is typed as Object because no class is made for the instance. Its offset stays as
    // the file gives it.
    EXPECT_EQ(machine->type->klass, ClassOf<Object>());
    EXPECT_EQ(machine->offset, 16);
    EXPECT_EQ(ClassGetFieldByName(boss, "energy")->type->klass, ClassOf<float>());
    // Energy lies between the two substituted fields, so its unchanged offset shows that they did
    // not disturb the layout.
    EXPECT_EQ(ClassGetFieldByName(boss, "energy")->offset, 24);
    EXPECT_EQ(before->type->klass, ClassOf<Object>());
    EXPECT_EQ(before->offset, 32);
    EXPECT_NE(ObjectNew(boss), nullptr);
    EXPECT_EQ(ClassFromName(image, "Machines", "Keeper"), nullptr);
    EXPECT_EQ(ClassFromName(image, "Machines", "Holder"), nullptr);
}

// The engine stores a list of a struct or enum as it stores an array: the field keeps the core library's list
// class, its items an array of the element, and the class holding it is made rather than refused.
TEST(MetadataClasses, MakesAListOfAValueTypeOfTheFileAsTheCoreLibrarysList)
{
    ClassOf<Dictionary<String*, Object*>>(); // the compiled-in definition
    MetadataFileBytes bytes;
    bytes.U32(1);
    bytes.Text("Assembly-Ledger.dll");
    bytes.U32(4);
    // An instance of a compiled-in generic that the file writes beside a class deriving from it.
    bytes.Class("System.Collections.Generic", "Dictionary`2<System.String,Ledger.Book>", "System.Object",
                TypeAttributes::Public | TypeAttributes::Serializable, 24, 8, kClassCode, 0,
                {{"_count", "System.Int32", kI4, FieldAttributes::Private, 16}});
    // The number takes 16 to 19 and the string reference starts at the aligned 24, so the value is
    // 32 - 16 = 16 bytes and contains a reference.
    bytes.Class("Ledger", "Entry", "System.ValueType", TypeAttributes::Public | TypeAttributes::Serializable, 32, 16,
                kValueCode, 1,
                {{"code", "System.Int32", kI4, kPublic, 16}, {"label", "System.String", 0x0E, kPublic, 24}});
    bytes.Class("Ledger", "Kind", "System.Enum", TypeAttributes::Public | TypeAttributes::Sealed, 20, 4, kValueCode, 3,
                {{"value__", "System.Int32", kI4, kPublic | FieldAttributes::SpecialName, 16}});
    // The two list fields are references of 8 bytes each, at 24 and 32, whatever the size of their
    // elements.
    bytes.Class("Ledger", "Book", "System.Object", TypeAttributes::Public, 40, 8, kClassCode, 0,
                {{"total", "System.Int32", kI4, kPublic, 16},
                 {"entries", "System.Collections.Generic.List`1<Ledger.Entry>", 0x15, kPublic, 24},
                 {"kinds", "System.Collections.Generic.List`1<Ledger.Kind>", 0x15, kPublic, 32}});
    MetadataClassesResult result;
    std::string error;
    ASSERT_TRUE(RegisterMetadataClasses(bytes.File(), result, error)) << error;
    EXPECT_EQ(result.refusals, std::vector<std::string>{});

    Image* image = AssemblyGetImage(OpenAssembly(GetDomain(), "Assembly-Ledger.dll"));
    ASSERT_NE(image, nullptr);
    Class* book = ClassFromName(image, "Ledger", "Book");
    ASSERT_NE(book, nullptr);
    Class* entry = ClassFromName(image, "Ledger", "Entry");
    Class* kind = ClassFromName(image, "Ledger", "Kind");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(kind, nullptr);
    // The compiled-in list serves as the yardstick: the lists made from the file have to match its
    // sizes and offsets.
    const Class* objectList = ClassOf<List<Object*>>();
    // Runs the same checks for a 16-byte struct with a reference inside and for a 4-byte enum, so
    // neither the size nor the kind of the element may matter.
    for (const auto& [fieldName, element, offset] :
         {std::tuple<const char*, Class*, int32_t>{"entries", entry, 24}, {"kinds", kind, 32}}) {
        SCOPED_TRACE(fieldName);
        const Field* field = ClassGetFieldByName(book, fieldName);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->offset, offset);
        const Class* list = field->type->klass;
        EXPECT_TRUE(IsCorlibGenericList(list));
        EXPECT_EQ(list->genericClass, objectList->genericClass);
        EXPECT_EQ(list->genericArguments, std::vector<Class*>{element});
        EXPECT_TRUE(list->madeFromData);
        // Such a list has fields only. There is no compiled code for its element, so no method may
        // be offered for invoking.
        EXPECT_TRUE(list->methods.empty());
        // A list reaches its elements through a reference to the items array, so its own size does
        // not depend on the element.
        EXPECT_EQ(list->instanceSize, objectList->instanceSize);
        const Field* items = GetGenericListItemsField(list);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->name, "_items");
        // Only the type of the items field differs from the list of objects; its offset, checked
        // next, is the same.
        EXPECT_EQ(items->type->klass, ArrayClass(element, 1));
        EXPECT_EQ(items->offset, ClassGetFieldByName(objectList, "_items")->offset);
        EXPECT_EQ(ClassGetFieldByName(list, "_size")->offset, ClassGetFieldByName(objectList, "_size")->offset);
    }
    EXPECT_NE(ObjectNew(ClassGetFieldByName(book, "entries")->type->klass), nullptr);

    // It stays with its definition in the core library, whose classes the engine never stores as nested ones.
    Image* corlib = AssemblyGetImage(OpenAssembly(GetDomain(), "mscorlib.dll"));
    // The file writes this instance in its own assembly, but it must not be found there. The next
    // line finds it under the image that holds the generic definition.
    EXPECT_EQ(ClassFromName(image, "System.Collections.Generic", "Dictionary`2<System.String,Ledger.Book>"), nullptr);
    const Class* table = ClassFromName(corlib, "System.Collections.Generic", "Dictionary`2<System.String,Ledger.Book>");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->madeFromData);
}

TEST(MetadataClasses, DamagedFileRegistersNothing)
{
    std::vector<uint8_t> bytes = DataAssemblyFile("Assembly-Damaged.dll");
    // Flips the last byte of the payload. The length still matches, so only the checksum can
    // reveal the change.
    bytes[bytes.size() - 1] ^= 0xFF;
    MetadataClassesResult result;
    std::string error;
    EXPECT_FALSE(RegisterMetadataClasses(bytes, result, error));
    EXPECT_EQ(error, "the file is damaged (checksum mismatch)");
    // The assembly must be absent too, so a bad file is turned away without leaving a
    // half-registered assembly behind.
    EXPECT_EQ(OpenAssembly(GetDomain(), "Assembly-Damaged.dll"), nullptr);
}

TEST(MetadataClasses, RollBackTakesBackWhatAFileMade)
{
    // Brings up the core library before the snapshot, so that its classes are part of the state to
    // return to.
    GetCorlibImage();
    std::vector<Class*> before;
    CollectClasses(before);
    const size_t domainAssemblies = GetDomain()->assemblies.size();
    // Another test may already have made the array class of int. Both starting states are valid,
    // so the one found is remembered and compared after each rollback.
    Class* intArrayBefore = ClassOf<int32_t>()->arrayClasses.empty() ? nullptr : ClassOf<int32_t>()->arrayClasses[0];

    // A class with an int[] field makes the array class of a compiled-in element, cached on that element.
    MetadataFileBytes bytes;
    bytes.U32(1);
    bytes.Text("Assembly-Rollback.dll");
    bytes.U32(1);
    // The type is int[][], whose element int[] has to be made as well. That inner class is the one
    // cached on Int32, outside the assembly being taken back.
    bytes.Class("Rollback", "Holder", "System.Object", TypeAttributes::Public, 24, 8, kClassCode, 0,
                {{"values", "System.Int32[][]", 0x1D, kPublic, 16}});
    // The second round registers the same file again, which works only if the first rollback left
    // nothing of it behind.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The mark has to be taken before the registration, since the rollback removes what was
        // added after it.
        const ClassRegistryMark mark = MarkClassRegistry();
        MetadataClassesResult result;
        std::string error;
        ASSERT_TRUE(RegisterMetadataClasses(bytes.File(), result, error)) << error;
        EXPECT_TRUE(result.refusals.empty());
        Image* image = AssemblyGetImage(OpenAssembly(GetDomain(), "Assembly-Rollback.dll"));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(ClassFromName(image, "Rollback", "Holder"), nullptr);

        ASSERT_TRUE(RollBackClassRegistry(mark));
        EXPECT_EQ(OpenAssembly(GetDomain(), "Assembly-Rollback.dll"), nullptr);
        EXPECT_EQ(GetDomain()->assemblies.size(), domainAssemblies);
        std::vector<Class*> after;
        CollectClasses(after);
        // Compares the pointers and their order, so the registry must hold the very same classes
        // as before and not equal ones made anew.
        EXPECT_EQ(after, before);
        // The element's cache names no freed class: the array class is made again on demand.
        if (intArrayBefore == nullptr)
            EXPECT_TRUE(ClassOf<int32_t>()->arrayClasses.empty() || ClassOf<int32_t>()->arrayClasses[0] == nullptr);
        else
            EXPECT_EQ(ClassOf<int32_t>()->arrayClasses[0], intArrayBefore);
    }
    // After the rollbacks the array class must still be available, either kept from before or made
    // afresh, with the right element.
    EXPECT_EQ(ArrayClass(ClassOf<int32_t>(), 1)->elementClass, ClassOf<int32_t>());
}

TEST(MetadataClasses, RollBackRefusesClassesThatMayBeInUse)
{
    GetCorlibImage();
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing and
        // get the class as their argument.
        void (*use)(Class* made);
        bool takenBack;
    };
    // The unused row has to stay first. It expects the assembly to be gone afterwards, while a
    // refused row leaves Assembly-InUse.dll registered for the rest of the run.
    const Case cases[] = {
        {"unused", [](Class*) {}, true},
        {"instance made", [](Class* made) { EXPECT_NE(ObjectNew(made), nullptr); }, false},
        {"array made", [](Class* made) { ArrayNew(made, 2); }, false},
        {"type object made", [](Class* made) { EXPECT_NE(ClassGetTypeObject(made), nullptr); }, false},
        {"class built from code since", [](Class*) { GenericDefinition(kCorlibAssembly, "RollbackTest", "Made", 1); },
         false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case its own namespace: a refused case leaves its classes registered.
        const std::string nameSpace = "InUse" + std::to_string(index++);
        MetadataFileBytes bytes;
        bytes.U32(1);
        bytes.Text("Assembly-InUse.dll");
        bytes.U32(1);
        bytes.Class(nameSpace, "Holder", "System.Object", TypeAttributes::Public, 24, 8, kClassCode, 0,
                    {{"count", "System.Int32", kI4, kPublic, 16}});
        // Taken anew for each row, so classes left by earlier refused rows lie before the mark and
        // do not count against this one.
        const ClassRegistryMark mark = MarkClassRegistry();
        MetadataClassesResult result;
        std::string error;
        ASSERT_TRUE(RegisterMetadataClasses(bytes.File(), result, error)) << error;
        Image* image = AssemblyGetImage(OpenAssembly(GetDomain(), "Assembly-InUse.dll"));
        ASSERT_NE(image, nullptr);
        Class* holder = ClassFromName(image, nameSpace.c_str(), "Holder");
        ASSERT_NE(holder, nullptr);
        // The use must fall between the mark and the rollback. An instance, array or type object
        // would otherwise point to a class that has been freed, which is why each of them leads to
        // a refusal.
        c.use(holder);
        EXPECT_EQ(RollBackClassRegistry(mark), c.takenBack);
        // A refusal removes nothing.
        if (c.takenBack)
            EXPECT_EQ(OpenAssembly(GetDomain(), "Assembly-InUse.dll"), nullptr);
        else
            EXPECT_EQ(ClassFromName(image, nameSpace.c_str(), "Holder"), holder);
    }
}
