// GameManager: the abstract bases of engine-wide managers that carry stored settings.
#include "object/GameManager.h"

#include "object/ClassRegistry.h"

GameManager::GameManager(MemoryLabel label, ObjectCreationMode) : Object(label)
{
}

void GameManager::OnQuit()
{
}

void GameManager::Update()
{
}

void GameManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::GameManager, sizeof(GameManager), nullptr);
}

GlobalGameManager::GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode)
{
}

void GlobalGameManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::GlobalGameManager, sizeof(GlobalGameManager), nullptr);
}

LevelGameManager::LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode)
{
}

void LevelGameManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::LevelGameManager, sizeof(LevelGameManager), nullptr);
}
