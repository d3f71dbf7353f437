// GameManager: the abstract bases of engine-wide managers that carry stored settings.
#pragma once

#include "object/Object.h"
#include "serialize/SerializeObject.h"

class GameManager : public Object
{
public:
    GameManager(MemoryLabel label, ObjectCreationMode mode);
    // Empties every manager-context slot that holds this manager.
    ~GameManager() override;
    int32_t GetClassID() const override { return ClassIDs::GameManager; }
    // The player's quit path and frame loop call these on the managers that need them.
    virtual void OnQuit();
    virtual void Update();
    static void RegisterClass();
};

// Loaded once per run from the main data file; the manager's name is its class name.
class GlobalGameManager : public GameManager
{
    using Super = GameManager;

public:
    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode);
    const char* GetName() const override { return GetClassNameString().c_str(); }
    int32_t GetClassID() const override { return ClassIDs::GlobalGameManager; }
    // No fields of its own: a manager's stored data begin with its own class's fields.
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
};

// Belongs to the loaded scene; replaced when a level is loaded.
class LevelGameManager : public GameManager
{
    using Super = GameManager;

public:
    LevelGameManager(MemoryLabel label, ObjectCreationMode mode);
    const char* GetName() const override { return GetClassNameString().c_str(); }
    int32_t GetClassID() const override { return ClassIDs::LevelGameManager; }
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
};

template <class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction>
void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
