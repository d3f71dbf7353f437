// MetadataRecords: the records of "global-metadata.dat" as read, shared by the start-up check and the classes made
// from a file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ravlex {

struct FieldRecord {
    std::string name, typeName;
    uint8_t typeCode = 0;
    uint16_t flags = 0;
    int32_t offset = 0;
    std::vector<std::string> attributeNames; // custom attribute classes, full names
    // Attributes written with one text argument: the attribute class's full name and the text, in order.
    std::vector<std::pair<std::string, std::string>> attributeTexts;
};

struct MethodRecord {
    std::string name;
    uint16_t flags = 0;
    std::string returnTypeName;
    std::vector<std::string> parameterTypeNames;
};

struct ClassRecord {
    std::string nameSpace, name, parentName;
    uint32_t flags = 0;
    int32_t instanceSize = 0, valueSize = 0;
    uint8_t typeCode = 0, kindBits = 0;
    std::vector<std::string> interfaceNames;
    std::vector<std::string> attributeNames; // custom attribute classes, full names
    std::vector<FieldRecord> fields;
    std::vector<MethodRecord> methods;
    // The stored fields' values of an instance made as the runtime makes one (format 4; empty before, or for a
    // class that stores nothing of its own): see MetadataFile.h.
    std::vector<uint8_t> defaults;

    std::string FullName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }
};

struct AssemblyRecord {
    std::string fileName;
    std::vector<ClassRecord> classes;
};

// Bounds-checked parse of a whole file (header, checksum, payload); false with the first fault.
bool ParseMetadataRecords(const std::vector<uint8_t>& bytes, std::vector<AssemblyRecord>& outAssemblies,
                          std::string& outError);

} // namespace ravlex
