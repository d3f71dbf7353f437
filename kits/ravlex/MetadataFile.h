// MetadataFile: "global-metadata.dat", the registered classes written to disk and checked at start-up.
//
// Little-endian throughout. A string is a u16 byte count and its UTF-8 bytes.
//   offset 0   char[4]  magic "RVMD"
//          4   u32      format version, 4 (3 is still read: it has no defaults)
//          8   u32      payload byte count
//         12   u32      FNV-1a (32 bit) of the payload
//         16   payload:
//     u32 assembly count, then per assembly:
//       string file name ("mscorlib.dll"); u32 class count, then per class:
//         string namespace; string name; string parent's full name ("" for none)
//         u32 type attributes; i32 instance size; i32 value size; u8 type code
//         u8 kind bits (1 value type, 2 enum, 4 interface, 8 open generic definition)
//         u32 interface count, then each interface's full name
//         u32 custom attribute count, then each attribute class's full name
//         u32 field count, then per field: string name; string type name; u8 type code; u16 field attributes;
//             i32 offset; u32 custom attribute count, then each attribute class's full name;
//             u32 attribute text count, then per text: string attribute class's full name; string text
//         u32 method count, then per method: string name; u16 method attributes; string return type name;
//             u32 parameter count, then each parameter's type name
//         (version 4) u32 byte count, then the defaults: the values of the stored fields of an instance of a script
//             class or serializable record class, made and constructed as the runtime makes one, as a record:
//               record  u32 field count, then per field: string name; value
//               value   u8 kind, then 0 none (null, or a value not kept: object references, lists),
//                       1 raw (u32 byte count, the value's bytes: numbers, flags, enums, plain structs),
//                       2 text (u32 byte count, UTF-8), 3 array (u32 element count, each a value),
//                       4 record (a nested serializable object: a record as above)
//             Fields of the engine's and the core library's classes are not listed: their own defaults serve.
// Generic instances and array classes are made on demand and are not listed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravlex {

// "<dataFolder>/Metadata/global-metadata.dat"
std::string MetadataFilePath(const std::string& dataFolder);
// The file's bytes for the classes registered now.
std::vector<uint8_t> BuildMetadataFile();
// Writes the file (creating its folder); false with outError on failure.
bool WriteMetadataFile(const std::string& path, std::string& outError);
// True when the file is missing or matches the registered classes; otherwise false with a message
// that names the file and the first difference.
bool CheckMetadataFile(const std::string& path, std::string& outError);
// The same check on bytes already read.
bool CheckMetadataBytes(const std::vector<uint8_t>& bytes, std::string& outDifference);

struct AssemblyRecord;
struct Object;
// Keeps the defaults of the file's classes (by full name) for ApplyMetadataDefaults; replaces those kept before.
void KeepMetadataDefaults(const std::vector<AssemblyRecord>& assemblies);
// Sets the fields of an object made without a constructor to its class's kept defaults; true when the class has
// none. False when the kept defaults are damaged (the fields set up to the fault stay set).
bool ApplyMetadataDefaults(Object* object);

} // namespace ravlex
