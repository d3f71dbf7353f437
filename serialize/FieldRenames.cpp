// FieldRenames: the old names of renamed serialized fields, registered by classes at start-up.
#include "serialize/FieldRenames.h"

#include <cstring>
#include <map>
#include <utility>

#include "core/InitCleanupRegistrar.h"

namespace
{
bool FieldRenameLess(const char* a, const char* b)
{
    return strcmp(a, b) < 0;
}

struct FieldRenameKeyLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int byClass = strcmp(a.first, b.first);
        return byClass != 0 ? byClass < 0 : strcmp(a.second, b.second) < 0;
    }
};

using FieldRenameNames = std::set<const char*, bool (*)(const char*, const char*)>;
using FieldRenameTable = std::map<std::pair<const char*, const char*>, FieldRenameNames, FieldRenameKeyLess>;

FieldRenameTable* gFieldRenameTable = nullptr;

InitCleanupRegistrar gFieldRenameRegistrar(CreateFieldRenameTable, DestroyFieldRenameTable, 0);
} // namespace

void CreateFieldRenameTable()
{
    if (gFieldRenameTable == nullptr)
        gFieldRenameTable = new FieldRenameTable();
}

void DestroyFieldRenameTable()
{
    delete gFieldRenameTable;
    gFieldRenameTable = nullptr;
}

void RegisterFieldRename(const char* className, const char* oldFieldName, const char* currentFieldName)
{
    CreateFieldRenameTable();
    auto found = gFieldRenameTable->try_emplace({className, currentFieldName}, FieldRenameNames(FieldRenameLess));
    found.first->second.insert(oldFieldName);
}

const FieldRenameNames* GetFieldRenames(const char* className, const char* currentFieldName)
{
    if (gFieldRenameTable == nullptr)
        return nullptr;
    auto found = gFieldRenameTable->find({className, currentFieldName});
    return found != gFieldRenameTable->end() ? &found->second : nullptr;
}
