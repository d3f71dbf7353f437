// DataResourceRanges: byte arrays an object keeps in the resource file, read by the dump as their size and offset
// there and put back into the dump as bytes, so building the dump stores them there again.
#pragma once

#include <string>

class AssetFile;
class JSONValue;
class TypeTree;

// The field of the class tree made a {size, offset} pair of unsigned ints of the given type name.
void ReadFieldAsResourceRange(TypeTree& tree, const char* fieldName, const char* typeName);
// For each object of the class whose field the dump holds as {"size", "offset"}: the bytes from the file's
// resource file as an array. False with "objects[N]: the WHAT's SIZE bytes at OFFSET are not in the resource file".
bool RestoreResourceRangeBytes(JSONValue& document, AssetFile& file, const char* className, const char* fieldName,
                               const char* what, std::string& outError);
