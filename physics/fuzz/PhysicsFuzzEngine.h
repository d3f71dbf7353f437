// PhysicsFuzzEngine: the engine with the physics module and a physics manager in its slot, started once for a fuzz
// run; more core classes (the mesh, for one) can join before the classes register.
#pragma once

#include <functional>

#include "core/InitCleanupRegistrar.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/ModuleRegistration.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsModule.h"

// The hooks' clock reads fixedTime and fixedTime + 0.01 as the current time.
inline PhysicsManager* StartPhysicsFuzzEngine(const double* fixedTime, const std::function<void()>& extraClasses = {})
{
    static const double* clock = nullptr;
    clock = fixedTime;
    RunRegisteredInitializers();
    PhysicsPlayerHooks hooks;
    hooks.time.fixedDeltaTime = [] { return 0.02f; };
    hooks.time.curTime = [] { return clock != nullptr ? *clock + 0.01 : 0.0; };
    hooks.time.fixedTime = [] { return clock != nullptr ? *clock : 0.0; };
    hooks.time.deltaTime = [] { return 0.02f; };
    hooks.time.invDeltaTime = [] { return 50.0f; };
    hooks.installFrameEntries = [](const PhysicsFrameEntries&) {};
    SetPhysicsPlayerHooks(hooks);
    InitializeObjectSystem();
    SetModuleRegistrar(kPhysicsModule, &RegisterPhysicsModule);
    if (extraClasses)
        extraClasses();
    CreateMessageHandlerTable();
    RegisterAllClassCallbacks();
    InitializeClasses();
    GetManagerContext().InitializeClassIDs();
    InitializeClassesAfterStartup();
    BuildMessageHandlerTable();
    auto* manager = static_cast<PhysicsManager*>(
        Object::CreateFromClassID(ClassIDs::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerContext().SetManager(kPhysicsManagerSlot, manager);
    return manager;
}
