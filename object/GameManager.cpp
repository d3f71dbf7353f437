// GameManager: the abstract bases of engine-wide managers that carry stored settings.
#include "object/GameManager.h"

#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "serialize/Transfer.h"

GameManager::GameManager(MemoryLabel label, ObjectCreationMode) : Object(label)
{
}

// Clears the manager out of the context, which would otherwise go on handing out a pointer to a
// destroyed object.
GameManager::~GameManager()
{
    ManagerContext& context = GetManagerContext();
    // The search does not stop at the first match, so a manager entered in several slots is
    // removed from each of them.
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        if (context.GetManager(slot) == this)
            context.SetManager(slot, nullptr);
}

void GameManager::OnQuit()
{
}

void GameManager::Update()
{
}

void GameManager::RegisterClass()
{
    // The null stands where a concrete manager such as DelayedCallManager passes its ProduceObject
    // function, so this class is registered without one.
    ClassRegistry::AddClassFromTable(ClassIDs::GameManager, sizeof(GameManager), nullptr);
}

GlobalGameManager::GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode)
{
}

IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)

void GlobalGameManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::GlobalGameManager, sizeof(GlobalGameManager), nullptr);
}

LevelGameManager::LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode)
{
}

IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)

void LevelGameManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::LevelGameManager, sizeof(LevelGameManager), nullptr);
}
