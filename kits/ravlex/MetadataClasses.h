// MetadataClasses: the classes of a metadata file made as classes with fields and no code, for programs (the data
// tool) that create script objects only to move their stored fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravlex {

struct MetadataClassesResult {
    std::vector<std::string> assemblyFiles; // every assembly the file lists, in its order ("Assembly-CSharp.dll")
    std::vector<std::string> refusals;      // one line per class left out, naming the class and why
};

// Registers each class of the file that the program does not have compiled in: its parent, flags, sizes and
// instance fields, with no methods, interfaces, constructors or static fields. Instances take the C++ vtable of
// the nearest compiled-in base. A class is left out (and listed in the refusals) when its parent or a field's
// type cannot be had (an unknown name, or a generic instance that is not compiled in; a field of such an instance
// of the file's own non-serializable reference class, which the engine never stores, is kept as an object
// reference instead) or when its fields do not lie inside its object, after the parent's part and apart from each
// other; classes that need it are left out too. Compiled-in classes of the same name are kept as they are. False
// with outError, registering nothing, when the bytes are no intact metadata file.
bool RegisterMetadataClasses(const std::vector<uint8_t>& bytes, MetadataClassesResult& outResult, std::string& outError);

} // namespace ravlex
