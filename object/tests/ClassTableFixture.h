// ClassTableFixture: a registry holding every class of the class-ID table, registered through callbacks.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/Object.h"

// A stand-in object of any table class: answers the class's ID. A stand-in made for a manager's class leaves its
// manager slot when it goes, as every manager does, so a later test never finds it there.
template <int32_t ID>
class TableTestObject : public Object
{
public:
    TableTestObject(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    ~TableTestObject() override
    {
        ManagerContext& context = GetManagerContext();
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
            if (context.GetManager(slot) == this)
                context.SetManager(slot, nullptr);
    }
    int32_t GetClassID() const override { return ID; }
};

template <int32_t ID>
void RegisterTableTestClass()
{
    ClassRegistry::AddClassFromTable(ID, sizeof(TableTestObject<ID>), &ProduceObject<TableTestObject<ID>>);
}

// The register callback of every class ID, each registering its TableTestObject. Defined once, in
// ClassTableFixture.cpp: the callbacks instantiate a class per ID, too costly to compile in every test file.
extern const std::array<ClassCallback, kClassIDBound> kTableTestRegisterCallbacks;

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
