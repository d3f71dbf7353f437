// FieldRenames: the old names of renamed serialized fields, registered by classes at start-up.
#pragma once

#include <set>

// The strings are kept by pointer: callers pass static text.
void RegisterFieldRename(const char* className, const char* oldFieldName, const char* currentFieldName);
// The old names of a current field, or null when it has none.
const std::set<const char*, bool (*)(const char*, const char*)>* GetFieldRenames(const char* className,
                                                                                const char* currentFieldName);

void CreateFieldRenameTable();
void DestroyFieldRenameTable();
