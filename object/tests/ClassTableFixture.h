// ClassTableFixture: a registry holding every class of the class-ID table, registered through callbacks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "object/ClassRegistry.h"
#include "object/Object.h"

// A stand-in object of any table class: answers the class's ID.
template <int32_t ID>
class TableTestObject : public Object
{
public:
    TableTestObject(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int32_t GetClassID() const override { return ID; }
};

template <int32_t ID>
void RegisterTableTestClass()
{
    ClassRegistry::AddClassFromTable(ID, sizeof(TableTestObject<ID>), &ProduceObject<TableTestObject<ID>>);
}

template <size_t... I>
constexpr std::array<ClassCallback, sizeof...(I)> MakeTableTestRegisterCallbacks(std::index_sequence<I...>)
{
    return {&RegisterTableTestClass<static_cast<int32_t>(I)>...};
}

inline const std::array<ClassCallback, kClassIDBound> kTableTestRegisterCallbacks =
    MakeTableTestRegisterCallbacks(std::make_index_sequence<kClassIDBound>{});

// Enters a register callback for every table class except Object (which has none), in descending
// order so that bases are often registered through their subclasses.
inline void RegisterEveryTableClass()
{
    std::span<const ClassIDInfo> table = GetClassIDTable();
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->classID != ClassIDs::Object)
            ClassRegistry::AddClassCallbacks(it->classID, kTableTestRegisterCallbacks[it->classID], nullptr, nullptr,
                                             nullptr);
    InitializeClasses();
}

class ClassTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RegisterEveryTableClass();
    }
    void TearDown() override
    {
        CleanupClasses();
        CleanupObjectSystem();
    }
};
