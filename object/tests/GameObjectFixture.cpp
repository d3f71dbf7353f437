// GameObjectFixture: the register callbacks of the game-object tests' stand-in classes, one per class ID,
// instantiated once.
#include "object/tests/GameObjectFixture.h"

#include <utility>

namespace
{
// Stand-ins for component classes not built here: real components (behaviours for Behaviour's subclasses) that
// answer their class's ID and record when they are destroyed.
template <int32_t ID>
class TableTestComponent : public Component
{
public:
    TableTestComponent(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    ~TableTestComponent() override { gProbeEvents.push_back("delete " + GetClassNameString()); }
    int32_t GetClassID() const override { return ID; }
};

template <int32_t ID>
class TableTestBehaviour : public Behaviour
{
public:
    TableTestBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~TableTestBehaviour() override { gProbeEvents.push_back("delete " + GetClassNameString()); }
    int32_t GetClassID() const override { return ID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The canvas layer's transform, here only a transform of class 224.
class TableTestRectTransform : public Transform
{
public:
    TableTestRectTransform(MemoryLabel label, ObjectCreationMode mode) : Transform(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::RectTransform; }
};

bool TableClassDerivesFrom(int32_t classID, int32_t baseClassID)
{
    for (const ClassIDInfo* info = FindClassIDInfo(classID); info != nullptr; info = FindClassIDInfo(info->baseClassID))
        if (info->classID == baseClassID)
            return true;
    return false;
}

template <int32_t ID>
void RegisterTableTestComponentClass()
{
    if constexpr (ID == ClassIDs::RectTransform)
        ClassRegistry::AddClassFromTable(ID, sizeof(TableTestRectTransform), &ProduceObject<TableTestRectTransform>);
    else
    {
        if (TableClassDerivesFrom(ID, ClassIDs::Behaviour))
            ClassRegistry::AddClassFromTable(ID, sizeof(TableTestBehaviour<ID>), &ProduceObject<TableTestBehaviour<ID>>);
        else if (TableClassDerivesFrom(ID, ClassIDs::Component))
            ClassRegistry::AddClassFromTable(ID, sizeof(TableTestComponent<ID>), &ProduceObject<TableTestComponent<ID>>);
        else
            RegisterTableTestClass<ID>();
    }
}

template <size_t... I>
constexpr std::array<ClassCallback, sizeof...(I)> MakeTableTestComponentCallbacks(std::index_sequence<I...>)
{
    return {&RegisterTableTestComponentClass<static_cast<int32_t>(I)>...};
}
} // namespace

constinit const std::array<ClassCallback, kClassIDBound> kTableTestComponentCallbacks =
    MakeTableTestComponentCallbacks(std::make_index_sequence<kClassIDBound>{});
