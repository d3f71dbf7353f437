// MetadataFile: "global-metadata.dat", the registered classes written to disk and checked at start-up.
//
// Little-endian throughout. A string is a u16 byte count and its UTF-8 bytes.
//   offset 0   char[4]  magic "RVMD"
//          4   u32      format version, 2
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
//             i32 offset; u32 custom attribute count, then each attribute class's full name
//         u32 method count, then per method: string name; u16 method attributes; string return type name;
//             u32 parameter count, then each parameter's type name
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

} // namespace ravlex
